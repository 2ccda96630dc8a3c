#include "TfrmInputBox.h"

#include "EstiloJanela.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInputBox::TfrmInputBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmInputBox"));
    setWindowTitle(QStringLiteral("Entrada de dados"));

    lbTexto = new QLabel(this);
    lbTexto->setObjectName(QStringLiteral("lbTexto"));
    lbTexto->setWordWrap(true);
    lbTexto->setTextFormat(Qt::PlainText);

    edValor = new QLineEdit(this);
    edValor->setObjectName(QStringLiteral("edValor"));

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setAutoDefault(false);
    EstiloJanela::ajustarBotao(btOk);
    EstiloJanela::ajustarBotao(btCancelar);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(btOk);
    barra->addWidget(btCancelar);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 16, 18, 14);
    l->setSpacing(10);
    l->addWidget(lbTexto);
    l->addWidget(edValor);
    l->addSpacing(4);
    l->addLayout(barra);

    setMinimumWidth(440);
}

void TfrmInputBox::preparar(const QString& titulo, const QString& texto,
                            const QString& valorPadrao) {
    if (!titulo.isEmpty())
        setWindowTitle(titulo);
    lbTexto->setText(texto);
    edValor->setText(valorPadrao);
    edValor->selectAll();
    edValor->setFocus();
    adjustSize();
    EstiloJanela::centralizar(this);
}

QString TfrmInputBox::valor() const {
    return edValor->text();
}
