/*
 * Pure helpers of the online-image module: each turns plain values into a string, number or flag,
 * with no network, file or window access. The only state they touch is the function-local table of
 * accented letters in convertEncoded and, when no draw function is passed, the global random
 * generator used by gerarChaveUnica.
 */
#include "images/RegrasImagens.h"

#include "core/Util.h"

#include <QRandomGenerator>

namespace RegrasImagens {

// Works in three steps: it keeps only ASCII digits, moves one leading "55" into a prefix, then
// drops a single leading "0". For example, "+55 (011) 1234-5678" gives the digits "5501112345678",
// then "01112345678", then "1112345678", and returns "551112345678".
QString getPhoneFromText(const QString& texto) {
    QString digitos;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    QString prefixo;
    if (digitos.startsWith(QLatin1String("55"))) {
        prefixo = QStringLiteral("55");
        digitos.remove(0, 2);
    }
    // Only one zero is removed, so "00" keeps its second zero; without a leading "55" the prefix
    // stays empty and nothing is added back in front.
    if (digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    return prefixo + digitos;
}

QString convertEncoded(const QString& texto) {
    // As letras acentuadas do português, pelo código ISO 8859-1 (que é o mesmo no
    // Unicode).
    static const QString letras = QStringLiteral("ÁÉÍÓÚáéíóúÇçÀÈÌÒÙàèìòùÃÕÊÔãõêô");
    const auto hex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A triple qualifies only when both following characters are 0-9 or uppercase A-F and both
        // fit before the end, so lowercase hex or a "=4" at the very end is copied unchanged.
        if (texto.at(i) == QLatin1Char('=') && i + 2 < texto.size() && hex(texto.at(i + 1)) &&
            hex(texto.at(i + 2))) {
            const QChar letra(ushort(texto.mid(i + 1, 2).toUShort(nullptr, 16)));
            // The decoded code must be one of the letters above; "=41" decodes to a plain "A",
            // which is not in the table, so the three characters are copied as they are.
            if (letras.contains(letra)) {
                r += letra;
                // Skips the two hex digits already used; the loop's own increment then moves past
                // the "=".
                i += 2;
                continue;
            }
        }
        r += texto.at(i);
    }
    return r;
}

QString letrasChave() {
    return QStringLiteral("KXWZQRT");
}

QString gerarChaveUnica(const QDateTime& agora, const Sorteio& sortear) {
    const QString letras = letrasChave();
    QString r;
    // Eight draws. A value from a custom draw function is clamped into 0..6, so an out-of-range
    // result still picks a letter.
    for (int i = 0; i < 8; ++i) {
        const int n = sortear ? sortear(int(letras.size()))
                              : int(QRandomGenerator::global()->bounded(int(letras.size())));
        r += letras.at(qBound(0, n, int(letras.size()) - 1));
    }
    const QDate d = agora.date();
    const QTime t = agora.time();
    // Each part goes through QString::number, so there is no zero padding and no separator, and
    // the length of the key changes with the date.
    for (int parte : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()})
        r += QString::number(parte);
    return r;
}

bool extensaoSuportada(const QString& extensao) {
    const QString e = extensao.toLower();
    return e == QLatin1String("jpg") || e == QLatin1String("jpeg") || e == QLatin1String("png") ||
           e == QLatin1String("gif");
}

QString tipoConteudo(const QString& extensao) {
    const QString e = extensao.toLower();
    if (e == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (e == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

qint64 tamanhoKb(qint64 bytes) {
    // Integer division truncates, and the floor of 1 keeps tiny or empty files from reporting 0:
    // 999 bytes give 1, 2500 give 2.
    return qMax<qint64>(1, bytes / 1000);
}

bool limiteAtingido(qint64 totalArquivos, qint64 totalKb) {
    // The file limit is reached at exactly kMaxArquivos files, while the size limit needs strictly
    // more than kMaxKb.
    return totalArquivos >= kMaxArquivos || totalKb > kMaxKb;
}

QString msgLimite(qint64 totalArquivos, qint64 totalKb) {
    // As the header notes, the breaks are the two characters backslash and n, not real newline
    // characters.
    return QStringLiteral("Total de arquivos: ") + QString::number(totalArquivos) +
           QStringLiteral("\\nEspaço total: ") + formatarMilharZero(totalKb) +
           QStringLiteral(" kb\\nVocê atingiu o limite máximo de imagens (20) ou o tamanho total "
                          "de armazenamento (10 mb)");
}

QString msgWhatsappObrigatorio() {
    return QStringLiteral(
        "É obrigatório definir um número de Whatsapp válido para qualquer necessidade de "
        "contato sobre este serviço. O fornecimento de uma conta inválida irá acarretar no "
        "impedimento total de seu computador usar o serviço de armazenamento online de imagens "
        "deste produto");
}

QString msgFormatoNaoSuportado() {
    return QStringLiteral("Formato de arquivo não suportado");
}

QString enderecoImagem(const QString& base, const QString& id, const QString& extensao) {
    return base + QStringLiteral("/img/get/") + id + QLatin1Char('.') + extensao;
}

QString paginaPreview(const QString& endereco) {
    // The address is HTML-escaped once and used both as visible text and inside the src attribute,
    // so a quote or an ampersand in it cannot end the attribute early.
    const QString e = endereco.toHtmlEscaped();
    return QStringLiteral("<!-- Imagem centralizada -->\n"
                          "<table width=\"100%\" height=\"100%\"><tr><td align=\"center\" "
                          "valign=\"middle\" bgcolor=\"#FFFFFD\">"
                          "<font face=\"Arial\">") +
           e + QStringLiteral("</font><br><br><img src=\"") + e +
           QStringLiteral("\" style=\"MAX-WIDTH: 100%\"></td></tr></table>");
}

QString linhaLog(const QDateTime& agora, const QString& texto) {
    // The time uses the fixed 24-hour pattern HH:mm:ss, and the date part of agora is ignored.
    return agora.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + texto;
}

} // namespace RegrasImagens
