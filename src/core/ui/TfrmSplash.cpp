/*
 * Splash window for a reopen: the constructor sizes the main window, shows this frameless
 * always-on-top window, and only Timer1 hides it, since closeEvent refuses every close.
 */
#include "TfrmSplash.h"

#include "Posicionamento.h"
#include "Tema.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>

TfrmSplash::TfrmSplash(QMainWindow* principal)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Timer1(this) {
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(520, 300);
    Timer1.setInterval(3000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &QWidget::hide);
    // Any exception while resizing the main window is swallowed, so the splash is still positioned
    // and shown.
    try {
        if (principal) {
            principal->resize(1200, 650);
            // With a primary screen, the height becomes the available height minus 150; for
            // example, 1040 gives 1200x890. Without a screen, 1200x650 stays.
            if (QScreen* s = QGuiApplication::primaryScreen())
                principal->resize(1200, s->availableGeometry().height() - 150);
        }
    } catch (...) {
    }
    Posicionamento::posicionar(this);
    show();
}

bool TfrmSplash::pedida(const QStringList& argumentos) {
    // size() > 1 guards at(1). The comparison is case-sensitive, so "reopen=TRUE" gives false.
    return argumentos.size() > 1 && argumentos.at(1) == QLatin1String("reopen=true");
}

void TfrmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, Tema::cor(Tema::corMarca));
    g.setColorAt(1, Tema::cor(Tema::corMarcaFim));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    // Raising the top by 40 centres the title at y=130 instead of 150 in the 300 px window.
    p.drawText(rect().adjusted(0, -40, 0, 0), Qt::AlignCenter, QStringLiteral("Vexilo"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    // Starting the rect at y=60 centres the subtitle at y=180, below the title.
    p.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
               QStringLiteral("Ferramenta profissional de e-mail marketing"));
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(rect().adjusted(14, 0, -14, -10), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Build 7035"));
    p.drawText(rect().adjusted(14, 0, -14, -10), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Reabrindo..."));
}

void TfrmSplash::closeEvent(QCloseEvent* e) {
    e->ignore();
}
