#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// Faixa amarela presa no alto da tela, para avisos que não podem passar despercebidos
// mas também não devem interromper o usuário. Instância única; fechar só esconde.
class TfrmTarja : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTarja(QWidget* parent = nullptr);

    // altura > 0 muda a altura; tempo > 0 (segundos) esconde a faixa depois desse tempo.
    void showTarja(const QString& mensagem, int altura, int tempo);

    static constexpr int alturaPadrao = 56;

    QLabel* lbMensagem = nullptr;
    QPushButton* btFechar = nullptr;
    QTimer* tmOcultar = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
};
