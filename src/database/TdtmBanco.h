#pragma once

#include "database/Sqlite.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// Módulo do banco bd.sdb: dono da única conexão, cria as tabelas que faltam, acrescenta
// as colunas das versões novas e entrega as consultas que as janelas mostram.
//
// Tudo roda na linha da interface: as linhas de envio gravam o log chamando a linha da
// interface e esperando. Por isso não há trava aqui além das do próprio SQLite; a espera
// por trava da conexão só cobre outros programas que abram o arquivo.
//
// O banco fica em modo WAL: enquanto o programa roda, "bd.sdb-wal" e "bd.sdb-shm" ficam
// ao lado de bd.sdb e fazem parte dele (as últimas gravações podem estar só no -wal até
// o SQLite passá-las para o arquivo principal, o que ele faz sozinho de tempos em tempos
// e ao fechar). Quem copia o banco com o programa aberto copia os três.
class TdtmBanco : public QObject {
    Q_OBJECT
public:
    // Criação das tabelas, exatamente como as versões anteriores criavam: um banco
    // antigo e um novo têm de ficar iguais.
    static constexpr const char* kSqlCriarTbLog =
        "CREATE TABLE tbLog (id_log INTEGER,  codigo_log INTEGER,  data_hora DATETIME,  "
        "qtd INTEGER,  item VARCHAR,  descricao VARCHAR,  ip VARCHAR,  identificacao VARCHAR,  "
        "PRIMARY KEY (id_log) )";
    static constexpr const char* kSqlCriarTbTags =
        "CREATE TABLE tbTags (id_tag INTEGER,  id_user INTEGER,  ip VARCHAR,  "
        "url_origem VARCHAR,  url_acesso VARCHAR,  data_hora DATETIME,  data DATE,  "
        "email VARCHAR,  phone VARCHAR,  idparam VARCHAR,  name VARCHAR,  cidade VARCHAR,  "
        "uf VARCHAR,  pais VARCHAR,  hora INTEGER,  minuto INTEGER,  segundo INTEGER,  "
        "PRIMARY KEY (id_tag) )";
    static constexpr const char* kSqlCriarTbBlacklist =
        "CREATE TABLE tbblacklist (id_blacklist INTEGER,  nome VARCHAR,  descricao VARCHAR,  "
        "PRIMARY KEY (id_blacklist) )";
    static constexpr const char* kSqlCriarTbBlacklistDet =
        "CREATE TABLE tbblacklist_det (id_blacklist_det INTEGER,  id_blacklist INTEGER,  "
        "email VARCHAR,  data DATE,  PRIMARY KEY (id_blacklist_det) )";
    static constexpr const char* kSqlCriarTbPK = "CREATE TABLE tbPK (id_pk INTEGER)";

    // Consultas fixas que as janelas mostram. No log, eventos do mesmo segundo saem do
    // mais novo para o mais velho (a chave desempata; FiltroLog::ordem).
    static constexpr const char* kSqlLog =
        "SELECT * FROM TBLOG ORDER BY DATA_HORA DESC, ID_LOG DESC";
    static constexpr const char* kSqlTags =
        "select * from tbtags where oculto <> 1 order by data_hora desc";
    static constexpr const char* kSqlBlackList = "select * from tbblacklist order by nome";
    static constexpr const char* kSqlBlackListDet =
        "select * from tbblacklist_det order by data desc";
    // A mesma, só com os endereços de uma lista (a lista escolhida na janela).
    static constexpr const char* kSqlBlackListDetDaLista =
        "select * from tbblacklist_det where id_blacklist = :id_blacklist order by data desc";
    static constexpr const char* kSqlPK = "select * from tbPK";
    static constexpr const char* kSqlContarLog = "select count(*) from tbLog";

    explicit TdtmBanco(QObject* parent = nullptr);
    ~TdtmBanco() override;

    // O módulo criado na partida. Antes disso (ou depois de destruído) devolve um
    // módulo reserva sem banco, em que tudo falha sem derrubar nada.
    static TdtmBanco* instancia();

    // Chamado logo depois da criação, na partida.
    void DataModuleCreate();
    // Abre bd.sdb, cria o que falta e testa as consultas. forcar não é usado.
    void createTables2(bool forcar);

    // "ALTER TABLE 'tabela' ADD 'coluna' tipo"; a coluna já existente dá erro, ignorado
    // (devolve false). Só para nomes fixos do programa: nomes com caracteres fora de
    // letras, dígitos e "_" são recusados.
    bool addField(const QString& tabela, const QString& tipo, const QString& coluna);

    // Próxima chave do log: a última mais um, começando em 2. -1 quando não deu.
    qint64 getNewPK();

    // As chaves do log dentro de uma transação que quem usa já abriu: tbPK é lida uma
    // vez, as chaves saem da memória e só a última volta para tbPK, uma vez, no fim.
    // Saem as mesmas chaves que getNewPK daria chamada uma vez por linha.
    class ChavesLog {
    public:
        explicit ChavesLog(Sqlite::Conexao& conexao) : gConexao(conexao) {}
        // Lê a última chave entregue. False quando tbPK não pôde ser lida.
        bool ler();
        // A próxima: a última mais um, ou 2 quando a última é 0 ou vazia.
        qint64 proxima();
        // A chave `usada` já está em tbLog (tbPK ficou para trás): as próximas vêm
        // depois dela.
        void saltarPara(qint64 usada);
        // Grava em tbPK a última chave entregue (uma linha só, a primeira da tabela).
        bool gravar();

    private:
        Sqlite::Conexao& gConexao;
        bool gTemLinha = false;
        qint64 gLinha = 0;
        qint64 gUltima = 0;
    };

    // INSERT OR IGNORE de uma linha, colunas na ordem da lista, valores como texto.
    // Tabela e colunas têm de existir no banco (sem diferenciar maiúsculas); senão
    // nada é gravado e devolve false. Uma chave repetida é pulada sem erro (true).
    bool InserirTbRegistro(const QString& tabela, const QList<QPair<QString, QString>>& nomeValor);
    // Linhas "nome=valor", separadas no primeiro "=". Linha sem "=" recusa o registro.
    bool InserirTbRegistro(const QString& tabela, const QStringList& linhas);

    // False quando bd.sdb não abriu ou não passou no teste das consultas.
    bool usavel() const { return gUsavel; }
    // A conexão, para os módulos que fazem consultas próprias no mesmo banco.
    Sqlite::Conexao& conexao() { return gConexao; }

    // Consultas prontas para percorrer com next(). Sem banco, voltam inválidas.
    Sqlite::Comando consultaLog();
    Sqlite::Comando consultaTags();
    Sqlite::Comando consultaBlackList();
    Sqlite::Comando consultaBlackListDet(qint64 idBlacklist);
    Sqlite::Comando consultaPK();
    // Linhas de tbLog; -1 quando não deu para contar.
    qint64 contarLog();

private:
    struct Reserva {};
    explicit TdtmBanco(Reserva);

    // Nome e colunas de uma tabela como estão gravados no banco.
    struct Tabela {
        QString nome;
        QStringList colunas;
    };

    Sqlite::Comando consulta(const char* sql);
    // Prepara e dá o primeiro passo, sem ler o resto: basta para saber se a tabela abre.
    // Devolve o código do SQLite (0 quando abriu).
    int abrirConsulta(const char* sql);
    // Tabela real com esse nome (sem diferenciar maiúsculas), da memória ou do banco;
    // nullptr quando não existe.
    const Tabela* tabelaReal(const QString& tabela, bool recarregar);
    enum class Abertura {
        Usavel,
        SemBanco,     // não abriu, ou outro programa o trava: fica como está
        Inutilizavel, // abriu e não serve (não é banco, danificado)
    };
    // Os passos da abertura: abrir bd.sdb, criar o que falta e testar as consultas.
    Abertura abrirECriar();
    void ficarSemBanco();
    // Põe bd.sdb (e os arquivos do diário ao lado dele) de lado, sem sobrescrever nada.
    // Devolve o caminho novo, ou vazio quando não conseguiu (bd.sdb fica onde estava).
    QString tirarBancoDoCaminho();
    // O aviso sai quando o programa começa a atender eventos (ver createTables2).
    void avisarDepois(int tipo, const QString& texto);

    static TdtmBanco* gInstancia;

    Sqlite::Conexao gConexao;
    bool gUsavel = false;
    QHash<QString, Tabela> gTabelas; // chave: nome em minúsculas
};
