/*
 * Turns the Cor enum into QColor values and "#rrggbb" strings, and expands "@name" placeholders in
 * style sheet templates. The placeholders are looked up in a fixed table built on first use. The
 * estilo* helpers are fixed templates passed through folha, so they always carry the current
 * palette values.
 */
#include "Tema.h"

#include "core/CorWindows.h"

#include <QHash>
#include <QRegularExpression>

namespace Tema {

namespace {

// The table is built once on first use and maps each placeholder name, which is the enumerator
// without the "cor" prefix, to its colour.
const QHash<QString, Cor>& nomes() {
    static const QHash<QString, Cor> n = {
        {QStringLiteral("marca"), corMarca},
        {QStringLiteral("marcaFim"), corMarcaFim},
        {QStringLiteral("titulo"), corTitulo},
        {QStringLiteral("texto"), corTexto},
        {QStringLiteral("textoCorpo"), corTextoCorpo},
        {QStringLiteral("textoSuave"), corTextoSuave},
        {QStringLiteral("textoApagado"), corTextoApagado},
        {QStringLiteral("borda"), corBorda},
        {QStringLiteral("grade"), corGrade},
        {QStringLiteral("fundoBarra"), corFundoBarra},
        {QStringLiteral("fundoPainel"), corFundoPainel},
        {QStringLiteral("fundoArvore"), corFundoArvore},
        {QStringLiteral("realce"), corRealce},
        {QStringLiteral("selecao"), corSelecao},
        {QStringLiteral("selecaoForte"), corSelecaoForte},
        {QStringLiteral("link"), corLink},
        {QStringLiteral("vermelho"), corVermelho},
        {QStringLiteral("vermelhoNaFaixa"), corVermelhoNaFaixa},
        {QStringLiteral("faixaPausa"), corFaixaPausa},
        {QStringLiteral("faixaPausaRealce"), corFaixaPausaRealce},
        {QStringLiteral("erro"), corErro},
        {QStringLiteral("ok"), corOk},
        {QStringLiteral("avisoFundo"), corAvisoFundo},
        {QStringLiteral("avisoBorda"), corAvisoBorda},
        {QStringLiteral("avisoTexto"), corAvisoTexto},
        {QStringLiteral("selo"), corSelo},
    };
    return n;
}

} // namespace

QColor cor(Cor c) {
    // The enumerator already holds 0xRRGGBB, so it converts directly to QRgb. The colour comes out
    // opaque.
    return QColor::fromRgb(QRgb(c));
}

QString hex(Cor c) {
    // The value is padded to six hex digits. For example, 0x00ff00 gives "#00ff00" and not
    // "#ff00".
    return QStringLiteral("#%1").arg(quint32(c), 6, 16, QLatin1Char('0'));
}

QColor corWindows(quint32 bgr) {
    // Windows-ordered values are first reordered by rgbDeWindows and then built like any other
    // Cor.
    return QColor::fromRgb(QRgb(rgbDeWindows(bgr)));
}

QString folha(const QString& modelo) {
    // A name is letters only, so in "@fundoPainel;" the match stops before the ";". A digit also
    // ends the name.
    static const QRegularExpression nome(QStringLiteral("@([A-Za-z]+)"));
    QString r;
    r.reserve(modelo.size());
    qsizetype ate = 0;
    // Copies the text between matches unchanged and replaces each match in order. An unknown name
    // such as "@xyz" is copied back exactly as written.
    for (auto it = nome.globalMatch(modelo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r += QStringView(modelo).mid(ate, m.capturedStart() - ate);
        const auto c = nomes().constFind(m.captured(1));
        r += c != nomes().constEnd() ? hex(*c) : m.captured(0);
        ate = m.capturedEnd();
    }
    // Appends whatever follows the last match. With no matches this is the whole template.
    r += QStringView(modelo).mid(ate);
    return r;
}

QString estiloNota() {
    return folha(QStringLiteral("color:@textoSuave;"));
}

QString estiloPainel(const QString& seletor) {
    return folha(
        seletor +
        QStringLiteral("{background:@fundoPainel;border:1px solid @borda;border-radius:5px;}"));
}

QString estiloGrade() {
    return folha(QStringLiteral("QTableView{gridline-color:@grade;}"
                                "QHeaderView::section{padding:4px 6px;}"));
}

} // namespace Tema
