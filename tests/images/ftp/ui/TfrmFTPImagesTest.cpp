/*
 * Drives TfrmFTPImages the way a user would. With saved settings, gerenciar connects by itself,
 * and the tests then drop files on the window, click rows, delete with Del, and pick an image
 * through escolherImagem, which returns its public address. The network work finishes
 * asynchronously, so the tests wait with QTest::qWaitFor on the mmoLog text, the row count or
 * ocupada(). JanelaFtp writes the configuration file before the window is built and offers drag,
 * click and lookup helpers. Other tests use no server and cover search, Esc, header sorting,
 * address suggestion and a saved password that cannot be read.
 */
#include "images/ui/TfrmFTPImages.h"

#include "../FtpImagensTeste.h"
#include "core/AbridorEnderecos.h"
#include "core/ui/CampoClicavel.h"
#include "images/ftp/ModeloArquivosFtp.h"
#include "sending/ProtecaoSenha.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Keeps each URL passed to abrir in a list instead of opening it.
class AbridorAnotador : public AbridorEnderecos {
public:
    void abrir(const QUrl& u) override { abertos << u; }
    QList<QUrl> abertos;
};

class JanelaFtp : public FtpImagensTeste {
protected:
    // pasta is left unset, yet the first test finds its uploads under public_html/vexilo-img.
    void gravarConfig(const ServidorFtp& s, int cript = 0) {
        ConfigFtpImagens c;
        c.servidor = QStringLiteral("127.0.0.1");
        c.porta = QString::number(s.porta());
        c.usuario = QStringLiteral("ana");
        c.senha = QStringLiteral("segredo");
        c.cript = cript;
        c.url = QStringLiteral("http://www.exemplo.com.br/vexilo-img");
        // An ASSERT inside a void helper only returns from the helper, and the calling test keeps
        // running.
        ASSERT_TRUE(c.gravar());
    }

    static QString log(const TfrmFTPImages& j) { return j.mmoLog->toPlainText(); }

    // Solta arquivos na janela, como o gerenciador de arquivos faria.
    static void soltar(TfrmFTPImages& j, const QStringList& caminhos) {
        QMimeData dados;
        QList<QUrl> urls;
        for (const QString& c : caminhos)
            urls << QUrl::fromLocalFile(c);
        dados.setUrls(urls);
        const QPoint ponto = j.rect().center();
        QDragEnterEvent entra(ponto, Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&j, &entra);
        ASSERT_TRUE(entra.isAccepted());
        QDropEvent solta(QPointF(ponto), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&j, &solta);
    }

    // Rows are found by name because their order depends on the current sort. The result is -1
    // when the name is absent.
    static int linhaDe(const TfrmFTPImages& j, const QString& nome) {
        for (int i = 0; i < j.modelo->rowCount(); ++i)
            if (j.modelo->entrada(i).nome == nome)
                return i;
        return -1;
    }

    // scrollTo comes first so that visualRect lies inside the viewport. The click goes to the
    // viewport, which is the widget that receives mouse input in QTreeView.
    static void clicarLinha(TfrmFTPImages& j, int linha,
                            Qt::KeyboardModifiers mod = Qt::NoModifier) {
        const QModelIndex i = j.modelo->index(linha, 0);
        j.lstImages->scrollTo(i);
        const QRect r = j.lstImages->visualRect(i);
        QTest::mouseClick(j.lstImages->viewport(), Qt::LeftButton, mod, r.center());
    }
};

} // namespace

// De ponta a ponta: os dados de FTP já salvos, a janela conecta sozinha, três fotos
// arrastadas para ela sobem (uma com acentos e espaços), e a escolhida volta pelo
// endereço público.
TEST_F(JanelaFtp, arrastaTresFotosEEscolheUmaPeloEndereco) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    os.modo = QStringLiteral("explicito");
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    s.confiarNaCA();
    QDir(s.raiz()).mkpath(QStringLiteral("public_html/vexilo-img"));
    gravarConfig(s, 1);
    QStringList fotos;
    for (const char* n : {"praia.jpg", "pôr do sol.png", "loja.gif"}) {
        const QString rel = QStringLiteral("fotos/") + QString::fromUtf8(n);
        gravar(rel, QByteArray(3000, 'f'));
        fotos << caminho(rel);
    }

    TfrmFTPImages j;
    j.definirTempos(5000, 5000, 10);
    // Opening the window raises exactly one notification, identified by its idDica, and fills the
    // boxes from the saved file.
    j.gerenciar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    EXPECT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.value(0).idDica, QStringLiteral("221118"));
    EXPECT_EQ(j.edtHost->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(j.cmbCriptografia->currentIndex(), 1);
    // Connecting and listing finish asynchronously, so the test waits up to 15 s for the success
    // line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log(j).contains(QLatin1String("Sucesso!")); }, 15000))
        << log(j).toStdString();
    EXPECT_TRUE(log(j).contains(QLatin1String("Conectado! - 127.0.0.1")));
    EXPECT_EQ(j.modelo->rowCount(), 0);

    soltar(j, fotos);
    // The test waits for three rows and for the window to be idle, because the list is refreshed
    // after the upload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.modelo->rowCount() == 3 && !j.ocupada(); }, 15000))
        << log(j).toStdString();
    EXPECT_TRUE(log(j).contains(QLatin1String("Fim do envio. 3 arquivos processados")));
    EXPECT_TRUE(log(j).contains(QLatin1String("vai com o nome \"por-do-sol.png\"")));
    EXPECT_TRUE(
        QFileInfo::exists(s.raiz() + QStringLiteral("/public_html/vexilo-img/por-do-sol.png")));

    // Gerenciar: a linha escolhida não mostra o painel de usar.
    clicarLinha(j, linhaDe(j, QStringLiteral("loja.gif")));
    EXPECT_FALSE(j.pnUsarImagem->isVisible());
    EXPECT_EQ(j.edtImgUrl->text(), QStringLiteral("http://www.exemplo.com.br/vexilo-img/loja.gif"));
    j.hide();

    // Escolher: modal; a escolha volta pelo retorno e pelo sinal.
    QSignalSpy escolhida(&j, &TfrmFTPImages::imagemEscolhida);
    // escolherImagem is modal, so this zero-delay timer fires inside its event loop and clicks
    // while the window waits.
    QTimer::singleShot(0, &j, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&j));
        clicarLinha(j, linhaDe(j, QStringLiteral("por-do-sol.png")));
        EXPECT_TRUE(j.pnUsarImagem->isVisible());
        QTest::mouseClick(j.btnUsarImagem, Qt::LeftButton);
    });
    // Clicking btnUsarImagem ends the modal wait: the address is returned, imagemEscolhida is
    // emitted and the window is hidden.
    const QString url = j.escolherImagem();
    EXPECT_EQ(url, QStringLiteral("http://www.exemplo.com.br/vexilo-img/por-do-sol.png"));
    ASSERT_EQ(escolhida.size(), 1);
    EXPECT_EQ(escolhida.at(0).at(0).toString(), url);
    EXPECT_FALSE(j.isVisible());

    // De volta ao modo de gerenciar depois de escolher: uma linha não mostra o painel.
    j.gerenciar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    clicarLinha(j, linhaDe(j, QStringLiteral("praia.jpg")));
    EXPECT_FALSE(j.pnUsarImagem->isVisible());
    // Duas linhas com CTRL e a tecla Del: as duas saem do servidor e da lista.
    clicarLinha(j, linhaDe(j, QStringLiteral("loja.gif")), Qt::ControlModifier);
    EXPECT_EQ(j.lstImages->selectionModel()->selectedRows().size(), 2);
    EXPECT_FALSE(j.pnUsarImagem->isVisible());
    // Del removes every selected row from the server and from the list, and the log line counts
    // two files.
    QTest::keyClick(j.lstImages, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.modelo->rowCount() == 1 && !j.ocupada(); }, 15000))
        << log(j).toStdString();
    EXPECT_TRUE(log(j).contains(QStringLiteral("2 arquivos excluídos")));
    EXPECT_FALSE(QFileInfo::exists(s.raiz() + QStringLiteral("/public_html/vexilo-img/praia.jpg")));
}

// Um servidor que para de responder no meio da listagem: a janela segue respondendo, o
// registro mostra o andamento, e o tempo de leitura encerra a espera.
TEST_F(JanelaFtp, servidorMudoNaoCongelaAJanela) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    // The server stays silent on these commands, so the listing hangs until the 3000 ms read limit
    // set below.
    os.mudos = {QStringLiteral("MLSD"), QStringLiteral("LIST"), QStringLiteral("CWD")};
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    gravarConfig(s);
    TfrmFTPImages j;
    j.definirTempos(5000, 3000, 10);
    j.gerenciar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log(j).contains(QLatin1String("Obtendo lista de arquivos...")); }, 15000))
        << log(j).toStdString();
    ASSERT_TRUE(j.ocupada());

    // Enquanto o servidor não responde: relógios disparam e a caixa de busca aceita texto.
    int tiques = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++tiques; });
    relogio.start(50);
    QTest::keyClicks(j.edtBuscaImages, QStringLiteral("abc"));
    EXPECT_EQ(j.edtBuscaImages->text(), QStringLiteral("abc"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiques >= 5; }, 2000));
    EXPECT_TRUE(j.ocupada()) << "ainda esperando o servidor";

    QElapsedTimer espera;
    espera.start();
    // 20 s is well above the 3 s read limit, so the timeout itself has to end the busy state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !j.ocupada(); }, 20000)) << log(j).toStdString();
    EXPECT_TRUE(log(j).contains(QLatin1String("tempo esgotado"))) << log(j).toStdString();
    EXPECT_EQ(gNotif.contar(msgTipoPergunta), 0) << "tempo esgotado não é pasta inexistente";
}

TEST_F(JanelaFtp, buscaEscEOrdenacaoPeloCabecalho) {
    TfrmFTPImages j;
    j.definirTempos(1000, 1000, 60000);
    j.gerenciar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    // Sem arquivo de configuração: a aba Configurações e o painel das pastas.
    EXPECT_EQ(j.pgcImagens->currentIndex(), int(TfrmFTPImages::abaConfiguracoes));
    EXPECT_TRUE(j.pnConfig->isVisible());
    j.pgcImagens->setCurrentIndex(TfrmFTPImages::abaLista);
    EXPECT_FALSE(j.pnConfig->isVisible());
    j.edtURL->setText(QStringLiteral("http://www.exemplo.com/img/"));

    // showFiles fills the model directly with name, size and date, bypassing the server.
    j.showFiles(
        {{QStringLiteral("banner.png"), QStringLiteral("10"), QStringLiteral("01/01/2024")},
         {QStringLiteral("Logo.jpg"), QStringLiteral("300"), QStringLiteral("02/02/2025")},
         {QStringLiteral("fundo.gif"), QStringLiteral("20"), QStringLiteral("03/03/2023")}});
    j.edtBuscaImages->setFocus();
    // Typing selects the first row that matches without regard to case. gImgURL becomes edtURL
    // plus the name, without a doubled '/'.
    QTest::keyClicks(j.edtBuscaImages, QStringLiteral("LOGO"));
    QModelIndexList sel = j.lstImages->selectionModel()->selectedRows();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(j.modelo->entrada(sel[0].row()).nome, QStringLiteral("Logo.jpg"));
    EXPECT_EQ(j.gImgURL, QStringLiteral("http://www.exemplo.com/img/Logo.jpg"));
    // "LOGOx" matches nothing, so the selection falls back to row 0.
    QTest::keyClicks(j.edtBuscaImages, QStringLiteral("x"));
    sel = j.lstImages->selectionModel()->selectedRows();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(sel[0].row(), 0) << "sem achado, a primeira linha";

    // Depois da busca, CTRL volta a juntar linhas.
    clicarLinha(j, 1);
    clicarLinha(j, 2, Qt::ControlModifier);
    EXPECT_EQ(j.lstImages->selectionModel()->selectedRows().size(), 2);

    // Cabeçalho: "Bytes" do maior para o menor no primeiro clique, depois o contrário.
    QHeaderView* cab = j.lstImages->header();
    // Ten pixels past the section's left edge lands inside the Bytes header.
    const int x = cab->sectionViewportPosition(ModeloArquivosFtp::colBytes) + 10;
    QTest::mouseClick(cab->viewport(), Qt::LeftButton, {}, QPoint(x, cab->height() / 2));
    // The first click sorts descending with 300 on top, and the second sorts ascending with 10 on
    // top.
    EXPECT_EQ(j.modelo->entrada(0).nome, QStringLiteral("Logo.jpg"));
    QTest::mouseClick(cab->viewport(), Qt::LeftButton, {}, QPoint(x, cab->height() / 2));
    EXPECT_EQ(j.modelo->entrada(0).nome, QStringLiteral("banner.png"));

    // Esc com texto na busca limpa e fica; o segundo fecha.
    j.edtBuscaImages->setFocus();
    QTest::keyClick(j.edtBuscaImages, Qt::Key_Escape);
    EXPECT_TRUE(j.edtBuscaImages->text().isEmpty());
    EXPECT_TRUE(j.isVisible());
    // With the search box empty, Esc on the list closes the window.
    QTest::keyClick(j.lstImages, Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
}

TEST_F(JanelaFtp, sugerirEnderecoECaminhoDasPastas) {
    AbridorAnotador abridor;
    TfrmFTPImages j(nullptr, &abridor);
    j.definirTempos(1000, 1000, 60000);
    j.gerenciar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    // With no host, a notification is shown and edtURL is left unchanged.
    QTest::mouseClick(j.btnSugerir, Qt::LeftButton);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              QStringLiteral("Você precisa definir o endereço do servidor (Host)"));
    j.edtHost->setText(QStringLiteral("ftp.minhaloja.com.br"));
    QTest::mouseClick(j.btnSugerir, Qt::LeftButton);
    EXPECT_EQ(j.edtURL->text(), QStringLiteral("http://www.minhaloja.com.br/vexilo-img"));
    j.edtCaminho->setText(QStringLiteral("/www/imagens"));
    QTest::mouseClick(j.btnUsarCaminho, Qt::LeftButton);
    EXPECT_EQ(j.edtPasta->text(), QStringLiteral("/www/imagens"));
}

// A senha salva protegida com a chave de outro computador: a janela pede para digitar de
// novo, não tenta conectar sem senha, e fechar sem digitar guarda o campo como veio.
TEST_F(JanelaFtp, senhaIlegivelPedeParaDigitarDeNovo) {
    const QString deOutro = ProtecaoSenha::proteger(QStringLiteral("de-outro-micro"));
    // Removing the key after protecting the password leaves the saved value unreadable.
    QFile::remove(ProtecaoSenha::caminhoChave());
    gravar(QString::fromLatin1(ConfigFtpImagens::kArquivo),
           ("server=127.0.0.1\nport=21\nuser=ana\npass=" + deOutro + "\ncript=0\n").toUtf8());
    TfrmFTPImages j;
    j.definirTempos(1000, 1000, 10);
    j.gerenciar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log(j).contains(QStringLiteral("VERIFIQUE AS CONFIGURAÇÕES!")); }, 10000))
        << log(j).toStdString();
    EXPECT_TRUE(j.lblSenhaIlegivel->isVisible());
    EXPECT_TRUE(log(j).contains(QLatin1String("Digite a senha de novo"))) << log(j).toStdString();
    EXPECT_EQ(j.pgcImagens->currentIndex(), int(TfrmFTPImages::abaConfiguracoes));
    // No "Conectando..." line means no attempt was made with an empty password.
    EXPECT_FALSE(log(j).contains(QLatin1String("Conectando...")));
    // The unreadable value is kept while edtSenha is empty. Typing a new password hides the label
    // and clears senhaIlegivel.
    EXPECT_EQ(j.configuracaoDasCaixas().senhaIlegivel, deOutro);
    j.edtSenha->setText(QStringLiteral("nova"));
    EXPECT_FALSE(j.lblSenhaIlegivel->isVisible());
    EXPECT_TRUE(j.configuracaoDasCaixas().senhaIlegivel.isEmpty());
}
