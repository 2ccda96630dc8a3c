/*
 * Drives the cleanup pages of PaginasLimpeza inside a real TfrmLista. Each test fills the list
 * with addresses, fires a window command and fills in the page's widgets. It then checks which
 * rows end up condemned ("6" in column 1) or edited, and that the grid page comes back.
 * QAbstractItemModelTester watches the list model in fatal mode for the whole test, so any breach
 * of the model contract during these edits aborts the run. The exclusion-list source and the file
 * chooser are the local fakes, so no dialog opens and loads can be counted.
 */
#include "lists/ui/PaginasLimpeza.h"

#include "../ListaTeste.h"
#include "PastaTeste.h"
#include "core/Comando.h"
#include "exclusion/ConjuntoExclusao.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {

class FonteTeste : public FonteListasExclusao {
public:
    // Counts its calls and returns one exact address plus one whole-domain wildcard.
    ConjuntoExclusao carregarTodas() override {
        ++vezes;
        ConjuntoExclusao c;
        c.adicionar("saiu@x.com");
        c.adicionar("*@bloqueado.com");
        return c;
    }
    int vezes = 0;
};

class EscolhaTeste : public PaginasLimpeza::EscolhaArquivos {
public:
    // Returns whatever the test put in arquivos; an empty list stands for the user cancelling.
    QStringList escolher(QWidget*) override { return arquivos; }
    QStringList arquivos;
};

// Looks a button up by object name inside one page; nullptr if it is not there.
QPushButton* botaoDe(QWidget* pagina, const char* nome) {
    return pagina->findChild<QPushButton*>(QString::fromUtf8(nome));
}

} // namespace

class PaginasLimpezaTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gJanela = std::make_unique<TfrmLista>();
        gJanela->resize(1150, 620);
        // Created before the pages so every change they make to the model is watched. It is reset
        // first in TearDown so it stops watching before the window and its model go away.
        gVerificador = std::make_unique<QAbstractItemModelTester>(
            &gJanela->lista(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The pages get the window, the fake exclusion source and the data folder under src/lists
        // in the sources.
        gPaginas =
            new PaginasLimpeza(gJanela.get(), &gFonte, {},
                               QStringLiteral(VEXILO_FONTES_TESTE_PADRAO "/../src/lists/dados"));
        gPaginas->setEscolhaArquivos(&gEscolha);
        gJanela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    }
    void TearDown() override {
        gVerificador.reset();
        gJanela.reset();
        PastaTeste::TearDown();
    }
    ListaTrabalho& lista() const { return gJanela->lista(); }
    // Each address goes in column 2 with columns 0 and 1 empty.
    void enderecos(const QStringList& e) {
        QList<QStringList> linhas;
        for (const QString& s : e)
            linhas.append({QString(), QString(), s});
        carregarLinhas(lista(), linhas);
    }
    // Sorted so tests compare the set of condemned addresses whatever the row order.
    QStringList condenados() const {
        QStringList r;
        for (int l = 1; l < lista().RowCount(); ++l)
            if (lista().celula(l, 1) == "6")
                r << lista().celula(l, 2);
        r.sort();
        return r;
    }
    QWidget* paginaAtual() const { return gJanela->paginas->currentWidget(); }

    std::unique_ptr<TfrmLista> gJanela;
    std::unique_ptr<QAbstractItemModelTester> gVerificador;
    PaginasLimpeza* gPaginas = nullptr;
    FonteTeste gFonte;
    EscolhaTeste gEscolha;
};

TEST_F(PaginasLimpezaTeste, RepetidosPelaPagina) {
    enderecos({"a@x.com", "b@x.com", "a@x.com"});
    gJanela->comando(TfrmLista::cmdEliminarRepetidos).acionar();
    ASSERT_EQ(paginaAtual(), gPaginas->pgRepetidos);
    // The list gets a "#nome" column even though only addresses were loaded.
    EXPECT_EQ(gPaginas->lstRepetidos->count(), 2); // "#email", "#nome"
    EXPECT_EQ(gPaginas->lstRepetidos->item(0)->text(), "#email");

    // Sem coluna escolhida, só a mensagem.
    QTest::mouseClick(botaoDe(gPaginas->pgRepetidos, "btnAplicarRepetidos"), Qt::LeftButton);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "É preciso selecionar uma coluna para realizar essa operação");
    EXPECT_TRUE(condenados().isEmpty());
    EXPECT_EQ(paginaAtual(), gPaginas->pgRepetidos);

    gPaginas->lstRepetidos->setCurrentRow(0);
    QTest::mouseClick(botaoDe(gPaginas->pgRepetidos, "btnAplicarRepetidos"), Qt::LeftButton);
    EXPECT_EQ(condenados(), QStringList{"a@x.com"});
    EXPECT_TRUE(gJanela->paginaListaVisivel());
    EXPECT_TRUE(gJanela->pnlExclusao->isVisibleTo(gJanela.get()));
}

TEST_F(PaginasLimpezaTeste, MenuDaColunaPerguntaAntes) {
    enderecos({"bom@x.com", "ruim@@x.com"});
    // Column 2 is the "#email" column, which the question names.
    lista().gSortedColumn = 2;
    // Two queued answers: the first run gets "no" and changes nothing, the second gets "yes" and
    // condemns the invalid address.
    gNotif.respostas = {mrNao, mrSim};
    gJanela->comando(TfrmLista::cmdEliminarInvalidosColuna).acionar();
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Deseja eliminar registros com e-mails inválidos na coluna #email?");
    EXPECT_TRUE(condenados().isEmpty());
    gJanela->comando(TfrmLista::cmdEliminarInvalidosColuna).acionar();
    EXPECT_EQ(condenados(), QStringList{"ruim@@x.com"});
}

TEST_F(PaginasLimpezaTeste, SubstituirMostraOsPassosAosPoucos) {
    enderecos({"ana@hotmail.com", "bia@HOTMAIL.com"});
    gJanela->comando(TfrmLista::cmdSubstituir).acionar();
    ASSERT_EQ(paginaAtual(), gPaginas->pgSubstituir);
    // The action panel and the apply button stay hidden until a column is chosen; the inputs stay
    // hidden until an action is chosen.
    EXPECT_FALSE(gPaginas->pnlAcoes->isVisible());
    EXPECT_FALSE(gPaginas->btnAplicarSubstituir->isVisible());

    gPaginas->lstSubstituirColuna->setCurrentRow(0);
    EXPECT_TRUE(gPaginas->pnlAcoes->isVisible());
    EXPECT_TRUE(gPaginas->btnAplicarSubstituir->isVisible());
    EXPECT_FALSE(gPaginas->pnlEntradas->isVisible());

    gPaginas->cmbAcao->setCurrentIndex(
        gPaginas->cmbAcao->findText("Substituir um texto por outro"));
    EXPECT_TRUE(gPaginas->pnlEntradas->isVisible());
    EXPECT_EQ(gPaginas->lblTexto->text(), "Substituir o seguinte texto:");
    EXPECT_TRUE(gPaginas->edtPor->isVisible());
    gPaginas->edtTexto->setText("hotmail");
    gPaginas->edtPor->setText("outlook");
    QTest::mouseClick(gPaginas->btnAplicarSubstituir, Qt::LeftButton);
    // The replacement ignores case: "HOTMAIL" also becomes "outlook".
    EXPECT_EQ(lista().celula(1, 2), "ana@outlook.com");
    EXPECT_EQ(lista().celula(2, 2), "bia@outlook.com");
    EXPECT_TRUE(gJanela->paginaListaVisivel());

    // Outra ação: uma entrada só.
    gJanela->comando(TfrmLista::cmdSubstituir).acionar();
    gPaginas->lstSubstituirColuna->setCurrentRow(0);
    gPaginas->cmbAcao->setCurrentIndex(gPaginas->cmbAcao->findText("Adicionar texto no final"));
    EXPECT_EQ(gPaginas->lblTexto->text(), "Informe o texto a ser aplicado:");
    // Appending text needs one input, so the second field is hidden.
    EXPECT_FALSE(gPaginas->edtPor->isVisible());
}

TEST_F(PaginasLimpezaTeste, ListasDeExclusaoCarregaUmaVez) {
    enderecos({"saiu@x.com", "fica@x.com", "z@bloqueado.com"});
    gJanela->comando(TfrmLista::cmdEliminarListasExclusao).acionar();
    EXPECT_EQ(gFonte.vezes, 1);
    EXPECT_EQ(condenados(), QStringList({"saiu@x.com", "z@bloqueado.com"}));
    EXPECT_TRUE(gJanela->pnlExclusao->isVisibleTo(gJanela.get()));
}

TEST_F(PaginasLimpezaTeste, ViaArquivoComAPrimeiraColunaJaEscolhida) {
    gravar("enviados.csv", "ana@x.com;Ana\n");
    enderecos({"ana@x.com", "bia@x.com"});
    gJanela->comando(TfrmLista::cmdExcluirViaArquivo).acionar();
    ASSERT_EQ(paginaAtual(), gPaginas->pgViaArquivo);
    EXPECT_EQ(gPaginas->lstViaArquivo->currentRow(), 0);
    // An empty choice acts as a cancel and condemns nothing.
    gEscolha.arquivos = {}; // desistiu na janela de abrir
    QTest::mouseClick(gPaginas->btnSelecionarArquivos, Qt::LeftButton);
    EXPECT_TRUE(condenados().isEmpty());
    gEscolha.arquivos = {caminho("enviados.csv")};
    QTest::mouseClick(gPaginas->btnSelecionarArquivos, Qt::LeftButton);
    EXPECT_EQ(condenados(), QStringList{"ana@x.com"});
    EXPECT_TRUE(gJanela->paginaListaVisivel());
}

TEST_F(PaginasLimpezaTeste, SeletivaLeAPagina) {
    enderecos({"a@loja.com", "sac@loja.com", "b@loja.com", "c@loja.com"});
    gJanela->comando(TfrmLista::cmdOtimizar).acionar();
    ASSERT_EQ(paginaAtual(), gPaginas->pgSeletiva);
    // Defaults shown when the page opens: a maximum of 5 and the term "contato@".
    EXPECT_EQ(gPaginas->edtMaximo->text(), "5");
    EXPECT_EQ(gPaginas->memTermos->toPlainText(), "contato@");
    gPaginas->edtMaximo->setText("1");
    gPaginas->memTermos->setPlainText("contato@\nsac@");
    QTest::mouseClick(gPaginas->btnSeletiva, Qt::LeftButton);
    EXPECT_EQ(condenados(), QStringList({"a@loja.com", "b@loja.com", "c@loja.com"}));
}

TEST_F(PaginasLimpezaTeste, NomesPelaPagina) {
    enderecos({"mariana.souza@x.com", "zzz@x.com"});
    gJanela->comando(TfrmLista::cmdIdentificarNomes).acionar();
    ASSERT_EQ(paginaAtual(), gPaginas->pgNomes);
    EXPECT_EQ(gPaginas->lstNomes->currentRow(), 0);
    gPaginas->rbAmigavel->setChecked(true);
    QTest::mouseClick(botaoDe(gPaginas->pgNomes, "btnAplicarNomes"), Qt::LeftButton);
    // The first part of "mariana.souza" becomes a capitalized name. "zzz" comes back as "@zzz".
    EXPECT_EQ(lista().celula(1, 3), "Mariana");
    EXPECT_EQ(lista().celula(2, 3), "@zzz");
    EXPECT_EQ(gNotif.fades.last(), "Operação realiza");
    EXPECT_TRUE(gJanela->paginaListaVisivel());
}

TEST_F(PaginasLimpezaTeste, ContarDominiosNaoMudaALista) {
    QStringList e;
    for (int i = 0; i < 6; ++i)
        e << QStringLiteral("p%1@loja.com").arg(i);
    enderecos(e);
    gJanela->comando(TfrmLista::cmdContarDominios).acionar();
    EXPECT_TRUE(condenados().isEmpty());
    // Counting domains marks no rows and shows no fade.
    EXPECT_TRUE(gNotif.fades.isEmpty()); // nada de "chega numa próxima versão"
}
