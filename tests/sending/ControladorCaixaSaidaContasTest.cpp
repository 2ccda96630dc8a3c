// A caixa de saída sem entrega: escolha de conta sob os limites (rodízio, janela horária,
// virada do dia, grupos, sem limite), os contadores em contas-status.txt, a partida
// atrasada, o recado de reabertura e o tamanho do conjunto de processos.

#include "ControladorCaixaSaidaTeste.h"
#include "records/ConfigTemporariaOutbox.h"
#include "records/NegFileData.h"

#include <QSignalSpy>

namespace {

// Contas que nunca chegam a conectar: aqui só contam os limites.
void salvarContaSemServidor(char letra, qint32 maxHora, qint32 maxDia, bool ativa = true) {
    CLConta c;
    ASSERT_TRUE(c.SalvarConta(
        QStringLiteral("%1@loja.test").arg(QChar(letra)), QStringLiteral("127.0.0.1"),
        QStringLiteral("2525"), QStringLiteral("conta-%1").arg(QChar(letra)),
        QStringLiteral("segredo"), QString(), QString(), QString(), QString(), QString(), QString(),
        maxHora, maxDia, 0, 0, QStringLiteral("Disponível"), CLConta::dataZero(),
        ativa ? QStringLiteral("-1") : QStringLiteral("0"), QString()));
}

} // namespace

// An empty fixture that reuses the clock, folder and controller helpers of CaixaSaidaTeste under
// its own test name.
class CaixaSaidaContas : public CaixaSaidaTeste {};

// Table-driven: each case starts from empty account and status files and picks accounts step by
// step at set times. It then checks the final counters and that a save-and-reload leaves the
// status file unchanged.
TEST_F(CaixaSaidaContas, escolheContaSobOsLimites) {
    struct Conta {
        char letra;
        int maxHora;
        int maxDia;
    };
    struct Passo {
        QDateTime quando;
        int qtd;
        char esperada; // 0 = nenhuma conta
    };
    struct Caso {
        const char* nome;
        QList<Conta> contas;
        QList<Passo> passos;
        // Contadores no fim: conta, qtdHora, qtdDia.
        QList<std::tuple<char, int, int>> fim;
    };
    // Every case starts at 10:25, so the controller's minute is 25 and hourly windows run from :25
    // to :25 of the next hour.
    const QDateTime inicio = dh(10, 10, 25);
    auto repetir = [](const Passo& p, int n) { return QList<Passo>(n, p); };
    // In the first case a and b each cap at 2 per hour, so picks go a, b, a, b, and at 10:59 both
    // are full. In the second case, after five picks, 11:00 and 11:24:59 still belong to the 10:25
    // window and only 11:25 frees a, leaving hour 1 and day 6. In the group case b (cap 10) takes
    // ten, a second ten fits nowhere, and nine then go to a.
    const QList<Caso> casos = {
        {"rodízio entre duas contas até encherem",
         {{'a', 2, 100}, {'b', 2, 100}},
         {{dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 30), 1, 'b'},
          {dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 31), 1, 'b'},
          {dh(10, 10, 59), 1, 0}},
         {{'a', 2, 2}, {'b', 2, 2}}},
        {"janela horária vira no minuto da partida, não na hora cheia",
         {{'a', 5, 100}},
         repetir({dh(10, 10, 30), 1, 'a'}, 5) + QList<Passo>{{dh(10, 10, 40), 1, 0},
                                                             {dh(10, 11, 0), 1, 0},
                                                             {dh(10, 11, 24, 59), 1, 0},
                                                             {dh(10, 11, 25), 1, 'a'}},
         {{'a', 1, 6}}},
        {"virada do dia zera hora e dia",
         {{'a', 3, 3}},
         repetir({dh(10, 10, 30), 1, 'a'}, 3) +
             QList<Passo>{{dh(10, 12, 30), 1, 0}, {dh(10, 23, 59), 1, 0}, {dh(11, 0, 5), 1, 'a'}},
         {{'a', 1, 1}}},
        {"grupo de dez só vai para conta com lugar para os dez",
         {{'a', 9, 100}, {'b', 10, 100}},
         {{dh(10, 10, 30), 10, 'b'}, {dh(10, 10, 30), 10, 0}, {dh(10, 10, 30), 9, 'a'}},
         {{'a', 9, 9}, {'b', 10, 10}}},
        {"limite diário abaixo do grupo",
         {{'a', 100, 9}},
         {{dh(10, 10, 30), 10, 0}, {dh(10, 10, 30), 9, 'a'}},
         {{'a', 9, 9}}},
        {"zero é sem limite",
         {{'a', 0, 0}},
         repetir({dh(10, 10, 30), 50, 'a'}, 4),
         {{'a', 200, 200}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case's controller is dropped before its files are removed, since closing it
        // writes the counters to disk.
        gCaixa.reset();
        QFile::remove(caminho(QStringLiteral("contas.txt")));
        QFile::remove(caminho(ControladorCaixaSaida::kNomeContasStatus));
        for (const Conta& k : c.contas)
            salvarContaSemServidor(k.letra, k.maxHora, k.maxDia);
        // The clock is set before iniciar() because the controller takes its window minute from
        // the start time, checked just below as 25.
        gRelogio.definir(inicio);
        ControladorCaixaSaida& caixa = iniciar();
        ASSERT_EQ(caixa.minuto(), 25);
        int n = 0;
        for (const Passo& p : c.passos) {
            SCOPED_TRACE(++n);
            gRelogio.definir(p.quando);
            // escolherConta(qtd) must find an account with room for all qtd messages; when none
            // fits the returned email is empty, which the table writes as 0.
            EXPECT_EQ(caixa.escolherConta(p.qtd).email, p.esperada ? conta(p.esperada) : QString());
        }
        // Counters are read after the last step, so they include every pick of the case. In the
        // third case that is 1 and 1 after the 00:05 pick on the next day.
        for (const auto& [letra, hora, dia] : c.fim) {
            EXPECT_EQ(linhaDe(letra).qtdHora, hora) << letra;
            EXPECT_EQ(linhaDe(letra).qtdDia, dia) << letra;
        }
        // O que ficou na memória é o que vai para o disco (e volta na próxima partida, que
        // o grava de novo igual).
        gCaixa.reset();
        const QByteArray disco = ler(ControladorCaixaSaida::kNomeContasStatus);
        iniciar();
        gCaixa.reset();
        // Byte comparison: any difference in field order, values or line endings between what is
        // loaded and what is saved again fails here.
        EXPECT_EQ(ler(ControladorCaixaSaida::kNomeContasStatus), disco);
    }
}

// Accounts a and b are active with distinct caps. c exists but is inactive, so its stale record
// must be dropped along with the record for an account that no longer exists.
TEST_F(CaixaSaidaContas, contadoresAcompanhamAsContas) {
    salvarContaSemServidor('a', 7, 70);
    salvarContaSemServidor('b', 8, 80);
    salvarContaSemServidor('c', 9, 90, false);
    // Registro velho de uma conta que não existe mais e um de conta já desativada.
    gravar(ControladorCaixaSaida::kNomeContasStatus,
           "[email]velha@loja.test;[qtdhora]1;[qtddia]1;[horaatual]9;[diaatual]10;[maxhora]5;"
           "[maxdia]5;\r\n"
           "[email]c@loja.test;[qtdhora]1;[qtddia]1;[horaatual]9;[diaatual]10;[maxhora]5;"
           "[maxdia]5;\r\n");
    // criar() rather than iniciar(), so the contasMudaram connection exists before
    // operacoesIniciais() emits the first grid.
    ControladorCaixaSaida& caixa = criar();
    QList<LinhaContaStatus> grade;
    QObject::connect(&caixa, &ControladorCaixaSaida::contasMudaram, &caixa,
                     [&](const QList<LinhaContaStatus>& l) { grade = l; });
    caixa.operacoesIniciais();

    // Each row holds the email, maxHora, maxDia, then hourly and daily counts at zero; c is absent
    // because it is inactive.
    const QList<LinhaContaStatus> esperadas = {{conta('a'), 7, 70, 0, 0},
                                               {conta('b'), 8, 80, 0, 0}};
    EXPECT_EQ(grade, esperadas);
    EXPECT_EQ(caixa.qtdContasAtivas(), 2);
    QString disco = QString::fromUtf8(ler(ControladorCaixaSaida::kNomeContasStatus));
    EXPECT_TRUE(disco.contains(
        QStringLiteral("[email]a@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;[diaatual]10;"
                       "[maxhora]7;[maxdia]70;")))
        << disco.toStdString();
    EXPECT_FALSE(disco.contains(QLatin1String("velha@")));
    EXPECT_FALSE(disco.contains(QLatin1String("c@loja")));

    // Usar a conta e depois desativá-la: o registro sai do arquivo e a linha da grade.
    EXPECT_EQ(caixa.escolherConta(3).email, conta('a'));
    // Saves a as inactive after it took 3 messages; the change arrives asynchronously, so the next
    // line polls the grid for up to five seconds.
    salvarContaSemServidor('a', 7, 70, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grade.size() == 1; }, 5000));
    EXPECT_EQ(grade.first().email, conta('b'));
    disco = QString::fromUtf8(ler(ControladorCaixaSaida::kNomeContasStatus));
    EXPECT_FALSE(disco.contains(QLatin1String("a@loja"))) << disco.toStdString();
    // A conta desativada não é mais escolhida.
    EXPECT_EQ(caixa.escolherConta(1).email, conta('b'));
    // With a gone, every pick lands on b, leaving b with 2 in the hour, which the check after the
    // edit relies on.
    EXPECT_EQ(caixa.escolherConta(1).email, conta('b'));

    // Mudar o máximo na conta chega ao registro; zerar a conta volta as contagens.
    salvarContaSemServidor('b', 3, 30);
    // Changing the cap keeps the counters: b still shows the 2 messages picked above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhaDe('b').maxHora == 3; }, 5000));
    EXPECT_EQ(linhaDe('b').qtdHora, 2);
    // zerarStatus clears both counters but keeps the new caps 3 and 30.
    caixa.zerarStatus(conta('b'));
    EXPECT_EQ(linhaDe('b'), (LinhaContaStatus{conta('b'), 3, 30, 0, 0}));
    // Zero is shown as unlimited; larger numbers use a dot as the thousands separator, so 1500
    // becomes "1.500".
    EXPECT_EQ(ControladorCaixaSaida::textoMaximo(0), QStringLiteral("ilimitado"));
    EXPECT_EQ(ControladorCaixaSaida::textoMaximo(1500), QStringLiteral("1.500"));
}

// The catalog has only ids 1 and 2, the note file asks for minute 40 and a visible window, and the
// clock reads 14:07.
TEST_F(CaixaSaidaContas, partidaAtrasadaLeORecadoECompletaOCatalogo) {
    // Catálogo antigo, só com as configurações 1 e 2, e o recado de quem reabriu.
    gravar(CatalogoOutbox::kNomeArquivo,
           QStringLiteral("#CONFIGURAÇÕES DA CAIXA DE SAÍDA:\r\n"
                          "[id]1;[config]Quantidade de processos simultâneos;[value]3;"
                          "[options]{p};[notes]x;\r\n"
                          "[id]2;[config]Estado da caixa de saída;[value]disponível;"
                          "[options]disponível,pausada;[notes]y;\r\n")
               .toUtf8());
    gravar(QStringLiteral("outbox-temp-config.txt"), "minuto=40\r\ncxVisivel=1\r\n");
    salvarContaSemServidor('a', 5, 50);
    gRelogio.definir(dh(10, 14, 7));

    PeriodosCaixaSaida p = periodosRapidos();
    // A 150 ms start delay keeps the controller unstarted long enough to check the pending timer
    // and the empty pool.
    p.iniciarMs = 150;
    ControladorCaixaSaida& caixa = criar(p);
    QSignalSpy janela(&caixa, &ControladorCaixaSaida::mostrarJanela);
    EXPECT_FALSE(caixa.iniciado());
    EXPECT_EQ(caixa.qtdProcessos(), 0);
    EXPECT_TRUE(caixa.tmIniciar.isActive());
    EXPECT_EQ(caixa.tmIniciar.interval(), 150);

    // Starting depends on the event loop, so the timer fires during this wait; afterwards it is
    // stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixa.iniciado(); }, 5000));
    EXPECT_FALSE(caixa.tmIniciar.isActive());
    // mostrarJanela fires once with true, following cxVisivel=1 in the note.
    ASSERT_EQ(janela.size(), 1);
    EXPECT_TRUE(janela.first().first().toBool());
    // O minuto do recado é trocado pelo minuto da partida.
    EXPECT_EQ(caixa.minuto(), 7);
    // Pool size 3 comes from catalog id 1; ids 3 and 4, missing from the old file, are added with
    // "0" and "não".
    EXPECT_EQ(caixa.qtdProcessos(), 3);
    EXPECT_EQ(caixa.maximoProcessos(), QStringLiteral("3"));
    EXPECT_EQ(valorCatalogo(QStringLiteral("3")), QStringLiteral("0"));
    EXPECT_EQ(valorCatalogo(QStringLiteral("4")), QStringLiteral("não"));
    EXPECT_TRUE(QFileInfo::exists(caminho(ControladorCaixaSaida::kNomeContasStatus)));
    // O recado é apagado pouco depois de aplicado.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !QFileInfo::exists(ConfigTemporariaOutbox::caminhoArquivo()); }, 5000));
    // Uma segunda chamada não faz nada.
    caixa.operacoesIniciais();
    // Once started, operacoesIniciais() returns without resizing the pool or showing the window
    // again.
    EXPECT_EQ(caixa.qtdProcessos(), 3);
    EXPECT_EQ(janela.size(), 1);
}

// Starts with one process; each accepted size must reach the pool, the process lines and catalog
// id 1.
TEST_F(CaixaSaidaContas, maximoDeProcessosCresceEncolheERecusaForaDaFaixa) {
    catalogo(1);
    ControladorCaixaSaida& caixa = iniciar();
    ASSERT_EQ(caixa.qtdProcessos(), 1);
    QSignalSpy aplicarHab(&caixa, &ControladorCaixaSaida::aplicarHabilitado);

    const struct {
        const char* texto;
        int processos;
    } tamanhos[] = {{"5", 5}, {"30", 30}, {"2", 2}, {" 4 ", 4}};
    for (const auto& t : tamanhos) {
        SCOPED_TRACE(t.texto);
        caixa.setMaximoProcessos(QString::fromUtf8(t.texto));
        ASSERT_FALSE(aplicarHab.isEmpty());
        EXPECT_TRUE(aplicarHab.last().first().toBool()); // editar habilita "Aplicar"
        caixa.aplicar();
        // aplicar() disables Apply again once the value is taken.
        EXPECT_FALSE(aplicarHab.last().first().toBool());
        EXPECT_EQ(caixa.qtdProcessos(), t.processos);
        EXPECT_EQ(caixa.linhasProcessos().size(), t.processos);
        EXPECT_EQ(valorCatalogo(QStringLiteral("1")), QString::number(t.processos));
    }
    // Process lines are labeled from 1, followed by a tab.
    EXPECT_TRUE(caixa.linhasProcessos().first().startsWith(QStringLiteral("Processo 1 \t")));

    // Rejected inputs: 0 and 31 fall outside the 1 to 30 range accepted above, and "-2", a word
    // and empty text are refused too.
    for (const char* texto : {"0", "31", "-2", "dois", ""}) {
        SCOPED_TRACE(texto);
        // Clears the messages so that exactly one warning per rejected input can be counted.
        gNotif.mensagens.clear();
        QSignalSpy campo(&caixa, &ControladorCaixaSaida::maximoProcessosMudou);
        caixa.setMaximoProcessos(QString::fromUtf8(texto));
        caixa.aplicar();
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.ultimaMensagem(), CatalogoOutbox::kMsgQuantidadeProcessos);
        // After a refusal, the field and its maximoProcessosMudou signal show "1", while the pool
        // stays at the last accepted 4.
        EXPECT_EQ(caixa.maximoProcessos(), QStringLiteral("1"));
        ASSERT_EQ(campo.size(), 1);
        EXPECT_EQ(campo.first().first().toString(), QStringLiteral("1"));
        // Nem o conjunto nem o catálogo levam o valor recusado.
        EXPECT_EQ(caixa.qtdProcessos(), 4);
        EXPECT_EQ(valorCatalogo(QStringLiteral("1")), QStringLiteral("4"));
    }
}
