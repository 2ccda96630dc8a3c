/*
 * Tests message-body helpers. convertToHTML swaps Portuguese accented letters for named entities
 * and leaves everything else as it is. tirarUnicode removes charset=unicode declarations.
 * normalizarCrLf turns every line ending into CRLF and ends the last line. corpoVisualizacao adds
 * br tags only to plain text, and deveImportar decides whether pasted code is a link to import.
 * The two string-to-string conversions share one table of cases.
 */
#include "compose/FormatosMensagem.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

using namespace FormatosMensagem;

namespace {

// A function pointer lets a single loop cover both conversions, and nome names the failing row.
struct CasoConversao {
    const char* nome;
    QString (*funcao)(const QString&);
    const char* entrada;
    const char* saida;
};

// As duas limpezas do corpo numa tabela só: cada linha diz qual função, o que entra e o
// que sai.
const CasoConversao gCasos[] = {
    {"frase", convertToHTML, "Atenção: promoção válida",
     "Aten&ccedil;&atilde;o: promo&ccedil;&atilde;o v&aacute;lida"},
    {"minusculas", convertToHTML, "á é í ó ú â ê ô ã õ ç à ª º",
     "&aacute; &eacute; &iacute; &oacute; &uacute; &acirc; &ecirc; &ocirc; &atilde; &otilde; "
     "&ccedil; &agrave; &ordf; &ordm;"},
    {"maiusculas", convertToHTML, "Á É Í Ó Ú Â Ê Ô Ã Õ Ç À",
     "&Aacute; &Eacute; &Iacute; &Oacute; &Uacute; &Acirc; &Ecirc; &Ocirc; &Atilde; &Otilde; "
     "&Ccedil; &Agrave;"},
    {"fora da tabela", convertToHTML, "Müller & Cia", "Müller & Cia"},
    {"outros acentos", convertToHTML, "è ñ ü ì ò Ü È ò ¿ ©", "è ñ ü ì ò Ü È ò ¿ ©"},
    {"entidade existente", convertToHTML, "&aacute; &amp; <b>\"x\"</b>",
     "&aacute; &amp; <b>\"x\"</b>"},
    {"campo e emoji", convertToHTML, "Olá [[nome]] 🎉", "Ol&aacute; [[nome]] 🎉"},
    {"vazio", convertToHTML, "", ""},
    {"unicode maiusculo", tirarUnicode, "<meta content=\"text/html; CHARSET=UNICODE\">",
     "<meta content=\"text/html; \">"},
    {"unicode aspas duplas", tirarUnicode, "<meta charset=\"unicode\">", "<meta >"},
    {"unicode aspas simples", tirarUnicode, "<meta charset='Unicode'>", "<meta >"},
    {"utf-8 fica", tirarUnicode, "<meta charset=utf-8>", "<meta charset=utf-8>"},
    {"varias", tirarUnicode, "charset=unicode;charset=Unicode;x", ";;x"},
};

TEST(FormatosMensagemTest, entidadesETirarUnicode) {
    for (const CasoConversao& c : gCasos)
        EXPECT_EQ(c.funcao(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.nome;
}

TEST(FormatosMensagemTest, asVinteESeisLetrasViramEntidades) {
    // Cada letra acentuada do português, e só elas, sai do texto.
    const QString letras = QStringLiteral("áéíóúÁÉÍÓÚâêôÂÊÔãõÃÕçÇàÀªº");
    // Guards the literal: if a letter were lost or added, the entity count below would prove
    // nothing.
    ASSERT_EQ(letras.size(), 26);
    const QString r = convertToHTML(letras);
    // Every output character must be ASCII, so no accented letter survives.
    for (const QChar c : r)
        EXPECT_LT(c.unicode(), 0x80) << r.toStdString();
    // One entity per letter, hence exactly 26 ampersands.
    EXPECT_EQ(r.count(QLatin1Char('&')), 26);
}

TEST(FormatosMensagemTest, quebrasDeLinhaViramCrLfComFinal) {
    // A lone \r also counts as a line break. "\r\n\r" gives two breaks, text without a final break
    // gets one, and empty input stays empty.
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\n", "a\r\n\r\n"},
        {"a\r\n\rb", "a\r\n\r\nb\r\n"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(normalizarCrLf(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida))
            << c.entrada;
}

TEST(FormatosMensagemTest, visualizacaoSoQuebraLinhasDeTextoPuro) {
    // In plain text the br goes between the \r and the \n of each break.
    EXPECT_EQ(corpoVisualizacao(QStringLiteral("linha 1\r\nlinha 2")),
              QStringLiteral("linha 1\r<br />\nlinha 2"));
    EXPECT_EQ(corpoVisualizacao(QStringLiteral("<b>x</b>\r\ny")), QStringLiteral("<b>x</b>\r\ny"));
    // A lowercase anchor tag marks the body as HTML just as a b tag does.
    EXPECT_EQ(corpoVisualizacao(QStringLiteral("<a href=x>\r\ny")),
              QStringLiteral("<a href=x>\r\ny"));
    // "<A" maiúsculo não conta: a regra olha maiúsculas
    EXPECT_EQ(corpoVisualizacao(QStringLiteral("<A HREF=x>\r")),
              QStringLiteral("<A HREF=x>\r<br />"));
}

TEST(FormatosMensagemTest, regraDeImportarAoColar) {
    const QString base = QStringLiteral("https://msg.exemplo.com.br/m/");
    const QString curto = base + QStringLiteral("abc123");
    // "<p>", 80 x's and the address: far over the length limit, and not starting with the base.
    const QString longo = QStringLiteral("<p>") + QString(80, QLatin1Char('x')) + curto;
    // Padding the address with spaces to 79 characters still imports, while 80 does not. The
    // length limit therefore counts the untrimmed text, even though leading and trailing blanks
    // are otherwise tolerated. An empty or blank base never imports.
    const struct {
        const char* nome;
        QString codigo;
        QString base;
        bool importa;
    } casos[] = {
        {"endereco colado", curto, base, true},
        {"com brancos nas pontas", QStringLiteral("  ") + curto + QStringLiteral("\n"), base, true},
        {"base vazia nunca", curto, QString(), false},
        {"base em branco nunca", curto, QStringLiteral("   "), false},
        {"80 ou mais caracteres", longo, base, false},
        {"79 caracteres", curto + QString(79 - curto.size(), QLatin1Char(' ')), base, true},
        {"80 caracteres", curto + QString(80 - curto.size(), QLatin1Char(' ')), base, false},
        {"outro endereco", QStringLiteral("https://outro.com/m/1"), base, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(deveImportar(c.codigo, c.base), c.importa) << c.nome;
}

} // namespace
