/*
 * Checks that ColacaoLista's precomputed byte keys put strings in the same order as its collator
 * comparison, and that strings outside the repertoire the keys cover get no key. The first test
 * takes a fixed set of accented, punctuated and numeric texts plus 150 random ASCII strings,
 * converts each to UTF-8 with acrescentarUtf8, builds its key, then compares every pair both with
 * the collator and with compararChaves and requires only the signs to match. The second test
 * expects chave to refuse every text it is given.
 */
#include "lists/ColacaoLista.h"

#include "lists/GradeTexto.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

// A chave própria tem de ordenar exatamente como o QCollator: é isso que deixa a
// ordenação usar chaves calculadas uma vez sem mudar o resultado.
TEST(ColacaoLista, ChaveOrdenaComoOColador) {
    ColacaoLista c;
    // The fast-key path must be on, or the key comparisons below would test nothing; the test
    // stops here if it is off.
    ASSERT_TRUE(c.chaveRapida());
    QStringList textos = {"",          "a",         "A",       "á",        "Á",         "ab",
                          "aB",        "áb",        "ãa",      "ab c",     "ab-c",      "ab_c",
                          "ab.c",      "ab@c",      "ab%c",    "ab\nc",    "ab\tc",     "abc",
                          "abç",       "abd",       "joão",    "João",     "joao",      "joaquim",
                          "Conceição", "conceicao", "coração", "corações", "10",        "9",
                          "009",       "#nome",     "*",       "%",        "x%y",       "Ôtto",
                          "otto",      "ótimo",     "über",    "uber",     "ñ",         "n",
                          "Ç",         "c",         "ÿ",       "a\u0001b", "São Paulo", "sao paulo",
                          "são-paulo", "são_paulo"};
    // mais uma porção de textos ASCII aleatórios, pontuação incluída
    QRandomGenerator r(11);
    // Mixes letters of both cases, digits, quotes, brackets, separators, newline and tab, so
    // punctuation ordering is exercised.
    const QString alfabeto = QStringLiteral("aAbBzZ09._-+@%# ,;:!?'\"()[]{}*/\\&`^<=>|~$\n\t");
    for (int i = 0; i < 150; ++i) {
        QString s;
        // bounded(5) yields 0 to 4, so each random string has 1 to 5 characters.
        for (int k = 0, n = 1 + int(r.bounded(5)); k < n; ++k)
            s += alfabeto.at(r.bounded(int(alfabeto.size())));
        textos << s;
    }
    std::vector<std::string> chaves;
    for (const QString& t : textos) {
        std::string utf8, k;
        acrescentarUtf8(t, utf8);
        // Every text in this set must get a key; a refusal fails the whole test.
        ASSERT_TRUE(c.chave(utf8, k)) << t.toStdString();
        chaves.push_back(k);
    }
    for (qsizetype i = 0; i < textos.size(); ++i)
        for (qsizetype j = 0; j < textos.size(); ++j) {
            if (textos.at(i).isEmpty() || textos.at(j).isEmpty())
                continue; // o QCollator trata o texto vazio à parte; a lista nunca compara vazio
            const int esperado = c.comparar(textos.at(i), textos.at(j));
            const int obtido =
                ColacaoLista::compararChaves(chaves[std::size_t(i)], chaves[std::size_t(j)]);
            // Only the sign is compared, since the two results can differ in size: a key result of
            // 7 against a collator result of 1 both reduce to 1. Each pair is checked in both
            // orders.
            ASSERT_EQ((obtido > 0) - (obtido < 0), (esperado > 0) - (esperado < 0))
                << textos.at(i).toStdString() << " x " << textos.at(j).toStdString();
        }
}

TEST(ColacaoLista, ForaDoRepertorioFicaComOColador) {
    ColacaoLista c;
    for (const char* t : {"straße", "øre", "e\u0301", "😀", "日本"}) {
        std::string utf8, k;
        acrescentarUtf8(QString::fromUtf8(t), utf8);
        EXPECT_FALSE(c.chave(utf8, k)) << t;
    }
}
