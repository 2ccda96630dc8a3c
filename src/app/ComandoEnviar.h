#pragma once

// Os comandos do Vexilo que rodam sem janela (terminal, cron): "vexilo enviar ..." e
// "vexilo --help". Sem tela, sem verificador, sem QApplication: funcionam numa máquina sem
// DISPLAY e sem QT_QPA_PLATFORM.
namespace ComandoEnviar {

// A linha de comando pede um comando sem janela (ou a ajuda)? Senão, é a janela.
bool ehSemJanela(int argc, char** argv);

// Roda o comando e devolve o código de saída do processo.
int executar(int argc, char** argv);

} // namespace ComandoEnviar
