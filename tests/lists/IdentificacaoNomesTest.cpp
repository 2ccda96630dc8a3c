/*
 * Tests IdentificacaoNomes, which fills a "#nome" column from the local part of e-mail addresses
 * by matching them against a dictionary folder, and which generates standard addresses for each
 * domain in the list. The fixture builds the object on the list from ListaTeste, using the
 * dictionary kept in the source tree. Scripted notifier fields supply the user's answers and
 * record the messages shown. The static helpers sortByLength and chave are tested on their own.
 */
#include "lists/IdentificacaoNomes.h"

#include "ListaTeste.h"

namespace {

// O dicionário que vai ao lado do programa, direto das fontes.
QString pastaDicionario() {
    // The folder comes from the compile-time macro VEXILO_FONTES_TESTE_PADRAO, followed by a path
    // relative to it.
    return QStringLiteral(VEXILO_FONTES_TESTE_PADRAO "/../src/lists/dados");
}

} // namespace

class IdentificacaoNomesTeste : public ListaTeste {
protected:
    void SetUp() override {
        ListaTeste::SetUp();
        // Built after the base SetUp because it needs *gLista, and destroyed in TearDown before
        // the base tears that list down.
        gNomes = std::make_unique<IdentificacaoNomes>(*gLista, pastaDicionario());
    }
    void TearDown() override {
        gNomes.reset();
        ListaTeste::TearDown();
    }
    // Columns 0 and 1 are skipped; returns -1 when no column is titled "#nome".
    int colNome() const {
        for (int c = 2; c < gLista->ColCount(); ++c)
            if (gLista->cabecalho(c) == "#nome")
                return c;
        return -1;
    }
    std::unique_ptr<IdentificacaoNomes> gNomes;
};

// Blank lines and surrounding spaces are dropped, duplicates are kept, and the longest entries
// come first; empty input gives empty output.
TEST(IdentificacaoNomes, SortByLength) {
    EXPECT_EQ(IdentificacaoNomes::sortByLength("  Ana\nMariana\nMaria\nbia\nAna\n"),
              "Mariana\nMaria\nbia\nAna\nAna");
    EXPECT_EQ(IdentificacaoNomes::sortByLength(""), "");
}

// Lowercases the text and removes only some accents: ô, ã and ç are stripped, ú stays.
TEST(IdentificacaoNomes, ChaveTiraSoAlgunsAcentos) {
    EXPECT_EQ(IdentificacaoNomes::chave("Antônio"), "antonio");
    EXPECT_EQ(IdentificacaoNomes::chave("Cauã"), "caua");
    EXPECT_EQ(IdentificacaoNomes::chave("Júlio"), "júlio"); // "ú" fica
    EXPECT_EQ(IdentificacaoNomes::chave("Fogaça"), "fogaca");
}

TEST_F(IdentificacaoNomesTeste, DicionarioNomesAntesDeSobrenomes) {
    QString erro;
    const auto d = gNomes->dicionario(&erro);
    // An empty dictionary means loading failed, and erro then explains why.
    ASSERT_FALSE(d.isEmpty()) << qPrintable(erro);
    const auto posicao = [&d](const char* p) {
        for (qsizetype i = 0; i < d.size(); ++i)
            if (d[i].palavra == QString::fromUtf8(p))
                return i;
        return qsizetype(-1);
    };
    // Longer names must come before their prefixes so that "mariana…" matches Mariana rather than
    // Maria. The size check expects at least 337 entries.
    EXPECT_LT(posicao("Mariana"), posicao("Maria"));
    EXPECT_LT(posicao("Maria"), posicao("Ana"));
    EXPECT_LT(posicao("Ana"), posicao("Nascimento")); // todo nome antes de sobrenome
    EXPECT_GE(d.size(), 280 + 57);
}

TEST_F(IdentificacaoNomesTeste, RegrasDosNomes) {
    // A user names file with a "#" comment line adds "Xuxa" to the dictionary.
    gravar("nomes_usuario.txt", "# meus\nXuxa\n");
    carregar({{"", "", "marianasouza@x.com", ""},
              {"", "", "silva2020@x.com", ""},
              {"", "", "pedro.santos@x.com", ""},
              {"", "", "antonio@x.com", ""},
              {"", "", "julio@x.com", ""}, // "Júlio" só casa com o "ú"
              {"", "", "júlio.r@x.com", ""},
              {"", "", "ana@x.com", "Aninha"},  // já tem nome
              {"", "", "marina", ""},           // sem "@": sem parte local
              {"", "", "XUXA.fan@x.com", ""}}); // nome do usuário
    // Column 2 holds the addresses. The six matches are Mariana, Silva, Pedro, Antônio, Júlio and
    // Xuxa. "Aninha" was already filled in and is not counted, "julio" fails because the key of
    // Júlio keeps "ú", and "marina" has no "@".
    EXPECT_EQ(gNomes->identificarNomes(2, false), 6);
    EXPECT_EQ(coluna(colNome()), QStringList({"Mariana", "Silva", "Pedro", "Antônio", "", "Júlio",
                                              "Aninha", "", "Xuxa"}));
    EXPECT_EQ(gNotif.fades.last(), "Quantidade de registros que conseguimos atribuir um nome: 6");
}

TEST_F(IdentificacaoNomesTeste, FormaAmigavel) {
    enderecos({"xyz123@x.com", "semarroba", "bruno@x.com"});
    // In friendly mode an unmatched address gets "@" plus its local part ("@" alone when there is
    // no "@"), and these rows count toward the total of 3.
    EXPECT_EQ(gNomes->identificarNomes(2, true), 3);
    EXPECT_EQ(coluna(colNome()), QStringList({"@xyz123", "@", "Bruno"}));
}

TEST_F(IdentificacaoNomesTeste, SemDicionarioAvisa) {
    // A folder with no dictionary files gives 0 matches and a warning.
    IdentificacaoNomes semArquivos(*gLista, caminho("nada"));
    enderecos({"ana@x.com"});
    EXPECT_EQ(semArquivos.identificarNomes(2, false), 0);
    EXPECT_TRUE(gNotif.ultimaMensagem().startsWith("O dicionário de nomes não foi encontrado"));
}

TEST_F(IdentificacaoNomesTeste, GerarUmaVezPorDominio) {
    enderecos({"a@loja.com.br", "b@loja.com.br", "c@LOJA.com.br", "x@outra.net", "semdominio@",
               "localhost"});
    // The prefix text is split into trimmed, non-blank lines. Each prefix is paired once with each
    // distinct lowercased domain, and text with no "@" counts as a whole domain. With true, the
    // two dotted domains also get their first label as a local part. The result comes back sorted.
    const QStringList g = gNomes->gerarEnderecos(2, "contato\n\n sac \n", true);
    EXPECT_EQ(g, QStringList({"contato@localhost", "contato@loja.com.br", "contato@outra.net",
                              "loja@loja.com.br", "outra@outra.net", "sac@localhost",
                              "sac@loja.com.br", "sac@outra.net"}));
}

TEST_F(IdentificacaoNomesTeste, GeradosEntramPelaJanelaDeInsercao) {
    enderecos({"a@loja.com.br"});
    // The scripted text of the insertion window; only the addresses given here are appended to
    // column 2.
    gNotif.entradas = {"contato@loja.com.br\nsac@loja.com.br"}; // o que o usuário confirmou
    gNomes->gerarEmailPadrao(2, "contato\nsac", false);
    EXPECT_EQ(coluna(2), QStringList({"a@loja.com.br", "contato@loja.com.br", "sac@loja.com.br"}));
    EXPECT_EQ(gNotif.fades.first(), "E-mails gerados: 2");
}
