// Os endereços do rastreamento: o exemplo de todas as opções (um destinatário e TURBO),
// a codificação, a troca dos links (repetidos, um começo de outro, &amp;) e a assinatura.

#include "tracking/LinksRastreamento.h"

#include "net/AssinaturaClique.h"
#include "tracking/ConfigRastreamento.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

using namespace LinksRastreamento;

namespace {

const QString kBase = QStringLiteral("https://rastreio.exemplo.com.br");

ConfigRastreamento todasAsOpcoes() {
    ConfigRastreamento c;
    c.ativo = true;
    c.user = QStringLiteral("42");
    c.incluirEmail = true;
    c.incluirNome = true;
    c.incluirCampanha = true;
    c.campanha = QStringLiteral("campanha 1");
    return c;
}

// Collects each double-quoted href value in document order. The pattern is lowercase and
// case-sensitive, so an "HREF=" attribute is not returned, and HTML with no match gives an empty
// list.
QStringList hrefs(const QString& html) {
    static const QRegularExpression re(QStringLiteral("href=\"([^\"]*)\""));
    QStringList r;
    for (auto it = re.globalMatch(html); it.hasNext();)
        r << it.next().captured(1);
    return r;
}

// The last argument of parametros turns TURBO on. With it on, email and name drop out and only
// idparam stays. The space in the campaign name comes out as %20 in both forms.
TEST(LinksRastreamento, pixelComTodasAsOpcoesUmDestinatarioETurbo) {
    const ConfigRastreamento c = todasAsOpcoes();
    EXPECT_EQ(enderecoPixel(kBase, c.user, parametros(c, "ana@x.com.br", "Ana", false)),
              kBase + "/tag/img/?id=42&email=ana@x.com.br&name=Ana&idparam=campanha%201");
    EXPECT_EQ(enderecoPixel(kBase, c.user, parametros(c, "ana@x.com.br", "Ana", true)),
              kBase + "/tag/img/?id=42&idparam=campanha%201");
    EXPECT_EQ(tagPixel("P"), "\r\n<img src=\"P\">");

    ConfigRastreamento so = c;
    // With all three include flags off, parametros returns an empty string even though an email
    // and a name are passed.
    so.incluirEmail = so.incluirNome = so.incluirCampanha = false;
    EXPECT_EQ(parametros(so, "a@x", "Ana", false), "");
}

struct CasoCodificacao {
    const char* nome;
    QString entrada;
    QString esperado;
};
// Lets gtest print only the case name instead of the two QString members.
void PrintTo(const CasoCodificacao& c, std::ostream* os) {
    *os << c.nome;
}

class Codificacao : public ::testing::TestWithParam<CasoCodificacao> {};
TEST_P(Codificacao, comoOServicoDecodifica) {
    EXPECT_EQ(codificar(GetParam().entrada), GetParam().esperado);
}
// The name lambda turns each nome into the test name, so every nome must be unique and a valid
// identifier. Per the expected values: '%' becomes %25, only the first '?' stays literal (the
// second becomes %3F), non-ASCII text becomes UTF-8 escapes, and & = / : stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Casos, Codificacao,
    ::testing::Values(
        CasoCodificacao{"delimitadoresFicam", "http://h/a/?id=1&x=2", "http://h/a/?id=1&x=2"},
        CasoCodificacao{"espacoEAcento", "http://h/?n=Ana Lúcia", "http://h/?n=Ana%20L%C3%BAcia"},
        CasoCodificacao{"proibidos", "http://h/?a=1%#<>\"{}|",
                        "http://h/?a=1%25%23%3C%3E%22%7B%7D%7C"},
        CasoCodificacao{"segundaInterrogacao", "http://h/?id=1&link=http://l/?p=1",
                        "http://h/?id=1&link=http://l/%3Fp=1"},
        CasoCodificacao{"controles", "http://h/?a=\t\r\n", "http://h/?a=%09%0D%0A"}),
    [](const ::testing::TestParamInfo<CasoCodificacao>& i) { return std::string(i.param.nome); });

// The third link differs only in letter case, yet all three hrefs become the same address built
// from the lowercase form of the first.
TEST(LinksRastreamento, mesmoLinkTresVezesDaTresEnderecosIguais) {
    const QString html = "<a href=\"http://loja.com/p\">1</a><a href=\"http://loja.com/p\">2</a>"
                         "<a href=\"HTTP://LOJA.COM/P\">3</a>";
    Reescritor r;
    // The tracking base is kBase + "/tag/link/?id=42" followed by the extra parameters. Each
    // original link is then appended as "&link=...".
    const QString base = baseClique(kBase, "42", "&idparam=c");
    const QStringList h = hrefs(r.addStatsLinks(html, base, {}));
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0], kBase + "/tag/link/?id=42&idparam=c&link=http://loja.com/p");
    EXPECT_EQ(h[1], h[0]);
    EXPECT_EQ(h[2], h[0]);
}

TEST(LinksRastreamento, linkQueEComecoDeOutroNaoEntraNoOutro) {
    const QString html = "<a href=\"http://a.com\">a</a> <a href=\"http://a.com/ofertas\">b</a>";
    Reescritor r;
    const QString base = baseClique(kBase, "42", {});
    const QStringList h = hrefs(r.addStatsLinks(html, base, {}));
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0], kBase + "/tag/link/?id=42&link=http://a.com");
    EXPECT_EQ(h[1], kBase + "/tag/link/?id=42&link=http://a.com/ofertas");
}

TEST(LinksRastreamento, semLinksNadaMudaEOAmpDoAtributoViraE) {
    Reescritor r;
    EXPECT_EQ(r.addStatsLinks("<p>sem links</p>", "B", {}), "<p>sem links</p>");
    // The &amp; in the attribute is read as '&' before signing with the secret "s". The expected
    // value signs the decoded link first and encodes the whole address afterwards.
    const QStringList h = hrefs(r.addStatsLinks("<a href=\"http://l.com/?a=1&amp;b=2\">x</a>",
                                                baseClique(kBase, "7", {}), "s"));
    ASSERT_EQ(h.size(), 1);
    const QString semCodificar = AssinaturaClique::enderecoAssinado(baseClique(kBase, "7", {}),
                                                                    "http://l.com/?a=1&b=2", "s");
    EXPECT_EQ(h[0], codificar(semCodificar));
    EXPECT_TRUE(h[0].endsWith("&link=http://l.com/%3Fa=1&b=2")) << h[0].toStdString();
}

// A fixed vector: the expected ass value depends on the secret, the base parameters and the link.
// It sits before &link=, so any change in what is signed or in how it is encoded breaks the
// equality.
TEST(LinksRastreamento, cliqueAssinadoComOVetorDoServico) {
    const QString segredo = "3f1c9a7e5b2d4f608e1a3c5b7d9f0e2a4c6b8d0f1e3a5c7b9d2f4e6a8c0b1d3f";
    const QString base =
        baseClique(kBase, "42", "&email=ana@exemplo.com.br&name=Ana Lúcia&idparam=campanha 1");
    const QString e =
        enderecoClique(base, "https://loja.exemplo.com.br/ofertas?cat=7&utm=a b", segredo);
    EXPECT_EQ(e, kBase + "/tag/link/?id=42&email=ana@exemplo.com.br&name=Ana%20L%C3%BAcia"
                         "&idparam=campanha%201"
                         "&ass=e29709e295f8ebb093f4e3b3eafca4eec12dea611c0f0ba7d0fadb0955eb7b7b"
                         "&link=https://loja.exemplo.com.br/ofertas%3Fcat=7&utm=a%20b");
}

} // namespace

TEST(LinksRastreamentoCampanha, mesmoReescritorAcompanhaOsLinksDeCadaMensagem) {
    // Numa campanha o reescritor guarda a última varredura; um link que muda de uma
    // mensagem para a outra (um campo personalizado dentro dele) tem de ser visto.
    LinksRastreamento::Reescritor r;
    const QString base = LinksRastreamento::baseClique("https://r.test", "1", {});
    // Takes only the first lowercase href of the rewritten message.
    const auto primeiro = [&](const QString& html) {
        static const QRegularExpression re(QStringLiteral("href=\"([^\"]*)\""));
        return re.match(r.addStatsLinks(html, base, {})).captured(1);
    };
    EXPECT_EQ(primeiro("<p>Ana</p><a href=\"http://l.com/?c=ana\">x</a>"),
              "https://r.test/tag/link/?id=1&link=http://l.com/%3Fc=ana");
    // Different text but the same href: the result matches the first call. The third call changes
    // the href, so the new link must appear instead of the stored one.
    EXPECT_EQ(primeiro("<p>Bia</p><a href=\"http://l.com/?c=ana\">x</a>"),
              "https://r.test/tag/link/?id=1&link=http://l.com/%3Fc=ana");
    EXPECT_EQ(primeiro("<p>Bia</p><a href=\"http://l.com/?c=bia\">x</a>"),
              "https://r.test/tag/link/?id=1&link=http://l.com/%3Fc=bia");
    // The rewritten output has no lowercase href="..." here, so the case-sensitive pattern
    // captures nothing and the comparison is with "".
    EXPECT_EQ(primeiro("<p>Bia</p><A HREF=\"http://l.com/?c=bia\">x</A>"), "");
}

// Os trechos "href=...>" que servem de chave às varreduras guardadas saem de uma busca
// feita à mão; precisam ser os mesmos da expressão que ela substituiu, em HTML qualquer
// (maiúsculas misturadas, "href=" sem ">" até o fim, letras fora do ASCII).
TEST(LinksRastreamentoTrechos, mesmosTrechosQueAExpressao) {
    // The reference: from each "href=" in any case up to and including the first '>', or to the
    // end of the text when no '>' follows.
    static const QRegularExpression trechos(QStringLiteral("href=[^>]*>?"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The pieces mix cases, split "href=" into "hre" + "f=", and add line breaks and non-ASCII
    // letters, so matches can start across piece boundaries.
    const QString pecas[] = {QStringLiteral("href="), QStringLiteral("HREF="),
                             QStringLiteral("hReF="), QStringLiteral("href"),
                             QStringLiteral(">"),     QStringLiteral("\""),
                             QStringLiteral("<a "),   QStringLiteral("ção"),
                             QStringLiteral("x"),     QStringLiteral("\r\n"),
                             QStringLiteral("hre"),   QStringLiteral("f="),
                             QStringLiteral("ẞ"),     QStringLiteral("http://a.b/?c=1")};
    // A fixed seed makes the 3000 inputs identical on every run, so a failure reproduces with the
    // HTML printed beside it.
    std::mt19937 gerador(20261217);
    for (int caso = 0; caso < 3000; ++caso) {
        QString html;
        // Between 0 and 39 pieces, so the empty HTML is covered as well.
        const int n = int(gerador() % 40);
        for (int i = 0; i < n; ++i)
            html += pecas[gerador() % std::size(pecas)];
        QString esperado;
        for (auto it = trechos.globalMatch(html); it.hasNext();) {
            esperado += it.next().capturedView();
            // Each match is followed by QChar(0), the same separator trechosHref puts between the
            // pieces it returns.
            esperado += QChar(0);
        }
        ASSERT_EQ(Reescritor::trechosHref(html), esperado) << html.toStdString();
    }
}
