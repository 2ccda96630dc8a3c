/*
 * Runs FTP and FTPS operations (connect with FEAT, list, create a folder, upload, delete) over a
 * single libcurl easy handle that is kept between calls, so libcurl can reuse the open control
 * connection. Each public operation checks its path, fills a Pedido and passes it to executar().
 * executar() calls executarUmaVez() and may retry twice: once without TLS when an "if available"
 * server refuses AUTH TLS, and once in active mode when passive mode failed. executarUmaVez() sets
 * every option again, runs the transfer, and classifies the failure from the command lines that
 * the debug callback collected. The mode flags, the connected flag and the cancel flag live in the
 * object, and desconectar() clears all but the cancel flag.
 */
#include "net/ClienteFtp.h"

#include "net/ConfiancaTls.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Segundos inteiros para as opções da libcurl que só aceitam segundos (no mínimo 1).
long segundos(int ms) {
    // Rounds up and never returns less than 1: 60000 ms gives 60, 1500 gives 2, and 0 or a
    // negative value gives 1.
    return long(qMax(1, (ms + 999) / 1000));
}

// Um caminho FTP que não pode ir numa linha de comando (quebra de linha injeta comandos).
bool caminhoValido(const QString& caminho) {
    // Checked before a path goes into the URL or, raw, into an MKD or DELE command.
    return !caminho.contains(QLatin1Char('\r')) && !caminho.contains(QLatin1Char('\n')) &&
           !caminho.contains(QChar(0));
}

// O caminho no endereço da libcurl: cada pedaço em %XX (UTF-8), as barras como estão,
// salvo a primeira de um caminho absoluto, que vira %2F para a libcurl mandar o CWD com
// ela (sem isso o caminho seria relativo à pasta de entrada).
QByteArray caminhoNoEndereco(const QString& caminho) {
    // Example: "/pub/novo dir" becomes "%2Fpub/novo%20dir", "a/b" stays "a/b", and an empty path
    // gives an empty result.
    QByteArray r;
    QString resto = caminho;
    if (resto.startsWith(QLatin1Char('/'))) {
        r += "%2F";
        resto.remove(0, 1);
    }
    r += QUrl::toPercentEncoding(resto, QByteArrayLiteral("/"));
    return r;
}

// Lives on the stack of executarUmaVez() and is handed to the write, debug and progress callbacks,
// so it is valid only while curl_easy_perform runs.
struct Coleta {
    QByteArray* dados = nullptr;
    QStringList enviados; // comandos, sem o argumento do PASS
    QStringList recebidos;
    std::atomic_bool* cancelar = nullptr;
};

size_t receber(char* dados, size_t tamanho, size_t quantos, void* usuario) {
    auto* c = static_cast<Coleta*>(usuario);
    c->dados->append(dados, qsizetype(tamanho * quantos));
    // Returning the full size tells libcurl the chunk was taken. Any smaller value would make
    // libcurl abort the transfer.
    return tamanho * quantos;
}

size_t lerArquivo(char* destino, size_t tamanho, size_t quantos, void* usuario) {
    auto* f = static_cast<QFile*>(usuario);
    const qint64 n = f->read(destino, qint64(tamanho * quantos));
    // Returns 0 at end of file, which ends the upload. A read error returns CURL_READFUNC_ABORT,
    // which aborts it.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

int depurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario) {
    auto* c = static_cast<Coleta*>(usuario);
    // Only command and reply lines are kept. Data and TLS handshake traffic are ignored.
    if (tipo != CURLINFO_HEADER_OUT && tipo != CURLINFO_HEADER_IN)
        return 0;
    const QString linha = QString::fromUtf8(dados, qsizetype(tamanho)).trimmed();
    if (tipo == CURLINFO_HEADER_OUT) {
        // A senha nunca fica guardada, nem para diagnóstico.
        if (linha.startsWith(QLatin1String("PASS"), Qt::CaseInsensitive))
            c->enviados << QStringLiteral("PASS");
        else
            c->enviados << linha;
    } else {
        c->recebidos << linha;
    }
    return 0;
}

int progresso(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* c = static_cast<Coleta*>(usuario);
    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. Because the flag is
    // atomic, cancelar() from another thread takes effect at the next progress call.
    return c->cancelar && c->cancelar->load() ? 1 : 0;
}

bool comecaCom(const QStringList& lista, const char* comando, qsizetype* onde = nullptr) {
    // Scans from the end, so onde receives the position of the last match. executarUmaVez() relies
    // on this to compare where EPSV/PASV and the data command were sent.
    for (qsizetype i = lista.size() - 1; i >= 0; --i) {
        if (lista.at(i).startsWith(QLatin1String(comando), Qt::CaseInsensitive)) {
            if (onde)
                *onde = i;
            return true;
        }
    }
    return false;
}

} // namespace

// O que uma operação pede à libcurl.
struct ClienteFtp::Pedido {
    QByteArray caminho;       // parte do endereço depois do servidor (já em %XX)
    QList<QByteArray> quotes; // comandos antes da transferência
    bool semCorpo = false;    // nada a transferir (só login, quotes e CWD)
    QByteArray comandoLista;  // "MLSD" ou vazio (LIST)
    QString arquivoEnvio;     // envio: o arquivo local
    bool feat = false;        // guardar o que o FEAT respondeu
    QStringList respostas;    // o que o servidor respondeu (para o FEAT)
};

ClienteFtp::ClienteFtp(QObject* parent) : QObject(parent) {
    // Global libcurl setup must happen before curl_easy_init, which executarUmaVez() calls later.
    iniciarCurl();
}

ClienteFtp::~ClienteFtp() {
    desconectar();
}

void ClienteFtp::configurar(const OpcoesFtp& opcoes) {
    gOpcoes = opcoes;
}

void ClienteFtp::desconectar() {
    // Detaches the trust settings before cleanup. The shared reference kept since the last TLS
    // operation is released only after the handle is gone.
    if (gCurl) {
        CURL* c = static_cast<CURL*>(gCurl);
        ConfiancaTls::desligar(c);
        curl_easy_cleanup(c); // manda o QUIT da conexão guardada
        gCurl = nullptr;
    }
    // Clearing the mode flags means the next conectar() tries passive mode and TLS again.
    gConfianca.reset();
    gConectado = false;
    gTemMlsd = false;
    gSemCriptografia = false;
    gModoAtivo = false;
}

QByteArray ClienteFtp::enderecoBase() const {
    QString servidor = gOpcoes.servidor.trimmed();
    // Endereço IPv6 entre colchetes.
    if (servidor.contains(QLatin1Char(':')) && !servidor.startsWith(QLatin1Char('[')))
        servidor = QLatin1Char('[') + servidor + QLatin1Char(']');
    const char* esquema = gOpcoes.tls == TlsFtp::Implicito ? "ftps://" : "ftp://";
    // Nome com acentos vai na forma ASCII (punycode); o que não converte vai como veio e a
    // libcurl diz o que houve.
    QByteArray nome = QUrl::toAce(servidor);
    if (nome.isEmpty())
        nome = servidor.toUtf8();
    return QByteArray(esquema) + nome + ':' + QByteArray::number(gOpcoes.porta);
}

ResultadoFtp ClienteFtp::executarUmaVez(Pedido& p, bool ativo, bool semTls) {
    ResultadoFtp r;
    // Created lazily and kept, because the handle holds libcurl's connection cache.
    if (!gCurl)
        gCurl = curl_easy_init();
    CURL* c = static_cast<CURL*>(gCurl);
    if (!c) {
        r.erro = QStringLiteral("Não foi possível iniciar a comunicação FTP.");
        return r;
    }
    // A pending cancel returns before any network traffic.
    if (gCancelar) {
        r.cancelado = true;
        r.erro = QStringLiteral("Operação cancelada.");
        return r;
    }
    // Cada operação recomeça das opções: a alça guarda a conexão, não o pedido anterior.
    curl_easy_reset(c);

    Coleta coleta;
    coleta.dados = &r.dados;
    coleta.cancelar = &gCancelar;
    char detalhe[CURL_ERROR_SIZE] = {0};

    // With an empty caminho, as in conectar(), criarPasta() and excluir(), the URL is the base
    // followed by "/", which is the login folder.
    const QByteArray url = enderecoBase() + '/' + p.caminho;
    const QByteArray usuario = gOpcoes.usuario.toUtf8();
    const QByteArray senha = gOpcoes.senha.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    // Keeps libcurl from using signals for timeouts, as is needed when it runs outside the main
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Ignores any proxy set in the environment for every host.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, gOpcoes.tempoConexaoMs)));
    // Servidor que não responde a um comando, e dados que param de andar.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, segundos(gOpcoes.tempoLeituraMs));
    // A transfer slower than 1 byte per second for tempoLeituraMs, rounded up to seconds, fails
    // with CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, segundos(gOpcoes.tempoLeituraMs));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L); // binário
    // Sends one CWD to the whole folder and then the command on the file name. With the leading
    // %2F, that folder is absolute.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // A missing folder makes the CWD fail and is not created, which later sets pastaInexistente.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    // Connects the data channel to the control connection's address, not to the address in the
    // PASV reply.
    curl_easy_setopt(c, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    if (ativo)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // Required for depurar to be called at all, and the failure classification depends on what it
    // collects.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &depurar);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &coleta);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &coleta);
    // Required for progresso to be called, so cancellation depends on it.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progresso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &coleta);

    std::shared_ptr<ConfiancaTls> confianca;
    if (gOpcoes.tls != TlsFtp::Nenhuma && !semTls) {
        // With ALL, a server that refuses AUTH fails with CURLE_USE_SSL_FAILED before USER and
        // PASS are sent, which executar() can turn into a retry without TLS.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 requires the certificate to match the server name.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_DEFAULT));
        confianca = ConfiancaTls::atual();
        confianca->aplicar(c);
        gConfianca = confianca;
    } else {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }

    curl_slist* quotes = nullptr;
    for (const QByteArray& q : p.quotes)
        quotes = curl_slist_append(quotes, q.constData());
    if (quotes)
        curl_easy_setopt(c, CURLOPT_QUOTE, quotes);

    QFile arquivo;
    if (!p.arquivoEnvio.isEmpty()) {
        arquivo.setFileName(p.arquivoEnvio);
        // The quote list is freed here because this path returns before perform.
        if (!arquivo.open(QIODevice::ReadOnly)) {
            curl_slist_free_all(quotes);
            r.erro = QStringLiteral("Não foi possível ler o arquivo %1.")
                         .arg(QFileInfo(p.arquivoEnvio).fileName());
            return r;
        }
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &lerArquivo);
        curl_easy_setopt(c, CURLOPT_READDATA, &arquivo);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(arquivo.size()));
    } else if (p.semCorpo) {
        // For FTP this skips the data transfer, leaving only login, quotes and CWD.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (!p.comandoLista.isEmpty()) {
        // Replaces the default LIST that libcurl sends for a URL ending in "/".
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, p.comandoLista.constData());
    }

    const CURLcode codigo = curl_easy_perform(c);
    // The list is freed only after perform, because libcurl uses it during the transfer.
    curl_slist_free_all(quotes);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.resposta);
    // Every received line is handed back, including the banner and login replies, and conectar()
    // reads the FEAT lines from it.
    p.respostas = coleta.recebidos;
    r.codigoCurl = int(codigo);
    if (codigo == CURLE_OK) {
        r.ok = true;
        return r;
    }

    const QString servidor = gOpcoes.servidor;
    r.tempoEsgotado = codigo == CURLE_OPERATION_TIMEDOUT;
    // Requires the flag to be still set, so an abort after limparCancelamento() is not reported as
    // cancelled.
    r.cancelado = codigo == CURLE_ABORTED_BY_CALLBACK && gCancelar;
    r.loginRecusado = codigo == CURLE_LOGIN_DENIED;
    r.tlsRecusado = codigo == CURLE_USE_SSL_FAILED;
    // The same code without a CWD in the sent lines, for example on STOR, is not taken as a
    // missing folder.
    r.pastaInexistente = codigo == CURLE_REMOTE_ACCESS_DENIED && comecaCom(coleta.enviados, "CWD");
    // Passivo que não deu: o EPSV/PASV foi mandado e o comando de dados nunca saiu.
    qsizetype posPassivo = -1;
    // Example: the sent lines are USER, PASS, PWD, EPSV, and LIST never appears, with
    // CURLE_COULDNT_CONNECT. That counts as a passive failure. If LIST comes after EPSV, the data
    // command went out, so the failure lies elsewhere and no retry follows.
    const bool pediuPassivo = comecaCom(coleta.enviados, "EPSV", &posPassivo) ||
                              comecaCom(coleta.enviados, "PASV", &posPassivo);
    qsizetype posDados = -1;
    const bool mandouDados = comecaCom(coleta.enviados, "LIST", &posDados) ||
                             comecaCom(coleta.enviados, "MLSD", &posDados) ||
                             comecaCom(coleta.enviados, "STOR", &posDados);
    const bool passivoFalhou =
        !ativo && pediuPassivo && (!mandouDados || posDados < posPassivo) &&
        (codigo == CURLE_FTP_WEIRD_PASV_REPLY || codigo == CURLE_FTP_WEIRD_227_FORMAT ||
         codigo == CURLE_FTP_CANT_GET_HOST || codigo == CURLE_COULDNT_CONNECT);
    if (passivoFalhou)
        r.codigoCurl = -1; // sinal para executar(): tente o ativo

    // The last server reply, such as a "550 ..." line, is shown as the message for refusals that
    // the server itself explains.
    const QString ultima = coleta.recebidos.isEmpty() ? QString() : coleta.recebidos.last();
    switch (codigo) {
    case CURLE_LOGIN_DENIED:
        r.erro = QStringLiteral("Usuário ou senha recusados pelo servidor (%1).").arg(ultima);
        break;
    case CURLE_USE_SSL_FAILED:
        r.erro =
            QStringLiteral("O servidor %1 não aceita conexão segura (AUTH TLS).").arg(servidor);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        r.erro = QStringLiteral("O servidor %1 não respondeu em %2 segundos (tempo esgotado).")
                     .arg(servidor)
                     .arg(segundos(gOpcoes.tempoLeituraMs));
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        r.erro = QStringLiteral("O servidor %1 não foi encontrado.").arg(servidor);
        break;
    case CURLE_COULDNT_CONNECT:
        r.erro = QStringLiteral("Não foi possível conectar ao servidor %1 na porta %2.")
                     .arg(servidor)
                     .arg(gOpcoes.porta);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        r.erro = QStringLiteral("Não foi possível confirmar a identidade do servidor %1: o "
                                "certificado de segurança não é válido ou não corresponde ao "
                                "endereço.")
                     .arg(servidor);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        r.erro = QStringLiteral("Não foi possível estabelecer uma conexão segura (TLS) com o "
                                "servidor %1.")
                     .arg(servidor);
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        r.erro = QStringLiteral("Operação cancelada.");
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        r.erro = ultima.isEmpty() ? QString::fromUtf8(curl_easy_strerror(codigo)) : ultima;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        r.erro = QStringLiteral("A conexão com o servidor %1 foi interrompida.").arg(servidor);
        break;
    default:
        // Falls back to libcurl's detailed error buffer, and if that is empty, to the generic text
        // for the code.
        r.erro = QString::fromUtf8(*detalhe ? detalhe : curl_easy_strerror(codigo));
        break;
    }
    return r;
}

ResultadoFtp ClienteFtp::executar(Pedido& p) {
    ResultadoFtp r = executarUmaVez(p, gModoAtivo, gSemCriptografia);
    // After this, gSemCriptografia stays true until desconectar(), so later operations on this
    // connection skip TLS without asking again.
    if (r.tlsRecusado && gOpcoes.tls == TlsFtp::ExplicitoSeDisponivel) {
        gSemCriptografia = true;
        emit registro(QStringLiteral("O servidor não aceitou a conexão segura (TLS). Como a "
                                     "opção é \"se disponível\", a conexão segue SEM "
                                     "criptografia: a senha e os arquivos passam às claras."));
        r = executarUmaVez(p, gModoAtivo, true);
    }
    // The code -1 comes only from a non-active attempt, possibly the TLS-less retry above. Once
    // the active retry succeeds, active mode is kept for the rest of the connection.
    if (r.codigoCurl == -1) {
        emit registro(
            QStringLiteral("O modo passivo falhou (%1); tentando o modo ativo.").arg(r.erro));
        r = executarUmaVez(p, true, gSemCriptografia);
        if (r.ok) {
            gModoAtivo = true;
            emit registro(QStringLiteral("Modo ativo funcionou; as próximas transferências "
                                         "usam o modo ativo."));
        } else if (r.codigoCurl == -1) {
            r.codigoCurl = int(CURLE_FTP_WEIRD_PASV_REPLY);
        }
    }
    // A refused folder, quote, upload or access leaves the connection usable, so gConectado is
    // kept. Any other failure marks it as down, while the handle itself stays until desconectar().
    if (!r.ok && !r.pastaInexistente && r.codigoCurl != int(CURLE_QUOTE_ERROR) &&
        r.codigoCurl != int(CURLE_UPLOAD_FAILED) && r.codigoCurl != int(CURLE_REMOTE_ACCESS_DENIED))
        gConectado = false;
    return r;
}

ResultadoFtp ClienteFtp::conectar() {
    // Always starts from a fresh handle in passive mode with TLS attempted, so the flags of an
    // earlier connection are not reused.
    desconectar();
    if (gOpcoes.servidor.trimmed().isEmpty()) {
        ResultadoFtp r;
        r.erro = QStringLiteral("Servidor não informado.");
        return r;
    }
    if (gOpcoes.porta <= 0 || gOpcoes.porta > 65535) {
        ResultadoFtp r;
        r.erro = QStringLiteral("Porta inválida: %1.").arg(gOpcoes.porta);
        return r;
    }
    Pedido p;
    p.semCorpo = true;
    // "*": um servidor sem FEAT não impede a conexão.
    p.quotes = {QByteArrayLiteral("*FEAT")};
    // The Pedido is empty apart from "*FEAT", so this only logs in and runs FEAT on the login
    // folder.
    ResultadoFtp r = executar(p);
    if (!r.ok)
        return r;
    gConectado = true;
    for (const QString& linha : std::as_const(p.respostas)) {
        // FEAT lists each feature on its own indented line, for example " MLST type*;size*;",
        // which becomes "MLST TYPE*;SIZE*;" once trimmed and upper-cased.
        const QString l = linha.trimmed().toUpper();
        if (l.startsWith(QLatin1String("MLST")) || l.startsWith(QLatin1String("MLSD")))
            gTemMlsd = true;
    }
    return r;
}

ResultadoFtp ClienteFtp::listar(const QString& pasta, bool mlsd) {
    ResultadoFtp r;
    if (!caminhoValido(pasta)) {
        r.erro = QStringLiteral("Nome de pasta inválido.");
        return r;
    }
    Pedido p;
    QString caminho = pasta;
    // The trailing "/" makes libcurl list the URL as a folder instead of fetching a file. Example:
    // "/pub" becomes "%2Fpub/", and an empty folder lists the login folder.
    if (!caminho.isEmpty() && !caminho.endsWith(QLatin1Char('/')))
        caminho += QLatin1Char('/');
    p.caminho = caminhoNoEndereco(caminho);
    if (mlsd)
        p.comandoLista = QByteArrayLiteral("MLSD");
    return executar(p);
}

ResultadoFtp ClienteFtp::criarPasta(const QString& pasta) {
    ResultadoFtp r;
    if (!caminhoValido(pasta) || pasta.trimmed().isEmpty()) {
        r.erro = QStringLiteral("Nome de pasta inválido.");
        return r;
    }
    Pedido p;
    p.semCorpo = true;
    // The name goes raw, not %-encoded, in the MKD command, relative to the login folder.
    p.quotes = {QByteArrayLiteral("MKD ") + pasta.toUtf8()};
    return executar(p);
}

ResultadoFtp ClienteFtp::enviar(const QString& arquivoLocal, const QString& caminhoRemoto) {
    ResultadoFtp r;
    // A trailing "/" would turn the URL into a folder, leaving no file name for STOR.
    if (!caminhoValido(caminhoRemoto) || caminhoRemoto.endsWith(QLatin1Char('/'))) {
        r.erro = QStringLiteral("Nome de arquivo inválido.");
        return r;
    }
    Pedido p;
    p.caminho = caminhoNoEndereco(caminhoRemoto);
    p.arquivoEnvio = arquivoLocal;
    return executar(p);
}

ResultadoFtp ClienteFtp::excluir(const QString& caminhoRemoto) {
    ResultadoFtp r;
    if (!caminhoValido(caminhoRemoto) || caminhoRemoto.trimmed().isEmpty()) {
        r.erro = QStringLiteral("Nome de arquivo inválido.");
        return r;
    }
    Pedido p;
    p.semCorpo = true;
    // As with MKD, the path is sent raw and is relative to the login folder unless it is absolute.
    p.quotes = {QByteArrayLiteral("DELE ") + caminhoRemoto.toUtf8()};
    return executar(p);
}
