/*
 * Talks to the tracking service over HTTP and turns each reply into a small result with an ok
 * flag, the data and an error text ready to show. Every request builds its own ClienteHttp from
 * the object's timeouts, with progress hooks off. It then either posts a multipart form with an
 * action code to /tag/proc.php or sends a GET to /tag/myip.php. Each request first checks
 * configurado() and returns the not-configured message without any network call when the base is
 * empty. Replies are checked before they are accepted, so an unexpected body becomes an error
 * instead of an identity or an address.
 */
#include "tracking/ClienteRastreamento.h"

#include "core/Links.h"
#include "core/ServicosOnline.h"
#include "net/ClienteHttp.h"

#include <QRegularExpression>

namespace {

// Each request gets a fresh client with the object's timeouts, so no HTTP state is carried from
// one call to the next.
ClienteHttp clienteHttp(const TemposRastreamento& t) {
    ClienteHttp c;
    c.gTempoConexaoMs = t.conexaoMs;
    c.gTempoLeituraMs = t.leituraMs;
    // Os ganchos de progresso processam a fila de eventos da interface: numa linha de
    // trabalho não podem rodar. A janela mostra o próprio indicador.
    c.gUsarProgresso = false;
    return c;
}

// Splits on CRLF, LF or CR, so any line-ending style gives the same list. Lines holding only
// whitespace are dropped, but kept lines are not trimmed. For example, "12\r\n\r\nab\n" gives
// ["12", "ab"].
QStringList linhasNaoVazias(const QString& texto) {
    QStringList r;
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    for (const QString& l : texto.split(quebra))
        if (!l.trimmed().isEmpty())
            r << l;
    return r;
}

// A mensagem de um pedido que não deu certo, com o motivo que o cliente HTTP deu.
QString falha(const QString& oQue, const RespostaHttp& r) {
    // A 403 gets its own message because it means the service rejected the id or secret. Any other
    // failure appends the client's error text after a space.
    if (r.status == 403)
        return oQue + QStringLiteral(" O serviço de rastreamento recusou a sua identidade "
                                     "(ID ou segredo não conferem). Gere um ID único novo.");
    return oQue + QLatin1Char(' ') + r.erro;
}

} // namespace

ClienteRastreamento::ClienteRastreamento(const QString& base, const Tempos& tempos)
    : gBase(base), gTempos(tempos) {}

QString ClienteRastreamento::enderecoServico() {
    QString base = Links::valor(ServicosOnline::kServicoRastreamento).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

QString ClienteRastreamento::msgServicoNaoConfigurado() {
    return ServicosOnline::textoNaoConfigurado(ServicosOnline::kServicoRastreamento);
}

ClienteRastreamento::Identidade ClienteRastreamento::criarIdentidade() const {
    Identidade r;
    if (!configurado()) {
        r.erro = msgServicoNaoConfigurado();
        return r;
    }
    // Action 4 asks the service to create an identity.
    const RespostaHttp h = clienteHttp(gTempos).postMultipart(
        gBase + QStringLiteral("/tag/proc.php"), {CampoFormulario::texto("action", "4")});
    const QStringList l = linhasNaoVazias(h.texto());
    // 429 vem com "0" no corpo: é o mesmo "não criou" de sempre.
    if (!h.ok && !(h.status == 429 && l.value(0).trimmed() == QLatin1String("0"))) {
        r.erro = falha(QStringLiteral("Não foi possível gerar o ID único."), h);
        return r;
    }
    // QStringList::value returns an empty string for a missing line, so a one-line reply yields an
    // empty secret.
    const QString id = l.value(0).trimmed();
    const QString segredo = l.value(1).trimmed();
    if (id == QLatin1String("0")) {
        r.erro = QStringLiteral("O serviço de rastreamento não gerou um ID agora (muitos "
                                "pedidos seguidos). Tente de novo mais tarde.");
        return r;
    }
    // The id must be 1 to 18 decimal digits, and the reply at most two non-empty lines. The secret
    // may be empty; otherwise it must be 16 to 256 hex characters.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,18}$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{16,256}$"));
    // Uma página de erro entregue com status 200 não vira identidade.
    if (!numero.match(id).hasMatch() || l.size() > 2 ||
        (!segredo.isEmpty() && !hex.match(segredo).hasMatch())) {
        r.erro = QStringLiteral("O serviço de rastreamento respondeu de um jeito inesperado e "
                                "o ID único não foi gerado.");
        return r;
    }
    // ok is set only after every check has passed.
    r.ok = true;
    r.id = id;
    r.segredo = segredo;
    return r;
}

// Action 2 sends the trimmed user id and the idTag cursor as decimal text. The secret field is
// sent only when non-empty. tempoEsgotado is copied before the ok check so a caller can see a
// timeout even on failure. On success the lines are returned as they came, with no parsing.
ClienteRastreamento::Download ClienteRastreamento::baixarEventos(const QString& idUser,
                                                                 const QString& segredo,
                                                                 qint64 idTag) const {
    Download r;
    if (!configurado()) {
        r.erro = msgServicoNaoConfigurado();
        return r;
    }
    QList<CampoFormulario> campos = {
        CampoFormulario::texto("action", "2"),
        CampoFormulario::texto("iduser", idUser.trimmed()),
        CampoFormulario::texto("idtag", QString::number(idTag)),
    };
    if (!segredo.isEmpty())
        campos << CampoFormulario::texto("segredo", segredo);
    const RespostaHttp h =
        clienteHttp(gTempos).postMultipart(gBase + QStringLiteral("/tag/proc.php"), campos);
    r.tempoEsgotado = h.tempoEsgotado;
    if (!h.ok) {
        r.erro = falha(QStringLiteral("Não foi possível baixar as estatísticas."), h);
        return r;
    }
    r.ok = true;
    r.linhas = linhasNaoVazias(h.texto());
    return r;
}

// Action 5. Only h.ok decides the result and the body is ignored. The error text is written only
// when erro is non-null.
bool ClienteRastreamento::descartarAntigos(const QString& idUser, const QString& segredo,
                                           QString* erro) const {
    if (!configurado()) {
        if (erro)
            *erro = msgServicoNaoConfigurado();
        return false;
    }
    QList<CampoFormulario> campos = {CampoFormulario::texto("action", "5"),
                                     CampoFormulario::texto("iduser", idUser.trimmed())};
    if (!segredo.isEmpty())
        campos << CampoFormulario::texto("segredo", segredo);
    const RespostaHttp h =
        clienteHttp(gTempos).postMultipart(gBase + QStringLiteral("/tag/proc.php"), campos);
    if (!h.ok && erro)
        *erro = falha(QStringLiteral("Não foi possível descartar as estatísticas antigas."), h);
    return h.ok;
}

ClienteRastreamento::MeuIp ClienteRastreamento::getMyIP() const {
    MeuIp r;
    if (!configurado()) {
        r.erro = msgServicoNaoConfigurado();
        return r;
    }
    const RespostaHttp h = clienteHttp(gTempos).get(gBase + QStringLiteral("/tag/myip.php"));
    if (!h.ok) {
        r.erro = falha(QStringLiteral("Não foi possível saber o seu IP público."), h);
        return r;
    }
    const QString ip = h.texto().trimmed();
    // Só um endereço de verdade vale: com uma página qualquer no lugar, o filtro do meu IP
    // compararia os eventos com lixo.
    static const QRegularExpression endereco(
        QStringLiteral("^(?:[0-9]{1,3}(?:\\.[0-9]{1,3}){3}|[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*)$"));
    if (ip.size() > 45 || !endereco.match(ip).hasMatch()) {
        r.erro = QStringLiteral("O serviço de rastreamento não informou um IP válido.");
        return r;
    }
    r.ok = true;
    r.ip = ip;
    return r;
}
