/*
 * Serves tbLog rows to a Qt table view in pages read on demand, so the view never holds the whole
 * table. recarregar resets the model and picks one of two modes: a full list of matching keys when
 * a text or category filter is set, or only a count, with keys fetched per page through
 * LIMIT/OFFSET. linha maps a row to a page and loads it through carregarPagina, which takes keys
 * from chavesDaPagina and then reads each row by primary key; descartarVelhas evicts the least
 * recently stamped pages past kMaxPaginas. LogAtividade signals drive rereads: insertions are
 * merged through a single-shot timer, deletions reread at once, and zerado only repaints NovoRole.
 */
#include "ModeloLog.h"

#include "database/LogAtividade.h"
#include "database/Sqlite.h"
#include "database/TdtmBanco.h"
#include "database/TiposLog.h"

#include <QElapsedTimer>
#include <climits>

// Creates the covering index first and drops the old one only after that succeeds. Returns false
// when the connection is closed or creation fails, and in that case the old index stays.
bool ModeloLog::garantirIndice(Sqlite::Conexao& conexao) {
    if (!conexao.aberta() || !conexao.exec(QLatin1String(kSqlIndice)))
        return false;
    // O velho só sai depois que o novo existe; se não sair, só ocupa espaço.
    conexao.exec(QLatin1String(kSqlIndiceVelho));
    return true;
}

ModeloLog::ModeloLog(TdtmBanco* banco, QObject* parent)
    : QAbstractTableModel(parent), gBanco(banco) {
    // The result is ignored here, so a failure to create the index only leaves the queries slower.
    if (this->banco()->usavel())
        garantirIndice(this->banco()->conexao());

    gTimerAtualizar.setSingleShot(true);
    // Single shot: while the timer runs, further inserido signals are absorbed, because
    // agendarAtualizacao does not restart an active timer, so a burst ends in one reread.
    connect(&gTimerAtualizar, &QTimer::timeout, this, [this] { recarregar(true); });

    LogAtividade* log = LogAtividade::instancia();
    connect(log, &LogAtividade::inserido, this, &ModeloLog::agendarAtualizacao);
    connect(log, &LogAtividade::alterado, this, [this] { recarregar(false); });
    // Forgetting the new events changes only the NovoRole highlight, so all rows are repainted for
    // that role without a model reset; with no rows there is nothing to signal.
    connect(log, &LogAtividade::zerado, this, [this] {
        if (gQtd > 0)
            emit dataChanged(index(0, 0), index(gQtd - 1, kQtdColunas - 1), {NovoRole});
    });

    recarregar(false);
}

TdtmBanco* ModeloLog::banco() const {
    // Resolved on every call, so a null gBanco follows whatever TdtmBanco::instancia returns at
    // that moment.
    return gBanco ? gBanco : TdtmBanco::instancia();
}

int ModeloLog::atrasoAtualizacao() const {
    // The larger of the configured delay (negatives count as 0) and four times the last reread
    // cost; e.g. 50 ms configured and a 30 ms reread give 120 ms.
    return int(qMax<qint64>(qMax(0, gAtrasoAtualizacaoMs), 4 * gCustoReleituraMs));
}

void ModeloLog::setAtualizacaoAutomatica(bool ligada) {
    gAutomatica = ligada;
    // Turning it on rereads only if events arrived while it was off; turning it off just stops
    // future timed rereads.
    if (ligada && gPerdeuEventos)
        recarregar(true);
}

void ModeloLog::agendarAtualizacao() {
    // While off, only remember that something changed, so setAtualizacaoAutomatica can reread
    // later.
    if (!gAutomatica) {
        gPerdeuEventos = true;
        return;
    }
    // A running timer is left alone: the first event of a burst sets the deadline, and later ones
    // do not push it back.
    if (!gTimerAtualizar.isActive())
        gTimerAtualizar.start(atrasoAtualizacao());
}

void ModeloLog::setFiltro(const FiltroLog& filtro) {
    gFiltro = filtro;
    // Trimmed before recarregar checks temTexto, so surrounding spaces never reach the SQL filter.
    gFiltro.texto = gFiltro.texto.trimmed();
    recarregar(false);
}

void ModeloLog::atualizar() {
    recarregar(false);
}

void ModeloLog::recarregar(bool porInsercao) {
    // This reread already covers any pending timed one, so the timer stops and the missed-events
    // flag clears.
    gTimerAtualizar.stop();
    gPerdeuEventos = false;
    QElapsedTimer relogio;
    relogio.start();
    // Count before the reset, passed to recarregado so the view can compare old and new sizes.
    const int antes = gQtd;
    beginResetModel();
    // All caches are dropped inside begin/endResetModel, because after a reread a row number may
    // point to a different record.
    gPaginas.clear();
    gChaves.clear();
    gChavesPorPagina.clear();
    gQtd = 0;
    // The mode is fixed for this whole load; chavesDaPagina reads this flag until the next reread.
    gListaDeChaves = gFiltro.temTexto() || gFiltro.temCategoria();
    if (banco()->usavel()) {
        Sqlite::Conexao& conexao = banco()->conexao();
        if (gListaDeChaves) {
            // Os filtros de tipo e de texto examinam muitas linhas de qualquer jeito: uma
            // passada só, guardando as chaves que passam, em vez de uma por página.
            // O de texto lê a tabela inteira: em sequência (a subconsulta) é bem mais
            // rápido que pela ordem do índice, saltando na tabela a cada linha; depois só
            // as que passaram são ordenadas. O de tipo sozinho fica no índice.
            Sqlite::Comando c =
                gFiltro.temTexto()
                    ? gFiltro.preparar(conexao,
                                       QStringLiteral("SELECT ID_LOG FROM TBLOG WHERE ID_LOG IN "
                                                      "(SELECT ID_LOG FROM TBLOG"),
                                       QStringLiteral(")") + FiltroLog::ordem())
                    : gFiltro.preparar(conexao, QStringLiteral("SELECT ID_LOG FROM TBLOG"),
                                       FiltroLog::ordem());
            gChaves.reserve(1024);
            while (c.next())
                gChaves.append(c.valor(0).toLongLong());
            gQtd = int(gChaves.size());
        } else {
            Sqlite::Comando c =
                gFiltro.preparar(conexao, QStringLiteral("SELECT count(*) FROM TBLOG"));
            // count(*) is clamped to INT_MAX because the view's row count is an int.
            if (c.next())
                gQtd = int(qMin<qint64>(c.valor(0).toLongLong(), INT_MAX));
        }
    }
    endResetModel();
    // In key-list mode this includes the full key pass, which is what makes atrasoAtualizacao grow
    // under a costly text filter.
    gCustoReleituraMs = relogio.elapsed();
    emit recarregado(antes, gQtd, porInsercao);
}

int ModeloLog::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : gQtd;
}

int ModeloLog::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kQtdColunas;
}

Qt::ItemFlags ModeloLog::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant ModeloLog::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case colIdLog:
        return QStringLiteral("Código");
    case colTipoLog:
        return QStringLiteral("Tipo");
    case colDataHora:
        return QStringLiteral("Data e hora");
    case colQtd:
        return QStringLiteral("Qtd.");
    case colItem:
        return QStringLiteral("Item");
    case colDescricao:
        return QStringLiteral("Descrição");
    default:
        return {};
    }
}

QVariant ModeloLog::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= gQtd)
        return {};
    const Linha* l = linha(index.row());
    if (!l)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case colIdLog:
            // Id -1 marks placeholder rows for records that vanished; their code shows blank.
            return l->id < 0 ? QString() : QString::number(l->id);
        case colTipoLog:
            return TiposLog::nome(l->codigo);
        case colDataHora:
            return l->textoDataHora;
        case colQtd:
            // nulos[1] flags a NULL quantity, shown blank instead of 0.
            return l->nulos[1] ? QString() : QString::number(l->qtd);
        case colItem:
            return l->item;
        case colDescricao:
            return l->descricao;
        default:
            return {};
        }
    case Qt::ToolTipRole:
        if (index.column() == colItem && !l->item.isEmpty())
            return l->item;
        if (index.column() == colDescricao && !l->descricao.isEmpty())
            return l->descricao;
        return {};
    case IdLogRole:
        return l->id;
    case CodigoRole:
        // A NULL codigo returns an invalid value here, while the display columns use its converted
        // 0.
        return l->nulos[0] ? QVariant() : QVariant(l->codigo);
    case CorRole: {
        const qint64 cor = TiposLog::corRgb(l->codigo);
        // A negative result from corRgb means the type has no colour; otherwise it is returned
        // packed as uint.
        return cor < 0 ? QVariant() : QVariant(uint(cor));
    }
    case NovoRole:
        // Asked live from the log on each call, so it follows zerar without a reread.
        return LogAtividade::instancia()->ehNovo(l->id);
    case DataHoraRole:
        return FiltroLog::lerDataHora(l->dataHora);
    case TextoRegistroRole:
        return FiltroLog::textoRegistro(l->codigo, l->dataHora, l->item, l->descricao);
    default:
        return {};
    }
}

qint64 ModeloLog::idLog(int linhaGrade) const {
    const Linha* l = linha(linhaGrade);
    // -1 when the row is out of range or its page could not be loaded.
    return l ? l->id : -1;
}

const ModeloLog::Linha* ModeloLog::linha(int r) const {
    if (r < 0 || r >= gQtd)
        return nullptr;
    // With 256 rows per page, row 600 is page 2, index 88.
    const int p = r / kTamanhoPagina;
    auto it = gPaginas.find(p);
    if (it == gPaginas.end()) {
        if (!carregarPagina(p))
            return nullptr;
        // Looked up again because inserting into the hash invalidated the earlier iterator.
        it = gPaginas.find(p);
        if (it == gPaginas.end())
            return nullptr;
    }
    // The increasing counter marks this page as the most recently used for descartarVelhas.
    it->uso = ++gRelogio;
    const int i = r % kTamanhoPagina;
    // Null when the index falls past the rows the page holds.
    return i < it->linhas.size() ? &it->linhas.at(i) : nullptr;
}

QVector<qint64> ModeloLog::chavesDaPagina(int p) const {
    const qint64 inicio = qint64(p) * kTamanhoPagina;
    // In key-list mode pages are slices of gChaves; page 3 starts at key 768, and a start past the
    // end gives an empty page.
    if (gListaDeChaves)
        return inicio < gChaves.size() ? gChaves.mid(inicio, kTamanhoPagina) : QVector<qint64>();

    auto guardada = gChavesPorPagina.constFind(p);
    if (guardada != gChavesPorPagina.constEnd())
        return guardada.value();

    // Só as chaves: o índice cobre a consulta e ela nem toca a tabela. O OFFSET custa o
    // mesmo para uma página ou para três, então as vizinhas vêm junto: quem rola a grade
    // para cima ou para baixo não paga o salto de novo.
    const int primeira = qMax(0, p - 1);
    Sqlite::Comando c =
        gFiltro.preparar(banco()->conexao(), QStringLiteral("SELECT ID_LOG FROM TBLOG"),
                         FiltroLog::ordem() + QStringLiteral(" LIMIT :LIMITE OFFSET :INICIO"));
    c.bind(QStringLiteral(":LIMITE"), (p + 2 - primeira) * kTamanhoPagina);
    c.bind(QStringLiteral(":INICIO"), qint64(primeira) * kTamanhoPagina);
    QVector<qint64> todas;
    todas.reserve(3 * kTamanhoPagina);
    while (c.next())
        todas.append(c.valor(0).toLongLong());
    // The key cache is emptied wholesale once it passes four times the page limit, which bounds
    // memory without tracking use.
    if (gChavesPorPagina.size() > 4 * kMaxPaginas)
        gChavesPorPagina.clear();
    for (int q = primeira; q <= p + 1; ++q) {
        const qsizetype de = qsizetype(q - primeira) * kTamanhoPagina;
        // Pages past the keys returned are not stored, so a short final page holds only what
        // exists.
        if (de < todas.size())
            gChavesPorPagina.insert(q, todas.mid(de, kTamanhoPagina));
    }
    // Empty when the query brought no keys for p, for example when the database refused the
    // statement.
    return gChavesPorPagina.value(p);
}

bool ModeloLog::carregarPagina(int p) const {
    if (!banco()->usavel())
        return false;
    const QVector<qint64> chaves = chavesDaPagina(p);
    // Counted even when no keys came back, so the measurement reflects every load attempt.
    ++gPaginasLidas;

    Pagina pagina;
    // Sized from gQtd so the page has as many rows as the view was told; with gQtd 600, page 2
    // expects 88.
    const int esperadas = qMin(kTamanhoPagina, gQtd - p * kTamanhoPagina);
    pagina.linhas.resize(qMax(esperadas, int(chaves.size())));
    // One prepared statement serves every key, rebound after each reset.
    Sqlite::Comando c = banco()->conexao().preparar(
        QStringLiteral("SELECT ID_LOG, CODIGO_LOG, DATA_HORA, QTD, ITEM, DESCRICAO FROM TBLOG "
                       "WHERE ID_LOG = :ID"));
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        Linha& l = pagina.linhas[i];
        l.id = chaves.at(i);
        // If preparation failed, the rows keep only their keys and show no data.
        if (!c.valido())
            continue;
        c.reset();
        c.bind(QStringLiteral(":ID"), l.id);
        if (!c.next())
            continue; // apagada no meio do caminho: a linha fica vazia até a releitura
        const QVariant codigo = c.valor(1);
        const QVariant qtd = c.valor(3);
        l.nulos[0] = codigo.isNull();
        l.nulos[1] = qtd.isNull();
        l.codigo = codigo.toInt();
        l.dataHora = c.valor(2);
        l.nulos[2] = l.dataHora.isNull();
        // Formatted once per load, so DisplayRole does not reformat the date on every paint.
        l.textoDataHora = FiltroLog::textoDataHora(l.dataHora);
        l.qtd = qtd.toLongLong();
        l.item = c.valor(4).toString();
        l.descricao = c.valor(5).toString();
    }
    // Linhas que sumiram entre a contagem e a leitura ficam em branco: a grade não pode
    // pedir uma linha e não receber nada.
    for (qsizetype i = chaves.size(); i < pagina.linhas.size(); ++i)
        pagina.linhas[i].id = -1;

    pagina.uso = ++gRelogio;
    gPaginas.insert(p, std::move(pagina));
    // Runs after the insert; the new page carries the highest stamp, so it is not the one evicted.
    descartarVelhas();
    return true;
}

void ModeloLog::descartarVelhas() const {
    // Each pass scans for the smallest uso stamp and removes that page, repeating until the limit
    // holds.
    while (gPaginas.size() > kMaxPaginas) {
        auto velha = gPaginas.begin();
        for (auto it = gPaginas.begin(); it != gPaginas.end(); ++it)
            if (it->uso < velha->uso)
                velha = it;
        gPaginas.erase(velha);
    }
}
