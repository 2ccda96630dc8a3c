/*
 * Tests the text file functions: encoding detection on read, line splitting, writing in each
 * encoding with round trips, and that a failed write leaves files untouched.
 */
#include "core/ArquivoTexto.h"

#include "PastaTeste.h"

#include <QDir>
#include <QFile>

using namespace ArquivoTexto;

class ArquivoTextoTest : public PastaTeste {};

TEST_F(ArquivoTextoTest, detectaCodificacaoNaLeitura) {
    const QString esperado = QStringLiteral("Ação é já\nlinha 2");
    struct Caso {
        const char* nome;
        QByteArray bytes;
        Codificacao cod;
    } casos[] = {
        {"utf8", QByteArray("A\xC3\xA7\xC3\xA3o \xC3\xA9 j\xC3\xA1\nlinha 2"), Codificacao::Utf8},
        {"utf8bom",
         QByteArray("\xEF\xBB\xBF"
                    "A\xC3\xA7\xC3\xA3o \xC3\xA9 j\xC3\xA1\nlinha 2"),
         Codificacao::Utf8Bom},
        {"cp1252", QByteArray("A\xE7\xE3o \xE9 j\xE1\nlinha 2"), Codificacao::Windows1252},
        {"utf16le", codificar(esperado, Codificacao::Utf16LE), Codificacao::Utf16LE},
    };
    // Each case is written as raw bytes and read back; the text must match and the detected
    // encoding must be the one expected for those bytes.
    for (const auto& c : casos) {
        gravar(QString::fromLatin1(c.nome), c.bytes);
        const Conteudo r = ArquivoTexto::ler(caminho(QString::fromLatin1(c.nome)));
        EXPECT_TRUE(r.ok) << c.nome;
        EXPECT_EQ(r.texto, esperado) << c.nome;
        EXPECT_EQ(int(r.codificacao), int(c.cod)) << c.nome;
    }
    // aspas tipográficas e euro do Windows-1252 (faixa 0x80-0x9F)
    EXPECT_EQ(decodificar(QByteArray("\x93oi\x94 \x80")), QString::fromUtf8("“oi” €"));
    EXPECT_FALSE(ArquivoTexto::ler(caminho("falta.txt")).ok);
}

TEST_F(ArquivoTextoTest, gravaUtf8SemBomESubstituiInteiro) {
    ASSERT_TRUE(
        gravarTexto(caminho("x.txt"), QStringLiteral("olá\nmundo"), Codificacao::Utf8, true));
    // With the flag set, the newline is written as CR LF and no BOM precedes the bytes.
    EXPECT_EQ(ler("x.txt"), QByteArray("ol\xC3\xA1\r\nmundo"));
    ASSERT_TRUE(gravarLinhas(caminho("x.txt"), {QStringLiteral("a"), QStringLiteral("b")}));
    // gravarLinhas replaces the whole previous content and ends every line, the last included,
    // with a bare LF.
    EXPECT_EQ(ler("x.txt"), QByteArray("a\nb\n"));
    // nada de temporário esquecido ao lado
    EXPECT_EQ(QDir(caminho("")).entryList(QDir::Files), QStringList{QStringLiteral("x.txt")});
}

TEST_F(ArquivoTextoTest, lerLinhasAceitaQualquerFinal) {
    gravar("l.txt", "a\r\nb\nc\rd\r\n\r\ne");
    // CR LF, LF and a lone CR each end a line; two CR LF pairs in a row yield one empty line.
    EXPECT_EQ(lerLinhas(caminho("l.txt")), (QStringList{"a", "b", "c", "d", "", "e"}));
    gravar("v.txt", "");
    bool ok = false;
    // An empty file gives an empty list with ok still true.
    EXPECT_TRUE(lerLinhas(caminho("v.txt"), &ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST_F(ArquivoTextoTest, idaEVoltaEmCadaCodificacao) {
    const QString t = QStringLiteral("Não – “aspas” €");
    // Every encoding must be detected back from the bytes it wrote, including UTF-16 BE, which the
    // detection cases above don't cover.
    for (Codificacao c : {Codificacao::Utf8, Codificacao::Utf8Bom, Codificacao::Utf16LE,
                          Codificacao::Utf16BE, Codificacao::Windows1252}) {
        ASSERT_TRUE(gravarTexto(caminho("r.txt"), t, c));
        const Conteudo r = ArquivoTexto::ler(caminho("r.txt"));
        EXPECT_EQ(r.texto, t) << int(c);
        EXPECT_EQ(int(r.codificacao), int(c));
    }
}

TEST_F(ArquivoTextoTest, gravacaoFalhaSemApagarOAntigo) {
    gravar("bom.txt", "antigo");
    // destino numa pasta que não existe: falha e não mexe em nada
    EXPECT_FALSE(gravarTexto(caminho("nao/existe/x.txt"), QStringLiteral("novo")));
    EXPECT_EQ(ler("bom.txt"), QByteArray("antigo"));
}
