/*
 * Sets the look of the whole program in one call: the Fusion style, the first preferred font that
 * is installed, and palette colors taken from Tema.
 */
#include "Aparencia.h"

#include "Tema.h"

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
    // Families are tried in list order, and the first installed one wins at 10 points; when none
    // is installed, the application keeps its default font.
    for (const QString& f : preferidas) {
        if (existentes.contains(f)) {
            QFont fonte(f);
            fonte.setPointSizeF(10);
            app.setFont(fonte);
            break;
        }
    }
    // Starts from the current palette, so roles not set here keep their values.
    QPalette p = app.palette();
    p.setColor(QPalette::Window, Tema::cor(Tema::corFundoPainel));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, Tema::cor(Tema::corFundoArvore));
    p.setColor(QPalette::Highlight, Tema::cor(Tema::corSelecaoForte));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Button, Tema::cor(Tema::corFundoBarra));
    app.setPalette(p);
}
