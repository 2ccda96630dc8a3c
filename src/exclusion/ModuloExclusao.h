#pragma once

#include "exclusion/ClienteDescadastramento.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/ControladorExclusao.h"
#include "exclusion/TdtmUnsubscribe.h"

// As partes das listas de exclusão e do descadastramento, criadas juntas na partida e
// vivas até o fim, cada uma recebendo na construção as que ela usa:
//   listas         as tabelas tbblacklist e tbblacklist_det (o envio usa esta);
//   configuracoes  config_unsubscribe.txt e o endereço do serviço;
//   cliente        o serviço de descadastramento, gravando o que baixa nas listas;
//   controlador    a lógica da aba, sobre as três, com o registro da aba.
class ModuloExclusao {
public:
    explicit ModuloExclusao(const ClienteDescadastramento::Tempos& tempos = {})
        : cliente(listas, configuracoes, tempos), controlador(listas, configuracoes, cliente) {}
    ModuloExclusao(const ModuloExclusao&) = delete;
    ModuloExclusao& operator=(const ModuloExclusao&) = delete;

    TdtmUnsubscribe listas;
    ConfiguracoesDescadastramento configuracoes;
    ClienteDescadastramento cliente;
    ControladorExclusao controlador;
};
