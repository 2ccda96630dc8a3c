/*
 * Checks the spreadsheet import path. Real .xlsx, .ods and .xls samples must reach the working
 * list with the expected headers, cells and warnings. Damaged, hostile or oversized archives must
 * fail with exactly one error message and leave the list that was already loaded as it was.
 * Hostile archives are built at run time with libzip through montarZip, from the minimal workbook,
 * relationship and sheet parts defined below. Some cases go through gImportacao on the list.
 * Others call CLNegOffice directly with tightened LimitesPlanilha, so the byte and cell limits are
 * reached with small inputs.
 */
#include "ArquivosTeste.h"
#include "lists/CLNegOffice.h"
#include "lists/GradeTexto.h"

#include <QFile>
#include <zip.h>

namespace {

// Builds the path of a checked-in sample under the test-sources directory fixed at compile time;
// nome is read as UTF-8.
QString fixture(const char* nome) {
    return QStringLiteral(VEXILO_FONTES_TESTE_PADRAO "/fixtures/planilhas/") +
           QString::fromUtf8(nome);
}

// Um zip feito na hora com as partes dadas (nome, conteúdo).
bool montarZip(const QString& caminho, const QList<std::pair<QString, QByteArray>>& partes) {
    // erro is filled by libzip, but only the null return of zip_open is used to detect failure.
    int erro = 0;
    // ZIP_TRUNCATE empties any archive already at caminho, so reruns never keep parts from an
    // earlier run.
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z)
        return false;
    // o zip lê os bytes só quando fecha: as partes vivem até lá
    for (const auto& [nome, conteudo] : partes) {
        // The last argument 0 tells libzip not to free the buffer, so each conteudo must stay
        // alive until zip_close; partes is held by reference for the whole function for that
        // reason.
        zip_source_t* s =
            zip_source_buffer(z, conteudo.constData(), zip_uint64_t(conteudo.size()), 0);
        // ZIP_FL_OVERWRITE lets a later part with the same name replace an earlier one instead of
        // failing. On failure zip_discard drops the archive so no half-written file is left.
        if (!s || zip_file_add(z, nome.toUtf8().constData(), s, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // zip_close is where the file is actually written, so only a 0 here means the archive exists.
    return zip_close(z) == 0;
}

// Minimal workbook with one sheet "A" whose relationship rId1, resolved by kRelacoes, points at
// worksheets/sheet1.xml. The hand-built .xlsx archives that have a sheet reuse both.
const QByteArray kPasta = R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const QByteArray kRelacoes = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)";

// Wraps row XML in a worksheet/sheetData envelope. antes goes between the XML declaration and the
// root element, which is where a DOCTYPE can be injected.
QByteArray planilhaXlsx(const QByteArray& linhas, const QByteArray& antes = {}) {
    return R"(<?xml version="1.0"?>)" + antes +
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           linhas + "</sheetData></worksheet>";
}

// Wraps table rows in the content.xml envelope of an .ods with a single table "A".
QByteArray conteudoOds(const QByteArray& linhas) {
    return R"(<?xml version="1.0"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">
<office:body><office:spreadsheet><table:table table:name="A">)" +
           linhas + "</table:table></office:spreadsheet></office:body></office:document-content>";
}

} // namespace

class PlanilhaTeste : public ArquivosTeste {
protected:
    // Turns each grid row into one string of its cells from ListaTrabalho::colBase onward, joined
    // with '|', so whole rows can be compared at once.
    QStringList linhasGrade(const GradeTexto& g) const {
        QStringList r;
        for (int l = 0; l < g.linhas(); ++l) {
            QStringList c;
            for (int i = ListaTrabalho::colBase; i < g.colunas(); ++i)
                c << g.celula(l, i);
            r << c.join('|');
        }
        return r;
    }
};

// As planilhas feitas por programas de verdade (Excel pelo openpyxl e pelo xlsxwriter,
// LibreOffice e Excel 97 pelo Gnumeric): textos compartilhados e dentro das células,
// datas, telefones sem ",0", células vazias no meio, duas planilhas, linha vazia no meio.
TEST_F(PlanilhaTeste, planilhasDeVerdade) {
    const QString semAviso;
    // Exact warning texts. parou reports that sheet row 5 has an empty column A and that one data
    // row after it was dropped.
    const QString duasPlanilhas = "Verificamos que o arquivo tem mais de uma planilha. Apenas a "
                                  "primeira planilha será importada";
    const QString parou = "A leitura parou na linha 5 da planilha, que está com a coluna A vazia; "
                          "1 linha com dados depois dela não foi importada.";
    struct Caso {
        const char* arquivo;
        // o .ods guarda o número e o texto mostrado no idioma de quem salvou: vale o
        // número; o .xls (FreeXL) não diz o formato: o CPF perde o zero da frente
        QString valor, cpf, valor3;
        QStringList avisos;
    } casos[] = {
        {"contatos.xlsx", "1.234,50", "01234567890", "3,00", {duasPlanilhas, parou}},
        {"contatos-inline.xlsx", "1.234,50", "01234567890", "3,00", {}},
        {"contatos.ods", "1234,5", "01234567890", "3", {duasPlanilhas, parou}},
        {"contatos.xls", "1234,5", "1234567890", "3", {duasPlanilhas, parou}},
    };
    for (const Caso& c : casos) {
        // Each case starts from a one-row list tied to antiga.txt, so the checks below can see
        // that a successful import replaces the rows and unties the list from that file.
        carregar({{"0", "", "antiga@x"}});
        gLista->gLastFile = gLista->gArquivo = caminho("antiga.txt");
        gNotif.mensagens.clear();
        EXPECT_TRUE(gImportacao->openExcelToGrid(fixture(c.arquivo))) << c.arquivo;
        // The first two headers come before the sheet's own columns, which follow in sheet order.
        EXPECT_EQ(cabecalhos(), (QStringList{"", "*", "email", "nome", "nascimento", "telefone",
                                             "valor", "cpf", "cidade"}))
            << c.arquivo;
        // Bia's row keeps empty name and birth-date cells in place, so an empty cell in the middle
        // does not shift the later columns.
        EXPECT_EQ(dados(), (QStringList{"|ana@exemplo.com.br|Ana|15/03/1990|11987654321|" +
                                            c.valor + "|" + c.cpf + "|São Paulo",
                                        "|bia@exemplo.com.br|||21912345678|0,25||Rio de Janeiro",
                                        "|caio@exemplo.com.br|Caio|01/12/2001||" + c.valor3 +
                                            "|98765432100|"}))
            << c.arquivo;
        // Message texts are gathered in order so the whole list of warnings is compared, not just
        // the last one.
        QStringList avisos;
        for (const auto& m : gNotif.mensagens)
            avisos << m.texto;
        EXPECT_EQ(avisos, c.avisos) << c.arquivo;
        // After an import, both file paths are cleared and gEditou is set.
        EXPECT_TRUE(gLista->gArquivo.isEmpty()) << c.arquivo;
        EXPECT_TRUE(gLista->gLastFile.isEmpty()) << c.arquivo;
        EXPECT_TRUE(gLista->gEditou) << c.arquivo;
    }
}

// Planilhas estragadas ou feitas de má-fé: uma mensagem, e a lista carregada fica.
TEST_F(PlanilhaTeste, planilhaRuimNaoLevaALista) {
    QFile inteira(fixture("contatos.xlsx"));
    ASSERT_TRUE(inteira.open(QIODevice::ReadOnly));
    // cortada.xlsx keeps only the first half of the real sample's bytes, so the zip's central
    // directory, which sits at the end of the archive, is gone.
    gravar("cortada.xlsx", inteira.readAll().left(int(inteira.size() / 2)));
    // The DOCTYPE declares nested entities: lol3 expands to 3 × 4 × 4 = 48 copies of "lol". The
    // reader must refuse the entities with a message containing "entidade".
    ASSERT_TRUE(montarZip(
        caminho("bomba-entidades.xlsx"),
        {{"xl/workbook.xml", kPasta},
         {"xl/_rels/workbook.xml.rels", kRelacoes},
         {"xl/worksheets/sheet1.xml",
          planilhaXlsx(
              R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&lol3;</t></is></c></row>)",
              R"(<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol1 "&lol;&lol;&lol;&lol;"><!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;"><!ENTITY lol3 "&lol2;&lol2;&lol2;">]>)")}}));
    // Same shape, but the entity is an external SYSTEM reference to a local file. It must be
    // refused the same way instead of having its contents land in a cell.
    ASSERT_TRUE(montarZip(
        caminho("externa.xlsx"),
        {{"xl/workbook.xml", kPasta},
         {"xl/_rels/workbook.xml.rels", kRelacoes},
         {"xl/worksheets/sheet1.xml",
          planilhaXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row>)",
                       R"(<!DOCTYPE w [<!ENTITY x SYSTEM "file:///etc/passwd">]>)")}}));
    // A valid zip that has none of the spreadsheet parts.
    ASSERT_TRUE(montarZip(caminho("zip-qualquer.xlsx"), {{"leia-me.txt", "oi"}}));
    // Plain semicolon-separated text with an .xlsx name. The message is expected to send the user
    // to the text/CSV importer.
    gravar("texto.xlsx", "email;nome\r\na@x;Ana\r\n");
    struct Caso {
        const char* arquivo;
        const char* trecho;
    } casos[] = {
        {"cortada.xlsx", "incompleto ou estragado"},
        {"bomba-entidades.xlsx", "entidade"},
        {"externa.xlsx", "entidade"},
        {"zip-qualquer.xlsx", "não uma planilha"},
        {"texto.xlsx", "Abrir arquivo texto ou CSV"},
    };
    for (const Caso& c : casos) {
        // The list is reloaded before each attempt. Every failure must leave exactly this one row
        // and show exactly one error-type message.
        carregar({{"0", "3", "antiga@x", "Antiga"}});
        gNotif.mensagens.clear();
        EXPECT_FALSE(gImportacao->openExcelToGrid(caminho(c.arquivo))) << c.arquivo;
        ASSERT_EQ(gNotif.mensagens.size(), 1) << c.arquivo;
        EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoErro)) << c.arquivo;
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QString::fromUtf8(c.trecho)))
            << c.arquivo << " " << gNotif.ultimaMensagem().toStdString();
        EXPECT_EQ(dados(), (QStringList{"3|antiga@x|Antiga"})) << c.arquivo;
    }
    // protegida por senha (o invólucro cifrado do Office)
    EXPECT_FALSE(gImportacao->openExcelToGrid(fixture("protegida.xlsx")));
    // Only the message text is checked for the encrypted sample.
    EXPECT_TRUE(gNotif.ultimaMensagem().contains("protegido por senha"));
}

// Bomba de compactação: a parte descompactada passa do limite e a leitura para ali.
TEST_F(PlanilhaTeste, bombaDeCompactacaoParaNoLimite) {
    QByteArray linhas;
    // 3 << 20 is 3 MiB. Rows are appended until the sheet XML reaches that size, each with a
    // distinct address a<r>@x.com in column A.
    for (int r = 1; linhas.size() < (3 << 20); ++r)
        linhas += QStringLiteral(
                      R"(<row r="%1"><c r="A%1" t="inlineStr"><is><t>a%1@x.com</t></is></c></row>)")
                      .arg(r)
                      .toUtf8();
    ASSERT_TRUE(
        montarZip(caminho("grande.xlsx"), {{"xl/workbook.xml", kPasta},
                                           {"xl/_rels/workbook.xml.rels", kRelacoes},
                                           {"xl/worksheets/sheet1.xml", planilhaXlsx(linhas)}}));
    LimitesPlanilha limites;
    // A 1 MiB limit is below the 3 MiB sheet part, so reading must stop with an error that names
    // the limit in MB.
    limites.maxBytesXml = 1 << 20;
    CLNegOffice office(limites);
    GradeTexto g;
    QString erro;
    EXPECT_FALSE(office.openExcelToGrid(caminho("grande.xlsx"), g, erro));
    EXPECT_TRUE(erro.contains("passam de 1 MB")) << erro.toStdString();
    // com o limite normal, lê tudo
    CLNegOffice normal;
    EXPECT_TRUE(normal.openExcelToGrid(caminho("grande.xlsx"), g, erro)) << erro.toStdString();
    // Each row takes roughly 70 to 85 bytes, so 3 MiB holds well over 30000 of them. Grid row 0,
    // column 2 holds the first sheet row's column A.
    EXPECT_GT(g.linhas(), 30000);
    EXPECT_EQ(g.celula(0, 2), "a1@x.com");
    EXPECT_EQ(g.celula(1, 2), "a2@x.com");
}

// .ods com colunas e linhas repetidas aos milhões: nada de milhões de células na
// memória; o que passa do limite de células é contado e avisado.
TEST_F(PlanilhaTeste, odsComRepeticoesEnormes) {
    // p and f open and close one cell with a text paragraph.
    const QByteArray p = "<table:table-cell><text:p>";
    const QByteArray f = "</text:p></table:table-cell>";
    // First row: email, nome, 16,000,000 empty repeated cells, then "longe". The second row, with
    // a@x and Ana followed by 1,000,000,000 empty cells, is repeated 1,000,000,000 times. The
    // sheet ends with 1,048,000 rows of 16384 empty cells.
    const QByteArray conteudo = conteudoOds(
        "<table:table-row>" + p + "email" + f + p + "nome" + f +
        R"(<table:table-cell table:number-columns-repeated="16000000"/>)" + p + "longe" + f +
        "</table:table-row>"
        R"(<table:table-row table:number-rows-repeated="1000000000">)" +
        p + "a@x" + f + p + "Ana" + f +
        R"(<table:table-cell table:number-columns-repeated="1000000000"/>)"
        "</table:table-row>"
        R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)");
    // The archive has only content.xml.
    ASSERT_TRUE(montarZip(caminho("repetida.ods"), {{"content.xml", conteudo}}));
    LimitesPlanilha limites;
    // With two real data columns, a 2000-cell limit leaves 2000 / 2 = 1000 data rows.
    limites.maxCelulas = 2000;
    CLNegOffice office(limites);
    GradeTexto g;
    QString erro;
    ASSERT_TRUE(office.openExcelToGrid(caminho("repetida.ods"), g, erro)) << erro.toStdString();
    // Two leading grid columns plus email and nome. The repeated empty cells and the far "longe"
    // are not kept.
    EXPECT_EQ(g.colunas(), 2 + 2);
    // Header plus the 1000 data rows the cell limit allows.
    EXPECT_EQ(g.linhas(), 1 + 1000);
    EXPECT_EQ(g.celula(1000, 3), "Ana");
    // One warning: 1,000,000,000 repeated rows minus the 1,000 imported gives 999,999,000 left
    // out. The trailing blank rows add nothing to that count.
    ASSERT_EQ(office.avisos().size(), 1);
    EXPECT_EQ(office.avisos().first(),
              "A planilha tem mais linhas do que o Vexilo lê de uma vez: "
              "1.000 linhas foram importadas e 999.999.000 ficaram de fora.");
}
