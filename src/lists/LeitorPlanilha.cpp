/*
 * Opens .xls, .xlsx and .ods files and delivers the rows of the first worksheet as lists of cell
 * texts. LeitorPlanilha::abrir decides by the first bytes. A compound file goes to PlanilhaXls
 * through freexl, unless it holds an encrypted Office package. A zip becomes PlanilhaXlsx or
 * PlanilhaOds depending on which part it contains. Each class's preparar reads the metadata it
 * needs, and percorrer then streams the sheet's XML through LeitorXml, which refuses DTDs. Numbers
 * and dates become Brazilian-style text through textoNumero and textoData, guided by Excel format
 * codes interpreted by secaoLimpa and formatoDeData. Every zip part is read under the byte limit
 * in LimitesPlanilha, and conferirLeitura turns limit, decompression and XML problems into
 * messages.
 */
#include "lists/LeitorPlanilha.h"

#include "lists/ZipLeitura.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <vector>

namespace {

const QLocale& brasil() {
    // Built once on first use and shared by all the date formatting below.
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// --- códigos de formato

// A primeira seção do código (a dos positivos), sem textos entre aspas, caracteres
// escapados e colchetes ([Red], [$R$-416]); os colchetes de tempo decorrido ([h]) ficam
// como letras.
QString secaoLimpa(const QString& formato) {
    // Example: "#,##0.00;[Red]-#,##0.00" gives "#,##0.00", and "[h]:mm:ss" gives "h:mm:ss".
    QString r;
    bool aspas = false;
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (aspas) {
            if (c == u'"')
                aspas = false;
            continue;
        }
        if (c == u'"') {
            aspas = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Skips the next character; when the escape is the last character, the index passes
            // the end and the loop stops.
            ++i; // o caractere seguinte é literal (ou espaçamento)
        } else if (c == u'[') {
            // An unclosed bracket ends the section, so everything after it is discarded.
            const qsizetype f = formato.indexOf(u']', i);
            if (f < 0)
                break;
            const QString dentro = formato.mid(i + 1, f - i - 1).toLower();
            // Only brackets starting with h, m or s keep their content, so "[$R$-416]" and "[Red]"
            // vanish.
            if (!dentro.isEmpty() && (dentro[0] == u'h' || dentro[0] == u'm' || dentro[0] == u's'))
                r += dentro;
            i = f;
        } else if (c == u';') {
            break;
        } else {
            r += c;
        }
    }
    return r;
}

// Formatos embutidos do Excel que importam aqui (os de data e hora, os de número com
// casas ou porcentagem); os demais valem como "Geral".
QString formatoEmbutido(int id) {
    // Ids not listed and outside the East Asian ranges return an empty string, which formatoDeData
    // and textoNumero treat as general.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 14:
        return QStringLiteral("dd/mm/yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("dd/mm/yyyy h:mm");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 49:
        return QStringLiteral("@");
    default:
        // 27 … 36 e 50 … 58: datas dos idiomas do Extremo Oriente
        if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            return QStringLiteral("dd/mm/yyyy");
        return {};
    }
}

QString comVirgula(QString s) {
    // Replaces every dot. This is only applied to strings from QString::number, which carry no
    // group separators.
    s.replace(u'.', u',');
    return s;
}

// --- .xlsx

constexpr char16_t kNsPlanilha[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Um atributo pelo nome local: as partes XML vêm com prefixos variados ("table:",
// "office:", nenhum), e só o nome importa.
QString atributo(const QXmlStreamAttributes& a, const char* nome) {
    // With namespace processing on, name() is the local name without prefix. The first match wins,
    // and a missing attribute gives an empty string.
    const QLatin1StringView n(nome);
    for (const QXmlStreamAttribute& at : a)
        if (at.name() == n)
            return at.value().toString();
    return {};
}

// "AB12" -> 27 (coluna, a partir de 0); -1 sem letras.
int colunaDaReferencia(QStringView ref) {
    // Letters are read as base 26 with no zero digit, stopping at the first non-letter. Example:
    // "AB12" gives 1*26 + 2 = 28, minus 1 = 27.
    int c = 0;
    bool algum = false;
    for (QChar ch : ref) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        c = c * 26 + (u - u'A' + 1);
        algum = true;
        // Going above 1 << 20 returns -1, which keeps the int from overflowing on a long run of
        // letters.
        if (c > 1 << 20)
            return -1;
    }
    return algum ? c - 1 : -1;
}

// Leitor de XML que recusa DTD: nenhuma parte de uma planilha tem uma, e é por ela que
// vêm as entidades recursivas ("bilhão de risadas") e as externas.
// Depois de ler uma parte do zip: o limite de bytes, a descompactação e o XML. O .xlsx
// e o .ods dizem o mesmo ao usuário.
bool conferirLeitura(const QXmlStreamReader& x, QIODevice& parte, qint64 maxBytes, QString& erro) {
    // The device must be the ParteZip returned by ZipLeitura::parte. The byte limit is reported
    // first, since a cut-off stream would also show up as broken XML.
    const auto* p = static_cast<ParteZip*>(&parte);
    if (p->estourou()) {
        erro = QStringLiteral("os dados descompactados passam de ") +
               QString::number(maxBytes >> 20) +
               QStringLiteral(" MB, mais do que o Vexilo lê de uma planilha");
        return false;
    }
    if (p->falhou()) {
        erro = QStringLiteral("o arquivo está estragado (a descompactação falhou)");
        return false;
    }
    if (x.hasError()) {
        erro = QStringLiteral("o conteúdo da planilha está estragado (") + x.errorString() +
               QStringLiteral(")");
        return false;
    }
    return true;
}

// Reads XML like QXmlStreamReader, but with namespace processing on so that name() compares
// against local names.
class LeitorXml : public QXmlStreamReader {
public:
    explicit LeitorXml(QIODevice* d) : QXmlStreamReader(d) { setNamespaceProcessing(true); }
    TokenType proximo() {
        const TokenType t = readNext();
        // raiseError makes the token Invalid and the reader end, so every loop driven by proximo
        // stops at atEnd after a DTD or entity reference.
        if (t == DTD || t == EntityReference)
            raiseError(QStringLiteral("declarações de entidade não são permitidas"));
        return tokenType();
    }
    // O texto de um elemento (com os filhos), sem DTD.
    QString textoDoElemento() {
        // Must be called right after a StartElement. The level counts nesting, so the text of
        // nested children is included and the call returns after the matching EndElement.
        QString r;
        int nivel = 1;
        while (nivel > 0 && !atEnd()) {
            switch (proximo()) {
            case StartElement:
                ++nivel;
                break;
            case EndElement:
                --nivel;
                break;
            case Characters:
                r += text();
                break;
            default:
                break;
            }
        }
        return r;
    }
};

// Reads the first worksheet of an .xlsx file. preparar must succeed before percorrer, because
// percorrer needs the sheet path, shared strings, cell formats and 1904 flag that preparar loads.
class PlanilhaXlsx : public LeitorPlanilha {
public:
    PlanilhaXlsx(std::unique_ptr<ZipLeitura> zip, const LimitesPlanilha& limites)
        : gZip(std::move(zip)), gLimites(limites) {}

    bool preparar(QString& erro) {
        // The order matters: lerPasta finds the first sheet's relationship id, which lerRelacoes
        // resolves to a path; strings and styles are needed later by textoCelula.
        if (!lerPasta(erro) || !lerRelacoes(erro) || !lerTextos(erro) || !lerEstilos(erro))
            return false;
        if (!gZip->tem(gCaminhoPlanilha)) {
            erro = QStringLiteral("a primeira planilha não foi encontrada dentro do arquivo");
            return false;
        }
        return true;
    }

    int quantidadePlanilhas() const override { return gPlanilhas; }

    bool percorrer(const Linha& f, QString& erro) override {
        auto parte = abrirParte(gCaminhoPlanilha, erro);
        if (!parte)
            return false;
        LeitorXml x(parte.get());
        QStringList celulas;
        qint64 numero = 0;
        bool dentroDados = false;
        while (!x.atEnd()) {
            // Reading stops at the end of sheetData, so the parts of the sheet after the cells are
            // never parsed.
            if (x.proximo() != QXmlStreamReader::StartElement) {
                if (x.tokenType() == QXmlStreamReader::EndElement && x.name() == u"sheetData")
                    break;
                continue;
            }
            const QStringView nome = x.name();
            if (nome == u"sheetData") {
                dentroDados = true;
            } else if (dentroDados && nome == u"row") {
                const QString r = atributo(x.attributes(), "r");
                bool ok = false;
                const qint64 n = r.toLongLong(&ok);
                // The r attribute is used when it moves forward; a missing or non-increasing r
                // takes the previous number + 1. Example: r=1, r=5, then no r give 1, 5, 6.
                numero = ok && n > numero ? n : numero + 1;
                celulas.clear();
                // lerLinha returns false only on an XML error, which conferir below reports.
                if (!lerLinha(x, celulas))
                    break;
                // Trailing empty cells are trimmed, and rows left with no cells are not passed to
                // f.
                while (!celulas.isEmpty() && celulas.last().isEmpty())
                    celulas.removeLast();
                // Stopping at f's request counts as success and skips the error check.
                if (!celulas.isEmpty() && !f(numero, celulas, 1))
                    return true;
            }
        }
        return conferir(x, *parte, erro);
    }

private:
    std::unique_ptr<QIODevice> abrirParte(const QString& nome, QString& erro) {
        return gZip->parte(nome, gLimites.maxBytesXml, erro);
    }

    bool conferir(const QXmlStreamReader& x, QIODevice& parte, QString& erro) const {
        return conferirLeitura(x, parte, gLimites.maxBytesXml, erro);
    }

    // Lê as células de um <row> até o fim dele.
    bool lerLinha(LeitorXml& x, QStringList& celulas) {
        // A cell's column comes from its r attribute when that moves forward; otherwise it is the
        // next column after the previous cell.
        int coluna = -1;
        while (!x.atEnd()) {
            const auto t = x.proximo();
            if (t == QXmlStreamReader::EndElement && x.name() == u"row")
                return true;
            if (t != QXmlStreamReader::StartElement || x.name() != u"c")
                continue;
            const QXmlStreamAttributes a = x.attributes();
            const int ref = colunaDaReferencia(atributo(a, "r"));
            coluna = ref >= 0 && ref > coluna ? ref : coluna + 1;
            // Columns from 16384 on are skipped along with their content.
            if (coluna >= 16384) {
                x.skipCurrentElement();
                continue;
            }
            const QString tipo = atributo(a, "t");
            const int estilo = atributo(a, "s").toInt();
            QString valor;
            bool temValor = false;
            // filhos de <c>: <v>, <is>, <f>
            while (!x.atEnd()) {
                const auto u = x.proximo();
                if (u == QXmlStreamReader::EndElement && x.name() == u"c")
                    break;
                if (u != QXmlStreamReader::StartElement)
                    continue;
                // Only the cached value in <v> or inline text in <is> is kept; <f> and anything
                // else are skipped.
                if (x.name() == u"v") {
                    valor = x.textoDoElemento();
                    temValor = true;
                } else if (x.name() == u"is") {
                    valor = textoRico(x, u"is");
                    temValor = true;
                } else {
                    x.skipCurrentElement();
                }
            }
            // A cell with no value, or whose text comes out empty, leaves no entry. Gaps are
            // filled with empty strings later, so each list index still equals its column.
            if (!temValor)
                continue;
            const QString texto = textoCelula(tipo, valor, estilo);
            if (texto.isEmpty())
                continue;
            while (celulas.size() < coluna)
                celulas.append(QString());
            if (celulas.size() == coluna)
                celulas.append(texto);
            else
                celulas[coluna] = texto;
        }
        return !x.hasError();
    }

    // O texto de <si> ou <is>: os <t> dele e das partes <r>, sem a leitura fonética
    // (<rPh>).
    static QString textoRico(LeitorXml& x, QStringView fim) {
        // Every StartElement inside is visited, so <t> directly under <si> and <t> inside <r> runs
        // are joined in order. <rPh> is skipped whole, together with its own <t>.
        QString r;
        while (!x.atEnd()) {
            const auto t = x.proximo();
            if (t == QXmlStreamReader::EndElement && x.name() == fim)
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"t")
                r += x.textoDoElemento();
            else if (x.name() == u"rPh")
                x.skipCurrentElement();
        }
        return r;
    }

    QString textoCelula(const QString& tipo, const QString& valor, int estilo) const {
        // A shared-string index that is not a number or is out of range gives an empty text, so
        // the cell is dropped.
        if (tipo == u"s") {
            bool ok = false;
            const int i = valor.trimmed().toInt(&ok);
            return ok && i >= 0 && i < gTextos.size() ? gTextos.at(i) : QString();
        }
        if (tipo == u"inlineStr" || tipo == u"str" || tipo == u"e")
            return valor;
        // Any value other than "1" shows as FALSO.
        if (tipo == u"b")
            return valor.trimmed() == u"1" ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
        // An ISO date is shown as dd/MM/yyyy, and a time other than midnight adds HH:mm:ss.
        if (tipo == u"d") {
            const QDateTime dt = QDateTime::fromString(valor.trimmed(), Qt::ISODate);
            if (!dt.isValid())
                return valor;
            const bool comHora = dt.time() != QTime(0, 0);
            return brasil().toString(dt.date(), QStringLiteral("dd/MM/yyyy")) +
                   (comHora ? dt.time().toString(QStringLiteral(" HH:mm:ss")) : QString());
        }
        bool ok = false;
        const double v = valor.trimmed().toDouble(&ok);
        if (!ok)
            return valor;
        // The style index picks the cell format loaded by lerEstilos; a missing or out-of-range
        // style counts as general.
        const QString formato =
            estilo >= 0 && estilo < gFormatos.size() ? gFormatos.at(estilo) : QString();
        bool temData = false, temHora = false, temSegundos = false;
        if (formatoDeData(formato, &temData, &temHora, &temSegundos))
            return textoData(v, gData1904, temData, temHora, temSegundos);
        return textoNumero(v, formato);
    }

    bool lerPasta(QString& erro) {
        auto parte = abrirParte(QStringLiteral("xl/workbook.xml"), erro);
        if (!parte)
            return false;
        LeitorXml x(parte.get());
        while (!x.atEnd()) {
            if (x.proximo() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"workbookPr") {
                const QString d = atributo(x.attributes(), "date1904");
                // Workbooks using the 1904 date system set this, and textoData shifts its base
                // date accordingly.
                gData1904 = d == u"1" || d == u"true";
            } else if (x.name() == u"sheet") {
                // Every <sheet> is counted, but only the first one's relationship id (r:id, local
                // name "id") is kept.
                if (gPlanilhas++ == 0)
                    for (const QXmlStreamAttribute& a : x.attributes())
                        if (a.name() == u"id")
                            gIdPrimeira = a.value().toString();
            }
        }
        return conferir(x, *parte, erro);
    }

    bool lerRelacoes(QString& erro) {
        // This default path stays when the relationships part is missing or has no entry with the
        // first sheet's id.
        gCaminhoPlanilha = QStringLiteral("xl/worksheets/sheet1.xml");
        const QString nome = QStringLiteral("xl/_rels/workbook.xml.rels");
        if (!gZip->tem(nome))
            return true;
        auto parte = abrirParte(nome, erro);
        if (!parte)
            return false;
        LeitorXml x(parte.get());
        while (!x.atEnd()) {
            if (x.proximo() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = x.attributes();
            if (atributo(a, "Id") != gIdPrimeira)
                continue;
            const QString alvo = atributo(a, "Target");
            // An absolute target loses its leading slash, and a relative one is resolved under
            // xl/. Example: "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
            gCaminhoPlanilha = alvo.startsWith(u'/') ? alvo.mid(1) : QStringLiteral("xl/") + alvo;
        }
        return conferir(x, *parte, erro);
    }

    bool lerTextos(QString& erro) {
        const QString nome = QStringLiteral("xl/sharedStrings.xml");
        if (!gZip->tem(nome))
            return true;
        auto parte = abrirParte(nome, erro);
        if (!parte)
            return false;
        LeitorXml x(parte.get());
        while (!x.atEnd()) {
            // The position of each <si> in gTextos is the index that cells of type "s" refer to.
            if (x.proximo() == QXmlStreamReader::StartElement && x.name() == u"si")
                gTextos.append(textoRico(x, u"si"));
        }
        return conferir(x, *parte, erro);
    }

    bool lerEstilos(QString& erro) {
        const QString nome = QStringLiteral("xl/styles.xml");
        if (!gZip->tem(nome))
            return true;
        auto parte = abrirParte(nome, erro);
        if (!parte)
            return false;
        LeitorXml x(parte.get());
        // Custom formats from <numFmt> override built-in ones with the same id; a numFmt that
        // appeared after cellXfs would not be seen by the xf entries before it.
        QHash<int, QString> proprios;
        bool emXfs = false;
        while (!x.atEnd()) {
            const auto t = x.proximo();
            // The flag confines xf reading to cellXfs, since cellStyleXfs also holds xf elements
            // that are not cell style indexes.
            if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs")
                emXfs = false;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = x.attributes();
            if (x.name() == u"numFmt") {
                proprios.insert(atributo(a, "numFmtId").toInt(), atributo(a, "formatCode"));
            } else if (x.name() == u"cellXfs") {
                emXfs = true;
            } else if (emXfs && x.name() == u"xf") {
                const int id = atributo(a, "numFmtId").toInt();
                gFormatos.append(proprios.contains(id) ? proprios.value(id) : formatoEmbutido(id));
                // Skipping the xf's children, such as alignment, keeps nested elements from being
                // read as styles.
                x.skipCurrentElement();
            }
        }
        return conferir(x, *parte, erro);
    }

    std::unique_ptr<ZipLeitura> gZip;
    LimitesPlanilha gLimites;
    int gPlanilhas = 0;
    QString gIdPrimeira;
    QString gCaminhoPlanilha;
    bool gData1904 = false;
    QStringList gTextos;
    QStringList gFormatos; // por índice de estilo (cellXfs)
};

// --- .ods

class PlanilhaOds : public LeitorPlanilha {
public:
    // Reads the first table of content.xml in an .ods file; gPlanilhas stays -1 until meta.xml or
    // percorrer supplies a count.
    PlanilhaOds(std::unique_ptr<ZipLeitura> zip, const LimitesPlanilha& limites)
        : gZip(std::move(zip)), gLimites(limites) {}

    bool preparar(QString& erro) {
        if (!gZip->tem(QStringLiteral("content.xml"))) {
            erro = QStringLiteral("não é uma planilha (falta o conteúdo)");
            return false;
        }
        // A contagem de planilhas vem das estatísticas do documento, quando há.
        if (gZip->tem(QStringLiteral("meta.xml"))) {
            // Errors while reading meta.xml are ignored; the count then comes from percorrer.
            QString e;
            auto parte = gZip->parte(QStringLiteral("meta.xml"), gLimites.maxBytesXml, e);
            if (parte) {
                LeitorXml x(parte.get());
                while (!x.atEnd()) {
                    if (x.proximo() == QXmlStreamReader::StartElement &&
                        x.name() == u"document-statistic") {
                        bool ok = false;
                        const int n = atributo(x.attributes(), "table-count").toInt(&ok);
                        if (ok)
                            gPlanilhas = n;
                    }
                }
            }
        }
        return true;
    }

    int quantidadePlanilhas() const override { return gPlanilhas; }

    bool percorrer(const Linha& f, QString& erro) override {
        auto parte = gZip->parte(QStringLiteral("content.xml"), gLimites.maxBytesXml, erro);
        if (!parte)
            return false;
        LeitorXml x(parte.get());
        int tabelas = 0;
        // Row numbers start at 1 and advance by the repeat count of every row, including rows that
        // deliver nothing.
        qint64 numero = 1;
        bool parar = false;
        while (!x.atEnd() && !parar) {
            const auto t = x.proximo();
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"table") {
                // Once the count reaches 2, reading stops; that is enough to know the file has
                // more than one sheet.
                if (++tabelas > 1)
                    break; // a segunda planilha: basta saber que existe
                continue;
            }
            if (tabelas != 1 || x.name() != u"table-row")
                continue;
            // A run of identical rows is passed to f once, with its repeat count.
            const qint64 rep =
                std::max<qint64>(1, atributo(x.attributes(), "number-rows-repeated").toLongLong());
            QStringList celulas;
            lerLinha(x, celulas);
            if (!celulas.isEmpty() && !f(numero, celulas, rep))
                parar = true;
            numero += rep;
        }
        // The count from the tables seen is used only when meta.xml gave none and the read was not
        // stopped early; it is then 1 or 2.
        if (gPlanilhas < 0 && !parar)
            gPlanilhas = tabelas;
        return conferirLeitura(x, *parte, gLimites.maxBytesXml, erro);
    }

private:
    // Texto de um <text:p> (ou de um <text:span> dentro dele), com os espaços
    // guardados como <text:s text:c="n"/>.
    static void textoParagrafo(LeitorXml& x, QString& r) {
        // Starts just after the opening of a <text:p>. Each StartElement raises the level,
        // including <s>, <tab> and <line-break>, because their EndElement comes next.
        int nivel = 1;
        while (nivel > 0 && !x.atEnd()) {
            const auto t = x.proximo();
            if (t == QXmlStreamReader::StartElement) {
                const QStringView n = x.name();
                if (n == u"s") {
                    // text:c is the number of spaces, at least 1 and at most 1000.
                    const int c = std::max(1, atributo(x.attributes(), "c").toInt());
                    r += QString(std::min(c, 1000), u' ');
                } else if (n == u"tab") {
                    r += u'\t';
                } else if (n == u"line-break") {
                    r += u'\n';
                } else if (n == u"annotation" || n == u"note") {
                    // skipCurrentElement consumes the annotation's end as well, so the level is
                    // not raised for it.
                    x.skipCurrentElement();
                    continue;
                }
                ++nivel;
            } else if (t == QXmlStreamReader::EndElement) {
                --nivel;
            } else if (t == QXmlStreamReader::Characters) {
                r += x.text();
            }
        }
    }

    // O texto que a célula mostra, gravado junto dela, depende da largura da coluna e do
    // idioma de quem salvou ("1.20E+10", "1,234.50"): para números e datas vale o valor
    // guardado. A exceção são os números mostrados só com algarismos, que guardam os
    // zeros à esquerda de um CPF ou CEP.
    static QString textoOds(const QString& tipo, const QString& valor, const QString& data,
                            const QString& mostrado) {
        // For a percentage, the stored value is a fraction and is multiplied by 100.
        if (tipo == u"float" || tipo == u"currency" || tipo == u"percentage") {
            bool ok = false;
            const double v = valor.toDouble(&ok);
            if (!ok)
                return mostrado;
            if (tipo == u"percentage")
                return textoNumero(v * 100.0) + u'%';
            const QString m = mostrado.trimmed();
            // A display of digits only, up to 18 so that toLongLong stays in range, wins when it
            // equals the stored value. Example: "00123" shown for 123 keeps "00123".
            bool soDigitos = !m.isEmpty() && m.size() <= 18;
            for (QChar c : m)
                soDigitos = soDigitos && c >= u'0' && c <= u'9';
            if (soDigitos && double(m.toLongLong()) == v)
                return m;
            return textoNumero(v);
        }
        if (tipo == u"date" && !data.isEmpty()) {
            const QDateTime dt = QDateTime::fromString(data, Qt::ISODate);
            // If the date does not parse, the shown text is used, or the raw date when nothing was
            // shown.
            if (!dt.isValid())
                return mostrado.isEmpty() ? data : mostrado;
            const QString dia = brasil().toString(dt.date(), QStringLiteral("dd/MM/yyyy"));
            return dt.time() == QTime(0, 0) ? dia
                                            : dia + dt.time().toString(QStringLiteral(" HH:mm:ss"));
        }
        return mostrado;
    }

    void lerLinha(LeitorXml& x, QStringList& celulas) {
        // Empty cells are only counted in vaziasPendentes and become entries when a non-empty cell
        // follows, so the long repeated empty runs that fill a row to the sheet edge never reach
        // the list.
        qint64 coluna = 0;
        qint64 vaziasPendentes = 0;
        while (!x.atEnd()) {
            const auto t = x.proximo();
            if (t == QXmlStreamReader::EndElement && x.name() == u"table-row")
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QStringView n = x.name();
            if (n != u"table-cell" && n != u"covered-table-cell") {
                x.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = x.attributes();
            // number-columns-repeated; a missing or zero value counts as 1.
            const qint64 rep =
                std::max<qint64>(1, atributo(a, "number-columns-repeated").toLongLong());
            const QString tipo = atributo(a, "value-type");
            const QString valor = atributo(a, "value");
            const QString data = atributo(a, "date-value");
            QString texto;
            bool primeiroP = true;
            while (!x.atEnd()) {
                const auto u = x.proximo();
                if (u == QXmlStreamReader::EndElement &&
                    (x.name() == u"table-cell" || x.name() == u"covered-table-cell"))
                    break;
                if (u != QXmlStreamReader::StartElement)
                    continue;
                if (x.name() == u"p") {
                    // Several <text:p> in one cell are joined with line breaks.
                    if (!primeiroP)
                        texto += u'\n';
                    primeiroP = false;
                    textoParagrafo(x, texto);
                } else {
                    x.skipCurrentElement();
                }
            }
            texto = textoOds(tipo, valor, data, texto);
            if (texto.isEmpty()) {
                vaziasPendentes += rep;
                coluna += rep;
                continue;
            }
            // Cells from column 16384 on are ignored. Pending empties are only appended below that
            // column, so the padding stays under 16384 too.
            if (coluna >= 16384)
                continue;
            for (; vaziasPendentes > 0; --vaziasPendentes)
                celulas.append(QString());
            // The repeat count is cut at the column limit. Example: at column 16380, a repeat of
            // 10 appends 4 copies.
            const qint64 vezes = std::min<qint64>(rep, 16384 - coluna);
            for (qint64 i = 0; i < vezes; ++i)
                celulas.append(texto);
            coluna += rep;
        }
    }

    std::unique_ptr<ZipLeitura> gZip;
    LimitesPlanilha gLimites;
    int gPlanilhas = -1;
};

// --- .xls

class PlanilhaXls : public LeitorPlanilha {
public:
    // Reads an .xls file through freexl. The handle opened in preparar stays open for percorrer
    // and is closed here.
    ~PlanilhaXls() override {
        if (gHandle)
            freexl_close(gHandle);
    }

    bool preparar(const QString& caminho, QString& erro) {
        // encodeName gives the path in the local 8-bit encoding that the C library expects.
        const int r = freexl_open(QFile::encodeName(caminho).constData(), &gHandle);
        if (r != FREEXL_OK) {
            // A handle left by a failed open is closed here, so the destructor never sees it.
            if (gHandle) {
                freexl_close(gHandle);
                gHandle = nullptr;
            }
            erro = r == FREEXL_INSUFFICIENT_MEMORY
                       ? QStringLiteral("não há memória para ler o arquivo")
                       : QStringLiteral("o arquivo do Excel está estragado ou num formato que o "
                                        "Vexilo não conhece");
            return false;
        }
        unsigned int info = 0;
        if (freexl_get_info(gHandle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED) {
            erro = QStringLiteral("o arquivo está protegido por senha");
            return false;
        }
        if (freexl_get_info(gHandle, FREEXL_BIFF_SHEET_COUNT, &info) == FREEXL_OK)
            gPlanilhas = int(info);
        // No sheet count or a failed selection of sheet 0 both end here, since percorrer reads
        // only the active first sheet.
        if (gPlanilhas < 1 || freexl_select_active_worksheet(gHandle, 0) != FREEXL_OK) {
            erro = QStringLiteral("o arquivo não tem nenhuma planilha");
            return false;
        }
        return true;
    }

    int quantidadePlanilhas() const override { return gPlanilhas; }

    bool percorrer(const Linha& f, QString& erro) override {
        unsigned int linhas = 0;
        unsigned short colunas = 0;
        if (freexl_worksheet_dimensions(gHandle, &linhas, &colunas) != FREEXL_OK) {
            erro = QStringLiteral("a primeira planilha está estragada");
            return false;
        }
        QStringList celulas;
        for (unsigned int r = 0; r < linhas; ++r) {
            celulas.clear();
            for (unsigned short c = 0; c < colunas; ++c) {
                FreeXL_CellValue v;
                // A cell that cannot be read becomes an empty string, so later cells keep their
                // column positions.
                if (freexl_get_cell_value(gHandle, r, c, &v) != FREEXL_OK) {
                    celulas.append(QString());
                    continue;
                }
                celulas.append(texto(v));
            }
            while (!celulas.isEmpty() && celulas.last().isEmpty())
                celulas.removeLast();
            // Rows are numbered from 1; when f returns false, reading stops and the result is
            // still success.
            if (!celulas.isEmpty() && !f(qint64(r) + 1, celulas, 1))
                break;
        }
        return true;
    }

private:
    static QString texto(const FreeXL_CellValue& v) {
        switch (v.type) {
        case FREEXL_CELL_INT:
            return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return textoNumero(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_DATE: {
            // Dates arrive as yyyy-MM-dd text and are shown as dd/MM/yyyy; text that does not
            // parse is returned as it came.
            const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value),
                                              QStringLiteral("yyyy-MM-dd"));
            return d.isValid() ? brasil().toString(d, QStringLiteral("dd/MM/yyyy"))
                               : QString::fromLatin1(v.value.text_value);
        }
        case FREEXL_CELL_DATETIME: {
            const QDateTime d = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return d.isValid() ? brasil().toString(d, QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                               : QString::fromLatin1(v.value.text_value);
        }
        case FREEXL_CELL_TIME:
            return QString::fromLatin1(v.value.text_value);
        default:
            return {};
        }
    }

    // The freexl handle: null until preparar opens it.
    const void* gHandle = nullptr;
    int gPlanilhas = 0;
};

// Pacote do Office protegido por senha: um arquivo composto (o mesmo cabeçalho do .xls)
// com as partes "EncryptionInfo" e "EncryptedPackage".
bool ooxmlCifrado(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first 1 MiB is searched, for the stream name "EncryptionInfo" in UTF-16LE (14
    // characters, 28 bytes).
    const QByteArray inicio = f.read(qint64(1) << 20);
    const QByteArray nome = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    return inicio.contains(nome);
}

} // namespace

std::unique_ptr<LeitorPlanilha> LeitorPlanilha::abrir(const QString& caminho, QString& erro,
                                                      const LimitesPlanilha& limites) {
    const QString aspas = QStringLiteral("\"") + QFileInfo(caminho).fileName() + u'"';
    // Wraps every failure reason in one user message and returns null.
    auto falha = [&](const QString& motivo) -> std::unique_ptr<LeitorPlanilha> {
        erro = QStringLiteral("A planilha ") + aspas + QStringLiteral(" não pôde ser aberta: ") +
               motivo + u'.';
        return nullptr;
    };
    QFile f(caminho);
    if (!f.exists())
        return falha(QStringLiteral("o arquivo não foi encontrado"));
    if (!f.open(QIODevice::ReadOnly))
        return falha(f.errorString());
    const QByteArray inicio = f.read(8);
    f.close();
    if (inicio.isEmpty())
        return falha(QStringLiteral("o arquivo está vazio"));

    // An encrypted .xlsx is also a compound file, so it is checked before the file is handed to
    // freexl as .xls.
    if (inicio.startsWith("\xD0\xCF\x11\xE0")) {
        if (ooxmlCifrado(caminho))
            return falha(QStringLiteral("o arquivo está protegido por senha. Abra-o no programa "
                                        "de planilhas, tire a senha e salve de novo"));
        auto xls = std::make_unique<PlanilhaXls>();
        QString motivo;
        if (!xls->preparar(caminho, motivo))
            return falha(motivo);
        return xls;
    }
    // A zip holding xl/workbook.xml is taken as .xlsx, and one holding content.xml as .ods, in
    // that order.
    if (inicio.startsWith("PK")) {
        auto zip = std::make_unique<ZipLeitura>();
        QString motivo;
        if (!zip->abrir(caminho, motivo))
            return falha(motivo);
        if (zip->tem(QStringLiteral("xl/workbook.xml"))) {
            auto x = std::make_unique<PlanilhaXlsx>(std::move(zip), limites);
            if (!x->preparar(motivo))
                return falha(motivo);
            return x;
        }
        if (zip->tem(QStringLiteral("content.xml"))) {
            auto o = std::make_unique<PlanilhaOds>(std::move(zip), limites);
            if (!o->preparar(motivo))
                return falha(motivo);
            return o;
        }
        return falha(QStringLiteral("é um arquivo compactado, mas não uma planilha"));
    }
    return falha(QStringLiteral("não é uma planilha do Excel nem do LibreOffice (se for um "
                                "texto ou CSV com outra extensão, use \"Abrir arquivo texto ou "
                                "CSV...\")"));
}

// ---------------------------------------------------------------- formatação

bool LeitorPlanilha::formatoDeData(const QString& formato, bool* temData, bool* temHora,
                                   bool* temSegundos) {
    // Example: "mm:ss" has s, so it is a time with seconds; "mmm-yy" is a date; "0.00E+00" has
    // none of d, y, h, m or s, so it is a number.
    const QString s = secaoLimpa(formato).toLower();
    if (s.isEmpty() || s == u"general" || s == u"geral" || s.contains(u'@'))
        return false;
    const bool d = s.contains(u'y') || s.contains(u'd');
    const bool h = s.contains(u'h') || s.contains(u's');
    // "m" sozinho (sem h, s, d ou y) é mês: "mmm" mostra o nome do mês
    const bool m = s.contains(u'm');
    if (!d && !h && !m)
        return false;
    // An m with no h or s means month, so it marks a date.
    if (temData)
        *temData = d || (m && !h);
    if (temHora)
        *temHora = h;
    if (temSegundos)
        *temSegundos = s.contains(u's');
    return true;
}

QString LeitorPlanilha::textoData(double serial, bool data1904, bool comData, bool comHora,
                                  bool comSegundos) {
    // Serials outside 0 to 2958466, or not finite, are shown as plain numbers.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return textoNumero(serial);
    double dias = std::floor(serial);
    double fracao = serial - dias;
    // arredonda ao segundo (o Excel guarda frações como 0,999999...)
    qint64 segundos = qint64(std::llround(fracao * 86400.0));
    if (segundos >= 86400) {
        segundos -= 86400;
        dias += 1;
    }
    QDate base;
    // In the 1900 system, serials below 60 count from 31/12/1899, so 1 is 01/01/1900. From 60 on
    // they count from 30/12/1899, so 61 is 01/03/1900.
    if (data1904)
        base = QDate(1904, 1, 1);
    else if (dias < 60) // antes do 29/02/1900 que o Excel inventou
        base = QDate(1899, 12, 31);
    else
        base = QDate(1899, 12, 30);
    const QDate data = base.addDays(qint64(dias));
    const QTime hora = QTime(0, 0).addSecs(int(segundos));
    QString r;
    if (comData)
        r = brasil().toString(data, QStringLiteral("dd/MM/yyyy"));
    if (comHora) {
        if (!r.isEmpty())
            r += u' ';
        r += hora.toString(comSegundos ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    }
    return r;
}

QString LeitorPlanilha::textoNumero(double valor, const QString& formato) {
    if (!std::isfinite(valor))
        return QString::number(valor);
    const QString s = secaoLimpa(formato);
    const QString baixo = s.toLower();
    const bool geral = s.isEmpty() || baixo == u"general" || baixo == u"geral" || s.contains(u'@');
    if (!geral) {
        const bool porcento = s.contains(u'%');
        // Percentage formats show the value times 100 with a trailing %.
        const double v = porcento ? valor * 100.0 : valor;
        const qsizetype ponto = s.indexOf(u'.');
        const qsizetype e = baixo.indexOf(u'e');
        int casas = 0;
        // The number of decimals is the count of 0, # or ? right after the first dot. Example:
        // "0.00" gives 2.
        if (ponto >= 0)
            for (qsizetype i = ponto + 1;
                 i < s.size() && (s[i] == u'0' || s[i] == u'#' || s[i] == u'?'); ++i)
                ++casas;
        QString r;
        if (e >= 0 &&
            (baixo.contains(QLatin1String("e+")) || baixo.contains(QLatin1String("e-")))) {
            // Scientific format with comma decimals. Example: 12345 with "0.00E+00" gives
            // "1,23E+04".
            r = comVirgula(QString::number(v, 'E', casas));
        } else {
            // zeros à esquerda pedidos pelo formato ("00000000000" de um CPF)
            const QString inteira = ponto >= 0 ? s.left(ponto) : s;
            // Each 0 in the integer part is a required digit. Example: "00000000000" turns
            // 1234567890 into "01234567890".
            const int minimo = int(inteira.count(u'0'));
            const bool milhar = inteira.contains(u',');
            const bool negativo = v < 0;
            // The sign is removed before padding and grouping and put back in front at the end.
            const double arredondado = std::abs(v);
            QString numero = QString::number(arredondado, 'f', casas);
            QString parteInteira = numero.section(u'.', 0, 0);
            const QString parteDecimal = casas > 0 ? numero.section(u'.', 1, 1) : QString();
            while (parteInteira.size() < minimo)
                parteInteira.prepend(u'0');
            // Example: 0.5 with "#.00" gives ",50".
            if (minimo == 0 && parteInteira == u"0" && casas > 0 && !inteira.contains(u'0'))
                parteInteira.clear(); // "#.00" mostra ",50"
            if (milhar)
                for (qsizetype i = parteInteira.size() - 3; i > 0; i -= 3)
                    parteInteira.insert(i, u'.');
            r = (negativo ? QStringLiteral("-") : QString()) + parteInteira +
                (casas > 0 ? QStringLiteral(",") + parteDecimal : QString());
        }
        return porcento ? r + u'%' : r;
    }
    // "Geral": inteiros por inteiro (telefones de 11 dígitos não viram 1,2E+10), os
    // demais com até 15 algarismos significativos e vírgula.
    if (std::abs(valor) < 1e15 && valor == std::floor(valor))
        return QString::number(qint64(valor));
    // Other values keep up to 15 significant digits, so 0.1 + 0.2 shows as "0,3".
    return comVirgula(QString::number(valor, 'g', 15));
}
