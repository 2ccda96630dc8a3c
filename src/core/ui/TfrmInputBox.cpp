/*
 * Builds a modal prompt that asks for a one-line value, with a wrapped label, a line edit and
 * OK/Cancelar buttons wired to accept and reject. preparar must run before exec: it sets the
 * texts, preselects and focuses the default value, and resizes the window. valor reads the edit
 * after the dialog closes.
 */
#include "TfrmInputBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInputBox::TfrmInputBox(QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao, kFlags | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmInputBox"));
    setWindowTitle(QStringLiteral("Entrada de dados"));

    lbTexto = new QLabel(corpo());
    lbTexto->setObjectName(QStringLiteral("lbTexto"));
    lbTexto->setWordWrap(true);
    lbTexto->setTextFormat(Qt::PlainText);

    edValor = new QLineEdit(corpo());
    edValor->setObjectName(QStringLiteral("edValor"));

    btOk =
        adicionarBotao(QStringLiteral("btOk"), QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btOk->setAutoDefault(true);
    // OK is the default button, so pressing Enter in the line edit accepts the dialog.
    btOk->setDefault(true);
    btCancelar = adicionarBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"),
                                QDialogButtonBox::RejectRole);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* l = new QVBoxLayout(corpo());
    l->setContentsMargins(18, 16, 18, 8);
    l->setSpacing(10);
    l->addWidget(lbTexto);
    l->addWidget(edValor);

    setMinimumWidth(440);
}

void TfrmInputBox::preparar(const QString& titulo, const QString& texto,
                            const QString& valorPadrao) {
    // An empty titulo keeps the "Entrada de dados" title set in the constructor.
    if (!titulo.isEmpty())
        setWindowTitle(titulo);
    lbTexto->setText(texto);
    edValor->setText(valorPadrao);
    // The default value is selected so that typing replaces it entirely.
    edValor->selectAll();
    edValor->setFocus();
    // adjustSize runs after the label text is set, because the height of the wrapped label depends
    // on that text. setMinimumWidth keeps the window at least 440 wide.
    adjustSize();
}

QString TfrmInputBox::valor() const {
    return edValor->text();
}
