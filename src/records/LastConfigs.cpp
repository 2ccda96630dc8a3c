/*
 * Maps lastconfigs.txt to CamposCampanha by line position. Reading stops at the first missing line
 * and leaves the later fields untouched. Writing always produces all six lines, with the fourth
 * left empty, and flattens line breaks in the three text fields.
 */
#include "records/LastConfigs.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "records/ArquivoConfig.h"

#include <QStringList>

namespace LastConfigs {

namespace {
// O arquivo é por posição: uma quebra de linha dentro de um valor empurraria os campos
// seguintes para a linha errada.
QString umaLinha(QString texto) {
    // CR LF is replaced first, so a Windows break becomes one space instead of two.
    texto.replace(QLatin1String("\r\n"), QLatin1String(" "));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto;
}
} // namespace

QString caminhoArquivo() {
    return Pasta::caminho(QStringLiteral("lastconfigs.txt"));
}

bool ler(CamposCampanha& campos, const QString& caminho) {
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho, &ok);
    if (!ok)
        return false;
    const qsizetype n = linhas.size();
    // An empty file still counts as success, and no field changes.
    if (n < 1)
        return true;
    campos.assunto = linhas.at(0);
    if (n < 2)
        return true;
    campos.nomeRemetente = linhas.at(1);
    if (n < 3)
        return true;
    campos.emailResposta = linhas.at(2);
    // linha 4: reservada
    if (n < 5)
        return true;
    // Index 4 is the fifth line; index 3 is the reserved line and is skipped.
    campos.semRemetente = lerSimNao(linhas.at(4));
    if (n < 6)
        return true;
    bool numero = false;
    const int formato = linhas.at(5).trimmed().toInt(&numero);
    // A value such as "3", "-1" or "abc" keeps the previous format.
    if (numero && formato >= 0 && formato <= 2)
        campos.formatoMensagem = formato;
    return true;
}

bool gravar(const CamposCampanha& campos, const QString& caminho) {
    // Only the free-text fields go through umaLinha. The flag and the format index are generated
    // text and contain no line breaks.
    return ArquivoConfig::gravarLinhas(
        caminho,
        {umaLinha(campos.assunto), umaLinha(campos.nomeRemetente), umaLinha(campos.emailResposta),
         QString(), campos.semRemetente ? QStringLiteral("true") : QStringLiteral("false"),
         QString::number(campos.formatoMensagem)});
}

} // namespace LastConfigs
