/*
 * Presents a list of ImagemOnline as a flat, read-only table with kColunas columns. showFiles
 * replaces the whole list. ordenarPor sorts it in place, toggling the direction when the same
 * column is chosen again. locateFiles finds the first row whose id or original name contains a
 * search text. Rows are addressed by position, so any reset or sort changes which image a row
 * index refers to.
 */
#include "images/ModeloImagens.h"

#include <QLocale>
#include <algorithm>

ModeloImagens::ModeloImagens(QObject* parent) : QAbstractTableModel(parent) {}

int ModeloImagens::rowCount(const QModelIndex& pai) const {
    // A flat table: child indexes have no rows or columns.
    return pai.isValid() ? 0 : int(gImagens.size());
}

int ModeloImagens::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : kColunas;
}

QVariant ModeloImagens::data(const QModelIndex& i, int papel) const {
    // Rejects rows past the end, for example an index left over from before a reset.
    if (!i.isValid() || i.row() >= gImagens.size())
        return {};
    const ImagemOnline& m = gImagens.at(i.row());
    // The tooltip repeats the cell text, so long names can be read in full.
    if (papel == Qt::DisplayRole || papel == Qt::ToolTipRole) {
        switch (i.column()) {
        case colId:
            return m.id;
        case colNome:
            return m.nomeOriginal;
        case colExtensao:
            return m.extensao;
        case colCadastro:
            // Dates are shown in Brazilian Portuguese short format, whatever the system locale.
            return QLocale(QLocale::Portuguese, QLocale::Brazil)
                .toString(m.cadastro, QLocale::ShortFormat);
        case colTamanho:
            return QString::number(m.tamanhoKb);
        default:
            return {};
        }
    }
    // Only the size column is right-aligned; the other cells use the view's default alignment.
    if (papel == Qt::TextAlignmentRole && i.column() == colTamanho)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModeloImagens::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o != Qt::Horizontal || papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(secao, o, papel);
    // This array must keep kColunas entries, in the same order as the col constants.
    static const char* const nomes[kColunas] = {"ID", "Nome original", "Extensão", "Cadastro",
                                                "Tamanho (kb)"};
    return secao >= 0 && secao < kColunas ? QString::fromUtf8(nomes[secao]) : QVariant();
}

void ModeloImagens::showFiles(const QList<ImagemOnline>& aDados) {
    // A reset makes attached views drop their selection and reread every row.
    beginResetModel();
    gImagens = aDados;
    endResetModel();
}

void ModeloImagens::ordenarPor(int coluna) {
    if (coluna < 0 || coluna >= kColunas)
        return;
    // Clicking the same column again flips the direction; a new column starts with gInvertido
    // false.
    if (coluna == gColunaOrdem)
        gInvertido = !gInvertido;
    else {
        gColunaOrdem = coluna;
        gInvertido = false;
    }
    // Negativo: a antes de b na ordem crescente.
    const auto comparar = [c = gColunaOrdem](const ImagemOnline& a, const ImagemOnline& b) -> int {
        switch (c) {
        case colId:
            return a.id.compare(b.id, Qt::CaseInsensitive);
        case colNome:
            return a.nomeOriginal.compare(b.nomeOriginal, Qt::CaseInsensitive);
        case colExtensao:
            return a.extensao.compare(b.extensao, Qt::CaseInsensitive);
        case colCadastro:
            return a.cadastro < b.cadastro ? -1 : (b.cadastro < a.cadastro ? 1 : 0);
        default:
            return a.tamanhoKb < b.tamanhoKb ? -1 : (b.tamanhoKb < a.tamanhoKb ? 1 : 0);
        }
    };
    const bool crescente = gInvertido;
    // As linhas mudam de lugar: a seleção da lista recomeça (a janela escolhe de novo).
    beginResetModel();
    // stable_sort keeps rows that compare equal in their previous order, so sorting by one column
    // and then another keeps ties grouped by the first.
    std::stable_sort(gImagens.begin(), gImagens.end(),
                     [&](const ImagemOnline& a, const ImagemOnline& b) {
                         const int r = comparar(a, b);
                         return crescente ? r < 0 : r > 0;
                     });
    endResetModel();
}

int ModeloImagens::locateFiles(const QString& aEdtBusca) const {
    // An empty list gives -1, so callers can tell that there is no row to select.
    if (gImagens.isEmpty())
        return -1;
    const QString procura = aEdtBusca.toLower();
    for (int i = 0; i < gImagens.size(); ++i)
        if ((gImagens.at(i).id + gImagens.at(i).nomeOriginal).toLower().contains(procura))
            return i;
    return 0;
}
