#include "sending/TSSLEmail.h"

#include "core/ArquivoTexto.h"
#include "net/ClienteHttp.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QUrl>
#include <atomic>
#include <cctype>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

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

QString chaveConta(const QString& conta) {
    return conta.trimmed().toLower();
}

void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Em que ponto da conversa estamos: decide o que uma resposta do servidor significa.
enum class Fase { Conexao, Autenticacao, Remetente, Destinatario, Dados, FimDados };

// Acompanha a conversa pelo que a libcurl mostra ao gancho de depuração. Do que o
// Vexilo envia só o verbo do comando é olhado, nunca o resto da linha: é por ali que
// passam o usuário e a senha da autenticação.
struct Conversa {
    bool tlsAtivo = false;
    bool conectou = false; // EHLO respondido já dentro do TLS
    bool emSasl = false;
    bool respostaRecebida = false;
    bool encerrando = false; // QUIT enviado
    Fase fase = Fase::Conexao;
    QByteArray comando;
    QByteArray pendente;
    QStringList linhas;
    int ultimoCodigo = 0;
    QString ultimaResposta;
    QStringList mecanismos;

    void comandoEnviado(const QByteArray& linha) {
        // Durante a troca SASL as linhas enviadas são credenciais, não comandos.
        if (emSasl)
            return;
        qsizetype fim = 0;
        while (fim < linha.size() && linha.at(fim) != ' ' && linha.at(fim) != '\r' &&
               linha.at(fim) != '\n')
            ++fim;
        comando = linha.left(fim).toUpper();
        if (comando == "EHLO" || comando == "HELO") {
            fase = Fase::Conexao;
            mecanismos.clear();
        } else if (comando == "STARTTLS") {
            fase = Fase::Conexao;
        } else if (comando == "AUTH") {
            fase = Fase::Autenticacao;
            emSasl = true;
        } else if (comando == "MAIL") {
            fase = Fase::Remetente;
        } else if (comando == "RCPT") {
            fase = Fase::Destinatario;
        } else if (comando == "DATA") {
            fase = Fase::Dados;
        } else if (comando == "QUIT") {
            encerrando = true;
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
        if (codigo / 100 == 2 && (comando == "EHLO" || comando == "HELO")) {
            const QString resto = texto.mid(4).trimmed();
            if (resto.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive) && resto.size() > 4 &&
                (resto.at(4) == QLatin1Char(' ') || resto.at(4) == QLatin1Char('=')))
                mecanismos = resto.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        if (continua)
            return;

        respostaRecebida = true;
        ultimoCodigo = codigo;
        ultimaResposta = linhas.join(QLatin1Char(' '));
        linhas.clear();
        if (emSasl && codigo != 334)
            emSasl = false;
        if (comando == "STARTTLS" && codigo == 220)
            tlsAtivo = true;
        if ((comando == "EHLO" || comando == "HELO") && codigo / 100 == 2 && tlsAtivo)
            conectou = true;
        if (comando == "DATA" && codigo == 354)
            fase = Fase::FimDados; // a próxima resposta é a do fim dos dados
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
    const QByteArray autoridades = QFile::encodeName(ClienteHttp::arquivoAutoridades());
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

    // O certificado e o nome do servidor são sempre conferidos; os testes só trocam a
    // lista de autoridades.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!autoridades.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, autoridades.constData());
    if (modo == Starttls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));

    if (!p.usuario.isEmpty() || !p.senha.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, gMecanismosSasl);
    }

    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.get());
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

QString comResposta(const QString& texto, const Conversa& c) {
    if (c.ultimaResposta.isEmpty())
        return texto;
    return texto + QStringLiteral(" Resposta do servidor: ") + c.ultimaResposta;
}

bool eAutenticacao(int codigo) {
    // 530 autenticação exigida, 534 mecanismo fraco demais, 535 credenciais, 538 pede
    // criptografia (RFC 4954): tudo problema de conta, nunca de destinatário.
    return codigo == 530 || codigo == 534 || codigo == 535 || codigo == 538;
}

// Palavras que quem chama procura (ver TSSLEmail.h): "auth" para autenticação, "socket"
// para conexão e recusas temporárias (o arquivo fica na caixa de saída), "could not
// deliver" seguido da resposta do servidor para recusas permanentes da mensagem.
QString textoDoErro(const Tentativa& t, const Parametros& p) {
    const Conversa& c = t.conversa;
    const int classe = c.ultimoCodigo / 100;
    const QString servidor = p.servidor;
    const QString modo = nomeModo(t.modo);

    if (classe == 4 && c.respostaRecebida)
        return comResposta(QStringLiteral("Recusa temporária do servidor %1 (socket); a mensagem "
                                          "fica para outra tentativa.")
                               .arg(servidor),
                           c);
    if (t.codigo == CURLE_LOGIN_DENIED && c.fase == Fase::Conexao)
        return QStringLiteral("Falha de autenticação (auth): o servidor %1 não oferece nenhum "
                              "método que o Vexilo use (CRAM-MD5, LOGIN ou PLAIN); ele oferece: "
                              "%2.")
            .arg(servidor, c.mecanismos.isEmpty() ? QStringLiteral("nenhum")
                                                  : c.mecanismos.join(QLatin1Char(' ')));
    if (c.respostaRecebida && classe == 5 &&
        (eAutenticacao(c.ultimoCodigo) || c.fase == Fase::Autenticacao))
        return comResposta(QStringLiteral("Falha de autenticação (auth) no servidor %1: confira o "
                                          "usuário e a senha da conta.")
                               .arg(servidor),
                           c);
    if (t.codigo == CURLE_LOGIN_DENIED)
        return comResposta(
            QStringLiteral("Falha de autenticação (auth) no servidor %1.").arg(servidor), c);
    if (c.respostaRecebida && classe == 5) {
        if (c.fase == Fase::Remetente || c.fase == Fase::Destinatario || c.fase == Fase::Dados ||
            c.fase == Fase::FimDados)
            return QStringLiteral("Mensagem recusada pelo servidor %1 (could not deliver): %2")
                .arg(servidor, c.ultimaResposta);
        return comResposta(
            QStringLiteral("O servidor %1 recusou a conexão (socket).").arg(servidor), c);
    }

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
        c);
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

// Linhas terminadas em CR LF (o que SMTP exige), sem os campos Bcc do cabeçalho (com as
// linhas de continuação): quem está em Cco recebe pelo envelope e não aparece para os
// outros.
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
    saida.reserve(crlf.size());
    qsizetype pos = 0;
    bool descartando = false;
    while (pos < crlf.size()) {
        qsizetype fim = crlf.indexOf("\r\n", pos);
        fim = fim < 0 ? crlf.size() : fim + 2;
        const QByteArray linha = crlf.mid(pos, fim - pos);
        if (linha == "\r\n") { // fim do cabeçalho: o corpo segue intacto
            saida += crlf.mid(pos);
            break;
        }
        if (linha.startsWith(' ') || linha.startsWith('\t')) {
            if (!descartando)
                saida += linha;
        } else {
            const qsizetype doisPontos = linha.indexOf(':');
            descartando = doisPontos > 0 &&
                          linha.left(doisPontos).trimmed().compare("bcc", Qt::CaseInsensitive) == 0;
            if (!descartando)
                saida += linha;
        }
        pos = fim;
    }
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

// ---------------------------------------------------------------- mensagem de texto

bool asciiImprimivel(const QString& texto) {
    for (const QChar ch : texto)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E)
            return false;
    return true;
}

// Palavras codificadas da RFC 2047 (UTF-8, base64), dobradas em linhas de continuação
// de até 76 colunas; um caractere nunca é partido entre duas palavras. jaUsado: colunas
// já ocupadas na primeira linha (o nome do campo).
QByteArray palavrasCodificadas(const QString& texto, int jaUsado) {
    // "=?UTF-8?B?" + "?=" são 12 colunas; o base64 anda de 4 em 4 para cada 3 bytes.
    auto capacidade = [](int usado) { return qMax(6, (76 - usado - 12) / 4 * 3); };
    QList<QByteArray> palavras;
    QByteArray atual;
    QList<qsizetype> fronteiras; // onde termina cada caractere dentro de "atual"
    int limite = capacidade(jaUsado);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        qsizetype n = 1;
        if (texto.at(i).isHighSurrogate() && i + 1 < texto.size() &&
            texto.at(i + 1).isLowSurrogate())
            n = 2;
        const QByteArray bytes = texto.mid(i, n).toUtf8();
        i += n - 1;
        if (!atual.isEmpty() && atual.size() + bytes.size() > limite) {
            // Corta, quando dá, num múltiplo de 3 bytes: sem "=" de preenchimento no meio,
            // leitores que juntam as palavras antes de decodificar não perdem o resto.
            qsizetype corte = atual.size();
            for (qsizetype k = fronteiras.size() - 1; k >= 0 && fronteiras[k] > atual.size() - 8;
                 --k) {
                if (fronteiras[k] % 3 == 0) {
                    corte = fronteiras[k];
                    break;
                }
            }
            palavras.append(atual.left(corte));
            atual.remove(0, corte);
            QList<qsizetype> resto;
            for (const qsizetype f : fronteiras)
                if (f > corte)
                    resto.append(f - corte);
            fronteiras = resto;
            limite = capacidade(1);
        }
        atual += bytes;
        fronteiras.append(atual.size());
    }
    if (!atual.isEmpty())
        palavras.append(atual);
    QByteArray saida;
    for (const QByteArray& p : palavras) {
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + p.toBase64() + "?=";
    }
    return saida;
}

// Texto livre de cabeçalho (Subject): ASCII vai como está, dobrado nos espaços quando
// passa de 78 colunas; o resto vira palavras codificadas.
QByteArray textoCabecalho(const QString& texto, int jaUsado) {
    if (!asciiImprimivel(texto))
        return palavrasCodificadas(texto, jaUsado);
    QByteArray saida;
    int coluna = jaUsado;
    const QStringList partes = texto.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const QByteArray parte = partes.at(i).toLatin1();
        if (i > 0) {
            if (coluna + 1 + parte.size() > 78 && coluna > jaUsado) {
                saida += "\r\n";
                coluna = 0;
            }
            saida += ' ';
            ++coluna;
        }
        saida += parte;
        coluna += int(parte.size());
    }
    return saida;
}

QByteArray nomeExibicao(const QString& nome) {
    if (!asciiImprimivel(nome))
        return palavrasCodificadas(nome, 6);
    static const QString especiais = QStringLiteral("()<>[]:;@\\,.\"");
    for (const QChar ch : nome) {
        if (especiais.contains(ch)) {
            QString citado = nome;
            citado.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            citado.replace(QLatin1Char('"'), QLatin1String("\\\""));
            return '"' + citado.toLatin1() + '"';
        }
    }
    return nome.toLatin1();
}

QByteArray caixaPostal(const QString& nome, const QString& endereco) {
    if (nome.trimmed().isEmpty())
        return endereco.toUtf8();
    // Um nome longo ocupa linhas inteiras: o endereço segue numa linha de continuação.
    const QByteArray exibicao = nomeExibicao(nome.trimmed());
    const QByteArray separador = exibicao.size() > 40 || exibicao.contains('\n') ? "\r\n <" : " <";
    return exibicao + separador + endereco.toUtf8() + '>';
}

// Lista de endereços de cabeçalho (To, Cc): cada "Nome <a@b>" com o nome codificado
// quando preciso, um endereço por linha de continuação.
QByteArray listaCabecalho(const QString& texto) {
    QByteArray saida;
    for (const QString& entrada : separarEnderecos(texto)) {
        const QString endereco = enderecoPuro(entrada);
        QString nome;
        const qsizetype abre = entrada.lastIndexOf(QLatin1Char('<'));
        if (abre > 0) {
            nome = entrada.left(abre).trimmed();
            if (nome.size() >= 2 && nome.startsWith(QLatin1Char('"')) &&
                nome.endsWith(QLatin1Char('"')))
                nome = nome.mid(1, nome.size() - 2);
        }
        if (!saida.isEmpty())
            saida += ",\r\n ";
        saida += caixaPostal(nome, endereco);
    }
    return saida;
}

// Quoted-printable de uma linha (sem o final), em pedaços de até 76 colunas.
QByteArray quotedPrintable(const QByteArray& linha) {
    static const char hexa[] = "0123456789ABCDEF";
    QByteArray saida;
    int coluna = 0;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const uchar ch = uchar(linha.at(i));
        const bool ultimo = i + 1 == linha.size();
        QByteArray pedaco;
        if ((ch >= 33 && ch <= 126 && ch != '=') || ((ch == ' ' || ch == '\t') && !ultimo))
            pedaco = QByteArray(1, char(ch));
        else
            pedaco = QByteArray("=") + hexa[ch >> 4] + hexa[ch & 15];
        // A quebra suave "=" conta uma coluna: cabe até 75 antes dela.
        if (coluna + pedaco.size() > (ultimo ? 76 : 75)) {
            saida += "=\r\n";
            coluna = 0;
        }
        saida += pedaco;
        coluna += int(pedaco.size());
    }
    return saida;
}

QByteArray dataRfc5322(const QDateTime& agora) {
    const QLocale c = QLocale::c();
    const int deslocamento = agora.offsetFromUtc() / 60;
    const QString zona = QStringLiteral("%1%2%3")
                             .arg(deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(deslocamento) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(deslocamento) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(agora, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zona).toLatin1();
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

QString TSSLEmail::SendEmail2(const QByteArray& mensagem, const QStringList& destinatarios) {
    iniciarCurl();
    // edSSLConnection fica só por compatibilidade: sem TLS o Vexilo não envia.
    Parametros p;
    p.servidor = edSMTPServer.trimmed();
    p.porta = edSMTPPort;
    p.usuario = edUserName;
    p.senha = edPassword;
    p.remetente = enderecoPuro(edSenderEmail).toUtf8();
    p.destinatarios = enderecosEnvelope(destinatarios);

    if (p.porta <= 0 || p.porta > 65535)
        return QStringLiteral("Erro de conexão (socket): porta inválida (%1) para o servidor %2.")
            .arg(p.porta)
            .arg(p.servidor);
    if (p.destinatarios.isEmpty())
        return QStringLiteral("Nenhum destinatário para enviar a mensagem.");

    const QByteArray corpo = prepararCorpo(mensagem);
    const int modo = modoTlsInicial(edSenderEmail, p.porta);
    const Tentativa primeira = tentar(p, modo, corpo);
    if (primeira.codigo == CURLE_OK)
        return {};
    if (!valeOutroModo(primeira))
        return semSenha(textoDoErro(primeira, p), p.usuario, p.senha);

    const int outro = modo == Starttls ? Implicito : Starttls;
    const Tentativa segunda = tentar(p, outro, corpo);
    // Só guarda o modo que de fato conectou: um servidor fora do ar não deve trocar a
    // memória a cada falha.
    if (segunda.codigo == CURLE_OK || segunda.conversa.conectou)
        lembrarModoTls(edSenderEmail, outro);
    if (segunda.codigo == CURLE_OK)
        return {};
    QString erro = textoDoErro(segunda, p);
    if (!segunda.conversa.conectou && erro.contains(QLatin1String("(socket)")))
        erro += QStringLiteral(" Antes, com %1: %2").arg(nomeModo(modo), textoDoErro(primeira, p));
    return semSenha(erro, p.usuario, p.senha);
}

QString TSSLEmail::SendEmail() {
    QString texto = edBody.join(QLatin1Char('\n'));
    bool cabeLatin1 = true;
    for (const QChar ch : texto)
        if (ch.unicode() > 0xFF)
            cabeLatin1 = false;
    const QByteArray bytes = cabeLatin1 ? texto.toLatin1() : texto.toUtf8();

    QByteArray m;
    m += "From: " + caixaPostal(edSenderName, enderecoPuro(edSenderEmail)) + "\r\n";
    m += "Subject: " + textoCabecalho(edSubject, 9) + "\r\n";
    if (!edToEmail.trimmed().isEmpty())
        m += "To: " + listaCabecalho(edToEmail) + "\r\n";
    if (!edCCEmail.trimmed().isEmpty())
        m += "Cc: " + listaCabecalho(edCCEmail) + "\r\n";
    m += "Reply-To: " + enderecoPuro(edSenderEmail).toUtf8() + "\r\n";
    m += "Date: " + dataRfc5322(QDateTime::currentDateTime()) + "\r\n";
    const QString dominio = enderecoPuro(edSenderEmail).section(QLatin1Char('@'), 1);
    m += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '.' +
         QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '@' +
         (dominio.isEmpty() ? QByteArray("vexilo.local") : QUrl::toAce(dominio)) + ">\r\n";
    if (edPriority >= 1 && edPriority <= 5 && edPriority != 3)
        m += "X-Priority: " + QByteArray::number(edPriority) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += QByteArray("Content-Type: text/plain; charset=") + (cabeLatin1 ? "ISO-8859-1" : "UTF-8") +
         "\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";

    const QList<QByteArray> linhas = bytes.split('\n');
    for (QByteArray linha : linhas) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        m += quotedPrintable(linha) + "\r\n";
    }

    // O Cco vai só no envelope, nunca no cabeçalho.
    return SendEmail2(m, {edToEmail, edCCEmail, edBCCEmail});
}
