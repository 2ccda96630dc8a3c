#pragma once

#include "MolduraDialogo.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Janela de texto grande: modal, colhe um texto (devolvido quando fechada pelo botão);
// não modal, apresenta um relatório. Existe uma instância de partida para os relatórios,
// e quem precisa de uma cópia modal cria a sua.
class TfrmInput : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmInput(QWidget* parent = nullptr);

    void preparar(const QString& titulo, const QString& descricao, const QString& texto,
                  const QString& botao = QStringLiteral("Ok"));
    QString texto() const;

    QLabel* lbTitulo = nullptr;
    QLabel* lbDescricao = nullptr;
    QPlainTextEdit* mmTexto = nullptr;
    QPushButton* btOk = nullptr;
    QLabel* lbDica = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
};
