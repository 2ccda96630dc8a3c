#include "ApoioJanelas.h"
#include "core/Notificador.h"
#include "core/ui/MolduraDialogo.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/Tema.h"
#include "core/ui/TfrmMsg.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

std::string texto(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

QRect areaUtil() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(Posicionamento, centraEncolheEEmpurraParaDentroDaArea) {
    const QRect tela(0, 0, 1366, 768);
    const QRect comPainel(0, 0, 1366, 728); // painel do sistema de 40 pixels embaixo
    const QMargins moldura(4, 30, 4, 4);
    struct Caso {
        const char* nome;
        QSize tamanho;
        QRect referencia;
        QRect area;
        std::optional<QPoint> origem;
        QRect esperado; // a moldura inteira
    } casos[] = {
        {"centradaNaTela", {600, 400}, {}, tela, {}, {379, 167, 608, 434}},
        {"centradaNaMae", {400, 300}, {100, 100, 800, 600}, tela, {}, {296, 233, 408, 334}},
        // A mãe perto da borda: a filha centrada sairia à direita; fica encostada.
        {"maeNaBordaDireita", {600, 400}, {1000, 100, 366, 300}, tela, {}, {758, 33, 608, 434}},
        // Mais alta que a área: encolhe até a barra de título e a base caberem.
        {"maisAltaQueATela", {900, 900}, {}, comPainel, {}, {229, 0, 908, 728}},
        {"maisLargaQueATela", {1600, 300}, {}, tela, {}, {0, 217, 1366, 334}},
        // Já aberta num lugar que cabe: fica onde está.
        {"origemQueCabe", {300, 200}, {}, tela, QPoint(50, 60), {50, 60, 308, 234}},
        // Arrastada para baixo da borda: volta para dentro.
        {"origemAbaixoDaTela", {300, 200}, {}, comPainel, QPoint(50, 700), {50, 494, 308, 234}},
        {"origemAcimaEAEsquerda", {300, 200}, {}, tela, QPoint(-80, -10), {0, 0, 308, 234}},
        // Uma segunda tela à direita: a área dela manda.
        {"segundaTela", {600, 400}, {}, {1366, 0, 1920, 1080}, {}, {2022, 323, 608, 434}},
    };
    for (const Caso& c : casos) {
        Posicionamento::Pedido p;
        p.tamanho = c.tamanho;
        p.moldura = moldura;
        p.referencia = c.referencia;
        p.area = c.area;
        p.origem = c.origem;
        const QRect r = Posicionamento::calcular(p);
        EXPECT_EQ(texto(r), texto(c.esperado)) << c.nome;
        EXPECT_TRUE(c.area.contains(r)) << c.nome;
    }
}

TEST(Tema, folhaTrocaOsNomesPelasCores) {
    EXPECT_EQ(Tema::folha(QStringLiteral("QLabel{color:@marca;background:@fundoBarra;}")),
              QStringLiteral("QLabel{color:#0b4f8a;background:#eef2f6;}"));
    // Nome que não existe fica como está (e aparece quando se procura por "@").
    EXPECT_EQ(Tema::folha(QStringLiteral("color:@naoExiste; @marca")),
              QStringLiteral("color:@naoExiste; #0b4f8a"));
    EXPECT_EQ(Tema::hex(Tema::corSelo), QStringLiteral("#d93025"));
    // As cores da versão Windows vinham em $BBGGRR.
    EXPECT_EQ(Tema::corWindows(0x7985F2), QColor(0xF2, 0x85, 0x79));
}

// O diálogo com rolagem acompanha o conteúdo: cresce quando aparece um quadro, para na
// área útil (os botões continuam à vista e o corpo rola) e volta quando o quadro some.
TEST(MolduraDialogo, cresceComOConteudoSemSairDaTela) {
    MolduraDialogo d(nullptr, MolduraDialogo::Rolagem::Sim);
    auto* l = new QVBoxLayout(d.corpo());
    auto* fixo = new QLabel(QStringLiteral("Campos de sempre"), d.corpo());
    fixo->setMinimumSize(400, 200);
    auto* quadro = new QFrame(d.corpo());
    quadro->setMinimumSize(400, 150);
    quadro->hide();
    l->addWidget(fixo);
    l->addWidget(quadro);
    QPushButton* ok = d.adicionarBotao(QStringLiteral("btOk"), QStringLiteral("Ok"),
                                       QDialogButtonBox::AcceptRole);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const int antes = d.height();

    quadro->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.height() >= antes + 150; }, 2000))
        << d.height() << " " << antes;

    // Um quadro maior que a tela: o diálogo para na área útil e o corpo rola.
    quadro->setMinimumHeight(areaUtil().height() * 2);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return d.rolagem()->verticalScrollBar()->maximum() > 0; }, 2000));
    EXPECT_TRUE(areaUtil().contains(d.frameGeometry())) << texto(d.frameGeometry());
    const QRect botao(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    EXPECT_TRUE(areaUtil().contains(botao)) << texto(botao);

    quadro->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.height() <= antes + 2; }, 2000))
        << d.height() << " " << antes;
}

// A caixa de mensagem tem o tamanho do texto: uma linha não abre uma janela de 740 × 249, e
// um relatório de cem linhas não passa da tela (o texto rola).
TEST(TfrmMsg, tamanhoDoTextoDentroDeLimites) {
    QString medio;
    for (int i = 0; i < 6; ++i)
        medio += QStringLiteral("Uma frase de tamanho comum para uma explicação do programa. ");
    QString longo;
    for (int i = 1; i <= 100; ++i)
        longo += QStringLiteral("Linha %1 do relatório\\n").arg(i);
    struct Caso {
        const char* nome;
        QString texto;
    } casos[] = {
        {"umaPalavra", QStringLiteral("Pronto.")},
        {"umaLinha", QStringLiteral("A lista foi salva em dados/listas/clientes.txt.")},
        {"paragrafo", medio},
        {"relatorio", longo},
    };
    const QRect area = areaUtil();
    QList<QSize> tamanhos;
    for (const Caso& c : casos) {
        TfrmMsg j;
        j.exibirMensagem(c.texto, msgTipoInformacao, 0);
        j.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&j)) << c.nome;
        tamanhos << j.size();
        EXPECT_TRUE(area.contains(j.frameGeometry())) << c.nome << " " << texto(j.frameGeometry());
        EXPECT_GE(j.width(), 420) << c.nome;
        EXPECT_LE(j.width(), 820) << c.nome;
        EXPECT_LE(j.height(), area.height() * 3 / 4) << c.nome;
        // O texto que cabe aparece inteiro, sem barra de rolagem.
        if (QStringLiteral("relatorio") != QLatin1String(c.nome)) {
            EXPECT_EQ(j.sbTexto->verticalScrollBar()->maximum(), 0) << c.nome;
        } else {
            EXPECT_GT(j.sbTexto->verticalScrollBar()->maximum(), 0);
        }
        j.close();
    }
    // Uma palavra: a janela pequena, longe dos 740 × 249 de antes.
    EXPECT_LT(tamanhos[0].width(), 600);
    EXPECT_LT(tamanhos[0].height(), 220);
    // Um parágrafo alarga até o limite e quebra linhas; o relatório é mais alto que ele.
    EXPECT_GT(tamanhos[2].width(), tamanhos[1].width() - 1);
    EXPECT_GT(tamanhos[3].height(), tamanhos[2].height());
}
