#pragma once

// Os passos que a janela principal roda ao abrir e ao fechar, cada um feito pela parte
// dona dele (campanha, editor, contas, lista, exclusão, caixa de saída). A janela só
// conhece a ordem e o que fazer quando um passo falha; a partida do programa (app/)
// entrega a implementação, que sabe quem faz cada passo.
class PassosJanelaPrincipal {
public:
    virtual ~PassosJanelaPrincipal() = default;

    // Carregamento, na primeira exibição da janela, nesta ordem.
    virtual void carregarUltimaCampanha() = 0;
    virtual void iniciarEditor() = 0;
    virtual void carregarContas() = 0;
    virtual void carregarUltimaMensagem() = 0;
    virtual void loadConfigsExclusao() = 0;

    // Pedido de fechar: a lista de destinatários existe e tem alterações não salvas.
    virtual bool listaEditada() const = 0;

    // Fechamento, nesta ordem.
    virtual void salvarContasStatus() = 0;
    virtual void salvarMensagem() = 0;
    virtual void salvarCampanha() = 0;
    virtual void salvarAnexos() = 0;
    virtual void liberarObjetos() = 0;
};
