#pragma once

#include <QtGlobal>

// As cores vieram da versão Windows como números em ordem azul, verde, vermelho ($BBGGRR,
// o valor que os arquivos e o código de lá guardavam); QColor e as folhas de estilo querem
// vermelho, verde, azul (0xRRGGBB). A conversão mora aqui, uma vez só, para a lógica (que
// não conhece QColor) e para as janelas (Tema::corWindows).
constexpr quint32 rgbDeWindows(quint32 valor) {
    return ((valor & 0xFF) << 16) | (valor & 0xFF00) | ((valor >> 16) & 0xFF);
}
