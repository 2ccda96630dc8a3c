#include "TfrmHelp.h"

#include "EstiloJanela.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TfrmHelp::TfrmHelp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Ajuda"));
    setModal(false);

    lbTitulo = new QLabel(this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setWordWrap(true);
    lbTitulo->setTextFormat(Qt::PlainText);
    QFont ft = lbTitulo->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() > 0 ? ft.pointSizeF() * 1.3 : 13);
    lbTitulo->setFont(ft);

    mmTexto = new QPlainTextEdit(this);
    mmTexto->setObjectName(QStringLiteral("mmTexto"));
    mmTexto->setReadOnly(true);

    lbLink = new QLabel(this);
    lbLink->setObjectName(QStringLiteral("lbLink"));
    lbLink->setTextFormat(Qt::PlainText);
    lbLink->setCursor(Qt::PointingHandCursor);
    QFont fl = lbLink->font();
    fl.setUnderline(true);
    lbLink->setFont(fl);
    QPalette pl = lbLink->palette();
    pl.setColor(QPalette::WindowText, QColor(0x1A, 0x5F, 0xB4));
    lbLink->setPalette(pl);
    lbLink->installEventFilter(this);
    lbLink->setVisible(false);

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    EstiloJanela::ajustarBotao(btOk);
    connect(btOk, &QPushButton::clicked, this, &QWidget::hide);

    auto* barra = new QHBoxLayout;
    barra->addWidget(lbLink);
    barra->addStretch(1);
    barra->addWidget(btOk);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 16, 18, 14);
    l->setSpacing(10);
    l->addWidget(lbTitulo);
    l->addWidget(mmTexto, 1);
    l->addLayout(barra);

    resize(599, 536);
    EstiloJanela::centralizar(this);
}

void TfrmHelp::exibirAjuda(const QString& titulo, const QString& texto, const QString& nomelink,
                           const QString& link) {
    if (!nomelink.isEmpty()) {
        lbLink->setText(nomelink);
        glink = link;
        lbLink->setToolTip(link);
        lbLink->setVisible(true);
    } else {
        lbLink->setVisible(false);
    }
    lbTitulo->setText(titulo);
    mmTexto->setPlainText(texto);
    if (!isVisible())
        EstiloJanela::centralizar(this);
    show();
    raise();
    activateWindow();
}

void TfrmHelp::abrirLink() {
    if (glink.isEmpty())
        return;
    // Os links de ajuda às vezes vêm sem "https://" ("www.site.com.br/ajuda").
    QDesktopServices::openUrl(QUrl::fromUserInput(glink));
}

bool TfrmHelp::eventFilter(QObject* obj, QEvent* e) {
    if (obj == lbLink && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        abrirLink();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}
