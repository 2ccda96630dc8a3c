#pragma once

#include "MolduraDialogo.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Entrada de valor": pede um texto de várias linhas. Uma instância por pergunta, modal.
class TfrmGetValue : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmGetValue(QWidget* parent = nullptr);

    void preparar(const QString& titulo, const QString& textoInicial);
    // O texto do memo com cada linha seguida de quebra ("" quando o memo está vazio).
    QString resultado() const;

    QLabel* lbTitulo = nullptr;
    QPlainTextEdit* mmValor = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancelar = nullptr;
};
