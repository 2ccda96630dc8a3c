#include "extraction/CLPageExtractor.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

QStringList varrer(const QString& html, const char* atributo) {
    CLPageExtractor e;
    e.pTextoOriginal = html.split(QLatin1Char('\n'));
    e.seekLinks(QString(), QString::fromLatin1(atributo));
    return e.gLinksInternos;
}

std::string texto(const QStringList& l) {
    return l.join(QLatin1String(" | ")).toStdString();
}

} // namespace

TEST(CLPageExtractor, seekLinksFicaSoComImagensLocais) {
    struct Caso {
        const char* html;
        const char* atributo;
        QStringList esperado;
    } casos[] = {
        // caminho local entre aspas: entra como está
        {R"(<img src="C:\Imagens\oferta.png" width="10">)", "SRC", {R"(C:\Imagens\oferta.png)"}},
        // imagem da web num servidor com ponto no nome: o primeiro "." é do servidor
        {R"(<img src="http://www.exemplo.com.br/banner.png">)", "SRC", {}},
        {R"(<td background="C:\fundos\papel.jpg">x</td>)",
         "BACKGROUND",
         {R"(C:\fundos\papel.jpg)"}},
        // estilo com cor de fundo: o "=" seguinte é de outro atributo e não é imagem
        {R"(<td style="background-color: #fff" width=100>x</td>)", "BACKGROUND", {}},
        // sem aspas, o valor colhido leva o resto da tag; background-color derruba tudo
        {R"(<td background=fundo.jpg style=background-color:#fff>)", "BACKGROUND", {}},
        // sem aspas e sem cor de fundo: corta depois da extensão
        {R"(<img src=C:\img\a.png width=10>)", "SRC", {R"(C:\img\a.png)"}},
        // ponto final sobrando
        {R"(<img src="C:\fotos\foto.png.">)", "SRC", {R"(C:\fotos\foto.png)"}},
        // ponto no nome da pasta: o primeiro "." não é o da extensão
        {R"(<img src="C:\Meus.Docs\a.png">)", "SRC", {}},
        // apóstrofos, caixa mista no atributo, repetição mantida e ordem de aparição
        {"<IMG Src='C:\\b.gif'><img src=\"C:\\a.jpeg\">\n<img src='C:\\b.gif'>",
         "SRC",
         {R"(C:\b.gif)", R"(C:\a.jpeg)", R"(C:\b.gif)"}},
        // não é imagem
        {R"(<img src="C:\docs\arquivo.pdf">)", "SRC", {}},
        {R"(<img src="mailto:fulano@exemplo.png">)", "SRC", {}},
        // caminho num arquivo http-... continua local
        {R"(<img src="imagens/http-logo.png">)", "SRC", {"http-logo.png"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(texto(varrer(QString::fromUtf8(c.html), c.atributo)), texto(c.esperado))
            << c.html;
}

TEST(CLPageExtractor, janelaDeQuinhentosCaracteresLimitaOValorColhido) {
    // O "=" está além dos 500 caracteres a partir do atributo: nada é colhido.
    const QString longe = QStringLiteral("<img src") + QString(500, QLatin1Char(' ')) +
                          QStringLiteral("=\"C:\\a.png\">");
    EXPECT_TRUE(varrer(longe, "SRC").isEmpty());
    const QString perto = QStringLiteral("<img src") + QString(480, QLatin1Char(' ')) +
                          QStringLiteral("=\"C:\\a.png\">");
    EXPECT_EQ(texto(varrer(perto, "SRC")), "C:\\a.png");
}

TEST(CLPageExtractor, textoComCaractereQueMudaDeTamanhoNasMaiusculas) {
    // "ß" vira "SS" em maiúsculas de texto inteiro; as posições não podem andar.
    const QString html = QStringLiteral("<p>") + QString(10, QChar(0xDF)) +
                         QStringLiteral("</p><img src=\"C:\\ß\\foto.png\">");
    EXPECT_EQ(varrer(html, "SRC"), QStringList{QStringLiteral("C:\\ß\\foto.png")});
}

TEST(CLPageExtractor, limparLink) {
    struct Caso {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {R"(="C:\x\a.png)", R"(C:\x\a.png)"},
        {R"(= 'http://site/x..jpg)", "http://site/x.jpg"},
        {R"(="lixo antes http://site/a..JPEG)", "http://site/a.JPEG"},
        {R"(="img/a.png#ancora)", "img/a.png"},
        {R"(="../img/a.png)", "/img/a.png"},
        {"=\"a\tb\r\nc.png", "abc.png"},
        {R"(="a    b.png target=_blank class=x)", "a b.png =_blank =x"},
        {R"(=" mailto:x@y.com)", ""},
        {"=\"foto.png..", "foto.png"},
        {"== =x.png", "x.png"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CLPageExtractor::limparLink(QString::fromUtf8(c.entrada)).toStdString(),
                  std::string(c.saida))
            << c.entrada;
}

TEST(CLPageExtractor, ehImagem) {
    struct Caso {
        const char* entrada;
        bool aceita;
        const char* depois;
    } casos[] = {
        {R"(C:\Imagens\oferta.png)", true, R"(C:\Imagens\oferta.png)"},
        {"foto.JPG", true, "foto.JPG"},
        {"x.bmp", true, "x.bmp"},
        {"a.jpeg", true, "a.jpeg"},
        {"b.pn", false, "b.pn"}, // quatro caracteres não bastam
        {"http://www.ex.com/b.png", false, "http://www.ex.com/b.png"},
        {R"(C:\a.b\c.png)", false, R"(C:\a.b\c.png)"},
        {"doc.pdf", false, "doc.pdf"},
        // com espaço depois da extensão: o texto encurta (e a extensão fica minúscula)
        {R"(C:\img\a.PNG width=10)", true, R"(C:\img\a.png)"},
    };
    for (const auto& c : casos) {
        QString t = QString::fromUtf8(c.entrada);
        EXPECT_EQ(CLPageExtractor::ehImagem(t), c.aceita) << c.entrada;
        EXPECT_EQ(t.toStdString(), std::string(c.depois)) << c.entrada;
    }
}

namespace {

// A varredura como era antes de andar com a posição (cortava o texto lido a cada achado
// e passava o texto inteiro a maiúsculas pela tabela Unicode): a de hoje tem de dar o
// mesmo.
QStringList varrerComoAntes(const QStringList& linhas, const QString& tagLink) {
    QStringList achados;
    QString t = linhas.join(QLatin1String("\r\n"));
    QString u = t;
    for (QChar& c : u)
        c = c.toUpper();
    qsizetype p = u.indexOf(tagLink);
    while (p >= 0) {
        const QString janela = t.mid(p, 500);
        QString colhido;
        const qsizetype igual = janela.indexOf(QLatin1Char('='));
        if (igual >= 0) {
            int aspas = 0;
            int apostrofos = 0;
            for (qsizetype i = igual; i < janela.size(); ++i) {
                const QChar c = janela.at(i);
                if (c == QLatin1Char('>'))
                    break;
                if (c == QLatin1Char('"') && ++aspas == 2)
                    break;
                if (c == QLatin1Char('\'') && ++apostrofos == 2)
                    break;
                colhido += c;
            }
        }
        QString valor = CLPageExtractor::limparLink(colhido);
        if (!valor.toLower().contains(QLatin1String("background-color")) &&
            CLPageExtractor::ehImagem(valor))
            achados << valor;
        t.remove(0, p + 3);
        u.remove(0, p + 3);
        p = u.indexOf(tagLink);
    }
    return achados;
}

} // namespace

TEST(CLPageExtractorEquivalencia, mesmosAchadosQueAVarreduraAntiga) {
    const QString pecas[] = {QStringLiteral("<img src="),  QStringLiteral("SRC="),
                             QStringLiteral("Src ="),      QStringLiteral("\""),
                             QStringLiteral("'"),          QStringLiteral(">"),
                             QStringLiteral("a.png"),      QStringLiteral("/pasta/ß.JPG"),
                             QStringLiteral(" "),          QStringLiteral("background="),
                             QStringLiteral("BACKGROUND"), QStringLiteral("ﬀ"),
                             QStringLiteral("ção"),        QStringLiteral("http://x.b/y.gif"),
                             QStringLiteral("\n"),         QStringLiteral("#"),
                             QStringLiteral("sr"),         QStringLiteral("c=")};
    std::mt19937 gerador(1217);
    for (int caso = 0; caso < 3000; ++caso) {
        QString html;
        const int n = int(gerador() % 40);
        for (int i = 0; i < n; ++i)
            html += pecas[gerador() % std::size(pecas)];
        const QStringList linhas = html.split(QLatin1Char('\n'));
        for (const char* atributo : {"SRC", "BACKGROUND"}) {
            CLPageExtractor e;
            e.pTextoOriginal = linhas;
            e.seekLinks(QString(), QString::fromLatin1(atributo));
            ASSERT_EQ(e.gLinksInternos, varrerComoAntes(linhas, QString::fromLatin1(atributo)))
                << html.toStdString();
        }
    }
}
