/*
 * Carries out the main window's load and close steps by forwarding to the parts Partida plugs into
 * the public pointers. Each step is skipped while its pointer is null, except the campaign steps,
 * which go straight to the Campanha singleton.
 */
#include "app/PassosVexilo.h"

#include "app/AbasNovoEmail.h"
#include "compose/ui/PaginaMensagem.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "lists/ui/TfrmLista.h"
#include "sending/Campanha.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/ui/TfrContas.h"

#include <stdexcept>

void PassosVexilo::carregarUltimaCampanha() {
    Campanha::instancia().carregar();
}

void PassosVexilo::iniciarEditor() {
    if (abas)
        abas->mensagem()->iniciarEditor();
}

void PassosVexilo::carregarUltimaMensagem() {
    if (!abas)
        return;
    abas->mensagem()->carregarUltimaMensagem();
    abas->mensagem()->carregarAnexos();
}

void PassosVexilo::salvarMensagem() {
    QString erro;
    // The error text from salvarMensagem becomes the exception message.
    if (abas && !abas->mensagem()->salvarMensagem(&erro))
        throw std::runtime_error(erro.toStdString());
}

void PassosVexilo::salvarAnexos() {
    if (abas)
        abas->mensagem()->salvarAnexos();
}

void PassosVexilo::carregarContas() {
    if (abas)
        abas->contas()->carregarContasGrid();
}

void PassosVexilo::loadConfigsExclusao() {
    if (configuracoesExclusao)
        configuracoesExclusao->loadConfigs();
}

bool PassosVexilo::listaEditada() const {
    TfrmLista* lista = abas ? abas->formDestinatarios() : nullptr;
    // With no recipients window the list counts as not edited.
    return lista && lista->listaEditada();
}

void PassosVexilo::salvarContasStatus() {
    if (caixa)
        caixa->salvarContasStatus();
}

void PassosVexilo::salvarCampanha() {
    // The result of salvar is dropped, so a failed campaign save does not stop the close.
    Campanha::instancia().salvar();
}
