#include "ArquivoSaida.h"

#include "core/plataforma.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#ifdef Q_OS_LINUX
#include <climits>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace ArquivoSaida {

namespace {

// Nomes de arquivo passam de 255 bytes só com assuntos enormes; a folga cobre o que o
// nome temporário e outros sistemas de arquivos pedem.
constexpr qsizetype kMaxBytesNome = 200;
constexpr int kMaxTentativas = 1000;

QString nomeTemporario() {
    static QAtomicInteger<quint64> contador;
    return QStringLiteral(".gravando-%1-%2.tmp")
        .arg(QCoreApplication::applicationPid())
        .arg(contador.fetchAndAddRelaxed(1));
}

} // namespace

QString limparAssunto(const QString& assunto) {
    QString r;
    r.reserve(assunto.size());
    for (const QChar c : assunto) {
        switch (c.unicode()) {
        case '>':
        case '|':
        case '<':
        case '"':
        case '?':
        case '*':
        case ':':
        case '\\':
        case '/':
            continue;
        default:
            // Uma quebra de linha ou um nulo num nome de arquivo só traz problema.
            if (c.category() == QChar::Other_Control)
                continue;
            r += c;
        }
    }
    return r;
}

QString carimbo(const QDateTime& instante) {
    const QDate d = instante.date();
    const QTime t = instante.time();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) +
           QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second()) +
           QString::number(t.msec());
}

QString nomeArquivo(const QString& codigoProjeto, const QString& carimboTempo,
                    const QString& assunto) {
    const QString inicio = codigoProjeto + QLatin1Char('-') + carimboTempo + QLatin1Char('-');
    const QString fim = QStringLiteral(".email");
    QString a = limparAssunto(assunto);
    const qsizetype fixo = (inicio + fim).toUtf8().size();
    while (!a.isEmpty() && fixo + a.toUtf8().size() > kMaxBytesNome) {
        a.chop(1);
        if (!a.isEmpty() && a.back().isHighSurrogate())
            a.chop(1);
    }
    return inicio + a + fim;
}

QDateTime proximoInstante() {
    static QMutex trava;
    static qint64 ultimo = std::numeric_limits<qint64>::min();
    // A diferença para o UTC do último segundo consultado. Pedir a hora local a cada
    // arquivo relia o fuso da máquina a cada mensagem (tzset); a diferença só muda na
    // virada de um segundo, então basta perguntar uma vez por segundo.
    static qint64 segundoFuso = std::numeric_limits<qint64>::min();
    static int diferencaFuso = 0;
    QMutexLocker l(&trava);
    qint64 agora = QDateTime::currentMSecsSinceEpoch();
    if (agora <= ultimo)
        agora = ultimo + 1;
    ultimo = agora;
    const qint64 segundo = agora >= 0 ? agora / 1000 : (agora - 999) / 1000;
    if (segundo != segundoFuso) {
        segundoFuso = segundo;
        diferencaFuso = QDateTime::fromSecsSinceEpoch(segundo).offsetFromUtc();
    }
    return QDateTime::fromMSecsSinceEpoch(agora, Qt::OffsetFromUTC, diferencaFuso);
}

// O nome temporário não contém ".email": quem procura mensagens nunca vê o arquivo pela
// metade; pronto, ele é renomeado sem nunca sobrescrever.
QString gravarComTemporario(const QString& pasta, const QString& codigoProjeto,
                            const QString& assunto, const QList<QByteArray>& pedacos) {
    QDir dir(pasta);
    const QString temporario = dir.filePath(nomeTemporario());
    QFile f(temporario);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (!QDir().mkpath(pasta) || !f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return {};
    }
    bool escreveu = true;
    for (const QByteArray& p : pedacos)
        escreveu = escreveu && f.write(p) == p.size();
    f.close();
    if (!escreveu || f.error() != QFileDevice::NoError) {
        QFile::remove(temporario);
        return {};
    }
    for (int i = 0; i < kMaxTentativas; ++i) {
        const QString final =
            dir.filePath(nomeArquivo(codigoProjeto, carimbo(proximoInstante()), assunto));
        // rename nunca sobrescreve: com o nome já em uso, falha e o nome é composto de novo.
        if (QFile::rename(temporario, final))
            return final;
        if (!QFile::exists(final))
            break;
    }
    QFile::remove(temporario);
    return {};
}

namespace {

#ifdef Q_OS_LINUX
enum class Resultado { Gravou, Falhou, SemSuporte };

// Sem nome nenhum até estar completo: o arquivo nasce anônimo na pasta (O_TMPFILE) e só
// ganha o nome final quando todo o conteúdo já está nele. Uma queda no meio não deixa
// nada para trás, e o nome nunca sobrescreve outro (linkat falha quando ele existe).
// Custa um terço do que custa o nome temporário com a renomeação.
Resultado gravarAnonimo(const QString& pasta, const QString& codigoProjeto, const QString& assunto,
                        const QList<QByteArray>& pedacos, QString& final) {
    const QByteArray dir = QFile::encodeName(pasta);
    int fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENOENT && QDir().mkpath(pasta))
        fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Resultado::SemSuporte
                                                                         : Resultado::Falhou;
    // Uma chamada só para todos os pedaços; o que sobrar de uma escrita parcial segue.
    std::vector<iovec> vetor;
    vetor.reserve(size_t(pedacos.size()));
    for (const QByteArray& p : pedacos)
        if (!p.isEmpty())
            vetor.push_back({const_cast<char*>(p.constData()), size_t(p.size())});
    size_t atual = 0;
    while (atual < vetor.size()) {
        const int qtd = int(std::min<size_t>(vetor.size() - atual, IOV_MAX));
        ssize_t n = ::writev(fd, vetor.data() + atual, qtd);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return Resultado::Falhou;
        }
        while (n > 0) {
            iovec& v = vetor[atual];
            if (size_t(n) >= v.iov_len) {
                n -= ssize_t(v.iov_len);
                ++atual;
            } else {
                v.iov_base = static_cast<char*>(v.iov_base) + n;
                v.iov_len -= size_t(n);
                n = 0;
            }
        }
    }
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    Resultado r = Resultado::Falhou;
    for (int i = 0; i < kMaxTentativas; ++i) {
        const QString nome =
            QDir(pasta).filePath(nomeArquivo(codigoProjeto, carimbo(proximoInstante()), assunto));
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, QFile::encodeName(nome).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            final = nome;
            r = Resultado::Gravou;
            break;
        }
        if (errno != EEXIST) {
            // Sem /proc o arquivo anônimo não ganha nome: vale o caminho com nome temporário.
            r = errno == ENOENT && i == 0 ? Resultado::SemSuporte : Resultado::Falhou;
            break;
        }
    }
    ::close(fd);
    return r;
}
#endif

} // namespace

QString gravar(const QString& pasta, const QString& codigoProjeto, const QString& assunto,
               const QList<QByteArray>& pedacos) {
#ifdef Q_OS_LINUX
    QString final;
    switch (gravarAnonimo(pasta, codigoProjeto, assunto, pedacos, final)) {
    case Resultado::Gravou:
        return final;
    case Resultado::Falhou:
        return {};
    case Resultado::SemSuporte:
        break;
    }
#endif
    return gravarComTemporario(pasta, codigoProjeto, assunto, pedacos);
}

QString moverParaFalhas(const QString& arquivo) {
    const QFileInfo info(arquivo);
    const QDir falhas(info.absoluteDir().filePath(kPastaFalhas));
    if (!QDir().mkpath(falhas.path()))
        return {};
    QString destino = falhas.filePath(info.fileName());
    for (int n = 2; QFileInfo::exists(destino) && n < kMaxTentativas; ++n)
        destino = falhas.filePath(info.completeBaseName() + QStringLiteral(" (%1).").arg(n) +
                                  info.suffix());
    // Renomear não copia: é a mesma pasta e o mesmo sistema de arquivos.
    return QFile::rename(arquivo, destino) ? destino : QString();
}

int removerTemporariosOrfaos(const QString& pasta) {
    int n = 0;
    const QDir dir(pasta);
    const QStringList nomes =
        dir.entryList({QStringLiteral(".gravando-*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString& nome : nomes) {
        // ".gravando-<pid>-<contador>.tmp"
        const QString meio = nome.mid(10, nome.size() - 14);
        bool ok = false;
        const qint64 pid = meio.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (ok && pid != QCoreApplication::applicationPid() && plataforma::processoExiste(pid))
            continue;
        if (QFile::remove(dir.filePath(nome)))
            ++n;
    }
    return n;
}

} // namespace ArquivoSaida
