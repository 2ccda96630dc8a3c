#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

// Criptografia da conexão FTP. Os valores são os índices gravados na configuração.
enum class TlsFtp : int {
    Nenhuma = 0,
    // AUTH TLS obrigatório: servidor que recusa não recebe usuário nem senha.
    Explicito = 1,
    // TLS desde o primeiro byte (a porta costuma ser a 990).
    Implicito = 2,
    // AUTH TLS quando o servidor aceita; quando recusa, segue sem criptografia e avisa.
    ExplicitoSeDisponivel = 3,
};

struct OpcoesFtp {
    QString servidor;
    int porta = 21;
    QString usuario;
    QString senha;
    TlsFtp tls = TlsFtp::Nenhuma;
    int tempoConexaoMs = 15000;
    // Tempo sem resposta do servidor (comando sem resposta ou dados parados).
    int tempoLeituraMs = 60000;
};

// O que aconteceu numa operação. As decisões são tomadas pelos campos; o texto é só para
// mostrar.
struct ResultadoFtp {
    bool ok = false;
    int codigoCurl = 0; // CURLcode
    long resposta = 0;  // último código de resposta do servidor (ex. 550)
    bool tempoEsgotado = false;
    bool cancelado = false;
    bool pastaInexistente = false; // o servidor recusou entrar na pasta (CWD)
    bool loginRecusado = false;
    bool tlsRecusado = false; // o servidor não aceitou o AUTH TLS
    QByteArray dados;         // listagem
    QString erro;             // vazio quando ok
};

// Cliente FTP sobre a libcurl, para uma linha só (a que o usa). A conexão de controle
// fica aberta entre as operações (o cache de conexões da mesma alça da libcurl) até
// desconectar() ou uma falha.
//
// - TLS sempre confere o certificado e o nome do servidor (VEXILO_CA_BUNDLE nos testes).
// - Dados em modo passivo (EPSV, depois PASV); quando o passivo falha, tenta o ativo e
//   continua nele até a próxima conexão. Atrás dos roteadores domésticos o servidor não
//   consegue abrir a conexão de volta, então o ativo é só o último recurso.
// - registro(texto) conta o que o usuário precisa saber no meio do caminho (passivo que
//   falhou, conexão sem criptografia); é emitido na linha que chamou a operação.
class ClienteFtp : public QObject {
    Q_OBJECT
public:
    explicit ClienteFtp(QObject* parent = nullptr);
    ~ClienteFtp() override;

    // Troca as opções. Não desconecta: quem muda servidor ou usuário chama desconectar().
    void configurar(const OpcoesFtp& opcoes);
    const OpcoesFtp& opcoes() const { return gOpcoes; }

    // Conecta e entra (USER/PASS), e pergunta ao servidor o que ele sabe fazer (FEAT).
    ResultadoFtp conectar();
    void desconectar();
    bool conectado() const { return gConectado; }
    // O FEAT anunciou MLST/MLSD.
    bool temMlsd() const { return gTemMlsd; }
    // A conexão atual foi aberta sem criptografia porque o servidor recusou o TLS.
    bool semCriptografia() const { return gSemCriptografia; }
    bool modoAtivo() const { return gModoAtivo; }

    // Listagem detalhada da pasta (MLSD quando mlsd, senão LIST): o texto cru.
    ResultadoFtp listar(const QString& pasta, bool mlsd);
    ResultadoFtp criarPasta(const QString& pasta);
    // Envia o arquivo local para o caminho remoto (pasta + "/" + nome), em binário.
    ResultadoFtp enviar(const QString& arquivoLocal, const QString& caminhoRemoto);
    ResultadoFtp excluir(const QString& caminhoRemoto);

    // Pode ser chamado de qualquer linha: a operação em andamento termina logo como
    // cancelada, e as próximas também, até limparCancelamento().
    void cancelar() { gCancelar = true; }
    void limparCancelamento() { gCancelar = false; }

signals:
    void registro(const QString& texto);

public:
    struct Pedido;

private:
    ResultadoFtp executar(Pedido& p);
    ResultadoFtp executarUmaVez(Pedido& p, bool ativo, bool semTls);
    QByteArray enderecoBase() const;

    OpcoesFtp gOpcoes;
    void* gCurl = nullptr; // CURL*
    std::shared_ptr<void> gConfianca;
    bool gConectado = false;
    bool gTemMlsd = false;
    bool gSemCriptografia = false;
    bool gModoAtivo = false;
    std::atomic_bool gCancelar{false};
};
