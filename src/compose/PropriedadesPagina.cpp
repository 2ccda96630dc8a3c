/*
 * Converts between the text of a "<body ...>" tag and the PropriedadesPagina fields. lerTagCorpo
 * walks the attributes with one regular expression, sends the eight known names to their fields
 * and keeps every other attribute in outros, in order. montarTagCorpo writes the known fields
 * first and then outros, so unknown attributes survive an edit. Values are unescaped on reading
 * and escaped again on writing.
 */
#include "PropriedadesPagina.h"

#include <QRegularExpression>

namespace {

// Um atributo de marca HTML: nome e, quando há "=", o valor entre aspas duplas, simples
// ou sem aspas (até o próximo espaço ou ">").
const QRegularExpression& reAtributo() {
    // Group 1 is the name; groups 2, 3 and 4 are the double-quoted, single-quoted and bare value,
    // and at most one of them takes part in a match.
    static const QRegularExpression re(
        QStringLiteral("([^\\s\"'>/=]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]*)))?"));
    return re;
}

// O valor como o usuário o digitaria: as entidades que o motor escreve nos atributos
// voltam a ser os caracteres (e são escapadas de novo ao montar a marca).
QString semEntidades(QString v) {
    v.replace(QLatin1String("&quot;"), QLatin1String("\""));
    v.replace(QLatin1String("&#39;"), QLatin1String("'"));
    v.replace(QLatin1String("&lt;"), QLatin1String("<"));
    v.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // "&amp;" goes last so that an escaped entity stays literal: "&amp;lt;" becomes "&lt;", not
    // "<".
    v.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return v;
}

} // namespace

PropriedadesPagina PropriedadesPagina::lerTagCorpo(const QString& tagCorpo) {
    PropriedadesPagina p;
    QString corpo = tagCorpo.trimmed();
    if (!corpo.startsWith(QLatin1String("<body"), Qt::CaseInsensitive))
        return p;
    // Drops the five characters of "<body" so the pattern sees only the attributes.
    corpo = corpo.mid(5);
    if (corpo.endsWith(QLatin1Char('>')))
        corpo.chop(1);
    for (auto it = reAtributo().globalMatch(corpo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString nome = m.captured(1);
        const bool temValor =
            m.capturedStart(2) >= 0 || m.capturedStart(3) >= 0 || m.capturedStart(4) >= 0;
        const QString valor = semEntidades(m.capturedStart(2) >= 0   ? m.captured(2)
                                           : m.capturedStart(3) >= 0 ? m.captured(3)
                                                                     : m.captured(4));
        const QString n = nome.toLower();
        QString* campo = n == QLatin1String("bgcolor")      ? &p.fundo
                         : n == QLatin1String("text")       ? &p.texto
                         : n == QLatin1String("link")       ? &p.links
                         : n == QLatin1String("vlink")      ? &p.visitados
                         : n == QLatin1String("alink")      ? &p.ativos
                         : n == QLatin1String("background") ? &p.arquivo
                         : n == QLatin1String("leftmargin") ? &p.esquerda
                         : n == QLatin1String("topmargin")  ? &p.topo
                                                            : nullptr;
        // A blank first value leaves the field empty, so a later non-blank one for the same name
        // can still fill it.
        if (campo) {
            // O primeiro vale, como no navegador.
            if (campo->isEmpty())
                *campo = valor.trimmed();
        } else {
            // montarTagCorpo writes a null value as a bare name, so a value that is present but
            // empty is forced to a non-null empty string.
            p.outros.append(
                {nome, temValor ? (valor.isNull() ? QStringLiteral("") : valor) : QString()});
        }
    }
    return p;
}

QString PropriedadesPagina::montarTagCorpo() const {
    QString r = QStringLiteral("<body ");
    const auto anexar = [&r](const char* nome, const QString& valor) {
        if (!valor.trimmed().isEmpty())
            r += QStringLiteral("%1=\"%2\" ")
                     .arg(QLatin1String(nome), valor.trimmed().toHtmlEscaped());
    };
    anexar("bgcolor", fundo);
    anexar("text", texto);
    anexar("link", links);
    anexar("vlink", visitados);
    anexar("alink", ativos);
    anexar("background", arquivo);
    anexar("leftmargin", esquerda);
    anexar("topmargin", topo);
    for (const auto& [nome, valor] : outros) {
        if (valor.isNull())
            r += nome + QLatin1Char(' ');
        else
            r += QStringLiteral("%1=\"%2\" ").arg(nome, valor.toHtmlEscaped());
    }
    return r + QLatin1Char('>');
}
