#include "sending/ResultadoSmtp.h"

#include <QRegularExpression>

QString RespostaSmtp::extrairCodigoEstendido(const QString& resposta) {
    // "550 5.1.1 texto" ou "550-5.1.1 texto": classe 2, 4 ou 5, sujeito e detalhe de até
    // três dígitos cada (RFC 3463).
    static const QRegularExpression padrao(
        QStringLiteral("^\\s*(?:\\d{3}[ -])?\\s*([245]\\.\\d{1,3}\\.\\d{1,3})(?:\\s|$)"));
    const QRegularExpressionMatch m = padrao.match(resposta);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool ResultadoSmtp::enderecoRecusado(const RespostaSmtp& resposta) {
    return resposta.permanente() && resposta.codigoEstendido.startsWith(QLatin1String("5.1."));
}

ResultadoSmtp::Culpa ResultadoSmtp::culpa() const {
    if (aceita)
        return Culpa::Nenhuma;
    switch (fase) {
    case FaseSmtp::Nenhuma:
    case FaseSmtp::Conexao:
    case FaseSmtp::Saudacao:
    case FaseSmtp::Ehlo:
    case FaseSmtp::Autenticacao:
    case FaseSmtp::Remetente:
    case FaseSmtp::Dados:
        return Culpa::Conta;
    case FaseSmtp::Destinatario:
        // Um só adiado basta para guardar o arquivo: na próxima tentativa os recusados de
        // vez são recusados de novo, e os adiados talvez passem.
        for (const RecusaDestinatario& r : recusados)
            if (!r.resposta.permanente())
                return Culpa::Temporaria;
        return recusados.isEmpty() && !resposta.permanente() ? Culpa::Temporaria
                                                              : Culpa::Destinatarios;
    case FaseSmtp::FimDados:
        return resposta.permanente() ? Culpa::Mensagem : Culpa::Temporaria;
    }
    return Culpa::Conta;
}
