/*
 * Runs at most one memory trim per start of the 20-second timer, and only if the outbox status
 * still contains "Aguardando disponibilidade". ligar only emits pedidoLigar, whose queued
 * connection starts the timer in this object's thread.
 */
#include "LimpadorMemoria.h"

#include "Batimento.h"
#include "Notificador.h"
#include "Util.h"
#include "plataforma.h"

LimpadorMemoria::LimpadorMemoria(QObject* parent) : QObject(parent), tmLimpaMemoria(this) {
    tmLimpaMemoria.setInterval(20000);
    connect(&tmLimpaMemoria, &QTimer::timeout, this, &LimpadorMemoria::tmLimpaMemoriaTimer);
    // o pedido pode vir da linha de envio; o temporizador vive nesta
    connect(
        this, &LimpadorMemoria::pedidoLigar, this, [this] { tmLimpaMemoria.start(); },
        Qt::QueuedConnection);
}

void LimpadorMemoria::ligar() {
    emit pedidoLigar();
}

// The timer stops before the check, so every start leads to one check at most. A null gCaixa gives
// an empty status and returns before pararTimer60. The catch keeps a failure in the trim steps
// from escaping the slot.
void LimpadorMemoria::tmLimpaMemoriaTimer() {
    const QString status = gCaixa ? gCaixa->statusTexto() : QString();
    tmLimpaMemoria.stop();
    if (!status.contains(QLatin1String("Aguardando disponibilidade")))
        return;
    try {
        gCaixa->pararTimer60();
        showFade(QStringLiteral("Limpeza de memória em andamento, favor não usar o Vexilo"), 5);
        processarEventos();
        plataforma::trimMemoria();
        processarEventos();
        Batimento::escreverAgora();
    } catch (...) {
    }
    processarEventos();
}
