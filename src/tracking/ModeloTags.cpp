/*
 * Shows the rows of tbTags as a Qt table model that loads in pages. recarregar resets the model,
 * rereads the column names and counts the matching rows, then loads the first page. fetchMore adds
 * later pages of kTamanhoPagina rows through limit and offset as the view asks for them. The
 * count, the pages and valoresColuna all use the WHERE clause from condicao with the parameters
 * bound by ligar, so they always agree on one set of criteria. Each setter changes one criterion
 * and calls recarregar. recarregarSeMudou compares SQLite change counters so it can skip a reload
 * when nothing was written.
 */
#include "tracking/ModeloTags.h"

#include "database/Sqlite.h"

#include <sqlite3.h>

ModeloTags::ModeloTags(Sqlite::Conexao& conexao, QObject* parent, bool carregar)
    : QAbstractTableModel(parent), gCon(conexao) {
    // With carregar false, gLida stays false, so the first recarregarSeMudou reloads whatever the
    // version says.
    if (carregar)
        recarregar();
}

const QStringList& ModeloTags::colunasFiltro() {
    // Each name is pasted into condicao's SQL as a column reference, and the concatenation follows
    // this order.
    static const QStringList c = {"url_origem", "url_acesso",  "data",      "email",
                                  "phone",      "idparam",     "cidade",    "uf",
                                  "pais",       "dispositivo", "user_agent"};
    return c;
}

int ModeloTags::indiceColuna(const QString& nome) const {
    // Compares names case-insensitively, returns the first match, and returns -1 when no name
    // matches or no columns have been read yet.
    for (int i = 0; i < gColunas.size(); ++i)
        if (gColunas.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ModeloTags::condicao() const {
    // Example with campaign X and filter "ab": (oculto <> 1) and idparam = :campanha and
    // instr(upper(coalesce(url_origem, '') || ' ' || ...), upper(:filtro)) > 0.
    QString w = gModo == Modo::NaoOcultos ? QStringLiteral("(oculto <> 1)")
                                          : QStringLiteral("(oculto = 1)");
    if (!gCampanha.isEmpty())
        w += QStringLiteral(" and idparam = :campanha");
    if (gFiltrando) {
        // A filter that is on but empty gives the clause "0", which matches no row, so the count
        // is 0 and no page is read; ligar binds nothing in that case, which matches the missing
        // placeholders.
        if (gFiltro.isEmpty())
            return QStringLiteral("0");
        QStringList partes;
        for (const QString& c : colunasFiltro())
            partes << QStringLiteral("coalesce(%1, '')").arg(c);
        // Maiúsculas dos dois lados pela mesma função, para o filtro casar com o texto.
        w += QStringLiteral(" and instr(upper(%1), upper(:filtro)) > 0")
                 .arg(partes.join(QStringLiteral(" || ' ' || ")));
    }
    return w;
}

template <typename C> void ModeloTags::ligar(C& c) const {
    // Must test exactly what condicao tests, so that each placeholder in the SQL gets a value and
    // no unused name is bound.
    if (!gCampanha.isEmpty())
        c.bind(QStringLiteral(":campanha"), gCampanha);
    if (gFiltrando && !gFiltro.isEmpty())
        c.bind(QStringLiteral(":filtro"), gFiltro.toUpper());
}

ModeloTags::Versao ModeloTags::versaoBanco() const {
    // Both counters stay -1 when the connection has no handle.
    Versao v;
    if (!gCon.handle())
        return v;
    v.proprias = sqlite3_total_changes64(gCon.handle());
    Sqlite::Comando c = gCon.preparar(QStringLiteral("PRAGMA data_version"));
    v.outras = c.next() ? c.valor(0).toLongLong() : -1;
    return v;
}

void ModeloTags::recarregarSeMudou() {
    const Versao v = versaoBanco();
    // Reloads when nothing has been read yet, when data_version could not be read (outras is -1),
    // or when either counter differs from the snapshot.
    if (gLida && v.outras >= 0 && v == gVersao)
        return;
    recarregar();
}

void ModeloTags::recarregar() {
    // The snapshot is taken before reading, so a write that lands during the reload makes the next
    // recarregarSeMudou see a difference.
    gVersao = versaoBanco();
    gLida = true;
    // The reset brackets the replacement of columns and rows, so attached views never see the old
    // rows under the new columns.
    beginResetModel();
    gColunas = gCon.colunas(QStringLiteral("tbTags"));
    // Rebuilt with the column list, since data needs it to compute IdadeRole.
    gColDataHora = indiceColuna(QStringLiteral("data_hora"));
    gLinhas.clear();
    Sqlite::Comando c =
        gCon.preparar(QStringLiteral("select count(*) from tbTags where ") + condicao());
    ligar(c);
    gTotal = c.next() ? c.valor(0).toLongLong() : 0;
    endResetModel();
    // Loads the first page right away so the grid is not empty until the user scrolls.
    if (canFetchMore({}))
        fetchMore({});
}

bool ModeloTags::canFetchMore(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children, and there is more to load while fewer
    // rows are loaded than were counted.
    return !parent.isValid() && gLinhas.size() < gTotal;
}

void ModeloTags::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || gColunas.isEmpty())
        return;
    const QString ordem = ordemSql();
    Sqlite::Comando c = gCon.preparar(
        QStringLiteral("select * from tbTags where %1 order by %2 limit :lim offset :ini")
            .arg(condicao(), ordem));
    ligar(c);
    c.bind(QStringLiteral(":lim"), kTamanhoPagina);
    // The offset is the number of rows already loaded: with 1000 loaded, this query reads rows
    // 1000 to 1499.
    c.bind(QStringLiteral(":ini"), qint64(gLinhas.size()));
    QVector<QVector<QVariant>> novas;
    while (c.next()) {
        // The row width comes from the statement, not from gColunas.
        QVector<QVariant> l(c.numeroColunas());
        for (int i = 0; i < l.size(); ++i)
            l[i] = c.valor(i);
        novas.append(l);
    }
    if (novas.isEmpty()) {
        // A tabela mudou por baixo: o total lido não vale mais.
        gTotal = gLinhas.size();
        return;
    }
    // Example: 500 rows loaded and 500 new ones gives rows 500 to 999.
    beginInsertRows({}, int(gLinhas.size()), int(gLinhas.size() + novas.size() - 1));
    gLinhas += novas;
    endInsertRows();
}

QString ModeloTags::ordemSql() const {
    // The sort column is quoted, and id_tag breaks ties so that limit and offset pages stay stable
    // among equal values; -1 or an out-of-range column falls back to the default order.
    if (gColunaOrdem >= 0 && gColunaOrdem < gColunas.size())
        // O nome vem da própria tabela, nunca de fora.
        return QStringLiteral("\"%1\" %2, id_tag %2")
            .arg(gColunas.at(gColunaOrdem),
                 gOrdem == Qt::AscendingOrder ? QStringLiteral("asc") : QStringLiteral("desc"));
    return QStringLiteral("data_hora desc, id_tag desc");
}

QStringList ModeloTags::valoresColuna(int coluna) const {
    QStringList r;
    // An out-of-range column gives an empty list, with no query.
    if (coluna < 0 || coluna >= gColunas.size())
        return r;
    // A single query with no paging, so it also covers rows the grid has not fetched yet.
    Sqlite::Comando c =
        gCon.preparar(QStringLiteral("select \"%1\" from tbTags where %2 order by %3")
                          .arg(gColunas.at(coluna), condicao(), ordemSql()));
    ligar(c);
    while (c.next()) {
        // NULL and blank cells become empty strings after trimming and are skipped.
        const QString v = c.valor(0).toString().trimmed();
        if (!v.isEmpty())
            r << v;
    }
    return r;
}

void ModeloTags::exibirSomenteNaoOcultos() {
    gModo = Modo::NaoOcultos;
    // Also turns the filter off; the filter text stays stored but condicao ignores it.
    gFiltrando = false;
    recarregar();
}

void ModeloTags::exibirSomenteOcultos() {
    gModo = Modo::SomenteOcultos;
    recarregar();
}

void ModeloTags::setCampanha(const QString& campanha) {
    gCampanha = campanha;
    recarregar();
}

void ModeloTags::setFiltro(const QString& texto) {
    gFiltro = texto.trimmed();
    // Turns the filter on even for blank text, which condicao turns into a clause that matches
    // nothing.
    gFiltrando = true;
    recarregar();
}

void ModeloTags::desligarFiltro() {
    gFiltrando = false;
    gFiltro.clear();
    recarregar();
}

void ModeloTags::ordenarPor(int coluna, Qt::SortOrder ordem) {
    gColunaOrdem = coluna;
    gOrdem = ordem;
    recarregar();
}

int ModeloTags::rowCount(const QModelIndex& parent) const {
    // Counts loaded rows only; total() gives the full count.
    return parent.isValid() ? 0 : int(gLinhas.size());
}

int ModeloTags::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(gColunas.size());
}

QVariant ModeloTags::valor(int linha, const QString& coluna) const {
    const int c = indiceColuna(coluna);
    // An unknown column name or an out-of-range row gives an invalid QVariant.
    if (linha < 0 || linha >= gLinhas.size() || c < 0)
        return {};
    return gLinhas.at(linha).value(c);
}

QVariant ModeloTags::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= gLinhas.size())
        return {};
    const QVector<QVariant>& l = gLinhas.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return l.value(index.column()).toString();
    case IdadeRole: {
        // Parses the first 19 characters of data_hora. When there is no data_hora column, the
        // value is empty, the date is invalid and the result is Antiga.
        const QDateTime quando = QDateTime::fromString(l.value(gColDataHora).toString().left(19),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QDateTime agora = gAgora();
        if (!quando.isValid() || quando.date() != agora.date())
            return int(Idade::Antiga);
        // Example with the clock at 10:15: an event at 09:30 gives 2700 s, which is Recente; an
        // event at 08:00 gives 8100 s, which is Hoje.
        return int(quando.secsTo(agora) < 3600 ? Idade::Recente : Idade::Hoje);
    }
    case IpRole:
        return valor(index.row(), QStringLiteral("ip"));
    case CampanhaRole:
        return valor(index.row(), QStringLiteral("idparam"));
    default:
        return {};
    }
}

QVariant ModeloTags::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return gColunas.value(section);
    return QAbstractTableModel::headerData(section, o, role);
}
