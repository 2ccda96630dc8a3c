#pragma once

#include <QElapsedTimer>

// Ritmo das legendas da janela de progresso nas operações longas da lista. As legendas
// mudam a cada 10 ou 100 linhas, como sempre foi; mas num milhão de linhas isso daria
// dezenas de milhares de repinturas da janela de progresso, mais caras que a operação.
// Então, além do múltiplo de linhas, espera um intervalo mínimo entre duas atualizações
// (a primeira sai sempre, para o usuário ver que começou).
class ProgressoLista {
public:
    explicit ProgressoLista(int aCada, int intervaloMs = 40)
        : gACada(aCada), gIntervalo(intervaloMs) {
        gRelogio.start();
    }

    // Hora de atualizar as legendas (e de olhar o cancelamento) na linha i?
    bool vez(int i) {
        if (gACada <= 0 || i % gACada != 0)
            return false;
        if (gPrimeira) {
            gPrimeira = false;
            gRelogio.restart();
            return true;
        }
        if (gRelogio.elapsed() < gIntervalo)
            return false;
        gRelogio.restart();
        return true;
    }

private:
    int gACada;
    int gIntervalo;
    bool gPrimeira = true;
    QElapsedTimer gRelogio;
};
