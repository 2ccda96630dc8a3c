/*
 * Lets the rest of the editor read and change a QWebEnginePage's document as if the calls were
 * synchronous. Each public method builds a JavaScript snippet, often prefixed by the shared vx
 * helper object. It passes the snippet to executar, which runs it in the isolated ApplicationWorld
 * and spins a local event loop until the reply arrives, the page is destroyed or the time limit
 * runs out. literal turns any C++ text into a JS string literal so HTML and command values can be
 * spliced into scripts. executarAssincrono, the callback form of ligarModoEdicao and
 * lerEstadoBarra skip the wait and deliver the result later.
 */
#include "EditorDocumento.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

namespace {

// Funções comuns, no início de cada script. Recriadas a cada chamada: um document.open()
// pode levar embora o que ficou guardado na janela.
const char* const gPrelude = R"JS(
var vx = {
  bordas: function() {
    // As tabelas sem borda aparecem pontilhadas enquanto se edita. A folha é adotada pelo
    // documento, não faz parte dele: nunca aparece no código-fonte.
    try {
      var f = new CSSStyleSheet();
      f.replaceSync('table:not([border]) td, table[border="0"] td, table:not([border]) th,' +
                    ' table[border="0"] th { outline: 1px dotted #b8b8b8; outline-offset: -1px; }');
      document.adoptedStyleSheets = [f];
    } catch (e) {}
  },
  ligar: function() {
    document.designMode = 'on';
    vx.bordas();
    return document.designMode;
  },
  doctype: function() {
    return document.doctype ? new XMLSerializer().serializeToString(document.doctype) : '';
  },
  fonte: function() {
    if (!document.documentElement) return '';
    return vx.doctype() + document.documentElement.outerHTML;
  },
  caminho: function(no) {
    var p = [];
    while (no && no !== document.documentElement) {
      var i = 0, s = no;
      while ((s = s.previousSibling)) i++;
      p.unshift(i);
      no = no.parentNode;
    }
    return no ? p : null;
  },
  seguir: function(raiz, p) {
    var n = raiz;
    for (var i = 0; i < p.length && n; i++) n = n.childNodes[p[i]];
    return n;
  },
  marcar: function(raiz, caminho, deslocamento, marca) {
    var n = vx.seguir(raiz, caminho);
    if (!n) return false;
    if (n.nodeType === 3 || n.nodeType === 8 || n.nodeType === 4) {
      n.data = n.data.slice(0, deslocamento) + marca + n.data.slice(deslocamento);
    } else {
      n.insertBefore(document.createTextNode(marca), n.childNodes[deslocamento] || null);
    }
    return true;
  },
  fonteComSelecao: function(mi, mf) {
    var s = getSelection();
    if (!document.documentElement || !s.rangeCount || s.isCollapsed)
      return { fonte: vx.fonte(), marcada: false };
    var r = s.getRangeAt(0);
    var ci = vx.caminho(r.startContainer), cf = vx.caminho(r.endContainer);
    if (!ci || !cf) return { fonte: vx.fonte(), marcada: false };
    // Marcas numa cópia: o documento que o usuário edita não muda, nem a sua pilha de
    // desfazer. O fim primeiro, para o deslocamento do início continuar valendo.
    var copia = document.documentElement.cloneNode(true);
    var ok = vx.marcar(copia, cf, r.endOffset, mf) && vx.marcar(copia, ci, r.startOffset, mi);
    return { fonte: vx.doctype() + copia.outerHTML, marcada: ok };
  },
  selecaoHtml: function() {
    var s = getSelection();
    if (!s.rangeCount) return '';
    var d = document.createElement('div');
    d.appendChild(s.getRangeAt(0).cloneContents());
    return d.innerHTML;
  },
  link: function() {
    var s = getSelection();
    var n = s.rangeCount ? s.getRangeAt(0).commonAncestorContainer : null;
    while (n && !(n.nodeType === 1 && n.tagName === 'A')) n = n.parentNode;
    return n ? (n.getAttribute('href') || '') : '';
  }
};
)JS";

// The prelude only declares vx, so the value the engine hands back is still the completion value
// of the appended body, e.g. the string from vx.fonte().
QString comPrelude(const QString& corpo) {
    return QLatin1String(gPrelude) + corpo;
}

// Marcas de seleção: caracteres de uso privado que nenhuma mensagem traz.
const QString gMarcaInicio = QStringLiteral("\uE000vx-sel-ini\uE001");
const QString gMarcaFim = QStringLiteral("\uE000vx-sel-fim\uE001");

// CR LF is replaced before lone CR: doing CR first would turn "\r\n" into "\n\n". Example:
// "a\r\nb\rc" becomes "a\nb\nc".
QString soLf(QString t) {
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

EditorDocumento::EditorDocumento(QWebEnginePage* pagina, QObject* parent)
    : QObject(parent), gPagina(pagina) {}

// Wraps the text in double quotes and escapes quote, backslash, the common control characters and
// U+2028/U+2029, which JavaScript treats as line terminators. Example: the two characters a"
// followed by a newline become "a\"\n" with surrounding quotes. The reserve leaves room for about
// one escape per 16 characters plus the two quotes.
QString EditorDocumento::literal(const QString& texto) {
    QString r;
    r.reserve(texto.size() + texto.size() / 16 + 2);
    r += QLatin1Char('"');
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '"':
            r += QLatin1String("\\\"");
            break;
        case '\\':
            r += QLatin1String("\\\\");
            break;
        case '\n':
            r += QLatin1String("\\n");
            break;
        case '\r':
            r += QLatin1String("\\r");
            break;
        case '\t':
            r += QLatin1String("\\t");
            break;
        case 0x2028:
            r += QLatin1String("\\u2028");
            break;
        case 0x2029:
            r += QLatin1String("\\u2029");
            break;
        default:
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    r += QLatin1Char('"');
    return r;
}

// Without a page the default Resultado comes back, with ok false and an invalid valor.
EditorDocumento::Resultado EditorDocumento::executar(const QString& script) {
    if (!gPagina)
        return {};
    // O estado da espera vive além desta chamada: se o tempo esgotar, a resposta que
    // chegar depois encontra um estado válido, só que sem ninguém esperando.
    struct Espera {
        bool feito = false;
        QVariant valor;
        QEventLoop* laco = nullptr;
    };
    // The callback holds its own reference to this state, so a reply that comes after this
    // function has returned still writes into live memory.
    auto espera = std::make_shared<Espera>();
    QEventLoop laco;
    espera->laco = &laco;
    // Uma página destruída no meio da espera não responde mais: não adianta esperar.
    const QMetaObject::Connection morreu =
        connect(gPagina, &QObject::destroyed, &laco, &QEventLoop::quit);
    // If the reply comes back during this call, feito is already true and the loop is never
    // entered.
    gPagina->runJavaScript(script, QWebEngineScript::ApplicationWorld, [espera](const QVariant& v) {
        espera->feito = true;
        espera->valor = v;
        if (espera->laco)
            espera->laco->quit();
    });
    if (!espera->feito) {
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
        limite.start(gTempoLimiteMs);
        // The loop ends on the reply, on the timer or on the page's destroyed signal. Keyboard and
        // mouse events stay queued until it ends.
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Cleared before laco goes out of scope, so a late callback finds nullptr and does not call
    // quit on a destroyed loop.
    espera->laco = nullptr;
    disconnect(morreu);
    // ok is true only when the reply arrived. Timeout and page destruction both give ok false with
    // an empty valor.
    return {espera->feito, espera->valor};
}

void EditorDocumento::executarAssincrono(const QString& script,
                                         std::function<void(const QVariant&)> retorno) {
    if (!gPagina)
        return;
    // The callback checks this guard and runs retorno only while this object is alive and retorno
    // is not empty.
    QPointer<EditorDocumento> eu(this);
    gPagina->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                           [eu, retorno = std::move(retorno)](const QVariant& v) {
                               if (eu && retorno)
                                   retorno(v);
                           });
}

QString EditorDocumento::getFullSourceCode(bool* ok) {
    const Resultado r = executar(comPrelude(QStringLiteral("vx.fonte();")));
    if (ok)
        *ok = r.ok;
    return r.ok ? r.valor.toString() : QString();
}

// The script returns a map {fonte, marcada}. ok becomes true once any reply arrives, even without
// a selection, so inicio and fim can stay -1 with a valid source.
EditorDocumento::FonteComSelecao EditorDocumento::fonteComSelecao() {
    FonteComSelecao f;
    const Resultado r = executar(comPrelude(QStringLiteral("vx.fonteComSelecao(%1, %2);")
                                                .arg(literal(gMarcaInicio), literal(gMarcaFim))));
    if (!r.ok)
        return f;
    f.ok = true;
    const QVariantMap m = r.valor.toMap();
    // Normalized before searching, so the positions refer to the LF-only text the caller gets.
    f.fonte = soLf(m.value(QStringLiteral("fonte")).toString());
    if (!m.value(QStringLiteral("marcada")).toBool())
        return f;
    // If a marker is not found, the positions stay -1.
    const qsizetype i = f.fonte.indexOf(gMarcaInicio);
    if (i < 0)
        return f;
    // The start marker is removed before searching for the end one, so j is already an index into
    // text without the start marker. Example: "ab" + start + "cd" + end gives i = 2, then j = 4,
    // covering "cd".
    f.fonte.remove(i, gMarcaInicio.size());
    const qsizetype j = f.fonte.indexOf(gMarcaFim, i);
    if (j < 0)
        return f;
    f.fonte.remove(j, gMarcaFim.size());
    f.inicio = i;
    f.fim = j;
    return f;
}

bool EditorDocumento::setSourceCode(const QString& html) {
    // Brancos depois de </html> entram no corpo do documento; sem tirá-los, cada volta
    // por "lastmsg.htm" (que termina com CR LF) somaria uma quebra de linha ao corpo.
    qsizetype fim = html.size();
    // Example: text ending in "</html>\r\n" stops fim just after ">".
    while (fim > 0 && html.at(fim - 1).isSpace())
        --fim;
    // document.open/write/close replaces the whole document, then vx.ligar turns editing and the
    // dotted borders back on. Success needs both a reply and designMode reading "on".
    const Resultado r = executar(
        comPrelude(QStringLiteral("(function(h){document.open();document.write(h);document.close();"
                                  "return vx.ligar();})(%1);")
                       .arg(literal(html.left(fim)))));
    return r.ok && r.valor.toString() == QLatin1String("on");
}

QString EditorDocumento::getSelectedHTML() {
    // No check on ok: a timeout and an empty selection both give an empty string.
    return executar(comPrelude(QStringLiteral("vx.selecaoHtml();"))).valor.toString();
}

QString EditorDocumento::textoSelecionado() {
    // Needs none of the vx helpers, so it is sent without the prelude.
    return executar(QStringLiteral("getSelection().toString();")).valor.toString();
}

QString EditorDocumento::textoVisivel() {
    return executar(QStringLiteral("document.body ? document.body.innerText : '';"))
        .valor.toString();
}

// Only a null QString (the default argument) leaves out the value. An empty but non-null string is
// still sent as "". Example: executarComando("bold") runs document.execCommand("bold",false).
bool EditorDocumento::executarComando(const QString& nome, const QString& valor) {
    // Sem valor, o terceiro argumento nem vai: alguns comandos usam o que vier (um
    // "null" viraria id="null" na linha horizontal).
    const QString argumentos = valor.isNull()
                                   ? literal(nome) + QStringLiteral(",false")
                                   : literal(nome) + QStringLiteral(",false,") + literal(valor);
    const Resultado r = executar(QStringLiteral("(function(){try{return document.execCommand(%1);}"
                                                "catch(e){return false;}})();")
                                     .arg(argumentos));
    // False on timeout, on an exception, or when execCommand itself reports failure.
    return r.ok && r.valor.toBool();
}

QVariant EditorDocumento::valorComando(const QString& nome) {
    // An invalid QVariant on timeout, or '' if the query throws.
    return executar(QStringLiteral("(function(){try{return document.queryCommandValue(%1);}"
                                   "catch(e){return '';}})();")
                        .arg(literal(nome)))
        .valor;
}

bool EditorDocumento::estadoComando(const QString& nome) {
    return executar(QStringLiteral("(function(){try{return document.queryCommandState(%1);}"
                                   "catch(e){return false;}})();")
                        .arg(literal(nome)))
        .valor.toBool();
}

bool EditorDocumento::colarHtml(const QString& html) {
    // Goes through the engine's insertHTML command, so the engine may rewrite the inserted markup.
    return executarComando(QStringLiteral("insertHTML"), html);
}

bool EditorDocumento::colarHtmlExato(const QString& html) {
    // Um bloco (tabela, div...) dentro de um <p>, ou um link dentro de outro, não volta
    // igual do código-fonte: quem lê o HTML fecha o <p> ou o <a> antes dele, e a página
    // muda de forma na ida e volta. Então o <p> ou o <a> em volta do cursor é partido
    // ali, e o trecho entra entre as duas metades (as metades vazias saem).
    static const QString script = QStringLiteral(
        "(function(h){try{var b=document.body;var s=getSelection();"
        "if(!b||!s.rangeCount)return false;var r=s.getRangeAt(0);"
        "if(!b.contains(r.commonAncestorContainer))return false;"
        "var f=r.createContextualFragment(h);var u=f.lastChild;r.deleteContents();"
        "var blocos='address,article,aside,blockquote,center,div,dl,fieldset,figure,footer,"
        "form,h1,h2,h3,h4,h5,h6,header,hr,main,nav,ol,p,pre,section,table,ul';"
        "var temBloco=!!f.querySelector(blocos),temLink=!!f.querySelector('a');"
        "var alto=null;for(var n=r.startContainer;n&&n!==b;n=n.parentNode){"
        "if(n.nodeType===1&&((temBloco&&n.tagName==='P')||(temLink&&n.tagName==='A')))"
        "alto=n;}"
        "var vazio=function(e){return e.textContent===''&&!(e.querySelector&&"
        "e.querySelector('img,table,br,hr,input'));};"
        "if(alto){var resto=document.createRange();resto.setStart(r.startContainer,"
        "r.startOffset);resto.setEndAfter(alto);var depois=resto.extractContents();"
        "var pai=alto.parentNode,prox=alto.nextSibling;pai.insertBefore(f,prox);"
        "var d=depois.firstChild;if(d&&d.nodeType===1){d.removeAttribute('id');"
        "if(!vazio(d))pai.insertBefore(depois,prox);}"
        "if(vazio(alto))pai.removeChild(alto);}else{r.insertNode(f);}"
        "if(u){var c=document.createRange();c.setStartAfter(u);"
        "c.collapse(true);s.removeAllRanges();s.addRange(c);}"
        "return true;}catch(e){return false;}})(%1);");
    // The script climbs from the cursor to body and keeps the outermost P (if the fragment has a
    // block) or A (if it has a link). It extracts from the cursor to the end of that element,
    // inserts the fragment after it and puts the tail back only if it has content. The original
    // element is removed if left empty, and the cursor is placed after the fragment's last node.
    // extractContents clones the split element with its attributes, so the tail's id is dropped to
    // avoid a duplicate.
    return executar(script.arg(literal(html))).valor.toBool();
}

bool EditorDocumento::garantirCursorNoCorpo() {
    // collapse(false) places the cursor at the end of the body's contents. An existing selection
    // already inside body is left untouched.
    return executar(QStringLiteral("(function(){var b=document.body;if(!b)return false;"
                                   "var s=getSelection();"
                                   "if(s.rangeCount>0&&b.contains(s.getRangeAt(0)."
                                   "commonAncestorContainer))return true;"
                                   "var r=document.createRange();r.selectNodeContents(b);"
                                   "r.collapse(false);s.removeAllRanges();s.addRange(r);"
                                   "return true;})();"))
        .valor.toBool();
}

QString EditorDocumento::linkNoCursor() {
    // Walks up from the selection's common ancestor to the nearest A and returns its raw href
    // attribute, or '' if there is none.
    return executar(comPrelude(QStringLiteral("vx.link();"))).valor.toString();
}

bool EditorDocumento::ligarModoEdicao() {
    return executar(comPrelude(QStringLiteral("vx.ligar();"))).valor.toString() ==
           QLatin1String("on");
}

void EditorDocumento::ligarModoEdicao(std::function<void(bool)> retorno) {
    // Same script as the waiting form, for places where waiting is not allowed. The callback gets
    // false on any reply other than "on".
    executarAssincrono(comPrelude(QStringLiteral("vx.ligar();")),
                       [retorno = std::move(retorno)](const QVariant& v) {
                           retorno(v.toString() == QLatin1String("on"));
                       });
}

QString EditorDocumento::modoEdicao() {
    // Empty on timeout, which keeps "no reply" apart from "off".
    const Resultado r = executar(QStringLiteral("document.designMode;"));
    return r.ok ? r.valor.toString() : QString();
}

void EditorDocumento::lerEstadoBarra(std::function<void(const QVariantMap&)> retorno) {
    // A single round trip collects designMode, twelve on/off states, whether a range exists
    // (cursor) and whether it is non-collapsed (selecao), plus whether createLink is enabled.
    // fontSize, fontName and formatBlock are forced to strings, and formatBlock is lowercased, so
    // the map always holds text for them.
    static const QString script = QStringLiteral(R"JS(
(function() {
  var e = {};
  function estado(n) { try { return document.queryCommandState(n); } catch (x) { return false; } }
  function valor(n) { try { return document.queryCommandValue(n); } catch (x) { return ''; } }
  function habilitado(n) { try { return document.queryCommandEnabled(n); } catch (x) { return false; } }
  e.designMode = document.designMode;
  ['bold','italic','underline','insertOrderedList','insertUnorderedList','strikeThrough',
   'superscript','subscript','justifyLeft','justifyCenter','justifyRight','justifyFull']
    .forEach(function(n) { e[n] = estado(n); });
  var s = getSelection();
  e.selecao = s.rangeCount > 0 && !s.isCollapsed;
  e.cursor = s.rangeCount > 0;
  e.createLink = habilitado('createLink');
  e.fontSize = String(valor('fontSize'));
  e.fontName = String(valor('fontName'));
  e.formatBlock = String(valor('formatBlock')).toLowerCase();
  return e;
})();
)JS");
    executarAssincrono(script,
                       [retorno = std::move(retorno)](const QVariant& v) { retorno(v.toMap()); });
}
