#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// Aviso que aparece no alto da tela e some sozinho, esmaecendo ("Salvo!", "Copiado").
// Instância única, criada na partida; só é escondida, nunca destruída.
class TfrmFade : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFade(QWidget* parent = nullptr);

    // Mostra a mensagem e, depois de `tempo` ms, começa a esmaecer.
    void showFade(const QString& mensagem, int tempo);

    static constexpr int opacidadeInicial = 230; // de 255
    static constexpr int passoEsmaecer = 10;
    static constexpr int intervaloEsmaecer = 50; // ms
    static constexpr int atrasoEsmaecer = 200;   // ms depois do tempo de exibição

    int gOpacidade = opacidadeInicial; // de 0 a 255
    QLabel* lbMensagem = nullptr;
    QTimer* tmExibir = nullptr;   // tempo de exibição + o pequeno atraso
    QTimer* tmEsmaecer = nullptr; // um passo de opacidade a cada 50 ms

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void passo();
    void aplicarOpacidade();
};
