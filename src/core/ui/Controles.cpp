/*
 * Factory functions that each create one widget with the given parent, set its object name, size
 * and style, and return it for the caller to place. Only cartao places its own widget, by adding
 * the card to the row it receives. Style sheets with @ names pass through Tema::folha before they
 * are applied.
 */
#include "Controles.h"

#include "Tema.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace Controles {

QPushButton* botao(const QString& nome, const QString& texto, QWidget* pai,
                   QStyle::StandardPixmap icone, const QString& dica) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    // SP_CustomBase, the default argument, means no icon.
    if (icone != QStyle::SP_CustomBase)
        b->setIcon(b->style()->standardIcon(icone));
    if (!dica.isEmpty())
        b->setToolTip(dica);
    // With autoDefault off, a dialog never makes this button the Enter default on its own.
    b->setAutoDefault(false);
    b->setMinimumHeight(28);
    return b;
}

void ajustarBotao(QPushButton* botao, int larguraMinima) {
    botao->setMinimumWidth(larguraMinima);
    botao->setMinimumHeight(30);
}

QPushButton* botaoLink(const QString& nome, const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    // Flat, with an underlined, borderless and transparent sheet, so the button reads as a link;
    // on hover the text switches to the @vermelho color.
    b->setStyleSheet(Tema::folha(QStringLiteral("QPushButton{color:@link;border:none;"
                                                "padding:0 2px;text-decoration:underline;"
                                                "background:transparent;}"
                                                "QPushButton:hover{color:@vermelho;}")));
    return b;
}

QPushButton* botaoAcao(const QString& nome, const QString& texto, QStyle::StandardPixmap icone,
                       QWidget* pai) {
    // Builds on botao, then raises the minimum height from 28 to 34 and replaces the style sheet
    // with left-aligned padding.
    QPushButton* b = botao(nome, texto, pai, icone);
    b->setMinimumHeight(34);
    b->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:4px 12px;}"));
    return b;
}

QLabel* rotulo(const QString& texto, QWidget* pai, bool negrito) {
    auto* l = new QLabel(texto, pai);
    // Changes a copy of the label's own font, so the family and size stay inherited and only the
    // weight changes.
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QLabel* titulo(const QString& texto, QWidget* pai, int pixels) {
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    // A pixel size replaces the inherited point size, so the default 22 means 22 screen pixels.
    f.setPixelSize(pixels);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(Tema::folha(QStringLiteral("color:@titulo;")));
    return l;
}

QLabel* tituloSecao(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setStyleSheet(
        Tema::folha(QStringLiteral("color:@titulo;font-weight:bold;font-size:10.5pt;")));
    return l;
}

QLabel* nota(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(true);
    l->setStyleSheet(Tema::estiloNota());
    return l;
}

QLabel* cartao(QBoxLayout* linha, const QString& legenda, const QString& nome, QWidget* pai) {
    auto* caixa = new QFrame(pai);
    caixa->setObjectName(QStringLiteral("cartao"));
    caixa->setStyleSheet(Tema::folha(QStringLiteral(
        "QFrame#cartao{background:white;border:1px solid @borda;border-radius:5px;}")));
    auto* l = new QVBoxLayout(caixa);
    l->setContentsMargins(12, 6, 12, 6);
    l->setSpacing(0);
    auto* leg = new QLabel(legenda, caixa);
    leg->setStyleSheet(Tema::folha(QStringLiteral("color:@textoSuave;font-size:8.5pt;")));
    // The value starts as "0"; callers update it later through the returned pointer or by its
    // object name.
    auto* valor = new QLabel(QStringLiteral("0"), caixa);
    valor->setObjectName(nome);
    valor->setStyleSheet(
        Tema::folha(QStringLiteral("color:@marca;font-size:14pt;font-weight:bold;")));
    l->addWidget(leg);
    l->addWidget(valor);
    // The card frame is created under pai and only then added to the given row.
    linha->addWidget(caixa);
    return valor;
}

QFrame* divisoria(QWidget* pai, Qt::Orientation orientacao) {
    auto* f = new QFrame(pai);
    f->setFrameShape(orientacao == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    f->setFrameShadow(QFrame::Plain);
    f->setStyleSheet(Tema::folha(QStringLiteral("color:@borda;")));
    return f;
}

} // namespace Controles
