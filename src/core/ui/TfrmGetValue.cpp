/*
 * Builds a dialog that asks for a possibly multi-line value under a bold caption. preparar sets
 * the caption and initial text before showing. After the dialog closes, resultado returns the text
 * normalised to newline-terminated lines.
 */
#include "TfrmGetValue.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGetValue::TfrmGetValue(QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao, kFlags | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmGetValue"));
    setWindowTitle(QStringLiteral("Entrada de valor"));

    lbTitulo = new QLabel(corpo());
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setWordWrap(true);
    lbTitulo->setTextFormat(Qt::PlainText);
    // The fixed width makes long captions wrap onto several lines instead of widening the dialog.
    lbTitulo->setFixedWidth(400);
    QFont f = lbTitulo->font();
    f.setBold(true);
    lbTitulo->setFont(f);

    mmValor = new QPlainTextEdit(corpo());
    mmValor->setObjectName(QStringLiteral("mmValor"));
    // Tab moves focus instead of inserting a tab, so the keyboard can reach the buttons.
    mmValor->setTabChangesFocus(true);

    // No memo o Enter quebra a linha; por isso nenhum botão é padrão.
    btOk =
        adicionarBotao(QStringLiteral("btOk"), QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    btCancelar = adicionarBotao(QStringLiteral("btCancelar"), QStringLiteral("&Cancelar"),
                                QDialogButtonBox::RejectRole);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* l = new QVBoxLayout(corpo());
    l->setContentsMargins(18, 16, 18, 4);
    l->setSpacing(10);
    l->addWidget(lbTitulo);
    l->addWidget(mmValor, 1);

    resize(436, 300);
}

void TfrmGetValue::preparar(const QString& titulo, const QString& textoInicial) {
    lbTitulo->setText(titulo);
    mmValor->setPlainText(textoInicial);
    // Places the cursor at the end so that typing continues the initial text.
    mmValor->moveCursor(QTextCursor::End);
    mmValor->setFocus();
}

// Empty text stays empty. Otherwise every line gets a trailing newline, so "a\nb" becomes
// "a\nb\n".
QString TfrmGetValue::resultado() const {
    const QString texto = mmValor->toPlainText();
    if (texto.isEmpty())
        return {};
    QString r;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        r += linha + QLatin1Char('\n');
    return r;
}
