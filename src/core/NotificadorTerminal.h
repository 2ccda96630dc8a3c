#pragma once

#include "core/Notificador.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// Para onde vão as linhas de um comando sem janela: a saída padrão (andamento, resumo) e a
// saída de erros (erros e avisos). Os testes trocam por uma que anota.
class SaidaTerminal {
public:
    virtual ~SaidaTerminal() = default;
    virtual void saida(const QString& linha) = 0;
    virtual void erro(const QString& linha) = 0;
};

// stdout e stderr, em UTF-8, uma linha de cada vez (o cron e o journal leem na hora).
class SaidaPadrao : public SaidaTerminal {
public:
    void saida(const QString& linha) override;
    void erro(const QString& linha) override;
};

// O notificador de um comando sem janela: o que seria uma janela de mensagem vira uma
// linha ("Erro: ...", "Aviso: ..."), a janela de andamento vira no máximo uma linha por
// intervalo, e as perguntas recebem a resposta dada (ninguém está ali para clicar), com a
// pergunta e a resposta escritas para quem ler depois.
class NotificadorTerminal : public Notificador {
public:
    explicit NotificadorTerminal(SaidaTerminal& saida, int intervaloAndamentoMs = 1000)
        : gSaida(saida), gIntervaloMs(intervaloAndamentoMs) {}

    // A resposta às perguntas (mrSim ou mrNao).
    int resposta = mrNao;

    // Os erros mostrados desde o começo (ou desde zerarErros), o último por inteiro.
    int qtdErros() const { return gQtdErros; }
    QString ultimoErro() const { return gUltimoErro; }
    QStringList avisos() const { return gAvisos; }
    void zerarErros() {
        gQtdErros = 0;
        gUltimoErro.clear();
        gAvisos.clear();
    }

    int exibirMensagem(const QString& texto, int tipoMSG, int tempoSeg, int altura,
                       const QString& idDica) override;
    void showFade(const QString& mensagem, int tempo) override;
    void showTarja(const QString& mensagem, int altura, int tempo) override;
    void setProgress(const QString& aOperacao, int aValorMax, const QString& aLegenda1,
                     const QString& aLegenda2, const QString& aLegenda3) override;
    void stepProgress(const QString& aLegenda1, const QString& aLegenda2,
                      const QString& aLegenda3) override;
    void zerarLegendas() override {}
    void fecharProgress() override;
    void setProgressTitulo(const QString& caption) override { gOperacao = caption; }
    void setProgressBotao(const QString&, bool) override {}
    void setProgressMaximo(qint64 maximo) override { gMaximo = maximo; }
    void setProgressPosicao(qint64 posicao, const QString& aLegenda1) override;
    bool cancelou() const override { return gCancelou; }
    void setCancelou(bool valor) override { gCancelou = valor; }
    void exibirAjuda(const QString& titulo, const QString& texto, const QString& nomelink,
                     const QString& link) override;
    void appError(bool novo, const QString& mensagem) override;
    bool appInputBox(const QString& titulo, const QString& texto, QString& valorPadrao) override;
    QString entradaTexto(const QString& titulo, const QString& textoInicial) override;
    QString janelaTexto(const QString& titulo, const QString& descricao, const QString& texto,
                        const QString& botao, bool modal) override;

private:
    // Uma linha de andamento, no máximo uma por intervalo (forcar: já).
    void andamento(const QString& legenda, bool forcar);

    SaidaTerminal& gSaida;
    int gIntervaloMs;
    QElapsedTimer gDesdeAndamento;
    QString gOperacao;
    qint64 gMaximo = 0;
    bool gCancelou = false;
    int gQtdErros = 0;
    QString gUltimoErro;
    QStringList gAvisos;
};
