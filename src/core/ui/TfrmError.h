#pragma once

#include "MolduraDialogo.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;

// Coletor de erros ("Aviso"): junta numa janela só os erros que chegam em sequência,
// em vez de empilhar uma mensagem por erro. Instância única; fechar esvazia e esconde.
class TfrmError : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmError(QWidget* parent = nullptr);

    // novo: a mensagem substitui o que havia; senão vai para o fim, depois do separador.
    void appError(bool novo, const QString& mensagem);

    static const QString separador;

    QPlainTextEdit* mmErros = nullptr;
    QPushButton* btOk = nullptr;

public slots:
    void done(int r) override;
};
