#pragma once

#include "net/ClienteHttp.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ConfiguracoesDescadastramento;
class TdtmUnsubscribe;

// Tempos de espera de cada pedido ao serviço de descadastramento: para conectar e para
// cada leitura parada. Os testes encurtam, para não esperar um serviço mudo.
struct TemposDescadastramento {
    int conexaoMs = 5000;
    int leituraMs = 5000;
};

// O cliente do serviço de descadastramento: cria e confirma o usuário
// ("/sair/user.php") e baixa para as listas de exclusão os descadastramentos feitos
// pelo link das mensagens ("/sair/proc.php"). Lê o endereço do serviço e o usuário das
// configurações e grava o que baixou pelas listas, os dois recebidos na construção.
//
// Roda na linha da interface; cada pedido a segura no máximo pelos tempos abaixo.
class ClienteDescadastramento : public QObject {
    Q_OBJECT
public:
    using Tempos = TemposDescadastramento;

    ClienteDescadastramento(TdtmUnsubscribe& listas, const ConfiguracoesDescadastramento& config,
                            const Tempos& tempos = {}, QObject* parent = nullptr);

    Tempos tempos() const { return gTempos; }
    void definirTempos(const Tempos& tempos) { gTempos = tempos; }

    // ---- estado -------------------------------------------------------------------
    QStringList gUsuario;   // último registro do usuário vindo do serviço (nome=valor)
    bool gPodeUsar = false; // o serviço confirmou o usuário
    bool gJaBaixouLogOnline = false;
    bool gBaixando = false; // imgDownloading visível

    // ---- pedidos ------------------------------------------------------------------
    // O código novo, ou vazio quando falhou (o erro já foi mostrado). A resposta traz o
    // código na primeira linha e o segredo do usuário na segunda; o segredo fica em
    // segredoCriado() até quem criou guardá-lo com o código.
    QString serverInsertUser(const QString& email);
    QString segredoCriado() const { return gSegredoCriado; }
    enum class Confirmacao {
        falhou,    // o pedido não deu certo (o erro já foi mostrado)
        naoExiste, // o serviço respondeu com erro: o usuário não existe lá
        confirmado,
    };
    // Pergunta ao serviço pelo usuário; guarda a resposta em gUsuario e, confirmado,
    // liga gPodeUsar.
    Confirmacao serverGetUser(const QString& email, const QString& coduser);
    // Baixa os descadastramentos para as listas; sem `silent`, avisa "Base atualizada".
    bool ServerGetUserLog(bool silent);
    bool ServerDeleteOldLogs();
    // O POST de todos os pedidos: dados são linhas nome=valor.
    RespostaHttp IDHttpPost(const QString& url, const QString& dados);
    // Valor de uma chave de gUsuario.
    QString valorUsuario(const QString& chave) const;
    // Depois que o usuário é apagado: nada mais fica confirmado.
    void esquecerUsuario();

signals:
    // Uma linha para o registro da aba, ainda sem a hora.
    void registro(const QString& texto);
    void baixandoMudou(bool baixando);

private:
    void setBaixando(bool valor);
    bool pedidoFalhou(const RespostaHttp& r, const QString& oQue);
    bool servicoOuAviso();
    QString codigoUsuario() const;
    QString campoSegredo() const;

    TdtmUnsubscribe& gListas;
    const ConfiguracoesDescadastramento& gConfig;
    Tempos gTempos;
    bool gOcupado = false; // um download em andamento
    QString gSegredoCriado;
};
