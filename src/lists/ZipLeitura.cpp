#include "lists/ZipLeitura.h"

#include <QFile>
#include <zip.h>

ZipLeitura::~ZipLeitura() {
    if (gZip)
        zip_discard(gZip);
}

bool ZipLeitura::abrir(const QString& caminho, QString& erro) {
    int codigo = 0;
    gZip = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo);
    if (gZip)
        return true;
    switch (codigo) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
        erro = QStringLiteral("o arquivo está incompleto ou estragado (talvez a cópia ou o "
                              "download não tenha terminado)");
        break;
    case ZIP_ER_NOENT:
        erro = QStringLiteral("o arquivo não foi encontrado");
        break;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        erro = QStringLiteral("o arquivo não pôde ser lido");
        break;
    default: {
        zip_error_t e;
        zip_error_init_with_code(&e, codigo);
        erro = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
    }
    }
    return false;
}

bool ZipLeitura::tem(const QString& nome) const {
    return gZip && zip_name_locate(gZip, nome.toUtf8().constData(), 0) >= 0;
}

std::unique_ptr<QIODevice> ZipLeitura::parte(const QString& nome, qint64 limite,
                                             QString& erro) const {
    if (!gZip)
        return nullptr;
    const QByteArray n = nome.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(gZip, n.constData(), 0, &st) != 0) {
        erro = QStringLiteral("falta a parte ") + nome;
        return nullptr;
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limite)) {
        erro = QStringLiteral("os dados descompactados passam de ") +
               QString::number(limite >> 20) +
               QStringLiteral(" MB, mais do que o Vexilo lê de uma planilha");
        return nullptr;
    }
    zip_file_t* f = zip_fopen(gZip, n.constData(), 0);
    if (!f) {
        const int codigo = zip_error_code_zip(zip_get_error(gZip));
        erro = codigo == ZIP_ER_ENCRNOTSUPP || codigo == ZIP_ER_NOPASSWD
                   ? QStringLiteral("o arquivo está protegido por senha")
                   : QStringLiteral("o arquivo está estragado (") +
                         QString::fromUtf8(zip_strerror(gZip)) + QStringLiteral(")");
        return nullptr;
    }
    auto p = std::make_unique<ParteZip>(f, limite);
    p->open(QIODevice::ReadOnly);
    return p;
}

ParteZip::ParteZip(zip_file* arquivo, qint64 limite) : gArquivo(arquivo), gLimite(limite) {}

ParteZip::~ParteZip() {
    if (gArquivo)
        zip_fclose(gArquivo);
}

qint64 ParteZip::readData(char* data, qint64 maxlen) {
    if (gEstourou || gFalhou || !gArquivo)
        return -1;
    const zip_int64_t n = zip_fread(gArquivo, data, zip_uint64_t(maxlen));
    if (n < 0) {
        gFalhou = true;
        return -1;
    }
    gLidos += n;
    if (gLidos > gLimite) {
        gEstourou = true;
        return -1;
    }
    return n;
}
