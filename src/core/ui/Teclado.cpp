/*
 * Asks the keyboard for Ctrl at call time, ignoring queued events.
 */
#include "Teclado.h"

#include <QGuiApplication>

bool teclaCtrlPressionada() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
