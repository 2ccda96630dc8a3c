/*
 * Tests TagCorpo. extrair returns the first "<body" opening tag, in any case, up to its first ">",
 * or to the end of the text when no ">" follows. trocar replaces only the first case-insensitive
 * occurrence of a given tag.
 */
#include "compose/TagCorpo.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

struct CasoTag {
    const char* fonte;
    const char* tag;
};

// The third case shows that "body" inside a style rule is not taken, because the search needs
// "<body".
TEST(TagCorpoTest, marcaDoCorpoAteOPrimeiroFechamento) {
    const CasoTag casos[] = {
        {"<html><body><p>x</p></body></html>", "<body>"},
        {"<HTML><BODY bgColor=#ffffff link=blue><P>x</P>", "<BODY bgColor=#ffffff link=blue>"},
        {"<html><head><style>body{margin:0}</style></head>\r\n<Body\r\n style=\"a\">x",
         "<Body\r\n style=\"a\">"},
        {"<p>sem corpo escrito</p>", ""},
        {"<html><body style=\"cortado", "<body style=\"cortado"},
    };
    for (const CasoTag& c : casos)
        EXPECT_EQ(TagCorpo::extrair(QString::fromUtf8(c.fonte)), QString::fromUtf8(c.tag))
            << c.fonte;
}

TEST(TagCorpoTest, trocaSoAPrimeiraOcorrenciaIgnorandoMaiusculas) {
    const QString fonte =
        QStringLiteral("<html><BODY BGCOLOR=\"#fff\"><p>&lt;body bgcolor=\"#fff\"&gt;</p>"
                       "<!-- <body bgcolor=\"#fff\"> --></body></html>");
    // The uppercase tag matches and is replaced. The later copy inside the HTML comment matches
    // exactly, yet stays because only the first occurrence changes.
    EXPECT_EQ(TagCorpo::trocar(fonte, QStringLiteral("<body bgcolor=\"#fff\">"),
                               QStringLiteral("<body bgcolor=\"#000\">")),
              QStringLiteral("<html><body bgcolor=\"#000\"><p>&lt;body bgcolor=\"#fff\"&gt;</p>"
                             "<!-- <body bgcolor=\"#fff\"> --></body></html>"));
    // Marca antiga ausente ou vazia: nada muda.
    EXPECT_EQ(TagCorpo::trocar(fonte, QStringLiteral("<body x>"), QStringLiteral("<body y>")),
              fonte);
    // An empty old tag returns the text unchanged.
    EXPECT_EQ(TagCorpo::trocar(fonte, QString(), QStringLiteral("<body y>")), fonte);
}

} // namespace
