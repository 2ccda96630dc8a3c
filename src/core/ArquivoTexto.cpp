/*
 * Converts between file bytes and QString with a detected encoding, and routes every write through
 * QSaveFile. decodificar takes the encoding from a leading BOM; without one it tries strict UTF-8
 * and falls back to a byte-per-character Windows-1252 decode. ler reports that choice in Conteudo,
 * so a caller can write back in the same encoding through codificar. lerTexto and lerLinhas are
 * layers over ler, and every writer ends in gravarBytes.
 */
#include "ArquivoTexto.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ArquivoTexto {

namespace {
// 0x80..0x9F do Windows-1252; o resto coincide com o Latin-1.
constexpr char16_t kCp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ASCII and U+00A0..U+00FF pass through as their own byte, while any other unit is searched
// linearly in the table and becomes '?' when absent. For example, U+00E9 becomes byte 0xE9
// directly. A character outside the BMP is two UTF-16 units, so it yields two '?'.
QByteArray paraWindows1252(const QString& texto) {
    QByteArray out;
    out.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char achado = '?';
        for (int i = 0; i < 32; ++i) {
            if (kCp1252Alto[i] == u) {
                achado = char(0x80 + i);
                break;
            }
        }
        out.append(achado);
    }
    return out;
}
} // namespace

// Produces one QChar per byte, so the string is sized once and filled in place. Only bytes
// 0x80..0x9F go through the table, and this decode cannot fail.
QString decodificarWindows1252(const QByteArray& bytes) {
    QString s;
    s.resize(bytes.size());
    QChar* d = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252Alto[b - 0x80]) : QChar(b);
    }
    return s;
}

QString decodificar(const QByteArray& bytes, Codificacao* cod) {
    Codificacao c;
    QString texto;
    // A BOM decides the encoding and is stripped from the text; codificar prepends it again for
    // the same Codificacao.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        c = Codificacao::Utf8Bom;
        texto = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        c = Codificacao::Utf16LE;
        QStringDecoder d(QStringConverter::Utf16LE);
        texto = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        c = Codificacao::Utf16BE;
        QStringDecoder d(QStringConverter::Utf16BE);
        texto = d.decode(bytes.mid(2));
    } else {
        // The stateless decoder flags any invalid sequence, and then the whole buffer is redecoded
        // as Windows-1252 rather than mixing the two. For example, a lone byte 0xE9 makes the file
        // Windows1252 and reads as "é". Empty input counts as Utf8.
        QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        texto = d.decode(bytes);
        if (d.hasError()) {
            c = Codificacao::Windows1252;
            texto = decodificarWindows1252(bytes);
        } else {
            c = Codificacao::Utf8;
        }
    }
    if (cod)
        *cod = c;
    return texto;
}

// Windows-1252 output is lossy, since unmappable characters become '?'. The return after the
// switch is reached only for a value outside the enum.
QByteArray codificar(const QString& texto, Codificacao cod) {
    switch (cod) {
    case Codificacao::Utf8:
        return texto.toUtf8();
    case Codificacao::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
    case Codificacao::Utf16LE: {
        QStringEncoder e(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(e.encode(texto));
    }
    case Codificacao::Utf16BE: {
        QStringEncoder e(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(e.encode(texto));
    }
    case Codificacao::Windows1252:
        return paraWindows1252(texto);
    }
    return texto.toUtf8();
}

// If the open fails, the default Conteudo comes back with ok false, empty text and Utf8.
Conteudo ler(const QString& caminho) {
    Conteudo r;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    r.texto = decodificar(f.readAll(), &r.codificacao);
    r.ok = true;
    return r;
}

QString lerTexto(const QString& caminho, bool* ok) {
    Conteudo c = ler(caminho);
    if (ok)
        *ok = c.ok;
    return c.texto;
}

// CR LF counts as one break because the LF is skipped, and consecutive breaks give empty lines.
// For example, "a\r\nb\n\nc" gives "a", "b", "", "c", and "a\n" gives just "a" because inicio
// reaches n. An empty string gives an empty list.
QStringList separarLinhas(const QString& t) {
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            linhas.append(t.mid(inicio, i - inicio));
            if (c == QLatin1Char('\r') && i + 1 < n && t.at(i + 1) == QLatin1Char('\n'))
                ++i;
            inicio = i + 1;
        }
    }
    if (inicio < n)
        linhas.append(t.mid(inicio));
    return linhas;
}

QStringList lerLinhas(const QString& caminho, bool* ok) {
    return separarLinhas(lerTexto(caminho, ok));
}

// A short write cancels, so an existing file keeps its old content. Otherwise the result of commit
// is returned.
bool gravarBytes(const QString& caminho, const QByteArray& bytes) {
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// Existing CR LF pairs are collapsed to LF first, so they do not become CR CR LF. A lone CR is
// left as it is.
bool gravarTexto(const QString& caminho, const QString& texto, Codificacao cod, bool crlf) {
    QString t = texto;
    if (crlf) {
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    return gravarBytes(caminho, codificar(t, cod));
}

// The total length is summed first so the buffer is reserved once. Every line, the last included,
// ends with fim, so lerLinhas returns the same list for lines without breaks. An empty list writes
// an empty file.
bool gravarLinhas(const QString& caminho, const QStringList& linhas, Codificacao cod, bool crlf) {
    const QString fim = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString t;
    qsizetype total = 0;
    for (const QString& l : linhas)
        total += l.size() + fim.size();
    t.reserve(total);
    for (const QString& l : linhas) {
        t += l;
        t += fim;
    }
    return gravarBytes(caminho, codificar(t, cod));
}

} // namespace ArquivoTexto
