/*
 * Keeps an append-only text journal of an outbox preparation so that a crash does not queue the
 * same recipients again. abrir opens the file for appending and writes a code line, registrar
 * appends one comma-separated line per recorded file, fechar flushes, syncs and closes, and apagar
 * removes the journal. The static enderecosInterrompidos reads the same file back. It gathers
 * addresses from the journal lines, plus the To and Bcc of outbox files whose names start with a
 * journaled code and a dash. registrar returns false until abrir has opened the file.
 */
#include "sending/DiarioPreparacao.h"

#include "core/Pasta.h"
#include "sending/CLNegEmail.h"
#include "sending/MensagemMime.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace {
const QLatin1String kCodigo("codigo=");
} // namespace

QString DiarioPreparacao::caminho() {
    return QDir(Pasta::dados()).filePath(QStringLiteral("preparacao-em-andamento.txt"));
}

bool DiarioPreparacao::existe() {
    return QFileInfo(caminho()).isFile();
}

// Returns an empty set when the journal cannot be opened, which includes the case where it does
// not exist.
QSet<QString> DiarioPreparacao::enderecosInterrompidos() {
    QSet<QString> r;
    QFile f(caminho());
    if (!f.open(QIODevice::ReadOnly))
        return r;
    QStringList codigos;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.startsWith(kCodigo)) {
            // Code lines become filename prefixes: "codigo=ABC" yields "ABC-", so an outbox file
            // named "ABC-..." counts as ours and one named "ABCD-..." does not.
            codigos << linha.mid(kCodigo.size()) + QLatin1Char('-');
            continue;
        }
        // Uma linha cortada pela queda traz um endereço pela metade: não casa com ninguém.
        for (const QString& e : linha.split(QLatin1Char(','), Qt::SkipEmptyParts))
            r.insert(chave(e));
    }
    if (codigos.isEmpty())
        return r;
    MensagemMime::iniciar();
    for (const QString& arquivo : CLNegEmail::arquivosCaixaSaida()) {
        const QString nome = QFileInfo(arquivo).fileName();
        bool nosso = false;
        for (const QString& c : codigos)
            nosso = nosso || nome.startsWith(c);
        if (!nosso)
            continue;
        QFile a(arquivo);
        if (!a.open(QIODevice::ReadOnly))
            continue;
        const MensagemMime::Mensagem m = MensagemMime::interpretar(a.readAll());
        if (!m)
            continue;
        for (const auto tipo : {MensagemMime::TipoEndereco::Para, MensagemMime::TipoEndereco::Cco})
            for (const QString& e : MensagemMime::enderecos(m.get(), tipo))
                r.insert(chave(e));
    }
    return r;
}

bool DiarioPreparacao::abrir(const QString& codigoProjeto, int sincroniaMs) {
    gSincroniaMs = sincroniaMs;
    QDir().mkpath(Pasta::dados());
    gArquivo.setFileName(caminho());
    if (!gArquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    gDesdeSincronia.start();
    // The empty registrar call writes nothing and only runs the periodic sync check; with a
    // positive sincroniaMs the timer has just started, so no sync happens yet. The code line is
    // flushed before returning.
    return registrar({}) &&
           gArquivo.write((kCodigo + codigoProjeto + QLatin1Char('\n')).toUtf8()) > 0 &&
           gArquivo.flush();
}

bool DiarioPreparacao::registrar(const QStringList& enderecos) {
    if (!gArquivo.isOpen())
        return false;
    if (!enderecos.isEmpty()) {
        const QByteArray linha = enderecos.join(QLatin1Char(',')).toUtf8() + '\n';
        // flush: um write ao sistema; o que está no sistema sobrevive à morte do programa.
        if (gArquivo.write(linha) != linha.size() || !gArquivo.flush())
            return false;
    }
    // Disk sync is rate-limited. With the default 3000 ms, many files registered within three
    // seconds cost a single fdatasync, taken on the first call after the interval.
    if (gDesdeSincronia.elapsed() >= gSincroniaMs) {
        ::fdatasync(gArquivo.handle());
        gDesdeSincronia.restart();
    }
    return true;
}

void DiarioPreparacao::fechar() {
    if (gArquivo.isOpen()) {
        gArquivo.flush();
        ::fdatasync(gArquivo.handle());
        gArquivo.close();
    }
}

bool DiarioPreparacao::apagar() {
    // True when there is nothing to remove or the removal succeeded.
    return !existe() || QFile::remove(caminho());
}
