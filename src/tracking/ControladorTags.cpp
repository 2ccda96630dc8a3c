/*
 * Drives the tracking window. It holds the options and the identity, and starts requests to the
 * tracking service on worker threads through gLinhas, each with a client built from the current
 * service address. Each request kind has a busy flag (gGerandoId, gPedindoIp, gBaixando) that
 * refuses a second start until its completion callback runs. That callback runs back on this
 * object and is the only place that touches gConfig, the database and the signals; the worker
 * lambdas only get copies. A download may first fetch the public IP, then pages through events
 * from a cursor. When it finishes, it stores them through BancoTags, advances the own-IP cursor
 * and emits signals. After the first success, it asks the service once to discard old events.
 */
#include "tracking/ControladorTags.h"

#include "core/Notificador.h"

#include <QRegularExpression>
#include <QThread>

namespace {

// O id_tag de uma linha da resposta, só para saber de onde continuar.
qint64 idTagDaLinha(const QString& linha) {
    // Matches id_tag= at the start of the line or after a ";;" separator, up to 18 digits. For
    // example, "ip=1;;id_tag= 42" gives 42. A line without it gives 0, which can never move the
    // cursor forward.
    static const QRegularExpression re(QStringLiteral("(?:^|;;)\\s*id_tag=\\s*([0-9]{1,18})"));
    const QRegularExpressionMatch m = re.match(linha);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// Both empty and "-", the starting value of gMeuIp, count as unknown.
bool ipConhecido(const QString& ip) {
    return !ip.trimmed().isEmpty() && ip.trimmed() != QLatin1String("-");
}

} // namespace

// The worker fills this and concluirDownload reads it; ip is meaningful only when pediuIp is set.
struct ControladorTags::ResultadoDownload {
    bool ok = false;
    QString erro;
    QStringList linhas;
    bool pediuIp = false;
    ClienteRastreamento::MeuIp ip;
};

ControladorTags::ControladorTags(Sqlite::Conexao& conexao, const TemposRastreamento& tempos,
                                 QObject* parent)
    : QObject(parent), gBanco(conexao), gTempos(tempos) {
    // 50 000 ms is the 50 s automatic cycle; the timer is only configured here, not started.
    tmupdate.setInterval(50000);
    connect(&tmupdate, &QTimer::timeout, this, &ControladorTags::tmupdateTimer);
}

// Stopping the timer keeps a tick from starting a new automatic download during teardown.
ControladorTags::~ControladorTags() {
    tmupdate.stop();
    // Um pedido em andamento termina pelos tempos de espera; gLinhas o espera e esquece.
}

// Reads over the current gConfig, so keys missing from the file keep what the window already had.
// The identity in use is the trimmed user value.
bool ControladorTags::loadConfig() {
    gConfig = ConfigRastreamento::ler(gConfig);
    gUserId = gConfig.user.trimmed();
    return !gUserId.isEmpty();
}

// normalizar runs first so the file gets the default field names and the 40-character campaign.
bool ControladorTags::saveConfig() {
    gConfig.normalizar();
    gUserId = gConfig.user.trimmed();
    return gConfig.gravar();
}

bool ControladorTags::gerarIdUnico() {
    // A second request while one is pending returns false and emits no signal.
    if (gGerandoId)
        return false;
    // The service address is read here, on the interface thread, and the client is captured by
    // value into the worker lambda.
    const ClienteRastreamento cliente(ClienteRastreamento::enderecoServico(), gTempos);
    if (!cliente.configurado()) {
        msgAviso(ClienteRastreamento::msgServicoNaoConfigurado());
        emit identidadeGerada(false, {});
        return false;
    }
    gGerandoId = true;
    // The worker writes the result and the completion reads it; the shared pointer keeps it alive
    // until both lambdas are gone, whichever goes first.
    auto r = std::make_shared<ClienteRastreamento::Identidade>();
    gLinhas.rodar([cliente, r] { *r = cliente.criarIdentidade(); },
                  [this, r] {
                      gGerandoId = false;
                      if (!r->ok) {
                          msgErro(r->erro);
                          emit identidadeGerada(false, {});
                          return;
                      }
                      // The new identity replaces the old one, and its secret replaces the stored
                      // secret. An empty secret clears it, because definirSegredo treats empty as
                      // clear.
                      gConfig.user = r->id;
                      // Uma identidade nova sem o seu segredo não lê nada: o segredo antigo é de
                      // outra identidade e sai junto.
                      if (!gConfig.definirSegredo(r->segredo))
                          msgAviso(
                              QStringLiteral("Não foi possível guardar o segredo do rastreamento "
                                             "neste computador."));
                      // The file is saved even if the secret could not be protected, so the new id
                      // is not lost.
                      if (!saveConfig())
                          msgErro(QStringLiteral("Não foi possível gravar ") +
                                  QLatin1String(ConfigRastreamento::kArquivo));
                      emit identidadeGerada(true, r->id);
                  });
    return true;
}

bool ControladorTags::atualizarMeuIp(bool avisar) {
    // Same busy-flag rule as gerarIdUnico: while one IP request is pending, a second one is
    // refused.
    if (gPedindoIp)
        return false;
    const ClienteRastreamento cliente(ClienteRastreamento::enderecoServico(), gTempos);
    if (!cliente.configurado()) {
        if (avisar)
            msgAviso(ClienteRastreamento::msgServicoNaoConfigurado());
        return false;
    }
    gPedindoIp = true;
    auto r = std::make_shared<ClienteRastreamento::MeuIp>();
    gLinhas.rodar([cliente, r] { *r = cliente.getMyIP(); },
                  [this, r, avisar] {
                      // The flag is cleared first so a new request can start even if a slot
                      // connected to meuIpMudou asks for one.
                      gPedindoIp = false;
                      // Sem resposta, o rótulo fica vazio: com "Ignorar estatísticas do meu IP:"
                      // marcado, nada é gravado até o endereço ser conhecido.
                      gMeuIp = r->ok ? r->ip : QString();
                      emit meuIpMudou(gMeuIp);
                      if (avisar) {
                          if (r->ok)
                              msgInformacao(QStringLiteral("IP atualizado!"), 1);
                          else
                              msgErro(r->erro);
                      }
                  });
    return true;
}

bool ControladorTags::iniciarDownload(Origem origem) {
    // Manual and MaisAntigas report their problems to the user; Automatica stays silent.
    const bool doUsuario = origem != Origem::Automatica;
    if (gBaixando)
        return false;
    const ClienteRastreamento cliente(ClienteRastreamento::enderecoServico(), gTempos);
    if (!cliente.configurado()) {
        if (doUsuario)
            msgAviso(ClienteRastreamento::msgServicoNaoConfigurado());
        return false;
    }
    if (gUserId.isEmpty()) {
        if (doUsuario)
            msgAviso(QStringLiteral("Gere o seu ID único (botão \"Gerar ID único\") antes de "
                                    "baixar as estatísticas."));
        return false;
    }
    // MaisAntigas starts from 0. Otherwise the start is the larger of the database's highest id
    // and the highest skipped own-IP id. For example, a database max of 120 and a skipped id of
    // 150 start at 150, so own visits already passed over are not asked for again.
    const qint64 desde = origem == Origem::MaisAntigas ? 0 : qMax(gBanco.getMaxID(), gMaiorIdMeuIp);
    // The IP is fetched first only when own-IP filtering is on and the IP is still unknown.
    const bool pedirIp = gConfig.ignorarMeuIp && !ipConhecido(gMeuIp);
    // The id and secret are copied here, on the interface thread, since the worker must not read
    // gConfig.
    const QString idUser = gUserId;
    const QString segredo = gConfig.segredo();

    gBaixando = true;
    emit baixandoMudou(true);
    auto r = std::make_shared<ResultadoDownload>();
    gLinhas.rodar(
        [cliente, r, desde, pedirIp, idUser, segredo] {
            // This block runs on the worker thread and touches only its captures and r.
            if (pedirIp) {
                r->pediuIp = true;
                r->ip = cliente.getMyIP();
                // Sem o meu IP, nada seria gravado: nem vale pedir os eventos.
                if (!r->ip.ok) {
                    r->erro = r->ip.erro;
                    return;
                }
            }
            qint64 cursor = desde;
            // At most kMaxPaginas requests. Each page moves the cursor to the largest id_tag seen,
            // e.g. cursor 100 with replies up to 150 asks next from 150. If the cap is reached,
            // the lines fetched so far still count as a success.
            for (int pagina = 0; pagina < kMaxPaginas; ++pagina) {
                const ClienteRastreamento::Download d =
                    cliente.baixarEventos(idUser, segredo, cursor);
                if (!d.ok) {
                    r->erro = d.erro;
                    return;
                }
                qint64 maior = cursor;
                for (const QString& l : d.linhas)
                    maior = qMax(maior, idTagDaLinha(l));
                r->linhas += d.linhas;
                // Resposta vazia, ou que não andou: chegou ao fim.
                if (d.linhas.isEmpty() || maior <= cursor)
                    break;
                cursor = maior;
            }
            // ok is set only when the paging ends without a failed request.
            r->ok = true;
        },
        [this, r, origem] { concluirDownload(origem, *r); });
    return true;
}

void ControladorTags::concluirDownload(Origem origem, const ResultadoDownload& r) {
    const bool doUsuario = origem != Origem::Automatica;
    // The fetched IP is applied even if the download itself failed afterwards.
    if (r.pediuIp) {
        gMeuIp = r.ip.ok ? r.ip.ip : QString();
        emit meuIpMudou(gMeuIp);
    }
    if (!r.ok) {
        // O pedido do usuário mostra o motivo; o automático tenta de novo daqui a 50 s.
        if (doUsuario) {
            if (r.pediuIp && !r.ip.ok)
                msgErro(r.erro + QStringLiteral("\\n\\nCom \"Ignorar estatísticas do meu IP:\" "
                                                "marcado, nenhum evento é gravado enquanto o "
                                                "seu IP não é conhecido."));
            else
                msgErro(r.erro);
        }
        // Every failure ends through terminarDownload with ok false and 0 lines stored, so the
        // busy flag and the timer are restored.
        terminarDownload(origem, false, 0);
        return;
    }
    // Storing happens here, on the interface thread. It passes the own-IP flag and the known IP so
    // those events are skipped.
    const BancoTags::Gravacao g = gBanco.gravarEventos(r.linhas, {gConfig.ignorarMeuIp, gMeuIp});
    if (!g.ok) {
        if (doUsuario)
            msgErro(g.erro);
        terminarDownload(origem, false, 0);
        return;
    }
    // qMax keeps the skip cursor from ever moving back.
    gMaiorIdMeuIp = qMax(gMaiorIdMeuIp, g.maiorIdMeuIp);
    if (doUsuario)
        msgInformacao(QStringLiteral("Base atualizada"), 1);
    terminarDownload(origem, true, g.gravados);
    // Discarding is tied to a stored download, so events not yet copied here are not removed from
    // the service.
    descartarUmaVez();
}

void ControladorTags::terminarDownload(Origem origem, bool ok, int gravados) {
    // campanhasMudaram is emitted even on failure. Only automatic downloads restart the timer,
    // because only tmupdateTimer stops it.
    gBaixando = false;
    emit baixandoMudou(false);
    emit downloadTerminou(origem, ok, gravados);
    emit campanhasMudaram();
    if (origem == Origem::Automatica && !tmupdate.isActive())
        tmupdate.start();
}

// Só depois de um download que chegou ao fim e foi gravado: o descarte apaga no serviço
// o que tem mais de alguns dias, e o que ainda não veio para cá se perderia.
void ControladorTags::descartarUmaVez() {
    // The flag is set before the request, so discarding is tried once per run whatever its result;
    // the completion does nothing.
    if (gJaBaixouLogOnline)
        return;
    gJaBaixouLogOnline = true;
    const ClienteRastreamento cliente(ClienteRastreamento::enderecoServico(), gTempos);
    const QString idUser = gUserId;
    const QString segredo = gConfig.segredo();
    // The discard result and its error are ignored.
    gLinhas.rodar([cliente, idUser, segredo] { cliente.descartarAntigos(idUser, segredo); }, [] {});
}

void ControladorTags::tmupdateTimer() {
    // podeAtualizar is emitted on every tick, even when no download follows.
    emit podeAtualizar(true);
    // While hidden, with the option off or with a download running, the tick is skipped and the
    // timer keeps running.
    if (!gAtualizarOnline || !gVisivel || gBaixando)
        return;
    // The timer stops so no tick falls during the download. If the start is refused, for example
    // with no identity, it restarts to try again in 50 s.
    tmupdate.stop();
    if (!iniciarDownload(Origem::Automatica))
        tmupdate.start();
}
