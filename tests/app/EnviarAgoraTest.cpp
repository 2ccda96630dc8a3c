// "Enviar agora" na página da mensagem, dentro do programa montado pela partida: as
// conferências levam o usuário à aba que falta.

#include "PastaTeste.h"
#include "app/LigacaoEnvio.h"
#include "app/Partida.h"
#include "core/Notificador.h"
#include "core/ui/TfrmMain.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "sending/Campanha.h"
#include "sending/EnvioCampanha.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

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

} // namespace
