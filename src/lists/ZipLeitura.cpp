#include "lists/ZipLeitura.h"

#include "core/MemoriaPronta.h"

#include <QFile>
#include <libdeflate.h>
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

namespace {

QString motivoCrc() {
    return QStringLiteral("os dados não conferem com o CRC gravado (o arquivo foi alterado ou "
                          "estragado)");
}

// Pela descompactação do libzip (zlib), em blocos, contando o que de fato sai: serve para
// qualquer método que o libzip conheça e para o que não confere com o que o diretório diz.
bool lerAosPoucos(zip_t* zip, quint64 indice, qint64 limite, QByteArray& dados, QString& erro,
                  bool& estourou) {
    zip_file_t* f = zip_fopen_index(zip, indice, 0);
    if (!f) {
        const int codigo = zip_error_code_zip(zip_get_error(zip));
        erro = codigo == ZIP_ER_ENCRNOTSUPP || codigo == ZIP_ER_NOPASSWD
                   ? QStringLiteral("o arquivo está protegido por senha")
                   : QStringLiteral("o arquivo está estragado (") +
                         QString::fromUtf8(zip_strerror(zip)) + QStringLiteral(")");
        return false;
    }
    // O tamanho declarado só serve de palpite para a reserva, nunca de limite.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, indice, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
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
                       ? motivoCrc()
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
    // O CRC confere só os dados; um diretório que diz outro tamanho mente sobre a parte.
    if (ok && (st.valid & ZIP_STAT_SIZE) && zip_uint64_t(dados.size()) != st.size) {
        erro = QStringLiteral("o arquivo está incompleto ou estragado (o tamanho da parte não "
                              "confere com o declarado)");
        ok = false;
    }
    if (!ok)
        dados.clear();
    return ok;
}

// Deflate de uma vez só (libdeflate, bem mais rápido que a zlib numa lista grande): os
// bytes compactados saem crus do libzip e descompactam direto no tamanho que o diretório
// declara, e o CRC é conferido contra o diretório. Um tamanho declarado que não bate com
// o que a descompactação dá (um zip mentiroso) não se decide aqui: volta para a leitura aos
// poucos, que conta o que de fato sai contra o limite.
enum class Rapida { Lida, Recusada, NaoServe };

Rapida lerDeflate(zip_t* zip, quint64 indice, const zip_stat_t& st, QByteArray& dados,
                  QString& erro) {
    // Deflate nunca cresce mais que 5 bytes a cada bloco guardado de 64 KB: um tamanho
    // compactado maior que isso não é de um Deflate honesto.
    if (st.comp_size > st.size + st.size / 8192 + 1024)
        return Rapida::NaoServe;
    zip_file_t* f = zip_fopen_index(zip, indice, ZIP_FL_COMPRESSED);
    if (!f)
        return Rapida::NaoServe;
    QByteArray compactados = blocoPronto(qsizetype(st.comp_size));
    const zip_int64_t lidos = zip_fread(f, compactados.data(), st.comp_size);
    zip_fclose(f);
    if (lidos != zip_int64_t(st.comp_size)) {
        erro = QStringLiteral("o arquivo está incompleto ou estragado (faltam dados)");
        return Rapida::Recusada;
    }
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!d)
        return Rapida::NaoServe;
    dados = blocoPronto(qsizetype(st.size));
    const libdeflate_result r =
        libdeflate_deflate_decompress(d.get(), compactados.constData(), size_t(compactados.size()),
                                      dados.data(), size_t(dados.size()), nullptr);
    if (r == LIBDEFLATE_SHORT_OUTPUT || r == LIBDEFLATE_INSUFFICIENT_SPACE) {
        dados.clear();
        return Rapida::NaoServe;
    }
    if (r != LIBDEFLATE_SUCCESS) {
        dados.clear();
        erro = QStringLiteral("o arquivo está incompleto ou estragado (dados compactados "
                              "inválidos)");
        return Rapida::Recusada;
    }
    if (libdeflate_crc32(0, dados.constData(), size_t(dados.size())) != st.crc) {
        dados.clear();
        erro = motivoCrc();
        return Rapida::Recusada;
    }
    return Rapida::Lida;
}

} // namespace

bool ZipLeitura::lerInteira(quint64 indice, qint64 limite, QByteArray& dados, QString& erro,
                            bool& estourou) const {
    estourou = false;
    dados.clear();
    if (!gZip)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    constexpr zip_uint64_t kPrecisa =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    // Guardadas, cifradas, outros métodos e o que o diretório não diz inteiro: pelo libzip.
    const bool deflateAberto =
        zip_stat_index(gZip, indice, 0, &st) == 0 && (st.valid & kPrecisa) == kPrecisa &&
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method == ZIP_EM_NONE &&
        st.comp_method == ZIP_CM_DEFLATE;
    if (deflateAberto && st.size <= zip_uint64_t(limite)) {
        switch (lerDeflate(gZip, indice, st, dados, erro)) {
        case Rapida::Lida:
            return true;
        case Rapida::Recusada:
            return false;
        case Rapida::NaoServe:
            break;
        }
    }
    return lerAosPoucos(gZip, indice, limite, dados, erro, estourou);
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
