// As regras das contas de envio sozinhas, com relógio do teste: rodízio sob os limites,
// janela horária que vira no minuto da partida, virada do dia, grupos, pausa entre
// conexões, devoluções, afastamento de contas recusadas (e que sobrevive ao reinício),
// alinhamento com contas.txt e a ida e volta do arquivo contas-status.txt.

#include "sending/RodizioContas.h"

#include "ContasTeste.h"
#include "records/NegFileData.h"

#include <QFile>
#include <functional>
#include <tuple>

namespace {

QDateTime dh(int dia, int hora, int minuto, int segundo = 0, int ms = 0) {
    return QDateTime(QDate(2024, 5, dia), QTime(hora, minuto, segundo, ms));
}

QString conta(char letra) {
    return QStringLiteral("%1@loja.test").arg(QChar(letra));
}

ContaAtiva ativa(char letra, int maxHora, int maxDia) {
    return {conta(letra), true, maxHora, maxDia, {}};
}

// Uma linha da grade em texto, para a falha mostrar o que veio.
QString texto(const LinhaContaStatus& l) {
    return QStringLiteral("%1 %2/%3 %4/%5 [%6]")
        .arg(l.email)
        .arg(l.maxHora)
        .arg(l.maxDia)
        .arg(l.qtdHora)
        .arg(l.qtdDia)
        .arg(l.situacao);
}

QStringList texto(const QList<LinhaContaStatus>& linhas) {
    QStringList r;
    for (const LinhaContaStatus& l : linhas)
        r << texto(l);
    return r;
}

} // namespace

class RodizioContasTest : public ContasTeste {
protected:
    QDateTime gAgora = dh(10, 10, 25);

    RodizioContas novo() {
        RodizioContas r([this] { return gAgora; });
        r.setMinuto(25);
        return r;
    }
    QString arquivo() const { return caminho(QStringLiteral("contas-status.txt")); }
    // Grava a cópia como a caixa grava e lê num rodízio novo (um reinício).
    RodizioContas reiniciar(const RodizioContas& r) {
        EXPECT_TRUE(r.registros().saveFileData());
        RodizioContas outro = novo();
        outro.setPausaEntreConexoes(r.pausaEntreConexoes());
        EXPECT_TRUE(outro.carregar(arquivo()));
        return outro;
    }
    static LinhaContaStatus linhaDe(const RodizioContas& r, const QString& email) {
        for (const LinhaContaStatus& l : r.linhas())
            if (l.email == email)
                return l;
        ADD_FAILURE() << "sem linha para " << email.toStdString();
        return {};
    }
    QStringList linhasDoDisco() const {
        return QString::fromUtf8(ler(QStringLiteral("contas-status.txt")))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(RodizioContasTest, escolheSobOsLimites) {
    struct Passo {
        QDateTime quando;
        int qtd;
        char esperada;        // 0 = nenhuma conta
        bool emPausa = false; // pausaEmSegundos depois da escolha
    };
    struct Caso {
        const char* nome;
        QByteArray arquivo; // contas-status.txt antes; vazio = não existe
        QList<ContaAtiva> contas;
        int pausa;
        QList<Passo> passos;
        QList<std::tuple<char, int, int>> fim; // conta, qtdHora, qtdDia
    };
    auto repetir = [](const Passo& p, int n) { return QList<Passo>(n, p); };
    const QList<Caso> casos = {
        {"rodízio entre duas contas até encherem",
         {},
         {ativa('a', 2, 100), ativa('b', 2, 100)},
         0,
         {{dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 30), 1, 'b'},
          {dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 31), 1, 'b'},
          {dh(10, 10, 59), 1, 0}},
         {{'a', 2, 2}, {'b', 2, 2}}},
        {"janela horária vira no minuto da partida, não na hora cheia",
         {},
         {ativa('a', 5, 100)},
         0,
         repetir({dh(10, 10, 30), 1, 'a'}, 5) + QList<Passo>{{dh(10, 10, 40), 1, 0},
                                                             {dh(10, 11, 0), 1, 0},
                                                             {dh(10, 11, 24, 59), 1, 0},
                                                             {dh(10, 11, 25), 1, 'a'}},
         {{'a', 1, 6}}},
        {"virada do dia zera hora e dia",
         {},
         {ativa('a', 3, 3)},
         0,
         repetir({dh(10, 10, 30), 1, 'a'}, 3) +
             QList<Passo>{{dh(10, 12, 30), 1, 0}, {dh(10, 23, 59), 1, 0}, {dh(11, 0, 5), 1, 'a'}},
         {{'a', 1, 1}}},
        {"grupo de dez só vai para conta com lugar para os dez",
         {},
         {ativa('a', 9, 100), ativa('b', 10, 100)},
         0,
         {{dh(10, 10, 30), 10, 'b'}, {dh(10, 10, 30), 10, 0}, {dh(10, 10, 30), 9, 'a'}},
         {{'a', 9, 9}, {'b', 10, 10}}},
        {"limite diário abaixo do grupo",
         {},
         {ativa('a', 100, 9)},
         0,
         {{dh(10, 10, 30), 10, 0}, {dh(10, 10, 30), 9, 'a'}},
         {{'a', 9, 9}}},
        {"zero é sem limite",
         {},
         {ativa('a', 0, 0)},
         0,
         repetir({dh(10, 10, 30), 50, 'a'}, 4),
         {{'a', 200, 200}}},
        {"registro ilegível fica de fora e não tranca os outros",
         "[email]a@loja.test;[qtdhora]x;[qtddia]1;[horaatual]10;[diaatual]10;[maxhora]5;"
         "[maxdia]50;\r\n"
         "[email]b@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;[diaatual]10;[maxhora]5;"
         "[maxdia]50;\r\n",
         {ativa('a', 5, 50), ativa('b', 5, 50)},
         0,
         repetir({dh(10, 10, 30), 1, 'b'}, 3),
         {{'b', 3, 3}}},
        {"pausa entre conexões: uma conta, entregas a 30 s ou mais",
         {},
         {ativa('a', 0, 0)},
         30,
         {{dh(10, 10, 30, 0), 1, 'a'},
          {dh(10, 10, 30, 10), 1, 0, true},
          {dh(10, 10, 30, 30), 1, 0, true},
          {dh(10, 10, 30, 31), 1, 'a'},
          {dh(10, 10, 30, 40), 1, 0, true}},
         {{'a', 2, 2}}},
        {"pausa entre conexões: outra conta serve enquanto a primeira espera",
         {},
         {ativa('a', 0, 0), ativa('b', 0, 0)},
         30,
         {{dh(10, 10, 30, 0), 1, 'a'},
          {dh(10, 10, 30, 0), 1, 'b'},
          {dh(10, 10, 30, 10), 1, 0, true},
          {dh(10, 10, 30, 31), 1, 'a'},
          {dh(10, 10, 30, 31), 1, 'b'}},
         {{'a', 2, 2}, {'b', 2, 2}}},
        {"conta cheia no fim da lista não faz perder a livre do começo",
         {},
         {ativa('a', 0, 0), ativa('b', 1, 100)},
         0,
         {{dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 30), 1, 'b'},
          {dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 30), 1, 'a'}},
         {{'a', 4, 4}, {'b', 1, 1}}},
        {"uma conta na pausa e a outra cheia ainda é só pausa",
         {},
         {ativa('a', 0, 0), ativa('b', 1, 100)},
         30,
         {{dh(10, 10, 29), 1, 'a'},
          {dh(10, 10, 29), 1, 'b'},
          {dh(10, 10, 30), 1, 'a'},
          {dh(10, 10, 30, 5), 1, 0, true}},
         {{'a', 2, 2}, {'b', 1, 1}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(arquivo());
        if (!c.arquivo.isEmpty())
            gravar(QStringLiteral("contas-status.txt"), c.arquivo);
        gAgora = dh(10, 10, 25);
        RodizioContas r = novo();
        r.setPausaEntreConexoes(c.pausa);
        EXPECT_EQ(r.carregar(arquivo()), !c.arquivo.isEmpty());
        r.alinhar(c.contas);
        int n = 0;
        for (const Passo& p : c.passos) {
            SCOPED_TRACE(++n);
            gAgora = p.quando;
            const quint64 antes = r.geracao();
            const ReservaConta reserva = r.escolher(p.qtd);
            EXPECT_EQ(reserva.email, p.esperada ? conta(p.esperada) : QString());
            EXPECT_EQ(r.pausaEmSegundos(), p.emPausa);
            // Só uma escolha muda o que vai para o disco; as viradas vão junto com ela.
            EXPECT_EQ(r.geracao() > antes, reserva.valida());
            if (reserva.valida()) {
                EXPECT_EQ(reserva.qtd, p.qtd);
            }
        }
        for (const auto& [letra, hora, dia] : c.fim) {
            const LinhaContaStatus l = linhaDe(r, conta(letra));
            EXPECT_EQ(l.qtdHora, hora) << letra;
            EXPECT_EQ(l.qtdDia, dia) << letra;
        }
        // O que está na memória é o que vai para o disco e volta no reinício.
        const RodizioContas outro = reiniciar(r);
        EXPECT_EQ(texto(outro.linhas()), texto(r.linhas()));
    }
}

TEST_F(RodizioContasTest, situacaoMostraLimitesERegistroIlegivel) {
    gravar(QStringLiteral("contas-status.txt"),
           "[email]x@loja.test;[qtdhora]1;[qtddia]zz;[horaatual]10;[diaatual]10;[maxhora]5;"
           "[maxdia]50;\r\n");
    RodizioContas r = novo();
    ASSERT_TRUE(r.carregar(arquivo()));
    r.alinhar({ativa('x', 5, 50), ativa('h', 2, 100), ativa('d', 100, 2)});
    gAgora = dh(10, 10, 30);
    EXPECT_EQ(r.escolher(2).email, conta('h'));
    EXPECT_EQ(r.escolher(2).email, conta('d'));
    EXPECT_EQ(texto(r.linhas()),
              (QStringList{"x@loja.test 5/50 1/0 [Contadores ilegíveis: zere os dados de envio "
                           "da conta]",
                           "h@loja.test 2/100 2/2 [Limite por hora atingido]",
                           "d@loja.test 100/2 2/2 [Limite diário atingido]"}));
    // A janela virou: a grade já mostra a hora nova, antes de a conta ser usada de novo.
    gAgora = dh(10, 11, 25);
    EXPECT_EQ(linhaDe(r, conta('h')).qtdHora, 0);
    EXPECT_EQ(linhaDe(r, conta('h')).situacao, QString());
    EXPECT_EQ(linhaDe(r, conta('d')).situacao, QStringLiteral("Limite diário atingido"));
    // Zerar conserta o registro ilegível, e ele volta a ser escolhido.
    r.zerar(conta('x'));
    EXPECT_EQ(texto(linhaDe(r, conta('x'))), QStringLiteral("x@loja.test 5/50 0/0 []"));
    EXPECT_EQ(r.escolher(1).email, conta('x'));
}

TEST_F(RodizioContasTest, devolverDesfazSoNaJanelaDaReserva) {
    struct Caso {
        const char* nome;
        // Monta a situação e devolve a reserva a desfazer; o relógio fica onde terminar.
        std::function<ReservaConta(RodizioContas&)> roteiro;
        int qtdHora;
        int qtdDia;
    };
    const QList<Caso> casos = {
        {"devolver deixa as contagens como antes",
         [this](RodizioContas& r) {
             gAgora = dh(10, 10, 30);
             r.escolher(3);
             return r.escolher(2);
         },
         3, 3},
        {"nunca abaixo de zero",
         [this](RodizioContas& r) {
             gAgora = dh(10, 10, 30);
             const ReservaConta reserva = r.escolher(3);
             r.zerar(conta('a'));
             r.escolher(1);
             return reserva;
         },
         0, 0},
        {"depois da virada da hora só o dia volta",
         [this](RodizioContas& r) {
             gAgora = dh(10, 10, 50);
             const ReservaConta reserva = r.escolher(3);
             gAgora = dh(10, 11, 30);
             r.escolher(1);
             return reserva;
         },
         1, 1},
        {"depois da virada do dia nada volta",
         [this](RodizioContas& r) {
             gAgora = dh(10, 23, 50);
             const ReservaConta reserva = r.escolher(3);
             gAgora = dh(11, 0, 30);
             r.escolher(1);
             return reserva;
         },
         1, 1},
        {"hora virada antes do minuto de partida ainda é a mesma janela",
         [this](RodizioContas& r) {
             gAgora = dh(10, 10, 50);
             r.escolher(2);
             const ReservaConta reserva = r.escolher(3);
             gAgora = dh(10, 11, 20);
             return reserva;
         },
         2, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RodizioContas r = novo();
        r.carregar(arquivo());
        r.alinhar({ativa('a', 0, 0)});
        const ReservaConta reserva = c.roteiro(r);
        ASSERT_EQ(reserva.email, conta('a'));
        r.devolver(reserva);
        // Lido do que vai para o disco, não do que a grade calcula.
        const NegFileData d = r.registros();
        EXPECT_EQ(d.getLineValue(0, QStringLiteral("qtdhora")), QString::number(c.qtdHora));
        EXPECT_EQ(d.getLineValue(0, QStringLiteral("qtddia")), QString::number(c.qtdDia));
    }

    // Reserva vazia ou de conta que não existe: nada muda.
    RodizioContas r = novo();
    r.carregar(arquivo());
    r.alinhar({ativa('a', 0, 0)});
    const quint64 geracao = r.geracao();
    r.devolver({});
    r.devolver({conta('z'), 3, 10, 10});
    EXPECT_EQ(r.geracao(), geracao);
}

TEST_F(RodizioContasTest, cabeEmAlgumaOlhaSoOsMaximos) {
    const struct {
        const char* nome;
        QList<ContaAtiva> contas;
        int qtd;
        bool cabe;
    } casos[] = {
        {"nenhuma conta", {}, 1, false},
        {"limite por hora de uma, diário da outra",
         {ativa('a', 9, 100), ativa('b', 100, 5)},
         10,
         false},
        {"a primeira cabe", {ativa('a', 9, 100), ativa('b', 100, 5)}, 9, true},
        {"diário exato", {ativa('a', 0, 20)}, 20, true},
        {"diário um acima", {ativa('a', 0, 20)}, 21, false},
        {"por hora um acima", {ativa('a', 20, 0)}, 21, false},
        {"sem limite", {ativa('a', 0, 0)}, 100000, true},
        {"conta inativa não conta",
         {ativa('a', 5, 5), {conta('b'), false, 100, 100, {}}},
         50,
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        RodizioContas r = novo();
        r.carregar(arquivo());
        r.alinhar(c.contas);
        EXPECT_EQ(r.cabeEmAlguma(c.qtd), c.cabe);
    }

    // Cheia e afastada agora, mas os máximos ainda comportam o grupo.
    RodizioContas r = novo();
    r.carregar(arquivo());
    r.alinhar({ativa('a', 10, 100)});
    EXPECT_TRUE(r.escolher(10).valida());
    r.afastar(conta('a'), MotivoAfastamento::Recusa, QString());
    EXPECT_FALSE(r.escolher(1).valida());
    EXPECT_TRUE(r.cabeEmAlguma(10));
    EXPECT_FALSE(r.cabeEmAlguma(11));
}

TEST_F(RodizioContasTest, afastamentoCresceEAcabaNaHora) {
    const struct {
        MotivoAfastamento motivo;
        QList<int> minutos; // espera de cada afastamento seguido
        QString situacao;   // no primeiro, às 10:30
    } casos[] = {
        {MotivoAfastamento::Conexao,
         {1, 5, 15, 30, 60, 60},
         "Em espera até 10:31 — falha na conexão com o servidor (421 4.3.2 Service not "
         "available)"},
        {MotivoAfastamento::Recusa,
         {15, 30, 60, 120, 240, 240},
         "Em espera até 10:45 — o servidor recusou o envio por esta conta (421 4.3.2 Service "
         "not available)"},
        {MotivoAfastamento::Autenticacao,
         {10, 30, 120, 360, 360},
         "Em espera até 10:40 — senha recusada pelo servidor (421 4.3.2 Service not available)"},
    };
    const QString resposta = QStringLiteral("421 4.3.2 Service not available");
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.motivo));
        EXPECT_EQ(RodizioContas::esperasMinutos(c.motivo), c.minutos.mid(0, c.minutos.size() - 1));
        gAgora = dh(10, 10, 30);
        RodizioContas r = novo();
        r.carregar(arquivo());
        r.alinhar({ativa('a', 0, 0)});
        for (qsizetype k = 0; k < c.minutos.size(); ++k) {
            SCOPED_TRACE(k);
            const QDateTime inicio = gAgora;
            const quint64 antes = r.geracao();
            const QDateTime ate = r.afastar(conta('a'), c.motivo, resposta);
            EXPECT_EQ(ate, inicio.addSecs(qint64(c.minutos.at(k)) * 60));
            EXPECT_GT(r.geracao(), antes);
            if (k == 0) {
                EXPECT_EQ(linhaDe(r, conta('a')).situacao, c.situacao);
            }
            // Outro processo que usava a conta falha junto: não conta de novo.
            EXPECT_EQ(r.afastar(conta('a'), c.motivo, resposta), ate);
            EXPECT_EQ(r.proximaMudanca(), ate);

            gAgora = ate.addSecs(-1);
            EXPECT_TRUE(r.afastada(conta('a')));
            EXPECT_FALSE(r.escolher(1).valida());
            EXPECT_FALSE(r.pausaEmSegundos()); // afastada não é pausa entre conexões
            gAgora = ate;
            EXPECT_FALSE(r.afastada(conta('a')));
            EXPECT_EQ(linhaDe(r, conta('a')).situacao, QString());
            EXPECT_EQ(r.escolher(1).email, conta('a'));
            EXPECT_FALSE(r.proximaMudanca().isValid());
        }
        // Um envio que deu certo zera a contagem: a próxima recusa espera o mínimo.
        r.readmitir(conta('a'));
        EXPECT_EQ(r.afastar(conta('a'), c.motivo, resposta),
                  gAgora.addSecs(qint64(c.minutos.first()) * 60));
        r.readmitir(conta('a'));
        EXPECT_FALSE(r.afastada(conta('a')));
        EXPECT_EQ(r.escolher(1).email, conta('a'));
        // Readmitir uma conta que não estava afastada não custa nada.
        const quint64 geracao = r.geracao();
        r.readmitir(conta('a'));
        EXPECT_EQ(r.geracao(), geracao);
    }
}

TEST_F(RodizioContasTest, afastamentoPulaSoAContaEMotivoMaisLongoPrevalece) {
    gAgora = dh(10, 10, 30);
    RodizioContas r = novo();
    r.carregar(arquivo());
    r.alinhar({ativa('a', 0, 0), ativa('b', 0, 0)});
    EXPECT_EQ(r.afastar(conta('a'), MotivoAfastamento::Conexao, QStringLiteral("x")),
              dh(10, 10, 31));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.escolher(1).email, conta('b'));
    // Com a conta já afastada, uma senha recusada pede espera maior: ela vale.
    EXPECT_EQ(r.afastar(conta('a'), MotivoAfastamento::Autenticacao, QStringLiteral("535 x")),
              dh(10, 10, 40));
    EXPECT_EQ(linhaDe(r, conta('a')).situacao,
              QStringLiteral("Em espera até 10:40 — senha recusada pelo servidor (535 x)"));
    // ... e uma falha de conexão depois não a encurta.
    EXPECT_EQ(r.afastar(conta('a'), MotivoAfastamento::Conexao, QStringLiteral("y")),
              dh(10, 10, 40));
    // Conta sem registro não é afastada.
    EXPECT_FALSE(r.afastar(conta('z'), MotivoAfastamento::Conexao, QString()).isValid());
    EXPECT_FALSE(r.afastada(conta('z')));

    // Afastada a conta do fim da lista, a do começo segue servindo, chamada após chamada.
    RodizioContas q = novo();
    q.carregar(arquivo());
    q.alinhar({ativa('a', 0, 0), ativa('b', 0, 0)});
    EXPECT_EQ(q.escolher(1).email, conta('a'));
    q.afastar(conta('b'), MotivoAfastamento::Recusa, QString());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(q.escolher(1).email, conta('a'));

    // Fim da espera noutro dia: a data aparece.
    gAgora = dh(10, 23, 55);
    r.readmitir(conta('b'));
    r.afastar(conta('b'), MotivoAfastamento::Recusa, QString());
    r.afastar(conta('b'), MotivoAfastamento::Recusa, QString()); // já afastada: não conta
    EXPECT_EQ(linhaDe(r, conta('b')).situacao,
              QStringLiteral("Em espera até 11/05 00:10 — o servidor recusou o envio por esta "
                             "conta"));
}

TEST_F(RodizioContasTest, afastamentoSobreviveAoReinicioComRespostaLimpa) {
    gAgora = dh(10, 10, 30);
    RodizioContas r = novo();
    r.carregar(arquivo());
    r.alinhar({ativa('a', 0, 0), ativa('b', 0, 0)});
    ASSERT_TRUE(r.registros().saveFileData());
    const QStringList original = linhasDoDisco();
    ASSERT_EQ(original.size(), 2);

    r.afastar(conta('a'), MotivoAfastamento::Autenticacao,
              QStringLiteral("535 5.7.8 [x] Username;and\r\nPassword\tnot\aaccepted=no"));
    EXPECT_EQ(r.escolher(1).email, conta('b'));
    const QString situacao = QStringLiteral("Em espera até 10:40 — senha recusada pelo servidor "
                                            "(535 5.7.8 (x) Username,and Password not "
                                            "accepted=no)");
    EXPECT_EQ(linhaDe(r, conta('a')).situacao, situacao);

    gAgora = dh(10, 10, 35);
    RodizioContas depois = reiniciar(r);
    // O registro continua um registro: a resposta não partiu campos.
    const QStringList disco = linhasDoDisco();
    ASSERT_EQ(disco.size(), 2);
    NegFileData d;
    d.gFileData = disco;
    EXPECT_EQ(d.getLineValue(0, QStringLiteral("email")), conta('a'));
    EXPECT_EQ(d.getLineValue(0, QStringLiteral("maxdia")), QStringLiteral("0"));
    EXPECT_EQ(d.getLineValue(0, QStringLiteral("afastavezes")), QStringLiteral("1"));
    EXPECT_EQ(d.getLineValue(0, QStringLiteral("afastadaate")),
              QStringLiteral("2024-05-10T10:40:00"));

    // Depois do reinício a senha errada continua esperando, e a contagem continua.
    EXPECT_TRUE(depois.afastada(conta('a')));
    EXPECT_EQ(linhaDe(depois, conta('a')).situacao, situacao);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(depois.escolher(1).email, conta('b'));
    gAgora = dh(10, 10, 40);
    EXPECT_FALSE(depois.afastada(conta('a')));
    EXPECT_EQ(depois.afastar(conta('a'), MotivoAfastamento::Autenticacao, QString()),
              dh(10, 11, 10));

    // Readmitida (a conta não foi usada), a linha volta a ser a de antes, byte a byte.
    depois.readmitir(conta('a'));
    const RodizioContas terceiro = reiniciar(depois);
    EXPECT_FALSE(terceiro.afastada(conta('a')));
    EXPECT_EQ(linhasDoDisco().first(), original.first());
}

TEST_F(RodizioContasTest, arquivoMentirosoNaoPrendeAContaParaSempre) {
    gAgora = dh(10, 10, 30);
    gravar(QStringLiteral("contas-status.txt"),
           "[email]a@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;[diaatual]10;[maxhora]0;"
           "[maxdia]0;[afastadaate]2030-01-01T00:00:00;[afastatipo]recusa;[afastavezes]2;\r\n"
           "[email]b@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;[diaatual]10;[maxhora]0;"
           "[maxdia]0;[afastadaate]ontem;[afastatipo]conexao;[afastavezes]3;\r\n");
    RodizioContas r = novo();
    ASSERT_TRUE(r.carregar(arquivo()));
    // Data no futuro distante: no máximo a maior espera a partir da leitura.
    EXPECT_TRUE(r.afastada(conta('a')));
    EXPECT_EQ(r.proximaMudanca(), dh(10, 16, 30));
    // Data que não se lê: a conta está livre, mas a contagem de recusas segue.
    EXPECT_FALSE(r.afastada(conta('b')));
    gAgora = dh(10, 16, 30);
    EXPECT_FALSE(r.afastada(conta('a')));
    EXPECT_EQ(r.escolher(1).email, conta('a'));
    EXPECT_EQ(r.escolher(1).email, conta('b'));
    EXPECT_EQ(r.afastar(conta('b'), MotivoAfastamento::Conexao, QString()), dh(10, 17, 0));

    // O relógio voltou um dia com o programa rodando: a escolha que passa por b corta a
    // espera dela para a maior espera a partir de agora.
    gAgora = dh(9, 16, 30);
    EXPECT_EQ(r.escolher(1).email, conta('a'));
    EXPECT_EQ(r.escolher(1).email, conta('a'));
    gAgora = dh(9, 22, 30);
    EXPECT_FALSE(r.afastada(conta('b')));
}

TEST_F(RodizioContasTest, contaEditadaVoltaNaHora) {
    gAgora = dh(10, 10, 30);
    RodizioContas r = novo();
    r.carregar(arquivo());
    ContaAtiva a = ativa('a', 0, 0);
    a.impressao = "senha-velha";
    r.alinhar({a});
    r.afastar(conta('a'), MotivoAfastamento::Autenticacao, QString());
    // Outra conta salva (ou a mesma sem mudar servidor e senha): continua afastada.
    r.alinhar({a});
    EXPECT_TRUE(r.afastada(conta('a')));
    a.impressao.clear();
    r.alinhar({a});
    EXPECT_TRUE(r.afastada(conta('a')));
    // A senha foi corrigida: volta já, e a contagem recomeça.
    a.impressao = "senha-nova";
    r.alinhar({a});
    EXPECT_FALSE(r.afastada(conta('a')));
    EXPECT_EQ(r.escolher(1).email, conta('a'));
    EXPECT_EQ(r.afastar(conta('a'), MotivoAfastamento::Autenticacao, QString()), dh(10, 10, 40));
}

TEST_F(RodizioContasTest, alinharRemoverEZerar) {
    const QByteArray antes =
        "#contadores\r\n"
        "[email]ba@loja.test;[qtdhora]4;[qtddia]4;[horaatual]10;[diaatual]10;[maxhora]5;"
        "[maxdia]50;\r\n"
        "[email]a@loja.test;[extra]x]y;[qtdhora]3;[qtddia]9;[horaatual]8;[maxhora]5;"
        "[maxdia]50;\r\n"
        "[email]c@loja.test;[qtdhora]1;[qtddia]1;[horaatual]9;[diaatual]10;[maxhora]5;"
        "[maxdia]5;\r\n"
        "[email]velha@loja.test;[qtdhora]1;[qtddia]1;[horaatual]9;[diaatual]10;[maxhora]5;"
        "[maxdia]5;\r\n"
        "[email]B@loja.test;[qtdhora]1;[qtddia]1;[horaatual]9;[diaatual]10;[maxhora]5;"
        "[maxdia]5;\r\n"
        "[email]ba@loja.test;[qtdhora]0;[qtddia]0;[horaatual]9;[diaatual]10;[maxhora]0;"
        "[maxdia]0;\r\n";
    gravar(QStringLiteral("contas-status.txt"), antes);
    gAgora = dh(10, 10, 20); // antes do minuto 25: a janela ainda é a das 9
    RodizioContas r = novo();
    ASSERT_TRUE(r.carregar(arquivo()));
    const QList<ContaAtiva> contas = {ativa('a', 7, 70),
                                      ativa('b', 8, 80),
                                      {conta('c'), false, 5, 5, {}},
                                      {QStringLiteral("ba@loja.test"), true, 5, 50, {}},
                                      // linha repetida de contas.txt: vale a primeira
                                      {conta('b'), false, 1, 1, {}}};
    r.alinhar(contas);
    ASSERT_TRUE(r.registros().saveFileData());
    EXPECT_EQ(linhasDoDisco(),
              (QStringList{
                  "#contadores",
                  // máximos iguais: a linha fica como estava
                  "[email]ba@loja.test;[qtdhora]4;[qtddia]4;[horaatual]10;[diaatual]10;"
                  "[maxhora]5;[maxdia]50;",
                  // sem diaatual: zerada; o campo desconhecido fica no lugar
                  "[email]a@loja.test;[extra]x]y;[qtdhora]0;[qtddia]0;[horaatual]9;"
                  "[maxhora]7;[maxdia]70;[diaatual]10;",
                  // conta inativa sai; conta que não está em contas.txt fica até removerSem
                  "[email]velha@loja.test;[qtdhora]1;[qtddia]1;[horaatual]9;[diaatual]10;"
                  "[maxhora]5;[maxdia]5;",
                  // o endereço é exato, com maiúsculas: B@ não é b@
                  "[email]B@loja.test;[qtdhora]1;[qtddia]1;[horaatual]9;[diaatual]10;"
                  "[maxhora]5;[maxdia]5;",
                  // registro repetido: ignorado (o primeiro vale) até removerSem
                  "[email]ba@loja.test;[qtdhora]0;[qtddia]0;[horaatual]9;[diaatual]10;"
                  "[maxhora]0;[maxdia]0;",
                  "[email]b@loja.test;[qtdhora]0;[qtddia]0;[horaatual]9;[diaatual]10;"
                  "[maxhora]8;[maxdia]80;",
              }));

    // Nada mudou: alinhar de novo não pede gravação.
    quint64 geracao = r.geracao();
    r.alinhar(contas);
    EXPECT_EQ(r.geracao(), geracao);

    EXPECT_EQ(r.qtdContas(), 5); // ba, a, velha, B, b: sem o cabeçalho e sem a repetida
    EXPECT_EQ(r.linhas().size(), 5);
    r.removerSem(contas);
    EXPECT_GT(r.geracao(), geracao);
    EXPECT_EQ(r.qtdContas(), 3);
    ASSERT_TRUE(r.registros().saveFileData());
    EXPECT_EQ(linhasDoDisco().size(), 3);
    // ba está na janela das 10, mas às 10:20 ainda vale a das 9: a hora aparece zerada.
    EXPECT_EQ(texto(r.linhas()), (QStringList{"ba@loja.test 5/50 0/4 []", "a@loja.test 7/70 0/0 []",
                                              "b@loja.test 8/80 0/0 []"}));

    // Zerar: contagens 0 na janela de agora; o resto da linha fica.
    gAgora = dh(10, 10, 40);
    r.zerar(QStringLiteral("ba@loja.test"));
    geracao = r.geracao();
    r.zerar(QStringLiteral("ninguem@loja.test"));
    EXPECT_EQ(r.geracao(), geracao);
    ASSERT_TRUE(r.registros().saveFileData());
    EXPECT_EQ(linhasDoDisco().first(),
              QStringLiteral("[email]ba@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;"
                             "[diaatual]10;[maxhora]5;[maxdia]50;"));

    // Desativar uma conta apaga o registro e a linha da grade.
    r.alinhar({{conta('a'), false, 7, 70, {}}});
    EXPECT_EQ(r.qtdContas(), 2);
    EXPECT_FALSE(r.escolher(1).email == conta('a'));
    EXPECT_FALSE(r.escolher(1).email == conta('a'));
}

TEST_F(RodizioContasTest, arquivoQueFaltaECodificacaoDaLeitura) {
    // Sem arquivo: o caminho fica, e a primeira gravação o cria.
    RodizioContas r = novo();
    EXPECT_FALSE(r.carregar(arquivo()));
    EXPECT_EQ(r.caminho(), arquivo());
    EXPECT_EQ(r.registros().gFileDatapath, arquivo());
    r.alinhar({ativa('a', 3, 30)});
    ASSERT_TRUE(r.registros().saveFileData());
    EXPECT_EQ(ler(QStringLiteral("contas-status.txt")),
              QByteArray("[email]a@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;[diaatual]10;"
                         "[maxhora]3;[maxdia]30;\r\n"));

    // Com BOM: o que não mudou volta byte a byte, BOM incluído.
    const QByteArray comBom = "\xEF\xBB\xBF#contadores de envio: m\xC3\xA1ximos\r\n"
                              "[email]a@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;"
                              "[diaatual]10;[maxhora]3;[maxdia]30;[nota]ol\xC3\xA1;\r\n";
    gravar(QStringLiteral("contas-status.txt"), comBom);
    RodizioContas b = novo();
    ASSERT_TRUE(b.carregar(arquivo()));
    b.alinhar({ativa('a', 3, 30)});
    ASSERT_TRUE(b.registros().saveFileData());
    EXPECT_EQ(ler(QStringLiteral("contas-status.txt")), comBom);

    // Arquivo da versão Windows (Windows-1252): lido certo e gravado em UTF-8.
    gravar(QStringLiteral("contas-status.txt"),
           "#contadores de envio: m\xE1ximos\r\n"
           "[email]a@loja.test;[qtdhora]0;[qtddia]0;[horaatual]10;[diaatual]10;[maxhora]3;"
           "[maxdia]30;[nota]ol\xE1;\r\n");
    RodizioContas w = novo();
    ASSERT_TRUE(w.carregar(arquivo()));
    w.alinhar({ativa('a', 3, 30)});
    ASSERT_TRUE(w.registros().saveFileData());
    EXPECT_EQ(ler(QStringLiteral("contas-status.txt")), comBom.mid(3));
}

TEST_F(RodizioContasTest, proximaMudancaAcordaOndeAlgoMuda) {
    gAgora = dh(10, 10, 30);
    RodizioContas r = novo();
    r.carregar(arquivo());
    r.setPausaEntreConexoes(30);
    r.alinhar({ativa('a', 0, 0), ativa('b', 0, 0)});
    EXPECT_FALSE(r.proximaMudanca().isValid());

    gAgora = dh(10, 10, 30, 0, 500);
    EXPECT_EQ(r.escolher(1).email, conta('a'));
    r.afastar(conta('b'), MotivoAfastamento::Conexao, QString());
    const QDateTime fimPausa = dh(10, 10, 30, 31, 500);
    EXPECT_EQ(r.proximaMudanca(), fimPausa);
    // Recarregar o arquivo (como o "Zerar" da caixa faz) não esquece a pausa, que só vive
    // na memória, nem o afastamento, que vem do disco.
    ASSERT_TRUE(r.registros().saveFileData());
    ASSERT_TRUE(r.carregar(arquivo()));
    EXPECT_EQ(r.proximaMudanca(), fimPausa);

    // Um instante antes do fim da pausa a conta ainda espera; no fim, volta.
    gAgora = fimPausa.addMSecs(-1);
    EXPECT_FALSE(r.escolher(1).valida());
    EXPECT_TRUE(r.pausaEmSegundos());
    gAgora = fimPausa;
    EXPECT_EQ(r.escolher(1).email, conta('a'));
    // A pausa nova de a acaba às 10:31:02,5; b volta antes.
    EXPECT_EQ(r.proximaMudanca(), dh(10, 10, 31));
    gAgora = dh(10, 10, 31);
    EXPECT_EQ(r.proximaMudanca(), dh(10, 10, 31, 2, 500));
    EXPECT_EQ(r.escolher(1).email, conta('b'));

    // O relógio voltou uma hora e meia: as entregas "no futuro" não prendem as contas na
    // pausa, e o afastamento de b, que já acabou, não revive.
    gAgora = dh(10, 9, 0);
    EXPECT_FALSE(r.proximaMudanca().isValid());
    EXPECT_EQ(r.escolher(1).email, conta('a'));
    EXPECT_EQ(r.escolher(1).email, conta('b'));
    EXPECT_FALSE(r.pausaEmSegundos());
}
