/*
 * Keeps at most gLimite strings in a deque with the newest at the front, plus a running total of
 * everything added since the last reset. acrescentar trims the oldest rows and prepends the batch
 * inside the row notifications views need, then reports the new total.
 */
#include "sending/ModeloLinhasRecentes.h"

#include <algorithm>

// A limit below 1 is raised to 1, so every batch has room for at least one row.
ModeloLinhasRecentes::ModeloLinhasRecentes(int limite, QObject* parent)
    : QAbstractListModel(parent), gLimite(std::max(1, limite)) {}

int ModeloLinhasRecentes::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(gLinhas.size());
}

QVariant ModeloLinhasRecentes::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() < 0 || size_t(indice.row()) >= gLinhas.size())
        return {};
    if (papel == Qt::DisplayRole || papel == Qt::ToolTipRole)
        return gLinhas[size_t(indice.row())];
    return {};
}

QString ModeloLinhasRecentes::linha(int posicao) const {
    return posicao >= 0 && size_t(posicao) < gLinhas.size() ? gLinhas[size_t(posicao)] : QString();
}

void ModeloLinhasRecentes::acrescentar(const QStringList& linhas) {
    if (linhas.isEmpty())
        return;
    // The total counts the whole batch, including lines that will not fit.
    gTotal += linhas.size();
    // Do lote só importam as que cabem.
    const qsizetype entram = std::min<qsizetype>(linhas.size(), gLimite);
    // Example: limit 1000, 990 stored, a batch of 30: entram is 30 and sobram is 20, so rows 970
    // to 989, the oldest at the back, are removed first.
    const int sobram = int(gLinhas.size()) + int(entram) - gLimite;
    if (sobram > 0) {
        const int primeira = int(gLinhas.size()) - sobram;
        beginRemoveRows({}, primeira, int(gLinhas.size()) - 1);
        gLinhas.erase(gLinhas.end() - sobram, gLinhas.end());
        endRemoveRows();
    }
    beginInsertRows({}, 0, int(entram) - 1);
    // A mais nova do lote fica em cima.
    for (qsizetype i = linhas.size() - entram; i < linhas.size(); ++i)
        gLinhas.push_front(linhas.at(i));
    endInsertRows();
    emit totalMudou(gTotal);
}

void ModeloLinhasRecentes::zerar() {
    beginResetModel();
    gLinhas.clear();
    gTotal = 0;
    endResetModel();
    emit totalMudou(0);
}
