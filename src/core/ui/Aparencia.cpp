#include "Aparencia.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

void aplicarAparencia(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList preferidas = {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                                    QStringLiteral("Liberation Sans"),
                                    QStringLiteral("DejaVu Sans")};
    const QStringList existentes = QFontDatabase::families();
    for (const QString& f : preferidas) {
        if (existentes.contains(f)) {
            QFont fonte(f);
            fonte.setPointSizeF(10);
            app.setFont(fonte);
            break;
        }
    }
    QPalette p = app.palette();
    p.setColor(QPalette::Window, QColor(0xf7, 0xf9, 0xfb));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf1, 0xf5, 0xf9));
    p.setColor(QPalette::Highlight, QColor(0x1a, 0x6f, 0xb5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Button, QColor(0xee, 0xf2, 0xf6));
    app.setPalette(p);
}
