// O descadastramento do vexilo-servicos: a página de quem recebe, o POST de um clique e
// o download pelo dono do código, só com o segredo dele.

#include "Apoio.h"

using namespace teste;

namespace {

// The fixture builds its own Servico for each test, starts it and registers one user whose id goes
// into every link and whose secret goes into every download below.
class Descadastro : public ::testing::Test {
protected:
    void SetUp() override {
        // The service's output is attached to the failure message, because a failed start
        // otherwise gives no reason.
        ASSERT_TRUE(gServico.iniciar()) << gServico.saida();
        gCliente = gServico.cliente();
        // An empty id means the registration failed, and every later link would then carry an
        // empty coduser.
        gUsuario = criar("eu@loja.com.br");
        ASSERT_FALSE(gUsuario.id.empty());
    }
    Identidade criar(const std::string& email) {
        return lerIdentidade(
            gCliente->Post("/sair/user.php", formulario({{"action", "1"}, {"email", email}})));
    }
    // Downloads the pending unsubscriptions with action=2. The email is fixed to the fixture
    // user's address, so only the user and the secret change between callers. The body has one
    // line per record and is empty when there are none.
    httplib::Result baixar(const Identidade& u, const std::string& segredo) {
        return gCliente->Post("/sair/proc.php", formulario({{"action", "2"},
                                                            {"coduser", u.id},
                                                            {"email", "eu@loja.com.br"},
                                                            {"segredo", segredo}}));
    }
    // The email is joined into the URL as given, so callers pass it already percent-encoded where
    // that matters, as with %2B for a plus sign. The list defaults to "1".
    std::string link(const std::string& email, const std::string& lista = "1") const {
        return "/sair?action=4&email=" + email + "&idlista=" + lista + "&coduser=" + gUsuario.id;
    }

    Servico gServico;
    std::unique_ptr<httplib::Client> gCliente;
    Identidade gUsuario;
};

TEST_F(Descadastro, paginaConfirmaEBotaoGrava) {
    // Abrir o link só mostra a pergunta: leitores de e-mail visitam links sozinhos.
    auto pagina = gCliente->Get(link("cliente%2Bnews@x.com.br").c_str());
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->status, 200);
    EXPECT_NE(pagina->body.find("Confirmar descadastramento"), std::string::npos);
    EXPECT_NE(pagina->body.find("cliente+news@x.com.br"), std::string::npos);
    EXPECT_NE(pagina->body.find("lang=\"pt-BR\""), std::string::npos);
    // A download right after the GET comes back empty, which shows that opening the page recorded
    // nothing.
    auto vazio = baixar(gUsuario, gUsuario.segredo);
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->body, "");

    // O botão manda o formulário da página.
    auto feito = gCliente->Post(
        "/sair", "action=4&email=cliente%2Bnews%40x.com.br&idlista=1&coduser=" + gUsuario.id,
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(feito);
    EXPECT_EQ(feito->status, 200);
    EXPECT_NE(feito->body.find("Descadastramento efetuado"), std::string::npos);

    // RFC 8058: POST de um clique no endereço do List-Unsubscribe.
    auto umClique =
        gCliente->Post(link("outro@y.com.br", "7").c_str(), "List-Unsubscribe=One-Click",
                       "application/x-www-form-urlencoded");
    // The one-click POST carries its parameters in the URL and only the List-Unsubscribe field in
    // the body.
    ASSERT_TRUE(umClique);
    EXPECT_EQ(umClique->status, 200);
    // Repetido antes do download: uma linha só.
    ASSERT_TRUE(gCliente->Post(link("outro@y.com.br", "7").c_str(), "List-Unsubscribe=One-Click",
                               "application/x-www-form-urlencoded"));

    // Two one-click POSTs for list 7 and one form POST for list 1 must give exactly two lines: the
    // duplicate is stored once, and the list-1 record comes first.
    auto r = baixar(gUsuario, gUsuario.segredo);
    ASSERT_TRUE(r);
    const auto l = linhas(r->body);
    ASSERT_EQ(l.size(), 2u) << r->body;
    auto a = campos(l[0]);
    EXPECT_EQ(a["id_lista"], "1");
    EXPECT_EQ(a["email"], "cliente+news@x.com.br");
    // Only the length of the timestamp is checked (19 characters), so the test does not depend on
    // the clock.
    EXPECT_EQ(a["datahora"].size(), 19u);
    auto b = campos(l[1]);
    EXPECT_EQ(b["id_lista"], "7");
    EXPECT_EQ(b["email"], "outro@y.com.br");
}

// Each URL breaks one thing: an unknown coduser, an email without @, a different action, a
// non-numeric idlista, and a coduser made of quote and SQL comment text.
TEST_F(Descadastro, linksInvalidosNaoGravam) {
    const std::string casos[] = {
        "/sair?action=4&email=a@b.com&idlista=1&coduser=NAOEXISTE",
        "/sair?action=4&email=sem-arroba&idlista=1&coduser=" + gUsuario.id,
        "/sair?action=5&email=a@b.com&idlista=1&coduser=" + gUsuario.id,
        "/sair?action=4&email=a@b.com&idlista=x&coduser=" + gUsuario.id,
        "/sair?action=4&email=a@b.com&idlista=1&coduser=a'%20or%201=1--",
    };
    // Each target is tried both as a GET for the page and as a one-click POST, and both must
    // answer 404.
    for (const std::string& alvo : casos) {
        SCOPED_TRACE(alvo);
        auto g = gCliente->Get(alvo.c_str());
        ASSERT_TRUE(g);
        EXPECT_EQ(g->status, 404);
        auto p = gCliente->Post(alvo.c_str(), "List-Unsubscribe=One-Click",
                                "application/x-www-form-urlencoded");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->status, 404);
    }
    // An empty download after all ten requests shows that none of them recorded anything.
    auto r = baixar(gUsuario, gUsuario.segredo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "");
}

// Both a real secret that belongs to another user and an empty secret must be refused with 403,
// for the download (action 2) and for the cleanup (action 3).
TEST_F(Descadastro, outroSegredoNaoBaixaNemApaga) {
    const Identidade outro = criar("outro@loja.com.br");
    ASSERT_TRUE(gCliente->Post(link("x@y.com.br").c_str(), "List-Unsubscribe=One-Click",
                               "application/x-www-form-urlencoded"));
    for (const std::string& segredo : {outro.segredo, std::string()}) {
        auto r = baixar(gUsuario, segredo);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403);
        // The body is checked as well as the status, so a 403 that still carried the data would
        // fail.
        EXPECT_EQ(r->body.find("x@y.com.br"), std::string::npos);
        auto a = gCliente->Post(
            "/sair/proc.php",
            formulario({{"action", "3"}, {"coduser", gUsuario.id}, {"segredo", segredo}}));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 403);
    }
    // A confirmação do usuário também pede o segredo.
    auto u = gCliente->Post("/sair/user.php", formulario({{"action", "2"},
                                                          {"coduser", gUsuario.id},
                                                          {"email", "eu@loja.com.br"},
                                                          {"segredo", outro.segredo}}));
    ASSERT_TRUE(u);
    // rfind at position 0 tests whether the body starts with "erro=". That marks the refusal,
    // while a success ends with an empty "erro=" line.
    EXPECT_EQ(u->body.rfind("erro=", 0), 0u);
    auto certo = gCliente->Post("/sair/user.php", formulario({{"action", "2"},
                                                              {"coduser", gUsuario.id},
                                                              {"email", "eu@loja.com.br"},
                                                              {"segredo", gUsuario.segredo}}));
    ASSERT_TRUE(certo);
    EXPECT_EQ(linhas(certo->body), (std::vector<std::string>{"cod_user=" + gUsuario.id,
                                                             "email=eu@loja.com.br", "erro="}));
    // The refused cleanups deleted nothing, so the one record is still there.
    EXPECT_EQ(linhas(baixar(gUsuario, gUsuario.segredo)->body).size(), 1u);
}

// A limpeza (action=3) apaga só o que já foi entregue num download: um descadastramento
// que chega entre o download e a limpeza fica para a próxima vez.
TEST_F(Descadastro, limpezaNaoApagaOQueChegouDepoisDoDownload) {
    ASSERT_TRUE(gCliente->Post(link("primeiro@x.com.br").c_str(), "List-Unsubscribe=One-Click",
                               "application/x-www-form-urlencoded"));
    // This download delivers the first record. The cleanup below may remove only records that were
    // delivered.
    EXPECT_EQ(linhas(baixar(gUsuario, gUsuario.segredo)->body).size(), 1u);
    // The second record arrives after the download, so it has not been delivered yet.
    ASSERT_TRUE(gCliente->Post(link("segundo@x.com.br").c_str(), "List-Unsubscribe=One-Click",
                               "application/x-www-form-urlencoded"));
    auto limpa = gCliente->Post(
        "/sair/proc.php",
        formulario({{"action", "3"}, {"coduser", gUsuario.id}, {"segredo", gUsuario.segredo}}));
    ASSERT_TRUE(limpa);
    EXPECT_EQ(limpa->status, 200);
    // After the cleanup only the record that arrived later remains.
    const auto l = linhas(baixar(gUsuario, gUsuario.segredo)->body);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(campos(l[0])["email"], "segundo@x.com.br");
}

} // namespace
