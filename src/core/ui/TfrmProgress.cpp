/*
 * Shows a small always-on-top, fixed-size window that follows a long operation, with a bold title,
 * a progress bar, three caption lines and a Cancel button. setProgress starts a new run: it clears
 * everything, sets the maximum and shows the window. stepProgress then advances one unit at a
 * time, while setMaximo and setPosicao take 64-bit totals such as byte counts. Every change goes
 * through atualizarGauge. setProgress and stepProgress pump the event queue, so the window
 * repaints and the button answers in the middle of the caller's loop. Confirming Cancel sets
 * gCancelou and hides the window.
 */
#include "TfrmProgress.h"

#include "Controles.h"
#include "Posicionamento.h"
#include "core/Notificador.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace {
const QString textoCancelar = QStringLiteral("Cancelar");
const QString textoFechar = QStringLiteral("Fechar");
} // namespace

TfrmProgress::TfrmProgress(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Aguarde..."));

    lbOperacao = new QLabel(this);
    lbOperacao->setObjectName(QStringLiteral("lbOperacao"));
    lbOperacao->setWordWrap(true);
    QFont negrito = lbOperacao->font();
    negrito.setBold(true);
    lbOperacao->setFont(negrito);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setTextVisible(false);
    Gauge1->setFixedHeight(22);
    // Verde-limão sobre prata, o medidor que os usuários já conhecem.
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar { background: #C0C0C0; border: 1px solid "
                                         "#9A9A9A; border-radius: 2px; }"
                                         "QProgressBar::chunk { background: #00FF00; }"));

    auto criarLegenda = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        l->setTextFormat(Qt::PlainText);
        l->setMinimumHeight(l->fontMetrics().height());
        return l;
    };
    lbLegenda1 = criarLegenda("lbLegenda1");
    lbLegenda2 = criarLegenda("lbLegenda2");
    lbLegenda3 = criarLegenda("lbLegenda3");

    btCancelar = new QPushButton(textoCancelar, this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    Controles::ajustarBotao(btCancelar, 104);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmProgress::botaoClicado);

    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(btCancelar);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 16, 20, 14);
    l->setSpacing(6);
    l->addWidget(lbOperacao);
    l->addSpacing(4);
    l->addWidget(Gauge1);
    l->addSpacing(4);
    l->addWidget(lbLegenda1);
    l->addWidget(lbLegenda2);
    l->addWidget(lbLegenda3);
    l->addSpacing(6);
    l->addLayout(barra);

    setFixedSize(480, 230);
    // Sempre no centro: ela aparece e some a cada operação longa.
    Posicionamento::aoMostrar(this, Posicionamento::Centrar::SempreQueAbrir);
    atualizarGauge();
}

void TfrmProgress::setProgress(const QString& aOperacao, int aValorMax, const QString& aLegenda1,
                               const QString& aLegenda2, const QString& aLegenda3) {
    // Um medidor com defeito nunca pode parar a operação que ele só acompanha.
    try {
        // Also puts the button back to Cancelar and clears gCancelou, so each new run starts not
        // cancelled.
        zerarLegendas();
        lbOperacao->setText(aOperacao);
        lbLegenda1->setText(aLegenda1);
        lbLegenda2->setText(aLegenda2);
        lbLegenda3->setText(aLegenda3);
        // A negative maximum becomes 0, which atualizarGauge shows as an empty bar.
        gMaximo = qMax(0, aValorMax);
        gPosicao = 0;
        atualizarGauge();
        show();
        raise();
        // Without this the window would not paint until the caller's loop returned to the event
        // loop.
        QCoreApplication::processEvents();
    } catch (...) {
    }
}

void TfrmProgress::stepProgress(const QString& aLegenda1, const QString& aLegenda2,
                                const QString& aLegenda3) {
    try {
        // There is no check against the maximum here; an overshoot is cut off when the bar is
        // drawn.
        ++gPosicao;
        atualizarGauge();
        // An empty caption keeps the previous text, so callers pass only the lines that changed.
        if (!aLegenda1.isEmpty())
            lbLegenda1->setText(aLegenda1);
        if (!aLegenda2.isEmpty())
            lbLegenda2->setText(aLegenda2);
        if (!aLegenda3.isEmpty())
            lbLegenda3->setText(aLegenda3);
        QCoreApplication::processEvents();
    } catch (...) {
    }
}

void TfrmProgress::zerarLegendas() {
    lbOperacao->clear();
    lbLegenda1->clear();
    lbLegenda2->clear();
    lbLegenda3->clear();
    gPosicao = 0;
    atualizarGauge();
    btCancelar->setText(textoCancelar);
    gCancelou = false;
}

void TfrmProgress::setMaximo(qint64 maximo) {
    gMaximo = qMax<qint64>(0, maximo);
    atualizarGauge();
}

void TfrmProgress::setPosicao(qint64 posicao, const QString& aLegenda1) {
    gPosicao = qMax<qint64>(0, posicao);
    atualizarGauge();
    lbLegenda1->setText(aLegenda1);
}

void TfrmProgress::atualizarGauge() {
    // O QProgressBar trabalha com int: arquivos de vários gigabytes são mostrados em escala.
    const qint64 limite = std::numeric_limits<int>::max();
    // Computes the scale factor that brings the maximum under the int limit. For 5,000,000,000
    // bytes it is 5,000,000,000 / 2,147,483,647 + 1 = 3, which gives a range of 1,666,666,666 and
    // shows position 2,500,000,000 as 833,333,333.
    const qint64 escala = gMaximo > limite ? gMaximo / limite + 1 : 1;
    const int maximo = int(gMaximo / escala);
    // Máximo zero deixaria o medidor "ocupado" (animado); vazio é o que o usuário espera.
    Gauge1->setRange(0, qMax(1, maximo));
    // The position is capped at the maximum before scaling, so extra steps leave the bar full
    // rather than past its end.
    Gauge1->setValue(int(qMin(gPosicao, gMaximo) / escala));
}

void TfrmProgress::botaoClicado() {
    // The action depends on the caption with any & mnemonic removed: Cancelar asks first, while
    // Fechar clears and hides.
    const QString caption = btCancelar->text().remove(QLatin1Char('&'));
    if (caption == textoCancelar) {
        // Declining leaves the window up and gCancelou false, so the operation goes on.
        if (msgPergunta(QStringLiteral("Deseja cancelar esse processamento?")) == mrSim) {
            gCancelou = true;
            hide();
        }
    } else if (caption == textoFechar) {
        zerarLegendas();
        hide();
    }
}

void TfrmProgress::showEvent(QShowEvent* e) {
    // Every show brings the button back into view.
    btCancelar->setVisible(true);
    QWidget::showEvent(e);
}

void TfrmProgress::closeEvent(QCloseEvent* e) {
    // Closing from the title bar does not count as cancelling; the flag is cleared instead.
    gCancelou = false;
    QWidget::closeEvent(e);
}
