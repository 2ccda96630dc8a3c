/*
 * Tests for the message page. They cover saving the message to lastmsg.htm and lastmsg.txt and
 * loading it back, reading a stored file that is not UTF-8, and saving while the editor is hidden.
 * They also cover the preview button, importing a message by pasting a service address served by a
 * local HTTP server, and the clear-all and select-all links. Every test runs on the EditorTeste
 * fixture and reads its results through the global page, notifier, opener and file helpers.
 */
#include "../../net/HttplibTeste.h"
#include "ApoioEditor.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QWebEngineView>

namespace {

class PaginaMensagemTest : public EditorTeste {};

TEST_F(PaginaMensagemTest, mensagemGuardadaComoOUsuarioDeixouEVoltaNaProximaPartida) {
    // Both formats are on, so saving writes the HTML file and the text file, and both are checked
    // below.
    gCampanha.setFormatoMensagem(Campanha::fmHtmlETexto);
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(
        QStringLiteral("<html><head></head><body><p>Olá [[nome]]!</p><p>fim</p></body></html>")));
    // O usuário escreve na visão visual e não troca de aba antes de fechar.
    ASSERT_TRUE(cursorEm(QStringLiteral("fim")));
    // The edit goes through the visual view after the source was set. The saved file must
    // therefore come from the engine's current document, not from the source given to
    // setSourceCode.
    ASSERT_TRUE(ed->executarComando(QStringLiteral("insertText"), QStringLiteral(" 🎉 promoção")));
    // The text version uses bare "\n" breaks. The expected lastmsg.txt has "\r\n" between lines
    // and one more "\r\n" at the end.
    ed->setCorpoTexto(QStringLiteral("Olá [[nome]]!\nVersão texto 😀"));
    ASSERT_TRUE(gPagina->salvarMensagem());

    // The stored HTML is the visual document with " 🎉 promoção" appended to the last paragraph,
    // ending in a single "\r\n".
    const QString guardado = QString::fromUtf8(ler(QStringLiteral("lastmsg.htm")));
    EXPECT_EQ(guardado, QStringLiteral("<html><head></head><body><p>Olá [[nome]]!</p>"
                                       "<p>fim 🎉 promoção</p></body></html>\r\n"));
    EXPECT_EQ(QString::fromUtf8(ler(QStringLiteral("lastmsg.txt"))),
              QStringLiteral("Olá [[nome]]!\r\nVersão texto 😀\r\n"));

    // Próxima partida.
    montar();
    // The editor is started before the stored message is loaded, in the same order the other load
    // tests use.
    gPagina->iniciarEditor();
    gPagina->carregarUltimaMensagem();
    // On reload the file's "\r\n" breaks come back as "\n", including the final one, so the text
    // ends in "\n".
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("Olá [[nome]]!\nVersão texto 😀\n"));
    mostrar();
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>Olá [[nome]]!</p><p>fim 🎉 promoção</p>"));
    // After loading, the visual tab is current and the toolbar panel is visible, even though
    // nothing was switched by hand.
    EXPECT_EQ(ed->abaAtual(), TfrHTMLEditor::abaHTML);
    EXPECT_TRUE(ed->pnlControl->isVisible());
}

TEST_F(PaginaMensagemTest, mensagemDaVersaoWindowsAbreNoEditor) {
    // The stored bytes for the accented letters are single bytes, not UTF-8. The assertion below
    // expects them to be read as the accented words.
    gravar(QStringLiteral("lastmsg.htm"),
           "<html><body><p>Promo\xe7\xe3o v\xe1lida</p></body></html>\r\n");
    // The message is loaded before the page is shown. The visual document must still receive it
    // once shown.
    gPagina->carregarUltimaMensagem();
    mostrar();
    EXPECT_EQ(ed->documento()->textoVisivel(), QStringLiteral("Promoção válida"));
}

TEST_F(PaginaMensagemTest, editorEscondidoAindaConversaComOMotor) {
    // A janela aberta em outra aba: o motor sobe escondido e o fechamento ainda lê a
    // visão visual.
    gAbas->setCurrentWidget(gAbaAnexos);
    // The window is shown with another tab current, so the editor page itself stays hidden.
    gJanela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    // garantirMotor starts the engine even though its page is not visible.
    ASSERT_TRUE(ed->garantirMotor());
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><head></head><body><p>escondida</p>"
                                                 "</body></html>")));
    ASSERT_TRUE(gPagina->salvarMensagem());
    // Raw bytes are compared: lastmsg.htm has no byte order mark, unlike the preview and save
    // files, and ends in "\r\n".
    EXPECT_EQ(ler(QStringLiteral("lastmsg.htm")),
              QByteArray("<html><head></head><body><p>escondida</p></body></html>\r\n"));
}

TEST_F(PaginaMensagemTest, verMostraOCorpoNoNavegador) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body></body></html>")));
    // The empty source is set without asserting its result, and the code box then gets only
    // spaces. This leaves a message that is blank once trimmed.
    ed->setSourceCode(QStringLiteral(""));
    clicarAba(TfrHTMLEditor::abaCodigo);
    digitarCodigo(QStringLiteral("   "));
    // A blank message gives exactly one error notice and opens nothing.
    gPagina->btnVisualizar->click();
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.first().texto, QStringLiteral("Você ainda não escreveu a mensagem"));
    EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoErro);
    EXPECT_TRUE(gAbridor.abertos.isEmpty());

    digitarCodigo(QStringLiteral("<html><head></head><body><p>Promoção</p></body></html>"));
    clicarAba(TfrHTMLEditor::abaHTML);
    ASSERT_TRUE(cursorEm(QStringLiteral("Promoção")));
    ASSERT_TRUE(ed->executarComando(QStringLiteral("insertText"), QStringLiteral(" já")));
    gPagina->btnVisualizar->click();
    // The preview writes tmpMsg.htm in the test folder and opens that one path only once.
    ASSERT_EQ(gAbridor.abertos, QStringList{caminho(QStringLiteral("tmpMsg.htm"))});
    // The preview file starts with the UTF-8 byte order mark EF BB BF. It contains the " já" typed
    // in the visual tab, so visual edits reach the preview without a tab switch.
    EXPECT_EQ(
        ler(QStringLiteral("tmpMsg.htm")),
        QByteArray("\xEF\xBB\xBF") +
            QStringLiteral("<html><head></head><body><p>Promoção já</p></body></html>").toUtf8());
}

TEST_F(PaginaMensagemTest, enderecoDoServicoColadoImportaAMensagem) {
    // The request counter is atomic because the handlers run on the server's threads while the
    // test reads it on the GUI thread.
    ServidorTeste s;
    std::atomic<int> pedidos{0};
    s.servidor().Get("/m/1", [&](const httplib::Request&, httplib::Response& res) {
        ++pedidos;
        res.set_content("<html><head></head><body><p>Mensagem importada</p></body></html>",
                        "text/html; charset=utf-8");
    });
    s.servidor().Get("/m/2", [&](const httplib::Request&, httplib::Response& res) {
        ++pedidos;
        res.status = 404;
        res.set_content("<html><body>Página não encontrada</body></html>", "text/html");
    });
    ASSERT_TRUE(s.iniciar());
    // config_links.txt points mensagens_online at this server's base plus "/m/", so addresses
    // under it count as service addresses.
    gravar(QStringLiteral("config_links.txt"),
           QStringLiteral("mensagens_online=%1/m/\n").arg(s.base()).toUtf8());
    mostrar();

    // Dentro de um código-fonte de 80 caracteres ou mais, o endereço não importa nada.
    clicarAba(TfrHTMLEditor::abaCodigo);
    // The text before the address is "<p>" + 80 "x" + "</p>", 87 characters. No import must
    // happen, and pedidos equal to 1 after the next import proves it.
    digitarCodigo(QStringLiteral("<p>%1</p>").arg(QString(80, QLatin1Char('x'))) + s.base() +
                  QStringLiteral("/m/1"));
    // Colado sozinho no código-fonte vazio, importa.
    digitarCodigo(QString());
    // The address is inserted with a trailing newline, as a paste would be. The import is
    // asynchronous, so the test waits up to 10 s for the switch to the visual tab.
    ed->mmoCode->insertPlainText(s.base() + QStringLiteral("/m/1\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->abaAtual() == TfrHTMLEditor::abaHTML; }, 10000));
    EXPECT_EQ(pedidos.load(), 1);
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>Mensagem importada</p>"));
    EXPECT_TRUE(codigo().contains(QStringLiteral("<p>Mensagem importada</p>")));

    // Uma página de erro não toma o lugar da mensagem: o usuário é avisado.
    clicarAba(TfrHTMLEditor::abaCodigo);
    // /m/2 answers 404 with an HTML body. That body must not replace the source; the user gets an
    // error notice naming the status.
    digitarCodigo(s.base() + QStringLiteral("/m/2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gNotif.mensagens.isEmpty(); }, 10000));
    EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoErro);
    EXPECT_TRUE(gNotif.mensagens.first().texto.contains(QStringLiteral("HTTP 404")))
        << gNotif.mensagens.first().texto.toStdString();
    // The typed address stays as the source, the code tab stays current, and the second request
    // was made.
    EXPECT_EQ(codigo(), s.base() + QStringLiteral("/m/2"));
    EXPECT_EQ(ed->abaAtual(), TfrHTMLEditor::abaCodigo);
    EXPECT_EQ(pedidos.load(), 2);
}

TEST_F(PaginaMensagemTest, limparTudoPerguntaESelecionarTudoVaiAoCodigo) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>mensagem</p></body></html>")));
    // respostas holds the queued answers for the confirmation; mrNao keeps the message.
    gNotif.respostas = {mrNao};
    // The link signal is emitted directly instead of clicking the label.
    emit gPagina->lblLimparTudo->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.first().texto, QStringLiteral("Apagar a mensagem inteira?"));
    EXPECT_EQ(ed->documento()->textoVisivel(), QStringLiteral("mensagem"));

    gNotif.respostas = {mrSim};
    emit gPagina->lblLimparTudo->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(ed->documento()->textoVisivel(), QString());
    // After clearing, corpoHtml still returns a skeleton with an empty head and body.
    EXPECT_EQ(gPagina->corpoHtml(), QStringLiteral("<html><head></head><body></body></html>"));

    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>tudo</p></body></html>")));
    // Select all switches to the code tab and selects the whole source. The source is the
    // normalized document, with the head the original lacked.
    emit gPagina->lblSelecionarTudo->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(ed->abaAtual(), TfrHTMLEditor::abaCodigo);
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(),
              QStringLiteral("<html><head></head><body><p>tudo</p></body></html>"));
}

} // namespace
