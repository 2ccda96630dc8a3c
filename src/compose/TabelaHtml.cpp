/*
 * Builds the "Inserir tabela" HTML from the dialog's text fields. inteiro validates the row and
 * column counts, atributo formats each attribute of the table tag, and montar emits one line per
 * tag, joined by CR LF.
 */
#include "TabelaHtml.h"

#include <QStringList>
#include <optional>

namespace {

std::optional<int> inteiro(const QString& texto, const QString& campo, QString* erro) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) {
        if (erro)
            *erro = QStringLiteral("%1: \"%2\" não é um número inteiro válido.")
                        .arg(campo, texto.trimmed());
        return std::nullopt;
    }
    // A negative count passes here and makes the loops in montar produce no rows or cells.
    if (n > TabelaHtml::kMaximo) {
        if (erro)
            *erro = QStringLiteral("%1: a tabela pode ter no máximo %2.")
                        .arg(campo)
                        .arg(TabelaHtml::kMaximo);
        return std::nullopt;
    }
    return n;
}

// Um atributo da marca <table>: espaço, nome, =, valor entre aspas e mais um espaço. As
// aspas de dentro do valor não podem fechar o atributo antes da hora.
QString atributo(const char* nome, const QString& valor) {
    // Each attribute carries a space on both sides, so consecutive attributes end up separated by
    // two spaces.
    return QStringLiteral(" %1=\"%2\" ").arg(QLatin1String(nome), valor.trimmed().toHtmlEscaped());
}

} // namespace

QString TabelaHtml::montar(QString* erro) const {
    const auto nLinhas = inteiro(linhas, QStringLiteral("qtd. linhas"), erro);
    if (!nLinhas)
        return {};
    const auto nColunas = inteiro(colunas, QStringLiteral("qtd. colunas"), erro);
    if (!nColunas)
        return {};
    QStringList r;
    // With percentual set, "100" becomes width="100%"; otherwise the number is written bare.
    r << QStringLiteral("<table") +
             atributo("width", largura.trimmed() + (percentual ? QStringLiteral("%") : QString())) +
             atributo("border", borda) + atributo("cellspacing", espacamento) +
             atributo("cellpadding", larguraBorda) + QStringLiteral(">");
    // Rows "2" and columns "3" give two <tr> blocks of three cells each.
    for (int l = 0; l < *nLinhas; ++l) {
        r << QStringLiteral("<tr>");
        for (int c = 0; c < *nColunas; ++c)
            r << QStringLiteral("<td>&nbsp</td>");
        r << QStringLiteral("</tr>");
    }
    r << QStringLiteral("</table>");
    return r.join(QStringLiteral("\r\n"));
}
