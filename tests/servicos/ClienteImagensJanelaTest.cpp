// A janela "Base online de imagens" contra o vexilo-servicos de verdade: arrastar um
// arquivo para a janela, escolher uma imagem para a mensagem (o sinal leva o endereço
// público certo), a busca e a ordenação pelos títulos.

#include "ImagensTeste.h"
#include "core/ui/CampoClicavel.h"
#include "images/ClienteImagens.h"
#include "images/ModeloImagens.h"
#include "images/ui/TfrmImagens.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

namespace {

// Uma foto de verdade (a prévia precisa decodificar).
QByteArray fotoPng(QColor cor, int lado = 40) {
    // A solid square of the given colour, encoded as PNG in memory, so the preview has real image
    // data to decode.
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(cor);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

class JanelaImagens : public ImagensTeste {
protected:
    void SetUp() override {
        ImagensTeste::SetUp();
        gJanela = std::make_unique<TfrmImagens>();
        gJanela->controlador()->gTempos = {2000, 10000};
        // A zero interval makes the start timer fire on the next pass of the event loop, so the
        // tests do not wait on a delay.
        gJanela->tmStart.setInterval(0);
        // O WhatsApp digitado na aba de configurações.
        gJanela->edtWhatsapp->setText(QStringLiteral("(21) 99876-5432"));
        // Saves the number before any test runs, so sending and previewing have a WhatsApp to use.
        gJanela->controlador()->gravarConfig(gJanela->edtWhatsapp->text());
    }
    void TearDown() override {
        gJanela.reset();
        ImagensTeste::TearDown();
    }
    ControladorImagens* c() { return gJanela->controlador(); }
    // Thirty seconds by default, since each wait here covers real requests to the running service.
    bool ocioso(int ms = 30000) { return esperarOcioso(c(), ms); }

    // Solta arquivos na janela, como o gerenciador de arquivos faria.
    void soltar(const QStringList& arquivos) {
        // The mime data is owned here: sendEvent delivers both events synchronously, so nothing
        // uses it after the delete below.
        auto* dados = new QMimeData;
        QList<QUrl> urls;
        for (const QString& a : arquivos)
            urls << QUrl::fromLocalFile(a);
        dados->setUrls(urls);
        const QPoint meio = gJanela->rect().center();
        QDragEnterEvent entrar(meio, Qt::CopyAction, dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(gJanela.get(), &entrar);
        // The drop is sent only after the window accepted the drag-enter, as a real drag would
        // require.
        ASSERT_TRUE(entrar.isAccepted());
        QDropEvent soltar(meio, Qt::CopyAction, dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(gJanela.get(), &soltar);
        delete dados;
    }

    void clicarLinha(int linha) {
        QTableView* t = gJanela->lstImages;
        // Clicks go to the viewport because the item view takes mouse input there; the centre of
        // the name cell picks the row.
        const QRect r = t->visualRect(t->model()->index(linha, ModeloImagens::colNome));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    int linhaSelecionada() {
        const auto l = gJanela->lstImages->selectionModel()->selectedRows();
        // Returns -1 unless exactly one row is selected, so an empty or multiple selection fails
        // the checks that use it.
        return l.size() == 1 ? l.first().row() : -1;
    }

    std::unique_ptr<TfrmImagens> gJanela;
};

TEST_F(JanelaImagens, arrastarEnviaEscolherEmiteOEnderecoPublico) {
    gJanela->exibir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    // A primeira carga (lista vazia) depois que a janela aparece.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gJanela->memoLog->toPlainText().contains("Lista de arquivos carregada."); },
        10000));
    ASSERT_TRUE(ocioso());

    const QByteArray azul = fotoPng(Qt::blue);
    // Dois arquivos soltos: só o primeiro vai.
    soltar({arquivo(QStringLiteral("logo azul.png"), azul),
            arquivo(QStringLiteral("outro.png"), fotoPng(Qt::red))});
    ASSERT_TRUE(ocioso());
    ASSERT_EQ(gNotif.contar(msgTipoErro), 0) << gNotif.ultimaMensagem().toStdString();
    // One row proves the second dropped file was ignored.
    ASSERT_EQ(c()->modelo()->rowCount(), 1);
    EXPECT_EQ(c()->modelo()->imagem(0).nomeOriginal, QStringLiteral("logo azul.png"));
    EXPECT_TRUE(gJanela->lbTotais->text().contains(QStringLiteral("Imagens: 1 de 20")));
    // Hidden so that abrirParaEscolher can show it again as a modal dialog.
    gJanela->hide();

    // O editor abre a janela para escolher.
    QSignalSpy escolhida(gJanela.get(), &TfrmImagens::imagemEscolhida);
    gJanela->abrirParaEscolher();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    EXPECT_TRUE(gJanela->isModal());
    clicarLinha(0);
    // The public address is built from the service base, "/img/get/", the image id and its
    // extension.
    const QString esperado = QString::fromStdString(gServico.base()) + QStringLiteral("/img/get/") +
                             c()->modelo()->imagem(0).id + QStringLiteral(".png");
    EXPECT_EQ(gJanela->edtURL->text(), esperado);
    EXPECT_EQ(c()->gImgURL, esperado);
    // A prévia chega (baixada do endereço público) e o painel de uso mostra a imagem.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gJanela->imgUsar->icon().isNull(); }, 10000));
    EXPECT_TRUE(gJanela->pnUsar->isVisible());
    EXPECT_TRUE(gJanela->memoLog->toPlainText().contains(QStringLiteral("Código carregado!")));

    // Clique no endereço: copiado, com a faixa.
    QTest::mouseClick(gJanela->edtURL, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), esperado);
    EXPECT_EQ(gNotif.tarjas.value(0), QStringLiteral("link copiado!"));

    // Clicking the preview emits the address once, closes the dialog as Accepted and clears
    // gAbriuModal.
    QTest::mouseClick(gJanela->imgUsar, Qt::LeftButton);
    ASSERT_EQ(escolhida.size(), 1);
    EXPECT_EQ(escolhida.at(0).at(0).toString(), esperado);
    EXPECT_FALSE(gJanela->isVisible());
    EXPECT_EQ(gJanela->result(), QDialog::Accepted);
    EXPECT_FALSE(c()->gAbriuModal);
    // O endereço é mesmo o da imagem enviada.
    const ClienteImagens::Imagem baixada = ClienteImagens(c()->base()).baixar(esperado);
    ASSERT_TRUE(baixada.ok);
    EXPECT_EQ(baixada.dados, azul);

    // Aberta só para cuidar das imagens, o clique não oferece o uso.
    gJanela->exibir();
    clicarLinha(0);
    EXPECT_FALSE(gJanela->pnUsar->isVisible());
    // Excluída, a imagem escolhida sai do endereço e da prévia.
    gNotif.respostas = {mrSim};
    QTest::mouseClick(gJanela->btnExcluir, Qt::LeftButton);
    ASSERT_TRUE(ocioso());
    EXPECT_EQ(c()->modelo()->rowCount(), 0);
    EXPECT_TRUE(c()->gImgURL.isEmpty());
    EXPECT_TRUE(gJanela->edtURL->text().isEmpty());
    // Fechar grava o WhatsApp normalizado.
    gJanela->edtWhatsapp->setText(QStringLiteral("+55 (021) 99876-5432"));
    QTest::mouseClick(gJanela->btnFechar, Qt::LeftButton);
    EXPECT_FALSE(gJanela->isVisible());
    EXPECT_TRUE(ler(QStringLiteral("config_img.txt")).startsWith("whatsapp=5521998765432\n"));
}

TEST_F(JanelaImagens, cancelarODialogoNaoEnviaNadaMesmoDepoisDeUmEnvio) {
    // The file chooser is replaced by a queue: the first click gets the file, and the second gets
    // an empty string, meaning the dialog was cancelled.
    QStringList escolhas = {arquivo(QStringLiteral("a.png"), fotoPng(Qt::green)), QString()};
    gJanela->gEscolherArquivo = [&](QWidget*) { return escolhas.takeFirst(); };
    gJanela->btnEnviarClick();
    ASSERT_TRUE(ocioso());
    ASSERT_EQ(c()->modelo()->rowCount(), 1);
    const QString logAntes = gJanela->memoLog->toPlainText();
    ASSERT_EQ(logAntes.count(QStringLiteral("Enviando arquivo: a.png")), 1);
    gJanela->btnEnviarClick();
    // A cancelled choice starts nothing, so the controller is idle at once and the log is
    // unchanged.
    EXPECT_TRUE(c()->ocioso());
    EXPECT_EQ(gJanela->memoLog->toPlainText(), logAntes);
    EXPECT_EQ(nomesNoServico(c()), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(c()->modelo()->rowCount(), 1);
}

TEST_F(JanelaImagens, buscaSelecionaEOrdenacaoPelosTitulos) {
    gJanela->exibir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    const QStringList nomes = {QStringLiteral("banana.png"), QStringLiteral("Abacate.png"),
                               QStringLiteral("caju.png")};
    // Uploaded one at a time, each waiting until idle, so all three are listed before the search
    // begins.
    for (const QString& n : nomes) {
        ASSERT_TRUE(c()->enviarImagem(arquivo(n, fotoPng(Qt::yellow))));
        ASSERT_TRUE(ocioso());
    }
    ASSERT_EQ(c()->modelo()->rowCount(), 3);

    // Busca: a primeira linha que casa fica escolhida.
    QTest::keyClicks(gJanela->edtBusca, QStringLiteral("CAJ"));
    ASSERT_GE(linhaSelecionada(), 0);
    EXPECT_EQ(c()->modelo()->imagem(linhaSelecionada()).nomeOriginal, QStringLiteral("caju.png"));
    gJanela->edtBusca->setText(QStringLiteral("nada disso"));
    // With no match, the checks expect row 0 to be selected.
    EXPECT_EQ(linhaSelecionada(), 0);

    // Títulos: "Nome original" decrescente no primeiro clique, crescente no segundo.
    QHeaderView* cab = gJanela->lstImages->horizontalHeader();
    const auto clicarTitulo = [&](int coluna) {
        // Clicks 10 pixels inside the column's section, in the middle of the header's height.
        QTest::mouseClick(cab->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cab->sectionViewportPosition(coluna) + 10, cab->height() / 2));
    };
    // Reads the names through the view's model, so the check sees the order as displayed.
    const auto nomesNaTela = [&] {
        QStringList r;
        for (int i = 0; i < 3; ++i)
            r << gJanela->lstImages->model()->index(i, ModeloImagens::colNome).data().toString();
        return r;
    };
    clicarTitulo(ModeloImagens::colNome);
    EXPECT_EQ(nomesNaTela(), (QStringList{"caju.png", "banana.png", "Abacate.png"}));
    EXPECT_EQ(cab->sortIndicatorSection(), ModeloImagens::colNome);
    EXPECT_EQ(cab->sortIndicatorOrder(), Qt::DescendingOrder);
    clicarTitulo(ModeloImagens::colNome);
    EXPECT_EQ(nomesNaTela(), (QStringList{"Abacate.png", "banana.png", "caju.png"}));
    EXPECT_EQ(cab->sortIndicatorOrder(), Qt::AscendingOrder);

    // Del na lista: pergunta e exclui a linha escolhida.
    gJanela->edtBusca->setText(QStringLiteral("banana"));
    ASSERT_EQ(c()->modelo()->imagem(linhaSelecionada()).nomeOriginal, QStringLiteral("banana.png"));
    gNotif.respostas = {mrSim};
    // The list needs keyboard focus for the Delete key to reach it.
    gJanela->lstImages->setFocus();
    QTest::keyClick(gJanela->lstImages, Qt::Key_Delete);
    ASSERT_TRUE(ocioso());
    ASSERT_EQ(c()->modelo()->rowCount(), 2);
    for (const ImagemOnline& i : c()->modelo()->imagens())
        EXPECT_NE(i.nomeOriginal, QStringLiteral("banana.png"));
}

TEST_F(JanelaImagens, semWhatsappAPreviaMostraAAbaDeConfiguracoes) {
    gJanela->exibir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    ASSERT_TRUE(c()->enviarImagem(arquivo(QStringLiteral("x.png"), fotoPng(Qt::black))));
    ASSERT_TRUE(ocioso());
    ASSERT_EQ(c()->modelo()->rowCount(), 1);
    // Both the field and the controller's copy are cleared, so neither can supply a number.
    gJanela->edtWhatsapp->clear();
    c()->gWhatsapp.clear();
    clicarLinha(0);
    // Selecting a row without a WhatsApp switches to the settings tab instead of building an
    // address.
    EXPECT_EQ(gJanela->pcPaginas->currentWidget(), gJanela->tsConfig);
    EXPECT_EQ(gNotif.ultimaMensagem(), RegrasImagens::msgWhatsappObrigatorio());
    EXPECT_TRUE(gJanela->edtURL->text().isEmpty());
}

} // namespace
