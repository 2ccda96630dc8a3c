// As regras do vexilo-servicos que não precisam de rede: filtros da validação, classes de
// dispositivo, assinatura dos cliques, tipo de imagem pelo conteúdo.

#include "Dispositivo.h"
#include "FiltrosEmail.h"
#include "Imagens.h"
#include "Rastreamento.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

// The invalid cases cover a doubled or misplaced @, a space or a non-ASCII letter in the local
// part, leading, trailing or doubled dots, a domain starting with a hyphen, and a final label that
// is one letter or all digits. A punycode label in the domain is accepted.
TEST(FiltrosEmail, sintaxe) {
    struct Caso {
        const char* email;
        bool valido;
    };
    const Caso casos[] = {
        {"ana@loja.com.br", true},
        {"a.b-c_d+e@sub.dominio.com", true},
        {"x@xn--bcher-kva.example", true},
        {"ana@@loja.com.br", false},
        {"ana@lo@ja.com.br", false},
        {"ana silva@loja.com.br", false},
        {"joão@loja.com.br", false},
        {"ana@loja", false},
        {".ana@loja.com.br", false},
        {"ana.@loja.com.br", false},
        {"an..a@loja.com.br", false},
        {"ana@-loja.com.br", false},
        {"ana@loja.c", false},
        {"ana@loja.123", false},
        {"@loja.com.br", false},
        {"ana@", false},
        {"semarroba.com.br", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(sintaxeValida(c.email), c.valido) << c.email;
    // 64 characters is the boundary for the local part: 64 passes and 65 fails.
    EXPECT_FALSE(sintaxeValida(std::string(65, 'a') + "@loja.com.br"));
    EXPECT_TRUE(sintaxeValida(std::string(64, 'a') + "@loja.com.br"));
}

// The trap list includes spelling variants (no-reply, noreply) and a trap word after a dot
// (contra.spam). The negatives are ordinary mailbox names.
TEST(FiltrosEmail, armadilhasEPaises) {
    for (const char* local : {"abuse", "postmaster", "no-reply", "noreply", "naoresponda", "spam",
                              "contra.spam", "webmaster", "mailer-daemon"})
        EXPECT_TRUE(armadilha(local)) << local;
    for (const char* local : {"contato", "vendas", "ana", "rootbeer.fan", "financeiro"})
        EXPECT_FALSE(armadilha(local)) << local;

    // A country-code ending counts as foreign unless it is in neutros. So startup.io and a.co
    // pass, but empresa.co.uk is foreign because it ends in uk. .br endings, generic endings and a
    // punycode ending are not foreign.
    const std::set<std::string> neutros = {"io", "co"};
    for (const char* d : {"loja.de", "empresa.co.uk", "x.pt", "y.ar"})
        EXPECT_TRUE(outroPais(d, neutros)) << d;
    for (const char* d : {"loja.com.br", "empresa.com", "x.net", "y.org", "startup.io", "a.co",
                          "b.info", "c.xn--p1ai"})
        EXPECT_FALSE(outroPais(d, neutros)) << d;
}

// The "people" cases pin down inputs that a simple rule would flag: a 13-digit phone, an 11-digit
// CPF, and clusters such as "schm" or "rschf" in surnames.
TEST(FiltrosEmail, empirico) {
    // Feitos por máquina: consoantes demais seguidas, algarismos demais seguidos, ou
    // letras e algarismos embaralhados.
    for (const char* local :
         {"xkcdqwrtz", "bcdfgh", "a12345678901234", "x7k9p2m4q8z1", "q1w2e3r4t5"})
        EXPECT_TRUE(empirico(local)) << local;
    // Gente: nomes, nomes com ano, telefone com DDD, CPF, sobrenomes com muitas consoantes.
    for (const char* local : {"ana.silva", "joao2010silva", "5511987654321", "12345678900",
                              "hirschfeld", "christopher.schmidt", "maria_das_gracas",
                              "fernandamartins", "mcknight", "joao.pedro.1985"})
        EXPECT_FALSE(empirico(local)) << local;
}

// The two Android cases differ only by the "Mobile" token, which decides Android versus Tablet.
// The image-proxy string contains a Windows token but must give "Proxy de e-mail" with no OS, so
// the proxy match must win.
TEST(Dispositivo, classesPeloUserAgent) {
    struct Caso {
        const char* ua;
        const char* dispositivo;
        const char* so;
    };
    const Caso casos[] = {
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0 Safari/537.36",
         "Desktop", "Windows"},
        {"Mozilla/5.0 (Linux; Android 14; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0 Mobile Safari/537.36",
         "Android", "Android"},
        {"Mozilla/5.0 (Linux; Android 13; SM-X200) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0 Safari/537.36",
         "Tablet", "Android"},
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15", "iPhone",
         "iOS"},
        {"Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit/605.1.15", "Tablet", "iOS"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
         "Gecko) Version/17.0 Safari/605.1.15",
         "Desktop", "macOS"},
        {"Mozilla/5.0 (Windows NT 5.1; rv:11.0) Gecko Firefox/11.0 (via ggpht.com "
         "GoogleImageProxy)",
         "Proxy de e-mail", ""},
        {"curl/8.0", "Robô", ""},
        {"", "", ""},
    };
    for (const Caso& c : casos) {
        const InfoAgente i = classificarAgente(c.ua);
        EXPECT_EQ(i.dispositivo, c.dispositivo) << c.ua;
        EXPECT_EQ(i.so, c.so) << c.ua;
    }
}

// O mesmo vetor que tests/net/AssinaturaCliqueTest.cpp confere no lado do Vexilo.
TEST(AssinaturaClique, vetorDoProtocolo) {
    // The key, the query with spaces and accents, and the link are given raw. Changing how either
    // side encodes them before signing breaks this fixed result.
    EXPECT_EQ(assinaturaClique("3f1c9a7e5b2d4f608e1a3c5b7d9f0e2a4c6b8d0f1e3a5c7b9d2f4e6a8c0b1d3f",
                               "id=42&email=ana@exemplo.com.br&name=Ana Lúcia&idparam=campanha 1",
                               "https://loja.exemplo.com.br/ofertas?cat=7&utm=a b"),
              "e29709e295f8ebb093f4e3b3eafca4eec12dea611c0f0ba7d0fadb0955eb7b7b");
}

// Everything after link= is the URL, so the second "link=z" stays inside it. ass is taken out, and
// the remaining pairs stay in consulta.
TEST(AssinaturaClique, leituraDoEnderecoCodificado) {
    const CliqueLido c = lerClique("id=42&name=Ana%20L%C3%BAcia&ass=abc&link=https://a.com/"
                                   "?x=1&y=%32&link=z");
    EXPECT_TRUE(c.temLink);
    EXPECT_TRUE(c.temAssinatura);
    EXPECT_EQ(c.consulta, "id=42&name=Ana Lúcia");
    EXPECT_EQ(c.assinatura, "abc");
    // The percent escapes in the link are decoded too: %32 becomes 2.
    EXPECT_EQ(c.link, "https://a.com/?x=1&y=2&link=z");
    // Without ass the signature flag is false, and the link is still read.
    const CliqueLido semAss = lerClique("id=1&link=http://b.com");
    EXPECT_FALSE(semAss.temAssinatura);
    EXPECT_EQ(semAss.link, "http://b.com");
}

std::string png1x1() {
    const unsigned char b[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0d, 0x0a, 0x2d, 0xb4, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

// tipoImagem names the type from the content alone and returns an empty string for anything it
// does not accept.
TEST(ImagemConteudo, tipoPeloConteudo) {
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04"
                          "\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                          "D\x01\x00;",
                          43);
    const std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                           "\xff\xc0\x00\x0b\x08\x00\x02\x00\x03\x01\x01\x11\x00\xff\xd9",
                           36);
    EXPECT_EQ(tipoImagem(png1x1()), "png");
    EXPECT_EQ(tipoImagem(gif), "gif");
    EXPECT_EQ(tipoImagem(jpeg), "jpg");
    EXPECT_EQ(tipoImagem("<?php system($_GET['c']); ?>"), "");
    EXPECT_EQ(tipoImagem(std::string("\x89PNG\r\n\x1a\n", 8) + "não é png de verdade........."),
              "");
    // A bare PNG signature followed by filler, and a valid PNG cut to 20 bytes, are both rejected,
    // so more than the signature is checked.
    EXPECT_EQ(tipoImagem(png1x1().substr(0, 20)), "");
    // Uma imagem de 60000 pixels de lado não passa.
    std::string grande = png1x1();
    // Only four bytes of the image above change, so the rest stays the content tipoImagem just
    // accepted and the rejection comes from the size alone.
    grande[16] = 0;
    grande[17] = 0;
    grande[18] = char(0xEA);
    grande[19] = 0x60;
    EXPECT_EQ(tipoImagem(grande), "");
}

TEST(ImagemConteudo, acentosCodificados) {
    EXPECT_EQ(codificarAcentos("Arquivo enviado com sucesso às 10h: ação"),
              "Arquivo enviado com sucesso =E0s 10h: a=E7=E3o");
    // Each converted character becomes "=" plus two uppercase hex digits: À gives =DA... and Ç
    // gives =C7. ü comes back unchanged, so only some characters are converted.
    EXPECT_EQ(codificarAcentos("Último ÇÃO ü"), "=DAltimo =C7=C3O ü");
}

TEST(Util, decodificacaoSoDosPorcentos) {
    // Only complete %XX sequences are decoded. + stays +, and an incomplete %2 or an invalid %zz
    // stays as written. %E2%9C%93 becomes three raw bytes.
    EXPECT_EQ(util::decodificarPorcento("a%20b+c%2"), "a b+c%2");
    EXPECT_EQ(util::decodificarPorcento("%E2%9C%93%zz"), "\xE2\x9C\x93%zz");
    // Trace: "a;;b" becomes "a; b", CR and LF each become a space, and "c;;;d" becomes "c; ;d"
    // because only the first ";;" matches.
    EXPECT_EQ(util::valorDeLinha("a;;b\r\nc;;;d", ";;"), "a; b  c; ;d");
}

} // namespace
