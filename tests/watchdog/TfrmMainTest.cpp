/*
 * Checks how the TfrmMain window follows a Verificador driven by a fake process table and a fake
 * clock. The window stays hidden while the heartbeat is recent. It appears, centered and already
 * showing the reason, before the first kill. Cenario declares the folder, processes and clock
 * before v, and v before janela, because each member is built from references to the earlier ones.
 */
#include "TfrmMain.h"

#include "Falsos.h"
#include "Verificador.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// This is the fixed start of the fake clock. A heartbeat at 14:00 is 30 minutes old, and one at
// 14/07 14:30 is 24 hours old.
const QDateTime inicio(QDate(2024, 7, 15), QTime(14, 30, 0));
const QString exeVexilo = QStringLiteral("/opt/vexilo/vexilo");

struct Cenario {
    explicit Cenario(const QByteArray& batimento) : relogio(inicio) {
        QFile f(QDir(pasta.path()).filePath("memory_clean.txt"));
        if (f.open(QIODevice::WriteOnly))
            f.write(batimento);
        // PID 42 runs the Vexilo path and works in the watched folder, so the verifier treats it
        // as its own.
        processos.adicionar(42, exeVexilo, pasta.path());
    }
    QTemporaryDir pasta;
    ProcessosFalsos processos;
    RelogioFalso relogio;
    Verificador v{pasta.path(), exeVexilo, processos, relogio};
    TfrmMain janela{v};
};

TEST(JanelaVerificador, ficaEscondidaEnquantoOBatimentoEstaEmDia) {
    Cenario c("15/07/2024 14:00:00\n");
    c.v.verificar();

    EXPECT_FALSE(c.janela.isVisible());
    EXPECT_TRUE(c.janela.mmoLog->toPlainText().isEmpty());

    EXPECT_EQ(c.janela.windowTitle(), "Módulo anti-travamento do Vexilo");
    EXPECT_EQ(c.janela.lblTitulo->text(), "Ativando anti-travamento do Vexilo...");
    EXPECT_TRUE(c.janela.lblTitulo->font().bold());
    EXPECT_TRUE(c.janela.mmoLog->isReadOnly());
    EXPECT_EQ(c.janela.mmoLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(c.janela.size(), QSize(640, 361));
    EXPECT_EQ(c.janela.minimumSize(), c.janela.maximumSize());
    EXPECT_EQ(c.janela.windowType(), Qt::Tool);
    EXPECT_TRUE(c.janela.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// A janela tem de estar à vista, com o motivo escrito, antes de o Vexilo sumir.
TEST(JanelaVerificador, apareceCentralizadaAntesDeEncerrarOVexilo) {
    Cenario c("14/07/2024 14:30:00\n");
    bool visivelNoEncerramento = false;
    QString registroNoEncerramento;
    // The kill hook fires more than once during a restart. The early return keeps only the
    // snapshot taken at the first kill.
    c.processos.aoEncerrar = [&](qint64) {
        if (!registroNoEncerramento.isEmpty())
            return;
        visivelNoEncerramento = c.janela.isVisible();
        registroNoEncerramento = c.janela.mmoLog->toPlainText();
    };

    c.v.verificar();

    EXPECT_TRUE(visivelNoEncerramento);
    EXPECT_EQ(registroNoEncerramento,
              "15/07/2024 14:30:00: Iniciando restabelecimento do Vexilo...\n"
              "15/07/2024 14:30:00: Removendo o Vexilo da memória...");
    EXPECT_TRUE(c.janela.isVisible());
    const QStringList linhas = c.janela.mmoLog->toPlainText().split('\n');
    // There are seven lines: the two taken at the first kill, "Aguardando fechamento", "Abrindo",
    // and the countdown 3, 2, 1. "Aguardando" reads 14:30:04 because the clock advanced through
    // waits of 1000 and 3000 ms.
    ASSERT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas.at(2), "15/07/2024 14:30:04: Aguardando fechamento...");
    EXPECT_EQ(linhas.at(6), "15/07/2024 14:30:12: 1...");
    const QPoint centro = c.janela.screen()->availableGeometry().center();
    // Two pixels of slack allow for rounding when the centers are computed.
    EXPECT_LE((c.janela.frameGeometry().center() - centro).manhattanLength(), 2);
}

} // namespace
