// A janela "Rastreamento de aberturas" sobre um tbTags de verdade: período e datas,
// painéis (números, barras prateadas dos dias vazios, fatias, páginas de campanhas),
// campanha escolhida, filtro, ações do menu e as opções do config_tag.txt.

#include "tracking/ui/TfrmTags.h"

#include "PastaTeste.h"
#include "database/TdtmBanco.h"
#include "tracking/BancoTags.h"
#include "tracking/ControladorTags.h"
#include "tracking/IndicesTags.h"
#include "tracking/ModeloTags.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QStackedBarSeries>
#include <memory>
#include <tuple>

namespace E = EstatisticasTags;

namespace {

const QDateTime kAgora(QDate(2026, 12, 17), QTime(10, 30));

class TfrmTagsTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        ASSERT_TRUE(gBanco->usavel());
    }
    void TearDown() override {
        gJanela.reset();
        gBanco.reset();
        PastaTeste::TearDown();
    }
    void abrir() {
        gJanela = std::make_unique<TfrmTags>(gBanco->conexao());
        gJanela->tmStart.stop();
        gJanela->setRelogio([] { return kAgora; });
        gJanela->tmStartTimer();
        gJanela->exibir();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    }
    void ev(const QString& data, int hora, const QString& ip, const QString& disp,
            const QString& campanha, const QString& email = {}) {
        Sqlite::Comando c = gBanco->conexao().preparar(QStringLiteral(
            "insert into tbTags (id_tag, ip, data, data_hora, hora, dispositivo, idparam, email, "
            "oculto) values (:id, :ip, :data, :dh, :hora, :disp, :camp, :email, 0)"));
        c.bind(QStringLiteral(":id"), ++gId);
        c.bind(QStringLiteral(":ip"), ip);
        c.bind(QStringLiteral(":data"), data);
        c.bind(QStringLiteral(":dh"),
               QStringLiteral("%1 %2:00:00").arg(data).arg(hora, 2, 10, QLatin1Char('0')));
        c.bind(QStringLiteral(":hora"), hora);
        c.bind(QStringLiteral(":disp"), disp);
        c.bind(QStringLiteral(":camp"), campanha);
        c.bind(QStringLiteral(":email"), email);
        ASSERT_TRUE(c.step()) << c.erro().toStdString();
    }
    // Os valores da primeira série (dados) e da segunda (vazios) de um gráfico de barras.
    static QPair<QList<double>, QList<double>> barras(QChartView* v) {
        const auto series = v->chart()->series();
        if (series.isEmpty())
            return {};
        auto* s = qobject_cast<QStackedBarSeries*>(series.first());
        QList<double> dados, vazios;
        for (int i = 0; i < s->barSets().at(0)->count(); ++i) {
            dados << s->barSets().at(0)->at(i);
            vazios << s->barSets().at(1)->at(i);
        }
        return {dados, vazios};
    }

    std::unique_ptr<TdtmBanco> gBanco;
    std::unique_ptr<TfrmTags> gJanela;
    qint64 gId = 0;
};

} // namespace

TEST_F(TfrmTagsTest, escolhaDoPeriodoEDatasAMao) {
    abrir();
    TfrmTags& j = *gJanela;
    EXPECT_TRUE(j.rbHoje->isChecked());
    j.rb7Dias->click();
    EXPECT_EQ(j.data1->date(), QDate(2026, 12, 10));
    EXPECT_EQ(j.data2->date(), QDate(2026, 12, 17));
    EXPECT_EQ(j.pnDias->title(), QStringLiteral("Aberturas totais — 10 de dez. até 17 de dez."));
    j.rbOntem->click();
    EXPECT_EQ(j.data1->date(), QDate(2026, 12, 16));
    EXPECT_EQ(j.data2->date(), QDate(2026, 12, 16));
    // À mão: "Person.", e data1 depois de data2 leva data2 junto.
    j.data1->setDate(QDate(2026, 12, 17));
    EXPECT_TRUE(j.rbPersonalizado->isChecked());
    EXPECT_EQ(j.data2->date(), QDate(2026, 12, 17));
    j.rbHoje->click();
    j.data1->setDate(QDate(2026, 12, 14)); // 3 dias
    EXPECT_TRUE(j.rbPersonalizado->isChecked());
    EXPECT_EQ(j.data2->date(), QDate(2026, 12, 17));
    EXPECT_EQ(j.paineis().dias.size(), 4);
    // "Person." não se escolhe com o mouse.
    j.rb30Dias->click();
    EXPECT_EQ(j.data1->date(), QDate(2026, 11, 17));
    QTest::mouseClick(j.rbPersonalizado, Qt::LeftButton);
    EXPECT_TRUE(j.rb30Dias->isChecked());
}

TEST_F(TfrmTagsTest, paineisMostramOPeriodoEACampanha) {
    ev("2026-12-15", 9, "1.1.1.1", "Android", "promo");
    ev("2026-12-15", 9, "1.1.1.1", "Android", "promo");
    ev("2026-12-17", 8, "2.2.2.2", "", "promo");
    ev("2026-12-17", 8, "3.3.3.3", "Desktop", "natal");
    ev("2026-11-01", 8, "4.4.4.4", "Desktop", "velha"); // fora dos 7 dias
    abrir();
    TfrmTags& j = *gJanela;
    j.rb7Dias->click();
    EXPECT_EQ(j.lbAberturas->text(), QStringLiteral("4"));
    EXPECT_EQ(j.lbUnicos->text(), QStringLiteral("3"));
    // Dias: 8 barras; as vazias prateadas e rasas, as de valor na cor de destaque.
    const auto [dados, vazios] = barras(j.grfDias);
    ASSERT_EQ(dados.size(), 8);
    EXPECT_EQ(dados.at(5), 2.0); // dia 15
    EXPECT_EQ(dados.at(7), 2.0); // dia 17
    EXPECT_EQ(vazios.at(5), 0.0);
    EXPECT_GT(vazios.at(0), 0.0);
    EXPECT_LT(vazios.at(0), 0.1);
    EXPECT_EQ(barras(j.grfDiasUnicos).first.at(5), 1.0);
    // Horas de hoje.
    EXPECT_EQ(barras(j.grfHoras).first.at(8), 2.0);
    // Dispositivos: o vazio é "Desconhecido".
    auto* pizza = qobject_cast<QPieSeries*>(j.grfDispositivos->chart()->series().value(0));
    ASSERT_TRUE(pizza);
    QStringList fatias;
    for (QPieSlice* f : pizza->slices())
        fatias << f->label();
    EXPECT_EQ(fatias, (QStringList{"Android (2)", "Desktop (1)", "Desconhecido (1)"}));
    j.rbDispositivosUnicos->click();
    pizza = qobject_cast<QPieSeries*>(j.grfDispositivos->chart()->series().value(0));
    EXPECT_EQ(pizza->slices().first()->label(), QStringLiteral("Android (1)"));

    // A campanha escolhida restringe números, barras, fatias e grade.
    ASSERT_EQ(j.cbCampanha->count(), 4); // Todas, natal, promo, velha
    j.cbCampanha->setCurrentText(QStringLiteral("natal"));
    emit j.cbCampanha->activated(j.cbCampanha->currentIndex());
    EXPECT_EQ(j.lbAberturas->text(), QStringLiteral("1"));
    EXPECT_EQ(barras(j.grfDias).first.at(5), 0.0);
    EXPECT_EQ(j.modelo()->total(), 1);

    // Período sem eventos: números vazios, barras rasas, pizza vazia.
    j.cbCampanha->setCurrentIndex(0);
    emit j.cbCampanha->activated(0);
    j.data1->setDate(QDate(2026, 10, 1));
    j.data2->setDate(QDate(2026, 10, 3));
    EXPECT_EQ(j.lbAberturas->text(), QString());
    EXPECT_EQ(barras(j.grfDias).first, (QList<double>{0, 0, 0}));
    EXPECT_EQ(barras(j.grfDias).second, (QList<double>{1, 1, 1}));
    EXPECT_TRUE(qobject_cast<QPieSeries*>(j.grfDispositivos->chart()->series().value(0))
                    ->slices()
                    .isEmpty());
}

TEST_F(TfrmTagsTest, seisCampanhasNumaPaginaSeteEmDuas) {
    for (int c = 1; c <= 6; ++c)
        ev("2026-12-17", 9, QStringLiteral("9.9.9.%1").arg(c), "Android",
           QStringLiteral("c%1").arg(c));
    abrir();
    TfrmTags& j = *gJanela;
    EXPECT_FALSE(j.btnCampanhaProxima->isVisible());
    ev("2026-12-17", 9, "9.9.9.7", "Android", "c7");
    j.atualizarGraficos();
    EXPECT_TRUE(j.btnCampanhaProxima->isVisible());
    EXPECT_TRUE(j.btnCampanhaProxima->isEnabled());
    EXPECT_FALSE(j.btnCampanhaAnterior->isEnabled());
    j.btnCampanhaProxima->click();
    EXPECT_EQ(j.paginaCampanhas(), 1);
    EXPECT_EQ(j.lbPaginaCampanhas->text(), QStringLiteral("2 de 2"));
    EXPECT_FALSE(j.btnCampanhaProxima->isEnabled());
}

TEST_F(TfrmTagsTest, filtroEAcoesDoMenu) {
    ev("2026-12-17", 9, "1.1.1.1", "Android", "promo", "ana@x.com.br");
    ev("2026-12-17", 10, "1.1.1.1", "Android", "promo", "ana@x.com.br");
    ev("2026-12-17", 10, "2.2.2.2", "Desktop", "natal", "bia@y.com.br");
    abrir();
    TfrmTags& j = *gJanela;
    ModeloTags* m = j.modelo();
    ASSERT_EQ(m->rowCount(), 3);

    // Filtro no Enter, sem diferença de maiúsculas; vazio esconde tudo; a faixa desfaz.
    j.edtFiltro->setText(QStringLiteral("  BIA@ "));
    QTest::keyClick(j.edtFiltro, Qt::Key_Return);
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_TRUE(j.lbFaixa->isVisible());
    j.edtFiltro->clear();
    QTest::keyClick(j.edtFiltro, Qt::Key_Return);
    EXPECT_EQ(m->rowCount(), 0);
    QTest::mouseClick(j.lbFaixa, Qt::LeftButton);
    EXPECT_FALSE(j.lbFaixa->isVisible());
    EXPECT_EQ(m->rowCount(), 3);

    // Ocultar pelo IP da linha: some da grade e das contas; "somente ocultos" mostra.
    const int linhaAna = m->valor(0, "ip") == QStringLiteral("1.1.1.1") ? 0 : 1;
    j.dbgTags->setCurrentIndex(m->index(linhaAna, 0));
    j.ocultarPorIp(true);
    j.atualizarGraficos();
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(j.lbAberturas->text(), QStringLiteral("1"));
    j.exibirSomenteOcultos();
    EXPECT_EQ(m->rowCount(), 2);
    j.dbgTags->setCurrentIndex(m->index(0, 0));
    j.ocultarPorIp(false);
    j.exibirSomenteNaoOcultos();
    EXPECT_EQ(m->rowCount(), 3);

    // Copiar a coluna: os valores não vazios, um por linha.
    j.dbgTags->setCurrentIndex(m->index(0, m->indiceColuna("email")));
    j.copiarColuna();
    EXPECT_EQ(QApplication::clipboard()->text().split('\n').size(), 3);
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Os dados da coluna email foram copiados"));

    // Excluir pela campanha: pergunta; Não deixa tudo, Sim apaga e tira da lista.
    const int linhaNatal = m->valor(0, "idparam") == QStringLiteral("natal") ? 0 : 2;
    j.dbgTags->setCurrentIndex(m->index(linhaNatal, 0));
    gNotif.respostas = {mrNao, mrSim};
    j.excluirPorCampanha();
    EXPECT_EQ(m->rowCount(), 3);
    j.excluirPorCampanha();
    EXPECT_EQ(gNotif.mensagens.last().texto,
              QStringLiteral("Deseja excluir os registros com da campanha: natal?"));
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(j.cbCampanha->findText(QStringLiteral("natal")), -1);
    // O menu tem todas as ações.
    QStringList itens;
    for (QAction* a : j.mnAcoes->actions())
        if (!a->isSeparator())
            itens << a->text();
    EXPECT_EQ(itens.size(), 8);
    EXPECT_TRUE(itens.contains(QStringLiteral("Baixar estatísticas mais antigas")));
}

TEST_F(TfrmTagsTest, opcoesDoRastreamentoNoArquivo) {
    abrir();
    TfrmTags& j = *gJanela;
    EXPECT_TRUE(j.btnGerarID->isEnabled()); // sem identidade
    EXPECT_FALSE(j.pnDetalhes->isVisible());
    j.ckbGerarEstatisticas->click();
    EXPECT_TRUE(j.pnDetalhes->isVisible());
    j.edtNome->clear();
    j.ckbNome->click();
    EXPECT_EQ(j.edtNome->text(), QStringLiteral("nome"));
    j.edtcampanha->clear();
    j.ckbCampanha->click();
    EXPECT_EQ(j.edtcampanha->text(), QStringLiteral("campanha"));
    j.edtIdUser->setText(QStringLiteral(" 321 "));
    j.btnSalvar->click();
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Configurações salvas"));
    EXPECT_FALSE(j.btnGerarID->isEnabled());
    ConfigRastreamento c = ConfigRastreamento::ler();
    EXPECT_EQ(c.user, QStringLiteral("321"));
    EXPECT_TRUE(c.ativo);
    EXPECT_TRUE(c.incluirNome);
    EXPECT_EQ(c.campanha, QStringLiteral("campanha"));
    EXPECT_EQ(j.controlador()->gUserId, QStringLiteral("321"));
    // "Ignorar estatísticas do meu IP:" grava na hora.
    j.ckbIgnorarMeuIP->click();
    EXPECT_FALSE(ConfigRastreamento::ler().ignorarMeuIp);

    // Fechar só esconde; outra janela (outra execução) lê tudo de volta.
    j.close();
    EXPECT_FALSE(j.isVisible());
    gJanela.reset();
    abrir();
    EXPECT_EQ(gJanela->edtIdUser->text(), QStringLiteral("321"));
    EXPECT_FALSE(gJanela->ckbIgnorarMeuIP->isChecked());
    EXPECT_FALSE(gJanela->btnGerarID->isEnabled());
}

namespace {

// Os rótulos de um eixo de categorias, sem os espaços invisíveis que os fazem únicos.
QStringList categorias(QChartView* v, Qt::Orientation o) {
    const auto eixos = v->chart()->axes(o);
    auto* eixo = eixos.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(eixos.first());
    if (!eixo)
        return {};
    QStringList r;
    for (QString s : eixo->categoriesLabels())
        r << s.remove(QChar(0x200B)).trimmed();
    return r;
}

} // namespace

TEST_F(TfrmTagsTest, redesenhoComOutrosDadosNaoDeixaNadaDoAnterior) {
    ev("2026-12-15", 9, "1.1.1.1", "Android", "promo");
    ev("2026-12-15", 9, "1.1.1.1", "Android", "promo");
    ev("2026-12-16", 9, "2.2.2.2", "", "natal");
    abrir();
    TfrmTags& j = *gJanela;
    j.rb7Dias->click();
    auto fatias = [&] {
        QList<QPair<QString, bool>> r; // rótulo, prateada
        auto* pizza = qobject_cast<QPieSeries*>(j.grfDispositivos->chart()->series().value(0));
        if (pizza)
            for (QPieSlice* f : pizza->slices())
                r.append({f->label(), f->color() == QColor(0xC0, 0xC0, 0xC0)});
        return r;
    };
    ASSERT_EQ(barras(j.grfDias).first.size(), 8);
    EXPECT_EQ(categorias(j.grfDias, Qt::Horizontal),
              (QStringList{"10", "11", "12", "13", "14", "15", "16", "17"}));
    EXPECT_EQ(fatias(),
              (QList<QPair<QString, bool>>{{"Android (2)", false}, {"Desconhecido (1)", true}}));
    EXPECT_EQ(categorias(j.grfCampanhas, Qt::Vertical), (QStringList{"natal", "promo"}));

    // Mais eventos: a segunda fatia deixa de ser a "Desconhecido" e perde o prateado; as
    // barras e os nomes das campanhas são os novos.
    ev("2026-12-17", 9, "3.3.3.3", "Desktop", "natal");
    ev("2026-12-17", 10, "4.4.4.4", "Desktop", "natal");
    ev("2026-12-17", 10, "4.4.4.4", "Desktop", "natal");
    j.atualizarGraficos();
    auto [dados, vazios] = barras(j.grfDias);
    EXPECT_EQ(dados, (QList<double>{0, 0, 0, 0, 0, 2, 1, 3}));
    EXPECT_EQ(vazios.mid(5), (QList<double>{0, 0, 0}));
    EXPECT_GT(vazios.at(0), 0.0);
    EXPECT_EQ(barras(j.grfDiasUnicos).first.at(7), 2.0);
    EXPECT_EQ(barras(j.grfHoras).first.mid(9, 2), (QList<double>{1, 2}));
    EXPECT_EQ(fatias(),
              (QList<QPair<QString, bool>>{
                  {"Android (2)", false}, {"Desktop (3)", false}, {"Desconhecido (1)", true}}));
    auto* pizza = qobject_cast<QPieSeries*>(j.grfDispositivos->chart()->series().value(0));
    EXPECT_NE(pizza->slices().at(0)->color(), pizza->slices().at(1)->color());
    // Campanhas: a maior no alto (o eixo vai de baixo para cima).
    EXPECT_EQ(categorias(j.grfCampanhas, Qt::Vertical), (QStringList{"promo", "natal"}));
    auto* campanhas = qobject_cast<QAbstractBarSeries*>(j.grfCampanhas->chart()->series().value(0));
    ASSERT_TRUE(campanhas);
    EXPECT_EQ(campanhas->barSets().at(0)->at(1), 4.0);

    // Outro período: o número de barras e os rótulos dos dias seguem a forma nova.
    j.rb30Dias->click();
    ASSERT_EQ(barras(j.grfDias).first.size(), 31);
    EXPECT_EQ(barras(j.grfDias).first.at(30), 3.0);
    const QStringList dias30 = categorias(j.grfDias, Qt::Horizontal);
    // Um rótulo a cada três dias: com dois algarismos, mais que isso vira reticências.
    EXPECT_EQ(dias30, (QStringList{"17", "20", "23", "26", "29", "2", "5", "8", "11", "14", "17"}));

    // Período sem eventos depois de um com: nada do anterior fica.
    j.data1->setDate(QDate(2026, 10, 1));
    j.data2->setDate(QDate(2026, 10, 2));
    std::tie(dados, vazios) = barras(j.grfDias);
    EXPECT_EQ(dados, (QList<double>{0, 0}));
    EXPECT_EQ(vazios, (QList<double>{1, 1}));
    EXPECT_EQ(categorias(j.grfDias, Qt::Horizontal), (QStringList{"1", "2"}));
    EXPECT_EQ(barras(j.grfDiasUnicos).first, (QList<double>{0, 0}));
    EXPECT_TRUE(fatias().isEmpty());
    EXPECT_FALSE(campanhas->isVisible());
    EXPECT_EQ(campanhas->barSets().at(0)->count(), 0);
    // As horas são de hoje, não do período: continuam.
    EXPECT_EQ(barras(j.grfHoras).first.at(10), 2.0);

    // E de volta a um período com dados: a pizza e as campanhas voltam.
    j.rb7Dias->click();
    EXPECT_EQ(fatias().size(), 3);
    EXPECT_TRUE(campanhas->isVisible());
    EXPECT_EQ(categorias(j.grfCampanhas, Qt::Vertical), (QStringList{"promo", "natal"}));
}

TEST_F(TfrmTagsTest, indicesQueFaltamSaoCriadosSemPrenderAPartida) {
    ev("2026-12-17", 9, "1.1.1.1", "Android", "promo");
    ASSERT_EQ(BancoTags(gBanco->conexao()).indicesFaltando(), BancoTags::indices());
    abrir();
    // A janela abriu e conta (sem os índices, ou com parte deles) enquanto a outra linha
    // os cria.
    EXPECT_EQ(gJanela->lbAberturas->text(), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gJanela->indices()->criando(); }, 30000));
    EXPECT_TRUE(BancoTags(gBanco->conexao()).indicesFaltando().isEmpty());

    // Na partida seguinte, com os índices prontos, nada começa.
    gJanela.reset();
    abrir();
    EXPECT_FALSE(gJanela->indices()->criando());
    EXPECT_EQ(gJanela->lbAberturas->text(), QStringLiteral("1"));
}

TEST_F(TfrmTagsTest, escondidaNaoRedesenhaEAoAparecerMostraOQueEntrou) {
    ev("2026-12-17", 9, "1.1.1.1", "Android", "promo");
    abrir();
    TfrmTags& j = *gJanela;
    ASSERT_EQ(j.modelo()->rowCount(), 1);
    j.close();
    ASSERT_FALSE(j.isVisible());
    // Um download com a janela fechada: grade e painéis ficam para quando ela aparecer.
    ev("2026-12-17", 10, "2.2.2.2", "Desktop", "natal");
    j.atualizarGraficos();
    j.exibir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    EXPECT_EQ(j.modelo()->rowCount(), 2);
    EXPECT_EQ(j.lbQtdLinhas->text(), QStringLiteral("2 eventos"));
    EXPECT_EQ(j.lbAberturas->text(), QStringLiteral("2"));
    EXPECT_EQ(barras(j.grfHoras).first.mid(9, 2), (QList<double>{1, 1}));
}

TEST_F(TfrmTagsTest, gradeSoReleQuandoOBancoMuda) {
    ev("2026-12-17", 9, "1.1.1.1", "Android", "promo");
    ev("2026-12-16", 9, "2.2.2.2", "Android", "promo");
    abrir();
    TfrmTags& j = *gJanela;
    ASSERT_EQ(j.modelo()->rowCount(), 2);
    QSignalSpy releu(j.modelo(), &QAbstractItemModel::modelReset);
    // Trocar o período redesenha os painéis, não a grade (que não depende dele).
    j.rb7Dias->click();
    j.rbHoje->click();
    EXPECT_EQ(releu.count(), 0);
    EXPECT_EQ(j.lbAberturas->text(), QStringLiteral("1"));

    // Outro programa grava no mesmo arquivo: a grade relê.
    {
        Sqlite::Conexao outra;
        ASSERT_TRUE(outra.abrir(gBanco->conexao().arquivo()));
        ASSERT_TRUE(outra.exec("insert into tbTags (id_tag, ip, data, data_hora, hora, oculto) "
                               "values (100, '3.3.3.3', '2026-12-17', '2026-12-17 10:00:00', "
                               "10, 0)"));
    }
    j.atualizarGraficos();
    EXPECT_EQ(releu.count(), 1);
    EXPECT_EQ(j.modelo()->rowCount(), 3);
    EXPECT_EQ(j.lbAberturas->text(), QStringLiteral("2"));
    // E o que esta conexão grava (o download) também.
    ev("2026-12-17", 11, "4.4.4.4", "Desktop", "natal");
    j.atualizarGraficos();
    EXPECT_EQ(releu.count(), 2);
    EXPECT_EQ(j.modelo()->rowCount(), 4);
}
