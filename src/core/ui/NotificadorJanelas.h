#pragma once

#include "core/Notificador.h"

#include <memory>

class TfrmError;
class TfrmFade;
class TfrmHelp;
class TfrmInput;
class TfrmProgress;
class TfrmTarja;

// O notificador de verdade: mostra tudo nas janelas do programa.
// As janelas de instância única (aviso esmaecido, faixa, progresso, ajuda, coletor de
// erros e janela de texto) são criadas uma vez e só escondidas; criarJanelas() as cria
// de uma vez, e cada acessor cria a sua no primeiro uso. Mensagens e diálogos de entrada
// são criados a cada chamada e descartados depois.
// Só na linha da interface (as funções livres de Notificador.h já garantem isso).
// Precisa ser destruído antes do QApplication.
class NotificadorJanelas final : public Notificador {
public:
    NotificadorJanelas();
    ~NotificadorJanelas() override;
    NotificadorJanelas(const NotificadorJanelas&) = delete;
    NotificadorJanelas& operator=(const NotificadorJanelas&) = delete;

    // Cria as janelas de instância única, nesta ordem: progresso, esmaecido, faixa,
    // ajuda, coletor de erros, janela de texto.
    void criarJanelas();

    TfrmProgress* progress();
    TfrmFade* fade();
    TfrmTarja* tarja();
    TfrmHelp* help();
    TfrmError* error();
    TfrmInput* input();

    // O notificador instalado, quando é este tipo (nullptr com o roteiro ou o silencioso).
    static NotificadorJanelas* instalado();

    int exibirMensagem(const QString& texto, int tipoMSG, int tempoSeg, int altura,
                       const QString& idDica) override;
    int exibirPergunta(const QString& texto, const QString& botaoSim,
                       const QString& botaoNao) override;
    void showFade(const QString& mensagem, int tempo) override;
    void showTarja(const QString& mensagem, int altura, int tempo) override;

    void setProgress(const QString& aOperacao, int aValorMax, const QString& aLegenda1,
                     const QString& aLegenda2, const QString& aLegenda3) override;
    void stepProgress(const QString& aLegenda1, const QString& aLegenda2,
                      const QString& aLegenda3) override;
    void zerarLegendas() override;
    void fecharProgress() override;
    void setProgressTitulo(const QString& caption) override;
    void setProgressBotao(const QString& caption, bool visivel) override;
    void setProgressMaximo(qint64 maximo) override;
    void setProgressPosicao(qint64 posicao, const QString& aLegenda1) override;
    bool cancelou() const override;
    void setCancelou(bool valor) override;

    void exibirAjuda(const QString& titulo, const QString& texto, const QString& nomelink,
                     const QString& link) override;
    void appError(bool novo, const QString& mensagem) override;

    bool appInputBox(const QString& titulo, const QString& texto, QString& valorPadrao) override;
    QString entradaTexto(const QString& titulo, const QString& textoInicial) override;
    QString janelaTexto(const QString& titulo, const QString& descricao, const QString& texto,
                        const QString& botao, bool modal) override;

private:
    std::unique_ptr<TfrmProgress> gProgress;
    std::unique_ptr<TfrmFade> gFade;
    std::unique_ptr<TfrmTarja> gTarja;
    std::unique_ptr<TfrmHelp> gHelp;
    std::unique_ptr<TfrmError> gError;
    std::unique_ptr<TfrmInput> gInput;
};
