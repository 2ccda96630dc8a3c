/*
 * Table model for the exclusion lists. recarregar copies the rows from the module's listas() into
 * gLinhas, and the model serves them as two columns: id and name. Only the name can be edited.
 * setData trims the new name and writes it through alterarLista. The cached row changes only after
 * that write succeeds; otherwise the whole model is reloaded from the database.
 */
#include "exclusion/ModeloListasExclusao.h"

ModeloListasExclusao::ModeloListasExclusao(TdtmUnsubscribe* modulo, QObject* parent)
    : QAbstractTableModel(parent), gModulo(modulo) {}

void ModeloListasExclusao::recarregar() {
    // The reset around the replacement makes attached views drop their indexes and selection
    // instead of pointing past the end of the new list.
    beginResetModel();
    gLinhas = gModulo->listas();
    endResetModel();
}

qint64 ModeloListasExclusao::idDaLinha(int linha) const {
    // Out-of-range rows, including -1 for "no selection", give 0, which no stored list is expected
    // to use.
    return linha >= 0 && linha < gLinhas.size() ? gLinhas.at(linha).id_blacklist : 0;
}

QString ModeloListasExclusao::nomeDaLinha(int linha) const {
    return linha >= 0 && linha < gLinhas.size() ? gLinhas.at(linha).nome : QString();
}

// Linear search over the cached rows; -1 when the id is not loaded, e.g. after a reload that no
// longer has it.
int ModeloListasExclusao::linhaDoId(qint64 id) const {
    for (int i = 0; i < gLinhas.size(); ++i)
        if (gLinhas.at(i).id_blacklist == id)
            return i;
    return -1;
}

int ModeloListasExclusao::localizar(const QString& inicio) const {
    const QString t = inicio.trimmed();
    // A blank search text matches nothing, so clearing the search box does not jump to the first
    // row.
    if (t.isEmpty())
        return -1;
    for (int i = 0; i < gLinhas.size(); ++i)
        if (gLinhas.at(i).nome.startsWith(t, Qt::CaseInsensitive))
            return i;
    return -1;
}

int ModeloListasExclusao::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(gLinhas.size());
}

int ModeloListasExclusao::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : qtdColunas;
}

QVariant ModeloListasExclusao::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= gLinhas.size())
        return {};
    const RegistroLista& l = gLinhas.at(indice.row());
    // EditRole returns the same value as DisplayRole, so the editor opens with the current name.
    if (papel == Qt::DisplayRole || papel == Qt::EditRole)
        return indice.column() == colId ? QVariant(l.id_blacklist) : QVariant(l.nome);
    if (papel == Qt::TextAlignmentRole && indice.column() == colId)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (papel == Qt::ToolTipRole && !l.descricao.isEmpty())
        return l.descricao;
    return {};
}

QVariant ModeloListasExclusao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    return secao == colId ? QStringLiteral("ID") : QStringLiteral("Nome da lista");
}

Qt::ItemFlags ModeloListasExclusao::flags(const QModelIndex& indice) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    if (indice.isValid() && indice.column() == colNome)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloListasExclusao::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
    if (!indice.isValid() || papel != Qt::EditRole || indice.column() != colNome ||
        indice.row() >= gLinhas.size())
        return false;
    RegistroLista& l = gLinhas[indice.row()];
    const QString novo = valor.toString().trimmed();
    // Comparison is after trimming, so "Clientes " over "Clientes" returns false without touching
    // the database.
    if (novo == l.nome)
        return false;
    if (!gModulo->alterarLista(l.id_blacklist, novo)) {
        // A edição é desfeita: a grade volta ao que está gravado.
        recarregar();
        return false;
    }
    // On success the cached row is patched in place rather than reloaded, and only this cell is
    // announced.
    l.nome = novo;
    emit dataChanged(indice, indice);
    return true;
}
