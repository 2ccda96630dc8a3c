#pragma once

#include <QString>

// Tipos da janela de mensagem (tipoMSG).
enum TipoMensagem : int {
    msgTipoInformacao = 1,
    msgTipoErro = 2,
    msgTipoAviso = 3,
    msgTipoPergunta = 4,
    msgTipoDica = 5,
    msgTipoAjuda = 6,
};

// Resultados da janela de mensagem (iguais aos de uma janela modal clássica).
enum ResultadoMensagem : int {
    mrOk = 1,
    mrCancel = 2,
    mrSim = 6,
    mrNao = 7,
};

// Tudo o que o programa mostra ao usuário passa por aqui. A interface gráfica instala
// a implementação com janelas na partida; os testes e execuções sem tela instalam um
// roteiro que grava o que foi mostrado e responde às perguntas como mandado.
// A lógica nunca chama isto diretamente: usa as funções livres logo abaixo.
class Notificador {
public:
    virtual ~Notificador() = default;

    // Janela de mensagem. Devolve o resultado modal (6, 7, 2 ou 1).
    // altura != 0 muda a altura da janela; idDica não vazio mostra a caixa
    // "Não exibir mais essa mensagem" ligada àquela dica.
    virtual int exibirMensagem(const QString& texto, int tipoMSG, int tempoSeg, int altura,
                               const QString& idDica) = 0;
    // Pergunta com legendas próprias nos botões ("Configurar agora" / "Agora não"). Quem
    // não tem botões para mudar mostra uma pergunta comum: a resposta é a mesma (6 ou 7).
    virtual int exibirPergunta(const QString& texto, const QString& botaoSim,
                               const QString& botaoNao) {
        Q_UNUSED(botaoSim);
        Q_UNUSED(botaoNao);
        return exibirMensagem(texto, msgTipoPergunta, 0, 0, {});
    }

    virtual void showFade(const QString& mensagem, int tempo) = 0;
    virtual void showTarja(const QString& mensagem, int altura, int tempo) = 0;

    // Janela de progresso.
    virtual void setProgress(const QString& aOperacao, int aValorMax, const QString& aLegenda1,
                             const QString& aLegenda2, const QString& aLegenda3) = 0;
    virtual void stepProgress(const QString& aLegenda1, const QString& aLegenda2,
                              const QString& aLegenda3) = 0;
    virtual void zerarLegendas() = 0;
    virtual void fecharProgress() = 0;
    virtual void setProgressTitulo(const QString& caption) = 0;
    virtual void setProgressBotao(const QString& caption, bool visivel) = 0;
    virtual void setProgressMaximo(qint64 maximo) = 0;
    virtual void setProgressPosicao(qint64 posicao, const QString& aLegenda1) = 0;
    virtual bool cancelou() const = 0;
    virtual void setCancelou(bool valor) = 0;

    virtual void exibirAjuda(const QString& titulo, const QString& texto, const QString& nomelink,
                             const QString& link) = 0;
    virtual void appError(bool novo, const QString& mensagem) = 0;

    virtual bool appInputBox(const QString& titulo, const QString& texto, QString& valorPadrao) = 0;
    virtual QString entradaTexto(const QString& titulo, const QString& textoInicial) = 0;
    // Janela de texto grande: modal devolve o texto quando fechada pelo botão;
    // não modal só apresenta (relatórios).
    virtual QString janelaTexto(const QString& titulo, const QString& descricao,
                                const QString& texto, const QString& botao, bool modal) = 0;
};

// Instala o notificador (não toma posse). nullptr volta ao silencioso, que não mostra
// nada e responde "Não" a toda pergunta.
void instalarNotificador(Notificador* n);
Notificador* notificadorAtual();

// Atalhos usados por todo o programa. Chamados fora da linha da interface, esperam
// a linha da interface executar a chamada.
void msgInformacao(const QString& texto, int tempoSeg = 0);
void msgErro(const QString& texto, int tempoSeg = 0);
void msgAviso(const QString& texto, int tempoSeg = 0);
int msgPergunta(const QString& texto, int tempoSeg = 0);
int msgPergunta(const QString& texto, const QString& botaoSim, const QString& botaoNao);
void msgAjuda(const QString& texto, int tempoSeg = 0, int altura = 0);
void msgDica(const QString& id, const QString& texto, int altura = 0);

void showFade(const QString& mensagem, int tempo);
void showTarja(const QString& mensagem, int altura = 0, int tempo = 0);

void setProgress(const QString& aOperacao, int aValorMax, const QString& aLegenda1 = {},
                 const QString& aLegenda2 = {}, const QString& aLegenda3 = {},
                 int aBloqueadoCode = 0);
void stepProgress(const QString& aLegenda1 = {}, const QString& aLegenda2 = {},
                  const QString& aLegenda3 = {}, int aBloqueadoCode = 0);
void zerarLegendas();
void fecharProgress();
void setProgressTitulo(const QString& caption);
void setProgressBotao(const QString& caption, bool visivel = true);
bool progressCancelou(); // gCancelou
void setProgressCancelou(bool valor);
// O pedido de cancelamento, consumido: quem vê o pedido o atende e limpa.
bool progressCancelamentoConsumido();
// gBloqueadoCode: setProgress/stepProgress só agem com código 0 ou igual a este.
int gBloqueadoCode();
void setBloqueadoCode(int codigo);

void exibirAjuda(const QString& titulo, const QString& texto, const QString& nomelink = {},
                 const QString& link = {});
void appError(bool novo, const QString& mensagem);
bool appInputBox(const QString& titulo, const QString& texto, QString& valorPadrao);
QString entradaTexto(const QString& titulo, const QString& textoInicial = {});
QString janelaTexto(const QString& titulo, const QString& descricao, const QString& texto,
                    const QString& botao = QStringLiteral("Ok"), bool modal = true);
