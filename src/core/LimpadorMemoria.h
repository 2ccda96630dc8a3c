#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// A limpeza de memória com batimento (tmLimpaMemoria). O envio liga o temporizador
// quando todas as contas esperam disponibilidade; ao disparar, se a caixa de saída
// continua "Aguardando disponibilidade", devolve memória ao sistema e grava a hora
// em "memory_clean.txt". Senão só se desliga.
class LimpadorMemoria : public QObject {
    Q_OBJECT
public:
    // O que a limpeza precisa da caixa de saída. A caixa nasce depois da janela principal
    // (dona do limpador) e precisa do limpador: a partida do programa entrega uma ponte
    // por setCaixaSaida depois de criar a caixa e a tira antes de destruí-la.
    class CaixaSaida {
    public:
        virtual ~CaixaSaida() = default;
        // Texto de status da caixa de saída.
        virtual QString statusTexto() const = 0;
        // Desliga o temporizador de um minuto da caixa de saída.
        virtual void pararTimer60() = 0;
    };

    explicit LimpadorMemoria(QObject* parent = nullptr);

    QTimer tmLimpaMemoria;

    // Sem caixa (nula), o temporizador só se desliga ao disparar.
    void setCaixaSaida(CaixaSaida* caixa) { gCaixa = caixa; }

    // Pode ser chamado de qualquer linha.
    void ligar();
    void tmLimpaMemoriaTimer();

signals:
    void pedidoLigar();

private:
    CaixaSaida* gCaixa = nullptr;
};
