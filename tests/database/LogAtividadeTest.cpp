/*
 * Tests the writing side of the activity log. They cover TiposLog's fixed table of codes, names
 * and colours, and how tbLogInsert and inserirLote split items into one row per line. They also
 * cover how keys are taken from tbPK, continue across restarts and skip past clashes. In a fresh
 * bank, the first key handed out is 2. Further tests cover config_nolog.txt switching writing off,
 * writes from worker threads being carried out on the GUI thread, and failures (a CHECK rejection,
 * a full disk, a held write lock) leaving no partial rows, no spent keys and no open transaction.
 * Commits are counted through sqlite3_commit_hook to show that a key and its rows share one
 * commit.
 */
#include "LogApoio.h"
#include "TemposCurtos.h"
#include "core/ArquivoTexto.h"
#include "database/TiposLog.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <sqlite3.h>
#include <vector>

namespace {

// Stored as the text "2026-12-15 14:30:05", which the tests compare directly.
const QDateTime kQuando(QDate(2026, 12, 15), QTime(14, 30, 5));

// Os tipos como a tabela do log os descreve: nome e cor em RGB.
struct TipoEsperado {
    int codigo;
    const char* nome;
    const char* rgb;
};
// The size check plus the per-entry loop make this the whole table: any code missing here or in
// TiposLog makes the test fail.
const TipoEsperado kTipos[] = {
    {1, "ENVIO_INICIADO", "#52CB34"},
    {2, "ENVIO_CREDITO_INICIADO", "#CFEBF5"},
    {3, "REMOCAO_REPETIDOS", "#FEF9D3"},
    {4, "PROJETO_SALVO", "#FFD7AE"},
    {5, "ENVIO_WHATSAPP_INICIADO", "#E9DFF9"},
    {6, "BACKUP_EFETUADO", "#F0F0F0"},
    {7, "CONTATO_ADICIONADO", "#F3EDE0"},
    {8, "EMAIL_ENVIADO", "#C5EDCA"},
    {9, "VEXILO_ABRIU", "#D0E8E8"},
    {11, "ENVIO_INTERROMPIDO", "#E1B69B"},
    {12, "ENVIO_CONCLUIDO", "#9CE0A5"},
    {31, "REMOCAO_LISTA_EXCLUSAO", "#FDF3B3"},
    {32, "REMOCAO_VALIDACAO_ONLINE", "#FCEE8B"},
    {33, "REMOCAO_MARCADORES", "#FAE23A"},
    {41, "PROJETO_ABERTO", "#FFBC79"},
    {51, "ENVIO_WHATSAPP_INTERROMPIDO", "#F4C5BD"},
    {52, "ENVIO_WHATSAPP_CONCLUIDO", "#D2BEF3"},
    {53, "ENVIO_WHATSAPP", "#AC87E9"},
    {54, "ENVIO_WHATSAPP_ERRO", "#F4889B"},
    {61, "BACKUP_RESTAURADO", "#E2E2E2"},
    {71, "CONTATO_EXCLUIDO", "#EDD0CD"},
    {72, "CONTATO_IMPORTADO", "#ECE2CE"},
    {73, "CONTATO_EXPORTADO", "#E4D7BA"},
    {81, "EMAIL_ERRO_ENVIO", "#EEDCC4"},
    {91, "VEXILO_FECHOU", "#B3D9D9"},
};

// Pads to six upper-case hex digits, so 255 becomes "#0000FF" and the output lines up with the
// strings in kTipos.
QString rgbTexto(qint64 rgb) {
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TEST(TiposLogTeste, NomesECoresDeTodosOsCodigos) {
    ASSERT_EQ(TiposLog::tabela().size(), qsizetype(std::size(kTipos)));
    for (const TipoEsperado& t : kTipos) {
        SCOPED_TRACE(t.codigo);
        EXPECT_EQ(TiposLog::nome(t.codigo), QLatin1String(t.nome));
        EXPECT_EQ(rgbTexto(TiposLog::corRgb(t.codigo)), QLatin1String(t.rgb));
    }
    // These cover gaps between codes and values outside the table; an unknown code gives an empty
    // name and -1 as its colour.
    for (int desconhecido : {0, 10, 13, 99, -1}) {
        EXPECT_TRUE(TiposLog::nome(desconhecido).isEmpty());
        EXPECT_EQ(TiposLog::corRgb(desconhecido), -1);
    }
    EXPECT_EQ(rgbTexto(TiposLog::kRgbSelecionado), QStringLiteral("#52CB34"));
}

class LogAtividadeTeste : public LogTeste {
protected:
    // tbLog que só aceita códigos negativos: toda linha de código positivo é recusada
    // pelo banco, com qualquer chave.
    void recusarCodigosPositivos() {
        // Drops and recreates tbLog with the columns the tests read, including ip and
        // identificacao, so only the CHECK differs.
        ASSERT_TRUE(conexao().exec(QStringLiteral("drop table tbLog")));
        ASSERT_TRUE(conexao().exec(
            QStringLiteral("create table tbLog (id_log INTEGER PRIMARY KEY, codigo_log INTEGER "
                           "CHECK (codigo_log < 0), data_hora DATETIME, qtd INTEGER, item "
                           "VARCHAR, descricao VARCHAR, ip VARCHAR, identificacao VARCHAR)")));
    }

    // Conta as transações confirmadas na conexão do módulo enquanto existe.
    struct ContarCommits {
        explicit ContarCommits(Sqlite::Conexao& c) : gHandle(c.handle()) {
            // SQLite keeps one commit hook per connection, so this replaces any earlier hook, and
            // the destructor removes it again. The callback returns 0 so that each commit goes
            // through instead of turning into a rollback.
            sqlite3_commit_hook(gHandle, &ContarCommits::contar, this);
        }
        ~ContarCommits() { sqlite3_commit_hook(gHandle, nullptr, nullptr); }
        static int contar(void* eu) {
            ++static_cast<ContarCommits*>(eu)->commits;
            return 0;
        }
        sqlite3* gHandle;
        int commits = 0;
    };
};

TEST_F(LogAtividadeTeste, UmaLinhaPorLinhaDoItem) {
    QSignalSpy inserido(log(), &LogAtividade::inserido);
    // Leading and trailing spaces are trimmed, CRLF and LF both split lines, and the blank piece
    // after the final newline writes no row, so three rows result.
    tbLogInsert(8, kQuando, 3, QStringLiteral("  a@x.com.br \r\nb@y.com\n c@z.com\n"),
                QStringLiteral("250 OK"));

    const QList<LinhaLog> r = linhas();
    ASSERT_EQ(r.size(), 3);
    const QStringList itens = {QStringLiteral("a@x.com.br"), QStringLiteral("b@y.com"),
                               QStringLiteral("c@z.com")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].id, 2 + i); // chaves seguidas, a primeira é 2
        EXPECT_EQ(r[i].codigo, 8);
        EXPECT_EQ(r[i].dataHora, QStringLiteral("2026-12-15 14:30:05"));
        EXPECT_EQ(r[i].qtd, 3);
        EXPECT_EQ(r[i].item, itens[i]);
        EXPECT_EQ(r[i].descricao, QStringLiteral("250 OK"));
    }
    // o selo cresce uma vez por linha gravada
    EXPECT_EQ(gIncs, 3);
    EXPECT_EQ(log()->qtdNovos(), 3);
    // A single inserido signal carries all three keys, while the fixture's counter grows by the
    // size of that list.
    ASSERT_EQ(inserido.size(), 1);
    EXPECT_EQ(inserido.at(0).at(0).value<QList<qint64>>(), (QList<qint64>{2, 3, 4}));

    // ip e identificacao ficam vazios
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("select count(*) from tbLog where ip is null and identificacao is null"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.valor(0).toInt(), 3);
}

TEST_F(LogAtividadeTeste, ItemVazioGravaUmaLinhaVazia) {
    // An empty item still writes one row, with an empty item.
    tbLogInsert(4, kQuando, 120, QString(), QStringLiteral("Projeto salvo: campanha.vxl"));
    const QList<LinhaLog> r = linhas();
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].item.isEmpty());
    EXPECT_EQ(r[0].qtd, 120);
    EXPECT_EQ(gIncs, 1);
}

TEST_F(LogAtividadeTeste, ChavesDoGeradorSeguemEntreExecucoes) {
    evento(8, kQuando, QStringLiteral("a@x.com"));
    evento(8, kQuando, QStringLiteral("b@x.com"));
    EXPECT_EQ(linhas().last().id, 3);
    // outra partida do programa: a contagem continua de onde parou
    gBanco.reset();
    gBanco = std::make_unique<TdtmBanco>();
    gBanco->DataModuleCreate();
    evento(8, kQuando, QStringLiteral("c@x.com"));
    EXPECT_EQ(linhas().last().id, 4);
    // tbPK holds the last key handed out, so after three events it is 4.
    Sqlite::Comando c = conexao().preparar(QStringLiteral("select id_pk from tbPK"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.valor(0).toLongLong(), 4);
}

TEST_F(LogAtividadeTeste, ChaveRepetidaTentaDeNovoComOutra) {
    // tbLog com chaves que o gerador ainda vai entregar (tbPK recriada, por exemplo)
    ASSERT_TRUE(conexao().exec(QStringLiteral(
        "insert into tbLog (id_log, codigo_log, data_hora, item) values "
        "(2, 9, '2026-01-01 10:00:00', 'velho'), (3, 9, '2026-01-01 10:00:01', 'velho'), "
        "(7, 9, '2026-01-01 10:00:02', 'velho')")));
    // With keys 2, 3 and 7 already taken, the new row lands on 8, one past the highest key
    // present, and the next one on 9. Only the resulting keys are checked, not how many attempts
    // were made.
    tbLogInsert(8, kQuando, 1, QStringLiteral("novo@x.com"), QStringLiteral("ok"));
    QList<LinhaLog> r = linhas(QStringLiteral("where item = 'novo@x.com'"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, 8);
    EXPECT_EQ(gIncs, 1);
    tbLogInsert(8, kQuando, 1, QStringLiteral("outro@x.com"), QStringLiteral("ok"));
    r = linhas(QStringLiteral("where item = 'outro@x.com'"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].id, 9);
    // Three pre-existing rows plus the two new ones.
    EXPECT_EQ(contar(), 5);
}

TEST_F(LogAtividadeTeste, FalhaPermanenteDesisteSemTravar) {
    // Uma tabela que recusa toda gravação: cada linha tenta algumas vezes e desiste.
    recusarCodigosPositivos();
    QSignalSpy inserido(log(), &LogAtividade::inserido);
    // Both lines of the item are rejected by the CHECK and each one gives up after its retries, so
    // tbLogInsert returns without writing anything.
    tbLogInsert(8, kQuando, 1, QStringLiteral("a@x.com\nb@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(contar(), 0);
    EXPECT_EQ(gIncs, 0);
    EXPECT_EQ(inserido.size(), 0);
    // nada gravado: a transação é desfeita e nenhuma chave é gasta
    Sqlite::Comando c = conexao().preparar(QStringLiteral("select id_pk from tbPK"));
    // tbPK has no row at all: the keys spent on retries were rolled back together with the failed
    // inserts.
    EXPECT_FALSE(c.next());
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_F(LogAtividadeTeste, LoteComLinhaRecusadaGravaAsOutras) {
    recusarCodigosPositivos();
    // Negative codes pass the CHECK, so only the middle event is refused.
    const QList<qint64> ids = log()->inserirLote({
        {-8, kQuando, 1, QStringLiteral("a@x.com"), QStringLiteral("aceita")},
        {81, kQuando, 1, QStringLiteral("b@x.com"), QStringLiteral("recusada")},
        {-4, kQuando, 1, QStringLiteral("c@x.com"), QStringLiteral("aceita")},
    });
    // a recusada gasta kMaxTentativas chaves (3 a 7) e fica de fora
    EXPECT_EQ(ids, (QList<qint64>{2, 3 + LogAtividade::kMaxTentativas}));
    const QList<LinhaLog> r = linhas();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].item, QStringLiteral("a@x.com"));
    EXPECT_EQ(r[1].item, QStringLiteral("c@x.com"));
    EXPECT_EQ(r[1].id, ids.last());
    Sqlite::Comando c = conexao().preparar(QStringLiteral("select id_pk from tbPK"));
    ASSERT_TRUE(c.next());
    // Keys burned by the refused row stay used: tbPK ends at the last key, not at the number of
    // accepted rows plus one.
    EXPECT_EQ(c.valor(0).toLongLong(), ids.last());
    EXPECT_EQ(gIncs, 2);
}

TEST_F(LogAtividadeTeste, SemBancoNaoGravaNemReclama) {
    gBanco.reset(); // sem módulo: o reserva responde, sem banco
    tbLogInsert(8, kQuando, 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(gIncs, 0);
    // Nothing is shown to the user either; the bank is recreated below because TearDown and the
    // fixture helpers need one.
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    gBanco = std::make_unique<TdtmBanco>();
    gBanco->DataModuleCreate();
}

struct CasoConfig {
    const char* nome;
    const char* conteudo; // nullptr: sem arquivo
    bool grava;
};

// gtest finds this through argument lookup and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const CasoConfig& c, std::ostream* os) {
    *os << c.nome;
}

class LogConfigTeste : public LogTeste, public ::testing::WithParamInterface<CasoConfig> {};

TEST_P(LogConfigTeste, NaoRegistrarLogLidoDoArquivo) {
    const CasoConfig caso = GetParam();
    // The file is written before lerConfig so the test repeats what happens at startup. In every
    // case, only a first line that is "-1" after trimming switches writing off.
    if (caso.conteudo)
        gravar(QStringLiteral("config_nolog.txt"), QByteArray(caso.conteudo));
    // o que a partida faz
    log()->lerConfig();
    tbLogInsert(8, kQuando, 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(contar(), caso.grava ? 1 : 0);
    EXPECT_EQ(log()->naoRegistrar(), !caso.grava);
}

// The name generator reuses nome, so each instance runs as
// Casos/LogConfigTeste.NaoRegistrarLogLidoDoArquivo/marcado and so on.
INSTANTIATE_TEST_SUITE_P(Casos, LogConfigTeste,
                         ::testing::Values(CasoConfig{"marcado", "-1", false},
                                           CasoConfig{"marcadoComEspacosECrLf", "  -1 \r\n", false},
                                           CasoConfig{"primeiraLinhaVale", "-1\n0\n", false},
                                           CasoConfig{"desmarcado", "0", true},
                                           CasoConfig{"vazio", "", true},
                                           CasoConfig{"outroTexto", "true", true},
                                           CasoConfig{"semArquivo", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(LogAtividadeTeste, MarcadoNumaExecucaoAnteriorValeDesdeAPartida) {
    gravar(QStringLiteral("config_nolog.txt"), "-1\r\n");
    // um log recém-criado (como na partida), sem ninguém ter aberto a janela
    LogAtividade novo;
    novo.inserir(8, kQuando, 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(contar(), 0);
    EXPECT_TRUE(novo.naoRegistrar());
}

TEST_F(LogAtividadeTeste, CaixaGravaOArquivoEValeNoProximoEvento) {
    // setNaoRegistrar writes "-1" or "0" to the file and takes effect on the very next insert,
    // without a reload.
    ASSERT_TRUE(log()->setNaoRegistrar(true));
    EXPECT_EQ(ler(QStringLiteral("config_nolog.txt")).trimmed(), QByteArray("-1"));
    tbLogInsert(8, kQuando, 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(contar(), 0);
    ASSERT_TRUE(log()->setNaoRegistrar(false));
    EXPECT_EQ(ler(QStringLiteral("config_nolog.txt")).trimmed(), QByteArray("0"));
    tbLogInsert(8, kQuando, 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(contar(), 1);
}

TEST_F(LogAtividadeTeste, ZerarEsqueceOsNovosEAvisaOSelo) {
    evento(8, kQuando, QStringLiteral("a@x.com"));
    const qint64 id = linhas().first().id;
    EXPECT_TRUE(log()->ehNovo(id));
    QSignalSpy zerado(log(), &LogAtividade::zerado);
    // zerado is emitted once, and both the fixture's slot and the spy count it.
    log()->zerar();
    EXPECT_FALSE(log()->ehNovo(id));
    EXPECT_EQ(log()->qtdNovos(), 0);
    EXPECT_EQ(gZeros, 1);
    EXPECT_EQ(zerado.size(), 1);
}

TEST_F(LogAtividadeTeste, DeOutraLinhaEsperaAGravacaoNaLinhaDaInterface) {
    std::atomic<int> incsNoRetorno{-1};
    // The worker blocks inside tbLogInsert until the write runs on the GUI thread. qWaitFor below
    // keeps this thread's event loop turning; a plain linha->wait() would keep the write from ever
    // running.
    QThread* linha = QThread::create([&] {
        tbLogInsert(81, kQuando, 2, QStringLiteral("a@x.com\nb@x.com"),
                    QStringLiteral("550 recusado"));
        // quando tbLogInsert volta, as duas linhas já estão gravadas
        incsNoRetorno = gIncs.load();
    });
    linha->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return linha->isFinished(); }, 10000));
    delete linha;
    EXPECT_EQ(incsNoRetorno.load(), 2);
    // inserido was emitted on the GUI thread, not on the worker that called tbLogInsert.
    EXPECT_EQ(gThreadInc.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(contar(), 2);
}

TEST_F(LogAtividadeTeste, VariasLinhasDeEnvioAoMesmoTempo) {
    // Six threads with fifteen events each give 90 rows, keys 2 to 91, and gIncs of 90.
    constexpr int kLinhas = 6;
    constexpr int kEventos = 15;
    std::vector<QThread*> linhas;
    for (int t = 0; t < kLinhas; ++t)
        linhas.push_back(QThread::create([t] {
            for (int i = 0; i < kEventos; ++i)
                tbLogInsert(8, kQuando.addSecs(i), 1, QStringLiteral("l%1e%2@x.com").arg(t).arg(i),
                            QStringLiteral("ok"));
        }));
    for (QThread* t : linhas)
        t->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QThread* t : linhas)
                if (!t->isFinished())
                    return false;
            return true;
        },
        20000));
    for (QThread* t : linhas)
        delete t;
    const QList<LinhaLog> r = LogTeste::linhas();
    ASSERT_EQ(r.size(), kLinhas * kEventos);
    for (int i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].id, 2 + i); // nenhuma chave repetida nem pulada
    EXPECT_EQ(gIncs, kLinhas * kEventos);
}

TEST_F(LogAtividadeTeste, EventoComChaveELinhaNumCommitSo) {
    ContarCommits contagem(conexao());
    tbLogInsert(8, kQuando, 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    // One commit covers both the tbPK update and the row.
    EXPECT_EQ(contagem.commits, 1);
    EXPECT_EQ(contar(), 1);
    // a chave foi mesmo para tbPK, na mesma transação
    Sqlite::Comando c = conexao().preparar(QStringLiteral("select id_pk from tbPK"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.valor(0).toLongLong(), 2);
}

TEST_F(LogAtividadeTeste, LoteNumaTransacaoSo) {
    evento(9, kQuando.addSecs(-60), QStringLiteral("antes@x.com")); // chave 2
    QSignalSpy inserido(log(), &LogAtividade::inserido);
    ContarCommits contagem(conexao());
    const QList<EventoLog> eventos = {
        {8, kQuando, 2, QStringLiteral("a@x.com\r\nb@x.com"), QStringLiteral("250 OK")},
        {81, kQuando, 1, QStringLiteral(" c@x.com "), QStringLiteral("550 recusado")},
        {4, QDateTime(), 120, QString(), QStringLiteral("Projeto salvo")},
    };
    const QList<qint64> ids = log()->inserirLote(eventos);
    EXPECT_EQ(ids, (QList<qint64>{3, 4, 5, 6}));
    EXPECT_EQ(contagem.commits, 1);
    ASSERT_EQ(inserido.size(), 1);
    EXPECT_EQ(inserido.first().first().value<QList<qint64>>(), ids);
    EXPECT_EQ(gIncs, 1 + 4);
    for (qint64 id : ids)
        EXPECT_TRUE(log()->ehNovo(id)) << id;

    const QList<LinhaLog> r = linhas(QStringLiteral("where id_log > 2"));
    ASSERT_EQ(r.size(), 4);
    const struct {
        int codigo;
        qint64 qtd;
        const char* item;
        const char* descricao;
    } esperado[] = {{8, 2, "a@x.com", "250 OK"},
                    {8, 2, "b@x.com", "250 OK"},
                    {81, 1, "c@x.com", "550 recusado"},
                    {4, 120, "", "Projeto salvo"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].id, ids[i]);
        EXPECT_EQ(r[i].codigo, esperado[i].codigo);
        EXPECT_EQ(r[i].qtd, esperado[i].qtd);
        EXPECT_EQ(r[i].item, QString::fromUtf8(esperado[i].item));
        EXPECT_EQ(r[i].descricao, QString::fromUtf8(esperado[i].descricao));
    }
    EXPECT_EQ(r[0].dataHora, QStringLiteral("2026-12-15 14:30:05"));
    // sem data: a hora da gravação
    EXPECT_TRUE(
        QDateTime::fromString(r[3].dataHora, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << r[3].dataHora.toStdString();

    // a próxima gravação segue de onde o lote parou
    EXPECT_EQ(evento(8, kQuando, QStringLiteral("depois@x.com")), 7);
    // An empty batch returns an empty list.
    EXPECT_TRUE(log()->inserirLote({}).isEmpty());
}

TEST_F(LogAtividadeTeste, LoteComNaoRegistrarLogNaoGravaNada) {
    // With the switch on, the batch returns an empty list, writes no rows and emits nothing.
    ASSERT_TRUE(log()->setNaoRegistrar(true));
    QSignalSpy inserido(log(), &LogAtividade::inserido);
    EXPECT_TRUE(log()
                    ->inserirLote({{8, kQuando, 1, QStringLiteral("a@x.com"), {}},
                                   {8, kQuando, 1, QStringLiteral("b@x.com"), {}}})
                    .isEmpty());
    EXPECT_EQ(contar(), 0);
    EXPECT_EQ(inserido.size(), 0);
    EXPECT_EQ(gIncs, 0);
}

// Falhas do banco no meio de um lote: lista vazia, nada gravado pela metade, nada
// lançado, e o banco continua servindo depois.
TEST_F(LogAtividadeTeste, LoteQueFalhaDevolveVazioSemGravarNada) {
    // Descriptions of 20000 characters make each row large, so inserting them needs the file to
    // grow.
    const QList<EventoLog> lote = {
        {8, kQuando, 1, QStringLiteral("a@x.com"), QString(20000, QLatin1Char('x'))},
        {8, kQuando, 1, QStringLiteral("b@x.com"), QString(20000, QLatin1Char('y'))},
    };
    // disco cheio: o banco não pode crescer nem uma página
    {
        Sqlite::Comando paginas = conexao().preparar(QStringLiteral("PRAGMA page_count"));
        ASSERT_TRUE(paginas.next());
        // Capping max_page_count at the current page count makes any growth fail with a full-disk
        // error.
        ASSERT_TRUE(conexao().exec(
            QStringLiteral("PRAGMA max_page_count = %1").arg(paginas.valor(0).toLongLong())));
        EXPECT_TRUE(log()->inserirLote(lote).isEmpty());
        EXPECT_EQ(contar(), 0);
        EXPECT_FALSE(conexao().emTransacao());
        // Lifts the cap again so the steps below can write.
        ASSERT_TRUE(conexao().exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    }
    // outro programa segura a escrita (a espera por trava é encurtada)
    {
        EsperaTravaCurta curta(100);
        Sqlite::Conexao outro;
        ASSERT_TRUE(outro.abrir(caminho(QStringLiteral("bd.sdb"))));
        // BEGIN IMMEDIATE on a second connection takes the write lock and holds it. The module can
        // still read, but its write gives up after the shortened wait.
        ASSERT_TRUE(outro.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // a conexão do módulo foi aberta antes: a espera dela é a do programa, então
        // o módulo reabre com a curta
        gBanco.reset();
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        ASSERT_TRUE(gBanco->usavel()); // ler, dá para ler
        EXPECT_TRUE(log()->inserirLote(lote).isEmpty());
        ASSERT_TRUE(outro.exec(QStringLiteral("ROLLBACK")));
    }
    EXPECT_EQ(contar(), 0);
    EXPECT_EQ(gIncs, 0);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    // e depois da falha tudo volta a funcionar, com as chaves desde o começo
    EXPECT_EQ(log()->inserirLote(lote), (QList<qint64>{2, 3}));
    EXPECT_EQ(contar(), 2);
}

TEST_F(LogAtividadeTeste, LoteDeOutraLinhaEsperaAGravacao) {
    QList<qint64> ids;
    QThread* linha = QThread::create([&] {
        // ids is written on the worker and read here only after isFinished, so the two threads
        // never touch it at the same time.
        ids = log()->inserirLote({{8, kQuando, 1, QStringLiteral("a@x.com"), {}},
                                  {81, kQuando, 1, QStringLiteral("b@x.com"), {}}});
    });
    linha->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return linha->isFinished(); }, 10000));
    delete linha;
    EXPECT_EQ(ids, (QList<qint64>{2, 3}));
    EXPECT_EQ(gThreadInc.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(contar(), 2);
}
