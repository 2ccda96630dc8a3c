/*
 * Tests ComandosLista over the shared list fixture: status bar texts, the "Para" summary, status
 * changes, search and marking, clipboard copy, column commands, go-to-line, new list and the tool
 * filter. Prompts are answered from queues in gNotif (respostas for yes/no, entradas for typed
 * input), and an empty queue acts as a cancel. Flash messages are read back from gNotif.fades and
 * copied text from gCopiado.
 */
#include "lists/ComandosLista.h"

#include "ListaTeste.h"

class ComandosListaTeste : public ListaTeste {
protected:
    void SetUp() override {
        ListaTeste::SetUp();
        gCmd = std::make_unique<ComandosLista>(*gLista);
        // Sends clipboard text to gCopiado, so copy tests can read exactly what was handed to the
        // clipboard hook.
        gCmd->gAreaTransferencia = [this](const QString& t) { gCopiado = t; };
    }
    void TearDown() override {
        // Released before the base fixture tears down, the reverse of the order in SetUp.
        gCmd.reset();
        ListaTeste::TearDown();
    }
    // Returns an empty string when no flash message was shown yet, instead of calling last() on an
    // empty list.
    QString fade() const { return gNotif.fades.isEmpty() ? QString() : gNotif.fades.last(); }
    int perguntas() const { return gNotif.contar(msgTipoPergunta); }

    std::unique_ptr<ComandosLista> gCmd;
    QString gCopiado;
};

TEST_F(ComandosListaTeste, BarraDeStatus) {
    auto t = gCmd->textosStatus();
    EXPECT_EQ(t.itens, "Itens: 1"); // a lista nova tem a linha vazia
    EXPECT_EQ(t.marcados, "Marcados: 0");
    EXPECT_EQ(t.posicao, "Posição: 1");
    EXPECT_EQ(t.salvo, "Está salvo: Não");
    EXPECT_EQ(t.arquivo, "Arquivo: ");
    EXPECT_FALSE(t.salvarHabilitado);

    QStringList e;
    // 1234 rows make the item count need a thousands separator, expected as "1.234".
    for (int i = 0; i < 1234; ++i)
        e << QStringLiteral("e%1@x").arg(i);
    enderecos(e);
    gLista->selecionarLinha(5, true);
    gLista->irPara(7);
    gLista->gArquivo = QStringLiteral("/home/u/clientes.txt");
    gLista->gLastFile = QStringLiteral("/home/u/clientes.txt");
    t = gCmd->textosStatus();
    EXPECT_EQ(t.itens, "Itens: 1.234");
    EXPECT_EQ(t.marcados, "Marcados: 1");
    EXPECT_EQ(t.posicao, "Posição: 7");
    // With gArquivo and gLastFile both set to the same path, the bar reports the list as saved and
    // enables Save.
    EXPECT_EQ(t.salvo, "Está salvo: Sim");
    EXPECT_EQ(t.arquivo, "Arquivo: /home/u/clientes.txt");
    EXPECT_TRUE(t.salvarHabilitado);
}

TEST_F(ComandosListaTeste, ResumoDoCampoPara) {
    EXPECT_EQ(gCmd->textoPara(), ""); // lista nova
    const struct {
        QStringList enderecos;
        const char* para;
    } casos[] = {
        {{"a@x"}, "a@x"},
        {{"a@x", "b@x", "c@x"}, "a@x,b@x,c@x"},
        {{"a@x", "", "c@x", "d@x"}, "a@x,c@x e 1 outros"},
        {{"a@x", "b@x", "c@x", "d@x", "e@x"}, "a@x,b@x,c@x e 2 outros"},
    };
    // The expected texts fit taking the first three rows, dropping blank ones, and counting the
    // rows after them: a@x, blank, c@x, d@x gives "a@x,c@x" plus 1 other.
    for (const auto& c : casos) {
        enderecos(c.enderecos);
        EXPECT_EQ(gCmd->textoPara(), c.para) << c.enderecos.size() << " linhas";
    }
}

TEST_F(ComandosListaTeste, AlterarStatusAplicaEDesmarca) {
    enderecos({"a@x", "b@x", "c@x"});
    gLista->selecionarLinha(1, true);
    gLista->selecionarLinha(3, true);
    // Rows 1 and 3 get status 5 and their marks become "0"; row 2 was never marked and keeps an
    // empty mark.
    gCmd->alterarStatus(5);
    EXPECT_EQ(coluna(1), (QStringList{"5", "", "5"}));
    EXPECT_EQ(coluna(0), (QStringList{"0", "", "0"}));
    EXPECT_EQ(gLista->gMarcados, 0);
    EXPECT_FALSE(gLista->barraMarcadosVisivel());

    // Marks every row whose status is 5 and returns how many, here 2.
    EXPECT_EQ(gCmd->selecionarComStatus(5), 2);
    EXPECT_EQ(coluna(0), (QStringList{"1", "", "1"}));
    EXPECT_TRUE(gLista->barraMarcadosVisivel());

    // The same code 3 has one legend for setting a status and another for selecting by it.
    EXPECT_EQ(ComandosLista::legendaAlterar(3), "Caixa de saída");
    EXPECT_EQ(ComandosLista::legendaSelecionar(3), "Enviado");
    QStringList alterar, selecionar;
    for (int c : ComandosLista::codigosStatus()) {
        alterar << ComandosLista::legendaAlterar(c);
        selecionar << ComandosLista::legendaSelecionar(c);
    }
    EXPECT_EQ(alterar,
              (QStringList{"Disponível", "Inválido", "Caixa de saída", "Erro", "Excluído"}));
    EXPECT_EQ(selecionar, (QStringList{"Disponível", "Inválido", "Enviado", "Erro", "Excluído"}));
}

TEST_F(ComandosListaTeste, LocalizarMarcaOsQueTemOTextoEOsPoeEmCima) {
    carregar({{"", "", "ana@x", "Ana"},
              {"", "", "bia@x", "Bianca"},
              {"1", "", "caio@x", "Caio"},
              {"", "", "Ana.b@y", "x"},
              {"", "", "anabela@z", "Bela"}});
    // Set by hand to match the one row loaded with mark "1".
    gLista->gMarcados = 1;
    EXPECT_EQ(gCmd->localizar("Ana"), 2); // maiúsculas valem: "anabela" não
    EXPECT_EQ(gLista->gMarcados, 2);
    // Both matches are moved to the top and marked.
    EXPECT_EQ(coluna(0).mid(0, 2), (QStringList{"1", "1"}));
    QStringList emCima = coluna(2).mid(0, 2);
    emCima.sort();
    EXPECT_EQ(emCima, (QStringList{"Ana.b@y", "ana@x"}));
    EXPECT_EQ(gLista->celula(gLista->RowCount() - 1, 0), ""); // "caio" foi desmarcado ("0")
    EXPECT_EQ(coluna(0).count("0"), 1);
    EXPECT_TRUE(gLista->barraMarcadosVisivel());
    // The cursor is placed on the first row after the search.
    EXPECT_EQ(gLista->linhaAtual(), 1);
    EXPECT_EQ(gNotif.progresso.last(), "Localizando registros...");

    // "Marcar linhas que tiverem o texto..." não desmarca
    gNotif.entradas = {"Caio"};
    // Adds the one match to the existing marks without clearing them, so the count goes from 2 to
    // 3.
    EXPECT_EQ(gCmd->marcarLinhasComTexto(), 1);
    EXPECT_EQ(gLista->gMarcados, 3);
    EXPECT_EQ(coluna(0).count("1"), 3);
    gNotif.entradas = {};
    EXPECT_EQ(gCmd->marcarLinhasComTexto(), 0); // cancelou a pergunta
    EXPECT_EQ(gLista->gMarcados, 3);
}

TEST_F(ComandosListaTeste, ZerarStatusPerguntaAntes) {
    carregar({{"1", "6", "a@x"}, {"", "3", "b@x"}, {"", "", "c@x"}});
    gLista->gMarcados = 1;
    gNotif.respostas = {mrNao};
    // A "No" answer leaves every status untouched.
    EXPECT_FALSE(gCmd->zerarStatus());
    EXPECT_EQ(coluna(1), (QStringList{"6", "3", ""}));
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Deseja alterar o status de todos os registros para \"Disponível para envio\"?");
    gNotif.respostas = {mrSim};
    EXPECT_TRUE(gCmd->zerarStatus());
    // After "Yes" every status is 1, the marked row turns to "0" and the unmarked rows keep an
    // empty mark.
    EXPECT_EQ(coluna(1), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(coluna(0), (QStringList{"0", "", ""}));
    EXPECT_EQ(gLista->gMarcados, 0);
}

TEST_F(ComandosListaTeste, CopiarJuntaAsColunasDeDadosPorPontoEVirgula) {
    carregar({{"", "6", "a@x", "Ana", "SP"}, {"1", "", "b@x", "", "RJ"}, {"", "", "c@x", "Caio"}});
    gLista->gMarcados = 1;
    // A choice between all rows and marked rows is only offered while some row is marked.
    EXPECT_TRUE(gCmd->copiaPedeEscolha());
    gCmd->copiar(false);
    // Marks and status are left out; each row joins columns 2 onward with ";" and rows are joined
    // with newlines. The third row has no fifth value, so it ends in "Caio;".
    EXPECT_EQ(gCopiado, "a@x;Ana;SP\nb@x;;RJ\nc@x;Caio;");
    EXPECT_EQ(fade(), "Dados copiados...");
    gCmd->copiar(true);
    EXPECT_EQ(gCopiado, "b@x;;RJ");
    gCmd->copiarColuna(3);
    // The header comes first and the blank value of row 2 is skipped.
    EXPECT_EQ(gCopiado, "#nome\nAna\nCaio");
    EXPECT_EQ(fade(), "Coluna #nome copiada");
    gLista->gMarcados = 0;
    EXPECT_FALSE(gCmd->copiaPedeEscolha());
}

TEST_F(ComandosListaTeste, ComandosDeColuna) {
    carregar({{"", "", "a@x", "Ana", "SP", ""}, {"", "", "b@x", "Bia", "", ""}});
    ListaTrabalho& l = *gLista;
    l.renomearColuna(4, "");
    l.renomearColuna(5, "");
    // Unnamed columns are labelled by number, with their first value in parentheses when there is
    // one; column 5 holds only blanks.
    EXPECT_EQ(gCmd->colunasParaEscolha(),
              (QStringList{"#email", "#nome", "Coluna 4 (SP)", "Coluna 5"}));

    // A marca não sai; as outras, só com "Sim"
    EXPECT_FALSE(gCmd->excluirColuna(0));
    EXPECT_EQ(gNotif.ultimaMensagem(), "Essa coluna não pode ser excluída");
    EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoErro));
    gNotif.respostas = {mrNao};
    EXPECT_FALSE(gCmd->excluirColuna(3));
    EXPECT_EQ(gNotif.ultimaMensagem(), "Deseja excluir a coluna #nome?");
    EXPECT_EQ(l.ColCount(), 6);
    gNotif.respostas = {mrSim};
    EXPECT_TRUE(gCmd->excluirColuna(3));
    // Deleting column 3 shifts the later columns left, so the SP column is now column 3.
    EXPECT_EQ(l.cabecalhos(), (QStringList{"", "*", "#email", "", ""}));
    EXPECT_EQ(coluna(3), (QStringList{"SP", ""}));
    EXPECT_EQ(fade(), "Coluna excluída");
    EXPECT_TRUE(l.gEditou);

    // Página "Excluir coluna"
    EXPECT_FALSE(gCmd->excluirColunaEscolhida(-1));
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "É preciso selecionar uma coluna para realizar essa operação");
    EXPECT_TRUE(gCmd->excluirColunaEscolhida(2)); // "Coluna 4"
    // From 5 columns to 4: the unnamed all-blank column is gone.
    EXPECT_EQ(l.ColCount(), 4);

    // Renomear colunas: cada linha normalizada; o que não dá nome deixa em branco
    const auto linhas = gCmd->linhasRenomear();
    // One pair per data column: its first value and its current header, normalized.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas.at(0), (QPair<QString, QString>{"a@x", "#email"}));
    EXPECT_EQ(linhas.at(1), (QPair<QString, QString>{"SP", ""}));
    // "E Mail" becomes "#e-mail" (lowercase, space to hyphen, "#" prefix); "#" alone gives no
    // usable name, so the header stays blank.
    gCmd->definirNomesColunas({"E Mail", "#"});
    EXPECT_EQ(l.cabecalhos(), (QStringList{"", "*", "#e-mail", ""}));
    EXPECT_EQ(fade(), "Colunas definidas");

    // F4 e "Renomear"
    gNotif.entradas = {"Cidade Natal"};
    EXPECT_EQ(gCmd->inserirColuna(), 4);
    EXPECT_EQ(l.cabecalho(4), "#cidade-natal");
    gNotif.entradas = {"#"};
    // A name that normalizes to nothing adds no column and returns -1; the next call finds the
    // input queue empty and also returns -1.
    EXPECT_EQ(gCmd->inserirColuna(), -1);
    EXPECT_EQ(gCmd->inserirColuna(), -1); // cancelou
    EXPECT_EQ(l.ColCount(), 5);
    gNotif.entradas = {"Apelido"};
    EXPECT_TRUE(gCmd->renomearColuna(3));
    EXPECT_EQ(l.cabecalho(3), "#apelido");

    gCmd->ordenar(2);
    // The flash message uses the column's header name.
    EXPECT_EQ(fade(), "#e-mail ordenado(a)");
}

TEST_F(ComandosListaTeste, IrParaLinhaSoComNumeroPositivo) {
    enderecos({"a", "b", "c", "d"});
    const struct {
        const char* digitado;
        bool foi;
        int linha;
    } casos[] = {{"3", true, 3},  {"abc", false, 3}, {"-2", false, 3},
                 {"0", false, 3}, {" 2 ", true, 2},  {"999", true, 4}};
    // Text, "-2" and "0" are rejected and the cursor stays on 3; " 2 " is accepted after trimming;
    // "999" lands on the last row, 4.
    for (const auto& c : casos) {
        gNotif.entradas = {c.digitado};
        EXPECT_EQ(gCmd->irParaLinha(), c.foi) << c.digitado;
        EXPECT_EQ(gLista->linhaAtual(), c.linha) << c.digitado;
    }
}

TEST_F(ComandosListaTeste, NovaListaPerguntaQuandoHaDados) {
    EXPECT_TRUE(gCmd->novaLista());
    EXPECT_EQ(perguntas(), 0); // lista vazia: sem pergunta

    enderecos({"a@x", "b@x"});
    gLista->gArquivo = gLista->gLastFile = QStringLiteral("/p/l.txt");
    gNotif.respostas = {mrNao};
    EXPECT_FALSE(gCmd->novaLista());
    // "No" keeps the header row plus both data rows.
    EXPECT_EQ(gLista->RowCount(), 3);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "As modificações atuais não estão salvas e serão descartadas. Deseja continuar?");
    gNotif.respostas = {mrSim};
    EXPECT_TRUE(gCmd->novaLista());
    // The new list has the header row and one empty row, the default headers and no file.
    EXPECT_EQ(gLista->RowCount(), 2);
    EXPECT_EQ(gLista->cabecalhos(), (QStringList{"", "*", "#email", "#nome"}));
    EXPECT_EQ(gLista->gArquivo, "");
    EXPECT_EQ(gLista->gLastFile, "");
}

TEST_F(ComandosListaTeste, FiltroDasFerramentas) {
    const QStringList legendas = {"Verificar sintaxe dos e-mails", "Eliminar repetidos",
                                  "Identificar nomes", "Gerar e-mails"};
    const struct {
        const char* filtro;
        QList<bool> visiveis;
    } casos[] = {
        {"", {true, true, true, true}},          {"   ", {true, true, true, true}},
        {"E-MAILS", {true, false, false, true}}, {"nomes", {false, false, true, false}},
        {"xyz", {false, false, false, false}},
    };
    // Matching ignores case and a blank filter shows every tool: "E-MAILS" matches the two legends
    // that contain "e-mails".
    for (const auto& c : casos)
        EXPECT_EQ(ComandosLista::filtrarFerramentas(legendas, c.filtro), c.visiveis) << c.filtro;
}
