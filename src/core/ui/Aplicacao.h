#pragma once

// Partida e encerramento do Vexilo: cria os módulos e janelas na ordem certa, roda o
// laço de eventos e devolve o código de saída.
int executarVexilo(int argc, char** argv);
