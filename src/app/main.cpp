#include "app/Partida.h"

int main(int argc, char** argv) {
    return executarVexilo(argc, argv);
}
