/*
 * Brings text, files and spreadsheets into the working list. Pasted text, extracted addresses and
 * text files are fed line by line into a SessaoColagem, which picks the separator from the first
 * physical line, joins lines while a quoted field is still open, and writes each record at the end
 * of the list; finalizarColagem then does the cleanup every text load shares. The ImportacaoLista
 * methods ask the user, open every chosen file before the list is touched, load each one through
 * carregarArquivo and then set gArquivo, gLastFile, gEditou and the recent-files history.
 * Spreadsheets skip the session: CLNegOffice reads them into a separate GradeTexto that replaces
 * the list only when the read succeeds.
 */
#include "lists/ImportacaoLista.h"

#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "extraction/TdtmExtrator.h"
#include "lists/CLNegOffice.h"
#include "lists/DivisorCampos.h"
#include "lists/EscolhaArquivos.h"
#include "lists/GravacaoLista.h"
#include "lists/HistoricoListas.h"
#include "lists/LeitorArquivoTexto.h"
#include "lists/ProgressoLista.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Acima disto, os campos da primeira linha não viram colunas (uma linha de 1 MB com
// cem mil ";" não pode criar cem mil colunas).
constexpr int kMaxColunas = 1500;
// Um campo entre aspas pode atravessar linhas (célula com quebra de linha exportada por
// planilha ou formulário), mas não para sempre: aspas esquecidas não podem engolir o
// resto do arquivo. Passado isto, as linhas são lidas como se as aspas não existissem.
constexpr int kMaxLinhasCampo = 50;
// 64 << 10 = 65536 characters: a record still waiting for its closing quote that grows past this
// size gives up on the quotes, just as kMaxLinhasCampo does by line count.
constexpr qsizetype kMaxTamanhoCampo = qsizetype(64) << 10;

QString numero(qint64 n) {
    return formatarMilharZero(n);
}

QStringList filtrosArquivo() {
    return {QStringLiteral("Listas e planilhas (*.txt *.csv *.xls *.xlsx *.ods)"),
            QStringLiteral("Arquivos CSV (*.csv)"), QStringLiteral("Arquivos texto (*.txt)"),
            QStringLiteral("Planilhas (*.xls *.xlsx *.ods)")};
}

// As linhas de um texto, uma a uma, para dentro da lista (o miolo de colarCheck).
class SessaoColagem {
public:
    // Whether the list was edited and whether it is empty (at most the title row and one row, with
    // the base column of row 1 blank) are read before anything is added, because primeiroRegistro
    // and fim depend on the state before the load. The bar's maximum is clamped to INT_MAX because
    // it takes an int. iniciarLote opens a batch that only fim closes with terminarLote, so fim
    // must run once for every session.
    SessaoColagem(ListaTrabalho& lista, qint64 totalLinhas) : gL(lista), gRitmo(10) {
        gEditouAntes = lista.gEditou;
        gListaVazia = lista.RowCount() <= 2 && lista.grade().embranco(1, ListaTrabalho::colBase);
        gLegendaTotal = QStringLiteral("Total de registros: ") + numero(totalLinhas);
        setProgress(QStringLiteral("Carregando dados..."),
                    int(std::min<qint64>(totalLinhas, INT_MAX)), gLegendaTotal);
        gL.iniciarLote();
    }

    // false quando o usuário cancelou.
    bool linha(QStringView bruta) {
        const QStringView l = bruta.trimmed();
        // The separator is chosen once, from the first physical line, and is used for every later
        // line, including continuation lines of a quoted field.
        if (gFisicas == 0)
            gDivisor = DivisorCampos(DivisorCampos::escolherSeparador(l));
        ++gFisicas;
        // While a record is pending, each new line is joined to it with "\n" and the whole record
        // is split again. For example, a;"x followed by y";b gives a;"x\ny";b, which splits into
        // three fields, so the pending lines are cleared and one row is written.
        if (!gPendentes.isEmpty()) {
            gPendentes.append(l.toString());
            gRegistro += u'\n';
            gRegistro += l;
            if (gDivisor.dividir(gRegistro)) {
                gPendentes.clear();
                registro();
            } else if (gPendentes.size() >= kMaxLinhasCampo ||
                       gRegistro.size() > kMaxTamanhoCampo) {
                desistirDasAspas();
            }
        } else if (gDivisor.dividir(l)) {
            registro();
        } else {
            // The quotes did not close on this line, so it starts a pending record instead of
            // becoming a row.
            gPendentes = {l.toString()};
            gRegistro = gPendentes.first();
        }
        // Progress and cancel are only checked when gRitmo says it is time. A cancel is therefore
        // noticed at the next such step, and the lines read before it stay in the list.
        if (gRitmo.vez(int(std::min<qint64>(gFisicas, INT_MAX)))) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(gFisicas));
            // a barra anda com as linhas lidas, não com os passos
            if (Notificador* n = notificadorAtual())
                n->setProgressPosicao(gFisicas, gLegendaTotal);
            if (progressCancelou()) {
                gCancelou = true;
                return false;
            }
        }
        return true;
    }

    // Passos finais. Devolve se o usuário cancelou.
    bool fim() {
        // Lines whose quotes never closed are still written at the end, each as a plain line,
        // unless the user cancelled; in that case they are dropped.
        if (!gPendentes.isEmpty() && !gCancelou)
            desistirDasAspas();
        gL.terminarLote();
        // a linha vazia de uma lista nova não fica na frente dos dados
        if (gL.RowCount() > 2 && gL.grade().embranco(1, ListaTrabalho::colBase))
            gL.removerLinha(1);
        // The cancel flag is cleared here so that the next operation does not start out already
        // cancelled.
        if (gCancelou)
            setProgressCancelou(false);
        return gCancelou;
    }

    int colunasDeixadas() const { return gColunasDeixadas; }

private:
    // Each saved line is split again with the second argument true and becomes its own record, so
    // N pending lines give N rows rather than one.
    void desistirDasAspas() {
        const QStringList linhas = std::exchange(gPendentes, {});
        for (const QString& p : linhas) {
            gDivisor.dividir(p, true);
            registro();
        }
    }

    // Worked example: a first record with 1600 fields gives novas = 1500 and gColunasDeixadas =
    // 100, and finalizarColagem later reports 100 + 1500 = 1600 fields.
    void primeiroRegistro() {
        const qsizetype k = gDivisor.quantidade();
        const int novas = int(std::min<qsizetype>(k, kMaxColunas));
        gColunasDeixadas = int(k - novas);
        // Colunas novas, em branco, para caber a primeira linha; as que ficarem vazias
        // saem no fim. Numa lista ainda sem dados, os títulos das primeiras k colunas
        // saem, para que um texto sem "#" na primeira linha faça a pergunta dos títulos;
        // numa lista com dados, os nomes das colunas que já existem não mudam (o texto
        // é acrescentado a elas).
        if (gListaVazia)
            for (int c = 0; c < novas && c < gL.ColCount(); ++c)
                gL.setCelula(0, c, QString());
        for (int i = 0; i < novas; ++i)
            gL.inserirColuna(QString(), 100);
        gL.gEditou = gEditouAntes; // colunas vazias não são alteração
        const QStringView primeiro = gDivisor.campo(0).trimmed();
        // An "@" in the first field means the first line is data, so the base column gets its
        // default title gColunaBase and the titles question in PrimeiraLinhaEhTitulo is not asked.
        if (primeiro.contains(u'@'))
            gL.setCelula(0, ListaTrabalho::colBase, gL.gColunaBase);
        const bool asterisco = primeiro == u"*";
        // With "*" (the list's own saved format) every field moves one column left, so the first
        // field lands in the status column.
        gDeslocamento = asterisco ? ListaTrabalho::colStatus : ListaTrabalho::colBase;
        gCabecalho = asterisco || primeiro.contains(u'#');
    }

    // gRegistros counts records, including a title line, while gFisicas counts physical lines;
    // they differ whenever a quoted field spans lines. A title record only overwrites row 0 and
    // adds no row. Each data record appends one row marked "0", its fields are trimmed, and blank
    // fields are left unwritten.
    void registro() {
        const bool primeiro = gRegistros == 0;
        ++gRegistros;
        if (primeiro) {
            primeiroRegistro();
            if (gCabecalho) {
                // nomes como vieram, sem aparar
                for (qsizetype i = 0; i < gDivisor.quantidade(); ++i) {
                    const int c = gDeslocamento + int(i);
                    if (c >= gL.ColCount())
                        break;
                    gL.setCelula(0, c, gDivisor.campo(i).toString());
                }
                return;
            }
        }
        const int r = gL.acrescentarLinha();
        gL.gEditou = true;
        gL.setCelula(r, ListaTrabalho::colMarca, u"0");
        const qsizetype n = gDivisor.quantidade();
        for (qsizetype i = 0; i < n; ++i) {
            const int c = gDeslocamento + int(i);
            if (c >= gL.ColCount())
                break;
            const QStringView v = gDivisor.campo(i).trimmed();
            if (!v.isEmpty())
                gL.setCelula(r, c, v);
        }
    }

    ListaTrabalho& gL;
    ProgressoLista gRitmo;
    DivisorCampos gDivisor;
    QStringList gPendentes;
    QString gRegistro;
    qint64 gFisicas = 0;
    qint64 gRegistros = 0;
    int gDeslocamento = ListaTrabalho::colBase;
    bool gCabecalho = false;
    bool gCancelou = false;
    bool gEditouAntes = false;
    bool gListaVazia = false;
    QString gLegendaTotal;
    int gColunasDeixadas = 0;
};

// Counts "\n" plus one when the text does not end in one: "a\nb" gives 1 + 1 = 2, and "a\nb\n"
// gives 2. The result only sets the progress maximum.
qint64 contarLinhas(QStringView texto) {
    if (texto.isEmpty())
        return 0;
    qint64 n = texto.count(u'\n');
    if (!texto.endsWith(u'\n'))
        ++n;
    return n;
}

// Passos comuns ao fim de toda carga de texto.
void finalizarColagem(ListaTrabalho& lista, bool cancelou, int colunasDeixadas) {
    lista.irPara(1);
    lista.setCelula(0, ListaTrabalho::colStatus, QStringLiteral("*"));
    fecharProgress();
    if (cancelou)
        msgInformacao(QStringLiteral("Operação cancelada"));
    if (colunasDeixadas > 0)
        msgInformacao(QStringLiteral("A primeira linha tem ") +
                      numero(colunasDeixadas + kMaxColunas) +
                      QStringLiteral(" campos; só os primeiros ") + numero(kMaxColunas) +
                      QStringLiteral(" viraram colunas e os outros ") + numero(colunasDeixadas) +
                      QStringLiteral(" ficaram de fora."));
    lista.gArquivo.clear();
    lista.excluirColunasVazias();
    lista.autoDimensionar();
    lista.showStatus();
}

} // namespace

ImportacaoLista::ImportacaoLista(ListaTrabalho& lista, HistoricoListas& historico,
                                 EscolhaArquivos& escolha)
    : gLista(lista), gHistorico(historico), gEscolha(escolha) {}

// Only the base column of row 1 is looked at; a list whose data starts in other columns counts as
// empty.
bool ImportacaoLista::listaTemDados() const {
    return !gLista.grade().embranco(1, ListaTrabalho::colBase);
}

bool ImportacaoLista::listaSalva() const {
    return !gLista.gArquivo.trimmed().isEmpty();
}

// Blank or whitespace-only text skips the session but still runs the final steps. sessao.fim runs
// in every other case, so the batch is always closed. The titles question is asked only when the
// target is this object's own list.
void ImportacaoLista::colarCheck(ListaTrabalho& lista, const QString& texto) {
    bool cancelou = false;
    int deixadas = 0;
    const QStringView t = QStringView(texto).trimmed();
    if (!t.isEmpty()) {
        SessaoColagem sessao(lista, contarLinhas(t));
        AlimentadorLinhas linhas([&sessao](QStringView l) { return sessao.linha(l); });
        if (linhas.dar(t))
            linhas.terminar();
        cancelou = sessao.fim();
        deixadas = sessao.colunasDeixadas();
    }
    finalizarColagem(lista, cancelou, deixadas);
    if (&lista == &gLista)
        PrimeiraLinhaEhTitulo();
}

// percorrer returning false without a cancel means the read failed, and only then is the reader's
// error shown. The titles question can come up after each file.
bool ImportacaoLista::carregarArquivo(LeitorArquivoTexto& leitor, bool& cancelou) {
    SessaoColagem sessao(gLista, leitor.linhas());
    const bool leu = leitor.percorrer([&sessao](QStringView l) { return sessao.linha(l); });
    cancelou = sessao.fim();
    finalizarColagem(gLista, cancelou, sessao.colunasDeixadas());
    if (!leu && !cancelou)
        msgErro(leitor.erro());
    PrimeiraLinhaEhTitulo();
    return leu;
}

// Returns at once when there is no base column or its title is already filled, as happens after a
// "#" or "*" title line or an "@" first field. A yes moves row 1 into the titles, with marca
// emptied and status "*". A no sets the default title, so the question is not asked again.
void ImportacaoLista::PrimeiraLinhaEhTitulo() {
    if (gLista.ColCount() <= ListaTrabalho::colBase ||
        !gLista.cabecalho(ListaTrabalho::colBase).trimmed().isEmpty())
        return;
    if (msgPergunta(QStringLiteral("A primeira linha contém os títulos das colunas?")) == mrSim) {
        for (int c = 0; c < gLista.ColCount(); ++c)
            gLista.setCelula(0, c, gLista.celula(1, c));
        gLista.setCelula(0, ListaTrabalho::colMarca, QString());
        gLista.setCelula(0, ListaTrabalho::colStatus, QStringLiteral("*"));
        gLista.removerLinha(1);
        // a grade move o cursor quando a linha dele sai: volta para a primeira
        gLista.irPara(1);
    } else {
        gLista.setCelula(0, ListaTrabalho::colBase, gLista.gColunaBase);
    }
    gLista.autoDimensionar();
    gLista.showStatus();
}

// Only the columns from colBase on are checked, so a leftover marca or status value does not keep
// a row; the loop stops at two rows, so row 1 stays.
void ImportacaoLista::eliminarFinalBranco() {
    auto embranco = [this](int l) {
        for (int c = ListaTrabalho::colBase; c < gLista.ColCount(); ++c)
            if (!gLista.grade().embranco(l, c))
                return false;
        return true;
    };
    while (gLista.RowCount() > 2 && embranco(gLista.RowCount() - 1)) {
        gLista.removerLinha(gLista.RowCount() - 1);
        gLista.gEditou = true;
    }
    gLista.showStatus();
}

bool ImportacaoLista::abrirDeArquivo(bool descartarExistentes) {
    QDir().mkpath(Pasta::listas());
    const QStringList arquivos =
        gEscolha.abrir(QStringLiteral("Abrir lista"), Pasta::listas(), filtrosArquivo(), true);
    if (arquivos.isEmpty())
        return false;
    return abrirArquivos(arquivos, descartarExistentes);
}

// Returns false only when a file fails to open, and that happens before gridZerar, so the current
// list is kept. A read error or cancel stops at that file, but the files loaded before it remain.
// gArquivo names a file only when there was exactly one file and it loaded fully.
bool ImportacaoLista::abrirArquivos(const QStringList& arquivos, bool descartarExistentes) {
    // Todos conferidos antes de a lista mudar: um arquivo binário, vazio ou grande demais
    // não leva a lista que está carregada.
    std::vector<std::unique_ptr<LeitorArquivoTexto>> leitores;
    for (const QString& a : arquivos) {
        auto leitor = std::make_unique<LeitorArquivoTexto>();
        if (!leitor->abrir(a)) {
            msgErro(leitor->erro());
            return false;
        }
        leitores.push_back(std::move(leitor));
    }
    if (descartarExistentes)
        gLista.gridZerar();
    bool tudo = true;
    for (std::size_t i = 0; i < leitores.size(); ++i) {
        if (progressCancelou()) {
            setProgressCancelou(false);
            msgInformacao(QStringLiteral("Operação cancelada"));
            tudo = false;
            break;
        }
        bool cancelou = false;
        const bool leu = carregarArquivo(*leitores[i], cancelou);
        // A file goes into the recent list whenever it was read, even when the user cancelled
        // partway through it.
        if (leu)
            gHistorico.recentesAdd(arquivos.at(int(i)));
        if (!leu || cancelou) {
            tudo = false;
            break;
        }
    }
    if (arquivos.size() == 1 && tudo) {
        gLista.gArquivo = QFileInfo(arquivos.first()).absoluteFilePath();
        gLista.gLastFile = gLista.gArquivo;
    } else {
        gLista.gArquivo.clear();
        gLista.gLastFile.clear();
    }
    gLista.showStatus();
    gLista.excluirColunasVazias();
    gLista.autoDimensionar();
    gHistorico.recentesSave();
    return true;
}

bool ImportacaoLista::abrirViaFilename(const QString& filename) {
    if (!QFileInfo::exists(filename))
        return false;
    // Emptiness is checked before the load, since afterwards the list always has data.
    const bool vazia = !listaTemDados() && gLista.RowCount() <= 2;
    LeitorArquivoTexto leitor;
    if (!leitor.abrir(filename)) {
        msgErro(leitor.erro());
        return false;
    }
    bool cancelou = false;
    if (!carregarArquivo(leitor, cancelou) || cancelou) {
        gLista.showStatus();
        return false;
    }
    gLista.gArquivo = QFileInfo(filename).absoluteFilePath();
    gLista.gLastFile = gLista.gArquivo;
    // numa lista que estava vazia, a lista agora é o arquivo: nada a salvar
    if (vazia)
        gLista.gEditou = false;
    gHistorico.recentesAdd(filename);
    gHistorico.recentesSave();
    gLista.showStatus();
    return true;
}

bool ImportacaoLista::abrirDoHistorico(const QString& caminho) {
    if (caminho.isEmpty()) {
        msgErro(QStringLiteral("Você precisa selecionar um arquivo da lista para abrir"));
        return false;
    }
    // The append question comes first, only when the list has at least one data row; the file-name
    // question follows, and the existence check comes last.
    if (gLista.RowCount() >= 3 &&
        msgPergunta(QStringLiteral("Os dados do arquivo selecionado serão adicionados aos dados "
                                   "já existentes na lista de destinatários. Deseja "
                                   "continuar?")) != mrSim)
        return false;
    if (msgPergunta(QStringLiteral("Deseja abrir o arquivo \"") + QFileInfo(caminho).fileName() +
                    QStringLiteral("\"?")) != mrSim)
        return false;
    if (!QFileInfo::exists(caminho)) {
        msgErro(QStringLiteral("O arquivo \"") + QFileInfo(caminho).fileName() +
                QStringLiteral("\" não existe mais."));
        return false;
    }
    return abrirViaFilename(caminho);
}

// The lists the user is editing are hidden only when they are about to be replaced. Returns true
// even when no file was chosen. After a replacing load gEditou is cleared, so the opened file
// counts as unchanged.
bool ImportacaoLista::abrirArquivoTexto(bool descartarExistentes) {
    if (descartarExistentes && listaTemDados()) {
        if (!listaSalva() &&
            msgPergunta(QStringLiteral("Se você abrir um arquivo, as modificações da lista atual "
                                       "não serão salvas. Deseja continuar?")) != mrSim)
            return false;
        gLista.mostrarBarraExclusao(false);
        gLista.mostrarBarraMarcados(false);
    }
    if (abrirDeArquivo(descartarExistentes)) {
        eliminarFinalBranco();
        if (descartarExistentes)
            gLista.gEditou = false;
    }
    return true;
}

bool ImportacaoLista::importar() {
    if (listaTemDados() &&
        msgPergunta(QStringLiteral(
            "Na importação, os novos dados são adicionados aos já existentes. Se houver "
            "múltiplas colunas é preciso que estejam na mesma ordem dos dados já inseridos, "
            "caso contrário haverá inconsistências. Podemos continuar?")) != mrSim)
        return false;
    return abrirDeArquivo(false);
}

bool ImportacaoLista::abrirPlanilha() {
    if (listaTemDados() && !listaSalva() &&
        msgPergunta(QStringLiteral("Se você abrir um arquivo, as modificações da lista atual "
                                   "não serão salvas. Deseja continuar?")) != mrSim)
        return false;
    QDir().mkpath(Pasta::listas());
    const QStringList escolhidos = gEscolha.abrir(
        QStringLiteral("Abrir planilha"), Pasta::listas(),
        {QStringLiteral("Planilhas (*.xls *.xlsx *.ods)"), QStringLiteral("Todos os arquivos (*)")},
        false);
    if (escolhidos.isEmpty())
        return true;
    const QString arquivo = escolhidos.first();
    const QString nome = arquivo.toLower();
    // The ".xls" test uses contains, so ".xlsx" passes too, as does any name with ".xls" anywhere
    // in it. Choosing nothing or an unmatched name returns true, so the page stays in the same
    // state as after a load.
    if (!QFileInfo::exists(arquivo) ||
        !(nome.contains(QLatin1String(".xls")) || nome.endsWith(QLatin1String(".ods"))))
        return true;
    openExcelToGrid(arquivo);
    return true;
}

// The spreadsheet is read into nova first. On failure the list is untouched, and an empty erro
// shows no message. Warnings are shown only after the list has been replaced.
bool ImportacaoLista::openExcelToGrid(const QString& aFileName) {
    GradeTexto nova;
    CLNegOffice office;
    QString erro;
    if (!office.openExcelToGrid(aFileName, nova, erro)) {
        if (!erro.isEmpty())
            msgErro(erro);
        return false;
    }
    gLista.mostrarBarraExclusao(false);
    gLista.mostrarBarraMarcados(false);
    gLista.carregarGrade(std::move(nova));
    gLista.gLastFile.clear();
    gLista.gArquivo.clear();
    gLista.gEditou = true;
    gLista.autoDimensionar();
    gLista.showStatus();
    for (const QString& aviso : office.avisos())
        msgInformacao(aviso);
    return true;
}

QString ImportacaoLista::extrairEmails(const QString& texto, TdtmExtrator& extrator) {
    const int n = int(std::min<qsizetype>(texto.size(), INT_MAX));
    setProgress(QStringLiteral("Extraindo e-mails..."), n,
                QStringLiteral("Total de caracteres: ") + numero(texto.size()));
    // An empty result still passes through colarCheck, which then only runs the final steps.
    const QString enderecos = extrator.getEmails(texto);
    colarCheck(enderecos.trimmed());
    fecharProgress();
    return enderecos;
}

// A file that cannot be opened closes the progress without a message. The cancel button is hidden
// during the load and brought back afterwards. gArquivo gets the path as returned by
// caminhoUltimaLista, not made absolute, and it is set after carregarArquivo because
// finalizarColagem cleared it.
bool ImportacaoLista::carregarDestinatarios() {
    const QString arquivo = GravacaoLista::caminhoUltimaLista();
    if (!QFileInfo::exists(arquivo))
        return false;
    const bool vazia = !listaTemDados() && gLista.RowCount() <= 2;
    LeitorArquivoTexto leitor;
    if (!leitor.abrir(arquivo)) {
        fecharProgress();
        return false;
    }
    setProgress(QStringLiteral("Aguarde..."), 0,
                QStringLiteral("Carregando última lista de e-mails..."));
    setProgressBotao(QString(), false);
    bool cancelou = false;
    const bool leu = carregarArquivo(leitor, cancelou);
    setProgressBotao(QStringLiteral("Cancelar"), true);
    fecharProgress();
    if (!leu)
        return false;
    gLista.gArquivo = arquivo;
    gLista.gLastFile = arquivo;
    // a lista que volta da execução anterior não é alteração do usuário: fechar o
    // programa logo depois não pergunta nada
    if (vazia)
        gLista.gEditou = false;
    gLista.showStatus();
    return true;
}
