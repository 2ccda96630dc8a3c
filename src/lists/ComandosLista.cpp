/*
 * Implements the list window's commands on top of a ListaTrabalho held by reference. Each method
 * reads or changes the grid through that object and then refreshes the status bar, the
 * marked-items bar or a fade message. Row 0 is the header, so data rows run from 1 to RowCount() -
 * 1, and columns below colBase hold the mark and the status. The long loops (search, status reset,
 * copy) open a progress window and check it only when ProgressoLista says so. Search and status
 * reset bracket their row changes with iniciarLote and terminarLote.
 */
#include "lists/ComandosLista.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "lists/GradeTexto.h"
#include "lists/ListaTrabalho.h"
#include "lists/ProgressoLista.h"

#include <string>

namespace {
QString numero(qint64 n) {
    return formatarMilharZero(n);
}
} // namespace

ComandosLista::ComandosLista(ListaTrabalho& lista) : gLista(lista) {}

// The order here is the order of the combo entries. Code 4 is not offered, and legendaAlterar
// returns an empty text for it.
const QList<int>& ComandosLista::codigosStatus() {
    static const QList<int> codigos = {1, 2, 3, 5, 6};
    return codigos;
}

QString ComandosLista::legendaAlterar(int codigo) {
    switch (codigo) {
    case 1:
        return QStringLiteral("Disponível");
    case 2:
        return QStringLiteral("Inválido");
    case 3:
        return QStringLiteral("Caixa de saída");
    case 5:
        return QStringLiteral("Erro");
    case 6:
        return QStringLiteral("Excluído");
    default:
        return {};
    }
}

// Only code 3 differs: when selecting, status 3 reads as sent rather than outbox. Any code outside
// the five gives an empty text.
QString ComandosLista::legendaSelecionar(int codigo) {
    return codigo == 3 ? QStringLiteral("Enviado") : legendaAlterar(codigo);
}

ComandosLista::TextosStatus ComandosLista::textosStatus() const {
    TextosStatus t;
    // RowCount includes the header row, so with RowCount 10 the bar shows 9 items.
    t.itens = QStringLiteral("Itens: ") + numero(gLista.RowCount() - 1);
    t.marcados = QStringLiteral("Marcados: ") + numero(gLista.gMarcados);
    t.posicao = QStringLiteral("Posição: ") + numero(gLista.linhaAtual());
    // Saved is judged only by a non-blank file name in gArquivo, not by gEditou.
    t.salvo = QStringLiteral("Está salvo: ") +
              (gLista.gArquivo.trimmed().isEmpty() ? QStringLiteral("Não") : QStringLiteral("Sim"));
    t.arquivo = QStringLiteral("Arquivo: ") + gLista.gArquivo;
    // Save is enabled by gLastFile, which is a separate field from the gArquivo shown above.
    t.salvarHabilitado = !gLista.gLastFile.isEmpty();
    return t;
}

QString ComandosLista::textoPara() const {
    QStringList enderecos;
    // Looks at no more than the first three data rows and stops early in a shorter list. Empty
    // base-column values are left out of the joined text.
    for (int l = 1; l <= 3 && l < gLista.RowCount(); ++l) {
        const QString e = gLista.celula(l, ListaTrabalho::colBase);
        if (!e.isEmpty())
            enderecos << e;
    }
    QString t = enderecos.join(QLatin1Char(','));
    // The suffix appears only from RowCount 5 on and counts the rows after the first three. For
    // example, RowCount 12 (11 data rows) adds " e 8 outros".
    if (gLista.RowCount() >= 5)
        t += QStringLiteral(" e ") + numero(gLista.RowCount() - 4) + QStringLiteral(" outros");
    return t;
}

// The status is applied while the marks that define the selection still exist. Only after that are
// the marks cleared and the marked-items bar hidden.
void ComandosLista::alterarStatus(int codigo) {
    gLista.marcarSelecionados(codigo);
    gLista.cancelarMarcados();
    gLista.mostrarBarraMarcados(false);
}

int ComandosLista::selecionarComStatus(int codigo) {
    // The marked bar is shown only if the selection left at least one row marked.
    const int n = gLista.selecionarPorStatus(codigo);
    gLista.mostrarBarraMarcados(gLista.gMarcados > 0);
    return n;
}

int ComandosLista::localizar(const QString& texto, bool limparMarcas) {
    // An empty search does nothing at all: no progress window opens, and marks are kept even when
    // limparMarcas is true.
    if (texto.isEmpty())
        return 0;
    const GradeTexto& g = gLista.grade();
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Localizando registros..."), n,
                QStringLiteral("Total de itens: ") + numero(gLista.RowCount()));
    if (limparMarcas)
        gLista.cancelarMarcados();
    // O texto procurado em UTF-8 casa byte a byte com as células (UTF-8 não tem
    // sequência que comece no meio de um caractere); só um texto com quebra de linha
    // precisa da linha montada.
    std::string agulha;
    acrescentarUtf8(texto, agulha);
    // Joined cells are separated by newlines, so only a text containing a newline can span two
    // cells. For any other text, a byte search inside each grid cell avoids building a QString per
    // row.
    const bool atravessa = texto.contains(QLatin1Char('\n'));
    auto contem = [&](int l) {
        if (atravessa)
            return gLista.valoresLinha(l).join(QLatin1Char('\n')).contains(texto);
        for (int c = 0; c < g.colunas(); ++c)
            if (g.bytes(l, c).find(agulha) != std::string_view::npos)
                return true;
        return false;
    };
    // Progress refresh and the cancel check happen only when ritmo.vez(l) allows, not on every
    // row.
    ProgressoLista ritmo(10);
    int achados = 0;
    bool cancelou = false;
    gLista.iniciarLote();
    // selecionarLinha is only ever called with true here, so rows that were already marked stay
    // marked.
    for (int l = 1; l <= n; ++l) {
        if (contem(l)) {
            gLista.selecionarLinha(l, true);
            ++achados;
        }
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l),
                         QStringLiteral("Selecionados: ") + numero(achados));
            if (progressCancelou()) {
                cancelou = true;
                break;
            }
        }
    }
    // terminarLote also runs after a cancel. Rows matched before the stop stay marked and are
    // sorted with the rest.
    gLista.terminarLote();
    // as marcadas ("1") vêm primeiro
    gLista.SortStringGrid(ListaTrabalho::colMarca, true);
    fecharProgress();
    // The cancel flag is reset before the message, so the next progress window starts uncancelled.
    if (cancelou) {
        setProgressCancelou(false);
        msgInformacao(QStringLiteral("Operação cancelada"));
    }
    // After the sort, row 1 holds the first match whenever there is one.
    gLista.irPara(1);
    gLista.mostrarBarraMarcados(true, true);
    gLista.showStatus();
    return achados;
}

int ComandosLista::marcarLinhasComTexto() {
    QString texto;
    // Cancelling or entering an empty text returns 0 without touching marks. Otherwise the search
    // keeps existing marks because limparMarcas is false.
    if (!appInputBox(QStringLiteral("Marcar linhas"),
                     QStringLiteral("Marcar registros que tenham o seguinte texto:"), texto) ||
        texto.isEmpty())
        return 0;
    return localizar(texto, false);
}

bool ComandosLista::irParaLinha() {
    QString valor;
    if (!appInputBox(QStringLiteral("Ir para linha"),
                     QStringLiteral("Informe o número da linha para onde quer ir:"), valor))
        return false;
    bool ok = false;
    // The input is read as a trimmed decimal number, and non-numbers, zero and negatives are
    // refused. Values past the last row go to irPara unchanged.
    const int linha = valor.trimmed().toInt(&ok);
    if (!ok || linha <= 0)
        return false;
    gLista.irPara(linha);
    return true;
}

bool ComandosLista::zerarStatus() {
    if (msgPergunta(QStringLiteral("Deseja alterar o status de todos os registros para "
                                   "\"Disponível para envio\"?")) != mrSim)
        return false;
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Alterando o status dos registros..."), n,
                QStringLiteral("Total de registros: ") + numero(gLista.RowCount()));
    ProgressoLista ritmo(10);
    bool cancelou = false;
    gLista.iniciarLote();
    for (int l = 1; l <= n; ++l) {
        // Every data row gets stDisponivel, whether it is marked or not.
        gLista.marcarLinhaStatus(l, ListaTrabalho::stDisponivel);
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l));
            if (progressCancelou()) {
                cancelou = true;
                break;
            }
        }
    }
    gLista.terminarLote();
    fecharProgress();
    // After a cancel, rows handled before the stop keep the new status. The marks are left in
    // place, the status bar is redrawn and false is returned.
    if (cancelou) {
        setProgressCancelou(false);
        showFade(QStringLiteral("Processamento cancelado"), 300);
        gLista.showStatus();
        return false;
    }
    gLista.cancelarMarcados();
    gLista.mostrarBarraMarcados(false);
    return true;
}

// Choosing between all rows and marked rows only applies when at least one row is marked.
bool ComandosLista::copiaPedeEscolha() const {
    return gLista.gMarcados > 0;
}

QString ComandosLista::textoCopia(bool apenasMarcados) const {
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Copiando dados..."), n);
    ProgressoLista ritmo(100);
    QString texto;
    int copiados = 0;
    // A newline goes before every record except the first, so the text has no trailing newline.
    for (int l = 1; l <= n; ++l) {
        if (apenasMarcados && !gLista.marcada(l))
            continue;
        if (copiados > 0)
            texto += QLatin1Char('\n');
        // Only columns from colBase on are copied, so mark and status are left out. Cells are
        // joined raw with ";".
        for (int c = ListaTrabalho::colBase; c < gLista.ColCount(); ++c) {
            if (c > ListaTrabalho::colBase)
                texto += QLatin1Char(';');
            texto += gLista.celula(l, c);
        }
        ++copiados;
        // Progress counts copied records, not scanned rows, so with apenasMarcados it advances
        // only on marked rows.
        if (ritmo.vez(copiados))
            stepProgress(QStringLiteral("Copiados: ") + numero(copiados));
    }
    fecharProgress();
    return texto;
}

void ComandosLista::copiar(bool apenasMarcados) {
    const QString texto = textoCopia(apenasMarcados);
    // Without a handler set by the screen, the text is built and dropped, but the fade message
    // still shows.
    if (gAreaTransferencia)
        gAreaTransferencia(texto);
    showFade(QStringLiteral("Dados copiados..."), 300);
}

void ComandosLista::copiarColuna(int coluna) {
    if (coluna < 0 || coluna >= gLista.ColCount())
        return;
    // trimmed() acts on the column text as a whole, so it removes blanks only at its start and
    // end, not around each cell.
    if (gAreaTransferencia)
        gAreaTransferencia(gLista.getTextoColuna(coluna).trimmed());
    showFade(QStringLiteral("Coluna ") + gLista.cabecalho(coluna) + QStringLiteral(" copiada"),
             300);
}

bool ComandosLista::excluirColuna(int coluna) {
    if (coluna < 0 || coluna >= gLista.ColCount())
        return false;
    // a marca e o status são a estrutura da lista, não dados
    if (coluna < ListaTrabalho::colBase) {
        msgErro(QStringLiteral("Essa coluna não pode ser excluída"));
        return false;
    }
    if (msgPergunta(QStringLiteral("Deseja excluir a coluna ") + gLista.cabecalho(coluna) +
                    QLatin1Char('?')) != mrSim)
        return false;
    gLista.excluirColuna(coluna);
    gLista.showStatus();
    showFade(QStringLiteral("Coluna excluída"), 250);
    return true;
}

bool ComandosLista::excluirColunaEscolhida(int indice) {
    // indice counts from the first data column: indice 0 is column colBase. Unlike excluirColuna,
    // this path deletes without asking for confirmation.
    const int coluna = indice + ListaTrabalho::colBase;
    if (indice < 0 || coluna >= gLista.ColCount()) {
        msgErro(QStringLiteral("É preciso selecionar uma coluna para realizar essa operação"));
        return false;
    }
    gLista.excluirColuna(coluna);
    gLista.showStatus();
    showFade(QStringLiteral("Coluna excluída"), 250);
    return true;
}

bool ComandosLista::renomearColuna(int coluna) {
    if (coluna < 0 || coluna >= gLista.ColCount())
        return false;
    QString valor = gLista.cabecalho(coluna);
    if (!appInputBox(QStringLiteral("Renomear coluna"),
                     QStringLiteral("Defina o nome desta coluna"), valor))
        return false;
    // A name that normalizes to empty is refused and the header stays unchanged.
    const QString nome = ListaTrabalho::normalizarNomeColuna(valor);
    if (nome.isEmpty())
        return false;
    gLista.renomearColuna(coluna, nome);
    gLista.showStatus();
    return true;
}

int ComandosLista::inserirColuna() {
    QString valor;
    if (!appInputBox(QStringLiteral("Inserir coluna"), QStringLiteral("Defina o nome desta coluna"),
                     valor))
        return -1;
    const QString nome = ListaTrabalho::normalizarNomeColuna(valor);
    if (nome.isEmpty())
        return -1;
    // New columns get width 120. The index returned is the one chosen by inserirColuna.
    const int c = gLista.inserirColuna(nome, 120);
    gLista.showStatus();
    return c;
}

void ComandosLista::ordenar(int coluna) {
    if (coluna < 0 || coluna >= gLista.ColCount())
        return;
    // Sorted with the second argument false, unlike the marks sort in localizar.
    gLista.SortStringGrid(coluna, false);
    showFade(gLista.cabecalho(coluna) + QStringLiteral(" ordenado(a)"), 200);
}

QStringList ComandosLista::colunasParaEscolha() const {
    QStringList nomes;
    for (int c = ListaTrabalho::colBase; c < gLista.ColCount(); ++c) {
        const QString h = gLista.cabecalho(c);
        // A blank header becomes "Coluna " plus the absolute grid index, followed by the first
        // data row's value in parentheses when that value is not blank. For example, column 3 with
        // "ana@x" in row 1 gives "Coluna 3 (ana@x)".
        if (!h.trimmed().isEmpty()) {
            nomes << h;
            continue;
        }
        QString n = QStringLiteral("Coluna ") + QString::number(c);
        if (!gLista.grade().embranco(1, c))
            n += QStringLiteral(" (") + gLista.celula(1, c) + QLatin1Char(')');
        nomes << n;
    }
    return nomes;
}

QList<QPair<QString, QString>> ComandosLista::linhasRenomear() const {
    QList<QPair<QString, QString>> linhas;
    for (int c = ListaTrabalho::colBase; c < gLista.ColCount(); ++c) {
        // Uses the same fallback as the choice list, but keyed on the first data value rather than
        // on the header.
        const QString primeiro = gLista.grade().embranco(1, c)
                                     ? QStringLiteral("Coluna ") + QString::number(c)
                                     : gLista.celula(1, c);
        linhas.append({primeiro, gLista.cabecalho(c)});
    }
    return linhas;
}

void ComandosLista::definirNomesColunas(const QStringList& nomes) {
    // nomes[i] maps to column colBase + i. Names past the last column are dropped, and when there
    // are fewer names the remaining columns keep their headers.
    for (int i = 0; i < nomes.size(); ++i) {
        const int c = i + ListaTrabalho::colBase;
        if (c >= gLista.ColCount())
            break;
        gLista.renomearColuna(c, ListaTrabalho::normalizarNomeColuna(nomes.at(i)));
    }
    gLista.showStatus();
    showFade(QStringLiteral("Colunas definidas"), 1000);
}

bool ComandosLista::novaLista() {
    // Confirmation is asked only when the first data row has something in the base column.
    if (!gLista.celula(1, ListaTrabalho::colBase).isEmpty() &&
        msgPergunta(QStringLiteral("As modificações atuais não estão salvas e serão descartadas. "
                                   "Deseja continuar?")) != mrSim)
        return false;
    gLista.gridZerar();
    gLista.gridStart();
    gLista.gLastFile.clear();
    gLista.gArquivo.clear();
    gLista.gEditou = false;
    gLista.mostrarBarraExclusao(false);
    gLista.mostrarBarraMarcados(false);
    gLista.showStatus();
    return true;
}

QList<bool> ComandosLista::filtrarFerramentas(const QStringList& legendas, const QString& filtro) {
    QList<bool> visiveis;
    // A blank filter shows every tool. Otherwise matching is a lowercase substring test with the
    // untrimmed filter, so " x" must include its space to match.
    const bool todas = filtro.trimmed().isEmpty();
    const QString f = filtro.toLower();
    for (const QString& l : legendas)
        visiveis << (todas || l.toLower().contains(f));
    return visiveis;
}
