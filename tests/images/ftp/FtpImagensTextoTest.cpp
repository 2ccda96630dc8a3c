/*
 * Unit tests for the FtpImagensTexto helpers and ModeloArquivosFtp, with no server involved.
 * Single listing lines in MLSD, fixed-column and Unix formats are parsed into EntradaFtp. A fixed
 * reference day makes Unix lines without a year resolve the same on every run. Further tests cover
 * remote path joining, nomeSeguro, sugerirEndereco, nomesDePastas, and the model's header-click
 * sorting and search.
 */
#include "images/ftp/FtpImagensTexto.h"

#include "images/ftp/ModeloArquivosFtp.h"

#include <gtest/gtest.h>

using namespace FtpImagensTexto;

namespace {

// Braced initialization follows EntradaFtp's field order: name, size, date, folder flag.
EntradaFtp entrada(const char* nome, const char* tamanho, const char* data, bool pasta = false) {
    return {QString::fromUtf8(nome), QString::fromUtf8(tamanho), QString::fromUtf8(data), pasta};
}

} // namespace

TEST(FtpImagensTexto, leituraDasListagens) {
    const QDate hoje(2026, 12, 17);
    struct Caso {
        const char* linha;
        EntradaFtp esperada;
    };
    // The facts come before the first "; " and the name after it. modify is reduced to dd/MM/yyyy,
    // and a folder has an empty size.
    const Caso mlsd[] = {
        {"type=file;size=2048;modify=20230415103000;perm=adfrw; foto.jpg",
         entrada("foto.jpg", "2048", "15/04/2023")},
        // A ordem do pyftpdlib e de outros servidores: os fatos valem pelo nome.
        {"type=file;perm=r;size=77;modify=20261201080000;unique=803g1; férias de verão.png",
         entrada("férias de verão.png", "77", "01/12/2026")},
        {"modify=20200101000000;type=dir;perm=el;unique=1; imagens",
         entrada("imagens", "", "01/01/2020", true)},
        {"type=file;size=5;modify=20240202000000; nome; com ponto e vírgula.gif",
         entrada("nome; com ponto e vírgula.gif", "5", "02/02/2024")},
    };
    for (const Caso& c : mlsd) {
        SCOPED_TRACE(c.linha);
        EXPECT_EQ(lerMlsd(QString::fromUtf8(c.linha)), c.esperada);
    }

    // Colunas: data nos caracteres 1–8, tamanho alinhado até o 38, nome a partir do 40.
    const QString colunas = QStringLiteral("04-15-23  10:30AM") + QString(17, QLatin1Char(' ')) +
                            QStringLiteral("2048 foto.jpg");
    ASSERT_EQ(colunas.indexOf(QLatin1String("foto")), 39);
    ASSERT_EQ(colunas.indexOf(QLatin1String("2048")) + 4, 38);
    EXPECT_EQ(lerColunas(colunas), entrada("foto.jpg", "2048", "04-15-23"));
    // "<DIR>" marks a folder and leaves the size empty.
    const QString dir = QStringLiteral("01-02-24  09:00AM       <DIR>          imagens");
    EXPECT_EQ(lerColunas(dir), entrada("imagens", "", "01-02-24", true));

    // A date with a year is kept as written. The first line without a year falls before the
    // reference day and keeps its year. "Dec 30" lies 13 days after it and takes the year before.
    // Unix folders keep their 4096 size, unlike MLSD folders.
    const Caso unix[] = {
        {"-rw-r--r--   1 ana      ana          2048 Apr 15  2023 foto.jpg",
         entrada("foto.jpg", "2048", "15/04/2023")},
        {"-rw-r--r--   1 ana ana 12 Dec 01 10:30 foto de férias.png",
         entrada("foto de férias.png", "12", "01/12/2026")},
        // Sem ano e mais de um dia no futuro: é do ano passado.
        {"-rw-r--r--   1 ana ana 12 Dec 30 10:30 velha.png",
         entrada("velha.png", "12", "30/12/2025")},
        {"drwxr-xr-x   2 ana ana 4096 Jan 02 09:00 imagens",
         entrada("imagens", "4096", "02/01/2026", true)},
    };
    for (const Caso& c : unix) {
        SCOPED_TRACE(c.linha);
        // Each line must first pass ehLinhaUnix.
        ASSERT_TRUE(ehLinhaUnix(QString::fromUtf8(c.linha)));
        EXPECT_EQ(lerUnix(QString::fromUtf8(c.linha), hoje), c.esperada);
    }

    // A listagem inteira: "." e ".." nunca viram linha; MLSD quando há "size=".
    const QList<EntradaFtp> l1 = lerListagem(
        QStringLiteral(
            "type=cdir;modify=20200101000000; .\r\ntype=pdir;modify=20200101000000; ..\r\n"
            "type=file;size=1;modify=20200101000000; a.png\r\n"),
        hoje);
    ASSERT_EQ(l1.size(), 1);
    EXPECT_EQ(l1[0].nome, QStringLiteral("a.png"));
    // The "total 8" line is skipped too, and registro() joins name, size and date with ';'.
    const QList<EntradaFtp> l2 =
        lerListagem(QStringLiteral("total 8\r\ndrwxr-xr-x 2 a a 4096 Jan 02 09:00 .\r\n"
                                   "drwxr-xr-x 2 a a 4096 Jan 02 09:00 ..\r\n"
                                   "-rw-r--r-- 1 a a 3 Jan 02 09:00 b.gif\r\n"),
                    hoje);
    ASSERT_EQ(l2.size(), 1);
    EXPECT_EQ(l2[0].registro(), QStringLiteral("b.gif;3;02/01/2026"));
}

TEST(FtpImagensTexto, caminhoNomeSeguroEEnderecoSugerido) {
    // A trailing slash is not doubled and backslashes become '/'. A relative folder stays
    // relative.
    EXPECT_EQ(caminhoRemoto(QStringLiteral("/public_html/img/"), QStringLiteral("a.jpg")),
              QStringLiteral("/public_html/img/a.jpg"));
    EXPECT_EQ(caminhoRemoto(QStringLiteral("\\public_html\\img"), QStringLiteral("a.jpg")),
              QStringLiteral("/public_html/img/a.jpg"));
    EXPECT_EQ(caminhoRemoto(QStringLiteral("img"), QStringLiteral("a.jpg")),
              QStringLiteral("img/a.jpg"));

    // Accents are stripped while letter case is kept, except that the extension is lowercased. A
    // run of other characters becomes one hyphen, with none left at the ends. '_', '-' and inner
    // dots survive. A name left empty becomes "imagem", and a name without an extension gets no
    // dot.
    const std::pair<const char*, const char*> nomes[] = {
        {"foto de férias.JPG", "foto-de-ferias.jpg"},
        {"promoção #1 ?.png", "promocao-1.png"},
        {"ÁÉÍÓÚ çÇ ãõ.gif", "AEIOU-cC-ao.gif"},
        {"já_está-certo.1.jpeg", "ja_esta-certo.1.jpeg"},
        {"logo.png", "logo.png"},
        {"### .png", "imagem.png"},
        {"sem extensao", "sem-extensao"},
        {"a%20b&c=d.jpg", "a-20b-c-d.jpg"},
    };
    for (const auto& [de, para] : nomes)
        EXPECT_EQ(nomeSeguro(QString::fromUtf8(de)), QString::fromUtf8(para)) << de;

    const std::pair<const char*, const char*> hosts[] = {
        {"ftp.exemplo.com.br", "http://www.exemplo.com.br/vexilo-img"},
        {"FTP.Loja.com", "http://www.Loja.com/vexilo-img"},
        {"exemplo.com.br", "http://www.exemplo.com.br/vexilo-img"},
        {" ftp.a.com ", "http://www.a.com/vexilo-img"},
    };
    for (const auto& [host, url] : hosts)
        EXPECT_EQ(sugerirEndereco(QString::fromUtf8(host)), QString::fromUtf8(url)) << host;

    // Pastas: pelo tipo quando a listagem diz; senão, os nomes sem ponto.
    EXPECT_EQ(nomesDePastas({entrada("site.com.br", "", "", true), entrada("a.jpg", "1", "")}),
              QStringList{QStringLiteral("site.com.br")});
    EXPECT_EQ(nomesDePastas({entrada("public_html", "", ""), entrada("a.jpg", "1", "")}),
              QStringList{QStringLiteral("public_html")});
}

TEST(ModeloArquivosFtp, ordenacaoPorCabecalhoEBusca) {
    ModeloArquivosFtp m;
    // a2.png has a size that is not a number and a date that is not a date, to test how sorting
    // handles values that do not parse.
    m.definir({entrada("b.png", "100", "02/01/2024"), entrada("A.jpg", "9", "15/04/2023"),
               entrada("c.gif", "2048", "01/12/2026"), entrada("a2.png", "x", "texto")});
    auto nomes = [&m] {
        QStringList r;
        for (const EntradaFtp& e : m.entradas())
            r << e.nome;
        return r.join(QLatin1Char(','));
    };
    // Primeiro clique em "Arquivo" (a coluna de ordenação no começo): crescente.
    m.clicarCabecalho(ModeloArquivosFtp::colArquivo);
    EXPECT_EQ(nomes(), QStringLiteral("A.jpg,a2.png,b.png,c.gif"));
    m.clicarCabecalho(ModeloArquivosFtp::colArquivo);
    EXPECT_EQ(nomes(), QStringLiteral("c.gif,b.png,a2.png,A.jpg"));
    // Outra coluna: decrescente no primeiro clique, como número ("x" não é número).
    m.clicarCabecalho(ModeloArquivosFtp::colBytes);
    EXPECT_EQ(nomes(), QStringLiteral("c.gif,b.png,A.jpg,a2.png"));
    m.clicarCabecalho(ModeloArquivosFtp::colBytes);
    EXPECT_EQ(nomes(), QStringLiteral("a2.png,A.jpg,b.png,c.gif"));
    // Datas como datas, não como texto ("15/04/2023" > "02/01/2024" como texto).
    m.clicarCabecalho(ModeloArquivosFtp::colData);
    EXPECT_EQ(nomes(), QStringLiteral("c.gif,b.png,A.jpg,a2.png"));
    EXPECT_EQ(m.ColumnToSort, int(ModeloArquivosFtp::colData));
    EXPECT_FALSE(m.gOrdem);

    // localizar ignores case and returns the first matching row in the current order. b.png is at
    // row 1 after the date sort, and -1 means no match.
    EXPECT_EQ(m.localizar(QStringLiteral("PNG")), 1);
    EXPECT_EQ(m.localizar(QStringLiteral("a2")), 3);
    EXPECT_EQ(m.localizar(QStringLiteral("nada")), -1);
}
