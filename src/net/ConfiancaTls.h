#pragma once

#include <QString>
#include <curl/curl.h>
#include <memory>
#include <mutex>

struct x509_store_st;

// As autoridades de certificação e o cache de sessões TLS, um só para o processo inteiro.
//
// Ler a lista de autoridades do sistema custa dezenas de milissegundos de CPU; feito a
// cada mensagem, e com uma cópia por linha de envio, pesava mais que o próprio envio. Aqui
// ela é lida uma vez e entregue pronta a cada conexão; só é lida de novo quando o arquivo
// muda (outro caminho em VEXILO_CA_BUNDLE, ou o mesmo arquivo com outra data ou outro
// tamanho). As sessões TLS ficam num cache comum, para que a próxima conexão ao mesmo
// servidor retome a sessão em vez de refazer o aperto de mão inteiro.
//
// A conferência continua a mesma da libcurl: certificado contra a lista e nome do
// servidor. Trocar a lista troca também o cache de sessões: uma sessão aberta com a lista
// antiga nunca é retomada depois que ela saiu.
class ConfiancaTls {
public:
    // A confiança em vigor, carregada ou recarregada conforme o arquivo de autoridades
    // (ClienteHttp::arquivoAutoridades(), ou o padrão do sistema quando vazio).
    static std::shared_ptr<ConfiancaTls> atual();

    // Liga a transferência a esta confiança: autoridades e cache de sessões. O objeto
    // precisa viver até a transferência acabar e a alça ser liberada (ou desligada).
    void aplicar(CURL* curl);
    // Solta a alça do cache de sessões, para reaproveitá-la com outra confiança.
    static void desligar(CURL* curl);

    // O arquivo lido; "(sistema)" quando é a lista padrão da libcurl.
    QString arquivo() const { return gArquivo; }
    // Vazio quando a lista foi lida; senão o motivo (as conexões falham com ele).
    QString erro() const { return gErro; }

    ~ConfiancaTls();
    ConfiancaTls(const ConfiancaTls&) = delete;
    ConfiancaTls& operator=(const ConfiancaTls&) = delete;

private:
    ConfiancaTls() = default;
    static std::shared_ptr<ConfiancaTls> carregar(const QString& pedido, const QString& alvo);
    static CURLcode instalar(CURL* curl, void* contextoSsl, void* usuario);
    static void travar(CURL*, curl_lock_data dado, curl_lock_access, void* usuario);
    static void destravar(CURL*, curl_lock_data dado, void* usuario);

    x509_store_st* gAutoridades = nullptr;
    CURLSH* gCompartilhado = nullptr;
    std::mutex gCadeados[CURL_LOCK_DATA_LAST];
    QString gPedido; // VEXILO_CA_BUNDLE; vazio para a lista do sistema
    QString gArquivo;
    QString gErro;
    // O que identifica a versão do arquivo lida: caminho pedido, data e tamanho.
    QString gChave;
};
