/*
 * Tests PropriedadesPagina, which reads the attributes of an HTML body tag into eight string
 * fields and writes them back. lerTagCorpo is checked against a table covering letter case, quote
 * styles, unquoted values, line breaks, tabs and entities. montarTagCorpo is checked for a fixed
 * attribute order, trimming, quote escaping and the keeping of attributes the struct has no field
 * for. A final round trip reads the written tag back.
 */
#include "compose/PropriedadesPagina.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

// Pairs a tag with the eight field values expected from it, in the same order as campos() below.
struct Caso {
    const char* tag;
    // fundo, texto, links, visitados, ativos, arquivo, esquerda, topo
    const char* campos[8];
};

// Flattens the fields into a list so a whole case is compared in one assertion and shown together
// on failure.
QStringList campos(const PropriedadesPagina& p) {
    return {p.fundo, p.texto, p.links, p.visitados, p.ativos, p.arquivo, p.esquerda, p.topo};
}

TEST(PropriedadesPaginaTest, leCadaAtributoComOuSemEleEmQualquerCaixa) {
    const Caso casos[] = {
        {"<body bgcolor=\"#F0F0F0\">", {"#F0F0F0", "", "", "", "", "", "", ""}},
        {"<body>", {"", "", "", "", "", "", "", ""}},
        {"<BODY>", {"", "", "", "", "", "", "", ""}},
        // visitados e ativos não se confundem com links, em qualquer ordem
        {"<body vlink=\"#800080\">", {"", "", "", "#800080", "", "", "", ""}},
        {"<BODY ALINK=#FF0000 VLINK=#00FF00 LINK=#0000FF>",
         {"", "", "#0000FF", "#00FF00", "#FF0000", "", "", ""}},
        {"<Body Text='navy' bgColor=white>", {"white", "navy", "", "", "", "", "", ""}},
        // imagem de fundo e margens: o valor simples, sem "#"
        {"<body background=\"file:///home/ana/fundo.png\" leftmargin=\"10\" TOPMARGIN=0>",
         {"", "", "", "", "", "file:///home/ana/fundo.png", "10", "0"}},
        {"<body\r\n  bgcolor = \"#abc\"\tlink=\"#123456\" >",
         {"#abc", "", "#123456", "", "", "", "", ""}},
        {"<body style=\"margin:0\" class=x>", {"", "", "", "", "", "", "", ""}},
        {"<body background=\"a&amp;b.png\">", {"", "", "", "", "", "a&b.png", "", ""}},
        {"", {"", "", "", "", "", "", "", ""}},
    };
    for (const Caso& c : casos) {
        QStringList esperado;
        for (const char* v : c.campos)
            esperado << QString::fromUtf8(v);
        // The tag is printed on failure, since all cases share one loop.
        EXPECT_EQ(campos(PropriedadesPagina::lerTagCorpo(QString::fromUtf8(c.tag))), esperado)
            << c.tag;
    }
}

// The fields are set out of order, yet the expected output always runs bgcolor, text, link, vlink,
// alink, background, leftmargin, topmargin.
TEST(PropriedadesPaginaTest, escreveNaOrdemFixaEGuardaOsOutrosAtributos) {
    PropriedadesPagina p;
    // Even with nothing set, the tag keeps the space before ">".
    EXPECT_EQ(p.montarTagCorpo(), QStringLiteral("<body >"));
    p.fundo = QStringLiteral("#F0F0F0");
    EXPECT_EQ(p.montarTagCorpo(), QStringLiteral("<body bgcolor=\"#F0F0F0\" >"));
    p.topo = QStringLiteral("5");
    p.links = QStringLiteral("#0000FF");
    p.arquivo = QStringLiteral("/tmp/a \"b\".png");
    p.texto = QStringLiteral("#333333");
    p.visitados = QStringLiteral("#800080");
    p.ativos = QStringLiteral("red");
    // The padded value is trimmed on write, and the quotes in arquivo become &quot;.
    p.esquerda = QStringLiteral(" 10 ");
    EXPECT_EQ(
        p.montarTagCorpo(),
        QStringLiteral("<body bgcolor=\"#F0F0F0\" text=\"#333333\" link=\"#0000FF\" "
                       "vlink=\"#800080\" alink=\"red\" background=\"/tmp/a &quot;b&quot;.png\" "
                       "leftmargin=\"10\" topmargin=\"5\" >"));

    // Ler e escrever de volta: o que o diálogo não mostra continua na marca.
    const PropriedadesPagina lida = PropriedadesPagina::lerTagCorpo(
        QStringLiteral("<BODY style=\"margin: 0; font-family: &quot;Arial&quot;\" BGCOLOR=\"#eee\" "
                       "data-x hidden=''>"));
    // Unknown attributes follow the known ones in their original order. The bare data-x stays
    // bare, hidden='' becomes hidden="", and the tag name is written in lowercase.
    EXPECT_EQ(lida.montarTagCorpo(),
              QStringLiteral("<body bgcolor=\"#eee\" style=\"margin: 0; font-family: "
                             "&quot;Arial&quot;\" data-x hidden=\"\" >"));
    // E a marca escrita é lida igual.
    EXPECT_EQ(campos(PropriedadesPagina::lerTagCorpo(p.montarTagCorpo())),
              campos(p).replaceInStrings(QStringLiteral(" 10 "), QStringLiteral("10")));
}

} // namespace
