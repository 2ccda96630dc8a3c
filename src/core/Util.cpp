/*
 * General helpers for pt-BR numbers, fixed-format dates and times, and file size and date. Also
 * covers HTML entity decoding, directory listing, and waits that keep the Qt event queue running.
 * Each function stands alone; the only shared state is the cached pt-BR locale.
 */
#include "Util.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <utility>

namespace {
const QLocale& localeBr() {
    // A single locale object shared by both number formatters. It groups digits with dots, so
    // 1234567 becomes "1.234.567".
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}
} // namespace

QString formatarMilhar(qint64 valor) {
    if (valor == 0)
        return {};
    return localeBr().toString(valor);
}

QString formatarMilharZero(qint64 valor) {
    return localeBr().toString(valor);
}

QString dataParaTexto(const QDateTime& data) {
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}
QString dataParaTexto(const QDate& data) {
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

// Reads fixed positions only and never checks the separators. "yyyy/MM/dd" parses the same as
// "yyyy-MM-dd". Text too short to hold all three parts fails toInt and falls back to 1/1/2020.
QDate textoParaData(const QString& texto) {
    bool okA = false, okM = false, okD = false;
    const int ano = texto.mid(0, 4).toInt(&okA);
    const int mes = texto.mid(5, 2).toInt(&okM);
    const int dia = texto.mid(8, 2).toInt(&okD);
    if (!okA || !okM || !okD)
        return QDate(2020, 1, 1);
    return QDate(ano, mes, dia); // inválida quando fora do intervalo
}

qint64 tamanhoArquivo(const QString& caminho) {
    QFileInfo fi(caminho);
    if (!fi.exists() || fi.isDir())
        return -1;
    QFile f(caminho);
    // The file is opened for writing too, so an existing read-only file reports 0, whatever its
    // size.
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    return f.size();
}

QDateTime dataArquivo(const QString& caminhoOuPadrao) {
    QFileInfo fi(caminhoOuPadrao);
    QDir dir = fi.absoluteDir();
    const QStringList nomes =
        dir.entryList(QStringList{fi.fileName()}, QDir::Files | QDir::Hidden, QDir::Name);
    if (nomes.isEmpty())
        return {};
    QFileInfo alvo(dir.filePath(nomes.first()));
    QDateTime dt = alvo.birthTime();
    // Some file systems record no creation time; the modification time is used there instead.
    if (!dt.isValid())
        dt = alvo.lastModified();
    dt = dt.toLocalTime();
    // precisão de segundos, como nos arquivos que o programa lista
    return dt.addMSecs(-dt.time().msec());
}

QString decodificarEntidades(const QString& texto) {
    static const std::pair<const char*, const char*> tabela[] = {
        {"&aacute;", "á"},   {"&Aacute;", "Á"},   {"&eacute;", "é"},   {"&Eacute;", "É"},
        {"&iacute;", "í"},   {"&Iacute;", "Í"},   {"&oacute;", "ó"},   {"&Oacute;", "Ó"},
        {"&uacute;", "ú"},   {"&Uacute;", "Ú"},   {"&agrave;", "à"},   {"&Agrave;", "À"},
        {"&ccedil;", "ç"},   {"&Ccedil;", "Ç"},   {"&atilde;", "ã"},   {"&Atilde;", "Ã"},
        {"&otilde;", "õ"},   {"&Otilde;", "Õ"},   {"&ecirc;", "ê"},    {"&Ecirc;", "Ê"},
        {"&ocirc;", "ô"},    {"&Ocirc;", "Ô"},    {"&acirc;", "â"},    {"&Acirc;", "Â"},
        {"&amp;#227;", "ã"}, {"&amp;#195;", "Ã"}, {"&amp;#202;", "Ê"}, {"&amp;#234;", "ê"},
        {"&amp;#213;", "Õ"}, {"&amp;#245;", "õ"}, {"&amp;#186;", "º"}, {"&amp;#170;", "ª"},
        {"&amp;", "&"},      {"&quot;", "\""},    {"&apos;", "'"},     {"&gt;", ">"},
        {"&lt;", "<"},
    };
    QString r = texto;
    // Replacements run in table order. The "&amp;#nnn;" entries come before plain "&amp;" so they
    // are matched whole, before "&amp;" is turned into "&".
    for (const auto& [ent, ch] : tabela)
        r.replace(QString::fromUtf8(ent), QString::fromUtf8(ch));
    // Turns the two-character escapes backslash-r and backslash-n into a real CR LF.
    r.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
    return r;
}

QString listarArquivos(const QString& pasta) {
    QDir dir(pasta);
    // Hidden and system entries are included and sorted by name; directories are then dropped in
    // the loop below.
    const QFileInfoList itens = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList nomes;
    for (const QFileInfo& fi : itens)
        if (!fi.isDir())
            nomes << fi.fileName();
    return nomes.join(QLatin1Char('\n')).trimmed();
}

void processarEventos() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void aguardar(int milissegundos) {
    QElapsedTimer t;
    t.start();
    // do/while runs at least one pass, so zero or negative milliseconds still pump events once and
    // sleep about 1 ms.
    do {
        processarEventos();
        QThread::msleep(1);
    } while (t.elapsed() < milissegundos);
}

QString textoDataHoraFixo(const QDateTime& dh) {
    return dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDateTime lerDataHoraFixo(const QString& texto) {
    return QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

bool lerSimNao(const QString& valor) {
    const QString v = valor.trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    // Case-insensitive "true" or any non-zero integer means yes. "yes", "false", empty text and
    // non-numbers all mean no.
    const long long n = v.toLongLong(&ok);
    return ok && n != 0;
}

QString gravarSimNao(bool valor) {
    return valor ? QStringLiteral("-1") : QStringLiteral("0");
}
