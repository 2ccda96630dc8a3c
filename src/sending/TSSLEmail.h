#pragma once

#include "sending/ResultadoSmtp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Cliente SMTP com TLS sempre ligado; só transporte: a mensagem chega pronta (quem monta é
// o CLNegEmail). Porta 587: STARTTLS; as outras: TLS desde o primeiro byte, salvo o que a
// memória de modo TLS guardou para a conta.
//
// O resultado diz onde a conversa parou, o que o servidor respondeu e quais destinatários
// ele aceitou ou recusou (ResultadoSmtp); quem chama decide por ele. O texto `erro` do
// resultado é o que as janelas e o log mostram, com a resposta do servidor e nunca a
// senha:
//  - recusa de autenticação: contém "auth";
//  - falha ao conectar, conexão perdida, falha de TLS, tempo esgotado e recusas
//    temporárias (4xx): contém "socket";
//  - recusa permanente (5xx depois de MAIL/RCPT/DATA): contém "could not deliver"
//    seguido da resposta do servidor.
class TSSLEmail {
public:
    TSSLEmail();
    TSSLEmail(const QString& servidor, int porta, const QString& usuario, const QString& senha);

    QString edSMTPServer;
    int edSMTPPort = 587;
    QString edUserName;
    QString edPassword;
    QString edSenderEmail; // remetente do envelope; também a chave da memória de modo TLS
    // Chamado na linha de quem envia no instante em que o servidor aceita a mensagem (2xx
    // ao fim dos dados), com os destinatários aceitos, antes de a conexão se despedir:
    // quem precisa anotar a entrega o faz antes de qualquer coisa que possa ser cortada
    // por uma queda.
    std::function<void(const QStringList& aceitos)> aoAceitar;
    bool edSSLConnection = true;

    // Entrega a mensagem pronta (RFC 5322, com qualquer final de linha) aos destinatários
    // do envelope (cada item pode ter vários "Nome <a@b>" separados por , ou ;). Campos Bcc
    // do cabeçalho nunca vão para o servidor; campos longos do cabeçalho vão dobrados
    // (linhas de até 78 colunas quando dá, nunca mais de 998). Quando o servidor recusa
    // só alguns destinatários, a mensagem segue para os outros.
    ResultadoSmtp SendEmail2(const QByteArray& mensagem, const QStringList& destinatarios);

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
