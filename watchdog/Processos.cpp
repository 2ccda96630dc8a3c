#include "Processos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

const QLatin1String kVariavelPasta("VEXILO_PASTA");

// Alvo de um link de /proc (exe, cwd). Vazio quando não se pode ler.
QString alvoDoLink(const QString& link) {
    const QByteArray nome = QFile::encodeName(link);
    char alvo[4096];
    const ssize_t n = ::readlink(nome.constData(), alvo, sizeof alvo);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof alvo))
        return {};
    QString caminho = QFile::decodeName(QByteArray(alvo, static_cast<int>(n)));
    // Um Vexilo reinstalado ou recompilado enquanto roda continua sendo o Vexilo, e uma
    // pasta apagada continua sendo a mesma pasta.
    const QLatin1String apagado(" (deleted)");
    if (caminho.endsWith(apagado))
        caminho.chop(apagado.size());
    return caminho;
}

std::optional<QByteArray> conteudo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// cmdline e environ: textos terminados por NUL.
QList<QByteArray> partesNul(const QByteArray& dados) {
    QList<QByteArray> partes = dados.split('\0');
    if (!partes.isEmpty() && partes.last().isEmpty())
        partes.removeLast();
    return partes;
}

// A linha "Uid:" de status traz o real, o efetivo, o salvo e o do sistema de arquivos;
// vale o real, o de quem de fato iniciou o processo.
qint64 uidReal(const QByteArray& status) {
    for (const QByteArray& linha : status.split('\n')) {
        if (!linha.startsWith("Uid:"))
            continue;
        const QList<QByteArray> campos = linha.mid(4).simplified().split(' ');
        bool ok = false;
        const qint64 uid = campos.value(0).toLongLong(&ok);
        return ok && uid >= 0 ? uid : -1;
    }
    return -1;
}

// A mesma escolha do Vexilo ao começar: "--pasta X" ou "--pasta=X" (o primeiro que
// aparecer), senão VEXILO_PASTA, senão a pasta do executável. Um caminho relativo vale
// a partir da pasta de trabalho do processo, como valeu para ele. A pasta de trabalho
// sozinha não serve: o Vexilo aberto pelo menu ou por um terminal trabalha na pasta do
// executável, qualquer que seja a pasta de trabalho.
QString pastaDoPrograma(const QList<QByteArray>& argumentos, const QList<QByteArray>& ambiente,
                        const QString& executavel, const QString& pastaTrabalho) {
    QString escolhida;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString a = QString::fromLocal8Bit(argumentos.at(i));
        if (a == QLatin1String("--pasta") && i + 1 < argumentos.size()) {
            escolhida = QString::fromLocal8Bit(argumentos.at(i + 1));
            break;
        }
        if (a.startsWith(QLatin1String("--pasta="))) {
            escolhida = a.mid(8);
            break;
        }
    }
    if (escolhida.isEmpty()) {
        const QByteArray prefixo = QByteArray(kVariavelPasta.data()) + '=';
        // Com a variável repetida, vale a primeira, como no getenv.
        for (const QByteArray& v : ambiente) {
            if (v.startsWith(prefixo)) {
                escolhida = QString::fromLocal8Bit(v.mid(prefixo.size()));
                break;
            }
        }
    }
    if (escolhida.isEmpty())
        return QFileInfo(executavel).absolutePath();
    if (QDir::isAbsolutePath(escolhida))
        return QDir::cleanPath(escolhida);
    if (pastaTrabalho.isEmpty())
        return {};
    return QDir::cleanPath(QDir(pastaTrabalho).absoluteFilePath(escolhida));
}

// A mesma regra do Vexilo para rodar sem janela: "--help", "-h" ou "ajuda" em qualquer
// lugar, ou "enviar" como primeira palavra que não é opção (pulando "--pasta X").
bool linhaSemJanela(const QList<QByteArray>& argumentos) {
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QByteArray& a = argumentos.at(i);
        if (a == "--help" || a == "-h" || a == "ajuda")
            return true;
    }
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QByteArray& a = argumentos.at(i);
        if (a == "--pasta") {
            ++i;
            continue;
        }
        if (!a.startsWith('-'))
            return a == "enviar";
    }
    return false;
}

} // namespace

LeitorProc::LeitorProc(const QString& raiz) : gRaiz(raiz) {}

// O nome vem de exe, e não de comm ou da linha de comando: esses dois o próprio processo
// pode mudar (prctl, argv[0]) e o comm corta em 15 letras; o exe é o arquivo que o kernel
// de fato executou. Processos de outros usuários e threads do kernel não deixam ler o
// exe: ficam de fora, e de qualquer forma não poderíamos encerrá-los. Quem deixa ler o
// exe mas não o ambiente, a linha de comando ou o dono fica sem pasta ou sem dono, e o
// verificador não o encerra.
Processo LeitorProc::ler(qint64 pid) const {
    const QString pasta = gRaiz + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/');
    Processo p;
    p.executavel = alvoDoLink(pasta + QStringLiteral("exe"));
    if (p.executavel.isEmpty())
        return {};
    p.pid = pid;
    if (const auto status = conteudo(pasta + QStringLiteral("status")))
        p.uid = uidReal(*status);
    const auto linha = conteudo(pasta + QStringLiteral("cmdline"));
    const auto ambiente = conteudo(pasta + QStringLiteral("environ"));
    if (linha)
        p.semJanela = linhaSemJanela(partesNul(*linha));
    if (linha && ambiente)
        p.pasta = pastaDoPrograma(partesNul(*linha), partesNul(*ambiente), p.executavel,
                                  alvoDoLink(pasta + QStringLiteral("cwd")));
    return p;
}

QList<Processo> LeitorProc::listar() const {
    QList<Processo> lista;
    const QStringList nomes = QDir(gRaiz).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nome : nomes) {
        bool ok = false;
        const qint64 pid = nome.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const Processo p = ler(pid);
        if (p.pid != 0)
            lista.append(p);
    }
    return lista;
}

QList<Processo> ProcessosSistema::listar() const {
    return gLeitor.listar();
}

qint64 ProcessosSistema::uidProprio() const {
    return static_cast<qint64>(::getuid());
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
    QProcess processo;
    processo.setProgram(QFileInfo(executavel).absoluteFilePath());
    processo.setWorkingDirectory(pasta);
    // A pasta vigiada vai também no ambiente: o Vexilo novo trabalha nela mesmo que o
    // executável esteja em outro lugar, e o verificador seguinte o reconhece.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(kVariavelPasta, pasta);
    processo.setProcessEnvironment(ambiente);
    return processo.startDetached();
}
