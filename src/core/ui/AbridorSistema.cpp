/*
 * Opens each address through Qt's desktop services; padrao() returns one shared static instance.
 */
#include "AbridorSistema.h"

#include <QDesktopServices>

void AbridorSistema::abrir(const QUrl& endereco) {
    QDesktopServices::openUrl(endereco);
}

AbridorEnderecos& AbridorSistema::padrao() {
    static AbridorSistema sistema;
    return sistema;
}
