/*
 * Builds a title band: a gradient frame whose labels and buttons are styled white, a bold title,
 * an optional subtitle, and two horizontal groups for controls. The left group comes right after
 * the texts, and a stretch pushes the right group to the end of the band. Controls come in only
 * through adicionarAEsquerda and adicionar, which move them under this frame before adding them.
 */
#include "FaixaTitulo.h"

#include "Tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FaixaTitulo::FaixaTitulo(const QString& titulo, const QString& subtitulo, QWidget* pai,
                         Disposicao disposicao, int pixelsTitulo)
    : QFrame(pai) {
    setObjectName(QStringLiteral("pnTopo"));
    // Every selector is scoped to #pnTopo, so the white colors reach only widgets inside this
    // band.
    setStyleSheet(Tema::folha(QStringLiteral(
        "QFrame#pnTopo{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 @marca,"
        "stop:1 @marcaFim);}"
        "QFrame#pnTopo QLabel{color:white;}"
        "QFrame#pnTopo QLabel#lbSubtitulo{color:rgba(255,255,255,0.85);}"
        "QFrame#pnTopo QPushButton{color:white;background:rgba(255,255,255,0.12);"
        "border:1px solid rgba(255,255,255,0.35);border-radius:4px;padding:5px 12px;}"
        "QFrame#pnTopo QPushButton:hover{background:rgba(255,255,255,0.25);}"
        "QFrame#pnTopo QPushButton:disabled{color:rgba(255,255,255,0.5);}")));

    lbTitulo = new QLabel(titulo, this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont f = lbTitulo->font();
    f.setPixelSize(pixelsTitulo);
    f.setBold(true);
    lbTitulo->setFont(f);
    lbSubtitulo = new QLabel(subtitulo, this);
    lbSubtitulo->setObjectName(QStringLiteral("lbSubtitulo"));
    // An empty subtitle is hidden, so it takes no room in the layout.
    lbSubtitulo->setVisible(!subtitulo.isEmpty());

    auto* hl = new QHBoxLayout(this);
    hl->setContentsMargins(16, 10, 16, 10);
    hl->setSpacing(8);
    if (disposicao == Disposicao::Empilhada) {
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        textos->addWidget(lbTitulo);
        textos->addWidget(lbSubtitulo);
        hl->addLayout(textos);
    } else {
        QFont fs = lbSubtitulo->font();
        // Shrinks the subtitle to 90 percent, so 10pt becomes 9pt; a font sized in pixels reports
        // no point size and gets 9pt.
        fs.setPointSizeF(fs.pointSizeF() > 0 ? fs.pointSizeF() * 0.9 : 9);
        lbSubtitulo->setFont(fs);
        hl->addWidget(lbTitulo);
        hl->addWidget(lbSubtitulo, 0, Qt::AlignBottom);
        hl->addSpacing(18);
    }
    gEsquerda = new QHBoxLayout;
    gEsquerda->setSpacing(8);
    hl->addLayout(gEsquerda);
    hl->addStretch(1);
    gDireita = new QHBoxLayout;
    gDireita->setSpacing(8);
    hl->addLayout(gDireita);
}

void FaixaTitulo::adicionarAEsquerda(QWidget* controle) {
    controle->setParent(this);
    gEsquerda->addWidget(controle);
}

void FaixaTitulo::adicionar(QWidget* controle) {
    controle->setParent(this);
    gDireita->addWidget(controle);
}
