#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cliente SMTP com TLS sempre ligado. Porta 587: STARTTLS; as outras: TLS desde o
// primeiro byte, salvo o que a memória de modo TLS guardou para a conta.
//
// Textos de erro (quem chama lê estas palavras):
//  - recusa de autenticação: contém "auth";
//  - falha ao conectar, conexão perdida, falha de TLS: contém "socket";
//  - recusa permanente (5xx depois de MAIL/RCPT/DATA): contém "could not deliver"
//    seguido da resposta do servidor;
//  - recusa temporária (4xx): contém "socket" também, para que o arquivo fique na caixa
//    de saída e seja tentado de novo.
// A resposta do próprio servidor vai sempre junto, para o usuário ver o motivo.
class TSSLEmail {
public:
    TSSLEmail();
    TSSLEmail(const QString& servidor, int porta, const QString& usuario, const QString& senha);

    QString edSMTPServer;
    int edSMTPPort = 587;
    QString edUserName;
    QString edPassword;
    QString edSenderName;
    QString edSenderEmail; // também a chave da memória de modo TLS
    QString edToEmail;
    QString edCCEmail;
    QString edBCCEmail;
    QString edSubject;
    QStringList edBody;
    int edPriority = 3; // normal
    bool edSSLConnection = true;

    // Envia uma mensagem pronta (RFC 5322, CR LF). Remetente do envelope: edSenderEmail;
    // destinatários do envelope: a lista dada (Para + Cc + Cco). Linhas de cabeçalho
    // "Bcc:" nunca vão para o servidor. Devolve vazio no sucesso, senão o erro.
    QString SendEmail2(const QByteArray& mensagem, const QStringList& destinatarios);
    // Monta uma mensagem de texto simples com as propriedades e envia (teste de conta).
    QString SendEmail();

    // Memória de modo TLS por conta: 1 = STARTTLS, 2 = TLS implícito, 0 = nada guardado.
    static int modoTlsLembrado(const QString& conta);
    static void lembrarModoTls(const QString& conta, int modo);
    static void esquecerModosTls();

    // Tempos de espera, valem para todos os envios a partir da próxima conexão.
    //  - conexaoMs: TCP, TLS, saudação, EHLO, STARTTLS e autenticação, tudo junto (é
    //    o que a libcurl chama de fase de conexão);
    //  - respostaS: cada resposta do servidor (durante a conexão vale o menor dos dois).
    //    A libcurl tem um só tempo para todas as respostas; 10 minutos é o que a RFC 5321
    //    pede para o fim dos dados e cobre com folga os 5 minutos de MAIL e RCPT;
    //  - dadosParadosS: dados que não andam nem um byte (3 minutos pela RFC 5321).
    // Os testes encurtam para não esperar minutos por um servidor mudo.
    struct Tempos {
        int conexaoMs = 30000;
        int respostaS = 600;
        int dadosParadosS = 180;
    };
    static Tempos tempos();
    static void definirTempos(const Tempos& tempos);

    // Porta em que a conexão começa em texto puro e sobe para TLS com STARTTLS (587).
    // Só os testes mudam: o servidor de teste ganha uma porta livre qualquer.
    static int portaStarttls();
    static void definirPortaStarttls(int porta);

    // Modo de TLS da primeira tentativa: o que a memória guardou para a conta ou, sem
    // memória, o da porta (1 = STARTTLS, 2 = TLS implícito).
    static int modoTlsInicial(const QString& conta, int porta);
};
