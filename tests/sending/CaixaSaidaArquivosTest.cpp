// Os arquivos que guardam o estado da caixa de saída entre uma execução e outra: o
// registro das mensagens aceitas pelo servidor, a agenda de novas tentativas, a pasta de
// falhas, os temporários órfãos; e o que faz um arquivo de mensagem ser ilegível.

#include "PastaTeste.h"
#include "core/Pasta.h"
#include "sending/AgendaTentativas.h"
#include "sending/ArquivoSaida.h"
#include "sending/CLNegEmail.h"
#include "sending/RegistroEntregues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Times on one fixed day, so tests compare exact instants down to the millisecond.
QDateTime quando(int hora, int minuto, int segundo = 0, int ms = 0) {
    return QDateTime(QDate(2024, 5, 10), QTime(hora, minuto, segundo, ms));
}

// One delivery record whose log description holds a tab, which the registry must not take as a
// field separator.
RegistroEntregues::Entrega entrega(const QString& arquivo, const QDateTime& data) {
    RegistroEntregues::Entrega e;
    e.arquivo = arquivo;
    e.conta = QStringLiteral("envio@loja.test");
    e.log = {8, data, 2, QStringLiteral("a@x.com, b@x.com"),
             QStringLiteral("De envio@loja.test, para: a@x.com\tb@x.com - Mensagem enviada!")};
    return e;
}

} // namespace

class RegistroEntreguesTeste : public PastaTeste {
protected:
    // The registry file lives in the test folder under its fixed name.
    QString caminhoRegistro() const { return caminho(RegistroEntregues::kNomeArquivo); }
};

TEST_F(RegistroEntreguesTeste, aceitosSobrevivemAoReinicioEOLogMarcadoNaoVolta) {
    const QString pastaCaixa = Pasta::caixaSaida();
    ASSERT_TRUE(QDir().mkpath(pastaCaixa));
    // This file stays in the outbox, which is what lets compaction keep its record.
    gravar(QStringLiteral("dados/caixa de saída/preso.email"), "x");
    {
        RegistroEntregues r(caminhoRegistro());
        ASSERT_TRUE(r.abrir());
        const auto a = entrega(QStringLiteral("preso.email"), quando(10, 0, 1, 250));
        const auto b = entrega(QStringLiteral("apagado.email"), quando(10, 0, 2));
        const auto c = entrega(QStringLiteral("semlog.email"), quando(10, 0, 3));
        ASSERT_TRUE(r.registrarConclusao(a));
        ASSERT_TRUE(r.registrarConclusao(b));
        ASSERT_TRUE(r.registrarConclusao(c));
        // a and b reached the log but c did not, so after the restart c is the only entry
        // foraDoLog returns.
        r.marcarNoLog({a, b});
        // apagado forgets the record at once, before any restart.
        r.apagado(QStringLiteral("apagado.email"));
        EXPECT_FALSE(r.jaConcluido(QStringLiteral("apagado.email")));
        EXPECT_TRUE(r.jaConcluido(QStringLiteral("preso.email")));
        // Objeto destruído sem nada mais: é o programa morto aqui.
    }
    RegistroEntregues r(caminhoRegistro());
    ASSERT_TRUE(r.abrir());
    // Depois de reiniciar, tudo o que foi aceito é lembrado até a compactação.
    EXPECT_TRUE(r.jaConcluido(QStringLiteral("preso.email")));
    EXPECT_TRUE(r.jaConcluido(QStringLiteral("semlog.email")));
    const QList<RegistroEntregues::Entrega> fora = r.foraDoLog();
    ASSERT_EQ(fora.size(), 1);
    EXPECT_EQ(fora.first().arquivo, QStringLiteral("semlog.email"));
    // The time recorded for c comes back equal after going through the file.
    EXPECT_EQ(fora.first().log.data, quando(10, 0, 3));
    // A tabulação da descrição não divide a linha do registro.
    EXPECT_EQ(fora.first().log.descricao,
              QStringLiteral("De envio@loja.test, para: a@x.com b@x.com - Mensagem enviada!"));

    // Compactar guarda o que ainda importa: o arquivo que não saiu da pasta e a entrega
    // que ainda não está no log.
    ASSERT_TRUE(r.compactar(pastaCaixa));
    // After compaction, preso.email is still known because its file is in the folder, and the
    // deleted one stays forgotten.
    EXPECT_TRUE(r.jaConcluido(QStringLiteral("preso.email")));
    EXPECT_FALSE(r.jaConcluido(QStringLiteral("apagado.email")));
    // Marking c as logged and then reopening shows that the mark reached the file.
    r.marcarNoLog(fora);
    RegistroEntregues depois(caminhoRegistro());
    ASSERT_TRUE(depois.abrir());
    EXPECT_TRUE(depois.jaConcluido(QStringLiteral("preso.email")));
    EXPECT_TRUE(depois.foraDoLog().isEmpty());
}

TEST_F(RegistroEntreguesTeste, linhaCortadaNoFimNaoEstragaAsSeguintes) {
    {
        RegistroEntregues r(caminhoRegistro());
        ASSERT_TRUE(r.abrir());
        ASSERT_TRUE(r.registrarConclusao(entrega(QStringLiteral("um.email"), quando(9, 0))));
    }
    // Queda de energia no meio da escrita: a linha ficou pela metade.
    QFile f(caminhoRegistro());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appended without a final LF, this imitates a record cut in the middle of its file name.
    f.write("A\t2024-05-10T09:00:05.000\tmeio.em");
    f.close();
    {
        RegistroEntregues r(caminhoRegistro());
        ASSERT_TRUE(r.abrir());
        // The partial record is not taken as a delivery of meio.em.
        EXPECT_FALSE(r.jaConcluido(QStringLiteral("meio.em")));
        // A record written after the cut one must come back on reopen, together with the first
        // one.
        ASSERT_TRUE(r.registrarConclusao(entrega(QStringLiteral("dois.email"), quando(9, 1))));
    }
    RegistroEntregues r(caminhoRegistro());
    ASSERT_TRUE(r.abrir());
    EXPECT_TRUE(r.jaConcluido(QStringLiteral("um.email")));
    EXPECT_TRUE(r.jaConcluido(QStringLiteral("dois.email")));
}

TEST(AgendaTentativasEspera, cresceEDepoisFicaEmDuasHoras) {
    // Waits in seconds by attempt number: 1 min, 5 min, 15 min, 30 min and 1 h, then 2 h from the
    // sixth attempt on, as the case for 20 shows.
    const QList<std::pair<int, qint64>> casos = {
        {1, 60}, {2, 300}, {3, 900}, {4, 1800}, {5, 3600}, {6, 7200}, {20, 7200}};
    for (const auto& [tentativa, segundos] : casos)
        EXPECT_EQ(AgendaTentativas::espera(tentativa), segundos) << tentativa;
}

class AgendaTentativasTeste : public PastaTeste {};

TEST_F(AgendaTentativasTeste, agendaSobreviveAoReinicioEDesisteDepoisDeTresDias) {
    const QString arquivo = caminho(AgendaTentativas::kNomeArquivo);
    const QDateTime t0 = quando(8, 0);
    {
        AgendaTentativas a(arquivo);
        ASSERT_TRUE(a.carregar());
        EXPECT_TRUE(a.pronto(QStringLiteral("x.email"), t0));
        // First postponement at t0 gives one attempt, with the next try at t0 + espera(1) = t0 +
        // 60 s.
        const auto i = a.adiar(QStringLiteral("x.email"), t0, QStringLiteral("451 4.3.0 cinza"));
        EXPECT_EQ(i.proxima, t0.addSecs(60));
        EXPECT_FALSE(a.pronto(QStringLiteral("x.email"), t0.addSecs(59)));
        EXPECT_TRUE(a.pronto(QStringLiteral("x.email"), t0.addSecs(60)));
        // The second postponement at t0+60 gives t0+60+300 = t0+360. y, postponed at t0+10, is due
        // at t0+70, the earliest, which proximaTentativa returns.
        a.adiar(QStringLiteral("x.email"), t0.addSecs(60), QStringLiteral("450 ocupado"));
        a.adiar(QStringLiteral("y.email"), t0.addSecs(10), QStringLiteral("421"));
        EXPECT_EQ(a.proximaTentativa(), t0.addSecs(70));
        // The agenda changed, so salvarSeMudou must write the file for the next object to load.
        ASSERT_TRUE(a.salvarSeMudou());
    }
    AgendaTentativas a(arquivo);
    ASSERT_TRUE(a.carregar());
    ASSERT_EQ(a.qtd(), 2);
    // After reloading, the item for x keeps its attempt count, first time, next time and last
    // server reply.
    const AgendaTentativas::Item x = a.itens().last();
    EXPECT_EQ(x.arquivo, QStringLiteral("x.email"));
    EXPECT_EQ(x.tentativas, 2);
    EXPECT_EQ(x.primeira, t0);
    EXPECT_EQ(x.proxima, t0.addSecs(60 + 300));
    EXPECT_EQ(x.resposta, QStringLiteral("450 ocupado"));
    EXPECT_FALSE(a.pronto(QStringLiteral("x.email"), t0.addSecs(359)));

    bool desistir = true;
    // Giving up depends on the time since the first attempt. One second short of three days keeps
    // trying, and exactly three days sets desistir.
    a.adiar(QStringLiteral("x.email"), t0.addSecs(3 * 24 * 3600 - 1), QString(), &desistir);
    EXPECT_FALSE(desistir);
    a.adiar(QStringLiteral("x.email"), t0.addSecs(3 * 24 * 3600), QString(), &desistir);
    EXPECT_TRUE(desistir);
    // After giving up, x no longer waits: it is ready even at t0.
    EXPECT_TRUE(a.pronto(QStringLiteral("x.email"), t0));

    // O que sumiu da pasta sai da agenda.
    a.podar({});
    // podar with an empty list of existing files removes every item.
    EXPECT_EQ(a.qtd(), 0);
    ASSERT_TRUE(a.salvarSeMudou());
    AgendaTentativas vazia(arquivo);
    ASSERT_TRUE(vazia.carregar());
    EXPECT_EQ(vazia.qtd(), 0);
}

class ArquivosCaixaSaida : public PastaTeste {
protected:
    // Creates the outbox folder before each test so files can be written into it.
    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_TRUE(QDir().mkpath(Pasta::caixaSaida()));
    }
    QString naCaixa(const QString& nome) const { return QDir(Pasta::caixaSaida()).filePath(nome); }
};

TEST_F(ArquivosCaixaSaida, falhasGuardaOArquivoSemSobrescrever) {
    gravar(QStringLiteral("dados/caixa de saída/1-2-a.email"), "primeiro");
    // moverParaFalhas moves the file into the falhas subfolder and returns the new path.
    const QString destino = ArquivoSaida::moverParaFalhas(naCaixa(QStringLiteral("1-2-a.email")));
    EXPECT_EQ(destino, naCaixa(QStringLiteral("falhas/1-2-a.email")));
    gravar(QStringLiteral("dados/caixa de saída/1-2-a.email"), "segundo");
    const QString outro = ArquivoSaida::moverParaFalhas(naCaixa(QStringLiteral("1-2-a.email")));
    // A name already in falhas gets " (2)" before the extension instead of replacing the older
    // file.
    EXPECT_EQ(outro, naCaixa(QStringLiteral("falhas/1-2-a (2).email")));
    EXPECT_EQ(ler(QStringLiteral("dados/caixa de saída/falhas/1-2-a.email")), "primeiro");
    EXPECT_EQ(ler(QStringLiteral("dados/caixa de saída/falhas/1-2-a (2).email")), "segundo");
    EXPECT_FALSE(QFileInfo::exists(naCaixa(QStringLiteral("1-2-a.email"))));
    // A subpasta não é mensagem: a listagem da caixa não a vê.
    EXPECT_TRUE(CLNegEmail::arquivosCaixaSaida().isEmpty());
}

TEST_F(ArquivosCaixaSaida, temporariosOrfaosSaemOsDeProcessoVivoFicam) {
    QProcess vivo;
    // A real running process, whose pid goes into one of the temporary names.
    vivo.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(vivo.waitForStarted());
    // Um pid que não existe: o maior possível mais um não é dado a ninguém.
    gravar(QStringLiteral("dados/caixa de saída/.gravando-99999999-1.tmp"), "meio");
    // Temporary names carry the writer's pid and a counter. Only the one whose pid is not running
    // is removed, and the function returns how many it removed.
    const QString doVivo = QStringLiteral(".gravando-%1-7.tmp").arg(vivo.processId());
    gravar(QStringLiteral("dados/caixa de saída/") + doVivo, "gravando agora");
    gravar(QStringLiteral("dados/caixa de saída/1-2-a.email"), "fica");
    EXPECT_EQ(ArquivoSaida::removerTemporariosOrfaos(Pasta::caixaSaida()), 1);
    EXPECT_FALSE(QFileInfo::exists(naCaixa(QStringLiteral(".gravando-99999999-1.tmp"))));
    EXPECT_TRUE(QFileInfo::exists(naCaixa(doVivo)));
    EXPECT_TRUE(QFileInfo::exists(naCaixa(QStringLiteral("1-2-a.email"))));
    // Killed and waited for, so no child process outlives the test.
    vivo.kill();
    vivo.waitForFinished();
}

TEST_F(ArquivosCaixaSaida, arquivosIlegiveisDizemPorque) {
    QByteArray aleatorio;
    // Repeatable filler bytes that do not form a message.
    for (int i = 0; i < 600; ++i)
        aleatorio += char((i * 7919 + 13) % 256);
    // A minimal readable message: sender, subject, recipient, MIME headers and a body.
    const QByteArray valido = "From: Loja <>\r\nSubject: Oi\r\nTo: a@x.com\r\nMIME-Version: 1.0\r\n"
                              "Content-Type: text/plain\r\n\r\nOlá\r\n";
    struct Caso {
        const char* nome;
        QByteArray bytes;
        const char* motivo; // trecho do motivo; nulo = legível
    };
    // Reasons expected: an empty or whitespace-only file, bytes that are not a message, headers
    // with no body, and a message with no recipient.
    const QList<Caso> casos = {
        {"vazio", {}, "vazio"},
        {"só espaços", "  \r\n\r\n ", "vazio"},
        {"aleatório", aleatorio, "não é uma mensagem"},
        {"só cabeçalho", "From: x\r\nSubject: y\r\nTo: a@x.com\r\n", "só tem o cabeçalho"},
        {"cabeçalho e linha em branco", "From: x\r\nSubject: y\r\nTo: a@x.com\r\n\r\n",
         "só tem o cabeçalho"},
        {"sem destinatários",
         "From: x\r\nSubject: y\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\ncorpo\r\n",
         "não tem destinatários"},
        {"válido", valido, nullptr},
    };
    for (const Caso& c : casos) {
        const QString nome = QStringLiteral("1-2-%1.email").arg(QString::fromUtf8(c.nome));
        gravar(QStringLiteral("dados/caixa de saída/") + nome, c.bytes);
        CLNegEmail neg;
        // Starts with a sentinel so the test can see whether the reason was written; a readable
        // file must clear it.
        QString motivo = QStringLiteral("não mudou");
        const bool carregou = neg.loadOutboxMessage(naCaixa(nome), &motivo);
        if (c.motivo) {
            EXPECT_FALSE(carregou) << c.nome;
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.motivo))) << c.nome << ": "
                                                                      << motivo.toStdString();
        } else {
            EXPECT_TRUE(carregou) << c.nome;
            EXPECT_TRUE(motivo.isEmpty()) << c.nome;
        }
    }
    // Sumido não é defeito: motivo vazio.
    CLNegEmail neg;
    QString motivo = QStringLiteral("não mudou");
    // A missing file fails to load but clears the reason.
    EXPECT_FALSE(neg.loadOutboxMessage(naCaixa(QStringLiteral("nunca-existiu.email")), &motivo));
    EXPECT_TRUE(motivo.isEmpty());
}

TEST_F(ArquivosCaixaSaida, nomeDoRemetenteSobreviveAoArquivo) {
    // Names with commas, quotes, parentheses, '&' and angle brackets, all of which need quoting or
    // encoding in a From header.
    const QStringList nomes = {
        QStringLiteral("Loja, Ltda"),        QStringLiteral("Zé \"Bom\" Preço"),
        QStringLiteral("Ação & Cia, Ltda."), QStringLiteral("O'Neil (vendas)"),
        QStringLiteral("Maria"),             QStringLiteral("Promoção: 50% <hoje>"),
    };
    for (const QString& nome : nomes) {
        CLNegEmail neg;
        neg.newProjectCode();
        neg.setMessageMultipart(QStringLiteral("<p>oi</p>"), QString(), {});
        neg.setMessageConfig(nome, QStringLiteral("resposta@loja.test"), QStringLiteral("Assunto"),
                             QStringLiteral("a@x.com"), QString());
        ASSERT_TRUE(neg.sendToOutbox()) << nome.toStdString();
        CLNegEmail lido;
        ASSERT_TRUE(lido.loadOutboxMessage(neg.ultimoArquivoGravado()));
        EXPECT_EQ(lido.nomeRemetente(), nome);
        // A primeira linha continua sendo o remetente numa linha só.
        QFile f(neg.ultimoArquivoGravado());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readLine().startsWith("From: ")) << nome.toStdString();
        // Deletes the file through the loaded object before the next name is tried.
        ASSERT_TRUE(lido.apagarArquivo());
    }
}

TEST_F(ArquivosCaixaSaida, restoDoGrupoVaiNumArquivoNovoDaMesmaCampanha) {
    CLNegEmail neg;
    // A fixed project code, to check that the new file name keeps the campaign prefix.
    neg.gProjectCode = QStringLiteral("4242");
    neg.setMessageMultipart(QStringLiteral("<p>oi</p>"), QStringLiteral("oi"), {});
    neg.setMessageConfig(QStringLiteral("Loja"), QString(), QStringLiteral("Grupo"), QString(),
                         QStringLiteral("a@x.com, b@x.com, c@x.com"));
    ASSERT_TRUE(neg.sendToOutbox());
    CLNegEmail lido;
    ASSERT_TRUE(lido.loadOutboxMessage(neg.ultimoArquivoGravado()));
    // Writes the listed remaining recipients into a new file and returns its path, which must
    // differ from the original.
    const QString resto =
        lido.gravarParaOsRestantes({QStringLiteral("b@x.com"), QStringLiteral("c@x.com")});
    ASSERT_FALSE(resto.isEmpty());
    EXPECT_NE(resto, neg.ultimoArquivoGravado());
    EXPECT_TRUE(QFileInfo(resto).fileName().startsWith(QStringLiteral("4242-")));
    CLNegEmail novo;
    ASSERT_TRUE(novo.loadOutboxMessage(resto));
    // The remaining addresses end up in Bcc with To empty, and the subject and sender name carry
    // over.
    EXPECT_EQ(novo.cco(), (QStringList{QStringLiteral("b@x.com"), QStringLiteral("c@x.com")}));
    EXPECT_TRUE(novo.para().isEmpty());
    EXPECT_EQ(novo.assunto(), QStringLiteral("Grupo"));
    EXPECT_EQ(novo.nomeRemetente(), QStringLiteral("Loja"));
}

TEST(ArquivoSaidaRelogio, instantesSobemEDaoAHoraLocalDoMomento) {
    // O relógio dos carimbos guarda a diferença do fuso por segundo: cada instante tem de
    // dar as mesmas data e hora que a hora local daquele momento, e nunca repetir.
    qint64 anterior = 0;
    for (int i = 0; i < 3000; ++i) {
        const QDateTime t = ArquivoSaida::proximoInstante();
        const qint64 ms = t.toMSecsSinceEpoch();
        // Each instant is strictly later than the one before, even across 3000 quick calls that
        // fall within the same millisecond.
        ASSERT_GT(ms, anterior);
        anterior = ms;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
        // Date, time and stamp must match the local time for the same epoch milliseconds.
        ASSERT_EQ(t.date(), local.date());
        ASSERT_EQ(t.time(), local.time());
        ASSERT_EQ(ArquivoSaida::carimbo(t), ArquivoSaida::carimbo(local));
    }
}
