#pragma once

#include "sending/PreparacaoCampanha.h"

class ControladorCaixaSaida;

// A caixa de saída de verdade atrás da interface que a preparação usa.
class CaixaPreparacaoControlador : public CaixaPreparacao {
public:
    explicit CaixaPreparacaoControlador(ControladorCaixaSaida& caixa) : gCaixa(caixa) {}
    bool pausado() const override;
    void pausar(bool aPausa) override;
    void atualizarStatus() override;

private:
    ControladorCaixaSaida& gCaixa;
};
