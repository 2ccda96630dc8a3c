/*
 * Tests GradeTexto, a grid of texts read and written by row and column, with row 0 used for
 * headers and rows from 1 on for data. Every string must come back as it was stored, whatever its
 * length or encoding. Reads outside the grid give an empty string, and writes outside it are
 * dropped. Replacing cells and removing rows must never corrupt the texts left behind, and unused
 * storage is tracked and compacted. Column and row operations must carry each text along with its
 * cell.
 */
#include "lists/GradeTexto.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Starts at row 1 so the header row is left out, and returns the column's data cells in row order.
QStringList coluna(const GradeTexto& g, int c) {
    QStringList v;
    for (int l = 1; l < g.linhas(); ++l)
        v << g.celula(l, c);
    return v;
}

} // namespace

TEST(GradeTexto, GuardaEDevolveQualquerTexto) {
    // Thirteen values cover empty, one-digit, exactly 4 and 5 bytes, multibyte UTF-8, a separator
    // with a newline, an emoji, surrounding whitespace and a 300-character string.
    const QStringList valores = {
        "",
        "1",
        "0",
        "6",
        "abcd",
        "abcde", // até 4 bytes ficam na célula
        "ção",
        "José",
        "Conceição da Silva",
        "a;b\nc",
        "😀 emoji",
        "\t espaços \t",
        QString(300, QChar(u'x')),
    };
    GradeTexto g;
    g.redimensionar(int(valores.size()) + 1, 3);
    for (int i = 0; i < valores.size(); ++i)
        for (int c = 0; c < 3; ++c)
            g.setCelula(i + 1, c, valores.at((i + c) % valores.size()));
    for (int i = 0; i < valores.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const QString esperado = valores.at((i + c) % valores.size());
            EXPECT_EQ(g.celula(i + 1, c), esperado) << i << "," << c;
            // bytes() must hand back exactly the UTF-8 encoding of the stored text as a
            // std::string.
            EXPECT_EQ(g.bytes(i + 1, c), esperado.toUtf8().toStdString());
        }
    // fora da tabela
    EXPECT_EQ(g.celula(-1, 0), "");
    // Column 3 is one past the last of the three columns, and row linhas() is one past the last
    // row.
    EXPECT_EQ(g.celula(1, 3), "");
    EXPECT_EQ(g.celula(g.linhas(), 0), "");
    g.setCelula(g.linhas(), 0, u"perdido");
    // The write just above was out of range, so the row count must not have grown.
    EXPECT_EQ(g.linhas(), int(valores.size()) + 1);
    // brancos
    EXPECT_TRUE(g.embranco(1, 0));
    EXPECT_FALSE(g.embranco(2, 0));
}

// Odd rows get a shorter e-mail, which is rewritten in place; even rows get a longer name, which
// moves to the end of the storage and leaves garbage behind, so bytesLixo must be above zero
// before the removal.
TEST(GradeTexto, SubstituirERemoverNaoPerdemOsOutrosTextos) {
    GradeTexto g;
    const int n = 5000;
    const QString recheio(200, QChar(u'y'));
    auto email = [](int l) {
        return l % 2 ? QStringLiteral("e%1@x").arg(l)
                     : QStringLiteral("endereco-%1@exemplo.com.br").arg(l);
    };
    auto nome = [&](int l) {
        return l % 2 ? QStringLiteral("Nome número %1 ").arg(l) + recheio
                     : QStringLiteral("Nome mais comprido que o anterior, linha %1 ").arg(l) +
                           recheio + recheio;
    };
    g.redimensionar(n + 1, 2);
    for (int l = 1; l <= n; ++l) {
        g.setCelula(l, 0, QStringLiteral("endereco-%1@exemplo.com.br").arg(l));
        g.setCelula(l, 1, QStringLiteral("Nome número %1 ").arg(l) + recheio);
    }
    // menores cabem no lugar; maiores vão para o fim da área
    for (int l = 1; l <= n; l += 2)
        g.setCelula(l, 0, email(l));
    for (int l = 2; l <= n; l += 2)
        g.setCelula(l, 1, nome(l));
    EXPECT_GT(g.bytesLixo(), 0u);
    // metade do começo: mais da metade da área vira lixo e ela é recompactada sozinha
    g.removerLinhas(1, n / 2);
    // Removing the first 2500 rows turns most of the storage into garbage, and the grid is
    // expected to compact itself down to zero garbage.
    EXPECT_EQ(g.bytesLixo(), 0u);
    ASSERT_EQ(g.linhas(), n / 2 + 1);
    for (int l = 1; l < g.linhas(); ++l) {
        // Old row o is now row l; for example l=1 reads old row 2501, which is odd, so it has the
        // short e-mail and the original short name.
        const int o = l + n / 2;
        ASSERT_EQ(g.celula(l, 0), email(o)) << l;
        ASSERT_EQ(g.celula(l, 1), nome(o)) << l;
    }
}

TEST(GradeTexto, ColunasELinhasMudamDeLugarComOsTextos) {
    GradeTexto g;
    g.redimensionar(4, 3);
    for (int c = 0; c < 3; ++c) {
        g.setCelula(0, c, QStringLiteral("#c%1").arg(c));
        for (int l = 1; l < 4; ++l)
            g.setCelula(l, c, QStringLiteral("valor %1-%2").arg(l).arg(c));
    }
    // Column 0 goes to position 2 and the others shift left, giving [c1, c2, c0]; inserting at 1
    // and then removing 0 leaves [#nova, c2, c0].
    g.moverColuna(0, 2);
    EXPECT_EQ(g.celula(0, 2), "#c0");
    EXPECT_EQ(coluna(g, 2), (QStringList{"valor 1-0", "valor 2-0", "valor 3-0"}));
    EXPECT_EQ(coluna(g, 0), (QStringList{"valor 1-1", "valor 2-1", "valor 3-1"}));
    g.inserirColuna(1, "#nova");
    EXPECT_EQ(g.colunas(), 4);
    EXPECT_EQ(coluna(g, 1), (QStringList{"", "", ""}));
    g.removerColuna(0);
    EXPECT_EQ(g.celula(0, 0), "#nova");
    // Entry k gives the zero-based data row that ends up at position k, so old row 3 comes first;
    // the header row stays where it is.
    g.permutar({2, 0, 1});
    EXPECT_EQ(coluna(g, 2), (QStringList{"valor 3-0", "valor 1-0", "valor 2-0"}));
    EXPECT_EQ(coluna(g, 1), (QStringList{"valor 3-2", "valor 1-2", "valor 2-2"}));
    g.limparLinha(2);
    EXPECT_EQ(coluna(g, 1), (QStringList{"valor 3-2", "", "valor 2-2"}));
    // Shrinking keeps only the cells of rows 0–1 and columns 0–1, each still holding its text.
    g.redimensionar(2, 2);
    EXPECT_EQ(g.celula(1, 1), "valor 3-2");
    EXPECT_EQ(g.celula(0, 1), "#c2");
}
