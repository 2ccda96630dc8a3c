#include "core/ui/Aplicacao.h"

int main(int argc, char** argv) { return executarVexilo(argc, argv); }
