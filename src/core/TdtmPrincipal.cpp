/*
 * Application-level helper object. The most recently constructed instance becomes the one
 * instancia() returns. The two HTTP hooks update the current Notificador's progress and pump
 * events, so the user can cancel; any exception inside them is swallowed. It also creates the data
 * folders.
 */
#include "TdtmPrincipal.h"

#include "Notificador.h"
#include "Pasta.h"
#include "Util.h"

#include <QDir>

TdtmPrincipal* TdtmPrincipal::gInstancia = nullptr;

TdtmPrincipal::TdtmPrincipal(QObject* parent) : QObject(parent) {
    gInstancia = this;
}

TdtmPrincipal* TdtmPrincipal::instancia() {
    // If no instance was ever constructed, callers get this static fallback. Its gMonitorarHTTP is
    // false, so the hooks do nothing.
    static TdtmPrincipal reserva;
    return gInstancia ? gInstancia : &reserva;
}

void TdtmPrincipal::httpWorkBegin(qint64 totalEsperado) {
    if (!gMonitorarHTTP)
        return;
    try {
        if (Notificador* n = notificadorAtual())
            n->setProgressMaximo(totalEsperado);
        processarEventos();
    } catch (...) {
    }
}

bool TdtmPrincipal::httpWork(qint64 transferidos) {
    if (!gMonitorarHTTP)
        return true;
    try {
        Notificador* n = notificadorAtual();
        // The displayed position changes only when gBloqueadoCode() returns 0. Events are still
        // pumped either way, so a cancel click is noticed.
        if (gBloqueadoCode() == 0)
            n->setProgressPosicao(transferidos, QStringLiteral("Bytes enviados: ") +
                                                    formatarMilharZero(transferidos));
        processarEventos();
        if (n->cancelou()) {
            // The cancel flag is cleared before returning false, so the next transfer does not
            // start out cancelled.
            n->setCancelou(false);
            return false;
        }
    } catch (...) {
    }
    return true;
}

void TdtmPrincipal::checkProjectFolder() {
    if (QDir(Pasta::projetos()).exists())
        return;
    QDir().mkdir(Pasta::dados());
    processarEventos();
    // Pumps events for about one second between creating dados and creating projetos.
    aguardar(1000);
    QDir().mkdir(Pasta::projetos());
}

// QDir::mkdir creates only one level, so the list is ordered parents first.
void createDadosFolder() {
    for (const QString& p :
         {Pasta::dados(), Pasta::projetos(), Pasta::listas(), Pasta::caixaSaida()})
        if (!QDir(p).exists())
            QDir().mkdir(p);
}
