/*
 * Tests TabelaHtml, which turns the text fields of a table dialog into HTML. montar writes the
 * table tag, then linhas rows of colunas "<td>&nbsp</td>" cells, every line ending in CR LF. On a
 * bad count it returns an empty string and fills the optional error text.
 */
#include "compose/TabelaHtml.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

TEST(TabelaHtmlTest, linhasDaTabela) {
    TabelaHtml t;
    t.linhas = QStringLiteral("2");
    t.colunas = QStringLiteral("3");
    t.largura = QStringLiteral("80");
    t.borda = QStringLiteral("1");
    t.espacamento = QStringLiteral("2");
    t.larguraBorda = QStringLiteral("4");
    const QString td = QStringLiteral("<td>&nbsp</td>\r\n");
    // One row of three cells; the table below expects two such rows.
    const QString linha = QStringLiteral("<tr>\r\n") + td + td + td + QStringLiteral("</tr>\r\n");
    // With percentual on, width gets "%". espacamento maps to cellspacing and larguraBorda to
    // cellpadding, with attributes separated by two spaces.
    EXPECT_EQ(t.montar(), QStringLiteral("<table width=\"80%\"  border=\"1\"  cellspacing=\"2\"  "
                                         "cellpadding=\"4\" >\r\n") +
                              linha + linha + QStringLiteral("</table>"));

    // Os padrões do diálogo; em pixels a largura vai sem "%".
    TabelaHtml p;
    p.percentual = false;
    p.largura = QStringLiteral(" 600 ");
    // The defaults give one row of one cell with border, cellspacing and cellpadding at "0", and
    // the width is trimmed.
    EXPECT_EQ(p.montar(), QStringLiteral("<table width=\"600\"  border=\"0\"  cellspacing=\"0\"  "
                                         "cellpadding=\"0\" >\r\n<tr>\r\n<td>&nbsp</td>\r\n"
                                         "</tr>\r\n</table>"));
    // Uma aspa digitada não fecha o atributo.
    p.borda = QStringLiteral("1\" onclick=\"x");
    // Typed quotes become &quot;, so the text stays inside the border value.
    EXPECT_TRUE(p.montar().contains(QStringLiteral("border=\"1&quot; onclick=&quot;x\"")));
}

TEST(TabelaHtmlTest, quantidadeQueNaoEhNumeroNaoMontaNada) {
    struct Caso {
        const char* linhas;
        const char* colunas;
        const char* erro;
    };
    // Empty, comma-decimal and trailing-letter counts fail as non-integers, and counts above 200
    // hit the limit. The message names which field failed.
    const Caso casos[] = {
        {"abc", "1", "qtd. linhas: \"abc\" não é um número inteiro válido."},
        {"", "1", "qtd. linhas: \"\" não é um número inteiro válido."},
        {"2", "1,5", "qtd. colunas: \"1,5\" não é um número inteiro válido."},
        {"2", "3x", "qtd. colunas: \"3x\" não é um número inteiro válido."},
        {"201", "1", "qtd. linhas: a tabela pode ter no máximo 200."},
        {"1", "100000", "qtd. colunas: a tabela pode ter no máximo 200."},
    };
    for (const Caso& c : casos) {
        TabelaHtml t;
        t.linhas = QString::fromUtf8(c.linhas);
        t.colunas = QString::fromUtf8(c.colunas);
        QString erro;
        EXPECT_EQ(t.montar(&erro), QString()) << c.linhas << " " << c.colunas;
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
    }
    // Zero linhas: a tabela vazia, como sempre foi.
    TabelaHtml z;
    z.linhas = QStringLiteral("0");
    // With zero rows, only the opening and closing table tags remain.
    EXPECT_TRUE(z.montar().endsWith(QStringLiteral(">\r\n</table>")));
}

} // namespace
