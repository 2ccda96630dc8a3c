#pragma once

// Estado do teclado no momento da chamada (não o do último evento recebido).

// true enquanto Ctrl está pressionado.
bool teclaCtrlPressionada();
