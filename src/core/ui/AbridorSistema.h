#pragma once

#include "core/AbridorEnderecos.h"

// O abridor de verdade: navegador, gerenciador de arquivos, editor de texto do sistema.
class AbridorSistema : public AbridorEnderecos {
public:
    void abrir(const QUrl& endereco) override;

    // O de todas as janelas que não receberam outro.
    static AbridorEnderecos& padrao();
};
