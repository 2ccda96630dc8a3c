#include "net/AssinaturaClique.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <openssl/core_names.h>
#include <openssl/evp.h>

namespace AssinaturaClique {

// O HMAC da libcrypto guarda os blocos internos e externos já calculados com a chave;
// recomeçar sem chave só copia esse estado.
struct Assinador::Contexto {
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* ctx = nullptr;
    ~Contexto() {
        EVP_MAC_CTX_free(ctx);
        EVP_MAC_free(mac);
    }
};

Assinador::Assinador(const QString& segredo) : gSegredo(segredo), gChave(segredo.toUtf8()) {
    auto c = std::make_unique<Contexto>();
    c->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    c->ctx = c->mac ? EVP_MAC_CTX_new(c->mac) : nullptr;
    if (!c->ctx)
        return;
    char digest[] = "SHA256";
    const OSSL_PARAM parametros[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end()};
    // Um segredo vazio ainda é uma chave (de zeros): o ponteiro não pode ser nulo, que
    // para a libcrypto quer dizer "a mesma chave de antes".
    static const unsigned char vazia[1] = {0};
    const auto* chave =
        gChave.isEmpty() ? vazia : reinterpret_cast<const unsigned char*>(gChave.constData());
    if (EVP_MAC_init(c->ctx, chave, size_t(gChave.size()), parametros) == 1)
        gContexto = std::move(c);
}

Assinador::~Assinador() = default;

QString Assinador::assinatura(const QString& consulta, const QString& link) {
    const QByteArray mensagem = consulta.toUtf8() + link.toUtf8();
    if (gContexto) {
        unsigned char saida[EVP_MAX_MD_SIZE];
        size_t tamanho = 0;
        if (EVP_MAC_init(gContexto->ctx, nullptr, 0, nullptr) == 1 &&
            EVP_MAC_update(gContexto->ctx,
                           reinterpret_cast<const unsigned char*>(mensagem.constData()),
                           size_t(mensagem.size())) == 1 &&
            EVP_MAC_final(gContexto->ctx, saida, &tamanho, sizeof saida) == 1)
            return QString::fromLatin1(
                QByteArray::fromRawData(reinterpret_cast<const char*>(saida), qsizetype(tamanho))
                    .toHex());
    }
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(mensagem, gChave, QCryptographicHash::Sha256).toHex());
}

QString Assinador::enderecoAssinado(const QString& enderecoBase, const QString& link) {
    const qsizetype interrogacao = enderecoBase.indexOf(QLatin1Char('?'));
    const QStringView consultaInteira =
        interrogacao < 0 ? QStringView() : QStringView(enderecoBase).mid(interrogacao + 1);
    // A consulta assinada começa no "id=", o primeiro parâmetro do endereço de clique.
    qsizetype inicio = consultaInteira.startsWith(QLatin1String("id="))
                           ? 0
                           : consultaInteira.indexOf(QLatin1String("&id="));
    if (inicio < 0 || gSegredo.isEmpty())
        return enderecoBase + QStringLiteral("&link=") + link;
    if (inicio > 0)
        ++inicio;
    const QString consulta = consultaInteira.mid(inicio).toString();
    return enderecoBase + QStringLiteral("&ass=") + assinatura(consulta, link) +
           QStringLiteral("&link=") + link;
}

QString assinatura(const QString& segredo, const QString& consulta, const QString& link) {
    return Assinador(segredo).assinatura(consulta, link);
}

QString enderecoAssinado(const QString& enderecoBase, const QString& link, const QString& segredo) {
    return Assinador(segredo).enderecoAssinado(enderecoBase, link);
}

} // namespace AssinaturaClique
