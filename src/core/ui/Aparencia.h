#pragma once

class QApplication;

// Fonte, estilo e cores do programa.
void aplicarAparencia(QApplication& app);
