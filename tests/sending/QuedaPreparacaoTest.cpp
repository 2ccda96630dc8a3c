// A preparação morta no meio (kill -9) num processo à parte: o "Enviar agora" seguinte,
// sobre a mesma lista recarregada sem status, não manda de novo para quem já estava na
// caixa de saída, e todos recebem exatamente uma mensagem.

#include "PreparacaoTeste.h"
#include "sending/DiarioPreparacao.h"

#include <QHash>
#include <QProcess>

namespace {

// O "To:" da terceira linha de cada arquivo (as ações da caixa leem assim).
QHash<QString, int> destinatariosNaCaixa(const QStringList& arquivos) {
    QHash<QString, int> r;
    for (const QString& a : arquivos) {
        QFile f(a);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine();
        f.readLine();
        const QByteArray para = f.readLine().trimmed();
        if (para.startsWith("To: "))
            ++r[QString::fromUtf8(para.mid(4))];
    }
    return r;
}

} // namespace

TEST_F(PreparacaoTeste, mortaNoMeioNaoRepeteQuemJaEstavaNaCaixa) {
    const int total = 20000;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(PREPARACAO_SEM_JANELA),
            {QStringLiteral("--pasta"), gDir.path(), QStringLiteral("--linhas"),
             QString::number(total)});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return arquivos().size() >= 300 || p.state() != QProcess::Running; }, 60000));
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "a preparação terminou antes do kill";
    const int antes = int(arquivos().size());
    ASSERT_LT(antes, total);
    ASSERT_TRUE(DiarioPreparacao::existe());

    // A lista volta do disco sem os status (eles só existiam na memória do morto).
    carregarPessoas(total);
    EntradaPreparacao e = entradaBase();
    e.formato = 0;
    const ResumoPreparacao r = preparar(e, 1);
    EXPECT_EQ(r.recuperados, antes);
    EXPECT_EQ(r.mensagens, total - antes);
    EXPECT_EQ(status(), QStringList(total, QStringLiteral("3")));
    const QHash<QString, int> vezes = destinatariosNaCaixa(arquivos());
    EXPECT_EQ(vezes.size(), total);
    int repetidos = 0;
    for (auto it = vezes.begin(); it != vezes.end(); ++it)
        repetidos += it.value() != 1;
    EXPECT_EQ(repetidos, 0);
    EXPECT_FALSE(DiarioPreparacao::existe());
}
