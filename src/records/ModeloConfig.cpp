/*
 * A read-only, two-column table model over the lines of a NegConfig's NegFileData. The lines are
 * parsed into gLinhas in the constructor and again only in recarregar, so changes to the config
 * are not visible until recarregar is called. Each row is a title, a separator or a setting. The
 * extra fields are exposed to views through the custom Papel roles.
 */
#include "records/ModeloConfig.h"

#include "records/NegConfig.h"

ModeloConfig::ModeloConfig(const NegConfig* config, QObject* parent)
    : QAbstractTableModel(parent), gConfig(config) {
    gLinhas = lerLinhas();
}

QList<ModeloConfig::Linha> ModeloConfig::lerLinhas() const {
    QList<Linha> linhas;
    if (!gConfig)
        return linhas;
    const NegFileData& arq = gConfig->gNegFileData;
    linhas.reserve(arq.gFileData.size());
    for (int i = 0; i < arq.gFileData.size(); ++i) {
        const QString& texto = arq.gFileData.at(i);
        Linha l;
        // The title test comes first, so a line starting with '#' is never parsed for fields.
        // config keeps the '#' and textoTitulo drops it.
        if (texto.startsWith(QLatin1Char('#'))) {
            l.titulo = true;
            l.config = texto;
            l.textoTitulo = texto.mid(1);
        } else if (texto.startsWith(QLatin1Char('-'))) {
            l.separador = true;
            // A separator row always shows just "-", whatever else is on the line.
            l.config = QStringLiteral("-");
        } else {
            // Any line that is neither a title nor a separator becomes a setting; getLineValue
            // reads each field by name.
            l.config = arq.getLineValue(i, QStringLiteral("config"));
            l.valor = arq.getLineValue(i, QStringLiteral("value"));
            l.id = arq.getLineValue(i, QStringLiteral("id"));
            l.opcoes = arq.getLineValue(i, QStringLiteral("options"));
            l.notas = arq.getLineValue(i, QStringLiteral("notes"));
        }
        linhas.append(l);
    }
    return linhas;
}

void ModeloConfig::recarregar() {
    // The list swap sits between beginResetModel and endResetModel, so attached views drop their
    // old indexes and rows before the contents change.
    beginResetModel();
    gLinhas = lerLinhas();
    endResetModel();
}

int ModeloConfig::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(gLinhas.size());
}

int ModeloConfig::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ModeloConfig::data(const QModelIndex& index, int role) const {
    // This rejects indexes from another model and rows past the cached list. index.isValid already
    // excludes negative rows and columns.
    if (!index.isValid() || index.model() != this || index.row() >= gLinhas.size() ||
        index.column() > colValor)
        return {};
    const Linha& l = gLinhas.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Column colConfig shows the name; the other accepted column shows the current value.
        return index.column() == colConfig ? l.config : l.valor;
    case PapelTitulo:
        return l.titulo;
    case PapelTextoTitulo:
        return l.textoTitulo;
    case PapelSeparador:
        return l.separador;
    case PapelId:
        return l.id;
    case PapelOpcoes:
        return l.opcoes;
    case PapelNotas:
        return l.notas;
    default:
        return {};
    }
}

QVariant ModeloConfig::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == colConfig)
        return QStringLiteral("Configuração");
    if (section == colValor)
        return QStringLiteral("Valor atual");
    return {};
}

Qt::ItemFlags ModeloConfig::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemIsEditable is absent, so views cannot edit cells in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
