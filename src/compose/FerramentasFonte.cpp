#include "FerramentasFonte.h"

#include <QList>
#include <QRegularExpression>

namespace FerramentasFonte {

namespace {

// Um pedaço do código-fonte: o conteúdo de um <pre> ou <textarea> (intocável) ou o resto.
struct Trecho {
    QString texto;
    bool intocavel = false;
};

// Separa o conteúdo de <pre> e <textarea> (entre a marca de abertura e a de fechamento)
// do resto. Sem o fechamento, o conteúdo vai até o fim do texto.
QList<Trecho> separar(const QString& fonte) {
    static const QRegularExpression abertura(QStringLiteral("<(pre|textarea)(?=[\\s>/])[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    QList<Trecho> r;
    qsizetype pos = 0;
    while (pos < fonte.size()) {
        const QRegularExpressionMatch m = abertura.match(fonte, pos);
        if (!m.hasMatch())
            break;
        const qsizetype inicio = m.capturedEnd();
        const QRegularExpression fechamento(QStringLiteral("</") + m.captured(1) +
                                                QStringLiteral("\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch f = fechamento.match(fonte, inicio);
        const qsizetype fim = f.hasMatch() ? f.capturedStart() : fonte.size();
        r.append({fonte.mid(pos, inicio - pos), false});
        r.append({fonte.mid(inicio, fim - inicio), true});
        pos = fim;
    }
    if (pos < fonte.size())
        r.append({fonte.mid(pos), false});
    return r;
}

// Quebras de linha e tabulações viram espaço, os tbody saem, espaços repetidos viram um.
QString limpar(const QString& texto) {
    static const QRegularExpression tbody(QStringLiteral("</?tbody>"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression espacos(QStringLiteral(" {2,}"));
    QString t = texto;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    t.remove(tbody);
    t.replace(espacos, QStringLiteral(" "));
    return t;
}

// As marcas que ganham linha própria, na ordem em que são procuradas. "#/" marca as que
// não abrem nível (img, br). A procura é "a entrada aparece no começo da marca": "<link"
// cai em "<li" e abre um nível, como sempre abriu.
const char* const kMarcas[] = {
    "<a",    "</a",    "<p",     "</p",     "<ol",    "</ol",    "<li",    "<img#/",
    "<br#/", "</li",   "<tr",    "</tr",    "<td",    "</td",    "<div",   "</div",
    "<form", "</form", "<input", "</input", "<font",  "</font",  "<table", "</table",
    "<html", "</html", "<body",  "</body",  "<title", "</title", "<head",  "</head"};

} // namespace

QString organizarCodigo(const QString& fonte) {
    const QString crlf = QStringLiteral("\r\n");
    QString saida;
    QString recuo;
    saida.reserve(fonte.size() * 2);
    bool aposIntocavel = false;
    for (const Trecho& t : separar(fonte)) {
        if (t.intocavel) {
            saida += t.texto;
            aposIntocavel = true;
            continue;
        }
        const QString limpo = limpar(t.texto);
        for (qsizetype i = 0; i < limpo.size(); ++i) {
            // A marca que fecha um <pre> vem colada no conteúdo: uma quebra de linha antes
            // dela entraria no texto pré-formatado. O nível fecha, sem a quebra.
            const bool colada = aposIntocavel && i == 0;
            const QChar c = limpo.at(i);
            if (c == QLatin1Char('<')) {
                QString pedaco = limpo.mid(i, 10);
                const qsizetype fecha = pedaco.indexOf(QLatin1Char('>'));
                if (fecha >= 0)
                    pedaco.truncate(fecha + 1);
                for (const char* entrada : kMarcas) {
                    QString marca = QString::fromLatin1(entrada);
                    const bool semNivel = marca.contains(QLatin1String("#/"));
                    marca.remove(QLatin1String("#/"));
                    if (!pedaco.contains(marca, Qt::CaseInsensitive))
                        continue;
                    const QString quebra = colada ? QString() : crlf;
                    if (marca.startsWith(QLatin1String("</"))) {
                        saida += quebra + (colada ? QString() : recuo);
                        recuo.chop(4);
                    } else if (semNivel) {
                        saida += quebra + (colada ? QString() : recuo);
                    } else {
                        recuo += QStringLiteral("    ");
                        saida += quebra + (colada ? QString() : recuo);
                    }
                    break;
                }
            }
            saida += c;
        }
        aposIntocavel = false;
    }
    // Só as pontas do texto inteiro: o fim de um <pre> no meio não é ponta.
    return saida.trimmed();
}

QString compactarCodigo(const QString& fonte) {
    QString saida;
    saida.reserve(fonte.size());
    for (const Trecho& t : separar(fonte)) {
        if (t.intocavel) {
            saida += t.texto;
            continue;
        }
        QString limpo = limpar(t.texto);
        limpo.replace(QLatin1String("> <"), QLatin1String("><"));
        saida += limpo;
    }
    return saida;
}

} // namespace FerramentasFonte
