/*
 * Presents the non-"cid:" entries of a ListaAnexos as a flat table with three columns. The
 * constructor connects the list's alterada signal to recarregar, so every change resets the model
 * and re-reads each file size. The referenced ListaAnexos must outlive the model.
 */
#include "ModeloAnexos.h"

#include "ListaAnexos.h"

#include <QFileInfo>

ModeloAnexos::ModeloAnexos(ListaAnexos& lista, QObject* parent)
    : QAbstractTableModel(parent), gAnexos(lista) {
    connect(&gAnexos, &ListaAnexos::alterada, this, &ModeloAnexos::recarregar);
    recarregar();
}

void ModeloAnexos::recarregar() {
    // A full reset rather than row signals, because definir can replace and reorder the whole list
    // at once.
    beginResetModel();
    gLinhas.clear();
    for (const QString& c : gAnexos.lista())
        if (!ListaAnexos::ehEmbutida(c))
            gLinhas.append({c, ListaAnexos::tamanhoArquivo(c)});
    endResetModel();
}

int ModeloAnexos::rowCount(const QModelIndex& pai) const {
    // Flat table: only the invisible root has children.
    return pai.isValid() ? 0 : int(gLinhas.size());
}

int ModeloAnexos::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : 3;
}

QString ModeloAnexos::caminho(int linha) const {
    return linha >= 0 && linha < gLinhas.size() ? gLinhas.at(linha).caminho : QString();
}

qint64 ModeloAnexos::bytes(int linha) const {
    // Returns -1 both for an out-of-range row and for a file that could not be opened.
    return linha >= 0 && linha < gLinhas.size() ? gLinhas.at(linha).bytes : -1;
}

QVariant ModeloAnexos::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= gLinhas.size())
        return {};
    const Linha& l = gLinhas.at(indice.row());
    if (papel == Qt::DisplayRole) {
        switch (indice.column()) {
        case colArquivo:
            return QFileInfo(l.caminho).fileName();
        case colTamanho:
            // An unreadable file (bytes -1) shows as "0,00 kb" through kb().
            return ListaAnexos::textoTamanho(l.bytes);
        case colCaminho:
            return l.caminho;
        default:
            return {};
        }
    }
    if (papel == Qt::TextAlignmentRole && indice.column() == colTamanho)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip gives the full path in every column.
    if (papel == Qt::ToolTipRole)
        return l.caminho;
    return {};
}

QVariant ModeloAnexos::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o != Qt::Horizontal || papel != Qt::DisplayRole)
        return {};
    switch (secao) {
    case colArquivo:
        return QStringLiteral("Arquivo");
    case colTamanho:
        return QStringLiteral("Tamanho");
    case colCaminho:
        return QStringLiteral("Caminho");
    default:
        return {};
    }
}
