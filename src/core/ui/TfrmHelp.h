#pragma once

#include "MolduraDialogo.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Janela de ajuda "Ajuda": título, texto e, quando há, um link para a página de ajuda
// completa. Instância única, não modal; "OK" e Esc só escondem.
class TfrmHelp : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget* parent = nullptr);

    // nomelink vazio esconde o link.
    void exibirAjuda(const QString& titulo, const QString& texto, const QString& nomelink,
                     const QString& link);
    // Abre glink com o programa padrão do sistema.
    void abrirLink();

    QString glink;

    QLabel* lbTitulo = nullptr;
    QPlainTextEdit* mmTexto = nullptr;
    QLabel* lbLink = nullptr;
    QPushButton* btOk = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
};
