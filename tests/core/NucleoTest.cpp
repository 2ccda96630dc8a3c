/*
 * Tests the core services inside the PastaTeste temporary folder, reading the shared gNotif
 * object's recorded messages, fades, progress values and queued answers. The cases cover tips
 * silenced through tipfile.txt, the three outcomes of the global exception handler, the memory
 * cleaner's timer and heartbeat file, the navigation routes, the program and data folders, HTTP
 * progress with cancellation, and a question asked from a worker thread. Many results are side
 * effects on disk (tipfile.txt, the heartbeat path, memory_clean.txt), so the cases read those
 * files back after each call.
 */
#include "PastaTeste.h"
#include "core/Batimento.h"
#include "core/Dicas.h"
#include "core/GlobalExceptionManager.h"
#include "core/LimpadorMemoria.h"
#include "core/Navegacao.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/TdtmPrincipal.h"
#include "core/Util.h"

#include <QDir>
#include <QRegularExpression>
#include <QThread>
#include <new>
#include <stdexcept>

// Dicas silenciáveis -------------------------------------------------------------

class DicasTest : public PastaTeste {};

// The height 300 passed here is recorded as altura; the later calls omit it.
TEST_F(DicasTest, mostraSoQuandoNaoSilenciada) {
    msgDica(QStringLiteral("230425"), QStringLiteral("dica"), 300);
    ASSERT_EQ(gNotif.contar(msgTipoDica), 1); // sem tipfile.txt: mostra
    EXPECT_EQ(gNotif.mensagens.last().idDica, QStringLiteral("230425"));
    EXPECT_EQ(gNotif.mensagens.last().altura, 300);

    // The flag is inverted in the file: false writes id=true (silenced) and true writes id=false,
    // as the two reads of tipfile.txt show.
    Dicas::updateTip(QStringLiteral("230425"), false); // caixa marcada
    EXPECT_EQ(ler("tipfile.txt"), QByteArray("230425=true\n"));
    msgDica(QStringLiteral("230425"), QStringLiteral("dica"));
    // Still 1: the silenced id adds no message.
    EXPECT_EQ(gNotif.contar(msgTipoDica), 1);

    Dicas::updateTip(QStringLiteral("221118"), false);
    Dicas::updateTip(QStringLiteral("230425"), true); // desmarcada: pode voltar
    // An existing id is rewritten in place and keeps its line first, while a new id is appended
    // after it.
    EXPECT_EQ(ler("tipfile.txt"), QByteArray("230425=false\n221118=true\n"));
    msgDica(QStringLiteral("230425"), QStringLiteral("dica"));
    msgDica(QStringLiteral("221118"), QStringLiteral("outra"));
    // Only 230425 shows again, taking the count from 1 to 2; 221118 stays silenced by its =true
    // line.
    EXPECT_EQ(gNotif.contar(msgTipoDica), 2);
}

// Tratador global ---------------------------------------------------------------

class ExcecoesTest : public PastaTeste {};

// The handler sorts by message text: an access violation is dropped silently, "out of memory" is
// matched whatever its letter case and raises a timed error plus a backdated heartbeat, and any
// other text is shown as it is.
TEST_F(ExcecoesTest, tresCaminhos) {
    using GlobalExceptionManager::Desfecho;
    EXPECT_EQ(GlobalExceptionManager::tratar(QStringLiteral("Access violation at address 0")),
              Desfecho::Silencioso);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    // The silent path writes no heartbeat file.
    EXPECT_FALSE(QFile::exists(Batimento::caminho()));

    EXPECT_EQ(GlobalExceptionManager::tratar(QStringLiteral("Falha: OUT OF Memory agora")),
              Desfecho::EstouroMemoria);
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens[0].tipo, int(msgTipoErro));
    // The memory notice closes itself after 5 seconds; the plain message at the end uses 0.
    EXPECT_EQ(gNotif.mensagens[0].tempoSeg, 5);
    EXPECT_TRUE(
        gNotif.mensagens[0].texto.startsWith(QStringLiteral("Houve um estouro de memória.")));
    // o batimento pede reinício: 24 h atrás
    const qint64 idade = Batimento::ler().secsTo(QDateTime::currentDateTime());
    // The 5-second tolerance covers the time between tratar writing the heartbeat and this read.
    EXPECT_NEAR(double(idade), 24.0 * 3600, 5);

    EXPECT_EQ(GlobalExceptionManager::tratar(QStringLiteral("Arquivo travado")), Desfecho::Exibida);
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Arquivo travado"));
    EXPECT_EQ(gNotif.mensagens.last().tempoSeg, 0);
}

// For exception objects, std::bad_alloc maps to the memory outcome by its type, and any other
// exception shows its what() text, here "disco cheio".
TEST_F(ExcecoesTest, badAllocContaComoEstouro) {
    EXPECT_EQ(GlobalExceptionManager::tratar(std::bad_alloc()),
              GlobalExceptionManager::Desfecho::EstouroMemoria);
    EXPECT_EQ(GlobalExceptionManager::tratar(std::runtime_error("disco cheio")),
              GlobalExceptionManager::Desfecho::Exibida);
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("disco cheio"));
}

// Batimento e limpeza de memória ---------------------------------------------------

class LimpezaTest : public PastaTeste {};

namespace {
// A caixa de saída vista pelo limpador: status dado pelo teste, parada anotada.
class CaixaFalsa : public LimpadorMemoria::CaixaSaida {
public:
    // Text the cleaner reads through statusTexto; each round sets it before firing the handler.
    QString status;
    // Set by pararTimer60 so the test can see whether the cleaner stopped the outbox's timer.
    bool parou60 = false;
    QString statusTexto() const override { return status; }
    void pararTimer60() override { parou60 = true; }
};
} // namespace

// Each round starts the timer and calls its handler directly. In all three rounds the handler
// stops the timer, but only the "Aguardando disponibilidade" status makes it stop the outbox
// timer, show the fade and write the heartbeat.
TEST_F(LimpezaTest, soGravaQuandoCaixaAguardaDisponibilidade) {
    LimpadorMemoria l;
    // sem caixa (antes dela nascer ou depois de destruída) só se desliga
    l.tmLimpaMemoria.start();
    l.tmLimpaMemoriaTimer();
    EXPECT_FALSE(l.tmLimpaMemoria.isActive());
    EXPECT_FALSE(QFile::exists(Batimento::caminho()));

    CaixaFalsa caixa;
    l.setCaixaSaida(&caixa);
    const bool& parou60 = caixa.parou60;

    caixa.status = QStringLiteral("Enviando...");
    l.tmLimpaMemoria.start();
    l.tmLimpaMemoriaTimer();
    EXPECT_FALSE(l.tmLimpaMemoria.isActive());
    EXPECT_FALSE(QFile::exists(Batimento::caminho()));
    EXPECT_FALSE(parou60);
    // No fade while the outbox is busy sending.
    EXPECT_TRUE(gNotif.fades.isEmpty());

    caixa.status = QStringLiteral("Status: Aguardando disponibilidade (3)");
    l.tmLimpaMemoria.start();
    l.tmLimpaMemoriaTimer();
    EXPECT_FALSE(l.tmLimpaMemoria.isActive());
    EXPECT_TRUE(parou60);
    EXPECT_EQ(gNotif.fades, QStringList{QStringLiteral(
                                "Limpeza de memória em andamento, favor não usar o Vexilo")});
    // This heartbeat is the current time, unlike the 24-hour backdate written on the memory error
    // path.
    EXPECT_LE(qAbs(Batimento::ler().secsTo(QDateTime::currentDateTime())), 5);
    // formato fixo, independente da região da máquina
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\n$"))
                    .match(QString::fromLatin1(ler("memory_clean.txt")))
                    .hasMatch());
}

// ligar runs on a worker thread; aguardar(20) then processes pending events, so a start queued to
// the timer's own thread has run before the checks. The expected interval is 20000 ms.
TEST_F(LimpezaTest, ligarDeOutraLinhaLigaOTemporizador) {
    LimpadorMemoria l;
    QThread* t = QThread::create([&] { l.ligar(); });
    t->start();
    t->wait();
    delete t;
    aguardar(20);
    EXPECT_TRUE(l.tmLimpaMemoria.isActive());
    EXPECT_EQ(l.tmLimpaMemoria.interval(), 20000);
}

// Navegação ------------------------------------------------------------------------

TEST(Navegacao, rotasDosItens) {
    using Navegacao::Rota;
    struct Caso {
        const char* texto;
        Rota rota;
    } casos[] = {
        {"Editor de mensagem", Rota::EditorMensagem},
        {"Lista de E-mails", Rota::ListaEmails},
        {"Contas de envio", Rota::ContasEnvio},
        {"Base de imagens", Rota::BaseImagens},
        {"Caixa de saída (1.234)", Rota::CaixaSaida},
        {"Estatísticas", Rota::Estatisticas},
        {"Listas de exclusão", Rota::ListasExclusao},
        {"Log de envio (20.000)", Rota::LogEnvio},
        {"Pasta de dados", Rota::PastaDados},
        {"Suporte", Rota::Suporte},
        {"Tutorial em vídeo", Rota::TutorialVideo},
        {"Nova mensagem", Rota::NovaMensagem},
        {"Serviços online", Rota::ServicosOnline},
        {"E-mail", Rota::Nenhuma},
        {"Extras", Rota::Nenhuma},
        {"Editor de mensagem (2)", Rota::Nenhuma}, // os quatro primeiros comparam o texto todo
    };
    for (const auto& c : casos)
        EXPECT_EQ(Navegacao::rotaDoItem(QString::fromUtf8(c.texto)), c.rota) << c.texto;
    // 9 + 4 = 13 items, the same as the number of rows above that map to a route other than
    // Nenhuma.
    ASSERT_EQ(Navegacao::grupos().size(), 2);
    EXPECT_EQ(Navegacao::grupos()[0].itens.size(), 9);
    EXPECT_EQ(Navegacao::grupos()[1].itens.size(), 4);
}

// Pasta do programa, pastas de dados e transferências ----------------------------------

class PastaProgramaTest : public PastaTeste {};

// --pasta overrides VEXILO_PASTA; without it (here only an unrelated reopen=true argument) the
// variable is used. Both results end with a slash.
TEST_F(PastaProgramaTest, argumentoVenceAmbiente) {
    QTemporaryDir outra;
    qputenv("VEXILO_PASTA", gDir.path().toUtf8());
    Pasta::inicializar({QStringLiteral("vexilo"), QStringLiteral("--pasta"), outra.path()});
    EXPECT_EQ(Pasta::programa(), outra.path() + QLatin1Char('/'));
    Pasta::inicializar({QStringLiteral("vexilo"), QStringLiteral("reopen=true")});
    EXPECT_EQ(Pasta::programa(), gDir.path() + QLatin1Char('/'));
    // Unset so later tests in the same process are not sent to this folder.
    qunsetenv("VEXILO_PASTA");
}

// One call makes dados and the projects, lists and outbox folders inside it.
TEST_F(PastaProgramaTest, createDadosFolderCriaAsQuatro) {
    createDadosFolder();
    for (const QString& p :
         {Pasta::dados(), Pasta::projetos(), Pasta::listas(), Pasta::caixaSaida()})
        EXPECT_TRUE(QDir(p).exists()) << p.toStdString();
    // The outbox keeps the accented name "caixa de saída" under dados.
    EXPECT_TRUE(Pasta::caixaSaida().endsWith(QStringLiteral("dados/caixa de saída")));
    // apagada com o programa rodando: volta na próxima chamada, não antes
    QDir(Pasta::listas()).removeRecursively();
    EXPECT_FALSE(QDir(Pasta::listas()).exists());
    createDadosFolder();
    EXPECT_TRUE(QDir(Pasta::listas()).exists());
}

// With gMonitorarHTTP off, httpWork returns true without touching progress; once it is on,
// httpWorkBegin sets the maximum and each call reports the byte count with dot separators.
TEST_F(PastaProgramaTest, transferenciaMostraBytesECancela) {
    TdtmPrincipal dtm;
    EXPECT_TRUE(dtm.httpWork(10)); // desligado: nada acontece
    EXPECT_EQ(gNotif.posicao, 0);

    dtm.gMonitorarHTTP = true;
    dtm.httpWorkBegin(5000000);
    EXPECT_EQ(gNotif.maximo, 5000000);
    EXPECT_TRUE(dtm.httpWork(1234567));
    EXPECT_EQ(gNotif.posicao, 1234567);
    EXPECT_EQ(gNotif.legendas.value(0), QStringLiteral("Bytes enviados: 1.234.567"));

    gNotif.gCancelou = true;
    EXPECT_FALSE(dtm.httpWork(2000000)); // aborta a transferência
    EXPECT_FALSE(gNotif.gCancelou);      // e limpa o pedido

    setBloqueadoCode(7); // outra operação trava o progresso: posição não muda
    EXPECT_TRUE(dtm.httpWork(3000000));
    // Still 2000000: the cancelled call above had already moved the position there before
    // returning false.
    EXPECT_EQ(gNotif.posicao, 2000000);
    // Reset so the lock code does not carry into other tests.
    setBloqueadoCode(0);
}

// gNotif answers from the queued respostas. The worker's msgPergunta waits on the interface
// thread, so the main thread keeps processing events with aguardar(5) until the worker finishes,
// and only then joins it.
TEST_F(PastaProgramaTest, notificacaoDeOutraLinhaEsperaAInterface) {
    gNotif.respostas = {mrSim};
    int r = 0;
    QThread* t = QThread::create([&] { r = msgPergunta(QStringLiteral("Continuar?")); });
    t->start();
    while (!t->isFinished())
        aguardar(5);
    t->wait();
    delete t;
    EXPECT_EQ(r, int(mrSim));
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Continuar?"));
}
