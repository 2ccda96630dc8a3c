/*
 * Runs real processes for the tests, but only copies of the substitute placed in one temporary
 * folder. ProcessosRestritos wraps ProcessosSistema and filters its /proc listing by the canonical
 * folder prefix. It re-checks that prefix before killing or starting anything. Substitutos owns
 * the QTemporaryDir, its canonical path and a ProcessosRestritos built from that path. It copies
 * and starts substitutes, reads what they wrote, and kills whatever is left when it is destroyed.
 */
#include "Substitutos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {
// canonicalFilePath resolves links such as a linked /tmp, so the prefix matches the resolved paths
// read from /proc exe. It returns empty for a path that does not exist.
QString canonico(const QString& pasta) {
    return QFileInfo(pasta).canonicalFilePath();
}
} // namespace

// The trailing slash keeps a sibling folder like "/tmp/abc2" from matching "/tmp/abc".
ProcessosRestritos::ProcessosRestritos(const QString& pasta) : gPrefixo(canonico(pasta) + '/') {}

bool ProcessosRestritos::dentro(const QString& caminho) const {
    // A size above 1 rejects the bare "/" left when canonicalization failed, which would otherwise
    // match every absolute path.
    return gPrefixo.size() > 1 && caminho.startsWith(gPrefixo);
}

QList<Processo> ProcessosRestritos::listar() const {
    QList<Processo> nossos;
    const QList<Processo> todos = gSistema.listar();
    for (const Processo& p : todos) {
        if (dentro(p.executavel))
            nossos.append(p);
    }
    return nossos;
}

void ProcessosRestritos::encerrar(qint64 pid) {
    // Confere de novo na hora: o PID tem de ser de um substituto vivo.
    const QList<Processo> nossos = listar();
    for (const Processo& p : nossos) {
        if (p.pid == pid) {
            gSistema.encerrar(pid);
            return;
        }
    }
}

bool ProcessosRestritos::iniciarDestacado(const QString& executavel, const QString& pasta) {
    // The absolute path is compared without resolving links, so only paths built from pasta() or
    // caminho() pass the canonical prefix.
    const QString absoluto = QFileInfo(executavel).absoluteFilePath();
    if (!absoluto.startsWith(gPrefixo))
        return false;
    return gSistema.iniciarDestacado(executavel, pasta);
}

// This relies on the header declaring gDir, gPasta and gProcessos in that order: each is built
// from the one before it.
Substitutos::Substitutos() : gPasta(canonico(gDir.path())), gProcessos(gPasta) {}

Substitutos::~Substitutos() {
    for (qint64 pid : pids())
        gProcessos.encerrar(pid);
    // Sem esperar, o QTemporaryDir apagaria a pasta com os processos ainda saindo.
    if (!QTest::qWaitFor([this] { return pids().isEmpty(); }, 5000))
        qWarning("substitutos do Vexilo ainda rodando em %s", qPrintable(gPasta));
}

QString Substitutos::caminho(const QString& nome) const {
    return QDir(gPasta).filePath(nome);
}

QString Substitutos::copiar(const QString& nome) {
    const QString destino = caminho(nome);
    // mkpath creates subfolders for names like "bin/vexilo". The remove is needed because
    // QFile::copy does not overwrite an existing file.
    QDir().mkpath(QFileInfo(destino).absolutePath());
    QFile::remove(destino);
    if (!QFile::copy(QStringLiteral(SUBSTITUTO_VEXILO), destino))
        return {};
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return destino;
}

qint64 Substitutos::iniciar(const QString& nome, const Inicio& inicio) {
    const QString exe = copiar(nome);
    if (exe.isEmpty())
        return 0;
    QProcess processo;
    processo.setProgram(exe);
    processo.setArguments(inicio.argumentos);
    // The substitute writes iniciados.txt in its working directory, so starts made elsewhere are
    // missing from iniciados().
    processo.setWorkingDirectory(inicio.pastaTrabalho.isEmpty() ? gPasta : inicio.pastaTrabalho);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The variable is always removed first so a VEXILO_PASTA from the test runner's environment
    // cannot leak into the child.
    ambiente.remove(QStringLiteral("VEXILO_PASTA"));
    if (!inicio.vexiloPasta.isEmpty())
        ambiente.insert(QStringLiteral("VEXILO_PASTA"), inicio.vexiloPasta);
    processo.setProcessEnvironment(ambiente);
    qint64 pid = 0;
    if (!processo.startDetached(&pid))
        return 0;
    // This waits until the restricted listing shows the PID, so callers can assert at once. After
    // 5 s it returns 0.
    const bool apareceu = QTest::qWaitFor([&] { return pids().contains(pid); }, 5000);
    return apareceu ? pid : 0;
}

QList<qint64> Substitutos::pids() const {
    QList<qint64> lista;
    for (const Processo& p : gProcessos.listar())
        lista.append(p.pid);
    return lista;
}

QStringList Substitutos::iniciados() const {
    QFile f(caminho(QStringLiteral("iniciados.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

void Substitutos::gravarBatimento(const QString& texto) {
    QFile f(caminho(QStringLiteral("memory_clean.txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(texto.toUtf8());
}
