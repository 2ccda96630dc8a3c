#include "app/PassosVexilo.h"

#include "app/AbasNovoEmail.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "lists/ui/TfrmLista.h"
#include "sending/Campanha.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/ui/TfrContas.h"

void PassosVexilo::carregarUltimaCampanha() {
    Campanha::instancia().carregar();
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
    return lista && lista->listaEditada();
}

void PassosVexilo::salvarContasStatus() {
    if (caixa)
        caixa->salvarContasStatus();
}

void PassosVexilo::salvarCampanha() {
    Campanha::instancia().salvar();
}
