/*
 * Holds one or more exclusion lists in memory as two sets, whole addresses and whole domains, both
 * keyed by a form where only A to Z are lowered. adicionar sends entries that start with "*@" to
 * the domain set without that prefix. contem checks the exact key first, then the text after the
 * first "@" (or the whole key when there is no "@") against the domains.
 */
#include "exclusion/ConjuntoExclusao.h"

QString ConjuntoExclusao::chave(const QString& texto) {
    // Quase todo endereço já vem em minúsculas: aí não se copia nada.
    const QChar* p = texto.constData();
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n && !(p[i].unicode() >= 'A' && p[i].unicode() <= 'Z'))
        ++i;
    if (i == n)
        return texto;
    QString r = texto;
    QChar* q = r.data();
    for (; i < n; ++i)
        if (q[i].unicode() >= 'A' && q[i].unicode() <= 'Z')
            q[i] = QChar(char16_t(q[i].unicode() + ('a' - 'A')));
    return r;
}

QString ConjuntoExclusao::formaDominio(const QString& email) {
    const qsizetype arroba = email.indexOf(QLatin1Char('@'));
    return QStringLiteral("*@") + (arroba < 0 ? email : email.mid(arroba + 1));
}

void ConjuntoExclusao::adicionar(const QString& entrada) {
    const QString c = chave(entrada);
    if (c.startsWith(QLatin1String("*@")))
        gDominios.insert(c.mid(2));
    else
        gEnderecos.insert(c);
}

bool ConjuntoExclusao::contem(const QString& email) const {
    const QString c = chave(email);
    if (gEnderecos.contains(c))
        return true;
    // With no domain entries, the key is not split at all.
    if (gDominios.isEmpty())
        return false;
    const qsizetype arroba = c.indexOf(QLatin1Char('@'));
    return gDominios.contains(arroba < 0 ? c : c.mid(arroba + 1));
}

void ConjuntoExclusao::limpar() {
    gEnderecos.clear();
    gDominios.clear();
}
