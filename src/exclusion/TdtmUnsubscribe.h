#pragma once

#include "database/Sqlite.h"
#include "exclusion/ConjuntoExclusao.h"
#include "net/ClienteHttp.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct sqlite3;

// Uma linha de tbblacklist.
struct RegistroLista {
    qint64 id_blacklist = 0;
    QString nome;
    QString descricao;
    bool vazio() const { return nome.isNull() && id_blacklist == 0; }
};

// Módulo das listas de exclusão e do descadastramento: o teste de exclusão que o envio
// e a limpeza de listas usam, as listas e seus endereços no bd.sdb, o usuário do serviço
// de descadastramento (config_unsubscribe.txt) e a sincronização com o serviço.
//
// Roda na linha da interface, na mesma conexão do TdtmBanco. A aba "Lista de exclusão"
// (TfrExclusao) só mostra o que este módulo avisa pelos sinais.
class TdtmUnsubscribe : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kListaGeral = "geral";
    static constexpr const char* kListaErrosEnvio = "erros de envio";
    static constexpr const char* kOrigemManual = "manual";
    static constexpr const char* kOrigemOnline = "online";
    static constexpr const char* kOrigemErroEnvio = "erro de envio";
    // Chave do endereço base do serviço em config_links.txt (esquema e servidor).
    static constexpr const char* kLinkServico = "servico_descadastro";
    static constexpr int kTempoLimiteMs = 5000;

    // Índice que deixa o teste de exclusão rápido. Pelo email sem diferenciar A-Z de a-z,
    // que é como o teste compara.
    static constexpr const char* kSqlCriarIndiceEmail =
        "CREATE INDEX IF NOT EXISTS idx_tbblacklist_det_email ON tbblacklist_det "
        "(email COLLATE NOCASE)";
    static constexpr const char* kSqlExisteNaLista =
        "select 1 from tbblacklist_det where email collate nocase in (:email, :dominio) "
        "and id_blacklist = :id_blacklist limit 1";
    static constexpr const char* kSqlExisteEmTodas =
        "select 1 from tbblacklist_det where email collate nocase in (:email, :dominio) limit 1";

    explicit TdtmUnsubscribe(QObject* parent = nullptr);
    ~TdtmUnsubscribe() override;
    // O módulo criado na partida; antes dele, um reserva sobre o mesmo banco.
    static TdtmUnsubscribe* instancia();

    // ---- estado -------------------------------------------------------------------
    QStringList gUsuario;     // último registro do usuário vindo do serviço (nome=valor)
    RegistroLista gBlackList; // última lista procurada; vazio quando não achou
    bool gPodeUsar = false;   // o serviço confirmou o usuário
    bool gJaBaixouLogOnline = false;

    // O que a aba mostra: edtUnsubCod, edtUnsubEmail, ckbLinkDescadastramento,
    // mmoDescadastramento. Quem muda pela tela chama salvarConfigs depois.
    QString gCodUser;
    QString gEmailUser;
    bool gUsarLink = false;
    QString gTextoDescadastramento;

    bool gBaixando = false; // imgDownloading visível
    QStringList gLinhasLog; // mmoLogUnsub
    int gEsperaAposApagarMs = 1000;

    // ---- teste de exclusão ----------------------------------------------------------
    // True quando o endereço, ou "*@" + seu domínio, está na lista aIdlista, ou em
    // qualquer lista quando aIdlista é 0 ou -1. Ignora maiúsculas de A a Z.
    // Chamado de outra linha, roda na linha da interface e espera.
    bool emailJaExiste(qint64 aIdlista, const QString& email);
    // A forma em lote: carrega a lista (ou todas, com 0 ou -1) uma vez e testa na memória.
    ConjuntoExclusao carregarConjunto(qint64 aIdlista);

    // Cada endereço de email (separados por quebra de linha, vírgula ou ponto e vírgula)
    // entra na lista quando ainda não está nela. Devolve quantos entraram; -1 quando
    // alguma gravação falhou. Chamado de outra linha, roda na linha da interface e espera.
    int inserirDescadastramento(const QString& email, qint64 id_blacklist, const QDate& aData,
                                const QString& aOrigem, const QString& aObs = {});

    // ---- listas ---------------------------------------------------------------------
    // Cria a lista quando não há uma com exatamente esse nome. False só em erro.
    bool insertBlackList(const QString& nome, const QString& descricao = {});
    void getBlackList(qint64 id_blacklist);
    void getBlackListByName(const QString& nome);
    // Id da lista com exatamente esse nome; 0 quando não há.
    qint64 getIDBlackList(const QString& nome);
    // Id da lista, criando-a quando falta; 0 sem banco.
    qint64 garantirLista(const QString& nome);
    qint64 idListaGeral() { return garantirLista(QLatin1String(kListaGeral)); }
    qint64 idListaErrosEnvio() { return garantirLista(QLatin1String(kListaErrosEnvio)); }
    QList<RegistroLista> listas(); // em ordem de nome
    qint64 contarEntradas(qint64 id_blacklist);
    // Como TdtmBanco::InserirTbRegistro (linhas nome=valor).
    bool InserirTbRegistro(const QString& tabela, const QStringList& linhas);

    // ---- ações da aba ---------------------------------------------------------------
    // Pergunta o nome e cria; devolve o id da nova lista, 0 quando não criou.
    qint64 novaLista();
    bool renomearLista(qint64 id_blacklist);
    bool apagarLista(qint64 id_blacklist);
    // Pede os e-mails colados e põe na lista com origem "manual". Devolve quantos entraram.
    int adicionarEmails(qint64 id_blacklist);
    bool excluirEntrada(qint64 id_blacklist_det);
    // Gravação de uma edição feita nas grades. Falhando, mostra o erro e devolve false
    // (a grade então recarrega). coluna: "email", "data" ou "origem".
    bool alterarLista(qint64 id_blacklist, const QString& nome);
    bool alterarEntrada(qint64 id_blacklist_det, const QString& coluna, const QString& valor);
    // Abrir a aba: confirma o usuário, garante "geral", oferece a dica.
    void abrirAba();
    void btnSincronizarClick();
    // "Apagar": esquece o usuário do serviço.
    void btnSalvarSairClick();
    // "Salvar" do texto de descadastramento.
    void salvarTexto(const QString& texto);
    void restaurarPadrao();
    void mostrarAjuda();

    // ---- registro na aba ------------------------------------------------------------
    void addlog(const QString& texto);
    void apagarLog();

    // ---- configurações --------------------------------------------------------------
    void loadConfigs();
    void salvarConfigs();
    // Texto padrão do bloco, com o endereço do serviço configurado.
    static QString textoPadraoDescadastramento();
    // O bloco para um destinatário: vazio quando a caixa não está marcada ou não há código.
    QString blocoDescadastramento(const QString& email) const;

    // ---- serviço de descadastramento ------------------------------------------------
    static QString enderecoServico(); // sem "/" no fim; vazio = não configurado
    static QString msgServicoNaoConfigurado();
    void checkuser();
    // O código novo, ou vazio quando falhou (o erro já foi mostrado).
    QString serverInsertUser(const QString& email);
    // False quando o pedido falhou (o erro já foi mostrado).
    bool serverGetUser(const QString& email, const QString& coduser);
    bool ServerGetUserLog(bool silent);
    bool ServerDeleteOldLogs();
    // O POST de todos os pedidos: dados são linhas nome=valor.
    RespostaHttp IDHttpPost(const QString& url, const QString& dados);
    // Valor de uma chave de gUsuario.
    QString valorUsuario(const QString& chave) const;

signals:
    void linhaLog(const QString& linha);
    void configuracoesMudaram();
    void listasMudaram();
    void entradasMudaram();
    void baixandoMudou(bool baixando);

private:
    struct Reserva {};
    explicit TdtmUnsubscribe(Reserva);
    bool naLinhaPropria() const;
    bool bancoPronto();
    void setBaixando(bool valor);
    bool pedidoFalhou(const RespostaHttp& r, const QString& oQue);
    bool servicoOuAviso();
    RegistroLista lerLista(Sqlite::Comando& c);
    int inserirSemAviso(const QString& email, qint64 id_blacklist, const QDate& aData,
                        const QString& aOrigem, const QString& aObs);
    bool gravarEntrada(qint64 id_blacklist, const QString& email, const QString& data,
                       const QString& origem, const QString& obs);
    qint64 criarLista(const QString& nome, const QString& descricao, QString* erro);
    bool existeOutraLista(const QString& nome, qint64 menos);

    static TdtmUnsubscribe* gInstancia;
    // Comandos do teste de exclusão, preparados uma vez por conexão.
    sqlite3* gHandle = nullptr;
    Sqlite::Comando gExisteNaLista;
    Sqlite::Comando gExisteEmTodas;
    bool gOcupado = false; // um pedido ao serviço em andamento
    bool gAvisouSemServico = false;
};
