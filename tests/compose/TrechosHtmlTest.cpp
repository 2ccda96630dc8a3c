#include "compose/TrechosHtml.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

using TrechosHtml::Trecho;

TEST(TrechosHtmlTest, cadaBlocoComecaPeloComentarioEmLinhasCrLf) {
    struct Caso {
        Trecho trecho;
        const char* comentario;
        const char* trechoDoConteudo;
    };
    // One row per block: the opening comment and a piece of content it must contain.
    // Descadastramento shares the base table's comment.
    const Caso casos[] = {
        {Trecho::TabelaBase, "<!-- Tabela base -->", "<TD bgColor=#f4f4f4>"},
        {Trecho::SuperTitulo, "<!-- Super título -->", "DESCONTO<br>DE 10%"},
        {Trecho::TituloCentralizado, "<!-- Titulo centralizado-->", "Título enorme e centralizado"},
        {Trecho::LinhaDivisoria, "<!-- linha divisória-->", "<td bgcolor=\"#CCCCCC\"></td>"},
        {Trecho::TextoGrande, "<!-- Texto grande-->", "font-size: 35px"},
        {Trecho::EspacoExtra, "<!-- espaço extra-->", "cellpadding=\"5\""},
        {Trecho::TextoMedio, "<!-- Texto médio-->", "font-size: 28px"},
        {Trecho::TextoNormal, "<!-- Texto normal-->", "font-size: 22px"},
        {Trecho::TextoNormal2Colunas, "<!-- Texto normal - 2 colunas -->",
         "<td bgcolor=\"#FFFFFD\" width=\"50%\">"},
        {Trecho::TextoPequeno, "<!-- Texto pequeno-->", "font-size: 18px"},
        {Trecho::TextoPequeno2Colunas, "<!-- Texto pequeno - 2 colunas -->", "font-size: 16px"},
        {Trecho::TextoMuitoPequeno, "<!-- Texto muito pequeno-->",
         "no computador, \r\nmas em celulares"},
        {Trecho::BotaoNoCentro, "<!-- Botão-->", "font-family: sans-serif; \r\nfont-size: 16px"},
        {Trecho::ImagemNoCentro, "<!-- Imagem centralizada -->",
         "<img src=\"https://www.exemplo.com.br/imagem.png\" style=\"MAX-WIDTH: 100%\">"},
        {Trecho::Descadastramento, "<!-- Tabela base -->", "Clique aqui para se descadastrar"},
    };
    ASSERT_EQ(TrechosHtml::todos().size(), std::size(casos));
    for (const Caso& c : casos) {
        // Every block gets the same address, so only the unsubscribe block's output depends on it.
        const QString h = TrechosHtml::html(c.trecho, QStringLiteral("https://s.exemplo/sair"));
        const QString nome = TrechosHtml::legenda(c.trecho);
        // Each block must start with its own HTML comment followed by CR LF.
        EXPECT_TRUE(h.startsWith(QString::fromUtf8(c.comentario) + QStringLiteral("\r\n")))
            << nome.toStdString();
        EXPECT_TRUE(h.contains(QString::fromUtf8(c.trechoDoConteudo))) << nome.toStdString();
        // Só CR LF como quebra de linha.
        EXPECT_EQ(h.count(QLatin1Char('\n')), h.count(QStringLiteral("\r\n")))
            << nome.toStdString();
    }
}

TEST(TrechosHtmlTest, descadastramentoLevaOEnderecoDoServicoComOCodigo) {
    // The code is trimmed and its inner space percent-encoded. action=4 and idlista=1 are fixed,
    // and [[email]] stays as a marker for personalization to fill.
    EXPECT_EQ(TrechosHtml::enderecoDescadastro(QStringLiteral("https://s.exemplo.com.br/sair"),
                                               QStringLiteral(" 12 34 ")),
              QStringLiteral("https://s.exemplo.com.br/sair?action=4&email=[[email]]&idlista=1&"
                             "coduser=12%2034"));
    // An empty service address or an empty code gives an empty result.
    EXPECT_EQ(TrechosHtml::enderecoDescadastro(QString(), QStringLiteral("1234")), QString());
    EXPECT_EQ(TrechosHtml::enderecoDescadastro(QStringLiteral("https://s/sair"), QString()),
              QString());
    const QString h = TrechosHtml::html(
        Trecho::Descadastramento,
        TrechosHtml::enderecoDescadastro(QStringLiteral("https://s/sair"), QStringLiteral("77")));
    // Inside the href attribute, each "&" of the query is expected as "&amp;".
    EXPECT_TRUE(h.contains(QStringLiteral(
        "<TD><a href=\"https://s/sair?action=4&amp;email=[[email]]&amp;idlista=1&amp;"
        "coduser=77\">Clique aqui para se descadastrar e não receber mais</a></TD>")))
        << h.toStdString();
    // A área de fora sem cor de fundo, ao contrário da tabela base.
    EXPECT_FALSE(h.contains(QStringLiteral("#f4f4f4")));
}

} // namespace
