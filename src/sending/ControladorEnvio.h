#pragma once

#include "records/ConfigOutbox.h"
#include "records/LastConfigs.h"
#include "sending/Campanha.h"

#include <QMutex>
#include <QString>

// O que um processo de envio (ThEmail) usa da caixa de saída. A caixa de saída
// implementa; os testes implementam uma pequena.
//
// Uma trava só guarda tudo o que é da caixa: a contagem de espera, a de erros e os campos
// de cada processo (arquivo, conta, situação). Quem segura a trava nunca espera pela
// linha da interface.
class ControladorEnvio {
public:
    virtual ~ControladorEnvio() = default;

    virtual QMutex& trava() = 0;

    // Chamados com a trava segura.
    virtual int qtdAguardando() const = 0;
    virtual void setQtdAguardando(int qtd) = 0;
    virtual int qtdErros() const = 0;
    virtual void setQtdErros(int qtd) = 0;

    // Sem a trava, de qualquer linha: reaplica o número de processos (depois de um erro
    // de falta de memória). A caixa leva o pedido para a linha da interface.
    virtual void reaplicarProcessos() = 0;

    // Com a trava segura: o processo acabou de largar o arquivo e está livre. A caixa
    // acorda quem distribui, para o processo não ficar parado esperando a próxima volta.
    virtual void processoLivre() {}

    // Na linha da interface (o processo espera): as listas "Envios" e "Erros".
    virtual void logEnvioAdd(const QString& mensagem) = 0;
    virtual void logErroAdd(const QString& mensagem) = 0;

    // Sem a trava, de qualquer linha. Erros permanentes de entrega vão para a lista de
    // exclusão "erros de envio"?
    virtual bool saveErrors() const { return ConfigOutbox::lerSaveErrors(); }
    // Nome do remetente, e-mail para resposta e "Usar a própria conta de envio", lidos no
    // momento do envio (nunca dos controles da janela).
    virtual CamposCampanha campanha() const { return Campanha::instancia().instantaneo(); }
};
