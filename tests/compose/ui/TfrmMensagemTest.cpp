/*
 * Drives the message designer window as a user would. Palette clicks place numbered blocks into a
 * column, and panel clicks select one. Buttons and drags reorder or delete blocks. The color boxes
 * repaint the selected block; with nothing selected, a new color only affects later painting until
 * paint-all is pressed. Helpers read results back from the layout's block order, the panels'
 * on-screen positions and which color boxes are visible. The tests cover handing the layout to the
 * editor and checking its HTML, the preview images cached on disk, and the new-layout confirmation
 * with groups closed on each showing.
 */
#include "compose/ui/TfrmMensagem.h"

#include "ApoioEditor.h"
#include "compose/blocos/ModelosBlocos.h"
#include "compose/ui/PreviasBlocos.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

class TfrmMensagemTest : public EditorTeste {
protected:
    // Builds a designer bound to the fixture's campaign, editor and fake dialogs, caching its
    // preview images in the figuras folder of the test folder.
    std::unique_ptr<TfrmMensagem> novoDesigner() {
        auto d = std::make_unique<TfrmMensagem>(gCampanha, ed, nullptr, &gDialogos,
                                                caminho(QStringLiteral("figuras")));
        d->resize(1300, 700);
        return d;
    }

    // O clique do usuário num bloco da paleta: abre o grupo, se preciso, e clica a figura.
    static void colocar(TfrmMensagem& d, int idBloco) {
        // Palette buttons of a closed group are hidden, so the header of the block's group is
        // clicked first; the assert then reports the block id if its button is still missing or
        // hidden.
        const auto& grupos = ModelosBlocos::grupos();
        for (int g = 0; g < grupos.size(); ++g) {
            if (grupos[g].blocos.contains(idBloco) && !d.grupoAberto(g))
                QTest::mouseClick(d.gGrupos[g], Qt::LeftButton);
        }
        QToolButton* b = d.gBotoesPaleta.value(idBloco);
        ASSERT_TRUE(b && b->isVisible()) << idBloco;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    static void clicarPainel(TfrmMensagem& d, int idPK) {
        QFrame* p = d.gPaineis.value(idPK);
        ASSERT_TRUE(p) << idPK;
        // Press and release go separately to the panel center, a click that selects the panel
        // without moving it.
        QTest::mousePress(p, Qt::LeftButton, {}, QPoint(p->width() / 2, p->height() / 2));
        QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(p->width() / 2, p->height() / 2));
    }

    // Arrasta o painel de um bloco até o alto do painel de outro.
    static void arrastar(TfrmMensagem& d, int idPK, int sobre) {
        QFrame* de = d.gPaineis.value(idPK);
        QFrame* para = d.gPaineis.value(sobre);
        ASSERT_TRUE(de && para);
        // All events go to the source panel, which holds the mouse grab during a real drag; their
        // local positions are mapped from global points so the move and release land 2 pixels
        // below the target's top edge.
        const QPoint g0 = de->mapToGlobal(de->rect().center());
        const QPoint g1 = para->mapToGlobal(QPoint(para->width() / 2, 2));
        QMouseEvent aperta(QEvent::MouseButtonPress, de->mapFromGlobal(g0), g0, Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(de, &aperta);
        // No button changes on the move, but the left one is reported as held, which is what makes
        // it a drag.
        QMouseEvent move(QEvent::MouseMove, de->mapFromGlobal(g1), g1, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(de, &move);
        QMouseEvent solta(QEvent::MouseButtonRelease, de->mapFromGlobal(g1), g1, Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(de, &solta);
    }

    static QList<int> ordem(TfrmMensagem& d) {
        QList<int> r;
        // Block ids in the layout's own order, independent of where the panels are drawn.
        for (const CLBlocos& b : d.layout().gListaBlocos())
            r << b.idPK;
        return r;
    }

    // A ordem dos painéis na coluna, de cima para baixo, como o usuário os vê.
    static QList<int> ordemNaTela(TfrmMensagem& d) {
        QList<QPair<int, int>> y;
        for (auto it = d.gPaineis.cbegin(); it != d.gPaineis.cend(); ++it)
            y << qMakePair(it.value()->geometry().top(), it.key());
        // Sorting (top, id) pairs gives the top-to-bottom order; equal tops fall back to id order.
        std::sort(y.begin(), y.end());
        QList<int> r;
        for (const auto& p : y)
            r << p.second;
        return r;
    }

    // As caixas de cor à vista (nomes), fora a do fundo da mensagem.
    static QStringList coresAVista(TfrmMensagem& d) {
        QStringList r;
        for (const CoresBlocos::Cor& c : CoresBlocos::padrao()) {
            // Visibility is taken relative to the designer and each box is looked up by the
            // color's marker, so the result does not depend on the window being on screen.
            if (d.gCaixasCor.value(c.marca)->isVisibleTo(&d))
                r << c.nome;
        }
        return r;
    }
};

TEST_F(TfrmMensagemTest, cincoBlocosArrumadosEEntreguesAoEditorNaOrdemECores) {
    // Text-only is set first so that using the layout can be seen switching campaign and editor to
    // HTML-only.
    mostrar();
    gCampanha.setFormatoMensagem(Campanha::fmSomenteTexto);
    ASSERT_EQ(ed->formatoAtual(), Campanha::fmSomenteTexto);

    auto d = novoDesigner();
    QSignalSpy pedidos(d.get(), &TfrmMensagem::pedirAbaMensagem);
    d->exibir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // Using the layout is disabled while the column is empty.
    EXPECT_FALSE(d->btnUsar->isEnabled());
    // Each placement takes the next id, so these five blocks become ids 1 to 5 in placement order.
    for (int b : {101, 201, 301, 302, 501})
        colocar(*d, b);
    EXPECT_EQ(ordem(*d), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(d->btnUsar->isEnabled());

    // Cor nova sem bloco selecionado: só vale para o que for pintado depois.
    gDialogos.cor = QColor(QStringLiteral("#FF0000"));
    QTest::mouseDClick(d->gCaixasCor.value(QStringLiteral("[botao1]")), Qt::LeftButton);
    EXPECT_EQ(d->gCaixasCor.value(QStringLiteral("[botao1]"))->text(), QStringLiteral("#FF0000"));
    // Block 3 still holds its original color after the box changed; only paint-all removes that
    // color from the whole page.
    EXPECT_TRUE(d->layout().bloco(3)->html.contains(QStringLiteral("#009707")));
    QTest::mouseClick(d->btnPintarTodos, Qt::LeftButton);
    EXPECT_FALSE(d->layout().showPage().contains(QStringLiteral("#009707")));

    // O bloco da linha: só a cor que ele usa fica à vista.
    clicarPainel(*d, 4);
    EXPECT_EQ(d->layout().selecionado(), 4);
    EXPECT_EQ(coresAVista(*d), QStringList{QStringLiteral("edtpfundo1")});
    // Selecting a panel also records its id as the last anchor.
    EXPECT_EQ(d->gLastAnchor, QStringLiteral("4"));
    // Two moves up take block 4 from position 3 to 1 in {1,2,3,4,5}, giving {1,4,2,3,5}; one move
    // down then swaps it back past block 2.
    QTest::mouseClick(d->btnSubir, Qt::LeftButton);
    QTest::mouseClick(d->btnSubir, Qt::LeftButton);
    EXPECT_EQ(ordem(*d), (QList<int>{1, 4, 2, 3, 5}));
    QTest::mouseClick(d->btnDescer, Qt::LeftButton);
    EXPECT_EQ(ordem(*d), (QList<int>{1, 2, 4, 3, 5}));

    // O rodapé arrastado para o alto.
    arrastar(*d, 5, 1);
    // Dropped at the top of block 1's panel, block 5 goes before it, at the head of the list.
    EXPECT_EQ(ordem(*d), (QList<int>{5, 1, 2, 4, 3}));

    // O destaque sai da página.
    clicarPainel(*d, 2);
    QTest::mouseClick(d->btnExcluir, Qt::LeftButton);
    EXPECT_EQ(ordem(*d), (QList<int>{5, 1, 4, 3}));
    // Deleting clears the selection, so delete is disabled and every color box is visible again.
    EXPECT_EQ(d->layout().selecionado(), 0);
    EXPECT_FALSE(d->btnExcluir->isEnabled());
    EXPECT_EQ(coresAVista(*d).size(), CoresBlocos::padrao().size());
    // The panel geometry may trail the layout order, so the screen order is polled for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ordemNaTela(*d) == QList<int>{5, 1, 4, 3}; }, 5000));

    // Cor trocada com o bloco de conteúdo selecionado: só ele muda.
    clicarPainel(*d, 3);
    gDialogos.cor = QColor(QStringLiteral("#123ABC"));
    QTest::mouseDClick(d->gCaixasCor.value(QStringLiteral("[texto1]")), Qt::LeftButton);
    // With block 3 selected, the new color reaches its HTML at once, unlike the unselected case
    // above.
    EXPECT_TRUE(d->layout().bloco(3)->html.contains(QStringLiteral("#123ABC")));

    // Largura da mensagem.
    d->edtLargura->selectAll();
    // Typing replaces the selected width text; the layout keeps the value as text.
    QTest::keyClicks(d->edtLargura, QStringLiteral("600"));
    EXPECT_EQ(d->layout().largura(), QStringLiteral("600"));

    // Using emits one request for the message tab, hides the designer and switches both campaign
    // and editor to HTML-only.
    QTest::mouseClick(d->btnUsar, Qt::LeftButton);
    EXPECT_EQ(pedidos.size(), 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(gCampanha.formatoMensagem(), Campanha::fmSomenteHtml);
    EXPECT_EQ(ed->formatoAtual(), Campanha::fmSomenteHtml);

    // O documento do editor: âncoras na ordem da página, cada uma seguida do seu bloco.
    EXPECT_EQ(js(QStringLiteral("Array.from(document.querySelectorAll('a[name]')).map(function(a){"
                                "return a.name + ':' + (a.nextElementSibling ? "
                                "a.nextElementSibling.tagName : '');}).join(',')"))
                  .toString(),
              QStringLiteral("5:TABLE,1:TABLE,4:TABLE,3:TABLE"));
    // The inner table carries the width typed earlier.
    EXPECT_EQ(js(QStringLiteral("document.querySelector('table table').getAttribute('width')"))
                  .toString(),
              QStringLiteral("600"));
    // The page body must hold the repainted button color and the color typed for block 3. It must
    // not hold the original color or the text Opção 1 in either form. Footer, rule and content
    // must appear in the page order 5, 4, 3.
    const QString corpo = gPagina->corpoHtml();
    EXPECT_TRUE(corpo.contains(QStringLiteral("bgcolor=\"#FF0000\""))) << corpo.toStdString();
    EXPECT_FALSE(corpo.contains(QStringLiteral("#009707"), Qt::CaseInsensitive));
    EXPECT_TRUE(corpo.contains(QStringLiteral("#123ABC"), Qt::CaseInsensitive));
    EXPECT_FALSE(corpo.contains(QStringLiteral("Op&ccedil;&atilde;o 1")));
    EXPECT_FALSE(corpo.contains(QStringLiteral("Opção 1")));
    const qsizetype rodape = corpo.indexOf(QStringLiteral("Fone: (XX)11111-11111"));
    const qsizetype linha = corpo.indexOf(QStringLiteral("<hr>"));
    const qsizetype conteudo = corpo.indexOf(QStringLiteral("Título1 da seção"));
    EXPECT_TRUE(rodape >= 0 && rodape < linha && linha < conteudo) << corpo.toStdString();

    // Aberto de novo, o layout continua lá.
    d->exibir();
    EXPECT_EQ(ordem(*d), (QList<int>{5, 1, 4, 3}));
}

TEST_F(TfrmMensagemTest, figurasDaPaletaDesenhadasUmaVezEGuardadas) {
    const QString pasta = caminho(QStringLiteral("figuras"));
    {
        // The first window renders every preview and writes one PNG per template, waiting up to
        // two minutes for all icons.
        auto d = novoDesigner();
        d->exibir();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (d->previas().pendentes() > 0)
                    return false;
                for (QToolButton* b : std::as_const(d->gBotoesPaleta)) {
                    if (b->icon().isNull())
                        return false;
                }
                return true;
            },
            120000));
        EXPECT_EQ(QDir(pasta).entryList({QStringLiteral("*.png")}, QDir::Files).size(),
                  ModelosBlocos::todos().size());
    }
    // A figura é o bloco desenhado: o cabeçalho tem o fundo 2 e o lugar cinza da imagem.
    const QString html101 = PaletaBlocos().replaceColorBlock(ModelosBlocos::getBlocoHTML(101));
    // The file name is a key derived from the block HTML after color replacement, so the same key
    // finds it again.
    const QImage f(QDir(pasta).filePath(PreviasBlocos::chave(html101) + QStringLiteral(".png")));
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f.width(), 650);
    EXPECT_GT(f.height(), 100);
    EXPECT_LT(f.height(), 300);
    bool fundo2 = false, cinza = false;
    // Every second pixel in both directions is sampled for the two expected colors, with alpha
    // masked off.
    for (int y = 0; y < f.height(); y += 2) {
        for (int x = 0; x < f.width(); x += 2) {
            const QRgb p = f.pixel(x, y) & 0xFFFFFF;
            fundo2 = fundo2 || p == 0xF8F8F8;
            cinza = cinza || p == 0xCCCCCC;
        }
    }
    EXPECT_TRUE(fundo2);
    EXPECT_TRUE(cinza);

    // Uma janela nova acha as figuras guardadas: só a que o disco estragou é desenhada
    // de novo (e gravada por cima).
    const QString estragada =
        QDir(pasta).filePath(PreviasBlocos::chave(html101) + QStringLiteral(".png"));
    {
        // Overwriting the cached file with text makes it unreadable as an image.
        QFile f(estragada);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("não é uma figura");
    }
    auto d2 = novoDesigner();
    d2->exibir();
    // Right after showing, only the broken preview is pending; every other button already has its
    // icon read from disk.
    EXPECT_EQ(d2->previas().pendentes(), 1);
    for (QToolButton* b : std::as_const(d2->gBotoesPaleta)) {
        if (b != d2->gBotoesPaleta.value(101)) {
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        }
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !d2->gBotoesPaleta.value(101)->icon().isNull(); }, 60000));
    // The redrawn preview has been written back over the broken file.
    EXPECT_FALSE(QImage(estragada).isNull());
}

TEST_F(TfrmMensagemTest, novoLayoutPerguntaEGruposFechadosACadaExibicao) {
    auto d = novoDesigner();
    d->exibir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // All five groups start closed.
    for (int g = 0; g < 5; ++g)
        EXPECT_FALSE(d->grupoAberto(g));
    colocar(*d, 302);
    // Placing block 302 opens the group that holds it.
    EXPECT_TRUE(d->grupoAberto(2));

    // Excluir o único bloco deixa "Usar esse!" apagado.
    clicarPainel(*d, 1);
    QTest::mouseClick(d->btnExcluir, Qt::LeftButton);
    EXPECT_FALSE(d->btnUsar->isEnabled());
    EXPECT_TRUE(d->gPaineis.isEmpty());

    // Ids continue after the deleted block 1, so these become 2 and 3.
    colocar(*d, 310);
    colocar(*d, 308);
    // Cor digitada com o bloco selecionado: a caixa se pinta (verde puro soma 255: texto
    // branco) e o bloco muda na hora.
    clicarPainel(*d, 3);
    QLineEdit* botao1 = d->gCaixasCor.value(QStringLiteral("[botao1]"));
    botao1->selectAll();
    QTest::keyClicks(botao1, QStringLiteral("#00FF00"));
    EXPECT_TRUE(
        botao1->styleSheet().contains(QStringLiteral("background: #00FF00; color: #FFFFFF")))
        << botao1->styleSheet().toStdString();
    // Only the selected block 3 takes the typed color; block 2 is untouched.
    EXPECT_TRUE(d->layout().bloco(3)->html.contains(QStringLiteral("bgcolor=\"#00FF00\"")));
    EXPECT_FALSE(d->layout().bloco(2)->html.contains(QStringLiteral("#00FF00")));
    QTest::mouseClick(d->btnDesmarcar, Qt::LeftButton);
    gNotif.respostas = {mrNao};
    // Answering no keeps both blocks; answering yes then empties the column and disables using.
    QTest::mouseClick(d->btnNovoLayout, Qt::LeftButton);
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.first().texto,
              QStringLiteral("O layout atual será descartado. Confirma?"));
    EXPECT_EQ(ordem(*d), (QList<int>{2, 3}));
    gNotif.respostas = {mrSim};
    QTest::mouseClick(d->btnNovoLayout, Qt::LeftButton);
    EXPECT_TRUE(ordem(*d).isEmpty());
    EXPECT_TRUE(d->gPaineis.isEmpty());
    EXPECT_FALSE(d->btnUsar->isEnabled());
    colocar(*d, 101);
    EXPECT_EQ(ordem(*d), QList<int>{4}); // a numeração nunca volta

    // Um clique no vazio da coluna desmarca.
    clicarPainel(*d, 4);
    EXPECT_TRUE(d->btnDesmarcar->isEnabled());
    // With a single small block placed, a point 5 pixels above the column's bottom-left corner is
    // clear of any panel.
    QTest::mouseClick(d->pnlBlocos, Qt::LeftButton, {}, QPoint(5, d->pnlBlocos->height() - 5));
    EXPECT_EQ(d->layout().selecionado(), 0);
    EXPECT_FALSE(d->btnDesmarcar->isEnabled());

    // Closing and showing again closes every group, including the one the placements opened.
    d->close();
    d->exibir();
    for (int g = 0; g < 5; ++g)
        EXPECT_FALSE(d->grupoAberto(g));
}

} // namespace
