/*
 * Colors HTML source one line (text block) at a time with a hand-written state machine. The state
 * at the end of each line is stored with setCurrentBlockState, and the next line reads it back
 * through previousBlockState. A comment, a quoted value or a tag left open on one line therefore
 * keeps its color on the lines below. The constructor fixes the six formats, and highlightBlock
 * walks the line by index, painting spans and switching state as it goes.
 */
#include "RealceHtml.h"

// Light colors picked for the dark source background. The [[field]] markers invert that: dark text
// on a yellow background, so they stand out from the tags.
RealceHtml::RealceHtml(QTextDocument* documento) : QSyntaxHighlighter(documento) {
    gMarca.setForeground(QColor(0xff, 0x8f, 0xc8));
    gAtributo.setForeground(QColor(0xff, 0xd7, 0x7a));
    gValor.setForeground(QColor(0x9e, 0xe8, 0x9b));
    gComentario.setForeground(QColor(0x9a, 0x86, 0x93));
    gComentario.setFontItalic(true);
    gEntidade.setForeground(QColor(0x8f, 0xd3, 0xff));
    gCampo.setForeground(QColor(0x2d, 0x09, 0x22));
    gCampo.setBackground(QColor(0xff, 0xd7, 0x7a));
}

// Each branch of the loop below either paints a span or skips characters, and always moves i
// forward or changes the state. The only exception is the "<!--" case, which changes the state
// without moving i, so the next pass paints from the same "<".
void RealceHtml::highlightBlock(const QString& t) {
    const qsizetype n = t.size();
    // The first line has no stored state, so previousBlockState gives -1, which is Texto. Parsing
    // therefore starts in plain text.
    int estado = previousBlockState();
    qsizetype i = 0;
    // pedaço [inicio, i) no formato f
    auto pintar = [this](qsizetype inicio, qsizetype fim, const QTextCharFormat& f) {
        // Empty or inverted spans are ignored, so callers can pass an end equal to the start
        // without checking.
        if (fim > inicio)
            setFormat(int(inicio), int(fim - inicio), f);
    };
    while (i < n) {
        if (estado == Comentario) {
            const qsizetype fim = t.indexOf(QLatin1String("-->"), i);
            // When there is no "-->" on this line, the whole rest of the line is comment and the
            // state stays Comentario for the next line.
            const qsizetype ate = fim < 0 ? n : fim + 3;
            pintar(i, ate, gComentario);
            i = ate;
            if (fim >= 0)
                estado = Texto;
            continue;
        }
        if (estado == AspasDuplas || estado == AspasSimples) {
            const QChar aspa = estado == AspasDuplas ? QLatin1Char('"') : QLatin1Char('\'');
            // An unclosed quote paints up to the end of the line and carries on to the next. Once
            // the quote closes, the state goes back to Marca, still inside the tag.
            const qsizetype fim = t.indexOf(aspa, i);
            const qsizetype ate = fim < 0 ? n : fim + 1;
            pintar(i, ate, gValor);
            i = ate;
            if (fim >= 0)
                estado = Marca;
            continue;
        }
        if (estado == Marca) {
            const QChar c = t.at(i);
            if (c == QLatin1Char('>')) {
                pintar(i, i + 1, gMarca);
                ++i;
                estado = Texto;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                pintar(i, i + 1, gValor);
                ++i;
                estado = c == QLatin1Char('"') ? AspasDuplas : AspasSimples;
            } else if (c.isLetter() || c == QLatin1Char('-') || c == QLatin1Char(':')) {
                const qsizetype inicio = i;
                while (i < n && (t.at(i).isLetterOrNumber() || t.at(i) == QLatin1Char('-') ||
                                 t.at(i) == QLatin1Char(':') || t.at(i) == QLatin1Char('_')))
                    ++i;
                pintar(inicio, i, gAtributo);
            } else if (c == QLatin1Char('/')) {
                pintar(i, i + 1, gMarca);
                ++i;
            } else {
                ++i;
            }
            continue;
        }
        // texto comum
        const QChar c = t.at(i);
        if (c == QLatin1Char('<')) {
            // Only the state changes here; the next pass, with i unchanged, enters the comment
            // branch and paints from the '<'.
            if (t.mid(i, 4) == QLatin1String("<!--")) {
                estado = Comentario;
                continue;
            }
            const qsizetype inicio = i;
            ++i;
            // Covers "</p>" and "<!DOCTYPE": the slash or bang is painted together with the tag
            // name.
            if (i < n && (t.at(i) == QLatin1Char('/') || t.at(i) == QLatin1Char('!')))
                ++i;
            while (i < n && (t.at(i).isLetterOrNumber() || t.at(i) == QLatin1Char('-')))
                ++i;
            pintar(inicio, i, gMarca);
            estado = Marca;
        } else if (c == QLatin1Char('&')) {
            // An entity needs at least one letter, digit or '#' and a ';' within 12 positions of
            // the '&'. "&amp;" and "&#233;" are painted. A lone '&' or "& x" only moves one
            // character forward.
            qsizetype fim = i + 1;
            while (fim < n && fim - i < 12 &&
                   (t.at(fim).isLetterOrNumber() || t.at(fim) == QLatin1Char('#')))
                ++fim;
            if (fim < n && t.at(fim) == QLatin1Char(';') && fim > i + 1) {
                pintar(i, fim + 1, gEntidade);
                i = fim + 1;
            } else {
                ++i;
            }
        } else if (c == QLatin1Char('[') && i + 1 < n && t.at(i + 1) == QLatin1Char('[')) {
            // A field runs from "[[" to the first "]]" on the same line. An unclosed "[[" skips
            // both brackets without any color.
            const qsizetype fim = t.indexOf(QLatin1String("]]"), i + 2);
            if (fim >= 0) {
                pintar(i, fim + 2, gCampo);
                i = fim + 2;
            } else {
                i += 2;
            }
        } else {
            ++i;
        }
    }
    // The state the line ended in is what the next line starts from; changing it makes the
    // highlighter recolor the following line as well.
    setCurrentBlockState(estado);
}
