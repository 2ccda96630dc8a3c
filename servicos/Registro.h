#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

// As linhas do registro vão para a saída padrão (o journal do systemd as guarda). Um
// pedido não espera o disco: as linhas juntam num buffer que uma linha própria descarrega
// a cada fração de segundo, e tudo sai no encerramento.
class Registro {
public:
    Registro();
    ~Registro();
    void linha(const std::string& texto);
    // Sai na hora (mensagens de partida e de erro).
    void aviso(const std::string& texto);
    void encerrar();

private:
    std::mutex gTrava;
    std::condition_variable gAcordar;
    std::string gBuffer;
    bool gParar = false;
    std::thread gLinha;
};
