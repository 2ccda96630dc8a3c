#include "ArquivosTeste.h"
#include "extraction/TdtmExtrator.h"
#include "lists/DivisorCampos.h"
#include "lists/LeitorArquivoTexto.h"

#include <QStringList>

namespace {

QStringList campos(const QString& linha, QChar sep) {
    DivisorCampos d(sep);
    QStringList r;
    if (!d.dividir(linha))
        return {QStringLiteral("<aberto>")};
    for (qsizetype i = 0; i < d.quantidade(); ++i)
        r << d.campo(i).toString();
    return r;
}

} // namespace

TEST(DivisorCampos, separadorPelaPrimeiraLinha) {
    struct Caso {
        const char* linha;
        QChar esperado;
    } casos[] = {
        {"a@x.com;Ana", u';'},
        {"a@x.com\tAna", u'\t'},
        {"a@x.com,Ana", u','},
        {"a@x.com", QChar()},
        {"a@x.com\tAna;SP", u';'},        // ";" vence a tabulação
        {"\"Silva; Ana\",a@x.com", u','}, // o ";" entre aspas não conta
        {"\"Silva, Ana\";a@x.com", u';'},
        {"Ana \"A;B\",x", u';'}, // aspas no meio do campo não abrem campo entre aspas
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DivisorCampos::escolherSeparador(QString::fromUtf8(c.linha)), c.esperado)
            << c.linha;
}

TEST(DivisorCampos, camposComESemAspas) {
    struct Caso {
        const char* linha;
        QChar sep;
        QStringList esperado;
    } casos[] = {
        {"a@x.com;Ana;SP", u';', {"a@x.com", "Ana", "SP"}},
        {"a@x.com;;SP;", u';', {"a@x.com", "", "SP", ""}},
        {"", u';', {""}},
        // sem aspas de abertura: todas as aspas somem e o separador corta (como sempre)
        {"Ana \"Aninha\" Silva;a@x.com", u';', {"Ana Aninha Silva", "a@x.com"}},
        {"Ana \"A;B\";x", u';', {"Ana A", "B", "x"}},
        // campo entre aspas guarda o separador; aspas dobradas valem uma
        {"\"Silva, Ana\";ana@x.com.br", u';', {"Silva, Ana", "ana@x.com.br"}},
        {"\"Silva; Ana\",ana@x.com.br", u',', {"Silva; Ana", "ana@x.com.br"}},
        {"\"Ana \"\"Aninha\"\"\";a@x", u';', {"Ana \"Aninha\"", "a@x"}},
        {"a@x, \"Rua A, 10\" ,SP", u',', {"a@x", "Rua A, 10 ", "SP"}},
        {"\"\";a@x", u';', {"", "a@x"}},
        {"\"a\"b\";c", u';', {"ab", "c"}},
        {"a@x.com", QChar(), {"a@x.com"}},
        {"\"a;b\"", QChar(), {"a;b"}},
        // aspas que não fecham: o campo continua na próxima linha
        {"a@x;\"Rua A", u';', {"<aberto>"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(campos(QString::fromUtf8(c.linha), c.sep), c.esperado) << c.linha;
}

class ImportacaoTeste : public ArquivosTeste {};

// A colagem: cabeçalho, forma "*", separadores, campos a mais, linhas em branco.
TEST_F(ImportacaoTeste, colarCheckTabelaDeCasos) {
    struct Caso {
        const char* nome;
        const char* texto;
        QStringList cabecalhos; // a partir da coluna 1
        QStringList dados;      // colunas 1 … unidas por "|"
        int perguntas;
    } casos[] = {
        {"endereço e nome numa lista nova",
         "ana@x.com.br;Ana",
         {"*", "#email", "#nome"},
         {"|ana@x.com.br|Ana"},
         0},
        {"cabeçalho com #",
         "#email;#nome\r\nana@x.com.br;Ana\r\nbia@x.com.br;Bia",
         {"*", "#email", "#nome"},
         {"|ana@x.com.br|Ana", "|bia@x.com.br|Bia"},
         0},
        {"forma * devolve o status",
         "*;#email;#nome;#cidade\r\n3;ana@x.com.br;Ana;SP\r\n;bia@x;Bia;RJ",
         {"*", "#email", "#nome", "#cidade"},
         {"3|ana@x.com.br|Ana|SP", "|bia@x|Bia|RJ"},
         0},
        {"tabulação",
         "ana@x.com.br\tAna\nbia@x.com.br\tBia",
         {"*", "#email", "#nome"},
         {"|ana@x.com.br|Ana", "|bia@x.com.br|Bia"},
         0},
        {"vírgulas", "ana@x.com.br,Ana", {"*", "#email", "#nome"}, {"|ana@x.com.br|Ana"}, 0},
        {"tabulação com ; na primeira linha corta no ;",
         "a@x\tA;SP\nb@x\tB;RJ",
         {"*", "#email", "#nome"},
         {"|a@x\tA|SP", "|b@x\tB|RJ"},
         0},
        // a lista nova tem 4 colunas e a primeira linha acrescenta 2: cabem 4 campos
        {"campos a mais que as colunas ficam de fora",
         "a@x;Ana\nb@x;Bia;SP;extra;x5;x6",
         {"*", "#email", "#nome", "", ""},
         {"|a@x|Ana||", "|b@x|Bia|SP|extra"},
         0},
        {"linha em branco no meio vira linha vazia",
         "a@x;Ana\n\n  \nb@x;Bia",
         {"*", "#email", "#nome"},
         {"|a@x|Ana", "||", "||", "|b@x|Bia"},
         0},
        {"CSV de formulário com aspas",
         "\"Silva, Ana\";ana@x.com.br\r\n\"Souza; Bia\";bia@x.com.br",
         {"*", "#email", "#nome"},
         {"|Silva, Ana|ana@x.com.br", "|Souza; Bia|bia@x.com.br"},
         0},
        {"campo entre aspas com quebra de linha",
         "#email;#obs\na@x;\"linha 1\nlinha 2\"\nb@x;ok",
         {"*", "#email", "#obs"},
         {"|a@x|linha 1\nlinha 2", "|b@x|ok"},
         0},
        // numa lista nova, os títulos das três primeiras colunas saem: a coluna do
        // endereço fica sem nome e a pergunta é feita (aqui, "Não")
        {"três campos sem # numa lista nova perguntam",
         "nome;email;cidade\nAna;a@x;SP",
         {"*", "#email", "#nome", ""},
         {"|nome|email|cidade", "|Ana|a@x|SP"},
         1},
        {"espaços em volta dos campos",
         "  ana@x.com.br ;  Ana  ",
         {"*", "#email", "#nome"},
         {"|ana@x.com.br|Ana"},
         0},
    };
    for (const Caso& c : casos) {
        gLista->gridStart();
        gNotif.mensagens.clear();
        gNotif.respostas = {mrNao};
        gLista->colar(QString::fromUtf8(c.texto));
        const QStringList cab = cabecalhos().mid(1);
        EXPECT_EQ(cab, c.cabecalhos) << c.nome;
        EXPECT_EQ(dados(), c.dados) << c.nome;
        EXPECT_EQ(gNotif.contar(msgTipoPergunta), c.perguntas) << c.nome;
        EXPECT_TRUE(gLista->gArquivo.isEmpty()) << c.nome;
        if (gLista->RowCount() > 1 && !c.dados.isEmpty()) {
            EXPECT_EQ(gLista->celula(1, 0), "0") << c.nome;
        }
    }
}

// Primeira linha sem "#": a pergunta decide se ela é o cabeçalho.
TEST_F(ImportacaoTeste, primeiraLinhaEhTitulo) {
    gLista->gridZerar();
    gNotif.respostas = {mrSim};
    gImportacao->colarCheck("nome;email\nAna;ana@x.com.br\nBia;bia@x.com.br");
    EXPECT_EQ(gNotif.ultimaMensagem(), "A primeira linha contém os títulos das colunas?");
    EXPECT_EQ(cabecalhos(), (QStringList{"", "*", "nome", "email"}));
    EXPECT_EQ(dados(), (QStringList{"|Ana|ana@x.com.br", "|Bia|bia@x.com.br"}));
    EXPECT_EQ(gLista->linhaAtual(), 1);

    gLista->gridZerar();
    gNotif.respostas = {mrNao};
    gImportacao->colarCheck("nome;email\nAna;ana@x.com.br");
    EXPECT_EQ(cabecalhos(), (QStringList{"", "*", "#email", ""}));
    EXPECT_EQ(dados(), (QStringList{"|nome|email", "|Ana|ana@x.com.br"}));
}

// Colar numa lista que já tem dados acrescenta; os nomes das colunas existentes ficam.
TEST_F(ImportacaoTeste, colarAcrescentaSemApagarNomes) {
    carregar({{"0", "3", "ana@x.com.br", "Ana"}});
    gLista->colar("bia@x.com.br;Bia;SP;27");
    EXPECT_EQ(cabecalhos(), (QStringList{"", "*", "#email", "#nome", "", ""}));
    EXPECT_EQ(dados(), (QStringList{"3|ana@x.com.br|Ana||", "|bia@x.com.br|Bia|SP|27"}));
    EXPECT_TRUE(gLista->gEditou);

    // texto vazio: nada muda, mas a lista deixa de contar como salva
    gLista->gArquivo = "/x/lista.txt";
    gLista->colar("   \n ");
    EXPECT_EQ(gLista->RowCount(), 3);
    EXPECT_TRUE(gLista->gArquivo.isEmpty());
}

// Cancelar no meio: "Operação cancelada", o que já entrou fica.
namespace {
// O usuário aperta "Cancelar" assim que a primeira legenda aparece.
class NotificadorQueCancela : public NotificadorRoteiro {
public:
    void stepProgress(const QString& a, const QString& b, const QString& c) override {
        NotificadorRoteiro::stepProgress(a, b, c);
        setCancelou(true);
    }
};
} // namespace

TEST_F(ImportacaoTeste, cancelarColagem) {
    NotificadorQueCancela notif;
    instalarNotificador(&notif);
    QString texto;
    for (int i = 0; i < 100; ++i)
        texto += QStringLiteral("p%1@x.com.br\n").arg(i);
    gLista->colar(texto);
    instalarNotificador(&gNotif);
    EXPECT_EQ(notif.ultimaMensagem(), "Operação cancelada");
    EXPECT_FALSE(notif.cancelou());
    // as dez primeiras linhas, até o primeiro passo, ficam
    EXPECT_EQ(gLista->RowCount(), 11);
    EXPECT_EQ(gLista->celula(10, 2), "p9@x.com.br");
}

// Uma primeira linha com campos demais não cria milhares de colunas.
TEST_F(ImportacaoTeste, primeiraLinhaComCamposDemais) {
    QStringList campos;
    for (int i = 0; i < 5000; ++i)
        campos << QStringLiteral("c%1").arg(i);
    gLista->gridZerar();
    gLista->colar("a@x.com;" + campos.join(';'));
    EXPECT_EQ(gLista->ColCount(), 2 + 1500);
    EXPECT_EQ(gNotif.ultimaMensagem(), "A primeira linha tem 5.001 campos; só os primeiros 1.500 "
                                       "viraram colunas e os outros 3.501 ficaram de fora.");
}

TEST_F(ImportacaoTeste, eliminarFinalBranco) {
    carregar({{"0", "", "a@x"}, {"0", "", ""}, {"0", "6", " "}, {"0", "", ""}});
    gLista->gEditou = false;
    gImportacao->eliminarFinalBranco();
    EXPECT_EQ(gLista->RowCount(), 2);
    EXPECT_TRUE(gLista->gEditou);
    // nunca a linha 1
    carregar({{"0", "", ""}});
    gImportacao->eliminarFinalBranco();
    EXPECT_EQ(gLista->RowCount(), 2);
}

// Extração: os endereços de um texto entram na lista como se fossem colados.
TEST_F(ImportacaoTeste, extrairEmailsParaALista) {
    TdtmExtrator extrator;
    const QString r = gImportacao->extrairEmails(
        "Fale com <a href=\"mailto:vendas@loja.com.br\">vendas</a> ou suporte@loja.com.br.",
        extrator);
    EXPECT_EQ(r, "suporte@loja.com.br\r\nvendas@loja.com.br\r\n");
    // a coluna "#nome" da lista nova continua lá, vazia
    EXPECT_EQ(dados(), (QStringList{"|suporte@loja.com.br|", "|vendas@loja.com.br|"}));
    EXPECT_EQ(gNotif.progresso.first(), "Extraindo e-mails...");
    EXPECT_FALSE(gNotif.progressoVisivel);
}
