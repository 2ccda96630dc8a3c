/*
 * Tests for the TfrHTMLEditor widget, which keeps one message in three tabs: a web engine view for
 * visual editing, a plain code box and a text version. The tests check that the engine starts only
 * when the page appears and that source set earlier waits for it. They also check that switching
 * between tabs carries content and selection across and that format changes show or hide tabs and
 * the toolbar. Further tests cover each toolbar command and dialog, clipboard actions, images,
 * new/save/open, page properties and custom field insertion. Results are read back through
 * JavaScript on the live document, the code box text or the dialog and notifier doubles.
 */
#include "ApoioEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWebEngineView>

namespace {

class TfrHTMLEditorTest : public EditorTeste {};

TEST_F(TfrHTMLEditorTest, motorSoSobeQuandoAPaginaApareceEMensagemEsperaPorEle) {
    // The message file exists before the editor is started.
    gravar(QStringLiteral("lastmsg.htm"),
           "<html><head></head><body><p>Guardada</p></body></html>\r\n");
    gPagina->iniciarEditor();
    gPagina->carregarUltimaMensagem();
    // With the window hidden, processing events is not enough to create the engine view.
    QCoreApplication::processEvents();
    // Com a janela escondida nada subiu: a mensagem está no código-fonte.
    EXPECT_EQ(ed->WebBrowser1, nullptr);
    EXPECT_FALSE(ed->motorPronto());
    EXPECT_TRUE(codigo().contains(QStringLiteral("<p>Guardada</p>")));
    // The visual tab is already current, although the message so far lives only in the code box.
    EXPECT_EQ(ed->abaAtual(), TfrHTMLEditor::abaHTML);

    mostrar();
    // Pronto, o motor recebeu o que estava esperando no código-fonte.
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString().trimmed(),
              QStringLiteral("<p>Guardada</p>"));
    // The document the engine receives is put in edit mode.
    EXPECT_EQ(ed->documento()->modoEdicao(), QStringLiteral("on"));
}

TEST_F(TfrHTMLEditorTest, palavraDigitadaEmNegritoApareceNoCodigo) {
    mostrar();
    ed->novoDocumento();
    // Key presses go to the view's focus proxy, the child widget that receives input.
    QWidget* alvo = ed->WebBrowser1->focusProxy();
    ASSERT_NE(alvo, nullptr);
    js(QStringLiteral("document.body.focus();"));
    QTest::keyClicks(alvo, QStringLiteral("Oferta"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ed->documento()->textoVisivel().contains(QStringLiteral("Oferta")); }, 10000));
    // Shift+Home selects from the caret back to the line start, so the selection is exactly the
    // typed word.
    QTest::keyClick(alvo, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ed->documento()->textoSelecionado() == QStringLiteral("Oferta"); }, 10000));
    ed->btnBold->click();
    // The bold button's state is asked for explicitly and then awaited, since the answer comes
    // back asynchronously.
    ed->updateDisplay();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ed->btnBold->isChecked(); }, 5000));

    clicarAba(TfrHTMLEditor::abaCodigo);
    ASSERT_EQ(ed->abaAtual(), TfrHTMLEditor::abaCodigo);
    EXPECT_FALSE(ed->pnlControl->isVisible());
    const QString c = codigo();
    // The check accepts either bold tag.
    EXPECT_TRUE(c.contains(QStringLiteral("<b>Oferta</b>")) ||
                c.contains(QStringLiteral("<strong>Oferta</strong>")))
        << c.toStdString();
    // A seleção da visão visual continua selecionada no código-fonte.
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(), QStringLiteral("Oferta"));
}

TEST_F(TfrHTMLEditorTest, tituloEnvolveASelecaoEDeixaOTextoNaAreaDeTransferencia) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>Oferta</p></body></html>")));
    // The clipboard gets other text first, to prove that applying a heading copies the selection
    // into it.
    QGuiApplication::clipboard()->setText(QStringLiteral("outra coisa"));
    ASSERT_TRUE(selecionar(QStringLiteral("Oferta")));
    ed->cbHeading->setCurrentIndex(2);
    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand. Index 2
    // gives <h2>, as asserted next.
    emit ed->cbHeading->activated(2);
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<h2>Oferta</h2>"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Oferta"));
    clicarAba(TfrHTMLEditor::abaCodigo);
    EXPECT_TRUE(codigo().contains(QStringLiteral("<h2>Oferta</h2>"))) << codigo().toStdString();

    // "Normal" volta ao tamanho 3.
    clicarAba(TfrHTMLEditor::abaHTML);
    ASSERT_TRUE(selecionar(QStringLiteral("Oferta")));
    // Index 0 is "Normal". It does not remove the heading tag but wraps the text in a size 3 font.
    emit ed->cbHeading->activated(0);
    EXPECT_TRUE(js(QStringLiteral("document.body.innerHTML"))
                    .toString()
                    .contains(QStringLiteral("<font size=\"3\">Oferta</font>")));
}

// Uma newsletter com tudo o que costuma ter, já escrita como o motor a escreve de volta
// (tbody, aspas duplas, minúsculas): a ida e volta tem de devolvê-la igual.
const QString gNewsletter = QStringLiteral(
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<title>Promoção</title>\n"
    "<style type=\"text/css\">\n  body { margin: 0; }\n  .btn:hover { color: #fff; }\n"
    "  @media (max-width: 600px) { .col { display: block !important; } }\n</style>\n"
    "</head>\n<body style=\"background-color: #eeeeee;\">\n"
    "<!-- Tabela base -->\n"
    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"12\"><tbody><tr>\n"
    "<td bgcolor=\"#FFFFFD\" align=\"center\"><span style=\"font-size: 45px; font-family: "
    "'Lucida Grande', Arial;\">Olá, [[nome]]!</span></td>\n"
    "</tr>\n<tr><td class=\"col\"><!--[if mso]><table><tr><td><![endif]-->"
    "<a href=\"https://loja.exemplo.com.br/?c=[[codigo]]&amp;u=1\" class=\"btn\">"
    "Comprar &amp; ganhar&nbsp;10%</a>"
    "<img src=\"https://img.exemplo.com.br/a.png\" width=\"180\" alt=\"Produto\" "
    "style=\"display: block; border: 0px;\"></td></tr>\n"
    "</tbody></table>\n<p>Descadastre-se: [[descadastro]]</p>\n\n</body></html>");

TEST_F(TfrHTMLEditorTest, codigoVisualCodigoPreservaODocumento) {
    mostrar();
    clicarAba(TfrHTMLEditor::abaCodigo);
    digitarCodigo(gNewsletter);
    clicarAba(TfrHTMLEditor::abaHTML);
    // The newsletter has a doctype, so the engine renders it in standards mode.
    EXPECT_EQ(js(QStringLiteral("document.compatMode")).toString(), QStringLiteral("CSS1Compat"));
    EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("Promoção"));
    clicarAba(TfrHTMLEditor::abaCodigo);
    // Exact equality: comments, the conditional comment, entities, tbody and the style block all
    // survive visual and back unchanged.
    EXPECT_EQ(codigo(), gNewsletter);

    // Os scripts da mensagem nunca rodam dentro do editor.
    digitarCodigo(QStringLiteral("<html><head><title>antes</title></head><body><p>x</p>"
                                 "<script>document.title = 'rodou';</script></body></html>"));
    clicarAba(TfrHTMLEditor::abaHTML);
    // The title stays "antes", so the inline script that would rename it did not run.
    EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("antes"));
    // E o documento sem doctype fica em modo de compatibilidade, como num leitor de e-mail.
    EXPECT_EQ(js(QStringLiteral("document.compatMode")).toString(), QStringLiteral("BackCompat"));
}

TEST_F(TfrHTMLEditorTest, selecaoVisualLevadaAoLugarCertoDoCodigo) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(
        QStringLiteral("<html><head><title>Oferta</title></head><body><p>Oferta do dia</p>"
                       "<p>Outra <i>Oferta</i> &amp; mais</p></body></html>")));
    // Occurrence 1 is the italic word. Its source offset is past the title and the first
    // paragraph, which also contain "Oferta", and the selection starts 3 characters after "<i>"
    // begins.
    ASSERT_TRUE(selecionar(QStringLiteral("Oferta"), 1));
    clicarAba(TfrHTMLEditor::abaCodigo);
    const QTextCursor c = ed->mmoCode->textCursor();
    EXPECT_EQ(c.selectedText(), QStringLiteral("Oferta"));
    EXPECT_EQ(c.selectionStart(), codigo().indexOf(QStringLiteral("<i>Oferta")) + 3);

    // Uma seleção que atravessa marcas e entidades.
    clicarAba(TfrHTMLEditor::abaHTML);
    // The range runs from the start of "Outra " to offset 3 of the last text node " & mais", that
    // is " & ". In the source this becomes "Outra <i>Oferta</i> &amp; ", with tags and the entity
    // included.
    ASSERT_TRUE(js(QStringLiteral(
                       "(function(){var p=document.querySelectorAll('p')[1];var r=document."
                       "createRange();r.setStart(p.firstChild,0);r.setEnd(p.lastChild,3);"
                       "var s=getSelection();s.removeAllRanges();s.addRange(r);return true;})()"))
                    .toBool());
    clicarAba(TfrHTMLEditor::abaCodigo);
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(),
              QStringLiteral("Outra <i>Oferta</i> &amp; "));

    // Sem seleção, o cursor vai para o início.
    clicarAba(TfrHTMLEditor::abaHTML);
    // A bare caret in the visual view does not map to a source position; the code cursor goes to
    // 0.
    ASSERT_TRUE(cursorEm(QStringLiteral("dia")));
    clicarAba(TfrHTMLEditor::abaCodigo);
    EXPECT_FALSE(ed->mmoCode->textCursor().hasSelection());
    EXPECT_EQ(ed->mmoCode->textCursor().position(), 0);
}

TEST_F(TfrHTMLEditorTest, localizarEProximoIgnoramMaiusculasAcentuadas) {
    mostrar();
    clicarAba(TfrHTMLEditor::abaCodigo);
    digitarCodigo(QStringLiteral("<p>ação</p>\n<p>Nova AÇÃO</p>\n<p>fim</p>"));
    // The search text has spaces around it that are ignored. The match ignores case, including
    // accented capitals, so "AÇÃO" matches "ação".
    ed->edtLocalizarText->setText(QStringLiteral(" ação "));
    ed->btnLocalizar->click();
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(), QStringLiteral("ação"));
    // 3 is the length of "<p>" before the first match.
    EXPECT_EQ(ed->mmoCode->textCursor().selectionStart(), 3);
    EXPECT_TRUE(ed->mmoCode->hasFocus() || QApplication::focusWidget() == ed->mmoCode);
    ed->btnProximo->click();
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(), QStringLiteral("AÇÃO"));
    // não há uma terceira: a seleção fica
    ed->btnProximo->click();
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(), QStringLiteral("AÇÃO"));
    // Going back from the second match returns to the first one at offset 3.
    ed->btnAnterior->click();
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(), QStringLiteral("ação"));
    EXPECT_EQ(ed->mmoCode->textCursor().selectionStart(), 3);
    // não achou: nada muda
    ed->edtLocalizarText->setText(QStringLiteral("inexistente"));
    ed->btnLocalizar->click();
    EXPECT_EQ(ed->mmoCode->textCursor().selectedText(), QStringLiteral("ação"));

    // Ctrl+L no código-fonte leva à caixa de busca.
    ed->mmoCode->setFocus();
    QTest::keyClick(ed->mmoCode, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ed->edtLocalizarText->hasFocus(); }, 2000));
}

TEST_F(TfrHTMLEditorTest, abaTextoPreenchidaComOTextoVisivelSoQuandoVazia) {
    gCampanha.setFormatoMensagem(Campanha::fmHtmlETexto);
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(
        QStringLiteral("<html><head><style>p{color:red}</style><title>t</title></head><body>"
                       "<p>Olá <b>mundo</b></p><div style=\"display:none\">escondido</div>"
                       "</body></html>")));
    clicarAba(TfrHTMLEditor::abaTexto);
    EXPECT_FALSE(ed->pnlControl->isVisible());
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("Olá mundo"));

    // Once the text tab has content it is kept, even when the HTML changes afterwards.
    ed->mmoText->setPlainText(QStringLiteral("minha versão texto"));
    clicarAba(TfrHTMLEditor::abaHTML);
    EXPECT_TRUE(ed->pnlControl->isVisible());
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<p>outra coisa</p>")));
    clicarAba(TfrHTMLEditor::abaTexto);
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("minha versão texto"));
}

TEST_F(TfrHTMLEditorTest, formatoMostraEEscondeAbasEABarra) {
    mostrar();
    // Tab indices: 0 is visual, 1 is code, 2 is text. The default format shows only the first two.
    QTabWidget* t = ed->pgcHTML;
    EXPECT_TRUE(t->isTabVisible(0));
    EXPECT_TRUE(t->isTabVisible(1));
    EXPECT_FALSE(t->isTabVisible(2));
    EXPECT_EQ(t->tabText(0), QStringLiteral("HTML"));
    EXPECT_EQ(t->tabText(1), QStringLiteral("Código-fonte"));
    EXPECT_EQ(t->tabText(2), QStringLiteral("Versão texto"));

    // O que foi digitado no código-fonte chega à visão visual mesmo quando a troca de
    // formato é que muda a aba.
    clicarAba(TfrHTMLEditor::abaCodigo);
    digitarCodigo(QStringLiteral("<html><body><p>digitado no código</p></body></html>"));
    // Switching to text only hides tabs 0 and 1, moves to the text tab and hides the toolbar. The
    // text comes from the code typed just before, not from the older visual document.
    gCampanha.setFormatoMensagem(Campanha::fmSomenteTexto);
    EXPECT_FALSE(t->isTabVisible(0));
    EXPECT_FALSE(t->isTabVisible(1));
    EXPECT_TRUE(t->isTabVisible(2));
    EXPECT_EQ(t->currentIndex(), TfrHTMLEditor::abaTexto);
    EXPECT_FALSE(ed->pnlControl->isVisible());
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("digitado no código"));

    // Back to HTML only, the visual tab is current again and shows what was typed in the code box.
    gCampanha.setFormatoMensagem(Campanha::fmSomenteHtml);
    EXPECT_TRUE(t->isTabVisible(0));
    EXPECT_TRUE(t->isTabVisible(1));
    EXPECT_FALSE(t->isTabVisible(2));
    EXPECT_EQ(t->currentIndex(), TfrHTMLEditor::abaHTML);
    EXPECT_TRUE(ed->pnlControl->isVisible());
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>digitado no código</p>"));

    // With both formats all three tabs show, and the current tab stays visual.
    gCampanha.setFormatoMensagem(Campanha::fmHtmlETexto);
    EXPECT_TRUE(t->isTabVisible(0) && t->isTabVisible(1) && t->isTabVisible(2));
    EXPECT_EQ(t->currentIndex(), TfrHTMLEditor::abaHTML);
}

TEST_F(TfrHTMLEditorTest, barraSegueOCursor) {
    mostrar();
    // Só as atualizações pedidas aqui: uma do relógio, pedida antes de o cursor mudar,
    // seguraria a pedida depois e traria o estado antigo.
    ed->tmProperty.stop();
    ASSERT_TRUE(ed->setSourceCode(
        QStringLiteral("<html><body><p><b>forte</b> normal</p><h2>titulo</h2>"
                       "<p style=\"text-align: center\">meio</p><ol><li>item</li></ol>"
                       "<p><font face=\"Verdana\" size=\"5\">grande</font></p></body></html>")));
    // Each check asks for one update and waits for its answer before reading the toolbar.
    auto atualizar = [&] {
        ed->updateDisplay();
        // a resposta chega pela fila; uma conversa qualquer depois dela garante que chegou
        ed->documento()->executar(QStringLiteral("1"));
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(cursorEm(QStringLiteral("fort")));
    atualizar();
    EXPECT_TRUE(ed->btnBold->isChecked());
    EXPECT_FALSE(ed->btnNumList->isChecked());
    // A plain paragraph counts as left aligned.
    EXPECT_TRUE(ed->btnAlignLeft->isChecked());
    EXPECT_EQ(ed->cbHeading->currentIndex(), 0);

    ASSERT_TRUE(cursorEm(QStringLiteral("norm")));
    atualizar();
    EXPECT_FALSE(ed->btnBold->isChecked());

    ASSERT_TRUE(cursorEm(QStringLiteral("titu")));
    atualizar();
    EXPECT_EQ(ed->cbHeading->currentText(), QStringLiteral("Título 2 <H2>"));

    ASSERT_TRUE(cursorEm(QStringLiteral("mei")));
    atualizar();
    EXPECT_TRUE(ed->btnCenter->isChecked());
    EXPECT_FALSE(ed->btnAlignLeft->isChecked());

    ASSERT_TRUE(cursorEm(QStringLiteral("ite")));
    atualizar();
    EXPECT_TRUE(ed->btnNumList->isChecked());
    EXPECT_FALSE(ed->btnCopy->isEnabled()); // sem seleção não há o que copiar

    ASSERT_TRUE(cursorEm(QStringLiteral("gran")));
    atualizar();
    // The font face and size come from the enclosing font tag, read back as "Verdana" and "5".
    EXPECT_EQ(ed->cbFontName->currentText(), QStringLiteral("Verdana"));
    EXPECT_EQ(ed->cbTamanhoFonte->currentText(), QStringLiteral("5"));

    ASSERT_TRUE(selecionar(QStringLiteral("grande")));
    atualizar();
    EXPECT_TRUE(ed->btnCopy->isEnabled());
    EXPECT_TRUE(ed->btnCut->isEnabled());

    // Na aba do código-fonte a barra não é atualizada.
    clicarAba(TfrHTMLEditor::abaCodigo);
    // The button is checked by hand in the code tab; it stays checked because no update reaches
    // the toolbar there.
    ed->btnBold->setChecked(true);
    ed->updateDisplay();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ed->btnBold->isChecked());
}

// One toolbar case: the button's object name and a fragment expected in the body afterwards.
struct CasoComando {
    const char* botao;
    const char* esperado; // trecho do corpo depois do comando sobre a palavra "alvo"
};

TEST_F(TfrHTMLEditorTest, cadaBotaoDaBarraFazOSeuComando) {
    mostrar();
    const CasoComando casos[] = {
        {"btnItalic", "<i>alvo</i>"},
        {"btnUnderline", "<u>alvo</u>"},
        {"btnStrikeOut", "<strike>alvo</strike>"},
        {"btnSubscript", "<sub>alvo</sub>"},
        {"btnSuperScript", "<sup>alvo</sup>"},
        {"btnNumList", "<ol><li>um alvo dois</li></ol>"},
        {"btnBullet", "<ul><li>um alvo dois</li></ul>"},
        {"btnCenter", "<p style=\"text-align: center;\">um alvo dois</p>"},
        {"btnAlignRight", "<p style=\"text-align: right;\">um alvo dois</p>"},
        {"btnJustifyFull", "<p style=\"text-align: justify;\">um alvo dois</p>"},
        {"btnIncreaseIndent", "<blockquote style=\"margin: 0 0 0 40px; border: none; padding: "
                              "0px;\"><p>um alvo dois</p></blockquote>"},
        {"btnHR", "</p><hr><p>"},
        {"Button1", "<p>um alvo dois</p>"},
    };
    for (const CasoComando& c : casos) {
        // "Limpar formatação" parte de um trecho formatado; os outros, de texto simples.
        const bool limpar = QLatin1String(c.botao) == QLatin1String("Button1");
        ASSERT_TRUE(ed->setSourceCode(
            limpar ? QStringLiteral("<html><body><p>um <b><font color=\"red\">alvo</font></b> "
                                    "dois</p></body></html>")
                   : QStringLiteral("<html><body><p>um alvo dois</p></body></html>")));
        ASSERT_TRUE(selecionar(QStringLiteral("alvo")));
        // Buttons are looked up by object name, so each name in the table must match a QToolButton
        // child of the editor.
        auto* b = ed->findChild<QToolButton*>(QString::fromLatin1(c.botao));
        ASSERT_NE(b, nullptr) << c.botao;
        b->click();
        const QString corpo = js(QStringLiteral("document.body.innerHTML")).toString();
        EXPECT_TRUE(corpo.contains(QString::fromUtf8(c.esperado)))
            << c.botao << ": " << corpo.toStdString();
    }
}

TEST_F(TfrHTMLEditorTest, coresFonteTamanhoELinkPelosDialogos) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>um alvo dois</p></body></html>")));
    ASSERT_TRUE(selecionar(QStringLiteral("alvo")));
    // cancelado: nada muda
    ed->btnColor->click();
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>um alvo dois</p>"));
    // The chosen color 0xd0, 0x21, 0x21 is written as a font color in lowercase hex, "#d02121".
    gDialogos.cor = QColor(0xd0, 0x21, 0x21);
    ed->btnColor->click();
    EXPECT_TRUE(js(QStringLiteral("document.body.innerHTML"))
                    .toString()
                    .contains(QStringLiteral("<font color=\"#d02121\">alvo</font>")));
    ASSERT_TRUE(selecionar(QStringLiteral("alvo")));
    gDialogos.cor = QColor(Qt::yellow);
    // The highlight goes in as an inline background color, so yellow appears as rgb(255, 255, 0).
    ed->btnDestacar->click();
    EXPECT_TRUE(js(QStringLiteral("document.body.innerHTML"))
                    .toString()
                    .contains(QStringLiteral("background-color: rgb(255, 255, 0);")));

    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>um alvo dois</p></body></html>")));
    ASSERT_TRUE(selecionar(QStringLiteral("alvo")));
    ed->cbFontName->setEditText(QStringLiteral("Verdana"));
    // The face comes from the typed edit text; the emitted index is 0, yet the result is Verdana.
    emit ed->cbFontName->activated(0);
    ASSERT_TRUE(selecionar(QStringLiteral("alvo")));
    // Size index 5 becomes size="6", so index 0 stands for size 1. The face and the size end up on
    // one font tag.
    emit ed->cbTamanhoFonte->activated(5);
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>um <font face=\"Verdana\" size=\"6\">alvo</font> dois</p>"));

    // O botão do link segue a seleção pela atualização da barra (a de cada segundo pode
    // ter passado quando não havia seleção nenhuma): espera ele voltar a valer.
    auto linkHabilitado = [this] {
        ed->updateDisplay();
        return QTest::qWaitFor([this] { return ed->btnLink->isEnabled(); }, 5000);
    };
    ASSERT_TRUE(selecionar(QStringLiteral("dois")));
    ASSERT_TRUE(linkHabilitado());
    gDialogos.link = QStringLiteral("https://loja.exemplo.com.br/?c=[[codigo]]");
    ed->btnLink->click();
    EXPECT_TRUE(js(QStringLiteral("document.body.innerHTML"))
                    .toString()
                    .contains(QStringLiteral(
                        "<a href=\"https://loja.exemplo.com.br/?c=[[codigo]]\">dois</a>")));
    // Dentro do link, o diálogo abre com o endereço atual.
    ASSERT_TRUE(cursorEm(QStringLiteral("do")));
    // With no link queued the dialog is cancelled; perguntas records the prompt, which carries the
    // current href after "link:".
    gDialogos.link.reset();
    ASSERT_TRUE(linkHabilitado());
    ed->btnLink->click();
    EXPECT_EQ(gDialogos.perguntas.last(),
              QStringLiteral("link:https://loja.exemplo.com.br/?c=[[codigo]]"));
}

TEST_F(TfrHTMLEditorTest, recortarEColarPelasAcoesDoMotor) {
    mostrar();
    // o texto visível com os espaços duros que o motor põe nas pontas como espaços comuns
    auto visivel = [&] { return ed->documento()->textoVisivel().replace(QChar(0xA0), u' '); };
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>um alvo dois</p></body></html>")));
    // The selection includes the trailing space, so the clipboard must get "alvo " exactly.
    ASSERT_TRUE(selecionar(QStringLiteral("alvo ")));
    ed->WebBrowser1->setFocus();
    // Cut runs through the engine with the view focused; the clipboard changes asynchronously,
    // hence the wait.
    ed->hitCtrlX();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::clipboard()->text() == QStringLiteral("alvo "); }, 5000));
    EXPECT_EQ(visivel(), QStringLiteral("um dois"));
    ASSERT_TRUE(cursorEm(QStringLiteral("dois")));
    // Here the caret sits after "dois", as the expected "um doisalvo " shows.
    ed->hitCtrlV();
    EXPECT_TRUE(QTest::qWaitFor([&] { return visivel() == QStringLiteral("um doisalvo "); }, 5000))
        << visivel().toStdString();
    ASSERT_TRUE(selecionar(QStringLiteral("um")));
    // Delete removes only the selected word, leaving the space that followed it at the front.
    ed->hitDelete();
    EXPECT_EQ(visivel(), QStringLiteral(" doisalvo "));
}

TEST_F(TfrHTMLEditorTest, imagemPorEnderecoEDoComputador) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>x</p></body></html>")));
    ASSERT_TRUE(cursorEm(QStringLiteral("x")));
    gDialogos.enderecoImg = QStringLiteral("https://img.exemplo.com.br/a.png");
    // With an empty argument the address comes from the dialog double's enderecoImg.
    ed->usarImagemViaURL(QString());
    gDialogos.imagem = caminho(QStringLiteral("foto.png"));
    ed->CarregarImagemCpu();
    // Both images carry style "MAX-WIDTH: 100%" as written. The expected string only lowercases
    // the first tag name to match the engine's output.
    const QString corpo = js(QStringLiteral("document.body.innerHTML")).toString();
    // a marca entra como foi escrita, uma depois da outra no cursor
    EXPECT_EQ(corpo, QStringLiteral("<p>x<IMG style=\"MAX-WIDTH: 100%\" "
                                    "src=\"https://img.exemplo.com.br/a.png\"><img "
                                    "style=\"MAX-WIDTH: 100%\" src=\"%1\"></p>")
                         .arg(caminho(QStringLiteral("foto.png")))
                         .replace(QStringLiteral("<IMG"), QStringLiteral("<img")))
        << corpo.toStdString();
}

TEST_F(TfrHTMLEditorTest, novoSalvarEAbrir) {
    mostrar();
    // O documento da partida já escreve em Arial (o <basefont> sozinho não vale mais).
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.body).fontFamily")).toString(),
              QStringLiteral("Arial"));
    // New resets the head to an Arial style rule followed by the basefont tag.
    ed->btnNew->click();
    EXPECT_EQ(js(QStringLiteral("document.head.innerHTML")).toString(),
              QStringLiteral("<style>body {font-family: Arial}</style> <basefont face=\"arial, "
                             "verdana\">"));
    ASSERT_TRUE(ed->setSourceCode(
        QStringLiteral("<html><head></head><body><p>Promoção salva</p></body></html>")));
    gDialogos.salvar = caminho(QStringLiteral("salva.htm"));
    // The saved file starts with the UTF-8 byte order mark, like the preview file.
    ed->btnSave->click();
    EXPECT_EQ(ler(QStringLiteral("salva.htm")),
              QByteArray("\xEF\xBB\xBF") +
                  QStringLiteral("<html><head></head><body><p>Promoção salva</p></body></html>")
                      .toUtf8());

    gravar(QStringLiteral("outra.html"),
           "<html><head><meta charset=\"utf-8\"></head><body><p>Aberta do disco</p></body></html>");
    gDialogos.abrir = caminho(QStringLiteral("outra.html"));
    // The opened file declares utf-8, so the accented text is read as UTF-8 and the document comes
    // back in edit mode.
    ed->btnOpen->click();
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>Aberta do disco</p>"));
    EXPECT_EQ(ed->documento()->modoEdicao(), QStringLiteral("on"));
    clicarAba(TfrHTMLEditor::abaCodigo);
    EXPECT_TRUE(codigo().contains(QStringLiteral("<p>Aberta do disco</p>")));
}

TEST_F(TfrHTMLEditorTest, propriedadesDaPaginaTrocamAMarcaDoCorpo) {
    mostrar();
    const QString doc =
        QStringLiteral("<html><head><title>t</title></head><BODY bgcolor=\"#ffffff\" link=\"blue\">"
                       "<p>Oferta</p></body></html>");
    ASSERT_TRUE(ed->setSourceCode(doc));

    // Cancelado: nada muda e nada é dito.
    ed->SpeedButton5->click();
    ASSERT_EQ(gDialogos.tagsRecebidas.size(), 1);
    EXPECT_EQ(gDialogos.tagsRecebidas.first(),
              QStringLiteral("<body bgcolor=\"#ffffff\" link=\"blue\">"));
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    EXPECT_EQ(js(QStringLiteral("document.body.getAttribute('bgcolor')")).toString(),
              QStringLiteral("#ffffff"));

    // The returned tag replaces the body's attributes while the body content stays as it was.
    gDialogos.propriedades = QStringLiteral("<body bgcolor=\"#000D3C\" link=\"#ffcc00\">");
    ed->SpeedButton5->click();
    EXPECT_EQ(js(QStringLiteral("document.body.getAttribute('bgcolor')")).toString(),
              QStringLiteral("#000D3C"));
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>Oferta</p>"));
    // O código-fonte recebe o mesmo documento, sem esperar a troca de aba.
    EXPECT_TRUE(codigo().contains(QStringLiteral("<body bgcolor=\"#000D3C\" link=\"#ffcc00\"><p>")))
        << codigo().toStdString();
    clicarAba(TfrHTMLEditor::abaCodigo);
    EXPECT_TRUE(codigo().contains(QStringLiteral("<body bgcolor=\"#000D3C\" link=\"#ffcc00\"><p>")))
        << codigo().toStdString();
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

// O menu "Campo personalizado" insere o marcador no cursor da aba ativa: sobre a seleção
// da visão visual, no cursor da versão texto (que também fica na área de transferência);
// no código-fonte, nada.
TEST_F(TfrHTMLEditorTest, campoPersonalizadoEntraNoCursorDaAbaAtiva) {
    gCampanha.setFormatoMensagem(Campanha::fmHtmlETexto);
    mostrar();
    QClipboard* area = QGuiApplication::clipboard();
    ASSERT_TRUE(ed->setSourceCode(
        QStringLiteral("<html><head></head><body><p>Caro cliente, oferta!</p></body></html>")));

    // Visual: sobre a seleção, como texto (um cabeçalho com "<" não vira marcação).
    ASSERT_TRUE(selecionar(QStringLiteral("cliente")));
    // The marker replaces the selected word.
    ed->inserirCampo(QStringLiteral("[[nome]]"));
    ASSERT_TRUE(cursorEm(QStringLiteral("oferta")));
    // The marker is inserted as text, so "<" shows up escaped as "&lt;" in the markup.
    ed->inserirCampo(QStringLiteral("[[a<b]]"));
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>Caro [[nome]], oferta[[a&lt;b]]!</p>"));
    // O envio leva o que se vê, sem trocar de aba.
    EXPECT_TRUE(ed->corpoHtml().contains(QStringLiteral("<p>Caro [[nome]], oferta[[a&lt;b]]!</p>")))
        << ed->corpoHtml().toStdString();

    // Versão texto: no cursor, e o marcador fica na área de transferência.
    clicarAba(TfrHTMLEditor::abaTexto);
    ASSERT_EQ(ed->abaAtual(), TfrHTMLEditor::abaTexto);
    // The "\r\n" given here reads back as "\n". Position 4 is right after "Olá ", and the
    // 8-character marker leaves the cursor at 12.
    ed->setCorpoTexto(QStringLiteral("Olá !\r\nAté logo"));
    QTextCursor c = ed->mmoText->textCursor();
    c.setPosition(4);
    ed->mmoText->setTextCursor(c);
    area->setText(QStringLiteral("outra coisa"));
    ed->inserirCampo(QStringLiteral("[[data]]"));
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("Olá [[data]]!\nAté logo"));
    EXPECT_EQ(ed->mmoText->textCursor().position(), 12);
    EXPECT_EQ(area->text(), QStringLiteral("[[data]]"));

    // Código-fonte: nem o código nem a área de transferência mudam.
    clicarAba(TfrHTMLEditor::abaCodigo);
    ASSERT_EQ(ed->abaAtual(), TfrHTMLEditor::abaCodigo);
    const QString antes = codigo();
    area->setText(QStringLiteral("outra coisa"));
    // In the code tab the marker is ignored: the code, the clipboard and the text version stay the
    // same.
    ed->inserirCampo(QStringLiteral("[[random]]"));
    EXPECT_EQ(codigo(), antes);
    EXPECT_EQ(area->text(), QStringLiteral("outra coisa"));
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("Olá [[data]]!\nAté logo"));
    clicarAba(TfrHTMLEditor::abaHTML);
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(),
              QStringLiteral("<p>Caro [[nome]], oferta[[a&lt;b]]!</p>"));
}

// Onde o marcador visual ainda não teria lugar certo: um documento em que o usuário não
// clicou (sem cursor) e um código-fonte trocado pelo programa que a visão visual ainda não
// recebeu. Nos dois casos o marcador entra e chega ao que vai para o envio.
TEST_F(TfrHTMLEditorTest, campoPersonalizadoSemCursorOuComVisaoAtrasada) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>Olá</p></body></html>")));
    // With no selection the marker is appended at the end of the body text, giving "Olá[[nome]]".
    js(QStringLiteral("getSelection().removeAllRanges();"));
    ed->inserirCampo(QStringLiteral("[[nome]]"));
    EXPECT_EQ(ed->documento()->textoVisivel(), QStringLiteral("Olá[[nome]]"));

    // The source is replaced without a tab switch. The marker must land in that new document, and
    // the [[nome]] from the old one must not come back.
    ed->definirCodigo(QStringLiteral("<html><body><p>Novo texto</p></body></html>"));
    ed->inserirCampo(QStringLiteral("[[data]]"));
    const QString corpo = ed->corpoHtml();
    EXPECT_TRUE(corpo.contains(QStringLiteral("Novo texto")) &&
                corpo.contains(QStringLiteral("[[data]]")))
        << corpo.toStdString();
    EXPECT_FALSE(corpo.contains(QStringLiteral("[[nome]]"))) << corpo.toStdString();
}

// A aba da versão texto aberta antes de o motor subir fica vazia até ele responder; o
// marcador escolhido nesse meio-tempo não toma o lugar do texto da mensagem.
TEST_F(TfrHTMLEditorTest, campoNaVersaoTextoAindaSemMotorNaoApagaOTexto) {
    gCampanha.setFormatoMensagem(Campanha::fmHtmlETexto);
    gAbas->setCurrentWidget(gAbaAnexos);
    gJanela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
    // The source is set while the editor page is hidden and the engine is not running, then the
    // text tab is opened.
    ed->definirCodigo(QStringLiteral("<html><body><p>Olá mundo</p></body></html>"));
    ed->mudarAba(TfrHTMLEditor::abaTexto);
    ASSERT_FALSE(ed->motorPronto());
    ASSERT_TRUE(ed->mmoText->toPlainText().isEmpty());
    ed->inserirCampo(QStringLiteral("[[nome]]"));
    // The result is the visible text of the source with the marker after it, not the marker alone.
    EXPECT_EQ(ed->mmoText->toPlainText(), QStringLiteral("Olá mundo[[nome]]"));
}

} // namespace
