#include "app/ComandoEnviar.h"
#include "app/Partida.h"

int main(int argc, char** argv) {
    // "vexilo enviar ..." e "vexilo --help" rodam sem janela (nem QApplication): servem
    // num terminal ou no cron de uma máquina sem tela.
    if (ComandoEnviar::ehSemJanela(argc, argv))
        return ComandoEnviar::executar(argc, argv);
    return executarVexilo(argc, argv);
}
