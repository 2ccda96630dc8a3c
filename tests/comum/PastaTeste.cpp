/*
 * Gives each file-based test its own temporary program folder and scripted notifier, with helpers
 * that write and read files by path relative to that folder.
 */
#include "PastaTeste.h"

#include "core/Notificador.h"
#include "core/Pasta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void PastaTeste::SetUp() {
    ASSERT_TRUE(gDir.isValid());
    // Pasta is pointed at the temporary folder before any path is built, so caminho resolves
    // inside it.
    Pasta::definir(gDir.path());
    instalarNotificador(&gNotif);
}

void PastaTeste::TearDown() { instalarNotificador(nullptr); }

QString PastaTeste::caminho(const QString& relativo) const { return Pasta::caminho(relativo); }

void PastaTeste::gravar(const QString& relativo, const QByteArray& bytes) const {
    const QString c = caminho(relativo);
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray PastaTeste::ler(const QString& relativo) const {
    QFile f(caminho(relativo));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
