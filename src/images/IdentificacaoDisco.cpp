/*
 * Derives the disk number from two sources. One is the machine id; the other is an identity for
 * the filesystem of a folder, tried in order as a by-uuid entry, then statfs's f_fsid, then the
 * device number. Both are joined with '|', hashed with SHA-256, and the first four bytes become an
 * unsigned decimal string.
 */
#include "images/IdentificacaoDisco.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace IdentificacaoDisco {

namespace {

QString primeiraLinha(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 256 bytes of the first line; an unopenable file gives an empty string.
    return QString::fromLatin1(f.readLine(256)).trimmed();
}

} // namespace

QString identidadeMaquina(const Fontes& fontes) {
    QString id = primeiraLinha(fontes.arquivoMaquina);
    if (id.isEmpty())
        id = primeiraLinha(fontes.arquivoMaquinaDbus);
    return id;
}

QString identidadeSistemaArquivos(const QString& pasta, const Fontes& fontes) {
    const QByteArray caminho = QFile::encodeName(QDir(pasta).absolutePath());
    struct stat sp {};
    // If the folder cannot be stat'ed, the filesystem part is empty, and idhd hashes only the
    // machine part and '|'.
    if (stat(caminho.constData(), &sp) != 0)
        return {};
    // A entrada de /dev/disk/by-uuid que aponta para o dispositivo da pasta.
    const QDir uuids(fontes.pastaUuids);
    for (const QString& nome :
         uuids.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        struct stat sd {};
        // Matches a block-device entry whose device number equals the device holding the folder.
        if (stat(QFile::encodeName(uuids.filePath(nome)).constData(), &sd) == 0 &&
            S_ISBLK(sd.st_mode) && sd.st_rdev == sp.st_dev)
            return QStringLiteral("uuid:") + nome.toLower();
    }
    struct statfs sf {};
    if (statfs(caminho.constData(), &sf) == 0) {
        int partes[2];
        static_assert(sizeof partes == sizeof sf.f_fsid);
        memcpy(partes, &sf.f_fsid, sizeof partes);
        // An all-zero fsid is treated as absent, so the code falls through to the device number.
        if (partes[0] != 0 || partes[1] != 0)
            return QStringLiteral("fsid:%1:%2:%3")
                .arg(quint32(partes[0]), 8, 16, QLatin1Char('0'))
                .arg(quint32(partes[1]), 8, 16, QLatin1Char('0'))
                .arg(qulonglong(sf.f_type), 0, 16);
    }
    return QStringLiteral("dev:%1").arg(qulonglong(sp.st_dev));
}

QString idhd(const QString& pasta, const Fontes& fontes) {
    const QByteArray origem =
        (identidadeMaquina(fontes) + QLatin1Char('|') + identidadeSistemaArquivos(pasta, fontes))
            .toUtf8();
    const QByteArray h = QCryptographicHash::hash(origem, QCryptographicHash::Sha256);
    // The first four hash bytes are read big-endian: bytes 00 00 01 00 give "256". The result
    // ranges from 0 to 4294967295 and is never empty.
    return QString::number(qFromBigEndian<quint32>(h.constData()));
}

} // namespace IdentificacaoDisco
