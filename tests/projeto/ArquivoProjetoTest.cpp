/*
 * Tests how a ConteudoProjeto is written to a zip by gravarProjeto and read back by lerProjeto.
 * Round trips are checked field by field and also against the entry order that ZipLeitura reports.
 * ZipBruto builds malformed archives by hand, and two parameterized suites pass them to
 * lerProjeto. Each case names either an error fragment to look for, or nullptr when the read
 * should succeed with only the five plain parts. Limites is lowered in some tests so the per-part,
 * total and part-count caps can be hit with small data. The PastaTeste fixture supplies caminho,
 * ler and gravar, which work inside a per-test folder.
 */
#include "projeto/ArquivoProjeto.h"

#include "PastaTeste.h"
#include "ZipBruto.h"
#include "lists/ZipLeitura.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <functional>

using namespace ArquivoProjeto;

namespace {

// Os cinco arquivos puros de um projeto pequeno, como partes de um zip escrito à mão.
QList<ZipBruto::Parte> cincoPartes() {
    return {ZipBruto::arquivo("lastmsg.htm", "<p>oi</p>"), ZipBruto::arquivo("lastmsg.txt", "oi"),
            ZipBruto::arquivo("lastrecipients.txt", "*;#email\r\n;a@b.com\r\n"),
            ZipBruto::arquivo("lastconfigs.txt", "Assunto\r\n"),
            ZipBruto::arquivo("lastfiles.txt", "")};
}

class ArquivoProjetoTest : public PastaTeste {
protected:
    // Um projeto com tudo: versão texto, anexos e arquivos levados (um caminho da versão
    // Windows, um nome acentuado, dois arquivos com o mesmo nome em pastas diferentes).
    static ConteudoProjeto completo() {
        ConteudoProjeto c;
        c.mensagemHtml = "<html><body>Promo\xc3\xa7\xc3\xa3o <img src=\"/home/ana/logo.png\">"
                         "</body></html>\r\n";
        c.mensagemTexto = QByteArray("Promo\xc3\xa7\xc3\xa3o\r\n");
        c.destinatarios = "*;#email;#nome\r\n;ana@exemplo.com.br;Ana\r\n;bia@exemplo.com;Bia\r\n";
        c.configuracoes = "Assunto\r\nLoja\r\nresp@loja.com\r\n\r\nfalse\r\n1\r\n";
        // Raw bytes with CRLF line ends that mix a Windows path and a Unix path with a UTF-8 name,
        // so nothing may normalise separators or encoding.
        c.anexos = QByteArray("C:\\Users\\ana\\tabela.pdf\r\n/home/ana/pre\xc3\xa7os.xlsx\r\n");
        // The order of levados sets the arquivos/N numbering, starting at 1. The two logo.png
        // entries only stay apart because each one gets its own numbered folder.
        c.levados = {{QStringLiteral("C:\\Users\\ana\\tabela.pdf"), QByteArray("%PDF-1.4 ...")},
                     {QStringLiteral("/home/ana/preços.xlsx"), QByteArray(70000, 'x')},
                     {QStringLiteral("/home/ana/logo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8)},
                     {QStringLiteral("/home/ana/outra/logo.png"), QByteArray("outro logo")}};
        return c;
    }

    // mensagemTexto and anexos are optionals, so an absent part and an empty part compare as
    // different. ASSERT_EQ on the sizes returns before the loop, so the index can never pass the
    // shorter list.
    static void esperarIgual(const ConteudoProjeto& a, const ConteudoProjeto& b) {
        EXPECT_EQ(a.mensagemHtml, b.mensagemHtml);
        EXPECT_EQ(a.mensagemTexto, b.mensagemTexto);
        EXPECT_EQ(a.destinatarios, b.destinatarios);
        EXPECT_EQ(a.configuracoes, b.configuracoes);
        EXPECT_EQ(a.anexos, b.anexos);
        ASSERT_EQ(a.levados.size(), b.levados.size());
        for (qsizetype i = 0; i < a.levados.size(); ++i) {
            EXPECT_EQ(a.levados[i].caminhoOriginal, b.levados[i].caminhoOriginal);
            EXPECT_EQ(a.levados[i].dados, b.levados[i].dados);
        }
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. When opening fails, the loop just walks whatever entradas() returns.
    static QStringList nomesNoZip(const QString& arquivo) {
        ZipLeitura z;
        QString erro;
        EXPECT_TRUE(z.abrir(arquivo, erro)) << erro.toStdString();
        QStringList nomes;
        for (const ZipLeitura::Entrada& e : z.entradas())
            nomes << e.nome;
        return nomes;
    }
};

TEST_F(ArquivoProjetoTest, IdaEVoltaComTudoNaOrdemDasPartes) {
    const ConteudoProjeto c = completo();
    QString erro;
    const QString arquivo = caminho(QStringLiteral("Promoção.zip"));
    ASSERT_TRUE(gravarProjeto(arquivo, c, erro)) << erro.toStdString();
    const std::optional<ConteudoProjeto> lido = lerProjeto(arquivo, erro);
    ASSERT_TRUE(lido) << erro.toStdString();
    esperarIgual(c, *lido);
    // The expected order is the five fixed parts, then the index, then one numbered folder per
    // levado, each keeping only its bare file name. The Windows path becomes tabela.pdf and the
    // accented name keeps its accent.
    EXPECT_EQ(
        nomesNoZip(arquivo),
        (QStringList{"lastmsg.htm", "lastmsg.txt", "lastrecipients.txt", "lastconfigs.txt",
                     "lastfiles.txt", "arquivos/indice.txt", "arquivos/1/tabela.pdf",
                     "arquivos/2/preços.xlsx", "arquivos/3/logo.png", "arquivos/4/logo.png"}));
}

// Absent optionals produce no part at all: no lastmsg.txt and no lastfiles.txt, and no
// arquivos/indice.txt when levados is empty. The empty recipient list is still written, and
// everything reads back as absent rather than empty.
TEST_F(ArquivoProjetoTest, SemVersaoTextoNemAnexosAsPartesFaltamENaoVoltamVazias) {
    ConteudoProjeto c = completo();
    c.mensagemTexto.reset();
    c.anexos.reset();
    c.levados.clear();
    c.destinatarios.clear(); // lista vazia também é lista
    QString erro;
    const QString arquivo = caminho(QStringLiteral("p.zip"));
    ASSERT_TRUE(gravarProjeto(arquivo, c, erro)) << erro.toStdString();
    EXPECT_EQ(nomesNoZip(arquivo),
              (QStringList{"lastmsg.htm", "lastrecipients.txt", "lastconfigs.txt"}));
    const auto lido = lerProjeto(arquivo, erro);
    ASSERT_TRUE(lido) << erro.toStdString();
    esperarIgual(c, *lido);
}

TEST_F(ArquivoProjetoTest, QualquerProgramaDeZipLeOProjeto) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // Skips instead of failing on machines without an unzip executable, because this test checks
    // compatibility with an outside tool.
    if (unzip.isEmpty())
        GTEST_SKIP() << "sem unzip nesta máquina";
    QString erro;
    const QString arquivo = caminho(QStringLiteral("p.zip"));
    ASSERT_TRUE(gravarProjeto(arquivo, completo(), erro)) << erro.toStdString();
    QProcess teste;
    teste.start(unzip, {QStringLiteral("-t"), arquivo});
    ASSERT_TRUE(teste.waitForFinished(30000));
    // unzip -t tests integrity and exits with 0 only when every entry checks out; on failure its
    // stdout is printed.
    EXPECT_EQ(teste.exitCode(), 0) << teste.readAllStandardOutput().toStdString();
    // Cada parte compactada com Deflate.
    QProcess lista;
    lista.start(unzip, {QStringLiteral("-v"), arquivo});
    ASSERT_TRUE(lista.waitForFinished(30000));
    const QString saida = QString::fromUtf8(lista.readAllStandardOutput());
    // unzip -v prints one "Defl:" method tag per deflated entry. The complete project has 10
    // entries, as listed in the first test, so all of them must be deflated.
    EXPECT_EQ(saida.count(QStringLiteral("Defl:")), 10) << saida.toStdString();
    // E o que ele extrai é o que foi gravado.
    QProcess extrai;
    extrai.start(unzip, {QStringLiteral("-p"), arquivo, QStringLiteral("lastrecipients.txt")});
    ASSERT_TRUE(extrai.waitForFinished(30000));
    // unzip -p writes the entry to stdout, so the bytes can be compared exactly with what was
    // written.
    EXPECT_EQ(extrai.readAllStandardOutput(), completo().destinatarios);
}

// The first write uses different html, so reading back completo() proves the second write replaced
// the file. Listing the folder with hidden files included proves that only p.zip is left there.
TEST_F(ArquivoProjetoTest, GravarPorCimaTrocaInteiroENaoDeixaTemporario) {
    QString erro;
    const QString arquivo = caminho(QStringLiteral("dados/projetos/p.zip"));
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    ConteudoProjeto velho = completo();
    velho.mensagemHtml = "velho";
    ASSERT_TRUE(gravarProjeto(arquivo, velho, erro));
    ASSERT_TRUE(gravarProjeto(arquivo, completo(), erro)) << erro.toStdString();
    const auto lido = lerProjeto(arquivo, erro);
    ASSERT_TRUE(lido);
    esperarIgual(completo(), *lido);
    EXPECT_EQ(QDir(QFileInfo(arquivo).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("p.zip")});
}

TEST_F(ArquivoProjetoTest, PastaQueNaoExisteFalhaComMotivoSemCriarNada) {
    QString erro;
    // The parent folders do not exist. The call must fail with a reason, and must not create even
    // the top folder "nao".
    EXPECT_FALSE(gravarProjeto(caminho(QStringLiteral("nao/existe/p.zip")), completo(), erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(QDir(caminho(QStringLiteral("nao"))).exists());
}

// Arquivos hostis: o que cada um traz e como a leitura deve reagir.
struct CasoHostil {
    const char* nome;
    std::function<QList<ZipBruto::Parte>()> partes;
    const char* trechoErro; // nullptr: abre, só com os cinco arquivos puros
    // Limite por parte (0: o padrão). Um limite menor mostra a contagem do que sai da
    // descompactação sem esperar meio giga de zeros saírem.
    qint64 porParte = 0;
};

class ArquivoHostilTest : public ArquivoProjetoTest,
                          public ::testing::WithParamInterface<CasoHostil> {};

TEST_P(ArquivoHostilTest, SoOsCincoNomesPurosOuNada) {
    const QString arquivo = caminho(QStringLiteral("hostil.zip"));
    ASSERT_TRUE(ZipBruto::gravar(arquivo, GetParam().partes()));
    QString erro;
    Limites limites;
    // Zero leaves the Limites default in place, so only the cases that set porParte change the
    // cap.
    if (GetParam().porParte)
        limites.porParte = GetParam().porParte;
    const auto lido = lerProjeto(arquivo, erro, limites);
    // On success, extra or stray entries must be ignored: html and recipients come from the five
    // parts and nothing is taken as levado.
    if (!GetParam().trechoErro) {
        ASSERT_TRUE(lido) << erro.toStdString();
        EXPECT_EQ(lido->mensagemHtml, QByteArray("<p>oi</p>"));
        EXPECT_EQ(lido->destinatarios, QByteArray("*;#email\r\n;a@b.com\r\n"));
        EXPECT_TRUE(lido->levados.isEmpty());
        return;
    }
    EXPECT_FALSE(lido);
    EXPECT_TRUE(erro.contains(QString::fromUtf8(GetParam().trechoErro))) << erro.toStdString();
}

// base is taken by value, so the caller's list is not modified.
QList<ZipBruto::Parte> com(QList<ZipBruto::Parte> base, const QList<ZipBruto::Parte>& mais) {
    return base << mais;
}

// Os cinco, com a parte de nome dado trocada.
QList<ZipBruto::Parte> trocando(const QByteArray& nome, const ZipBruto::Parte& nova) {
    QList<ZipBruto::Parte> partes;
    for (const ZipBruto::Parte& p : cincoPartes())
        partes << (p.nome == nome ? nova : p);
    return partes;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ArquivoHostilTest,
    ::testing::Values(
        CasoHostil{"SobeDePasta",
                   [] {
                       // Parent-folder entries in both slash styles are dropped silently, and the
                       // archive still opens.
                       return com(cincoPartes(), {ZipBruto::arquivo("../contas.txt", "roubada"),
                                                  ZipBruto::arquivo("..\\..\\bd.sdb", "x")});
                   },
                   nullptr},
        CasoHostil{"CaminhoAbsoluto",
                   [] {
                       // The absolute "/lastmsg.htm" with different content must not replace the
                       // real part, since the success check expects "<p>oi</p>".
                       return com(cincoPartes(), {ZipBruto::arquivo("/etc/contas.txt", "x"),
                                                  ZipBruto::arquivo("/lastmsg.htm", "falsa")});
                   },
                   nullptr},
        CasoHostil{"ArquivosDoProgramaEExecutavel",
                   [] {
                       // Names that are not project parts are ignored even when the content starts
                       // like an executable.
                       return com(cincoPartes(), {ZipBruto::arquivo("contas.txt", "x"),
                                                  ZipBruto::arquivo("bd.sdb", "x"),
                                                  ZipBruto::arquivo("vexilo", "\x7f"
                                                                              "ELF")});
                   },
                   nullptr},
        CasoHostil{"MensagemSoForaDoLugar",
                   [] {
                       // The only lastmsg.htm now sits under "../", so it does not count. Reading
                       // fails because the html part is required.
                       QList<ZipBruto::Parte> p = cincoPartes();
                       p[0].nome = "../lastmsg.htm";
                       return p;
                   },
                   "falta a parte \"lastmsg.htm\""},
        CasoHostil{"AtalhoNoLugarDaLista",
                   [] {
                       // A symbolic link in place of the list is rejected outright and not
                       // followed, so the error mentions "atalho".
                       return trocando("lastrecipients.txt",
                                       ZipBruto::atalho("lastrecipients.txt", "/etc/passwd"));
                   },
                   "atalho"},
        CasoHostil{"AtalhoEntreOsLevados",
                   [] {
                       // The index lists arquivos/1/a.pdf, but that entry is a link pointing
                       // outside, so it is refused even as a levado.
                       return com(cincoPartes(),
                                  {ZipBruto::arquivo("arquivos/indice.txt",
                                                     "arquivos/1/a.pdf\t/home/ana/a.pdf\r\n"),
                                   ZipBruto::atalho("arquivos/1/a.pdf", "../../contas.txt")});
                   },
                   "atalho"},
        CasoHostil{"UmGigaDeZeros",
                   [] {
                       // Exceeds the default per-part cap, which the error message reports as 512
                       // MB.
                       return trocando("lastrecipients.txt",
                                       ZipBruto::zeros("lastrecipients.txt", 1024));
                   },
                   "passa de 512 MB"},
        CasoHostil{"UmGigaDeZerosQueDizTerMilBytes",
                   [] {
                       // The declared size says 1000 bytes, but the cap is 8 << 20 = 8,388,608
                       // bytes and the error still fires. This shows the limit is counted on the
                       // bytes actually inflated, not on the declared size.
                       ZipBruto::Parte z = ZipBruto::zeros("lastrecipients.txt", 1024);
                       z.tamanho = 1000;
                       return trocando("lastrecipients.txt", z);
                   },
                   "passa de 8 MB", qint64(8) << 20},
        CasoHostil{"CrcErrado",
                   [] {
                       ZipBruto::Parte p = ZipBruto::arquivo("lastmsg.htm", "<p>oi</p>");
                       // Flipping the lowest CRC bit leaves the data valid, so only the checksum
                       // can catch the mismatch.
                       p.crc ^= 1;
                       return trocando("lastmsg.htm", p);
                   },
                   "CRC"},
        CasoHostil{"DadosCompactadosEstragados",
                   [] {
                       ZipBruto::Parte p =
                           ZipBruto::arquivo("lastconfigs.txt", QByteArray(5000, 'a') + "fim");
                       // Overwrites two compressed bytes with 0xff. The expected fragment is just
                       // the part name, because the error may come from inflating or from the CRC.
                       p.dados[p.dados.size() / 2] = char(0xff);
                       p.dados[1] = char(0xff);
                       return trocando("lastconfigs.txt", p);
                   },
                   "lastconfigs.txt"},
        CasoHostil{
            "NomeRepetido",
            [] { return com(cincoPartes(), {ZipBruto::arquivo("LASTMSG.HTM", "<p>outra</p>")}); },
            "duas partes"},
        CasoHostil{"IndiceCitaParteQueNaoExiste",
                   [] {
                       // The index names a part that the zip does not contain.
                       return com(cincoPartes(),
                                  {ZipBruto::arquivo("arquivos/indice.txt",
                                                     "arquivos/1/a.pdf\t/home/ana/a.pdf\r\n")});
                   },
                   "índice"}),
    [](const ::testing::TestParamInfo<CasoHostil>& i) { return std::string(i.param.nome); });

TEST_F(ArquivoProjetoTest, ArquivoCortadoNoMeioERecusado) {
    QString erro;
    const QString inteiro = caminho(QStringLiteral("inteiro.zip"));
    ASSERT_TRUE(gravarProjeto(inteiro, completo(), erro));
    const QByteArray bytes = ler(QStringLiteral("inteiro.zip"));
    // Cortado em vários pontos: no meio das partes e no meio do diretório do fim.
    for (const qsizetype corte : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 30}) {
        gravar(QStringLiteral("cortado.zip"), bytes.left(corte));
        EXPECT_FALSE(lerProjeto(caminho(QStringLiteral("cortado.zip")), erro)) << corte;
        EXPECT_TRUE(erro.contains(QStringLiteral("incompleto"))) << erro.toStdString();
    }
}

// A lista grande (vários blocos Deflate, alguns MB) por cada caminho da leitura: Deflate
// de uma vez, guardada sem compactar, e o que não confere com o diretório do zip.
struct CasoLista {
    const char* nome;
    std::function<void(ZipBruto::Parte&)> estragar; // sobre a parte da lista, Deflate
    quint16 metodo;
    const char* trechoErro; // nullptr: abre e devolve a lista inteira
};

class LeituraDaListaTest : public ArquivoProjetoTest,
                           public ::testing::WithParamInterface<CasoLista> {
protected:
    // quint32 arithmetic wraps modulo 2^32, so from seed 12345 the 60000 lines are the same on
    // every run. The varied numbers keep the data from compressing down to a trivial stream.
    static QByteArray listaGrande() {
        QByteArray s = "*;#email;#nome\r\n";
        quint32 x = 12345;
        for (int i = 0; i < 60000; ++i) {
            x = x * 1103515245u + 12345u;
            s += ";pessoa" + QByteArray::number(x % 1000003) + "@exemplo" +
                 QByteArray::number(x % 97) + ".com.br;Nome " + QByteArray::number(x >> 16) +
                 "\r\n";
        }
        return s;
    }
};

TEST_P(LeituraDaListaTest, SoAListaQueConfereAbre) {
    const QByteArray lista = listaGrande();
    // 2 << 20 = 2,097,152 bytes, so the list is larger than 2 MiB.
    ASSERT_GT(lista.size(), 2 << 20);
    ZipBruto::Parte parte = ZipBruto::arquivo("lastrecipients.txt", lista);
    // For storing, the raw bytes replace the deflated ones. The CRC built by ZipBruto::arquivo
    // stays correct because it covers the uncompressed content either way.
    if (GetParam().metodo == 0) {
        parte.dados = lista;
        parte.metodo = 0;
    }
    if (GetParam().estragar)
        GetParam().estragar(parte);
    const QString arquivo = caminho(QStringLiteral("lista.zip"));
    ASSERT_TRUE(ZipBruto::gravar(arquivo, trocando("lastrecipients.txt", parte)));
    QString erro;
    const auto lido = lerProjeto(arquivo, erro);
    if (!GetParam().trechoErro) {
        ASSERT_TRUE(lido) << erro.toStdString();
        // EXPECT_TRUE on == avoids gtest printing two multi-megabyte values when it fails.
        EXPECT_TRUE(lido->destinatarios == lista);
        EXPECT_EQ(lido->mensagemHtml, QByteArray("<p>oi</p>"));
        return;
    }
    EXPECT_FALSE(lido);
    // Every list failure must name the part in quotes, plus a case-specific fragment. "estragad"
    // matches both gendered forms of the word.
    EXPECT_TRUE(erro.contains(QStringLiteral("\"lastrecipients.txt\""))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QString::fromUtf8(GetParam().trechoErro))) << erro.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraDaListaTest,
    ::testing::Values(
        CasoLista{"Deflate", nullptr, 8, nullptr}, CasoLista{"Guardada", nullptr, 0, nullptr},
        CasoLista{"DeflateComCrcErrado", [](ZipBruto::Parte& p) { p.crc ^= 0x100; }, 8, "CRC"},
        CasoLista{"GuardadaComCrcErrado", [](ZipBruto::Parte& p) { p.crc ^= 0x100; }, 0, "CRC"},
        // Um byte trocado no meio: os dados saem diferentes (CRC) ou nem descompactam.
        CasoLista{"DeflateComUmByteTrocado",
                  [](ZipBruto::Parte& p) { p.dados[p.dados.size() / 2] ^= 0x20; }, 8, "estragad"},
        CasoLista{"DeflateQueDizTerMaisDoQueTem", [](ZipBruto::Parte& p) { p.tamanho += 1000; }, 8,
                  "estragad"},
        CasoLista{"DeflateQueDizTerMenosDoQueTem", [](ZipBruto::Parte& p) { p.tamanho -= 1000; }, 8,
                  "estragad"},
        CasoLista{"DeflateSemOFim", [](ZipBruto::Parte& p) { p.dados.chop(p.dados.size() / 3); }, 8,
                  "estragad"}),
    [](const ::testing::TestParamInfo<CasoLista>& i) { return std::string(i.param.nome); });

TEST_F(ArquivoProjetoTest, OTotalContaTodasAsPartesLidas) {
    // Cada parte cabe no limite por parte; juntas, não.
    ConteudoProjeto c = completo();
    // Each blob is 600 << 10 = 614,400 bytes, under the 1 MiB per-part cap. Together they are
    // 1,228,800 bytes, over a 1 MiB total, but under 2 MiB once the cap is raised.
    c.levados = {{QStringLiteral("/a/grande1.bin"), QByteArray(600 << 10, 'a')},
                 {QStringLiteral("/a/grande2.bin"), QByteArray(600 << 10, 'b')}};
    QString erro;
    const QString arquivo = caminho(QStringLiteral("p.zip"));
    ASSERT_TRUE(gravarProjeto(arquivo, c, erro));
    Limites limites;
    limites.porParte = 1 << 20;
    limites.total = 1 << 20;
    EXPECT_FALSE(lerProjeto(arquivo, erro, limites));
    EXPECT_TRUE(erro.contains(QStringLiteral("o projeto passa de 1 MB"))) << erro.toStdString();
    limites.total = 2 << 20;
    EXPECT_TRUE(lerProjeto(arquivo, erro, limites)) << erro.toStdString();
}

TEST_F(ArquivoProjetoTest, ZipComPartesDemaisERecusado) {
    QList<ZipBruto::Parte> partes = cincoPartes();
    // 5 + 30 = 35 entries against maxPartes 20. Empty entries are enough, so the count is checked
    // regardless of size.
    for (int i = 0; i < 30; ++i)
        partes << ZipBruto::arquivo("lixo/" + QByteArray::number(i), "");
    ASSERT_TRUE(ZipBruto::gravar(caminho(QStringLiteral("muitas.zip")), partes));
    Limites limites;
    limites.maxPartes = 20;
    QString erro;
    EXPECT_FALSE(lerProjeto(caminho(QStringLiteral("muitas.zip")), erro, limites));
    EXPECT_TRUE(erro.contains(QStringLiteral("partes demais"))) << erro.toStdString();
}

TEST_F(ArquivoProjetoTest, OQueNaoEZipDizPorQue) {
    gravar(QStringLiteral("texto.zip"), "isto não é um zip");
    QString erro;
    EXPECT_FALSE(lerProjeto(caminho(QStringLiteral("texto.zip")), erro));
    EXPECT_FALSE(erro.isEmpty());
    // A missing file gets its own message, distinct from the non-empty reason given for a file
    // that exists but is not a zip.
    EXPECT_FALSE(lerProjeto(caminho(QStringLiteral("sumiu.zip")), erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("não foi encontrado"))) << erro.toStdString();
}

TEST(NomeParteLevada, SoONomeDoArquivoSemPastasNemControles) {
    // Only the last path component is kept, whether the separator is a backslash or a slash. A
    // path with no usable name falls back to "arquivo", and tab and colon become underscores.
    EXPECT_EQ(nomeParteLevada(1, QStringLiteral("C:\\Users\\ana\\a.pdf")),
              QStringLiteral("arquivos/1/a.pdf"));
    EXPECT_EQ(nomeParteLevada(2, QStringLiteral("/home/ana/../..")),
              QStringLiteral("arquivos/2/arquivo"));
    EXPECT_EQ(nomeParteLevada(3, QStringLiteral("/x/a\tb:c")), QStringLiteral("arquivos/3/a_b_c"));
}

} // namespace
