/*
 * Gives each activity-log test a fresh TdtmBanco in the temporary folder and routes all log calls
 * to the process-wide LogAtividade instance. SetUp opens the bank, connects counters to inserido
 * and zerado, reloads the config, and zeroes the new-item state. It then resets the zero counter,
 * so only the test's own zerar calls are counted. TearDown disconnects before zeroing again and
 * dropping the bank. The helpers add events through tbLogInsert, bulk-fill rows with explicit
 * keys, count and list rows, and list the keys that a FiltroLog selects in grid order.
 */
#pragma once

// Apoio dos testes do log de atividades: banco novo na pasta temporária, os sinais do
// selo contados, e leitura direta de tbLog.

#include "PastaTeste.h"
#include "database/FiltroLog.h"
#include "database/LogAtividade.h"
#include "database/Sqlite.h"
#include "database/TdtmBanco.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QThread>
#include <atomic>
#include <memory>

// One tbLog row as read back by linhas(); dataHora is the column's text as stored, not a parsed
// date.
struct LinhaLog {
    qint64 id = 0;
    int codigo = 0;
    QString dataHora;
    qint64 qtd = 0;
    QString item;
    QString descricao;
};

class LogTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        // A fatal failure here stops the test before its body runs, so no test works on a bank
        // that could not be opened.
        ASSERT_TRUE(gBanco->usavel());
        gIncs = 0;
        gZeros = 0;
        gThreadInc = nullptr;
        // O que o selo do menu recebe: uma a mais por chave gravada, e o zerar.
        gLigacoes << QObject::connect(log(), &LogAtividade::inserido,
                                      [this](const QList<qint64>& ids) {
                                          gIncs += int(ids.size());
                                          // The lambda has no context object, so it runs in
                                          // whichever thread emits inserido; recording that thread
                                          // lets tests check that emission happens on the GUI
                                          // thread.
                                          gThreadInc = QThread::currentThread();
                                      });
        gLigacoes << QObject::connect(log(), &LogAtividade::zerado, [this] { ++gZeros; });
        log()->lerConfig();
        log()->zerar();
        // The zerar just above also emitted zerado; without this reset, every test would start
        // with gZeros at 1.
        gZeros = 0;
    }

    void TearDown() override {
        // The lambdas capture this while the singleton outlives the fixture, so connections left
        // in place would write into a destroyed fixture during later tests.
        for (const QMetaObject::Connection& c : std::as_const(gLigacoes))
            QObject::disconnect(c);
        gLigacoes.clear();
        // The new-item state lives in the singleton, so clearing it here keeps qtdNovos and ehNovo
        // from leaking into the next test.
        log()->zerar();
        gBanco.reset();
        PastaTeste::TearDown();
    }

    static LogAtividade* log() { return LogAtividade::instancia(); }
    Sqlite::Conexao& conexao() { return gBanco->conexao(); }

    // Todas as linhas de tbLog pela ordem das chaves.
    QList<LinhaLog> linhas(const QString& where = {}) {
        QList<LinhaLog> r;
        Sqlite::Comando c = conexao().preparar(
            QStringLiteral(
                "select id_log, codigo_log, data_hora, qtd, item, descricao from tbLog ") +
            where + QStringLiteral(" order by id_log"));
        while (c.next())
            r.append({c.valor(0).toLongLong(), c.valor(1).toInt(), c.valor(2).toString(),
                      c.valor(3).toLongLong(), c.valor(4).toString(), c.valor(5).toString()});
        return r;
    }

    qint64 contar() {
        Sqlite::Comando c = conexao().preparar(QStringLiteral("select count(*) from tbLog"));
        // Returns -1 if the count query yields no row, which no real row count can equal.
        return c.next() ? c.valor(0).toLongLong() : -1;
    }

    // As chaves que o filtro escolhe, na ordem da grade (mais novas primeiro).
    QList<qint64> idsDoFiltro(const FiltroLog& f) {
        QList<qint64> r;
        // The filter adds its own conditions to the base select and orders it with
        // FiltroLog::ordem(). A statement that fails to prepare is reported with the SQLite error
        // and then yields an empty list.
        Sqlite::Comando c =
            f.preparar(conexao(), QStringLiteral("SELECT ID_LOG FROM TBLOG"), FiltroLog::ordem());
        EXPECT_TRUE(c.valido()) << c.erro().toStdString();
        while (c.next())
            r << c.valor(0).toLongLong();
        return r;
    }

    // Um evento com uma data dada; devolve a chave gravada.
    qint64 evento(int codigo, const QDateTime& quando, const QString& item = {},
                  const QString& descricao = {}, int qtd = 1) {
        const int antes = gIncs;
        tbLogInsert(codigo, quando, qtd, item, descricao, false, 0, false);
        // Exactly one increment means the item must produce a single row. The key is then read
        // back as max(id_log), which is only the new row's key when it is the largest in the
        // table.
        EXPECT_EQ(gIncs, antes + 1);
        Sqlite::Comando c = conexao().preparar(QStringLiteral("select max(id_log) from tbLog"));
        return c.next() ? c.valor(0).toLongLong() : -1;
    }

    // Muitas linhas de uma vez, direto no banco (medições e testes de paginação).
    void encher(int qtd, const QDateTime& inicio = QDateTime(QDate(2026, 1, 1), QTime(8, 0))) {
        // All rows go in one transaction, which keeps large counts fast; confirmar at the end
        // commits them.
        Sqlite::Transacao t(conexao());
        ASSERT_TRUE(t.iniciada());
        Sqlite::Comando c = conexao().preparar(QStringLiteral(
            "insert into tbLog (id_log, codigo_log, data_hora, qtd, item, descricao) "
            "values (:id, :codigo, :dh, 1, :item, :descricao)"));
        // Codes repeat every 8 rows: row 3 gets 81, row 9 gets 8 again.
        static const int codigos[] = {8, 8, 8, 81, 4, 41, 32, 11};
        for (int i = 0; i < qtd; ++i) {
            c.reset();
            c.bind(QStringLiteral(":id"), 1000 + i);
            c.bind(QStringLiteral(":codigo"), codigos[i % 8]);
            // Rows are 37 seconds apart. With 100 rows from 08:00, row 99 lands at 08:00 plus 3663
            // s, which is 09:01:03.
            c.bind(QStringLiteral(":dh"), inicio.addSecs(qint64(i) * 37));
            c.bind(QStringLiteral(":item"), QStringLiteral("cliente%1@exemplo.com.br").arg(i));
            c.bind(QStringLiteral(":descricao"),
                   QStringLiteral("Mensagem %1 entregue ao servidor").arg(i));
            // An ASSERT inside this void helper returns only from encher. The calling test goes on
            // unless it checks for fatal failures itself.
            ASSERT_TRUE(c.step()) << c.erro().toStdString();
        }
        ASSERT_TRUE(t.confirmar());
    }

    std::unique_ptr<TdtmBanco> gBanco;
    // Atomic because the inserido slot may run on a worker thread while the test thread reads it.
    std::atomic<int> gIncs{0};
    int gZeros = 0;
    // The thread of the last inserido emission; it stays null if no insert happened.
    std::atomic<QThread*> gThreadInc{nullptr};
    QList<QMetaObject::Connection> gLigacoes;
};
