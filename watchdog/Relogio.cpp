/*
 * Wall-clock time, and waits that spin a local event loop until a precise single-shot timer quits
 * it.
 */
#include "Relogio.h"

#include <QEventLoop>
#include <QTimer>

QDateTime RelogioSistema::agora() const {
    return QDateTime::currentDateTime();
}

void RelogioSistema::esperar(int ms) {
    QEventLoop laco;
    QTimer::singleShot(ms, Qt::PreciseTimer, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}
