/*
 * Holds the program's base folder, chosen at startup, and builds every data path by appending to
 * it. The folder is stored behind a mutex and always ends in a slash, which is what lets caminho()
 * concatenate plain relative names.
 */
#include "Pasta.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {
QMutex gMutex;
QString gPasta;

QString comBarra(QString p) {
    // cleanPath drops a trailing slash, so it is added back. For example, "/opt/app/../x/" becomes
    // "/opt/x/".
    p = QDir::cleanPath(QDir(p).absolutePath());
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

namespace Pasta {

void inicializar(const QStringList& argumentos) {
    QString escolhida;
    // Index 0 is skipped. The first --pasta wins, and a bare --pasta given last has no value, so
    // it is ignored. Order of choice: the argument, then VEXILO_PASTA, then the executable's
    // folder.
    for (int i = 1; i < argumentos.size(); ++i) {
        const QString& a = argumentos.at(i);
        if (a == QLatin1String("--pasta") && i + 1 < argumentos.size()) {
            escolhida = argumentos.at(i + 1);
            break;
        }
        if (a.startsWith(QLatin1String("--pasta="))) {
            // 8 is the length of "--pasta=".
            escolhida = a.mid(8);
            break;
        }
    }
    if (escolhida.isEmpty())
        escolhida = qEnvironmentVariable("VEXILO_PASTA");
    if (escolhida.isEmpty())
        escolhida = QCoreApplication::applicationDirPath();
    // Creates the folder, along with any missing parents, before it is stored.
    QDir().mkpath(escolhida);
    definir(escolhida);
}

void definir(const QString& pasta) {
    QMutexLocker l(&gMutex);
    gPasta = comBarra(pasta);
}

QString programa() {
    QMutexLocker l(&gMutex);
    // Falls back to the executable's folder when inicializar and definir were never called.
    if (gPasta.isEmpty())
        gPasta = comBarra(QCoreApplication::applicationDirPath());
    return gPasta;
}

QString caminho(const QString& relativo) {
    return programa() + relativo;
}
QString dados() {
    return caminho(QStringLiteral("dados/"));
}
// Unlike dados(), these paths have no trailing slash.
QString projetos() {
    return caminho(QStringLiteral("dados/projetos"));
}
QString listas() {
    return caminho(QStringLiteral("dados/listas"));
}
QString caixaSaida() {
    return caminho(QStringLiteral("dados/caixa de saída"));
}

} // namespace Pasta
