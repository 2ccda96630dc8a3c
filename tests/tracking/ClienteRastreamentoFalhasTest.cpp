// O cliente do rastreamento contra um serviço de mentira, nas falhas que o de verdade não
// comete: lixo nas linhas, campo desconhecido, fora do ar, mudo, "0" na identidade, meu
// IP que não vem. E as regras do download: meu IP, descarte uma vez por execução,
// continuação depois do limite de cada resposta.

#include "../peers/ServicoRastreamentoFalso.h"
#include "RastreamentoTeste.h"
#include "sending/ProtecaoSenha.h"

#include <QElapsedTimer>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Origem = ControladorTags::Origem;

class ClienteRastreamentoFalhas : public RastreamentoTeste {
protected:
    void SetUp() override {
        RastreamentoTeste::SetUp();
        ASSERT_TRUE(gServico.iniciar());
        apontarServico(gServico.base());
        gControlador->gConfig.user = QStringLiteral("7");
        gControlador->gConfig.definirSegredo(QString(64, QLatin1Char('a')));
        ASSERT_TRUE(gControlador->saveConfig());
        gControlador->gMeuIp = QStringLiteral("189.10.20.30");
    }
    ServicoRastreamentoFalso gServico;
};

TEST_F(ClienteRastreamentoFalhas, linhasDeLixoECampoDesconhecido) {
    gServico.evento(10, "200.1.1.1", ";;pais_iso=BR;;oculto=1");
    gServico.acrescentar(11, "isto não é um evento");
    gServico.acrescentar(12, "ip=200.1.1.2;;data=2026-12-17"); // sem id_tag
    gServico.acrescentar(13, "id_tag=abc;;ip=200.1.1.3");
    gServico.acrescentar(14, ";;;;=;;id_tag=14;;ip=200.1.1.4;;name=O'Brien;;;;");
    gServico.evento(10, "200.9.9.9"); // id repetido: fica o primeiro

    ASSERT_TRUE(baixar());
    EXPECT_EQ(valores(QStringLiteral("id_tag")), (QStringList{"10", "14"}));
    EXPECT_EQ(valores(QStringLiteral("ip")), (QStringList{"200.1.1.1", "200.1.1.4"}));
    // O campo que a tabela não tem ficou de fora; oculto é sempre o nosso 0.
    EXPECT_FALSE(gBanco->conexao().colunas(QStringLiteral("tbTags")).contains("pais_iso"));
    EXPECT_EQ(valores(QStringLiteral("oculto")), (QStringList{"0", "0"}));
    EXPECT_EQ(valores(QStringLiteral("name")), (QStringList{"Ana", "O'Brien"}));
    EXPECT_EQ(valores(QStringLiteral("typeof(hora)")), (QStringList{"integer", "null"}));
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Base atualizada"));
}

TEST_F(ClienteRastreamentoFalhas, eventosDoMeuIpNaoEntramENadaEntraSemOIpConhecido) {
    gServico.evento(1, "200.1.1.1");
    gServico.evento(2, "189.10.20.30");
    gServico.evento(3, "200.1.1.3");
    gServico.evento(4, "189.10.20.30");

    // Sem o meu IP (o serviço não o dá): nenhum evento é pedido nem gravado.
    gServico.definirMeuIp("erro", 500);
    gControlador->gMeuIp = QStringLiteral("-");
    ASSERT_TRUE(baixar());
    EXPECT_EQ(contar(), 0);
    EXPECT_TRUE(gServico.idtags().isEmpty());
    EXPECT_EQ(gControlador->gMeuIp, QString());
    EXPECT_EQ(gNotif.contar(msgTipoErro), 1);
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("meu IP")));

    // Com ele: os meus ficam de fora, os outros entram.
    gServico.definirMeuIp("189.10.20.30");
    ASSERT_TRUE(baixar());
    EXPECT_EQ(gControlador->gMeuIp, QStringLiteral("189.10.20.30"));
    EXPECT_EQ(valores(QStringLiteral("id_tag")), (QStringList{"1", "3"}));
    // O próximo download começa depois do último meu, que nunca será gravado.
    ASSERT_TRUE(baixar());
    EXPECT_EQ(gServico.idtags().last(), QStringLiteral("4"));

    // Desmarcado, os meus também entram (desde o começo, "mais antigas").
    gControlador->gConfig.ignorarMeuIp = false;
    ASSERT_TRUE(baixar(Origem::MaisAntigas));
    EXPECT_EQ(valores(QStringLiteral("id_tag")), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(ClienteRastreamentoFalhas, descarteUmaVezPorExecucaoSoDepoisDeBaixar) {
    gServico.evento(1, "200.1.1.1");
    // Download que falhou: nada de descarte (apagaria o que ainda não veio).
    gServico.definirStatusDownload(500);
    ASSERT_TRUE(baixar());
    EXPECT_FALSE(gServico.acoes().contains("5"));
    EXPECT_FALSE(gControlador->gJaBaixouLogOnline);

    gServico.definirStatusDownload(200);
    ASSERT_TRUE(baixar());
    ASSERT_TRUE(baixar(Origem::Automatica));
    EXPECT_EQ(gServico.acoes(), (QStringList{"2", "2", "2", "5", "2"}));
    // O descarte leva a identidade e o segredo.
    for (const auto& p : gServico.pedidos())
        if (p.campo("action") == "5") {
            EXPECT_EQ(p.campo("iduser"), "7");
            EXPECT_EQ(p.campo("segredo"), std::string(64, 'a'));
        }

    // Outra execução do programa descarta de novo, uma vez.
    novaExecucao();
    gControlador->gMeuIp = QStringLiteral("189.10.20.30");
    ASSERT_TRUE(baixar());
    ASSERT_TRUE(baixar());
    EXPECT_EQ(gServico.acoes().count("5"), 2);
}

TEST_F(ClienteRastreamentoFalhas, continuaDepoisDoLimiteDeCadaResposta) {
    gServico.definirLimite(2);
    for (int i = 1; i <= 5; ++i)
        gServico.evento(i, "200.1.1." + std::to_string(i));
    ASSERT_TRUE(baixar());
    EXPECT_EQ(contar(), 5);
    EXPECT_EQ(gServico.idtags(), (QStringList{"0", "2", "4", "5"}));
    EXPECT_EQ(gControlador->banco().getMaxID(), 5);
}

TEST_F(ClienteRastreamentoFalhas, foraDoArOAutomaticoNaoAvisaETentaDeNovo) {
    // Uma porta que o sistema deu e que ninguém escuta mais.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    const int porta = ntohs(a.sin_port);
    apontarServico(QStringLiteral("http://127.0.0.1:%1").arg(porta));

    QSignalSpy terminou(gControlador.get(), &ControladorTags::downloadTerminou);
    gControlador->setVisivel(true);
    gControlador->tmupdate.start();
    gControlador->tmupdateTimer();
    EXPECT_FALSE(gControlador->tmupdate.isActive()); // parado enquanto o pedido anda
    ASSERT_TRUE(esperarOcioso());
    ASSERT_EQ(terminou.size(), 1);
    EXPECT_FALSE(terminou.at(0).at(1).toBool());
    EXPECT_TRUE(gNotif.mensagens.isEmpty()) << gNotif.ultimaMensagem().toStdString();
    EXPECT_TRUE(gControlador->tmupdate.isActive()); // tenta de novo daqui a 50 s

    // Pedido do usuário: o motivo aparece.
    ASSERT_TRUE(baixar());
    EXPECT_EQ(gNotif.contar(msgTipoErro), 1);
    EXPECT_TRUE(gNotif.ultimaMensagem().startsWith(
        QStringLiteral("Não foi possível baixar as estatísticas.")));
}

TEST_F(ClienteRastreamentoFalhas, servicoMudoNaoTravaENaoSobrepoe) {
    novaExecucao({300, 300});
    gControlador->gMeuIp = QStringLiteral("189.10.20.30");
    gServico.evento(1, "200.1.1.1");
    gServico.definirEspera(5000);

    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(gControlador->iniciarDownload(Origem::Manual));
    // Enquanto o pedido espera, a linha da interface anda e um segundo pedido é recusado.
    EXPECT_TRUE(gControlador->baixando());
    EXPECT_FALSE(gControlador->iniciarDownload(Origem::Manual));
    gControlador->setVisivel(true);
    gControlador->tmupdateTimer(); // o automático também não começa outro
    bool andou = false;
    QTimer::singleShot(50, [&] { andou = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return andou; }, 1000));
    EXPECT_TRUE(gControlador->baixando());

    ASSERT_TRUE(esperarOcioso(4000));
    EXPECT_LT(relogio.elapsed(), 4000);
    EXPECT_EQ(gServico.idtags().size(), 1);
    EXPECT_EQ(contar(), 0);
    EXPECT_EQ(gNotif.contar(msgTipoErro), 1);
}

TEST_F(ClienteRastreamentoFalhas, identidadeZeroNaoEGravada) {
    gControlador->gConfig = ConfigRastreamento{};
    ASSERT_TRUE(gControlador->saveConfig());
    struct Caso {
        std::string corpo;
        int status;
        bool gravada;
    };
    const Caso casos[] = {
        {"0\r\n", 200, false},
        {"0", 429, false},
        {"<html>erro</html>", 200, false},
        {"123\r\n" + std::string(64, 'b') + "\r\n", 200, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.corpo);
        gServico.definirIdentidade(c.corpo, c.status);
        QSignalSpy gerada(gControlador.get(), &ControladorTags::identidadeGerada);
        ASSERT_TRUE(gControlador->gerarIdUnico());
        ASSERT_TRUE(gerada.wait(5000));
        EXPECT_EQ(gerada.at(0).at(0).toBool(), c.gravada);
        const ConfigRastreamento lida = ConfigRastreamento::ler();
        EXPECT_EQ(lida.user, c.gravada ? QStringLiteral("123") : QString());
        if (c.gravada) {
            EXPECT_TRUE(ProtecaoSenha::temMarca(lida.segredoGravado));
            EXPECT_EQ(lida.segredo(), QString(64, QLatin1Char('b')));
            EXPECT_EQ(gControlador->gUserId, QStringLiteral("123"));
        }
    }
}

TEST(ClienteRastreamentoSemServico, cadaAcaoDizQueNaoEstaConfigurado) {
    // Sem servico_rastreamento= nada é pedido e nada espera.
    const ClienteRastreamento c(QString{});
    const QString aviso = ClienteRastreamento::msgServicoNaoConfigurado();
    // Diz o que falta e onde informar.
    EXPECT_TRUE(aviso.contains(QStringLiteral("rastreamento"), Qt::CaseInsensitive))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Serviços online")));
    EXPECT_EQ(c.criarIdentidade().erro, aviso);
    EXPECT_EQ(c.baixarEventos("1", "s", 0).erro, aviso);
    EXPECT_EQ(c.getMyIP().erro, aviso);
    QString erro;
    EXPECT_FALSE(c.descartarAntigos("1", "s", &erro));
    EXPECT_EQ(erro, aviso);
}

} // namespace

// O controlador sem endereço: cada pedido do usuário avisa e volta na hora.
class ControladorSemServico : public RastreamentoTeste {};

TEST_F(ControladorSemServico, avisaSemPendurar) {
    gControlador->gConfig.user = QStringLiteral("7");
    gControlador->saveConfig();
    EXPECT_FALSE(gControlador->iniciarDownload(ControladorTags::Origem::Manual));
    EXPECT_FALSE(gControlador->gerarIdUnico());
    EXPECT_FALSE(gControlador->atualizarMeuIp(true));
    EXPECT_TRUE(gControlador->ocioso());
    ASSERT_EQ(gNotif.mensagens.size(), 3);
    for (const auto& m : gNotif.mensagens)
        EXPECT_EQ(m.texto, ClienteRastreamento::msgServicoNaoConfigurado());
    // O automático não avisa.
    gControlador->setVisivel(true);
    gControlador->tmupdateTimer();
    EXPECT_EQ(gNotif.mensagens.size(), 3);
}
