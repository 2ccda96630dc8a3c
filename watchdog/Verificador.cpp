#include "Verificador.h"

#include "Processos.h"
#include "Relogio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
// O Vexilo grava o batimento sempre neste formato, seja qual for o idioma da máquina;
// o registro usa o mesmo, para que as duas horas se comparem de olho.
const QString formatoDataHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// Nome inteiro do arquivo, sem caixa: "vexilorestart" (este programa) e pastas chamadas
// vexilo não contam.
bool temNome(const Processo& p, const QString& nome) {
    return QFileInfo(p.executavel).fileName().compare(nome, Qt::CaseInsensitive) == 0;
}

// A mesma pasta escrita de jeitos diferentes ("/opt/vexilo/", um link para ela) é a
// mesma pasta. Uma pasta que não existe aqui só se compara pelo texto limpo.
QString normalizada(const QString& pasta) {
    const QFileInfo info(pasta);
    const QString canonica = info.canonicalFilePath();
    return canonica.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonica;
}
} // namespace

Verificador::Verificador(const QString& pastaPrograma, const QString& executavelVexilo,
                         Processos& processos, Relogio& relogio, QObject* parent)
    : QObject(parent), gPastaPrograma(pastaPrograma), gExecutavelVexilo(executavelVexilo),
      gCaminhoBatimento(QDir(pastaPrograma).filePath(QStringLiteral("memory_clean.txt"))),
      gProcessos(processos), gRelogio(relogio) {
    tmCheck.setInterval(60000);
    connect(&tmCheck, &QTimer::timeout, this, &Verificador::verificar);
    tmCheck.start();
}

QString Verificador::nomeVexilo() {
#ifdef Q_OS_WIN
    return QStringLiteral("vexilo.exe");
#else
    return QStringLiteral("vexilo");
#endif
}

bool Verificador::ehNosso(const Processo& p, const QString& exeFileName) const {
    // Um envio sem janela (cron) na mesma pasta não segura o verificador nem é encerrado
    // por ele: não escreve batimento, e matá-lo cortaria uma campanha no meio.
    if (!temNome(p, exeFileName) || p.semJanela || p.uid < 0 || p.uid != gProcessos.uidProprio() ||
        p.pasta.isEmpty())
        return false;
    return normalizada(p.pasta) == normalizada(gPastaPrograma);
}

bool Verificador::processExists(const QString& exeFileName) const {
    const QList<Processo> lista = gProcessos.listar();
    return std::any_of(lista.cbegin(), lista.cend(),
                       [&](const Processo& p) { return ehNosso(p, exeFileName); });
}

void Verificador::logAdd(const QString& texto) {
    emit linhaLog(gRelogio.agora().toString(formatoDataHora) + QStringLiteral(": ") + texto);
    QCoreApplication::processEvents();
}

void Verificador::verificar() {
    if (!processExists(nomeVexilo())) {
        terminar();
        return;
    }
    if (batimentoVencido())
        reiniciarVexilo();
}

bool Verificador::batimentoVencido() const {
    // Sem arquivo, ilegível, vazio ou pela metade (o Vexilo pode estar gravando agora):
    // fica para a próxima verificação.
    QFile f(gCaminhoBatimento);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString texto = QString::fromUtf8(f.readAll()).trimmed();
    const QDateTime quando = QDateTime::fromString(texto, formatoDataHora);
    if (!quando.isValid())
        return false;
    // Diferença absoluta: um relógio que voltou atrás, ou um batimento no futuro, também
    // significa que o Vexilo não está limpando a memória como deveria.
    return qAbs(quando.secsTo(gRelogio.agora())) >= idadeLimite;
}

void Verificador::reiniciarVexilo() {
    tmCheck.stop();
    emit reinicioIniciado();
    logAdd(QStringLiteral("Iniciando restabelecimento do Vexilo..."));
    logAdd(QStringLiteral("Removendo o Vexilo da memória..."));
    gRelogio.esperar(1000);
    QCoreApplication::processEvents();
    // Duas vezes: um Vexilo que estava abrindo entre uma e outra também sai.
    encerrarVexilos();
    gRelogio.esperar(3000);
    encerrarVexilos();
    logAdd(QStringLiteral("Aguardando fechamento..."));
    gRelogio.esperar(5000);
    logAdd(QStringLiteral("Abrindo o Vexilo..."));
    gRelogio.esperar(1000);
    QCoreApplication::processEvents();
    logAdd(QStringLiteral("3..."));
    gRelogio.esperar(1000);
    logAdd(QStringLiteral("2..."));
    gRelogio.esperar(1000);
    logAdd(QStringLiteral("1..."));
    gRelogio.esperar(1000);
    // Sem argumentos e com a pasta do programa como pasta de trabalho e como
    // VEXILO_PASTA, para que a pasta escolhida com --pasta continue valendo. Se não
    // abrir, não há o que fazer daqui: terminamos assim mesmo, e o registro já diz até
    // onde chegamos.
    gProcessos.iniciarDestacado(gExecutavelVexilo, gPastaPrograma);
    QCoreApplication::processEvents();
    terminar();
}

void Verificador::encerrarVexilos() {
    const QList<Processo> lista = gProcessos.listar();
    for (const Processo& p : lista) {
        if (ehNosso(p, nomeVexilo()))
            gProcessos.encerrar(p.pid);
    }
}

void Verificador::terminar() {
    tmCheck.stop();
    emit terminou();
}
