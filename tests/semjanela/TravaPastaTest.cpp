// A trava da pasta do programa: um dono por vez, a recusa diz quem é o dono, e a trava de
// um processo que morreu (mesmo com kill -9) é tomada sem pergunta.

#include "core/TravaPasta.h"

#include "ImpressaoQt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QByteArray conteudo(const QString& pasta) {
    QFile f(QDir(pasta).filePath(TravaPasta::kNomeArquivo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TravaPasta, umDonoPorVezEARecusaDizQuemEONQueFazer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Caso {
        TravaPasta::Modo dono;
        TravaPasta::Modo pedinte;
        const char* trecho;
    };
    const Caso casos[] = {
        {TravaPasta::Modo::Janela, TravaPasta::Modo::Envio,
         "O Vexilo já está aberto com a pasta do programa"},
        {TravaPasta::Modo::Janela, TravaPasta::Modo::Envio, "Feche o Vexilo antes de enviar"},
        {TravaPasta::Modo::Janela, TravaPasta::Modo::Janela, "Use a janela que já está aberta"},
        {TravaPasta::Modo::Envio, TravaPasta::Modo::Envio,
         "Um envio sem janela (vexilo enviar) já está usando"},
        {TravaPasta::Modo::Envio, TravaPasta::Modo::Janela, "Espere ele terminar para abrir"},
    };
    for (const Caso& c : casos) {
        TravaPasta primeira;
        ASSERT_TRUE(primeira.tomar(dir.path(), c.dono)) << primeira.motivo().toStdString();
        TravaPasta segunda;
        EXPECT_FALSE(segunda.tomar(dir.path(), c.pedinte));
        EXPECT_TRUE(segunda.dono().conhecido);
        EXPECT_EQ(segunda.dono().pid, qint64(::getpid()));
        EXPECT_EQ(segunda.dono().modo, c.dono);
        EXPECT_TRUE(segunda.motivo().contains(QString::fromUtf8(c.trecho)))
            << segunda.motivo().toStdString();
        EXPECT_TRUE(
            segunda.motivo().contains(QStringLiteral("processo %1").arg(qint64(::getpid()))))
            << segunda.motivo().toStdString();
        primeira.soltar();
        // Solta, o próximo toma.
        EXPECT_TRUE(segunda.tomar(dir.path(), c.pedinte)) << segunda.motivo().toStdString();
    }
}

TEST(TravaPasta, oTextoDeUmProcessoQueJaSeFoiNaoSegura) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // O que sobrou de um Vexilo que caiu: o arquivo com o processo dele, sem trava.
    QFile f(QDir(dir.path()).filePath(TravaPasta::kNomeArquivo));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pid=999999999\nmodo=janela\ndesde=2024-05-10T10:00:00\n");
    f.close();
    TravaPasta t;
    ASSERT_TRUE(t.tomar(dir.path(), TravaPasta::Modo::Envio)) << t.motivo().toStdString();
    EXPECT_TRUE(conteudo(dir.path()).contains("pid=" + QByteArray::number(qint64(::getpid()))));
    EXPECT_TRUE(conteudo(dir.path()).contains("modo=envio"));
}

TEST(TravaPasta, aTravaDeUmProcessoMortoComKillNoveETomada) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Outro processo (o flock do util-linux) segura a trava do jeito do Vexilo e morre
    // sem soltar.
    QProcess dono;
    dono.start(QStringLiteral("flock"),
               {QStringLiteral("-o"), QDir(dir.path()).filePath(TravaPasta::kNomeArquivo),
                QStringLiteral("sleep"), QStringLiteral("20")});
    ASSERT_TRUE(dono.waitForStarted(5000));
    TravaPasta t;
    // Ele espera a vez: a trava só fica com ele quando esta é solta.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const bool tomou = t.tomar(dir.path(), TravaPasta::Modo::Envio);
            t.soltar();
            return !tomou;
        },
        5000));
    ::kill(pid_t(dono.processId()), SIGKILL);
    ASSERT_TRUE(dono.waitForFinished(5000));
    // O filho do flock ("sleep") herda a trava por um instante, até fechá-la antes de
    // começar; numa máquina carregada esse instante pode passar do fim do pai.
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.tomar(dir.path(), TravaPasta::Modo::Envio); }, 5000))
        << t.motivo().toStdString();
}

TEST(TravaPasta, umaPastaQueNaoDaParaEscreverExplicaOMotivo) {
    TravaPasta t;
    EXPECT_FALSE(t.tomar(QStringLiteral("/pasta/que/nao/existe"), TravaPasta::Modo::Envio));
    EXPECT_TRUE(t.motivo().contains(QStringLiteral("Não foi possível criar o arquivo de trava")))
        << t.motivo().toStdString();
    EXPECT_FALSE(t.tomada());
}
