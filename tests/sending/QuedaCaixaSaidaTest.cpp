// O programa morto no meio do envio (kill -9), com a caixa de saída de verdade num
// processo à parte: o que foi contado para a conta, o que foi aceito e o que chegou ao
// log sobrevivem, e nada é enviado duas vezes depois de reiniciar.

#include "ControladorCaixaSaidaTeste.h"
#include "database/Sqlite.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>

class QuedaCaixaSaida : public CaixaSaidaTeste {
protected:
    void TearDown() override {
        for (auto& p : gProcessos)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        gProcessos.clear();
        CaixaSaidaTeste::TearDown();
    }

    // Inicia a caixa sem janela e espera ela começar a distribuir.
    QProcess& iniciarProcesso() {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(CAIXA_SEM_JANELA), {QStringLiteral("--pasta"), gDir.path()});
        EXPECT_TRUE(p->waitForStarted(10000));
        QByteArray saida;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                saida += p->readAllStandardOutput();
                return saida.contains("PRONTO") || p->state() == QProcess::NotRunning;
            },
            30000));
        EXPECT_TRUE(saida.contains("PRONTO"));
        gProcessos.push_back(std::move(p));
        return *gProcessos.back();
    }
    static void matar(QProcess& p) {
        p.kill(); // SIGKILL: nada de encerramento
        p.waitForFinished(10000);
    }
    static void encerrar(QProcess& p) {
        p.terminate(); // SIGTERM: grava o que tem e sai
        ASSERT_TRUE(p.waitForFinished(30000));
    }

    // Os itens (destinatários) das entradas "enviado" do log de atividades.
    QStringList itensEnviados() const {
        Sqlite::Conexao c;
        if (!c.abrir(caminho(QStringLiteral("bd.sdb"))))
            return {};
        Sqlite::Comando q =
            c.preparar(QStringLiteral("SELECT item FROM tbLog WHERE codigo_log = 8"));
        QStringList r;
        while (q.next())
            r << q.valor(0).toString();
        return r;
    }

    std::vector<std::unique_ptr<QProcess>> gProcessos;
};

TEST_F(QuedaCaixaSaida, contagemDaContaSobreviveAoKillLogoDepoisDoEnvio) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 100, 1000);
    catalogo(1);
    QProcess& p = iniciarProcesso();
    // Um tempo quieto depois da gravação da partida: a mudança seguinte vai ao disco na hora.
    const QString status = caminho(ControladorCaixaSaida::kNomeContasStatus);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(status) &&
                   QFileInfo(status).lastModified().msecsTo(QDateTime::currentDateTime()) > 1200;
        },
        10000));
    arquivo(QStringLiteral("Antes da queda"), QStringLiteral("1111"),
            QStringLiteral("um@destino.test"));
    // Morto logo depois que o programa viu o aceite: a despedida (QUIT) só sai depois da
    // anotação da entrega. Matar quando só o servidor guardou a mensagem é o caso do
    // próprio SMTP (o 250 não chegou a ser lido), que o teste seguinte cobre.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (s.mensagens().size() != 1)
                return false;
            for (const EventoSmtp& e : s.eventos())
                if (e.evento == QLatin1String("quit"))
                    return true;
            return false;
        },
        30000));
    matar(p);
    EXPECT_TRUE(QString::fromUtf8(ler(ControladorCaixaSaida::kNomeContasStatus))
                    .contains(QStringLiteral("[qtdhora]1;")))
        << ler(ControladorCaixaSaida::kNomeContasStatus).toStdString();

    // De volta: nada sai de novo, e o envio que o kill deixou fora do log entra nele uma vez.
    arquivo(QStringLiteral("Depois da queda"), QStringLiteral("1111"),
            QStringLiteral("dois@destino.test"));
    QProcess& depois = iniciarProcesso();
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 30000));
    encerrar(depois);
    EXPECT_EQ(assuntos(s),
              (QStringList{QStringLiteral("Antes da queda"), QStringLiteral("Depois da queda")}));
    QStringList itens = itensEnviados();
    itens.sort();
    EXPECT_EQ(itens, (QStringList{QStringLiteral("dois@destino.test"),
                                  QStringLiteral("um@destino.test")}));
    EXPECT_TRUE(QString::fromUtf8(ler(ControladorCaixaSaida::kNomeContasStatus))
                    .contains(QStringLiteral("[qtdhora]2;")));
}

TEST_F(QuedaCaixaSaida, killNoMeioDaCampanhaNaoPerdeLogNemRepeteMensagem) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 10000, 100000);
    catalogo(3);
    const int total = 150;
    for (int i = 0; i < total; ++i)
        arquivo(QStringLiteral("Campanha %1").arg(i), QStringLiteral("1111"),
                QStringLiteral("c%1@destino.test").arg(i));
    QProcess& p = iniciarProcesso();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= 40; }, 60000));
    matar(p);
    const int antes = int(s.mensagens().size());
    EXPECT_LT(antes, total);

    QProcess& depois = iniciarProcesso();
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 120000)) << naCaixa().size();
    encerrar(depois);

    // Cada destinatário recebeu a mensagem uma vez. A exceção é a do próprio SMTP: o
    // servidor guardou a mensagem e o programa morreu antes de ler o 250; ele não tem como
    // saber, e envia de novo. Essa cópia fica numa conexão sem despedida (QUIT), mas nem
    // toda conexão sem despedida é uma cópia: o programa pode ter lido o 250 e anotado a
    // entrega, e morrido antes do QUIT; então ela não sai de novo.
    QSet<int> comDespedida;
    for (const EventoSmtp& e : s.eventos())
        if (e.evento == QLatin1String("quit"))
            comDespedida.insert(e.conexao);
    QSet<int> semDespedida;
    QMap<QString, int> comQuit;
    QMap<QString, int> semQuit;
    for (const MensagemSmtp& m : s.mensagens()) {
        const bool despediu = comDespedida.contains(m.conexao);
        if (!despediu)
            semDespedida.insert(m.conexao);
        for (const QString& d : m.destinatarios)
            ++(despediu ? comQuit : semQuit)[d];
    }
    EXPECT_LE(semDespedida.size(), 3); // no máximo uma por processo no momento do kill
    for (int i = 0; i < total; ++i) {
        const QString d = QStringLiteral("c%1@destino.test").arg(i);
        EXPECT_GE(comQuit.value(d) + semQuit.value(d), 1) << d.toStdString();
        EXPECT_LE(comQuit.value(d), 1) << d.toStdString();
        EXPECT_LE(semQuit.value(d), 1) << d.toStdString();
    }
    // E ninguém de fora da lista.
    QSet<QString> destinatarios(comQuit.keyBegin(), comQuit.keyEnd());
    destinatarios.unite(QSet<QString>(semQuit.keyBegin(), semQuit.keyEnd()));
    EXPECT_EQ(destinatarios.size(), total);
    QMap<QString, int> noLog;
    for (const QString& item : itensEnviados())
        ++noLog[item];
    EXPECT_EQ(noLog.size(), total);
    for (auto it = noLog.cbegin(); it != noLog.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}
