#include "core/TravaPasta.h"

#include "core/plataforma.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString textoModo(TravaPasta::Modo m) {
    return m == TravaPasta::Modo::Janela ? QStringLiteral("janela") : QStringLiteral("envio");
}

// O que o dono escreveu: "pid=...", "modo=...", "desde=..." (uma por linha).
TravaPasta::Dono lerDono(int fd) {
    TravaPasta::Dono d;
    QByteArray bytes(4096, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    if (n <= 0)
        return d;
    bytes.truncate(n);
    for (const QByteArray& linha : bytes.split('\n')) {
        const qsizetype i = linha.indexOf('=');
        if (i <= 0)
            continue;
        const QByteArray chave = linha.left(i).trimmed();
        const QString valor = QString::fromUtf8(linha.mid(i + 1)).trimmed();
        if (chave == "pid")
            d.pid = valor.toLongLong();
        else if (chave == "modo")
            d.modo = valor == QLatin1String("envio") ? TravaPasta::Modo::Envio
                                                     : TravaPasta::Modo::Janela;
        else if (chave == "desde")
            d.desde = QDateTime::fromString(valor, Qt::ISODate);
    }
    d.conhecido = d.pid > 0;
    return d;
}

QString quem(const TravaPasta::Dono& d) {
    if (!d.conhecido)
        return {};
    QString s = QStringLiteral(" (processo %1").arg(d.pid);
    if (d.desde.isValid())
        s += QStringLiteral(", desde ") + d.desde.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return s + QLatin1Char(')');
}

QString recusa(TravaPasta::Modo meu, const TravaPasta::Dono& d, const QString& pasta) {
    const QString onde =
        QStringLiteral("\"") + QDir::toNativeSeparators(pasta) + QStringLiteral("\"");
    const bool janela = !d.conhecido || d.modo == TravaPasta::Modo::Janela;
    QString texto;
    if (janela)
        texto = QStringLiteral("O Vexilo já está aberto com a pasta do programa ") + onde +
                quem(d) + QLatin1Char('.');
    else
        texto = QStringLiteral("Um envio sem janela (vexilo enviar) já está usando a pasta do "
                               "programa ") +
                onde + quem(d) + QLatin1Char('.');
    if (meu == TravaPasta::Modo::Envio)
        texto += janela ? QStringLiteral(" Feche o Vexilo antes de enviar sem janela, ou use "
                                         "outra pasta (--pasta).")
                        : QStringLiteral(" Espere ele terminar, ou use outra pasta (--pasta).");
    else
        texto += janela ? QStringLiteral(" Use a janela que já está aberta.")
                        : QStringLiteral(" Espere ele terminar para abrir o Vexilo com esta "
                                         "pasta.");
    return texto;
}

} // namespace

TravaPasta::~TravaPasta() {
    soltar();
}

bool TravaPasta::tomar(const QString& pastaPrograma, Modo modo) {
    soltar();
    gDono = {};
    gMotivo.clear();
    gCaminho = QDir(pastaPrograma).filePath(kNomeArquivo);
    // O_CLOEXEC: o verificador e qualquer outro programa iniciado daqui não herdam a trava
    // (ficariam com ela depois de o Vexilo fechar).
    const int fd =
        ::open(QFile::encodeName(gCaminho).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        gMotivo = QStringLiteral("Não foi possível criar o arquivo de trava \"%1\": %2.")
                      .arg(QDir::toNativeSeparators(gCaminho),
                           QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int erro = errno;
        const Dono dono = lerDono(fd);
        // Um sistema de arquivos sem travas (alguns compartilhamentos de rede): vale o
        // processo escrito no arquivo, quando ele ainda existe.
        const bool semTravas = erro != EWOULDBLOCK && erro != EINTR;
        if (!semTravas || (dono.conhecido && dono.pid != qint64(::getpid()) &&
                           plataforma::processoExiste(dono.pid))) {
            ::close(fd);
            gDono = dono;
            gMotivo = recusa(modo, dono, pastaPrograma);
            return false;
        }
    }
    const QByteArray texto =
        "pid=" + QByteArray::number(qint64(::getpid())) + "\nmodo=" + textoModo(modo).toUtf8() +
        "\ndesde=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
    // Falhar aqui não tira a trava (ela é do sistema): só o texto para o próximo fica pior.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, texto.constData(), texto.size(), 0);
    }
    gFd = fd;
    return true;
}

void TravaPasta::soltar() {
    if (gFd < 0)
        return;
    // O arquivo fica (ver o comentário da classe); o texto sai, para ninguém ler um dono
    // que já foi.
    [[maybe_unused]] const int t = ::ftruncate(gFd, 0);
    ::flock(gFd, LOCK_UN);
    ::close(gFd);
    gFd = -1;
}
