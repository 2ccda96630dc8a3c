#include "ArvoreProc.h"
#include "Falsos.h"
#include "Verificador.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// --- O que se lê de cada processo --------------------------------------------------

struct CasoLeitura {
    const char* nome;
    EntradaProc entrada;
    const char* executavel; // nullptr: o processo não aparece
    const char* pasta;
    qint64 uid; // -2: o do teste
};

void PrintTo(const CasoLeitura& caso, std::ostream* os) {
    *os << caso.nome;
}

EntradaProc entrada(const QStringList& argumentos, const QStringList& ambiente,
                    const QStringList& ilegiveis = {}, const QString& exe = "/opt/vexilo/vexilo") {
    EntradaProc e;
    e.exe = exe;
    e.argumentos = argumentos;
    e.ambiente = ambiente;
    e.ilegiveis = ilegiveis;
    return e;
}

EntradaProc comUid(EntradaProc e, qint64 real, qint64 efetivo) {
    e.uidReal = real;
    e.uidEfetivo = efetivo;
    return e;
}

class LeituraProc : public ::testing::TestWithParam<CasoLeitura> {};

TEST_P(LeituraProc, pastaDoProgramaEDonoComoOVexiloEscolhe) {
    const CasoLeitura& caso = GetParam();
    ArvoreProc arvore;
    ASSERT_TRUE(arvore.adicionar(4242, caso.entrada));

    const Processo p = LeitorProc(arvore.raiz()).ler(4242);

    if (!caso.executavel) {
        EXPECT_EQ(p.pid, 0);
        EXPECT_TRUE(LeitorProc(arvore.raiz()).listar().isEmpty());
        return;
    }
    EXPECT_EQ(p.pid, 4242);
    EXPECT_EQ(p.executavel, QString::fromUtf8(caso.executavel));
    EXPECT_EQ(p.pasta, QString::fromUtf8(caso.pasta));
    EXPECT_EQ(p.uid, caso.uid == -2 ? ArvoreProc::uidDoTeste() : caso.uid);
}

constexpr qint64 kDoTeste = -2;

INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraProc,
    ::testing::Values(
        // Aberto pelo menu: a pasta de trabalho é a pessoal, a do programa é a do executável.
        CasoLeitura{"semArgumentosNemAmbiente", entrada({}, {"HOME=/home/ana"}),
                    "/opt/vexilo/vexilo", "/opt/vexilo", kDoTeste},
        CasoLeitura{"vexiloPastaNoAmbiente",
                    entrada({}, {"LANG=pt_BR.UTF-8", "VEXILO_PASTA=/srv/loja/"}),
                    "/opt/vexilo/vexilo", "/srv/loja", kDoTeste},
        CasoLeitura{"variavelRepetidaValeAPrimeira",
                    entrada({}, {"VEXILO_PASTA=/srv/a", "VEXILO_PASTA=/srv/b"}),
                    "/opt/vexilo/vexilo", "/srv/a", kDoTeste},
        CasoLeitura{"variavelVaziaValeAPastaDoExecutavel", entrada({}, {"VEXILO_PASTA="}),
                    "/opt/vexilo/vexilo", "/opt/vexilo", kDoTeste},
        CasoLeitura{"linhaDeComandoAntesDoAmbiente",
                    entrada({"vexilo", "--pasta", "/srv/a"}, {"VEXILO_PASTA=/srv/b"}),
                    "/opt/vexilo/vexilo", "/srv/a", kDoTeste},
        CasoLeitura{"pastaComIgualDepoisDeOutroArgumento",
                    entrada({"vexilo", "reopen=true", "--pasta=/srv/c"}, {}), "/opt/vexilo/vexilo",
                    "/srv/c", kDoTeste},
        CasoLeitura{"pastaSemValorNoFimNaoConta", entrada({"vexilo", "--pasta"}, {}),
                    "/opt/vexilo/vexilo", "/opt/vexilo", kDoTeste},
        CasoLeitura{"relativaValeAPartirDaPastaDeTrabalho",
                    entrada({}, {"VEXILO_PASTA=loja/../loja2"}), "/opt/vexilo/vexilo",
                    "/home/ana/loja2", kDoTeste},
        CasoLeitura{"executavelApagado", entrada({}, {}, {}, "/opt/vexilo/vexilo (deleted)"),
                    "/opt/vexilo/vexilo", "/opt/vexilo", kDoTeste},
        // Um programa com setuid: vale quem o iniciou.
        CasoLeitura{"donoEhOUidReal", comUid(entrada({}, {}), 1234, 0), "/opt/vexilo/vexilo",
                    "/opt/vexilo", 1234},
        // O que não se deixa ler fica vazio, e o verificador não encerra.
        CasoLeitura{"ambienteIlegivel", entrada({}, {}, {"environ"}), "/opt/vexilo/vexilo", "",
                    kDoTeste},
        CasoLeitura{"linhaDeComandoIlegivel", entrada({}, {}, {"cmdline"}), "/opt/vexilo/vexilo",
                    "", kDoTeste},
        CasoLeitura{"statusIlegivel", entrada({}, {}, {"status"}), "/opt/vexilo/vexilo",
                    "/opt/vexilo", -1},
        CasoLeitura{"relativaSemPastaDeTrabalho", entrada({}, {"VEXILO_PASTA=loja"}, {"cwd"}),
                    "/opt/vexilo/vexilo", "", kDoTeste},
        CasoLeitura{"executavelIlegivel", entrada({}, {}, {"exe"}), nullptr, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// "vexilo enviar ..." (cron) e "vexilo --help" rodam sem janela: o verificador os deixa
// de fora. A regra é a do próprio Vexilo ao decidir como rodar.
TEST(LeituraProc, envioSemJanelaEhReconhecidoPelaLinhaDeComando) {
    const struct {
        QStringList argumentos;
        bool semJanela;
    } casos[] = {
        {{}, false},
        {{"vexilo"}, false},
        {{"vexilo", "reopen=true"}, false},
        {{"vexilo", "--pasta", "/srv/loja"}, false},
        {{"vexilo", "enviar", "projeto.zip", "--esperar"}, true},
        {{"vexilo", "--pasta", "/srv/loja", "enviar", "projeto.zip"}, true},
        // a pasta chamada "enviar" é o valor de --pasta, não o comando
        {{"vexilo", "--pasta", "enviar"}, false},
        {{"vexilo", "--help"}, true},
        {{"vexilo", "-h"}, true},
        {{"vexilo", "ajuda"}, true},
        {{"vexilo", "projeto.zip", "enviar"}, false},
    };
    for (const auto& c : casos) {
        ArvoreProc arvore;
        ASSERT_TRUE(arvore.adicionar(4242, entrada(c.argumentos, {})));
        EXPECT_EQ(LeitorProc(arvore.raiz()).ler(4242).semJanela, c.semJanela)
            << c.argumentos.join(' ').toStdString();
    }
}

TEST(LeituraProc, listaSoAsPastasDeProcessoComExecutavel) {
    ArvoreProc arvore;
    ASSERT_TRUE(arvore.adicionar(10, entrada({}, {})));
    ASSERT_TRUE(arvore.adicionar(11, entrada({}, {}, {"exe"})));
    ASSERT_TRUE(arvore.adicionar(12, entrada({}, {}, {}, "/usr/bin/bash")));
    ASSERT_TRUE(arvore.adicionarOutra("self"));
    ASSERT_TRUE(arvore.adicionarOutra("sys"));
    ASSERT_TRUE(arvore.adicionarOutra("0"));

    QList<qint64> pids;
    for (const Processo& p : LeitorProc(arvore.raiz()).listar())
        pids.append(p.pid);
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (QList<qint64>{10, 12}));
}

// --- O verificador sobre um /proc falso ---------------------------------------------

// Uma máquina com vários Vexilos: só os deste usuário que trabalham na pasta vigiada
// são encerrados; um Vexilo novo é aberto e o verificador termina.
TEST(VerificadorSobreProc, encerraSoOsVexilosDesteUsuarioNestaPastaEReabre) {
    QTemporaryDir pasta;
    const QString p = pasta.path();
    QFile batimento(QDir(p).filePath("memory_clean.txt"));
    ASSERT_TRUE(batimento.open(QIODevice::WriteOnly));
    batimento.write("14/07/2024 14:30:00\n");
    batimento.close();

    ArvoreProc arvore;
    const QString exeAqui = p + "/vexilo";
    // o nosso, aberto pelo menu (pasta de trabalho pessoal)
    ASSERT_TRUE(arvore.adicionar(101, entrada({}, {}, {}, exeAqui)));
    // outro executável, mas com a nossa pasta no ambiente (reaberto por um verificador)
    ASSERT_TRUE(
        arvore.adicionar(102, entrada({}, {"VEXILO_PASTA=" + p}, {}, "/usr/local/vexilo/vexilo")));
    // segunda cópia em outra pasta do programa, aberta de um terminal parado na nossa
    EntradaProc copia = entrada({}, {}, {}, "/home/bia/vexilo/vexilo");
    copia.cwd = p;
    ASSERT_TRUE(arvore.adicionar(103, copia));
    // o de outro usuário, na mesma pasta
    ASSERT_TRUE(
        arvore.adicionar(104, comUid(entrada({}, {}, {}, exeAqui), ArvoreProc::uidDoTeste() + 1,
                                     ArvoreProc::uidDoTeste() + 1)));
    // um que não deixa ler o ambiente nem o dono
    ASSERT_TRUE(arvore.adicionar(105, entrada({}, {}, {"environ", "status"}, exeAqui)));
    // o próprio verificador
    ASSERT_TRUE(arvore.adicionar(106, entrada({}, {}, {}, p + "/vexilorestart")));

    ProcessosArvore processos(arvore.raiz());
    RelogioFalso relogio(QDateTime(QDate(2024, 7, 15), QTime(14, 30, 0)));
    Verificador v(p, exeAqui, processos, relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);

    v.verificar();

    EXPECT_EQ(processos.encerrados, (QList<qint64>{101, 102, 101, 102}));
    ASSERT_EQ(processos.iniciados.size(), 1);
    EXPECT_EQ(processos.iniciados.first(), std::make_pair(exeAqui, p));
    EXPECT_EQ(terminou.count(), 1);
}

// Só Vexilos alheios na máquina: o nosso foi fechado, o verificador termina sem
// encerrar nem abrir nada, por mais velho que esteja o batimento.
TEST(VerificadorSobreProc, vexilosAlheiosNaoSeguramOVerificador) {
    QTemporaryDir pasta;
    const QString p = pasta.path();
    QFile batimento(QDir(p).filePath("memory_clean.txt"));
    ASSERT_TRUE(batimento.open(QIODevice::WriteOnly));
    batimento.write("14/07/2024 14:30:00\n");
    batimento.close();

    ArvoreProc arvore;
    ASSERT_TRUE(arvore.adicionar(201, entrada({}, {}, {}, "/home/bia/vexilo/vexilo")));
    ASSERT_TRUE(
        arvore.adicionar(202, comUid(entrada({}, {"VEXILO_PASTA=" + p}),
                                     ArvoreProc::uidDoTeste() + 1, ArvoreProc::uidDoTeste() + 1)));
    ASSERT_TRUE(arvore.adicionar(203, entrada({}, {}, {"cmdline"}, p + "/vexilo")));

    ProcessosArvore processos(arvore.raiz());
    RelogioFalso relogio(QDateTime(QDate(2024, 7, 15), QTime(14, 30, 0)));
    Verificador v(p, p + "/vexilo", processos, relogio);
    QSignalSpy terminou(&v, &Verificador::terminou);

    v.verificar();

    EXPECT_EQ(terminou.count(), 1);
    EXPECT_TRUE(processos.encerrados.isEmpty());
    EXPECT_TRUE(processos.iniciados.isEmpty());
}

} // namespace
