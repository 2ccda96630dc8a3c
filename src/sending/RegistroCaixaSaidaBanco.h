#pragma once

#include "sending/RegistroCaixaSaida.h"

class TdtmUnsubscribe;

// O registro da caixa de saída no banco do programa: o log de atividades (tbLog, em
// lotes numa transação) e a lista de exclusão "erros de envio".
class RegistroCaixaSaidaBanco : public RegistroCaixaSaida {
public:
    explicit RegistroCaixaSaidaBanco(TdtmUnsubscribe& listas) : gListas(listas) {}

    bool registrarLog(const QList<EventoLog>& linhas) override;
    int contarNoLog(const EventoLog& linha) override;
    void registrarErrosEnvio(const QStringList& enderecos) override;
    int idListaErrosEnvio() override;

private:
    TdtmUnsubscribe& gListas;
};
