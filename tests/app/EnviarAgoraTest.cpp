// "Enviar agora" na página da mensagem, dentro do programa montado pela partida: as
// conferências levam o usuário à aba que falta.

#include "PastaTeste.h"
#include "app/LigacaoEnvio.h"
#include "app/Partida.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "core/Notificador.h"
#include "core/ui/TfrmMain.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "sending/Campanha.h"
#include "sending/EnvioCampanha.h"
#include "sending/ui/MenuCampos.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

class EnviarAgoraTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gCampanhaAntes = Campanha::instancia().instantaneo();
    }
    void TearDown() override {
        Campanha::instancia().definir(gCampanhaAntes);
        PastaTeste::TearDown();
    }
    CamposCampanha gCampanhaAntes;
};

TEST_F(EnviarAgoraTest, conferenciasLevamAAbaQueFalta) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    ASSERT_NE(p.envio, nullptr);
    auto* botao = p.frmMain->tabMensagem->findChild<QPushButton*>(QStringLiteral("btnSendNow"));
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), "Enviar agora");

    // Sem a lista de destinatários: aviso e a aba dela.
    Campanha::instancia().setAssunto(QStringLiteral("Oferta"));
    botao->click();
    EXPECT_EQ(gNotif.ultimaMensagem(), EnvioCampanha::kListaNaoCarregada);
    EXPECT_EQ(p.frmMain->pgControlEmail->currentIndex(), int(TfrmMain::abaDestinatarios));

    // Com a lista, mas sem conta ativa: a aba das contas.
    ASSERT_NE(p.formDestinatarios(), nullptr);
    p.formDestinatarios()->lista().setCelula(1, 2, QStringLiteral("ana@exemplo.com.br"));
    p.frmMain->mostrarAba(TfrmMain::abaMensagem);
    botao->click();
    EXPECT_EQ(gNotif.ultimaMensagem(), EnvioCampanha::kSemConta);
    EXPECT_EQ(p.frmMain->pgControlEmail->currentIndex(), int(TfrmMain::abaContas));
}

// "Campo personalizado" no programa montado: sem lista, leva a ela; com a lista, o menu
// traz as colunas dela e o item escolhido entra no editor da mensagem.
TEST_F(EnviarAgoraTest, campoPersonalizadoInsereNoEditorDaMensagem) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    Campanha::instancia().setFormatoMensagem(Campanha::fmHtmlETexto);
    p.mostrar();
    ASSERT_NE(p.envio, nullptr);
    QPushButton* botao = p.envio->btnCustom;
    ASSERT_EQ(botao->text(), "Campo personalizado");

    botao->click();
    EXPECT_EQ(gNotif.ultimaMensagem(), MenuCampos::kSemLista);
    EXPECT_EQ(p.frmMain->pgControlEmail->currentIndex(), int(TfrmMain::abaDestinatarios));
    ASSERT_NE(p.formDestinatarios(), nullptr);

    p.frmMain->mostrarAba(TfrmMain::abaMensagem);
    auto* ed = p.frmMain->tabMensagem->findChild<TfrHTMLEditor*>(QStringLiteral("frHTMLEditor1"));
    ASSERT_NE(ed, nullptr);
    ed->setCorpoTexto(QStringLiteral("Olá !"));
    ed->mudarAba(TfrHTMLEditor::abaTexto);
    ASSERT_EQ(ed->abaAtual(), TfrHTMLEditor::abaTexto);
    QTextCursor c = ed->mmoText->textCursor();
    c.setPosition(4);
    ed->mmoText->setTextCursor(c);

    // O menu aberto pelo botão: anota os itens, escolhe "#nome" e fecha.
    QStringList itens;
    QTimer escolha;
    QObject::connect(&escolha, &QTimer::timeout, [&] {
        auto* menu = botao->findChild<QMenu*>(QStringLiteral("popCampos"));
        if (!menu || !menu->isVisible())
            return;
        escolha.stop();
        for (QAction* a : menu->actions()) {
            itens << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->text() == QStringLiteral("#nome"))
                a->trigger();
        }
        menu->close();
    });
    escolha.start(10);
    const qsizetype avisos = gNotif.mensagens.size();
    botao->click();
    escolha.stop();
    EXPECT_EQ(gNotif.mensagens.size(), avisos) << gNotif.ultimaMensagem().toStdString();
    EXPECT_EQ(itens, (QStringList{"#email", "#nome", "-", "número aleatório", "data"}));
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("Olá [[nome]]!"));
}

} // namespace
