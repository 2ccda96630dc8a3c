#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// A assinatura dos links de clique do rastreamento. O serviço só redireciona um clique
// cujo endereço traga, logo antes de "&link=", o parâmetro "ass": HMAC-SHA256, em
// hexadecimal minúsculo, com o segredo do usuário como chave, sobre a consulta de "id="
// até antes de "&ass=" seguida do link. Os dois textos entram como ficam depois de
// decodificados (os %XX desfeitos; "+" continua "+"), isto é, como estão antes da
// codificação do endereço: assinar aqui e codificar depois dá a mesma assinatura que o
// serviço calcula.
namespace AssinaturaClique {

// Um segredo preparado uma vez: o HMAC com a chave já misturada. Numa campanha são
// centenas de milhares de links com o mesmo segredo, e preparar a chave de novo a cada
// link pesava na preparação. Um por linha de execução.
class Assinador {
public:
    explicit Assinador(const QString& segredo);
    ~Assinador();
    Assinador(const Assinador&) = delete;
    Assinador& operator=(const Assinador&) = delete;

    const QString& segredo() const { return gSegredo; }
    QString assinatura(const QString& consulta, const QString& link);
    // Ver enderecoAssinado abaixo.
    QString enderecoAssinado(const QString& enderecoBase, const QString& link);

private:
    struct Contexto;
    QString gSegredo;
    QByteArray gChave;
    std::unique_ptr<Contexto> gContexto; // nulo: a biblioteca não deu o HMAC (usa o da Qt)
};

// A assinatura de uma consulta ("id=42&email=...") e de um link.
QString assinatura(const QString& segredo, const QString& consulta, const QString& link);

// O endereço de clique assinado, ainda sem codificar: enderecoBase é o endereço até os
// parâmetros de rastreamento ("https://servico/tag/link/?id=42&email=..."), sem "&link=".
// Devolve enderecoBase + "&ass=" + assinatura + "&link=" + link. Sem "id=" na consulta,
// devolve o endereço sem assinatura (o serviço mostrará o destino em vez de levar a ele).
QString enderecoAssinado(const QString& enderecoBase, const QString& link, const QString& segredo);

} // namespace AssinaturaClique
