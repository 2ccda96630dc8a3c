// O programa de verdade ("vexilo enviar ...") como processo à parte, sem tela: DISPLAY,
// WAYLAND_DISPLAY e QT_QPA_PLATFORM fora do ambiente dele. Um projeto .zip gravado pelo
// próprio Vexilo, o servidor SMTP de teste, os códigos de saída, o resumo, e a trava da
// pasta do programa contra outro envio e contra a janela aberta.

#include "EnvioSemJanelaTeste.h"
#include "core/TravaPasta.h"
#include "projeto/ArquivoProjeto.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <unistd.h>

namespace {

// Result of one run: codigo stays -1 on a timeout and is -2 on an abnormal exit; stdout and stderr
// are decoded as UTF-8.
struct Execucao {
    int codigo = -1;
    QString saida;
    QString erros;
};

// Starts from the real environment and removes the display variables so the child has no screen.
// It also removes VEXILO_PASTA so an outer setting cannot reach the child.
QProcessEnvironment ambienteSemTela() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("VEXILO_PASTA"));
    return env;
}

// VEXILO_EXE is a compile-time string naming the executable that is started.
void iniciarVexilo(QProcess& p, const QStringList& args) {
    p.setProcessEnvironment(ambienteSemTela());
    p.start(QStringLiteral(VEXILO_EXE), args);
}

// Waits up to ms, two minutes by default. On timeout it kills the child, waits briefly, and
// returns codigo -1 with a note in erros and no output.
Execucao rodarVexilo(const QStringList& args, int ms = 120000) {
    QProcess p;
    iniciarVexilo(p, args);
    Execucao e;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        e.erros = QStringLiteral("(não terminou a tempo)");
        return e;
    }
    // A run ended by a signal gets -2, so it can never match an exit code the test expects.
    e.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    e.saida = QString::fromUtf8(p.readAllStandardOutput());
    e.erros += QString::fromUtf8(p.readAllStandardError());
    return e;
}

// Formats a run for failure messages: the code, then stdout and stderr under their own headers.
std::string texto(const Execucao& e) {
    return QStringLiteral("código %1\n--- saída\n%2\n--- erros\n%3")
        .arg(e.codigo)
        .arg(e.saida, e.erros)
        .toStdString();
}

} // namespace

class ComandoEnviarTest : public EnvioSemJanelaTeste {
protected:
    // Writes the project with the program's own writer under projetos-do-teste/, creating the
    // folder first. A failed write is only an EXPECT, so the path is returned anyway.
    QString gravarProjeto(const ConteudoProjeto& p,
                          const QString& nome = QStringLiteral("campanha.zip")) {
        const QString destino = caminho(QStringLiteral("projetos-do-teste/") + nome);
        QDir().mkpath(QFileInfo(destino).absolutePath());
        QString erro;
        EXPECT_TRUE(ArquivoProjeto::gravarProjeto(destino, p, erro)) << erro.toStdString();
        return destino;
    }
    // Appends --pasta with the fixture folder, so each run treats the test folder as the program
    // folder.
    QStringList comPasta(QStringList args) const {
        return args << QStringLiteral("--pasta") << gDir.path();
    }
};

TEST_F(ComandoEnviarTest, semTelaEntregaCadaUmUmaVezEResume) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    catalogo(2);
    const QString zip = gravarProjeto(projeto(pessoas(6)));

    // --esperar keeps the process running until delivery ends, so the summary reports the final
    // counts.
    const Execucao e =
        rodarVexilo(comPasta({QStringLiteral("enviar"), zip, QStringLiteral("--esperar")}));

    ASSERT_EQ(e.codigo, 0) << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Resumo do envio do projeto \"campanha.zip\"")))
        << texto(e);
    EXPECT_TRUE(
        e.saida.contains(QStringLiteral("Enfileirados: 6 destinatário(s) em 6 mensagem(ns)")))
        << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Enviados: 6"))) << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Com falha: 0"))) << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Aguardando: 0"))) << texto(e);
    // Collects the recipients of every message the server received and sorts them, so a duplicate
    // or missed delivery shows regardless of order.
    QStringList para;
    for (const MensagemSmtp& m : s.mensagens())
        para << m.destinatarios;
    para.sort();
    EXPECT_EQ(para, QStringList({"pessoa1@destino.test", "pessoa2@destino.test",
                                 "pessoa3@destino.test", "pessoa4@destino.test",
                                 "pessoa5@destino.test", "pessoa6@destino.test"}));
    EXPECT_TRUE(naCaixa().isEmpty());
    // Os arquivos de trabalho da janela não nasceram; a trava ficou solta e vazia.
    for (const char* n : {"lastmsg.htm", "lastrecipients.txt", "lastconfigs.txt"})
        EXPECT_FALSE(QFileInfo::exists(caminho(QString::fromLatin1(n)))) << n;
    // After a clean finish the lock file exists but is empty.
    EXPECT_TRUE(ler(TravaPasta::kNomeArquivo).isEmpty());
}

TEST_F(ComandoEnviarTest, recusaDeVezDaCodigoDoisESemEsperarSoEnfileira) {
    // The test server is told to refuse one of the three recipients with 550.
    ServidorSmtp& s = servidor({QStringLiteral("rcpt-para=pessoa2@destino.test:550")});
    salvarConta('a', s, 1000, 10000);
    catalogo(1);
    const QString zip = gravarProjeto(projeto(pessoas(3)));

    // Without --esperar the run only queues: it exits 0, reports three waiting, and the server
    // never accepts a connection.
    const Execucao soFila = rodarVexilo(comPasta({QStringLiteral("enviar"), zip}));
    ASSERT_EQ(soFila.codigo, 0) << texto(soFila);
    EXPECT_TRUE(soFila.saida.contains(QStringLiteral("Aguardando: 3"))) << texto(soFila);
    EXPECT_EQ(naCaixa().size(), 3);
    EXPECT_EQ(s.conexoesAceitas(), 0);

    // A mesma caixa, agora entregue: o que o primeiro deixou sai junto.
    const Execucao e =
        rodarVexilo(comPasta({QStringLiteral("enviar"), zip, QStringLiteral("--esperar")}));
    // Exit code 2 reports the refused recipient. The summary counts this run's deliveries
    // separately from older outbox messages that also went out, and the outbox ends empty.
    ASSERT_EQ(e.codigo, 2) << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Enviados: 2"))) << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Com falha: 1"))) << texto(e);
    EXPECT_TRUE(e.saida.contains(
        QStringLiteral("Outras mensagens que já estavam na caixa de saída e saíram: 2")))
        << texto(e);
    EXPECT_EQ(s.mensagens().size(), 4);
    EXPECT_TRUE(naCaixa().isEmpty());
}

// Every bad input must exit 1, explain itself on stderr, queue nothing and never connect to the
// server.
TEST_F(ComandoEnviarTest, entradaRuimDaCodigoUmEDizOQueEOnde) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    const QString zip = gravarProjeto(projeto(pessoas(2)));
    // A file with a .zip name and arbitrary content checks the unreadable-project message, which
    // is separate from the missing-file message.
    gravar(QStringLiteral("lixo.zip"), QByteArray("isto não é um zip, só parece"));
    struct Caso {
        QStringList args;
        const char* trecho;
    };
    // The --pasta case names a folder that does not exist directly instead of going through
    // comPasta.
    const QList<Caso> casos = {
        {comPasta({QStringLiteral("enviar")}), "Falta o arquivo do projeto"},
        {comPasta({QStringLiteral("enviar"), zip, QStringLiteral("--depressa")}),
         "Opção desconhecida: \"--depressa\""},
        {comPasta(
             {QStringLiteral("enviar"), zip, QStringLiteral("--agrupar"), QStringLiteral("0")}),
         "--agrupar precisa de um número inteiro de 1 a 1.000"},
        {comPasta({QStringLiteral("enviar"), caminho(QStringLiteral("nao-existe.zip"))}),
         "nao-existe.zip\" não existe"},
        {comPasta({QStringLiteral("enviar"), caminho(QStringLiteral("lixo.zip"))}),
         "lixo.zip\" não pôde ser lido"},
        {{QStringLiteral("enviar"), zip, QStringLiteral("--pasta"), QStringLiteral("/nao/existe")},
         "a pasta do programa \"/nao/existe\" não existe"},
        {comPasta({QStringLiteral("enviar"), zip, QStringLiteral("--lista-exclusao"),
                   QStringLiteral("fantasma")}),
         "a lista de exclusão \"fantasma\" (--lista-exclusao) não existe"},
        {comPasta({QStringLiteral("enviar"), zip, QStringLiteral("--lista"),
                   caminho(QStringLiteral("sem-lista.csv"))}),
         "sem-lista.csv\" (--lista) não existe"},
    };
    for (const Caso& c : casos) {
        const Execucao e = rodarVexilo(c.args);
        EXPECT_EQ(e.codigo, 1) << c.args.join(QLatin1Char(' ')).toStdString() << "\n" << texto(e);
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.trecho)))
            << c.args.join(QLatin1Char(' ')).toStdString() << "\n"
            << texto(e);
        EXPECT_TRUE(naCaixa().isEmpty()) << c.args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(s.conexoesAceitas(), 0);
}

TEST_F(ComandoEnviarTest, comAJanelaAbertaNaPastaORecusaDizQuem) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    const QString zip = gravarProjeto(projeto(pessoas(2)));
    // The test process takes the lock itself in window mode, so the refusal must name this
    // process's pid.
    TravaPasta janela;
    ASSERT_TRUE(janela.tomar(gDir.path(), TravaPasta::Modo::Janela))
        << janela.motivo().toStdString();

    const Execucao e = rodarVexilo(comPasta({QStringLiteral("enviar"), zip}));
    EXPECT_EQ(e.codigo, 1) << texto(e);
    EXPECT_TRUE(e.erros.contains(QStringLiteral("O Vexilo já está aberto com a pasta do programa")))
        << texto(e);
    EXPECT_TRUE(e.erros.contains(QStringLiteral("processo %1").arg(qint64(::getpid()))))
        << texto(e);
    EXPECT_TRUE(naCaixa().isEmpty());

    // Once the lock is released, the same command succeeds and queues both messages.
    janela.soltar();
    EXPECT_EQ(rodarVexilo(comPasta({QStringLiteral("enviar"), zip})).codigo, 0);
    EXPECT_EQ(naCaixa().size(), 2);
}

TEST_F(ComandoEnviarTest, doisEnviosNaMesmaPastaEOMortoSoltaATrava) {
    // Um servidor que aceita a conexão e nunca responde: o primeiro envio fica parado na
    // entrega, com a trava.
    ServidorSmtp& s = servidor({QStringLiteral("mudo")});
    salvarConta('a', s, 1000, 10000);
    catalogo(1);
    const QString zip = gravarProjeto(projeto(pessoas(2)));

    QProcess primeiro;
    iniciarVexilo(primeiro, comPasta({QStringLiteral("enviar"), zip, QStringLiteral("--esperar")}));
    ASSERT_TRUE(primeiro.waitForStarted(10000));
    const QByteArray dono = "pid=" + QByteArray::number(primeiro.processId());
    // The lock file names its owner as pid=<pid>. Polling until it names the first child shows
    // that the child holds the lock before the second run starts.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ler(TravaPasta::kNomeArquivo).contains(dono); }, 30000));

    // The second run is refused with exit 1 and names the first process as the one using the
    // folder.
    const Execucao segundo = rodarVexilo(comPasta({QStringLiteral("enviar"), zip}));
    EXPECT_EQ(segundo.codigo, 1) << texto(segundo);
    EXPECT_TRUE(segundo.erros.contains(
        QStringLiteral("Um envio sem janela (vexilo enviar) já está usando a pasta do programa")))
        << texto(segundo);
    EXPECT_TRUE(segundo.erros.contains(QStringLiteral("processo %1").arg(primeiro.processId())))
        << texto(segundo);

    ::kill(pid_t(primeiro.processId()), SIGKILL);
    // SIGKILL gives the first process no chance to release the lock, so the third run's success
    // shows that a lock left by a dead process does not block.
    ASSERT_TRUE(primeiro.waitForFinished(10000));
    const Execucao terceiro = rodarVexilo(comPasta({QStringLiteral("enviar"), zip}));
    EXPECT_EQ(terceiro.codigo, 0) << texto(terceiro);
}

// SIGTERM (o fim do tempo do cron) no meio da entrega: o envio para do jeito normal, o
// que saiu não sai de novo, o resto fica na caixa, o resumo é escrito e a trava solta.
TEST_F(ComandoEnviarTest, sigtermNoMeioParaComResumoESemRepetir) {
    // The slowing option keeps the twenty deliveries in progress long enough for the signal to
    // arrive midway.
    ServidorSmtp& s = servidor({QStringLiteral("lento-dados=300")});
    salvarConta('a', s, 1000, 10000);
    catalogo(1);
    const QString zip = gravarProjeto(projeto(pessoas(20)));

    QProcess envio;
    iniciarVexilo(envio, comPasta({QStringLiteral("enviar"), zip, QStringLiteral("--esperar")}));
    ASSERT_TRUE(envio.waitForStarted(10000));
    // Waits for the first delivered message, so SIGTERM lands during delivery.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= 1; }, 60000));
    ::kill(pid_t(envio.processId()), SIGTERM);
    ASSERT_TRUE(envio.waitForFinished(60000));
    const QString saida = QString::fromUtf8(envio.readAllStandardOutput());
    // SIGTERM must end the process through a normal exit with code 2, not as a signal death.
    EXPECT_EQ(envio.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(envio.exitCode(), 2) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Resumo do envio do projeto")))
        << saida.toStdString();
    // The messages not delivered must all still wait in the outbox, so delivered plus waiting
    // equals twenty and nothing is sent twice.
    const int entregues = int(s.mensagens().size());
    EXPECT_LT(entregues, 20);
    EXPECT_EQ(int(naCaixa().size()), 20 - entregues);
    EXPECT_TRUE(ler(TravaPasta::kNomeArquivo).isEmpty());
}

TEST_F(ComandoEnviarTest, ajudaSemTela) {
    // --help must work without a screen and without --pasta; it gets a shorter timeout than a
    // send.
    const Execucao e = rodarVexilo({QStringLiteral("--help")}, 30000);
    EXPECT_EQ(e.codigo, 0) << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("vexilo enviar PROJETO.zip"))) << texto(e);
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Códigos de saída"))) << texto(e);
}
