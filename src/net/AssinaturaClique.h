#pragma once

#include <QString>

// A assinatura dos links de clique do rastreamento. O serviço só redireciona um clique
// cujo endereço traga, logo antes de "&link=", o parâmetro "ass": HMAC-SHA256, em
// hexadecimal minúsculo, com o segredo do usuário como chave, sobre a consulta de "id="
// até antes de "&ass=" seguida do link. Os dois textos entram como ficam depois de
// decodificados (os %XX desfeitos; "+" continua "+"), isto é, como estão antes da
// codificação do endereço: assinar aqui e codificar depois dá a mesma assinatura que o
// serviço calcula.
namespace AssinaturaClique {

// A assinatura de uma consulta ("id=42&email=...") e de um link.
QString assinatura(const QString& segredo, const QString& consulta, const QString& link);

// O endereço de clique assinado, ainda sem codificar: enderecoBase é o endereço até os
// parâmetros de rastreamento ("https://servico/tag/link/?id=42&email=..."), sem "&link=".
// Devolve enderecoBase + "&ass=" + assinatura + "&link=" + link. Sem "id=" na consulta,
// devolve o endereço sem assinatura (o serviço mostrará o destino em vez de levar a ele).
QString enderecoAssinado(const QString& enderecoBase, const QString& link, const QString& segredo);

} // namespace AssinaturaClique
