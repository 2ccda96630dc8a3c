/*
 * Guards the set of reserved outbox files with one mutex. reservar checks and inserts under the
 * same lock, so when threads race for a file exactly one gets true.
 */
#include "ListaReservas.h"

#include <QMutexLocker>

ListaReservas& ListaReservas::caixaSaida() {
    static ListaReservas lista;
    return lista;
}

bool ListaReservas::jaPegou(const QString& arquivo) const {
    QMutexLocker l(&gTrava);
    return gArquivos.contains(arquivo);
}

bool ListaReservas::reservar(const QString& arquivo) {
    QMutexLocker l(&gTrava);
    if (gArquivos.contains(arquivo))
        return false;
    gArquivos.insert(arquivo);
    return true;
}

void ListaReservas::liberarTodas() {
    QMutexLocker l(&gTrava);
    gArquivos.clear();
}

int ListaReservas::qtdReservados() const {
    QMutexLocker l(&gTrava);
    return int(gArquivos.size());
}
