/*
 * Performs blocking HTTP(S) GET and multipart POST requests over libcurl and returns every
 * outcome, success or failure, as a RespostaHttp. Both public calls go through executar, which
 * builds a fresh easy handle per request and, when fields are given, a form from montarFormulario.
 * It wires two callbacks to one Transferencia on its own stack: receber appends the body and
 * enforces the size cap, and progresso runs the read timeout and the progress and cancel hooks.
 * After curl_easy_perform, the flags those callbacks left and the curl code become the response
 * flags and a Portuguese message from textoDoErro.
 */
#include "net/ClienteHttp.h"

#include "core/ArquivoTexto.h"
#include "core/TdtmPrincipal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// curl_global_init must run before the first curl_easy_init and is not thread-safe, so call_once
// makes concurrent first requests wait for a single initialisation.
void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared by receber and progresso through WRITEDATA and XFERINFODATA; it lives on executar's
// stack and is only valid while curl_easy_perform runs. ultimoTotal starts at -1 so the first
// callback always counts as movement, and the two anunciou flags make httpWorkBegin fire at most
// once per direction.
struct Transferencia {
    CURL* curl = nullptr;
    QByteArray* corpo = nullptr;
    qint64 tamanhoMaximo = 0;
    bool excedeuTamanho = false;
    int tempoLeituraMs = 5000;
    bool usarGanchos = false;
    QElapsedTimer ocioso; // desde o último byte que andou
    curl_off_t ultimoTotal = -1;
    bool anunciouEnvio = false;
    bool anunciouRecepcao = false;
    bool tempoEsgotado = false;
    bool cancelado = false;
};

// libcurl may call this many times per response; n is the chunk size in bytes. For example, with a
// limit of 1000 bytes, 900 already stored and a 200-byte chunk, 1100 > 1000, so the flag is set
// and the body keeps its 900 bytes.
size_t receber(char* dados, size_t tamanho, size_t quantos, void* usuario) {
    auto* t = static_cast<Transferencia*>(usuario);
    const size_t n = tamanho * quantos;
    // Sem Content-Length (resposta em pedaços) o limite só pode ser conferido aqui.
    if (t->tamanhoMaximo > 0 && t->corpo->size() + qint64(n) > t->tamanhoMaximo) {
        t->excedeuTamanho = true;
        // Returning fewer bytes than n ends the transfer with CURLE_WRITE_ERROR, which is why
        // textoDoErro checks excedeuTamanho before looking at the code.
        return 0; // a libcurl encerra com erro de escrita
    }
    t->corpo->append(dados, qsizetype(n));
    return n;
}

// Chamada pela libcurl a cada pedaço transferido e, parada, cerca de uma vez por
// segundo: é onde mora o tempo de leitura e o cancelamento.
int progresso(void* usuario, curl_off_t totalRecepcao, curl_off_t recebidos, curl_off_t totalEnvio,
              curl_off_t enviados) {
    auto* t = static_cast<Transferencia*>(usuario);

    // Enquanto conecta (e negocia o TLS), quem conta é o tempo de conexão da libcurl;
    // o relógio de leitura só começa quando a conversa começa.
    curl_off_t preTransferencia = 0;
    // CURLINFO_PRETRANSFER_TIME_T stays 0 until connection and TLS negotiation have finished, so
    // during that phase the idle clock keeps restarting and only CONNECTTIMEOUT can fire.
    curl_easy_getinfo(t->curl, CURLINFO_PRETRANSFER_TIME_T, &preTransferencia);
    // Sent and received bytes are summed, so progress in either direction resets the idle clock.
    const curl_off_t total = recebidos + enviados;
    if (preTransferencia == 0 || total != t->ultimoTotal) {
        t->ultimoTotal = total;
        t->ocioso.restart();
    } else if (t->ocioso.elapsed() >= t->tempoLeituraMs) {
        t->tempoEsgotado = true;
        return 1;
    }

    if (!t->usarGanchos)
        return 0;
    TdtmPrincipal* principal = TdtmPrincipal::instancia();
    // Um POST primeiro envia e depois recebe: cada sentido começa a sua contagem, como
    // o cliente antigo fazia.
    qint64 posicao = enviados;
    // A known download size or any received byte switches the reported position from the sent
    // count to the received count.
    if (totalRecepcao > 0 || recebidos > 0) {
        if (!t->anunciouRecepcao) {
            t->anunciouRecepcao = true;
            principal->httpWorkBegin(totalRecepcao);
        }
        posicao = recebidos;
    } else if (totalEnvio > 0 && !t->anunciouEnvio) {
        t->anunciouEnvio = true;
        principal->httpWorkBegin(totalEnvio);
    }
    // A false result from httpWork is taken as the user's cancel; returning 1 aborts the transfer
    // with CURLE_ABORTED_BY_CALLBACK.
    if (!principal->httpWork(posicao)) {
        t->cancelado = true;
        return 1;
    }
    return 0;
}

// Deleters that let unique_ptr release the easy handle and the MIME form on every return path of
// executar.
struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Host name used in messages; when QUrl finds no host (for example a string without a scheme), the
// raw url is shown instead.
QString servidorDe(const QString& url) {
    const QUrl u(url);
    return u.host().isEmpty() ? url : u.host();
}

QString textoDoErro(CURLcode codigo, const Transferencia& t, const char* detalhe,
                    const QString& url, int tempoLeituraMs) {
    const QString servidor = servidorDe(url);
    // Checked before the switch because a cap hit in receber surfaces as a write error, while one
    // caught from Content-Length surfaces as CURLE_FILESIZE_EXCEEDED; both get the same message,
    // with the limit shown in whole KB.
    if (t.excedeuTamanho || codigo == CURLE_FILESIZE_EXCEEDED)
        return QStringLiteral("A resposta do servidor %1 passou do tamanho máximo aceito (%2 KB).")
            .arg(servidor)
            .arg(t.tamanhoMaximo / 1024);
    switch (codigo) {
    case CURLE_ABORTED_BY_CALLBACK:
        // Cancel is checked before timeout, so a user cancel is never reported as a timeout.
        if (t.cancelado)
            return QStringLiteral("Transferência cancelada pelo usuário.");
        // The seconds use up to three significant digits: 5000 ms gives "5" and 2500 ms gives
        // "2.5".
        if (t.tempoEsgotado)
            return QStringLiteral("O servidor %1 não respondeu em %2 segundos (tempo esgotado).")
                .arg(servidor)
                .arg(tempoLeituraMs / 1000.0, 0, 'g', 3);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor %1 não atendeu a tempo (tempo de conexão esgotado).")
            .arg(servidor);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor %1 não foi encontrado. Verifique sua conexão com a "
                              "internet e o endereço configurado.")
            .arg(servidor);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor %1.").arg(servidor);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Não foi possível confirmar a identidade do servidor %1: o "
                              "certificado de segurança não é válido ou não corresponde ao "
                              "endereço.")
            .arg(servidor);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Não foi possível estabelecer uma conexão segura (TLS) com o "
                              "servidor %1.")
            .arg(servidor);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Endereço inválido: %1").arg(url);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("A conexão com o servidor %1 foi interrompida.").arg(servidor);
    case CURLE_READ_ERROR:
        return QStringLiteral("Não foi possível ler o arquivo a enviar.");
    default:
        break;
    }
    // libcurl's error buffer is usually more specific than the generic text for the code, so it is
    // used whenever libcurl wrote anything into it.
    const QString causa = detalhe && *detalhe ? QString::fromUtf8(detalhe)
                                              : QString::fromUtf8(curl_easy_strerror(codigo));
    return QStringLiteral("Falha na comunicação com o servidor %1: %2").arg(servidor, causa);
}

// Monta as partes do formulário no mesmo manipulador que vai enviá-lo.
bool montarFormulario(CURL* c, const QList<CampoFormulario>& campos,
                      std::unique_ptr<curl_mime, LiberaMime>& formulario, QString& erro) {
    // The form is created for the handle that will send it, and any failure leaves erro set for
    // executar to return as is.
    formulario.reset(curl_mime_init(c));
    if (!formulario) {
        erro = QStringLiteral("Não foi possível iniciar a comunicação HTTP.");
        return false;
    }
    for (const CampoFormulario& campo : campos) {
        curl_mimepart* parte = curl_mime_addpart(formulario.get());
        curl_mime_name(parte, campo.nome.toUtf8().constData());
        // The field kind is chosen in this order: a file path is read from disk, otherwise a file
        // name sends conteudo from memory as a file, otherwise valor is sent as UTF-8 text.
        if (!campo.caminhoArquivo.isEmpty()) {
            // The path must name a regular file; directories and missing paths are rejected before
            // libcurl tries to open them.
            if (!QFileInfo(campo.caminhoArquivo).isFile() ||
                curl_mime_filedata(parte, QFile::encodeName(campo.caminhoArquivo).constData()) !=
                    CURLE_OK) {
                erro = QStringLiteral("Não foi possível ler o arquivo %1.")
                           .arg(QFileInfo(campo.caminhoArquivo).fileName());
                return false;
            }
            // Without an explicit name, the upload carries the last component of the path.
            const QString nome = campo.nomeArquivo.isEmpty()
                                     ? QFileInfo(campo.caminhoArquivo).fileName()
                                     : campo.nomeArquivo;
            curl_mime_filename(parte, nome.toUtf8().constData());
        } else if (!campo.nomeArquivo.isEmpty()) {
            curl_mime_data(parte, campo.conteudo.constData(), size_t(campo.conteudo.size()));
            curl_mime_filename(parte, campo.nomeArquivo.toUtf8().constData());
        } else {
            const QByteArray valor = campo.valor.toUtf8();
            curl_mime_data(parte, valor.constData(), size_t(valor.size()));
        }
        if (!campo.tipoConteudo.isEmpty())
            curl_mime_type(parte, campo.tipoConteudo.toUtf8().constData());
    }
    return true;
}

// campos nulo: GET; senão POST multipart.
RespostaHttp executar(const ClienteHttp& cliente, const QString& url,
                      const QList<CampoFormulario>* campos) {
    // r starts with ok false and status 0, so every early return is a failure with no HTTP status.
    RespostaHttp r;
    iniciarCurl();
    // O formulário vem antes do manipulador: é liberado depois dele, como a libcurl pede.
    std::unique_ptr<curl_mime, LiberaMime> formulario;
    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl) {
        r.erro = QStringLiteral("Não foi possível iniciar a comunicação HTTP.");
        return r;
    }
    CURL* c = curl.get();
    // campos null means GET; on a form error r.erro is already filled in.
    if (campos && !montarFormulario(c, *campos, formulario, r.erro))
        return r;

    Transferencia t;
    t.curl = c;
    t.corpo = &r.corpo;
    // qMax clamps zero or negative settings to 1 ms and treats a negative size limit as no limit.
    t.tempoLeituraMs = qMax(1, cliente.gTempoLeituraMs);
    t.tamanhoMaximo = qMax<qint64>(0, cliente.gTamanhoMaximo);
    // Os ganchos processam a fila de eventos: fora da linha da interface não podem rodar.
    const QCoreApplication* app = QCoreApplication::instance();
    // The hooks run only when enabled, when an application object exists, and when the call is on
    // its thread.
    t.usarGanchos = cliente.gUsarProgresso && app && QThread::currentThread() == app->thread();
    t.ocioso.start();

    // Zeroed so it reads as empty when libcurl writes no detail; it must outlive curl_easy_perform
    // because libcurl writes into it during the call.
    char detalhe[CURL_ERROR_SIZE] = {0};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agente = cliente.gAgente.toUtf8();
    const QByteArray autoridades = QFile::encodeName(ClienteHttp::arquivoAutoridades());

    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    // Both the first request and any redirect are limited to http and https; other schemes fail
    // with CURLE_UNSUPPORTED_PROTOCOL and are reported as an invalid address.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, cliente.gSeguirRedirecionamentos ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which is required when requests run on
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, cliente.gTempoConexaoMs)));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty value leaves libcurl's built-in CA bundle in place; certificate and host checks
    // stay on either way.
    if (!autoridades.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, autoridades.constData());
    // Endereços da própria máquina nunca passam por um proxy do ambiente.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(c, CURLOPT_USERAGENT, agente.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progresso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Com Content-Length conhecido a libcurl recusa antes de baixar qualquer coisa.
    if (t.tamanhoMaximo > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.tamanhoMaximo));
    if (formulario)
        curl_easy_setopt(c, CURLOPT_MIMEPOST, formulario.get());
    else
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);

    const CURLcode codigo = curl_easy_perform(c);
    // Read even after a failure, so a transfer cut midway still reports whatever status had
    // arrived, or 0 if none.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    // Covers both timeouts: the read timeout from progresso and libcurl's own connect timeout.
    r.tempoEsgotado = t.tempoEsgotado || codigo == CURLE_OPERATION_TIMEDOUT;
    r.cancelado = t.cancelado;
    r.excedeuTamanho = t.excedeuTamanho || codigo == CURLE_FILESIZE_EXCEEDED;
    const char* tipo = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo)
        r.tipoConteudo = QString::fromLatin1(tipo);
    if (codigo != CURLE_OK) {
        r.erro = textoDoErro(codigo, t, detalhe, url, t.tempoLeituraMs);
        return r;
    }
    // Statuses of 400 and above are failures, but corpo and tipoConteudo are kept so callers can
    // inspect the server's error page.
    if (r.status >= 400) {
        r.erro = QStringLiteral("O servidor %1 respondeu com o erro HTTP %2.")
                     .arg(servidorDe(url))
                     .arg(r.status);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

QString RespostaHttp::texto() const {
    return ArquivoTexto::decodificar(corpo);
}

QString ClienteHttp::arquivoAutoridades() {
    // An unset variable gives an empty string, meaning the system list.
    return qEnvironmentVariable("VEXILO_CA_BUNDLE");
}

RespostaHttp ClienteHttp::get(const QString& url) const {
    return executar(*this, url, nullptr);
}

RespostaHttp ClienteHttp::postMultipart(const QString& url,
                                        const QList<CampoFormulario>& campos) const {
    return executar(*this, url, &campos);
}
