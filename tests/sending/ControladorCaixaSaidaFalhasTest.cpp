// A caixa de saída inteira diante de servidores que recusam: a conta recusada sai do
// rodízio e as mensagens seguem pelas outras, só o endereço que não existe vai para
// "erros de envio", o que não cabe em conta nenhuma não tranca a fila, o que o servidor
// adiou volta na hora marcada (também depois de reiniciar), e a partida grava no log, uma
// vez só, o que uma queda deixou de fora.

#include "ControladorCaixaSaidaTeste.h"
#include "TravaArquivo.h"
#include "sending/RegistroEntregues.h"

#include <QFileInfo>
#include <QSignalSpy>

namespace {

QStringList ordenada(QStringList l) {
    l.sort();
    return l;
}

} // namespace

class CaixaSaidaFalhas : public CaixaSaidaTeste {
protected:
    void TearDown() override {
        gCaixa.reset();
        CaixaSaidaTeste::TearDown();
    }
    static QStringList naFalhas() {
        return QDir(Pasta::caixaSaida() + QStringLiteral("/falhas"))
            .entryList({QStringLiteral("*.email")}, QDir::Files);
    }
    QStringList destinatariosEntregues(const ServidorSmtp& s) const {
        QStringList r;
        for (const MensagemSmtp& m : s.mensagens())
            r << m.destinatarios;
        return r;
    }
};

TEST_F(CaixaSaidaFalhas, contaRecusadaSaiDoRodizioESoOEnderecoRuimVaiParaErrosDeEnvio) {
    ASSERT_TRUE(ConfigOutbox::gravarSaveErrors(true));
    ServidorSmtp& recusa = servidor({QStringLiteral("mail=550")});
    ServidorSmtp& bom = servidor({QStringLiteral("rcpt-para=ruim@destino.test:550")});
    salvarConta('a', recusa, 100, 1000);
    salvarConta('b', bom, 100, 1000);
    catalogo(3);
    QStringList esperados;
    for (int i = 1; i <= 6; ++i) {
        const QString d = QStringLiteral("cliente%1@destino.test").arg(i);
        arquivo(QStringLiteral("Oferta %1").arg(i), QStringLiteral("1111"), d);
        esperados << d;
    }
    const QStringList grupo = {QStringLiteral("g1@destino.test"), QStringLiteral("g2@destino.test"),
                               QStringLiteral("ruim@destino.test"),
                               QStringLiteral("g3@destino.test"),
                               QStringLiteral("g4@destino.test")};
    arquivo(QStringLiteral("Oferta em grupo"), QStringLiteral("1111"), QString(),
            grupo.join(QLatin1String(", ")));
    esperados << QStringLiteral("g1@destino.test") << QStringLiteral("g2@destino.test")
              << QStringLiteral("g3@destino.test") << QStringLiteral("g4@destino.test");

    iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 60000))
        << naCaixa().join(QLatin1Char(' ')).toStdString();

    // Tudo o que podia ser entregue foi, pela conta boa, uma vez cada.
    EXPECT_EQ(ordenada(destinatariosEntregues(bom)), ordenada(esperados));
    EXPECT_TRUE(recusa.mensagens().isEmpty());
    EXPECT_TRUE(naFalhas().isEmpty());
    // A conta recusada no MAIL FROM ficou em espera, com o motivo. Os processos que já
    // tinham arquivo para ela falham juntos (no máximo um cada); depois, mais nenhum.
    EXPECT_LE(recusa.conexoesAceitas(), 3);
    EXPECT_TRUE(linhaDe('a').situacao.contains(QStringLiteral("Em espera")))
        << linhaDe('a').situacao.toStdString();
    EXPECT_EQ(linhaDe('a').qtdHora, 0);
    // Só o que o servidor aceitou conta para a conta boa.
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhaDe('b').qtdHora == 10; }, 5000))
        << linhaDe('b').qtdHora;
    EXPECT_TRUE(linhaDe('b').situacao.isEmpty());

    // Só o endereço que não existe vai para "erros de envio".
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gRegistro.errosEnvio().isEmpty(); }, 5000));
    EXPECT_EQ(gRegistro.errosEnvio(), QStringList{QStringLiteral("ruim@destino.test")});
    // O aviso da conta em espera aparece uma vez na lista e no log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gEnvios.size() == 7; }, 5000));
    int avisos = 0;
    for (const QString& e : std::as_const(gErros))
        if (e.contains(QStringLiteral("a@loja.test foi posta em espera")))
            ++avisos;
    EXPECT_EQ(avisos, 1) << gErros.join(QLatin1Char('\n')).toStdString();
    int enviados = 0;
    for (const EventoLog& l : gRegistro.log())
        if (l.codigo == 8)
            enviados += l.qtd;
    EXPECT_EQ(enviados, 10);
}

TEST_F(CaixaSaidaFalhas, grupoMaiorQueQualquerContaNaoTrancaOsDeTras) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 5, 1000);
    catalogo(1);
    arquivo(QStringLiteral("Um"), QStringLiteral("1111"), QStringLiteral("um@destino.test"));
    QStringList grande;
    for (int i = 1; i <= 8; ++i)
        grande << QStringLiteral("g%1@destino.test").arg(i);
    const QString arquivoGrande = arquivo(QStringLiteral("Dois"), QStringLiteral("1111"), QString(),
                                          grande.join(QLatin1String(", ")));
    arquivo(QStringLiteral("Tres"), QStringLiteral("1111"), QStringLiteral("tres@destino.test"));
    arquivo(QStringLiteral("Quatro"), QStringLiteral("1111"),
            QStringLiteral("quatro@destino.test"));

    ControladorCaixaSaida& c = iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() == 3; }, 60000));
    EXPECT_EQ(assuntos(s), naOrdemDaPasta({QStringLiteral("Um"), QStringLiteral("Tres"),
                                           QStringLiteral("Quatro")}));
    // O servidor já tem a mensagem antes de a linha de envio apagar o arquivo dela.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return naCaixa() == QStringList{QFileInfo(arquivoGrande).fileName()}; }, 5000))
        << naCaixa().join(QLatin1Char(' ')).toStdString();
    // O usuário fica sabendo uma vez, com o porquê, mesmo com o distribuidor passando por
    // ele a cada volta.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gErros.isEmpty(); }, 5000));
    for (int volta = 0; volta < 5; ++volta)
        c.avisarNaoCabe(arquivoGrande, 8);
    c.gravarRelatos();
    ASSERT_EQ(gErros.size(), 1) << gErros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(gErros.first().contains(QStringLiteral("8 destinatários")))
        << gErros.first().toStdString();

    // Com o máximo maior (e lugar na hora para os oito), ele sai.
    salvarConta('a', s, 20, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 60000));
    EXPECT_EQ(s.mensagens().last().destinatarios, grande);
}

TEST_F(CaixaSaidaFalhas, mensagemAdiadaVoltaNaHoraMarcadaTambemDepoisDeReiniciar) {
    ServidorSmtp& cinza = servidor({QStringLiteral("rcpt=451")});
    salvarConta('a', cinza, 100, 1000);
    catalogo(1);
    const QString nome = QFileInfo(arquivo(QStringLiteral("Lista cinza"))).fileName();
    gRelogio.definir(dh(10, 10, 25));
    ControladorCaixaSaida& c = iniciar();
    QSignalSpy agenda(&c, &ControladorCaixaSaida::agendaMudou);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.agenda().qtd() == 1; }, 60000));
    const AgendaTentativas::Item item = c.agenda().itens().first();
    EXPECT_EQ(item.arquivo, nome);
    EXPECT_EQ(item.tentativas, 1);
    EXPECT_EQ(item.proxima, dh(10, 10, 26));
    EXPECT_TRUE(item.resposta.contains(QStringLiteral("451"))) << item.resposta.toStdString();
    // A tentativa que falhou não gasta o limite da conta.
    EXPECT_EQ(linhaDe('a').qtdHora, 0);
    // A janela fica sabendo (aba "Novas tentativas").
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agenda.isEmpty(); }, 5000));
    // E a situação diz quando é a próxima.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return c.statusTexto().contains(QStringLiteral("nova tentativa")); }, 5000))
        << c.statusTexto().toStdString();
    EXPECT_TRUE(c.statusTexto().contains(QStringLiteral("10:26")));

    // O programa fecha; o servidor para de adiar; o programa volta antes da hora.
    gCaixa.reset();
    ServidorSmtp& bom = servidor();
    salvarConta('a', bom, 100, 1000);
    gRelogio.definir(dh(10, 10, 25, 40));
    ControladorCaixaSaida& outra = iniciar();
    EXPECT_EQ(outra.agenda().qtd(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return outra.statusTexto().contains(QStringLiteral("nova tentativa")); }, 5000));
    EXPECT_TRUE(bom.mensagens().isEmpty());
    EXPECT_EQ(naCaixa(), QStringList{nome});

    // Chegada a hora, ela sai, e a agenda fica vazia.
    gRelogio.definir(dh(10, 10, 26, 1));
    outra.acordarApoio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 30000));
    EXPECT_EQ(assuntos(bom), QStringList{QStringLiteral("Lista cinza")});
    EXPECT_EQ(outra.agenda().qtd(), 0);
    EXPECT_EQ(cinza.mensagens().size(), 0);
}

TEST_F(CaixaSaidaFalhas, partidaGravaNoLogUmaVezOQueAQuedaDeixouDeFora) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 100, 1000);
    catalogo(1);
    // Três entregas de uma execução que caiu: uma já marcada no log, uma gravada no log
    // mas sem a marca (a queda foi entre as duas coisas), uma que nunca chegou ao log. A
    // terceira ainda está na pasta: caiu entre o aceite e o apagar.
    const QString preso = arquivo(QStringLiteral("Aceito e preso"));
    auto entrega = [](const QString& arquivo, int segundo) {
        RegistroEntregues::Entrega e;
        e.arquivo = arquivo;
        e.conta = QStringLiteral("a@loja.test");
        e.log = {8, dh(10, 9, 0, segundo), 1, QStringLiteral("x@destino.test"),
                 QStringLiteral("De a@loja.test, para: x@destino.test - Mensagem enviada! ")};
        return e;
    };
    const auto marcada = entrega(QStringLiteral("1-1-marcada.email"), 1);
    const auto semMarca = entrega(QStringLiteral("1-2-semmarca.email"), 2);
    const auto foraDoLog = entrega(QFileInfo(preso).fileName(), 3);
    {
        RegistroEntregues r(Pasta::caminho(RegistroEntregues::kNomeArquivo));
        ASSERT_TRUE(r.abrir());
        r.registrarConclusao(marcada);
        r.registrarConclusao(semMarca);
        r.registrarConclusao(foraDoLog);
        r.marcarNoLog({marcada});
    }
    gRegistro.gLog = {marcada.log, semMarca.log};

    iniciar();
    // O que faltava entrou uma vez; o resto não se repetiu.
    EXPECT_EQ(gRegistro.log(), (QList<EventoLog>{marcada.log, semMarca.log, foraDoLog.log}));
    // O aceito que ficou na pasta sai dela e nunca é enviado.
    EXPECT_TRUE(naCaixa().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gCaixa->statusTexto() == ControladorCaixaSaida::kStatusNadaParaEnviar; },
        5000));
    EXPECT_TRUE(s.mensagens().isEmpty());

    // Uma segunda partida não grava nada de novo.
    gCaixa.reset();
    iniciar();
    EXPECT_EQ(gRegistro.log().size(), 3);
}

TEST_F(CaixaSaidaFalhas, contadoresVaoAoDiscoLogoDepoisDeCadaMudanca) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 100, 1000);
    catalogo(1);
    arquivo(QStringLiteral("Primeira"));
    PeriodosCaixaSaida p = periodosRapidos();
    p.gravarEstadoMs = 1000;
    iniciar(p);
    // Sem esperar o minuto: a contagem da mensagem está no arquivo assim que ela sai.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QString::fromUtf8(ler(ControladorCaixaSaida::kNomeContasStatus))
                .contains(QStringLiteral("[qtdhora]1;"));
        },
        10000))
        << ler(ControladorCaixaSaida::kNomeContasStatus).toStdString();
    EXPECT_EQ(s.mensagens().size(), 1);
}

TEST_F(CaixaSaidaFalhas, arquivoEnviadoQueNaoSaiDaPastaNaoVaiDeNovoNemDepoisDeReiniciar) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 100, 1000);
    catalogo(1);
    const QString preso = arquivo(QStringLiteral("Preso na pasta"));
    TravaArquivo trava(preso);
    if (!trava.travado())
        GTEST_SKIP() << "sem como impedir que o arquivo seja apagado aqui";
    iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() == 1; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(gErros.cbegin(), gErros.cend(), [](const QString& e) {
                return e.contains(QStringLiteral("não pôde ser apagado"));
            });
        },
        5000));
    // Não conta como mensagem esperando: já foi.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return gCaixa->qtdAguardando() == 0 &&
                   gCaixa->statusTexto() != ControladorCaixaSaida::kStatusEnviando;
        },
        5000));

    // Reiniciado com o arquivo ainda preso: nada sai.
    gCaixa.reset();
    ControladorCaixaSaida& c = iniciar();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return c.statusTexto() == ControladorCaixaSaida::kStatusNadaParaEnviar; }, 5000))
        << c.statusTexto().toStdString();
    EXPECT_EQ(s.mensagens().size(), 1);
    EXPECT_TRUE(QFile::exists(preso));

    // Solto, a partida seguinte enfim o tira da pasta, ainda sem enviar.
    gCaixa.reset();
    trava.soltar();
    iniciar();
    EXPECT_FALSE(QFile::exists(preso));
    EXPECT_EQ(s.mensagens().size(), 1);
}
