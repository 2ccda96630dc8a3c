#include "TfrmError.h"

#include "EstiloJanela.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

const QString TfrmError::separador = QStringLiteral("-----------------------------------------");

TfrmError::TfrmError(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Aviso"));
    setModal(false);

    mmErros = new QPlainTextEdit(this);
    mmErros->setObjectName(QStringLiteral("mmErros"));
    mmErros->setReadOnly(true);

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    EstiloJanela::ajustarBotao(btOk);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(btOk);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 14);
    l->setSpacing(10);
    l->addWidget(mmErros, 1);
    l->addLayout(barra);

    resize(560, 360);
    EstiloJanela::centralizar(this);
}

void TfrmError::appError(bool novo, const QString& mensagem) {
    const QString atual = mmErros->toPlainText();
    // Com a janela vazia não há o que separar: o separador só aparece entre dois erros.
    if (novo || atual.isEmpty())
        mmErros->setPlainText(mensagem);
    else
        mmErros->setPlainText(atual + QStringLiteral("\n\n") + separador + QStringLiteral("\n\n") +
                              mensagem);
    // O erro mais recente é o que interessa: fica à vista.
    mmErros->verticalScrollBar()->setValue(mmErros->verticalScrollBar()->maximum());
    if (!isVisible())
        EstiloJanela::centralizar(this);
    show();
    raise();
    activateWindow();
}

void TfrmError::done(int r) {
    // OK, Esc e o X da janela passam todos por aqui.
    mmErros->clear();
    QDialog::done(r);
}
