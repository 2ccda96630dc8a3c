/*
 * Tests the free helpers: Brazilian thousands formatting, date text conversion with its fallback,
 * HTML entity decoding, tolerant yes/no parsing, the fixed dd/MM/yyyy HH:mm:ss date-time text,
 * file size, date and listing queries inside the PastaTeste folder, and aguardar running the event
 * loop.
 */
#include "core/Util.h"

#include "PastaTeste.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Util, formatarMilharUsaSeparadorBrasileiro) {
    struct Caso {
        qint64 valor;
        const char* esperado;
    } casos[] = {
        {1234567, "1.234.567"}, {0, ""}, {999, "999"}, {1000, "1.000"}, {-45000, "-45.000"}};
    for (const auto& c : casos)
        EXPECT_EQ(formatarMilhar(c.valor), QString::fromUtf8(c.esperado)) << c.valor;
    EXPECT_EQ(formatarMilharZero(0), QStringLiteral("0"));
}

TEST(Util, textoParaDataEDataParaTexto) {
    EXPECT_EQ(textoParaData(QStringLiteral("2024-03-09")), QDate(2024, 3, 9));
    // Text after the date, such as a time, is ignored.
    EXPECT_EQ(textoParaData(QStringLiteral("2024-03-09 10:11:12")), QDate(2024, 3, 9));
    // parte não numérica: 1º de janeiro de 2020
    EXPECT_EQ(textoParaData(QStringLiteral("abcd-03-09")), QDate(2020, 1, 1));
    EXPECT_EQ(textoParaData(QStringLiteral("")), QDate(2020, 1, 1));
    // A non-numeric month falls back just like a non-numeric year.
    EXPECT_EQ(textoParaData(QStringLiteral("2024-xx-09")), QDate(2020, 1, 1));
    // mês fora do intervalo é erro de quem chama, não uma data inventada
    EXPECT_FALSE(textoParaData(QStringLiteral("2024-13-09")).isValid());
    EXPECT_EQ(dataParaTexto(QDate(2023, 1, 5)), QStringLiteral("2023-01-05"));
}

TEST(Util, decodificarEntidades) {
    struct Caso {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"Jo&atilde;o &amp; Maria", "João & Maria"},
        {"&amp;#227;", "ã"},
        {"&acirc;", "â"},
        {"&Acirc;&Ccedil;&Otilde;", "ÂÇÕ"},
        {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
        {"linha1\\r\\nlinha2", "linha1\r\nlinha2"},
        {"&amp;#186; &amp;#170;", "º ª"},
        {"&nbsp;", "&nbsp;"}, // fora da tabela: fica como está
    };
    for (const auto& c : casos)
        EXPECT_EQ(decodificarEntidades(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida))
            << c.entrada;
}

TEST(Util, simNaoTolerante) {
    // Any nonzero number such as -1 or 5, plus "true" and "TRUE", count as yes with spaces
    // trimmed; writing uses -1 and 0.
    for (const char* sim : {"-1", "1", "5", "true", "TRUE", " -1 "})
        EXPECT_TRUE(lerSimNao(QString::fromLatin1(sim))) << sim;
    for (const char* nao : {"0", "", "false", "abc"})
        EXPECT_FALSE(lerSimNao(QString::fromLatin1(nao))) << nao;
    EXPECT_EQ(gravarSimNao(true), QStringLiteral("-1"));
    EXPECT_EQ(gravarSimNao(false), QStringLiteral("0"));
}

TEST(Util, dataHoraFixaIdaEVolta) {
    const QDateTime dh(QDate(2026, 12, 1), QTime(8, 5, 9));
    EXPECT_EQ(textoDataHoraFixo(dh), QStringLiteral("01/12/2026 08:05:09"));
    // Reading trims spaces and a trailing \r; ISO-style text gives an invalid QDateTime.
    EXPECT_EQ(lerDataHoraFixo(QStringLiteral(" 01/12/2026 08:05:09 \r")), dh);
    EXPECT_FALSE(lerDataHoraFixo(QStringLiteral("2026-12-01 08:05")).isValid());
}

class UtilArquivos : public PastaTeste {};

TEST_F(UtilArquivos, tamanhoDataEListagem) {
    // -1 marks a missing file, apart from 0 for an empty one.
    EXPECT_EQ(tamanhoArquivo(caminho("nao-existe.txt")), -1);
    gravar("a.txt", "12345");
    gravar("b.dat", "");
    QDir().mkpath(caminho("sub"));
    EXPECT_EQ(tamanhoArquivo(caminho("a.txt")), 5);
    EXPECT_EQ(tamanhoArquivo(caminho("b.dat")), 0);
    // Only files are listed, newline-separated, so the sub folder is left out.
    EXPECT_EQ(listarArquivos(caminho("")), QStringLiteral("a.txt\nb.dat"));

    // A wildcard pattern is accepted; a pattern matching nothing gives an invalid date.
    EXPECT_TRUE(dataArquivo(caminho("*.txt")).isValid());
    EXPECT_LE(qAbs(dataArquivo(caminho("a.txt")).secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(dataArquivo(caminho("*.zip")).isValid());
}

TEST(Util, aguardarProcessaEventos) {
    bool disparou = false;
    QTimer::singleShot(5, [&] { disparou = true; });
    // The 5 ms single-shot only fires because aguardar runs the event loop for 60 ms.
    aguardar(60);
    EXPECT_TRUE(disparou);
}
