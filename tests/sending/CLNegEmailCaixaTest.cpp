/*
 * Tests for the outbox as seen through CLNegEmail, with a ListaReservas recording which files have
 * already been taken. The status methods count files and group them by campaign. getNextMessage
 * hands out files in name order and reserves each one, while getNextMessageQtd reports the
 * recipient count of the next free file without reserving it. ArquivoSaida must write under a free
 * name and never overwrite an existing file. Failed loads, impossible folders and unreachable
 * servers must leave the previous state intact. The fixture creates the outbox folder before each
 * test, and the single gReservas is shared by every CLNegEmail a test builds, so reservations
 * persist across instances.
 */
#include "LeituraMimeTeste.h"
#include "PastaTeste.h"
#include "core/Pasta.h"
#include "sending/ArquivoSaida.h"
#include "sending/CLNegEmail.h"
#include "sending/ListaReservas.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

class CLNegEmailCaixa : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        // Every test writes into the outbox, so the folder must exist before any helper runs.
        ASSERT_TRUE(QDir().mkpath(Pasta::caixaSaida()));
    }
    QString naCaixa(const QString& nome) const { return QDir(Pasta::caixaSaida()).filePath(nome); }
    // Um arquivo de mensagem com nome escolhido.
    void mensagem(const QString& nome, const QString& para, const QString& cco = {}) const {
        CLNegEmail neg;
        neg.setMessageMultipart(QStringLiteral("<p>x</p>"), QString(), {});
        // The file name is also the third setMessageConfig argument; the test that reloads a
        // message later reads it back through assunto().
        neg.setMessageConfig(QStringLiteral("Loja"), QString(), nome, para, cco);
        QFile f(naCaixa(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the serialized message under the chosen name, so tests control order and campaign
        // prefix.
        f.write(neg.serializar());
    }
    // Shared reservation list; building a new CLNegEmail does not reset what earlier instances
    // took.
    ListaReservas gReservas;
};

TEST_F(CLNegEmailCaixa, getOutboxStatusContaArquivosECampanhasLivres) {
    // Names follow campaign-stamp-subject: three "111" files and two "222" files give total 5 and
    // campanhas 2.
    for (const char* n : {"111-2024351-Assunto A.email", "111-2024352-Assunto A.email",
                          "111-2024353-Assunto A.email", "222-2024354-Assunto B.email",
                          "222-2024355-Assunto B.email"})
        mensagem(QString::fromUtf8(n), QStringLiteral("a@x.com"));
    // O que não é mensagem não conta: temporário de gravação, outro arquivo, pasta.
    gravar(QStringLiteral("dados/caixa de saída/.gravando-1-1.tmp"), "From: x\r\n\r\nmeio");
    gravar(QStringLiteral("dados/caixa de saída/notas.txt"), "x");
    // A directory with the .email suffix must not be counted as a message.
    ASSERT_TRUE(QDir().mkpath(naCaixa(QStringLiteral("333-1-pasta.email"))));

    CLNegEmail neg(&gReservas);
    int total = -1, campanhas = -1;
    QStringList lista;
    neg.getOutboxStatus(total, campanhas, lista);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(campanhas, 2);
    // Each campaign is listed once, as its prefix and subject without the stamp, so
    // "111-2024351-Assunto A.email" appears as "111-Assunto A.email".
    EXPECT_EQ(lista, (QStringList{QStringLiteral("111-Assunto A.email"),
                                  QStringLiteral("222-Assunto B.email")}));

    // Os arquivos pegos saem da conta.
    ASSERT_FALSE(neg.getNextMessage(QStringLiteral("222")).isEmpty());
    ASSERT_FALSE(neg.getNextMessage(QStringLiteral("222")).isEmpty());
    neg.getOutboxStatus(total, campanhas, lista);
    // The two reserved "222" files leave the count: 5-2=3, and campaign 222 drops from the list.
    EXPECT_EQ(total, 3);
    EXPECT_EQ(campanhas, 1);
    EXPECT_EQ(lista, QStringList{QStringLiteral("111-Assunto A.email")});
}

TEST_F(CLNegEmailCaixa, proximoArquivoEmOrdemComFiltroESemRepetir) {
    mensagem(QStringLiteral("222-1-b.email"), QStringLiteral("b@x.com"));
    mensagem(QStringLiteral("111-1-a.email"), QStringLiteral("a@x.com"),
             QStringLiteral("c@x.com, d@x.com"));
    mensagem(QStringLiteral("111-2-C.email"), QStringLiteral("c@x.com"));

    CLNegEmail neg(&gReservas);
    // Contar não reserva.
    EXPECT_EQ(neg.getNextMessageQtd(QString()), 3);
    EXPECT_EQ(neg.getNextMessageQtd(QString()), 3);
    // With filter "222", the next file is "222-1-b.email", which has one recipient.
    EXPECT_EQ(neg.getNextMessageQtd(QStringLiteral("222")), 1);

    EXPECT_EQ(neg.getNextMessage(QString()), naCaixa(QStringLiteral("111-1-a.email")));
    EXPECT_TRUE(gReservas.jaPegou(naCaixa(QStringLiteral("111-1-a.email"))));
    // Filter "-c." finds "111-2-C.email", so the match ignores case here.
    EXPECT_EQ(neg.getNextMessage(QStringLiteral("-c.")), naCaixa(QStringLiteral("111-2-C.email")));
    // A filter that matches nothing returns an empty path and reserves nothing.
    EXPECT_EQ(neg.getNextMessage(QStringLiteral("zzz")), QString());
    EXPECT_EQ(neg.getNextMessage(QString()), naCaixa(QStringLiteral("222-1-b.email")));
    EXPECT_EQ(neg.getNextMessage(QString()), QString());
    // Once every file is reserved there is no next file, so the count is 0.
    EXPECT_EQ(neg.getNextMessageQtd(QString()), 0);

    // Liberados, voltam a ser oferecidos.
    gReservas.liberarTodas();
    // After the reservations are released, the first file by name is offered again.
    EXPECT_EQ(neg.getNextMessage(QString()), naCaixa(QStringLiteral("111-1-a.email")));
}

TEST_F(CLNegEmailCaixa, contagemDoProximoArquivo) {
    struct Caso {
        const char* nome;
        QByteArray conteudo; // vazio: mensagem montada com os endereços abaixo
        QString para;
        QString cco;
        int esperado;
    } casos[] = {
        {"grupo de dez",
         {},
         QString(),
         QStringLiteral("a1@x.com,a2@x.com,a3@x.com,a4@x.com,a5@x.com,a6@x.com,a7@x.com,"
                        "a8@x.com,a9@x.com,a10@x.com"),
         10},
        {"para e cco", {}, QStringLiteral("p@x.com"), QStringLiteral("q@x.com, r@x.com"), 3},
        // Ilegível: conta um, para não parar a fila (entregue, falha e a fila anda).
        {"ilegível", QByteArray("\x01\x02 lixo sem cabeçalho", 20), QString(), QString(), 1},
    };
    for (const Caso& c : casos) {
        // Empties the folder for each case so the single file is the next one.
        QDir(Pasta::caixaSaida()).removeRecursively();
        QDir().mkpath(Pasta::caixaSaida());
        if (c.conteudo.isEmpty())
            mensagem(QStringLiteral("1-1-x.email"), c.para, c.cco);
        else
            gravar(QStringLiteral("dados/caixa de saída/1-1-x.email"), c.conteudo);
        CLNegEmail neg(&gReservas);
        // The count is To plus Cco addresses; a file that cannot be parsed counts as 1.
        EXPECT_EQ(neg.getNextMessageQtd(QString()), c.esperado) << c.nome;
    }
}

TEST_F(CLNegEmailCaixa, duasLinhasNuncaPegamOMesmoArquivo) {
    constexpr int kArquivos = 200;
    constexpr int kLinhas = 4;
    for (int i = 0; i < kArquivos; ++i)
        gravar(QStringLiteral("dados/caixa de saída/1-%1-x.email").arg(i, 4, 10, QLatin1Char('0')),
               "From: x\r\nSubject: x\r\nTo: a@x.com\r\n\r\nx");
    std::vector<QStringList> pegos(kLinhas);
    std::vector<std::thread> linhas;
    for (int t = 0; t < kLinhas; ++t)
        linhas.emplace_back([this, t, &pegos] {
            // Each thread has its own CLNegEmail but they share gReservas, which is what must
            // prevent double hand-outs.
            CLNegEmail neg(&gReservas);
            for (QString a = neg.getNextMessage(QString()); !a.isEmpty();
                 a = neg.getNextMessage(QString()))
                pegos[t] << a;
        });
    for (auto& l : linhas)
        l.join();
    QSet<QString> todos;
    int soma = 0;
    for (const QStringList& p : pegos) {
        soma += int(p.size());
        for (const QString& a : p)
            todos.insert(a);
    }
    // Sum 200 shows no file was lost; 200 distinct paths shows none was handed out twice.
    EXPECT_EQ(soma, kArquivos);
    EXPECT_EQ(todos.size(), kArquivos);
}

TEST_F(CLNegEmailCaixa, gravacaoNuncaSobrescreveUmArquivoDaCaixa) {
    // Os dois jeitos de gravar: sem nome até o fim (Linux) e com nome temporário.
    using Gravar =
        QString (*)(const QString&, const QString&, const QString&, const QList<QByteArray>&);
    const std::pair<const char*, Gravar> jeitos[] = {
        {"anônimo", &ArquivoSaida::gravar}, {"temporário", &ArquivoSaida::gravarComTemporario}};
    for (const auto& [nomeJeito, gravarArquivo] : jeitos) {
        SCOPED_TRACE(nomeJeito);
        QDir(Pasta::caixaSaida()).removeRecursively();
        // Ocupa os nomes dos próximos 300 ms: a gravação precisa achar um nome livre sem
        // tocar nesses arquivos.
        const QDateTime agora = QDateTime::currentDateTime();
        QStringList ocupados;
        for (int ms = 0; ms < 300; ++ms) {
            // The names for every millisecond in the next 300 ms are occupied, so a writer that
            // builds its name from the current time must find another one.
            const QString nome = ArquivoSaida::nomeArquivo(
                QStringLiteral("77"), ArquivoSaida::carimbo(agora.addMSecs(ms)),
                QStringLiteral("x"));
            gravar(QStringLiteral("dados/caixa de saída/") + nome, "ocupado");
            ocupados << naCaixa(nome);
        }
        const QString novo = gravarArquivo(Pasta::caixaSaida(), QStringLiteral("77"),
                                           QStringLiteral("x"), {"conteúdo ", "em pedaços"});
        ASSERT_FALSE(novo.isEmpty());
        EXPECT_FALSE(ocupados.contains(novo));
        EXPECT_EQ(lerBytes(novo), "conteúdo em pedaços");
        for (const QString& o : ocupados)
            ASSERT_EQ(lerBytes(o), "ocupado") << o.toStdString();
        // Nenhum temporário sobrou.
        EXPECT_EQ(QDir(Pasta::caixaSaida()).entryList(QDir::Files | QDir::Hidden).size(), 301);
    }
}

TEST_F(CLNegEmailCaixa, pastaQueNaoPodeSerCriadaDaFalso) {
    // Um arquivo comum onde deveria estar a pasta "dados".
    QDir(Pasta::dados()).removeRecursively();
    // A regular file named "dados" makes creating the outbox path impossible.
    gravar(QStringLiteral("dados"), "não é pasta");
    CLNegEmail neg;
    neg.setMessageMultipart(QStringLiteral("<p>x</p>"), QString(), {});
    neg.setMessageConfig(QString(), QString(), QStringLiteral("t"), QStringLiteral("a@x.com"),
                         QString());
    // The failed send must also leave no last written file recorded.
    EXPECT_FALSE(neg.sendToOutbox());
    EXPECT_TRUE(neg.ultimoArquivoGravado().isEmpty());
}

TEST_F(CLNegEmailCaixa, carregarQueFalhaMantemAMensagemAnterior) {
    mensagem(QStringLiteral("1-1-Primeira.email"), QStringLiteral("a@x.com"));
    gravar(QStringLiteral("dados/caixa de saída/1-2-vazia.email"), QByteArray());
    CLNegEmail neg(&gReservas);
    ASSERT_TRUE(neg.loadOutboxMessage(naCaixa(QStringLiteral("1-1-Primeira.email"))));
    EXPECT_FALSE(neg.loadOutboxMessage(naCaixa(QStringLiteral("1-2-vazia.email"))));
    EXPECT_FALSE(neg.loadOutboxMessage(naCaixa(QStringLiteral("nao-existe.email"))));
    // The empty and missing files both fail, and subject and file name stay those of the first
    // message.
    EXPECT_EQ(neg.assunto(), "1-1-Primeira.email");
    EXPECT_EQ(neg.gMessageFileName, naCaixa(QStringLiteral("1-1-Primeira.email")));
}

TEST_F(CLNegEmailCaixa, sendEmailSemConexaoPossivel) {
    mensagem(QStringLiteral("1-1-a.email"), QStringLiteral("a@x.com"));
    gravar(QStringLiteral("dados/caixa de saída/1-2-b.email"),
           "From: x\r\nSubject: sem destinatarios\r\nContent-Type: text/plain\r\n\r\nx");
    CLNegEmail neg(&gReservas);

    // Porta que não é número: problema da conta, a mensagem espera.
    ASSERT_TRUE(neg.loadOutboxMessage(naCaixa(QStringLiteral("1-1-a.email"))));
    neg.gContaEmail.gEmail = QStringLiteral("conta@x.com");
    neg.gContaEmail.gServidor = QStringLiteral("127.0.0.1");
    // A non-numeric port fails before any connection; the result blames the account and the
    // message file stays in the outbox.
    neg.gContaEmail.gPorta = QStringLiteral("abc");
    const ResultadoSmtp r = neg.sendEmail();
    EXPECT_FALSE(r.aceita);
    EXPECT_EQ(r.culpa(), ResultadoSmtp::Culpa::Conta);
    EXPECT_TRUE(r.erro.contains(QLatin1String("socket"))) << r.erro.toStdString();
    EXPECT_TRUE(QFile::exists(naCaixa(QStringLiteral("1-1-a.email"))));

    // Sem destinatário nenhum nunca vai sair: nem chega a ser carregado, e o motivo diz
    // por quê (quem envia põe o arquivo de lado).
    QString motivo;
    // A message with neither To nor Cco is rejected at load, and the reason mentions recipients.
    EXPECT_FALSE(neg.loadOutboxMessage(naCaixa(QStringLiteral("1-2-b.email")), &motivo));
    EXPECT_TRUE(motivo.contains(QStringLiteral("destinatários"))) << motivo.toStdString();
}
