/*
 * Builds the floating Menu panel, a borderless, always-on-top tool window with six flat shortcut
 * buttons whose clicks are re-emitted as the panel's own signals, plus a red counter badge beside
 * Log. abrirAbaixoDe places the panel under a given button, keeps it inside the usable screen
 * area, shows it and starts Timer1. Every second, Timer1Timer asks ponteiroFora about the pointer
 * and, once it is outside, stops the timer and hides the panel. paintEvent draws a white fill with
 * a thin border.
 */
#include "TfrmMenuPrincipal.h"

#include "Posicionamento.h"
#include "Tema.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Gives every shortcut the same look: flat, left-aligned, a hand cursor and at least 34 px tall.
// The @ names in the style are passed through Tema::folha before use.
QPushButton* atalho(QWidget* pai, const QString& texto, const QString& nome) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setMinimumHeight(34);
    b->setStyleSheet(Tema::folha(
        QStringLiteral("QPushButton{text-align:left;padding:6px 14px;border:none;border-radius:4px;"
                       "font-size:10.5pt;color:@texto;}"
                       "QPushButton:hover{background:@realce;color:@marca;}")));
    return b;
}
} // namespace

TfrmMenuPrincipal::TfrmMenuPrincipal(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Timer1(this) {
    setObjectName(QStringLiteral("frmMenuPrincipal"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFixedWidth(240);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 10, 8, 10);
    lay->setSpacing(2);
    btnNovoEmail = atalho(this, QStringLiteral("Novo e-mail"), QStringLiteral("btnNovoEmail"));
    btnPastaDados = atalho(this, QStringLiteral("Pasta de dados"), QStringLiteral("btnPastaDados"));
    btnBaseImagens =
        atalho(this, QStringLiteral("Base de imagens"), QStringLiteral("btnBaseImagens"));
    btnTemplates = atalho(this, QStringLiteral("Templates"), QStringLiteral("btnTemplates"));
    btnLog = atalho(this, QStringLiteral("Log"), QStringLiteral("btnLog"));
    btnSuporte = atalho(this, QStringLiteral("Suporte"), QStringLiteral("btnSuporte"));

    // o selo vermelho fica ao lado do botão "Log"
    auto* linhaLog = new QWidget(this);
    auto* hl = new QHBoxLayout(linhaLog);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(4);
    hl->addWidget(btnLog, 1);
    pnLogContainer = new QWidget(linhaLog);
    pnLogContainer->setObjectName(QStringLiteral("pnLogContainer"));
    auto* hb = new QHBoxLayout(pnLogContainer);
    hb->setContentsMargins(0, 0, 6, 0);
    pnLog = new QLabel(pnLogContainer);
    pnLog->setObjectName(QStringLiteral("pnLog"));
    pnLog->setAlignment(Qt::AlignCenter);
    pnLog->setFixedHeight(20);
    pnLog->setStyleSheet(Tema::folha(
        QStringLiteral("QLabel{background:@selo;color:white;border-radius:10px;font-weight:bold;"
                       "font-size:8.5pt;}")));
    hb->addWidget(pnLog);
    // The badge starts hidden and only appears once mostrarQtdLog gets a count above zero.
    pnLogContainer->hide();
    hl->addWidget(pnLogContainer);

    // This order is the order on screen. The Log row goes in as linhaLog, since btnLog now lives
    // inside it next to the badge.
    for (QWidget* w : {static_cast<QWidget*>(btnNovoEmail), static_cast<QWidget*>(btnPastaDados),
                       static_cast<QWidget*>(btnBaseImagens), static_cast<QWidget*>(btnTemplates),
                       linhaLog, static_cast<QWidget*>(btnSuporte)})
        lay->addWidget(w);

    connect(btnNovoEmail, &QPushButton::clicked, this, &TfrmMenuPrincipal::novoEmail);
    connect(btnPastaDados, &QPushButton::clicked, this, &TfrmMenuPrincipal::pastaDados);
    connect(btnBaseImagens, &QPushButton::clicked, this, &TfrmMenuPrincipal::baseImagens);
    connect(btnTemplates, &QPushButton::clicked, this, &TfrmMenuPrincipal::templates);
    connect(btnLog, &QPushButton::clicked, this, &TfrmMenuPrincipal::log);
    connect(btnSuporte, &QPushButton::clicked, this, &TfrmMenuPrincipal::suporte);

    // The pointer is checked once a second. The timer only runs after abrirAbaixoDe and stops
    // itself when the panel hides.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmMenuPrincipal::Timer1Timer);
    adjustSize();
}

void TfrmMenuPrincipal::abrirAbaixoDe(QWidget* botao) {
    if (botao) {
        // Logo abaixo do botão, mas inteiro dentro da tela (um botão perto da borda empurra
        // o menu para dentro).
        Posicionamento::Pedido p;
        // Uses the larger of the layout's hint and the current size, so a panel not yet shown is
        // still placed with its full size.
        p.tamanho = sizeHint().expandedTo(size());
        p.area = Posicionamento::areaUtil(botao->window());
        p.origem = botao->mapToGlobal(QPoint(0, botao->height()));
        move(Posicionamento::calcular(p).topLeft());
    }
    show();
    raise();
    // Reopening restarts the timer, so the first check comes a second after the panel appears.
    Timer1.start();
}

void TfrmMenuPrincipal::mostrarQtdLog(int qtd) {
    if (qtd <= 0) {
        pnLogContainer->hide();
        return;
    }
    const QString t = QString::number(qtd);
    pnLog->setText(t);
    // Allows about 7 px per digit plus 15 px of padding. A count of 12 gives 2 × 7 + 15 = 29 px
    // and a count of 5 gives 22 px, close to the 20 px height, so the rounded label stays round.
    pnLog->setFixedWidth(int(t.size()) * 7 + 15);
    pnLogContainer->show();
}

bool TfrmMenuPrincipal::ponteiroFora(const QPoint& global) const {
    // The rectangle is stretched 30 px upward only. With the panel's top at y = 400, a pointer at
    // y = 380 still counts as inside, but one at y = 365 is outside.
    const QRect r = frameGeometry().adjusted(0, -30, 0, 0);
    return !r.contains(global);
}

void TfrmMenuPrincipal::Timer1Timer() {
    if (ponteiroFora(QCursor::pos())) {
        Timer1.stop();
        hide();
    }
}

void TfrmMenuPrincipal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Tema::cor(Tema::corBorda).darker(106));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
