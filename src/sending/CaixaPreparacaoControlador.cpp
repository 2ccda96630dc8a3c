/*
 * Forwards pause state to the outbox controller; a status refresh marks a new file before
 * recounting the folder.
 */
#include "sending/CaixaPreparacaoControlador.h"

#include "sending/ControladorCaixaSaida.h"

bool CaixaPreparacaoControlador::pausado() const {
    return gCaixa.pausado();
}

void CaixaPreparacaoControlador::pausar(bool aPausa) {
    gCaixa.pausar(aPausa);
}

void CaixaPreparacaoControlador::atualizarStatus() {
    gCaixa.novoArquivo();
    gCaixa.updateStatus();
}
