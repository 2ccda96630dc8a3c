#include "TfrmError.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

const QString TfrmError::separador = QStringLiteral("-----------------------------------------");

TfrmError::TfrmError(QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao, kFlags | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Aviso"));
    setModal(false);

    mmErros = new QPlainTextEdit(corpo());
    mmErros->setObjectName(QStringLiteral("mmErros"));
    mmErros->setReadOnly(true);

    btOk =
        adicionarBotao(QStringLiteral("btOk"), QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btOk->setAutoDefault(true);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* l = new QVBoxLayout(corpo());
    l->setContentsMargins(16, 16, 16, 4);
    l->addWidget(mmErros, 1);

    resize(560, 360);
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
    show();
    raise();
    activateWindow();
}

void TfrmError::done(int r) {
    // OK, Esc e o X da janela passam todos por aqui.
    mmErros->clear();
    MolduraDialogo::done(r);
}
