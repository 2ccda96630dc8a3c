/*
 * Tests the block-based message builder. ModelosBlocos gives the HTML template for each palette
 * id. PaletaBlocos maps bracketed colour markers to values, and CoresBlocos derives a box's look
 * from colour text. LayoutBlocos keeps an ordered list of placed blocks with ids, a selection and
 * moves, and renders them as one page with showPage. The helpers ancoras and ordem read the block
 * order back from the rendered page and from the list, so every change is checked in both places.
 * Colours reach a block when it is placed or explicitly repainted, not when the palette changes.
 */
#include "compose/blocos/LayoutBlocos.h"

#include "ImpressaoQt.h"
#include "compose/blocos/CoresBlocos.h"
#include "compose/blocos/ModelosBlocos.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Os números dos blocos na ordem em que as âncoras aparecem na página.
QList<int> ancoras(const QString& pagina) {
    QList<int> r;
    // Matches the anchor exactly as the page writes it, with a space before '='. Any other spacing
    // would yield an empty list.
    static const QRegularExpression re(QStringLiteral("<a name =\"(\\d+)\"></a>"));
    for (auto it = re.globalMatch(pagina); it.hasNext();)
        r << it.next().captured(1).toInt();
    return r;
}

// Os idPK dos blocos na ordem da lista.
QList<int> ordem(const LayoutBlocos& l) {
    QList<int> r;
    for (const CLBlocos& b : l.gListaBlocos())
        r << b.idPK;
    return r;
}

TEST(ModelosBlocosTest, cadaBlocoDaPaletaEUmaTabelaInteiraSemMarcasDesconhecidas) {
    // Palette order, not numeric order: 310 sits between 302 and 304, and 303 comes after 305.
    const QList<int> esperados = {101, 201, 202, 301, 302, 310, 304, 305, 303,
                                  306, 307, 308, 309, 401, 402, 403, 501, 502};
    EXPECT_EQ(ModelosBlocos::todos(), esperados);
    // The 18 ids are spread over five groups.
    EXPECT_EQ(ModelosBlocos::grupos().size(), 5);
    const PaletaBlocos cores;
    // Any bracketed word of letters or digits left after replaceColorBlock counts as an unknown
    // marker.
    static const QRegularExpression marca(QStringLiteral("\\[[a-z0-9]+\\]"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (int id : esperados) {
        const QString m = ModelosBlocos::getBlocoHTML(id);
        SCOPED_TRACE(id);
        EXPECT_TRUE(m.startsWith(QStringLiteral("<table width=\"100%\" border=\"0\" "
                                                "cellspacing=\"0\"")));
        EXPECT_TRUE(m.endsWith(QStringLiteral("</table>")));
        EXPECT_EQ(m.count(QStringLiteral("<table")), m.count(QStringLiteral("</table>")));
        EXPECT_EQ(m.count(QStringLiteral("<tr")), m.count(QStringLiteral("</tr>")));
        EXPECT_EQ(m.count(QStringLiteral("<td")), m.count(QStringLiteral("</td>")));
        // Toda marca do modelo é uma cor da paleta: depois da troca não sobra nenhuma.
        EXPECT_FALSE(marca.match(cores.replaceColorBlock(m)).hasMatch());
        // Texto só em entidades: a página vale em qualquer codificação.
        for (QChar c : m)
            ASSERT_LT(c.unicode(), 128) << "caractere fora do ASCII";
    }
    // Unknown ids, 0 included, give an empty string.
    EXPECT_EQ(ModelosBlocos::getBlocoHTML(999), QString());
    EXPECT_EQ(ModelosBlocos::getBlocoHTML(0), QString());
}

TEST(CoresBlocosTest, aparenciaDaCaixaPeloTexto) {
    struct Caso {
        const char* texto;
        quint32 fundo;
        bool textoBranco;
    };
    const Caso casos[] = {
        {"#808080", 0x808080, true}, // soma 384: ainda texto branco
        {"#818181", 0x818181, false}, {"#000000", 0x000000, true},
        {"#FFFFFF", 0xFFFFFF, false}, {"abcdef", 0xABCDEF, false}, // sem "#" também vale
        {"#1260bd", 0x1260BD, true},                               // minúsculas
        {"#FFF", 0x000000, true},                                  // não são seis: preto
        {"", 0x000000, true},                                      // vazio: preto
        {"#1234567", 0x000000, true},                              // sete: preto
        {"#GGGGGG", 0xFFFFFF, false}, // seis que não são cor: branco, texto preto
        {"red   ", 0xFFFFFF, false},
    };
    for (const Caso& c : casos) {
        const auto a = CoresBlocos::aparencia(QString::fromUtf8(c.texto));
        EXPECT_EQ(a.fundo, c.fundo) << c.texto;
        EXPECT_EQ(a.textoBranco, c.textoBranco) << c.texto;
    }
    // Each channel is padded to two uppercase digits. CheckHexForHash drops a '#' only at the
    // start.
    EXPECT_EQ(CoresBlocos::TColorToHex(0x0a0b0c), QStringLiteral("#0A0B0C"));
    EXPECT_EQ(CoresBlocos::ConvertHtmlHexToTColor(QStringLiteral("#1F84BA")), 0x1F84BAu);
    EXPECT_EQ(CoresBlocos::CheckHexForHash(QStringLiteral("#abc")), QStringLiteral("abc"));
    EXPECT_EQ(CoresBlocos::CheckHexForHash(QStringLiteral("abc#")), QStringLiteral("abc#"));
}

TEST(CoresBlocosTest, trocaDeMarcasSemDiferenciarMaiusculasEComOTextoComoDigitado) {
    PaletaBlocos p;
    p.definir(QStringLiteral("[botao1]"), QStringLiteral("#FF0000"));
    p.definir(QStringLiteral("[FUNDOMSG]"), QStringLiteral("#00FF00"));
    p.definir(QStringLiteral("[link2]"), QStringLiteral("azul?")); // inválido: vai como está
    // Markers match without case. Unset markers take defaults, so [fundo1] becomes #FFFFFF. A
    // marker the palette doesn't know, [outra], stays in the text, and an invalid value is
    // inserted verbatim.
    EXPECT_EQ(p.replaceColorBlock(QStringLiteral("a[BOTAO1]b[botao1]c[Fundomsg]d[link2]e[fundo1]"
                                                 "[outra]")),
              QStringLiteral("a#FF0000b#FF0000c#00FF00dazul?e#FFFFFF[outra]"));
    EXPECT_EQ(p.valor(QStringLiteral("[texto4]")), QStringLiteral("#1260BD"));
}

TEST(CoresBlocosTest, soAsCoresQueOBlocoUsaFicamAVista) {
    struct Caso {
        int bloco;
        QStringList marcas;
    };
    // The result is compared as an ordered list, so filterColors' order matters. 310 uses no
    // marker at all.
    const Caso casos[] = {
        {302, {QStringLiteral("[fundo1]")}},
        {310, {}},
        {201,
         {QStringLiteral("[fundo1]"), QStringLiteral("[titulo1]"), QStringLiteral("[texto1]"),
          QStringLiteral("[botao1]"), QStringLiteral("[link2]")}},
        {402,
         {QStringLiteral("[fundo1]"), QStringLiteral("[fundo3]"), QStringLiteral("[texto2]"),
          QStringLiteral("[borda1]")}},
        {502,
         {QStringLiteral("[fundo1]"), QStringLiteral("[texto1]"), QStringLiteral("[texto2]"),
          QStringLiteral("[texto4]")}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PaletaBlocos::filterColors(ModelosBlocos::getBlocoHTML(c.bloco)), c.marcas)
            << c.bloco;
}

TEST(LayoutBlocosTest, cincoBlocosMovidosEExcluidoNaOrdemDaPagina) {
    LayoutBlocos l;
    QSignalSpy mudou(&l, &LayoutBlocos::alterada);
    QList<int> ids;
    // Ids are handed out from 1 in order of placement.
    for (int b : {101, 201, 301, 302, 501})
        ids << l.blocoAdicionar(b);
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));
    // Each successful add emits alterada once.
    EXPECT_EQ(mudou.size(), 5);
    EXPECT_EQ(ancoras(l.showPage()), ids);

    struct Passo {
        const char* acao;
        int idPK;
        bool muda;
        QList<int> depois;
    };
    const Passo passos[] = {
        {"acima", 3, true, {1, 3, 2, 4, 5}},
        {"acima", 3, true, {3, 1, 2, 4, 5}},
        {"acima", 3, false, {3, 1, 2, 4, 5}},  // já no alto
        {"abaixo", 5, false, {3, 1, 2, 4, 5}}, // já embaixo
        {"abaixo", 1, true, {3, 2, 1, 4, 5}},
        {"arrastar0", 4, true, {4, 3, 2, 1, 5}},
        {"excluir", 2, true, {4, 3, 1, 5}},
        {"acima", 99, false, {4, 3, 1, 5}}, // bloco que não existe
    };
    // Each step runs one operation, then checks its return flag, the list order and the anchor
    // order in the page. Moves at either end, and moves of an unknown id, return false and change
    // nothing. mover(id, 0) drags a block to the top.
    for (const Passo& p : passos) {
        const QString a = QString::fromUtf8(p.acao);
        bool mudouAgora = false;
        if (a == QLatin1String("acima"))
            mudouAgora = l.moverAcima(p.idPK);
        else if (a == QLatin1String("abaixo"))
            mudouAgora = l.moverAbaixo(p.idPK);
        else if (a == QLatin1String("arrastar0"))
            mudouAgora = l.mover(p.idPK, 0);
        else {
            // excluir acts on the selection, so the block is selected first. Deleting it clears
            // the selection back to 0.
            EXPECT_TRUE(l.selecionar(p.idPK));
            mudouAgora = l.excluir();
            EXPECT_EQ(l.selecionado(), 0);
        }
        EXPECT_EQ(mudouAgora, p.muda) << p.acao << " " << p.idPK;
        EXPECT_EQ(ordem(l), p.depois) << p.acao << " " << p.idPK;
        EXPECT_EQ(ancoras(l.showPage()), p.depois) << p.acao << " " << p.idPK;
    }
    // After moves and a deletion, each block's ordem is renumbered to its index, 0 to n-1.
    for (int i = 0; i < l.gListaBlocos().size(); ++i)
        EXPECT_EQ(l.gListaBlocos()[i].ordem, i);
    // O HTML de cada bloco vem logo depois da sua âncora.
    const QString pagina = l.showPage();
    EXPECT_LT(pagina.indexOf(QStringLiteral("<a name =\"1\"></a>")),
              pagina.indexOf(QStringLiteral("Fone: (XX)11111-11111 ")));
    EXPECT_LT(pagina.indexOf(QStringLiteral("<hr>")),
              pagina.indexOf(QStringLiteral("<a name =\"1\"")));
    // Sem seleção, excluir não tira nada.
    EXPECT_FALSE(l.excluir());
    EXPECT_EQ(l.gListaBlocos().size(), 4);
}

TEST(LayoutBlocosTest, blocoSemModeloNaoEColocadoENumeracaoNuncaVolta) {
    LayoutBlocos l;
    // 999 has no template: the call returns 0, adds nothing and does not use up an id, since 302
    // then gets 1.
    EXPECT_EQ(l.blocoAdicionar(999), 0);
    EXPECT_TRUE(l.gListaBlocos().isEmpty());
    EXPECT_EQ(l.blocoAdicionar(302), 1);
    EXPECT_EQ(l.blocoAdicionar(310), 2);
    EXPECT_TRUE(l.selecionar(2));
    // novoLayout empties the list and the selection but keeps the counter, so the next block gets
    // 3. gID reports the last id handed out.
    l.novoLayout();
    EXPECT_TRUE(l.gListaBlocos().isEmpty());
    EXPECT_EQ(l.selecionado(), 0);
    EXPECT_EQ(ancoras(l.showPage()), QList<int>{});
    EXPECT_EQ(l.blocoAdicionar(101), 3);
    EXPECT_EQ(l.gID(), 3);
}

TEST(LayoutBlocosTest, corNovaSoNoBlocoSelecionadoAtePintarTodos) {
    LayoutBlocos l;
    const int a = l.blocoAdicionar(201);
    const int b = l.blocoAdicionar(301);
    // definir changes only the palette. Placed blocks keep the html they were given when added.
    l.cores().definir(QStringLiteral("[botao1]"), QStringLiteral("#FF0000"));
    // Cor nova não mexe em bloco já colocado.
    EXPECT_FALSE(l.bloco(a)->html.contains(QStringLiteral("#FF0000")));
    EXPECT_FALSE(l.redefinirBlocoSelecionado()); // nada selecionado
    ASSERT_TRUE(l.selecionar(a));
    // Repaints only the selected block. #009707 is the button colour both blocks had before
    // definir, and block b keeps it.
    EXPECT_TRUE(l.redefinirBlocoSelecionado());
    EXPECT_EQ(l.bloco(a)->html.count(QStringLiteral("bgcolor=\"#FF0000\"")), 2); // os dois botões
    EXPECT_FALSE(l.bloco(a)->html.contains(QStringLiteral("#009707")));
    EXPECT_TRUE(l.bloco(b)->html.contains(QStringLiteral("bgcolor=\"#009707\"")));
    // Repaints every block, after which the old colour is gone from the whole page.
    l.pintarTodos();
    EXPECT_TRUE(l.bloco(b)->html.contains(QStringLiteral("bgcolor=\"#FF0000\"")));
    EXPECT_FALSE(l.showPage().contains(QStringLiteral("#009707")));
}

TEST(LayoutBlocosTest, paginaComFundoLarguraFonteEQuebrasCrLf) {
    LayoutBlocos l;
    // Lowercase works because markers match without case.
    l.cores().definir(QStringLiteral("[fundomsg]"), QStringLiteral("#123456"));
    l.setLargura(QStringLiteral("600"));
    l.setFontePadrao(QStringLiteral("Verdana"));
    l.blocoAdicionar(302);
    // Without an argument showPage gives the preview, which keeps the template's own line breaks.
    const QString previa = l.showPage();
    EXPECT_TRUE(previa.startsWith(QStringLiteral("<!doctype html><html><head>")));
    EXPECT_TRUE(previa.contains(QStringLiteral("<style>body {font-family: Verdana}</style>")));
    EXPECT_TRUE(previa.contains(QStringLiteral("<body bgcolor=\"#123456\">")));
    EXPECT_TRUE(previa.contains(QStringLiteral("style=\"background-color:#123456\"")));
    // The width is written without quotes.
    EXPECT_TRUE(previa.contains(QStringLiteral("<table width=600 border=\"0\" align=\"center\"")));
    EXPECT_TRUE(
        previa.endsWith(QStringLiteral("\r\n</td></tr></table></td></tr></table></body></html>")));

    // In the final form every \n is preceded by \r, template lines included. With the \r removed
    // it equals the preview.
    const QString final = l.showPage(true);
    EXPECT_EQ(final.count(QLatin1Char('\n')), final.count(QStringLiteral("\r\n")));
    EXPECT_GT(final.count(QStringLiteral("\r\n")), 3); // as linhas do modelo também
    EXPECT_EQ(QString(final).remove(QLatin1Char('\r')), QString(previa).remove(QLatin1Char('\r')));

    // Uma aspa digitada na largura não abre um atributo no meio da página.
    l.setLargura(QStringLiteral("6\"00"));
    EXPECT_TRUE(l.showPage().contains(QStringLiteral("<table width=600 ")));
}

} // namespace
