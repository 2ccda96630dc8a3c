#pragma once

#include "Configuracao.h"

#include <memory>
#include <string>

// O vexilo-servicos montado: banco, as quatro partes, o servidor HTTP, o registro e a
// manutenção periódica.
class Servidor {
public:
    explicit Servidor(Configuracao cfg);
    ~Servidor();
    Servidor(const Servidor&) = delete;
    Servidor& operator=(const Servidor&) = delete;

    // Abre o banco e liga a porta. False com o motivo.
    bool iniciar(std::string& erro);
    int porta() const;
    // Atende até parar() ser chamado (de outra linha).
    void atender();
    void parar();
    // Depois de atender(): termina de gravar, para as análises e descarrega o registro.
    void encerrar();

private:
    struct Partes;
    std::unique_ptr<Partes> p;
};
