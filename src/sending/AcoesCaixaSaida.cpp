#include "sending/AcoesCaixaSaida.h"

#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "sending/CLNegEmail.h"
#include "sending/IncluiGMime.h"
#include "sending/MensagemMime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Um arquivo da caixa é tocado só quando é um arquivo comum (não atalho, não pasta) que
// está diretamente na pasta da caixa.
bool dentroDaCaixa(const QFileInfo& info, const QString& pastaCaixa) {
    return info.isFile() && !info.isSymLink() &&
           QDir::cleanPath(info.absolutePath()) == pastaCaixa &&
           info.fileName().endsWith(QLatin1String(".email"), Qt::CaseInsensitive);
}

QString pastaCaixaLimpa() {
    return QDir::cleanPath(QDir(Pasta::caixaSaida()).absolutePath());
}

// Palavras codificadas do cabeçalho viram texto; linhas sem "=?" nem passam pela GMime.
QString decodificar(const QByteArray& bruto) {
    if (!bruto.contains("=?"))
        return QString::fromUtf8(bruto);
    MensagemMime::iniciar();
    char* texto = g_mime_utils_header_decode_text(nullptr, bruto.constData());
    if (!texto)
        return QString::fromUtf8(bruto);
    const QString r = QString::fromUtf8(texto);
    g_free(texto);
    return r;
}

// O texto sem o nome do campo: no começo da linha, que é onde o programa grava; num
// arquivo fora do padrão, a primeira ocorrência (sem diferenciar maiúsculas).
QString semCampo(const QString& linha, QLatin1String campo, bool soNoComeco = false) {
    if (linha.startsWith(campo, Qt::CaseInsensitive))
        return linha.mid(campo.size());
    if (soNoComeco)
        return linha;
    const qsizetype i = linha.indexOf(campo, 0, Qt::CaseInsensitive);
    if (i < 0)
        return linha;
    return linha.left(i) + linha.mid(i + campo.size());
}

// Termos do filtro de endereço: minúsculos, aparados e sem os vazios. Um termo vazio
// casaria com qualquer arquivo, e "ana," apagaria a caixa inteira.
QStringList termosEndereco(const QString& email) {
    QStringList termos;
    const QStringList partes = email.toLower().split(QLatin1Char(','));
    for (const QString& p : partes) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            termos << t;
    }
    return termos;
}

} // namespace

AcoesCaixaSaida::AcoesCaixaSaida(ReservaArquivos* reservas, QObject* parent)
    : QObject(parent), gReservas(reservas) {}

void AcoesCaixaSaida::atualizaValores() {
    int qtdTotal = 0;
    int qtdMsg = 0;
    QStringList projetos;
    {
        CLNegEmail neg(gReservas);
        neg.getOutboxStatus(qtdTotal, qtdMsg, projetos);
    }
    gQtdTotal = qtdTotal;
    // A lista de projetos como um texto só, sem o primeiro ".email" e sem o código do
    // primeiro projeto: a primeira linha mostra só o assunto, as outras ficam como estão
    // ("<código>-<assunto>.email"), como a janela sempre mostrou.
    QString texto = projetos.join(QLatin1Char('\n'));
    const qsizetype ext = texto.indexOf(QLatin1String(".email"));
    if (ext >= 0)
        texto.remove(ext, 6);
    const qsizetype traco = texto.indexOf(QLatin1Char('-'));
    if (traco >= 0)
        texto.remove(0, traco + 1);
    gAssunto = texto;
    emit valoresAtualizados();
}

QString AcoesCaixaSaida::textoQtdTotal() const {
    return formatarMilharZero(gQtdTotal);
}

QStringList AcoesCaixaSaida::arquivosDaCaixa() {
    const QString pasta = pastaCaixaLimpa();
    QDir dir(pasta);
    const QStringList nomes = dir.entryList(
        {QStringLiteral("*.email")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    QStringList caminhos;
    caminhos.reserve(nomes.size());
    for (const QString& nome : nomes) {
        // O nome vem da listagem da própria pasta; ainda assim, nada de separadores.
        if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')))
            continue;
        caminhos << dir.filePath(nome);
    }
    return caminhos;
}

AcoesCaixaSaida::Cabecalho AcoesCaixaSaida::lerCabecalho(const QString& caminho) {
    Cabecalho c;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    QByteArray linhas[3];
    for (QByteArray& l : linhas) {
        if (f.atEnd())
            break;
        l = f.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
    }
    c.assunto = semCampo(decodificar(linhas[1]), QLatin1String("Subject: ")).toLower();
    // Mensagem agrupada: os destinatários estão no Bcc; o nome do campo não faz parte dos
    // endereços (senão o termo "bcc" casaria com todo grupo).
    const QString dest = decodificar(linhas[2]);
    if (dest.startsWith(QLatin1String("Bcc: "), Qt::CaseInsensitive))
        c.destinatarios = semCampo(dest, QLatin1String("Bcc: "), true).toLower();
    else
        c.destinatarios = semCampo(dest, QLatin1String("To: ")).toLower();
    return c;
}

QStringList AcoesCaixaSaida::getOutboxFiles(const QString& email, const QString& assunto,
                                            bool apagar) {
    QStringList resultado;
    if (gRodando)
        return resultado;
    gRodando = true;
    emit rodandoMudou(true);

    setProgress(QStringLiteral("Obtendo total de mensagens..."), 0, QStringLiteral("Aguarde..."));
    atualizaValores();

    const QStringList termos = termosEndereco(email);
    const QString filtroAssunto = assunto.toLower();
    const QString palavra = apagar ? QStringLiteral("Excluídas: ") : QStringLiteral("Obtidas: ");
    const QString pasta = pastaCaixaLimpa();
    const QStringList arquivos = arquivosDaCaixa();

    setProgress(QStringLiteral("Analisando caixa de saída..."), int(arquivos.size() / 10),
                QStringLiteral("Analisadas: 0"), palavra + QStringLiteral("0"));

    int analisadas = 0;
    int casadas = 0;
    bool interrompida = false;
    for (const QString& caminho : arquivos) {
        if (progressCancelou()) {
            interrompida = true;
            break;
        }
        ++analisadas;
        if (analisadas % 10 == 0)
            stepProgress(QStringLiteral("Analisadas: ") + formatarMilharZero(analisadas),
                         palavra + formatarMilharZero(casadas));

        const QFileInfo info(caminho);
        if (!dentroDaCaixa(info, pasta))
            continue;
        const Cabecalho cab = lerCabecalho(caminho);

        // Sem termo de endereço, uma volta com termo vazio (casa pelo assunto, ou tudo
        // quando os dois filtros estão vazios). Um arquivo é tratado uma vez só, mesmo
        // que case com mais de um termo.
        const QStringList voltas = termos.isEmpty() ? QStringList{QString()} : termos;
        bool casou = false;
        for (const QString& termo : voltas) {
            if ((!filtroAssunto.isEmpty() && cab.assunto.contains(filtroAssunto)) ||
                (!termo.isEmpty() && cab.destinatarios.contains(termo)) ||
                (filtroAssunto.isEmpty() && termo.isEmpty())) {
                casou = true;
                break;
            }
        }
        if (!casou)
            continue;

        resultado << caminho;
        // Um arquivo que não pôde ser apagado fica onde está e conta como tratado.
        if (apagar)
            QFile::remove(caminho);
        ++casadas;
        if (gListar)
            emit emailAfetado(cab.destinatarios);
    }

    fecharProgress();
    if (interrompida)
        msgInformacao(kInterrompida);
    else if (apagar)
        msgInformacao(kConcluida);
    if (apagar)
        atualizaValores();

    gRodando = false;
    emit rodandoMudou(false);
    return resultado;
}

bool AcoesCaixaSaida::apagarTodas() {
    if (gRodando)
        return false;
    if (msgPergunta(kPerguntaApagarTodas) != mrSim)
        return false;
    emit limparLista();
    getOutboxFiles({}, {}, true);
    return true;
}

bool AcoesCaixaSaida::apagarPorEmail() {
    if (gRodando)
        return false;
    QString valor;
    if (!appInputBox(kTituloEmail, kRotuloEmail, valor))
        return false;
    // Só "Apagar todas" apaga sem filtro: resposta em branco (ou só vírgulas) não faz nada.
    if (termosEndereco(valor).isEmpty())
        return false;
    emit limparLista();
    getOutboxFiles(valor, {}, true);
    return true;
}

bool AcoesCaixaSaida::apagarPorAssunto() {
    if (gRodando)
        return false;
    QString valor;
    if (!appInputBox(kTituloAssunto, kRotuloAssunto, valor))
        return false;
    if (valor.trimmed().isEmpty())
        return false;
    emit limparLista();
    getOutboxFiles({}, valor, true);
    return true;
}

bool AcoesCaixaSaida::listarEmails() {
    if (gRodando)
        return false;
    QString valor;
    if (!appInputBox(kTituloListar, kRotuloListar, valor))
        return false;
    emit limparLista();
    gListar = true;
    emit listarMudou(true);
    getOutboxFiles(valor, {}, false);
    return true;
}

void AcoesCaixaSaida::listarAssuntos() {
    if (gRodando)
        return;
    if (gAssunto.isEmpty()) {
        emit limparLista();
        atualizaValores();
    }
    emit mostrarTexto(gAssunto);
}

bool AcoesCaixaSaida::confirmarLimparLista() {
    return msgPergunta(kPerguntaLimparLista) == mrSim;
}
