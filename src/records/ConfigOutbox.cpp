/*
 * Reads and writes the single save_errors flag of config_outbox.txt. lerSimNao turns the text into
 * a bool, and gravarSimNao turns the bool back into text.
 */
#include "records/ConfigOutbox.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "records/ArquivoConfig.h"

namespace ConfigOutbox {

namespace {
const QString kSaveErrors = QStringLiteral("save_errors");
}

QString caminhoArquivo() {
    return Pasta::caminho(QStringLiteral("config_outbox.txt"));
}

bool lerSaveErrors() {
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminhoArquivo(), &ok);
    // A file that cannot be read counts as "no".
    if (!ok)
        return false;
    return lerSimNao(ArquivoConfig::valor(linhas, kSaveErrors));
}

bool gravarSaveErrors(bool valor) {
    // The whole file is replaced by this one line, so any other lines in it are lost.
    return ArquivoConfig::gravarLinhas(caminhoArquivo(),
                                       {kSaveErrors + QLatin1Char('=') + gravarSimNao(valor)});
}

} // namespace ConfigOutbox
