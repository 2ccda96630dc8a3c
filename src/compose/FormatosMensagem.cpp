/*
 * Holds text conversions for the message body, each returning a new string built only from its
 * arguments. convertToHTML replaces accented letters with named entities in a single pass with a
 * table lookup. The other functions strip "unicode" charset declarations, normalize line endings,
 * add visible breaks for the preview and decide whether a paste should import.
 */
#include "FormatosMensagem.h"

namespace FormatosMensagem {

namespace {
struct Entidade {
    char16_t letra;
    const char* nome;
};
// A ordem é a da conversão original; como nenhuma entidade contém letra acentuada, a
// ordem não muda o resultado, mas fica igual para quem comparar.
constexpr Entidade gEntidades[] = {
    {u'á', "&aacute;"}, {u'é', "&eacute;"}, {u'í', "&iacute;"}, {u'ó', "&oacute;"},
    {u'ú', "&uacute;"}, {u'Á', "&Aacute;"}, {u'É', "&Eacute;"}, {u'Í', "&Iacute;"},
    {u'Ó', "&Oacute;"}, {u'Ú', "&Uacute;"}, {u'â', "&acirc;"},  {u'ê', "&ecirc;"},
    {u'ô', "&ocirc;"},  {u'Â', "&Acirc;"},  {u'Ê', "&Ecirc;"},  {u'Ô', "&Ocirc;"},
    {u'ã', "&atilde;"}, {u'õ', "&otilde;"}, {u'Ã', "&Atilde;"}, {u'Õ', "&Otilde;"},
    {u'ç', "&ccedil;"}, {u'Ç', "&Ccedil;"}, {u'à', "&agrave;"}, {u'À', "&Agrave;"},
    {u'ª', "&ordf;"},   {u'º', "&ordm;"},
};
// Pins the table to the 26 letters the header promises; adding or removing an entry breaks the
// build.
static_assert(std::size(gEntidades) == 26);

// Scans the 26 entries linearly and returns null when the character has no entity.
const char* entidadeDe(QChar c) {
    for (const Entidade& e : gEntidades)
        if (c.unicode() == e.letra)
            return e.nome;
    return nullptr;
}
} // namespace

QString convertToHTML(const QString& texto) {
    // Uma passada só: um corpo de 2 MB com 26 substituições seguidas copiaria o texto 26
    // vezes.
    QString r;
    // Leaves room for growth, since each replaced letter becomes a multi-character entity.
    r.reserve(texto.size() + texto.size() / 8);
    for (const QChar c : texto) {
        // ª (U+00AA) is the lowest code in the table, so any character below it, ASCII included,
        // is copied without the scan.
        if (c.unicode() < 0xAA) {
            r += c;
            continue;
        }
        if (const char* nome = entidadeDe(c))
            r += QLatin1String(nome);
        else
            r += c;
    }
    return r;
}

QString tirarUnicode(const QString& texto) {
    QString r = texto;
    r.remove(QStringLiteral("charset=unicode"), Qt::CaseInsensitive);
    r.remove(QStringLiteral("charset=\"unicode\""), Qt::CaseInsensitive);
    r.remove(QStringLiteral("charset='unicode'"), Qt::CaseInsensitive);
    return r;
}

QString normalizarCrLf(const QString& texto) {
    if (texto.isEmpty())
        return texto;
    QString r;
    r.reserve(texto.size() + texto.size() / 20 + 2);
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        // A CR followed by an LF is consumed as one break, so "a\r\nb\rc\nd" becomes
        // "a\r\nb\r\nc\r\nd", and the check below adds the final CR LF.
        if (c == QLatin1Char('\r')) {
            if (i + 1 < n && texto.at(i + 1) == QLatin1Char('\n'))
                ++i;
            r += QLatin1String("\r\n");
        } else if (c == QLatin1Char('\n')) {
            r += QLatin1String("\r\n");
        } else {
            r += c;
        }
    }
    if (!r.endsWith(QLatin1String("\r\n")))
        r += QLatin1String("\r\n");
    return r;
}

QString corpoVisualizacao(const QString& html) {
    // Any "<a" or "</" means markup, and the text is returned as is. Otherwise each CR gains "<br
    // />" after it, so "a\r\nb" becomes "a\r<br />\nb"; a bare LF gets nothing.
    if (html.contains(QLatin1String("<a")) || html.contains(QLatin1String("</")))
        return html;
    QString r = html;
    r.replace(QLatin1Char('\r'), QLatin1String("\r<br />"));
    return r;
}

bool deveImportar(const QString& codigoFonte, const QString& enderecoBase) {
    const QString base = enderecoBase.trimmed();
    // The 80-character limit applies to the untrimmed source; only the containment test uses the
    // trimmed text.
    if (base.isEmpty() || codigoFonte.size() >= 80)
        return false;
    return codigoFonte.trimmed().contains(base);
}

} // namespace FormatosMensagem
