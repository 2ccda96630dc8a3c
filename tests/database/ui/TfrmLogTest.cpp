/*
 * Tests TfrmLog, the log window, over the rows of ModeloLog written by the LogTeste helpers
 * evento, tbLogInsert and encher. abrir() writes five events on three days, clears the new-row
 * count, and shows the window with the model's refresh delay set to zero so new rows appear
 * promptly. Checks read the model's rows and roles, the widgets the window exposes, and pixels
 * grabbed from the grid viewport. Requests to open files go to AbridorAnotado, which records the
 * path, so the export test can read the file that would have been opened.
 */
#include "database/ui/TfrmLog.h"

#include "../LogApoio.h"
#include "core/AbridorEnderecos.h"
#include "core/ArquivoTexto.h"
#include "database/ModeloLog.h"
#include "database/ui/DelegadoLog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// Every event falls in December 2026, so day filters and deletion by date give known results.
QDateTime dh(int dia, int h, int m) {
    return QDateTime(QDate(2026, 12, dia), QTime(h, m));
}

// Anota os arquivos que a janela mandaria abrir, sem abrir nada.
class AbridorAnotado : public AbridorEnderecos {
public:
    QStringList arquivos;
    // A URL that is not a local file fails the test; otherwise only the path is recorded.
    void abrir(const QUrl& u) override {
        EXPECT_TRUE(u.isLocalFile()) << u.toString().toStdString();
        arquivos << u.toLocalFile();
    }
};

} // namespace

class TfrmLogTeste : public LogTeste {
protected:
    // The window is destroyed before LogTeste::TearDown runs, so it is not alive while the base
    // fixture cleans up.
    void TearDown() override {
        janela.reset();
        LogTeste::TearDown();
    }

    // Alguns eventos de dias e tipos diferentes, e a janela aberta sobre eles.
    void abrir(bool comEventos = true) {
        // Newest first the rows are 11 (16th), 4, 81 and 8 (15th) and 8 (14th); the tests below
        // trace their results against this order.
        if (comEventos) {
            evento(8, dh(14, 10, 0), QStringLiteral("ana@x.com"), QStringLiteral("250 OK"));
            evento(8, dh(15, 9, 0), QStringLiteral("bia@x.com"), QStringLiteral("250 OK"));
            evento(81, dh(15, 11, 0), QStringLiteral("caio@x.com"),
                   QStringLiteral("550 FALHA: caixa inexistente"));
            evento(4, dh(15, 12, 0), QString(), QStringLiteral("Projeto salvo"));
            evento(11, dh(16, 8, 0), QString(), QStringLiteral("Envio interrompido"));
            // Clearing the new-row count and gZeros after writing means later checks only count
            // what happens with the window open.
            log()->zerar();
            gZeros = 0;
        }
        janela = std::make_unique<TfrmLog>(nullptr, &gAbridor);
        // Set after construction and before show, so any refresh triggered by showing or by later
        // inserts uses no delay.
        janela->modelo->gAtrasoAtualizacaoMs = 0;
        janela->show();
        // Geometry and pixel grabs below need the window actually exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    }

    ModeloLog* modelo() { return janela->modelo; }
    int linhas() { return modelo()->rowCount(); }
    // Reads CodigoRole from column 0 of each row, in display order.
    QList<int> codigosVisiveis() {
        QList<int> r;
        for (int i = 0; i < linhas(); ++i)
            r << modelo()->data(modelo()->index(i, 0), ModeloLog::CodigoRole).toInt();
        return r;
    }
    // The filter bar animates, so this waits up to 3 s for the height; a height of 0 must also
    // mean hidden.
    bool barraEm(int altura) {
        return QTest::qWaitFor(
            [&] {
                return janela->pnFiltros->height() == altura &&
                       janela->pnFiltros->isVisible() == (altura > 0);
            },
            3000);
    }
    // A cor pintada no fundo de uma célula, longe do texto.
    QColor corNaCelula(int linha, int coluna) {
        // Samples 4 pixels inside the cell's right edge, at mid height, where the text does not
        // reach.
        const QRect r = janela->grdLog->visualRect(modelo()->index(linha, coluna));
        const QImage img = janela->grdLog->viewport()->grab().toImage();
        return img.pixelColor(r.right() - 4, r.center().y());
    }

    AbridorAnotado gAbridor;
    std::unique_ptr<TfrmLog> janela;
    // Declared after gAbridor, so it binds to a member already constructed.
    QStringList& gAbertos = gAbridor.arquivos;
};

// Fixed widths of 60 and 160, a description column that fills the rest of the viewport even after
// a resize, no horizontal scroll, a closed filter bar, and the colors: the current cell in the
// code 1 color, row 0 (code 11) and row 2 (code 81) in their type colors.
TEST_F(TfrmLogTeste, AparenciaEColunas) {
    abrir();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Log de atividades (ESC para fechar)"));
    EXPECT_FALSE(janela->windowFlags() & Qt::WindowStaysOnTopHint);
    QTableView* g = janela->grdLog;
    EXPECT_EQ(g->columnWidth(ModeloLog::colIdLog), 60);
    EXPECT_EQ(g->columnWidth(ModeloLog::colTipoLog), 160);
    int outras = 0;
    // Sums the widths of every column before the description.
    for (int c = 0; c < ModeloLog::colDescricao; ++c)
        outras += g->columnWidth(c);
    // a descrição ocupa o resto da área visível, também depois de mudar o tamanho
    EXPECT_EQ(g->columnWidth(ModeloLog::colDescricao), g->viewport()->width() - outras);
    janela->resize(janela->width() + 200, janela->height());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return g->columnWidth(ModeloLog::colDescricao) == g->viewport()->width() - outras;
    }));
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0); // sem rolagem para o lado
    // fechada enquanto não há filtro
    EXPECT_FALSE(janela->pnFiltros->isVisible());
    EXPECT_EQ(janela->pnFiltros->height(), 0);
    EXPECT_FALSE(janela->pnEliminar->isVisible());
    // as mais novas primeiro, com o nome do tipo
    ASSERT_EQ(linhas(), 5);
    EXPECT_EQ(modelo()->data(modelo()->index(0, ModeloLog::colTipoLog)).toString(),
              QStringLiteral("ENVIO_INTERROMPIDO"));
    EXPECT_EQ(janela->lbTotal->text(), QStringLiteral("5 eventos"));
    // a célula escolhida na cor do código 1; as outras na cor do tipo da linha
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(corNaCelula(0, g->currentIndex().column()), QColor(0x52, 0xCB, 0x34));
    EXPECT_EQ(corNaCelula(0, ModeloLog::colQtd), QColor(0xE1, 0xB6, 0x9B));
    EXPECT_EQ(corNaCelula(2, ModeloLog::colQtd), QColor(0xEE, 0xDC, 0xC4));
}

// Filtering the 15th leaves 4, 81 and 8 and shows the date chip and the bar at 50; undoing returns
// all 5 rows and closes the bar.
TEST_F(TfrmLogTeste, FiltroDeDataComFichaEBarra) {
    abrir();
    janela->edtData->setDate(QDate(2026, 12, 15));
    QTest::mouseClick(janela->btnIrData, Qt::LeftButton);
    EXPECT_EQ(codigosVisiveis(), (QList<int>{4, 81, 8}));
    EXPECT_FALSE(janela->chipData->isHidden());
    EXPECT_EQ(janela->lbChipData->text(), QStringLiteral("15/12/2026"));
    EXPECT_TRUE(janela->chipConteudo->isHidden());
    ASSERT_TRUE(barraEm(50));

    QTest::mouseClick(janela->btnDesfazerData, Qt::LeftButton);
    EXPECT_EQ(linhas(), 5);
    EXPECT_TRUE(janela->chipData->isHidden());
    ASSERT_TRUE(barraEm(0));
}

// The error button leaves 11 and 81 and the highlight shape slides to it; a category and a day
// combine, so sent plus the 15th leaves one 8. Showing all drops only the category and keeps the
// day.
TEST_F(TfrmLogTeste, FiltroDeCategoriaMoveAMarca) {
    abrir();
    QTest::mouseClick(janela->btnErros, Qt::LeftButton);
    EXPECT_EQ(codigosVisiveis(), (QList<int>{11, 81}));
    EXPECT_EQ(janela->categoriaEscolhida(), janela->btnErros);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return janela->shpDestaque->geometry() == janela->btnErros->geometry(); }));
    // os botões do painel não mostram a ficha de categoria
    EXPECT_TRUE(janela->chipCategoria->isHidden());
    EXPECT_FALSE(janela->pnFiltros->isVisible());

    QTest::mouseClick(janela->btnEnviados, Qt::LeftButton);
    EXPECT_EQ(codigosVisiveis(), (QList<int>{8, 8}));
    // com o dia junto, as duas condições valem
    janela->edtData->setDate(QDate(2026, 12, 15));
    QTest::mouseClick(janela->btnIrData, Qt::LeftButton);
    EXPECT_EQ(codigosVisiveis(), (QList<int>{8}));

    QTest::mouseClick(janela->btnMostrarTudo, Qt::LeftButton);
    EXPECT_EQ(codigosVisiveis(), (QList<int>{4, 81, 8}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return janela->shpDestaque->geometry() == janela->btnMostrarTudo->geometry(); }));
}

// Typing starts a 500 ms timer and the delegate highlights the text at once; when it fires,
// "falha" matches "FALHA" in code 81's description regardless of case. Clearing the box undoes the
// filter immediately.
TEST_F(TfrmLogTeste, FiltroDeTextoEsperaADigitacao) {
    abrir();
    janela->edtFiltro->setFocus();
    QTest::keyClicks(janela->edtFiltro, QStringLiteral("falha"));
    // ainda digitando: nada filtrado, mas o texto já é destacado na grade
    EXPECT_EQ(linhas(), 5);
    EXPECT_TRUE(janela->tmrFiltro.isActive());
    EXPECT_EQ(janela->tmrFiltro.interval(), 500);
    EXPECT_EQ(janela->delegado->gDestaque, QStringLiteral("falha"));
    // 500 ms depois da última tecla
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhas() == 1; }, 3000));
    EXPECT_EQ(codigosVisiveis(), QList<int>{81});
    EXPECT_FALSE(janela->chipConteudo->isHidden());
    ASSERT_TRUE(barraEm(50));

    // o destaque amarelo sobre a ocorrência, na descrição
    const QRect r = janela->grdLog->visualRect(modelo()->index(0, ModeloLog::colDescricao));
    const QImage img = janela->grdLog->viewport()->grab().toImage();
    bool amarelo = false;
    // Scans across the description cell 5 pixels below its top, stopping at the first yellow
    // pixel.
    for (int x = r.left(); x < r.right() && !amarelo; ++x)
        amarelo = img.pixelColor(x, r.top() + 5) == QColor(Qt::yellow);
    EXPECT_TRUE(amarelo);

    // caixa vazia: sai na hora, sem esperar o temporizador
    janela->edtFiltro->clear();
    EXPECT_EQ(linhas(), 5);
    EXPECT_FALSE(janela->tmrFiltro.isActive());
    EXPECT_TRUE(janela->chipConteudo->isHidden());
    ASSERT_TRUE(barraEm(0));
}

TEST_F(TfrmLogTeste, DesfazerFiltroDeConteudo) {
    abrir();
    janela->edtFiltro->setText(QStringLiteral("BIA@"));
    QTest::mouseClick(janela->btnFiltrar, Qt::LeftButton); // OK sem esperar
    EXPECT_EQ(linhas(), 1);
    QTest::mouseClick(janela->btnDesfazerConteudo, Qt::LeftButton);
    EXPECT_EQ(linhas(), 5);
    EXPECT_TRUE(janela->edtFiltro->text().isEmpty());
    EXPECT_TRUE(janela->chipConteudo->isHidden());
}

// A one-second highlight leaves time for the checks. One insert with two addresses separated by a
// line break yields two rows (5 becomes 7) and raises the counter by 2; both are marked new and
// painted 00FF00 while row 2, code 11, keeps its type color. When the timer clears the count, the
// marks and colors go back.
TEST_F(TfrmLogTeste, LinhasNovasVerdeLimaoAteOTemporizador) {
    abrir();
    janela->tmrDestaque.setInterval(1000);
    const int incsAntes = gIncs;
    tbLogInsert(81, dh(20, 10, 0), 1, QStringLiteral("novo@x.com\nnovo2@x.com"),
                QStringLiteral("550"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhas() == 7; }, 2000));
    EXPECT_EQ(gIncs, incsAntes + 2); // o selo cresce por linha gravada
    EXPECT_TRUE(janela->tmrDestaque.isActive());
    EXPECT_TRUE(modelo()->data(modelo()->index(0, 0), ModeloLog::NovoRole).toBool());
    EXPECT_TRUE(modelo()->data(modelo()->index(1, 0), ModeloLog::NovoRole).toBool());
    EXPECT_FALSE(modelo()->data(modelo()->index(2, 0), ModeloLog::NovoRole).toBool());
    EXPECT_EQ(corNaCelula(1, ModeloLog::colQtd), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(corNaCelula(2, ModeloLog::colQtd), QColor(0xE1, 0xB6, 0x9B));

    // o temporizador dispara: o selo some e as linhas voltam à cor do tipo
    ASSERT_TRUE(QTest::qWaitFor([&] { return gZeros > 0; }, 3000));
    EXPECT_FALSE(modelo()->data(modelo()->index(0, 0), ModeloLog::NovoRole).toBool());
    EXPECT_EQ(corNaCelula(1, ModeloLog::colQtd), QColor(0xEE, 0xDC, 0xC4));
}

// With 400 rows and the view scrolled to row 200, two new rows on top must not move what the
// reader sees. At the top, a new row keeps the view at 0 and selects row 0.
TEST_F(TfrmLogTeste, EventoNovoNaoArrastaQuemEstaLendoLaEmbaixo) {
    encher(400);
    abrir(false);
    QScrollBar* barra = janela->grdLog->verticalScrollBar();
    barra->setValue(200);
    // The test treats the scrollbar value as the index of the top row.
    const qint64 idNaTela = modelo()->idLog(200);
    tbLogInsert(8, dh(30, 10, 0), 1, QStringLiteral("a@x.com\nb@x.com"), QStringLiteral("ok"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhas() == 402; }, 2000));
    EXPECT_EQ(modelo()->idLog(barra->value()), idNaTela);
    // no topo, a grade vai para a primeira linha
    barra->setValue(0);
    tbLogInsert(8, dh(30, 11, 0), 1, QStringLiteral("c@x.com"), QStringLiteral("ok"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhas() == 403; }, 2000));
    EXPECT_EQ(barra->value(), 0);
    EXPECT_EQ(janela->grdLog->currentIndex().row(), 0);
}

// The window must be active so Escape reaches it; closing hides it and clears the new-row count.
TEST_F(TfrmLogTeste, EscFechaEZeraOSelo) {
    abrir();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    tbLogInsert(8, dh(20, 10, 0), 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(log()->qtdNovos(), 1);
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_GE(gZeros, 1);
    EXPECT_EQ(log()->qtdNovos(), 0);
}

// With no filter, "filtered rows" is disabled, "everything" is chosen and the date defaults to
// today; the panel sits centered over the grid, 100 pixels above its middle. Cancel deletes
// nothing; Limpar deletes all 5 with no further question.
TEST_F(TfrmLogTeste, ExcluirSemFiltroAbreEmLimparTudo) {
    abrir();
    QTest::mouseClick(janela->btnExcluirLog, Qt::LeftButton);
    ASSERT_TRUE(janela->pnEliminar->isVisible());
    EXPECT_FALSE(janela->rbFiltrados->isEnabled());
    EXPECT_TRUE(janela->rbTudo->isChecked());
    EXPECT_EQ(janela->edtDataExclusao->date(), QDate::currentDate());
    // centrado sobre a grade, 100 pixels acima do meio
    const QRect g = janela->grdLog->geometry();
    const QRect p = janela->pnEliminar->geometry();
    EXPECT_NEAR(p.center().x(), g.center().x(), 1);
    EXPECT_NEAR(p.center().y(), g.center().y() - 100, 1);

    // Cancelar não apaga nada
    QTest::mouseClick(janela->btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(janela->pnEliminar->isVisible());
    EXPECT_EQ(contar(), 5);

    QTest::mouseClick(janela->btnExcluirLog, Qt::LeftButton);
    QTest::mouseClick(janela->btnLimpar, Qt::LeftButton);
    EXPECT_FALSE(janela->pnEliminar->isVisible());
    EXPECT_EQ(contar(), 0);
    EXPECT_EQ(linhas(), 0);
    EXPECT_TRUE(gNotif.mensagens.isEmpty()); // sem pergunta a mais
}

// "250 ok" matches the two code 8 rows regardless of case; deleting the filtered ones leaves 3.
// Deleting before 16/12 ignores the "x" text filter and leaves only the 16/12 event.
TEST_F(TfrmLogTeste, ExcluirAntesDaDataEFiltrados) {
    abrir();
    // com o filtro de conteúdo ligado a escolha dos filtrados fica disponível
    janela->edtFiltro->setText(QStringLiteral("250 ok"));
    QTest::mouseClick(janela->btnFiltrar, Qt::LeftButton);
    ASSERT_EQ(linhas(), 2);
    QTest::mouseClick(janela->btnExcluirLog, Qt::LeftButton);
    EXPECT_TRUE(janela->rbFiltrados->isEnabled());
    EXPECT_TRUE(janela->rbAntesDaData->isChecked());
    janela->rbFiltrados->setChecked(true);
    QTest::mouseClick(janela->btnLimpar, Qt::LeftButton);
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(contar(), 3); // só as duas que apareciam

    QTest::mouseClick(janela->btnDesfazerConteudo, Qt::LeftButton);
    ASSERT_EQ(linhas(), 3);
    janela->edtFiltro->setText(QStringLiteral("x"));
    QTest::mouseClick(janela->btnFiltrar, Qt::LeftButton);
    QTest::mouseClick(janela->btnExcluirLog, Qt::LeftButton);
    janela->rbAntesDaData->setChecked(true);
    janela->edtDataExclusao->setDate(QDate(2026, 12, 16));
    QTest::mouseClick(janela->btnLimpar, Qt::LeftButton);
    EXPECT_EQ(contar(), 1); // ficou só o de 16/12
    // After deleting, the current row is the first one, or none if the grid is empty.
    EXPECT_EQ(janela->grdLog->currentIndex().row(), linhas() > 0 ? 0 : -1);
}

TEST_F(TfrmLogTeste, ListarEmailsGravaEAbreOArquivo) {
    abrir();
    gNotif.respostas = {mrNao};
    QTest::mouseClick(janela->btnListarEmails, Qt::LeftButton);
    EXPECT_TRUE(gAbertos.isEmpty());

    QTest::mouseClick(janela->btnErros, Qt::LeftButton);
    gNotif.respostas = {mrSim};
    QTest::mouseClick(janela->btnListarEmails, Qt::LeftButton);
    ASSERT_EQ(gAbertos, QStringList{caminho(QStringLiteral("log-export.txt"))});
    EXPECT_EQ(ArquivoTexto::lerLinhas(gAbertos.first()), QStringList{QStringLiteral("caio@x.com")});
}

// config_nolog.txt holding -1 makes the box start checked; each click writes 0 or -1 to the file,
// and while it reads -1 an insert is not recorded, so the count stays at 1. exibir returns the
// same window until liberar clears the instance.
TEST_F(TfrmLogTeste, NaoRegistrarLog) {
    gravar(QStringLiteral("config_nolog.txt"), "-1");
    TfrmLog* j = TfrmLog::exibir();
    ASSERT_TRUE(j);
    EXPECT_TRUE(j->isVisible());
    EXPECT_TRUE(j->chkNaoRegistrar->isChecked()); // relido ao abrir
    QTest::mouseClick(j->chkNaoRegistrar, Qt::LeftButton);
    EXPECT_EQ(ler(QStringLiteral("config_nolog.txt")).trimmed(), QByteArray("0"));
    tbLogInsert(8, dh(20, 10, 0), 1, QStringLiteral("a@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(contar(), 1);
    QTest::mouseClick(j->chkNaoRegistrar, Qt::LeftButton);
    EXPECT_EQ(ler(QStringLiteral("config_nolog.txt")).trimmed(), QByteArray("-1"));
    tbLogInsert(8, dh(20, 10, 0), 1, QStringLiteral("b@x.com"), QStringLiteral("ok"));
    EXPECT_EQ(contar(), 1);
    // a mesma janela volta
    EXPECT_EQ(TfrmLog::exibir(), j);
    TfrmLog::liberar();
    EXPECT_EQ(TfrmLog::instancia(), nullptr);
}

// With 50000 rows, scrolling to the bottom must read at most 4 pages, so the rows in between are
// never fetched, and the last row is the oldest event, id 1000.
TEST_F(TfrmLogTeste, MuitasLinhasSoAsVisiveisSaoLidas) {
    encher(50000);
    abrir(false);
    ASSERT_EQ(linhas(), 50000);
    janela->grdLog->scrollToBottom();
    // Gives the scroll a moment to settle before forcing a repaint that fetches the rows now in
    // view.
    QTest::qWait(50);
    janela->grdLog->viewport()->repaint();
    // só as páginas do começo e do fim foram lidas
    EXPECT_LE(modelo()->paginasLidas(), 4);
    const QModelIndex fim =
        janela->grdLog->indexAt(QPoint(5, janela->grdLog->viewport()->height() - 5));
    ASSERT_TRUE(fim.isValid());
    EXPECT_EQ(fim.row(), 49999);
    EXPECT_EQ(modelo()->idLog(49999), 1000); // a mais antiga de encher()
}
