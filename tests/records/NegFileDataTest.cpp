/*
 * Table-driven tests of NegFileData, which stores lines made of [field]value; pairs. Each case
 * writes bytes to r.txt in the test folder, opens the file, runs one operation and saves. It then
 * compares the operation's text result and the exact bytes left on disk. The cases fix the rules
 * for field-name case, = stored as ], removal on an empty value, appending of new fields, exact
 * versus substring search, line-ending normalisation to CR LF, and how each encoding is written
 * back. Separate tests cover saving without a path, failed writes, and the QStringList form of a
 * line.
 */
#include "records/NegFileData.h"

#include "PastaTeste.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

// Turns a bool into the text true or false, so boolean results can be joined with string results
// into one comparable string per case.
QString texto(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Um caso: o arquivo como está no disco, o que se faz com ele, o que a operação
// devolve (em texto) e os bytes do arquivo depois de saveFileData.
struct Caso {
    const char* nome;
    QByteArray antes;
    // Receives the opened file and returns its observations, joined with | when there are several,
    // so one string comparison checks several calls.
    std::function<QString(NegFileData&)> operacao;
    QString resultado;
    // Expected bytes on disk after saveFileData, including line endings and any byte-order mark.
    QByteArray depois;
};

} // namespace

class NegFileDataTest : public PastaTeste {};

TEST_F(NegFileDataTest, casosDoFormato) {
    // One line with two fields, used as both input and expected output by the cases that must
    // leave the file unchanged.
    const QByteArray ab = "[a]1;[b]2;\r\n";
    // Three lines whose values are chosen so that one value is a substring of another, which
    // separates exact search from content search.
    const QByteArray emails = "[email]maria;\r\n[email]joana;\r\n[email]ana;\r\n";
    // título em UTF-8, com acentos
    const QByteArray titulo = "#CONFIGURA\xC3\x87\xC3\x95"
                              "ES DA CAIXA DE SA\xC3\x8D"
                              "DA:\r\n"
                              "- - -\r\n"
                              "[id]1;[config]x;[value]2;\r\n";

    const Caso casos[] = {
        {"nome do campo sem diferença de maiúsculas", ab,
         [](NegFileData& f) { return f.getLineValue(0, "B"); }, "2", ab},
        {"igual no valor vai como ] e volta como =", ab,
         [](NegFileData& f) {
             // getLineValue reads back x=y while the saved file holds x]y, so = is escaped to ] on
             // write and restored on read.
             const QString r = texto(f.editLine(0, "b", "x=y"));
             return r + "|" + f.getLineValue(0, "b");
         },
         "true|x=y", "[a]1;[b]x]y;\r\n"},
        {"valor vazio tira o campo", ab,
         [](NegFileData& f) {
             // Clearing one field still returns true because another field remains, and reading
             // the cleared field then gives an empty string.
             const QString r = texto(f.editLine(0, "a", ""));
             return r + "|" + f.getLineValue(0, "a");
         },
         "true|", "[b]2;\r\n"},
        {"tirar o único campo deixa a linha vazia e dá false", "[a]1;\r\n",
         [](NegFileData& f) { return texto(f.editLine(0, "A", "")); }, "false", "\r\n"},
        {"campo novo vai para o fim", ab,
         [](NegFileData& f) { return texto(f.editLine(0, "c", "3")); }, "true",
         "[a]1;[b]2;[c]3;\r\n"},
        {"campo existente muda no lugar e mantém a grafia do arquivo", "[diaAtual]1;[b]2;\r\n",
         [](NegFileData& f) { return texto(f.editLine(0, "DIAATUAL", "9")); }, "true",
         "[diaAtual]9;[b]2;\r\n"},
        {"editar linha inexistente", ab,
         [](NegFileData& f) {
             // Index 1 is past the only line and -1 is negative; both return false and the saved
             // file is unchanged.
             return texto(f.editLine(1, "a", "x")) + texto(f.editLine(-1, "a", "x"));
         },
         "falsefalse", ab},
        {"procura exata não acha ana em joana, por conteúdo acha", emails,
         [](NegFileData& f) {
             // The exact search with different case finds index 2, so exact matching ignores case
             // but not substrings. The content search for the same text stops at index 1 because
             // that line contains it first. An absent value gives -1.
             return QString::number(f.findLine("email", "ANA", true)) + "|" +
                    QString::number(f.findLine("email", "ana", false)) + "|" +
                    QString::number(f.findLine("email", "xyz", false));
         },
         "2|1|-1", emails},
        {"procura com texto vazio só acha campo vazio ou ausente", "[email]a;\r\n[nome]b;\r\n",
         [](NegFileData& f) {
             return QString::number(f.findLine("email", "", false)) + "|" +
                    QString::number(f.findLine("nome", "", true));
         },
         "1|0", "[email]a;\r\n[nome]b;\r\n"},
        {"addLine recusa ANA quando já existe ana", "[email]ana;\r\n",
         [](NegFileData& f) { return texto(f.addLine("email", "ANA")); }, "false",
         "[email]ana;\r\n"},
        {"addLine acrescenta o que não existe, com = guardado como ]", "[email]ana;\r\n",
         [](NegFileData& f) { return texto(f.addLine("email", "joana=1")); }, "true",
         "[email]ana;\r\n[email]joana]1;\r\n"},
        {"linha -1 e linha além do fim leem vazio", ab,
         [](NegFileData& f) { return f.getLineValue(-1, "a") + f.getLineValue(1, "a"); }, "", ab},
        {"título e separador ficam byte a byte e leem vazio", titulo,
         [](NegFileData& f) {
             const QString lido =
                 f.getLineValue(0, "config") + f.getLineValue(0, "") + f.getLineValue(1, "");
             // findLine passes over the two lines without fields and finds the data line at index
             // 2.
             const int achada = f.findLine("config", "x", true);
             return lido + "|" + QString::number(achada) + "|" + texto(f.editLine(2, "value", "5"));
         },
         "|2|true",
         "#CONFIGURA\xC3\x87\xC3\x95"
         "ES DA CAIXA DE SA\xC3\x8D"
         "DA:\r\n"
         "- - -\r\n"
         "[id]1;[config]x;[value]5;\r\n"},
        {"editValue acha por conteúdo (joana antes de ana)", emails,
         [](NegFileData& f) {
             return texto(f.editValue("email", "ana", "qtd", "7")) +
                    texto(f.editValue("email", "zé", "qtd", "7"));
         },
         "truefalse", "[email]maria;\r\n[email]joana;[qtd]7;\r\n[email]ana;\r\n"},
        {"getFieldValue acha só pelo valor exato", "[email]joana;[qtd]1;\r\n[email]ana;[qtd]2;\r\n",
         [](NegFileData& f) {
             // Both the field name and the value match regardless of case, but a partial value
             // returns an empty string.
             return f.getFieldValue("EMAIL", "Ana", "QTD") + "|" +
                    f.getFieldValue("email", "an", "qtd");
         },
         "2|", "[email]joana;[qtd]1;\r\n[email]ana;[qtd]2;\r\n"},
        {"deleteLine tira a linha, e recusa linha inexistente", emails,
         [](NegFileData& f) { return texto(f.deleteLine(1)) + texto(f.deleteLine(5)); },
         "truefalse", "[email]maria;\r\n[email]ana;\r\n"},
        {"CR, LF e CR LF na leitura; CR LF em toda linha na gravação",
         "[a]1;\n[b]2;\r[c]3;\r\n\r\n[d]4;",
         [](NegFileData& f) {
             // The input has CR, LF and CR LF endings plus an empty line, which gives five lines.
             // The last line has no terminator; it is index 4 and gains CR LF on save.
             return QString::number(f.gFileData.size()) + f.getLineValue(4, "d");
         },
         "54", "[a]1;\r\n[b]2;\r\n[c]3;\r\n\r\n[d]4;\r\n"},
        {"arquivo com BOM UTF-8 volta com BOM", "\xEF\xBB\xBF[nome]Jo\xC3\xA3o;\n",
         [](NegFileData& f) { return f.getLineValue(0, "nome"); }, "João",
         "\xEF\xBB\xBF[nome]Jo\xC3\xA3o;\r\n"},
        {"arquivo UTF-16 com BOM volta em UTF-16", QByteArray("\xFF\xFE[\0a\0]\0\xE9\0;\0", 12),
         [](NegFileData& f) { return texto(f.editLine(0, "b", "2")) + f.getLineValue(0, "a"); },
         "trueé",
         QByteArray("\xFF\xFE[\0a\0]\0\xE9\0;\0[\0b\0]\0"
                    "2\0;\0\r\0\n\0",
                    26)},
        {"arquivo Windows-1252 passa a UTF-8 sem BOM", "[nome]Jo\xE3o;\r\n",
         [](NegFileData& f) { return f.getLineValue(0, "nome"); }, "João",
         "[nome]Jo\xC3\xA3o;\r\n"},
    };

    // Every case rewrites r.txt and uses a new NegFileData, so no state carries over between
    // cases.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gravar("r.txt", c.antes);
        NegFileData f;
        ASSERT_TRUE(f.openFile(caminho("r.txt")));
        // A successful openFile records the path that saveFileData later writes to.
        EXPECT_EQ(f.gFileDatapath, caminho("r.txt"));
        EXPECT_EQ(c.operacao(f), c.resultado);
        ASSERT_TRUE(f.saveFileData());
        EXPECT_EQ(ler("r.txt"), c.depois);
    }
}

TEST_F(NegFileDataTest, semCaminhoNaoGravaNemCriaNada) {
    NegFileData f;
    // Opening a missing file fails and leaves the path empty, yet addLine still succeeds on the
    // data held in memory.
    EXPECT_FALSE(f.openFile(caminho("falta.txt")));
    EXPECT_TRUE(f.gFileDatapath.isEmpty());
    EXPECT_TRUE(f.addLine("email", "ana"));
    // With no path the save fails, and the entryList check confirms that nothing was created in
    // the test folder.
    EXPECT_FALSE(f.saveFileData());
    EXPECT_TRUE(QDir(caminho("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Com o caminho posto pelo dono antes, o arquivo que faltava nasce na gravação.
    f.gFileDatapath = caminho("contas-status.txt");
    // openFile fails on the missing file but keeps the path set beforehand, so the save creates
    // the file with the line added earlier.
    EXPECT_FALSE(f.openFile(f.gFileDatapath));
    EXPECT_EQ(f.gFileDatapath, caminho("contas-status.txt"));
    ASSERT_TRUE(f.saveFileData());
    EXPECT_EQ(ler("contas-status.txt"), QByteArray("[email]ana;\r\n"));
}

TEST_F(NegFileDataTest, falhaDeGravacaoDaFalseEMantemOArquivo) {
    gravar("r.txt", "[a]1;\r\n");
    NegFileData f;
    ASSERT_TRUE(f.openFile(caminho("r.txt")));
    f.editLine(0, "a", "2");
    // A path inside folders that do not exist makes the save fail, and the original file keeps its
    // old content.
    f.gFileDatapath = caminho("nao/existe/r.txt");
    EXPECT_FALSE(f.saveFileData());
    EXPECT_EQ(ler("r.txt"), QByteArray("[a]1;\r\n"));
    // Uma pasta no lugar do arquivo também não abre para leitura.
    QDir().mkpath(caminho("pasta.txt"));
    EXPECT_FALSE(f.openFile(caminho("pasta.txt")));
    // Neither failed openFile nor failed save changes gFileDatapath.
    EXPECT_EQ(f.gFileDatapath, caminho("nao/existe/r.txt"));
}

TEST_F(NegFileDataTest, listaDeCamposEConversao) {
    gravar("r.txt", "[cor]azul;[qtddia]3;\r\n");
    NegFileData f;
    ASSERT_TRUE(f.openFile(caminho("r.txt")));
    QStringList valores;
    // getLine splits a line into name=value strings in file order.
    ASSERT_TRUE(f.getLine(0, valores));
    EXPECT_EQ(valores, (QStringList{"cor=azul", "qtddia=3"}));
    // convertValuesToLine rebuilds the [name]value; form from that list.
    EXPECT_EQ(NegFileData::convertValuesToLine(valores), QStringLiteral("[cor]azul;[qtddia]3;"));
    // getValue trims surrounding spaces and matches names regardless of case.
    EXPECT_EQ(NegFileData::getValue({"  cor=azul", "Qtddia=3 "}, "QTDDIA"), QStringLiteral("3"));
    // Only the first = separates name from value, so a later = stays in the value.
    EXPECT_EQ(NegFileData::getValue({"cor=a=b"}, "cor"), QStringLiteral("a=b"));
    // On a missing line, getLine returns false and empties the output list.
    EXPECT_FALSE(f.getLine(3, valores));
    EXPECT_TRUE(valores.isEmpty());
    // The static data folder is expected to be the dados/ subfolder of the test folder.
    EXPECT_EQ(NegFileData::getFilePath(), caminho("dados/"));
}
