/*
 * Tests LimpezaLista, which condemns rows by setting status column 1 to "6" when an address in
 * column 2 is repeated, invalid, found in text files, listed in an exclusion set, or over a
 * per-domain limit. It then marks those rows, moves them to the top and shows the exclusion bar.
 * The fixture wraps the list from ListaTeste, and condenados/sobreviventes split the rows by
 * status. NotificadorCancela simulates pressing Cancel when a given caption appears. Other tests
 * cover the regular-expression check against the byte fast path, LimpezaIndiceTexto against a
 * plain substring search, domain counting and in-place substitution.
 */
#include "lists/LimpezaLista.h"

#include "ListaTeste.h"
#include "core/ArquivoTexto.h"
#include "exclusion/ConjuntoExclusao.h"
#include "lists/LimpezaIndiceTexto.h"

#include <QRandomGenerator>

// Roteiro em que o usuário clica em "Cancelar" quando a janela de progresso mostra uma
// legenda que começa com o texto dado.
class NotificadorCancela : public NotificadorRoteiro {
public:
    explicit NotificadorCancela(const QString& legenda) : gLegenda(legenda) {}
    // The base records the step first, so the caption still shows up in the log even when it
    // triggers the cancel.
    void stepProgress(const QString& l1, const QString& l2, const QString& l3) override {
        NotificadorRoteiro::stepProgress(l1, l2, l3);
        // Checks all three caption lines, so the prefix can appear in any of them.
        for (const QString& l : {l1, l2, l3})
            if (l.startsWith(gLegenda))
                gCancelou = true;
    }

private:
    QString gLegenda;
};

class LimpezaListaTeste : public ListaTeste {
protected:
    void SetUp() override {
        ListaTeste::SetUp();
        gLimpeza = std::make_unique<LimpezaLista>(*gLista);
    }
    void TearDown() override {
        gLimpeza.reset();
        ListaTeste::TearDown();
    }
    // As linhas condenadas (status 6), pelo endereço, em ordem.
    QStringList condenados() const {
        QStringList r;
        for (int l = 1; l < gLista->RowCount(); ++l)
            if (gLista->celula(l, 1) == "6")
                r << gLista->celula(l, 2);
        r.sort();
        return r;
    }
    QStringList sobreviventes() const {
        QStringList r;
        for (int l = 1; l < gLista->RowCount(); ++l)
            if (gLista->celula(l, 1) != "6")
                r << gLista->celula(l, 2);
        r.sort();
        return r;
    }
    std::unique_ptr<LimpezaLista> gLimpeza;
};

// Surrounding spaces are trimmed before checking. The domain needs a dot after a non-empty first
// label, and may not end in "." or "-". Non-ASCII letters, "_" in the domain, inner spaces and
// newlines are all rejected.
TEST(ValidateEmail, CasosDoPadrao) {
    const struct {
        const char* valor;
        bool valido;
    } casos[] = {
        {"ana@exemplo.com.br", true},
        {"a_b.c+d-e@meu-dominio.com.br", true}, // "_", "." e "+" no local; hífen no rótulo
        {"  ana@exemplo.com  ", true},          // aparado antes
        {"x@a.b", true},
        {"x@a.b-c.d", true},
        {"X@A.COM", true},
        {"ana@exemplo.com.", false}, // termina em ponto
        {"ana@@exemplo.com", false},
        {"ana@x@exemplo.com", false}, // dois "@"
        {"joão@exemplo.com", false},  // acento
        {"ana@exemplo", false},       // sem ponto depois do primeiro rótulo
        {"ana@.exemplo.com", false},  // primeiro rótulo vazio
        {"ana@exemplo.com-", false},  // termina em hífen
        {"@exemplo.com", false},
        {"ana exemplo@x.com", false},
        {"ana@exem_plo.com", false},
        {"ana@exemplo.com\nb@x.com", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LimpezaLista::ValidateEmail(QString::fromUtf8(c.valor)), c.valido) << c.valor;
}

// O teste rápido por bytes responde o mesmo que a expressão regular, em textos feitos
// dos caracteres que importam para o padrão.
TEST(ValidateEmail, TesteRapidoIgualAoPadrao) {
    // A fixed seed makes any failure reproducible on every run.
    QRandomGenerator rng(17122026);
    // The alphabet includes every character class the pattern cares about, plus the non-ASCII "é",
    // a tab and "#"; strings are 0 to 11 characters long.
    const QString alfabeto = QStringLiteral("aZ09@.-_+ é\t#");
    for (int k = 0; k < 200000; ++k) {
        QString s;
        const int t = int(rng.bounded(12));
        for (int i = 0; i < t; ++i)
            s += alfabeto.at(rng.bounded(int(alfabeto.size())));
        const QByteArray b = s.trimmed().toUtf8();
        // The fast path receives the trimmed UTF-8 bytes as a pointer and a length, matching the
        // trimming that ValidateEmail does itself.
        ASSERT_EQ(LimpezaLista::emailValidoAparado({b.constData(), std::size_t(b.size())}),
                  LimpezaLista::ValidateEmail(s))
            << s.toStdString();
    }
}

TEST_F(LimpezaListaTeste, RepetidosUmSobreviventePorValor) {
    enderecos(
        {"b@x.com", "a@x.com", "a@x.com", "A@X.COM", "a@x.com", "", "", "c@x.com", "a@x.com "});
    EXPECT_EQ(gLimpeza->excluirRepetidos(2), 3);
    // Três "a@x.com" ficam um; maiúsculas e espaço fazem outro valor; dois vazios são
    // repetidos.
    EXPECT_EQ(condenados(), QStringList({"", "a@x.com", "a@x.com"}));
    EXPECT_EQ(sobreviventes(),
              QStringList({"", "A@X.COM", "a@x.com", "a@x.com ", "b@x.com", "c@x.com"}));
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
    // The condemned rows are moved to the top, so row 1 has status "6".
    EXPECT_EQ(gLista->celula(1, 1), "6"); // as condenadas em cima
}

TEST_F(LimpezaListaTeste, RepetidosSobreviveAMenorMarcaEStatus) {
    carregar({{"", "3", "a@x.com", "enviado"},
              {"", "", "a@x.com", "novo"},
              {"1", "", "a@x.com", "marcado"}});
    // The row that survives has both mark (column 0) and status empty; it wins over the row with
    // status 3 and the row with mark 1.
    EXPECT_EQ(gLimpeza->excluirRepetidos(2), 2);
    for (int l = 1; l < gLista->RowCount(); ++l) {
        if (gLista->celula(l, 1) != "6") {
            EXPECT_EQ(gLista->celula(l, 3), "novo");
        }
    }
}

TEST_F(LimpezaListaTeste, RepetidosPrimeiraLinhaIgualAoCabecalho) {
    enderecos({"#email", "ana@x.com"});
    // A data row equal to the column title counts as a repeat of the header.
    EXPECT_EQ(gLimpeza->excluirRepetidos(2), 1);
    EXPECT_EQ(condenados(), QStringList({"#email"}));
}

TEST_F(LimpezaListaTeste, RepetidosSemNenhumNaoMostraABarra) {
    enderecos({"a@x.com", "b@x.com"});
    EXPECT_EQ(gLimpeza->excluirRepetidos(2), 0);
    EXPECT_FALSE(gLista->barraExclusaoVisivel());
}

TEST_F(LimpezaListaTeste, RepetidosCanceladoGuardaOQueFez) {
    QStringList e;
    for (int i = 0; i < 30; ++i)
        e << "a@x.com";
    enderecos(e);
    NotificadorCancela n("Repetidos"); // no primeiro passo (linha 10)
    instalarNotificador(&n);
    const int r = gLimpeza->excluirRepetidos(2);
    instalarNotificador(&gNotif);
    // The cancel happens at the first step, row 10, so rows 2–10 are already condemned and stay
    // so. The result is an error-type message, the bar still shows, and the cancel flag is
    // cleared.
    EXPECT_EQ(r, 9);
    EXPECT_EQ(n.ultimaMensagem(), "Operação cancelada");
    EXPECT_EQ(n.mensagens.last().tipo, msgTipoErro);
    EXPECT_FALSE(n.gCancelou);
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
    EXPECT_EQ(gLista->celula(1, 1), "6");
}

TEST_F(LimpezaListaTeste, SeletivaCanceladaNaoMudaStatus) {
    QStringList e;
    for (int i = 0; i < 40; ++i)
        e << QStringLiteral("p%1@x.com").arg(i);
    enderecos(e);
    NotificadorCancela n("Total da lista final"); // na análise
    instalarNotificador(&n);
    LimpezaLista::OpcoesSeletiva o;
    o.maximo = "1";
    // Unlike the repeats case, cancelling during the analysis changes no status and reports an
    // information-type message.
    const int r = gLimpeza->exclusaoSeletiva(o);
    instalarNotificador(&gNotif);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(n.ultimaMensagem(), "Operação cancelada");
    EXPECT_EQ(n.mensagens.last().tipo, msgTipoInformacao);
    EXPECT_TRUE(condenados().isEmpty());
    EXPECT_EQ(gLista->gMarcados, 0);
}

TEST_F(LimpezaListaTeste, SintaxeCondenaEMarca) {
    enderecos({"bom@x.com.br", "ruim@x.com.", "dois@@x.com", "josé@x.com", "", "  ok@y.org  "});
    EXPECT_EQ(gLimpeza->excluirInvalidos(2), 4);
    EXPECT_EQ(condenados(), QStringList({"", "dois@@x.com", "josé@x.com", "ruim@x.com."}));
    EXPECT_EQ(gLista->gMarcados, 4);
    for (int l = 1; l < gLista->RowCount(); ++l)
        EXPECT_EQ(gLista->marcada(l), gLista->celula(l, 1) == "6");
    EXPECT_EQ(gLista->celula(1, 1), "6");
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
}

TEST_F(LimpezaListaTeste, ViaArquivoAchaEmQualquerLugarDoTexto) {
    gravar("enviados.txt", "mariana@x.com;Mariana\ncarlos@y.com.br\nana silva;z@w.com\n");
    gravar("outro.csv", "Pedro@Z.com\n");
    gravar("ignorado.dat", "bruno@x.com\n");
    carregar({{"", "", "ana@x.com"},      // dentro de mariana@x.com
              {"", "", " carlos@y.com "}, // aparado; prefixo de carlos@y.com.br
              {"", "", "ana silva"},      // atravessa palavras? não: está inteiro no texto
              {"", "", "pedro@z.com"},    // maiúsculas contam
              {"", "", "Pedro@Z.com"},
              {"", "", "bruno@x.com"}, // arquivo sem .txt nem .csv
              {"", "", ""},            // vazio nunca casa
              {"", "6", "z@w.com"},    // já condenada: não conta de novo
              {"", "", "silva;z"}});   // tem separador: procurada no texto inteiro
    const int n = gLimpeza->exclusaoAvancada(
        2, {caminho("enviados.txt"), caminho("outro.csv"), caminho("ignorado.dat")});
    EXPECT_EQ(n, 5);
    EXPECT_EQ(condenados(), QStringList({" carlos@y.com ", "Pedro@Z.com", "ana silva", "ana@x.com",
                                         "silva;z", "z@w.com"}));
    EXPECT_EQ(gLista->gMarcados, 5);
    EXPECT_EQ(gNotif.fades.last(), "Registros marcados: 5");
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
}

// O índice responde exatamente o que a busca no texto inteiro responderia.
TEST(LimpezaIndiceTexto, IgualABuscaNoTextoInteiro) {
    QRandomGenerator rng(20261217);
    const std::string alfabeto = "ab@.; \nc";
    for (int rodada = 0; rodada < 40; ++rodada) {
        std::string texto;
        const int tam = int(rng.bounded(200));
        for (int i = 0; i < tam; ++i)
            texto += alfabeto[rng.bounded(int(alfabeto.size()))];
        // Random texts of up to 199 characters and queries of 1–6 characters, all from an
        // eight-character alphabet, are checked against std::string::find.
        const LimpezaIndiceTexto indice(texto);
        for (int k = 0; k < 300; ++k) {
            std::string valor;
            const int t = 1 + int(rng.bounded(6));
            for (int i = 0; i < t; ++i)
                valor += alfabeto[rng.bounded(int(alfabeto.size()))];
            ASSERT_EQ(indice.contem(valor), texto.find(valor) != std::string::npos)
                << "texto [" << texto << "] valor [" << valor << "]";
        }
        // Unlike find, which matches "" at position 0, the index never reports the empty string.
        EXPECT_FALSE(indice.contem(""));
    }
}

TEST_F(LimpezaListaTeste, SeletivaDeixaNPorDominioComPrioridade) {
    enderecos({"joao@loja.com", "contato@loja.com", "ana@loja.com", "bia@loja.com", "caio@loja.com",
               "unico@outra.com"});
    LimpezaLista::OpcoesSeletiva o;
    o.maximo = "2";
    // loja.com has five rows and a maximum of 2, so three are condemned; contato@ is kept first,
    // then ana@. The domain is written to a new last column titled "#dominio".
    EXPECT_EQ(gLimpeza->exclusaoSeletiva(o), 3);
    // contato@ primeiro; depois o primeiro comum na ordem do domínio (ordenado pela linha)
    EXPECT_EQ(sobreviventes(),
              QStringList({"ana@loja.com", "contato@loja.com", "unico@outra.com"}));
    const int colDominio = gLista->ColCount() - 1;
    EXPECT_EQ(gLista->cabecalho(colDominio), "#dominio");
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
    EXPECT_EQ(gNotif.fades.last(),
              "Operação finalizada. Confirme a exclusão para eliminar os registros marcados");
}

TEST_F(LimpezaListaTeste, SeletivaGratuitosFicamENaoContam) {
    QStringList e;
    for (int i = 0; i < 8; ++i)
        e << QStringLiteral("pessoa%1@gmail.com").arg(i);
    for (int i = 0; i < 4; ++i)
        e << QStringLiteral("p%1@empresa.com.br").arg(i);
    enderecos(e);
    LimpezaLista::OpcoesSeletiva o;
    o.maximo = "1";
    o.ignorarGratuitos = true;
    o.gratuitos = LimpezaLista::provedoresGratuitosPadrao();
    // The eight gmail.com rows are neither condemned nor counted against the limit; empresa.com.br
    // keeps 1 of its 4 rows.
    EXPECT_EQ(gLimpeza->exclusaoSeletiva(o), 3);
    EXPECT_EQ(condenados(),
              QStringList({"p1@empresa.com.br", "p2@empresa.com.br", "p3@empresa.com.br"}));
}

TEST_F(LimpezaListaTeste, SeletivaQueTirariaUmaSoNaoTiraNada) {
    enderecos({"a@x.com", "b@x.com", "c@y.com"});
    LimpezaLista::OpcoesSeletiva o;
    o.maximo = "1";
    // With a maximum of 1, x.com would lose only one row, and the expected result is that nothing
    // is condemned.
    EXPECT_EQ(gLimpeza->exclusaoSeletiva(o), 0);
    EXPECT_TRUE(condenados().isEmpty());
    EXPECT_EQ(gLista->gMarcados, 0);
}

TEST_F(LimpezaListaTeste, SeletivaRecusaAntesDeMudar) {
    enderecos({"a@x.com", "b@x.com", "c@x.com"});
    LimpezaLista::OpcoesSeletiva o;
    o.maximo = "cinco";
    // A non-numeric maximum is rejected before the list changes, so no "#dominio" column is added
    // and the list still has 4 columns.
    EXPECT_EQ(gLimpeza->exclusaoSeletiva(o), 0);
    EXPECT_FALSE(gNotif.erros.isEmpty());
    EXPECT_EQ(gLista->ColCount(), 4); // nem a coluna "#dominio" nasceu

    gLista->renomearColuna(2, "#endereco");
    o.maximo = "1";
    // The address column must be titled "#email"; after renaming it, the run is refused.
    EXPECT_EQ(gLimpeza->exclusaoSeletiva(o), 0);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "A primeira coluna necessariamente precisa se chamar \"email\"");
    EXPECT_TRUE(condenados().isEmpty());
}

TEST_F(LimpezaListaTeste, ProvedoresGratuitosDoArquivo) {
    // With no file present the 14 built-in providers are used, and they are written out so the
    // user can edit them.
    EXPECT_EQ(LimpezaLista::provedoresGratuitos().size(), 14);
    EXPECT_TRUE(QFile::exists(caminho("provedores_gratuitos.txt"))); // gravada para editar
    gravar("provedores_gratuitos.txt", "@Meu.Provedor\n\n  @outro.net \n");
    // Entries read from the file are trimmed and lowercased, and blank lines are dropped.
    EXPECT_EQ(LimpezaLista::provedoresGratuitos(), QStringList({"@meu.provedor", "@outro.net"}));
}

TEST_F(LimpezaListaTeste, ListasDeExclusaoEmLote) {
    ConjuntoExclusao c;
    c.adicionar("Saiu@X.com");
    c.adicionar("*@bloqueado.com.br");
    enderecos({"saiu@x.com", " SAIU@x.COM ", "fica@x.com", "qualquer@bloqueado.com.br",
               "x@bloqueado.com.br.outro", ""});
    // Exact entries match regardless of case and surrounding spaces. "*@bloqueado.com.br" matches
    // only that exact domain, not a longer one that starts with it, and an empty cell never
    // matches.
    EXPECT_EQ(gLimpeza->excluirEmListasExclusao(c), 3);
    EXPECT_EQ(condenados(),
              QStringList({" SAIU@x.COM ", "qualquer@bloqueado.com.br", "saiu@x.com"}));
    EXPECT_EQ(gLista->gMarcados, 3);
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
}

TEST_F(LimpezaListaTeste, ListasDeExclusaoSemNenhumMostraABarraMesmoAssim) {
    ConjuntoExclusao c;
    enderecos({"a@x.com"});
    EXPECT_EQ(gLimpeza->excluirEmListasExclusao(c), 0);
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
}

TEST_F(LimpezaListaTeste, ContarDominios) {
    QStringList e;
    for (int i = 0; i < 5; ++i)
        e << QStringLiteral("p%1@Poucos.com").arg(i);
    for (int i = 0; i < 3; ++i)
        e << QStringLiteral("m%1@muitos.com").arg(i) << QStringLiteral("M%1@MUITOS.COM").arg(i);
    for (int i = 0; i < 4; ++i)
        e << QStringLiteral("q%1@quatro.com").arg(i);
    e << "semarroba"
      << "";
    enderecos(e);
    // Domains are grouped without regard to case and keep the spelling of their first occurrence;
    // results are ordered by count, highest first. quatro.com with 4 is left out while Poucos.com
    // with 5 stays, and "semarroba" and "" are ignored.
    const auto r = gLimpeza->contarDominios();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], qMakePair(QStringLiteral("muitos.com"), 6));
    EXPECT_EQ(r[1], qMakePair(QStringLiteral("Poucos.com"), 5));
    gLimpeza->mostrarContagemDominios();
    EXPECT_TRUE(condenados().isEmpty()); // só conta
}

TEST_F(LimpezaListaTeste, SubstituicaoAcoes) {
    using A = LimpezaLista::AcaoSubstituir;
    const struct {
        A acao;
        const char* texto;
        const char* por;
        QStringList antes;
        QStringList depois;
    } casos[] = {
        {A::definir, " fixo ", "", {"a", ""}, {" fixo ", " fixo "}},
        {A::adicionarFim, " .br ", "", {"x@y.com", ""}, {"x@y.com .br", ".br"}},
        {A::adicionarComeco, "Sr. ", "", {"Ana", ""}, {"Sr. Ana", "Sr."}},
        {A::substituir,
         "HOTMAIL",
         "outlook",
         {"a@hotmail.com", "b@HotMail.com.hotmail"},
         {"a@outlook.com", "b@outlook.com.outlook"}},
        {A::substituir, "", "x", {"abc"}, {"abc"}},
        {A::eliminarTrecho, "@", "", {"ana@x.com", "semarroba"}, {"anax.com", "semarroba"}},
        {A::eliminarTrecho, "COM", "", {"a@com.Com"}, {"a@."}},
    };
    for (const auto& c : casos) {
        enderecos(c.antes);
        // Row 1 is marked so the test can check that the substitution leaves marks in place.
        gLista->selecionarLinha(1, true);
        gLimpeza->substituir(2, c.acao, QString::fromUtf8(c.texto), QString::fromUtf8(c.por));
        EXPECT_EQ(coluna(2), c.depois) << c.texto;
        EXPECT_TRUE(gLista->marcada(1)); // marcas e status ficam
        EXPECT_TRUE(gLista->gEditou);
    }
}
