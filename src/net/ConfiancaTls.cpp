#include "net/ConfiancaTls.h"

#include "net/ClienteHttp.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {

// O que a libcurl usaria sem ninguém dizer nada: a lista e a pasta de autoridades com que
// ela foi compilada, e se o TLS dela é o OpenSSL (só então dá para entregar a lista pronta).
struct PadraoCurl {
    QString arquivo;
    QString pasta;
    bool openssl = false;
};

const PadraoCurl& padraoCurl() {
    static const PadraoCurl p = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        PadraoCurl r;
        if (CURL* c = curl_easy_init()) {
            char* texto = nullptr;
            if (curl_easy_getinfo(c, CURLINFO_CAINFO, &texto) == CURLE_OK && texto)
                r.arquivo = QFile::decodeName(texto);
            texto = nullptr;
            if (curl_easy_getinfo(c, CURLINFO_CAPATH, &texto) == CURLE_OK && texto)
                r.pasta = QFile::decodeName(texto);
            curl_easy_cleanup(c);
        }
        // Com mais de um TLS compilado, o que não está em uso aparece entre parênteses.
        const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
        r.openssl = v && v->ssl_version && QByteArray(v->ssl_version).startsWith("OpenSSL");
        return r;
    }();
    return p;
}

QString erroOpenSsl() {
    QString texto;
    while (const unsigned long e = ERR_get_error()) {
        char linha[256] = {0};
        ERR_error_string_n(e, linha, sizeof linha);
        if (!texto.isEmpty())
            texto += QStringLiteral("; ");
        texto += QString::fromLatin1(linha);
    }
    return texto;
}

// Caminho pedido, arquivo de verdade, data e tamanho: mudou qualquer um, a lista é lida
// de novo.
QString chaveDoArquivo(const QString& pedido, const QString& alvo) {
    const QFileInfo info(alvo);
    QString chave = pedido + QLatin1Char('\n') + alvo + QLatin1Char('\n');
    if (info.exists())
        chave += QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char(' ') +
                 QString::number(info.size());
    return chave;
}

QMutex gCadeadoVigente;
// Nunca liberada: no fim do programa o OpenSSL já pode ter se desmontado antes dos
// objetos estáticos, e liberar a lista depois dele derruba o processo na saída.
std::shared_ptr<ConfiancaTls>& vigente() {
    static auto* v = new std::shared_ptr<ConfiancaTls>();
    return *v;
}

} // namespace

std::shared_ptr<ConfiancaTls> ConfiancaTls::carregar(const QString& pedido, const QString& alvo) {
    std::shared_ptr<ConfiancaTls> c(new ConfiancaTls);
    c->gPedido = pedido;
    c->gArquivo = pedido.isEmpty() ? QStringLiteral("(sistema)") : pedido;

    X509_STORE* lista = X509_STORE_new();
    bool ok = lista != nullptr;
    ERR_clear_error();
    if (ok && !pedido.isEmpty()) {
        ok = X509_STORE_load_file(lista, QFile::encodeName(pedido).constData()) == 1;
    } else if (ok) {
        // A lista do sistema como a libcurl a leria: o arquivo e a pasta padrão dela;
        // sem nenhum dos dois, o padrão do OpenSSL.
        const PadraoCurl& p = padraoCurl();
        bool algum = false;
        if (!alvo.isEmpty() && QFileInfo(alvo).isFile()) {
            ok = X509_STORE_load_file(lista, QFile::encodeName(alvo).constData()) == 1;
            algum = true;
        }
        if (ok && !p.pasta.isEmpty() && QFileInfo(p.pasta).isDir()) {
            ok = X509_STORE_load_path(lista, QFile::encodeName(p.pasta).constData()) == 1;
            algum = true;
        }
        if (ok && !algum)
            ok = X509_STORE_set_default_paths(lista) == 1;
    }
    if (ok) {
        // As mesmas regras da libcurl com a lista dela: a cadeia é montada primeiro
        // com as autoridades da lista, e um intermediário que está na lista vale como
        // âncora.
        X509_STORE_set_flags(lista, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        c->gAutoridades = lista;
    } else {
        c->gErro = QStringLiteral("não foi possível ler a lista de autoridades %1 (%2)")
                       .arg(pedido.isEmpty() ? alvo : pedido, erroOpenSsl());
        X509_STORE_free(lista);
    }
    ERR_clear_error();

    c->gCompartilhado = curl_share_init();
    if (c->gCompartilhado) {
        curl_share_setopt(c->gCompartilhado, CURLSHOPT_LOCKFUNC, &ConfiancaTls::travar);
        curl_share_setopt(c->gCompartilhado, CURLSHOPT_UNLOCKFUNC, &ConfiancaTls::destravar);
        curl_share_setopt(c->gCompartilhado, CURLSHOPT_USERDATA, c.get());
        curl_share_setopt(c->gCompartilhado, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    return c;
}

std::shared_ptr<ConfiancaTls> ConfiancaTls::atual() {
    const QString pedido = ClienteHttp::arquivoAutoridades();
    const QString alvo = pedido.isEmpty() ? padraoCurl().arquivo : pedido;
    const QString chave = chaveDoArquivo(pedido, alvo);
    // A leitura acontece com o cadeado fechado: as linhas que chegam juntas esperam a
    // primeira ler, em vez de lerem todas a mesma lista.
    QMutexLocker trava(&gCadeadoVigente);
    std::shared_ptr<ConfiancaTls>& atual = vigente();
    if (atual && atual->gChave == chave)
        return atual;
    std::shared_ptr<ConfiancaTls> nova = carregar(pedido, alvo);
    nova->gChave = chave;
    atual = nova;
    return nova;
}

void ConfiancaTls::aplicar(CURL* curl) {
    if (gCompartilhado)
        curl_easy_setopt(curl, CURLOPT_SHARE, gCompartilhado);
    if (!padraoCurl().openssl) {
        // Outro TLS na libcurl: ela mesma lê a lista, como antes.
        if (!gPedido.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(gPedido).constData());
        return;
    }
    // Nada de arquivo nem pasta para a libcurl ler: a lista chega pronta pelo gancho.
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &ConfiancaTls::instalar);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
}

void ConfiancaTls::desligar(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_SHARE, nullptr);
}

CURLcode ConfiancaTls::instalar(CURL*, void* contextoSsl, void* usuario) {
    auto* c = static_cast<ConfiancaTls*>(usuario);
    // Sem lista não há o que conferir: a conexão falha, nunca segue sem conferência.
    if (!c->gAutoridades)
        return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(contextoSsl), c->gAutoridades);
    return CURLE_OK;
}

void ConfiancaTls::travar(CURL*, curl_lock_data dado, curl_lock_access, void* usuario) {
    auto* c = static_cast<ConfiancaTls*>(usuario);
    if (dado >= 0 && dado < CURL_LOCK_DATA_LAST)
        c->gCadeados[dado].lock();
}

void ConfiancaTls::destravar(CURL*, curl_lock_data dado, void* usuario) {
    auto* c = static_cast<ConfiancaTls*>(usuario);
    if (dado >= 0 && dado < CURL_LOCK_DATA_LAST)
        c->gCadeados[dado].unlock();
}

ConfiancaTls::~ConfiancaTls() {
    // Toda alça que usou o cache já foi liberada ou desligada: quem a usa segura o objeto.
    if (gCompartilhado)
        curl_share_cleanup(gCompartilhado);
    X509_STORE_free(gAutoridades);
}
