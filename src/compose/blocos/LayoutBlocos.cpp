/*
 * Keeps the designer page as an ordered list of placed blocks plus the selection, colours and
 * message details, and renders it to one HTML page. Changes to what the page shows emit alterada;
 * selection changes emit selecaoMudou. A block's HTML is fixed from its template with the colours
 * current when it was placed, and only changes when repainted. ordem mirrors the list position and
 * is rewritten after each move or delete.
 */
#include "LayoutBlocos.h"

#include "ModelosBlocos.h"

#include <QStringBuilder>

LayoutBlocos::LayoutBlocos(QObject* parent) : QObject(parent) {}

void LayoutBlocos::setLargura(const QString& l) {
    // Setting the same value emits nothing, so a repeated edit does not rebuild the preview.
    if (l == gLargura)
        return;
    gLargura = l;
    emit alterada();
}

void LayoutBlocos::setFontePadrao(const QString& f) {
    if (f == gFonte)
        return;
    gFonte = f;
    emit alterada();
}

const CLBlocos* LayoutBlocos::bloco(int idPK) const {
    const int i = posicao(idPK);
    // Points into the list, so it may become invalid once the list changes.
    return i < 0 ? nullptr : &gBlocos[i];
}

int LayoutBlocos::posicao(int idPK) const {
    for (int i = 0; i < gBlocos.size(); ++i) {
        if (gBlocos[i].idPK == idPK)
            return i;
    }
    return -1;
}

int LayoutBlocos::blocoAdicionar(int idBloco) {
    const QString modelo = ModelosBlocos::getBlocoHTML(idBloco);
    // An id with no template leaves the page and the counter unchanged and returns 0.
    if (modelo.isEmpty())
        return 0;
    CLBlocos b;
    // Pre-increment: the first block gets 1, keeping 0 free to mean no selection.
    b.idPK = ++gUltimoID;
    b.idBloco = idBloco;
    b.html = gCores.replaceColorBlock(modelo);
    b.ordem = int(gBlocos.size());
    gBlocos << b;
    emit alterada();
    return b.idPK;
}

bool LayoutBlocos::selecionar(int idPK) {
    if (posicao(idPK) < 0)
        return false;
    // Reselecting the current block emits nothing.
    if (gSelecionado != idPK) {
        gSelecionado = idPK;
        emit selecaoMudou(idPK);
    }
    return true;
}

void LayoutBlocos::limpaSelecaoBloco() {
    if (gSelecionado == 0)
        return;
    gSelecionado = 0;
    emit selecaoMudou(0);
}

bool LayoutBlocos::mover(int idPK, int novaPosicao) {
    const int de = posicao(idPK);
    if (de < 0)
        return false;
    // The target is clamped to the page: on a three-block page, 7 becomes 2; if that equals the
    // current position nothing moves and false is returned.
    const int para = qBound(0, novaPosicao, int(gBlocos.size()) - 1);
    if (para == de)
        return false;
    gBlocos.move(de, para);
    updateBlockOrder();
    emit alterada();
    return true;
}

bool LayoutBlocos::moverAcima(int idPK) {
    const int i = posicao(idPK);
    // At the top, false is returned without calling mover.
    return i > 0 && mover(idPK, i - 1);
}

bool LayoutBlocos::moverAbaixo(int idPK) {
    const int i = posicao(idPK);
    return i >= 0 && i + 1 < gBlocos.size() && mover(idPK, i + 1);
}

bool LayoutBlocos::excluir() {
    // Only the selected block can be deleted; with selection 0 no position is found.
    const int i = posicao(gSelecionado);
    if (i < 0)
        return false;
    gBlocos.removeAt(i);
    updateBlockOrder();
    gSelecionado = 0;
    emit selecaoMudou(0);
    emit alterada();
    return true;
}

void LayoutBlocos::novoLayout() {
    // gUltimoID is not reset, so new blocks keep counting; the selection is cleared before
    // alterada.
    gBlocos.clear();
    limpaSelecaoBloco();
    emit alterada();
}

bool LayoutBlocos::redefinirBlocoSelecionado() {
    const int i = posicao(gSelecionado);
    if (i < 0)
        return false;
    // The template is fetched again, so the block's whole HTML is replaced with the current
    // colours.
    gBlocos[i].html = gCores.replaceColorBlock(ModelosBlocos::getBlocoHTML(gBlocos[i].idBloco));
    emit alterada();
    return true;
}

void LayoutBlocos::pintarTodos() {
    for (CLBlocos& b : gBlocos)
        b.html = gCores.replaceColorBlock(ModelosBlocos::getBlocoHTML(b.idBloco));
    emit alterada();
}

void LayoutBlocos::updateBlockOrder() {
    for (int i = 0; i < gBlocos.size(); ++i)
        gBlocos[i].ordem = i;
}

QString LayoutBlocos::showPage(bool versaoFinal) const {
    const QString fundo = gCores.valor(CoresBlocos::fundoMensagem().marca);
    // O texto das caixas vai para atributos: aspas ali quebrariam a página inteira.
    auto atributo = [](QString t) { return t.remove(QLatin1Char('"')); };
    QString p = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">") %
                QStringLiteral("<style>body {font-family: ") % gFonte.toHtmlEscaped() %
                QStringLiteral("}</style></head><body bgcolor=\"") % atributo(fundo) %
                QStringLiteral("\"><table width=\"100%\" cellpadding=\"10\" cellspacing=\"0\" "
                               "border=\"0\" align=\"center\" style=\"background-color:") %
                atributo(fundo) % QStringLiteral("\"><tr><td><table width=") %
                atributo(gLargura).remove(QLatin1Char(' ')) %
                QStringLiteral(" border=\"0\" align=\"center\" cellpadding=\"15\" "
                               "cellspacing=\"0\"><tr><td>");
    for (const CLBlocos& b : gBlocos)
        p += QStringLiteral("\r\n<a name =\"%1\"></a>").arg(b.idPK) % b.html;
    p += QStringLiteral("\r\n</td></tr></table></td></tr></table></body></html>");
    if (versaoFinal) {
        // CR LF first becomes LF so the last pass does not double it: "a\r\nb\rc" becomes
        // "a\nb\nc" and then "a\r\nb\r\nc".
        p.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        p.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        p.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    return p;
}
