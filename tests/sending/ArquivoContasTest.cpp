/*
 * Tests for how ArquivoContas reads and writes contas.txt. The file may be plain or interleaved,
 * in UTF-8 or Windows-1252, with CR LF or LF line ends, and lerLinhas must return the same lines
 * for every one of these forms. gravarLinhas always writes the "encoded;" header and pairs each
 * content byte with a random filler character; entrelacar and desentrelacar leave input that is
 * already in their target form unchanged. removerConta matches only the exact address, and
 * removerLinhasSemConta drops lines with no account without rewriting a file that needs no change.
 */
#include "ContasTeste.h"

#include <QSet>

namespace {

// Embaralha como a versão Windows gravava, com outro conjunto de enchimento: o leitor
// não pode depender dos caracteres de enchimento deste programa.
QByteArray embaralharAMao(const QByteArray& puro, char enchimento = 'Z') {
    // Header first, then each byte followed by the filler, except CR and LF, which stay bare; for
    // example "ab\r\n" with 'Z' becomes "encoded;\r\naZbZ\r\n".
    QByteArray r = "encoded;\r\n";
    for (char c : puro) {
        r += c;
        if (c != '\r' && c != '\n')
            r += enchimento;
    }
    return r;
}

} // namespace

class ArquivoContasTeste : public ContasTeste {};

// Qualquer forma em que o arquivo possa estar é lida, e depois de regravada está
// embaralhada, e a leitura das duas formas dá as mesmas linhas.
TEST_F(ArquivoContasTeste, LeQualquerFormaEGravaEmbaralhado) {
    const QString a = QStringLiteral("ana@x.com;smtp.x.com;587;ana;s;;;;;;;10;240;0;0;Disponível;"
                                     "30/12/1899;-1;");
    const QString b = QStringLiteral("bia@y.com.br;mail.y.com.br;465;bia@y.com.br;t;;;;;;;5;50;1;2;"
                                     "Inativa;05/03/2024 14:07:09;0;");
    const QByteArray a8 = a.toUtf8(), b8 = b.toUtf8();
    QByteArray aCp1252 = a8;
    // The Windows-1252 case keeps the same text in a single-byte encoding, so the reader must
    // choose the decoding by looking at the bytes.
    aCp1252.replace("\xC3\xAD", "\xED"); // "í" da versão Windows

    struct Caso {
        const char* nome;
        QByteArray bytes;
    };
    // Each byte form must read back as exactly the two QStrings a and b; the cases cover line-end
    // style, a missing final break, legacy encoding, a foreign filler and a padded header.
    const Caso casos[] = {
        {"puro com CR LF", a8 + "\r\n" + b8 + "\r\n"},
        {"puro com LF e sem quebra no fim", a8 + "\n" + b8},
        {"puro em Windows-1252", aCp1252 + "\r\n" + b8 + "\r\n"},
        {"embaralhado pela versão Windows", embaralharAMao(aCp1252 + "\r\n" + b8 + "\r\n")},
        {"embaralhado em UTF-8, outro enchimento", embaralharAMao(a8 + "\r\n" + b8 + "\r\n", '~')},
        {"embaralhado com LF puro", embaralharAMao(a8 + "\n" + b8 + "\n")},
        {"marca com espaços", "  encoded;  " + embaralharAMao(a8 + "\r\n" + b8).mid(8)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gravar(QStringLiteral("contas.txt"), c.bytes);
        bool existe = false;
        // lerLinhas sets existe through the pointer; the test expects true whenever contas.txt is
        // present.
        EXPECT_EQ(ArquivoContas::lerLinhas(&existe), QStringList({a, b}));
        EXPECT_TRUE(existe);

        // Whatever form was read, rewriting must produce the scrambled form, so the plain address
        // may not appear anywhere in the raw bytes.
        ASSERT_TRUE(ArquivoContas::gravarLinhas({a, b}));
        const QByteArray bruto = ler(QStringLiteral("contas.txt"));
        EXPECT_TRUE(bruto.startsWith("encoded;\r\n"));
        EXPECT_FALSE(bruto.contains("ana@x.com"));
        // The helper's odd-position view of the written bytes gives the text with one CR per line,
        // which places the content at fixed alternating positions.
        EXPECT_EQ(posicoesImpares(bruto), a + QStringLiteral("\r") + b + QStringLiteral("\r"));
        EXPECT_EQ(ArquivoContas::lerLinhas(), QStringList({a, b}));
    }
}

TEST_F(ArquivoContasTeste, EnchimentoTem17CaracteresImprimiveisESorteiaACadaGravacao) {
    const QString longa(3000, QLatin1Char('a'));
    ASSERT_TRUE(ArquivoContas::gravarLinhas({longa}));
    const QByteArray primeiro = ler(QStringLiteral("contas.txt"));
    // Skips the 10-byte header so pairs start at the first content byte.
    const QByteArray corpo = primeiro.mid(int(qstrlen("encoded;\r\n")));
    QSet<char> vistos;
    // Walks content/filler pairs in the first line only; it stops at the CR because line ends
    // carry no filler.
    for (qsizetype i = 1; i < corpo.size(); i += 2) {
        if (corpo.at(i - 1) == '\r')
            break;
        vistos.insert(corpo.at(i));
    }
    // Em 3000 sorteios, a chance de um dos 17 não aparecer é desprezível.
    EXPECT_EQ(vistos.size(), 17);
    for (char c : vistos) {
        // Fillers must be printable ASCII, strictly between space and DEL (33 to 126).
        EXPECT_GT(c, ' ');
        EXPECT_LT(c, 127);
        EXPECT_TRUE(ArquivoContas::caracteresEnchimento().contains(c));
    }

    ASSERT_TRUE(ArquivoContas::gravarLinhas({longa}));
    // The second write of the same text must differ because the fillers are drawn again, yet it
    // still reads back unchanged.
    EXPECT_NE(ler(QStringLiteral("contas.txt")), primeiro);
    EXPECT_EQ(ArquivoContas::lerLinhas(), QStringList{longa});
}

TEST_F(ArquivoContasTeste, TextoJaEmbaralhadoNaoEEmbaralhadoDeNovo) {
    const QByteArray puro = QStringLiteral("x@y.com;Disponível\r\nz@w.com;\U0001F642\r\n").toUtf8();
    const QByteArray uma = ArquivoContas::entrelacar(puro);
    // 10 header bytes, every non-line-break byte doubled, plus the 4 bytes of the two CR LF pairs;
    // the emoji's 4 UTF-8 bytes are doubled like any other byte.
    EXPECT_EQ(uma.size(), 10 + 2 * (puro.size() - 4) + 4);
    EXPECT_EQ(ArquivoContas::entrelacar(uma), uma);
    EXPECT_EQ(ArquivoContas::desentrelacar(uma), puro);
    EXPECT_EQ(ArquivoContas::desentrelacar(puro), puro);
}

TEST_F(ArquivoContasTeste, RemoverContaTiraSoALinhaExataEAUltimaDeixaOArquivoVazio) {
    gravarPuro({linhaPura(QStringLiteral("joana@x.com")), linhaPura(QStringLiteral("ana@x.com")),
                linhaPura(QStringLiteral("bia@x.com"))});

    EXPECT_FALSE(ArquivoContas::removerConta(QStringLiteral("na@x.com")));
    EXPECT_FALSE(ArquivoContas::removerConta(QStringLiteral("ANA@x.com")));
    EXPECT_EQ(ArquivoContas::lerLinhas().size(), 3);

    ASSERT_TRUE(ArquivoContas::removerConta(QStringLiteral("ana@x.com")));
    EXPECT_EQ(ArquivoContas::lerLinhas(), QStringList({linhaPura(QStringLiteral("joana@x.com")),
                                                       linhaPura(QStringLiteral("bia@x.com"))}));

    ASSERT_TRUE(ArquivoContas::removerConta(QStringLiteral("joana@x.com")));
    ASSERT_TRUE(ArquivoContas::removerConta(QStringLiteral("bia@x.com")));
    // Removing the last account leaves contas.txt in place with zero bytes, not even the header.
    EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
    EXPECT_EQ(ler(QStringLiteral("contas.txt")), QByteArray());
    EXPECT_TRUE(ArquivoContas::lerLinhas().isEmpty());
}

TEST_F(ArquivoContasTeste, LinhasSemContaSaemEAsOutrasFicamComoEstavam) {
    const QString a = linhaPura(QStringLiteral("a@x.com"));
    const QString b =
        linhaPura(QStringLiteral("b@x.com"), QStringLiteral("Inativa"), QStringLiteral("0"));
    gravarPuro({a, QString(), QStringLiteral("  ;lixo;587"), b, QStringLiteral("   ")});

    // The empty line, the line whose first field is only spaces, and the whitespace-only line
    // count as lines without an account: 3 removed.
    EXPECT_EQ(ArquivoContas::removerLinhasSemConta(), 3);
    EXPECT_EQ(ArquivoContas::lerLinhas(), QStringList({a, b}));

    // Sem nada a tirar, o arquivo nem é regravado (o enchimento sairia outro).
    const QByteArray antes = ler(QStringLiteral("contas.txt"));
    EXPECT_EQ(ArquivoContas::removerLinhasSemConta(), 0);
    EXPECT_EQ(ler(QStringLiteral("contas.txt")), antes);
}
