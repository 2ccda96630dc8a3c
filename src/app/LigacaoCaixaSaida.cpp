#include "app/LigacaoCaixaSaida.h"

#include "core/ui/TfrmMain.h"
#include "sending/ArquivoContas.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/ui/ResumoNaJanelaPrincipal.h"
#include "sending/ui/TfrmCaixaSaida.h"

LigacaoCaixaSaida::LigacaoCaixaSaida(TfrmMain* frmMain, TfrmCaixaSaida* frmCaixaSaida)
    : gMain(frmMain), gCaixa(frmCaixaSaida) {
    ligarCaixaSaidaNaJanelaPrincipal(gMain, gCaixa);
    gMain->cmdCaixaSaida.ligar(gCaixa, &TfrmCaixaSaida::exibir);
    // "Configurar agora" do tutorial da caixa: a página "Serviços online" da janela principal.
    QObject::connect(gCaixa, &TfrmCaixaSaida::configurarServicosOnline, gMain,
                     [m = gMain](const QString& chave) { m->mostrarServicosOnline(chave); });

    ControladorCaixaSaida* c = gCaixa->controlador();
    c->setLimpadorMemoria(gMain->limpador);
    gMain->limpador->setCaixaSaida(this);
    // Toda gravação de conta (ativar, desativar, mudar limites, excluir) chega aos
    // contadores. Pela fila: quem grava pode estar no meio de outra coisa.
    QObject::connect(&ArquivoContas::aviso(), &AvisoContas::contasMudaram, c,
                     &ControladorCaixaSaida::contasAlteradas, Qt::QueuedConnection);
}

LigacaoCaixaSaida::~LigacaoCaixaSaida() {
    gMain->limpador->setCaixaSaida(nullptr);
}

QString LigacaoCaixaSaida::statusTexto() const {
    return gCaixa->controlador()->statusTexto();
}

void LigacaoCaixaSaida::pararTimer60() {
    gCaixa->controlador()->pararTimer60();
}
