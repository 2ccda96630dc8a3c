#pragma once

#include "MolduraDialogo.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// "Entrada de dados": pede um valor de uma linha. Uma instância por pergunta, modal.
class TfrmInputBox : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmInputBox(QWidget* parent = nullptr);

    void preparar(const QString& titulo, const QString& texto, const QString& valorPadrao);
    QString valor() const;

    QLabel* lbTexto = nullptr;
    QLineEdit* edValor = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancelar = nullptr;
};
