#pragma once

#include <QObject>
#include <functional>

// SIGTERM e SIGINT (fim de sessão, fim do tempo do cron, Ctrl+C no terminal) viram um
// pedido normal de parar, atendido no laço de eventos: o manipulador do sinal só escreve
// um byte num par de sockets, e quem lê do outro lado chama aoPedir na linha de execução
// de dono. Vale uma ligação por processo (a última que foi feita).
namespace PedidoParada {
void ligar(QObject* dono, std::function<void()> aoPedir);
}
