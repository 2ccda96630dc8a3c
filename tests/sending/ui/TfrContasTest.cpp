#include "sending/ui/TfrContas.h"

#include "../ContasTeste.h"
#include "sending/ModeloContas.h"
#include "sending/ui/DelegadoContas.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// O diálogo de conta visto pela aba: o teste diz o que ele faz.
class DialogoFalso : public DialogoConta {
public:
    std::function<bool(const QString&)> abrir;
    bool abrirDialogoConta(const QString& email) override { return abrir ? abrir(email) : false; }
};
} // namespace

class TfrContasTeste : public ContasTeste {
protected:
    void SetUp() override {
        ContasTeste::SetUp();
        gAba = std::make_unique<TfrContas>(&gDialogo);
        gAba->resize(960, 520);
        // Qualquer incoerência do modelo durante o uso real da aba derruba o teste.
        gVerificador = std::make_unique<QAbstractItemModelTester>(
            gAba->modelo(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        gAba->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gAba.get()));
    }
    void TearDown() override {
        gVerificador.reset();
        gAba.reset();
        ContasTeste::TearDown();
    }

    // Três contas; a do meio com consumo e a última sem endereço de verdade.
    void tresContas() {
        ASSERT_TRUE(salvar(QStringLiteral("ana@exemplo.com.br")));
        ASSERT_TRUE(salvar(QStringLiteral("bruno@exemplo.com.br"), QStringLiteral("Senha-Do-Bruno"),
                           50, 1200, QStringLiteral("Disponível"), QStringLiteral("-1"), 12, 300));
        ASSERT_TRUE(salvar(QStringLiteral("carla@exemplo.com.br")));
        gAba->carregarContasGrid();
        ASSERT_EQ(gAba->modelo()->rowCount(), 3);
    }

    void clicarLinha(int linha) {
        QTableView* g = gAba->gridContas;
        const QRect r = g->visualRect(gAba->modelo()->index(linha, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }

    QColor corEm(int linha, int coluna) const {
        QTableView* g = gAba->gridContas;
        const QImage img = g->viewport()->grab().toImage();
        const QRect r = g->visualRect(gAba->modelo()->index(linha, coluna));
        // Perto da borda direita, longe do texto (alinhado à esquerda) e da linha da grade.
        return img.pixelColor(QPoint(r.right() - 8, r.center().y()) * img.devicePixelRatio());
    }

    DialogoFalso gDialogo;
    std::unique_ptr<TfrContas> gAba;
    std::unique_ptr<QAbstractItemModelTester> gVerificador;
};

TEST_F(TfrContasTeste, GradeComSeteColunasETresEscondidas) {
    tresContas();
    gAba->carregarContasGrid(); // o recarregamento não pode devolver as colunas escondidas
    QTableView* g = gAba->gridContas;
    EXPECT_EQ(g->objectName(), "gridContas");
    const int larguras[] = {300, 90, 90, 170};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(g->isColumnHidden(c), c >= 4) << "coluna " << c;
        if (c < 4) {
            EXPECT_EQ(g->columnWidth(c), larguras[c]) << "coluna " << c;
        }
    }
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(gAba->btnNovaConta->text(), "Adicionar conta de email");
    EXPECT_EQ(gAba->btnDesativar->toolTip(), "Ativa / desativa a conta selecionada");
    EXPECT_EQ(gAba->GetQtdContasDisponiveis(), 3);
    EXPECT_TRUE(gAba->temContaAtiva());
}

TEST_F(TfrContasTeste, BotoesRecusamSemContaSelecionada) {
    tresContas();
    const QByteArray original = ler(QStringLiteral("contas.txt"));
    struct Caso {
        QPushButton* botao;
        const char* mensagem;
    };
    const Caso casos[] = {
        {gAba->btnEditar, "Por favor selecione uma conta abaixo para editar"},
        {gAba->btnExcluirConta, "Por favor selecione a conta a ser excluída."},
        {gAba->btnDesativar, "Selecione uma conta de e-mail para ativar ou desativar"},
        {gAba->btnResetar, "Por favor selecione uma conta de email"},
    };
    int dialogos = 0;
    gDialogo.abrir = [&](const QString&) { return ++dialogos, true; };
    gAba->gridContas->clearSelection();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        gNotif.mensagens.clear();
        QTest::mouseClick(c.botao, Qt::LeftButton);
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.mensagens.first().texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoAviso);
    }
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(ler(QStringLiteral("contas.txt")), original);
}

TEST_F(TfrContasTeste, ExcluirPeloBotaoSoComSim) {
    tresContas();
    clicarLinha(1);
    ASSERT_EQ(gAba->linhaSelecionada(), 1);

    gNotif.respostas = {mrNao};
    QTest::mouseClick(gAba->btnExcluirConta, Qt::LeftButton);
    EXPECT_EQ(gNotif.ultimaMensagem(), "Deseja mesmo excluir a conta bruno@exemplo.com.br?");
    EXPECT_EQ(gAba->modelo()->rowCount(), 3);
    EXPECT_EQ(gAba->linhaSelecionada(), 1);

    gNotif.respostas = {mrSim};
    QTest::mouseClick(gAba->btnExcluirConta, Qt::LeftButton);
    EXPECT_EQ(gNotif.fades, QStringList{"A conta bruno@exemplo.com.br foi excluída"});
    ASSERT_EQ(gAba->modelo()->rowCount(), 2);
    EXPECT_EQ(gAba->modelo()->emailDaLinha(1), "carla@exemplo.com.br");
    CLConta c;
    EXPECT_FALSE(c.carregarConta(QStringLiteral("bruno@exemplo.com.br")));
    EXPECT_EQ(gAba->lblResumo->text(), "2 contas cadastradas, 2 disponíveis para envio");
}

// Desativar pelo botão: a linha fica inativa, continua selecionada e é pintada com as
// cores de conta inativa (a seleção não muda essas cores).
TEST_F(TfrContasTeste, DesativarPeloBotaoPintaALinhaComoInativa) {
    tresContas();
    const QColor branco(Qt::white), prata(0xC0, 0xC0, 0xC0), quaseBranco(0xF8, 0xF8, 0xF8),
        salmao(0xF2, 0x85, 0x79), marinho(0x00, 0x00, 0x80);

    clicarLinha(1);
    EXPECT_EQ(corEm(1, ModeloContas::colEmail), prata) << "selecionada, sem envio";
    EXPECT_EQ(corEm(0, ModeloContas::colEmail), branco);

    QTest::mouseClick(gAba->btnDesativar, Qt::LeftButton);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    EXPECT_EQ(gAba->linhaSelecionada(), 1);
    EXPECT_EQ(gAba->modelo()->index(1, ModeloContas::colStatus).data().toString(), "Inativa");
    EXPECT_TRUE(gAba->modelo()->index(1, 0).data(ModeloContas::PapelInativa).toBool());
    CLConta b;
    ASSERT_TRUE(b.carregarConta(QStringLiteral("bruno@exemplo.com.br")));
    EXPECT_EQ(b.gAtiva, "0");

    for (int c : {ModeloContas::colEmail, ModeloContas::colMaxHora, ModeloContas::colMaxDia})
        EXPECT_EQ(corEm(1, c), quaseBranco) << "coluna " << c;
    EXPECT_EQ(corEm(1, ModeloContas::colStatus), salmao);
    const auto cores = DelegadoContas::coresCelula(gAba->modelo()->index(1, 0), true);
    EXPECT_EQ(cores.texto, prata);
    EXPECT_EQ(DelegadoContas::coresCelula(gAba->modelo()->index(1, 3), true).texto, branco);
    EXPECT_EQ(gAba->lblResumo->text(), "3 contas cadastradas, 2 disponíveis para envio");

    // Durante o envio a seleção não fica cinza e a conta em uso fica em destaque.
    clicarLinha(2);
    gAba->modelo()->setEnviando(true);
    gAba->modelo()->setContaEnviando(QStringLiteral("ana@exemplo.com.br"));
    EXPECT_EQ(corEm(0, ModeloContas::colEmail), marinho);
    EXPECT_EQ(corEm(0, ModeloContas::colMaxHora), branco);
    EXPECT_EQ(corEm(2, ModeloContas::colEmail), branco);
    EXPECT_EQ(corEm(1, ModeloContas::colStatus), salmao);

    // E de volta: ativa e "Disponível".
    gAba->modelo()->setEnviando(false);
    clicarLinha(1);
    QTest::mouseClick(gAba->btnDesativar, Qt::LeftButton);
    ASSERT_TRUE(b.carregarConta(QStringLiteral("bruno@exemplo.com.br")));
    EXPECT_EQ(b.gAtiva, "-1");
    EXPECT_EQ(b.gStatus, "Disponível");
    EXPECT_EQ(corEm(1, ModeloContas::colStatus), prata);
}

TEST_F(TfrContasTeste, ZerarConsumoPeloBotao) {
    tresContas();
    clicarLinha(1);
    gNotif.respostas = {mrSim};
    QTest::mouseClick(gAba->btnResetar, Qt::LeftButton);
    EXPECT_EQ(gNotif.contar(msgTipoPergunta), 1);
    EXPECT_EQ(gAba->modelo()->index(1, ModeloContas::colHorario).data().toString(), "0");
    EXPECT_EQ(gAba->modelo()->index(1, ModeloContas::colDiario).data().toString(), "0");
    EXPECT_EQ(gAba->linhaSelecionada(), 1);
}

// Duplo clique edita: o diálogo recebe o endereço, e ao fechar a grade mostra o que
// ele gravou, com a mesma linha selecionada.
TEST_F(TfrContasTeste, DuploCliqueAbreAContaParaEditar) {
    tresContas();
    QStringList abertos;
    gDialogo.abrir = [&](const QString& email) {
        abertos << email;
        CLConta c;
        EXPECT_TRUE(c.carregarConta(email));
        c.gMaxHora = 77;
        return c.SalvarConta2();
    };
    QTableView* g = gAba->gridContas;
    const QPoint ponto = g->visualRect(gAba->modelo()->index(2, 1)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
    EXPECT_EQ(abertos, QStringList{"carla@exemplo.com.br"});
    EXPECT_EQ(gAba->modelo()->index(2, ModeloContas::colMaxHora).data().toString(), "77");
    EXPECT_EQ(gAba->linhaSelecionada(), 2);

    QTest::mouseClick(gAba->btnEditar, Qt::LeftButton);
    EXPECT_EQ(abertos.size(), 2);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

// "Adicionar" tira antes as linhas sem conta e abre o diálogo vazio; sem diálogo
// disponível, não mostra nada.
TEST_F(TfrContasTeste, AdicionarLimpaLinhasSemContaEAbreODialogoVazio) {
    const QString a = linhaPura(QStringLiteral("a@x.com"));
    const QString b =
        linhaPura(QStringLiteral("b@x.com"), QStringLiteral("Inativa"), QStringLiteral("0"));
    gravarPuro({a, QString(), b, QString()});
    gAba->carregarContasGrid();
    ASSERT_EQ(gAba->modelo()->rowCount(), 4);

    QTest::mouseClick(gAba->btnNovaConta, Qt::LeftButton);
    EXPECT_EQ(ArquivoContas::lerLinhas(), QStringList({a, b}));
    EXPECT_EQ(gAba->modelo()->rowCount(), 2);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    EXPECT_TRUE(gNotif.fades.isEmpty());

    QStringList abertos;
    gDialogo.abrir = [&](const QString& email) {
        abertos << email;
        return salvar(QStringLiteral("nova@x.com"));
    };
    QTest::mouseClick(gAba->btnNovaConta, Qt::LeftButton);
    EXPECT_EQ(abertos, QStringList{QString()});
    EXPECT_EQ(gAba->modelo()->rowCount(), 3);
    EXPECT_EQ(gAba->modelo()->emailDaLinha(2), "nova@x.com");
    EXPECT_EQ(ArquivoContas::lerLinhas().mid(0, 2), QStringList({a, b}));
}

// Quem salva uma conta fora da aba (o diálogo de conta) vê a grade recarregada, com a
// aba ligada ao aviso das contas como a partida do programa liga; a aba que saiu não
// fica ligada.
TEST_F(TfrContasTeste, SalvarConta2RecarregaAGrade) {
    tresContas();
    QObject::connect(&ArquivoContas::aviso(), &AvisoContas::contasMudaram, gAba.get(),
                     &TfrContas::carregarContasGrid);
    CLConta c;
    c.gEmail = QStringLiteral("davi@exemplo.com.br");
    c.gStatus = QStringLiteral("Disponível");
    ASSERT_TRUE(c.SalvarConta2());
    EXPECT_EQ(gAba->modelo()->rowCount(), 4);
    gVerificador.reset();
    gAba.reset();
    c.gMaxHora = 9;
    EXPECT_TRUE(c.SalvarConta2()); // sem a aba, nada a recarregar (e nada quebra)
}

// A conta cuja senha gravada não se lê: status com o aviso, célula de status em âmbar,
// resumo dizendo o que fazer; desativar pela aba não mexe no campo de senha.
TEST_F(TfrContasTeste, ContaComSenhaIlegivelMarcadaNaGrade) {
    ASSERT_TRUE(salvar(QStringLiteral("ana@exemplo.com.br")));
    const QString campo = campoSenha(QStringLiteral("ana@exemplo.com.br"));
    esconderChave();
    ASSERT_TRUE(salvar(QStringLiteral("bruno@exemplo.com.br")));
    gAba->carregarContasGrid();
    ASSERT_EQ(gAba->modelo()->rowCount(), 2);

    auto fundo = [this](int linha, int coluna) {
        QTableView* g = gAba->gridContas;
        const QImage img = g->viewport()->grab().toImage();
        const QRect r = g->visualRect(gAba->modelo()->index(linha, coluna));
        // No alto da célula, longe do texto centrado na vertical.
        return img.pixelColor(QPoint(r.right() - 3, r.top() + 3) * img.devicePixelRatio());
    };
    const QColor ambar(0xFF, 0xC8, 0x4D), branco(Qt::white), salmao(0xF2, 0x85, 0x79);
    EXPECT_EQ(gAba->modelo()->index(0, ModeloContas::colStatus).data().toString(),
              "Disponível – falta a senha");
    EXPECT_EQ(fundo(0, ModeloContas::colStatus), ambar);
    EXPECT_EQ(fundo(0, ModeloContas::colEmail), branco);
    EXPECT_EQ(fundo(1, ModeloContas::colStatus), branco);
    EXPECT_EQ(gAba->lblResumo->text(),
              "2 contas cadastradas, 2 disponíveis para envio. 1 conta precisa da senha "
              "digitada de novo: dê um duplo clique nela");

    clicarLinha(0);
    QTest::mouseClick(gAba->btnDesativar, Qt::LeftButton);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    EXPECT_EQ(campoSenha(QStringLiteral("ana@exemplo.com.br")), campo);
    EXPECT_EQ(gAba->modelo()->index(0, ModeloContas::colStatus).data().toString(),
              "Inativa – falta a senha");
    EXPECT_EQ(fundo(0, ModeloContas::colStatus), salmao) << "inativa pinta por cima";
}
