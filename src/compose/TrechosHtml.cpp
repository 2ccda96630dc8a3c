#include "TrechosHtml.h"

#include <QStringList>
#include <QUrl>

namespace TrechosHtml {

namespace {

// CR LF separates every line, the same separator TabelaHtml::montar uses.
const QString kCrLf = QStringLiteral("\r\n");

// A moldura comum: comentário, uma tabela de largura total com uma linha e as células.
QString moldura(const QString& comentario, const QStringList& celulas,
                const QString& cellpadding = QStringLiteral("12")) {
    // Each element of celulas becomes its own line between <tr> and </tr>. An element may be only
    // part of a cell, as the very small text and button snippets show.
    QStringList r;
    r << comentario
      << QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"%1\">")
             .arg(cellpadding)
      << QStringLiteral("<tr>");
    r += celulas;
    r << QStringLiteral("</tr>") << QStringLiteral("</table>");
    return r.join(kCrLf);
}

// Every cell gets the same near-white background. atributos is placed directly after the bgcolor
// attribute, so it has to start with a space, as the callers' strings do.
QString celula(const QString& atributos, const QString& conteudo) {
    return QStringLiteral("<td bgcolor=\"#FFFFFD\"%1>%2</td>").arg(atributos, conteudo);
}

QString span(const QString& estilo, const QString& texto) {
    // The text goes in unescaped, so callers can pass markup such as "<br>".
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(estilo, texto);
}

QString estiloTextoNormal(int pixels) {
    // Only the font size varies: 22 px for normal text and 16 px for the small two-column variant.
    return QStringLiteral("font-family:'Sarabun', 'Work Sans', 'Lucida Grande', 'Arial', "
                          "'Tahoma'; font-size: %1px; font-weight:200; color: #666666")
        .arg(pixels);
}

QString duasColunas(const QString& comentario, int pixels) {
    // Two cells in one row: the left one takes half the width and the right one is right-aligned.
    return moldura(comentario,
                   {celula(QStringLiteral(" width=\"50%\""),
                           span(estiloTextoNormal(pixels),
                                QStringLiteral("Texto em duas colunas. Esta é a primeira"))),
                    celula(QStringLiteral(" align=\"right\""),
                           span(estiloTextoNormal(pixels),
                                QStringLiteral("Texto normal. Esta é a segunda coluna")))});
}

// A moldura de página centrada: fundo cinza em volta, área branca da mensagem e o
// rodapé. No bloco de descadastramento a área de fora fica sem cor e o rodapé é o link.
QString tabelaBase(bool comFundo, const QString& rodape) {
    // An outer DIV caps the width at 732 px and centres it. Inside it, a padded cell, grey only
    // when comFundo is set, wraps a white cell with cellPadding 30. The footer sits in a separate
    // table below.
    return QStringList{
        QStringLiteral("<!-- Tabela base -->"),
        QStringLiteral("<DIV style=\"MAX-WIDTH: 732px; MARGIN: 0px auto\">"),
        QStringLiteral("<TABLE cellSpacing=10 cellPadding=10 width=\"100%\" border=0>"),
        QStringLiteral("<TR>"),
        comFundo ? QStringLiteral("<TD bgColor=#f4f4f4>") : QStringLiteral("<TD>"),
        QStringLiteral("<TABLE cellSpacing=0 cellPadding=30 width=\"100%\" border=0>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD bgColor=#ffffff></TD>"),
        QStringLiteral("</TR>"),
        QStringLiteral("</TABLE>"),
        QStringLiteral("</TD>"),
        QStringLiteral("</TR>"),
        QStringLiteral("</TABLE>"),
        QStringLiteral("<TABLE cellSpacing=10 cellPadding=10 width=\"100%\" border=0>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD>") + rodape + QStringLiteral("</TD>"),
        QStringLiteral("</TR>"),
        QStringLiteral("</TABLE>"),
        QStringLiteral("</DIV>"),
    }
        .join(kCrLf);
}

} // namespace

QList<Trecho> todos() {
    // Menu order. Each value here also needs a caption in legenda and markup in html.
    return {Trecho::TabelaBase,     Trecho::SuperTitulo,          Trecho::TituloCentralizado,
            Trecho::LinhaDivisoria, Trecho::TextoGrande,          Trecho::EspacoExtra,
            Trecho::TextoMedio,     Trecho::TextoNormal,          Trecho::TextoNormal2Colunas,
            Trecho::TextoPequeno,   Trecho::TextoPequeno2Colunas, Trecho::TextoMuitoPequeno,
            Trecho::BotaoNoCentro,  Trecho::ImagemNoCentro,       Trecho::Descadastramento};
}

// The switch has no default case, so each enumeration value needs its own case to get a caption.
QString legenda(Trecho t) {
    switch (t) {
    case Trecho::TabelaBase:
        return QStringLiteral("Inserir tabela base");
    case Trecho::SuperTitulo:
        return QStringLiteral("Super título");
    case Trecho::TituloCentralizado:
        return QStringLiteral("Título centralizado");
    case Trecho::LinhaDivisoria:
        return QStringLiteral("Linha divisória");
    case Trecho::TextoGrande:
        return QStringLiteral("Texto grande");
    case Trecho::EspacoExtra:
        return QStringLiteral("Espaço extra");
    case Trecho::TextoMedio:
        return QStringLiteral("Texto médio");
    case Trecho::TextoNormal:
        return QStringLiteral("Texto normal");
    case Trecho::TextoNormal2Colunas:
        return QStringLiteral("Texto normal - 2 colunas");
    case Trecho::TextoPequeno:
        return QStringLiteral("Texto pequeno");
    case Trecho::TextoPequeno2Colunas:
        return QStringLiteral("Texto pequeno - 2 colunas");
    case Trecho::TextoMuitoPequeno:
        return QStringLiteral("Texto muito pequeno");
    case Trecho::BotaoNoCentro:
        return QStringLiteral("Botão no centro");
    case Trecho::ImagemNoCentro:
        return QStringLiteral("Imagem no centro");
    case Trecho::Descadastramento:
        return QStringLiteral("Link de descadastramento automático");
    }
    // Reached only for a value outside the enumeration, giving an empty caption.
    return {};
}

QString html(Trecho t, const QString& enderecoDescadastro) {
    // Shared font stack. It ends in "; " so that another property can follow directly.
    const QString lucida = QStringLiteral("font-family: 'Lucida Grande', 'Arial', 'Tahoma'; ");
    switch (t) {
    case Trecho::TabelaBase:
        // Base table with the grey surround and a placeholder footer text.
        return tabelaBase(true, QStringLiteral("Texto extra de rodapé aqui, caso queira usar. "
                                               "Caso contrário, basta apagar"));
    case Trecho::SuperTitulo:
        // Large heading whose "<br>" splits it over two lines.
        return moldura(QStringLiteral("<!-- Super título -->"),
                       {celula(QStringLiteral(" align=\"center\""),
                               span(QStringLiteral("font-size: 70px; font-weight: bolder; "
                                                   "line-height: 70px; ") +
                                        lucida + QStringLiteral("color: #63BCA2;"),
                                    QStringLiteral("DESCONTO<br>DE 10%")))});
    case Trecho::TituloCentralizado:
        return moldura(QStringLiteral("<!-- Titulo centralizado-->"),
                       {celula(QStringLiteral(" align=\"center\""),
                               QStringLiteral("<b>") +
                                   span(lucida + QStringLiteral("font-size: 45px; color: #00000D"),
                                        QStringLiteral("Título enorme e centralizado")) +
                                   QStringLiteral("</b>"))});
    case Trecho::LinhaDivisoria:
        return moldura(QStringLiteral("<!-- linha divisória-->"),
                       {QStringLiteral("<td bgcolor=\"#CCCCCC\"></td>")}, QStringLiteral("1"));
    case Trecho::TextoGrande:
        return moldura(QStringLiteral("<!-- Texto grande-->"),
                       {celula({}, span(lucida + QStringLiteral("font-size: 35px; "
                                                                "font-weight:200; color: #666666"),
                                        QStringLiteral("Texto bem grande, sem centralização")))});
    case Trecho::EspacoExtra:
        // An empty cell with cellpadding 5 adds only vertical space.
        return moldura(QStringLiteral("<!-- espaço extra-->"), {celula({}, {})},
                       QStringLiteral("5"));
    case Trecho::TextoMedio:
        // Same look as the other text blocks at 28 px, with the font stack written inline instead
        // of using lucida.
        return moldura(
            QStringLiteral("<!-- Texto médio-->"),
            {celula({}, span(QStringLiteral("font-family:'Lucida Grande', 'Arial', 'Tahoma'; "
                                            "font-size: 28px; font-weight:200; color: #666666"),
                             QStringLiteral("Texto médio")))});
    case Trecho::TextoNormal:
        return moldura(QStringLiteral("<!-- Texto normal-->"),
                       {celula({}, span(estiloTextoNormal(22),
                                        QStringLiteral("Texto normal, com conforto de leitura "
                                                       "tanto no celular como em computadores")))});
    case Trecho::TextoNormal2Colunas:
        return duasColunas(QStringLiteral("<!-- Texto normal - 2 colunas -->"), 22);
    case Trecho::TextoPequeno:
        return moldura(QStringLiteral("<!-- Texto pequeno-->"),
                       {celula({}, span(lucida + QStringLiteral("font-size: 18px; "
                                                                "font-weight:100; color: #666666"),
                                        QStringLiteral("Texto pequeno. Leitura confortável no "
                                                       "computador, mas no celular já não é "
                                                       "recomendado para textos mais longos")))});
    case Trecho::TextoPequeno2Colunas:
        return duasColunas(QStringLiteral("<!-- Texto pequeno - 2 colunas -->"), 16);
    case Trecho::TextoMuitoPequeno:
        // The sentence is split across list entries, so a CR LF falls inside the span text, where
        // HTML treats it as ordinary whitespace.
        return moldura(
            QStringLiteral("<!-- Texto muito pequeno-->"),
            {QStringLiteral("<td bgcolor=\"#FFFFFD\"><span style=\"") + lucida +
                 QStringLiteral("font-size: 14px; font-weight:100; color: #666666\">Texto muito "
                                "pequeno. Dá para ser lido sem problemas no computador, "),
             QStringLiteral("mas em celulares, é muito desconfortável ler textos desse tamanho. "
                            "Totalmente sem recomendação para textos mais longos</span><br>"),
             QStringLiteral("</td>")});
    case Trecho::BotaoNoCentro:
        // The button is a nested, centred table whose single cell holds the link. The empty
        // QString entry produces a blank line after the opening <td>.
        return moldura(
            QStringLiteral("<!-- Botão-->"),
            {QStringLiteral("<td bgcolor=\"#FFFFFD\">"), QString(),
             QStringLiteral("<table align=\"center\" border=\"0\" cellpadding=\"0\" "
                            "cellspacing=\"0\" class=\"btn-mobile\" role=\"presentation\" "
                            "style=\"margin: auto;\">"),
             QStringLiteral("<tr>"),
             QStringLiteral("<td style=\"border-radius: 4px; background: #000D3C;\">"),
             QStringLiteral("<a href=\"%1\" role=\"button\" title=\"\" style=\"color:#FFFFFF;"
                            "text-decoration:none;min-width: 116px; background: #000D3C; border: "
                            "2px solid #000D3C; font-family: sans-serif; ")
                 .arg(QLatin1String(kExemploLink)),
             QStringLiteral("font-size: 16px; line-height: 16px; padding: 14px 24px; display: "
                            "block; border-radius: 4px; text-align: center; font-weight: "
                            "bold;\">consultar no app</a>"),
             QStringLiteral("</td>"), QStringLiteral("</tr>"), QStringLiteral("</table>"),
             QStringLiteral("<br>"), QStringLiteral("</td>")});
    case Trecho::ImagemNoCentro:
        // MAX-WIDTH keeps the image within the container's width.
        return moldura(QStringLiteral("<!-- Imagem centralizada -->"),
                       {celula(QStringLiteral(" align=\"center\""),
                               QStringLiteral("<img src=\"%1\" style=\"MAX-WIDTH: 100%\">")
                                   .arg(QLatin1String(kExemploImagem)))});
    case Trecho::Descadastramento:
        // The address is HTML-escaped, so its "&" separators become "&amp;" inside href.
        // "[[email]]" has no special characters and passes through unchanged.
        return tabelaBase(false, QStringLiteral("<a href=\"%1\">Clique aqui para se descadastrar e "
                                                "não receber mais</a>")
                                     .arg(enderecoDescadastro.toHtmlEscaped()));
    }
    // Same fallback as legenda for an unknown value.
    return {};
}

QString enderecoDescadastro(const QString& pagina, const QString& codigo) {
    // Only the code is percent-encoded. Page "site/sair.php" with code "a b" gives
    // "site/sair.php?action=4&email=[[email]]&idlista=1&coduser=a%20b", and the page is used as
    // typed after trimming.
    const QString p = pagina.trimmed();
    const QString c = codigo.trimmed();
    // An empty page or code gives no address at all rather than a half-built one.
    if (p.isEmpty() || c.isEmpty())
        return {};
    // O [[email]] vai como está: é o campo que o envio troca pelo endereço de quem recebe.
    return p + QStringLiteral("?action=4&email=[[email]]&idlista=1&coduser=") +
           QString::fromUtf8(QUrl::toPercentEncoding(c));
}

} // namespace TrechosHtml
