/*
 * Gives the account dialog ready-made SMTP settings for a few known providers and the server/port
 * combinations that the automatic search tries. A provider is recognised by a case-insensitive
 * substring test on the address. The tests run in a fixed order (Yahoo, Gmail, BOL), and the first
 * match wins. Server names and help pages can be overridden through Links, with the built-in
 * values used otherwise.
 */
#include "sending/ProvedoresSmtp.h"

#include "core/Links.h"

namespace ProvedoresSmtp {

namespace {

// O usuário pode trocar um servidor ou página no config_links.txt quando o provedor
// mudar de endereço, sem esperar uma versão nova do programa.
QString configurado(const char* nome, const char* padrao) {
    // An empty value from Links, whether the key is absent or blank, means no override, so the
    // built-in default is returned.
    const QString v = Links::valor(QLatin1String(nome));
    return v.isEmpty() ? QString::fromLatin1(padrao) : v;
}

bool doProvedor(const QString& email, const char* marca) {
    return email.contains(QLatin1String(marca), Qt::CaseInsensitive);
}

} // namespace

// The initialiser order follows the struct: provider, server, port, hourly limit, daily limit,
// warning, page. BOL leaves the last two empty, so no warning is shown for it.
std::optional<Predefinicao> predefinicao(const QString& email) {
    if (doProvedor(email, "@yahoo.")) {
        return Predefinicao{
            QStringLiteral("Yahoo"),
            configurado(kLinkSmtpYahoo, "smtp.mail.yahoo.com"),
            465,
            50,
            50,
            QStringLiteral("Para uma conta do Yahoo funcionar, é necessário ativar o endereço a "
                           "seguir:"),
            configurado(kLinkPaginaYahoo, "https://login.yahoo.com/account/security"),
        };
    }
    if (doProvedor(email, "@gmail.")) {
        return Predefinicao{
            QStringLiteral("Gmail"),
            configurado(kLinkSmtpGmail, "smtp.gmail.com"),
            587,
            50,
            50,
            QStringLiteral("Para uma conta do Gmail funcionar, é necessário ativar o endereço a "
                           "seguir:"),
            configurado(kLinkPaginaGmail, "https://myaccount.google.com/lesssecureapps"),
        };
    }
    if (doProvedor(email, "@bol.")) {
        return Predefinicao{
            QStringLiteral("BOL"),
            configurado(kLinkSmtpBol, "smtps.bol.com.br"),
            587,
            50,
            100,
            {},
            {},
        };
    }
    return std::nullopt;
}

// For the domain "exemplo.com.br", the first group is mail.exemplo.com.br on 465 and 587 with the
// full user, then 465 and 587 with the cut user. The four prefixes give 16 tries.
QList<QList<Candidato>> candidatos(const QString& dominio) {
    static const char* const prefixos[] = {"mail.", "smtp.", "smtp.mail.", "smtps."};
    QList<QList<Candidato>> grupos;
    for (const char* prefixo : prefixos) {
        const QString servidor = QLatin1String(prefixo) + dominio;
        grupos.append({
            {servidor, 465, false},
            {servidor, 587, false},
            {servidor, 465, true},
            {servidor, 587, true},
        });
    }
    return grupos;
}

QString antesDaArroba(const QString& texto) {
    const qsizetype i = texto.indexOf(QLatin1Char('@'));
    return i < 0 ? QString() : texto.left(i);
}

// Only the domain part is trimmed. For "a@b@c", antesDaArroba gives "a" and dominio gives "b@c".
QString dominio(const QString& email) {
    const qsizetype i = email.indexOf(QLatin1Char('@'));
    return i < 0 ? QString() : email.mid(i + 1).trimmed();
}

} // namespace ProvedoresSmtp
