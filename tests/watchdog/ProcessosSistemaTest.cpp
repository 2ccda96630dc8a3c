#include "Falsos.h"
#include "Substitutos.h"
#include "Verificador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

bool contem(const QList<Processo>& lista, qint64 pid, const QString& executavel) {
    for (const Processo& p : lista) {
        if (p.pid == pid && p.executavel == executavel)
            return true;
    }
    return false;
}

// A tabela de verdade lida de /proc, com substitutos reais. O verificador olha pela
// tabela restrita à pasta do teste, que filtra a lista de verdade sem mudar os nomes.
TEST(ProcessosSistema, achaOVexiloPeloNomeDoArquivoEEncerraSoEle) {
    Substitutos s;
    const qint64 vexilo = s.iniciar("vexilo");
    const qint64 restart = s.iniciar("vexilorestart");
    ASSERT_NE(vexilo, 0);
    ASSERT_NE(restart, 0);

    const QList<Processo> lista = ProcessosSistema().listar();
    EXPECT_TRUE(contem(lista, vexilo, s.caminho("vexilo")));
    EXPECT_TRUE(contem(lista, restart, s.caminho("vexilorestart")));

    RelogioFalso relogio(QDateTime::currentDateTime());
    Verificador v(s.pasta(), s.caminho("vexilo"), s.processos(), relogio);
    EXPECT_TRUE(v.processExists("vexilo"));
    EXPECT_TRUE(v.processExists("VEXILO"));

    s.processos().encerrar(vexilo);
    // Só o vexilorestart sobra: não pode passar por Vexilo.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.processExists("vexilo"); }, 5000));
    EXPECT_TRUE(v.processExists("vexilorestart"));
    EXPECT_EQ(s.pids(), QList<qint64>{restart});
}

Processo doPid(qint64 pid) {
    for (const Processo& p : ProcessosSistema().listar())
        if (p.pid == pid)
            return p;
    return {};
}

// Pasta do programa e dono lidos de processos de verdade, nas formas que o Vexilo aceita.
TEST(ProcessosSistema, lePastaDoProgramaEDonoDeProcessosDeVerdade) {
    Substitutos s;
    const qint64 aqui = s.iniciar("vexilo");
    // a pasta de trabalho é a temporária, mas o executável está em outra pasta
    const qint64 outra = s.iniciar("outra/vexilo");
    const qint64 ambiente = s.iniciar("bin/vexilo", {s.caminho("bin"), s.pasta(), {}});
    const qint64 argumento = s.iniciar("bin/vexilo", {s.pasta(), {}, {"--pasta", "rel"}});
    for (qint64 pid : {aqui, outra, ambiente, argumento})
        ASSERT_NE(pid, 0);

    const qint64 eu = ProcessosSistema().uidProprio();
    EXPECT_EQ(eu, static_cast<qint64>(::getuid()));
    const struct {
        qint64 pid;
        QString pasta;
    } esperados[] = {{aqui, s.pasta()},
                     {outra, s.caminho("outra")},
                     {ambiente, s.pasta()},
                     {argumento, s.caminho("rel")}};
    for (const auto& e : esperados) {
        const Processo p = doPid(e.pid);
        EXPECT_EQ(p.pasta, e.pasta) << e.pid;
        EXPECT_EQ(p.uid, eu) << e.pid;
    }
}

// Um Vexilo atualizado enquanto roda tem o executável apagado; /proc então mostra
// "... (deleted)", e ele ainda precisa ser reconhecido (e encerrado) pelo nome.
TEST(ProcessosSistema, vexiloComExecutavelApagadoContinuaSendoVexilo) {
    Substitutos s;
    const qint64 vexilo = s.iniciar("vexilo");
    ASSERT_NE(vexilo, 0);
    ASSERT_TRUE(QFile::remove(s.caminho("vexilo")));

    EXPECT_TRUE(contem(ProcessosSistema().listar(), vexilo, s.caminho("vexilo")));
}

TEST(ProcessosSistema, naoIniciaOQueNaoEExecutavel) {
    Substitutos s;
    const QString semPermissao = s.copiar("vexilo");
    QFile::setPermissions(semPermissao, QFile::ReadOwner | QFile::WriteOwner);
    QDir(s.pasta()).mkdir("pasta");
    ProcessosSistema p;

    EXPECT_FALSE(p.iniciarDestacado(s.caminho("nao-existe"), s.pasta()));
    EXPECT_FALSE(p.iniciarDestacado(s.caminho("pasta"), s.pasta()));
    EXPECT_FALSE(p.iniciarDestacado(semPermissao, s.pasta()));
    EXPECT_TRUE(s.iniciados().isEmpty());
}

// Se o próprio PID algum dia cair na lista, o verificador não pode se matar antes de
// abrir o Vexilo de novo. Roda num processo filho para que a falha não derrube os testes.
TEST(ProcessosSistemaDeathTest, naoEncerraOProprioProcesso) {
    EXPECT_EXIT(
        {
            ProcessosSistema p;
            p.encerrar(QCoreApplication::applicationPid());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
