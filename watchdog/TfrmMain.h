#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class Verificador;

// Janela do verificador: fica escondida enquanto tudo vai bem e aparece, na frente de
// tudo, quando o reinício do Vexilo começa, para o usuário entender por que o Vexilo
// sumiu e vai voltar sozinho.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(Verificador& verificador, QWidget* parent = nullptr);

    QLabel* lblTitulo = nullptr;
    QPlainTextEdit* mmoLog = nullptr;

private:
    void mostrarNaFrente();
    void centralizar();
};
