/*
 * Drives Verificador with ProcessosFalsos and RelogioFalso. It checks which heartbeat contents
 * trigger a restart, and which table entries count as our Vexilo by file name, owner, program
 * folder and windowless mode. It also checks the exact order of the restart steps and that tmCheck
 * fires a check by itself. Each test makes its own temporary folder holding memory_clean.txt.
 * Outcomes are read from the fake's encerrados and iniciados lists, the terminou signal count and
 * whether tmCheck is still active.
 */
#include "Verificador.h"

#include "Falsos.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Meio de julho: nenhum fuso muda de horário perto disto.
const QDateTime inicio(QDate(2024, 7, 15), QTime(14, 30, 0));
// This file is not created on disk. It is only handed to Verificador and compared with what the
// fake records as started.
const QString exeVexilo = QStringLiteral("/opt/vexilo/vexilo");

// A failed ASSERT_TRUE here returns only from this helper, not from the calling test.
void gravar(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// --- Idade e leitura do batimento -------------------------------------------------

struct CasoBatimento {
    const char* nome;
    // nullopt means no heartbeat file is written at all.
    std::optional<QByteArray> conteudo; // sem valor: não há arquivo
    bool reinicia;
};

// With PrintTo, gtest prints the case name instead of the struct's raw bytes.
void PrintTo(const CasoBatimento& caso, std::ostream* os) {
    *os << caso.nome;
}

class BatimentoVerificador : public ::testing::TestWithParam<CasoBatimento> {};

// The clock reads 14:30:00. A heartbeat at 13:00:01 is 5399 s old and 13:00:00 is 5400 s old. The
// future cases mirror this: 15:59:59 is 5399 s ahead and 16:00:00 is 5400 s ahead, so the distance
// counts in both directions.
TEST_P(BatimentoVerificador, reiniciaSoComBatimentoLegivelDe5400sOuMais) {
    const CasoBatimento& caso = GetParam();
    QTemporaryDir pasta;
    if (caso.conteudo)
        gravar(QDir(pasta.path()).filePath("memory_clean.txt"), *caso.conteudo);
    ProcessosFalsos processos;
    processos.adicionar(42, exeVexilo, pasta.path());
    RelogioFalso relogio(inicio);
    Verificador v(pasta.path(), exeVexilo, processos, relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);

    v.verificar();

    if (caso.reinicia) {
        // A restart kills PID 42 twice, starts exeVexilo once in the watched folder, emits
        // terminou once and stops the timer.
        EXPECT_EQ(processos.encerrados, (QList<qint64>{42, 42}));
        ASSERT_EQ(processos.iniciados.size(), 1);
        EXPECT_EQ(processos.iniciados.first().first, exeVexilo);
        EXPECT_EQ(processos.iniciados.first().second, pasta.path());
        EXPECT_EQ(terminou.count(), 1);
        EXPECT_FALSE(v.tmCheck.isActive());
    } else {
        EXPECT_TRUE(processos.encerrados.isEmpty());
        EXPECT_TRUE(processos.iniciados.isEmpty());
        EXPECT_EQ(terminou.count(), 0);
        // Without a restart, the timer stays active for the next check and nothing is killed or
        // started.
        EXPECT_TRUE(v.tmCheck.isActive());
    }
}

// The name lambda turns each nome into the test name, so names must be valid identifiers.
// Surrounding spaces and a CRLF ending are still read. Empty, truncated, ISO-format,
// impossible-date and binary contents do not restart. The explicit length of 4 keeps the bytes
// after the embedded zero.
INSTANTIATE_TEST_SUITE_P(
    Casos, BatimentoVerificador,
    ::testing::Values(CasoBatimento{"semArquivo", std::nullopt, false},
                      CasoBatimento{"ha5399s", QByteArray("15/07/2024 13:00:01\n"), false},
                      CasoBatimento{"ha5400s", QByteArray("15/07/2024 13:00:00\n"), true},
                      CasoBatimento{"ha24Horas", QByteArray("14/07/2024 14:30:00\n"), true},
                      CasoBatimento{"daqui5399s", QByteArray("15/07/2024 15:59:59\n"), false},
                      CasoBatimento{"daqui5400s", QByteArray("15/07/2024 16:00:00\n"), true},
                      CasoBatimento{"espacosEQuebraWindows",
                                    QByteArray("  15/07/2024 13:00:00 \r\n"), true},
                      CasoBatimento{"vazio", QByteArray(""), false},
                      CasoBatimento{"gravadoPelaMetade", QByteArray("15/07/20"), false},
                      CasoBatimento{"formatoIso", QByteArray("2024-07-15T13:00:00"), false},
                      CasoBatimento{"dataInexistente", QByteArray("31/02/2024 13:00:00"), false},
                      CasoBatimento{"lixo", QByteArray("\xff\xfe\x00\x01", 4), false}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- Vexilo na tabela de processos ------------------------------------------------

struct CasoTabela {
    const char* nome;
    QStringList executaveis;
    bool vexiloRodando;
};

void PrintTo(const CasoTabela& caso, std::ostream* os) {
    *os << caso.nome;
}

class TabelaVerificador : public ::testing::TestWithParam<CasoTabela> {};

// Com batimento vencido: sem Vexilo o verificador termina antes de encerrar ou abrir
// qualquer coisa; com Vexilo, reinicia.
TEST_P(TabelaVerificador, semVexiloTerminaSemReiniciar) {
    const CasoTabela& caso = GetParam();
    QTemporaryDir pasta;
    // There is no newline here, and the 24-hour-old heartbeat must still be read.
    gravar(QDir(pasta.path()).filePath("memory_clean.txt"), "14/07/2024 14:30:00");
    ProcessosFalsos processos;
    // PIDs start at 100 and increase in table order.
    qint64 pid = 100;
    for (const QString& exe : caso.executaveis)
        processos.adicionar(pid++, exe, pasta.path());
    RelogioFalso relogio(inicio);
    Verificador v(pasta.path(), exeVexilo, processos, relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);

    // processExists is checked before verificar, so the expectation rests only on the table.
    EXPECT_EQ(v.processExists(Verificador::nomeVexilo()), caso.vexiloRodando);
    v.verificar();

    EXPECT_EQ(terminou.count(), 1);
    EXPECT_EQ(processos.iniciados.size(), caso.vexiloRodando ? 1 : 0);
    // Kills happen exactly when our Vexilo is present. Either way terminou fires once, because
    // without a Vexilo the verifier gives up.
    EXPECT_EQ(processos.encerrados.isEmpty(), !caso.vexiloRodando);
}

// "vexilorestart" is not taken for Vexilo. Neither is any name that merely contains it, or a
// folder named vexilo. The file name match ignores case, as in "/opt/Vexilo/VEXILO".
INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaVerificador,
    ::testing::Values(
        CasoTabela{"tabelaVazia", {}, false},
        CasoTabela{"soOProprioVerificador", {"/opt/vexilo/vexilorestart"}, false},
        CasoTabela{"nomesParecidos",
                   {"/opt/vexilo/vexilo.bin", "/usr/bin/xvexilo", "/home/ana/vexilo/bash"},
                   false},
        CasoTabela{"maiusculas", {"/opt/Vexilo/VEXILO"}, true},
        CasoTabela{"entreOutros", {"/usr/bin/bash", "/opt/vexilo/vexilorestart", exeVexilo}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- Só o Vexilo deste usuário, nesta pasta do programa ---------------------------

struct CasoDono {
    const char* nome;
    // For example "/" or "/dados/.." is appended to the watched folder. nullptr switches to the
    // pasta field.
    const char* sufixoPasta; // acrescentado à pasta vigiada; nullptr: a pasta do caso
    const char* pasta;       // pasta quando não é a vigiada ("" = ilegível)
    qint64 uid;
    bool nosso;
};

void PrintTo(const CasoDono& caso, std::ostream* os) {
    *os << caso.nome;
}

class DonoVerificador : public ::testing::TestWithParam<CasoDono> {};

// Com o batimento vencido e um só Vexilo na tabela: o nosso é encerrado duas vezes e
// reaberto; qualquer outro fica em paz e, como não há Vexilo nosso, o verificador
// termina sem abrir nada.
TEST_P(DonoVerificador, soEncerraEReabreOVexiloDesteUsuarioNestaPasta) {
    const CasoDono& caso = GetParam();
    QTemporaryDir pasta;
    gravar(QDir(pasta.path()).filePath("memory_clean.txt"), "14/07/2024 14:30:00");
    const QString pastaDoProcesso =
        caso.sufixoPasta ? pasta.path() + caso.sufixoPasta : QString::fromUtf8(caso.pasta);
    ProcessosFalsos processos;
    // The process is added with the case's uid, so owner and folder are varied on a single entry.
    processos.adicionar(7, exeVexilo, pastaDoProcesso, caso.uid);
    RelogioFalso relogio(inicio);
    Verificador v(pasta.path(), exeVexilo, processos, relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);

    EXPECT_EQ(v.processExists(Verificador::nomeVexilo()), caso.nosso);
    v.verificar();

    EXPECT_EQ(terminou.count(), 1);
    if (caso.nosso) {
        EXPECT_EQ(processos.encerrados, (QList<qint64>{7, 7}));
        ASSERT_EQ(processos.iniciados.size(), 1);
        EXPECT_EQ(processos.iniciados.first().second, pasta.path());
    } else {
        EXPECT_TRUE(processos.encerrados.isEmpty());
        EXPECT_TRUE(processos.iniciados.isEmpty());
    }
}

// The cases treat kUid as the verifier's own user: kEu + 1, root (0) and an unreadable owner (-1)
// are all rejected.
constexpr qint64 kEu = ProcessosFalsos::kUid;

// A trailing slash and "/dados/.." normalize to the watched folder, but a real subfolder does not.
// An empty folder stands for one that could not be read and is never ours.
INSTANTIATE_TEST_SUITE_P(
    Casos, DonoVerificador,
    ::testing::Values(CasoDono{"mesmoUsuarioMesmaPasta", "", nullptr, kEu, true},
                      CasoDono{"pastaComBarraNoFim", "/", nullptr, kEu, true},
                      CasoDono{"pastaEscritaComPontos", "/dados/..", nullptr, kEu, true},
                      CasoDono{"subpasta", "/dados", nullptr, kEu, false},
                      CasoDono{"outraPasta", nullptr, "/home/ana/outra-copia", kEu, false},
                      CasoDono{"outroUsuario", "", nullptr, kEu + 1, false},
                      CasoDono{"root", "", nullptr, 0, false},
                      CasoDono{"donoIlegivel", "", nullptr, -1, false},
                      CasoDono{"pastaIlegivel", nullptr, "", kEu, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Um envio sem janela na mesma pasta não escreve batimento: não segura o verificador
// depois que a janela fechou, e não é encerrado quando o batimento vence.
TEST(DonoVerificador, envioSemJanelaNaoEhVigiadoNemEncerrado) {
    QTemporaryDir pasta;
    gravar(QDir(pasta.path()).filePath("memory_clean.txt"), "14/07/2024 14:30:00");
    RelogioFalso relogio(inicio);
    {
        ProcessosFalsos processos;
        Processo cron{8, exeVexilo, pasta.path(), ProcessosFalsos::kUid};
        // semJanela marks a windowless run, such as an "enviar" from cron.
        cron.semJanela = true;
        processos.lista.append(cron);
        Verificador v(pasta.path(), exeVexilo, processos, relogio);
        QSignalSpy terminou(&v, &Verificador::terminou);
        // With only the windowless process present, there is no Vexilo: the verifier ends without
        // killing or starting anything.
        EXPECT_FALSE(v.processExists(Verificador::nomeVexilo()));
        v.verificar();
        EXPECT_EQ(terminou.count(), 1);
        EXPECT_TRUE(processos.encerrados.isEmpty());
        EXPECT_TRUE(processos.iniciados.isEmpty());
    }
    {
        ProcessosFalsos processos;
        processos.adicionar(7, exeVexilo, pasta.path());
        Processo cron{8, exeVexilo, pasta.path(), ProcessosFalsos::kUid};
        cron.semJanela = true;
        processos.lista.append(cron);
        Verificador v(pasta.path(), exeVexilo, processos, relogio);
        v.verificar();
        // PID 7 is killed twice and then reopened, while the windowless PID 8 is never killed.
        EXPECT_EQ(processos.encerrados, (QList<qint64>{7, 7}));
        EXPECT_EQ(processos.iniciados.size(), 1);
    }
}

// Uma pasta vigiada que é um link para a pasta de verdade: o Vexilo que trabalha na de
// verdade é o nosso.
TEST(DonoVerificador, pastaPorLinkEhAMesmaPasta) {
    QTemporaryDir base;
    const QString real = QDir(base.path()).filePath("real");
    const QString link = QDir(base.path()).filePath("link");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    ProcessosFalsos processos;
    processos.adicionar(7, exeVexilo, real);
    RelogioFalso relogio(inicio);
    // The watched path is the link and the process reports the real folder, so the folders must be
    // compared after resolving links.
    Verificador v(link, exeVexilo, processos, relogio);
    EXPECT_TRUE(v.processExists(Verificador::nomeVexilo()));
}

// --- A sequência do reinício ------------------------------------------------------

TEST(ReinicioVerificador, registraEsperaEncerraDuasVezesAbreETermina) {
    QTemporaryDir pasta;
    gravar(QDir(pasta.path()).filePath("memory_clean.txt"), "14/07/2024 14:30:00\n");
    QStringList rastro;
    // The fake processes and the fake clock append to the same rastro, so kills, waits, log lines
    // and signals share one timeline.
    ProcessosFalsos processos(&rastro);
    processos.adicionar(101, exeVexilo, pasta.path());
    processos.adicionar(200, "/opt/vexilo/vexilorestart", pasta.path());
    // outro executável, mas trabalhando nesta pasta do programa (VEXILO_PASTA)
    processos.adicionar(102, "/home/ana/copia/vexilo", pasta.path());
    processos.adicionar(300, "/usr/bin/bash", pasta.path());
    // nada têm com o nosso batimento: nunca aparecem no rastro
    processos.adicionar(103, exeVexilo, "/home/ana/outra-pasta");
    processos.adicionar(104, exeVexilo, pasta.path(), ProcessosFalsos::kUid + 1);
    // PIDs 103 (other folder), 104 (other user) and 105 (unreadable folder) must never be killed.
    processos.adicionar(105, exeVexilo, QString());
    RelogioFalso relogio(inicio, &rastro);
    Verificador v(pasta.path(), exeVexilo, processos, relogio);
    QObject::connect(&v, &Verificador::reinicioIniciado, [&] { rastro.append("janela"); });
    QObject::connect(&v, &Verificador::linhaLog, [&](const QString& l) { rastro.append(l); });
    QObject::connect(&v, &Verificador::terminou, [&] { rastro.append("terminou"); });

    v.verificar();

    // The window signal comes before the first log line. Each round kills 101 and 102 but never
    // the verifier (200) or bash (300). Waits of 1000 and 3000 ms put "Aguardando" at 14:30:04,
    // and a 5000 ms wait puts "Abrindo" at :09. The countdown then ticks once a second from :10 to
    // :12, and one more second passes before the start and terminou.
    const QStringList esperado = {
        "janela",
        "15/07/2024 14:30:00: Iniciando restabelecimento do Vexilo...",
        "15/07/2024 14:30:00: Removendo o Vexilo da memória...",
        "espera 1000",
        "encerrar 101",
        "encerrar 102",
        "espera 3000",
        "encerrar 101",
        "encerrar 102",
        "15/07/2024 14:30:04: Aguardando fechamento...",
        "espera 5000",
        "15/07/2024 14:30:09: Abrindo o Vexilo...",
        "espera 1000",
        "15/07/2024 14:30:10: 3...",
        "espera 1000",
        "15/07/2024 14:30:11: 2...",
        "espera 1000",
        "15/07/2024 14:30:12: 1...",
        "espera 1000",
        "iniciar /opt/vexilo/vexilo em " + pasta.path(),
        "terminou",
    };
    EXPECT_EQ(rastro, esperado);
    // The timer is stopped once the restart finishes, so no second check can run.
    EXPECT_FALSE(v.tmCheck.isActive());
}

// --- O relógio de verificação -----------------------------------------------------

TEST(TimerVerificador, verificaSozinhoACadaMinutoDesdeOInicio) {
    QTemporaryDir pasta;
    // There is no heartbeat file and no Vexilo, so the first check that fires ends the verifier.
    ProcessosFalsos processos; // sem Vexilo: a primeira verificação termina
    RelogioFalso relogio(inicio);
    Verificador v(pasta.path(), exeVexilo, processos, relogio);
    EXPECT_TRUE(v.tmCheck.isActive());
    // The timer starts armed at 60000 ms, one minute. Shrinking it to 10 ms lets it trigger the
    // check without verificar being called.
    EXPECT_EQ(v.tmCheck.interval(), 60000);

    QSignalSpy terminou(&v, &Verificador::terminou);
    v.tmCheck.setInterval(10);
    // wait runs the event loop, which is what lets the timer fire.
    EXPECT_TRUE(terminou.wait(5000));
    EXPECT_FALSE(v.tmCheck.isActive());
}

} // namespace
