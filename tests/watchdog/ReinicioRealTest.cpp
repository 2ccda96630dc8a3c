#include "Relogio.h"
#include "Substitutos.h"
#include "Verificador.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// O relógio de verdade, com as esperas do reinício encurtadas vinte vezes (13 s viram
// 650 ms), ainda rodando o laço de eventos como no programa.
class RelogioRapido : public RelogioSistema {
public:
    void esperar(int ms) override { RelogioSistema::esperar(ms / 20); }
};

QString vencido() {
    return QDateTime::currentDateTime().addSecs(-24 * 3600).toString("dd/MM/yyyy HH:mm:ss") + '\n';
}

// Do começo ao fim com processos de verdade: o substituto "vexilo" é encerrado com
// kill(2), um novo é aberto na pasta do programa sem argumentos, e o verificador
// termina. Tudo restrito aos substitutos da pasta temporária.
TEST(ReinicioReal, encerraOVexiloAbreOutroETermina) {
    Substitutos s;
    const qint64 antigo = s.iniciar("vexilo");
    ASSERT_NE(antigo, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.iniciados().size() == 1; }, 5000));
    s.gravarBatimento(vencido());

    RelogioRapido relogio;
    Verificador v(s.pasta(), s.caminho("vexilo"), s.processos(), relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);
    v.tmCheck.setInterval(20);
    ASSERT_TRUE(terminou.wait(15000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return s.iniciados().size() == 2; }, 5000));
    const QStringList linhas = s.iniciados();
    EXPECT_EQ(linhas.at(0), QString("%1 0").arg(antigo));
    const QStringList novo = linhas.at(1).split(' ');
    ASSERT_EQ(novo.size(), 2);
    EXPECT_NE(novo.at(0).toLongLong(), antigo);
    EXPECT_EQ(novo.at(1), "0") << "o Vexilo reaberto recebeu argumentos";
    // O antigo morreu e só o novo roda.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return s.pids() == QList<qint64>{novo.at(0).toLongLong()}; }, 5000));
}

// Três Vexilos de verdade: o desta pasta, um de outra pasta do programa (aberto de um
// terminal parado nesta) e um que trabalha nesta pela VEXILO_PASTA. Os dois desta pasta
// saem; o de outra pasta continua rodando; o novo trabalha nesta pasta mesmo com o
// executável em outra, porque recebeu a pasta no ambiente.
TEST(ReinicioReal, soEncerraOsVexilosDestaPastaEReabreNela) {
    Substitutos s;
    const qint64 nosso = s.iniciar("vexilo");
    const qint64 outraPasta = s.iniciar("outra/vexilo");
    const qint64 viaAmbiente = s.iniciar("bin/vexilo", {s.caminho("bin"), s.pasta(), {}});
    for (qint64 pid : {nosso, outraPasta, viaAmbiente})
        ASSERT_NE(pid, 0);
    s.gravarBatimento(vencido());

    RelogioRapido relogio;
    Verificador v(s.pasta(), s.caminho("bin/vexilo"), s.processos(), relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);
    v.tmCheck.setInterval(20);
    ASSERT_TRUE(terminou.wait(15000));

    qint64 novo = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<qint64> vivos = s.pids();
            if (vivos.size() != 2 || !vivos.contains(outraPasta))
                return false;
            novo = vivos.at(0) == outraPasta ? vivos.at(1) : vivos.at(0);
            return true;
        },
        5000));
    EXPECT_NE(novo, nosso);
    EXPECT_NE(novo, viaAmbiente);
    bool achou = false;
    for (const Processo& p : ProcessosSistema().listar()) {
        if (p.pid != novo)
            continue;
        achou = true;
        EXPECT_EQ(p.executavel, s.caminho("bin/vexilo"));
        EXPECT_EQ(p.pasta, s.pasta());
    }
    EXPECT_TRUE(achou);
}

TEST(ReinicioReal, semExecutavelDoVexiloTerminaAssimMesmo) {
    Substitutos s;
    const qint64 antigo = s.iniciar("vexilo");
    ASSERT_NE(antigo, 0);
    s.gravarBatimento(vencido());

    RelogioRapido relogio;
    Verificador v(s.pasta(), s.caminho("sumiu/vexilo"), s.processos(), relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);
    v.tmCheck.setInterval(20);
    ASSERT_TRUE(terminou.wait(15000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return s.pids().isEmpty(); }, 5000));
    EXPECT_EQ(s.iniciados().size(), 1);
}

} // namespace
