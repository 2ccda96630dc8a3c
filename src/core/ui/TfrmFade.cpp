/*
 * Shows a borderless, always-on-top notice that never takes focus, then fades it out and hides it.
 * showFade positions the window and starts tmExibir. When tmExibir times out it starts tmEsmaecer,
 * whose ticks run passo to lower gOpacidade until the window hides. A new showFade stops both
 * timers and restarts the cycle at full opacity.
 */
#include "TfrmFade.h"

#include "Posicionamento.h"
#include "Tema.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const quint32 corFundo = 5363705; // amarelo, em ordem $BBGGRR
}

TfrmFade::TfrmFade(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("frmFade"));
    // Um aviso não pode roubar o foco de quem está digitando.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(573, 125);

    lbMensagem = new QLabel(this);
    lbMensagem->setObjectName(QStringLiteral("lbMensagem"));
    lbMensagem->setAlignment(Qt::AlignCenter);
    lbMensagem->setWordWrap(true);
    lbMensagem->setTextFormat(Qt::PlainText);
    QFont f = lbMensagem->font();
    f.setPixelSize(19);
    lbMensagem->setFont(f);
    QPalette pal = lbMensagem->palette();
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    lbMensagem->setPalette(pal);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 12, 18, 12);
    l->addWidget(lbMensagem);

    tmExibir = new QTimer(this);
    tmExibir->setSingleShot(true);
    tmEsmaecer = new QTimer(this);
    tmEsmaecer->setInterval(intervaloEsmaecer);
    // qOverload<> picks the argument-less start, so the fade runs at the interval set on the line
    // above.
    connect(tmExibir, &QTimer::timeout, tmEsmaecer, qOverload<>(&QTimer::start));
    connect(tmEsmaecer, &QTimer::timeout, this, &TfrmFade::passo);
}

void TfrmFade::showFade(const QString& mensagem, int tempo) {
    // Uma mensagem nova no meio do esmaecimento recomeça do zero.
    tmExibir->stop();
    tmEsmaecer->stop();
    gOpacidade = opacidadeInicial;
    aplicarOpacidade();

    // Acima do meio da tela, onde o olho está, mas nunca fora dela em telas baixas.
    const QRect tela = Posicionamento::telaInteira(this);
    const QRect area = Posicionamento::areaUtil(this);
    // On a 1080 px screen with top 0 the notice sits at y = 540 − 350 = 190. On a 600 px screen
    // 300 − 350 is negative, so it is clamped to the top of the usable area.
    const int topo = qMax(area.top(), tela.top() + tela.height() / 2 - 350);
    // Centred horizontally on the whole screen, using the fixed 573 px width.
    const int esquerda = tela.left() + (tela.width() - width()) / 2;
    move(esquerda, topo);

    lbMensagem->setText(mensagem);
    show();
    raise();
    // A negative tempo counts as 0. For example, tempo 800 starts the fade after 1000 ms.
    tmExibir->start(qMax(0, tempo) + atrasoEsmaecer);
}

void TfrmFade::passo() {
    // Starting at 230 and dropping 10 every 50 ms, the fade takes 23 steps, about 1150 ms.
    gOpacidade -= passoEsmaecer;
    if (gOpacidade <= 0) {
        gOpacidade = 0;
        tmEsmaecer->stop();
        aplicarOpacidade();
        hide();
        return;
    }
    aplicarOpacidade();
}

void TfrmFade::aplicarOpacidade() {
    // Maps the 0–255 scale to the 0.0–1.0 range of setWindowOpacity.
    setWindowOpacity(gOpacidade / 255.0);
}

void TfrmFade::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor fundo = Tema::corWindows(corFundo);
    p.fillRect(rect(), fundo);
    p.setPen(fundo.darker(130));
    // The rectangle is shrunk by one pixel so the right and bottom border lines fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
