/*
 * Tests ClienteFtp against the local ServidorFtp peer, whose command log records each command it
 * received, the connection it came on and whether that connection used TLS. The fixture builds
 * client options that point at that server and clears the CA bundle variable. Each test then
 * configures a client and calls conectar before any transfer. It checks the ResultadoFtp fields
 * and the server's log. The parameterized suite runs upload, listing and deletion across TLS
 * modes, with and without MLSD. The single tests cover refused TLS, an unknown certificate
 * authority, a bad password, refused passive mode, read timeouts and cancelling from another
 * thread.
 */
#include "net/ClienteFtp.h"

#include "../peers/ServidorFtp.h"
#include "PastaTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ClienteFtpTeste : public PastaTeste {
protected:
    // The base fixture is set up first. Then the current VEXILO_CA_BUNDLE is saved and cleared, so
    // every test starts with no extra CA bundle.
    void SetUp() override {
        PastaTeste::SetUp();
        gAutoridadesAntes = qgetenv("VEXILO_CA_BUNDLE");
        qunsetenv("VEXILO_CA_BUNDLE");
    }
    // Puts back the value saved in SetUp. A variable that was set but empty comes back unset,
    // because an empty saved value is handled the same as a missing one.
    void TearDown() override {
        if (gAutoridadesAntes.isEmpty())
            qunsetenv("VEXILO_CA_BUNDLE");
        else
            qputenv("VEXILO_CA_BUNDLE", gAutoridadesAntes);
        PastaTeste::TearDown();
    }

    OpcoesFtp opcoes(const ServidorFtp& s, TlsFtp tls) const {
        OpcoesFtp o;
        o.servidor = QStringLiteral("127.0.0.1");
        o.porta = s.porta();
        o.usuario = QStringLiteral("ana");
        o.senha = QStringLiteral("segredo");
        o.tls = tls;
        o.tempoConexaoMs = 5000;
        o.tempoLeituraMs = 5000;
        return o;
    }

    // O PASS chegou ao servidor por uma conexão sem TLS?
    static bool senhaPassouAsClaras(const ServidorFtp& s) {
        // Scans the log across all connections. One PASS sent without TLS is enough to return
        // true.
        for (const ComandoFtp& c : s.comandos())
            if (c.comando == QLatin1String("PASS") && !c.tls)
                return true;
        return false;
    }
    // True if the server logged the named command, such as "PASS" or "AUTH", at least once on any
    // connection.
    static bool recebeu(const ServidorFtp& s, const char* comando) {
        return s.nomesComandos().contains(QLatin1String(comando));
    }

    // Holds the VEXILO_CA_BUNDLE value from before SetUp. An empty array stands for both unset and
    // empty.
    QByteArray gAutoridadesAntes;
};

// One parameter row: the server mode string passed through OpcoesServidorFtp::modo, the client's
// TLS choice, and whether the server hides MLSD.
struct CasoModo {
    const char* servidor;
    TlsFtp tls;
    bool semMlsd;
};

class ClienteFtpModos : public ClienteFtpTeste, public ::testing::WithParamInterface<CasoModo> {};

// Envio, listagem e exclusão de vários arquivos, um deles com acentos e espaços, em cada
// modo de TLS e com e sem MLSD.
TEST_P(ClienteFtpModos, enviaListaEExcluiVariosArquivos) {
    const CasoModo caso = GetParam();
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    os.modo = QString::fromLatin1(caso.servidor);
    os.semMlsd = caso.semMlsd;
    // If startup fails, the assertion message shows the server's own error text.
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    // Called before the client connects. certificadoDeAutoridadeDesconhecidaNuncaEAceito leaves
    // this call out and expects every TLS connection to fail.
    s.confiarNaCA();
    // Creates the target folder directly under the server root, because enviar is only asked to
    // write into an existing path.
    QDir(s.raiz()).mkpath(QStringLiteral("site/imagens"));

    ClienteFtp c;
    c.configurar(opcoes(s, caso.tls));
    const ResultadoFtp con = c.conectar();
    ASSERT_TRUE(con.ok) << con.erro.toStdString();
    // MLSD support is learned during conectar. With semMlsd the server hides it, so temMlsd must
    // come out false.
    EXPECT_EQ(c.temMlsd(), !caso.semMlsd);

    const QStringList nomes = {QStringLiteral("a.jpg"), QStringLiteral("foto de férias.png"),
                               QStringLiteral("c.gif")};
    for (int i = 0; i < nomes.size(); ++i) {
        // Sizes and bytes differ per file. For i = 1 the file is 2000 'b' bytes followed by a NUL
        // and CR LF. Any line-ending conversion or cut at the NUL would change the bytes compared
        // below.
        const QByteArray conteudo = QByteArray(1000 * (i + 1), char('a' + i)) + '\0' + "\r\n";
        gravar(nomes[i], conteudo);
        const ResultadoFtp r =
            c.enviar(caminho(nomes[i]), QStringLiteral("/site/imagens/") + nomes[i]);
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        QFile chegou(s.raiz() + QStringLiteral("/site/imagens/") + nomes[i]);
        ASSERT_TRUE(chegou.open(QIODevice::ReadOnly)) << nomes[i].toStdString();
        EXPECT_EQ(chegou.readAll(), conteudo) << "binário, byte a byte";
    }

    // Passes temMlsd so the listing uses MLSD only where the server offers it. The "size=" check
    // below tells which format actually came back.
    ResultadoFtp l = c.listar(QStringLiteral("/site/imagens"), c.temMlsd());
    ASSERT_TRUE(l.ok) << l.erro.toStdString();
    const QString texto = QString::fromUtf8(l.dados);
    for (const QString& n : nomes)
        EXPECT_TRUE(texto.contains(n)) << texto.toStdString();
    EXPECT_EQ(texto.contains(QLatin1String("size=")), !caso.semMlsd) << texto.toStdString();

    // Deletes the name with spaces and accents, then lists the folder again to confirm the removal
    // through the protocol and not only on disk.
    const ResultadoFtp e = c.excluir(QStringLiteral("/site/imagens/foto de férias.png"));
    ASSERT_TRUE(e.ok) << e.erro.toStdString();
    EXPECT_FALSE(QFile::exists(s.raiz() + QStringLiteral("/site/imagens/foto de férias.png")));
    l = c.listar(QStringLiteral("/site/imagens"), c.temMlsd());
    ASSERT_TRUE(l.ok);
    EXPECT_FALSE(QString::fromUtf8(l.dados).contains(QStringLiteral("férias")));

    // A senha nunca passou às claras quando havia TLS; e a conexão de controle foi uma só.
    EXPECT_EQ(senhaPassouAsClaras(s), caso.tls == TlsFtp::Nenhuma);
    // The largest connection number in the log must be 1, so every command arrived over a single
    // control connection.
    int conexoes = 0;
    for (const ComandoFtp& cmd : s.comandos())
        conexoes = qMax(conexoes, cmd.conexao);
    EXPECT_EQ(conexoes, 1);
}

// Seven cases. The "explicito" server mode serves both Explicito and ExplicitoSeDisponivel, and
// ExplicitoSeDisponivel runs only with MLSD on.
INSTANTIATE_TEST_SUITE_P(Modos, ClienteFtpModos,
                         ::testing::Values(CasoModo{"nenhum", TlsFtp::Nenhuma, false},
                                           CasoModo{"nenhum", TlsFtp::Nenhuma, true},
                                           CasoModo{"explicito", TlsFtp::Explicito, false},
                                           CasoModo{"explicito", TlsFtp::Explicito, true},
                                           CasoModo{"explicito", TlsFtp::ExplicitoSeDisponivel,
                                                    false},
                                           CasoModo{"implicito", TlsFtp::Implicito, false},
                                           CasoModo{"implicito", TlsFtp::Implicito, true}));

// Um servidor sem TLS (recusa o AUTH), com cada escolha de criptografia.
TEST_F(ClienteFtpTeste, servidorQueRecusaTlsSoRecebeSenhaQuandoOUsuarioAceitou) {
    // conecta says whether conectar must succeed. avisaSemCriptografia says whether the client
    // must both flag and log that it is running unencrypted.
    struct Caso {
        TlsFtp tls;
        bool conecta;
        bool avisaSemCriptografia;
    };
    // The server starts with default options. Only Nenhuma and ExplicitoSeDisponivel get through.
    // In the second case the login happens without TLS, so the warning is required.
    const Caso casos[] = {
        {TlsFtp::Nenhuma, true, false},
        {TlsFtp::Explicito, false, false},
        {TlsFtp::Implicito, false, false},
        {TlsFtp::ExplicitoSeDisponivel, true, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(int(caso.tls));
        // Each case gets its own server and folder, named by the enum value, so one case's log
        // cannot satisfy another case's checks.
        ServidorFtp s(gDir.filePath(QStringLiteral("ftp%1").arg(int(caso.tls))));
        ASSERT_TRUE(s.iniciar()) << s.erro().toStdString();
        s.confiarNaCA();
        ClienteFtp c;
        // The spy is attached before configurar and conectar so it catches messages emitted while
        // connecting.
        QSignalSpy registro(&c, &ClienteFtp::registro);
        c.configurar(opcoes(s, caso.tls));
        const ResultadoFtp r = c.conectar();
        EXPECT_EQ(r.ok, caso.conecta) << r.erro.toStdString();
        // PASS reaches the server exactly when conecta is true, so the failing modes stop before
        // the password is sent.
        EXPECT_EQ(recebeu(s, "PASS"), caso.conecta);
        EXPECT_EQ(c.semCriptografia(), caso.avisaSemCriptografia);
        bool avisou = false;
        // Reads the first argument of each registro emission as text and looks for the warning
        // phrase in any of them.
        for (const QList<QVariant>& l : registro)
            avisou = avisou || l.at(0).toString().contains(QLatin1String("SEM criptografia"));
        EXPECT_EQ(avisou, caso.avisaSemCriptografia);
        // Only Explicito must both have sent AUTH and report tlsRecusado in its result.
        if (caso.tls == TlsFtp::Explicito) {
            EXPECT_TRUE(r.tlsRecusado);
            EXPECT_TRUE(recebeu(s, "AUTH"));
        }
    }
}

TEST_F(ClienteFtpTeste, certificadoDeAutoridadeDesconhecidaNuncaEAceito) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    os.modo = QStringLiteral("explicito");
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    // Sem a CA de teste: a lista do sistema não conhece o certificado do servidor.
    for (TlsFtp tls : {TlsFtp::Explicito, TlsFtp::ExplicitoSeDisponivel}) {
        ClienteFtp c;
        c.configurar(opcoes(s, tls));
        const ResultadoFtp r = c.conectar();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.erro.contains(QLatin1String("identidade")) ||
                    r.erro.contains(QLatin1String("segura")))
            << r.erro.toStdString();
    }
    EXPECT_FALSE(recebeu(s, "PASS")) << "nem o \"se disponível\" cai para texto puro";
}

TEST_F(ClienteFtpTeste, senhaErradaEPastaQueNaoExiste) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    ASSERT_TRUE(s.iniciar()) << s.erro().toStdString();
    ClienteFtp c;
    OpcoesFtp o = opcoes(s, TlsFtp::Nenhuma);
    o.senha = QStringLiteral("errada");
    c.configurar(o);
    // Connects with the wrong password: the result must carry loginRecusado and the client must be
    // left disconnected.
    ResultadoFtp r = c.conectar();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.loginRecusado);
    EXPECT_FALSE(c.conectado());

    // Reconfigures with the right password, since the refused login left no session to reuse.
    c.configurar(opcoes(s, TlsFtp::Nenhuma));
    ASSERT_TRUE(c.conectar().ok);
    // A missing folder sets pastaInexistente and keeps the session. After criarPasta, the same
    // listing must succeed.
    r = c.listar(QStringLiteral("/nova pasta"), true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.pastaInexistente);
    EXPECT_TRUE(c.conectado()) << "uma pasta que não existe não derruba a conexão";
    ASSERT_TRUE(c.criarPasta(QStringLiteral("/nova pasta")).ok);
    EXPECT_TRUE(QFileInfo(s.raiz() + QStringLiteral("/nova pasta")).isDir());
    r = c.listar(QStringLiteral("/nova pasta"), true);
    EXPECT_TRUE(r.ok) << r.erro.toStdString();
    // Both an empty listing and one without a "type=file" fact count as a folder with no files.
    EXPECT_TRUE(r.dados.isEmpty() || !r.dados.contains("type=file"));
    // Criar de novo a mesma pasta falha (o servidor recusa) e diz por quê.
    r = c.criarPasta(QStringLiteral("/nova pasta"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erro.isEmpty());
}

TEST_F(ClienteFtpTeste, passivoRecusadoCaiParaOAtivoEAvisa) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    // The server refuses passive mode, so the first data transfer has to fall back to active mode.
    os.semPassivo = true;
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    gravar(QStringLiteral("x.jpg"), "conteudo");
    ClienteFtp c;
    QSignalSpy registro(&c, &ClienteFtp::registro);
    c.configurar(opcoes(s, TlsFtp::Nenhuma));
    ASSERT_TRUE(c.conectar().ok);
    // The upload is the first operation that needs a data connection. The log must show both EPSV
    // and PASV, plus at least one of EPRT or PORT.
    const ResultadoFtp r = c.enviar(caminho(QStringLiteral("x.jpg")), QStringLiteral("x.jpg"));
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_TRUE(c.modoAtivo());
    const QStringList nomes = s.nomesComandos();
    EXPECT_TRUE(nomes.contains(QLatin1String("EPSV")));
    EXPECT_TRUE(nomes.contains(QLatin1String("PASV")));
    EXPECT_TRUE(nomes.contains(QLatin1String("EPRT")) || nomes.contains(QLatin1String("PORT")));
    // The first registro message must mention active mode, so the user is told about the fallback.
    ASSERT_GE(registro.size(), 1);
    EXPECT_TRUE(registro.at(0).at(0).toString().contains(QLatin1String("modo ativo")));
    // A próxima já vai direto no ativo.
    const qsizetype antes = s.nomesComandos().size();
    ASSERT_TRUE(c.listar(QString(), true).ok);
    EXPECT_FALSE(s.nomesComandos().mid(antes).contains(QLatin1String("EPSV")));
}

TEST_F(ClienteFtpTeste, servidorQueParaDeResponderTerminaNoTempoDeLeitura) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    // Both listing commands are silenced, so no reply comes whichever one the client picks.
    os.mudos = {QStringLiteral("MLSD"), QStringLiteral("LIST")};
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    ClienteFtp c;
    OpcoesFtp o = opcoes(s, TlsFtp::Nenhuma);
    // 1 s of read silence must end the listing well inside the 15 s bound checked below, and the
    // client must end up disconnected.
    o.tempoLeituraMs = 1000;
    c.configurar(o);
    ASSERT_TRUE(c.conectar().ok);
    QElapsedTimer relogio;
    relogio.start();
    const ResultadoFtp r = c.listar(QString(), true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.tempoEsgotado) << r.erro.toStdString();
    EXPECT_LT(relogio.elapsed(), 15000);
    EXPECT_FALSE(c.conectado());
}

TEST_F(ClienteFtpTeste, cancelarDeOutraLinhaTerminaAOperacao) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    os.mudos = {QStringLiteral("MLSD")};
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    ClienteFtp c;
    OpcoesFtp o = opcoes(s, TlsFtp::Nenhuma);
    // With a 60 s read timeout, only cancelar can end the listing within the 20 s bound checked
    // below.
    o.tempoLeituraMs = 60000;
    c.configurar(o);
    ASSERT_TRUE(c.conectar().ok);
    // Calls cancelar from a plain std::thread 300 ms in, while listar is blocked on the silent
    // MLSD in this thread.
    std::thread t([&c] {
        QThread::msleep(300);
        c.cancelar();
    });
    QElapsedTimer relogio;
    relogio.start();
    const ResultadoFtp r = c.listar(QString(), true);
    t.join();
    EXPECT_FALSE(r.ok);
    // Either the cancelado flag or any nonzero codigoCurl counts as the operation having ended
    // because of the cancel.
    EXPECT_TRUE(r.cancelado || r.codigoCurl != 0);
    EXPECT_LT(relogio.elapsed(), 20000);
}

} // namespace
