/*
 * A table model over the entries of one exclusion list, with three text columns (email, date,
 * origin) loaded all at once into gLinhas along with each row's id. carregar resets the whole
 * model. Views edit cells through setData, which writes that one column through the module and
 * updates the cached row only when the write succeeds. The display role shows dates as dd/MM/yyyy,
 * while the edit role returns the stored text.
 */
#include "exclusion/ModeloEntradasExclusao.h"

#include "database/TdtmBanco.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {
// The model column index picks both the cached value and this database column name in carregar and
// setData, so this order is the column order.
const char* const kColunasBanco[] = {"email", "data", "origem"};
}

ModeloEntradasExclusao::ModeloEntradasExclusao(TdtmUnsubscribe* modulo, QObject* parent)
    : QAbstractTableModel(parent), gModulo(modulo) {}

void ModeloEntradasExclusao::carregar(qint64 id_blacklist) {
    // Id 0 leaves the model empty. Column positions are looked up by name once, before the rows
    // are read.
    beginResetModel();
    gIdLista = id_blacklist;
    gLinhas.clear();
    if (id_blacklist != 0) {
        Sqlite::Comando c = TdtmBanco::instancia()->consultaBlackListDet(id_blacklist);
        const int iId = c.indiceColuna(QStringLiteral("id_blacklist_det"));
        int indices[qtdColunas];
        for (int i = 0; i < qtdColunas; ++i)
            indices[i] = c.indiceColuna(QLatin1String(kColunasBanco[i]));
        while (c.next()) {
            Linha l;
            l.id = c.valor(iId).toLongLong();
            for (int i = 0; i < qtdColunas; ++i)
                l.valores[i] = c.valor(indices[i]).toString();
            gLinhas.append(std::move(l));
        }
    }
    endResetModel();
}

qint64 ModeloEntradasExclusao::idDaLinha(int linha) const {
    // An out-of-range row gives 0 here and an empty string in emailDaLinha.
    return linha >= 0 && linha < gLinhas.size() ? gLinhas.at(linha).id : 0;
}

QString ModeloEntradasExclusao::emailDaLinha(int linha) const {
    return linha >= 0 && linha < gLinhas.size() ? gLinhas.at(linha).valores[colEmail] : QString();
}

int ModeloEntradasExclusao::localizar(const QString& inicio) const {
    // Returns the first row whose email starts with the trimmed text, ignoring case; empty text or
    // no match gives -1.
    const QString t = inicio.trimmed();
    if (t.isEmpty())
        return -1;
    for (int i = 0; i < gLinhas.size(); ++i)
        if (gLinhas.at(i).valores[colEmail].startsWith(t, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString ModeloEntradasExclusao::textoColuna(int coluna) const {
    if (coluna < 0 || coluna >= qtdColunas)
        return {};
    QStringList r;
    r.reserve(gLinhas.size());
    for (const Linha& l : gLinhas) {
        // The date column is converted as in the table; blank values are skipped and the rest
        // joined with newlines.
        const QString v = coluna == colData ? dataParaExibir(l.valores[coluna]).trimmed()
                                            : l.valores[coluna].trimmed();
        if (!v.isEmpty())
            r << v;
    }
    return r.join(QLatin1Char('\n'));
}

QString ModeloEntradasExclusao::nomeColuna(int coluna) {
    switch (coluna) {
    case colEmail:
        return QStringLiteral("E-mail");
    case colData:
        return QStringLiteral("Data");
    case colOrigem:
        return QStringLiteral("Origem");
    default:
        return {};
    }
}

QString ModeloEntradasExclusao::dataParaExibir(const QString& gravada) {
    // Accepts only a bare date, or a date plus time joined by a space or "T", with optional
    // seconds. The character at index 10 becomes a space, and a 16-character value gets ":00".
    // Invalid calendar values or any other format return the original text, untrimmed.
    static const QRegularExpression soData(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression comHora(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}(:\\d{2})?$"));
    const QString t = gravada.trimmed();
    if (soData.match(t).hasMatch()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return d.toString(QStringLiteral("dd/MM/yyyy"));
    } else if (comHora.match(t).hasMatch()) {
        QString norm = t;
        norm[10] = QLatin1Char(' ');
        if (norm.size() == 16)
            norm += QStringLiteral(":00");
        const QDateTime dh = QDateTime::fromString(norm, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dh.isValid())
            return dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return gravada;
}

int ModeloEntradasExclusao::rowCount(const QModelIndex& pai) const {
    // A flat table: any valid parent has no rows or columns.
    return pai.isValid() ? 0 : int(gLinhas.size());
}

int ModeloEntradasExclusao::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : qtdColunas;
}

QVariant ModeloEntradasExclusao::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= gLinhas.size() || indice.column() >= qtdColunas)
        return {};
    const QString& v = gLinhas.at(indice.row()).valores[indice.column()];
    // Display converts dates, but the edit role gives the stored text, so an editor works on the
    // stored form.
    if (papel == Qt::DisplayRole)
        return indice.column() == colData ? dataParaExibir(v) : v;
    if (papel == Qt::EditRole)
        return v;
    return {};
}

QVariant ModeloEntradasExclusao::headerData(int secao, Qt::Orientation orientacao,
                                            int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole)
        return nomeColuna(secao);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

Qt::ItemFlags ModeloEntradasExclusao::flags(const QModelIndex& indice) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    // Every valid cell is editable, date and origin included.
    if (indice.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloEntradasExclusao::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
    if (!indice.isValid() || papel != Qt::EditRole || indice.row() >= gLinhas.size() ||
        indice.column() >= qtdColunas)
        return false;
    Linha& l = gLinhas[indice.row()];
    // Only the email is trimmed; an unchanged value returns false without writing.
    const QString novo =
        indice.column() == colEmail ? valor.toString().trimmed() : valor.toString();
    if (novo == l.valores[indice.column()])
        return false;
    // On a failed write, the cached value is left as it was, recarregar is called and false is
    // returned.
    if (!gModulo->alterarEntrada(l.id, QLatin1String(kColunasBanco[indice.column()]), novo)) {
        recarregar();
        return false;
    }
    l.valores[indice.column()] = novo;
    emit dataChanged(indice, indice);
    return true;
}
