// A leitura das respostas do serviço (lista e totais) e a lista na tela: ordenação pelas
// colunas e a busca.

#include "images/ClienteImagens.h"
#include "images/ModeloImagens.h"
#include "images/RegrasImagens.h"

#include <gtest/gtest.h>

namespace {

// Reads the displayed text of column c for every row in current model order, so it reflects both
// sorting and the formatting done by data().
QStringList coluna(const ModeloImagens& m, int c) {
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.index(i, c).data().toString();
    return r;
}

// lerLista parses CRLF lines of semicolon-separated name=value pairs. It keeps 3 of the 8 lines
// and drops the blank line, the line without id_file, the non-numeric tamanho_kb, the id ../x, and
// the HTML line. Unreadable or out-of-range dates are kept with a default.
TEST(LeituraLista, camposDecodificadosELinhasRuinsDeFora) {
    const QString resposta = QStringLiteral(
        "id_file=KXWZ2026;nome_original=Promo=E7=E3o ver=E3o.png;cadastro=2026-03-07 10:11:12;"
        "extensao_imagem=png;tamanho_kb=12\r\n"
        "\r\n"
        "id_file=AB;nome_original=sem data.jpg;cadastro=ontem;extensao_imagem=jpg;tamanho_kb=3\r\n"
        // "=CD" logo depois do nome do campo não é um "Í": cada valor é decodificado
        // depois de separado do nome.
        "id_file=CD;nome_original=mes 13.gif;cadastro=2026-13-40;extensao_imagem=gif;"
        "tamanho_kb=4\r\n"
        "nome_original=sem id.png;cadastro=2026-01-01;extensao_imagem=png;tamanho_kb=1\r\n"
        "id_file=EF;nome_original=tamanho ruim.png;cadastro=2026-01-01;extensao_imagem=png;"
        "tamanho_kb=muito\r\n"
        "id_file=../x;nome_original=caminho.png;cadastro=2026-01-01;extensao_imagem=png;"
        "tamanho_kb=1\r\n"
        "<html>erro</html>\r\n");
    const QList<ImagemOnline> l = ClienteImagens::lerLista(resposta);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].id, QStringLiteral("KXWZ2026"));
    EXPECT_EQ(l[0].nomeOriginal, QStringLiteral("Promoção verão.png"));
    EXPECT_EQ(l[0].extensao, QStringLiteral("png"));
    EXPECT_EQ(l[0].cadastro, QDate(2026, 3, 7));
    EXPECT_EQ(l[0].tamanhoKb, 12);
    // Data ilegível: 1º de janeiro de 2020.
    EXPECT_EQ(l[1].cadastro, QDate(2020, 1, 1));
    EXPECT_EQ(l[2].id, QStringLiteral("CD"));
    EXPECT_EQ(l[2].cadastro, QDate(2020, 1, 1));
}

// num and size are parsed independently: a field that is missing or not a number becomes -1
// without affecting the other field.
TEST(LeituraTotais, numerosQueNaoSeLeemFicamDeFora) {
    ClienteImagens::Totais t = ClienteImagens::lerTotais(QStringLiteral("num=7\r\nsize=1234\r\n"));
    EXPECT_EQ(t.arquivos, 7);
    EXPECT_EQ(t.kb, 1234);
    t = ClienteImagens::lerTotais(QStringLiteral("num=sete\r\nsize=99"));
    EXPECT_EQ(t.arquivos, -1);
    EXPECT_EQ(t.kb, 99);
    t = ClienteImagens::lerTotais(QStringLiteral("Erro interno"));
    EXPECT_EQ(t.arquivos, -1);
    EXPECT_EQ(t.kb, -1);
}

// The three rows mix upper and lower case in ids, names and extensions, and their sizes 30, 200
// and 9 sort differently as text and as numbers. Each sort check can therefore tell which
// comparison was used.
class ListaNaTela : public ::testing::Test {
protected:
    void SetUp() override {
        gModelo.showFiles({
            {QStringLiteral("b2"), QStringLiteral("Zebra.png"), QStringLiteral("png"),
             QDate(2026, 1, 5), 30},
            {QStringLiteral("A1"), QStringLiteral("abacate.JPG"), QStringLiteral("JPG"),
             QDate(2025, 12, 31), 200},
            {QStringLiteral("c3"), QStringLiteral("banana.gif"), QStringLiteral("gif"),
             QDate(2026, 2, 1), 9},
        });
    }
    ModeloImagens gModelo;
};

TEST_F(ListaNaTela, colunasEDataNoFormatoBrasileiro) {
    EXPECT_EQ(gModelo.columnCount(), 5);
    QStringList titulos;
    for (int c = 0; c < 5; ++c)
        titulos << gModelo.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos,
              (QStringList{"ID", "Nome original", "Extensão", "Cadastro", "Tamanho (kb)"}));
    EXPECT_EQ(coluna(gModelo, ModeloImagens::colCadastro),
              (QStringList{"05/01/2026", "31/12/2025", "01/02/2026"}));
}

// ordenarPor flips direction when the same column is chosen again. Names and extensions compare
// without case, so abacate sorts before Zebra and png, JPG, gif is the descending order. After the
// first choice of Extensão the order is descending while invertido() is false.
TEST_F(ListaNaTela, primeiroCliqueNoIdCrescenteNasOutrasDecrescente) {
    using M = ModeloImagens;
    // Começa pelo ID, sem inverter: o primeiro clique nele inverte (crescente).
    gModelo.ordenarPor(M::colId);
    EXPECT_EQ(coluna(gModelo, M::colId), (QStringList{"A1", "b2", "c3"}));
    gModelo.ordenarPor(M::colId);
    EXPECT_EQ(coluna(gModelo, M::colId), (QStringList{"c3", "b2", "A1"}));
    // Outra coluna: decrescente no primeiro clique, crescente no segundo.
    gModelo.ordenarPor(M::colNome);
    EXPECT_EQ(coluna(gModelo, M::colNome), (QStringList{"Zebra.png", "banana.gif", "abacate.JPG"}));
    gModelo.ordenarPor(M::colNome);
    EXPECT_EQ(coluna(gModelo, M::colNome), (QStringList{"abacate.JPG", "banana.gif", "Zebra.png"}));
    // Datas como datas (não como o texto dd/MM/yyyy).
    gModelo.ordenarPor(M::colCadastro);
    EXPECT_EQ(coluna(gModelo, M::colId), (QStringList{"c3", "b2", "A1"}));
    // Tamanho como número (200 > 30 > 9; como texto seria 9, 30, 200).
    gModelo.ordenarPor(M::colTamanho);
    EXPECT_EQ(coluna(gModelo, M::colTamanho), (QStringList{"200", "30", "9"}));
    gModelo.ordenarPor(M::colExtensao);
    EXPECT_EQ(coluna(gModelo, M::colExtensao), (QStringList{"png", "JPG", "gif"}));
    EXPECT_EQ(gModelo.colunaOrdem(), M::colExtensao);
    EXPECT_FALSE(gModelo.invertido());
}

// locateFiles searches the id followed directly by the name, ignoring case, and returns a row
// index. No match and an empty query both give 0, while an empty model gives -1.
TEST_F(ListaNaTela, buscaNoIdENoNomeSemCaixa) {
    EXPECT_EQ(gModelo.locateFiles(QStringLiteral("BANANA")), 2);
    EXPECT_EQ(gModelo.locateFiles(QStringLiteral("a1aba")), 1); // id seguido do nome
    EXPECT_EQ(gModelo.locateFiles(QStringLiteral("png")), 0);
    EXPECT_EQ(gModelo.locateFiles(QStringLiteral("nada disso")), 0);
    EXPECT_EQ(gModelo.locateFiles(QString()), 0);
    ModeloImagens vazio;
    EXPECT_EQ(vazio.locateFiles(QStringLiteral("a")), -1);
}

} // namespace
