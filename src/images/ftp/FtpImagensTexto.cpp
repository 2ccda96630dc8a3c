/*
 * Parses FTP directory listings into EntradaFtp values and builds the remote names and paths used
 * by the FTP code. lerListagem chooses a parser: MLSD facts when "size=" appears anywhere in the
 * text; otherwise it chooses line by line between a Unix "ls -l" parser and a fixed-column parser.
 * The remaining functions are independent text rules: safe file names, remote paths, a suggested
 * public address, folder-name extraction and date parsing.
 */
#include "images/ftp/FtpImagensTexto.h"

#include <QRegularExpression>

QString EntradaFtp::registro() const {
    // Joins name, size and date with semicolons, in that order; empty fields leave consecutive
    // separators.
    return nome + QLatin1Char(';') + tamanho + QLatin1Char(';') + data;
}

namespace FtpImagensTexto {

EntradaFtp lerMlsd(const QString& linha) {
    EntradaFtp e;
    // Os fatos terminam no primeiro "; "; o nome é o resto (pode ter ";" e espaços).
    const qsizetype fim = linha.indexOf(QLatin1String("; "));
    // A line with no "; " yields an entry with an empty name, which lerListagem drops.
    if (fim < 0)
        return e;
    e.nome = linha.mid(fim + 2);
    const QStringList fatos = linha.left(fim).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& fato : fatos) {
        const qsizetype igual = fato.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        // Fact names are compared without regard to case, and unknown facts are ignored.
        const QString chave = fato.left(igual).trimmed().toLower();
        const QString valor = fato.mid(igual + 1).trimmed();
        if (chave == QLatin1String("size")) {
            e.tamanho = valor;
        } else if (chave == QLatin1String("modify") && valor.size() >= 8) {
            // aaaammdd... → dd/mm/aaaa
            e.data = valor.mid(6, 2) + QLatin1Char('/') + valor.mid(4, 2) + QLatin1Char('/') +
                     valor.left(4);
        } else if (chave == QLatin1String("type")) {
            const QString tipo = valor.toLower();
            e.pasta = tipo == QLatin1String("dir") || tipo == QLatin1String("cdir") ||
                      tipo == QLatin1String("pdir");
        }
    }
    return e;
}

EntradaFtp lerColunas(const QString& linha) {
    EntradaFtp e;
    // Fixed columns: the first 8 characters are the date, characters 20 to 38 hold the size or
    // <DIR>, and the name starts at character 39. A shorter line gives an empty name and is
    // dropped later.
    e.data = linha.left(8);
    const QString tamanho = linha.mid(20, 19).trimmed();
    if (tamanho.compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0)
        e.pasta = true;
    else
        e.tamanho = tamanho;
    e.nome = linha.mid(39);
    return e;
}

bool ehLinhaUnix(const QString& linha) {
    // Matches a type letter, nine permission characters, an optional "+", "@" or "." marker, and
    // then whitespace.
    static const QRegularExpression unix(QStringLiteral("^[-dlbcps][-rwxsStT]{9}[+@.]?\\s"));
    return unix.match(linha).hasMatch();
}

EntradaFtp lerUnix(const QString& linha, const QDate& hoje) {
    EntradaFtp e;
    // permissões, ligações, dono, grupo, tamanho, mês, dia, hora ou ano, nome
    static const QRegularExpression campos(
        QStringLiteral("^(\\S+)\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+([A-Za-z]{3})\\s+"
                       "(\\d{1,2})\\s+(\\d{1,2}:\\d{2}|\\d{4})\\s(.*)$"));
    // The group column is optional in the pattern; a line the pattern does not fit returns an
    // empty entry, which is dropped later.
    const QRegularExpressionMatch m = campos.match(linha);
    if (!m.hasMatch())
        return e;
    // The first permission character decides the kind of entry: "d" marks a folder and "l" a link.
    e.pasta = m.captured(1).startsWith(QLatin1Char('d'));
    e.tamanho = m.captured(2);
    e.nome = m.captured(6);
    // Ligação simbólica: "nome -> destino".
    if (m.captured(1).startsWith(QLatin1Char('l'))) {
        const qsizetype seta = e.nome.indexOf(QLatin1String(" -> "));
        if (seta >= 0)
            e.nome = e.nome.left(seta);
    }
    static const QStringList meses = {
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
        QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // An unknown month name gives 0, which fails the mes > 0 check below and leaves the date
    // empty.
    const int mes = int(meses.indexOf(m.captured(3).toLower())) + 1;
    const int dia = m.captured(4).toInt();
    int ano = 0;
    if (m.captured(5).contains(QLatin1Char(':'))) {
        // Sem ano: é dos últimos seis meses, então um mês adiante de hoje é do ano passado.
        ano = hoje.year();
        // qMax avoids a zero month or day in the test date. The one-day margin accepts timestamps
        // up to a day ahead, while "Dec 20" seen in January is moved to the previous year.
        const QDate d(ano, qMax(1, mes), qMax(1, dia));
        if (d.isValid() && d > hoje.addDays(1))
            ano -= 1;
    } else {
        ano = m.captured(5).toInt();
    }
    const QDate data(ano, mes, dia);
    if (mes > 0 && data.isValid())
        e.data = data.toString(QStringLiteral("dd/MM/yyyy"));
    return e;
}

QList<EntradaFtp> lerListagem(const QString& texto, const QDate& hoje) {
    QList<EntradaFtp> r;
    // A single "size=" anywhere in the text switches the whole listing to MLSD parsing.
    const bool mlsd = texto.contains(QLatin1String("size="));
    // Splits on CRLF, LF or CR, so each of the three line-ending styles is handled.
    const QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& linha : linhas) {
        if (linha.trimmed().isEmpty())
            continue;
        if (!mlsd && linha.startsWith(QLatin1String("total ")))
            continue; // o resumo do "ls -l"
        EntradaFtp e = mlsd                 ? lerMlsd(linha)
                       : ehLinhaUnix(linha) ? lerUnix(linha, hoje)
                                            : lerColunas(linha);
        // Entries with no name and the "." and ".." entries are skipped.
        if (e.nome.isEmpty() || e.nome == QLatin1String(".") || e.nome == QLatin1String(".."))
            continue;
        r.append(e);
    }
    return r;
}

QString caminhoRemoto(const QString& pasta, const QString& nome) {
    QString r = pasta + QLatin1Char('/') + nome;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A single replacement pass: folder "/img/" and "a.png" give "/img//a.png", which then becomes
    // "/img/a.png".
    r.replace(QLatin1String("//"), QLatin1String("/"));
    return r;
}

QString nomeSeguro(const QString& nome) {
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is not taken as the start of an extension, so ".htaccess" keeps the
    // whole name as its base and ends up as "htaccess".
    QString base = ponto > 0 ? nome.left(ponto) : nome;
    QString extensao = ponto > 0 ? nome.mid(ponto + 1).toLower() : QString();
    auto limpar = [](const QString& texto) {
        // Letras acentuadas viram a letra e o acento à parte; o acento sai.
        const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
        QString r;
        for (const QChar c : decomposto) {
            if (c.category() == QChar::Mark_NonSpacing)
                continue;
            const ushort u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                            (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.';
            // Anything other than ASCII letters, digits, "-", "_" and "." becomes "-". The base
            // keeps its case, while the extension was already lowercased above.
            r += ok ? c : QLatin1Char('-');
        }
        static const QRegularExpression varios(QStringLiteral("-{2,}"));
        // Runs of hyphens collapse into one, then hyphens and dots are trimmed from both ends:
        // "Foto Férias #1" becomes "Foto-Ferias--1" and then "Foto-Ferias-1".
        r.replace(varios, QStringLiteral("-"));
        while (r.startsWith(QLatin1Char('-')) || r.startsWith(QLatin1Char('.')))
            r.remove(0, 1);
        while (r.endsWith(QLatin1Char('-')) || r.endsWith(QLatin1Char('.')))
            r.chop(1);
        return r;
    };
    base = limpar(base);
    extensao = limpar(extensao);
    // A name made only of removed characters falls back to "imagem".
    if (base.isEmpty())
        base = QStringLiteral("imagem");
    return extensao.isEmpty() ? base : base + QLatin1Char('.') + extensao;
}

QString sugerirEndereco(const QString& servidor) {
    QString host = servidor.trimmed();
    const qsizetype ftp = host.indexOf(QLatin1String("ftp."), 0, Qt::CaseInsensitive);
    if (ftp >= 0)
        host.remove(ftp, 4);
    return QStringLiteral("http://www.") + host + QStringLiteral("/vexilo-img");
}

QStringList nomesDePastas(const QList<EntradaFtp>& entradas) {
    // If any entry is marked as a folder, the flags are trusted; otherwise names without a dot are
    // taken as folders.
    bool tipoConhecido = false;
    for (const EntradaFtp& e : entradas)
        tipoConhecido = tipoConhecido || e.pasta;
    QStringList r;
    for (const EntradaFtp& e : entradas) {
        if (tipoConhecido ? e.pasta : !e.nome.contains(QLatin1Char('.')))
            r << e.nome;
    }
    return r;
}

QDate lerData(const QString& texto) {
    const QString t = texto.trimmed();
    // The formats are tried in order and the first valid parse wins; when none matches, a null
    // QDate is returned.
    for (const char* formato : {"dd/MM/yyyy", "MM-dd-yy", "MM-dd-yyyy"}) {
        QDate d = QDate::fromString(t, QLatin1String(formato));
        // Any year before 1970 moves forward one century, four-digit years included, so 1969
        // becomes 2069.
        if (d.isValid()) {
            // "23" é 2023, não 1923.
            if (d.year() < 1970)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

} // namespace FtpImagensTexto
