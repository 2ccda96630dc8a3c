// O cliente do rastreamento do Vexilo contra o vexilo-servicos de verdade: cria a
// identidade, destinatários abrem a mensagem e clicam (pedidos ao pixel e ao link
// assinado, como um leitor de e-mail faria), o download traz os eventos para tbTags, sem
// as visitas do próprio usuário.

#include "../tracking/RastreamentoTeste.h"
#include "ProcessoServico.h"
#include "net/AssinaturaClique.h"
#include "sending/ProtecaoSenha.h"

#include <QUrl>

namespace {

using Origem = ControladorTags::Origem;

// Fixture that runs a real vexilo-servicos process for each test and points the controller at it.
// Its helpers act as recipients: they open the pixel and click signed links over plain HTTP, and
// each may pass a visitor address.
class ClienteRastreamentoServico : public RastreamentoTeste {
protected:
    // The base SetUp runs first. The service must then start, and its output is printed on
    // failure. apontarServico runs only after that, so the controller gets the base address of a
    // process that is already listening.
    void SetUp() override {
        RastreamentoTeste::SetUp();
        // O próprio teste faz de proxy: o X-Forwarded-For dá o endereço do visitante, e
        // os pedidos sem ele vêm do "meu" IP (127.0.0.1), como os do Vexilo.
        ASSERT_TRUE(gServico.iniciar()) << gServico.saida();
        apontarServico(QString::fromStdString(gServico.base()));
    }

    // The spy is created before gerarIdUnico so the signal cannot be missed. The call only has to
    // start the request; the result comes through identidadeGerada within 10 s, and its first
    // argument must be true.
    void criarIdentidade() {
        QSignalSpy gerada(gControlador.get(), &ControladorTags::identidadeGerada);
        ASSERT_TRUE(gControlador->gerarIdUnico());
        ASSERT_TRUE(gerada.wait(10000));
        ASSERT_TRUE(gerada.at(0).at(0).toBool()) << gNotif.ultimaMensagem().toStdString();
    }

    // An empty ip leaves out X-Forwarded-For, so the request counts as coming from the caller's
    // own address.
    httplib::Headers cabecalhos(const std::string& ip, const std::string& agente) {
        httplib::Headers h = {{"User-Agent", agente}};
        if (!ip.empty())
            h.insert({"X-Forwarded-For", ip});
        return h;
    }

    // Uma abertura: o leitor de e-mail busca o pixel.
    void abrir(const std::string& ip, const std::string& consulta, const std::string& agente) {
        auto c = gServico.cliente();
        std::string alvo = "/tag/img/?id=" + gControlador->gUserId.toStdString() + consulta;
        // Only spaces are escaped, one at a time; "campanha 1" becomes "campanha%201", and the
        // rest of the query goes out as written.
        for (size_t p; (p = alvo.find(' ')) != std::string::npos;)
            alvo.replace(p, 1, "%20");
        auto r = c->Get(alvo.c_str(), cabecalhos(ip, agente));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
    }

    // Um clique no link assinado com o segredo guardado no config_tag.txt.
    void clicar(const std::string& ip, const QString& link) {
        // The secret is read back from the saved configuration, not from memory, and must be 64
        // characters long.
        const QString segredo = ConfigRastreamento::ler().segredo();
        ASSERT_EQ(segredo.size(), 64);
        const QString consulta =
            QStringLiteral("id=") + gControlador->gUserId + QStringLiteral("&idparam=campanha 2");
        // The signature is computed over the query and link before percent-encoding, so the
        // service must decode both before it checks.
        const QString ass = AssinaturaClique::assinatura(segredo, consulta, link);
        // The query keeps & and = as separators, and the link keeps : / & =. In the example link,
        // "?" becomes %3F so it cannot start a second query.
        const QString alvo = QStringLiteral("/tag/link/?") +
                             QString::fromUtf8(QUrl::toPercentEncoding(consulta, "&=")) +
                             QStringLiteral("&ass=") + ass + QStringLiteral("&link=") +
                             QString::fromUtf8(QUrl::toPercentEncoding(link, ":/&="));
        auto c = gServico.cliente();
        auto r = c->Get(alvo.toStdString().c_str(),
                        cabecalhos(ip, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
        ASSERT_TRUE(r);
        // A valid click answers with a redirect, 302; on failure the body is printed.
        ASSERT_EQ(r->status, 302) << r->body;
    }

    teste::Servico gServico{"proxies = 127.0.0.1\n"};
};

// Each agent string checks one device class: this one must be stored as Android, the next as
// iPhone, and the click's Windows agent as Desktop.
const char* kAndroid = "Mozilla/5.0 (Linux; Android 13; SM-A536B) AppleWebKit/537.36 (KHTML, "
                       "like Gecko) Chrome/120.0 Mobile Safari/537.36";
const char* kIphone = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 "
                      "(KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1";

TEST_F(ClienteRastreamentoServico, identidadeAberturasECliquesChegamSemOMeuIp) {
    criarIdentidade();
    // After creation, the file holds the same user as the controller and a secret with the
    // ProtecaoSenha mark.
    const ConfigRastreamento gravada = ConfigRastreamento::ler();
    EXPECT_FALSE(gravada.user.isEmpty());
    EXPECT_EQ(gravada.user, gControlador->gUserId);
    EXPECT_TRUE(ProtecaoSenha::temMarca(gravada.segredoGravado));

    abrir("200.10.0.1", "&email=ana@destino.com.br&name=Ana&idparam=campanha 1", kAndroid);
    abrir("200.10.0.2", "&email=bia@destino.com.br&idparam=campanha 1", kIphone);
    abrir("", "&email=eu@minhaloja.com.br&idparam=campanha 1", kAndroid); // eu mesmo
    clicar("200.10.0.1", QStringLiteral("https://loja.exemplo.com.br/ofertas?cat=7"));

    QSignalSpy terminou(gControlador.get(), &ControladorTags::downloadTerminou);
    ASSERT_TRUE(baixar());
    ASSERT_EQ(terminou.size(), 1);
    EXPECT_TRUE(terminou.at(0).at(1).toBool()) << gNotif.ultimaMensagem().toStdString();
    // The third argument is the number of events received: two openings from other addresses plus
    // one click. The opening without an address is left out.
    EXPECT_EQ(terminou.at(0).at(2).toInt(), 3);
    // The download also learns the user's own address, which is the loopback seen by the service.
    EXPECT_EQ(gControlador->gMeuIp, QStringLiteral("127.0.0.1"));
    // Rows come back in arrival order: Ana's opening, Bia's opening, then Ana's click.
    EXPECT_EQ(valores(QStringLiteral("ip")),
              (QStringList{"200.10.0.1", "200.10.0.2", "200.10.0.1"}));
    EXPECT_EQ(valores(QStringLiteral("dispositivo")),
              (QStringList{"Android", "iPhone", "Desktop"}));
    EXPECT_EQ(valores(QStringLiteral("idparam")),
              (QStringList{"campanha 1", "campanha 1", "campanha 2"}));
    EXPECT_EQ(valores(QStringLiteral("url_acesso")),
              (QStringList{"", "", "https://loja.exemplo.com.br/ofertas?cat=7"}));
    EXPECT_EQ(valores(QStringLiteral("email")).first(), QStringLiteral("ana@destino.com.br"));
    EXPECT_EQ(valores(QStringLiteral("oculto")), (QStringList{"0", "0", "0"}));
    // Every imported row must carry today's date and an integer hour.
    EXPECT_EQ(contar(QStringLiteral("data = date('now') and typeof(hora) = 'integer'")), 3);
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Base atualizada"));
    EXPECT_TRUE(gControlador->gJaBaixouLogOnline);

    // O que já veio não vem de novo; o que chegou depois, sim.
    abrir("200.10.0.3", "&idparam=campanha 3", kIphone);
    // A second, automatic download adds only the later opening, so the total is 4 and not 7.
    ASSERT_TRUE(baixar(Origem::Automatica));
    EXPECT_EQ(contar(), 4);
    // Each campaign is listed once, even though "campanha 1" has two events.
    EXPECT_EQ(gControlador->banco().campanhas(),
              (QStringList{"campanha 1", "campanha 2", "campanha 3"}));
}

TEST_F(ClienteRastreamentoServico, segredoErradoORecusaENadaEntra) {
    criarIdentidade();
    abrir("200.10.0.1", "&idparam=x", kAndroid);
    // The saved secret is overwritten before downloading. The service must then refuse, nothing
    // enters tbTags, exactly one error is shown, and the downloaded-log flag stays false.
    gControlador->gConfig.definirSegredo(QString(64, QLatin1Char('0')));
    ASSERT_TRUE(gControlador->saveConfig());
    ASSERT_TRUE(baixar());
    EXPECT_EQ(contar(), 0);
    EXPECT_EQ(gNotif.contar(msgTipoErro), 1);
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("recusou a sua identidade")));
    EXPECT_FALSE(gControlador->gJaBaixouLogOnline);
}

} // namespace
