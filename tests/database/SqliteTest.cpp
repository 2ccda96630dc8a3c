/*
 * Tests the Sqlite wrapper. Conexao opens a database file and runs SQL, Comando prepares a
 * statement, binds named parameters, steps through rows and reads values by index or by name, and
 * Transacao begins in its constructor and rolls back on destruction unless confirmar was called.
 * The fixture's SetUp opens a fresh teste.sdb in the folder PastaTeste prepares for each test, so
 * tests share no rows. The checks cover how types come back, error texts and codes, moves, waiting
 * on another connection's lock under Sqlite::tempos, and transaction state.
 */
#include "database/Sqlite.h"

#include "PastaTeste.h"
#include "TemposCurtos.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <thread>

namespace {

class SqliteTeste : public PastaTeste {
protected:
    // PastaTeste::SetUp runs first so caminho points into the folder it prepares; an ASSERT
    // failing here stops the test before its body runs.
    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_TRUE(gBanco.abrir(caminho(QStringLiteral("teste.sdb"))))
            << gBanco.ultimoErro().toStdString();
    }

    // Returns -1 when no row comes back, for example when the statement fails to prepare, so a
    // failure is not mistaken for an empty table.
    qint64 contar(const QString& tabela) {
        Sqlite::Comando c = gBanco.preparar(QStringLiteral("select count(*) from ") + tabela);
        return c.next() ? c.valor(0).toLongLong() : -1;
    }

    Sqlite::Conexao gBanco;
};

// One row of the round-trip table in valoresVoltamComOTipoCerto.
struct CasoValor {
    const char* descricao;
    QVariant entrada;
    QVariant esperado; // inválido: espera NULL
};

TEST_F(SqliteTeste, valoresVoltamComOTipoCerto) {
    // Coluna sem tipo declarado: o SQLite guarda o valor como veio, sem conversão.
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (v)")));
    // Mixes both quote kinds, accented letters, CJK and an emoji that needs a surrogate pair in
    // QString, so binding and reading must keep full UTF-8 intact.
    const QString texto = QStringLiteral("D'Ávila \"aspas\" ação ñ 日本 😀");
    // Integers of any width come back as qint64, true as 1, an empty QString as empty text rather
    // than NULL, QDate and QDateTime as ISO text, and quint64 max, which does not fit in qint64,
    // as its decimal text.
    const QList<CasoValor> tabela = {
        {"nulo", QVariant(), QVariant()},
        {"inteiro", QVariant(42), QVariant(qint64(42))},
        {"maior inteiro", QVariant(std::numeric_limits<qint64>::max()),
         QVariant(std::numeric_limits<qint64>::max())},
        {"negativo", QVariant(-7), QVariant(qint64(-7))},
        {"booleano", QVariant(true), QVariant(qint64(1))},
        {"real", QVariant(2.5), QVariant(2.5)},
        {"texto", QVariant(texto), QVariant(texto)},
        {"texto vazio não é NULL", QVariant(QString()), QVariant(QString(""))},
        {"blob com zero", QVariant(QByteArray("a\0b", 3)), QVariant(QByteArray("a\0b", 3))},
        {"data", QVariant(QDate(2024, 2, 29)), QVariant(QStringLiteral("2024-02-29"))},
        {"data e hora", QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
         QVariant(QStringLiteral("2024-01-02 03:04:05"))},
        {"sem sinal grande demais", QVariant(std::numeric_limits<quint64>::max()),
         QVariant(QStringLiteral("18446744073709551615"))},
    };
    // Both statements are prepared once and reused through reset, so the loop also checks that
    // rebinding a reset statement works.
    Sqlite::Comando inserir = gBanco.preparar(QStringLiteral("insert into t (v) values (:v)"));
    Sqlite::Comando ler = gBanco.preparar(QStringLiteral("select v from t where rowid = :id"));
    ASSERT_TRUE(inserir.valido());
    ASSERT_TRUE(ler.valido());
    for (const CasoValor& caso : tabela) {
        SCOPED_TRACE(caso.descricao);
        inserir.reset();
        ASSERT_TRUE(inserir.bind(QStringLiteral(":v"), caso.entrada))
            << inserir.erro().toStdString();
        ASSERT_TRUE(inserir.step()) << inserir.erro().toStdString();
        ler.reset();
        // Each case reads back only the row it just inserted, found by its rowid.
        ler.bind(QStringLiteral(":id"), gBanco.ultimoIdInserido());
        ASSERT_TRUE(ler.next());
        const QVariant saida = ler.valor(0);
        if (!caso.esperado.isValid()) {
            EXPECT_FALSE(saida.isValid());
            continue;
        }
        // QVariant equality compares numbers across types, so the type is checked on its own: an
        // int 42 would equal the expected qint64 42.
        EXPECT_EQ(saida.typeId(), caso.esperado.typeId());
        EXPECT_EQ(saida, caso.esperado);
    }
}

TEST_F(SqliteTeste, parametrosPorNome) {
    // :naoLigado is never bound, so it must read back as NULL; @c shows that the @ prefix also
    // works.
    Sqlite::Comando c = gBanco.preparar(QStringLiteral("select :a, :b, @c, :naoLigado"));
    ASSERT_TRUE(c.valido());
    // A bare name gets ":" added before the lookup.
    EXPECT_TRUE(c.bind(QStringLiteral("a"), 1)); // sem prefixo: ":" é acrescentado
    EXPECT_TRUE(c.bind(QStringLiteral(":b"), QStringLiteral("dois")));
    EXPECT_TRUE(c.bind(QStringLiteral("@c"), 3.5));
    // An unknown name makes bind fail, and the error names the parameter.
    EXPECT_FALSE(c.bind(QStringLiteral(":inexistente"), 4));
    EXPECT_TRUE(c.erro().contains(QStringLiteral("inexistente")));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.valor(0), QVariant(qint64(1)));
    EXPECT_EQ(c.valor(1), QVariant(QStringLiteral("dois")));
    EXPECT_EQ(c.valor(2), QVariant(3.5));
    EXPECT_FALSE(c.valor(3).isValid());

    // limparBinds volta tudo a NULL
    c.reset();
    // reset alone keeps bound values (see passosFimEReset), so limparBinds is needed to get NULLs.
    c.limparBinds();
    ASSERT_TRUE(c.next());
    EXPECT_FALSE(c.valor(0).isValid());
}

TEST_F(SqliteTeste, colunasPorNomeEIndice) {
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (Id INTEGER, Nome VARCHAR, data DATE);"
                                           "INSERT INTO t VALUES (1, 'Ana', '2024-01-01')")));
    Sqlite::Comando c = gBanco.preparar(QStringLiteral("select * from t"));
    // Column names are available before the first next and keep the case they were declared with.
    EXPECT_EQ(c.nomesColunas(),
              QStringList({QStringLiteral("Id"), QStringLiteral("Nome"), QStringLiteral("data")}));
    // With no current row, reading by name gives an invalid QVariant.
    EXPECT_FALSE(c.valor(QStringLiteral("nome")).isValid()) << "sem linha atual ainda";
    ASSERT_TRUE(c.next());
    // Lookup by name ignores case.
    EXPECT_EQ(c.indiceColuna(QStringLiteral("NOME")), 1);
    EXPECT_EQ(c.valor(QStringLiteral("nome")), QVariant(QStringLiteral("Ana")));
    EXPECT_EQ(c.valor(QStringLiteral("DATA")), QVariant(QStringLiteral("2024-01-01")));
    EXPECT_EQ(c.valor(QStringLiteral("id")), QVariant(qint64(1)));
    EXPECT_EQ(c.indiceColuna(QStringLiteral("inexistente")), -1);
    EXPECT_FALSE(c.valor(QStringLiteral("inexistente")).isValid());
    // Index 3, one past the last column, and -1 both give an invalid value.
    EXPECT_FALSE(c.valor(3).isValid());
    EXPECT_FALSE(c.valor(-1).isValid());
}

TEST_F(SqliteTeste, passosFimEReset) {
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (v INTEGER);"
                                           "INSERT INTO t VALUES (1), (2), (3)")));
    Sqlite::Comando c =
        gBanco.preparar(QStringLiteral("select v from t where v > :minimo order by v"));
    c.bind(QStringLiteral(":minimo"), 1);
    QList<qint64> lidos;
    while (c.next())
        lidos << c.valor(0).toLongLong();
    EXPECT_EQ(lidos, QList<qint64>({2, 3}));
    // terminou turns true once next has returned false at the end of the rows.
    EXPECT_TRUE(c.terminou());
    // Depois do fim não recomeça sozinho.
    EXPECT_FALSE(c.next());
    EXPECT_FALSE(c.next());

    // reset mantém o valor ligado; um novo bind muda o resultado.
    c.reset();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.valor(0), QVariant(qint64(2)));
    c.reset();
    c.bind(QStringLiteral(":minimo"), 2);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.valor(0), QVariant(qint64(3)));
    EXPECT_FALSE(c.next());
}

TEST_F(SqliteTeste, errosTrazemMensagemECodigo) {
    struct Caso {
        const char* sql;
        const char* trecho;
    };
    // The comment-only SQL prepares no statement at all; the wrapper reports this as an error
    // containing "vazio".
    const Caso casos[] = {
        {"selec 1", "syntax error"},
        {"select * from naoExiste", "no such table"},
        {"   -- só comentário", "vazio"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        Sqlite::Comando c = gBanco.preparar(QString::fromUtf8(caso.sql));
        EXPECT_FALSE(c.valido());
        EXPECT_TRUE(c.erro().contains(QLatin1String(caso.trecho))) << c.erro().toStdString();
        // A preparation error is also left on the connection as ultimoErro.
        EXPECT_EQ(c.erro(), gBanco.ultimoErro());
        EXPECT_NE(c.codigoErro(), SQLITE_OK);
        // An invalid statement refuses step, next and bind.
        EXPECT_FALSE(c.step());
        EXPECT_FALSE(c.next());
        EXPECT_FALSE(c.bind(QStringLiteral(":x"), 1));
    }

    // exec records both the message and the SQLite code on the connection.
    EXPECT_FALSE(gBanco.exec(QStringLiteral("CREATE TABEL x (a)")));
    EXPECT_TRUE(gBanco.ultimoErro().contains(QLatin1String("syntax error")));
    EXPECT_EQ(gBanco.ultimoCodigo(), SQLITE_ERROR);

    // Erro na execução, não na preparação.
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE u (id INTEGER PRIMARY KEY);"
                                           "INSERT INTO u VALUES (1)")));
    // Preparation succeeds here; the failure only shows at step, as a UNIQUE constraint error.
    Sqlite::Comando dup = gBanco.preparar(QStringLiteral("insert into u (id) values (1)"));
    ASSERT_TRUE(dup.valido());
    EXPECT_FALSE(dup.step());
    EXPECT_EQ(dup.codigoErro(), SQLITE_CONSTRAINT);
    EXPECT_TRUE(dup.erro().contains(QLatin1String("UNIQUE"))) << dup.erro().toStdString();
}

TEST_F(SqliteTeste, tabelasEColunasDoBanco) {
    ASSERT_TRUE(
        gBanco.exec(QStringLiteral("CREATE TABLE tbExemplo (b INTEGER, a VARCHAR, c DATE)")));
    // Table lookup ignores case, while nomeRealTabela returns the name as stored.
    EXPECT_TRUE(gBanco.tabelaExiste(QStringLiteral("TBEXEMPLO")));
    EXPECT_EQ(gBanco.nomeRealTabela(QStringLiteral("tbexemplo")), QStringLiteral("tbExemplo"));
    // Columns come in declaration order, not sorted.
    EXPECT_EQ(gBanco.colunas(QStringLiteral("TBexemplo")),
              QStringList({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));

    const QString naoTabelas[] = {
        QStringLiteral("naoExiste"),
        QStringLiteral("tbExemplo'); DROP TABLE tbExemplo; --"),
        QStringLiteral("tbExemplo\") (x); DROP TABLE tbExemplo; --"),
        QString(),
    };
    for (const QString& nome : naoTabelas) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_FALSE(gBanco.tabelaExiste(nome));
        EXPECT_TRUE(gBanco.colunas(nome).isEmpty());
    }
    // As tabelas internas do SQLite não contam como tabelas do programa.
    EXPECT_FALSE(gBanco.tabelaExiste(QStringLiteral("sqlite_master")));
    EXPECT_TRUE(gBanco.tabelaExiste(QStringLiteral("tbExemplo")));
}

TEST_F(SqliteTeste, moverTransfereEDestruirFinaliza) {
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (10)")));
    {
        Sqlite::Comando a = gBanco.preparar(QStringLiteral("select v from t"));
        // The moved-from statement becomes invalid and refuses next.
        Sqlite::Comando b = std::move(a);
        EXPECT_FALSE(a.valido()); // NOLINT(bugprone-use-after-move): é o que se testa
        EXPECT_FALSE(a.next());
        ASSERT_TRUE(b.next());
        EXPECT_EQ(b.valor(0), QVariant(qint64(10)));

        Sqlite::Comando c;
        c = std::move(b);
        // Move assignment carries the current row along, so no new step is needed.
        EXPECT_EQ(c.valor(0), QVariant(qint64(10))) << "a linha atual vai junto";
        // A non-null sqlite3_next_stmt means statements are still attached to the handle; after
        // the scope the null check shows every destructor finalized its statement.
        EXPECT_NE(sqlite3_next_stmt(gBanco.handle(), nullptr), nullptr);
    }
    // Nenhum comando ficou pendurado na conexão.
    EXPECT_EQ(sqlite3_next_stmt(gBanco.handle(), nullptr), nullptr);

    // After the move the source reports closed and its calls fail, while the target keeps the open
    // file with its data.
    Sqlite::Conexao outra = std::move(gBanco);
    EXPECT_FALSE(gBanco.aberta());
    EXPECT_FALSE(gBanco.exec(QStringLiteral("select 1")));
    EXPECT_FALSE(gBanco.preparar(QStringLiteral("select 1")).valido());
    EXPECT_TRUE(outra.aberta());
    Sqlite::Comando c = outra.preparar(QStringLiteral("select v from t"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.valor(0), QVariant(qint64(10)));
}

TEST_F(SqliteTeste, arquivoQueNaoEhBancoAbreMasFalhaNoUso) {
    gravar(QStringLiteral("lixo.sdb"), QByteArray("isto não é um banco de dados\n").repeated(50));
    Sqlite::Conexao c;
    // Opening succeeds because SQLite reads the file only when it is used; the first statement
    // then fails with SQLITE_NOTADB.
    ASSERT_TRUE(c.abrir(caminho(QStringLiteral("lixo.sdb"))));
    EXPECT_FALSE(c.exec(QStringLiteral("CREATE TABLE t (v)")));
    EXPECT_EQ(c.ultimoCodigo(), SQLITE_NOTADB);
    Sqlite::Comando q = c.preparar(QStringLiteral("select * from sqlite_master"));
    EXPECT_FALSE(q.valido());
    EXPECT_EQ(q.codigoErro(), SQLITE_NOTADB);
}

TEST_F(SqliteTeste, pastaInexistenteNaoAbre) {
    Sqlite::Conexao c;
    const QString arquivo = caminho(QStringLiteral("nao/existe/teste.sdb"));
    // Opening fails without creating the missing folders or the file.
    EXPECT_FALSE(c.abrir(arquivo));
    EXPECT_FALSE(c.aberta());
    EXPECT_FALSE(c.ultimoErro().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    EXPECT_FALSE(c.exec(QStringLiteral("select 1")));
    EXPECT_FALSE(c.tabelaExiste(QStringLiteral("t")));
}

TEST_F(SqliteTeste, esperaATravaDeOutraConexao) {
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (v)")));
    Sqlite::Conexao outra;
    ASSERT_TRUE(outra.abrir(caminho(QStringLiteral("teste.sdb"))));
    // BEGIN IMMEDIATE takes the write lock, so writes from gBanco are busy until COMMIT.
    ASSERT_TRUE(outra.exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO t VALUES ('outra')")));

    // A outra conexão solta a trava um pouco depois; sem espera, a gravação daqui
    // falharia na hora com "database is locked".
    std::thread soltar([&outra] {
        // 300 ms is well below the 5000 ms default wait, so the insert below should wait and then
        // succeed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra.exec(QStringLiteral("COMMIT"));
    });
    // Blocks inside SQLite's busy wait until the thread commits.
    const bool gravou = gBanco.exec(QStringLiteral("INSERT INTO t VALUES ('esta')"));
    // Joined before the checks so that the thread is done with outra before anything else happens.
    soltar.join();
    EXPECT_TRUE(gravou) << gBanco.ultimoErro().toStdString();
    EXPECT_EQ(contar(QStringLiteral("t")), 2);
}

TEST_F(SqliteTeste, esperaPelaTravaEhADefinidaNosTempos) {
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (v)")));
    const Sqlite::Tempos padrao = Sqlite::tempos();
    EXPECT_EQ(padrao.esperaTravaMs, 5000);
    Sqlite::Conexao outra;
    ASSERT_TRUE(outra.abrir(caminho(QStringLiteral("teste.sdb"))));
    // The exclusive lock is never released inside the loop, so every insert must run out its wait.
    ASSERT_TRUE(outra.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    // A espera vale para as conexões abertas depois; uma trava que não sai dá
    // SQLITE_BUSY depois desse tempo, não depois dos 5 s do padrão.
    for (const int ms : {80, 400}) {
        SCOPED_TRACE(ms);
        EsperaTravaCurta curta(ms);
        EXPECT_EQ(Sqlite::tempos().esperaTravaMs, ms);
        // Opened after the change, so this connection takes the short wait.
        Sqlite::Conexao esta;
        ASSERT_TRUE(esta.abrir(caminho(QStringLiteral("teste.sdb"))));
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_FALSE(esta.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
        const qint64 esperou = relogio.elapsed();
        EXPECT_EQ(esta.ultimoCodigo(), SQLITE_BUSY);
        // 10 ms of slack allows for timer granularity; the upper bound of half the default, 2500
        // ms, proves the short wait was used, e.g. 400 ms.
        EXPECT_GE(esperou, ms - 10);
        EXPECT_LT(esperou, padrao.esperaTravaMs / 2);
    }
    EXPECT_EQ(Sqlite::tempos().esperaTravaMs, padrao.esperaTravaMs);
    ASSERT_TRUE(outra.exec(QStringLiteral("ROLLBACK")));
}

TEST_F(SqliteTeste, emTransacaoAcompanhaBeginECommit) {
    // The CHECK makes the insert of -1 fail inside the transaction.
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (v INTEGER CHECK (v > 0))")));
    EXPECT_FALSE(gBanco.emTransacao());
    // The constructor starts the transaction.
    Sqlite::Transacao tr(gBanco);
    EXPECT_TRUE(gBanco.emTransacao());
    // um erro de restrição desfaz só o comando: a transação continua
    EXPECT_FALSE(gBanco.exec(QStringLiteral("INSERT INTO t VALUES (-1)")));
    EXPECT_TRUE(gBanco.emTransacao());
    // confirmar commits, and emTransacao turns false again.
    ASSERT_TRUE(tr.confirmar());
    EXPECT_FALSE(gBanco.emTransacao());
    // A connection that was never opened reports no transaction.
    EXPECT_FALSE(Sqlite::Conexao().emTransacao());
}

TEST_F(SqliteTeste, transacaoSemConfirmarEhDesfeita) {
    ASSERT_TRUE(gBanco.exec(QStringLiteral("CREATE TABLE t (v)")));
    {
        // Leaving the scope without confirmar rolls back, so the count below is 0.
        Sqlite::Transacao tr(gBanco);
        ASSERT_TRUE(tr.iniciada());
        ASSERT_TRUE(gBanco.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    }
    EXPECT_EQ(contar(QStringLiteral("t")), 0);
    {
        Sqlite::Transacao tr(gBanco);
        ASSERT_TRUE(gBanco.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
        // After confirmar the destructor changes nothing, and the row stays.
        EXPECT_TRUE(tr.confirmar());
    }
    EXPECT_EQ(contar(QStringLiteral("t")), 1);
}

} // namespace
