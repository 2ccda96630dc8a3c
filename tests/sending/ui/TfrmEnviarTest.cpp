// O diálogo "Enviar e-mail", o "Testar Spintax" e o menu "Campo personalizado".

#include "sending/ui/TfrmEnviar.h"

#include "PastaTeste.h"
#include "compose/CLNegGrid.h"
#include "compose/Personalizacao.h"
#include "sending/ui/MenuCampos.h"
#include "sending/ui/TfrmSpintax.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// dados() fills the dialog's input with a subject, a total of 1234 recipients, 2 accounts, two
// exclusion lists and the campaign "natal".
class TfrmEnviarTest : public PastaTeste {
protected:
    TfrmEnviar::Dados dados() const {
        TfrmEnviar::Dados d;
        d.assunto = QStringLiteral("Oferta");
        d.total = 1234;
        d.contas = 2;
        d.listasExclusao = {QStringLiteral("geral"), QStringLiteral("clientes antigos")};
        d.rastreamento.campanha = QStringLiteral("natal");
        return d;
    }
};

TEST_F(TfrmEnviarTest, padroesTurboEConfigSendLido) {
    // The config is written before the dialog is built. The dialog then starts with exclusion
    // checked and "clientes antigos" selected, while item 0 of the combo is always "Todas".
    ConfigEnvio c;
    c.usarExclusao = true;
    c.nomeExclusao = QStringLiteral("clientes antigos");
    ASSERT_TRUE(c.gravar());
    TfrmEnviar dlg(dados());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "Enviar e-mail");
    EXPECT_TRUE(dlg.rbNormal->isChecked());
    EXPECT_FALSE(dlg.edtAgrupar->isVisible());
    EXPECT_TRUE(dlg.ckbExclusao->isChecked());
    EXPECT_EQ(dlg.cmbExclusao->currentText(), "clientes antigos");
    EXPECT_EQ(dlg.cmbExclusao->itemText(0), "Todas");
    EXPECT_FALSE(dlg.edtCampanha->isVisible());
    // This looks for a label showing the total 1234 with a dot as the thousands separator:
    // "1.234".
    EXPECT_TRUE(dlg.findChildren<QLabel*>().end() !=
                std::find_if(dlg.findChildren<QLabel*>().begin(), dlg.findChildren<QLabel*>().end(),
                             [](QLabel* l) { return l->text() == "1.234"; }));

    // Choosing turbo reveals the grouping field, which defaults to 10, together with its note.
    dlg.rbTurbo->setChecked(true);
    EXPECT_TRUE(dlg.edtAgrupar->isVisible());
    EXPECT_TRUE(dlg.lblNotaTurbo->isVisible());
    EXPECT_EQ(dlg.edtAgrupar->value(), 10);
    dlg.edtAgrupar->setValue(25);
    // Digitar o nome da campanha liga o rastreamento e a opção da campanha.
    dlg.ckbRastrear->setChecked(true);
    // Selecting all first makes the typed text replace the prefilled "natal". As a result, both
    // the tracking and the config carry "promo 1".
    dlg.edtCampanha->selectAll();
    QTest::keyClicks(dlg.edtCampanha, "promo 1");
    dlg.btnEnviar->click();
    const TfrmEnviar::Escolha e = dlg.escolha();
    EXPECT_EQ(e.resultado, TfrmEnviar::Resultado::Enviar);
    EXPECT_EQ(e.agrupamento, 25);
    EXPECT_TRUE(e.rastreamento.ativo);
    EXPECT_TRUE(e.rastreamento.incluirCampanha);
    EXPECT_EQ(e.rastreamento.campanha, "promo 1");
    EXPECT_EQ(e.config.campanha, "promo 1");
    EXPECT_EQ(e.nomeExclusao, "clientes antigos");
}

TEST_F(TfrmEnviarTest, escFechaSemEnviarEHoraInvalidaAvisa) {
    TfrmEnviar dlg(dados());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Hour 25 is out of range. The dialog shows kHora and stays open, and Esc then closes it as
    // Cancelado.
    dlg.rbAgendar->setChecked(true);
    dlg.edtHora->setText(QStringLiteral("25"));
    dlg.btnEnviar->click();
    EXPECT_EQ(gNotif.ultimaMensagem(), TfrmEnviar::kHora);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.escolha().resultado, TfrmEnviar::Resultado::Cancelado);
}

TEST_F(TfrmEnviarTest, agendadoContaEEnviaQuandoChegaAHora) {
    QMutex trava;
    QDateTime agora(QDate(2026, 12, 17), QTime(10, 0, 0));
    // The clock is injected as a lambda. It reads agora under the same mutex that the test holds
    // when it moves the clock forward.
    TfrmEnviar dlg(dados(), nullptr, [&] {
        QMutexLocker l(&trava);
        return agora;
    });
    bool escondeu = false, voltou = false;
    QObject::connect(&dlg, &TfrmEnviar::agendamentoIniciado, [&] { escondeu = true; });
    QObject::connect(&dlg, &TfrmEnviar::agendamentoEncerrado, [&] { voltou = true; });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.rbAgendar->setChecked(true);
    // Counting from 17 Dec 10:00 to 18 Dec 13:25 gives 1 day, 3 h and 25 min, which is the
    // countdown text checked below.
    dlg.edtData->setDate(QDate(2026, 12, 18));
    dlg.edtHora->setText(QStringLiteral("13"));
    dlg.edtMinuto->setText(QStringLiteral("25"));
    dlg.btnEnviar->click();
    // Scheduling emits agendamentoIniciado, but the dialog stays visible with the waiting panel
    // shown and the time fields disabled.
    EXPECT_TRUE(escondeu);
    EXPECT_TRUE(dlg.pnlAgendado->isVisible());
    EXPECT_FALSE(dlg.edtHora->isEnabled());
    EXPECT_EQ(dlg.lblContagem->text(), "Iniciará em: 1 dia(s), 3 h e 25 min.");
    EXPECT_TRUE(dlg.isVisible());
    {
        QMutexLocker l(&trava);
        // Setting the clock to exactly the scheduled minute should end the wait. qWaitFor then
        // runs the event loop for up to 5000 ms until the dialog hides, ending with Enviar.
        agora = QDateTime(QDate(2026, 12, 18), QTime(13, 25, 0));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, 5000));
    EXPECT_TRUE(voltou);
    EXPECT_EQ(dlg.escolha().resultado, TfrmEnviar::Resultado::Enviar);
}

TEST_F(TfrmEnviarTest, testarSpintaxCopiarEAjuda) {
    CLNegGrid grid(3);
    TfrmSpintax janela(grid);
    EXPECT_EQ(janela.windowTitle(), "Testar Spintax");
    EXPECT_EQ(janela.mmoSource->toPlainText(), TfrmSpintax::kExemplo);
    janela.mmoSource->setPlainText(QStringLiteral("{Olá|Oi} mundo"));
    janela.btnTestar->click();
    const QString r = janela.mmoTeste->toPlainText();
    // Either spin is accepted because the choice between the two options is random.
    EXPECT_TRUE(r == "Olá mundo" || r == "Oi mundo") << r.toStdString();
    janela.btnCopiar->click();
    // Copy puts the source text on the clipboard, not the spun result.
    EXPECT_EQ(QApplication::clipboard()->text(), "{Olá|Oi} mundo");
    janela.btnAjuda->click();
    ASSERT_FALSE(gNotif.mensagens.isEmpty());
    EXPECT_EQ(gNotif.mensagens.last().altura, 400);
    EXPECT_TRUE(gNotif.ultimaMensagem().contains("envio.Quanto mais blocos"));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains("\n\nUsando o botão \"testar\" você pode"));
    // Text passed to the constructor becomes the source unchanged, including its leading and
    // trailing spaces.
    EXPECT_EQ(TfrmSpintax(grid, QStringLiteral("  outro  ")).mmoSource->toPlainText(), "  outro  ");
}

class DestinoAnotado : public DestinoCampoPersonalizado {
public:
    // Each marker the menu inserts is recorded in order.
    void inserirCampo(const QString& m) override { gInseridos << m; }
    QStringList gInseridos;
};

TEST_F(TfrmEnviarTest, menuDeCamposInsereOMarcadorDoItem) {
    QWidget pai;
    DestinoAnotado destino;
    // The empty entry and "*" produce no item. "#email" and "#nome" become items, followed by a
    // separator and the two fixed entries.
    QMenu* menu = MenuCampos::montar(&pai, {"", "*", "#email", "#nome"}, destino);
    QStringList legendas;
    for (QAction* a : menu->actions())
        legendas << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(legendas, (QStringList{"#email", "#nome", "-", "número aleatório", "data"}));
    EXPECT_EQ(menu->font().pointSize(), 12);
    // Item 1 ("#nome") inserts "[[nome]]", with the hash dropped and the name wrapped in double
    // brackets. Item 3 ("número aleatório") inserts "[[random]]".
    menu->actions().at(1)->trigger();
    menu->actions().at(3)->trigger();
    EXPECT_EQ(destino.gInseridos, (QStringList{"[[nome]]", "[[random]]"}));
}

} // namespace
