/*
 * Read-only log with an auto-scroll checkbox under it. setProc appends one timestamped, coloured
 * line and shows the panel first if it is hidden.
 */
#include "sending/ui/PainelProcessamento.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>
#include <QVBoxLayout>

PainelProcessamento::PainelProcessamento(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    mmoProc = new QTextEdit(this);
    mmoProc->setObjectName(QStringLiteral("mmoProc"));
    mmoProc->setReadOnly(true);
    ckbScroll = new QCheckBox(QStringLiteral("Scroll automático"), this);
    ckbScroll->setChecked(true);
    v->addWidget(mmoProc, 1);
    v->addWidget(ckbScroll);
}

void PainelProcessamento::setProc(const QString& mensagem, const QString& cor) {
    if (isHidden())
        show();
    // A cursor on the document is separate from the view's cursor, so the append goes to the end
    // whatever the user has clicked or selected.
    QTextCursor c(mmoProc->document());
    c.movePosition(QTextCursor::End);
    // Colour and message are both HTML-escaped, so markup characters in a message show as text
    // instead of changing the line.
    c.insertHtml(QStringLiteral("<span style=\"color:silver;font-weight:bold\">%1</span>"
                                "&nbsp;&nbsp;<span style=\"color:%2\">%3</span><br>")
                     .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                          cor.toHtmlEscaped(), mensagem.toHtmlEscaped()));
    // When unchecked, the view stays where the user scrolled.
    if (ckbScroll->isChecked())
        mmoProc->verticalScrollBar()->setValue(mmoProc->verticalScrollBar()->maximum());
}
