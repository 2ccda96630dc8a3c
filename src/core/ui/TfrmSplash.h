#pragma once

#include <QTimer>
#include <QWidget>

class QMainWindow;

// Tela de abertura mostrada quando o Vexilo é reaberto pelo verificador
// ("reopen=true"). Não fecha por pedido: só o temporizador a esconde.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QMainWindow* principal);

    QTimer Timer1; // 3000 ms, iniciado quando o carregamento termina

    // "reopen=true" exatamente, como primeiro argumento.
    static bool pedida(const QStringList& argumentos);

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;
};
