/*
 * Reads and writes configuration records through the NegFileData it owns. Lookups find the first
 * record whose config or id field matches exactly, ignoring case, and then read another field of
 * that record. Writes first check the value against that record's options. They then edit the
 * value field in memory and save the whole file at once, restoring the old line if either step
 * fails. Until openConfig succeeds the line list is empty, so every read returns empty text and
 * every write returns false.
 */
#include "records/NegConfig.h"

#include "core/Notificador.h"
#include "core/Pasta.h"

#include <QFileInfo>

namespace {
const QString kId = QStringLiteral("id");
const QString kConfig = QStringLiteral("config");
const QString kValue = QStringLiteral("value");
const QString kOptions = QStringLiteral("options");
const QString kNotes = QStringLiteral("notes");

// Commas become line breaks and only the outer whitespace is trimmed, so "sim, não" gives "sim\n
// não" with the inner space kept.
QString opcoesEmLinhas(QString opcoes) {
    opcoes.replace(QLatin1Char(','), QLatin1Char('\n'));
    return opcoes.trimmed();
}
} // namespace

bool NegConfig::openConfig(const QString& nomeArquivo) {
    const QString caminho = Pasta::caminho(nomeArquivo);
    if (!QFileInfo::exists(caminho))
        return false;
    if (!gNegFileData.openFile(caminho)) {
        msgErro(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(caminho));
        return false;
    }
    return true;
}

QString NegConfig::readConfig(const QString& nomeConfig) const {
    return gNegFileData.getFieldValue(kConfig, nomeConfig, kValue);
}

QString NegConfig::readConfigByID(const QString& campoID) const {
    return gNegFileData.getFieldValue(kId, campoID, kValue);
}

QString NegConfig::readDescricao(const QString& nomeConfig) const {
    return gNegFileData.getFieldValue(kConfig, nomeConfig, kNotes);
}

QString NegConfig::readFieldByID(const QString& id, const QString& campo) const {
    return gNegFileData.getFieldValue(kId, id, campo);
}

QString NegConfig::getPossibleValues(const QString& nomeConfig) const {
    return opcoesEmLinhas(gNegFileData.getFieldValue(kConfig, nomeConfig, kOptions));
}

QString NegConfig::readIndexById(const QString& id) const {
    // An empty current value is rejected here, because an empty string would be contained in every
    // option.
    const QString valor = readConfigByID(id);
    if (valor.isEmpty())
        return QStringLiteral("-1");
    const QStringList opcoes = opcoesEmLinhas(readFieldByID(id, kOptions)).split(QLatin1Char('\n'));
    for (int i = 0; i < opcoes.size(); ++i) {
        // This is a substring test, not equality: with options "disponível,pausada" and value
        // "pausada" the result is "1".
        if (opcoes.at(i).contains(valor))
            return QString::number(i);
    }
    return QStringLiteral("-1");
}

QString NegConfig::getConfigNameFromIndex(int indice) const {
    return gNegFileData.getLineValue(indice, kConfig);
}

QString NegConfig::getConfigIDFromIndex(int indice) const {
    return gNegFileData.getLineValue(indice, kId);
}

bool NegConfig::permitido(const QString& opcoes, const QString& valor) {
    // The "{p}" options accept any value, even an empty one.
    if (opcoes.trimmed() == QLatin1String(kQualquerValor))
        return true;
    // When the record is missing its options read as empty, so no non-empty value can be contained
    // in them.
    return !valor.isEmpty() && opcoes.toLower().contains(valor.toLower());
}

bool NegConfig::valorPermitido(const QString& nomeConfig, const QString& valor) const {
    return permitido(gNegFileData.getFieldValue(kConfig, nomeConfig, kOptions), valor);
}

bool NegConfig::gravarNaLinha(int linha, const QString& valor) {
    // findLine returns -1 for a missing record, and this check stops getLineValue and at() from
    // being given that -1.
    if (linha < 0 || !permitido(gNegFileData.getLineValue(linha, kOptions), valor))
        return false;
    // The raw text of the line is copied before editLine rewrites it, so a failed edit or save can
    // put it back.
    const QString antes = gNegFileData.gFileData.at(linha);
    if (!gNegFileData.editLine(linha, kValue, valor) || !gNegFileData.saveFileData()) {
        // A memória volta a ser o que está no disco: a grade não pode mostrar um valor
        // que não foi gravado.
        gNegFileData.gFileData[linha] = antes;
        return false;
    }
    return true;
}

bool NegConfig::setConfig(const QString& nomeConfig, const QString& valor) {
    return gravarNaLinha(gNegFileData.findLine(kConfig, nomeConfig, true), valor);
}

bool NegConfig::setConfigById(const QString& aid, const QString& valor) {
    return gravarNaLinha(gNegFileData.findLine(kId, aid, true), valor);
}
