#pragma once

#include "database/Sqlite.h"
#include "exclusion/ConjuntoExclusao.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// Uma linha de tbblacklist.
struct RegistroLista {
    qint64 id_blacklist = 0;
    QString nome;
    QString descricao;
    bool vazio() const { return nome.isNull() && id_blacklist == 0; }
};

// Um descadastramento como o serviço o devolveu: o id da lista em texto (vazio conta
// como "0"), o endereço e a data e hora como chegaram.
struct DescadastramentoBaixado {
    QString idLista;
    QString email;
    QString datahora;
};

// As listas de exclusão no bd.sdb (tbblacklist e tbblacklist_det): o teste de exclusão
// que o envio e a limpeza de listas usam, a gravação de descadastramentos, as listas e
// seus endereços. Só banco: quem pergunta ao usuário é o ControladorExclusao, quem fala
// com o serviço é o ClienteDescadastramento.
//
// Roda na linha da interface, na mesma conexão do TdtmBanco. O que grava vai para o
// registro da aba pelo sinal `registro`.
class TdtmUnsubscribe : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kListaGeral = "geral";
    static constexpr const char* kListaErrosEnvio = "erros de envio";
    static constexpr const char* kOrigemManual = "manual";
    static constexpr const char* kOrigemOnline = "online";
    static constexpr const char* kOrigemErroEnvio = "erro de envio";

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

    RegistroLista gBlackList; // última lista procurada; vazio quando não achou

    // O banco está aberto e os comandos do teste de exclusão estão preparados.
    bool bancoPronto();

    // ---- teste de exclusão ----------------------------------------------------------
    // True quando o endereço, ou "*@" + seu domínio, está na lista aIdlista, ou em
    // qualquer lista quando aIdlista é 0 ou -1. Ignora maiúsculas de A a Z.
    // Chamado de outra linha, roda na linha da interface e espera.
    bool emailJaExiste(qint64 aIdlista, const QString& email);
    // A forma em lote: carrega a lista (ou todas, com 0 ou -1) uma vez e testa na memória.
    ConjuntoExclusao carregarConjunto(qint64 aIdlista);

    // ---- gravação de descadastramentos ----------------------------------------------
    // Cada endereço de email (separados por quebra de linha, vírgula ou ponto e vírgula)
    // entra na lista quando ainda não está nela. Devolve quantos entraram; -1 quando
    // alguma gravação falhou. Chamado de outra linha, roda na linha da interface e espera.
    int inserirDescadastramento(const QString& email, qint64 id_blacklist, const QDate& aData,
                                const QString& aOrigem, const QString& aObs = {});

    struct ResultadoInsercao {
        int inseridos = 0;
        bool falhou = false; // alguma gravação falhou (as outras ficaram)
    };
    // Vários textos de uma vez, cada um como no inserirDescadastramento, numa transação
    // só e com um aviso de mudança só. `aCada` recebe quantos textos já passaram e
    // devolve false para parar ali; o que entrou até então fica.
    ResultadoInsercao inserirDescadastramentos(const QStringList& textos, qint64 id_blacklist,
                                               const QDate& aData, const QString& aOrigem,
                                               const std::function<bool(qsizetype)>& aCada = {});

    struct ResultadoBaixados {
        bool processou = false; // havia ao menos um descadastramento na resposta
        bool falhou = false;    // algum não pôde ser gravado
    };
    // Os descadastramentos baixados do serviço: cada um vai para a lista que ele nomeia
    // ("geral" quando ela não existe), com origem "online" e a data como veio, a menos
    // que já esteja lá.
    ResultadoBaixados gravarBaixados(const QList<DescadastramentoBaixado>& itens);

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

    // Uma lista nova, sem olhar se o nome já existe (quem pergunta o nome olha). O id;
    // 0 com o motivo em `erro` quando não gravou.
    qint64 criarLista(const QString& nome, const QString& descricao, QString* erro = nullptr);
    // Há outra lista, que não `menos`, com exatamente esse nome.
    bool existeOutraLista(const QString& nome, qint64 menos);
    // Grava o nome novo, mostrando o motivo quando não dá. Não avisa listasMudaram: é a
    // gravação de uma edição na grade, que já mostra o nome novo.
    bool alterarLista(qint64 id_blacklist, const QString& nome);
    // O mesmo, avisando listasMudaram, para quem não é a grade.
    bool renomearLista(qint64 id_blacklist, const QString& nome);
    enum class ResultadoApagar { apagada, temEntradas, falhou };
    ResultadoApagar apagarLista(qint64 id_blacklist);

    // ---- entradas -------------------------------------------------------------------
    // Endereço de uma entrada; texto nulo (isNull) quando ela não existe.
    QString emailDaEntrada(qint64 id_blacklist_det);
    bool excluirEntrada(qint64 id_blacklist_det);
    // Gravação de uma edição feita na grade dos endereços. Falhando, mostra o erro e
    // devolve false (a grade então recarrega). coluna: "email", "data" ou "origem".
    bool alterarEntrada(qint64 id_blacklist_det, const QString& coluna, const QString& valor);

signals:
    // Uma linha para o registro da aba, ainda sem a hora.
    void registro(const QString& texto);
    void listasMudaram();
    void entradasMudaram();

private:
    struct Reserva {};
    explicit TdtmUnsubscribe(Reserva);
    bool naLinhaPropria() const;
    RegistroLista lerLista(Sqlite::Comando& c);
    ResultadoInsercao inserirSemAviso(const QString& email, qint64 id_blacklist,
                                      const QString& data, const QString& aOrigem,
                                      const QString& aObs);
    bool gravarEntrada(qint64 id_blacklist, const QString& email, const QString& data,
                       const QString& origem, const QString& obs);
    qint64 criarListaSemAviso(const QString& nome, const QString& descricao, QString* erro);

    static TdtmUnsubscribe* gInstancia;
    // Comandos do teste de exclusão, preparados uma vez por conexão.
    sqlite3* gHandle = nullptr;
    Sqlite::Comando gExisteNaLista;
    Sqlite::Comando gExisteEmTodas;
};
