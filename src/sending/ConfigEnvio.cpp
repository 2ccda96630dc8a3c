/*
 * Reads and writes config_send.txt as name=value lines, and works out whether a scheduled start
 * has arrived and how long remains until it.
 */
#include "sending/ConfigEnvio.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "records/ArquivoConfig.h"

#include <algorithm>

QString ConfigEnvio::caminho() {
    return Pasta::caminho(QLatin1String(kArquivo));
}

ConfigEnvio ConfigEnvio::ler(bool* ok) {
    ConfigEnvio c;
    bool lido = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho(), &lido);
    // ok reports only whether the file was read; on failure the defaults come back untouched.
    if (ok)
        *ok = lido;
    if (!lido)
        return c;
    bool achou = false;
    const QString usar = ArquivoConfig::valor(linhas, QStringLiteral("use_exclusion"), &achou);
    // use_exclusion keeps its default of false when the key is absent.
    if (achou)
        c.usarExclusao = lerSimNao(usar.trimmed());
    c.nomeExclusao = ArquivoConfig::valor(linhas, QStringLiteral("exclusion_name"));
    // campaign is cut to kMaxCampanha characters both when read and when written.
    c.campanha = ArquivoConfig::valor(linhas, QStringLiteral("campaign")).left(kMaxCampanha);
    return c;
}

bool ConfigEnvio::gravar() const {
    return ArquivoConfig::gravarLinhas(
        caminho(), {QStringLiteral("use_exclusion=") +
                        (usarExclusao ? QStringLiteral("-1") : QStringLiteral("0")),
                    QStringLiteral("exclusion_name=") + nomeExclusao,
                    QStringLiteral("campaign=") + campanha.left(kMaxCampanha)});
}

namespace AgendaEnvio {

bool chegou(const QDateTime& agora, const QDate& data, int hora, int minuto) {
    // O instante inteiro: comparando dia, hora e minuto cada um por si, 9:45 escolhido
    // às 10:10 esperaria até 10:45.
    return agora >= QDateTime(data, QTime(hora, minuto));
}

QString contagem(const QDateTime& agora, const QDate& data, int hora, int minuto) {
    const QDateTime alvo(data, QTime(hora, minuto));
    // Rounds the remaining seconds up to whole minutes, floored at zero: 61 seconds gives 2
    // minutes, and a past target gives 0.
    const qint64 minutos = std::max<qint64>(0, (agora.secsTo(alvo) + 59) / 60);
    // For example, 3085 minutes gives 2 days (3085/1440), 3 hours ((3085/60)%24 = 51%24) and 25
    // minutes.
    return QStringLiteral("Iniciará em: %1 dia(s), %2 h e %3 min.")
        .arg(minutos / (24 * 60))
        .arg((minutos / 60) % 24)
        .arg(minutos % 60);
}

} // namespace AgendaEnvio
