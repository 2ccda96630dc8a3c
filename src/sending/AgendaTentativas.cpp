/*
 * Keeps the retry schedule for outbox files: a name-to-Item map guarded by one mutex, mirrored to
 * a tab-separated file. adiar, esquecer and podar change the map and bump gGeracao. salvarSeMudou
 * writes only when gGeracao differs from gGeracaoGravada. carregar replaces the map from disk and
 * marks it as saved, so it belongs before any change.
 */
#include "sending/AgendaTentativas.h"

#include "sending/RegistroEntregues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <algorithm>

namespace {

const QChar kTab(QLatin1Char('\t'));

QString campo(const QString& texto) {
    return RegistroEntregues::campoDeLinha(texto);
}

} // namespace

AgendaTentativas::AgendaTentativas(const QString& caminho) : gCaminho(caminho) {}

// Example: tentativa 3 gives 15*60 = 900 seconds; tentativa 6 and above fall past the table and
// get 7200.
qint64 AgendaTentativas::espera(int tentativa) {
    static constexpr qint64 kMinutos[] = {1, 5, 15, 30, 60};
    if (tentativa < 1)
        return 0;
    if (tentativa <= int(std::size(kMinutos)))
        return kMinutos[tentativa - 1] * 60;
    return 2 * 3600;
}

bool AgendaTentativas::carregar() {
    QFile f(gCaminho);
    QHash<QString, Item> lidos;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        while (!f.atEnd()) {
            const QByteArray bruta = f.readLine();
            // A line without its newline is treated as an unfinished last write; reading stops
            // there and drops it.
            if (!bruta.endsWith('\n'))
                break;
            const QStringList c = QString::fromUtf8(bruta.chopped(1)).split(kTab);
            // Lines with fewer than four fields or an empty name are skipped; the fifth field is
            // optional and c.value(4) yields empty when it is missing.
            if (c.size() < 4 || c.at(0).isEmpty())
                continue;
            Item i;
            i.arquivo = c.at(0);
            i.tentativas = c.at(1).toInt();
            i.primeira = QDateTime::fromString(c.at(2), Qt::ISODateWithMs);
            i.proxima = QDateTime::fromString(c.at(3), Qt::ISODateWithMs);
            i.resposta = c.value(4);
            if (!i.primeira.isValid() || !i.proxima.isValid())
                continue;
            lidos.insert(i.arquivo, i);
        }
    }
    // Parsing happens outside the lock; only the swap of the whole map is locked.
    QMutexLocker l(&gTrava);
    gItens = lidos;
    gGeracaoGravada = gGeracao;
    return true;
}

bool AgendaTentativas::salvarSeMudou() {
    QByteArray texto;
    quint64 geracao = 0;
    {
        QMutexLocker l(&gTrava);
        if (gGeracao == gGeracaoGravada)
            return true;
        // The generation and the text are taken under the lock, but the disk write happens outside
        // it, so other threads are not held up by I/O.
        geracao = gGeracao;
        QList<Item> lista = gItens.values();
        // Sorting by name makes the file contents independent of hash order.
        std::sort(lista.begin(), lista.end(),
                  [](const Item& a, const Item& b) { return a.arquivo < b.arquivo; });
        for (const Item& i : std::as_const(lista))
            texto += (QStringList{campo(i.arquivo), QString::number(i.tentativas),
                                  i.primeira.toString(Qt::ISODateWithMs),
                                  i.proxima.toString(Qt::ISODateWithMs), campo(i.resposta)}
                          .join(kTab) +
                      QLatin1Char('\n'))
                         .toUtf8();
    }
    bool ok = false;
    // With an empty agenda and no file yet, nothing is written, so no empty file gets created.
    if (texto.isEmpty() && !QFileInfo::exists(gCaminho)) {
        ok = true;
    } else {
        QDir().mkpath(QFileInfo(gCaminho).absolutePath());
        QSaveFile f(gCaminho);
        ok = f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size() && f.commit();
    }
    if (ok) {
        QMutexLocker l(&gTrava);
        // Changes made after the snapshot keep gGeracao above the stored value, so the next call
        // writes again; max keeps a later save from being rolled back by this one.
        gGeracaoGravada = std::max(gGeracaoGravada, geracao);
    }
    return ok;
}

AgendaTentativas::Item AgendaTentativas::adiar(const QString& arquivo, const QDateTime& agora,
                                               const QString& resposta, bool* desistir) {
    QMutexLocker l(&gTrava);
    // For a new file, value() returns a default Item, so the first failure gives tentativas 1 and
    // a wait of 60 seconds.
    Item i = gItens.value(arquivo);
    i.arquivo = arquivo;
    if (!i.primeira.isValid())
        i.primeira = agora;
    ++i.tentativas;
    i.proxima = agora.addSecs(espera(i.tentativas));
    i.resposta = resposta;
    // Once the first failure is three days old, the item leaves the map, but the updated copy is
    // still returned.
    const bool fim = i.primeira.secsTo(agora) >= kDesistirAposSegundos;
    if (desistir)
        *desistir = fim;
    if (fim)
        gItens.remove(arquivo);
    else
        gItens.insert(arquivo, i);
    ++gGeracao;
    return i;
}

bool AgendaTentativas::pronto(const QString& arquivo, const QDateTime& agora) const {
    QMutexLocker l(&gTrava);
    const auto it = gItens.constFind(arquivo);
    // A file with no entry is always ready.
    return it == gItens.cend() || it->proxima <= agora;
}

void AgendaTentativas::esquecer(const QString& arquivo) {
    QMutexLocker l(&gTrava);
    // The counter moves only on a real removal, so forgetting an unknown file does not force a
    // write.
    if (gItens.remove(arquivo))
        ++gGeracao;
}

void AgendaTentativas::podar(const QSet<QString>& existentes) {
    QMutexLocker l(&gTrava);
    for (auto it = gItens.begin(); it != gItens.end();) {
        if (existentes.contains(it.key())) {
            ++it;
        } else {
            it = gItens.erase(it);
            ++gGeracao;
        }
    }
}

QDateTime AgendaTentativas::proximaTentativa() const {
    QMutexLocker l(&gTrava);
    QDateTime r;
    for (const Item& i : gItens)
        if (!r.isValid() || i.proxima < r)
            r = i.proxima;
    return r;
}

QList<AgendaTentativas::Item> AgendaTentativas::itens() const {
    QMutexLocker l(&gTrava);
    QList<Item> r = gItens.values();
    std::sort(r.begin(), r.end(), [](const Item& a, const Item& b) {
        // Ordered by next attempt, with ties broken by name.
        return a.proxima != b.proxima ? a.proxima < b.proxima : a.arquivo < b.arquivo;
    });
    return r;
}

int AgendaTentativas::qtd() const {
    QMutexLocker l(&gTrava);
    return int(gItens.size());
}
