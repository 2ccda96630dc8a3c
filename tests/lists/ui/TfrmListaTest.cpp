/*
 * Drives a shown TfrmLista window with real mouse and keyboard events and checks its labels,
 * panels, menus and the ListaTrabalho model behind it, often by sampling rendered pixels. The
 * fixture sizes the window to 1150x620, attaches a fatal QAbstractItemModelTester to the model and
 * waits for exposure, so geometry and grabs are real. The helpers turn a view row and column into
 * points and rectangles in the grid viewport, the fixed marks header or the horizontal header, so
 * a test can click or grab exactly one cell. Dialog input is fed through gNotif.entradas, and
 * notices are read back from gNotif.fades and gNotif.mensagens.
 */
#include "lists/ui/TfrmLista.h"

#include "../ListaTeste.h"
#include "PastaTeste.h"
#include "core/Comando.h"
#include "lists/ComandosLista.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/CabecalhoMarcas.h"
#include "lists/ui/DelegadoLista.h"
#include "lists/ui/GradeDados.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <memory>

namespace {

// Shorthand so the expected icon colours read as plain r, g, b triples.
QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// Distância de cor tolerante ao antisserrilhado.
bool parecida(const QColor& a, const QColor& b, int tolerancia = 12) {
    // Each channel is compared on its own and alpha is ignored; e.g. (200,100,50) against
    // (210,95,50) differs by 10, 5 and 0, all within the default 12, so they count as alike.
    return std::abs(a.red() - b.red()) <= tolerancia &&
           std::abs(a.green() - b.green()) <= tolerancia &&
           std::abs(a.blue() - b.blue()) <= tolerancia;
}

} // namespace

// Every test gets a fresh window over the folder set up by PastaTeste, and it is torn down in a
// fixed order.
class TfrmListaTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gJanela = std::make_unique<TfrmLista>();
        gJanela->resize(1150, 620);
        // The tester is attached before show(), so every signal the model emits from then on is
        // checked, and Fatal aborts on the first inconsistency.
        gVerificador = std::make_unique<QAbstractItemModelTester>(
            &gJanela->lista(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        gJanela->show();
        // Cell rectangles and viewport grabs are only meaningful once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    }
    void TearDown() override {
        // A menu a test left open (menuColuna, menuCopiar) is closed before the window goes away.
        if (QWidget* p = QApplication::activePopupWidget())
            p->close();
        // The tester is released before the window whose lista() it observes.
        gVerificador.reset();
        gJanela.reset();
        PastaTeste::TearDown();
    }

    ListaTrabalho& lista() { return gJanela->lista(); }
    GradeDados* grade() { return gJanela->gridDados; }

    // Linhas a partir da coluna 0 (marca, status, endereço, nome).
    void carregar(const QList<QStringList>& linhas) {
        // Loading bypasses the UI, so showStatus refreshes the counters by hand, and processEvents
        // lets the view lay out and repaint before any geometry or pixel check.
        carregarLinhas(lista(), linhas);
        lista().showStatus();
        QApplication::processEvents();
    }
    // Five data rows; only Caio starts with status "2". ListaTrabalho keeps a row 0 above the
    // data, so view row r is lista row r+1 and RowCount is 6.
    void cincoLinhas() {
        carregar({{"", "", "ana@exemplo.com.br", "Ana"},
                  {"", "", "bia@exemplo.com.br", "Bia"},
                  {"", "2", "caio@exemplo.com.br", "Caio"},
                  {"", "", "duda@exemplo.com.br", "Duda"},
                  {"", "", "eva@exemplo.com.br", "Eva"}});
    }

    // Takes a view (model index) row, not the 1-based lista row.
    QRect celula(int linhaModelo, int coluna) {
        return grade()->visualRect(lista().index(linhaModelo, coluna));
    }
    // Cor do fundo de uma célula, longe do texto (alinhado à esquerda) e das bordas.
    QColor fundo(int linhaModelo, int coluna) {
        const QImage img = grade()->viewport()->grab().toImage();
        const QRect r = celula(linhaModelo, coluna);
        // Samples 6 px inside the right edge at mid-height. grab() returns device pixels while
        // visualRect is logical, hence the scaling: at ratio 2, logical (194,15) reads pixel
        // (388,30).
        return img.pixelColor(QPoint(r.right() - 6, r.center().y()) * img.devicePixelRatio());
    }
    void clicar(int linhaModelo, int coluna, Qt::MouseButton b = Qt::LeftButton,
                Qt::KeyboardModifiers m = {}) {
        // Clicks the cell centre on the viewport, the widget that receives mouse input for the
        // grid.
        QTest::mouseClick(grade()->viewport(), b, m, celula(linhaModelo, coluna).center());
    }
    QPoint pontoMarca(int linhaModelo) {
        CabecalhoMarcas* h = gJanela->cabecalhoMarcas;
        // The marks band is the first larguraFixa pixels of the vertical header, so its middle
        // column is hit at the vertical centre of the row's section.
        return {ListaTrabalho::larguraFixa / 2,
                h->sectionViewportPosition(linhaModelo) + h->sectionSize(linhaModelo) / 2};
    }
    QPoint pontoCabecalho(int coluna) {
        QHeaderView* h = grade()->horizontalHeader();
        // Centre of the column's section, in the header viewport's own coordinates.
        return {h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2};
    }
    // Pixels não brancos num retângulo do cabeçalho das marcas (ícones).
    int pixelsDesenhados(const QRect& r, const QColor& parecidoCom = QColor(),
                         int tolerancia = 60) {
        const QImage img = gJanela->cabecalhoMarcas->viewport()->grab().toImage();
        int n = 0;
        // Rows and columns inset by 2 px skip section borders; since QRect::bottom() is
        // top+height-1, a 20 px section at 0 scans y = 2..17. With a colour given, pixels within
        // tolerance count; otherwise pixels more than 30 from white in any channel count.
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
            for (int x = r.left() + 2; x < r.right() - 1; ++x) {
                const QColor c = img.pixelColor(QPoint(x, y) * img.devicePixelRatio());
                if (parecidoCom.isValid() ? parecida(c, parecidoCom, tolerancia)
                                          : !parecida(c, Qt::white, 30))
                    ++n;
            }
        return n;
    }
    QRect areaMarca(int linhaModelo) {
        CabecalhoMarcas* h = gJanela->cabecalhoMarcas;
        // The marks band of a row; areaStatus below is the same band shifted right by larguraFixa,
        // where the status icon is drawn.
        return {0, h->sectionViewportPosition(linhaModelo), ListaTrabalho::larguraFixa,
                h->sectionSize(linhaModelo)};
    }
    QRect areaStatus(int linhaModelo) {
        return areaMarca(linhaModelo).translated(ListaTrabalho::larguraFixa, 0);
    }
    QStringList coluna(int c) {
        QStringList v;
        // Starts at lista row 1 to skip row 0, so five loaded rows yield five strings in view
        // order.
        for (int l = 1; l < lista().RowCount(); ++l)
            v << lista().celula(l, c);
        return v;
    }
    QAction* acaoDoMenu(QMenu* m, const QString& texto) {
        // Exact text match, first hit, nullptr when absent; callers ASSERT_NE before using it
        // where the entry may be missing.
        for (QAction* a : m->actions())
            if (a->text() == texto)
                return a;
        return nullptr;
    }

    // Held by unique_ptr so that TearDown, not member order, decides which is destroyed first.
    std::unique_ptr<TfrmLista> gJanela;
    std::unique_ptr<QAbstractItemModelTester> gVerificador;
};

TEST_F(TfrmListaTeste, ListaNovaMostraUmItemENenhumMarcado) {
    // A new window shows one item, nothing marked, unsaved, and hides the status bars.
    EXPECT_EQ(gJanela->windowTitle(), "Lista de trabalho");
    EXPECT_EQ(gJanela->lblItens->text(), "Itens: 1");
    EXPECT_EQ(gJanela->lblMarcados->text(), "Marcados: 0");
    EXPECT_EQ(gJanela->lblSalvo->text(), "Está salvo: Não");
    EXPECT_FALSE(gJanela->btnSalvar->isEnabled());
    EXPECT_FALSE(gJanela->pnlBarras->isVisible());
    // Marca e status ficam fixas no cabeçalho vertical; os dados começam na coluna 2.
    EXPECT_TRUE(grade()->isColumnHidden(0));
    EXPECT_TRUE(grade()->isColumnHidden(1));
    EXPECT_EQ(grade()->columnWidth(2), 200);
    EXPECT_EQ(gJanela->cabecalhoMarcas->width(), 48);
    QHeaderView* h = grade()->horizontalHeader();
    EXPECT_EQ(h->model()->headerData(2, Qt::Horizontal).toString(), "#email");
    EXPECT_EQ(h->model()->headerData(3, Qt::Horizontal).toString(), "#nome");
    EXPECT_EQ(gJanela->cmbMarcar->itemText(0), "Marcar como...");
    EXPECT_EQ(gJanela->cmbSelecionar->itemText(3), "Enviado");

    // Setting both file fields is enough for showStatus to report the list as saved and enable
    // Salvar.
    lista().gArquivo = lista().gLastFile = QStringLiteral("/tmp/clientes.txt");
    lista().showStatus();
    EXPECT_EQ(gJanela->lblSalvo->text(), "Está salvo: Sim");
    EXPECT_TRUE(gJanela->btnSalvar->isEnabled());
}

// With nothing marked, Delete condemns only the current row by writing status "6"; the other
// statuses, including Caio's "2", stay.
TEST_F(TfrmListaTeste, DeleteSemMarcadasPintaSoALinhaAtualDeRosa) {
    cincoLinhas();
    clicar(1, 2);
    // View row 1 is lista row 2, which is also what Posição shows.
    EXPECT_EQ(lista().linhaAtual(), 2);
    EXPECT_EQ(gJanela->lblPosicao->text(), "Posição: 2");
    QTest::keyClick(grade(), Qt::Key_Delete);
    EXPECT_EQ(coluna(1), (QStringList{"", "6", "2", "", ""}));
    EXPECT_EQ(gJanela->lblMarcados->text(), "Marcados: 1");
    EXPECT_TRUE(gJanela->pnlExclusao->isVisible());
    EXPECT_TRUE(gJanela->btnConfirmarExclusao->isVisible());
    // A célula atual fica azul; o resto da linha condenada, rosa; as outras, brancas.
    EXPECT_TRUE(parecida(fundo(1, 3), DelegadoLista::corExcluida()))
        << fundo(1, 3).name().toStdString();
    EXPECT_TRUE(parecida(fundo(1, 2), DelegadoLista::corAtual()));
    // Rows 0, 2, 3 and 4 are untouched, so their cells stay white.
    for (int r : {0, 2, 3, 4})
        EXPECT_TRUE(parecida(fundo(r, 3), Qt::white)) << r;

    // Shift+Del confirma: a linha sai e a barra some
    QTest::keyClick(grade(), Qt::Key_Delete, Qt::ShiftModifier);
    // Six rows minus Bia leaves RowCount 5, i.e. four data rows plus row 0.
    EXPECT_EQ(lista().RowCount(), 5);
    EXPECT_FALSE(coluna(2).contains("bia@exemplo.com.br"));
    EXPECT_FALSE(gJanela->pnlBarras->isVisible());
    EXPECT_EQ(gNotif.fades.last(), "Operação realizada. 1 registros excluídos.");
    EXPECT_EQ(gJanela->lblItens->text(), "Itens: 4");
}

// Cancelling does not empty the condemned status: Duda's row gets "1", which draws no icon, like
// an empty status.
TEST_F(TfrmListaTeste, CancelarExclusaoVoltaADisponivel) {
    cincoLinhas();
    clicar(3, 2);
    QTest::keyClick(grade(), Qt::Key_Delete);
    QTest::mouseClick(gJanela->btnCancelarExclusao, Qt::LeftButton);
    EXPECT_EQ(coluna(1), (QStringList{"", "", "2", "1", ""}));
    EXPECT_FALSE(gJanela->pnlExclusao->isVisible());
    EXPECT_EQ(gJanela->lblMarcados->text(), "Marcados: 0");
}

// A barra da exclusão pendente diz as duas cores das linhas condenadas (os marcados
// continuam azuis) e o texto cabe inteiro mesmo numa janela estreita.
TEST_F(TfrmListaTeste, BarraDeExclusaoDizACorCertaECabe) {
    cincoLinhas();
    // selecionarLinha takes lista rows, so 1 and 2 mark Ana and Bia; with marks present, Delete
    // condemns the marked rows rather than the current one.
    lista().selecionarLinha(1, true);
    lista().selecionarLinha(2, true);
    QApplication::processEvents();
    QTest::keyClick(grade(), Qt::Key_Delete);
    ASSERT_TRUE(gJanela->pnlExclusao->isVisible());
    EXPECT_EQ(coluna(1), (QStringList{"6", "6", "2", "", ""}));
    // os condenados marcados são pintados com a cor de seleção, como a barra diz
    const QColor selecao = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_TRUE(parecida(fundo(1, 3), selecao)) << fundo(1, 3).name().toStdString();

    QLabel* texto = gJanela->pnlExclusao->findChild<QLabel*>("lblExclusao");
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->text(), "Há registros condenados à exclusão (em azul os marcados, em rosa os "
                             "demais). Confirme para excluí-los da lista ou cancele para "
                             "mantê-los.");
    EXPECT_FALSE(texto->text().contains("(em rosa)"));
    // A mais estreita que a janela aceita: numa linha só, o texto e os botões não cabem.
    const int estreita = gJanela->minimumSizeHint().width();
    // Proves the label plus both buttons cannot share one line at the narrowest width, so the
    // wrapped layout is really exercised.
    EXPECT_GT(texto->fontMetrics().horizontalAdvance(texto->text()) +
                  gJanela->btnCancelarExclusao->sizeHint().width() +
                  gJanela->btnConfirmarExclusao->sizeHint().width(),
              estreita);
    for (int largura : {1150, estreita}) {
        SCOPED_TRACE(largura);
        gJanela->resize(largura, 620);
        // A shown top-level's size comes through the window system, so it is polled for up to 2 s
        // rather than read right after resize().
        ASSERT_TRUE(QTest::qWaitFor([&] { return gJanela->width() == largura; }, 2000))
            << gJanela->width();
        QApplication::processEvents();
        // Tudo à vista: numa linha, se couber; senão quebrado, com altura para as linhas.
        const bool cabeNumaLinha =
            texto->fontMetrics().horizontalAdvance(texto->text()) <= texto->contentsRect().width();
        if (largura == estreita) {
            EXPECT_FALSE(cabeNumaLinha);
        }
        // Either the text fits on one line, or it wraps with at least the height heightForWidth
        // asks for; either way it must not run under Cancel, and Confirm must stay inside the
        // panel.
        EXPECT_TRUE(cabeNumaLinha || (texto->wordWrap() &&
                                      texto->height() >= texto->heightForWidth(texto->width())));
        EXPECT_LE(texto->geometry().right(), gJanela->btnCancelarExclusao->geometry().left());
        EXPECT_TRUE(gJanela->btnConfirmarExclusao->isVisible());
        EXPECT_LE(gJanela->btnConfirmarExclusao->geometry().right(), gJanela->pnlExclusao->width());
    }
    EXPECT_EQ(texto->toolTip(), texto->text());
}

TEST_F(TfrmListaTeste, BotaoDireitoSoNoCabecalhoAbreOMenuDaColuna) {
    cincoLinhas();
    // A right click on a data cell, sent through the window, must open no popup at all.
    QTest::mouseClick(gJanela->windowHandle(), Qt::RightButton, {},
                      grade()->viewport()->mapTo(gJanela.get(), celula(2, 3).center()));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(gJanela->menuColuna->isVisible());

    QHeaderView* h = grade()->horizontalHeader();
    // pelo sistema de janelas, como um clique de verdade (é ele que gera o pedido de menu)
    QWindow* w = gJanela->windowHandle();
    QTest::mouseClick(w, Qt::RightButton, {},
                      h->viewport()->mapTo(gJanela.get(), pontoCabecalho(3)));
    // The clicked column is stored in gSortedColumn before the menu shows; the column actions
    // below act on that value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gJanela->menuColuna->isVisible(); }, 2000));
    EXPECT_EQ(lista().gSortedColumn, 3);
    QStringList itens;
    for (QAction* a : gJanela->menuColuna->actions())
        if (!a->isSeparator())
            itens << a->text();
    EXPECT_EQ(itens, (QStringList{"Ordenar", "Renomear", "Copiar dados desta coluna",
                                  "Excluir coluna", "Eliminar repetidos desta coluna",
                                  "Eliminar e-mails com sintaxe inválida nesta coluna"}));
    gJanela->menuColuna->close();

    // Clique esquerdo: o mesmo menu, para a coluna clicada; "Ordenar" ordena por ela
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, pontoCabecalho(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gJanela->menuColuna->isVisible(); }, 2000));
    EXPECT_EQ(lista().gSortedColumn, 2);
    acaoDoMenu(gJanela->menuColuna, "Ordenar")->trigger();
    gJanela->menuColuna->close();
    // The order is checked only after a second "Ordenar", run after a direct SortStringGrid(2,
    // true); the fade names the column by its header text.
    lista().SortStringGrid(2, true);
    acaoDoMenu(gJanela->menuColuna, "Ordenar")->trigger();
    EXPECT_EQ(coluna(2).first(), "ana@exemplo.com.br");
    EXPECT_EQ(gNotif.fades.last(), "#email ordenado(a)");
}

TEST_F(TfrmListaTeste, CliqueNoCabecalhoEmBrancoPedeNome) {
    cincoLinhas();
    // An empty header name makes a header click ask for a name instead of opening the menu.
    lista().renomearColuna(3, "");
    gNotif.entradas = {"Primeiro Nome"};
    QTest::mouseClick(grade()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      pontoCabecalho(3));
    // "Primeiro Nome" is stored lowercased, with the space turned into a hyphen and "#" in front.
    EXPECT_EQ(lista().cabecalho(3), "#primeiro-nome");
    EXPECT_FALSE(gJanela->menuColuna->isVisible());
}

TEST_F(TfrmListaTeste, MarcarComOMouse) {
    cincoLinhas();
    QWidget* vp = gJanela->cabecalhoMarcas->viewport();
    // A click on the marks band writes "1" in column 0 and updates the counter at once, while
    // pnlMarcados only appears after a delay, polled for up to 2.5 s.
    QTest::mouseClick(vp, Qt::LeftButton, {}, pontoMarca(0));
    EXPECT_EQ(coluna(0).first(), "1");
    EXPECT_EQ(gJanela->lblMarcados->text(), "Marcados: 1");
    // a barra de marcados aparece um segundo depois do clique
    EXPECT_FALSE(gJanela->pnlMarcados->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gJanela->pnlMarcados->isVisible(); }, 2500));
    EXPECT_GT(pixelsDesenhados(areaMarca(0)), 8); // o visto
    EXPECT_EQ(pixelsDesenhados(areaMarca(1)), 0); // linha sem marca: nada

    // arrastar com o botão apertado marca as linhas por onde passa
    QTest::mousePress(vp, Qt::LeftButton, {}, pontoMarca(1));
    // Built by hand so the move carries Qt::LeftButton in buttons(); dragging from row 1 to row 3
    // marks rows 1 to 3, which with row 0 makes four.
    QMouseEvent mover(QEvent::MouseMove, pontoMarca(3), vp->mapToGlobal(pontoMarca(3)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &mover);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, pontoMarca(3));
    EXPECT_EQ(coluna(0), (QStringList{"1", "1", "1", "1", ""}));
    EXPECT_EQ(lista().gMarcados, 4);

    // clique de novo desmarca
    QTest::mouseClick(vp, Qt::LeftButton, {}, pontoMarca(2));
    // Unmarking writes "0", not an empty string.
    EXPECT_EQ(coluna(0).at(2), "0");
    EXPECT_EQ(lista().gMarcados, 3);

    // Esc limpa tudo
    QTest::keyClick(grade(), Qt::Key_Escape);
    EXPECT_EQ(lista().gMarcados, 0);
    EXPECT_FALSE(gJanela->pnlMarcados->isVisible());
    EXPECT_EQ(coluna(0).count("1"), 0);
}

TEST_F(TfrmListaTeste, MarcarComShift) {
    cincoLinhas();
    clicar(0, 2);
    // Shift+baixo marca a linha que o cursor deixa
    QTest::keyClick(grade(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grade(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(coluna(0), (QStringList{"1", "1", "", "", ""}));
    EXPECT_EQ(lista().linhaAtual(), 3);
    EXPECT_TRUE(gJanela->pnlMarcados->isVisible());

    // Shift apertado grava a âncora; Shift+clique marca da âncora até a linha
    QTest::keyClick(grade(), Qt::Key_Escape);
    clicar(1, 2);
    // Pressing Shift stores the current lista row (2) as the anchor; the Shift+click on view row 3
    // marks lista rows 2 to 4, and releasing Shift resets the anchor to -1.
    QTest::keyPress(grade(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(lista().gSelectedRow, 2);
    clicar(3, 3, Qt::LeftButton, Qt::ShiftModifier);
    QTest::keyRelease(grade(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(lista().gSelectedRow, -1);
    // Row 0 reads "0" because Esc cleared it earlier.
    EXPECT_EQ(coluna(0), (QStringList{"0", "1", "1", "1", ""}));
    EXPECT_EQ(lista().gMarcados, 3);
}

TEST_F(TfrmListaTeste, IconesDeStatusDistintos) {
    // One row per status code, in view rows 0 to 6.
    carregar({{"", "", "a@x"},
              {"", "1", "b@x"},
              {"", "2", "c@x"},
              {"", "3", "d@x"},
              {"", "5", "e@x"},
              {"", "6", "f@x"},
              {"", "x", "g@x"}});
    // vazio, "1" e texto não numérico: sem ícone
    for (int r : {0, 1, 6})
        EXPECT_EQ(pixelsDesenhados(areaStatus(r)), 0) << r;
    // cada código com o seu desenho: cor dominante diferente
    EXPECT_GT(pixelsDesenhados(areaStatus(2), rgb(214, 48, 49)), 15);       // inválido: vermelho
    EXPECT_GT(pixelsDesenhados(areaStatus(3), rgb(221, 235, 252), 20), 10); // envelope azul claro
    EXPECT_GT(pixelsDesenhados(areaStatus(4), rgb(245, 158, 11)), 15);      // erro: laranja
    EXPECT_GT(pixelsDesenhados(areaStatus(5), rgb(226, 62, 97)), 15);       // excluído: rosa forte
    // The "2" icon holds no orange, so codes differ in drawing, not just in whether an icon
    // appears.
    EXPECT_EQ(pixelsDesenhados(areaStatus(2), rgb(245, 158, 11), 30), 0);
    // a dica do status diz o que é
    EXPECT_EQ(lista().headerData(4, Qt::Vertical, Qt::ToolTipRole).toString(), "Erro");
}

TEST_F(TfrmListaTeste, F3InsereEnderecosDigitados) {
    // One input with line breaks gives one address per line, each trimmed.
    gNotif.entradas = {"ana@x.com\nbia@x.com\n  caio@x.com  "};
    QTest::keyClick(grade(), Qt::Key_F3);
    EXPECT_EQ(coluna(2), (QStringList{"ana@x.com", "bia@x.com", "caio@x.com"}));
    EXPECT_EQ(gJanela->lblItens->text(), "Itens: 3");
    EXPECT_TRUE(gJanela->listaEditada());
    // textoPara joins the addresses with commas.
    EXPECT_EQ(gJanela->textoPara(), "ana@x.com,bia@x.com,caio@x.com");

    // A caixa "Para:" só abre a digitação com a lista vazia
    gNotif.entradas = {"dani@x.com"};
    gJanela->edtParaClick();
    // With rows in the list, clicking "Para:" consumes no input and adds nothing.
    EXPECT_EQ(gNotif.entradas.size(), 1);
    EXPECT_EQ(lista().RowCount(), 4);
    // After gridStart empties the list, the same click reads the pending input, and only the new
    // address remains.
    lista().gridStart();
    gJanela->edtParaClick();
    EXPECT_TRUE(gNotif.entradas.isEmpty());
    EXPECT_EQ(coluna(2), (QStringList{"dani@x.com"}));
}

TEST_F(TfrmListaTeste, EnterEBaixoNaUltimaLinhaCriamLinha) {
    carregar({{"", "", "a@x"}, {"", "", "b@x"}});
    clicar(0, 3);
    // Return moves down a row; RowCount 3 is two data rows plus row 0.
    QTest::keyClick(grade(), Qt::Key_Return);
    EXPECT_EQ(lista().linhaAtual(), 2);
    EXPECT_EQ(lista().RowCount(), 3);
    QTest::keyClick(grade(), Qt::Key_Return); // na última: linha nova
    EXPECT_EQ(lista().RowCount(), 4);
    EXPECT_EQ(lista().linhaAtual(), 3);
    // Down on the last row also appends a row, and moves the cursor to the address column (2).
    QTest::keyClick(grade(), Qt::Key_Down); // de novo na última: linha nova, na coluna 2
    EXPECT_EQ(lista().RowCount(), 5);
    EXPECT_EQ(grade()->currentIndex().row(), 3);
    EXPECT_EQ(grade()->currentIndex().column(), 2);
    EXPECT_TRUE(gJanela->listaEditada());
}

TEST_F(TfrmListaTeste, BuscaDestacaEMarca) {
    cincoLinhas();
    gJanela->localizar();
    EXPECT_TRUE(gJanela->pnlLocalizar->isVisible());
    QTest::keyClicks(gJanela->edtLocalizar, "Bi");
    // destaque: o trecho que casa (sem diferença de maiúsculas) ganha fundo verde
    const QFontMetrics fm(grade()->font());
    auto verdes = [&](int linhaModelo) {
        const QRect r = celula(linhaModelo, 2);
        const QRect trecho(r.left() + 5, r.top() + 2, fm.horizontalAdvance("bi"), fm.height());
        const QImage img = grade()->viewport()->grab().toImage();
        int n = 0;
        for (int y = trecho.top(); y <= trecho.bottom(); ++y)
            for (int x = trecho.left(); x <= trecho.right(); ++x)
                n += parecida(img.pixelColor(QPoint(x, y) * img.devicePixelRatio()),
                              DelegadoLista::corDestaque())
                         ? 1
                         : 0;
        return double(n) / double(trecho.width() * trecho.height());
    };
    EXPECT_GT(verdes(1), 0.4);                     // "bia@..."
    // The match is case-insensitive while typing: "Bi" highlights "bia@..." but nothing in
    // "ana@...".
    EXPECT_EQ(verdes(0), 0.0);                     // "ana@...": nada
    EXPECT_TRUE(parecida(fundo(1, 2), Qt::white)); // fora do trecho, branco

    // Return runs a case-sensitive search, so only the name "Bia" matches; the marked row moves to
    // the top and is painted with Highlight.
    QTest::keyClick(gJanela->edtLocalizar, Qt::Key_Return);
    // busca com maiúsculas: só "Bia" (coluna do nome)
    EXPECT_EQ(lista().gMarcados, 1);
    EXPECT_EQ(lista().celula(1, 2), "bia@exemplo.com.br"); // marcadas em cima
    EXPECT_EQ(lista().celula(1, 0), "1");
    EXPECT_TRUE(
        parecida(fundo(0, 3), gJanela->palette().color(QPalette::Active, QPalette::Highlight), 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gJanela->pnlMarcados->isVisible(); }, 2500));
}

TEST_F(TfrmListaTeste, ListasDeStatusDaBarraDeBusca) {
    cincoLinhas();
    lista().selecionarLinha(1, true);
    lista().selecionarLinha(2, true);
    gJanela->localizar();
    // "Erro" em "Alterar status para:"
    const int erro = gJanela->cmbMarcar->findText("Erro");
    ASSERT_GT(erro, 0);
    gJanela->cmbMarcar->setCurrentIndex(erro);
    // setCurrentIndex never emits activated, so the signal is emitted by hand as a user choice
    // would.
    emit gJanela->cmbMarcar->activated(erro);
    // "Erro" writes status "5" on the marked rows (Ana, Bia), clears the marks and resets the
    // combo to its first entry.
    EXPECT_EQ(coluna(1), (QStringList{"5", "5", "2", "", ""}));
    EXPECT_EQ(lista().gMarcados, 0);
    EXPECT_EQ(gJanela->cmbMarcar->currentIndex(), 0);

    const int inv = gJanela->cmbSelecionar->findText("Erro");
    // Selecting by status "Erro" marks every row whose status is "5".
    emit gJanela->cmbSelecionar->activated(inv);
    EXPECT_EQ(coluna(0), (QStringList{"1", "1", "", "", ""}));
    EXPECT_EQ(gJanela->lblMarcados->text(), "Marcados: 2");
    EXPECT_EQ(gJanela->cmbSelecionar->currentIndex(), 0);
}

// Os comandos que outras partes fazem: enquanto ninguém os liga, o menu e o painel
// avisam que chegam numa próxima versão; ligados, a ferramenta recebe a janela.
TEST_F(TfrmListaTeste, ComandosDeOutrasPartesAvisamAteSeremLigados) {
    const QString emBreve =
        QStringLiteral("\"Eliminar repetidos\" chega numa próxima versão do Vexilo.");
    QAction* repetidos = acaoDoMenu(gJanela->btnUtilitarios->menu(), "Eliminar repetidos");
    ASSERT_NE(repetidos, nullptr);
    // Emitted by hand so the menu runs its pre-show step without opening a popup.
    emit gJanela->btnUtilitarios->menu()->aboutToShow();
    ASSERT_TRUE(repetidos->isEnabled());
    repetidos->trigger();
    EXPECT_EQ(gNotif.fades, QStringList{emBreve});

    // Cada entrada sem quem a faça diz o que é, numa linha, pelo menu ou pelo painel.
    struct Caso {
        QMenu* menu;
        const char* item;
        const char* aviso;
    } casos[] = {
        {gJanela->btnAbrir->menu(), "Abrir arquivo texto ou CSV...",
         "\"Abrir arquivo texto ou CSV\" chega numa próxima versão do Vexilo."},
        {gJanela->btnAbrir->menu(), "Abrir arquivo do Excel (.xls, .xlsx)",
         "\"Abrir arquivo do Excel\" chega numa próxima versão do Vexilo."},
        {gJanela->btnMenuSalvar->menu(), "Salvar (F2)",
         "\"Salvar\" chega numa próxima versão do Vexilo."},
        {gJanela->btnMenuSalvar->menu(), "Salvar como...",
         "\"Salvar como\" chega numa próxima versão do Vexilo."},
        {gJanela->btnUtilitarios->menu(), "Identificar nomes",
         "\"Identificar nomes\" chega numa próxima versão do Vexilo."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        gNotif.fades.clear();
        QAction* a = acaoDoMenu(c.menu, QString::fromUtf8(c.item));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
        EXPECT_EQ(gNotif.fades, QStringList{QString::fromUtf8(c.aviso)});
    }
    gNotif.fades.clear();
    QPushButton* painel = nullptr;
    // Panel buttons are found by their "legenda" property, the caption used by the filter.
    for (QPushButton* b : gJanela->btnFerramentas)
        if (b->property("legenda").toString() == "Eliminar repetidos")
            painel = b;
    ASSERT_NE(painel, nullptr);
    ASSERT_TRUE(painel->isEnabled());
    QTest::mouseClick(painel, Qt::LeftButton);
    EXPECT_EQ(gNotif.fades, QStringList{emBreve});
    EXPECT_TRUE(gNotif.mensagens.isEmpty());

    // Ligado, menu e painel chegam a quem faz, sem aviso.
    gNotif.fades.clear();
    int feitos = 0;
    TfrmLista* j = gJanela.get();
    // Once a handler is bound through comando(...).ligar, both the menu entry and the panel button
    // reach it and no fade appears.
    j->comando(TfrmLista::cmdEliminarRepetidos).ligar(j, [&] { ++feitos; });
    repetidos->trigger();
    QTest::mouseClick(painel, Qt::LeftButton);
    EXPECT_EQ(feitos, 2);
    EXPECT_TRUE(gNotif.fades.isEmpty());

    // Menu da coluna: a coluna da marca é recusada antes da ferramenta, que age sobre a
    // coluna escolhida no cabeçalho.
    int colunaRecebida = -1;
    j->comando(TfrmLista::cmdEliminarRepetidosColuna).ligar(j, [&] {
        colunaRecebida = j->lista().gSortedColumn;
    });
    // Column 0 is rejected with a message before the bound handler runs.
    lista().gSortedColumn = 0;
    acaoDoMenu(gJanela->menuColuna, "Eliminar repetidos desta coluna")->trigger();
    EXPECT_EQ(colunaRecebida, -1);
    EXPECT_EQ(gNotif.ultimaMensagem(), "Essa coluna não pode ser usada");
    // With column 3 chosen, the handler reads gSortedColumn and sees 3.
    lista().gSortedColumn = 3;
    acaoDoMenu(gJanela->menuColuna, "Eliminar repetidos desta coluna")->trigger();
    EXPECT_EQ(colunaRecebida, 3);
    // a outra ferramenta da coluna ainda não tem quem a faça
    acaoDoMenu(gJanela->menuColuna, "Eliminar e-mails com sintaxe inválida nesta coluna")
        ->trigger();
    EXPECT_EQ(gNotif.fades, QStringList{"\"Eliminar e-mails com sintaxe inválida nesta coluna\" "
                                        "chega numa próxima versão do Vexilo."});
}

// A última lista só carrega quando há quem a carregue e o arquivo existe.
TEST_F(TfrmListaTeste, UltimaListaSoComQuemCarregue) {
    TfrmLista* j = gJanela.get();
    int carregadas = 0;
    // No handler: nothing happens and no fade appears.
    j->carregarUltimaLista(); // ninguém: sem aviso, não é um clique do usuário
    EXPECT_TRUE(gNotif.fades.isEmpty());
    j->comando(TfrmLista::cmdCarregarUltimaLista).ligar(j, [&] { ++carregadas; });
    // A handler is bound, but without lastrecipients.txt in the test folder it is not called.
    j->carregarUltimaLista(); // sem arquivo
    EXPECT_EQ(carregadas, 0);
    gravar("lastrecipients.txt", "ana@exemplo.com.br\r\n");
    j->carregarUltimaLista();
    EXPECT_EQ(carregadas, 1);
}

namespace {
class LeitorAnotado : public LeitorColagem {
public:
    QString colado;
    void colarCheck(ListaTrabalho&, const QString& t) override { colado = t; }
};
} // namespace

// "Colar" espera o leitor de textos da importação: desabilitado sem ele (Ctrl+V só
// avisa), habilitado assim que ele é ligado à lista.
TEST_F(TfrmListaTeste, ColarECopiar) {
    cincoLinhas();
    QAction* colar = acaoDoMenu(gJanela->btnEditar->menu(), "Colar (CTRL + V)");
    ASSERT_NE(colar, nullptr);
    EXPECT_FALSE(colar->isEnabled());
    QGuiApplication::clipboard()->setText("  novo@x.com\n");
    clicar(0, 2);
    QTest::keyClick(grade(), Qt::Key_V, Qt::ControlModifier);
    // Without a reader, Ctrl+V adds no row (RowCount stays 6) and only shows the fade.
    EXPECT_EQ(lista().RowCount(), 6);
    EXPECT_EQ(gNotif.fades, QStringList{"\"Colar\" chega numa próxima versão do Vexilo."});

    LeitorAnotado leitor;
    lista().setLeitorColagem(&leitor);
    EXPECT_TRUE(colar->isEnabled());
    QTest::keyClick(grade(), Qt::Key_V, Qt::ControlModifier);
    // The clipboard text reaches the reader trimmed, by both Ctrl+V and the menu entry.
    EXPECT_EQ(leitor.colado, "novo@x.com");
    leitor.colado.clear();
    colar->trigger();
    EXPECT_EQ(leitor.colado, "novo@x.com");
    // Detaching the reader disables "Colar" again.
    lista().setLeitorColagem(nullptr);
    EXPECT_FALSE(colar->isEnabled());

    // sem marcados copia tudo direto
    acaoDoMenu(gJanela->btnEditar->menu(), "Copiar")->trigger();
    // With nothing marked, "Copiar" copies every row at once, fields joined by ";" and rows ending
    // in a line break.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("ana@exemplo.com.br;Ana\n"));
    // com marcados, pergunta pelo menu
    lista().selecionarLinha(3, true);
    acaoDoMenu(gJanela->btnEditar->menu(), "Copiar")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gJanela->menuCopiar->isVisible(); }, 2000));
    acaoDoMenu(gJanela->menuCopiar, "Copiar itens marcados")->trigger();
    gJanela->menuCopiar->close();
    // Lista row 3 is Caio, so only his row is copied.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "caio@exemplo.com.br;Caio");
    EXPECT_EQ(gNotif.fades.last(), "Dados copiados...");
}

TEST_F(TfrmListaTeste, PaginasDeColunas) {
    cincoLinhas();
    acaoDoMenu(gJanela->btnColunas->menu(), "Renomear colunas")->trigger();
    EXPECT_EQ(gJanela->paginas->currentWidget(), gJanela->pgRenomear);
    // One edit per data column (2 and 3), filled with the current headers.
    ASSERT_EQ(gJanela->edtNomesColunas.size(), 2);
    EXPECT_EQ(gJanela->edtNomesColunas.at(0)->text(), "#email");
    gJanela->edtNomesColunas.at(1)->setText("Primeiro nome");
    QTest::mouseClick(gJanela->pgRenomear->findChild<QPushButton*>("btnSalvarNomes"),
                      Qt::LeftButton);
    // Saving normalises the name the way a header click does, and returns to the list page.
    EXPECT_EQ(lista().cabecalho(3), "#primeiro-nome");
    EXPECT_TRUE(gJanela->paginaListaVisivel());

    // Delete não age com outra página na frente
    acaoDoMenu(gJanela->btnColunas->menu(), "Excluir coluna")->trigger();
    EXPECT_EQ(gJanela->lstExcluirColuna->count(), 2);
    QTest::keyClick(gJanela.get(), Qt::Key_Delete);
    // Delete on the window with another page in front condemns nothing.
    EXPECT_EQ(coluna(1).count("6"), 0);
    QPushButton* excluir = gJanela->pgExcluirColuna->findChild<QPushButton*>("btnExcluirColuna");
    ASSERT_NE(excluir, nullptr);
    EXPECT_TRUE(gJanela->lstExcluirColuna->selectedItems().isEmpty());
    QTest::mouseClick(excluir, Qt::LeftButton);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "É preciso selecionar uma coluna para realizar essa operação");
    // With row 1 selected, the second column is removed (ColCount 4 to 3), and the list of columns
    // shrinks with it.
    gJanela->lstExcluirColuna->setCurrentRow(1);
    QTest::mouseClick(excluir, Qt::LeftButton);
    EXPECT_EQ(lista().ColCount(), 3);
    EXPECT_EQ(gJanela->lstExcluirColuna->count(), 1);

    // F4 cria coluna com o nome normalizado
    QTest::keyClick(gJanela.get(), Qt::Key_Escape);
    gNotif.entradas = {"Cidade"};
    QTest::keyClick(grade(), Qt::Key_F4);
    // F4 asks for a name and stores it normalised as a visible column 3.
    EXPECT_EQ(lista().cabecalho(3), "#cidade");
    EXPECT_FALSE(grade()->isColumnHidden(3));
}

TEST_F(TfrmListaTeste, MoverColunaArrastandoOTitulo) {
    carregar({{"", "", "a@x", "Ana", "SP"}});
    acaoDoMenu(gJanela->btnColunas->menu(), "Mover coluna")->trigger();
    EXPECT_TRUE(gJanela->pnlMoverColuna->isVisible());
    QHeaderView* h = grade()->horizontalHeader();
    EXPECT_TRUE(h->sectionsMovable());
    // moveSection does what a user's drag would; the model reorders its columns to match.
    h->moveSection(4, 2); // o mesmo que o arraste do usuário
    // Row 0 holds "" and "*" over columns 0 and 1, and the unnamed fifth field was given
    // "#campo4".
    EXPECT_EQ(lista().cabecalhos(), (QStringList{"", "*", "#campo4", "#email", "#nome"}));
    EXPECT_EQ(lista().celula(1, 2), "SP");
    // The view's visual order is reset to the model's order, moving is switched off and the panel
    // closes.
    EXPECT_EQ(h->visualIndex(2), 2); // a grade continua na ordem da lista
    EXPECT_FALSE(h->sectionsMovable());
    EXPECT_FALSE(gJanela->pnlMoverColuna->isVisible());
}

TEST_F(TfrmListaTeste, FiltroDasFerramentasECtrlL) {
    // Ctrl+L focuses the tool filter; typing filters the buttons case-insensitively by caption.
    QTest::keyClick(grade(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(gJanela->edtFiltroFerramentas->hasFocus());
    QTest::keyClicks(gJanela->edtFiltroFerramentas, "REPETIDOS");
    int visiveis = 0;
    for (QPushButton* b : gJanela->btnFerramentas)
        if (b->isVisible()) {
            ++visiveis;
            EXPECT_TRUE(b->property("legenda").toString().contains("repetidos"))
                << b->text().toStdString();
        }
    EXPECT_EQ(visiveis, 1);
    // A second Ctrl+L clears the filter and shows every button again.
    QTest::keyClick(grade(), Qt::Key_L, Qt::ControlModifier); // limpa
    for (QPushButton* b : gJanela->btnFerramentas)
        EXPECT_TRUE(b->isVisible());
    // O painel se alarga para as legendas de hoje: nenhuma aparece cortada, e cada uma
    // cabe no seu botão.
    for (QPushButton* b : gJanela->btnFerramentas) {
        EXPECT_EQ(b->text(), b->property("legenda").toString());
        // Each caption must fit inside its button with 16 px to spare.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 16, b->width())
            << b->text().toStdString();
    }
}

TEST_F(TfrmListaTeste, ResumoParaEListaEditada) {
    cincoLinhas();
    // Past three addresses the summary lists the first three, then "e N outros": 5 - 3 = 2.
    EXPECT_EQ(gJanela->textoPara(),
              "ana@exemplo.com.br,bia@exemplo.com.br,caio@exemplo.com.br e 2 outros");
    EXPECT_FALSE(gJanela->listaEditada());
    grade()->setCurrentIndex(lista().index(0, 3));
    grade()->edit(lista().index(0, 3));
    ASSERT_TRUE(grade()->editando());
    // The delegate's editor is found as a QLineEdit child of the viewport.
    auto* editor = grade()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Ana Maria");
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits the edit, and editando() is polled until the editor closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grade()->editando(); }, 2000));
    EXPECT_EQ(lista().celula(1, 3), "Ana Maria");
    EXPECT_TRUE(gJanela->listaEditada());
}
