// Extração de e-mails de um texto grande: 50 MB com 200 mil endereços no meio de texto
// comum, contra grep -oE ... | sort -u sobre o mesmo arquivo, na mesma execução.
//
// Meta: no máximo 2 × o grep com sort.
//
// Uso: bench_importacao_extracao [megabytes] [enderecos]

#include "extraction/TdtmExtrator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 megas = argc > 1 ? std::atoll(argv[1]) : 50;
    const int enderecos = argc > 2 ? std::atoi(argv[2]) : 200'000;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("texto.txt"));

    // Texto de página copiada: palavras, pontuação, quebras, e de vez em quando um
    // endereço (com vírgula, ponto final, <...> ou mailto: em volta).
    static const char* const palavras[] = {"de",        "para",     "contato",  "atendimento",
                                           "loja",      "preço",    "R$ 49,90", "clique",
                                           "aqui",      "frete",    "grátis",   "(11) 98765-4321",
                                           "São Paulo", "promoção", "-",        "|"};
    static const char* const dominios[] = {"gmail.com",      "hotmail.com", "uol.com.br",
                                           "empresa.com.br", "loja.net",    "escola.edu.br"};
    QRandomGenerator r(42);
    // megas << 20 converts megabytes to bytes. With 50 MB and 200 000 addresses, intervalo is 52
    // 428 800 / 200 000 = 262 bytes.
    const qint64 alvo = megas << 20;
    const qint64 intervalo = alvo / enderecos;
    QByteArray texto;
    texto.reserve(alvo + 4096);
    int postos = 0;
    while (texto.size() < alvo) {
        // An address goes in as soon as the text reaches postos × intervalo (0, 262, 524, …), so
        // addresses are spread evenly. Once all are placed, only words fill up to alvo.
        if (postos < enderecos && texto.size() >= postos * intervalo) {
            // The number postos makes each address distinct, so the sort -u count can reach the
            // number placed.
            const QByteArray e = "pessoa" + QByteArray::number(postos) + "@" +
                                 dominios[r.bounded(int(std::size(dominios)))];
            // Four wrappings: a trailing comma, angle brackets, a quoted mailto:, or a final
            // period followed by CRLF. The period touches the address, so a match must stop before
            // it.
            switch (r.bounded(4)) {
            case 0:
                texto += " " + e + ", ";
                break;
            case 1:
                texto += " <" + e + "> ";
                break;
            case 2:
                texto += " \"mailto:" + e + "\" ";
                break;
            default:
                texto += " " + e + ".\r\n";
            }
            ++postos;
            continue;
        }
        texto += palavras[r.bounded(int(std::size(palavras)))];
        // Roughly one word in twelve is followed by CRLF instead of a space.
        texto += r.bounded(12) == 0 ? "\r\n" : " ";
    }
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(texto);
    }
    std::printf("%.1f MB, %d endereços\n", double(texto.size()) / 1048576.0, postos);

    QElapsedTimer t;
    t.start();
    QProcess p;
    // bash runs the whole pipeline, so the time includes grep, sort -u and wc -l. wc prints the
    // distinct count that is shown beside the time.
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("grep -oE '[[:alnum:]._%+-]+@[[:alnum:].-]+\\.[[:alpha:]]{2,}' '%1' "
                            "| sort -u | wc -l")
                 .arg(arquivo)});
    p.waitForFinished(-1);
    const double grep = double(t.nsecsElapsed()) / 1e6;
    const QByteArray achadosGrep = p.readAllStandardOutput().trimmed();

    t.restart();
    // The timed part includes decoding the in-memory text to QString, while grep reads the file
    // from disk.
    const QString fonte = QString::fromUtf8(texto);
    const QString r2 = TdtmExtrator::instancia().getEmails(fonte);
    const double vexilo = double(t.nsecsElapsed()) / 1e6;
    // The number of addresses found is taken as the count of "\r\n" in the returned text.
    const qsizetype achados = r2.count(QLatin1String("\r\n"));

    // For example, 900 ms against 500 ms gives 1.80, which is within the meta of 2.
    const double razao = vexilo / grep;
    std::printf("extrair        %9.1f ms (%lld endereços)   grep | sort -u %9.1f ms (%s)   "
                "razão %5.2f  (meta ≤ 2) %s\n",
                vexilo, qlonglong(achados), grep, achadosGrep.constData(), razao,
                razao <= 2 ? "ok" : "ACIMA DA META");
    return 0;
}
