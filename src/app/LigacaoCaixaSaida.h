#pragma once

#include "core/LimpadorMemoria.h"

class TfrmCaixaSaida;
class TfrmMain;

// A caixa de saída ligada ao resto do programa: o resumo, "Configurar contas" e
// "Configurar agora" (os serviços online) na janela principal, o item e o botão "Caixa de
// saída", a limpeza de memória (nos dois
// sentidos: a caixa liga o limpador, o limpador pergunta o status e para o timer60) e
// o aviso das gravações de conta. Vive enquanto a janela da caixa existe.
class LigacaoCaixaSaida : public LimpadorMemoria::CaixaSaida {
public:
    LigacaoCaixaSaida(TfrmMain* frmMain, TfrmCaixaSaida* frmCaixaSaida);
    ~LigacaoCaixaSaida() override;
    LigacaoCaixaSaida(const LigacaoCaixaSaida&) = delete;
    LigacaoCaixaSaida& operator=(const LigacaoCaixaSaida&) = delete;

    QString statusTexto() const override;
    void pararTimer60() override;

private:
    TfrmMain* gMain;
    TfrmCaixaSaida* gCaixa;
};
