#include "Processos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <unistd.h>

namespace {

// O nome vem de /proc/PID/exe, e não de /proc/PID/comm ou da linha de comando: esses
// dois o próprio processo pode mudar (prctl, argv[0]) e o comm corta em 15 letras; o
// exe é o arquivo que o kernel de fato executou, e é por ele que se decide a quem
// mandar SIGKILL. Processos de outros usuários e threads do kernel não deixam ler o
// exe: ficam de fora, e de qualquer forma não poderíamos encerrá-los.
QString executavelDe(const QByteArray& pid) {
    const QByteArray link = "/proc/" + pid + "/exe";
    char alvo[4096];
    const ssize_t n = ::readlink(link.constData(), alvo, sizeof alvo);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof alvo))
        return {};
    QString caminho = QFile::decodeName(QByteArray(alvo, static_cast<int>(n)));
    // Um Vexilo reinstalado ou recompilado enquanto roda continua sendo o Vexilo.
    const QLatin1String apagado(" (deleted)");
    if (caminho.endsWith(apagado))
        caminho.chop(apagado.size());
    return caminho;
}

} // namespace

QList<Processo> ProcessosSistema::listar() const {
    QList<Processo> lista;
    const QStringList nomes =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nome : nomes) {
        bool ok = false;
        const qint64 pid = nome.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString exe = executavelDe(nome.toLatin1());
        if (!exe.isEmpty())
            lista.append({pid, exe});
    }
    return lista;
}

void ProcessosSistema::encerrar(qint64 pid) {
    // kill(0) e kill(-1) atingem grupos inteiros; o init e o próprio verificador
    // também não são alvos, aconteça o que acontecer na tabela.
    if (pid <= 1 || pid == QCoreApplication::applicationPid())
        return;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

bool ProcessosSistema::iniciarDestacado(const QString& executavel, const QString& pasta) {
    // Caminho absoluto sempre: um nome solto faria o QProcess procurar no PATH e abrir
    // outro programa qualquer. Arquivo ausente ou sem permissão: o exec falha e o
    // QProcess devolve false.
    return QProcess::startDetached(QFileInfo(executavel).absoluteFilePath(), {}, pasta);
}
