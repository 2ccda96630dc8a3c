// A caixa de saída de ponta a ponta: arquivos na pasta, distribuidor, processos de envio e
// um servidor SMTP de verdade em 127.0.0.1, com o relógio nas mãos do teste.

#include "ControladorCaixaSaidaTeste.h"
#include "sending/AgendaTentativas.h"
#include "sending/RegistroEntregues.h"

#include <QSignalSpy>
#include <algorithm>

namespace {

QStringList assuntosNumerados(const QString& base, int n) {
    QStringList r;
    for (int i = 1; i <= n; ++i)
        r << QStringLiteral("%1 %2").arg(base).arg(i, 2, 10, QLatin1Char('0'));
    return r;
}

QStringList ordenada(QStringList l) {
    l.sort();
    return l;
}

} // namespace

class CaixaSaidaEntrega : public CaixaSaidaTeste {
protected:
    void SetUp() override {
        CaixaSaidaTeste::SetUp();
        ASSERT_FALSE(ServidorSmtp::certificadosCompartilhados().isEmpty());
    }

    // Tudo do zero para o próximo caso da tabela.
    void recomecar() {
        gCaixa.reset();
        gServidores.clear();
        // O registro dos aceitos também: o caso seguinte cria arquivos com os mesmos nomes,
        // e um nome aceito antes não é entregue de novo (nem contado na espera).
        for (const QString& f :
             {QStringLiteral("contas.txt"), ControladorCaixaSaida::kNomeContasStatus,
              CatalogoOutbox::kNomeArquivo, RegistroEntregues::kNomeArquivo})
            QFile::remove(caminho(f));
        QFile::remove(QDir(Pasta::caixaSaida()).filePath(AgendaTentativas::kNomeArquivo));
        for (const QString& f : naCaixa())
            QFile::remove(QDir(Pasta::caixaSaida()).filePath(f));
        gCriados.clear();
        TSSLEmail::esquecerModosTls();
        gLimpador.tmLimpaMemoria.stop();
    }
};

TEST_F(CaixaSaidaEntrega, alternaContasParaNoLimiteHorarioEVoltaNaJanelaSeguinte) {
    const QStringList todos = assuntosNumerados(QStringLiteral("Mensagem"), 12);
    for (const bool antiTravamento : {true, false}) {
        SCOPED_TRACE(antiTravamento ? "anti-travamento a cada ciclo" : "vigia de travamento");
        recomecar();
        ServidorSmtp& s = servidor();
        salvarConta('a', s, 5, 100);
        salvarConta('b', s, 5, 100);
        catalogo(1, 0, antiTravamento);
        for (const QString& a : todos)
            arquivo(a);
        gRelogio.definir(dh(10, 10, 25));
        PeriodosCaixaSaida p = periodosRapidos();
        // Sem o procedimento a cada ciclo, quem chama a limpeza é a vigia.
        if (!antiTravamento)
            p.travamentoMs = 100;
        ControladorCaixaSaida& c = criar(p);
        c.setLimpadorMemoria(&gLimpador);
        QSignalSpy situacao(&c, &ControladorCaixaSaida::statusCaixa);
        c.operacoesIniciais();
        // A primeira contagem vem com as contas já carregadas e antes do distribuidor pegar
        // qualquer arquivo.
        ASSERT_GE(situacao.size(), 1);
        EXPECT_EQ(situacao.first().at(0).toInt(), 12);
        EXPECT_EQ(situacao.first().at(1).toInt(), 1);
        // A campanha aparece pelo primeiro arquivo na ordem da pasta (a dos nomes, que
        // levam um carimbo de tempo sem zeros à esquerda: nem sempre a da criação).
        const QString primeiro = naOrdemDaPasta(todos).constFirst();
        EXPECT_EQ(situacao.first().at(2).toStringList(),
                  QStringList{QStringLiteral("1111-%1.email").arg(primeiro)});
        EXPECT_EQ(situacao.last().at(3).toInt(), 2);
        gRelogio.definir(dh(10, 10, 30));

        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return s.mensagens().size() >= 10 &&
                       c.statusTexto() == ControladorCaixaSaida::kStatusAguardando;
            },
            60000))
            << s.mensagens().size() << " " << c.statusTexto().toStdString();
        QStringList alternadas;
        for (int i = 0; i < 10; ++i)
            alternadas << (i % 2 ? QStringLiteral("conta-b") : QStringLiteral("conta-a"));
        EXPECT_EQ(usuarios(s), alternadas);
        EXPECT_EQ(assuntos(s), naOrdemDaPasta(todos).mid(0, 10));
        EXPECT_EQ(naCaixa().size(), 2);
        EXPECT_EQ(linhaDe('a').qtdHora, 5);
        EXPECT_EQ(linhaDe('b').qtdHora, 5);

        // Todas as contas esperando o próximo ciclo: a limpeza de memória é ligada.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gLimpador.tmLimpaMemoria.isActive(); }, 5000));
        // O aviso da situação chega pela fila de eventos; a vigia pode vir antes dele.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return gStatus.contains(ControladorCaixaSaida::kStatusAguardando); }, 5000));
        if (antiTravamento) {
            EXPECT_FALSE(c.enviando());
        } else {
            EXPECT_TRUE(c.enviando());
            EXPECT_FALSE(c.tmTravamentoCheck.isActive());
        }
        gLimpador.tmLimpaMemoria.stop();

        // 11:10 ainda é a janela que começou às 10:25.
        gRelogio.definir(dh(10, 11, 10));
        c.acordarApoio();
        esperarVoltas(c);
        EXPECT_EQ(s.mensagens().size(), 10);

        gRelogio.definir(dh(10, 11, 25));
        c.acordarApoio();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return s.mensagens().size() >= 12 && naCaixa().isEmpty(); }, 60000));
        EXPECT_EQ(usuarios(s).mid(10),
                  (QStringList{QStringLiteral("conta-a"), QStringLiteral("conta-b")}));
        EXPECT_EQ(assuntos(s), naOrdemDaPasta(todos));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return c.statusTexto() == ControladorCaixaSaida::kStatusNadaParaEnviar; }, 5000))
            << c.statusTexto().toStdString();
        // As linhas chegam à lista em lotes, com a hora de cada envio.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gEnvios.size() == 12; }, 5000));
        EXPECT_TRUE(gEnvios.value(0).startsWith(
            QStringLiteral("10:30 - De a@loja.test, para: cliente@destino.test - Mensagem "
                           "enviada! ; assunto: %1")
                .arg(primeiro)))
            << gEnvios.value(0).toStdString();
        EXPECT_TRUE(gErros.isEmpty());
    }
}

TEST_F(CaixaSaidaEntrega, grupoDeDezNuncaVaiParaContaComMaximoHorarioMenor) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 9, 1000);
    salvarConta('b', s, 10, 1000);
    catalogo(2);
    QStringList grupo;
    for (int i = 1; i <= 10; ++i)
        grupo << QStringLiteral("cliente%1@destino.test").arg(i);
    arquivo(QStringLiteral("Grupo 1"), QStringLiteral("1111"), QString(),
            grupo.join(QLatin1String(", ")));
    arquivo(QStringLiteral("Grupo 2"), QStringLiteral("1111"), QString(),
            grupo.join(QLatin1String(", ")));
    ControladorCaixaSaida& c = iniciar();

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return s.mensagens().size() == 1 &&
                   c.statusTexto() == ControladorCaixaSaida::kStatusAguardando;
        },
        60000));
    esperarVoltas(c);
    const QList<MensagemSmtp> chegaram = s.mensagens();
    ASSERT_EQ(chegaram.size(), 1);
    EXPECT_EQ(chegaram.first().usuario, QStringLiteral("conta-b"));
    EXPECT_EQ(ordenada(chegaram.first().destinatarios), ordenada(grupo));
    EXPECT_EQ(linhaDe('a').qtdHora, 0);
    EXPECT_EQ(linhaDe('b').qtdHora, 10);
    // O segundo grupo não cabe em nenhuma: fica na caixa, sem ir para a conta de 9.
    EXPECT_EQ(naCaixa().size(), 1);
}

TEST_F(CaixaSaidaEntrega, pausaEntreConexoesSeguraASegundaMensagemNaMesmaConta) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 100, 1000);
    catalogo(2, 30, true);
    arquivo(QStringLiteral("Primeira"));
    arquivo(QStringLiteral("Segunda"));
    PeriodosCaixaSaida p = periodosRapidos();
    p.travamentoMs = 100;
    ControladorCaixaSaida& c = criar(p);
    c.setLimpadorMemoria(&gLimpador);
    c.operacoesIniciais();

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return s.mensagens().size() == 1 && c.pausaEmSegundos(); }, 60000));
    // Algumas passadas do distribuidor e da vigia de travamento: nenhum dos dois se engana.
    QSignalSpy vigia(&c.tmTravamentoCheck, &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vigia.size() >= 3; }, 10000));
    esperarVoltas(c);
    EXPECT_EQ(s.mensagens().size(), 1);
    EXPECT_TRUE(c.pausaEmSegundos());
    // A pausa entre conexões não é travamento: nem o ciclo nem a vigia chamam a limpeza.
    EXPECT_FALSE(gLimpador.tmLimpaMemoria.isActive());
    EXPECT_TRUE(c.tmTravamentoCheck.isActive());
    EXPECT_TRUE(c.enviando());

    gRelogio.avancarSegundos(30);
    c.acordarApoio();
    esperarVoltas(c);
    EXPECT_EQ(s.mensagens().size(), 1);

    gRelogio.avancarSegundos(1);
    c.acordarApoio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() == 2; }, 30000));
    EXPECT_EQ(assuntos(s), naOrdemDaPasta({QStringLiteral("Primeira"), QStringLiteral("Segunda")}));
}

TEST_F(CaixaSaidaEntrega, pausaDeixaOsOcupadosTerminaremENaoEntregaMaisNadaMesmoDepoisDeReabrir) {
    // Um servidor lento: a pausa chega com o envio andando mesmo numa máquina carregada,
    // em que o teste demora a ver a primeira mensagem.
    ServidorSmtp& s = servidor({QStringLiteral("lento-dados=250")});
    salvarConta('a', s, 1000, 10000);
    catalogo(2);
    const QStringList todos = assuntosNumerados(QStringLiteral("Pausa"), 12);
    for (const QString& a : todos)
        arquivo(a);
    ControladorCaixaSaida& c = criar();
    QSignalSpy pausa(&c, &ControladorCaixaSaida::estadoPausa);
    c.operacoesIniciais();
    // A pausa chega com o envio andando: os processos ocupados terminam o arquivo que têm
    // (no máximo um cada) e nada novo é entregue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= 1; }, 60000));
    pausa.clear();
    c.pausar(true);
    const int noMomento = int(s.mensagens().size());
    // Uma vez da janela (pausar) e outra do distribuidor, quando ele vê a pausa.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pausa.size() >= 2 && c.qtdReservados() == 0; }, 30000));
    const int depois = int(s.mensagens().size());
    EXPECT_LE(depois, noMomento + 2);
    EXPECT_LT(depois, 12);
    EXPECT_EQ(int(naCaixa().size()), 12 - depois);
    EXPECT_TRUE(c.pausado());
    ASSERT_FALSE(pausa.isEmpty());
    EXPECT_TRUE(pausa.last().first().toBool());
    EXPECT_EQ(valorCatalogo(QStringLiteral("2")), QStringLiteral("pausada"));

    // A pausa sobrevive a uma nova partida.
    ControladorCaixaSaida& outra = iniciar();
    QSignalSpy pausa2(&outra, &ControladorCaixaSaida::estadoPausa);
    QSignalSpy botao(&outra, &ControladorCaixaSaida::botaoPausaHabilitado);
    EXPECT_TRUE(outra.pausado());
    // O distribuidor da nova partida já viu a pausa: nada é entregue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pausa2.isEmpty(); }, 5000));
    EXPECT_EQ(int(s.mensagens().size()), depois);

    outra.operacaoPausar();
    ASSERT_EQ(botao.size(), 1);
    EXPECT_FALSE(botao.first().first().toBool());
    // O distribuidor vê a retomada e mostra "Pausar" com o botão habilitado de novo.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !pausa2.isEmpty() && !pausa2.last().first().toBool(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 60000));
    EXPECT_EQ(ordenada(assuntos(s)), todos);
    EXPECT_EQ(valorCatalogo(QStringLiteral("2")), QStringLiteral("disponível"));
}

TEST_F(CaixaSaidaEntrega, projetoPrioritarioSaiPrimeiro) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    catalogo(1);
    const QStringList comuns = assuntosNumerados(QStringLiteral("Projeto comum"), 3);
    const QStringList urgentes = assuntosNumerados(QStringLiteral("Projeto urgente"), 3);
    for (const QString& a : comuns)
        arquivo(a, QStringLiteral("1111"));
    for (const QString& a : urgentes)
        arquivo(a, QStringLiteral("2222"));
    ControladorCaixaSaida& c = criar();
    QSignalSpy legenda(&c, &ControladorCaixaSaida::prioridadeMudou);

    EXPECT_FALSE(c.definirPrioridade(QStringLiteral("  ")));
    EXPECT_EQ(gNotif.ultimaMensagem(), ControladorCaixaSaida::kSelecioneMensagem);
    ASSERT_TRUE(c.definirPrioridade(QStringLiteral("2222-Projeto urgente 01.email")));
    EXPECT_EQ(c.prioridade(), QStringLiteral("2222"));
    ASSERT_EQ(legenda.size(), 1);
    EXPECT_EQ(legenda.first().at(0).toString(), QStringLiteral("2222-Projeto urgente 01.email"));
    EXPECT_TRUE(legenda.first().at(1).toBool());

    c.setJanelaVisivel(true);
    QSignalSpy processos(&c, &ControladorCaixaSaida::processosMudaram);
    c.operacoesIniciais();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() == 6; }, 60000));
    EXPECT_EQ(assuntos(s), naOrdemDaPasta(urgentes) + naOrdemDaPasta(comuns));
    ASSERT_FALSE(processos.isEmpty());
    EXPECT_TRUE(processos.first().first().toStringList().value(0).startsWith(
        QStringLiteral("Processo 1 \t")));

    c.removerPrioridade();
    EXPECT_TRUE(c.prioridade().isEmpty());
    EXPECT_EQ(legenda.last().at(0).toString(), ControladorCaixaSaida::kSemPrioridade);
    EXPECT_FALSE(legenda.last().at(1).toBool());
}

TEST_F(CaixaSaidaEntrega, contaComSenhaRecusadaFicaEmEsperaEVoltaQuandoEditada) {
    ServidorSmtp& ruim = servidor({QStringLiteral("login-recusado")});
    salvarConta('a', ruim, 1000, 10000);
    catalogo(1);
    arquivo(QStringLiteral("Segunda chance"));
    ControladorCaixaSaida& c = iniciar();

    // Uma tentativa só: a conta fica em espera, com o motivo na grade, e o arquivo na caixa.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !linhaDe('a').situacao.isEmpty(); }, 60000));
    EXPECT_TRUE(linhaDe('a').situacao.contains(QStringLiteral("Em espera")))
        << linhaDe('a').situacao.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gErros.isEmpty(); }, 5000));
    EXPECT_TRUE(gErros.first().contains(QStringLiteral("posta em espera")))
        << gErros.first().toStdString();
    EXPECT_EQ(naCaixa().size(), 1);
    EXPECT_EQ(ruim.conexoesAceitas(), 1);
    // A tentativa que não entregou nada não conta para a conta.
    EXPECT_EQ(linhaDe('a').qtdHora, 0);
    // Uma hora depois a conta ainda não tentou de novo (a espera é de 10 minutos e cresce):
    // o servidor viu um login, não os 900 de antes.
    gRelogio.avancarSegundos(5 * 60);
    c.acordarApoio();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return c.statusTexto() == ControladorCaixaSaida::kStatusAguardando; }, 5000));
    EXPECT_EQ(ruim.conexoesAceitas(), 1);

    // O usuário corrige a conta: ela volta na hora, sem esperar o fim da espera.
    ServidorSmtp& bom = servidor();
    salvarConta('a', bom, 1000, 10000);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bom.mensagens().size() == 1 && naCaixa().isEmpty(); }, 60000));
    EXPECT_EQ(assuntos(bom), QStringList{QStringLiteral("Segunda chance")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhaDe('a').situacao.isEmpty(); }, 5000));
    EXPECT_EQ(linhaDe('a').qtdHora, 1);
}

TEST_F(CaixaSaidaEntrega, conjuntoMudaDeTamanhoNoMeioDoEnvioSemPerderNemRepetir) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 10000, 100000);
    catalogo(1);
    const QStringList todos = assuntosNumerados(QStringLiteral("Tamanho"), 16);
    for (const QString& a : todos)
        arquivo(a);
    ControladorCaixaSaida& c = iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= 1; }, 60000));
    c.setMaximoProcessos(QStringLiteral("6"));
    c.aplicar();
    EXPECT_EQ(c.qtdProcessos(), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= 6; }, 60000));
    c.setMaximoProcessos(QStringLiteral("2"));
    c.aplicar();
    EXPECT_EQ(c.qtdProcessos(), 2);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return naCaixa().isEmpty() && gEnvios.size() >= 16; }, 60000));
    // Todos os processos livres: nada mais vai sair.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.qtdReservados() == 0; }, 10000));
    c.gravarRelatos();
    EXPECT_EQ(ordenada(assuntos(s)), todos);
    EXPECT_EQ(gEnvios.size(), 16);
}

TEST_F(CaixaSaidaEntrega, pararNoMeioEVoltarNaoPerdeNemRepeteMensagem) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 10000, 100000);
    catalogo(3);
    const QStringList todos = assuntosNumerados(QStringLiteral("Parada"), 20);
    for (const QString& a : todos)
        arquivo(a);
    iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= 5; }, 60000));
    gCaixa.reset(); // o fechamento do programa: quem tem arquivo termina
    const QStringList antes = assuntos(s);
    EXPECT_EQ(antes.size() + naCaixa().size(), 20);
    EXPECT_EQ(QSet<QString>(antes.cbegin(), antes.cend()).size(), antes.size());
    EXPECT_LT(antes.size(), 20);

    ControladorCaixaSaida& outra = iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outra.qtdReservados() == 0; }, 10000));
    EXPECT_EQ(ordenada(assuntos(s)), todos);
}

TEST_F(CaixaSaidaEntrega, arquivoGravadoNoMeioDoEnvioEntraNaFilaESaiUmaVez) {
    // O distribuidor guarda a lista da pasta e não a lê de novo a cada envio; um arquivo
    // que chega no meio do envio entra na fila assim mesmo (na próxima listagem, que vem
    // sem pressa: a ordem dos nomes não é garantida para ele) e sai uma vez só.
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 10000, 100000);
    catalogo(1);
    const QStringList primeiros = assuntosNumerados(QStringLiteral("Campanha de antes"), 8);
    for (const QString& a : primeiros)
        arquivo(a, QStringLiteral("5555"));
    ControladorCaixaSaida& c = iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= 2; }, 60000));
    c.pausar(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.qtdReservados() == 0; }, 30000));
    // O servidor de teste registra a mensagem um pouco depois de responder: espera ele
    // mostrar todas as que saíram da pasta.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return int(s.mensagens().size()) == 8 - int(naCaixa().size()); }, 10000))
        << s.mensagens().size() << " " << naCaixa().size();
    const int antes = int(s.mensagens().size());
    ASSERT_LT(antes, 8);

    // Código menor: vem antes de todos os que faltam.
    arquivo(QStringLiteral("Chegou depois"), QStringLiteral("1111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.qtdAguardando() == 8 - antes + 1; }, 30000))
        << c.qtdAguardando();
    c.pausar(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() == 9; }, 5000));
    const QStringList chegaram = assuntos(s);
    EXPECT_EQ(chegaram.count(QStringLiteral("Chegou depois")), 1)
        << chegaram.join(", ").toStdString();
    EXPECT_GE(chegaram.indexOf(QStringLiteral("Chegou depois")), antes);
    EXPECT_EQ(ordenada(chegaram),
              ordenada(primeiros + QStringList{QStringLiteral("Chegou depois")}));
}
