/*
 * Keeps two lists of EntradaLista: recently opened lists, persisted in recentfiles.txt, and files
 * found in the lists folder. Both are exposed to views through ModeloHistorico. Each mutator
 * changes a QList and then emits recentesMudaram or salvasMudaram; every model connected to that
 * signal resets, and its view rereads everything. Line counts come from reading each file. Dates
 * come from the replaceable hoje clock, or from the file's modification date. Recents reach disk
 * only through recentesSave: recentesAdd and deleteRecenteSelected change memory only, and
 * removerRecente and the savers call recentesSave afterwards.
 */
#include "lists/HistoricoListas.h"

#include "core/ArquivoTexto.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>

namespace {

QString arquivoRecentes() {
    return Pasta::caminho(QStringLiteral("recentfiles.txt"));
}

} // namespace

HistoricoListas::HistoricoListas(QObject* parent) : QObject(parent) {}

QString HistoricoListas::dataTexto(const QDate& d) const {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, QStringLiteral("dd/MM/yyyy"));
}

QString HistoricoListas::contarLinhas(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("erro");
    // peek inspects the first two bytes without consuming them, so readAll or read below still
    // start at byte 0.
    const QByteArray inicio = f.peek(2);
    qint64 linhas = 0;
    // In UTF-16 a newline is two bytes and 0x0A can occur inside other characters, so counting raw
    // '\n' bytes would be wrong.
    if (inicio.startsWith("\xFF\xFE") || inicio.startsWith("\xFE\xFF")) {
        // UTF-16: as quebras só se acham no texto decodificado
        linhas = ArquivoTexto::separarLinhas(ArquivoTexto::decodificar(f.readAll())).size();
    } else {
        // Contagem pelos bytes, em blocos: uma lista de um milhão de linhas conta em
        // milissegundos e sem ocupar memória.
        char ultimo = '\n';
        // Trace: "a\nb" has one '\n' and ends in 'b', giving 2; "a\nb\n" gives 2; an empty file
        // gives 0 because algum stays false.
        bool algum = false;
        while (!f.atEnd()) {
            // Reads 1 << 22 = 4,194,304 bytes at a time, so memory use does not grow with the
            // file.
            const QByteArray bloco = f.read(qint64(1) << 22);
            // An empty read ends the loop normally, unless the device reports an error, in which
            // case the count becomes "erro".
            if (bloco.isEmpty()) {
                if (f.error() != QFileDevice::NoError)
                    return QStringLiteral("erro");
                break;
            }
            algum = true;
            linhas += std::count(bloco.cbegin(), bloco.cend(), '\n');
            ultimo = bloco.back();
        }
        if (algum && ultimo != '\n')
            ++linhas;
    }
    return formatarMilharZero(linhas);
}

void HistoricoListas::recentesAdd(const QString& filename) {
    // The absolute path is the identity, so the same file reached through different relative paths
    // makes a single entry.
    const QString caminho = QFileInfo(filename).absoluteFilePath();
    auto it = std::find_if(gRecentes.begin(), gRecentes.end(),
                           [&](const EntradaLista& e) { return e.caminho == caminho; });
    EntradaLista e;
    // An existing entry keeps its stored name and moves to the top. The date and the line count
    // are refreshed either way.
    if (it != gRecentes.end()) {
        e = *it;
        gRecentes.erase(it);
    } else {
        e.nome = QFileInfo(caminho).fileName();
        e.caminho = caminho;
    }
    e.data = dataTexto(hoje());
    e.linhas = contarLinhas(caminho);
    gRecentes.prepend(e);
    // Trimming from the end drops the oldest entries beyond kMaxRecentes (15).
    while (gRecentes.size() > kMaxRecentes)
        gRecentes.removeLast();
    emit recentesMudaram();
}

void HistoricoListas::recentesLoad() {
    gRecentes.clear();
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(arquivoRecentes(), &ok);
    for (const QString& linha : linhas) {
        // Only the first kMaxRecentes non-blank lines are kept.
        if (gRecentes.size() >= kMaxRecentes)
            break;
        if (linha.trimmed().isEmpty())
            continue;
        // nome;linhas;data;caminho;  — o caminho fica com o resto
        const qsizetype p1 = linha.indexOf(u';');
        // A missing ";" makes every later position -1 too. Lines with fewer than three separators
        // are read as a bare path, with linhas and data left empty.
        const qsizetype p2 = p1 < 0 ? -1 : linha.indexOf(u';', p1 + 1);
        const qsizetype p3 = p2 < 0 ? -1 : linha.indexOf(u';', p2 + 1);
        EntradaLista e;
        if (p3 < 0) {
            e.caminho = linha.trimmed();
            e.nome = QFileInfo(e.caminho).fileName();
        } else {
            e.nome = linha.left(p1);
            e.linhas = linha.mid(p1 + 1, p2 - p1 - 1);
            e.data = linha.mid(p2 + 1, p3 - p2 - 1);
            // The path takes the rest of the line: "a.txt;10;d;/p;q/a.txt;" gives caminho
            // "/p;q/a.txt" once the trailing ";" is chopped.
            e.caminho = linha.mid(p3 + 1);
            if (e.caminho.endsWith(u';'))
                e.caminho.chop(1);
        }
        gRecentes.append(e);
    }
    emit recentesMudaram();
}

bool HistoricoListas::recentesSave() const {
    QStringList linhas;
    for (const EntradaLista& e : gRecentes)
        linhas << e.nome + u';' + e.linhas + u';' + e.data + u';' + e.caminho + u';';
    return ArquivoTexto::gravarLinhas(arquivoRecentes(), linhas, ArquivoTexto::Codificacao::Utf8,
                                      true);
}

void HistoricoListas::exibirListasSalvas() {
    gSalvas.clear();
    QDir pasta(Pasta::listas());
    // Ordem por nome: a da pasta muda de um sistema de arquivos para outro.
    const QFileInfoList arquivos =
        pasta.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : arquivos) {
        EntradaLista e;
        e.nome = fi.fileName();
        e.caminho = fi.absoluteFilePath();
        e.data = dataTexto(fi.lastModified().date());
        gSalvas.append(e);
    }
    listaUpdateCountSalvas();
}

void HistoricoListas::listaUpdateCountSalvas() {
    // Every saved file is reopened and counted, then a single salvasMudaram refreshes the view.
    for (EntradaLista& e : gSalvas)
        e.linhas = contarLinhas(e.caminho);
    emit salvasMudaram();
}

void HistoricoListas::deleteRecenteSelected(int indice) {
    // Out-of-range indexes, including -1, are ignored without a signal.
    if (indice < 0 || indice >= gRecentes.size())
        return;
    gRecentes.removeAt(indice);
    emit recentesMudaram();
}

bool HistoricoListas::apagarSalva(int indice) {
    if (indice < 0 || indice >= gSalvas.size())
        return false;
    QFile f(gSalvas.at(indice).caminho);
    // A file that is already gone counts as deleted. The entry is removed only after the file is
    // gone.
    if (f.exists() && !f.remove())
        return false;
    gSalvas.removeAt(indice);
    emit salvasMudaram();
    return true;
}

bool HistoricoListas::removerRecente(int indice) {
    if (indice < 0 || indice >= gRecentes.size()) {
        msgErro(QStringLiteral("Primeiro selecione um arquivo na lista de Recentes"));
        return false;
    }
    deleteRecenteSelected(indice);
    recentesSave();
    return true;
}

bool HistoricoListas::excluirSalva(int indice) {
    if (indice < 0 || indice >= gSalvas.size()) {
        msgErro(QStringLiteral("Você precisa selecionar um arquivo da lista"));
        return false;
    }
    // e is a copy, so its name stays usable for the messages whatever apagarSalva does to gSalvas.
    const EntradaLista e = gSalvas.at(indice);
    if (msgPergunta(QStringLiteral("Excluir o arquivo \"") + e.nome + QStringLiteral("\"?")) !=
        mrSim)
        return false;
    if (!apagarSalva(indice)) {
        msgErro(QStringLiteral("O arquivo \"") + e.nome +
                QStringLiteral("\" não pôde ser excluído."));
        return false;
    }
    return true;
}

int HistoricoListas::localizar(const QList<EntradaLista>& lista, const QString& texto, int atual) {
    if (lista.isEmpty() || texto.isEmpty())
        return -1;
    const QString procurado = texto.toLower();
    const int n = int(lista.size());
    // The search wraps around from the clamped start. With n = 5 and atual = 3 it checks 3, 4, 0,
    // 1, 2; atual -1 starts at 0 and atual 9 starts at 4.
    const int inicio = std::clamp(atual, 0, n - 1);
    for (int i = 0; i < n; ++i) {
        const int k = (inicio + i) % n;
        if (lista.at(k).nome.toLower().contains(procurado))
            return k;
    }
    return -1;
}

// ---------------------------------------------------------------- modelo

ModeloHistorico::ModeloHistorico(HistoricoListas& historico, Qual qual, QObject* parent)
    : QAbstractTableModel(parent), gHistorico(historico), gQual(qual) {
    // Any change in the chosen list resets the whole model, since the signals do not say which
    // rows changed.
    auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    if (qual == Recentes)
        connect(&historico, &HistoricoListas::recentesMudaram, this, reset);
    else
        connect(&historico, &HistoricoListas::salvasMudaram, this, reset);
}

const QList<EntradaLista>& ModeloHistorico::entradas() const {
    return gQual == Recentes ? gHistorico.recentes() : gHistorico.salvas();
}

int ModeloHistorico::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entradas().size());
}

int ModeloHistorico::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant ModeloHistorico::data(const QModelIndex& index, int role) const {
    // Rows beyond the current list size are rejected, in case a view asks with an index from
    // before a change.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const EntradaLista& e = entradas().at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip is the full path in every column.
    if (role == Qt::ToolTipRole)
        return e.caminho;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return e.nome;
    case 1:
        return e.linhas;
    case 2:
        return e.data;
    default:
        return e.caminho;
    }
}

QVariant ModeloHistorico::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Lista");
    case 1:
        return QStringLiteral("Linhas");
    case 2:
        // Only the date column title differs. Recents show the date set by recentesAdd; saved
        // lists show the file's modification date.
        return gQual == Recentes ? QStringLiteral("Últ. abertura") : QStringLiteral("Criação");
    case 3:
        return QStringLiteral("Caminho");
    default:
        return {};
    }
}
