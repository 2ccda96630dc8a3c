#pragma once

#include "database/LogAtividade.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// O que a caixa de saída grava fora dela: o log de atividades e a lista de exclusão
// "erros de envio". Quem monta o programa passa uma implementação ao controlador; os
// testes passam uma que só anota. Chamado sempre na linha da interface.
class RegistroCaixaSaida {
public:
    virtual ~RegistroCaixaSaida() = default;

    // Grava as entradas de uma vez. true quando foram gravadas (ou quando o usuário
    // escolheu não registrar log: não há o que esperar); false quando o banco falhou e
    // vale tentar de novo depois.
    virtual bool registrarLog(const QList<EventoLog>& linhas) = 0;
    // Quantas entradas iguais a esta (código, data ao segundo, quantidade, item,
    // descrição) o log já tem. Usado só na partida, para não gravar duas vezes o que uma
    // queda deixou sem marca.
    virtual int contarNoLog(const EventoLog& linha) = 0;
    // Endereços recusados de vez pelo servidor, para a lista "erros de envio".
    virtual void registrarErrosEnvio(const QStringList& enderecos) = 0;
    // O id da lista "erros de envio", criada quando falta; -1 sem banco.
    virtual int idListaErrosEnvio() = 0;
};
