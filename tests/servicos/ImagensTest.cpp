// O serviço de imagens do vexilo-servicos de verdade: só imagens de verdade entram, cada
// usuário vê e apaga só as suas, e os limites valem.

#include "Apoio.h"

using namespace teste;

namespace {

// A complete small PNG kept as raw bytes. It is the upload the service is expected to accept, and
// /img/get must return exactly these bytes.
std::string png1x1() {
    const unsigned char b[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0d, 0x0a, 0x2d, 0xb4, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // sizeof b is used rather than a C-string constructor because the data contains zero bytes,
    // and a C-string constructor would stop at the first one.
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

// The service starts with a limit of two images, and one user is registered by WhatsApp number and
// disk id. That user's secret authorizes the requests below.
class Imagens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gServico.iniciar()) << gServico.saida();
        gCliente = gServico.cliente();
        gSegredo = cadastrar("5511987654321", "123456789");
        // Registration returns a 64-character secret. An empty one would mean the service refused
        // to register the user.
        ASSERT_EQ(gSegredo.size(), 64u);
    }
    std::string cadastrar(const std::string& whats, const std::string& hd) {
        return lerIdentidade(
                   gCliente->Post("/img/proc.php",
                                  formulario({{"action", "6"}, {"iduser", whats}, {"idhd", hd}})))
            .segredo;
    }
    httplib::Result enviar(const std::string& conteudo, const std::string& nome,
                           const std::string& idfile, const std::string& segredo) {
        // The extension is whatever follows the last dot. With no dot, rfind gives npos and npos +
        // 1 wraps to 0, so the whole name becomes the extension.
        const std::string ext = nome.substr(nome.rfind('.') + 1);
        httplib::MultipartFormDataItems itens;
        // The Content-Type comes from the extension: "png" gives image/png and anything else gives
        // image/jpeg. iduser and idhd are fixed, so only the secret decides whose account is used.
        itens.push_back({"imagem", conteudo, nome, ext == "png" ? "image/png" : "image/jpeg"});
        for (auto& i : formulario({{"action", "1"},
                                   {"iduser", "5511987654321"},
                                   {"idhd", "123456789"},
                                   {"idfile", idfile},
                                   {"nomeoriginal", nome},
                                   {"extensao", ext},
                                   {"securecode", ""},
                                   {"tamanho", "1"},
                                   {"segredo", segredo}}))
            itens.push_back(i);
        return gCliente->Post("/img/proc.php", itens);
    }
    // Sends any of the other actions for the fixture's user ids, with optional extra fields and
    // the secret added last.
    httplib::Result pedir(const std::string& action, const std::string& segredo,
                          std::initializer_list<std::pair<std::string, std::string>> extra = {}) {
        httplib::MultipartFormDataItems itens =
            formulario({{"action", action}, {"idhd", "123456789"}, {"iduser", "5511987654321"}});
        for (auto& i : formulario(extra))
            itens.push_back(i);
        itens.push_back({"segredo", segredo, "", ""});
        return gCliente->Post("/img/proc.php", itens);
    }

    Servico gServico{"imagens_max_arquivos = 2\n"};
    std::unique_ptr<httplib::Client> gCliente;
    std::string gSegredo;
};

TEST_F(Imagens, imagemDeVerdadeEntraEEServidaPeloId) {
    // The name has accented characters so the listing can show how they come back.
    auto r = enviar(png1x1(), "promoção.png", "ABCDEFGH2026117", gSegredo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_NE(r->body.find("sucesso"), std::string::npos);

    auto lista = pedir("2", gSegredo);
    ASSERT_TRUE(lista);
    const auto l = linhas(lista->body);
    ASSERT_EQ(l.size(), 1u);
    auto c = campos(l[0], ";");
    EXPECT_EQ(c["id_file"], "ABCDEFGH2026117");
    EXPECT_EQ(c["nome_original"], "promo=E7=E3o.png"); // acentos como o Vexilo decodifica
    EXPECT_EQ(c["extensao_imagem"], "png");
    EXPECT_EQ(c["tamanho_kb"], "1");
    // Only the length of the registration timestamp is checked, which keeps the test independent
    // of the clock.
    EXPECT_EQ(c["cadastro"].size(), 19u);

    auto img = gCliente->Get("/img/get/ABCDEFGH2026117.png");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->status, 200);
    EXPECT_EQ(img->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(img->body, png1x1());
    // The same id with a different extension gives 404, so the stored extension is part of the
    // lookup.
    EXPECT_EQ(gCliente->Get("/img/get/ABCDEFGH2026117.gif")->status, 404);
    // A percent-encoded path that climbs toward the database file also gets 404.
    EXPECT_EQ(gCliente->Get("/img/get/..%2F..%2Fservicos.db.png")->status, 404);

    auto tot = pedir("3", gSegredo);
    ASSERT_TRUE(tot);
    // Action 3 returns the count and the total size. size=1 matches the tamanho "1" that enviar
    // sends.
    EXPECT_EQ(linhas(tot->body), (std::vector<std::string>{"num=1", "size=1"}));
    auto uso = pedir("5", gSegredo);
    ASSERT_TRUE(uso);
    EXPECT_EQ(uso->status, 200);
}

// Every case is named foto.png and sent as image/png, so a rejection can only come from the
// content: PHP text, SVG markup, a PNG signature followed by junk, and an empty body.
TEST_F(Imagens, conteudoQueNaoEImagemERecusado) {
    const std::string casos[] = {
        "<?php system($_GET['c']); ?>",
        "<svg xmlns='http://www.w3.org/2000/svg' onload='alert(1)'/>",
        std::string("\x89PNG\r\n\x1a\n", 8) + "cabeçalho de png e resto qualquer",
        "",
    };
    for (const std::string& conteudo : casos) {
        auto r = enviar(conteudo, "foto.png", "ZZZZZZZZ1", gSegredo);
        ASSERT_TRUE(r);
        EXPECT_NE(r->status, 200) << conteudo;
    }
    // After the refusals nothing is listed and nothing is served under that id.
    EXPECT_EQ(pedir("2", gSegredo)->body, "");
    EXPECT_EQ(gCliente->Get("/img/get/ZZZZZZZZ1.png")->status, 404);
}

TEST_F(Imagens, outroUsuarioNaoListaNemApagaELimiteVale) {
    ASSERT_EQ(enviar(png1x1(), "a.png", "IDA1", gSegredo)->status, 200);
    // O mesmo WhatsApp e disco não se cadastram de novo (o segredo é de quem cadastrou).
    EXPECT_TRUE(cadastrar("5511987654321", "123456789").empty());
    const std::string outro = cadastrar("5521999990000", "42");
    ASSERT_FALSE(outro.empty());
    // Both another user's secret and an empty secret get 403 on every action from 1 to 5,
    // including the delete of IDA1.
    for (const std::string& segredo : {outro, std::string()}) {
        for (const char* action : {"1", "2", "3", "4", "5"}) {
            auto r = pedir(action, segredo, {{"idfile", "IDA1"}, {"extensao", "png"}});
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 403) << action;
        }
    }
    // IDA1 is still served, which shows that none of the refused delete attempts took effect.
    EXPECT_EQ(gCliente->Get("/img/get/IDA1.png")->status, 200);

    // Limite do teste: duas imagens.
    ASSERT_EQ(enviar(png1x1(), "b.png", "IDB2", gSegredo)->status, 200);
    auto terceira = enviar(png1x1(), "c.png", "IDC3", gSegredo);
    ASSERT_TRUE(terceira);
    EXPECT_EQ(terceira->status, 403);
    EXPECT_NE(terceira->body.find("limite"), std::string::npos);

    // Apagar com o segredo certo libera a vaga e some com o arquivo.
    auto apaga = pedir("4", gSegredo, {{"idfile", "IDA1"}, {"extensao", "png"}});
    ASSERT_TRUE(apaga);
    EXPECT_EQ(apaga->status, 200);
    EXPECT_EQ(gCliente->Get("/img/get/IDA1.png")->status, 404);
    // The same upload that was refused before now succeeds, so the limit counts the images
    // currently stored.
    EXPECT_EQ(enviar(png1x1(), "c.png", "IDC3", gSegredo)->status, 200);
}

} // namespace
