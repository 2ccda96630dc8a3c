/*
 * Notice strip kept at the top of the usable screen area. The constructor builds a label and a
 * close button in one row, plus a single-shot timer. showTarja places the strip, sets the text and
 * re-arms the timer. The button and the timer only hide the window, so the same instance is shown
 * again later.
 */
#include "TfrmTarja.h"

#include "Controles.h"
#include "Posicionamento.h"
#include "Tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
const quint32 corPainel = 6611191; // amarelo, em ordem $BBGGRR
}

TfrmTarja::TfrmTarja(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmTarja"));
    // Showing does not activate the strip, so a notice does not take focus from the window the
    // user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    lbMensagem = new QLabel(this);
    lbMensagem->setObjectName(QStringLiteral("lbMensagem"));
    lbMensagem->setWordWrap(true);
    // Plain text, so markup in a message is shown literally.
    lbMensagem->setTextFormat(Qt::PlainText);
    lbMensagem->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = lbMensagem->font();
    f.setPixelSize(15);
    f.setBold(true);
    lbMensagem->setFont(f);
    QPalette pal = lbMensagem->palette();
    pal.setColor(QPalette::WindowText, QColor(0x2B, 0x22, 0x00));
    lbMensagem->setPalette(pal);

    btFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    Controles::ajustarBotao(btFechar);

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(18, 6, 14, 6);
    l->setSpacing(14);
    // Stretch 1 gives the label all spare width, and the button keeps its own size.
    l->addWidget(lbMensagem, 1);
    l->addWidget(btFechar, 0, Qt::AlignVCenter);

    tmOcultar = new QTimer(this);
    tmOcultar->setSingleShot(true);
    connect(tmOcultar, &QTimer::timeout, this, &QWidget::hide);
    connect(btFechar, &QPushButton::clicked, this, &QWidget::hide);

    resize(Posicionamento::areaUtil(this).width(), alturaPadrao);
}

void TfrmTarja::showTarja(const QString& mensagem, int altura, int tempo) {
    // No alto da área útil: um painel do sistema no topo da tela não a cobre.
    const QRect area = Posicionamento::areaUtil(this);
    // The cap is one less than the area because the strip starts one pixel below its top. For
    // example, with area height 1040, altura 2000 gives 1039.
    const int h = qMin(altura > 0 ? altura : height(), area.height() - 1);
    setGeometry(area.left(), area.top() + 1, area.width(), h);
    lbMensagem->setText(mensagem);
    // Sem tempo, a faixa fica até o usuário fechar: um prazo de uma faixa anterior não
    // pode esconder esta.
    tmOcultar->stop();
    if (tempo > 0)
        tmOcultar->start(tempo * 1000);
    show();
    raise();
}

void TfrmTarja::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor fundo = Tema::corWindows(corPainel);
    p.fillRect(rect(), fundo);
    // darker(135) divides the fill's brightness by 1.35 for the bottom edge line.
    p.setPen(fundo.darker(135));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}
