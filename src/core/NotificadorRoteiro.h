#pragma once

#include "Notificador.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// Notificador sem janelas: grava tudo o que seria mostrado e responde às perguntas
// com as respostas enfileiradas (ou com respostaPadrao quando a fila acaba).
// Usado nos testes e em execuções sem tela.
class NotificadorRoteiro : public Notificador {
public:
    struct Mensagem {
        QString texto;
        int tipo = 0;
        int tempoSeg = 0;
        int altura = 0;
        QString idDica;
    };

    QList<Mensagem> mensagens;
    QStringList fades;
    QStringList tarjas;
    QStringList progresso; // operações de setProgress, na ordem
    QStringList legendas;  // [legenda1, legenda2, legenda3] atuais
    QStringList ajudas;
    QStringList erros; // texto acumulado do coletor de erros, a cada chamada
    int passos = 0;
    int maximo = 0;
    bool progressoVisivel = false;
    int respostaPadrao = mrNao;
    QList<int> respostas;
    QStringList entradas; // respostas dos diálogos de entrada; vazio = cancelou

    int exibirMensagem(const QString& texto, int tipo, int tempoSeg, int altura,
                       const QString& idDica) override;
    void showFade(const QString& m, int) override { fades << m; }
    void showTarja(const QString& m, int, int) override { tarjas << m; }
    void setProgress(const QString& op, int max, const QString& l1, const QString& l2,
                     const QString& l3) override;
    void stepProgress(const QString& l1, const QString& l2, const QString& l3) override;
    void zerarLegendas() override;
    void fecharProgress() override;
    void setProgressTitulo(const QString&) override {}
    void setProgressBotao(const QString&, bool) override {}
    void setProgressMaximo(qint64 m) override { maximo = int(m); }
    void setProgressPosicao(qint64 p, const QString& l1) override;
    bool cancelou() const override { return gCancelou; }
    void setCancelou(bool v) override { gCancelou = v; }
    void exibirAjuda(const QString& t, const QString& x, const QString&, const QString&) override {
        ajudas << t + QLatin1Char('|') + x;
    }
    void appError(bool novo, const QString& m) override;
    bool appInputBox(const QString&, const QString&, QString& valor) override;
    QString entradaTexto(const QString&, const QString&) override;
    QString janelaTexto(const QString&, const QString&, const QString&, const QString&,
                        bool modal) override;

    // Quantas mensagens do tipo dado foram mostradas.
    int contar(int tipo) const;
    QString ultimaMensagem() const {
        return mensagens.isEmpty() ? QString() : mensagens.last().texto;
    }

    bool gCancelou = false;
    qint64 posicao = 0;
};
