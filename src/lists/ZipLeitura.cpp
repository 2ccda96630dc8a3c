#include "lists/ZipLeitura.h"

#include <QFile>
#include <sys/stat.h>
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

QList<ZipLeitura::Entrada> ZipLeitura::entradas() const {
    QList<Entrada> lista;
    if (!gZip)
        return lista;
    const zip_int64_t n = zip_get_num_entries(gZip, 0);
    lista.reserve(qsizetype(qMax<zip_int64_t>(0, n)));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(gZip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        Entrada e;
        e.indice = quint64(i);
        e.nome = QString::fromUtf8(st.name);
        e.pasta = e.nome.endsWith(QLatin1Char('/'));
        e.cifrada = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (st.valid & ZIP_STAT_SIZE)
            e.tamanhoDeclarado = st.size > zip_uint64_t(INT64_MAX) ? INT64_MAX : qint64(st.size);
        zip_uint8_t sistema = 0;
        zip_uint32_t atributos = 0;
        if (zip_file_get_external_attributes(gZip, zip_uint64_t(i), 0, &sistema, &atributos) == 0 &&
            sistema == ZIP_OPSYS_UNIX)
            e.link = ((atributos >> 16) & S_IFMT) == S_IFLNK;
        lista.append(e);
    }
    return lista;
}

bool ZipLeitura::lerInteira(quint64 indice, qint64 limite, QByteArray& dados, QString& erro,
                            bool& estourou) const {
    estourou = false;
    dados.clear();
    if (!gZip)
        return false;
    zip_file_t* f = zip_fopen_index(gZip, indice, 0);
    if (!f) {
        const int codigo = zip_error_code_zip(zip_get_error(gZip));
        erro = codigo == ZIP_ER_ENCRNOTSUPP || codigo == ZIP_ER_NOPASSWD
                   ? QStringLiteral("o arquivo está protegido por senha")
                   : QStringLiteral("o arquivo está estragado (") +
                         QString::fromUtf8(zip_strerror(gZip)) + QStringLiteral(")");
        return false;
    }
    // O tamanho declarado só serve de palpite para a reserva, nunca de limite.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(gZip, indice, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        dados.reserve(qsizetype(qMin<zip_uint64_t>(st.size, zip_uint64_t(limite)) + 1));
    constexpr qint64 kBloco = 1 << 20;
    bool ok = true;
    for (;;) {
        // Um byte além do limite basta para saber que ele foi passado.
        const qint64 pedir = qMin(kBloco, limite + 1 - dados.size());
        const qsizetype antes = dados.size();
        dados.resize(antes + pedir);
        const zip_int64_t n = zip_fread(f, dados.data() + antes, zip_uint64_t(pedir));
        if (n < 0) {
            dados.resize(antes);
            const int codigo = zip_error_code_zip(zip_file_get_error(f));
            erro = codigo == ZIP_ER_CRC
                       ? QStringLiteral("os dados não conferem com o CRC gravado (o arquivo foi "
                                        "alterado ou estragado)")
                       : QStringLiteral("o arquivo está incompleto ou estragado (") +
                             QString::fromUtf8(zip_file_strerror(f)) + QStringLiteral(")");
            ok = false;
            break;
        }
        dados.resize(antes + qsizetype(n));
        if (dados.size() > limite) {
            estourou = true;
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    zip_fclose(f);
    if (!ok)
        dados.clear();
    return ok;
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
