/*
 * Finds colour texts in an HTML page's source and rewrites one colour everywhere it appears. achar
 * walks the source tag by tag and, through coresDoEstilo and coresDoValor, collects each colour
 * token with its absolute offset and its normalized "#RRGGBB", which is empty when the form is not
 * understood. levantar groups those findings by hex, and trocar runs achar again on the same
 * source and replaces matching findings from last to first. Every path to a hex goes through
 * normalizar, so "#f00", "red" and "rgb(255,0,0)" count as one colour.
 */
#include "CoresPagina.h"

#include <QHash>
#include <QRegularExpression>

namespace CoresPagina {

namespace {

// Um texto de cor achado num lugar de cor, com a posição no código-fonte.
struct Achado {
    // Offsets in o are into the whole source, not into the attribute or style value, so trocar can
    // replace them directly; forms such as "#12", "rgba(...)" or "hsl(...)" get an empty hex and
    // end up in Levantamento::ficam.
    Ocorrencia o;
    QString hex; // vazio: forma que fica como está
};

// Writes two zero-padded hex digits per component, then uppercases them: hexDe(255, 128, 0) gives
// "#FF8000". Callers pass values in 0..255.
QString hexDe(int r, int g, int b) {
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Um componente de rgb(): 0 a 255, ou porcentagem. -1 quando não é.
int componente(QString t) {
    // Percentages are scaled to 0..255 and rounded, so "50%" gives qRound(127.5) = 128.
    // Out-of-range or unparsable text, including an empty component, gives -1, which makes
    // normalizar reject the whole rgb().
    t = t.trimmed();
    bool ok = false;
    if (t.endsWith(QLatin1Char('%'))) {
        t.chop(1);
        const double p = t.toDouble(&ok);
        return ok && p >= 0 && p <= 100 ? qRound(p * 255.0 / 100.0) : -1;
    }
    const int v = t.toInt(&ok);
    return ok && v >= 0 && v <= 255 ? v : -1;
}

// Os nomes de cor do CSS (os do HTML antigo e os do SVG), com o valor RGB.
struct NomeCor {
    const char* nome;
    quint32 rgb;
};
const NomeCor kNomes[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"grey", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

// O valor do nome de cor, sem diferenciar maiúsculas; negativo quando não é um nome de
// cor ("transparent" não é uma cor para trocar).
qint64 valorDoNome(const QString& p) {
    // Built once, on first call, from kNomes. The result is widened to qint64 so that -1 can mean
    // "not a name" while every 24-bit value stays non-negative.
    static const QHash<QString, quint32> indice = [] {
        QHash<QString, quint32> h;
        for (const NomeCor& n : kNomes)
            h.insert(QString::fromLatin1(n.nome), n.rgb);
        return h;
    }();
    const auto it = indice.constFind(p.toLower());
    return it == indice.constEnd() ? -1 : qint64(*it);
}

bool palavraDeCor(const QString& p) {
    return valorDoNome(p) >= 0;
}

// Os textos de cor dentro de um valor (de atributo de cor ou de propriedade de estilo),
// que começa em base no código-fonte.
void coresDoValor(const QString& fonte, qsizetype base, qsizetype tamanho, QList<Achado>& saida) {
    // At each position the alternatives are tried left to right. url(...) comes first, so a
    // "#fragment" or a word inside a link is consumed and then skipped. A bare word must have no
    // word character, '#', '.' or '-' before it, and no word character, '(' or '-' after it, so
    // "1px", "border-top" or "func(" yield no word.
    static const QRegularExpression token(
        QStringLiteral("url\\([^)]*\\)|#[0-9A-Za-z]+|(?:rgba?|hsla?)\\([^)]*\\)|"
                       "(?<![\\w#.-])[A-Za-z]+(?![\\w(-])"),
        QRegularExpression::CaseInsensitiveOption);
    const QString valor = fonte.mid(base, tamanho);
    for (auto it = token.globalMatch(valor); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString t = m.captured(0);
        if (t.startsWith(QLatin1String("url("), Qt::CaseInsensitive))
            continue;
        Achado a;
        // capturedStart is relative to valor, and adding base turns it back into a source offset.
        a.o = {base + m.capturedStart(0), m.capturedLength(0), t};
        // Hex and functional forms are kept even when normalizar rejects them, so "rgba(0,0,0,.5)"
        // is reported as left untouched. Bare words are kept only when they are colour names.
        if (t.startsWith(QLatin1Char('#')) || t.contains(QLatin1Char('('))) {
            a.hex = normalizar(t);
        } else if (palavraDeCor(t)) {
            a.hex = normalizar(t);
        } else {
            continue; // "solid", "none", "important": não é cor
        }
        saida.append(a);
    }
}

bool propriedadeDeCor(const QString& nome) {
    static const QStringList abreviadas = {
        QStringLiteral("background"),    QStringLiteral("border"),
        QStringLiteral("border-top"),    QStringLiteral("border-right"),
        QStringLiteral("border-bottom"), QStringLiteral("border-left"),
        QStringLiteral("outline")};
    // Any property whose trimmed, lowercased name contains "color" counts (color,
    // background-color, border-left-color). So do the listed shorthands, whose values can carry a
    // colour among other words.
    const QString n = nome.trimmed().toLower();
    return n.contains(QLatin1String("color")) || abreviadas.contains(n);
}

// As declarações "propriedade: valor" de um trecho de estilo (atributo style ou folha
// <style>), com as cores das propriedades de cor.
void coresDoEstilo(const QString& fonte, qsizetype base, qsizetype tamanho, QList<Achado>& saida) {
    // Matches one "name: value" pair, with the value ending at ';', '{', '}' or a double quote. In
    // a stylesheet, "p{color:red}" yields the value "red", and a selector like "a:hover {" yields
    // the name "a", which is not a colour property.
    static const QRegularExpression declaracao(
        QStringLiteral("(?<![\\w-])([A-Za-z-]+)\\s*:\\s*([^;{}\"]*)"));
    const QString estilo = fonte.mid(base, tamanho);
    for (auto it = declaracao.globalMatch(estilo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (propriedadeDeCor(m.captured(1)))
            coresDoValor(fonte, base + m.capturedStart(2), m.capturedLength(2), saida);
    }
}

bool atributoDeCor(const QString& marca, const QString& nome) {
    // Any attribute whose name contains "color" counts on every tag (bgcolor, bordercolor). text,
    // link, vlink and alink count only on body. marca arrives already lowercased from achar.
    const QString n = nome.toLower();
    if (n.contains(QLatin1String("color")))
        return true;
    return marca == QLatin1String("body") &&
           (n == QLatin1String("text") || n == QLatin1String("link") ||
            n == QLatin1String("vlink") || n == QLatin1String("alink"));
}

// Percorre o código-fonte marca por marca: comentários e scripts são pulados, os
// atributos de cor e de estilo e as folhas <style> são lidos.
QList<Achado> achar(const QString& fonte) {
    QList<Achado> r;
    // Group 1 is the attribute name. The value is in group 2 (double quotes), 3 (single quotes) or
    // 4 (unquoted), and a bare attribute like "nowrap" has none of them.
    static const QRegularExpression atributo(
        QStringLiteral("([^\\s\"'>/=]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+)))?"));
    const qsizetype n = fonte.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = fonte.indexOf(QLatin1Char('<'), i);
        if (lt < 0)
            break;
        // A comment is skipped up to its "-->". Without one, the rest of the source is skipped, so
        // colours after an unterminated comment are never found.
        if (fonte.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype fim = fonte.indexOf(QLatin1String("-->"), lt + 4);
            i = fim < 0 ? n : fim + 3;
            continue;
        }
        // Only a '<' followed by a letter opens a tag. Closing tags, "<!DOCTYPE" and a stray '<'
        // in text each advance by one character.
        if (lt + 1 >= n || !fonte.at(lt + 1).isLetter()) {
            i = lt + 1;
            continue;
        }
        // o nome da marca
        qsizetype j = lt + 1;
        while (j < n && (fonte.at(j).isLetterOrNumber() || fonte.at(j) == QLatin1Char('-')))
            ++j;
        const QString marca = fonte.mid(lt + 1, j - lt - 1).toLower();
        // o fim da marca, respeitando as aspas
        qsizetype k = j;
        QChar aspas;
        // The scan ignores any '>' inside a quoted value, so style="a>b" does not end the tag
        // early. Without a closing '>', k reaches n and the rest of the source is treated as the
        // tag.
        while (k < n) {
            const QChar c = fonte.at(k);
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                aspas = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
            ++k;
        }
        // dentro starts at j, so a match offset plus j is a source offset.
        const QString dentro = fonte.mid(j, k - j);
        for (auto it = atributo.globalMatch(dentro); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Picks whichever value group matched. When none did, group 4 is unset and the
            // attribute is skipped.
            int g = m.capturedStart(2) >= 0 ? 2 : m.capturedStart(3) >= 0 ? 3 : 4;
            if (m.capturedStart(g) < 0)
                continue;
            const QString nome = m.captured(1).toLower();
            const qsizetype base = j + m.capturedStart(g);
            // A style attribute is parsed as declarations. Other colour attributes are parsed as
            // one value, so bgcolor="red" yields the word red.
            if (nome == QLatin1String("style"))
                coresDoEstilo(fonte, base, m.capturedLength(g), r);
            else if (atributoDeCor(marca, nome))
                coresDoValor(fonte, base, m.capturedLength(g), r);
        }
        i = k + 1;
        // Content of style and script is not markup. It runs up to the case-insensitive "</style"
        // or "</script", or to the end of the source when that is missing. A stylesheet is scanned
        // for declarations, and a script is skipped whole. i then points at the closing tag, which
        // the letter test above steps over.
        if (marca == QLatin1String("style") || marca == QLatin1String("script")) {
            const qsizetype fim =
                fonte.indexOf(QStringLiteral("</") + marca, i, Qt::CaseInsensitive);
            const qsizetype ate = fim < 0 ? n : fim;
            if (marca == QLatin1String("style"))
                coresDoEstilo(fonte, i, ate - i, r);
            i = ate;
        }
    }
    return r;
}

} // namespace

// Keeps the first appearance of each written form. Comparison is exact, so "red" and "Red" are two
// forms of the same colour.
QStringList Cor::formas() const {
    QStringList r;
    for (const Ocorrencia& o : ocorrencias)
        if (!r.contains(o.texto))
            r << o.texto;
    return r;
}

QString normalizar(const QString& texto) {
    // Three forms are tried in order on the trimmed text. "#abc" doubles each digit into
    // "#AABBCC", while "#abcd" or "#12345678" match neither length and give an empty result.
    const QString t = texto.trimmed();
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    if (hex.match(t).hasMatch()) {
        QString h = t.mid(1).toUpper();
        if (h.size() == 3)
            h = QString(h[0]) + h[0] + h[1] + h[1] + h[2] + h[2];
        return QLatin1Char('#') + h;
    }
    // Accepts exactly three comma-separated components. "rgba(" fails because '(' must follow
    // "rgb" directly, and a fourth component fails because no group can contain ','. For example,
    // "RGB(100%, 50%, 0)" gives "#FF8000".
    static const QRegularExpression rgb(QStringLiteral("^rgb\\(([^,]*),([^,]*),([^,)]*)\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = rgb.match(t); m.hasMatch()) {
        const int r = componente(m.captured(1));
        const int g = componente(m.captured(2));
        const int b = componente(m.captured(3));
        if (r < 0 || g < 0 || b < 0)
            return {};
        return hexDe(r, g, b);
    }
    static const QRegularExpression palavra(QStringLiteral("^[A-Za-z]+$"));
    // Only letters-only text reaches the name table, and a word missing from it falls through to
    // the empty result.
    if (palavra.match(t).hasMatch()) {
        const qint64 v = valorDoNome(t);
        if (v >= 0)
            return hexDe(int(v >> 16) & 0xff, int(v >> 8) & 0xff, int(v) & 0xff);
    }
    return {};
}

Levantamento levantar(const QString& fonte) {
    Levantamento l;
    // indice maps each hex to its position in l.cores. A repeated colour appends to the same
    // entry, and the list keeps the order of first appearance; texts that cannot be converted go
    // to ficam once each.
    QHash<QString, int> indice;
    for (const Achado& a : achar(fonte)) {
        if (a.hex.isEmpty()) {
            if (!l.ficam.contains(a.o.texto))
                l.ficam << a.o.texto;
            continue;
        }
        auto it = indice.constFind(a.hex);
        if (it == indice.constEnd()) {
            it = indice.insert(a.hex, int(l.cores.size()));
            l.cores.append({a.hex, {}});
        }
        l.cores[*it].ocorrencias.append(a.o);
    }
    return l;
}

QString trocar(const QString& fonte, const QString& antiga, const QString& nova, int* trocas) {
    // Both colours are normalized first, so either side may use any understood form. If either
    // comes back empty, the source is returned unchanged with a count of 0. Matching is by hex, so
    // replacing "red" also rewrites "#f00" and "rgb(255,0,0)".
    const QString alvo = normalizar(antiga);
    const QString novaHex = normalizar(nova);
    int total = 0;
    QString r = fonte;
    if (!alvo.isEmpty() && !novaHex.isEmpty()) {
        const QList<Achado> achados = achar(fonte);
        // De trás para frente: as posições de antes continuam valendo.
        for (auto it = achados.crbegin(); it != achados.crend(); ++it) {
            if (it->hex != alvo)
                continue;
            // Lengths differ: "red" at offsets 10 and 40, replaced by "#00FF00", grows by 4 each
            // time. Editing 40 first leaves offset 10 valid, whereas forward order would push the
            // second match to 44.
            r.replace(it->o.inicio, it->o.tamanho, novaHex);
            ++total;
        }
    }
    // trocas may be null; when it is given, it is written even when the count is 0.
    if (trocas)
        *trocas = total;
    return r;
}

} // namespace CoresPagina
