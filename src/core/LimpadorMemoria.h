#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A limpeza de memória com batimento (tmLimpaMemoria). O envio liga o temporizador
// quando todas as contas esperam disponibilidade; ao disparar, se a caixa de saída
// continua "Aguardando disponibilidade", devolve memória ao sistema e grava a hora
// em "memory_clean.txt". Senão só se desliga.
class LimpadorMemoria : public QObject {
    Q_OBJECT
public:
    explicit LimpadorMemoria(QObject* parent = nullptr);

    QTimer tmLimpaMemoria;

    // Texto de status da caixa de saída (vazio enquanto ela não existe).
    std::function<QString()> statusCaixaSaida;
    // Desliga o temporizador de um minuto da caixa de saída.
    std::function<void()> pararTimer60;

    // Pode ser chamado de qualquer linha.
    void ligar();
    void tmLimpaMemoriaTimer();

signals:
    void pedidoLigar();
};
