#include "sending/TSSLEmail.h"

#include "core/ArquivoTexto.h"
#include "net/ConfiancaTls.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QUrl>
#include <QUtf8StringView>
#include <atomic>
#include <cctype>
#include <cstring>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

enum ModoTls { Starttls = 1, Implicito = 2 };

// A memória de modo TLS vale para o programa todo e é lida e escrita pelas linhas de
// envio ao mesmo tempo: tem o seu próprio cadeado, sem depender do controlador.
QMutex gCadeadoModos;
QHash<QString, int> gModosTls;

std::atomic<int> gTempoConexaoMs{30000};
std::atomic<int> gTempoRespostaS{600};
std::atomic<int> gTempoDadosParadosS{180};
std::atomic<int> gPortaStarttls{587};

// Os mecanismos SASL que o Vexilo aceita. A libcurl não tem CRAM-SHA1, SKEY nem OTP, e
// a lista só diz quais valem: entre os que o servidor anuncia ela escolhe na ordem dela,
// CRAM-MD5, depois PLAIN, depois LOGIN (PLAIN e LOGIN levam as mesmas credenciais,
// sempre dentro do TLS).
constexpr char gMecanismosSasl[] = "AUTH=CRAM-MD5;AUTH=LOGIN;AUTH=PLAIN";

// Destinatários recusados no RCPT não param a entrega aos outros. Até a 8.2 a opção se
// chamava assim, com três L.
#if LIBCURL_VERSION_NUM >= 0x080200
constexpr CURLoption kSeguirComRecusas = CURLOPT_MAIL_RCPT_ALLOWFAILS;
#else
constexpr CURLoption kSeguirComRecusas = CURLOPT_MAIL_RCPT_ALLLOWFAILS;
#endif

QString chaveConta(const QString& conta) {
    return conta.trimmed().toLower();
}

void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool ehVerbo(const QByteArray& comando, const char* verbo) {
    return comando == verbo;
}

// O endereço de "RCPT TO:<a@b> ...", com o domínio de volta do ACE em que a libcurl o
// converte.
QString enderecoDoRcpt(const QByteArray& linha) {
    const qsizetype abre = linha.indexOf('<');
    const qsizetype fecha = abre >= 0 ? linha.indexOf('>', abre + 1) : -1;
    if (abre < 0 || fecha < 0)
        return {};
    const QString endereco = QString::fromUtf8(linha.mid(abre + 1, fecha - abre - 1));
    const qsizetype arroba = endereco.lastIndexOf(QLatin1Char('@'));
    if (arroba < 0)
        return endereco;
    return endereco.left(arroba + 1) + QUrl::fromAce(endereco.mid(arroba + 1).toLatin1());
}

// Acompanha a conversa pelo que a libcurl mostra ao gancho de depuração: em que fase ela
// está, a resposta do servidor a cada comando e o destino de cada RCPT. Do que o Vexilo
// envia só o verbo do comando é olhado, e o endereço do RCPT; nunca o resto da linha: é
// por ali que passam o usuário e a senha da autenticação.
struct Conversa {
    bool tlsAtivo = false;
    bool conectou = false; // EHLO respondido já dentro do TLS
    bool emSasl = false;
    bool authEnviado = false;
    bool saudacaoRecebida = false;
    bool respostaRecebida = false;
    bool encerrando = false;   // QUIT enviado
    bool dadosAceitos = false; // 2xx ao fim dos dados
    FaseSmtp fase = FaseSmtp::Conexao;
    QByteArray comando;
    QByteArray pendente;
    QStringList linhas;
    // A resposta final ao comando em curso; vazia até ela chegar (queda, silêncio).
    RespostaSmtp resposta;
    int ultimoCodigo = 0; // a última resposta final, de qualquer comando
    QStringList mecanismos;
    QString rcpt; // o destinatário do RCPT que espera resposta
    QStringList aceitos;
    QList<RecusaDestinatario> recusados;
    // Chamado no 2xx do fim dos dados, antes da despedida (ver TSSLEmail::aoAceitar).
    const std::function<void(const QStringList&)>* aoAceitar = nullptr;

    void comandoEnviado(const QByteArray& linha) {
        // Durante a troca SASL as linhas enviadas são credenciais, não comandos.
        if (emSasl)
            return;
        qsizetype fim = 0;
        while (fim < linha.size() && linha.at(fim) != ' ' && linha.at(fim) != '\r' &&
               linha.at(fim) != '\n')
            ++fim;
        const QByteArray verbo = linha.left(fim).toUpper();
        // A despedida não apaga a resposta que veio antes dela (a que decidiu).
        if (ehVerbo(verbo, "QUIT")) {
            encerrando = true;
            return;
        }
        comando = verbo;
        resposta = {};
        if (ehVerbo(comando, "EHLO") || ehVerbo(comando, "HELO")) {
            fase = FaseSmtp::Ehlo;
            mecanismos.clear();
        } else if (ehVerbo(comando, "STARTTLS")) {
            fase = FaseSmtp::Ehlo;
        } else if (ehVerbo(comando, "AUTH")) {
            fase = FaseSmtp::Autenticacao;
            emSasl = true;
            authEnviado = true;
        } else if (ehVerbo(comando, "MAIL")) {
            fase = FaseSmtp::Remetente;
        } else if (ehVerbo(comando, "RCPT")) {
            fase = FaseSmtp::Destinatario;
            rcpt = enderecoDoRcpt(linha);
        } else if (ehVerbo(comando, "DATA")) {
            fase = FaseSmtp::Dados;
        }
    }

    void linhasRecebidas(const QByteArray& bytes) {
        pendente += bytes;
        qsizetype fim;
        while ((fim = pendente.indexOf('\n')) >= 0) {
            QByteArray linha = pendente.left(fim);
            pendente.remove(0, fim + 1);
            if (linha.endsWith('\r'))
                linha.chop(1);
            linhaRecebida(linha);
        }
    }

    void linhaRecebida(const QByteArray& linha) {
        // A despedida que a libcurl manda depois de uma falha não apaga a resposta que
        // explica a falha.
        if (encerrando)
            return;
        if (linha.size() < 3 || !std::isdigit(uchar(linha.at(0))) ||
            !std::isdigit(uchar(linha.at(1))) || !std::isdigit(uchar(linha.at(2))))
            return;
        const int codigo = linha.left(3).toInt();
        const bool continua = linha.size() > 3 && linha.at(3) == '-';
        const QString texto = ArquivoTexto::decodificar(linha).trimmed();
        linhas.append(texto);
        if (codigo / 100 == 2 && (ehVerbo(comando, "EHLO") || ehVerbo(comando, "HELO"))) {
            const QString resto = texto.mid(4).trimmed();
            if (resto.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive) && resto.size() > 4 &&
                (resto.at(4) == QLatin1Char(' ') || resto.at(4) == QLatin1Char('=')))
                mecanismos = resto.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        if (continua)
            return;

        RespostaSmtp r;
        r.codigo = codigo;
        r.texto = linhas.join(QLatin1Char(' '));
        r.codigoEstendido = RespostaSmtp::extrairCodigoEstendido(r.texto);
        linhas.clear();
        respostaRecebida = true;
        ultimoCodigo = codigo;
        if (emSasl && codigo != 334)
            emSasl = false;

        if (!saudacaoRecebida && comando.isEmpty()) {
            saudacaoRecebida = true;
            resposta = r;
            if (codigo != 220)
                fase = FaseSmtp::Saudacao;
            return;
        }
        // O desafio SASL não é a resposta que decide a autenticação.
        if (codigo == 334)
            return;
        resposta = r;
        if (ehVerbo(comando, "STARTTLS") && codigo == 220)
            tlsAtivo = true;
        if ((ehVerbo(comando, "EHLO") || ehVerbo(comando, "HELO")) && codigo / 100 == 2 && tlsAtivo)
            conectou = true;
        if (ehVerbo(comando, "RCPT") && !rcpt.isEmpty()) {
            if (codigo / 100 == 2)
                aceitos.append(rcpt);
            else
                recusados.append({rcpt, r});
            rcpt.clear();
        }
        if (ehVerbo(comando, "DATA")) {
            if (fase == FaseSmtp::FimDados) {
                dadosAceitos = codigo / 100 == 2;
                if (dadosAceitos && aoAceitar && *aoAceitar)
                    (*aoAceitar)(aceitos);
            } else if (codigo == 354) {
                // A próxima resposta é a do fim dos dados; até ela, nenhuma.
                fase = FaseSmtp::FimDados;
                resposta = {};
            }
        }
    }
};

int depurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario) {
    auto* conversa = static_cast<Conversa*>(usuario);
    if (tipo == CURLINFO_HEADER_OUT)
        conversa->comandoEnviado(QByteArray(dados, qsizetype(tamanho)));
    else if (tipo == CURLINFO_HEADER_IN)
        conversa->linhasRecebidas(QByteArray(dados, qsizetype(tamanho)));
    return 0;
}

struct Leitura {
    const QByteArray* dados = nullptr;
    qsizetype posicao = 0;
};

size_t ler(char* destino, size_t tamanho, size_t quantos, void* usuario) {
    auto* l = static_cast<Leitura*>(usuario);
    const qsizetype n = qMin(qsizetype(tamanho * quantos), l->dados->size() - l->posicao);
    if (n <= 0)
        return 0;
    memcpy(destino, l->dados->constData() + l->posicao, size_t(n));
    l->posicao += n;
    return size_t(n);
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Parametros {
    QString servidor;
    int porta = 0;
    QString usuario;
    QString senha;
    QByteArray remetente;
    QList<QByteArray> destinatarios;
    const std::function<void(const QStringList&)>* aoAceitar = nullptr;
};

struct Tentativa {
    int modo = Implicito;
    CURLcode codigo = CURLE_OK;
    bool tcpConectado = false;
    QString detalhe; // texto da libcurl (em inglês, técnico)
    Conversa conversa;
};

// O nome que vai no EHLO: o da máquina quando ele serve como nome de domínio.
QString nomeEhlo() {
    const QString nome = QSysInfo::machineHostName();
    static const QRegularExpression valido(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return valido.match(nome).hasMatch() ? nome : QStringLiteral("localhost");
}

Tentativa tentar(const Parametros& p, int modo, const QByteArray& corpo) {
    Tentativa t;
    t.modo = modo;
    t.conversa.tlsAtivo = modo == Implicito;
    t.conversa.aoAceitar = p.aoAceitar;

    // Declarada antes da alça: a alça é liberada primeiro e só então a confiança (com o
    // cache de sessões que a alça usa) pode ir embora.
    const std::shared_ptr<ConfiancaTls> confianca = ConfiancaTls::atual();
    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl) {
        t.codigo = CURLE_FAILED_INIT;
        return t;
    }
    CURL* c = curl.get();

    QUrl url;
    url.setScheme(modo == Implicito ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(p.servidor);
    url.setPort(p.porta);
    // O caminho do endereço é o nome que a libcurl manda no EHLO.
    url.setPath(QLatin1Char('/') + nomeEhlo());
    if (!url.isValid() || url.host().isEmpty()) {
        t.codigo = CURLE_URL_MALFORMAT;
        return t;
    }
    const QByteArray endereco = url.toEncoded();

    std::unique_ptr<curl_slist, LiberaLista> destinos;
    for (const QByteArray& d : p.destinatarios) {
        curl_slist* nova = curl_slist_append(destinos.get(), ('<' + d + '>').constData());
        if (!nova) {
            t.codigo = CURLE_OUT_OF_MEMORY;
            return t;
        }
        if (!destinos)
            destinos.reset(nova);
    }

    const QByteArray remetente = '<' + p.remetente + '>';
    const QByteArray usuario = p.usuario.toUtf8();
    const QByteArray senha = p.senha.toUtf8();
    Leitura leitura{&corpo, 0};
    char detalhe[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // SMTP vai direto ao servidor, como sempre foi; nada de proxy do ambiente.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, gTempoConexaoMs.load())));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, gTempoRespostaS.load())));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(1, gTempoDadosParadosS.load())));

    // O certificado e o nome do servidor são sempre conferidos, contra a lista de
    // autoridades lida uma vez para o programa inteiro; os testes só trocam a lista.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    confianca->aplicar(c);
    if (modo == Starttls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));

    if (!p.usuario.isEmpty() || !p.senha.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, gMecanismosSasl);
    }

    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.get());
    curl_easy_setopt(c, kSeguirComRecusas, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ler);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(corpo.size()));

    // O modo detalhado existe só para alimentar o gancho, que guarda as respostas do
    // servidor e o verbo de cada comando. Com gancho próprio a libcurl não escreve nada
    // na saída de erro.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &depurar);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t.conversa);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);

    t.codigo = curl_easy_perform(c);
    // Quando o TLS falha, a libcurl não marca o tempo de conexão, mas conta a conexão
    // TCP que abriu; recusada ou sem resposta ao SYN, a conta fica em zero.
    curl_off_t tempoConexao = 0;
    long conexoes = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &tempoConexao);
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &conexoes);
    t.tcpConectado = tempoConexao > 0 || conexoes > 0;
    t.detalhe = QString::fromUtf8(detalhe).trimmed();
    if (t.codigo == CURLE_SSL_CACERT_BADFILE && !confianca->erro().isEmpty())
        t.detalhe = confianca->erro();
    if (t.detalhe.isEmpty() && t.codigo != CURLE_OK)
        t.detalhe = QString::fromUtf8(curl_easy_strerror(t.codigo));
    if (!t.conversa.respostaRecebida) {
        long codigo = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
        t.conversa.ultimoCodigo = int(codigo);
    }
    return t;
}

bool erroDeCertificado(CURLcode codigo) {
    return codigo == CURLE_PEER_FAILED_VERIFICATION || codigo == CURLE_SSL_CACERT_BADFILE ||
           codigo == CURLE_SSL_ISSUER_ERROR || codigo == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

// Falhas de antes de o servidor falar SMTP: nome, TCP, aperto de mão TLS, certificado.
bool erroDeConexao(CURLcode codigo) {
    switch (codigo) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return erroDeCertificado(codigo);
    }
}

// Vale tentar o outro modo de TLS? Só quando o TCP chegou a conectar mas a conversa não
// chegou ao EHLO dentro do TLS. Não quando o servidor já respondeu com uma recusa (ele
// falou SMTP, o modo estava certo) nem quando o certificado foi recusado (o TLS
// funcionou): o outro modo só somaria uma espera e esconderia o motivo verdadeiro.
bool valeOutroModo(const Tentativa& t) {
    return t.codigo != CURLE_OK && t.tcpConectado && !t.conversa.conectou &&
           t.codigo != CURLE_LOGIN_DENIED && !erroDeCertificado(t.codigo) &&
           t.conversa.ultimoCodigo < 400;
}

QString nomeModo(int modo) {
    return modo == Starttls ? QStringLiteral("STARTTLS") : QStringLiteral("TLS implícito");
}

QString comResposta(const QString& texto, const RespostaSmtp& r) {
    if (r.texto.isEmpty())
        return texto;
    return texto + QStringLiteral(" Resposta do servidor: ") + r.texto;
}

bool eAutenticacao(int codigo) {
    // 530 autenticação exigida, 534 mecanismo fraco demais, 535 credenciais, 538 pede
    // criptografia (RFC 4954): tudo problema de conta, nunca de destinatário.
    return codigo == 530 || codigo == 534 || codigo == 535 || codigo == 538;
}

// Onde a entrega parou, pelo que a libcurl disse e pelo que a conversa mostrou.
FaseSmtp faseDaFalha(const Tentativa& t) {
    // TLS e certificado são da conexão, também quando o aperto de mão vem depois do
    // STARTTLS; e um servidor que nada disse não passou da conexão.
    if (erroDeConexao(t.codigo) || !t.conversa.respostaRecebida)
        return FaseSmtp::Conexao;
    // Sem mecanismo em comum a libcurl desiste sem mandar AUTH.
    if (t.codigo == CURLE_LOGIN_DENIED)
        return FaseSmtp::Autenticacao;
    return t.conversa.fase;
}

// O texto das janelas e do log. Palavras que quem lê procura (ver TSSLEmail.h): "auth"
// para autenticação, "socket" para conexão e recusas temporárias, "could not deliver"
// seguido da resposta do servidor para recusas permanentes da mensagem.
QString textoDoErro(const Tentativa& t, const ResultadoSmtp& r, const Parametros& p) {
    const Conversa& c = t.conversa;
    const int classe = r.resposta.codigo / 100;
    const QString servidor = p.servidor;
    const QString modo = nomeModo(t.modo);

    if (t.codigo == CURLE_LOGIN_DENIED && !c.authEnviado)
        return QStringLiteral("Falha de autenticação (auth): o servidor %1 não oferece nenhum "
                              "método que o Vexilo use (CRAM-MD5, LOGIN ou PLAIN); ele oferece: "
                              "%2.")
            .arg(servidor, c.mecanismos.isEmpty() ? QStringLiteral("nenhum")
                                                  : c.mecanismos.join(QLatin1Char(' ')));
    if (classe == 4) {
        if (r.fase == FaseSmtp::Autenticacao)
            return comResposta(QStringLiteral("Falha temporária de autenticação (auth) no "
                                              "servidor %1; a mensagem fica para outra "
                                              "tentativa.")
                                   .arg(servidor),
                               r.resposta);
        return comResposta(QStringLiteral("Recusa temporária do servidor %1 (socket); a mensagem "
                                          "fica para outra tentativa.")
                               .arg(servidor),
                           r.resposta);
    }
    if (classe == 5) {
        if (eAutenticacao(r.resposta.codigo) || r.fase == FaseSmtp::Autenticacao)
            return comResposta(QStringLiteral("Falha de autenticação (auth) no servidor %1: "
                                              "confira o usuário e a senha da conta.")
                                   .arg(servidor),
                               r.resposta);
        switch (r.fase) {
        case FaseSmtp::Remetente:
        case FaseSmtp::Dados:
        case FaseSmtp::FimDados:
            return QStringLiteral("Mensagem recusada pelo servidor %1 (could not deliver): %2")
                .arg(servidor, r.resposta.texto);
        case FaseSmtp::Destinatario: {
            QString texto = QStringLiteral("Mensagem recusada pelo servidor %1 (could not "
                                           "deliver): %2")
                                .arg(servidor, r.resposta.texto);
            if (r.recusados.size() > 1)
                texto += QStringLiteral(" (%1 destinatários recusados)").arg(r.recusados.size());
            return texto;
        }
        default:
            return comResposta(
                QStringLiteral("O servidor %1 recusou a conexão (socket).").arg(servidor),
                r.resposta);
        }
    }
    if (t.codigo == CURLE_LOGIN_DENIED)
        return comResposta(
            QStringLiteral("Falha de autenticação (auth) no servidor %1.").arg(servidor),
            r.resposta);

    const QString detalhe =
        t.detalhe.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(t.detalhe);
    switch (t.codigo) {
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Erro de conexão (socket): endereço de servidor inválido: \"%1\".")
            .arg(servidor);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Erro de conexão (socket): o servidor %1 não foi encontrado. "
                              "Verifique a conexão com a internet e o nome do servidor.")
            .arg(servidor);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Erro de conexão (socket): não foi possível conectar ao servidor %1 "
                              "na porta %2%3.")
            .arg(servidor)
            .arg(p.porta)
            .arg(detalhe);
    case CURLE_OPERATION_TIMEDOUT:
        if (!c.conectou)
            return QStringLiteral("Erro de conexão (socket): o servidor %1 não completou a conexão "
                                  "(%2) em %3 segundos, tempo esgotado%4.")
                .arg(servidor, modo,
                     QLocale(QLocale::Portuguese, QLocale::Brazil)
                         .toString(gTempoConexaoMs.load() / 1000.0, 'g', 3),
                     detalhe);
        return QStringLiteral("Erro de conexão (socket): o servidor %1 parou de responder "
                              "(tempo esgotado)%2.")
            .arg(servidor, detalhe);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("Erro de conexão (socket): o certificado de segurança do servidor %1 "
                              "não é válido ou não corresponde ao nome do servidor%2.")
            .arg(servidor, detalhe);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Erro de conexão (socket): falha ao estabelecer a conexão segura "
                              "(%1) com o servidor %2%3.")
            .arg(modo, servidor, detalhe);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Erro de conexão (socket): o servidor %1 não oferece STARTTLS na "
                              "porta %2.")
            .arg(servidor)
            .arg(p.porta);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Erro de conexão (socket): a conexão com o servidor %1 caiu%2.")
            .arg(servidor, detalhe);
    default:
        break;
    }
    // Qualquer outra falha de transporte guarda a mensagem para outra tentativa.
    return comResposta(
        QStringLiteral("Erro de conexão (socket) com o servidor %1: %2.")
            .arg(servidor, t.detalhe.isEmpty() ? QStringLiteral("falha desconhecida") : t.detalhe),
        r.resposta);
}

// O servidor pode ecoar o que recebeu; a senha nunca chega ao usuário nem ao log.
QString semSenha(QString texto, const QString& usuario, const QString& senha) {
    if (senha.size() < 3)
        return texto;
    const QByteArray u = usuario.toUtf8();
    const QByteArray s = senha.toUtf8();
    const QList<QByteArray> formas = {s, s.toBase64(), ('\0' + u + '\0' + s).toBase64()};
    for (const QByteArray& f : formas)
        texto.replace(QString::fromUtf8(f), QStringLiteral("***"));
    return texto;
}

void limparSenha(ResultadoSmtp& r, const Parametros& p) {
    auto limpa = [&p](QString& t) { t = semSenha(t, p.usuario, p.senha); };
    limpa(r.erro);
    limpa(r.detalhe);
    limpa(r.resposta.texto);
    for (RecusaDestinatario& d : r.recusados)
        limpa(d.resposta.texto);
}

// O resultado tipado de uma tentativa (sem o texto de erro).
ResultadoSmtp resultadoDe(const Tentativa& t) {
    const Conversa& c = t.conversa;
    ResultadoSmtp r;
    r.aceitos = c.aceitos;
    r.recusados = c.recusados;
    r.aceita = t.codigo == CURLE_OK || c.dadosAceitos;
    if (r.aceita) {
        r.fase = FaseSmtp::Nenhuma;
        r.resposta = c.resposta;
        return r;
    }
    r.fase = faseDaFalha(t);
    r.detalhe = t.detalhe;
    // A resposta só conta quando é da fase em que parou: o "220" do STARTTLS não explica
    // um certificado recusado, nem o EHLO a falta de mecanismo em comum.
    if (r.fase == c.fase)
        r.resposta = c.resposta;
    if (r.fase == FaseSmtp::Destinatario) {
        // O RCPT que ficou sem resposta (queda, silêncio) não foi aceito, e pode passar na
        // próxima tentativa: entra como recusa sem código, que é temporária.
        if (!c.rcpt.isEmpty())
            r.recusados.append({c.rcpt, {}});
        // Todos recusados: decide a primeira recusa temporária (o arquivo fica para outra
        // tentativa); sem nenhuma, a última definitiva.
        const RecusaDestinatario* decisiva = nullptr;
        for (const RecusaDestinatario& d : std::as_const(r.recusados)) {
            if (d.resposta.temporaria()) {
                decisiva = &d;
                break;
            }
            decisiva = &d;
        }
        if (decisiva)
            r.resposta = decisiva->resposta;
    }
    return r;
}

// ---------------------------------------------------------------- cabeçalho no fio

// O arquivo da caixa de saída guarda From, Subject e To (ou Bcc) numa linha só, porque
// outras partes do programa os leem pela posição. No fio, linha de cabeçalho longa é
// recusada ("500 Line too long") ou cortada: aqui os campos são dobrados (RFC 5322
// 2.1.1), só os que têm alguma linha acima de 78 colunas, e o corpo segue intacto.
constexpr qsizetype kLinhaIdeal = 78;
constexpr qsizetype kLinhaMaxima = 998;
// Uma palavra codificada tem no máximo 75 caracteres (RFC 2047).
constexpr qsizetype kPalavraCodificada = 75;

bool ehEspaco(char ch) {
    return ch == ' ' || ch == '\t';
}

// Como um campo pode ser dobrado.
enum class TipoCampo {
    Texto,       // texto livre (Subject, Comments): em todo espaço
    Enderecos,   // listas de endereços: depois das vírgulas e antes do "<endereço>"
    Estruturado, // o resto: em todo espaço fora de aspas e comentários
};

TipoCampo tipoCampo(const QByteArray& nome) {
    static const QSet<QByteArray> enderecos = {
        "from",      "sender",     "reply-to",      "to",
        "cc",        "bcc",        "resent-from",   "resent-to",
        "resent-cc", "resent-bcc", "resent-sender", "disposition-notification-to"};
    if (nome == "subject" || nome == "comments")
        return TipoCampo::Texto;
    return enderecos.contains(nome) ? TipoCampo::Enderecos : TipoCampo::Estruturado;
}

bool ehPalavraCodificada(const QByteArray& palavra) {
    static const QRegularExpression forma(QStringLiteral("^=\\?[^?\\s]+\\?[BbQq]\\?[^?\\s]*\\?=$"));
    return palavra.startsWith("=?") && palavra.endsWith("?=") &&
           forma.match(QString::fromLatin1(palavra)).hasMatch();
}

// Um pedaço do valor do campo: o espaço antes dele (onde a dobra entra) e o texto.
struct Pedaco {
    QByteArray espaco;
    QByteArray texto;
    bool comecaItem = true; // dobrar aqui é o preferível (depois da vírgula, numa lista)
};

// Corta o valor (já desdobrado) nos espaços onde a dobra pode entrar. Texto livre: em
// todo espaço. Lista de endereços: só depois de uma vírgula de fora de aspas, comentário
// e <> (o que começa um novo item; sem espaço depois dela, a dobra põe um) e antes do
// "<endereço>". Dentro do nome de exibição não há dobra: leitores como a GMime guardam a
// quebra de linha no nome. Outros campos estruturados: fora de aspas e comentários, pelo
// mesmo motivo.
std::vector<Pedaco> cortar(const QByteArray& valor, TipoCampo tipo) {
    const bool enderecos = tipo == TipoCampo::Enderecos;
    const bool estruturado = tipo != TipoCampo::Texto;
    std::vector<Pedaco> pedacos;
    Pedaco atual;
    bool aspas = false;
    bool escape = false;
    int comentario = 0;
    int angulo = 0;
    bool proximoComecaItem = false;
    auto fechar = [&] {
        if (atual.texto.isEmpty() && atual.espaco.isEmpty())
            return;
        pedacos.push_back(atual);
        atual = {};
        atual.comecaItem = !enderecos || proximoComecaItem;
        proximoComecaItem = false;
    };
    const qsizetype n = valor.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = valor.at(i);
        const bool protegido = estruturado && (aspas || comentario > 0);
        if (ehEspaco(ch) && !protegido) {
            if (atual.texto.isEmpty()) {
                atual.espaco += ch;
                continue;
            }
            bool quebra = !enderecos;
            if (enderecos) {
                qsizetype j = i;
                while (j < n && ehEspaco(valor.at(j)))
                    ++j;
                quebra = j < n && valor.at(j) == '<' && angulo == 0;
            }
            if (quebra) {
                fechar();
                atual.espaco += ch;
            } else {
                atual.texto += ch;
            }
            continue;
        }
        atual.texto += ch;
        if (!estruturado)
            continue;
        if (escape) {
            escape = false;
        } else if ((aspas || comentario > 0) && ch == '\\') {
            escape = true;
        } else if (ch == '"' && comentario == 0) {
            aspas = !aspas;
        } else if (!aspas && ch == '(') {
            ++comentario;
        } else if (!aspas && ch == ')' && comentario > 0) {
            --comentario;
        } else if (!aspas && comentario == 0 && ch == '<') {
            ++angulo;
        } else if (!aspas && comentario == 0 && ch == '>' && angulo > 0) {
            --angulo;
        } else if (enderecos && !aspas && comentario == 0 && angulo == 0 && ch == ',') {
            proximoComecaItem = true;
            fechar();
        }
    }
    fechar();
    return pedacos;
}

// Uma sequência de octetos em palavras codificadas "Q" de até 75 caracteres, sem partir
// um caractere entre duas palavras. UTF-8 quando os octetos são UTF-8 válido; senão cada
// octeto é um caractere ISO-8859-1 (o texto lido de volta é o mesmo). "Q" e não "B": há
// leitores (a GMime entre eles) que juntam palavras vizinhas do mesmo charset em "B"
// antes de decodificar, e um "=" de preenchimento no meio faz perder o resto do texto.
QList<QByteArray> palavrasCodificadas(const QByteArray& bytes) {
    static const char hexa[] = "0123456789ABCDEF";
    const bool utf8 = QUtf8StringView(bytes).isValidUtf8();
    const QByteArray inicio = utf8 ? QByteArray("=?UTF-8?Q?") : QByteArray("=?ISO-8859-1?Q?");
    const qsizetype cabe = kPalavraCodificada - inicio.size() - 2;
    auto literal = [](uchar c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
    };
    QList<QByteArray> palavras;
    QByteArray atual;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // Um caractere inteiro: em UTF-8, o primeiro octeto e os de continuação.
        qsizetype fim = pos + 1;
        if (utf8)
            while (fim < bytes.size() && (uchar(bytes.at(fim)) & 0xC0) == 0x80)
                ++fim;
        QByteArray caractere;
        for (qsizetype k = pos; k < fim; ++k) {
            const uchar c = uchar(bytes.at(k));
            if (c == ' ')
                caractere += '_';
            else if (literal(c))
                caractere += char(c);
            else
                caractere += QByteArray("=") + hexa[c >> 4] + hexa[c & 15];
        }
        if (!atual.isEmpty() && atual.size() + caractere.size() > cabe) {
            palavras.append(inicio + atual + "?=");
            atual.clear();
        }
        atual += caractere;
        pos = fim;
    }
    if (!atual.isEmpty())
        palavras.append(inicio + atual + "?=");
    return palavras;
}

// Sequências sem espaço que não cabem numa linha de 998 viram palavras codificadas. O
// espaço entre duas palavras codificadas some na leitura (RFC 2047 6.2): o espaço que
// separava a sequência de uma palavra codificada vizinha vai para dentro da codificação,
// para que o texto lido continue o mesmo.
std::vector<Pedaco> codificarLongas(const std::vector<Pedaco>& pedacos) {
    const size_t n = pedacos.size();
    std::vector<bool> longa(n), codificada(n);
    bool alguma = false;
    for (size_t i = 0; i < n; ++i) {
        longa[i] =
            qMax<qsizetype>(1, pedacos[i].espaco.size()) + pedacos[i].texto.size() > kLinhaMaxima;
        codificada[i] = ehPalavraCodificada(pedacos[i].texto);
        alguma = alguma || longa[i];
    }
    if (!alguma)
        return pedacos;
    std::vector<Pedaco> saida;
    QByteArray espacoSeguinte; // o espaço do próximo pedaço quando ele foi absorvido
    bool absorvido = false;
    for (size_t i = 0; i < n; ++i) {
        Pedaco p = pedacos[i];
        if (absorvido) {
            p.espaco = " ";
            absorvido = false;
        }
        if (!longa[i]) {
            saida.push_back(p);
            continue;
        }
        const bool antesCodificada = i > 0 && (codificada[i - 1] || longa[i - 1]);
        QByteArray texto = p.texto;
        QByteArray espaco = p.espaco;
        if (antesCodificada) {
            texto.prepend(p.espaco);
            espaco = " ";
        }
        if (i + 1 < n && codificada[i + 1] && !longa[i + 1]) {
            texto += pedacos[i + 1].espaco;
            absorvido = true;
        }
        const QList<QByteArray> palavras = palavrasCodificadas(texto);
        for (qsizetype k = 0; k < palavras.size(); ++k)
            saida.push_back({k == 0 ? espaco : QByteArray(" "), palavras.at(k), true});
    }
    return saida;
}

// Monta o campo dobrado: itens inteiros na linha quando cabem; o que não cabe começa
// linha nova; um item maior que uma linha se parte nos seus próprios espaços.
class Dobrador {
public:
    explicit Dobrador(const QByteArray& nome) : gSaida(nome + ':'), gColuna(gSaida.size()) {}

    void item(const std::vector<Pedaco>& pedacos, size_t de, size_t ate) {
        qsizetype tamanho = 0;
        for (size_t i = de; i < ate; ++i)
            tamanho += pedacos[i].espaco.size() + pedacos[i].texto.size();
        if (gColuna + tamanho > kLinhaIdeal && gTemPedaco && !pedacos[de].texto.isEmpty())
            dobrar();
        for (size_t i = de; i < ate; ++i)
            por(pedacos[i]);
    }

    QByteArray fim() { return gSaida + "\r\n"; }

private:
    void dobrar() {
        gSaida += "\r\n";
        gColuna = 0;
        gTemPedaco = false;
    }

    void por(const Pedaco& p) {
        // Espaço no fim do campo fica onde está: linha só de espaço não vale.
        if (p.texto.isEmpty()) {
            gSaida += p.espaco;
            gColuna += p.espaco.size();
            return;
        }
        const qsizetype tamanho = qMax<qsizetype>(1, p.espaco.size()) + p.texto.size();
        // Na primeira linha, antes de qualquer pedaço, só vale dobrar logo depois do nome
        // do campo quando o pedaço cabe inteiro na linha seguinte (ou não cabe nesta).
        if (gColuna > 0 && gColuna + tamanho > kLinhaIdeal &&
            (gTemPedaco || tamanho <= kLinhaIdeal || gColuna + tamanho > kLinhaMaxima))
            dobrar();
        // A linha de continuação começa com espaço; sem espaço (depois de uma vírgula),
        // a dobra põe um.
        const QByteArray espaco = gColuna == 0 && p.espaco.isEmpty() ? QByteArray(" ") : p.espaco;
        gSaida += espaco + p.texto;
        gColuna += espaco.size() + p.texto.size();
        gTemPedaco = true;
    }

    QByteArray gSaida;
    qsizetype gColuna = 0;
    bool gTemPedaco = false;
};

// Um campo do cabeçalho (com as linhas de continuação, cada uma com CR LF), dobrado quando
// alguma linha passa de 78 colunas; senão exatamente como veio.
QByteArray dobrarCampo(const QByteArray& campo) {
    bool longo = false;
    for (qsizetype pos = 0; pos < campo.size() && !longo;) {
        qsizetype fim = campo.indexOf("\r\n", pos);
        if (fim < 0)
            fim = campo.size();
        longo = fim - pos > kLinhaIdeal;
        pos = fim + 2;
    }
    const qsizetype doisPontos = campo.indexOf(':');
    if (!longo || doisPontos <= 0)
        return campo;

    QByteArray valor = campo.mid(doisPontos + 1);
    if (valor.endsWith("\r\n"))
        valor.chop(2);
    // Desdobrar é tirar o CR LF que vem antes de um espaço (RFC 5322 2.2.3).
    valor.replace("\r\n ", " ");
    valor.replace("\r\n\t", "\t");
    const QByteArray nome = campo.left(doisPontos);
    const QByteArray chave = nome.trimmed().toLower();
    const TipoCampo tipo = tipoCampo(chave);
    std::vector<Pedaco> pedacos = cortar(valor, tipo);
    if (tipo == TipoCampo::Texto)
        pedacos = codificarLongas(pedacos);

    Dobrador dobrador(nome);
    size_t inicio = 0;
    for (size_t i = 1; i <= pedacos.size(); ++i) {
        if (i == pedacos.size() || pedacos[i].comecaItem) {
            dobrador.item(pedacos, inicio, i);
            inicio = i;
        }
    }
    return dobrador.fim();
}

// Linhas terminadas em CR LF (o que SMTP exige), sem os campos Bcc do cabeçalho (com as
// linhas de continuação): quem está em Cco recebe pelo envelope e não aparece para os
// outros. Os campos longos vão dobrados.
QByteArray prepararCorpo(const QByteArray& mensagem) {
    QByteArray crlf;
    crlf.reserve(mensagem.size() + mensagem.size() / 50 + 2);
    for (qsizetype i = 0; i < mensagem.size(); ++i) {
        const char ch = mensagem.at(i);
        if (ch == '\r') {
            crlf += "\r\n";
            if (i + 1 < mensagem.size() && mensagem.at(i + 1) == '\n')
                ++i;
        } else if (ch == '\n') {
            crlf += "\r\n";
        } else {
            crlf += ch;
        }
    }

    QByteArray saida;
    saida.reserve(crlf.size() + 256);
    QByteArray campo;
    auto fecharCampo = [&] {
        if (campo.isEmpty())
            return;
        const qsizetype doisPontos = campo.indexOf(':');
        const bool bcc = doisPontos > 0 &&
                         campo.left(doisPontos).trimmed().compare("bcc", Qt::CaseInsensitive) == 0;
        if (!bcc)
            saida += dobrarCampo(campo);
        campo.clear();
    };
    qsizetype pos = 0;
    while (pos < crlf.size()) {
        qsizetype fim = crlf.indexOf("\r\n", pos);
        fim = fim < 0 ? crlf.size() : fim + 2;
        const QByteArrayView linha(crlf.constData() + pos, fim - pos);
        if (linha.size() == 2 && linha.at(0) == '\r') { // fim do cabeçalho: o corpo segue intacto
            fecharCampo();
            saida.append(QByteArrayView(crlf.constData() + pos, crlf.size() - pos));
            return saida;
        }
        if (!linha.startsWith(' ') && !linha.startsWith('\t'))
            fecharCampo();
        campo.append(linha);
        pos = fim;
    }
    fecharCampo();
    return saida;
}

QStringList separarEnderecos(const QString& texto) {
    QStringList lista;
    QString atual;
    bool entreAspas = false;
    for (const QChar ch : texto) {
        if (ch == QLatin1Char('"'))
            entreAspas = !entreAspas;
        if (!entreAspas && (ch == QLatin1Char(',') || ch == QLatin1Char(';'))) {
            if (!atual.trimmed().isEmpty())
                lista.append(atual.trimmed());
            atual.clear();
        } else {
            atual += ch;
        }
    }
    if (!atual.trimmed().isEmpty())
        lista.append(atual.trimmed());
    return lista;
}

// "Nome <a@b>" → "a@b"; um endereço puro fica como está.
QString enderecoPuro(const QString& entrada) {
    const qsizetype abre = entrada.lastIndexOf(QLatin1Char('<'));
    const qsizetype fecha = entrada.lastIndexOf(QLatin1Char('>'));
    if (abre >= 0 && fecha > abre)
        return entrada.mid(abre + 1, fecha - abre - 1).trimmed();
    return entrada.trimmed();
}

QList<QByteArray> enderecosEnvelope(const QStringList& destinatarios) {
    QList<QByteArray> lista;
    QSet<QString> vistos;
    for (const QString& item : destinatarios) {
        for (const QString& entrada : separarEnderecos(item)) {
            const QString e = enderecoPuro(entrada);
            if (e.isEmpty() || vistos.contains(e.toLower()))
                continue;
            vistos.insert(e.toLower());
            lista.append(e.toUtf8());
        }
    }
    return lista;
}

} // namespace

TSSLEmail::TSSLEmail() = default;

TSSLEmail::TSSLEmail(const QString& servidor, int porta, const QString& usuario,
                     const QString& senha)
    : edSMTPServer(servidor), edSMTPPort(porta), edUserName(usuario), edPassword(senha) {}

int TSSLEmail::modoTlsLembrado(const QString& conta) {
    QMutexLocker trava(&gCadeadoModos);
    return gModosTls.value(chaveConta(conta), 0);
}

void TSSLEmail::lembrarModoTls(const QString& conta, int modo) {
    QMutexLocker trava(&gCadeadoModos);
    if (modo == Starttls || modo == Implicito)
        gModosTls.insert(chaveConta(conta), modo);
    else
        gModosTls.remove(chaveConta(conta));
}

void TSSLEmail::esquecerModosTls() {
    QMutexLocker trava(&gCadeadoModos);
    gModosTls.clear();
}

TSSLEmail::Tempos TSSLEmail::tempos() {
    return {gTempoConexaoMs.load(), gTempoRespostaS.load(), gTempoDadosParadosS.load()};
}

void TSSLEmail::definirTempos(const Tempos& tempos) {
    gTempoConexaoMs = qMax(1, tempos.conexaoMs);
    gTempoRespostaS = qMax(1, tempos.respostaS);
    gTempoDadosParadosS = qMax(1, tempos.dadosParadosS);
}

int TSSLEmail::portaStarttls() {
    return gPortaStarttls.load();
}

void TSSLEmail::definirPortaStarttls(int porta) {
    gPortaStarttls = porta;
}

int TSSLEmail::modoTlsInicial(const QString& conta, int porta) {
    // A memória vale nos dois sentidos: uma conta que já se mostrou de TLS implícito na
    // 587 não paga de novo, a cada mensagem, a espera de uma saudação que nunca vem.
    const int lembrado = modoTlsLembrado(conta);
    if (lembrado == Starttls || lembrado == Implicito)
        return lembrado;
    return porta == portaStarttls() ? Starttls : Implicito;
}

ResultadoSmtp TSSLEmail::SendEmail2(const QByteArray& mensagem, const QStringList& destinatarios) {
    iniciarCurl();
    // edSSLConnection fica só por compatibilidade: sem TLS o Vexilo não envia.
    Parametros p;
    p.servidor = edSMTPServer.trimmed();
    p.porta = edSMTPPort;
    p.usuario = edUserName;
    p.senha = edPassword;
    p.remetente = enderecoPuro(edSenderEmail).toUtf8();
    p.destinatarios = enderecosEnvelope(destinatarios);
    p.aoAceitar = &aoAceitar;

    if (p.porta <= 0 || p.porta > 65535) {
        ResultadoSmtp r;
        r.fase = FaseSmtp::Conexao;
        r.detalhe = QStringLiteral("invalid port %1").arg(p.porta);
        r.erro = QStringLiteral("Erro de conexão (socket): porta inválida (%1) para o servidor %2.")
                     .arg(p.porta)
                     .arg(p.servidor);
        return r;
    }
    if (p.destinatarios.isEmpty()) {
        ResultadoSmtp r;
        r.fase = FaseSmtp::Destinatario;
        r.erro = QStringLiteral("Nenhum destinatário para enviar a mensagem.");
        return r;
    }

    const QByteArray corpo = prepararCorpo(mensagem);
    const int modo = modoTlsInicial(edSenderEmail, p.porta);
    const Tentativa primeira = tentar(p, modo, corpo);
    const bool outraVez = valeOutroModo(primeira);
    if (!outraVez) {
        ResultadoSmtp r = resultadoDe(primeira);
        if (!r.aceita)
            r.erro = textoDoErro(primeira, r, p);
        limparSenha(r, p);
        return r;
    }

    const int outro = modo == Starttls ? Implicito : Starttls;
    const Tentativa segunda = tentar(p, outro, corpo);
    // Só guarda o modo que de fato conectou: um servidor fora do ar não deve trocar a
    // memória a cada falha.
    if (segunda.codigo == CURLE_OK || segunda.conversa.conectou)
        lembrarModoTls(edSenderEmail, outro);
    ResultadoSmtp r = resultadoDe(segunda);
    if (!r.aceita) {
        r.erro = textoDoErro(segunda, r, p);
        if (!segunda.conversa.conectou && r.erro.contains(QLatin1String("(socket)"))) {
            const ResultadoSmtp antes = resultadoDe(primeira);
            r.erro += QStringLiteral(" Antes, com %1: %2")
                          .arg(nomeModo(modo), textoDoErro(primeira, antes, p));
        }
    }
    limparSenha(r, p);
    return r;
}
