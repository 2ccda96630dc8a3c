/*
 * Holds the block designer's colour tables and the rules for reading a box's text as a colour.
 * padrao and fundoMensagem are static tables built on first use. PaletaBlocos copies their
 * defaults into a map keyed by marker, then swaps every marker in a template for the current text,
 * the message background first and then the palette order. aparencia combines the hex helpers to
 * decide how a colour box paints itself.
 */
#include "CoresBlocos.h"

namespace CoresBlocos {

const QList<Cor>& padrao() {
    // The order of this list is the order of replacement and of marcas(); the markers are
    // lowercase, which valor and definir rely on after lowering their argument.
    static const QList<Cor> cores = {
        {QStringLiteral("Fundo 1:"), QStringLiteral("edtpfundo1"), QStringLiteral("[fundo1]"),
         QStringLiteral("#FFFFFF")},
        {QStringLiteral("Fundo 2:"), QStringLiteral("edtpfundo2"), QStringLiteral("[fundo2]"),
         QStringLiteral("#F8F8F8")},
        {QStringLiteral("Fundo 3:"), QStringLiteral("edtpfundo3"), QStringLiteral("[fundo3]"),
         QStringLiteral("#EBEBEB")},
        {QStringLiteral("Título 1:"), QStringLiteral("edtptitulo1"), QStringLiteral("[titulo1]"),
         QStringLiteral("#000000")},
        {QStringLiteral("Título 2:"), QStringLiteral("edtptitulo2"), QStringLiteral("[titulo2]"),
         QStringLiteral("#0B0B0B")},
        {QStringLiteral("Texto 1:"), QStringLiteral("edtptexto1"), QStringLiteral("[texto1]"),
         QStringLiteral("#212121")},
        {QStringLiteral("Texto 2:"), QStringLiteral("edtptexto2"), QStringLiteral("[texto2]"),
         QStringLiteral("#7E7E7E")},
        {QStringLiteral("Texto 3:"), QStringLiteral("edtptexto3"), QStringLiteral("[texto3]"),
         QStringLiteral("#FFFFFF")},
        {QStringLiteral("Texto 4:"), QStringLiteral("edtpTexto4"), QStringLiteral("[texto4]"),
         QStringLiteral("#1260BD")},
        {QStringLiteral("Botão 1:"), QStringLiteral("edtpbotao1"), QStringLiteral("[botao1]"),
         QStringLiteral("#009707")},
        {QStringLiteral("Botão 2:"), QStringLiteral("edtpbotao2"), QStringLiteral("[botao2]"),
         QStringLiteral("#E3E3E3")},
        {QStringLiteral("Borda 1:"), QStringLiteral("edtpborda1"), QStringLiteral("[borda1]"),
         QStringLiteral("#C4C4C4")},
        {QStringLiteral("Borda 2:"), QStringLiteral("edtpborda2"), QStringLiteral("[borda2]"),
         QStringLiteral("#CCCCCC")},
        {QStringLiteral("Link 1:"), QStringLiteral("edtplink1"), QStringLiteral("[link1]"),
         QStringLiteral("#1F84BA")},
        {QStringLiteral("Link 2:"), QStringLiteral("edtplink2"), QStringLiteral("[link2]"),
         QStringLiteral("#FFFFFF")},
        {QStringLiteral("Link 3:"), QStringLiteral("edtplink3"), QStringLiteral("[link3]"),
         QStringLiteral("#767676")},
    };
    return cores;
}

const Cor& fundoMensagem() {
    static const Cor c{QStringLiteral("Cor de fundo da mensagem:"), QStringLiteral("edtFundoGeral"),
                       QStringLiteral("[fundomsg]"), QStringLiteral("#FFFFFF")};
    return c;
}

QString CheckHexForHash(const QString& texto) {
    QString t = texto;
    // When the text starts with '#', every '#' in it is removed, not only the first: "#12#456"
    // becomes "12456".
    if (t.startsWith(QLatin1Char('#')))
        t.remove(QLatin1Char('#'));
    return t;
}

namespace {
bool hexadecimal(const QString& t) {
    // Accepts 0-9 and a-f in either case.
    for (QChar c : t) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))))
            return false;
    }
    return true;
}
} // namespace

quint32 ConvertHtmlHexToTColor(const QString& texto) {
    const QString t = CheckHexForHash(texto);
    // Any length other than six is black: "#FFF" becomes "FFF", so 0.
    if (t.size() != 6)
        return 0;
    quint32 rgb = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint parte = t.mid(i * 2, 2).toUInt(&ok, 16);
        // A pair that fails to parse adds 0 but still shifts, so "12zz56" gives 0x120056.
        rgb = (rgb << 8) | (ok ? parte : 0);
    }
    return rgb;
}

QString TColorToHex(quint32 rgb) {
    // Masked to 24 bits and padded to six digits: 0xFF00 gives "#00FF00".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

bool setTextColor(quint32 rgb) {
    // 0x808080 sums 128*3 = 384, so white text; 0x818181 sums 387, so black.
    const int soma = int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
    return soma <= 384;
}

Aparencia aparencia(const QString& texto) {
    const QString t = CheckHexForHash(texto);
    // Wrong length: black box with white text.
    if (t.size() != 6)
        return {0x000000, true};
    // Seis caracteres que não formam uma cor: fundo branco, texto preto, para o usuário
    // ver que o texto está errado sem perder a leitura.
    if (!hexadecimal(t))
        return {0xFFFFFF, false};
    // Example: "#1260BD" sums 18 + 96 + 189 = 303, at most 384, so white text.
    const quint32 rgb = ConvertHtmlHexToTColor(t);
    return {rgb, setTextColor(rgb)};
}

} // namespace CoresBlocos

PaletaBlocos::PaletaBlocos() {
    // Seeds every marker with its default, so definir, which only changes existing keys, can never
    // add new ones.
    gValores.insert(CoresBlocos::fundoMensagem().marca, CoresBlocos::fundoMensagem().padrao);
    for (const CoresBlocos::Cor& c : CoresBlocos::padrao())
        gValores.insert(c.marca, c.padrao);
}

QString PaletaBlocos::valor(const QString& marca) const {
    // An unknown marker gives the empty string.
    return gValores.value(marca.toLower());
}

void PaletaBlocos::definir(const QString& marca, const QString& texto) {
    const QString m = marca.toLower();
    // Unknown markers are ignored.
    if (gValores.contains(m))
        gValores[m] = texto;
}

QStringList PaletaBlocos::marcas() const {
    QStringList r{CoresBlocos::fundoMensagem().marca};
    for (const CoresBlocos::Cor& c : CoresBlocos::padrao())
        r << c.marca;
    return r;
}

QString PaletaBlocos::replaceColorBlock(const QString& html) const {
    QString r = html;
    for (const QString& m : marcas())
        r.replace(m, gValores.value(m), Qt::CaseInsensitive);
    return r;
}

QStringList PaletaBlocos::filterColors(const QString& modelo) {
    QStringList r;
    for (const CoresBlocos::Cor& c : CoresBlocos::padrao()) {
        // Looks only at the palette markers, never at "[fundomsg]".
        if (modelo.contains(c.marca, Qt::CaseInsensitive))
            r << c.marca;
    }
    return r;
}

QString PaletaBlocos::assinatura() const {
    QStringList partes;
    // Values in marcas() order joined by ';': the defaults start "#FFFFFF;#FFFFFF;#F8F8F8", the
    // background first and then "[fundo1]" and "[fundo2]".
    for (const QString& m : marcas())
        partes << gValores.value(m);
    return partes.join(QLatin1Char(';'));
}
