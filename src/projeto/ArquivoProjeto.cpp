/*
 * Reads and writes a project stored as a zip archive. Reading opens it with ZipLeitura, maps
 * entries to canonical names with chave, rejects duplicates and missing required parts, then reads
 * parts in a fixed order through a Leitor. The Leitor applies a per-part cap and a budget shared
 * by the whole project; the carried files listed in the index are read last. Writing builds the
 * archive in memory: ZipMemoria deflates each part with libdeflate and hands it to libzip through
 * fonteCompactada as already-compressed data. The finished bytes then go into a QSaveFile that is
 * committed only if every step succeeded.
 */
#include "projeto/ArquivoProjeto.h"

#include "core/MemoriaPronta.h"
#include "lists/ZipLeitura.h"

#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <zip.h>

namespace ArquivoProjeto {

namespace {

// Parts whose absence makes lerProjeto reject the file; the plain-text message and the attachments
// list are optional.
const QString kObrigatorias[] = {kMensagemHtml, kDestinatarios, kConfiguracoes};

QString aspas(const QString& nome) {
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

// Whole mebibytes, truncated: 5 242 880 bytes gives "5 MB" and 1.5 MiB gives "1 MB".
QString megas(qint64 bytes) {
    return QString::number(bytes >> 20) + QStringLiteral(" MB");
}

// O nome pelo qual a parte é procurada: um dos cinco nomes puros (como a versão Windows
// não distingue maiúsculas, tanto faz a caixa), uma parte da pasta dos levados (nome
// exato), ou vazio: a parte é ignorada e nunca é lida.
QString chave(const QString& nome) {
    // A match ignoring case returns the constant's own spelling, so two entries differing only in
    // case map to the same key and are rejected as duplicates.
    for (const QString& n :
         {kMensagemHtml, kMensagemTexto, kDestinatarios, kConfiguracoes, kAnexos})
        if (nome.compare(n, Qt::CaseInsensitive) == 0)
            return n;
    // The length check excludes an entry that is exactly the folder name.
    if (nome.startsWith(kPastaLevados) && nome.size() > kPastaLevados.size())
        return nome;
    return {};
}

class Leitor {
public:
    // gRestante starts at the project total and shrinks with every part read, so all parts of one
    // project share one budget.
    Leitor(ZipLeitura& zip, const Limites& limites)
        : gZip(zip), gLimites(limites), gRestante(limites.total) {}

    bool ler(const ZipLeitura::Entrada& e, const QString& nome, QByteArray& dados, QString& erro) {
        if (e.link) {
            erro = QStringLiteral("a parte ") + aspas(nome) +
                   QStringLiteral(" é um atalho (link), o que um projeto não pode ter");
            return false;
        }
        if (e.cifrada) {
            erro = QStringLiteral("o arquivo está protegido por senha");
            return false;
        }
        // Whichever limit is tighter applies. Example with a 100 MB total and 20 MB per part:
        // after 90 MB have been read, gRestante is 10 MB, so the limit is 10 MB and an overflow is
        // reported against the project total.
        const bool peloTotal = gRestante < gLimites.porParte;
        const qint64 limite = peloTotal ? gRestante : gLimites.porParte;
        bool estourou = false;
        QString motivo;
        // O tamanho declarado recusa cedo o que já se anuncia grande demais; o que passa
        // é contado de novo no que de fato sai da descompactação.
        if (e.tamanhoDeclarado > limite)
            estourou = true;
        else if (gZip.lerInteira(e.indice, limite, dados, motivo, estourou))
            gRestante -= dados.size();
        // estourou is set either by the declared-size check or by ZipLeitura when the actual
        // decompressed output passes the limit.
        if (estourou) {
            erro = peloTotal ? QStringLiteral("o projeto passa de ") + megas(gLimites.total) +
                                   QStringLiteral(" descompactado, mais do que o Vexilo abre")
                             : QStringLiteral("a parte ") + aspas(nome) +
                                   QStringLiteral(" passa de ") + megas(gLimites.porParte) +
                                   QStringLiteral(" descompactada, mais do que o Vexilo abre");
            return false;
        }
        // Any other read failure described by ZipLeitura is reported with the part's name.
        if (!motivo.isEmpty()) {
            erro = QStringLiteral("a parte ") + aspas(nome) + QStringLiteral(": ") + motivo;
            return false;
        }
        return true;
    }

private:
    ZipLeitura& gZip;
    Limites gLimites;
    qint64 gRestante;
};

} // namespace

// Works with both slash kinds because lastIndexOf returns -1 when none is found, and mid(0) then
// keeps the whole string; a trailing separator gives an empty name.
QString nomeArquivo(const QString& caminhoOriginal) {
    const qsizetype barra = qMax(caminhoOriginal.lastIndexOf(QLatin1Char('/')),
                                 caminhoOriginal.lastIndexOf(QLatin1Char('\\')));
    return caminhoOriginal.mid(barra + 1);
}

QString nomeParteLevada(int n, const QString& caminhoOriginal) {
    // Example: n 3 and "C:\docs\a:b.pdf" keep "a:b.pdf", which becomes "a_b.pdf", and the part
    // name is the folder prefix followed by "3/a_b.pdf". Tab and newline are among the replaced
    // control characters.
    QString nome = nomeArquivo(caminhoOriginal);
    // O índice separa por tabulação e por linha; o resto é só rótulo.
    for (QChar& c : nome)
        if (c.unicode() < 0x20 || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    // Empty names and dot names would give a bad entry path, so they become "arquivo"; the number
    // already keeps names unique.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome = QStringLiteral("arquivo");
    return kPastaLevados + QString::number(n) + QLatin1Char('/') + nome;
}

std::optional<ConteudoProjeto> lerProjeto(const QString& caminho, QString& erro) {
    return lerProjeto(caminho, erro, Limites{});
}

std::optional<ConteudoProjeto> lerProjeto(const QString& caminho, QString& erro,
                                          const Limites& limites) {
    ZipLeitura zip;
    if (!zip.abrir(caminho, erro))
        return std::nullopt;
    const QList<ZipLeitura::Entrada> entradas = zip.entradas();
    // The count covers every entry, including folders and ignored ones, and is checked before any
    // data is decompressed.
    if (entradas.size() > limites.maxPartes) {
        erro = QStringLiteral("o arquivo tem partes demais (") + QString::number(entradas.size()) +
               QStringLiteral(") para ser um projeto do Vexilo");
        return std::nullopt;
    }
    QHash<QString, ZipLeitura::Entrada> porNome;
    for (const ZipLeitura::Entrada& e : entradas) {
        if (e.pasta)
            continue;
        const QString c = chave(e.nome);
        if (c.isEmpty())
            continue;
        if (porNome.contains(c)) {
            // Qual das duas valeria dependeria do programa que extrai: nenhuma vale.
            erro = QStringLiteral("o arquivo tem duas partes com o nome ") + aspas(c);
            return std::nullopt;
        }
        porNome.insert(c, e);
    }
    for (const QString& n : kObrigatorias)
        if (!porNome.contains(n)) {
            erro = QStringLiteral("falta a parte ") + aspas(n) +
                   QStringLiteral(" (o arquivo não é um projeto do Vexilo, ou está incompleto)");
            return std::nullopt;
        }

    Leitor leitor(zip, limites);
    ConteudoProjeto c;
    // A missing optional part is not an error and leaves destino empty; a present one is read
    // under the same limits as the rest.
    auto lerOpcional = [&](const QString& nome, std::optional<QByteArray>& destino) {
        const auto it = porNome.constFind(nome);
        if (it == porNome.cend())
            return true;
        QByteArray dados;
        if (!leitor.ler(*it, nome, dados, erro))
            return false;
        destino = std::move(dados);
        return true;
    };
    // The order matters: earlier parts use the shared budget first. The || chain stops at the
    // first failure, with erro already set by the Leitor.
    if (!leitor.ler(porNome.value(kMensagemHtml), kMensagemHtml, c.mensagemHtml, erro) ||
        !lerOpcional(kMensagemTexto, c.mensagemTexto) ||
        !leitor.ler(porNome.value(kDestinatarios), kDestinatarios, c.destinatarios, erro) ||
        !leitor.ler(porNome.value(kConfiguracoes), kConfiguracoes, c.configuracoes, erro) ||
        !lerOpcional(kAnexos, c.anexos))
        return std::nullopt;

    // Os arquivos levados: só os que o índice cita; o resto da pasta é ignorado.
    std::optional<QByteArray> indice;
    if (!lerOpcional(kIndiceLevados, indice))
        return std::nullopt;
    // Without an index, any entries in the carried-files folder are ignored.
    if (!indice)
        return c;
    QSet<QString> citadas;
    // Each line is "part name, tab, original path"; a trailing CR is dropped so the CRLF lines
    // written by gravarProjeto parse the same as LF lines.
    for (QByteArray linha : indice->split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (linha.isEmpty())
            continue;
        const qsizetype tab = linha.indexOf('\t');
        const QString parte = QString::fromUtf8(tab < 0 ? linha : linha.first(tab));
        const QString original = tab < 0 ? QString() : QString::fromUtf8(linha.sliced(tab + 1));
        const auto it = porNome.constFind(parte);
        // A line is rejected if it has no tab or an empty path, names the index itself, names a
        // part that is not in the archive, or repeats a part already cited; each cited part is
        // read once.
        if (original.isEmpty() || parte == kIndiceLevados || it == porNome.cend() ||
            citadas.contains(parte)) {
            erro = QStringLiteral("o índice dos arquivos do projeto está estragado (") +
                   aspas(parte) + QLatin1Char(')');
            return std::nullopt;
        }
        citadas.insert(parte);
        ConteudoProjeto::ArquivoLevado levado;
        levado.caminhoOriginal = original;
        // Carried files keep index order and consume the same budget as the main parts.
        if (!leitor.ler(*it, parte, levado.dados, erro))
            return std::nullopt;
        c.levados.append(std::move(levado));
    }
    return c;
}

namespace {

// Uma parte já compactada (Deflate cru, pelo libdeflate) com o CRC e o tamanho de antes:
// o libzip a copia como está para o zip, sem compactar de novo. A compactação da zlib
// dentro do libzip levava quase todo o tempo de salvar uma lista grande.
struct ParteCompactada {
    // compactados holds raw Deflate output, tamanho and crc describe the uncompressed data, and
    // lidos is the read position for libzip.
    QByteArray compactados;
    zip_uint64_t tamanho = 0;
    zip_uint32_t crc = 0;
    zip_uint64_t lidos = 0;
    zip_error_t erro{};
};

zip_int64_t fonteCompactada(void* estado, void* dados, zip_uint64_t n, zip_source_cmd_t comando) {
    auto* p = static_cast<ParteCompactada*>(estado);
    switch (comando) {
    // Resetting lidos lets libzip open the source again and reread from the start.
    case ZIP_SOURCE_OPEN:
        p->lidos = 0;
        return 0;
    // At the end, resta is 0, so the read returns 0 and libzip sees end of data.
    case ZIP_SOURCE_READ: {
        const zip_uint64_t resta = zip_uint64_t(p->compactados.size()) - p->lidos;
        const zip_uint64_t k = qMin(n, resta);
        std::memcpy(dados, p->compactados.constData() + p->lidos, size_t(k));
        p->lidos += k;
        return zip_int64_t(k);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE: // a parte é de quem montou o zip
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, dados, n, &p->erro);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_ENCRYPTION_METHOD;
        st->size = p->tamanho;
        st->comp_size = zip_uint64_t(p->compactados.size());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = p->crc;
        st->encryption_method = ZIP_EM_NONE;
        return zip_int64_t(sizeof(*st));
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&p->erro, dados, n);
    case ZIP_SOURCE_SUPPORTS:
        // The bitmap must list every command handled above; the -1 ends the argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        // Any other command is refused with ZIP_ER_OPNOTSUPP, and libzip fetches that error
        // through ZIP_SOURCE_ERROR.
        zip_error_set(&p->erro, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Um zip montado em memória pelo libzip.
class ZipMemoria {
public:
    // The archive is discarded before the parts are deleted, because its function sources still
    // point at the ParteCompactada objects.
    ~ZipMemoria() {
        if (gZip)
            zip_discard(gZip);
        if (gFonte)
            zip_source_free(gFonte);
        for (ParteCompactada* p : std::as_const(gPartes)) {
            zip_error_fini(&p->erro);
            delete p;
        }
    }

    bool abrir(QString& erro) {
        // A null compressor means allocation failed, hence the out-of-memory message.
        gCompactador.reset(libdeflate_alloc_compressor(6)); // o nível do "zip" de linha de comando
        if (!gCompactador) {
            erro = QStringLiteral("falta memória para compactar");
            return false;
        }
        zip_error_t e;
        zip_error_init(&e);
        // An empty buffer source that the archive writes into; ZIP_TRUNCATE starts the archive
        // with no entries.
        gFonte = zip_source_buffer_create(nullptr, 0, 0, &e);
        if (gFonte) {
            // A fonte sobrevive ao fechamento do zip: é dela que sai o arquivo pronto.
            zip_source_keep(gFonte);
            gZip = zip_open_from_source(gFonte, ZIP_TRUNCATE, &e);
        }
        if (!gZip)
            erro = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return gZip != nullptr;
    }

    // Compresses the whole part at once in memory; the uncompressed size and CRC are recorded so
    // libzip can store the entry without touching it.
    bool adicionar(const QString& nome, const QByteArray& dados, QString& erro) {
        auto* p = new ParteCompactada;
        zip_error_init(&p->erro);
        // The part joins gPartes before anything can fail, so the destructor frees it on every
        // path.
        gPartes.append(p);
        const size_t limite =
            libdeflate_deflate_compress_bound(gCompactador.get(), size_t(dados.size()));
        p->compactados = blocoPronto(qsizetype(limite));
        // The output buffer has the compressor's worst-case bound as capacity; a return of 0 means
        // compression failed, and otherwise the buffer is cut to the real size.
        const size_t n =
            libdeflate_deflate_compress(gCompactador.get(), dados.constData(), size_t(dados.size()),
                                        p->compactados.data(), limite);
        if (n == 0) {
            erro = QStringLiteral("a parte ") + aspas(nome) +
                   QStringLiteral(" não pôde ser compactada");
            return false;
        }
        p->compactados.truncate(qsizetype(n));
        p->tamanho = zip_uint64_t(dados.size());
        // The CRC covers the uncompressed bytes, as the zip format requires alongside tamanho.
        p->crc = libdeflate_crc32(0, dados.constData(), size_t(dados.size()));
        zip_source_t* s = zip_source_function(gZip, fonteCompactada, p);
        const zip_int64_t i =
            s ? zip_file_add(gZip, nome.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            zip_source_free(s);
            erro = QString::fromUtf8(zip_strerror(gZip));
            return false;
        }
        return true;
    }

    // Compacta e grava o resultado em destino.
    bool fecharEm(QSaveFile& destino, QString& erro) {
        // zip_close writes the whole archive into gFonte and frees gZip, so gZip is cleared to
        // keep the destructor from discarding it again.
        if (zip_close(gZip) != 0) {
            erro = QString::fromUtf8(zip_strerror(gZip));
            return false;
        }
        gZip = nullptr;
        // The buffer source is reopened to read back the finished archive.
        if (zip_source_open(gFonte) != 0) {
            erro = QString::fromUtf8(zip_error_strerror(zip_source_error(gFonte)));
            return false;
        }
        // The archive is copied in 1 MiB blocks; a negative read or a short write stops the copy
        // with erro set.
        QByteArray bloco(1 << 20, Qt::Uninitialized);
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_source_read(gFonte, bloco.data(), zip_uint64_t(bloco.size()));
            if (n < 0) {
                erro = QString::fromUtf8(zip_error_strerror(zip_source_error(gFonte)));
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (destino.write(bloco.constData(), n) != n) {
                erro = destino.errorString();
                ok = false;
                break;
            }
        }
        zip_source_close(gFonte);
        return ok;
    }

private:
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> gCompactador{
        nullptr, &libdeflate_free_compressor};
    QList<ParteCompactada*> gPartes;
    zip_source_t* gFonte = nullptr;
    zip_t* gZip = nullptr;
};

} // namespace

// Parts are added in this order: HTML message, optional text, recipients, settings, optional
// attachments, then the carried-files index and the carried files. The first failure stops the
// rest, and its message is left in erro.
bool gravarProjeto(const QString& destino, const ConteudoProjeto& c, QString& erro) {
    ZipMemoria zip;
    if (!zip.abrir(erro))
        return false;
    bool ok = zip.adicionar(kMensagemHtml, c.mensagemHtml, erro);
    if (ok && c.mensagemTexto)
        ok = zip.adicionar(kMensagemTexto, *c.mensagemTexto, erro);
    ok = ok && zip.adicionar(kDestinatarios, c.destinatarios, erro) &&
         zip.adicionar(kConfiguracoes, c.configuracoes, erro);
    if (ok && c.anexos)
        ok = zip.adicionar(kAnexos, *c.anexos, erro);
    QByteArray indice;
    QStringList nomes;
    QList<const QByteArray*> dados;
    // dados keeps pointers into c.levados, which stays valid because c outlives the loop.
    for (const ConteudoProjeto::ArquivoLevado& l : c.levados) {
        // Um caminho com quebra de linha não cabe no índice: esse arquivo fica de fora.
        if (l.caminhoOriginal.isEmpty() || l.caminhoOriginal.contains(QLatin1Char('\n')) ||
            l.caminhoOriginal.contains(QLatin1Char('\r')))
            continue;
        // Numbering uses only the files kept, so skipped files leave no gaps: the first kept file
        // is 1, the next 2.
        nomes << nomeParteLevada(int(nomes.size()) + 1, l.caminhoOriginal);
        dados << &l.dados;
        indice += nomes.last().toUtf8() + '\t' + l.caminhoOriginal.toUtf8() + "\r\n";
    }
    // The index is written only when at least one file was kept, so lerProjeto treats a project
    // without carried files as having none.
    if (ok && !nomes.isEmpty())
        ok = zip.adicionar(kIndiceLevados, indice, erro);
    for (qsizetype i = 0; ok && i < nomes.size(); ++i)
        ok = zip.adicionar(nomes[i], *dados[i], erro);
    if (!ok)
        return false;

    // QSaveFile writes to a temporary file, so an existing project at destino is replaced only by
    // commit.
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly)) {
        erro = f.errorString();
        return false;
    }
    if (!zip.fecharEm(f, erro)) {
        // Discards the partial output so a failed save leaves the previous file untouched.
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        erro = f.errorString();
        return false;
    }
    return true;
}

} // namespace ArquivoProjeto
