/*
 * Checks GravadorMime::quotedPrintable by encoding a set of edge-case inputs and decoding them
 * back with GMime's quoted-printable decoder. The result is compared with the input after its line
 * breaks are normalized. Each encoded line is also checked for length, trailing whitespace,
 * character range and CR LF endings.
 */
#include "LeituraMimeTeste.h"
#include "sending/GravadorMime.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

namespace {

// Decodes in one step from a fresh decoder state. Decoded output is never longer than its input,
// so the extra 16 bytes are only slack, and the buffer is then cut to the count returned.
QByteArray decodificar(const QByteArray& qp) {
    QByteArray saida(qp.size() + 16, Qt::Uninitialized);
    int estado = 0;
    guint32 guardado = 0;
    const size_t n = g_mime_encoding_quoted_decode_step(
        reinterpret_cast<const unsigned char*>(qp.constData()), size_t(qp.size()),
        reinterpret_cast<unsigned char*>(saida.data()), &estado, &guardado);
    saida.truncate(qsizetype(n));
    return saida;
}

// O que o leitor deve ver: quebras como CR LF, e uma quebra no fim.
QByteArray esperado(QByteArray t) {
    // Turns CR LF and then any lone CR into LF, then every LF into CR LF, and adds a final CR LF:
    // "a\rb" becomes "a\r\nb\r\n".
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    t.replace("\n", "\r\n");
    if (!t.endsWith("\r\n"))
        t += "\r\n";
    return t;
}

} // namespace

TEST(CLNegEmailQuotedPrintable, decodificaDeVoltaSemLinhaAcimaDe76) {
    const QByteArray latin1 = QString(QStringLiteral("Promoção de verão")).toLatin1();
    // The cases aim at the encoder's edges: '=' and trailing whitespace that must be escaped,
    // lines at and around 76 columns, soft breaks next to '=' or a space, every line-break style,
    // Latin-1 and UTF-8 bytes, and control bytes.
    const QList<QByteArray> casos = {
        "",
        "texto simples",
        "a=b e 100% certo",
        "espaço no fim   \nlinha seguinte\t\n",
        "fim com tab\t",
        QByteArray(75, 'x'),
        QByteArray(76, 'x'),
        QByteArray(77, 'x') + "\n" + QByteArray(300, 'y'),
        QByteArray(74, 'x') + "=" + QByteArray(10, 'z'),
        QByteArray(74, 'x') + " " + "fim",
        QByteArray(75, 'x') + " ",
        "quebras\r\nde\rtodos\nos tipos\r\n\r\n",
        latin1 + " " + QByteArray(80, '-') + latin1,
        QString(QStringLiteral("ção ✓ 日本 ")).repeated(20).toUtf8(),
        QByteArray("\x00\x01\x7f\xff", 4) + "binário",
        // blocos de oito com espaço no último byte antes da quebra
        "abcdefg \nabcdefgh        \n",
    };
    for (const QByteArray& c : casos) {
        const QByteArray qp = GravadorMime::quotedPrintable(c);
        EXPECT_EQ(decodificar(qp), esperado(c)) << c.toStdString();
        for (const QByteArray& linha : qp.split('\n')) {
            const QByteArray l = linha.endsWith('\r') ? linha.chopped(1) : linha;
            EXPECT_LE(l.size(), 76) << l.toStdString();
            // Nada de espaço no fim de uma linha (os servidores o apagam).
            EXPECT_FALSE(l.endsWith(' ') || l.endsWith('\t')) << l.toStdString();
            for (const char ch : l)
                EXPECT_TRUE(uchar(ch) >= 0x20 && uchar(ch) < 0x7F) << int(uchar(ch));
        }
        // The encoded output may contain no line break other than CR LF.
        EXPECT_EQ(qp.count('\n'), qp.count("\r\n"));
    }
}
