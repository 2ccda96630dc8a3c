/*
 * Builds a non-modal, always-on-top help window with a bold title, a read-only text area and an
 * optional underlined label that works as a link, placed beside the OK button. exibirAjuda fills
 * these widgets and brings the window to the front. A left click on the label reaches eventFilter,
 * which calls abrirLink to open glink with the system's default program. OK only hides the window,
 * so the same instance can be filled and shown again.
 */
#include "TfrmHelp.h"

#include "Tema.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TfrmHelp::TfrmHelp(QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao, kFlags | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Ajuda"));
    setModal(false);

    lbTitulo = new QLabel(corpo());
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setWordWrap(true);
    lbTitulo->setTextFormat(Qt::PlainText);
    QFont ft = lbTitulo->font();
    ft.setBold(true);
    // pointSizeF is -1 when the font size was set in pixels, so the title is scaled only when a
    // point size exists: 10pt becomes 13pt, and otherwise a fixed 13pt is used.
    ft.setPointSizeF(ft.pointSizeF() > 0 ? ft.pointSizeF() * 1.3 : 13);
    lbTitulo->setFont(ft);

    mmTexto = new QPlainTextEdit(corpo());
    mmTexto->setObjectName(QStringLiteral("mmTexto"));
    mmTexto->setReadOnly(true);

    // The link label goes into the button row through extras(), not into the body layout with the
    // title and text.
    lbLink = new QLabel(this);
    lbLink->setObjectName(QStringLiteral("lbLink"));
    lbLink->setTextFormat(Qt::PlainText);
    lbLink->setCursor(Qt::PointingHandCursor);
    QFont fl = lbLink->font();
    fl.setUnderline(true);
    lbLink->setFont(fl);
    QPalette pl = lbLink->palette();
    pl.setColor(QPalette::WindowText, Tema::cor(Tema::corLink));
    lbLink->setPalette(pl);
    // A plain-text QLabel has no click signal, so clicks are caught through this filter and
    // handled in eventFilter.
    lbLink->installEventFilter(this);
    // The label starts hidden and only becomes visible when exibirAjuda receives a non-empty
    // nomelink.
    lbLink->setVisible(false);

    btOk =
        adicionarBotao(QStringLiteral("btOk"), QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btOk->setDefault(true);
    btOk->setAutoDefault(true);
    // OK hides the window instead of closing or accepting it, so the instance stays alive for the
    // next exibirAjuda.
    connect(btOk, &QPushButton::clicked, this, &QWidget::hide);
    extras()->addWidget(lbLink);

    auto* l = new QVBoxLayout(corpo());
    l->setContentsMargins(18, 16, 18, 4);
    l->setSpacing(10);
    l->addWidget(lbTitulo);
    l->addWidget(mmTexto, 1);

    resize(599, 536);
}

void TfrmHelp::exibirAjuda(const QString& titulo, const QString& texto, const QString& nomelink,
                           const QString& link) {
    if (!nomelink.isEmpty()) {
        lbLink->setText(nomelink);
        // glink is only replaced when a link name is given. With an empty name it keeps its
        // previous value, but the hidden label can no longer be clicked.
        glink = link;
        lbLink->setToolTip(link);
        lbLink->setVisible(true);
    } else {
        lbLink->setVisible(false);
    }
    lbTitulo->setText(titulo);
    mmTexto->setPlainText(texto);
    // show alone does not bring an already visible window forward, so raise and activateWindow
    // follow it.
    show();
    raise();
    activateWindow();
}

void TfrmHelp::abrirLink() {
    // With an empty glink nothing is opened.
    if (glink.isEmpty())
        return;
    // Os links de ajuda às vezes vêm sem "https://" ("www.site.com.br/ajuda").
    QDesktopServices::openUrl(QUrl::fromUserInput(glink));
}

bool TfrmHelp::eventFilter(QObject* obj, QEvent* e) {
    // Only a left-button release on lbLink is consumed, by returning true. Every other event,
    // including the press, goes to the base filter.
    if (obj == lbLink && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        abrirLink();
        return true;
    }
    return MolduraDialogo::eventFilter(obj, e);
}
