#pragma once

#include "records/ConfigOutbox.h"
#include "records/LastConfigs.h"
#include "sending/Campanha.h"
#include "sending/RegistroCaixaSaida.h"
#include "sending/RegistroEntregues.h"
#include "sending/RodizioContas.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

class AgendaTentativas;

// O que um processo de envio conta à caixa de saída depois de cada arquivo: a linha das
// listas "Envios" ou "Erros", a entrada do log de atividades, os endereços para a lista
// "erros de envio" e, numa entrega aceita, a entrega a marcar no registro quando o log a
// tiver gravado. A caixa junta os relatos e grava em lotes na linha da interface: o
// processo nunca espera por ela.
struct RelatoEnvio {
    bool erro = false; // vai para "Erros" (senão "Envios")
    QString linha;     // a linha da lista (sem a hora; a caixa põe)
    bool temLog = false;
    EventoLog log;
    QStringList errosEnvio; // só recusas de endereço (5.1.x); a caixa confere save_errors
    bool temEntrega = false;
    RegistroEntregues::Entrega entrega;
};

// O que um processo de envio (ThEmail) usa da caixa de saída. A caixa de saída
// implementa; os testes implementam uma pequena.
//
// A trava guarda os campos de cada processo (arquivo, reserva da conta, situação).
// Quem segura a trava nunca espera pela linha da interface. As outras funções podem ser
// chamadas de qualquer linha, sem a trava.
class ControladorEnvio {
public:
    virtual ~ControladorEnvio() = default;

    virtual QMutex& trava() = 0;
    // O relógio da caixa (os testes controlam).
    virtual QDateTime agora() const { return QDateTime::currentDateTime(); }

    // Guarda o relato para a próxima gravação em lote. Não espera.
    virtual void relatar(const RelatoEnvio& relato) = 0;

    // Contas. devolverConta desfaz a reserva (ou a parte dela que o servidor não aceitou);
    // afastarConta tira a conta do rodízio por uma espera que cresce e devolve até quando,
    // com novo = true só para quem a afastou primeiro (os outros processos que usavam a
    // mesma conta falham juntos e não repetem o aviso); readmitirConta encerra o
    // afastamento depois de um envio que deu certo.
    virtual void devolverConta(const ReservaConta& reserva) = 0;
    virtual QDateTime afastarConta(const QString& conta, MotivoAfastamento motivo,
                                   const QString& resposta, bool* novo) = 0;
    virtual void readmitirConta(const QString& conta) = 0;

    // Arquivos. O registro das entregas aceitas e a agenda de novas tentativas (com trava
    // própria). liberarArquivo tira o arquivo da lista de pegos (ele fica na pasta e volta
    // quando a agenda deixar); arquivoSaiu avisa que ele deixou a pasta (a contagem muda).
    virtual RegistroEntregues& entregues() = 0;
    virtual AgendaTentativas& agenda() = 0;
    virtual void liberarArquivo(const QString& arquivo) = 0;
    virtual void arquivoSaiu(const QString& arquivo) { Q_UNUSED(arquivo) }
    // Um arquivo novo foi gravado na caixa (o resto de um grupo que o servidor adiou).
    virtual void arquivoNovo(const QString& arquivo) { Q_UNUSED(arquivo) }

    // Reaplica o número de processos (depois de um erro de falta de memória). A caixa
    // leva o pedido para a linha da interface.
    virtual void reaplicarProcessos() = 0;

    // Com a trava segura: o processo acabou de largar o arquivo e está livre. A caixa
    // acorda quem distribui, para o processo não ficar parado esperando a próxima volta.
    virtual void processoLivre() {}

    // Erros permanentes de endereço vão para a lista de exclusão "erros de envio"?
    virtual bool saveErrors() const { return ConfigOutbox::lerSaveErrors(); }
    // Nome do remetente, e-mail para resposta e "Usar a própria conta de envio", lidos no
    // momento do envio (nunca dos controles da janela).
    virtual CamposCampanha campanha() const { return Campanha::instancia().instantaneo(); }
};
