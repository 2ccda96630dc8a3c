#pragma once

#include "Httplib.h"

#include <chrono>

// O servidor da cpp-httplib com um laço de conexão próprio. O da biblioteca chama poll()
// antes de cada leitura e duas vezes antes de cada escrita, manda o cabeçalho e o corpo da
// resposta em dois pacotes e pergunta o endereço do cliente ao núcleo a cada pedido: seis
// a oito chamadas ao sistema que uma abertura (um GIF de 43 bytes) não precisa. Aqui cada
// conexão tem um fluxo só, que lê com recv() bloqueante (com prazo), junta a resposta e a
// manda de uma vez, e guarda os endereços da conexão. A interpretação dos pedidos, as rotas
// e a montagem das respostas continuam as da biblioteca.
class ServidorHttp : public httplib::Server {
public:
    // Quanto uma conexão parada espera entre verificações de que o servidor continua de pé.
    static constexpr std::chrono::milliseconds kFatiaEspera{100};

private:
    bool process_and_close_socket(socket_t sock) override;
};
