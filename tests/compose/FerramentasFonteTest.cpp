#include "compose/FerramentasFonte.h"

#include "ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* fonte;
    const char* esperado;
};

TEST(FerramentasFonteTest, organizarPoeUmaMarcaDeEstruturaPorLinhaComRecuo) {
    const Caso casos[] = {
        // a tabela simples: 4 espaços por nível, o fechamento no recuo de quem abriu
        {"<table><tr><td>x</td></tr></table>",
         "<table>\r\n        <tr>\r\n            <td>x\r\n            </td>\r\n"
         "        </tr>\r\n    </table>"},
        // quebras, tabulações e tbody somem; span e b ficam na linha
        {"<p>\r\n\t<span>um</span>  <b>dois</b>\r\n</p>",
         "<p> <span>um</span> <b>dois</b> \r\n    </p>"},
        // img e br ganham linha sem abrir nível
        {"<div>a<br>b<img src=\"x.png\"></div>",
         "<div>a\r\n    <br>b\r\n    <img src=\"x.png\">\r\n    </div>"},
        {"<TABLE><TBODY><TR><TD>x</TD></TR></TBODY></TABLE>",
         "<TABLE>\r\n        <TR>\r\n            <TD>x\r\n            </TD>\r\n"
         "        </TR>\r\n    </TABLE>"},
        // "<link" começa como "<li": abre um nível (sempre foi assim)
        {"<head><link rel=\"x\"></head>", "<head>\r\n        <link rel=\"x\">\r\n        </head>"},
        // duas palavras separadas só por uma quebra de linha continuam duas palavras
        {"<p>Olá\nmundo</p>", "<p>Olá mundo\r\n    </p>"},
        {"<p>Olá\r\n\tmundo</p>", "<p>Olá mundo\r\n    </p>"},
        // o conteúdo de pre e textarea fica como estava, com as marcas de dentro
        {"<div><pre>linha 1\n\tlinha  2\n<b>x</b></pre></div>",
         "<div>\r\n        <pre>linha 1\n\tlinha  2\n<b>x</b></pre>\r\n    </div>"},
        {"<p>a</p><TEXTAREA name=\"t\">  <td>\r\n  </TEXTAREA>",
         "<p>a\r\n    </p><TEXTAREA name=\"t\">  <td>\r\n  </TEXTAREA>"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FerramentasFonte::organizarCodigo(QString::fromUtf8(c.fonte)),
                  QString::fromUtf8(c.esperado))
            << c.fonte;
}

TEST(FerramentasFonteTest, compactarJuntaTudoNumaLinhaSemColarPalavras) {
    const Caso casos[] = {
        {"<p> a  b </p> <p>c</p>", "<p> a b </p><p>c</p>"},
        {"<p>Olá\nmundo</p>", "<p>Olá mundo</p>"},
        {"<p>Olá\r\nmundo</p>\r\n<p>\tfim</p>", "<p>Olá mundo</p><p> fim</p>"},
        {"<table>\r\n<tbody>\r\n<tr><td>x</td></tr>\r\n</TBODY>\r\n</table>",
         "<table><tr><td>x</td></tr></table>"},
        // pre e textarea intocados, até o "> <" de dentro
        {"<div>\n  <pre> <b>x</b>\n\n  y</pre>  </div>", "<div><pre> <b>x</b>\n\n  y</pre></div>"},
        {"<textarea>a\tb</textarea> <p>c</p>", "<textarea>a\tb</textarea><p>c</p>"},
        // pre sem fechamento: o resto fica como está
        {"<p>a  b</p><pre>\n  x", "<p>a b</p><pre>\n  x"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FerramentasFonte::compactarCodigo(QString::fromUtf8(c.fonte)),
                  QString::fromUtf8(c.esperado))
            << c.fonte;
}

} // namespace
