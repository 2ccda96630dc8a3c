/*
 * Drives the real editor page inside the EditorTeste window and checks composing features end to
 * end: ready-made blocks from the insert menu, splitting paragraphs and links around an inserted
 * block, the table dialog, the organize and compact source buttons, the page properties dialog on
 * the body tag, the page color replacer and the image menu. Most tests call mostrar() first so the
 * engine is ready, load HTML with setSourceCode, set a selection through JavaScript, then trigger
 * a widget as a user would. Results are read from the DOM through js() and from the source view
 * through codigo(). Scripted answers come from gDialogos, and notifications shown to the user are
 * checked through gNotif.
 */
#include "ApoioEditor.h"
#include "compose/CoresPagina.h"
#include "compose/ui/TfrmPageColor.h"
#include "compose/ui/TfrmPageProperties.h"
#include "core/Links.h"
#include "exclusion/ConfigUnsubscribe.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace {

using TrechosHtml::Trecho;

// Sem os espaços e quebras de linha entre uma marca e outra: o motor tira os do fim do
// trecho colado, e eles não mudam nada na mensagem.
QString semEspacosEntreMarcas(QString html) {
    // The pattern is static, so it is compiled once. It matches ">" followed by any run of
    // whitespace and then "<", so "</p>\n  <table>" becomes "</p><table>". Whitespace that sits
    // next to other text is kept.
    static const QRegularExpression entre(QStringLiteral(">\\s+<"));
    return html.replace(entre, QStringLiteral("><"));
}

class ComposicaoTest : public EditorTeste {
protected:
    // Returns the body as the engine serializes it now, so every comparison already includes the
    // engine's own normalization of quotes and attributes.
    QString corpo() { return js(QStringLiteral("document.body.innerHTML")).toString(); }
    // O HTML como o motor o lê e escreve de volta (sem colar nada em lugar nenhum).
    QString comoOMotorLe(const QString& html) {
        // Parses the string into a detached template element and serializes it back. This gives
        // the expected form of a block without changing the document. The HTML is passed through
        // literal() so it can be embedded as the script's argument.
        return js(QStringLiteral("(function(h){var t=document.createElement('template');"
                                 "t.innerHTML=h;return t.innerHTML;})(%1);")
                      .arg(EditorDocumento::literal(html)))
            .toString();
    }
    // Returns the outer HTML of the element with the given id. It is used to confirm that the
    // elements around an insertion stay exactly the same.
    QString externo(const char* id) {
        return js(QStringLiteral("document.getElementById('%1').outerHTML").arg(QLatin1String(id)))
            .toString();
    }
};

// The document around every insertion: a styled paragraph before, the target div whose text gets
// replaced, and a table after. The body bgcolor and the title are also checked to be unchanged
// afterwards.
const QString gEntorno =
    QStringLiteral("<html><head><title>t</title></head><body bgcolor=\"#eeeeee\">"
                   "<p id=\"a\" style=\"color: #333333;\">Antes <b>daqui</b></p>"
                   "<div id=\"alvo\">TROCAR</div>"
                   "<table id=\"b\" width=\"100%\"><tbody><tr><td>Depois</td></tr></tbody></table>"
                   "</body></html>");

TEST_F(ComposicaoTest, cadaBlocoProntoEntraComoEscritoSemMexerNoResto) {
    // The unsubscribe block needs both a registered service address and a saved user code. The
    // expected link is built below from this base plus "/sair" and the code 4321.
    ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"),
                               QStringLiteral("https://servicos.exemplo.com.br")));
    ConfigUnsubscribe cfg;
    cfg.coduser = QStringLiteral("4321");
    ASSERT_TRUE(cfg.gravar());
    mostrar();
    // O menu da seta de "Inserir bloco" tem um item por bloco, o último depois da linha.
    QStringList itens;
    for (QAction* a : ed->popInserir->actions())
        itens << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // There are 16 entries. Because the separator is at index 14, exactly one entry, index 15,
    // comes after it.
    EXPECT_EQ(itens.size(), 16);
    EXPECT_EQ(itens.at(14), QStringLiteral("-"));
    // The toolbar button's drop-down is this same menu object, so triggering popInserir actions is
    // what the user's clicks do.
    EXPECT_EQ(ed->btnInserirBloco->menu(), ed->popInserir);

    for (const Trecho t : TrechosHtml::todos()) {
        const std::string nome = TrechosHtml::legenda(t).toStdString();
        // Each block starts from a fresh copy of gEntorno, so one insertion cannot affect the
        // next.
        ASSERT_TRUE(ed->setSourceCode(gEntorno));
        const QString a = externo("a");
        const QString b = externo("b");
        // Selecting the target text makes the insertion replace it, which the later check that
        // TROCAR is gone confirms.
        ASSERT_TRUE(selecionar(QStringLiteral("TROCAR"))) << nome;
        // Pelo menu, como o usuário faz.
        QAction* item = nullptr;
        // The item is found by caption, not by position, so reordering the menu does not break the
        // lookup.
        for (QAction* x : ed->popInserir->actions())
            if (x->text() == TrechosHtml::legenda(t))
                item = x;
        ASSERT_NE(item, nullptr) << nome;
        item->trigger();
        // Both sides go through semEspacosEntreMarcas, and the expected block also goes through
        // comoOMotorLe. A difference that the engine itself would introduce therefore cannot fail
        // the check.
        const QString depois = semEspacosEntreMarcas(corpo());
        // O bloco está lá como o motor leria o HTML do bloco, inteiro (comentário,
        // atributos, estilos), e a seleção saiu.
        const QString esperado = semEspacosEntreMarcas(comoOMotorLe(TrechosHtml::html(
            t,
            TrechosHtml::enderecoDescadastro(QStringLiteral("https://servicos.exemplo.com.br/sair"),
                                             QStringLiteral("4321")))));
        EXPECT_TRUE(depois.contains(esperado)) << nome << "\n"
                                               << depois.toStdString() << "\n"
                                               << esperado.toStdString();
        EXPECT_FALSE(depois.contains(QStringLiteral("TROCAR"))) << nome;
        // O resto do documento, igual.
        EXPECT_EQ(externo("a"), a) << nome;
        EXPECT_EQ(externo("b"), b) << nome;
        EXPECT_EQ(js(QStringLiteral("document.body.getAttribute('bgcolor')")).toString(),
                  QStringLiteral("#eeeeee"));
        EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("t"));
    }
    // Once the service address and the code were in place, no block, including the unsubscribe
    // one, raised a notification.
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

// Um bloco colado no meio de um parágrafo (ou de um link) parte o parágrafo: senão o
// documento mudaria de forma ao passar pelo código-fonte (quem lê o HTML fecha o <p>
// antes da tabela) e a mensagem enviada não seria a que o usuário viu.
TEST_F(ComposicaoTest, blocoNoMeioDeUmParagrafoVoltaIgualDoCodigoFonte) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(
        QStringLiteral("<html><body><p id=\"a\">Antes daqui</p><p><a href=\"https://x.com.br/\">"
                       "um link</a></p></body></html>")));
    // The cursor is collapsed right after "Antes", inside the paragraph with id a. Inserting there
    // splits it into "<p id=\"a\">Antes</p>", the table and "<p> daqui</p>", and the id stays on
    // the first half.
    ASSERT_TRUE(cursorEm(QStringLiteral("Antes")));
    ed->inserirTrecho(Trecho::TextoGrande);
    EXPECT_EQ(js(QStringLiteral("document.body.children[0].outerHTML")).toString(),
              QStringLiteral("<p id=\"a\">Antes</p>"));
    EXPECT_EQ(js(QStringLiteral("document.body.children[1].tagName")).toString(),
              QStringLiteral("TABLE"));
    EXPECT_EQ(js(QStringLiteral("document.body.children[2].outerHTML")).toString(),
              QStringLiteral("<p> daqui</p>"));
    // Reloads the full source and expects the same body back. This would fail if a table were left
    // inside a <p>, because the parser closes the paragraph before the table.
    auto idaEVolta = [&] {
        const QString antes = corpo();
        ASSERT_TRUE(ed->setSourceCode(ed->getFullSourceCode()));
        EXPECT_EQ(corpo(), antes);
    };
    idaEVolta();

    // O botão (um link) dentro de um link: o link e o parágrafo partidos.
    ASSERT_TRUE(cursorEm(QStringLiteral("um")));
    ed->inserirTrecho(Trecho::BotaoNoCentro);
    // After the button is inserted inside "um link", no link may be nested in a link and no table
    // may sit inside a paragraph.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('a a, p table').length")).toInt(), 0);
    // The text order "um", then the button caption, then " link" shows the link was split around
    // the block rather than the block landing elsewhere.
    EXPECT_EQ(js(QStringLiteral("document.body.textContent.indexOf('um') < "
                                "document.body.textContent.indexOf('consultar no app') && "
                                "document.body.textContent.indexOf('consultar no app') < "
                                "document.body.textContent.indexOf(' link')"))
                  .toBool(),
              true);
    idaEVolta();

    // No fim do parágrafo não sobra metade vazia.
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><body><p>Fim</p></body></html>")));
    ASSERT_TRUE(cursorEm(QStringLiteral("Fim")));
    ed->inserirTrecho(Trecho::LinhaDivisoria);
    // With the cursor at the end of "Fim", the second half would be empty. A single <p> means no
    // empty paragraph was added.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('p').length")).toInt(), 1);
    idaEVolta();
}

TEST_F(ComposicaoTest, descadastramentoSemServicoOuSemCodigoNaoColaLinkQuebrado) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(gEntorno));
    ASSERT_TRUE(selecionar(QStringLiteral("TROCAR")));
    const QString antes = corpo();
    // With no service address set, the insertion changes nothing and produces exactly one
    // notification.
    ed->inserirTrecho(Trecho::Descadastramento);
    EXPECT_EQ(corpo(), antes);
    ASSERT_EQ(gNotif.mensagens.size(), 1);

    ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"),
                               QStringLiteral("https://servicos.exemplo.com.br")));
    // Now the address is set but no user code was saved. The insertion still changes nothing, and
    // a second notification mentions the unique ID.
    ed->inserirTrecho(Trecho::Descadastramento);
    EXPECT_EQ(corpo(), antes);
    ASSERT_EQ(gNotif.mensagens.size(), 2);
    EXPECT_TRUE(gNotif.mensagens.last().texto.contains(QStringLiteral("ID único")));
}

TEST_F(ComposicaoTest, tabelaDoDialogoColadaNoCursorEErroDeConversaoNaoColaNada) {
    mostrar();
    ASSERT_TRUE(
        ed->setSourceCode(QStringLiteral("<html><body><p>um</p><p>dois</p></body></html>")));
    ASSERT_TRUE(cursorEm(QStringLiteral("um")));
    // All the dialog fields are strings. Per the expected join below, width 80 becomes "80%" and
    // larguraBorda ends up as cellpadding.
    TabelaHtml t;
    t.linhas = QStringLiteral("2");
    t.colunas = QStringLiteral("3");
    t.largura = QStringLiteral("80");
    t.borda = QStringLiteral("1");
    t.espacamento = QStringLiteral("2");
    t.larguraBorda = QStringLiteral("4");
    gDialogos.tabelaPedida = t;
    // btnUser2 asks gDialogos.tabela for the table and inserts it at the cursor after "um". The
    // next paragraph stays in place.
    ed->btnUser2->click();
    EXPECT_EQ(js(QStringLiteral("(function(){var t=document.querySelector('table');return "
                                "[t.getAttribute('width'),t.getAttribute('border'),"
                                "t.getAttribute('cellspacing'),t.getAttribute('cellpadding'),"
                                "t.rows.length,t.rows[0].cells.length,t.rows[1].cells.length]"
                                ".join('|');})()"))
                  .toString(),
              QStringLiteral("80%|1|2|4|2|3|3"));
    EXPECT_TRUE(corpo().contains(QStringLiteral("<p>dois</p>")));
    EXPECT_TRUE(gNotif.mensagens.isEmpty());

    // Linhas que não são número: o erro e nada colado.
    const QString antes = corpo();
    // A row count that is not a number aborts the insertion, with a notification quoting the bad
    // value.
    t.linhas = QStringLiteral("duas");
    gDialogos.tabelaPedida = t;
    ed->btnUser2->click();
    EXPECT_EQ(corpo(), antes);
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_TRUE(gNotif.mensagens.first().texto.contains(
        QStringLiteral("\"duas\" não é um número inteiro válido")));
    // Cancelado: nada.
    gDialogos.tabelaPedida.reset();
    ed->btnUser2->click();
    EXPECT_EQ(corpo(), antes);
    EXPECT_EQ(gNotif.mensagens.size(), 1);
}

TEST_F(ComposicaoTest, organizarECompactarPelosBotoesSemColarPalavras) {
    mostrar();
    // The edits are typed into the source tab, so the visual view stays behind until the tab
    // changes.
    clicarAba(TfrHTMLEditor::abaCodigo);
    digitarCodigo(QStringLiteral("<html><head></head><body><table><tbody><tr><td>Olá\nmundo</td>"
                                 "</tr></tbody></table>\n<pre>a\n  b</pre></body></html>"));
    // Organize indents the nested tags and drops the tbody. It turns the newline inside the td
    // into a space and leaves the <pre> content as it is.
    ed->btnOrganizar->click();
    EXPECT_EQ(codigo(), QStringLiteral("<html>\n        <head>\n        </head>\n        <body>\n"
                                       "            <table>\n                <tr>\n"
                                       "                    <td>Olá mundo\n"
                                       "                    </td>\n                </tr>\n"
                                       "            </table> \n            <pre>a\n  b</pre>\n"
                                       "        </body>\n    </html>"));
    // Uma edição como outra qualquer: o Ctrl+Z volta o texto de antes.
    ed->mmoCode->undo();
    EXPECT_TRUE(codigo().contains(QStringLiteral("Olá\nmundo")));
    // Compact removes the whitespace between tags but joins "Olá\nmundo" with a space rather than
    // gluing the words together. The <pre> keeps its newline and indentation.
    ed->btnCompactar->click();
    EXPECT_EQ(codigo(), QStringLiteral("<html><head></head><body><table><tr><td>Olá mundo</td>"
                                       "</tr></table><pre>a\n  b</pre></body></html>"));
    // Switching back to the visual tab loads the compacted source, so the DOM text matches it.
    clicarAba(TfrHTMLEditor::abaHTML);
    EXPECT_EQ(js(QStringLiteral("document.querySelector('td').textContent")).toString(),
              QStringLiteral("Olá mundo"));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('pre').textContent")).toString(),
              QStringLiteral("a\n  b"));
}

TEST_F(ComposicaoTest, propriedadesDaPaginaPeloDialogoNaMarcaDoCorpo) {
    // The dialog is built on its own, without the editor, to check its parsing and color swatches.
    TfrmPageProperties vazio(gDialogos);
    vazio.setConfig2(QStringLiteral("<body>"));
    // A bare <body> comes back as "<body >", with a space before the bracket even though there are
    // no attributes.
    EXPECT_EQ(vazio.getConfig2(), QStringLiteral("<body >"));
    // Três dígitos, nome, texto que não é cor: a amostra mostra a cor certa ou um "?".
    vazio.edtFundo->setText(QStringLiteral("#abc"));
    // "#abc" expands each digit to give #AABBCC. The name navy reads as #000080, "#12" shows "?",
    // and an empty field shows white.
    EXPECT_EQ(vazio.spFundo->property("cor").toString(), QStringLiteral("#AABBCC"));
    vazio.edtTexto->setText(QStringLiteral("navy"));
    EXPECT_EQ(vazio.spTexto->property("cor").toString(), QStringLiteral("#000080"));
    vazio.edtLinks->setText(QStringLiteral("#12"));
    EXPECT_EQ(vazio.spLinks->text(), QStringLiteral("?"));
    vazio.edtLinks->clear();
    EXPECT_EQ(vazio.spLinks->property("cor").toString(), QStringLiteral("#FFFFFF"));
    // O quadradinho abre o seletor; a caixa recebe #RRGGBB.
    gDialogos.cor = QColor(0x1f, 0x84, 0xba);
    // The swatch button asks the scripted dialog for a color and writes it as uppercase #RRGGBB,
    // so 0x1f, 0x84, 0xba gives "#1F84BA".
    vazio.spAtivos->click();
    EXPECT_EQ(vazio.edtAtivos->text(), QStringLiteral("#1F84BA"));
    gDialogos.imagem = QStringLiteral("/home/ana/fundo.png");
    vazio.btnDefinir->click();
    EXPECT_EQ(vazio.edtArquivo->text(), QStringLiteral("/home/ana/fundo.png"));

    // Pelo botão do editor: a marca lida, mudada e escrita de volta nas duas visões.
    std::function<void(TfrmPageProperties&)> preencher;
    // Stands in for the real dialog: it builds the dialog on the tag the editor passes, runs the
    // current preencher step to check and change fields, and returns the rewritten tag.
    gDialogos.aoPropriedades = [&](QWidget* pai, const QString& tag) -> std::optional<QString> {
        TfrmPageProperties d(gDialogos, pai);
        d.setConfig2(tag);
        preencher(d);
        return d.getConfig2();
    };
    mostrar();
    // The tag and attribute names are uppercase in the source. The dialog still receives the tag
    // lowercased, and the style attribute, which has no field, is carried through.
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral("<html><head></head><BODY BGCOLOR=\"#F0F0F0\" "
                                                 "style=\"margin: 0\"><p>x</p></body></html>")));
    preencher = [](TfrmPageProperties& d) {
        EXPECT_EQ(d.edtFundo->text(), QStringLiteral("#F0F0F0"));
        EXPECT_EQ(d.edtLinks->text(), QString());
        d.edtLinks->setText(QStringLiteral("#CC0000"));
        d.edtVisitados->setText(QStringLiteral("#660000"));
    };
    // SpeedButton5 reads the body tag, hands it to propriedadesPagina and writes the result to
    // both the DOM and the source view.
    ed->SpeedButton5->click();
    EXPECT_EQ(gDialogos.tagsRecebidas.value(0),
              QStringLiteral("<body bgcolor=\"#F0F0F0\" style=\"margin: 0\">"));
    auto atributo = [&](const char* nome) {
        return js(QStringLiteral("document.body.getAttribute('%1')").arg(QLatin1String(nome)))
            .toString();
    };
    EXPECT_EQ(atributo("bgcolor"), QStringLiteral("#F0F0F0"));
    EXPECT_EQ(atributo("link"), QStringLiteral("#CC0000"));
    EXPECT_EQ(atributo("vlink"), QStringLiteral("#660000"));
    EXPECT_EQ(atributo("style"), QStringLiteral("margin: 0"));
    // The source view already holds the new attribute, without a tab switch.
    EXPECT_TRUE(codigo().contains(QStringLiteral("link=\"#CC0000\""))) << codigo().toStdString();

    // Lida de novo, a marca escrita volta igual ao diálogo; um campo esvaziado some.
    preencher = [](TfrmPageProperties& d) {
        EXPECT_EQ(d.edtLinks->text(), QStringLiteral("#CC0000"));
        EXPECT_EQ(d.edtVisitados->text(), QStringLiteral("#660000"));
        EXPECT_EQ(d.edtAtivos->text(), QString());
        d.edtFundo->clear();
    };
    // This second pass reads the tag written by the first. Clearing the background field removes
    // bgcolor entirely instead of leaving it empty.
    ed->SpeedButton5->click();
    EXPECT_EQ(js(QStringLiteral("document.body.hasAttribute('bgcolor')")).toBool(), false);
    EXPECT_EQ(atributo("link"), QStringLiteral("#CC0000"));
    // The body content is untouched; only the attributes of the body tag changed.
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(), QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

TEST_F(ComposicaoTest, definirCoresTrocaACorEmTodaAPaginaQualquerQueSejaACaixa) {
    mostrar();
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral(
        "<html><head><style>h1 { color: #ABCDEF; }</style></head><body bgcolor=\"#abcdef\">"
        "<h1>Oi</h1><table><tbody><tr><td bgcolor=\"#ABCDEF\" style=\"border: 1px solid #AbCdEf;"
        "\"><span style=\"color: #fff;\">a</span><font color=\"white\">b</font>"
        "<span style=\"color: rgba(0, 0, 0, 0.5);\">c</span></td></tr></tbody></table>"
        "<p>#abcdef no texto</p></body></html>")));
    // btnCores opens the color window for the current page, which janelaCores returns.
    gPagina->btnCores->click();
    TfrmPageColor* j = gPagina->janelaCores();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Altere as cores da página atual"));
    ASSERT_EQ(j->gAmostras.size(), 2);
    EXPECT_EQ(j->findChild<QLabel*>(QStringLiteral("lblCor0"))->text(),
              QStringLiteral("Cor: #ABCDEF"));
    // There are four uses of #ABCDEF, in any letter case: the h1 rule in <style>, the body
    // bgcolor, the td bgcolor and the td border color. The same text in the paragraph is plain
    // text and is not counted.
    EXPECT_EQ(j->gAmostras[0]->text(), QStringLiteral("4 vezes"));
    // "#fff" in a span style and the name white in a font tag both count as #FFFFFF, which makes
    // only two swatches.
    EXPECT_EQ(j->findChild<QLabel*>(QStringLiteral("lblCor1"))->text(),
              QStringLiteral("Cor: #FFFFFF"));
    // The rgba color with transparency is not offered for replacement; it is listed among the
    // colors left as they are.
    EXPECT_TRUE(j->lblFicam->text().contains(QStringLiteral("rgba(0, 0, 0, 0.5)")));

    // Cancelado: nada muda.
    gDialogos.cor.reset();
    // A reset color stands for a cancelled picker, so the page keeps its original bgcolor.
    j->gAmostras[0]->click();
    EXPECT_EQ(js(QStringLiteral("document.body.getAttribute('bgcolor')")).toString(),
              QStringLiteral("#abcdef"));

    gDialogos.cor = QColor(0xd4, 0, 0);
    j->gAmostras[0]->click();
    const QString fonte = ed->getFullSourceCode();
    // All four uses become #D40000, while the paragraph text keeps its "#abcdef".
    EXPECT_EQ(fonte.count(QStringLiteral("#D40000")), 4) << fonte.toStdString();
    EXPECT_FALSE(fonte.contains(QStringLiteral("abcdef"), Qt::CaseInsensitive) &&
                 !fonte.contains(QStringLiteral("<p>#abcdef no texto</p>")));
    EXPECT_TRUE(fonte.contains(QStringLiteral("<p>#abcdef no texto</p>")));
    // The h1's computed color confirms that the <style> rule was rewritten, not only the
    // attributes.
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.querySelector('h1')).color")).toString(),
              QStringLiteral("rgb(212, 0, 0)"));
    // O código-fonte já mostra a troca, e as amostras também.
    EXPECT_TRUE(codigo().contains(QStringLiteral("bgcolor=\"#D40000\"")));
    EXPECT_EQ(j->findChild<QLabel*>(QStringLiteral("lblCor0"))->text(),
              QStringLiteral("Cor: #D40000"));

    // O branco em três dígitos e em nome: troca as duas formas.
    gDialogos.cor = QColor(0x00, 0x0d, 0x3c);
    // Replacing the white swatch rewrites both the named form and the three-digit form.
    j->gAmostras[1]->click();
    EXPECT_EQ(js(QStringLiteral("document.querySelector('font').getAttribute('color')")).toString(),
              QStringLiteral("#000D3C"));
    EXPECT_EQ(
        js(QStringLiteral("getComputedStyle(document.querySelector('span')).color")).toString(),
        QStringLiteral("rgb(0, 13, 60)"));
    // A transparência ficou como estava.
    EXPECT_TRUE(ed->getFullSourceCode().contains(QStringLiteral("rgba(0, 0, 0, 0.5)")));
    j->close();
}

// Com o código-fonte editado e ainda não levado à visão visual, as cores são as do código
// digitado, e a troca aparece no código-fonte na hora.
TEST_F(ComposicaoTest, coresDoCodigoDigitadoNaAbaDoCodigo) {
    mostrar();
    clicarAba(TfrHTMLEditor::abaCodigo);
    // The source tab holds edits the visual view has not received yet, so the color window must
    // read its colors from this text.
    digitarCodigo(QStringLiteral("<html><head></head><body><p style=\"color: #0A0B0C\">x</p>"
                                 "</body></html>"));
    gPagina->btnCores->click();
    TfrmPageColor* j = gPagina->janelaCores();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->gAmostras.size(), 1);
    EXPECT_EQ(j->findChild<QLabel*>(QStringLiteral("lblCor0"))->text(),
              QStringLiteral("Cor: #0A0B0C"));
    gDialogos.cor = QColor(0x11, 0x22, 0x33);
    j->gAmostras[0]->click();
    // The replacement shows in the source at once, before any tab switch.
    EXPECT_TRUE(codigo().contains(QStringLiteral("color: #112233"))) << codigo().toStdString();
    clicarAba(TfrHTMLEditor::abaHTML);
    // Switching back carries the new color into the DOM, where 0x11, 0x22, 0x33 computes as
    // "rgb(17, 34, 51)".
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.querySelector('p')).color")).toString(),
              QStringLiteral("rgb(17, 34, 51)"));
    j->close();
}

TEST_F(ComposicaoTest, menuDeImagemComServicosApagadosEImagemSobreImagem) {
    mostrar();
    const QList<QAction*> itens = ed->popImage->actions();
    // There are four image items: the first two are enabled, and the last two are disabled with a
    // non-empty tooltip.
    ASSERT_EQ(itens.size(), 4);
    EXPECT_TRUE(itens[0]->isEnabled());
    EXPECT_TRUE(itens[1]->isEnabled());
    for (int i : {2, 3}) {
        EXPECT_FALSE(itens[i]->isEnabled()) << itens[i]->text().toStdString();
        EXPECT_FALSE(itens[i]->toolTip().isEmpty());
    }
    // Um endereço sobre uma imagem selecionada: a imagem nova entra no lugar da velha.
    ASSERT_TRUE(ed->setSourceCode(QStringLiteral(
        "<html><body><p>a<img src=\"https://img.exemplo.com.br/velha.png\">b</p></body></html>")));
    // Selects the img node itself, so the new address replaces that image instead of being
    // inserted next to it.
    js(QStringLiteral("(function(){var r=document.createRange();"
                      "r.selectNode(document.querySelector('img'));"
                      "var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    gDialogos.enderecoImg = QStringLiteral("https://img.exemplo.com.br/nova.png");
    // Item 1 asks enderecoImagem for the address. The new img gets the "MAX-WIDTH: 100%" style,
    // and the old one is gone from the paragraph.
    itens[1]->trigger();
    EXPECT_EQ(corpo(), QStringLiteral("<p>a<img style=\"MAX-WIDTH: 100%\" "
                                      "src=\"https://img.exemplo.com.br/nova.png\">b</p>"));
}

} // namespace
