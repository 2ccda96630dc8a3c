#include "PastaTeste.h"
#include "core/NotificadorRoteiro.h"
#include "extraction/TdtmExtrator.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString extrair(const QString& texto) {
    TdtmExtrator e;
    return e.getEmails(texto);
}

QString linhas(std::initializer_list<const char*> l) {
    QString r;
    for (const char* s : l)
        r += QString::fromUtf8(s) + QStringLiteral("\r\n");
    return r;
}

} // namespace

// As regras que decidem o que é endereço, caso a caso.
TEST(ExtracaoEmails, regrasDosCandidatos) {
    struct Caso {
        const char* nome;
        QString texto;
        QString esperado;
    } casos[] = {
        {"vírgula e ponto final ficam de fora", "Contato: ana@exemplo.com.br, bia@exemplo.com.br.",
         linhas({"ana@exemplo.com.br", "bia@exemplo.com.br"})},
        {"link mailto entre aspas", R"(<a href="mailto:ana@example.com">Fale</a>)",
         linhas({"ana@example.com"})},
        {"MAILTO em maiúsculas também sai", "MAILTO:Ana@Example.com", linhas({"Ana@Example.com"})},
        {"dois-pontos: fica o que vem depois", "E-mail:ana@loja.com.br",
         linhas({"ana@loja.com.br"})},
        {"ponto de interrogação corta o resto", "ana@example.com?assunto",
         linhas({"ana@example.com"})},
        // o "=" é recusado antes do corte no "?"
        {"parâmetro com igual recusa tudo", "ana@example.com?subject=Pedido", QString()},
        {"sem ponto no domínio", "usuario@localhost", QString()},
        {"parênteses recusam", "a(b)@example.com", QString()},
        {"número de versão recusa", "v1.0.3@example.com", QString()},
        {"reticências recusam", "ana...@example.com", QString()},
        {"barra recusa", "http://x.com/ana@example.com", QString()},
        {"sublinhado no começo", "_joe@example.com", QString()},
        {"arroba solto no fim", "ana@ fim", QString()},
        {"arroba no começo", "@example.com", QString()},
        {"apóstrofo e aspas no fim saem", "'ana@example.com'", QString()},
        {"apóstrofo só no fim", "ana@example.com'", linhas({"ana@example.com"})},
        {"tab, ponto e vírgula e sinais de menor e maior separam",
         "Ana <ana@x.com.br>;bia@y.com.br\tcaio@z.net",
         linhas({"ana@x.com.br", "bia@y.com.br", "caio@z.net"})},
        {"quebra de linha separa", "ana@x.com.br\r\nbia@y.com.br",
         linhas({"ana@x.com.br", "bia@y.com.br"})},
        {"espaço sem quebra da página da web separa",
         QStringLiteral("E-mail:\u00A0ana@x.com.br\u00A0(comercial)"), linhas({"ana@x.com.br"})},
        {"sem arroba nenhum", "nada aqui para ver", QString()},
        {"texto vazio", "", QString()},
        // repetido (sem diferença de maiúsculas) sai uma vez, a grafia da primeira vez
        {"repetidos e ordem", "zeca@x.com ana@x.com ANA@X.COM bia@x.com",
         linhas({"ana@x.com", "bia@x.com", "zeca@x.com"})},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(extrair(c.texto), c.esperado) << c.nome;
}

// Fins de domínio cortados são completados; os domínios de verdade que terminam com as
// mesmas letras ficam como estão.
TEST(ExtracaoEmails, completaFinsCortados) {
    struct Caso {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"ana@gmail.co", "ana@gmail.com"},          {"ana@uol.com.b", "ana@uol.com.br"},
        {"ana@provedor.ne", "ana@provedor.net"},    {"ana@gmail.c", "ana@gmail.com"},
        {"ana@loja.online", "ana@loja.online"},     {"ana@site.info", "ana@site.info"},
        {"ana@empresa.de", "ana@empresa.de"},       {"ana@gmail.com", "ana@gmail.com"},
        {"ana@escola.edu.br", "ana@escola.edu.br"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(extrair(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida) + "\r\n")
            << c.entrada;
}

// A janela: até 100 caracteres antes do "@" e 200 ao todo; o que passa disso é cortado.
TEST(ExtracaoEmails, limitesDaJanela) {
    const QString local100 = QString(100, u'a');
    const QString local130 = QString(30, u'b') + local100;
    // parte local de 130 caracteres: sobram os 100 que cabem na janela
    EXPECT_EQ(extrair(local130 + "@exemplo.com.br"), local100 + "@exemplo.com.br\r\n");
    // domínio cortado pela janela: 100 antes + "@" + 99 depois
    const QString dominio = QString(120, u'd') + ".com";
    EXPECT_EQ(extrair(local100 + "@" + dominio), QString());
    const QString dominioCabe = QString(94, u'd') + ".com"; // 98 caracteres: cabe
    EXPECT_EQ(extrair(local100 + "@" + dominioCabe), local100 + "@" + dominioCabe + "\r\n");
    const QString dominioCortado = QString(96, u'd') + ".co"; // 99: cabe até o "o"
    EXPECT_EQ(extrair(local100 + "@" + dominioCortado + "m"),
              local100 + "@" + dominioCortado + "m\r\n");
    // sem separador entre os dois: o primeiro domínio vai até o fim, e a janela do
    // segundo "@" não volta para antes do "@" anterior
    const QString meio = QString(50, u'c');
    EXPECT_EQ(extrair("ana@x.com.br" + meio + "@y.com.br"),
              "ana@x.com.br" + meio + "@y.com.br\r\nx.com.br" + meio + "@y.com.br\r\n");
}

class ExtracaoEmailsProgresso : public PastaTeste {};

// Progresso e cancelamento: o cancelamento vale depois do "@" em curso e devolve o que já
// foi achado.
TEST_F(ExtracaoEmailsProgresso, cancelarDevolveOQueJaAchou) {
    QString texto;
    for (int i = 0; i < 2000; ++i)
        texto += QStringLiteral("pessoa%1@exemplo.com.br ").arg(i, 4, 10, QLatin1Char('0'));
    gNotif.setCancelou(true);
    const QString r = extrair(texto);
    EXPECT_EQ(r, "pessoa0000@exemplo.com.br\r\n");
    ASSERT_EQ(gNotif.legendas.size(), 3);
    EXPECT_EQ(gNotif.legendas.at(0), "Processados: 0");
    EXPECT_EQ(gNotif.legendas.at(1), "E-mails encontrados: 0");

    gNotif.setCancelou(false);
    const QStringList todos = extrair(texto).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(todos.size(), 2000);
    EXPECT_EQ(todos.last(), "pessoa1999@exemplo.com.br");
}
