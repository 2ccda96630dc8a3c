#pragma once

#include "core/PassosJanelaPrincipal.h"

class AbasNovoEmail;
class ConfiguracoesDescadastramento;
class ControladorCaixaSaida;

// Quem faz cada passo do carregamento e do fechamento da janela principal. A partida
// preenche os ponteiros à medida que cria as partes e os esvazia antes de destruí-las;
// com o ponteiro nulo o passo não faz nada.
class PassosVexilo : public PassosJanelaPrincipal {
public:
    AbasNovoEmail* abas = nullptr;
    ControladorCaixaSaida* caixa = nullptr;
    ConfiguracoesDescadastramento* configuracoesExclusao = nullptr;

    void carregarUltimaCampanha() override;
    void iniciarEditor() override;
    void carregarContas() override;
    void carregarUltimaMensagem() override;
    void loadConfigsExclusao() override;

    bool listaEditada() const override;

    void salvarContasStatus() override;
    // Uma falha ao gravar a mensagem sobe como exceção: o fechamento pula o resto.
    void salvarMensagem() override;
    void salvarCampanha() override;
    void salvarAnexos() override;
    void liberarObjetos() override {}
};
