#pragma once

#include "extraction/TdtmExtrator.h"
#include "net/AssinaturaClique.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

struct ConfigRastreamento;

// O rastreamento dentro das mensagens: o pixel de abertura no fim do HTML e cada link
// trocado por um endereço de clique do serviço de rastreamento, que leva o destino.
//
//   pixel:  <base>/tag/img/?id=<user><parâmetros>
//   clique: <base>/tag/link/?id=<user><parâmetros>[&ass=<assinatura>]&link=<destino>
//
// Parâmetros, nesta ordem e colados: "&email=" + endereço (opção do e-mail), "&name=" +
// o valor da coluna "#" + campoNome (opção do nome), "&idparam=" + a campanha (opção da
// campanha). Numa mensagem agrupada (vários destinatários) os dois primeiros ficam de
// fora. Com segredo, o clique leva a assinatura que o serviço confere antes de
// redirecionar.
namespace LinksRastreamento {

// "servico_rastreamento" de config_links.txt, sem "/" no fim ("https://" na frente
// quando falta o esquema); vazio = não configurado.
QString enderecoServico();

// Codificação do endereço: espaços, controles, letras fora do ASCII (em UTF-8) e os
// caracteres que não podem ficar crus num endereço (% # < > " \ ^ ` { | } [ ]) viram %XX;
// ":", "/", "&" e "=" ficam. O primeiro "?" fica; os outros (dentro dos valores e do
// link) viram %3F, porque o servidor recusa um segundo "?" cru.
QString codificar(const QString& endereco);

QString parametros(const ConfigRastreamento& config, const QString& email, const QString& nome,
                   bool agrupada);

// O endereço do pixel, já codificado.
QString enderecoPixel(const QString& base, const QString& user, const QString& parametros);
// O <img> do pixel, com a quebra CR LF que vem antes dele.
QString tagPixel(const QString& enderecoPixelCodificado);
// O endereço de clique sem "&link=" e sem codificação (o baseLink de addStatsLinks).
QString baseClique(const QString& base, const QString& user, const QString& parametros);
// O endereço de clique de um link, assinado quando há segredo, já codificado.
QString enderecoClique(const QString& baseLink, const QString& link, const QString& segredo);

// Troca os links de um HTML pelos endereços de clique. Um por linha de execução: guarda o
// extrator de links e a expressão da última lista de links (numa campanha os links se
// repetem de uma mensagem para a outra).
class Reescritor {
public:
    // Cada link que o extrator acha (alvos de href) é trocado em todo lugar em que o texto
    // dele aparece, sem diferenciar maiúsculas. A troca é de uma passada só e pega em cada
    // ponto o link mais comprido: um link que é o começo de outro não entra dentro do
    // outro. O "&amp;" de um atributo HTML vira "&" no destino (é o que o navegador manda).
    QString addStatsLinks(const QString& tempCorpo, const QString& baseLink,
                          const QString& segredo);

    // Os trechos "href=...>" de um HTML (sem diferenciar maiúsculas em "href="), cada um
    // seguido de um caractere nulo: a chave das varreduras guardadas.
    static QString trechosHref(const QString& html);

private:
    // Os links de uma varredura e a expressão que os acha (montada uma vez: numa campanha
    // com um campo no link, a lista muda a cada mensagem e volta a se repetir).
    struct Varredura {
        QStringList links;
        QRegularExpression expressao;
    };
    TdtmExtrator gExtrator;
    // O segredo com a chave já preparada (o mesmo em todos os links da campanha).
    std::unique_ptr<AssinaturaClique::Assinador> gAssinador;
    // Cada conjunto de trechos "href=...>" já varrido.
    static constexpr qsizetype kMaxVarreduras = 512;
    QHash<QString, Varredura> gVarreduras;
};

} // namespace LinksRastreamento
