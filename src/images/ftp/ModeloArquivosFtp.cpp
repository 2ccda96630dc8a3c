/*
 * Shows the FTP folder entries as a flat table with three columns for a view, and keeps the
 * header-click sort state in ColumnToSort and gOrdem. Rows arrive through definir in the order
 * given. clicarCabecalho updates the sort state and calls ordenar, which reorders the rows with a
 * comparison chosen by column. localizar serves a find box by searching the names.
 */
#include "images/ftp/ModeloArquivosFtp.h"

#include <algorithm>

ModeloArquivosFtp::ModeloArquivosFtp(QObject* parent) : QAbstractTableModel(parent) {}

void ModeloArquivosFtp::definir(const QList<EntradaFtp>& entradas) {
    beginResetModel();
    gEntradas = entradas;
    endResetModel();
}

// Columns out of range are ignored. Example from the start state (column 0, gOrdem false):
// clicking column 0 flips gOrdem to true, so names run A to Z. Clicking column 1 instead keeps
// gOrdem false, so the largest size comes first.
void ModeloArquivosFtp::clicarCabecalho(int coluna) {
    if (coluna < 0 || coluna >= qtdColunas)
        return;
    if (coluna == ColumnToSort) {
        gOrdem = !gOrdem;
    } else {
        ColumnToSort = coluna;
        gOrdem = false;
    }
    ordenar();
}

namespace {

// <0, 0 ou >0, como a comparação da coluna. Valores que não são número ou data ficam
// antes dos que são (e entre si, pelo texto).
int comparar(const EntradaFtp& a, const EntradaFtp& b, int coluna) {
    switch (coluna) {
    case ModeloArquivosFtp::colBytes: {
        bool okA = false, okB = false;
        // Sizes are compared as numbers when both parse, so "512" sorts before "2048", while plain
        // text order would put "2048" first.
        const qlonglong x = a.tamanho.trimmed().toLongLong(&okA);
        const qlonglong y = b.tamanho.trimmed().toLongLong(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
        if (okA != okB)
            return okA ? 1 : -1;
        return a.tamanho.compare(b.tamanho);
    }
    case ModeloArquivosFtp::colData: {
        const QDate x = FtpImagensTexto::lerData(a.data);
        const QDate y = FtpImagensTexto::lerData(b.data);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
        if (x.isValid() != y.isValid())
            return x.isValid() ? 1 : -1;
        return a.data.compare(b.data);
    }
    default:
        // Names ignore case, so "Foto.jpg" and "foto.jpg" compare equal and keep their relative
        // order under the stable sort.
        return a.nome.compare(b.nome, Qt::CaseInsensitive);
    }
}

} // namespace

// A full reset tells the view that every row may have moved. The stable sort keeps the earlier
// order among equal keys, so the previous sort acts as a tie-breaker.
void ModeloArquivosFtp::ordenar() {
    beginResetModel();
    const int coluna = ColumnToSort;
    const bool crescente = gOrdem;
    std::stable_sort(gEntradas.begin(), gEntradas.end(),
                     [coluna, crescente](const EntradaFtp& a, const EntradaFtp& b) {
                         const int c = comparar(a, b, coluna);
                         // With gOrdem true, entries comparing below go first. With false the test
                         // is inverted, so the larger key leads.
                         return crescente ? c < 0 : c > 0;
                     });
    endResetModel();
}

// Both sides are lowered first. An empty text matches the first row whenever the list has one,
// because every name contains the empty string.
int ModeloArquivosFtp::localizar(const QString& texto) const {
    const QString procura = texto.toLower();
    for (int i = 0; i < gEntradas.size(); ++i)
        if (gEntradas.at(i).nome.toLower().contains(procura))
            return i;
    return -1;
}

int ModeloArquivosFtp::rowCount(const QModelIndex& pai) const {
    // The table is flat: a valid parent has no children, so only the root reports rows.
    return pai.isValid() ? 0 : int(gEntradas.size());
}

int ModeloArquivosFtp::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : qtdColunas;
}

QVariant ModeloArquivosFtp::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= gEntradas.size())
        return {};
    const EntradaFtp& e = gEntradas.at(indice.row());
    if (papel == Qt::DisplayRole) {
        switch (indice.column()) {
        case colArquivo:
            return e.nome;
        case colBytes:
            return e.tamanho;
        case colData:
            return e.data;
        default:
            return {};
        }
    }
    if (papel == Qt::TextAlignmentRole && indice.column() == colBytes)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModeloArquivosFtp::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole)
        return {};
    switch (secao) {
    case colArquivo:
        return QStringLiteral("Arquivo");
    case colBytes:
        return QStringLiteral("Bytes");
    case colData:
        return QStringLiteral("Data");
    default:
        return {};
    }
}
