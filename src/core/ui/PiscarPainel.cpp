/*
 * Makes one or two widgets blink by flipping their visibility on a timer, then hides them. A
 * single shared instance owns the timer, and each call to piscar replaces the widgets and restarts
 * the count. The widgets are held by QPointer, so a widget deleted mid-blink is skipped.
 */
#include "PiscarPainel.h"

#include <QCoreApplication>
#include <QTimer>

PiscarPainel::PiscarPainel(QObject* parent) : QObject(parent) {
    tmPiscar = new QTimer(this);
    connect(tmPiscar, &QTimer::timeout, this, &PiscarPainel::passo);
}

PiscarPainel* PiscarPainel::instancia() {
    // A QPointer is used so that if the application object deletes the instance, the next call
    // creates a new one instead of returning a dangling pointer.
    static QPointer<PiscarPainel> unica;
    if (!unica)
        unica = new PiscarPainel(QCoreApplication::instance());
    return unica;
}

void PiscarPainel::piscar(QWidget* panel, QWidget* panel2) {
    gPanel = panel;
    gPanel2 = panel2;
    gContagem = 0;
    tmPiscar->start(gIntervalo);
}

bool PiscarPainel::piscando() const {
    return tmPiscar->isActive();
}

void PiscarPainel::passo() {
    ++gContagem;
    // Each tick flips the visibility, so a widget that starts visible is visible again after ten
    // ticks and is then hidden explicitly.
    for (QWidget* p : {gPanel.data(), gPanel2.data()})
        if (p)
            p->setVisible(p->isHidden());
    if (gContagem >= vezes) {
        tmPiscar->stop();
        for (QWidget* p : {gPanel.data(), gPanel2.data()})
            if (p)
                p->hide();
    }
}

void piscarPainel(QWidget* panel, QWidget* panel2) {
    PiscarPainel::instancia()->piscar(panel, panel2);
}
