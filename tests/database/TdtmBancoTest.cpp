/*
 * Tests TdtmBanco, the module that opens bd.sdb in the test folder, creates or widens its five
 * tables, hands out log keys and inserts rows only under table and column names the database
 * knows. Each run of the program is simulated by iniciar(), which builds the module and calls
 * DataModuleCreate, and ends when the returned pointer is reset or leaves scope. Results are
 * checked through the module's own connection or through a separate Sqlite::Conexao on the same
 * file. A bad file is expected to be moved to a bdold name with one warning, read back from
 * gNotif. gEspera shortens lock waits so lock tests finish quickly.
 */
#include "database/TdtmBanco.h"

#include "PastaTeste.h"
#include "TemposCurtos.h"
#include "core/Pasta.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Forty copies of a text line, so the file is long and has no SQLite header; the tests compare the
// moved file's bytes with it to show the file was renamed, not rewritten.
const QByteArray kLixo = QByteArray("isto não é um banco de dados\n").repeated(40);

// Como a versão anterior criava tbTags, antes das cinco colunas novas.
const char* const kTbTagsAntiga =
    "CREATE TABLE tbTags (id_tag INTEGER,  id_user INTEGER,  ip VARCHAR,  url_origem VARCHAR,  "
    "url_acesso VARCHAR,  data_hora DATETIME,  data DATE,  email VARCHAR,  phone VARCHAR,  "
    "idparam VARCHAR,  name VARCHAR,  cidade VARCHAR,  uf VARCHAR,  pais VARCHAR,  "
    "hora INTEGER,  minuto INTEGER,  segundo INTEGER,  PRIMARY KEY (id_tag) )";

// Expected tbTags columns as "name TYPE" in cid order: the 17 of kTbTagsAntiga followed by
// navegador, dispositivo, so, user_agent and oculto, 22 in all, so a comparison also checks that
// new columns were appended at the end.
const QStringList kColunasTbTags = {
    "id_tag INTEGER",     "id_user INTEGER",    "ip VARCHAR",          "url_origem VARCHAR",
    "url_acesso VARCHAR", "data_hora DATETIME", "data DATE",           "email VARCHAR",
    "phone VARCHAR",      "idparam VARCHAR",    "name VARCHAR",        "cidade VARCHAR",
    "uf VARCHAR",         "pais VARCHAR",       "hora INTEGER",        "minuto INTEGER",
    "segundo INTEGER",    "navegador VARCHAR",  "dispositivo VARCHAR", "so VARCHAR",
    "user_agent VARCHAR", "oculto INTEGER"};

using Pares = QList<QPair<QString, QString>>;

// Uses caminho, gravar, ler, gDir and gNotif without declaring them; every path below resolves
// inside the test folder they provide.
class TdtmBancoTeste : public PastaTeste {
protected:
    // While the returned module lives, TdtmBanco::instancia() points to it; destroying it stands
    // for closing the program, which the restart tests rely on.
    std::unique_ptr<TdtmBanco> iniciar() {
        auto banco = std::make_unique<TdtmBanco>();
        banco->DataModuleCreate();
        return banco;
    }

    // Conexão independente do módulo, para ver o que ficou gravado no arquivo.
    Sqlite::Conexao abrirDireto() {
        // EXPECT rather than ASSERT because a fatal assertion cannot return a value; a failed open
        // is recorded and the unopened connection is still returned.
        Sqlite::Conexao c;
        EXPECT_TRUE(c.abrir(caminho(QStringLiteral("bd.sdb"))));
        return c;
    }

    static QStringList colunasComTipo(Sqlite::Conexao& c, const QString& tabela) {
        Sqlite::Comando q =
            c.preparar(QStringLiteral("select name, type from pragma_table_info(:t) order by cid"));
        q.bind(QStringLiteral(":t"), tabela);
        QStringList r;
        while (q.next())
            r << q.valor(0).toString() + QLatin1Char(' ') + q.valor(1).toString();
        return r;
    }

    static QVariant umValor(Sqlite::Conexao& c, const QString& sql, const QVariant& id = {}) {
        Sqlite::Comando q = c.preparar(sql);
        if (id.isValid())
            q.bind(QStringLiteral(":id"), id);
        return q.next() ? q.valor(0) : QVariant();
    }

    // The text is appended after "from", so callers may pass a where clause with the table name;
    // -1 when no row comes back keeps a failed query apart from an empty table.
    static qint64 contar(Sqlite::Conexao& c, const QString& tabela) {
        Sqlite::Comando q = c.preparar(QStringLiteral("select count(*) from ") + tabela);
        return q.next() ? q.valor(0).toLongLong() : -1;
    }

    // Files only, sorted by name; the pattern also catches companions such as bdold.sdb-journal
    // and the timestamped names.
    QStringList arquivosBdold() const {
        return QDir(gDir.path()).entryList({QStringLiteral("bdold*")}, QDir::Files, QDir::Name);
    }

    // O módulo sem banco responde a tudo com falha, sem derrubar nada.
    static void esperarSemBanco(TdtmBanco& banco) {
        // The values a module without a database must give: -1 from getNewPK and contarLog, false
        // from both insert forms, and commands that are invalid and yield no row.
        EXPECT_FALSE(banco.usavel());
        EXPECT_EQ(banco.getNewPK(), -1);
        EXPECT_FALSE(banco.InserirTbRegistro(QStringLiteral("tbLog"),
                                             Pares{{QStringLiteral("qtd"), QStringLiteral("1")}}));
        EXPECT_FALSE(
            banco.InserirTbRegistro(QStringLiteral("tbLog"), QStringList{QStringLiteral("qtd=1")}));
        EXPECT_EQ(banco.contarLog(), -1);
        Sqlite::Comando log = banco.consultaLog();
        EXPECT_FALSE(log.valido());
        EXPECT_FALSE(log.next());
        EXPECT_FALSE(banco.consultaTags().next());
        EXPECT_FALSE(banco.consultaBlackList().next());
        EXPECT_FALSE(banco.consultaBlackListDet(1).next());
        EXPECT_FALSE(banco.consultaPK().next());
    }

    // Os avisos do módulo saem pelo laço de eventos: ele roda antes da conferência.
    void esperarNadaMostrado() const {
        // Without processing events first, a warning still waiting in the queue would not be in
        // gNotif yet and the empty checks would pass anyway.
        QCoreApplication::processEvents();
        EXPECT_TRUE(gNotif.mensagens.isEmpty());
        EXPECT_TRUE(gNotif.fades.isEmpty());
        EXPECT_TRUE(gNotif.tarjas.isEmpty());
    }

    // O banco novo que substituiu um ruim: as cinco tabelas, gravando.
    static void esperarBancoNovoEmUso(TdtmBanco& banco) {
        // A fresh tbPK hands out 2 first; the insert into tbblacklist shows the new file accepts
        // writes, and a later run can see that row and the used key.
        ASSERT_TRUE(banco.usavel());
        for (const char* t : {"tbLog", "tbTags", "tbblacklist", "tbblacklist_det", "tbPK"})
            EXPECT_TRUE(banco.conexao().tabelaExiste(QString::fromLatin1(t))) << t;
        EXPECT_EQ(banco.getNewPK(), 2);
        EXPECT_TRUE(banco.InserirTbRegistro(QStringLiteral("tbblacklist"),
                                            Pares{{"nome", "erros de envio"}}));
        EXPECT_EQ(contar(banco.conexao(), QStringLiteral("tbblacklist")), 1);
        EXPECT_EQ(modoDiario(banco.conexao()), QStringLiteral("wal"));
    }

    // Espera o aviso do banco substituído e devolve o caminho que ele dá para o antigo
    // (o texto entre aspas). Um aviso só.
    QString esperarAviso() {
        // The warning goes through the event loop, so this waits up to 5 s for it, then processes
        // once more so a second warning would also show up and fail the count of one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !gNotif.mensagens.isEmpty(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(gNotif.mensagens.size(), 1);
        // Stops before first(), which is not allowed on an empty list.
        if (gNotif.mensagens.isEmpty())
            return {};
        const NotificadorRoteiro::Mensagem& m = gNotif.mensagens.first();
        EXPECT_EQ(m.tipo, int(msgTipoAviso));
        const QRegularExpressionMatch achou =
            QRegularExpression(QStringLiteral("\"([^\"]+)\"")).match(m.texto);
        EXPECT_TRUE(achou.hasMatch()) << m.texto.toStdString();
        return QDir::fromNativeSeparators(achou.captured(1));
    }

    static QByteArray lerCaminho(const QString& arquivo) {
        QFile f(arquivo);
        // A marker instead of an empty array, so a missing file shows up plainly in a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(não abriu)");
    }

    static QString modoDiario(Sqlite::Conexao& c) {
        return umValor(c, QStringLiteral("PRAGMA journal_mode")).toString();
    }

    // Uma trava de outro programa é esperada só um instante, não os 5 s do programa.
    EsperaTravaCurta gEspera{150};
};

// A first run with no file must create bd.sdb with exactly the five tables and their columns, and
// post no warning.
TEST_F(TdtmBancoTeste, partidaNovaCriaAsCincoTabelas) {
    ASSERT_FALSE(QFileInfo::exists(caminho(QStringLiteral("bd.sdb"))));
    {
        auto banco = iniciar();
        EXPECT_TRUE(banco->usavel());
        // The module registers itself as the instance while alive.
        EXPECT_EQ(TdtmBanco::instancia(), banco.get());
    }
    // Checked after the block so the file is known to remain once the module is closed.
    ASSERT_TRUE(QFileInfo(caminho(QStringLiteral("bd.sdb"))).isFile());

    Sqlite::Conexao c = abrirDireto();
    // SQLite's default binary ordering puts upper case before lower case, so tbLog, tbPK and
    // tbTags come before tbblacklist.
    Sqlite::Comando tabelas = c.preparar(
        QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
    QStringList nomes;
    while (tabelas.next())
        nomes << tabelas.valor(0).toString();
    EXPECT_EQ(nomes, QStringList({"tbLog", "tbPK", "tbTags", "tbblacklist", "tbblacklist_det"}));

    const struct {
        const char* tabela;
        QStringList colunas;
    } casos[] = {
        {"tbLog",
         {"id_log INTEGER", "codigo_log INTEGER", "data_hora DATETIME", "qtd INTEGER",
          "item VARCHAR", "descricao VARCHAR", "ip VARCHAR", "identificacao VARCHAR"}},
        {"tbTags", kColunasTbTags},
        {"tbblacklist", {"id_blacklist INTEGER", "nome VARCHAR", "descricao VARCHAR"}},
        {"tbblacklist_det",
         {"id_blacklist_det INTEGER", "id_blacklist INTEGER", "email VARCHAR", "data DATE",
          "origem VARCHAR", "obs VARCHAR"}},
        {"tbPK", {"id_pk INTEGER"}},
    };
    // SCOPED_TRACE names the table in any failure from the loop.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tabela);
        EXPECT_EQ(colunasComTipo(c, QString::fromLatin1(caso.tabela)), caso.colunas);
    }
    EXPECT_EQ(colunasComTipo(c, QStringLiteral("tbTags")).size(), 22);
    EXPECT_EQ(colunasComTipo(c, QStringLiteral("tbblacklist_det")).size(), 6);
    esperarNadaMostrado();
}

// Without a module the instance is a fallback object that has no database; a live module replaces
// it and, once destroyed, the same fallback pointer comes back.
TEST_F(TdtmBancoTeste, instanciaSemModuloNaoTemBanco) {
    TdtmBanco* reserva = TdtmBanco::instancia();
    ASSERT_NE(reserva, nullptr);
    esperarSemBanco(*reserva);
    {
        auto banco = iniciar();
        EXPECT_EQ(TdtmBanco::instancia(), banco.get());
    }
    EXPECT_EQ(TdtmBanco::instancia(), reserva);
}

// A tbTags made with the older definition and three rows must gain the five new columns at the
// end, keep its rows, and be left alone on later runs.
TEST_F(TdtmBancoTeste, tbTagsAntigaGanhaAsColunasEGuardaAsLinhas) {
    {
        Sqlite::Conexao c = abrirDireto();
        ASSERT_TRUE(c.exec(QString::fromLatin1(kTbTagsAntiga)));
        Sqlite::Comando ins = c.preparar(QStringLiteral(
            "insert into tbTags (id_tag, email, data_hora) values (:id, :email, :dh)"));
        for (int id : {101, 102, 103}) {
            ins.reset();
            ins.bind(QStringLiteral(":id"), id);
            ins.bind(QStringLiteral(":email"), QStringLiteral("c%1@exemplo.com.br").arg(id));
            // The date is built from the id: 101 gives 2023-05-01, 103 gives 2023-05-03.
            ins.bind(QStringLiteral(":dh"), QStringLiteral("2023-05-0%1 10:00:00").arg(id - 100));
            ASSERT_TRUE(ins.step()) << ins.erro().toStdString();
        }
    }

    auto banco = iniciar();
    ASSERT_TRUE(banco->usavel());
    Sqlite::Conexao& c = banco->conexao();
    EXPECT_EQ(colunasComTipo(c, QStringLiteral("tbTags")), kColunasTbTags);
    EXPECT_EQ(contar(c, QStringLiteral("tbTags")), 3);
    EXPECT_EQ(umValor(c, QStringLiteral("select email from tbTags where id_tag = :id"), 102),
              QVariant(QStringLiteral("c102@exemplo.com.br")));
    // Added columns have no default, so the old rows read NULL in oculto.
    EXPECT_EQ(contar(c, QStringLiteral("tbTags where oculto is null")), 3);
    // Linhas antigas têm oculto vazio: a consulta das estatísticas não as mostra.
    Sqlite::Comando tags = banco->consultaTags();
    // The query is valid; it just returns no row while every oculto is NULL.
    ASSERT_TRUE(tags.valido());
    EXPECT_FALSE(tags.next());

    // Com oculto gravado (como texto, o que a coluna INTEGER converte) só o 1 some.
    ASSERT_TRUE(banco->InserirTbRegistro(
        QStringLiteral("tbTags"),
        Pares{{"id_tag", "201"}, {"oculto", "0"}, {"data_hora", "2024-01-01"}}));
    // Row 201 has oculto 0 and row 202 has oculto 1; only 201 is returned, and the INTEGER column
    // turns the text "201" into the integer 201.
    ASSERT_TRUE(banco->InserirTbRegistro(
        QStringLiteral("tbTags"),
        Pares{{"id_tag", "202"}, {"oculto", "1"}, {"data_hora", "2024-01-02"}}));
    tags = banco->consultaTags();
    ASSERT_TRUE(tags.next());
    EXPECT_EQ(tags.valor(QStringLiteral("id_tag")), QVariant(qint64(201)));
    EXPECT_FALSE(tags.next());

    // Uma nova partida não muda nada.
    banco.reset();
    // 3 old rows plus 201 and 202 give 5, and the column list is unchanged.
    banco = iniciar();
    ASSERT_TRUE(banco->usavel());
    EXPECT_EQ(colunasComTipo(banco->conexao(), QStringLiteral("tbTags")), kColunasTbTags);
    EXPECT_EQ(contar(banco->conexao(), QStringLiteral("tbTags")), 5);
}

// Each case starts from no file and a differently shaped tbPK. A missing table, no row, NULL or 0
// all lead to 2 as the first key; a stored 41 leads to 42. Keys keep counting across runs and tbPK
// keeps one row with the last key handed out.
TEST_F(TdtmBancoTeste, chavesDoLogComecamEmDoisESeguemEntrePartidas) {
    const struct {
        const char* descricao;
        const char* preparo; // nullptr: sem tbPK
        qint64 primeira;
    } casos[] = {
        {"sem tbPK", nullptr, 2},
        {"tbPK vazia", "CREATE TABLE tbPK (id_pk INTEGER)", 2},
        {"linha com NULL", "CREATE TABLE tbPK (id_pk INTEGER); INSERT INTO tbPK VALUES (NULL)", 2},
        {"linha com zero", "CREATE TABLE tbPK (id_pk INTEGER); INSERT INTO tbPK VALUES (0)", 2},
        {"linha com 41", "CREATE TABLE tbPK (id_pk INTEGER); INSERT INTO tbPK VALUES (41)", 42},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // The result is ignored: on the first case there may be no file yet.
        QFile::remove(caminho(QStringLiteral("bd.sdb")));
        if (caso.preparo) {
            Sqlite::Conexao c = abrirDireto();
            // Some preparations hold two statements separated by a semicolon; exec must run both.
            ASSERT_TRUE(c.exec(QString::fromLatin1(caso.preparo)));
        }
        {
            auto banco = iniciar();
            ASSERT_TRUE(banco->usavel());
            EXPECT_EQ(banco->getNewPK(), caso.primeira);
            EXPECT_EQ(banco->getNewPK(), caso.primeira + 1);
        }
        auto banco = iniciar();
        // Third key overall, after a restart: for the 41 case the keys go 42, 43 and then 44.
        EXPECT_EQ(banco->getNewPK(), caso.primeira + 2);
        // Uma linha só, com a última chave entregue.
        EXPECT_EQ(contar(banco->conexao(), QStringLiteral("tbPK")), 1);
        Sqlite::Comando pk = banco->consultaPK();
        ASSERT_TRUE(pk.next());
        EXPECT_EQ(pk.valor(QStringLiteral("id_pk")), QVariant(caso.primeira + 2));
    }
}

// A file that is not a database is moved to bdold.sdb in the same folder and a new database serves
// in the same run. A single warning names the old file, whose bytes are unchanged; the next run
// uses the new file with no warning.
TEST_F(TdtmBancoTeste, arquivoQueNaoEhBancoVaiParaOLadoEUmNovoServeJa) {
    gravar(QStringLiteral("bd.sdb"), kLixo);
    {
        auto banco = iniciar();
        // na mesma partida: banco novo com as tabelas, e gravando
        esperarBancoNovoEmUso(*banco);
        // um aviso só, quando o programa passa a atender eventos, com o nome do antigo
        const QString guardado = esperarAviso();
        EXPECT_EQ(QFileInfo(guardado).fileName(), QStringLiteral("bdold.sdb"));
        // Both sides are the absolute folder path, so the old file stays in the test folder.
        EXPECT_EQ(QFileInfo(guardado).absolutePath(), QFileInfo(gDir.path()).absoluteFilePath());
        EXPECT_EQ(lerCaminho(guardado), kLixo);
    }
    EXPECT_EQ(arquivosBdold(), QStringList{QStringLiteral("bdold.sdb")});

    // a partida seguinte usa o banco novo, com o que foi gravado, sem aviso
    gNotif.mensagens.clear();
    auto banco = iniciar();
    EXPECT_TRUE(banco->usavel());
    // The first run used key 2 and inserted one tbblacklist row in esperarBancoNovoEmUso, so
    // finding 3 and one row shows the new file was kept.
    EXPECT_EQ(banco->getNewPK(), 3);
    EXPECT_EQ(contar(banco->conexao(), QStringLiteral("tbblacklist")), 1);
    esperarNadaMostrado();
    EXPECT_EQ(ler(QStringLiteral("bdold.sdb")), kLixo);
}

// The -wal and -shm files beside a bad bd.sdb must move together with it to the same new name. An
// existing bdold.sdb-journal makes bdold.sdb unusable, so a different name must be chosen and the
// journal left untouched.
TEST_F(TdtmBancoTeste, diarioDoBancoRuimVaiJunto) {
    // Outro programa com o arquivo ruim aberto: o diário dele fica no disco (sozinho o
    // SQLite o apagaria ao fechar). Ele faz parte do banco guardado e vai junto.
    gravar(QStringLiteral("bd.sdb"), kLixo);
    gravar(QStringLiteral("bd.sdb-wal"), "wal velho");
    // Kept open to the end of the test so its companion files stay on disk.
    Sqlite::Conexao outro = abrirDireto();
    // The query fails on the garbage; the next assertion shows the attempt still left bd.sdb-shm
    // beside it.
    EXPECT_FALSE(outro.exec(QStringLiteral("select count(*) from sqlite_master")));
    ASSERT_TRUE(QFileInfo::exists(caminho(QStringLiteral("bd.sdb-shm"))));
    // bdold.sdb está livre, mas um companheiro dele não: o nome não serve
    gravar(QStringLiteral("bdold.sdb-journal"), "de outra falha");

    auto banco = iniciar();
    esperarBancoNovoEmUso(*banco);
    const QString guardado = esperarAviso();
    EXPECT_NE(QFileInfo(guardado).fileName(), QStringLiteral("bdold.sdb"));
    EXPECT_EQ(lerCaminho(guardado), kLixo);
    // The companion keeps its suffix after the new name and its bytes, as for the main file.
    EXPECT_EQ(lerCaminho(guardado + QStringLiteral("-wal")), QByteArray("wal velho"));
    EXPECT_TRUE(QFileInfo::exists(guardado + QStringLiteral("-shm")));
    // o diário ao lado do bd.sdb agora é o do banco novo
    EXPECT_NE(ler(QStringLiteral("bd.sdb-wal")), QByteArray("wal velho"));
    EXPECT_EQ(ler(QStringLiteral("bdold.sdb-journal")), QByteArray("de outra falha"));
    EXPECT_FALSE(QFileInfo::exists(caminho(QStringLiteral("bdold.sdb"))));
}

// With bdold.sdb taken, a bad file gets a name of the form bdold-yyyyMMdd-HHmmss.sdb, possibly
// with a -N suffix. Two bad files in a row must each get a distinct new name, and no file already
// there may be overwritten.
TEST_F(TdtmBancoTeste, comBdoldExistenteOArquivoRuimGanhaNomeProprio) {
    gravar(QStringLiteral("bdold.sdb"), "falha de antes");
    // Ocupa os nomes deste segundo e dos próximos: o módulo tem de achar outro livre
    // sem sobrescrever nenhum.
    const QDateTime agora = QDateTime::currentDateTime();
    QSet<QString> ocupados;
    // Taking the names for this second and the next two means the plain timestamped name is
    // occupied for any second the module reads during that span.
    for (int s = 0; s < 3; ++s) {
        const QString nome = QStringLiteral("bdold-%1.sdb")
                                 .arg(agora.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")));
        gravar(nome, "ocupado");
        ocupados << nome;
    }

    // Different contents for the two runs, so each moved file can be matched to its run.
    const QByteArray ruins[] = {kLixo + "1", kLixo + "2"};
    // Starts with the files that already existed; each iteration adds the name it found, so the
    // next one sees exactly one new file.
    QSet<QString> conhecidos = QSet<QString>(ocupados.begin(), ocupados.end()) << "bdold.sdb";
    const QRegularExpression formato(QStringLiteral("^bdold-\\d{8}-\\d{6}(-\\d+)?\\.sdb$"));
    for (const QByteArray& ruim : ruins) {
        gNotif.mensagens.clear();
        gravar(QStringLiteral("bd.sdb"), ruim);
        QString guardado;
        {
            auto banco = iniciar();
            esperarBancoNovoEmUso(*banco);
            guardado = esperarAviso();
        }
        QStringList novos;
        for (const QString& nome : arquivosBdold())
            if (!conhecidos.contains(nome))
                novos << nome;
        // Exactly one new bdold file per bad start; the joined list shows any extra ones.
        ASSERT_EQ(novos.size(), 1) << novos.join(' ').toStdString();
        EXPECT_TRUE(formato.match(novos.first()).hasMatch()) << novos.first().toStdString();
        EXPECT_EQ(QFileInfo(guardado).fileName(), novos.first());
        EXPECT_EQ(ler(novos.first()), ruim);
        conhecidos << novos.first();
    }
    EXPECT_EQ(ler(QStringLiteral("bdold.sdb")), QByteArray("falha de antes"));
    for (const QString& nome : ocupados)
        EXPECT_EQ(ler(nome), QByteArray("ocupado")) << nome.toStdString();
}

// When bd.sdb cannot be opened, because the program folder is missing or bd.sdb is a folder, the
// module runs without a database, creates nothing, renames nothing and shows no warning.
TEST_F(TdtmBancoTeste, semConseguirAbrirSegueSemBancoENaoMexeEmNada) {
    struct Caso {
        const char* descricao;
        bool bdEhPasta; // senão: a pasta do programa não existe
    };
    for (const Caso& caso :
         {Caso{"pasta do programa inexistente", false}, Caso{"bd.sdb é uma pasta", true}}) {
        SCOPED_TRACE(caso.descricao);
        const QString pasta = gDir.path() + (caso.bdEhPasta ? "/com-pasta" : "/nao/existe");
        if (caso.bdEhPasta) {
            ASSERT_TRUE(QDir().mkpath(pasta + "/bd.sdb"));
        }
        // Points the program folder at this case's path before the module starts.
        Pasta::definir(pasta);
        {
            auto banco = iniciar();
            esperarSemBanco(*banco);
        }
        EXPECT_EQ(QFileInfo(pasta + "/bd.sdb").isDir(), caso.bdEhPasta);
        // The missing folder must still be missing: the module does not create it.
        EXPECT_EQ(QFileInfo::exists(pasta), caso.bdEhPasta);
        if (caso.bdEhPasta) {
            // A folder named bd.sdb is not treated as a bad file and is not moved aside.
            EXPECT_TRUE(QDir(pasta).entryList({"bdold*"}, QDir::AllEntries).isEmpty());
        }
    }
    esperarNadaMostrado();
}

// Outro programa gravando no banco não é defeito do arquivo: ele nunca sai do lugar.
TEST_F(TdtmBancoTeste, bancoTravadoPorOutroProgramaFicaNoLugar) {
    // Banco deste programa (WAL): quem grava não impede a leitura; o módulo abre, e
    // uma gravação espera a trava e desiste sem lançar nada.
    {
        // Creates a fresh WAL database and closes it. In WAL mode another connection's exclusive
        // transaction still allows reading, so the module opens; getNewPK must write, waits the
        // short lock time set by gEspera and returns -1. After the rollback the key is 2, so the
        // failed attempt used nothing.
        iniciar().reset();
        Sqlite::Conexao outro = abrirDireto();
        ASSERT_TRUE(outro.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        auto banco = iniciar();
        EXPECT_TRUE(banco->usavel());
        EXPECT_TRUE(banco->consultaLog().valido());
        EXPECT_EQ(banco->getNewPK(), -1);
        ASSERT_TRUE(outro.exec(QStringLiteral("ROLLBACK")));
        EXPECT_EQ(banco->getNewPK(), 2);
    }
    // Banco no diário antigo (versões anteriores), com outro programa segurando a trava
    // exclusiva: nem ler dá. Sem banco nesta execução, e o arquivo fica como está.
    QFile::remove(caminho(QStringLiteral("bd.sdb")));
    // Recreates the file, then switches it to the DELETE journal, where an exclusive lock also
    // blocks reading.
    iniciar().reset();
    {
        Sqlite::Conexao c = abrirDireto();
        ASSERT_TRUE(c.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
    }
    // A copy of the bytes, to show the module left the locked file exactly as it was.
    const QByteArray antes = ler(QStringLiteral("bd.sdb"));
    Sqlite::Conexao outro = abrirDireto();
    ASSERT_TRUE(outro.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    {
        auto banco = iniciar(); // espera a trava e desiste
        esperarSemBanco(*banco);
    }
    ASSERT_TRUE(outro.exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(ler(QStringLiteral("bd.sdb")), antes);
    // A locked file is never taken for a bad one: nothing is moved and no warning appears.
    EXPECT_TRUE(arquivosBdold().isEmpty());
    esperarNadaMostrado();

    // Once the lock is gone, a new run opens the same file and puts it back in WAL mode.
    auto banco = iniciar();
    EXPECT_TRUE(banco->usavel());
    EXPECT_EQ(modoDiario(banco->conexao()), QStringLiteral("wal"));
}

// The module keeps the database in WAL mode with synchronous NORMAL. While it runs, committed rows
// are readable by another connection and by a copy of bd.sdb with its -wal; after closing, -wal
// and -shm are gone and bd.sdb alone holds the data.
TEST_F(TdtmBancoTeste, bancoEmWalQueQualquerConexaoAbre) {
    auto banco = iniciar();
    ASSERT_TRUE(banco->usavel());
    EXPECT_EQ(modoDiario(banco->conexao()), QStringLiteral("wal"));
    EXPECT_EQ(umValor(banco->conexao(), QStringLiteral("PRAGMA synchronous")),
              QVariant(qint64(1))); // NORMAL
    // The key from getNewPK serves as id_log, and tbPK is expected to hold the same value.
    const qint64 id = banco->getNewPK();
    ASSERT_TRUE(banco->InserirTbRegistro(
        QStringLiteral("tbLog"), Pares{{"id_log", QString::number(id)}, {"item", "gravado"}}));
    // enquanto o programa roda, o diário fica ao lado do banco
    EXPECT_TRUE(QFileInfo::exists(caminho(QStringLiteral("bd.sdb-wal"))));
    EXPECT_TRUE(QFileInfo::exists(caminho(QStringLiteral("bd.sdb-shm"))));

    // Outra conexão com as opções de sempre (uma versão anterior, outro programa) lê o
    // que foi confirmado, com o programa aberto.
    {
        Sqlite::Conexao outra = abrirDireto();
        EXPECT_EQ(umValor(outra, QStringLiteral("select item from tbLog where id_log = :id"), id),
                  QVariant(QStringLiteral("gravado")));
    }

    // Programa morto no meio (aqui: uma cópia dos arquivos como estão no disco agora):
    // o -wal junto com o banco traz tudo o que foi confirmado.
    const QString copia = gDir.path() + QStringLiteral("/copia");
    ASSERT_TRUE(QDir().mkpath(copia));
    // Only bd.sdb and its -wal are copied; the copy opens without a -shm and still shows the
    // committed row.
    for (const char* nome : {"bd.sdb", "bd.sdb-wal"})
        ASSERT_TRUE(QFile::copy(caminho(QString::fromLatin1(nome)),
                                copia + QLatin1Char('/') + QString::fromLatin1(nome)));
    {
        Sqlite::Conexao c;
        ASSERT_TRUE(c.abrir(copia + QStringLiteral("/bd.sdb")));
        EXPECT_EQ(umValor(c, QStringLiteral("select item from tbLog where id_log = :id"), id),
                  QVariant(QStringLiteral("gravado")));
        EXPECT_EQ(umValor(c, QStringLiteral("select id_pk from tbPK")), QVariant(id));
    }

    // Fechado o programa, tudo volta para bd.sdb e o diário some: o arquivo sozinho
    // basta (cópia de segurança, versão anterior do programa).
    banco.reset();
    // Closing the module moves the WAL contents into bd.sdb and removes both companion files.
    EXPECT_FALSE(QFileInfo::exists(caminho(QStringLiteral("bd.sdb-wal"))));
    EXPECT_FALSE(QFileInfo::exists(caminho(QStringLiteral("bd.sdb-shm"))));
    Sqlite::Conexao c = abrirDireto();
    EXPECT_EQ(umValor(c, QStringLiteral("select item from tbLog where id_log = :id"), id),
              QVariant(QStringLiteral("gravado")));
}

// Quotes, SQL-looking text, a null QString, a line break, placeholder-like tokens and non-ASCII
// text must be stored exactly as given in two text columns. A null QString reads back as an empty
// string; "7" reads back as the integer 7; tbLog survives and all seven rows exist.
TEST_F(TdtmBancoTeste, valoresPassamIntactosPeloInsert) {
    auto banco = iniciar();
    ASSERT_TRUE(banco->usavel());
    const QString valores[] = {
        QStringLiteral("D'Ávila"),
        QStringLiteral("x'); DROP TABLE tbLog; --"),
        QStringLiteral("x\"); DROP TABLE tbLog; --"),
        QString(),
        QStringLiteral("duas\nlinhas"),
        QStringLiteral(":v0 ? @a $b"),
        QStringLiteral("ação ñ 日本 😀"),
    };
    Sqlite::Conexao& c = banco->conexao();
    for (const QString& valor : valores) {
        SCOPED_TRACE(valor.toStdString());
        ASSERT_TRUE(banco->InserirTbRegistro(
            QStringLiteral("tbblacklist_det"),
            Pares{{"id_blacklist", "7"}, {"email", valor}, {"obs", valor}}));
        // The test relies on id_blacklist_det matching the rowid of the row just inserted.
        const qint64 id = c.ultimoIdInserido();
        EXPECT_EQ(umValor(c, "select email from tbblacklist_det where id_blacklist_det = :id", id),
                  QVariant(valor.isNull() ? QString("") : valor));
        EXPECT_EQ(umValor(c, "select obs from tbblacklist_det where id_blacklist_det = :id", id),
                  QVariant(valor.isNull() ? QString("") : valor));
        EXPECT_EQ(
            umValor(c, "select id_blacklist from tbblacklist_det where id_blacklist_det = :id", id),
            QVariant(qint64(7)));
    }
    EXPECT_TRUE(c.tabelaExiste(QStringLiteral("tbLog")));
    EXPECT_EQ(contar(c, QStringLiteral("tbblacklist_det")), qint64(std::size(valores)));
}

// Any unknown table or column, including a system table, a column of another table, an empty name
// or an empty list, makes the whole insert fail with nothing written. Matching ignores case and
// the database's own spelling is used; "name=value" lines are split at the first "=".
TEST_F(TdtmBancoTeste, nomesDesconhecidosSaoRecusadosSemGravarNada) {
    auto banco = iniciar();
    ASSERT_TRUE(banco->usavel());
    const struct {
        const char* descricao;
        QString tabela;
        Pares pares;
    } casos[] = {
        {"tabela inexistente", "tbNaoExiste", {{"email", "a"}}},
        {"tabela com comando",
         "tbblacklist_det\" (\"email\") VALUES ('a'); DROP TABLE tbLog; --",
         {{"email", "a"}}},
        {"tabela interna", "sqlite_master", {{"name", "x"}}},
        {"coluna inexistente depois de uma boa",
         "tbblacklist_det",
         {{"email", "a"}, {"coluna_inexistente", "b"}}},
        {"coluna com comando",
         "tbblacklist_det",
         {{"email\") VALUES ('a'); DROP TABLE tbLog; --", "b"}}},
        {"coluna de outra tabela", "tbblacklist_det", {{"nome", "a"}}},
        {"coluna vazia", "tbblacklist_det", {{"", "a"}}},
        {"lista vazia", "tbblacklist_det", {}},
    };
    Sqlite::Conexao& c = banco->conexao();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // A valid column before an invalid one still fails the whole insert.
        EXPECT_FALSE(banco->InserirTbRegistro(caso.tabela, caso.pares));
    }
    // One line without "=" is enough to refuse the list.
    EXPECT_FALSE(banco->InserirTbRegistro(QStringLiteral("tbblacklist_det"),
                                          QStringList{"email=a", "linha sem igual"}));
    EXPECT_EQ(contar(c, QStringLiteral("tbblacklist_det")), 0);
    EXPECT_TRUE(c.tabelaExiste(QStringLiteral("tbLog")));

    // Maiúsculas não importam; os nomes gravados são os do banco.
    EXPECT_TRUE(banco->InserirTbRegistro(QStringLiteral("TBBLACKLIST_DET"),
                                         Pares{{"EMAIL", "a@b.com"}, {"Origem", "teste"}}));
    // Linhas nome=valor: separa no primeiro "=".
    EXPECT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist_det"),
                                         QStringList{"email=x=y@b.com", "obs="}));
    Sqlite::Comando q = c.preparar(
        QStringLiteral("select email, origem, obs from tbblacklist_det order by id_blacklist_det"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.valor(0), QVariant(QStringLiteral("a@b.com")));
    EXPECT_EQ(q.valor(1), QVariant(QStringLiteral("teste")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.valor(0), QVariant(QStringLiteral("x=y@b.com")));
    // An empty value after "=" is stored as an empty string.
    EXPECT_EQ(q.valor(2), QVariant(QString("")));
    EXPECT_FALSE(q.next());
}

// After the first insert fills the remembered tbblacklist columns and an unknown table is refused,
// a column and a table are added through the module's own connection. Both must then be accepted,
// so a name not found leads to reading the schema again instead of trusting the remembered list.
TEST_F(TdtmBancoTeste, tabelaEColunaCriadasDepoisSaoAceitas) {
    auto banco = iniciar();
    ASSERT_TRUE(banco->usavel());
    Sqlite::Conexao& c = banco->conexao();
    // A primeira inserção guarda as colunas de tbblacklist na memória.
    ASSERT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist"), Pares{{"nome", "a"}}));
    EXPECT_FALSE(banco->InserirTbRegistro(QStringLiteral("tbNova"), Pares{{"a", "1"}}));

    ASSERT_TRUE(c.exec(QStringLiteral("ALTER TABLE tbblacklist ADD COLUMN extra VARCHAR;"
                                      "CREATE TABLE tbNova (a VARCHAR)")));
    EXPECT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist"),
                                         Pares{{"nome", "b"}, {"extra", "novo"}}));
    EXPECT_EQ(umValor(c, QStringLiteral("select extra from tbblacklist where nome = 'b'")),
              QVariant(QStringLiteral("novo")));
    EXPECT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbNova"), Pares{{"a", "1"}}));
    EXPECT_EQ(contar(c, QStringLiteral("tbNova")), 1);
}

// Inserting a key that already exists returns true and changes no row; the first row stays and is
// not replaced.
TEST_F(TdtmBancoTeste, chaveRepetidaEhPuladaSemErro) {
    auto banco = iniciar();
    ASSERT_TRUE(banco->usavel());
    Sqlite::Conexao& c = banco->conexao();
    ASSERT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist"),
                                         Pares{{"id_blacklist", "5"}, {"nome", "primeira"}}));
    // alteracoes counts rows changed by the last statement: 1 for the first insert, 0 for the
    // skipped one.
    EXPECT_EQ(c.alteracoes(), 1);
    EXPECT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist"),
                                         Pares{{"id_blacklist", "5"}, {"nome", "segunda"}}));
    EXPECT_EQ(c.alteracoes(), 0);
    EXPECT_EQ(contar(c, QStringLiteral("tbblacklist")), 1);
    EXPECT_EQ(umValor(c, QStringLiteral("select nome from tbblacklist where id_blacklist = 5")),
              QVariant(QStringLiteral("primeira")));
}

// Log rows come back newest data_hora first and contarLog counts them; exclusion lists come back
// ordered by nome; addresses come only from the asked list, newest data first.
TEST_F(TdtmBancoTeste, consultasFiltramEOrdenam) {
    auto banco = iniciar();
    ASSERT_TRUE(banco->usavel());

    // Log: mais recente primeiro.
    const struct {
        const char* dataHora;
        const char* item;
    } logs[] = {{"2024-01-02 10:00:00", "meio"},
                {"2024-03-01 09:00:00", "último"},
                {"2023-12-31 23:59:59", "primeiro"}};
    for (const auto& l : logs) {
        // Keys from getNewPK serve as id_log, as in the program.
        const qint64 id = banco->getNewPK();
        ASSERT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbLog"),
                                             Pares{{"id_log", QString::number(id)},
                                                   {"codigo_log", "8"},
                                                   {"data_hora", l.dataHora},
                                                   {"item", QString::fromUtf8(l.item)}}));
    }
    EXPECT_EQ(banco->contarLog(), 3);
    QStringList itens;
    for (Sqlite::Comando q = banco->consultaLog(); q.next();)
        itens << q.valor(QStringLiteral("item")).toString();
    EXPECT_EQ(itens, QStringList({"último", "meio", "primeiro"}));

    // Listas de exclusão por nome; chave dada pelo SQLite.
    ASSERT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist"), Pares{{"nome", "zeta"}}));
    // The list keys come from SQLite, so they are taken from ultimoIdInserido rather than assumed.
    const qint64 idZeta = banco->conexao().ultimoIdInserido();
    ASSERT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist"), Pares{{"nome", "alfa"}}));
    const qint64 idAlfa = banco->conexao().ultimoIdInserido();
    ASSERT_NE(idZeta, idAlfa);
    QStringList listas;
    for (Sqlite::Comando q = banco->consultaBlackList(); q.next();) {
        listas << q.valor(QStringLiteral("nome")).toString();
        EXPECT_TRUE(q.valor(QStringLiteral("id_blacklist")).isValid());
    }
    // zeta was inserted first, so alfa coming first shows the order is by nome.
    EXPECT_EQ(listas, QStringList({"alfa", "zeta"}));

    // Endereços só da lista pedida, data mais nova primeiro.
    const struct {
        qint64 lista;
        const char* email;
        const char* data;
    } enderecos[] = {{idAlfa, "a1@x.com", "2024-01-01"},
                     {idZeta, "z1@x.com", "2024-06-01"},
                     {idAlfa, "a2@x.com", "2024-05-01"},
                     {idAlfa, "*@dominio.com", "2023-01-01"}};
    for (const auto& e : enderecos)
        ASSERT_TRUE(banco->InserirTbRegistro(QStringLiteral("tbblacklist_det"),
                                             Pares{{"id_blacklist", QString::number(e.lista)},
                                                   {"email", e.email},
                                                   {"data", e.data}}));
    QStringList daAlfa;
    for (Sqlite::Comando q = banco->consultaBlackListDet(idAlfa); q.next();)
        daAlfa << q.valor(QStringLiteral("email")).toString();
    EXPECT_EQ(daAlfa, QStringList({"a2@x.com", "a1@x.com", "*@dominio.com"}));
    // A sum above both positive ids, so no list has that key and the query yields nothing.
    EXPECT_FALSE(banco->consultaBlackListDet(idAlfa + idZeta + 100).next());
}

} // namespace
