/*
 * Creates the Qt application object from the command-line arguments and returns 0.
 */
#include "Aplicacao.h"

#include <QApplication>

int executarVexilo(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
