/*
 * Writes the work list to disk as ";"-separated UTF-8 text through QSaveFile. Rows are buffered in
 * a string block that is flushed each time it reaches about 1 MiB, and once more at the end.
 * gravar is the static core: it builds the header and the rows, reports progress and honours
 * cancellation. salvarComo wraps gravar with the file dialog, the overwrite question and the error
 * messages, then updates the list and the history. salvar and salvarDestinatarios only choose a
 * destination and delegate, except the e-mail-only form, which writes the base column itself. On
 * any failure or cancel the QSaveFile is cancelled, so the previous file is left untouched.
 */
#include "lists/GravacaoLista.h"

#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "lists/EscolhaArquivos.h"
#include "lists/HistoricoListas.h"
#include "lists/ListaTrabalho.h"
#include "lists/ProgressoLista.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <string>
#include <string_view>

namespace {

// Flush threshold: 1 << 20 = 1,048,576 bytes. The block is reserved 4096 bytes larger than this,
// as slack for the row that crosses the threshold.
constexpr std::size_t kBlocoGravacao = std::size_t(1) << 20;

// Scanning single bytes is enough: all four characters are ASCII, and no byte of a multi-byte
// UTF-8 sequence can equal any of them.
bool precisaAspas(std::string_view v) {
    for (char c : v)
        if (c == ';' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// Quotes only when needed, doubling each inner quote. For example a;"b" becomes "a;""b""", while
// text without separators, quotes or line breaks is copied unchanged.
void acrescentarValor(std::string& saida, std::string_view v) {
    if (!precisaAspas(v)) {
        saida.append(v);
        return;
    }
    saida.push_back('"');
    for (char c : v) {
        if (c == '"')
            saida.push_back('"');
        saida.push_back(c);
    }
    saida.push_back('"');
}

// The block is emptied whether or not the write succeeded. The result is true only when QSaveFile
// accepted every byte, and an empty block is a success without any write call.
bool escrever(QSaveFile& f, std::string& bloco) {
    if (bloco.empty())
        return true;
    const bool ok = f.write(bloco.data(), qint64(bloco.size())) == qint64(bloco.size());
    bloco.clear();
    return ok;
}

QString motivo(const QSaveFile& f, const QString& arquivo) {
    return QStringLiteral("Não foi possível salvar a lista em \"") + arquivo +
           QStringLiteral("\": ") + f.errorString() +
           QStringLiteral(". A lista não foi salva; se o arquivo já existia, ele continua como "
                          "estava.");
}

} // namespace

GravacaoLista::GravacaoLista(ListaTrabalho& lista, HistoricoListas& historico,
                             EscolhaArquivos& escolha)
    : gLista(lista), gHistorico(historico), gEscolha(escolha) {}

QString GravacaoLista::caminhoUltimaLista() {
    return Pasta::caminho(QStringLiteral("lastrecipients.txt"));
}

// Opening the QSaveFile fails before any progress is shown. In that case erro is filled and
// nothing on disk changes.
bool GravacaoLista::gravar(const ListaTrabalho& lista, const QString& arquivo, bool apenasMarcados,
                           QString& erro) {
    erro.clear();
    const GradeTexto& g = lista.grade();
    // RowCount includes the header row 0, so n is the number of data rows and the last index the
    // loop visits.
    const int n = lista.RowCount() - 1;
    const int colunas = lista.ColCount();
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        erro = motivo(f, arquivo);
        return false;
    }
    setProgress(QStringLiteral("Preparando dados..."), n,
                QStringLiteral("Total de registros: ") + formatarMilharZero(n));

    std::string bloco;
    bloco.reserve(kBlocoGravacao + 4096);
    // cabeçalho: colunas 1 … última
    {
        std::string cab;
        // Columns start at colStatus, so any column before it is never written. The separator is
        // pushed before every field except the first.
        for (int c = ListaTrabalho::colStatus; c < colunas; ++c) {
            if (c > ListaTrabalho::colStatus)
                bloco.push_back(';');
            cab.clear();
            // Header titles are QStrings, so each is converted to UTF-8 in cab before
            // acrescentarValor decides on quoting.
            acrescentarUtf8(lista.cabecalho(c), cab);
            acrescentarValor(bloco, cab);
        }
        bloco.append("\r\n");
    }
    ProgressoLista ritmo(100);
    int copiados = 0;
    bool ok = true;
    bool cancelou = false;
    // Every data row advances the progress count, but with apenasMarcados only marked rows are
    // written; copiados counts the rows actually written.
    for (int l = 1; l <= n; ++l) {
        if (!apenasMarcados || lista.marcada(l)) {
            for (int c = ListaTrabalho::colStatus; c < colunas; ++c) {
                if (c > ListaTrabalho::colStatus)
                    bloco.push_back(';');
                acrescentarValor(bloco, g.bytes(l, c));
            }
            bloco.append("\r\n");
            ++copiados;
            // A failed flush stops the loop with ok false. The final write and the commit are then
            // skipped, and the error path below runs.
            if (bloco.size() >= kBlocoGravacao && !escrever(f, bloco)) {
                ok = false;
                break;
            }
        }
        // Progress and cancellation are checked only on the rows where ritmo.vez(l) is true, not
        // on every row.
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + formatarMilharZero(l),
                         QStringLiteral("Copiados: ") + formatarMilharZero(copiados));
            if (progressCancelou()) {
                cancelou = true;
                break;
            }
        }
    }
    if (ok && !cancelou)
        ok = escrever(f, bloco);
    fecharProgress();
    // Cancel discards the temporary file and clears the cancel flag for the next progress. It
    // returns false with erro still empty, which salvarComo reports as a cancellation.
    if (cancelou) {
        f.cancelWriting();
        setProgressCancelou(false);
        return false;
    }
    // commit is the step that replaces the target file, so a failure here also leaves the old file
    // as it was.
    if (!ok || !f.commit()) {
        erro = motivo(f, arquivo);
        f.cancelWriting();
        return false;
    }
    return true;
}

bool GravacaoLista::salvarComo(bool apenasMarcados, const QString& arquivo, bool silent) {
    // The lists folder is created first, so both the dialog's starting point and the default
    // destination exist.
    QDir().mkpath(Pasta::listas());
    QString destino = arquivo;
    if (destino.isEmpty()) {
        // começa na pasta das listas, com o nome do arquivo de onde a lista veio (a não
        // ser a gravação automática, que não é lugar de lista do usuário)
        QString inicial = Pasta::listas();
        // gLastFile is skipped when it points to the automatic lastrecipients file. That file is
        // set as gLastFile when salvarDestinatarios saves the full list through salvarComo.
        if (!gLista.gLastFile.isEmpty() &&
            !gLista.gLastFile.toLower().contains(QLatin1String("lastrecipients")))
            inicial = gLista.gLastFile;
        destino = gEscolha.salvar(QStringLiteral("Salvar lista"), inicial,
                                  {QStringLiteral("Listas (*.txt)")});
        if (destino.isEmpty())
            return false;
        // The overwrite question is asked only on the dialog path; an explicit arquivo is always
        // overwritten.
        if (!silent && QFileInfo::exists(destino) &&
            msgPergunta(QStringLiteral("O arquivo já existe. Deseja sobrepor?")) != mrSim)
            return false;
    }

    QString erro;
    // An empty erro means gravar was cancelled by the user rather than failed.
    if (!gravar(gLista, destino, apenasMarcados, erro)) {
        if (erro.isEmpty())
            msgInformacao(QStringLiteral("Procedimento cancelado"));
        else
            msgErro(erro);
        return false;
    }
    gLista.gEditou = false;
    gHistorico.recentesAdd(destino);
    gHistorico.recentesSave();
    gLista.gArquivo = destino;
    // Saving only the marked rows leaves gLastFile alone, so a later salvar still targets the file
    // of the whole list.
    if (!apenasMarcados)
        gLista.gLastFile = destino;
    gLista.showStatus();
    if (!silent)
        showFade(QStringLiteral("Lista salva"), 250);
    return true;
}

bool GravacaoLista::salvar() {
    const QString ultimo = gLista.gLastFile;
    if (!ultimo.isEmpty() && !ultimo.toLower().contains(QLatin1String("lastrecipients")))
        return salvarComo(false, ultimo);
    return salvarComo(false);
}

bool GravacaoLista::salvarComoPedeEscolha() const {
    return gLista.gMarcados > 0;
}

bool GravacaoLista::salvarDestinatarios(bool somenteEmails) {
    // The full form passes an explicit path with silent set, so no dialog and no question appear.
    // It is also recorded in recents like any other save.
    if (!somenteEmails)
        return salvarComo(false, caminhoUltimaLista(), true);
    // E-mail-only form: one raw base-column value per line, with no header, no quoting, and blank
    // cells skipped. Unlike gravar, it reports its own error to the user.
    QSaveFile f(caminhoUltimaLista());
    bool ok = f.open(QIODevice::WriteOnly);
    std::string bloco;
    // ok in the loop condition stops the scan at the first failed open or flush.
    for (int l = 1; ok && l < gLista.RowCount(); ++l) {
        if (gLista.grade().embranco(l, ListaTrabalho::colBase))
            continue;
        bloco.append(gLista.grade().bytes(l, ListaTrabalho::colBase));
        bloco.append("\r\n");
        if (bloco.size() >= kBlocoGravacao)
            ok = escrever(f, bloco);
    }
    if (ok)
        ok = escrever(f, bloco) && f.commit();
    if (!ok) {
        msgErro(motivo(f, caminhoUltimaLista()));
        f.cancelWriting();
    }
    return ok;
}
