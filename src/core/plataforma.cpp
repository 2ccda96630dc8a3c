/*
 * Linux helpers. These cover a sleep/idle inhibitor from systemd-logind over the system D-Bus,
 * held as a file descriptor under a mutex. The rest are heap trimming, detached process start, the
 * dir of the checker program, resident memory from /proc, and a process-exists test.
 */
#include "plataforma.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace plataforma {

namespace {
QMutex gMutexInibidor;
QDBusUnixFileDescriptor gInibidor;
} // namespace

bool pedirManterAcordado() {
    QMutexLocker l(&gMutexInibidor);
    // Idempotent: while a descriptor is held, further calls return true without asking logind
    // again.
    if (gInibidor.isValid())
        return true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface login(QStringLiteral("org.freedesktop.login1"),
                         QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!login.isValid())
        return false;
    // Three-second timeout, so an unresponsive logind cannot stall the caller for long.
    login.setTimeout(3000);
    // Asks for a "block" inhibitor covering both sleep and idle. logind returns a descriptor that
    // represents the lock.
    QDBusReply<QDBusUnixFileDescriptor> r = login.call(
        QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), QStringLiteral("Vexilo"),
        QStringLiteral("Envio de e-mails em andamento"), QStringLiteral("block"));
    if (!r.isValid())
        return false;
    gInibidor = r.value();
    return gInibidor.isValid();
}

void liberarManterAcordado() {
    QMutexLocker l(&gMutexInibidor);
    // o pedido vale enquanto o descritor estiver aberto
    gInibidor = QDBusUnixFileDescriptor();
}

bool mantendoAcordado() {
    QMutexLocker l(&gMutexInibidor);
    return gInibidor.isValid();
}

void trimMemoria() {
#if defined(__GLIBC__)
    // glibc only: hands free heap memory back to the system. On other C libraries this does
    // nothing.
    malloc_trim(0);
#endif
}

bool iniciarDestacado(const QString& executavel, const QString& pastaTrabalho,
                      const QStringList& argumentos) {
    QFileInfo fi(executavel);
    // Checked first, so a missing, non-regular or non-executable path returns false without trying
    // to start anything.
    if (!fi.exists() || !fi.isFile() || !fi.isExecutable())
        return false;
    return QProcess::startDetached(fi.absoluteFilePath(), argumentos, pastaTrabalho);
}

QString caminhoVerificador() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vexilorestart");
}

qint64 memoriaResidente() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> partes = f.readAll().split(' ');
    if (partes.size() < 2)
        return 0;
    // The second field of statm is resident pages, multiplied by the page size. For example, 2500
    // pages × 4096 gives 10,240,000 bytes. An unreadable or malformed file gives 0.
    return partes.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace plataforma

bool plataforma::processoExiste(qint64 pid) {
    // Zero and negative values are refused, because kill() with them addresses process groups
    // rather than a single process.
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    // Sinal 0 só confere: ESRCH é "não existe"; EPERM é de outro usuário, mas existe.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#else
    // Without a Unix check, every positive pid is reported as existing.
    return true;
#endif
}
