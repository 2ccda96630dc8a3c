/*
 * Tests page-colour handling. normalizar turns one colour text into uppercase six-digit hex, or
 * into an empty string when the form can't be rewritten. levantar scans HTML source for colours
 * only where a colour value belongs, groups the occurrences by normalized hex and records their
 * source positions. trocar rewrites every occurrence of one colour, in any of its forms, to a new
 * six-digit hex and reports how many it changed.
 */
#include "compose/CoresPagina.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of l.cores, so the comparison also checks first-appearance order.
QStringList hexes(const CoresPagina::Levantamento& l) {
    QStringList r;
    for (const CoresPagina::Cor& c : l.cores)
        r << c.hex;
    return r;
}

TEST(CoresPaginaTest, normalizaAsFormasEntendidas) {
    struct Caso {
        const char* texto;
        const char* hex;
    };
    // An empty expected value marks forms that are left alone: 4- and 8-digit hex, alpha,
    // out-of-range rgb, hsl, transparent, bad digits and plain words. Percentages scale to 255, so
    // 50% becomes 0x80.
    const Caso casos[] = {
        {"#ABCDEF", "#ABCDEF"},
        {"#abcdef", "#ABCDEF"},
        {"#abc", "#AABBCC"},
        {"rgb(255, 0, 16)", "#FF0010"},
        {"RGB(100%,0%,50%)", "#FF0080"},
        {"red", "#FF0000"},
        {"Navy", "#000080"},
        {"#abcd", ""},
        {"#abcdef80", ""},
        {"rgba(0,0,0,0.5)", ""},
        {"rgb(300,0,0)", ""},
        {"hsl(0,100%,50%)", ""},
        {"transparent", ""},
        {"#12G", ""},
        {"solid", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CoresPagina::normalizar(QString::fromUtf8(c.texto)), QString::fromUtf8(c.hex))
            << c.texto;
}

TEST(CoresPaginaTest, levantaSoCoresEmLugarDeCor) {
    // Besides real colours in CSS rules, in quoted and unquoted attributes and in inline styles,
    // the source holds decoys that must not be picked up: a hash inside a URL and an href, a
    // commented-out tag, colours in body text, and an escaped font-family.
    const QString fonte = QStringLiteral(
        "<html><head><style>\n.btn:hover { color: #fff; border: 2px solid #1F84BA }\n"
        "a { background: url(fundo.png#333) no-repeat #FAFAFA; }</style></head>\n"
        "<body bgcolor=\"#F0F0F0\" text=#333 link='blue' background=\"img#abc.png\">\n"
        "<!-- <td bgcolor=\"#123456\"> comentário -->\n"
        "<p>Use a cor red ou #999999 na sua loja: color: #888888</p>\n"
        "<a href=\"pagina.html#aaaaaa\" style=\"color:#333;\">x</a>\n"
        "<td bgcolor=#1f84ba style=\"background-color: rgb(31, 132, 186); "
        "border-color: rgba(0,0,0,0.5)\"><font color=red>y</font></td>\n"
        "<span style=\"font-family: &quot;Arial&quot;; color: WHITE\">z</span>"
        "<table bgcolor=\"#abcd\"></table>"
        "</body></html>");
    const CoresPagina::Levantamento l = CoresPagina::levantar(fonte);
    // The order is that of first appearance: the hover rule's #fff makes white index 0. The text
    // mention of red is ignored, while font color=red gives the last entry.
    EXPECT_EQ(hexes(l), (QStringList{"#FFFFFF", "#1F84BA", "#FAFAFA", "#F0F0F0", "#333333",
                                     "#0000FF", "#FF0000"}));
    // #1F84BA aparece três vezes, em três formas
    EXPECT_EQ(l.cores[1].formas(), (QStringList{"#1F84BA", "#1f84ba", "rgb(31, 132, 186)"}));
    // formas lists distinct spellings as written. So #333, which occurs in both text= and style
    // color:, still yields a single form.
    EXPECT_EQ(l.cores[0].formas(), (QStringList{"#fff", "WHITE"}));
    EXPECT_EQ(l.cores[4].formas(), (QStringList{"#333"}));
    // O que é cor mas não dá para trocar aparece à parte.
    EXPECT_EQ(l.ficam, (QStringList{"rgba(0,0,0,0.5)", "#abcd"}));
    // As posições apontam para o texto no código-fonte.
    for (const CoresPagina::Cor& c : l.cores)
        for (const CoresPagina::Ocorrencia& o : c.ocorrencias)
            EXPECT_EQ(fonte.mid(o.inicio, o.tamanho), o.texto);
}

TEST(CoresPaginaTest, trocaACorEmTodasAsFormasEMaisNada) {
    // Four occurrences sit in colour places. The body text, the href fragment, #123456 and #abc
    // must stay.
    const QString fonte = QStringLiteral(
        "<body bgcolor=\"#ABCDEF\"><td bgcolor=\"#abcdef\" style=\"color:#ABCDEF;border:1px solid "
        "#AbCdEf\">#abcdef no texto</td><a href=\"x.html#abcdef\">l</a>"
        "<td style=\"background:#123456\"><font color=\"#abc\">o</font></td></body>");
    int trocas = 0;
    const QString r =
        CoresPagina::trocar(fonte, QStringLiteral("#abcdef"), QStringLiteral("#FF0000"), &trocas);
    EXPECT_EQ(trocas, 4);
    EXPECT_EQ(r, QStringLiteral("<body bgcolor=\"#FF0000\"><td bgcolor=\"#FF0000\" "
                                "style=\"color:#FF0000;border:1px solid #FF0000\">#abcdef no "
                                "texto</td><a href=\"x.html#abcdef\">l</a><td "
                                "style=\"background:#123456\"><font color=\"#abc\">o</font>"
                                "</td></body>"));
    // Três dígitos, rgb() e nome: a mesma cor em qualquer forma, escrita em seis dígitos.
    const QString curtas =
        QStringLiteral("<p style=\"color:#fff\">a</p><p style=\"color: rgb(255,255,255)\">b</p>"
                       "<font color=white>c</font><p style=\"color:#FFFFFF\">d</p>");
    // White given by name matches #fff, rgb(), the name and six-digit hex alike. The new value
    // comes out as uppercase hex even though it was passed in lowercase.
    EXPECT_EQ(
        CoresPagina::trocar(curtas, QStringLiteral("white"), QStringLiteral("#000d3c"), &trocas),
        QStringLiteral("<p style=\"color:#000D3C\">a</p><p style=\"color: #000D3C\">b</p>"
                       "<font color=#000D3C>c</font><p style=\"color:#000D3C\">d</p>"));
    EXPECT_EQ(trocas, 4);
    // Uma cor que não está na página, ou antiga que não é cor: nada muda.
    EXPECT_EQ(
        CoresPagina::trocar(curtas, QStringLiteral("#123456"), QStringLiteral("red"), &trocas),
        curtas);
    // The count is set to 0 rather than kept at the 4 left by the previous call.
    EXPECT_EQ(trocas, 0);
    // An old value that normalizar rejects changes nothing.
    EXPECT_EQ(CoresPagina::trocar(curtas, QStringLiteral("rgba(0,0,0,0.5)"), QStringLiteral("red"),
                                  &trocas),
              curtas);
    EXPECT_EQ(trocas, 0);
    // A new value that is not a colour also leaves the page unchanged.
    EXPECT_EQ(
        CoresPagina::trocar(curtas, QStringLiteral("white"), QStringLiteral("vermelho"), &trocas),
        curtas);
    EXPECT_EQ(trocas, 0);
}

} // namespace
