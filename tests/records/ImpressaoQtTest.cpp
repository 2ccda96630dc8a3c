// As mensagens de falha dos testes mostram textos do Qt como texto (ImpressaoQt.h).

#include "PastaTeste.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Pins how values print. QString prints quoted, with inner quotes escaped and control characters
// as \r, \n, \t and \x01, and with accents and emoji kept as they are. A null QString prints as
// QString(), unlike an empty one. QByteArray prints as b"..." when it is plain UTF-8, and as a hex
// dump with its length when it isn't or when it starts with a BOM. QVariant prints its type name
// and value.
TEST(ImpressaoQtTeste, textosSaemLegiveis) {
    const struct {
        const char* descricao;
        std::string obtido;
        std::string esperado;
    } casos[] = {
        {"acentos e aspas", testing::PrintToString(QStringLiteral("Ação \"já\" ñ 😀")),
         "\"Ação \\\"já\\\" ñ 😀\""},
        {"quebras e controle", testing::PrintToString(QStringLiteral("a\r\nb\tc\x01")),
         "\"a\\r\\nb\\tc\\x01\""},
        {"nulo e vazio", testing::PrintToString(QString()) + testing::PrintToString(QString("")),
         "QString()\"\""},
        {"lista", testing::PrintToString(QStringList{"um", "dois três"}),
         "{\"um\", \"dois três\"}"},
        {"bytes UTF-8", testing::PrintToString(QByteArray("linha\r\n")), "b\"linha\\r\\n\""},
        {"bytes Windows-1252", testing::PrintToString(QByteArray("a\xE7\xE3o")),
         "bytes(4) <61 E7 E3 6F>"},
        {"bytes com BOM", testing::PrintToString(QByteArray("\xEF\xBB\xBFx")),
         "bytes(4) <EF BB BF 78>"},
        {"variante de número", testing::PrintToString(QVariant(qint64(42))),
         "QVariant(qlonglong \"42\")"},
        {"variante de texto", testing::PrintToString(QVariant(QStringLiteral("42"))),
         "QVariant(QString \"42\")"},
        {"variante inválida", testing::PrintToString(QVariant()), "QVariant()"},
    };
    // The description is streamed so that a failure names the case.
    for (const auto& caso : casos)
        EXPECT_EQ(caso.obtido, caso.esperado) << caso.descricao;
}

// O que se vê de verdade numa falha de EXPECT_EQ com QString: os dois textos.
TEST(ImpressaoQtTeste, falhaDeExpectEqMostraOsTextos) {
    // EXPECT_NONFATAL_FAILURE passes only if the inner EXPECT_EQ fails and its message contains
    // the given substring. This proves the readable form shows up in real failure output.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("configuração"), QStringLiteral("config")),
                            "\"configuração\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringList({"a@x.com"}), QStringList({"b@x.com"})),
                            "{\"b@x.com\"}");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("[value]2;"), QByteArray("[value]3;")),
                            "b\"[value]3;\"");
}

} // namespace
