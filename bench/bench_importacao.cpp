// Importação da lista: abrir um CSV "email;nome;cidade" de N linhas (100 mil por padrão),
// ler uma planilha .xlsx de N linhas × 5 colunas e gravar a lista de volta. Cada passo é
// comparado, na mesma execução, com uma referência que faz o mínimo sobre o mesmo
// arquivo:
//
//   abrir CSV     ×  leitura simples (QFile, UTF-8 para QString, percorrer as linhas)
//                 e  "sort -f" do mesmo arquivo
//   ler .xlsx     ×  descompactar e percorrer o XML com um laço de QXmlStreamReader
//   gravar        ×  "cp" do arquivo gravado
//
// Metas: abrir ≤ 2 × "sort -f"; .xlsx ≤ 3 × o laço de XML; gravar ≤ 2 × "cp".
//
// Uso: bench_importacao [linhas]

#include "core/Pasta.h"
#include "lists/CLNegOffice.h"
#include "lists/EscolhaArquivos.h"
#include "lists/GradeTexto.h"
#include "lists/GravacaoLista.h"
#include "lists/HistoricoListas.h"
#include "lists/ImportacaoLista.h"
#include "lists/ListaTrabalho.h"
#include "lists/ZipLeitura.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <zip.h>

namespace {

// An EscolhaArquivos whose dialog methods return an empty list or string, so ImportacaoLista can
// be built and run without opening any file chooser; main hands the file paths straight to
// abrirArquivos instead.
class SemJanela : public EscolhaArquivos {
public:
    QStringList abrir(const QString&, const QString&, const QStringList&, bool) override {
        return {};
    }
    QString salvar(const QString&, const QString&, const QStringList&) override { return {}; }
};

// Converts the timer's nanosecond count to fractional milliseconds, for example 1 500 000 ns gives
// 1.5 ms. The timer keeps running, so each call measures from the latest start or restart.
double ms(QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Times an external program from start-up to exit, with its standard output sent to the null
// device. A program not found on PATH returns -1, which linha prints as unavailable.
double rodar(const QString& programa, const QStringList& args) {
    if (QStandardPaths::findExecutable(programa).isEmpty())
        return -1;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(programa, args);
    // -1 means no timeout, so the elapsed time covers the program's whole run.
    p.waitForFinished(-1);
    return ms(t);
}

// Prints one comparison row. The ratio is the measured time over the reference, for example 300 ms
// against 200 ms gives 1.50, which passes a meta of 2. Any reference of zero or below prints only
// the measured time.
void linha(const char* passo, double vexilo, const char* ref, double referencia, double meta) {
    if (referencia <= 0) {
        std::printf("%-14s %9.1f ms   (%s indisponível)\n", passo, vexilo, ref);
        return;
    }
    const double razao = vexilo / referencia;
    std::printf("%-14s %9.1f ms   %-28s %9.1f ms   razão %5.2f  (meta ≤ %.0f) %s\n", passo, vexilo,
                ref, referencia, razao, meta, razao <= meta ? "ok" : "ACIMA DA META");
}

// Builds one inline-string cell. For example, col "B", r 7 and "Nome 7" give <c r="B7"
// t="inlineStr"><is><t>Nome 7</t></is></c>, so the sheet needs no shared-strings part. The text is
// inserted without escaping, and none of the values gerarXlsx passes contain <, & or quotes.
QByteArray celula(const char* col, int r, const QString& texto) {
    return QStringLiteral(R"(<c r="%1%2" t="inlineStr"><is><t>%3</t></is></c>)")
        .arg(QLatin1String(col))
        .arg(r)
        .arg(texto)
        .toUtf8();
}

// Writes a three-part .xlsx: a workbook naming one sheet, its relationship pointing at
// worksheets/sheet1.xml, and the sheet itself. The sheet XML is handed back through xml because
// the zip sources read these buffers in place until zip_close.
bool gerarXlsx(const QString& caminho, int linhas, QByteArray& xml) {
    xml =
        R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    const char* cols[] = {"A", "B", "C", "D", "E"};
    const QStringList cab = {"email", "nome", "cidade", "telefone", "obs"};
    // Row 1 is the header, so rows run from 1 to linhas + 1. For 100 000 data rows that is 100 001
    // rows, matching the n + 1 that main checks with g.linhas().
    for (int r = 1; r <= linhas + 1; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 5; ++c) {
            QString v = r == 1   ? cab.at(c)
                        : c == 0 ? QStringLiteral("pessoa%1@exemplo.com.br").arg(r)
                        : c == 1 ? QStringLiteral("Nome %1").arg(r)
                        : c == 2 ? QStringLiteral("São Paulo")
                        : c == 3 ? QString::number(11900000000LL + r)
                                 : QStringLiteral("cliente desde %1").arg(2000 + r % 25);
            xml += celula(cols[c], r, v);
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    static const QByteArray pasta =
        R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    static const QByteArray rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)";
    int erro = 0;
    // ZIP_TRUNCATE empties an existing file at that path instead of adding to it.
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z)
        return false;
    const std::pair<const char*, const QByteArray*> partes[] = {
        {"xl/workbook.xml", &pasta},
        {"xl/_rels/workbook.xml.rels", &rels},
        {"xl/worksheets/sheet1.xml", &xml}};
    for (const auto& [nome, dados] : partes) {
        // The final 0 tells libzip not to free the buffer. The bytes are only read when zip_close
        // writes the archive, so every buffer must stay alive until then.
        zip_source_t* s = zip_source_buffer(z, dados->constData(), zip_uint64_t(dados->size()), 0);
        // When zip_file_add fails, the source still belongs to the caller and has to be freed
        // here. zip_discard then drops the archive without writing it.
        if (!s || zip_file_add(z, nome, s, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // zip_close is where the parts are compressed and written, so its result decides success.
    return zip_close(z) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which produces a CSV with only the header line.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100'000;
    QTemporaryDir dir;
    Pasta::definir(dir.path());
    const QString csv = dir.filePath(QStringLiteral("lista.csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // A header line, then n rows with CRLF endings, accented names and a quoted city
        // containing a comma. The file therefore has n + 1 lines.
        QByteArray b = "#email;#nome;#cidade\r\n";
        for (int i = 0; i < n; ++i)
            b += QStringLiteral("pessoa%1@exemplo.com.br;Conceição %1;\"São Paulo, SP\"\r\n")
                     .arg(i)
                     .toUtf8();
        f.write(b);
    }
    std::printf("%d linhas, CSV de %.1f MB\n", n, double(QFile(csv).size()) / 1048576.0);

    // referência: leitura simples
    QElapsedTimer t;
    t.start();
    // The reference reads the file, decodes it as UTF-8 and splits it on '\n'. Each piece keeps
    // its '\r', and the empty piece after the last newline is skipped, so the count is n + 1.
    qint64 linhasLidas = 0;
    {
        QFile f(csv);
        f.open(QIODevice::ReadOnly);
        const QString texto = QString::fromUtf8(f.readAll());
        for (QStringView l : QStringView(texto).split(u'\n'))
            linhasLidas += l.isEmpty() ? 0 : 1;
    }
    const double leitura = ms(t);
    const double sortF = rodar(QStringLiteral("sort"), {QStringLiteral("-f"), csv});

    ListaTrabalho lista;
    HistoricoListas historico;
    SemJanela escolha;
    ImportacaoLista importacao(lista, historico, escolha);
    lista.setLeitorColagem(&importacao);
    t.restart();
    importacao.abrirArquivos({csv}, true);
    const double abrir = ms(t);
    // The list holds the header plus n rows. Both counts must reach n + 1, otherwise the timings
    // would not cover the same data, and the bench exits with 1.
    if (lista.RowCount() != n + 1 || linhasLidas != n + 1) {
        std::printf("erro: %d linhas na lista\n", lista.RowCount() - 1);
        return 1;
    }
    // The same import time is reported twice: against the plain read with a meta of 10, and
    // against sort -f with a meta of 2.
    linha("abrir CSV", abrir, "leitura simples", leitura, 10);
    linha("abrir CSV", abrir, "sort -f", sortF, 2);

    // gravar
    const QString saida = dir.filePath(QStringLiteral("gravada.txt"));
    QString erro;
    t.restart();
    GravacaoLista::gravar(lista, saida, false, erro);
    const double gravar = ms(t);
    // cp copies the file gravar just wrote, so the reference handles the same bytes.
    const double cp =
        rodar(QStringLiteral("cp"), {saida, dir.filePath(QStringLiteral("copia.txt"))});
    linha("gravar", gravar, "cp", cp, 2);

    // .xlsx
    const QString xlsx = dir.filePath(QStringLiteral("lista.xlsx"));
    QByteArray xml;
    if (!gerarXlsx(xlsx, n, xml))
        return 1;
    // The XML is only needed while the archive is written, so it is dropped before the timed read.
    xml.clear();
    t.restart();
    qint64 elementos = 0;
    {
        ZipLeitura z;
        QString e;
        z.abrir(xlsx, e);
        // Only the worksheet part is read, with a cap of 1 << 30 bytes (1 GiB). The loop pulls
        // every token and counts the Characters ones.
        auto parte = z.parte(QStringLiteral("xl/worksheets/sheet1.xml"), qint64(1) << 30, e);
        QXmlStreamReader x(parte.get());
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::Characters)
                ++elementos;
    }
    const double laco = ms(t);
    GradeTexto g;
    CLNegOffice office;
    t.restart();
    const bool ok = office.openExcelToGrid(xlsx, g, erro);
    const double planilha = ms(t);
    if (!ok || g.linhas() != n + 1) {
        std::printf("erro na planilha: %s\n", qPrintable(erro));
        return 1;
    }
    linha("ler .xlsx", planilha, "laço de QXmlStreamReader", laco, 3);
    (void)elementos;
    return 0;
}
