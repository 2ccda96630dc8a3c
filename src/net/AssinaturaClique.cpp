#include "net/AssinaturaClique.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace AssinaturaClique {

QString assinatura(const QString& segredo, const QString& consulta, const QString& link) {
    const QByteArray mensagem = consulta.toUtf8() + link.toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(mensagem, segredo.toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

QString enderecoAssinado(const QString& enderecoBase, const QString& link, const QString& segredo) {
    const qsizetype interrogacao = enderecoBase.indexOf(QLatin1Char('?'));
    const QString consultaInteira =
        interrogacao < 0 ? QString() : enderecoBase.mid(interrogacao + 1);
    // A consulta assinada começa no "id=", o primeiro parâmetro do endereço de clique.
    qsizetype inicio = consultaInteira.startsWith(QLatin1String("id="))
                           ? 0
                           : consultaInteira.indexOf(QLatin1String("&id="));
    if (inicio < 0 || segredo.isEmpty())
        return enderecoBase + QStringLiteral("&link=") + link;
    if (inicio > 0)
        ++inicio;
    const QString consulta = consultaInteira.mid(inicio);
    return enderecoBase + QStringLiteral("&ass=") + assinatura(segredo, consulta, link) +
           QStringLiteral("&link=") + link;
}

} // namespace AssinaturaClique
