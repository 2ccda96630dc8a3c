/*
 * Builds the per-message MIME text quickly: a quoted-printable encoder, a text-part writer that
 * picks a charset and encodes with it, a random multipart boundary and a header writer. The
 * encoder is table-driven. An eight-bytes-at-a-time fast path handles plain runs, and a
 * byte-by-byte general case handles breaks, encoded bytes and line limits. EscritorCabecalho keeps
 * one cache per header field, so only changed fields go through GMime again. It calls
 * MensagemMime::iniciar before any GMime use.
 */
#include "GravadorMime.h"

#include "sending/IncluiGMime.h"
#include "sending/MensagemMime.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace GravadorMime {

namespace {

constexpr int kMaxLinha = 76;
const char kHex[] = "0123456789ABCDEF";

enum Classe : unsigned char { Codificar, Literal, Espaco, Quebra };

// Como cada byte vai: como está, codificado (=XX), espaço (como está, menos no fim da
// linha) ou quebra de linha.
struct Tabela {
    // Bytes not set below stay Codificar, the zero value: 0 to 31 other than tab, CR and LF, and
    // 127 and up.
    Classe classe[256] = {};
    constexpr Tabela() {
        for (int c = 33; c <= 126; ++c)
            classe[c] = c == '=' ? Codificar : Literal;
        classe[int(' ')] = Espaco;
        classe[int('\t')] = Espaco;
        classe[int('\r')] = Quebra;
        classe[int('\n')] = Quebra;
    }
};
constexpr Tabela kTabela;

} // namespace

QByteArray quotedPrintable(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    // No pior caso cada byte vira três, mais as quebras.
    QByteArray saida(n * 3 + n / 24 + 8, Qt::Uninitialized);
    char* o = saida.data();
    int coluna = 0;
    qsizetype i = 0;
    while (i < n) {
        // O caso comum, rápido: caracteres que vão como estão e cabem na linha (um espaço
        // só quando não é o último da linha). O caractere da coluna 76 fica para o caso
        // geral, que sabe se a linha termina nele.
        const qsizetype limite = std::min<qsizetype>(n, i + (kMaxLinha - 1 - coluna));
        qsizetype j = i;
        // Oito bytes de uma vez enquanto todos vão como estão (de 0x20 a 0x7E, sem "=");
        // um espaço no último byte precisa olhar o seguinte.
        while (j + 8 <= limite) {
            quint64 x;
            std::memcpy(&x, p + j, 8);
            constexpr quint64 k01 = 0x0101010101010101ULL;
            constexpr quint64 k80 = 0x8080808080808080ULL;
            // Byte-wise tests on the eight bytes: menorQue20 flags any byte below 0x20, igual any
            // "=", del any 0x7F, and the x & k80 term any byte of 0x80 or more. One flag sends the
            // whole word to the byte loop.
            const quint64 menorQue20 = (x - 0x20 * k01) & ~x & k80;
            const quint64 igual = ((x ^ ('=' * k01)) - k01) & ~(x ^ ('=' * k01)) & k80;
            const quint64 del = ((x ^ (0x7F * k01)) - k01) & ~(x ^ (0x7F * k01)) & k80;
            if ((x & k80) | menorQue20 | igual | del)
                break;
            if (p[j + 7] == ' ' && (j + 8 == n || kTabela.classe[p[j + 8]] == Quebra))
                break;
            j += 8;
        }
        while (j < limite) {
            const Classe k = kTabela.classe[p[j]];
            // A space or tab is copied only when another byte follows and that byte is not a
            // break. A trailing one falls to the general case and is encoded.
            if (k == Literal || (k == Espaco && j + 1 < n && kTabela.classe[p[j + 1]] != Quebra)) {
                ++j;
                continue;
            }
            break;
        }
        if (j > i) {
            std::memcpy(o, p + i, size_t(j - i));
            o += j - i;
            coluna += int(j - i);
            i = j;
        }
        if (i >= n)
            break;
        const uchar c = p[i];
        const Classe k = kTabela.classe[c];
        if (k == Quebra) {
            // CR LF is consumed as one break, and a lone CR or LF also becomes CR LF; LF followed
            // by CR gives two breaks.
            if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            ++i;
            *o++ = '\r';
            *o++ = '\n';
            coluna = 0;
            continue;
        }
        const bool fimDaLinha = i + 1 == n || kTabela.classe[p[i + 1]] == Quebra;
        const bool literal = k == Literal || (k == Espaco && !fimDaLinha);
        const int largura = literal ? 1 : 3;
        // Deixa lugar para o "=" da quebra suave, a menos que o caractere feche a linha.
        if (coluna + largura > (fimDaLinha ? kMaxLinha : kMaxLinha - 1)) {
            *o++ = '=';
            *o++ = '\r';
            *o++ = '\n';
            coluna = 0;
        }
        if (literal) {
            *o++ = char(c);
        } else {
            *o++ = '=';
            *o++ = kHex[c >> 4];
            *o++ = kHex[c & 0x0F];
        }
        coluna += largura;
        ++i;
    }
    // Output always ends with CR LF: an empty input gives just CR LF, and input already ending in
    // a break gets no second one.
    if (n == 0 || kTabela.classe[p[n - 1]] != Quebra) {
        *o++ = '\r';
        *o++ = '\n';
    }
    saida.truncate(o - saida.constData());
    return saida;
}

const char* codificarTexto(const QString& texto, bool latin1SeCouber, QByteArray& bytes) {
    // Compares UTF-16 code units, so "ação" goes as ISO-8859-1, while "€" or any surrogate pair
    // forces UTF-8.
    const bool cabe = latin1SeCouber && std::all_of(texto.cbegin(), texto.cend(),
                                                    [](QChar c) { return c.unicode() <= 0xFF; });
    bytes = cabe ? texto.toLatin1() : texto.toUtf8();
    return cabe ? "ISO-8859-1" : "UTF-8";
}

void anexarParteTexto(QByteArray& saida, const char* subtipo, const QString& texto,
                      bool latin1SeCouber) {
    QByteArray bytes;
    const char* charset = codificarTexto(texto, latin1SeCouber, bytes);
    saida += "Content-Type: text/";
    saida += subtipo;
    saida += "; charset=";
    saida += charset;
    saida += "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    saida += quotedPrintable(bytes);
}

QByteArray novaFronteira() {
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray f("=_vx_");
    for (int i = 0; i < 24; ++i)
        f += alfabeto[QRandomGenerator::global()->bounded(int(sizeof alfabeto - 1))];
    return f;
}

namespace {

// Endereços só de ASCII, sem nome nem comentário ("a@x.com, b@y.com"): o caso de toda
// preparação, escrito sem passar pelo leitor de endereços.
bool listaSimples(const QString& texto) {
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // Tab and other control characters fail, while space, commas and "@" pass, so a plain
        // comma-separated list takes the fast path.
        if (u < 0x21 && u != ' ')
            return false;
        if (u > 0x7E)
            return false;
        switch (u) {
        case '"':
        case '(':
        case ')':
        case '<':
        case '>':
        case ';':
        case ':':
        case '\\':
        case '[':
        case ']':
            return false;
        default:
            break;
        }
    }
    return true;
}

QByteArray textoLista(const QString& texto) {
    if (listaSimples(texto)) {
        QByteArray r;
        for (const QString& e : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString t = e.trimmed();
            if (t.isEmpty())
                continue;
            if (!r.isEmpty())
                r += ", ";
            r += t.toLatin1();
        }
        return r;
    }
    InternetAddressList* lista =
        internet_address_list_parse(nullptr, texto.trimmed().toUtf8().constData());
    // Text GMime cannot parse yields an empty result, which escrever treats as an absent field.
    if (!lista)
        return {};
    const int n = internet_address_list_length(lista);
    for (int i = 0; i < n; ++i)
        internet_address_set_charset(internet_address_list_get_address(lista, i), "UTF-8");
    char* s = internet_address_list_to_string(lista, nullptr, TRUE);
    QByteArray r(s ? s : "");
    g_free(s);
    g_object_unref(lista);
    return r;
}

QByteArray textoRemetente(const QString& nome, const QString& email) {
    InternetAddress* caixa = internet_address_mailbox_new(nome.toUtf8().constData(),
                                                          email.trimmed().toUtf8().constData());
    internet_address_set_charset(caixa, "UTF-8");
    char* s = internet_address_to_string(caixa, nullptr, TRUE);
    QByteArray r(s ? s : "");
    g_free(s);
    g_object_unref(caixa);
    return r;
}

QByteArray textoAssunto(const QString& assunto) {
    char* s = g_mime_utils_header_encode_text(nullptr, assunto.toUtf8().constData(), "UTF-8");
    QByteArray r(s ? s : "");
    g_free(s);
    return r;
}

} // namespace

const QByteArray& EscritorCabecalho::Memoria::de(const QString& chave,
                                                 QByteArray (*codificar)(const QString&)) {
    // A one-entry cache: the codec runs only when the key differs from the previous call's, and
    // the returned reference stays valid until the next call on this Memoria. The function is not
    // part of the key, so each Memoria must always be used with the same one.
    if (!gValido || gChave != chave) {
        gValor = codificar(chave);
        gChave = chave;
        gValido = true;
    }
    return gValor;
}

QByteArray EscritorCabecalho::escrever(const CamposCabecalho& c) {
    MensagemMime::iniciar();
    // Name and email are joined by a NUL into one cache key. The captureless lambda, usable as a
    // function pointer, splits them again at the first NUL.
    const QString chaveRemetente = c.nome + QChar(0) + c.email;
    const QByteArray& remetente = gRemetente.de(chaveRemetente, [](const QString& k) {
        const qsizetype zero = k.indexOf(QChar(0));
        return textoRemetente(k.left(zero), k.mid(zero + 1));
    });
    const QByteArray& para = gPara.de(c.para, textoLista);
    const QByteArray& cco = gCco.de(c.cco, textoLista);
    QByteArray r;
    r.reserve(256 + para.size() + cco.size());
    r += "From: " + remetente + "\r\n";
    r += "Subject: " + gAssunto.de(c.assunto, textoAssunto) + "\r\n";
    // With To present, Bcc moves below Reply-To. With only Bcc, Bcc takes the third line and the
    // later Bcc branch is skipped, so Bcc is never written twice.
    if (!para.isEmpty())
        r += "To: " + para + "\r\n";
    else if (!cco.isEmpty())
        r += "Bcc: " + cco + "\r\n";
    const QByteArray& resposta = gResposta.de(c.resposta, textoLista);
    if (!resposta.isEmpty())
        r += "Reply-To: " + resposta + "\r\n";
    if (!para.isEmpty() && !cco.isEmpty())
        r += "Bcc: " + cco + "\r\n";
    r += "MIME-Version: 1.0\r\n";
    return r;
}

} // namespace GravadorMime
