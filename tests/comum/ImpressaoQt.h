#pragma once

// Como o GoogleTest escreve os tipos do Qt nas mensagens de falha. Sem isto um QString
// sai como "8-byte object <...>" e um QByteArray como uma lista de caracteres um por
// um. O GoogleTest acha estas funções pelo tipo do argumento (ficam no mesmo espaço de
// nomes do QString), então basta este cabeçalho estar incluído no arquivo do teste;
// PastaTeste.h o inclui.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

namespace ImpressaoQt {

// Texto entre aspas, em UTF-8 (acentos aparecem como acentos), com as quebras, as
// tabulações e os outros caracteres de controle escritos como escapes, para que um
// "\r" a mais não passe despercebido nem bagunce a mensagem.
inline void escreverTexto(const QString& s, std::ostream* os) {
    if (s.isNull()) {
        *os << "QString()";
        return;
    }
    // Montado como QString e convertido uma vez só: um emoji (dois QChar) não se parte.
    QString r;
    r.reserve(s.size() + 2);
    r += QLatin1Char('"');
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            r += QLatin1String("\\\"");
            break;
        case u'\\':
            r += QLatin1String("\\\\");
            break;
        case u'\n':
            r += QLatin1String("\\n");
            break;
        case u'\r':
            r += QLatin1String("\\r");
            break;
        case u'\t':
            r += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20 || u == 0x7f)
                r += QLatin1String("\\x") +
                     QString::number(int(u), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            else
                r += c;
        }
    }
    r += QLatin1Char('"');
    *os << r.toStdString();
}

} // namespace ImpressaoQt

inline void PrintTo(const QString& s, std::ostream* os) {
    ImpressaoQt::escreverTexto(s, os);
}

inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i)
            *os << ", ";
        ImpressaoQt::escreverTexto(l.at(i), os);
    }
    *os << '}';
}

// Bytes que formam UTF-8 válido saem como texto; os outros, byte a byte em hexadecimal
// (um arquivo em Windows-1252 ou com BOM precisa ser visto como é).
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    if (b.isNull()) {
        *os << "QByteArray()";
        return;
    }
    const QString texto = QString::fromUtf8(b);
    if (texto.toUtf8() == b && !b.startsWith("\xEF\xBB\xBF")) {
        *os << 'b';
        ImpressaoQt::escreverTexto(texto, os);
        return;
    }
    static const char hex[] = "0123456789ABCDEF";
    *os << "bytes(" << b.size() << ") <";
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto v = static_cast<unsigned char>(b.at(i));
        if (i)
            *os << ' ';
        *os << hex[v >> 4] << hex[v & 0xf];
    }
    *os << '>';
}

// O tipo e o valor: QVariant(qint64 42) e QVariant(QString "42") são diferentes e a
// mensagem precisa mostrar isso.
inline void PrintTo(const QVariant& v, std::ostream* os) {
    if (!v.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << v.typeName() << ' ';
    switch (v.typeId()) {
    case QMetaType::QString:
        ImpressaoQt::escreverTexto(v.toString(), os);
        break;
    case QMetaType::QByteArray:
        PrintTo(v.toByteArray(), os);
        break;
    case QMetaType::QStringList:
        PrintTo(v.toStringList(), os);
        break;
    default:
        if (v.isNull())
            *os << "nulo";
        else
            ImpressaoQt::escreverTexto(v.toString(), os);
    }
    *os << ')';
}
