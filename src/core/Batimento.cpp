/*
 * Keeps one timestamp line in memory_clean.txt under Pasta, formatted by textoDataHoraFixo and
 * parsed by lerDataHoraFixo. pedirReinicio stores now minus 24 hours. apagar treats a missing file
 * as success, and ler returns an invalid QDateTime when reading fails or the file is empty.
 */
#include "Batimento.h"

#include "ArquivoTexto.h"
#include "Pasta.h"
#include "Util.h"

#include <QFile>

namespace Batimento {

QString caminho() {
    return Pasta::caminho(QStringLiteral("memory_clean.txt"));
}

bool escrever(const QDateTime& quando) {
    return ArquivoTexto::gravarLinhas(caminho(), {textoDataHoraFixo(quando)});
}

bool escreverAgora() {
    return escrever(QDateTime::currentDateTime());
}

bool pedirReinicio() {
    return escrever(QDateTime::currentDateTime().addSecs(-24 * 3600));
}

bool apagar() {
    if (!QFile::exists(caminho()))
        return true;
    return QFile::remove(caminho());
}

QDateTime ler() {
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho(), &ok);
    if (!ok || linhas.isEmpty())
        return {};
    return lerDataHoraFixo(linhas.first());
}

} // namespace Batimento
