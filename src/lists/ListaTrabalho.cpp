/*
 * Keeps the work list as a text grid and shows it to Qt views as a table model. Grid row 0 holds
 * the column headers, and grid rows 1 onward become model rows 0 onward. The mark and status
 * columns sit before colBase, and the data columns start at colBase. Marking, status changes,
 * pasting, sorting and the two-step deletion all edit the grid and then tell the view. Deletion
 * first condemns rows with status "6", then either confirms or cancels. Bulk work runs between
 * iniciarLote and terminarLote. Meanwhile new rows stay hidden past gLinhasPublicadas, changed
 * rows collect in one range, and publicarPendentes reports both at once. Structural changes call
 * publicarPendentes first so the view's row count matches the grid before the begin/end signals.
 */
#include "lists/ListaTrabalho.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "lists/ProgressoLista.h"

#include <QHash>
#include <algorithm>

namespace {

// Values written to the mark column; selecionarLinha treats a blank mark the same as marcaNao.
constexpr std::string_view marcaSim = "1";
constexpr std::string_view marcaNao = "0";

QString numero(qint64 n) {
    return formatarMilharZero(n);
}

// Linhas de um texto como uma lista de linhas do Windows as via: a quebra depois da
// última linha não cria uma linha vazia a mais.
QStringList dividirLinhas(const QString& texto) {
    // Empty text gives no lines rather than one empty line. Example: "a\nb\n" gives ["a", "b"].
    // With CRLF endings each line keeps its trailing "\r", which callers remove with trimmed().
    if (texto.isEmpty())
        return {};
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (linhas.last().isEmpty() || linhas.last() == QLatin1String("\r"))
        linhas.removeLast();
    return linhas;
}

QString legendaStatus(std::string_view status) {
    // Tooltip label for a row's status cell. Only single-character codes have a label, so a blank
    // status, "4" or any multi-digit code gives no tooltip.
    if (status.size() != 1)
        return {};
    switch (status[0]) {
    case '1':
        return QStringLiteral("Disponível");
    case '2':
        return QStringLiteral("Inválido");
    case '3':
        return QStringLiteral("Caixa de saída");
    case '5':
        return QStringLiteral("Erro");
    case '6':
        return QStringLiteral("Excluído");
    default:
        return {};
    }
}

} // namespace

ListaTrabalho::ListaTrabalho(QObject* parent) : QAbstractTableModel(parent) {
    gridStart();
}

ListaTrabalho::~ListaTrabalho() = default;

const ColacaoLista& ListaTrabalho::colacao() const {
    // A calibração custa alguns milissegundos: só na primeira ordenação.
    if (!gColacao)
        gColacao = std::make_unique<ColacaoLista>();
    return *gColacao;
}

// ---------------------------------------------------------------- avisos à tela

void ListaTrabalho::avisarTudo(int c0, int c1) {
    // A negative c1 means up to the last column. Inside a batch the column range is dropped: every
    // published data row is queued, and publicarPendentes later repaints whole rows.
    if (c1 < 0)
        c1 = ColCount() - 1;
    if (gLote > 0) {
        gAlteradaMin = 1;
        gAlteradaMax = gLinhasPublicadas - 1;
        return;
    }
    if (rowCount() > 0 && c1 >= c0)
        emit dataChanged(index(0, c0), index(rowCount() - 1, c1));
}

void ListaTrabalho::avisarCelula(int linha, int coluna) {
    // linha is a grid row, and the model row is linha - 1; row 0 is the header, so a change there
    // is a header change.
    if (linha == 0) {
        emit headerDataChanged(Qt::Horizontal, coluna, coluna);
        return;
    }
    if (linha >= gLinhasPublicadas)
        return; // ainda não anunciada: sai junto com a linha
    // Inside a batch only the row range grows. Example: changes on rows 7 and then 3 leave min 3
    // and max 7, and the rows in between are repainted too.
    if (gLote > 0) {
        gAlteradaMin = gAlteradaMin < 0 ? linha : std::min(gAlteradaMin, linha);
        gAlteradaMax = std::max(gAlteradaMax, linha);
        return;
    }
    // Marca e status mudam a cor da linha inteira.
    if (coluna <= colStatus)
        emit dataChanged(index(linha - 1, 0), index(linha - 1, ColCount() - 1));
    else
        emit dataChanged(index(linha - 1, coluna), index(linha - 1, coluna));
}

void ListaTrabalho::publicarPendentes() {
    // Example: with 5 rows published (header plus model rows 0 to 3) and 8 grid rows, this inserts
    // model rows 4 to 6, which are grid rows 5 to 7.
    if (RowCount() > gLinhasPublicadas) {
        beginInsertRows({}, gLinhasPublicadas - 1, RowCount() - 2);
        gLinhasPublicadas = RowCount();
        endInsertRows();
    }
    // The pending range is in grid rows. It is clipped to the published rows, shifted down by one
    // into model rows, and covers every column.
    if (gAlteradaMin >= 1) {
        const int ate = std::min(gAlteradaMax, gLinhasPublicadas - 1);
        if (ate >= gAlteradaMin)
            emit dataChanged(index(gAlteradaMin - 1, 0), index(ate - 1, ColCount() - 1));
    }
    gAlteradaMin = gAlteradaMax = -1;
}

void ListaTrabalho::iniciarLote() {
    // Batches nest, so only the outermost terminarLote publishes; an unmatched terminarLote is
    // ignored.
    ++gLote;
}

void ListaTrabalho::terminarLote() {
    if (gLote == 0)
        return;
    if (--gLote == 0)
        publicarPendentes();
}

void ListaTrabalho::resetarGrade(const std::function<void()>& mudar) {
    // mudar may replace the grid entirely. Afterwards every row counts as published and the
    // pending range is dropped. Widths are padded with 100 or trimmed to the column count before
    // the view is told.
    beginResetModel();
    mudar();
    gLinhasPublicadas = RowCount();
    gAlteradaMin = gAlteradaMax = -1;
    while (gLarguras.size() < ColCount())
        gLarguras.append(100);
    while (gLarguras.size() > ColCount())
        gLarguras.removeLast();
    endResetModel();
    emit largurasMudaram();
}

// ---------------------------------------------------------------- grade

void ListaTrabalho::setCelula(int linha, int coluna, const QString& valor) {
    setCelula(linha, coluna, QStringView(valor));
}

void ListaTrabalho::setCelula(int linha, int coluna, QStringView valor) {
    // Out-of-range coordinates are ignored silently, and row 0 writes a header.
    if (linha < 0 || linha >= RowCount() || coluna < 0 || coluna >= ColCount())
        return;
    gGrade.setCelula(linha, coluna, valor);
    avisarCelula(linha, coluna);
}

bool ListaTrabalho::temStatus(int linha, int status) const {
    // Status is stored as decimal text. A blank status counts as available only when asking for
    // stDisponivel, so asking for any other code on a blank cell gives false.
    const std::string_view s = gGrade.bytes(linha, colStatus);
    if (status == stDisponivel && s.empty())
        return true;
    return s == QByteArray::number(status).toStdString();
}

int ListaTrabalho::largura(int coluna) const {
    return gLarguras.value(coluna, 100);
}

void ListaTrabalho::setLargura(int coluna, int largura) {
    if (coluna >= 0 && coluna < gLarguras.size())
        gLarguras[coluna] = largura;
}

QString ListaTrabalho::maiorTexto(int coluna) const {
    // Compares UTF-8 byte lengths, not character counts, and keeps the first row among equals.
    // When every data cell is empty, melhor stays 0 and the result is an empty string.
    int melhor = 0;
    std::size_t tam = 0;
    for (int l = 1; l < RowCount(); ++l) {
        const std::size_t t = gGrade.bytes(l, coluna).size();
        if (t > tam) {
            tam = t;
            melhor = l;
        }
    }
    return melhor > 0 ? celula(melhor, coluna) : QString();
}

void ListaTrabalho::definirCursor(int linha, int coluna) {
    gLinhaAtual = linha;
    gColunaAtual = coluna;
}

void ListaTrabalho::irPara(int linha, int coluna) {
    // The row is clamped to the data rows 1..RowCount()-1, and stays 1 even on a grid with no data
    // row. A negative coluna keeps the current column; otherwise the column is clamped to the data
    // columns from colBase.
    gLinhaAtual = std::clamp(linha, 1, std::max(1, RowCount() - 1));
    if (coluna >= 0)
        gColunaAtual = std::clamp(coluna, colBase, std::max(colBase, ColCount() - 1));
    emit cursorMovido(gLinhaAtual, gColunaAtual);
    showStatus();
}

int ListaTrabalho::acrescentarLinha() {
    // Inside a batch the row is only added to the grid, and publicarPendentes announces it later.
    // Outside a batch, pending rows are published first so the inserted position is the current
    // last model row.
    if (gLote > 0) {
        gGrade.acrescentarLinhas(1);
        return RowCount() - 1;
    }
    publicarPendentes();
    beginInsertRows({}, RowCount() - 1, RowCount() - 1);
    gGrade.acrescentarLinhas(1);
    gLinhasPublicadas = RowCount();
    endInsertRows();
    return RowCount() - 1;
}

void ListaTrabalho::carregarGrade(GradeTexto&& nova) {
    // A loaded grid always gets at least colBase columns and at least one data row, so row 1 and
    // the first data column are valid afterwards. Columns before colBase get larguraFixa and the
    // rest larguraBase. The marked count is recomputed from the mark column.
    resetarGrade([&] {
        gGrade = std::move(nova);
        if (gGrade.colunas() < colBase)
            gGrade.redimensionar(gGrade.linhas(), colBase);
        if (gGrade.linhas() < 2)
            gGrade.redimensionar(2, gGrade.colunas());
        gLarguras.clear();
        for (int c = 0; c < gGrade.colunas(); ++c)
            gLarguras.append(c < colBase ? larguraFixa : larguraBase);
        gLinhaAtual = 1;
        gColunaAtual = colBase;
        gMarcados = contarMarcadas();
    });
    showStatus();
}

void ListaTrabalho::removerLinha(int linha) {
    // The header row can't be removed.
    if (linha < 1 || linha >= RowCount())
        return;
    publicarPendentes();
    // Pending rows are already published at this point, so beginRemoveRows uses indices the view
    // knows.
    if (RowCount() <= 2) {
        // a tabela nunca fica sem a linha de dados
        gGrade.limparLinha(linha);
        avisarTudo();
        return;
    }
    beginRemoveRows({}, linha - 1, linha - 1);
    gGrade.removerLinhas(linha, 1);
    gLinhasPublicadas = RowCount();
    endRemoveRows();
    // Keeps the cursor on an existing row when the last row was removed.
    if (gLinhaAtual >= RowCount())
        gLinhaAtual = RowCount() - 1;
}

// ---------------------------------------------------------------- colunas

QString ListaTrabalho::normalizarNomeColuna(const QString& nome) {
    // Example: "Nome Completo" becomes "#nome-completo". "#Email" becomes "##email" and then
    // "#email", so a name that already has the prefix keeps a single "#". An empty name ends as
    // "#" and returns an empty string.
    QString n;
    n.reserve(nome.size() + 1);
    for (QChar c : nome)
        n += c.isSpace() ? QChar(u'-') : c;
    n = QLatin1Char('#') + n.toLower();
    n.replace(QLatin1String("##"), QLatin1String("#"));
    return n == QLatin1String("#") ? QString() : n;
}

int ListaTrabalho::inserirColuna(const QString& nome, int larguraColuna, int posicao) {
    publicarPendentes();
    // A position out of range, negative included, appends at the end. The width is inserted at the
    // same index so widths stay aligned with the grid columns.
    if (posicao < 0 || posicao > ColCount())
        posicao = ColCount();
    beginInsertColumns({}, posicao, posicao);
    gGrade.inserirColuna(posicao, nome);
    gLarguras.insert(posicao, larguraColuna);
    endInsertColumns();
    gEditou = true;
    emit largurasMudaram();
    return posicao;
}

void ListaTrabalho::excluirColuna(int coluna) {
    // marca e status fazem parte da estrutura da lista
    if (coluna < colBase || coluna >= ColCount())
        return;
    publicarPendentes();
    beginRemoveColumns({}, coluna, coluna);
    gGrade.removerColuna(coluna);
    gLarguras.removeAt(coluna);
    endRemoveColumns();
    gEditou = true;
    // Keeps the cursor column inside the remaining columns, never before colBase.
    if (gColunaAtual >= ColCount())
        gColunaAtual = std::max(colBase, ColCount() - 1);
    emit largurasMudaram();
}

void ListaTrabalho::moverColuna(int de, int para) {
    // Only data columns move; mark and status stay in place.
    if (de < colBase || para < colBase || de >= ColCount() || para >= ColCount() || de == para)
        return;
    publicarPendentes();
    // Qt takes the destination as the index before which the column lands, counted before the
    // move. The grid and QList::move take the final index instead. So moving 2 to 4 passes 5 here,
    // while moving 4 to 2 passes 2.
    beginMoveColumns({}, de, de, {}, para > de ? para + 1 : para);
    gGrade.moverColuna(de, para);
    gLarguras.move(de, para);
    endMoveColumns();
    gEditou = true;
    emit largurasMudaram();
}

void ListaTrabalho::renomearColuna(int coluna, const QString& nome) {
    if (coluna < 0 || coluna >= ColCount())
        return;
    setCelula(0, coluna, nome);
    gEditou = true;
}

void ListaTrabalho::excluirColunasVazias() {
    // Walks right to left so removing a column doesn't shift the ones still to be checked. A
    // column counts as empty only when its header is blank too.
    for (int c = ColCount() - 1; c >= colBase; --c) {
        bool vazia = gGrade.embranco(0, c);
        for (int l = 1; vazia && l < RowCount(); ++l)
            vazia = gGrade.embranco(l, c);
        if (vazia) {
            const bool editou = gEditou;
            excluirColuna(c);
            gEditou = editou; // limpeza de estrutura, não alteração do usuário
        }
    }
}

// ---------------------------------------------------------------- operações

void ListaTrabalho::gridStart() {
    // The default list has a header row, one blank data row and four columns. The mark header is
    // blank, the status header is "*", the base column is named gColunaBase and the last is
    // "#nome". excluirColunasVazias afterwards removes only columns whose header is also blank.
    resetarGrade([this] {
        gGrade.redimensionar(2, 4);
        gGrade.limparLinha(1);
        gGrade.setCelula(0, colMarca, u"");
        gGrade.setCelula(0, colStatus, u"*");
        gGrade.setCelula(0, colBase, gColunaBase);
        gGrade.setCelula(0, 3, u"#nome");
        gLarguras = {larguraFixa, larguraFixa, larguraBase, larguraBase};
        gLinhaAtual = 1;
        gColunaAtual = colBase;
        gMarcados = 0;
    });
    emit paginaListaPedida();
    excluirColunasVazias();
    showStatus();
}

void ListaTrabalho::gridZerar() {
    // Cuts the grid to the two structural columns with blank headers and one blank data row.
    // confirmarExclusao follows it with gridStart to rebuild the default columns.
    resetarGrade([this] {
        gGrade.redimensionar(2, 2);
        gGrade.limparDados();
        gGrade.setCelula(0, colMarca, u"");
        gGrade.setCelula(0, colStatus, u"");
        gLarguras = {larguraFixa, larguraFixa};
        gLinhaAtual = 1;
        gColunaAtual = colBase;
        gMarcados = 0;
    });
    showStatus();
}

void ListaTrabalho::marcarLinhaStatus(int linha, int status) {
    if (linha < 1 || linha >= RowCount())
        return;
    gGrade.setBytes(linha, colStatus, QByteArray::number(status).toStdString());
    avisarCelula(linha, colStatus);
}

void ListaTrabalho::marcarSelecionados(int status) {
    const std::string codigo = QByteArray::number(status).toStdString();
    // With rows marked, the status goes to every marked row. Setting stDisponivel writes to all
    // data rows regardless of marks. With nothing marked, only the cursor row changes. Bytes are
    // written directly and one avisarTudo repaints.
    if (gMarcados != 0) {
        for (int l = 1; l < RowCount(); ++l)
            if (marcada(l) || status == stDisponivel)
                gGrade.setBytes(l, colStatus, codigo);
        avisarTudo();
    } else {
        marcarLinhaStatus(gLinhaAtual, status);
    }
    if (status == stExcluido)
        mostrarBarraExclusao(true);
    showStatus();
}

void ListaTrabalho::selecionarLinha(int aLinha, bool amarcar) {
    if (aLinha < 1 || aLinha >= RowCount())
        return;
    const std::string_view m = gGrade.bytes(aLinha, colMarca);
    // gMarcados changes only on a real transition. Marking an already marked row, or unmarking an
    // unmarked one, leaves the count alone.
    if (amarcar && (m.empty() || m == marcaNao)) {
        gGrade.setBytes(aLinha, colMarca, marcaSim);
        ++gMarcados;
        avisarCelula(aLinha, colMarca);
    } else if (!amarcar && m == marcaSim) {
        gGrade.setBytes(aLinha, colMarca, marcaNao);
        --gMarcados;
        avisarCelula(aLinha, colMarca);
    }
}

int ListaTrabalho::selecionarPorStatus(int status) {
    const std::string codigo = QByteArray::number(status).toStdString();
    // Only exact code matches are counted. When asking for stDisponivel, blank-status rows are
    // selected too but not counted. Example: with statuses of that code, blank and another code,
    // two rows are marked and 1 is returned.
    int exatos = 0;
    iniciarLote();
    for (int l = 1; l < RowCount(); ++l) {
        const std::string_view s = gGrade.bytes(l, colStatus);
        const bool exato = s == codigo;
        if (exato || (status == stDisponivel && s.empty())) {
            exatos += exato ? 1 : 0;
            selecionarLinha(l, true);
        }
    }
    terminarLote();
    showStatus();
    return exatos;
}

void ListaTrabalho::marcarTudo() {
    // Marks are written straight into the grid, and one avisarTudo at the end replaces a signal
    // per row. The stepProgress after the loop shows the final count even when the rhythm skipped
    // it.
    const int n = RowCount() - 1;
    setProgress(QStringLiteral("Marcando registros..."), n);
    ProgressoLista ritmo(100);
    int marcados = 0;
    for (int l = 1; l <= n; ++l) {
        gGrade.setBytes(l, colMarca, marcaSim);
        ++marcados;
        if (ritmo.vez(l))
            stepProgress(QStringLiteral("Marcados: ") + numero(marcados));
    }
    gMarcados = marcados;
    stepProgress(QStringLiteral("Marcados: ") + numero(marcados));
    avisarTudo();
    fecharProgress();
    showStatus();
}

void ListaTrabalho::desmarcarTudo() {
    const int n = RowCount() - 1;
    setProgress(QStringLiteral("Desmarcando registros..."), n);
    ProgressoLista ritmo(100);
    for (int l = 1; l <= n; ++l) {
        gGrade.setBytes(l, colMarca, marcaNao);
        if (ritmo.vez(l))
            stepProgress(QStringLiteral("Processados: ") + numero(l));
    }
    gMarcados = 0;
    stepProgress(QStringLiteral("Processados: ") + numero(n));
    avisarTudo();
    fecharProgress();
    showStatus();
}

void ListaTrabalho::inverterMarcacao() {
    const int n = RowCount() - 1;
    setProgress(QStringLiteral("Invertendo marcação..."), n);
    ProgressoLista ritmo(100);
    int marcados = 0;
    for (int l = 1; l <= n; ++l) {
        // The marked count is rebuilt from scratch. Example: 10 rows with 4 marked end with 6
        // marked.
        const bool era = marcada(l);
        gGrade.setBytes(l, colMarca, era ? marcaNao : marcaSim);
        marcados += era ? 0 : 1;
        if (ritmo.vez(l))
            stepProgress(QStringLiteral("Processados: ") + numero(l));
    }
    gMarcados = marcados;
    stepProgress(QStringLiteral("Processados: ") + numero(n));
    avisarTudo();
    fecharProgress();
    showStatus();
}

void ListaTrabalho::cancelarMarcados() {
    // Repaints only when some mark actually changed; the counter is reset either way.
    bool mudou = false;
    for (int l = 1; l < RowCount(); ++l)
        if (marcada(l)) {
            gGrade.setBytes(l, colMarca, marcaNao);
            mudou = true;
        }
    gMarcados = 0;
    if (mudou)
        avisarTudo();
    showStatus();
}

int ListaTrabalho::contarMarcadas() const {
    int n = 0;
    for (int l = 1; l < RowCount(); ++l)
        n += marcada(l) ? 1 : 0;
    return n;
}

void ListaTrabalho::alternarMarca(int linha) {
    if (linha < 1 || linha >= RowCount())
        return;
    // Marking shows the marked bar with the delay flag set; unmarking leaves the bar as it is.
    if (marcada(linha)) {
        selecionarLinha(linha, false);
    } else {
        selecionarLinha(linha, true);
        mostrarBarraMarcados(true, true);
    }
    showStatus();
}

void ListaTrabalho::marcarIntervalo(int de, int ate) {
    // Accepts the ends in either order and clamps them to the data rows, so marcarIntervalo(5, 0)
    // marks rows 1 to 5. The batch gives the view a single repaint.
    if (de > ate)
        std::swap(de, ate);
    iniciarLote();
    for (int l = std::max(1, de); l <= ate && l < RowCount(); ++l)
        selecionarLinha(l, true);
    terminarLote();
    mostrarBarraMarcados(true);
    showStatus();
}

void ListaTrabalho::deleteSelected() {
    const std::string codigo = QByteArray::number(stExcluido).toStdString();
    // Counts marks by scanning the grid instead of reading gMarcados. With marks, every marked row
    // is condemned and keeps its mark. With none, only the cursor row is condemned, its mark is
    // cleared, and this happens only if it wasn't condemned already.
    if (contarMarcadas() > 0) {
        for (int l = 1; l < RowCount(); ++l)
            if (marcada(l))
                gGrade.setBytes(l, colStatus, codigo);
        avisarTudo();
    } else {
        const int l = gLinhaAtual;
        if (l >= 1 && l < RowCount() && !gGrade.igual(l, colStatus, codigo)) {
            gGrade.setBytes(l, colMarca, marcaNao);
            gGrade.setBytes(l, colStatus, codigo);
            ++gMarcados;
            avisarCelula(l, colStatus);
        }
    }
    mostrarBarraExclusao(true);
    showStatus();
}

void ListaTrabalho::cancelaDeletados() {
    // Restores every status-6 row to "1" rather than blank. gMarcados is lowered once per restored
    // row, never below zero.
    bool mudou = false;
    for (int l = 1; l < RowCount(); ++l)
        if (gGrade.igual(l, colStatus, '6')) {
            gGrade.setBytes(l, colStatus, "1");
            gMarcados = std::max(0, gMarcados - 1);
            mudou = true;
        }
    if (mudou)
        avisarTudo();
}

void ListaTrabalho::cancelarExclusao() {
    cancelaDeletados();
    mostrarBarraExclusao(false);
    showStatus();
}

void ListaTrabalho::confirmarExclusao() {
    // Pending rows are published first so the removal indices match what the view holds.
    publicarPendentes();
    setProgress(QStringLiteral("Organizando dados..."), 0);
    // As condenadas (status 6) vão para o fim; dali saem num bloco só, sem apagar linhas
    // no meio da tabela.
    SortStringGrid(colStatus, false);
    setProgress(QStringLiteral("Excluindo registros..."), RowCount(),
                QStringLiteral("Total de registros: ") + numero(RowCount()),
                QStringLiteral("Total para eliminar: ") + numero(gMarcados));
    int excluidos = 0;
    // When every data row is condemned, the grid is reset to the header plus one blank data row
    // instead of removing rows, so the table keeps a data row.
    bool todas = true;
    for (int l = 1; todas && l < RowCount(); ++l)
        todas = gGrade.igual(l, colStatus, '6');
    if (todas) {
        excluidos = RowCount() - 1;
        resetarGrade([this] {
            gGrade.redimensionar(2, ColCount());
            gGrade.limparDados();
        });
        gEditou = true;
        gMarcados -= excluidos;
    } else {
        // Walks up from the last row while the status is 6. Example: 10 grid rows with the last 3
        // condemned give primeira 7 and excluidos 3, and model rows 6 to 8 are removed.
        int primeira = RowCount();
        while (primeira > 1 && gGrade.igual(primeira - 1, colStatus, '6'))
            --primeira;
        excluidos = RowCount() - primeira;
        if (excluidos > 0) {
            beginRemoveRows({}, primeira - 1, RowCount() - 2);
            gGrade.removerLinhas(primeira, excluidos);
            gLinhasPublicadas = RowCount();
            endRemoveRows();
            gEditou = true;
            gMarcados -= excluidos;
        }
        stepProgress(QStringLiteral("Processados: ") + numero(excluidos),
                     QStringLiteral("Eliminados: ") + numero(excluidos));
        if (RowCount() < 2)
            gridStart();
    }
    fecharProgress();
    irPara(1);
    showFade(QStringLiteral("Operação realizada. ") + numero(excluidos) +
                 QStringLiteral(" registros excluídos."),
             350);
    // After removal the list is no longer tied to a file. Any status 6 left outside the removed
    // block is reverted, marks are cleared and both bars are hidden. A blank base header means the
    // default columns are gone, so the grid is rebuilt.
    gArquivo.clear();
    cancelaDeletados();
    mostrarBarraExclusao(false);
    cancelarMarcados();
    mostrarBarraMarcados(false);
    showStatus();
    if (cabecalho(colBase).trimmed().isEmpty()) {
        gridZerar();
        gridStart();
    }
}

QString ListaTrabalho::getFieldValue(const QString& nomeColuna, int linha) const {
    QString nome = nomeColuna;
    // Only the first "##" collapses to "#". The header must then match exactly, case included, and
    // no match gives an empty string.
    const qsizetype p = nome.indexOf(QLatin1String("##"));
    if (p >= 0)
        nome.replace(p, 2, QStringLiteral("#"));
    for (int c = 0; c < ColCount(); ++c)
        if (cabecalho(c) == nome)
            return celula(linha - 1, c);
    return {};
}

QString ListaTrabalho::getTextoColuna(int coluna) const {
    QStringList linhas;
    // Starts at row 0, so the header is included. Blank cells are skipped, so the lines don't keep
    // their row positions.
    for (int l = 0; l < RowCount(); ++l) {
        if (gGrade.embranco(l, coluna))
            continue;
        linhas << celula(l, coluna);
    }
    return linhas.join(QLatin1Char('\n'));
}

int ListaTrabalho::invalidarEstesEmails(const QString& aLista, const QString& mensagemPadrao) {
    const QStringList linhas = dividirLinhas(aLista);
    // A filter column is added when the first line carries a ";" reason or when mensagemPadrao is
    // given.
    int colFiltro = -1;
    if ((!linhas.isEmpty() && linhas.first().contains(QLatin1Char(';'))) ||
        !mensagemPadrao.isEmpty())
        colFiltro = criarColunaSeNaoExistir(QStringLiteral("#filtro"), 100);

    // endereço (sem diferença de maiúsculas) -> motivo; vale a primeira ocorrência
    QHash<QString, QString> motivos;
    for (const QString& bruta : linhas) {
        const QString linha = bruta.trimmed();
        QString endereco = linha;
        QString motivo;
        if (mensagemPadrao.isEmpty()) {
            const qsizetype p = linha.indexOf(QLatin1Char(';'));
            if (p >= 0) {
                endereco = linha.left(p);
                motivo = linha.mid(p + 1);
            }
        }
        const QString chave = endereco.toCaseFolded();
        if (!motivos.contains(chave))
            motivos.insert(chave, motivo);
    }

    const int n = RowCount() - 1;
    setProgress(QStringLiteral("Processando dados..."), n,
                QStringLiteral("Total de registros: ") + numero(n));
    ProgressoLista ritmo(10);
    int identificados = 0;
    iniciarLote();
    for (int l = 1; l <= n; ++l) {
        const auto it = motivos.constFind(celula(l, colBase).toCaseFolded());
        if (it != motivos.constEnd()) {
            gGrade.setBytes(l, colStatus, "6");
            if (colFiltro >= 0)
                gGrade.setCelula(l, colFiltro, mensagemPadrao.isEmpty() ? *it : mensagemPadrao);
            ++identificados;
            avisarCelula(l, colStatus);
        }
        if (ritmo.vez(l))
            stepProgress({}, QStringLiteral("Processados: ") + numero(l),
                         QStringLiteral("Identificados: ") + numero(identificados));
    }
    terminarLote();
    stepProgress({}, QStringLiteral("Processados: ") + numero(n),
                 QStringLiteral("Identificados: ") + numero(identificados));
    // Sorts by status in descending order once the batch has been published.
    SortStringGrid(colStatus, true);
    fecharProgress();
    autoDimensionar();
    irPara(1);
    return identificados;
}

int ListaTrabalho::criarColunaSeNaoExistir(const QString& nomeColuna, int larguraColuna) {
    // Compares the lowercased header with nomeColuna as given, so the name must be passed in
    // lowercase to match. Only data columns are searched, from the right, and the column is
    // inserted when it is absent.
    for (int c = ColCount() - 1; c >= colBase; --c)
        if (cabecalho(c).toLower() == nomeColuna)
            return c;
    return inserirColuna(nomeColuna, larguraColuna);
}

void ListaTrabalho::novalinha(bool irColuna1, bool abrirInput, const QString& aTextoInicial) {
    // Without the input window, appends one blank row and moves there. irColuna1 false passes -1,
    // so the cursor column stays.
    if (!abrirInput) {
        const int l = acrescentarLinha();
        gEditou = true;
        irPara(l, irColuna1 ? colBase : -1);
        return;
    }
    const QStringList linhas = dividirLinhas(janelaTexto(
        QStringLiteral("Inserir e-mails"), QStringLiteral("Insira um e-mail em cada linha"),
        aTextoInicial, QStringLiteral("Ok"), true));
    if (!linhas.isEmpty()) {
        const int n = int(linhas.size());
        setProgress(QStringLiteral("Inserindo registros..."), n,
                    QStringLiteral("Total: ") + numero(n));
        ProgressoLista ritmo(10);
        bool cancelou = false;
        iniciarLote();
        // Each line is trimmed into the base column of a new row. Cancellation is checked only on
        // progress ticks, so rows added before the tick stay.
        for (int i = 0; i < n; ++i) {
            const int l = acrescentarLinha();
            gGrade.setCelula(l, colBase, linhas.at(i).trimmed());
            gEditou = true;
            if (ritmo.vez(i + 1)) {
                stepProgress({}, QStringLiteral("Processados: ") + numero(i + 1));
                if (progressCancelou()) {
                    cancelou = true;
                    break;
                }
            }
        }
        terminarLote();
        fecharProgress();
        if (cancelou) {
            // Clears the flag so the next long operation doesn't start already cancelled.
            setProgressCancelou(false);
            msgInformacao(QStringLiteral("Operação cancelada"));
        }
    }
    // a linha vazia de uma lista nova não fica na frente dos endereços digitados
    if (RowCount() > 2 && gGrade.embranco(1, colBase))
        removerLinha(1);
    autoDimensionar();
    showStatus();
}

void ListaTrabalho::ordenarSemAviso(int coluna, bool desc) {
    // The collation returns the new row order, and descending simply reverses it, so rows with
    // equal keys also come out reversed. No model signals are sent here; callers wrap this.
    std::vector<std::uint32_t> ordem = colacao().ordenar(gGrade, coluna);
    if (desc)
        std::reverse(ordem.begin(), ordem.end());
    gGrade.permutar(ordem);
}

void ListaTrabalho::SortStringGrid(int ThatCol, bool desc) {
    // Sorting needs at least two data rows. Pending rows are published so the view's row count is
    // right before the layout change.
    if (ThatCol < 0 || ThatCol >= ColCount() || RowCount() < 3)
        return;
    publicarPendentes();
    // O cursor fica na mesma posição da grade (os dados é que mudam de lugar embaixo
    // dele): os índices persistentes não são remapeados.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    ordenarSemAviso(ThatCol, desc);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList ListaTrabalho::valoresLinha(int linha) const {
    QStringList v;
    for (int c = 0; c < ColCount(); ++c)
        v << celula(linha, c);
    return v;
}

QStringList ListaTrabalho::cabecalhos() const {
    return valoresLinha(0);
}

void ListaTrabalho::setLeitorColagem(LeitorColagem* leitor) {
    // Signals only when the ability to paste changes; replacing one reader with another sends
    // nothing.
    const bool antes = podeColar();
    gLeitorColagem = leitor;
    if (podeColar() != antes)
        emit leitorColagemMudou(podeColar());
}

void ListaTrabalho::colar(const QString& texto) {
    if (!gLeitorColagem)
        return;
    gLeitorColagem->colarCheck(*this, texto);
    // gSortedColumn is reset to 0 after every paste that reaches a reader.
    gSortedColumn = 0;
    showStatus();
}

void ListaTrabalho::mostrarBarraExclusao(bool visivel) {
    gBarraExclusao = visivel;
    emit barraExclusaoMudou(visivel);
}

void ListaTrabalho::mostrarBarraMarcados(bool visivel, bool atrasar) {
    gBarraMarcados = visivel;
    emit barraMarcadosMudou(visivel, atrasar);
}

// ---------------------------------------------------------------- modelo

int ListaTrabalho::rowCount(const QModelIndex& parent) const {
    // Model rows exclude the header and any grid rows not yet published, so a batch can grow the
    // grid without the view seeing partial rows.
    return parent.isValid() ? 0 : gLinhasPublicadas - 1;
}

int ListaTrabalho::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColCount();
}

QVariant ListaTrabalho::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColCount())
        return {};
    // Model row r shows grid row r + 1. PapelMarcado answers with a bool and PapelStatus with the
    // raw status text.
    const int linha = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return celula(linha, index.column());
    case PapelMarcado:
        return marcada(linha);
    case PapelStatus:
        return celula(linha, colStatus);
    default:
        return {};
    }
}

bool ListaTrabalho::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the edit role on data columns is accepted, so mark and status change only through their
    // own methods. An unchanged value returns true without flagging the list as edited.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() < colBase || index.column() >= ColCount())
        return false;
    const int linha = index.row() + 1;
    const QString novo = value.toString();
    if (novo == celula(linha, index.column()))
        return true;
    setCelula(linha, index.column(), novo);
    gEditou = true;
    // a lista carregada da gravação automática, editada, já não é aquela lista
    if (gArquivo.contains(QLatin1String("lastrecipients")))
        gArquivo.clear();
    showStatus();
    return true;
}

QVariant ListaTrabalho::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= ColCount())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return cabecalho(section);
        return {};
    }
    if (section < 0 || section >= rowCount())
        return {};
    // Vertical headers carry no text, only the status label as a tooltip.
    if (role == Qt::ToolTipRole)
        return legendaStatus(gGrade.bytes(section + 1, colStatus));
    return {};
}

Qt::ItemFlags ListaTrabalho::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Matches setData: only columns from colBase are editable.
    if (index.column() >= colBase)
        f |= Qt::ItemIsEditable;
    return f;
}
