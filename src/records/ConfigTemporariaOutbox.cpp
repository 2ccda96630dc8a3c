/*
 * Parses the outbox recado from name=value lines into a Recado. The file can then be removed with
 * apagar.
 */
#include "records/ConfigTemporariaOutbox.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "records/ArquivoConfig.h"

#include <QFile>

namespace ConfigTemporariaOutbox {

QString caminhoArquivo() {
    return Pasta::caminho(QStringLiteral("outbox-temp-config.txt"));
}

std::optional<Recado> ler() {
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminhoArquivo(), &ok);
    if (!ok)
        return std::nullopt;
    // O minuto vem primeiro: sem ele o recado não vale, nem a parte da janela.
    bool numero = false;
    Recado r;
    // Trimming lets " 15 " parse as 15. An empty or missing value fails toInt and discards the
    // whole recado.
    r.minuto = ArquivoConfig::valor(linhas, QStringLiteral("minuto")).trimmed().toInt(&numero);
    if (!numero)
        return std::nullopt;
    r.cxVisivel =
        ArquivoConfig::valor(linhas, QStringLiteral("cxVisivel")).trimmed() == QLatin1String("1");
    return r;
}

bool apagar() {
    const QString caminho = caminhoArquivo();
    // A file that is already gone counts as deleted. Otherwise the result is whatever
    // QFile::remove returns.
    return !QFile::exists(caminho) || QFile::remove(caminho);
}

} // namespace ConfigTemporariaOutbox
