/*
 * Keeps the attachment list sorted by antes and free of duplicates. Each change either inserts at
 * the sorted position or re-sorts through ordenar, and alterada fires only when the contents
 * really changed. contem depends on that order for its binary search. The list is saved to and
 * loaded from the lastfiles.txt path through ArquivoTexto, and the static helpers turn byte counts
 * into whole-kilobyte texts.
 */
#include "ListaAnexos.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

ListaAnexos::ListaAnexos(QObject* parent) : QObject(parent) {}

QString ListaAnexos::caminhoArquivo() {
    return Pasta::caminho(QStringLiteral("lastfiles.txt"));
}

namespace {
// Alfabética sem olhar maiúsculas, como o usuário espera ler; nomes que só diferem nas
// maiúsculas são arquivos diferentes no Linux e ficam os dois, em ordem fixa.
bool antes(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    // When the case-insensitive compare ties, the case-sensitive operator< decides. Two paths are
    // equivalent under antes only when they are identical, so std::unique and binary_search both
    // keep "a.txt" and "A.txt" apart.
    return c != 0 ? c < 0 : a < b;
}
} // namespace

void ListaAnexos::ordenar() {
    std::sort(gLista.begin(), gLista.end(), antes);
    // std::unique drops only neighbours; this works because the sort above puts identical paths
    // side by side.
    gLista.erase(std::unique(gLista.begin(), gLista.end()), gLista.end());
}

bool ListaAnexos::contem(const QString& caminho) const {
    // Correct only while gLista stays sorted with this same comparator.
    return std::binary_search(gLista.cbegin(), gLista.cend(), caminho, antes);
}

bool ListaAnexos::adicionar(const QString& caminho) {
    if (caminho.isEmpty() || contem(caminho))
        return false;
    // lower_bound with the same comparator keeps the order, so no re-sort is needed after the
    // insert.
    gLista.insert(std::lower_bound(gLista.begin(), gLista.end(), caminho, antes), caminho);
    emit alterada();
    return true;
}

void ListaAnexos::remover(const QStringList& caminhos) {
    bool mudou = false;
    for (const QString& c : caminhos)
        mudou |= gLista.removeOne(c);
    if (mudou)
        emit alterada();
}

void ListaAnexos::limpar() {
    if (gLista.isEmpty())
        return;
    gLista.clear();
    emit alterada();
}

void ListaAnexos::definir(const QStringList& caminhos) {
    QStringList nova;
    for (const QString& c : caminhos)
        if (!c.isEmpty())
            nova << c;
    // The old copy lets the signal fire only if filtering, sorting and deduplication give a
    // different list; the same paths in another order change nothing.
    const QStringList antiga = gLista;
    gLista = nova;
    ordenar();
    if (gLista != antiga)
        emit alterada();
}

bool ListaAnexos::ehEmbutida(const QString& entrada) {
    return entrada.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive);
}

// Paths that end up blank or repeated after trimming are dropped again by definir.
void ListaAnexos::updateAnexos() {
    QStringList arquivos;
    for (const QString& c : gLista)
        if (!ehEmbutida(c))
            arquivos << c.trimmed();
    definir(arquivos);
}

bool ListaAnexos::salvar() const {
    return ArquivoTexto::gravarLinhas(caminhoArquivo(), gLista, ArquivoTexto::Codificacao::Utf8,
                                      true);
}

bool ListaAnexos::carregar() {
    if (!QFileInfo::exists(caminhoArquivo()))
        return false;
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminhoArquivo(), &ok);
    if (!ok)
        return false;
    definir(linhas);
    return true;
}

QString ListaAnexos::textoBotao() const {
    if (gLista.isEmpty())
        return QStringLiteral("Arquivos anexos: (nenhum)");
    return QStringLiteral("Arquivos anexos: %1").arg(gLista.size());
}

qint64 ListaAnexos::tamanhoArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.size();
}

qint64 ListaAnexos::kb(qint64 bytes) {
    return bytes > 0 ? bytes / 1024 : 0;
}

QString ListaAnexos::textoTamanho(qint64 bytes) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Only whole kilobytes reach the formatter, so the decimals are always ",00": 1536 bytes show
    // "1,00 kb".
    return br.toString(double(kb(bytes)), 'f', 2) + QStringLiteral(" kb");
}

QString ListaAnexos::textoTotal(qint64 totalKb) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(totalKb) + QStringLiteral(" kb");
}

// Each file is rounded down before summing, so two 1536-byte files give 2, not 3; "cid:" entries
// are not counted.
qint64 ListaAnexos::totalKb() const {
    qint64 total = 0;
    for (const QString& c : gLista)
        if (!ehEmbutida(c))
            total += kb(tamanhoArquivo(c));
    return total;
}
