/*
 * Keeps an append-only, tab-separated journal of finished deliveries, mirrored by an in-memory
 * hash keyed by file name, with both guarded by one mutex. abrir must run first: it replays the
 * "A" and "L" lines into the hash and opens the file for unbuffered append. Later calls update the
 * hash and append a line. An entry leaves memory once it is both logged and deleted. compactar
 * rewrites the file atomically with only what is left, then reopens it.
 */
#include "sending/RegistroEntregues.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

namespace {

const QChar kTab(QLatin1Char('\t'));

QString campo(const QString& texto) {
    return RegistroEntregues::campoDeLinha(texto);
}

QString dataHora(const QDateTime& d) {
    return d.toString(Qt::ISODateWithMs);
}

} // namespace

// Each tab, LF or CR is replaced one-for-one, so the length is kept. For example, "a\tb\nc"
// becomes "a b c".
QString RegistroEntregues::campoDeLinha(QString texto) {
    // Um campo nunca quebra a linha nem a divide.
    for (QChar& c : texto)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return texto;
}

RegistroEntregues::RegistroEntregues(const QString& caminho) : gCaminho(caminho) {}

RegistroEntregues::~RegistroEntregues() = default;

QString RegistroEntregues::linhaAceita(const Entrega& e) {
    // The field order matches the indices abrir reads back. The code comes last, so lines without
    // it still parse.
    return QStringList{QStringLiteral("A"),
                       dataHora(e.log.data),
                       campo(e.arquivo),
                       campo(e.conta),
                       QString::number(e.log.qtd),
                       campo(e.log.item),
                       campo(e.log.descricao),
                       QString::number(e.log.codigo)}
               .join(kTab) +
           QLatin1Char('\n');
}

bool RegistroEntregues::reabrirParaAcrescentar() {
    // Closing first lets a second call, made after compactar replaced the file, attach the handle
    // to the new file.
    gArquivo.close();
    gArquivo.setFileName(gCaminho);
    // Sem buffer: cada linha vai ao sistema na hora, numa escrita só.
    return gArquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

bool RegistroEntregues::abrir() {
    QMutexLocker l(&gTrava);
    // The hash is cleared so that a repeated call replays the file from scratch.
    gEntregas.clear();
    bool ok = true;
    bool terminaSemQuebra = false;
    QFile f(gCaminho);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            ok = false;
        } else {
            while (!f.atEnd()) {
                const QByteArray bruta = f.readLine();
                // Uma linha cortada (queda de energia no meio da escrita) não vale; a
                // próxima começa numa linha nova.
                if (!bruta.endsWith('\n')) {
                    terminaSemQuebra = true;
                    break;
                }
                const QStringList c = QString::fromUtf8(bruta.chopped(1)).split(kTab);
                // Lines with another tag, or with too few fields, are skipped. A later "A" line
                // for the same file replaces the earlier state, including noLog. An "L" line only
                // counts if it comes after its "A".
                if (c.value(0) == QLatin1String("A") && c.size() >= 7) {
                    Estado e;
                    e.entrega.log.data = QDateTime::fromString(c.at(1), Qt::ISODateWithMs);
                    e.entrega.arquivo = c.at(2);
                    e.entrega.conta = c.at(3);
                    e.entrega.log.qtd = c.at(4).toInt();
                    e.entrega.log.item = c.at(5);
                    e.entrega.log.descricao = c.at(6);
                    // Lines written without the eighth field default to code 8, the
                    // accepted-delivery code.
                    e.entrega.log.codigo = c.size() > 7 ? c.at(7).toInt() : 8;
                    gEntregas.insert(e.entrega.arquivo, e);
                } else if (c.value(0) == QLatin1String("L") && c.size() >= 2) {
                    auto it = gEntregas.find(c.at(1));
                    if (it != gEntregas.end())
                        it->noLog = true;
                }
            }
        }
    }
    // The first failure may be a missing folder, so the folder is created and the open is tried
    // once more.
    if (!reabrirParaAcrescentar()) {
        QDir().mkpath(QFileInfo(gCaminho).absolutePath());
        ok = reabrirParaAcrescentar() && ok;
    }
    if (terminaSemQuebra && gArquivo.isOpen())
        gArquivo.write("\n");
    return ok;
}

// Every caller already holds gTrava. A short write returns false.
bool RegistroEntregues::acrescentar(const QString& linha) {
    const QByteArray bytes = linha.toUtf8();
    if (!gArquivo.isOpen() && !reabrirParaAcrescentar())
        return false;
    return gArquivo.write(bytes) == bytes.size();
}

bool RegistroEntregues::registrarConclusao(const Entrega& e) {
    QMutexLocker l(&gTrava);
    // Memory is updated before the write, so a failed write still blocks re-delivery for the rest
    // of this run.
    gEntregas.insert(e.arquivo, Estado{e, false});
    return acrescentar(linhaAceita(e));
}

void RegistroEntregues::marcarNoLog(const QList<Entrega>& entregas) {
    QMutexLocker l(&gTrava);
    QString linhas;
    for (const Entrega& e : entregas) {
        auto it = gEntregas.find(e.arquivo);
        // Unknown entries and already marked entries are skipped, so each entry gets at most one
        // "L" line. The lines are written in a single append, and a failed write is not reported.
        if (it == gEntregas.end() || it->noLog)
            continue;
        linhas += QStringLiteral("L\t") + campo(e.arquivo) + kTab + dataHora(e.log.data) +
                  QLatin1Char('\n');
        if (it->apagado)
            gEntregas.erase(it);
        else
            it->noLog = true;
    }
    if (!linhas.isEmpty())
        acrescentar(linhas);
}

bool RegistroEntregues::jaConcluido(const QString& arquivo) const {
    QMutexLocker l(&gTrava);
    return gEntregas.contains(arquivo);
}

QList<RegistroEntregues::Entrega> RegistroEntregues::foraDoLog() const {
    QMutexLocker l(&gTrava);
    QList<Entrega> r;
    for (const Estado& e : gEntregas)
        if (!e.noLog)
            r << e.entrega;
    // Sorting by acceptance time lets the startup write missing log entries in the order they
    // happened.
    std::sort(r.begin(), r.end(),
              [](const Entrega& a, const Entrega& b) { return a.log.data < b.log.data; });
    return r;
}

QStringList RegistroEntregues::aceitos() const {
    QMutexLocker l(&gTrava);
    // Also includes entries marked deleted but not yet logged. The order is whatever QHash gives.
    return gEntregas.keys();
}

void RegistroEntregues::apagado(const QString& arquivo) {
    QMutexLocker l(&gTrava);
    auto it = gEntregas.find(arquivo);
    if (it == gEntregas.end())
        return;
    // Fora do log ainda precisa ser lembrado: a partida grava o que faltar.
    if (it->noLog)
        gEntregas.erase(it);
    else
        it->apagado = true;
}

qint64 RegistroEntregues::tamanho() const {
    QMutexLocker l(&gTrava);
    return gArquivo.isOpen() ? gArquivo.size() : QFileInfo(gCaminho).size();
}

// A logged entry whose file is gone is dropped. Every other entry is rewritten as its "A" line,
// followed by an "L" line if it was logged. QSaveFile replaces the old file only on commit, so a
// failure leaves the old file intact.
bool RegistroEntregues::compactar(const QString& pastaCaixa) {
    QMutexLocker l(&gTrava);
    const QDir pasta(pastaCaixa);
    QString texto;
    for (auto it = gEntregas.begin(); it != gEntregas.end();) {
        const bool existe = QFileInfo::exists(pasta.filePath(it->entrega.arquivo));
        if (it->noLog && !existe) {
            it = gEntregas.erase(it);
            continue;
        }
        texto += linhaAceita(it->entrega);
        if (it->noLog)
            texto += QStringLiteral("L\t") + campo(it->entrega.arquivo) + kTab +
                     dataHora(it->entrega.log.data) + QLatin1Char('\n');
        ++it;
    }
    QSaveFile f(gCaminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(texto.toUtf8());
    if (!f.commit())
        return false;
    // O nome agora é de outro arquivo: as linhas seguintes vão para ele.
    return reabrirParaAcrescentar();
}
