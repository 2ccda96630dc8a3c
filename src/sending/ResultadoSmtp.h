#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// O que aconteceu numa entrega SMTP, dito pelo servidor e não adivinhado por palavras:
// em que ponto da conversa ela parou, o código da resposta, o código estendido
// (RFC 3463) e o texto. A caixa de saída decide com isto o que fazer com o arquivo e com
// a conta; as janelas e o log mostram o texto `erro`.

// O ponto da conversa em que a entrega parou.
enum class FaseSmtp {
    Nenhuma,      // não parou: a mensagem foi aceita
    Conexao,      // nome, TCP, aperto de mão TLS, certificado; o servidor nada disse
    Saudacao,     // a saudação do servidor ao conectar (421, 554...)
    Ehlo,         // EHLO/HELO e STARTTLS
    Autenticacao, // AUTH
    Remetente,    // MAIL FROM
    Destinatario, // RCPT TO: nenhum destinatário foi aceito
    Dados,        // o comando DATA, antes do 354
    FimDados,     // o conteúdo foi (ou estava sendo) enviado: a resposta final, a queda ou o silêncio
};

// Uma resposta do servidor. codigo 0: não houve resposta (queda, tempo esgotado, falha
// local antes de o servidor falar).
struct RespostaSmtp {
    int codigo = 0;
    QString codigoEstendido; // "5.1.1"; vazio quando o servidor não manda
    QString texto;           // a resposta inteira (linhas juntadas com espaço)

    bool temporaria() const { return codigo == 0 || codigo / 100 == 4; }
    bool permanente() const { return codigo / 100 == 5; }
    // O código estendido do começo do texto depois do código ("550 5.1.1 ..." dá
    // "5.1.1"); vazio quando não há.
    static QString extrairCodigoEstendido(const QString& resposta);
    bool operator==(const RespostaSmtp&) const = default;
};

// Um destinatário que o servidor recusou no RCPT.
struct RecusaDestinatario {
    QString endereco;
    RespostaSmtp resposta;
    bool operator==(const RecusaDestinatario&) const = default;
};

struct ResultadoSmtp {
    // O servidor respondeu 2xx ao fim dos dados: a mensagem foi aceita para `aceitos`.
    bool aceita = false;
    // Onde parou (Nenhuma quando aceita).
    FaseSmtp fase = FaseSmtp::Nenhuma;
    // A resposta que decidiu: a da falha ou, aceita, a do fim dos dados.
    RespostaSmtp resposta;
    // Texto técnico da falha local (libcurl, TLS) quando houve; em inglês.
    QString detalhe;
    // Destinatários do envelope que o servidor aceitou no RCPT, na ordem enviada.
    QStringList aceitos;
    // Os que ele recusou no RCPT, também quando a mensagem foi aceita para os outros.
    QList<RecusaDestinatario> recusados;
    // O texto para as janelas e o log, com a resposta do servidor. Contém "auth" nas
    // recusas de autenticação, "socket" nas falhas de conexão, de TLS, quedas e recusas
    // temporárias, e "could not deliver" nas recusas permanentes de MAIL, RCPT e DATA.
    // Vazio quando aceita. Nunca contém a senha.
    QString erro;

    // De quem é o problema: decide o destino do arquivo e da conta.
    enum class Culpa {
        Nenhuma,       // aceita (recusas de alguns destinatários vêm em `recusados`)
        Conta,         // conexão, saudação, EHLO, TLS, autenticação, MAIL FROM, DATA: outra conta pode entregar
        Destinatarios, // todos os destinatários recusados de vez (5xx no RCPT)
        Mensagem,      // 5xx depois dos dados: conteúdo recusado, grande demais
        Temporaria,    // 4xx no RCPT ou depois dos dados, queda ou silêncio nos dados
    };
    Culpa culpa() const;

    // Recusa que diz que o endereço não presta (5xx com código estendido 5.1.x: caixa
    // que não existe, endereço errado). Só estas podem ir para "erros de envio".
    static bool enderecoRecusado(const RespostaSmtp& resposta);
};
