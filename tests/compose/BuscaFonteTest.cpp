/*
 * Tests source-text search. localizar finds the first match of a needle that is trimmed and
 * compared without regard to case, accented capitals included. localizarProximo steps from a given
 * start to the next match forward or the previous one backward. Both return a Trecho whose inicio
 * and tamanho index into the searched text.
 */
#include "compose/BuscaFonte.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

using BuscaFonte::localizar;
using BuscaFonte::localizarProximo;

// The same word appears in three spellings, one per paragraph, so one walk can visit them all.
const QString gTexto = QStringLiteral("<p>ação</p>\n<p>Nova AÇÃO aqui</p>\n<p>Ação final</p>");

TEST(BuscaFonteTest, localizarIgnoraMaiusculasAcentuadas) {
    // Even with spaces and a newline around the needle, the match is the plain lowercase
    // occurrence, so the needle is trimmed before comparing.
    const BuscaFonte::Trecho t = localizar(gTexto, QStringLiteral("  AÇÃO \n"));
    ASSERT_TRUE(t.achou());
    EXPECT_EQ(gTexto.mid(t.inicio, t.tamanho), QStringLiteral("ação"));
    EXPECT_FALSE(localizar(gTexto, QStringLiteral("inexistente")).achou());
    // A needle of only whitespace finds nothing.
    EXPECT_FALSE(localizar(gTexto, QStringLiteral("   ")).achou());
}

TEST(BuscaFonteTest, proximoEAnteriorPassamPorTodasAsFormas) {
    const qsizetype primeira = gTexto.indexOf(QStringLiteral("ação"));
    // Starting exactly at a match skips that match. Feeding t.inicio back in chains the walk.
    BuscaFonte::Trecho t = localizarProximo(gTexto, primeira, QStringLiteral("ação"), true);
    ASSERT_TRUE(t.achou());
    EXPECT_EQ(gTexto.mid(t.inicio, t.tamanho), QStringLiteral("AÇÃO"));
    t = localizarProximo(gTexto, t.inicio, QStringLiteral("AÇÃO"), true);
    ASSERT_TRUE(t.achou());
    EXPECT_EQ(gTexto.mid(t.inicio, t.tamanho), QStringLiteral("Ação"));
    // no fim não há próxima: nada muda
    EXPECT_FALSE(localizarProximo(gTexto, t.inicio, QStringLiteral("Ação"), true).achou());

    t = localizarProximo(gTexto, t.inicio, QStringLiteral("Ação"), false);
    ASSERT_TRUE(t.achou());
    EXPECT_EQ(gTexto.mid(t.inicio, t.tamanho), QStringLiteral("AÇÃO"));
    t = localizarProximo(gTexto, t.inicio, QStringLiteral("AÇÃO"), false);
    ASSERT_TRUE(t.achou());
    EXPECT_EQ(t.inicio, primeira);
    EXPECT_FALSE(localizarProximo(gTexto, primeira, QStringLiteral("ação"), false).achou());
}

} // namespace
