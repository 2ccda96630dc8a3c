// O rastreamento do vexilo-servicos de verdade: pixel, cliques assinados, download dos
// eventos com as colunas da tbTags, e quem não pode ver o quê.

#include "Apoio.h"

#include <ctime>

using namespace teste;

namespace {

// Android user agent sent with the pixel; the first event must report Android as both device and
// system and Chrome as the browser.
const char* kUaAndroid = "Mozilla/5.0 (Linux; Android 14; SM-S918B) AppleWebKit/537.36 "
                         "(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36";
// Desktop user agent sent with the click, so the second event must report Desktop as the device.
const char* kUaDesktop = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                         "(KHTML, like Gecko) Chrome/120.0 Safari/537.36";

class Rastreamento : public ::testing::Test {
protected:
    // Each test gets a fresh service with its own temporary data folder and a newly created
    // identity, so events from other tests never appear here.
    void SetUp() override {
        ASSERT_TRUE(gServico.iniciar()) << gServico.saida();
        gCliente = gServico.cliente();
        gUsuario = novaIdentidadeRastreamento(*gCliente);
        ASSERT_FALSE(gUsuario.id.empty());
        ASSERT_EQ(gUsuario.segredo.size(), 64u);
    }

    // O endereço de clique assinado, montado como o Vexilo monta: os parâmetros e o link
    // assinados como texto, e depois o endereço inteiro codificado.
    std::string clique(const Identidade& u, const std::string& params, const std::string& link,
                       const std::string& segredo = {}) {
        // The signed text is "id=" plus the id plus the params, followed directly by the raw link
        // with no separator. For id 7, params "&idparam=c1" and link L, it signs "id=7&idparam=c1"
        // followed by L. Signing happens before encoding, so the service has to verify against the
        // decoded values.
        const std::string consulta = "id=" + u.id + params;
        // A caller-supplied secret replaces the identity's own; the cross-user cases use this to
        // sign one user's link with another user's secret.
        const std::string ass = hmacHex(segredo.empty() ? u.segredo : segredo, consulta + link);
        // The order is query, then ass, then link last, so everything after "&link=" is the
        // destination. The tampering cases below depend on that layout.
        return "/tag/link/?" + codificar(consulta) + "&ass=" + ass + "&link=" + codificar(link);
    }
    // Codificação do Vexilo: espaços, acentos e os proibidos viram %XX; :/&= ficam. O
    // "?" de dentro do link também vira %3F: o servidor HTTP recusa um segundo "?" cru
    // no endereço (a assinatura não muda, ela é sobre o texto decodificado).
    static std::string codificar(const std::string& s) {
        static const char* d = "0123456789ABCDEF";
        std::string r;
        // Iterating as unsigned char keeps UTF-8 bytes above 0x7f positive, so the comparisons and
        // the nibble shift work without sign extension.
        for (unsigned char c : s) {
            // Control characters, space, bytes 0x7f and above, and the listed delimiters are
            // escaped. Everything else passes through, including ':' '/' '&' '='. So "a b" becomes
            // "a%20b" and the two bytes of "ú" become "%C3%BA".
            if (c <= 0x20 || c >= 0x7f || c == '%' || c == '#' || c == '<' || c == '>' ||
                c == '"' || c == '?') {
                r += '%';
                // Writes the high nibble, then the low nibble, as uppercase hex; '?' (0x3F) gives
                // "%3F".
                r += d[c >> 4];
                r += d[c & 15];
            } else {
                r += char(c);
            }
        }
        return r;
    }

    Servico gServico;
    std::unique_ptr<httplib::Client> gCliente;
    Identidade gUsuario;
};

TEST_F(Rastreamento, pixelECliqueGravadosEBaixadosComOsCampos) {
    // Wall-clock seconds are taken before the requests and after them; the service's timestamp
    // must fall inside this range.
    const int64_t antes = int64_t(std::time(nullptr));
    // The Referer must come back as url_origem of the pixel event.
    httplib::Headers cab = {{"User-Agent", kUaAndroid}, {"Referer", "https://mail.exemplo.com/"}};
    // The pixel query is already percent-encoded by hand, and the event must hold the decoded name
    // and campaign.
    auto px = gCliente->Get(("/tag/img/?id=" + gUsuario.id +
                             "&email=ana@loja.com.br&name=Ana%20L%C3%BAcia&idparam=campanha%201")
                                .c_str(),
                            cab);
    ASSERT_TRUE(px);
    EXPECT_EQ(px->status, 200);
    EXPECT_EQ(px->get_header_value("Content-Type"), "image/gif");
    EXPECT_EQ(px->body.size(), 43u);
    EXPECT_EQ(px->body.substr(0, 6), "GIF89a");
    EXPECT_NE(px->get_header_value("Cache-Control").find("no-cache"), std::string::npos);

    const std::string link = "https://loja.exemplo.com.br/ofertas?cat=7&utm=a b";
    // The click carries no name, so the name field of its event comes back empty.
    auto cl =
        gCliente->Get(clique(gUsuario, "&email=ana@loja.com.br&idparam=campanha 1", link).c_str(),
                      {{"User-Agent", kUaDesktop}});
    ASSERT_TRUE(cl);
    EXPECT_EQ(cl->status, 302);
    // The Location must be the decoded link, with its literal space, not the encoded form.
    EXPECT_EQ(cl->get_header_value("Location"), link);
    const int64_t depois = int64_t(std::time(nullptr));

    const auto ev = eventos(*gCliente, gUsuario);
    // Events come back in recording order: the pixel first, the click second.
    ASSERT_EQ(ev.size(), 2u);
    const auto& a = ev[0];
    EXPECT_EQ(a.at("id_user"), gUsuario.id);
    EXPECT_EQ(a.at("ip"), "127.0.0.1");
    EXPECT_EQ(a.at("email"), "ana@loja.com.br");
    EXPECT_EQ(a.at("name"), "Ana Lúcia");
    EXPECT_EQ(a.at("idparam"), "campanha 1");
    EXPECT_EQ(a.at("url_origem"), "https://mail.exemplo.com/");
    // A pixel event has no accessed URL; only a click fills url_acesso.
    EXPECT_EQ(a.at("url_acesso"), "");
    EXPECT_EQ(a.at("dispositivo"), "Android");
    EXPECT_EQ(a.at("so"), "Android");
    EXPECT_EQ(a.at("navegador"), "Chrome");
    EXPECT_EQ(a.at("user_agent"), kUaAndroid);
    EXPECT_EQ(a.at("cidade"), "");
    EXPECT_EQ(a.at("pais"), "");
    // Data e hora do serviço (fuso UTC na configuração do teste), entre antes e depois.
    bool dentro = false;
    // Every whole second between antes and depois is tried, because the requests can straddle a
    // second boundary. Hour, minute and second are compared as unpadded numbers through
    // std::to_string, so 09:05:03 must appear as "9", "5" and "3".
    for (int64_t t = antes; t <= depois; ++t) {
        const time_t tt = time_t(t);
        struct tm tm {};
        gmtime_r(&tt, &tm);
        char dh[32];
        std::strftime(dh, sizeof dh, "%Y-%m-%d %H:%M:%S", &tm);
        if (a.at("data_hora") == dh && a.at("data") == std::string(dh).substr(0, 10) &&
            a.at("hora") == std::to_string(tm.tm_hour) &&
            a.at("minuto") == std::to_string(tm.tm_min) &&
            a.at("segundo") == std::to_string(tm.tm_sec))
            dentro = true;
    }
    EXPECT_TRUE(dentro) << a.at("data_hora");

    const auto& b = ev[1];
    EXPECT_EQ(b.at("url_acesso"), link);
    EXPECT_EQ(b.at("dispositivo"), "Desktop");
    EXPECT_EQ(b.at("idparam"), "campanha 1");
    EXPECT_EQ(b.at("name"), "");
    // id_tag grows with each recorded event.
    EXPECT_GT(std::stoll(b.at("id_tag")), std::stoll(a.at("id_tag")));

    // Depois do último id_tag, nada; e o pixel de um id que não existe não grava.
    EXPECT_TRUE(eventos(*gCliente, gUsuario, b.at("id_tag")).empty());
    // An unknown id still gets the 200 image, and the count staying at 2 shows nothing was added
    // for this user.
    auto fantasma = gCliente->Get("/tag/img/?id=999999&email=x@y.com");
    ASSERT_TRUE(fantasma);
    EXPECT_EQ(fantasma->status, 200);
    EXPECT_EQ(eventos(*gCliente, gUsuario).size(), 2u);

    // With no proxy configured, myip.php reports the connection's own address.
    auto ip = gCliente->Get("/tag/myip.php");
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->body, "127.0.0.1");
}

TEST_F(Rastreamento, linksSemAssinaturaOuAlteradosNaoRedirecionam) {
    const Identidade outro = novaIdentidadeRastreamento(*gCliente);
    const std::string link = "https://loja.exemplo.com.br/p?x=1";
    // This is the one correctly signed click. Every failing case is derived from it or built
    // beside it, and it is replayed at the end to show it still redirects.
    const std::string bom = clique(gUsuario, "&idparam=c1", link);
    struct Caso {
        const char* nome;
        std::string alvo;
    };
    std::string trocaLink = bom;
    // Replaces everything after "&link=" with another destination while keeping the original
    // signature.
    trocaLink.replace(trocaLink.find("&link=") + 6, std::string::npos,
                      "https://golpe.exemplo.net/");
    std::string trocaParam = bom;
    // 10 is the length of "idparam=c1", so only the campaign value changes, to c2.
    trocaParam.replace(trocaParam.find("idparam=c1"), 10, "idparam=c2");
    std::string trocaAss = bom;
    const size_t pa = trocaAss.find("&ass=") + 5;
    // Flips the first signature character between '0' and '1'. It stays a hex digit, so only the
    // value is wrong, not the format.
    trocaAss[pa] = trocaAss[pa] == '0' ? '1' : '0';
    std::string maiusculas = bom;
    // Uppercases the 64 characters after "&ass=", which must not be accepted as the same
    // signature.
    for (size_t i = pa; i < pa + 64; ++i)
        maiusculas[i] = char(std::toupper(maiusculas[i]));
    // The cases cover:
    const Caso casos[] = {
        {"sem assinatura", "/tag/link/?id=" + gUsuario.id + "&link=" + codificar(link)},
        {"link trocado", trocaLink},
        {"parâmetro trocado", trocaParam},
        {"assinatura trocada", trocaAss},
        {"assinatura em maiúsculas", maiusculas},
        {"segredo de outro usuário", clique(gUsuario, "&idparam=c1", link, outro.segredo)},
        {"id de outro usuário", clique(outro, "&idparam=c1", link, gUsuario.segredo)},
        {"usuário inexistente",
         "/tag/link/?id=999999&ass=" + std::string(64, 'a') + "&link=" + codificar(link)},
        {"destino javascript", clique(gUsuario, "", "javascript:alert(1)")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto r = gCliente->Get(c.alvo.c_str());
        ASSERT_TRUE(r);
        // A refused link gets an HTML page instead of a redirect; its status only has to differ
        // from 302.
        EXPECT_NE(r->status, 302);
        EXPECT_FALSE(r->has_header("Location"));
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
        // A página mostra o destino, escapado.
        EXPECT_EQ(r->body.find("<script"), std::string::npos);
    }
    // The page for the swapped link shows the forged destination as text, without redirecting to
    // it.
    auto golpe = gCliente->Get(trocaLink.c_str());
    ASSERT_TRUE(golpe);
    EXPECT_NE(golpe->body.find("https://golpe.exemplo.net/"), std::string::npos);
    // None of the refused clicks is recorded, for either user.
    EXPECT_TRUE(eventos(*gCliente, gUsuario).empty());
    EXPECT_TRUE(eventos(*gCliente, outro).empty());

    // The untouched link still redirects after all the refusals.
    auto ok = gCliente->Get(bom.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 302);
    EXPECT_EQ(ok->get_header_value("Location"), link);
}

TEST_F(Rastreamento, dadosDeUmUsuarioSoComOSegredoDele) {
    const Identidade outro = novaIdentidadeRastreamento(*gCliente);
    // One pixel for gUsuario, with an email that must never appear in a refused answer.
    ASSERT_TRUE(gCliente->Get(("/tag/img/?id=" + gUsuario.id + "&email=a@b.com.br").c_str()));
    // proc.php actions "2" and "5" must both refuse without the owner's secret.
    for (const char* action : {"2", "5"}) {
        // The wrong secrets tried are another user's real secret, an empty one and 64 zeros.
        for (const std::string& segredo : {outro.segredo, std::string(), std::string(64, '0')}) {
            auto r = gCliente->Post("/tag/proc.php", formulario({{"action", action},
                                                                 {"iduser", gUsuario.id},
                                                                 {"idtag", "0"},
                                                                 {"segredo", segredo}}));
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 403) << action;
            EXPECT_EQ(r->body.find("a@b.com.br"), std::string::npos);
        }
    }
    // None of the refused calls, including those with action 5, removed anything.
    EXPECT_EQ(eventos(*gCliente, gUsuario).size(), 1u);
    EXPECT_TRUE(eventos(*gCliente, outro).empty());
    // Descarte com o segredo certo: o evento de agora fica (só o mais velho que o prazo sai).
    auto d = gCliente->Post(
        "/tag/proc.php",
        formulario({{"action", "5"}, {"iduser", gUsuario.id}, {"segredo", gUsuario.segredo}}));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->status, 200);
    // With the right secret, action 5 answers 200, but the event just recorded stays.
    EXPECT_EQ(eventos(*gCliente, gUsuario).size(), 1u);
}

// O X-Forwarded-For só vale quando a conexão vem de um proxy configurado.
TEST(RastreamentoProxy, enderecoDoVisitantePeloProxyConfigurado) {
    for (bool confiar : {false, true}) {
        SCOPED_TRACE(confiar);
        Servico s(confiar ? "proxies = 127.0.0.1\n" : "");
        ASSERT_TRUE(s.iniciar()) << s.saida();
        auto c = s.cliente();
        const Identidade u = novaIdentidadeRastreamento(*c);
        // With two addresses in X-Forwarded-For, the trusted case must record the last one,
        // 203.0.113.5.
        ASSERT_TRUE(c->Get(("/tag/img/?id=" + u.id).c_str(),
                           {{"X-Forwarded-For", "10.9.8.7, 203.0.113.5"}}));
        auto ip = c->Get("/tag/myip.php", {{"X-Forwarded-For", "203.0.113.9"}});
        ASSERT_TRUE(ip);
        const auto ev = eventos(*c, u);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].at("ip"), confiar ? "203.0.113.5" : "127.0.0.1");
        EXPECT_EQ(ip->body, confiar ? "203.0.113.9" : "127.0.0.1");
    }
}

} // namespace
