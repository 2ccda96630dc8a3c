/*
 * Exercises the attachments tab through the widgets a user touches. Files arrive by a simulated
 * desktop drag and drop, or by the attach button with a scripted dialog answer. They leave by the
 * Delete key or the remove-all button, each confirmed through scripted notifier answers. After
 * each step the tests check that four things agree: the shared attachment list on the page, the
 * tree rows, the count and size labels, and the attachments button on the message page. The last
 * test saves the list, remounts the page and loads it back.
 */
#include "compose/ui/TfrmAnexos.h"

#include "ApoioEditor.h"

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>

namespace {

class TfrmAnexosTest : public EditorTeste {
protected:
    // Writes a file of exactly the given size under the test folder and returns its full path, so
    // the size labels can be predicted from byte counts.
    QString arquivo(const QString& nome, int bytes) {
        gravar(nome, QByteArray(bytes, 'x'));
        return caminho(nome);
    }
    // Waits until the window is exposed so the tab has real geometry before drops are aimed at its
    // center.
    void mostrarAnexos() {
        gAbas->setCurrentWidget(gAbaAnexos);
        gJanela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    }
    // Um arrasto da área de trabalho até a aba, largado.
    void largar(const QStringList& caminhos) {
        TfrmAnexos* a = gPagina->frmAnexos;
        QMimeData dados;
        QList<QUrl> urls;
        for (const QString& c : caminhos)
            urls << QUrl::fromLocalFile(c);
        dados.setUrls(urls);
        const QPoint meio = a->rect().center();
        // The drop is sent only after the drag-enter was accepted, as a real drag would do; a
        // failing ASSERT here leaves only this helper, not the calling test.
        QDragEnterEvent entra(meio, Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(a, &entra);
        ASSERT_TRUE(entra.isAccepted());
        QDropEvent larga(meio, Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(a, &larga);
    }
    TfrmAnexos* anexos() const { return gPagina->frmAnexos; }
};

TEST_F(TfrmAnexosTest, arquivosArrastadosEntramPastasENomesSoltosNao) {
    mostrarAnexos();
    // An empty list shows the word for none instead of a zero count.
    EXPECT_EQ(gPagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: (nenhum)"));
    ASSERT_TRUE(QDir().mkpath(caminho(QStringLiteral("uma pasta"))));
    // Three files are dropped out of name order, together with a folder and a path that was never
    // written; only the three files may be kept.
    largar({arquivo(QStringLiteral("b.pdf"), 4096), arquivo(QStringLiteral("a.doc"), 2048),
            arquivo(QStringLiteral("c.txt"), 1000), caminho(QStringLiteral("uma pasta")),
            caminho(QStringLiteral("sumiu.txt"))});
    // The list comes back in name order (a, b, c) whatever the drop order was.
    EXPECT_EQ(gPagina->gListaAnexos.lista(),
              (QStringList{caminho(QStringLiteral("a.doc")), caminho(QStringLiteral("b.pdf")),
                           caminho(QStringLiteral("c.txt"))}));
    EXPECT_EQ(anexos()->lstFiles->model()->rowCount(), 3);
    EXPECT_EQ(anexos()->lblTotal->text(), QStringLiteral("Total de anexos: 3"));
    // The three files add up to 4096 + 2048 + 1000 = 7144 bytes, which the label must show as 6
    // kb.
    EXPECT_EQ(anexos()->lblTamanho->text(), QStringLiteral("Tamanho dos anexos: 6 kb"));
    EXPECT_EQ(gPagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: 3"));

    // O mesmo arquivo de novo: uma linha só.
    largar({caminho(QStringLiteral("a.doc"))});
    EXPECT_EQ(anexos()->lstFiles->model()->rowCount(), 3);

    // Pelo botão, com o diálogo.
    gDialogos.anexar = {arquivo(QStringLiteral("d.png"), 10)};
    anexos()->btnAnexar->click();
    EXPECT_EQ(gPagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: 4"));
    // Row 3 is the fourth file; its size column shows its 10 bytes as 0,00 kb.
    EXPECT_EQ(anexos()->lstFiles->model()->index(3, 1).data().toString(),
              QStringLiteral("0,00 kb"));
}

TEST_F(TfrmAnexosTest, removerPerguntaAntesEFecharVoltaAMensagem) {
    mostrarAnexos();
    largar({arquivo(QStringLiteral("a.doc"), 10), arquivo(QStringLiteral("b.doc"), 10)});
    QTreeView* lista = anexos()->lstFiles;
    // Selects the first row (a.doc) and focuses the tree so the Delete key reaches it.
    lista->setCurrentIndex(lista->model()->index(0, 0));
    lista->setFocus();
    // The first confirmation is answered no and the second yes, so the first Delete keeps both
    // files and the second removes only the selected one.
    gNotif.respostas = {mrNao, mrSim};
    QTest::keyClick(lista, Qt::Key_Delete);
    EXPECT_EQ(gPagina->gListaAnexos.quantidade(), 2);
    QTest::keyClick(lista, Qt::Key_Delete);
    EXPECT_EQ(gPagina->gListaAnexos.lista(), QStringList{caminho(QStringLiteral("b.doc"))});
    // Each Delete press asked once, giving exactly two messages.
    ASSERT_EQ(gNotif.mensagens.size(), 2);
    EXPECT_EQ(gNotif.mensagens.at(0).texto, QStringLiteral("Remover os anexos selecionados?"));
    EXPECT_EQ(anexos()->lblTotal->text(), QStringLiteral("Total de anexos: 1"));
    EXPECT_EQ(gPagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: 1"));

    // Remove-all is answered yes; the closing button then returns to the message tab, where the
    // attachments button reads none.
    gNotif.respostas = {mrSim};
    anexos()->btnExcluirTudo->click();
    EXPECT_EQ(gNotif.mensagens.last().texto, QStringLiteral("Remover todos os anexos?"));
    anexos()->btnFechar->click();
    EXPECT_EQ(gAbas->currentWidget(), gAbaMensagem);
    EXPECT_EQ(gPagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: (nenhum)"));

    // E o botão da página da mensagem leva de volta à aba dos anexos.
    gPagina->btnAnexos->click();
    EXPECT_EQ(gAbas->currentWidget(), gAbaAnexos);
}

TEST_F(TfrmAnexosTest, anexosVoltamNaProximaPartida) {
    // Files added straight to the list before the tab is shown must still appear as rows once it
    // is.
    gPagina->gListaAnexos.adicionar(arquivo(QStringLiteral("catálogo.pdf"), 3000));
    gPagina->gListaAnexos.adicionar(arquivo(QStringLiteral("tabela.xlsx"), 5000));
    // a preparação do envio deixou uma imagem embutida na lista: não é anexo do usuário
    gPagina->gListaAnexos.adicionar(QStringLiteral("cid:img1=") + caminho(QStringLiteral("x.png")));
    mostrarAnexos();
    // Only the two user files become rows; the cid entry stays out.
    EXPECT_EQ(anexos()->lstFiles->model()->rowCount(), 2);
    gAbas->setCurrentWidget(gAbaMensagem); // sair da aba reconstrói a lista
    ASSERT_TRUE(gPagina->salvarAnexos());

    // After montar() the button reads none until carregarAnexos brings back exactly the two saved
    // files in name order, without the cid entry.
    montar();
    EXPECT_EQ(gPagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: (nenhum)"));
    gPagina->carregarAnexos();
    EXPECT_EQ(gPagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: 2"));
    EXPECT_EQ(gPagina->gListaAnexos.lista(), (QStringList{caminho(QStringLiteral("catálogo.pdf")),
                                                          caminho(QStringLiteral("tabela.xlsx"))}));
}

} // namespace
