/*
 * Drives a real TfrmLista window with LigacaoArquivosLista attached, and checks what that
 * attachment turns on. That covers clipboard paste, the open and save commands, text extraction in
 * the TfrmAbrir dialog, and the history page that takes the grid's place. SetUp builds the window,
 * creates the attachment on it, shows the window and waits until it is exposed. gLigacao is a raw
 * pointer; one test deletes it directly to see paste disabled again.
 */
#include "PastaTeste.h"
#include "core/Comando.h"
#include "extraction/TdtmExtrator.h"
#include "lists/HistoricoListas.h"
#include "lists/ImportacaoLista.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/LigacaoArquivosLista.h"
#include "lists/ui/PaginaHistorico.h"
#include "lists/ui/TfrmAbrir.h"
#include "lists/ui/TfrmLista.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

class ArquivosListaJanelaTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gJanela = std::make_unique<TfrmLista>();
        gLigacao = new LigacaoArquivosLista(gJanela.get());
        gJanela->resize(1150, 620);
        gJanela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    }
    void TearDown() override {
        // The window is destroyed before the base fixture tears down its folder.
        gJanela.reset();
        PastaTeste::TearDown();
    }
    // Finds a menu action by its exact visible text, or returns nullptr so callers can assert on
    // its presence.
    QAction* acao(QMenu* m, const QString& texto) const {
        for (QAction* a : m->actions())
            if (a->text() == texto)
                return a;
        return nullptr;
    }
    ListaTrabalho& lista() const { return gJanela->lista(); }

    std::unique_ptr<TfrmLista> gJanela;
    LigacaoArquivosLista* gLigacao = nullptr;
};

// Com a importação ligada, "Colar (CTRL + V)" e Ctrl+V na grade põem o texto da área de
// transferência na lista; os comandos de abrir e salvar deixam de avisar "em breve".
TEST_F(ArquivosListaJanelaTeste, colarEComandosLigados) {
    QAction* colar = acao(gJanela->btnEditar->menu(), "Colar (CTRL + V)");
    ASSERT_NE(colar, nullptr);
    EXPECT_TRUE(colar->isEnabled());
    // Leading spaces, a quoted field containing a comma, ';' separators and CRLF line ends. The
    // quotes keep "Silva, Ana" as one field.
    QApplication::clipboard()->setText("  \"Silva, Ana\";ana@x.com.br\r\nbia@x.com.br;Bia\r\n");
    colar->trigger();
    // Header plus the two pasted rows. Each row's fields keep their own order, so column 2 holds
    // the name in row 1 and the address in row 2.
    EXPECT_EQ(lista().RowCount(), 3);
    EXPECT_EQ(lista().celula(1, 2), "Silva, Ana");
    EXPECT_EQ(lista().celula(2, 2), "bia@x.com.br");
    EXPECT_TRUE(lista().gEditou);
    // No "coming soon" fade appears for paste.
    EXPECT_TRUE(gNotif.fades.isEmpty());

    for (auto c :
         {TfrmLista::cmdAbrirArquivoTexto, TfrmLista::cmdAbrirExcel, TfrmLista::cmdExtrairEmails,
          TfrmLista::cmdSalvar, TfrmLista::cmdSalvarComo, TfrmLista::cmdCarregarUltimaLista})
        EXPECT_TRUE(gJanela->comando(c).disponivel()) << int(c);
    EXPECT_NE(acao(gJanela->btnAbrir->menu(), "Importar..."), nullptr);
    EXPECT_NE(acao(gJanela->btnAbrir->menu(), "Histórico"), nullptr);

    // sem a ligação, "Colar" volta a ficar desabilitado
    delete gLigacao;
    EXPECT_FALSE(colar->isEnabled());
}

// "Extrair de um texto": o texto colado vira os endereços achados, que entram na lista,
// e a janela fecha.
TEST_F(ArquivosListaJanelaTeste, extrairDeUmTexto) {
    // The dialog opens straight on the text-extraction tab.
    TfrmAbrir dlg(gLigacao->importacao(), TdtmExtrator::instancia(), TfrmAbrir::pgExtrairTexto,
                  gJanela.get());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Abrir / importar");
    EXPECT_EQ(dlg.abas->currentIndex(), int(TfrmAbrir::pgExtrairTexto));
    EXPECT_EQ(dlg.abas->tabText(0), "Arquivo texto");
    EXPECT_EQ(dlg.abas->tabText(1), "Arquivo Excel");
    EXPECT_EQ(dlg.abas->tabText(2), "Extrair de um texto");
    // joao appears twice, once inside angle brackets. A mailto: address ends in ".com.b". The memo
    // is expected to list joao once, in order of first appearance, with that domain completed to
    // ".com.br".
    dlg.memoTexto->setPlainText("Equipe:\nJoão <joao@empresa.com.br>, maria@empresa.com.br;\n"
                                "mailto:vendas@loja.com.b (sem o r)\njoao@empresa.com.br");
    QTest::mouseClick(dlg.btnExtrair, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.memoTexto->toPlainText(),
              "joao@empresa.com.br\nmaria@empresa.com.br\nvendas@loja.com.br\n");
    // Header plus the three extracted addresses, which land under the "#email" column.
    EXPECT_EQ(lista().RowCount(), 4);
    EXPECT_EQ(lista().celula(3, 2), "vendas@loja.com.br");
    EXPECT_EQ(lista().cabecalho(2), "#email");
}

// O histórico toma o lugar da grade (sem as barras da lista); abrir uma lista salva
// acrescenta e volta para a grade.
TEST_F(ArquivosListaJanelaTeste, paginaHistorico) {
    // A saved list with a header and one data row in the folder the history page reads.
    gravar("dados/listas/clientes.txt", "*;#email;#nome\r\n3;ana@x.com.br;Ana\r\n");
    QWidget* barra = gJanela->findChild<QWidget*>("pnlFerramentas");
    ASSERT_NE(barra, nullptr);
    EXPECT_TRUE(barra->isVisible());
    acao(gJanela->btnAbrir->menu(), "Histórico")->trigger();
    PaginaHistorico* h = gLigacao->paginaHistorico();
    EXPECT_EQ(gJanela->paginas->currentWidget(), h);
    EXPECT_FALSE(barra->isVisible());
    ASSERT_EQ(h->lstFiles->model()->rowCount(), 1);
    EXPECT_EQ(h->lstFiles->model()->index(0, 1).data().toString(), "2");
    EXPECT_EQ(h->lstFiles->model()->headerData(2, Qt::Horizontal).toString(), "Criação");
    EXPECT_EQ(h->lstRecentes->model()->headerData(2, Qt::Horizontal).toString(), "Últ. abertura");

    // Typing part of the name in a different case selects the matching row.
    h->edtLocalizarSalvas->setText("CLIEN");
    EXPECT_EQ(h->lstFiles->selectionModel()->selectedRows().value(0).row(), 0);
    // The queued "yes" answers the single prompt that opening the saved list is expected to raise.
    gNotif.respostas = {mrSim};
    h->abrirSalva();
    // Opening brings back the grid with its toolbar. The list is then tied to the file and listed
    // first among the recent ones.
    EXPECT_EQ(gJanela->paginas->currentWidget(), gJanela->pgLista);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(lista().celula(1, 1), "3");
    EXPECT_EQ(lista().celula(1, 3), "Ana");
    EXPECT_EQ(lista().gArquivo, caminho("dados/listas/clientes.txt"));
    EXPECT_EQ(gLigacao->historico().recentes().value(0).nome, "clientes.txt");
}
