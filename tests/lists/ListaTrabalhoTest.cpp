#include "ListaTeste.h"
#include "lists/ColacaoLista.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>

class ListaTrabalhoTeste : public ListaTeste {
protected:
    // A ordem que a lista carregada deve ter: estável pelo texto-chave de cada linha,
    // comparado pelo colador (invertida quando decrescente).
    std::vector<int> ordemPeloColador(const ColacaoLista& c, int col, bool desc) const {
        const int n = gLista->grade().linhas() - 1;
        std::vector<int> ref(static_cast<std::size_t>(n));
        std::vector<QString> chaves;
        for (int i = 0; i < n; ++i) {
            ref[std::size_t(i)] = i;
            chaves.push_back(ColacaoLista::textoChave(gLista->grade(), i + 1, col));
        }
        std::stable_sort(ref.begin(), ref.end(), [&](int a, int b) {
            return c.comparar(chaves[std::size_t(a)], chaves[std::size_t(b)]) < 0;
        });
        if (desc)
            std::reverse(ref.begin(), ref.end());
        return ref;
    }

    // A forma de uma lista nova: cabeçalhos fixos e uma linha de dados vazia.
    void esperarFormaNova(const char* quando) {
        SCOPED_TRACE(quando);
        const ListaTrabalho& l = *gLista;
        EXPECT_EQ(l.RowCount(), 2);
        EXPECT_EQ(l.ColCount(), 4);
        EXPECT_EQ(l.cabecalhos(), (QStringList{"", "*", "#email", "#nome"}));
        EXPECT_EQ(linha(1), (QStringList{"", "", "", ""}));
        EXPECT_EQ(l.rowCount(), 1);
        EXPECT_EQ(l.columnCount(), 4);
        EXPECT_EQ(l.largura(0), 24);
        EXPECT_EQ(l.largura(1), 24);
        EXPECT_EQ(l.largura(2), 200);
        EXPECT_EQ(l.gMarcados, 0);
    }
    QString fade() const { return gNotif.fades.isEmpty() ? QString() : gNotif.fades.last(); }
};

TEST_F(ListaTrabalhoTeste, ListaNovaEReinicioVoltamAFormaVazia) {
    esperarFormaNova("ao criar");
    EXPECT_EQ(gLista->headerData(2, Qt::Horizontal).toString(), "#email");

    carregar({{"1", "6", "a@x.com", "Ana", "Campinas"}, {"", "", "b@x.com"}});
    gLista->gMarcados = 1;
    gLista->gridStart();
    esperarFormaNova("depois de gridStart sobre dados e uma coluna a mais");

    gLista->gridZerar();
    EXPECT_EQ(gLista->RowCount(), 2);
    EXPECT_EQ(gLista->ColCount(), 2);
    EXPECT_EQ(gLista->cabecalhos(), (QStringList{"", ""}));
    gLista->gridStart();
    esperarFormaNova("gridZerar e gridStart");

    gLista->gColunaBase = QStringLiteral("#endereco");
    gLista->gridStart();
    EXPECT_EQ(gLista->cabecalho(2), "#endereco");
}

TEST_F(ListaTrabalhoTeste, NomeDeColunaDigitadoENormalizado) {
    const struct {
        const char* digitado;
        const char* nome;
    } casos[] = {
        {"Nome", "#nome"},
        {"nome completo", "#nome-completo"},
        {"#Email", "#email"},
        {"Data\tde nascimento", "#data-de-nascimento"},
        {"#", ""}, // sobra só "#": sem nome
        {"", ""},  // idem
        {" ", "#-"},
        {"##x", "##x"}, // "###x": uma passada só troca o primeiro par
        {"CIDADE", "#cidade"},
        {"São Paulo", "#são-paulo"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ListaTrabalho::normalizarNomeColuna(QString::fromUtf8(c.digitado)),
                  QString::fromUtf8(c.nome))
            << c.digitado;
}

TEST_F(ListaTrabalhoTeste, GetFieldValueUsaALinhaAnteriorEONomeExato) {
    carregar({{"", "", "ana@x.com", "Ana"}, {"", "", "bia@x.com", "Bia"}});
    // quem chama passa o índice da linha + 1
    EXPECT_EQ(gLista->getFieldValue("##nome", 2), "Ana");
    EXPECT_EQ(gLista->getFieldValue("#nome", 3), "Bia");
    EXPECT_EQ(gLista->getFieldValue("##email", 3), "bia@x.com");
    EXPECT_EQ(gLista->getFieldValue("#Nome", 2), ""); // maiúscula: outra coluna
    EXPECT_EQ(gLista->getFieldValue("##NOME", 2), "");
    EXPECT_EQ(gLista->getFieldValue("#cidade", 2), "");
    EXPECT_EQ(gLista->getFieldValue("#nome", 99), ""); // fora da tabela
}

TEST_F(ListaTrabalhoTeste, MarcasContamUmaVezPorLinha) {
    enderecos({"a@x", "b@x", "c@x", "d@x"});
    ListaTrabalho& l = *gLista;
    l.selecionarLinha(1, true);
    l.selecionarLinha(1, true); // já marcada: não conta de novo
    EXPECT_EQ(l.gMarcados, 1);
    l.selecionarLinha(0, true); // cabeçalho: ignorado
    l.selecionarLinha(9, true); // fora: ignorado
    EXPECT_EQ(l.cabecalho(0), "");
    EXPECT_EQ(l.gMarcados, 1);
    l.selecionarLinha(2, false); // não estava marcada: nada muda
    EXPECT_EQ(coluna(0), (QStringList{"1", "", "", ""}));
    EXPECT_EQ(l.gMarcados, 1);
    l.selecionarLinha(1, false);
    EXPECT_EQ(coluna(0), (QStringList{"0", "", "", ""}));
    EXPECT_EQ(l.gMarcados, 0);

    // clique na marca: inverte; ao marcar, a barra de marcados aparece (com atraso)
    QSignalSpy barra(&l, &ListaTrabalho::barraMarcadosMudou);
    l.alternarMarca(3);
    EXPECT_EQ(l.celula(3, 0), "1");
    EXPECT_EQ(l.gMarcados, 1);
    ASSERT_EQ(barra.count(), 1);
    EXPECT_EQ(barra.at(0), (QVariantList{true, true}));
    l.alternarMarca(3);
    EXPECT_EQ(l.celula(3, 0), "0");
    EXPECT_EQ(l.gMarcados, 0);

    // Shift + clique: da âncora até a linha, nas duas direções
    l.marcarIntervalo(4, 2);
    EXPECT_EQ(coluna(0), (QStringList{"0", "1", "1", "1"}));
    EXPECT_EQ(l.gMarcados, 3);

    l.inverterMarcacao();
    EXPECT_EQ(coluna(0), (QStringList{"1", "0", "0", "0"}));
    EXPECT_EQ(l.gMarcados, 1);
    EXPECT_EQ(gNotif.progresso.last(), "Invertendo marcação...");
    l.marcarTudo();
    EXPECT_EQ(coluna(0), (QStringList{"1", "1", "1", "1"}));
    EXPECT_EQ(l.gMarcados, 4);
    EXPECT_EQ(gNotif.progresso.last(), "Marcando registros...");
    EXPECT_EQ(gNotif.legendas.value(0), "Marcados: 4");
    l.desmarcarTudo();
    EXPECT_EQ(coluna(0), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(l.gMarcados, 0);
    EXPECT_EQ(gNotif.progresso.last(), "Desmarcando registros...");

    l.selecionarLinha(2, true);
    l.cancelarMarcados();
    EXPECT_EQ(coluna(0), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(l.gMarcados, 0);
    EXPECT_FALSE(gNotif.progressoVisivel);
}

TEST_F(ListaTrabalhoTeste, MarcarSelecionadosAgeNasMarcadasOuNaLinhaAtual) {
    enderecos({"a@x", "b@x", "c@x", "d@x"});
    ListaTrabalho& l = *gLista;
    // nenhuma marcada: só a linha atual
    l.irPara(2);
    l.marcarSelecionados(5);
    EXPECT_EQ(coluna(1), (QStringList{"", "5", "", ""}));
    EXPECT_FALSE(l.barraExclusaoVisivel());

    l.selecionarLinha(1, true);
    l.selecionarLinha(3, true);
    l.marcarSelecionados(2);
    EXPECT_EQ(coluna(1), (QStringList{"2", "5", "2", ""}));

    // "Disponível" vale para a lista inteira
    l.marcarSelecionados(1);
    EXPECT_EQ(coluna(1), (QStringList{"1", "1", "1", "1"}));

    l.marcarSelecionados(6);
    EXPECT_EQ(coluna(1), (QStringList{"6", "1", "6", "1"}));
    EXPECT_TRUE(l.barraExclusaoVisivel());
    EXPECT_EQ(coluna(2), (QStringList{"a@x", "b@x", "c@x", "d@x"}));
}

TEST_F(ListaTrabalhoTeste, SelecionarPorStatusContaSoOsExatos) {
    carregar(
        {{"", "", "a@x"}, {"", "1", "b@x"}, {"", "2", "c@x"}, {"", "1", "d@x"}, {"", "6", "e@x"}});
    ListaTrabalho& l = *gLista;
    // status vazio vale 1 para marcar, mas não entra na contagem
    EXPECT_EQ(l.selecionarPorStatus(1), 2);
    EXPECT_EQ(coluna(0), (QStringList{"1", "1", "", "1", ""}));
    EXPECT_EQ(l.gMarcados, 3);
    l.cancelarMarcados();
    EXPECT_EQ(l.selecionarPorStatus(6), 1);
    EXPECT_EQ(coluna(0), (QStringList{"0", "0", "", "0", "1"}));
    EXPECT_EQ(l.selecionarPorStatus(3), 0);
    EXPECT_EQ(l.gMarcados, 1);
}

TEST_F(ListaTrabalhoTeste, ExcluirSemMarcadasCondenaSoALinhaAtualUmaVez) {
    enderecos({"a@x", "b@x", "c@x"});
    ListaTrabalho& l = *gLista;
    l.irPara(2);
    l.deleteSelected();
    EXPECT_EQ(coluna(1), (QStringList{"", "6", ""}));
    EXPECT_EQ(coluna(0), (QStringList{"", "0", ""}));
    EXPECT_EQ(l.gMarcados, 1);
    EXPECT_TRUE(l.barraExclusaoVisivel());
    l.deleteSelected(); // de novo na mesma linha: o contador não muda
    EXPECT_EQ(l.gMarcados, 1);
    EXPECT_EQ(coluna(1), (QStringList{"", "6", ""}));

    // Com marcadas, só elas (a linha atual fica como está)
    enderecos({"a@x", "b@x", "c@x"});
    l.irPara(2);
    l.selecionarLinha(1, true);
    l.selecionarLinha(3, true);
    l.deleteSelected();
    EXPECT_EQ(coluna(1), (QStringList{"6", "", "6"}));
    EXPECT_EQ(l.gMarcados, 2);

    // Cancelar: status 1, contador descontado sem ficar negativo
    l.gMarcados = 1;
    l.cancelarExclusao();
    EXPECT_EQ(coluna(1), (QStringList{"1", "", "1"}));
    EXPECT_EQ(l.gMarcados, 0);
    EXPECT_FALSE(l.barraExclusaoVisivel());
}

TEST_F(ListaTrabalhoTeste, ConfirmarComTodasCondenadasDeixaCabecalhoEUmaLinhaVazia) {
    carregar(
        {{"", "", "a@x", "Ana", "Campinas"}, {"", "", "b@x", "Bia", "Santos"}, {"", "", "c@x"}});
    ListaTrabalho& l = *gLista;
    l.renomearColuna(4, "#cidade");
    l.gArquivo = QStringLiteral("/tmp/lista.txt");
    l.gEditou = false;
    l.marcarTudo();
    l.deleteSelected();
    l.confirmarExclusao();
    EXPECT_EQ(l.RowCount(), 2);
    EXPECT_EQ(l.cabecalhos(), (QStringList{"", "*", "#email", "#nome", "#cidade"}));
    EXPECT_EQ(linha(1), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(l.gMarcados, 0);
    EXPECT_TRUE(l.gEditou);
    EXPECT_EQ(l.gArquivo, "");
    EXPECT_FALSE(l.barraExclusaoVisivel());
    EXPECT_FALSE(l.barraMarcadosVisivel());
    EXPECT_EQ(fade(), "Operação realizada. 3 registros excluídos.");
    EXPECT_TRUE(gNotif.progresso.contains("Organizando dados..."));
    EXPECT_TRUE(gNotif.progresso.contains("Excluindo registros..."));
}

TEST_F(ListaTrabalhoTeste, ConfirmarRemoveTodasAsCondenadasEMantemAsOutrasInteiras) {
    carregar({
        {"1", "6", "a@x", "Ana"}, // marcada e condenada
        {"", "6", "b@x", "Bia"},  // condenada por uma ferramenta, sem marca
        {"", "2", "c@x", "Caio"},
        {"0", "", "d@x", "Duda"},
        {"1", "3", "e@x", "Eva"},
    });
    ListaTrabalho& l = *gLista;
    l.gMarcados = 2;
    l.irPara(4);
    l.mostrarBarraExclusao(true);
    QSignalSpy removidas(&l, &QAbstractItemModel::rowsRemoved);
    l.confirmarExclusao();
    // Ordem do status (vazio, 2, 3); a marca que sobrou foi limpa.
    EXPECT_EQ(todasAsLinhas(), (QStringList{"0||d@x|Duda", "|2|c@x|Caio", "0|3|e@x|Eva"}));
    EXPECT_EQ(removidas.count(), 1); // um bloco só, do fim da tabela
    EXPECT_EQ(l.gMarcados, 0);
    EXPECT_EQ(l.linhaAtual(), 1);
    EXPECT_EQ(fade(), "Operação realizada. 2 registros excluídos.");
    EXPECT_EQ(gNotif.legendas.value(1), "Eliminados: 2");
}

TEST_F(ListaTrabalhoTeste, TextoDaColunaIncluiCabecalhoESemLinhasEmBranco) {
    carregar({{"", "6", "a@x"}, {"", "", ""}, {"", "", "   "}, {"", "", "b@x"}});
    EXPECT_EQ(gLista->getTextoColuna(2), "#email\na@x\nb@x");
    EXPECT_EQ(gLista->getTextoColuna(1), "*\n6");
    EXPECT_EQ(gLista->getTextoColuna(3), "#nome");
}

TEST_F(ListaTrabalhoTeste, InvalidarEstesEmailsCondenaComMotivo) {
    carregar({{"", "", "Ana@X.com", "Ana"},
              {"", "1", "bia@x.com", "Bia"},
              {"", "", " caio@x.com", "Caio"},
              {"", "", "duda@x.com", "Duda"}});
    ListaTrabalho& l = *gLista;
    auto linhaDe = [&](const QString& email) {
        for (int r = 1; r < l.RowCount(); ++r)
            if (l.celula(r, 2) == email)
                return r;
        return -1;
    };
    const int n =
        l.invalidarEstesEmails("ana@x.com;caixa cheia\r\n  BIA@X.COM  \ncaio@x.com;x\n", {});
    EXPECT_EQ(n, 2); // " caio@x.com" na célula: sem aparar, não casa
    ASSERT_EQ(l.ColCount(), 5);
    EXPECT_EQ(l.cabecalho(4), "#filtro");
    EXPECT_EQ(l.largura(4), 100);
    // as condenadas vêm primeiro
    EXPECT_EQ(coluna(1).mid(0, 2), (QStringList{"6", "6"}));
    EXPECT_EQ(l.celula(linhaDe("Ana@X.com"), 4), "caixa cheia");
    EXPECT_EQ(l.celula(linhaDe("bia@x.com"), 4), "");
    EXPECT_EQ(l.celula(linhaDe(" caio@x.com"), 1), "");
    EXPECT_EQ(l.celula(linhaDe("duda@x.com"), 1), "");
    EXPECT_EQ(l.linhaAtual(), 1);
    EXPECT_EQ(gNotif.legendas.value(0), "Total de registros: 4");
    EXPECT_EQ(gNotif.legendas.value(2), "Identificados: 2");

    // Com mensagem padrão: a mesma coluna, a mensagem no lugar do motivo
    EXPECT_EQ(l.invalidarEstesEmails("duda@x.com", "Descadastrado"), 1);
    EXPECT_EQ(l.ColCount(), 5);
    EXPECT_EQ(l.celula(linhaDe("duda@x.com"), 4), "Descadastrado");
    EXPECT_EQ(l.celula(linhaDe("duda@x.com"), 1), "6");

    // Sem ";" e sem mensagem numa lista sem "#filtro": nenhuma coluna nova
    gLista->gridStart();
    enderecos({"x@y"});
    EXPECT_EQ(l.invalidarEstesEmails("x@y\nz@w", {}), 1);
    EXPECT_EQ(l.ColCount(), 4);
}

TEST_F(ListaTrabalhoTeste, CriarColunaSeNaoExistirProcuraAPartirDaBase) {
    ListaTrabalho& l = *gLista;
    l.gEditou = false;
    EXPECT_EQ(l.criarColunaSeNaoExistir("#email", 150), 2);
    EXPECT_EQ(l.criarColunaSeNaoExistir("#nome", 150), 3);
    EXPECT_FALSE(l.gEditou);
    l.renomearColuna(3, "#Nome"); // o cabeçalho é comparado em minúsculas
    EXPECT_EQ(l.criarColunaSeNaoExistir("#nome", 150), 3);
    l.inserirColuna("#x", 80);
    l.inserirColuna("#X", 80);
    EXPECT_EQ(l.criarColunaSeNaoExistir("#x", 150), 5); // a última que casa
    // "*" é o cabeçalho da coluna 1, que fica fora da procura
    l.gEditou = false;
    const int c = l.criarColunaSeNaoExistir("*", 140);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(l.cabecalho(6), "*");
    EXPECT_EQ(l.largura(6), 140);
    EXPECT_TRUE(l.gEditou);
}

TEST_F(ListaTrabalhoTeste, NovaLinhaSemDialogoVaiParaOFim) {
    ListaTrabalho& l = *gLista;
    QSignalSpy cursor(&l, &ListaTrabalho::cursorMovido);
    l.definirCursor(1, 3);
    l.novalinha(true, false);
    EXPECT_EQ(l.RowCount(), 3);
    EXPECT_EQ(l.rowCount(), 2);
    EXPECT_TRUE(l.gEditou);
    ASSERT_EQ(cursor.count(), 1);
    EXPECT_EQ(cursor.at(0), (QVariantList{2, 2}));
    l.novalinha(false, false);
    EXPECT_EQ(l.linhaAtual(), 3);
    EXPECT_EQ(l.colunaAtual(), 2); // sem irColuna1, a coluna não muda
}

TEST_F(ListaTrabalhoTeste, NovaLinhaComDialogoInsereCadaLinhaDigitada) {
    ListaTrabalho& l = *gLista;
    gNotif.entradas = {"  a@x.com \n\nb@x.com\r\n"};
    l.novalinha(true, true, {});
    // a linha vazia da lista nova sai; a linha em branco do meio fica
    EXPECT_EQ(coluna(2), (QStringList{"a@x.com", "", "b@x.com"}));
    EXPECT_EQ(coluna(1), (QStringList{"", "", ""}));
    EXPECT_TRUE(l.gEditou);
    EXPECT_EQ(gNotif.progresso.last(), "Inserindo registros...");
    EXPECT_FALSE(gNotif.progressoVisivel);

    // Diálogo cancelado: nada entra, mas a linha 1 em branco sai se houver outras
    carregar({{"", "", " "}, {"", "", "x@y"}});
    l.novalinha(true, true, {});
    EXPECT_EQ(coluna(2), (QStringList{"x@y"}));
    // ... e nunca a única linha da tabela
    l.gridStart();
    l.novalinha(true, true, {});
    EXPECT_EQ(l.RowCount(), 2);
}

namespace {
// Cancela a janela de progresso no primeiro passo.
class NotificadorQueCancela : public NotificadorRoteiro {
public:
    void stepProgress(const QString& a, const QString& b, const QString& c) override {
        NotificadorRoteiro::stepProgress(a, b, c);
        gCancelou = true;
    }
};
} // namespace

TEST_F(ListaTrabalhoTeste, NovaLinhaCanceladaGuardaOQueJaEntrou) {
    NotificadorQueCancela notif;
    instalarNotificador(&notif);
    QStringList texto;
    for (int i = 0; i < 25; ++i)
        texto << QStringLiteral("e%1@x.com").arg(i);
    notif.entradas = {texto.join('\n')};
    gLista->novalinha(true, true, {});
    EXPECT_EQ(notif.ultimaMensagem(), "Operação cancelada");
    EXPECT_EQ(notif.mensagens.last().tipo, int(msgTipoInformacao));
    EXPECT_EQ(gLista->RowCount(), 11); // as dez primeiras, até o primeiro passo
    EXPECT_EQ(gLista->celula(10, 2), "e9@x.com");
    EXPECT_FALSE(notif.gCancelou);
    instalarNotificador(&gNotif);
}

TEST_F(ListaTrabalhoTeste, OrdenarComPorcentoMantemAsLinhasInteiras) {
    const QList<QStringList> linhas = {
        {"", "", "b%c@x", "Bi%a", "1%"}, {"", "6", "a%%@x", "%Ana", ""},
        {"1", "", "%z@x", "Zé%", "%%"},  {"", "2", "a%@x", "A", "x%y"},
        {"", "", "a", "%", "%"},
    };
    carregar(linhas);
    QStringList antes = todasAsLinhas();
    for (int c = 0; c < gLista->ColCount(); ++c)
        for (bool desc : {false, true}) {
            gLista->SortStringGrid(c, desc);
            QStringList depois = todasAsLinhas();
            std::sort(depois.begin(), depois.end());
            std::sort(antes.begin(), antes.end());
            EXPECT_EQ(depois, antes) << "coluna " << c << (desc ? " desc" : "");
        }
    gLista->SortStringGrid(2, false);
    EXPECT_EQ(coluna(2), (QStringList{"%z@x", "a", "a%@x", "a%%@x", "b%c@x"}));
    EXPECT_EQ(gLista->cabecalhos(), (QStringList{"", "*", "#email", "#nome", "#campo4"}));
}

TEST_F(ListaTrabalhoTeste, OrdenarIgnoraMaiusculasRespeitaAcentosEDesempataPelaLinha) {
    carregar({{"", "", "bruno@x", "B"},
              {"", "", "Ana@x", "Z"},
              {"", "", "ângela@x", "C"},
              {"", "", "ana@x", "A"},
              {"", "", "Álvaro@x", "D"},
              {"", "", "carla@x", "E"}});
    gLista->SortStringGrid(2, false);
    // "ana@x" e "Ana@x" empatam no endereço: decide o resto da linha (A antes de Z)
    EXPECT_EQ(coluna(2),
              (QStringList{"Álvaro@x", "ana@x", "Ana@x", "ângela@x", "bruno@x", "carla@x"}));
    gLista->SortStringGrid(2, true);
    EXPECT_EQ(coluna(2),
              (QStringList{"carla@x", "bruno@x", "ângela@x", "Ana@x", "ana@x", "Álvaro@x"}));
    // Status são texto: "10" vem antes de "2"; vazio antes de tudo
    carregar({{"", "2", "a"}, {"", "10", "b"}, {"", "", "c"}, {"", "1", "d"}});
    gLista->SortStringGrid(1, false);
    EXPECT_EQ(coluna(1), (QStringList{"", "1", "10", "2"}));
}

TEST_F(ListaTrabalhoTeste, OrdemIgualADoColadorEmDadosVariados) {
    // Letras com e sem acento, maiúsculas, pontuação, dígitos, e alguns caracteres que
    // só o QCollator sabe ordenar (ß, ø, acento solto, emoji).
    const QStringList pedacos = {"a", "A", "á",       "à", "â", "ã", "e", "é", "ê", "c",
                                 "ç", "Ç", "o",       "ó", "õ", "u", "ü", "n", "ñ", "z",
                                 "0", "9", "1",       ".", "-", "_", "@", "%", " ", "+",
                                 "ß", "ø", "e\u0301", "😀", "i", "í", "I", "ss"};
    QRandomGenerator r(7);
    QList<QStringList> linhas;
    for (int i = 0; i < 400; ++i) {
        QString email, nome;
        const int n = 1 + int(r.bounded(6));
        for (int k = 0; k < n; ++k)
            email += pedacos.at(r.bounded(int(pedacos.size())));
        // metade sem nenhum caractere lento, para exercitar a chave própria
        if (i % 2 == 0)
            email.remove(QRegularExpression(QStringLiteral("[ßø😀]|\u0301")));
        for (int k = 0; k < 2; ++k)
            nome += pedacos.at(r.bounded(int(pedacos.size())));
        linhas.append({QString(), QString(r.bounded(3) ? "" : "6"), email, nome});
    }
    carregar(linhas);
    const ColacaoLista& c = gLista->colacao();
    ASSERT_TRUE(c.chaveRapida());
    for (int col : {2, 3, 1}) {
        gLista->SortStringGrid(col, false);
        for (int l = 1; l + 1 < gLista->RowCount(); ++l) {
            const QString a = ColacaoLista::textoChave(gLista->grade(), l, col);
            const QString b = ColacaoLista::textoChave(gLista->grade(), l + 1, col);
            ASSERT_LE(c.comparar(a, b), 0) << "coluna " << col << ", linha " << l << ": "
                                           << a.toStdString() << " > " << b.toStdString();
        }
    }
}

TEST_F(ListaTrabalhoTeste, OrdemPeloStatusIgualAOrdenacaoEstavelPeloColador) {
    // A ordenação da limpeza (status, decrescente) tem de dar exatamente a ordem de um
    // stable_sort pelo QCollator do texto-chave, invertida: o mesmo status desempata pela
    // linha inteira, e linhas idênticas (muitas aqui) ficam na ordem inversa. Endereços
    // parecidos e longos, prefixos uns dos outros e acentos forçam a ordenação a ir além
    // dos primeiros bytes da chave.
    const QStringList pedacos = {"a", "A", "á", "ã", "e", "é", "c", "ç", "o", "õ",
                                 "0", "9", "1", ".", "-", "_", "@", "%", " ", "cliente1234"};
    const QStringList status = {"", "1", "2", "3", "5", "6", "10"};
    QRandomGenerator r(18);
    for (int rodada = 0; rodada < 4; ++rodada) {
        QList<QStringList> linhas;
        for (int i = 0; i < 600; ++i) {
            if (i > 0 && r.bounded(5) == 0) { // linha idêntica a uma anterior
                linhas.append(linhas.at(r.bounded(i)));
                continue;
            }
            QString email, nome;
            const int n = 1 + int(r.bounded(8));
            for (int k = 0; k < n; ++k)
                email += pedacos.at(r.bounded(int(pedacos.size())));
            if (i > 0 && r.bounded(4) == 0) // prefixo de outro endereço
                email = linhas.at(r.bounded(i)).at(2).left(int(r.bounded(20))) + email;
            for (int k = 0; k < int(r.bounded(3)); ++k)
                nome += pedacos.at(r.bounded(int(pedacos.size())));
            linhas.append({QString(r.bounded(2) ? "" : "1"),
                           status.at(r.bounded(int(status.size()))), email, nome});
        }
        carregar(linhas);
        const ColacaoLista& c = gLista->colacao();
        ASSERT_TRUE(c.chaveRapida());
        for (int col : {1, 2, 3, 0})
            for (bool desc : {true, false}) {
                carregar(linhas);
                const std::vector<int> ref = ordemPeloColador(c, col, desc);
                gLista->SortStringGrid(col, desc);
                ASSERT_EQ(gLista->cabecalhos(), (QStringList{"", "*", "#email", "#nome"}));
                for (int i = 0; i < int(ref.size()); ++i)
                    ASSERT_EQ(gLista->valoresLinha(i + 1), linhas.at(ref[std::size_t(i)]))
                        << "rodada " << rodada << ", coluna " << col << (desc ? " desc" : "")
                        << ", linha " << i + 1;
            }
    }
}

TEST_F(ListaTrabalhoTeste, OrdemDeListaGrandeDeRepetidosIgualAOrdenacaoEstavelPeloColador) {
    // Como a lista de um milhão de linhas da limpeza, em pequeno: quase todas com o mesmo
    // status, endereços com um começo comum longo (a ordem só se decide depois de 16, 24
    // bytes da chave), grupos de linhas repetidas de vários tamanhos (de 2 a 40 cópias, em
    // outra caixa às vezes), caracteres que o colador ignora ou põe antes de tudo no meio
    // do endereço (\u0001, tabulação) e nomes com acento que empatam com os sem acento.
    QRandomGenerator r(1217);
    QList<QStringList> linhas;
    const QStringList nomes = {"", "Joao", "João", "joão", "JOAO", "Ângela", "angela"};
    for (int i = 0; linhas.size() < 3000; ++i) {
        QString email = QStringLiteral("cliente%1@empresa%2.com.br")
                            .arg(int(r.bounded(400)), 6, 10, QLatin1Char('0'))
                            .arg(int(r.bounded(3)));
        switch (r.bounded(12)) {
        case 0:
            email.insert(int(r.bounded(int(email.size()))), QChar(0x0001));
            break;
        case 1:
            email.insert(int(r.bounded(int(email.size()))), QLatin1Char('\t'));
            break;
        case 2:
            email += QStringLiteral(".x");
            break;
        default:
            break;
        }
        QStringList linha = {QString(r.bounded(10) ? "" : "1"), QString(r.bounded(12) ? "" : "6"),
                             email, nomes.at(r.bounded(int(nomes.size())))};
        const int copias = r.bounded(4) == 0 ? 1 + int(r.bounded(i % 10 == 0 ? 40 : 3)) : 0;
        linhas.append(linha);
        for (int k = 0; k < copias; ++k) {
            QStringList c = linha;
            if (r.bounded(3) == 0)
                c[2] = c[2].toUpper();
            linhas.append(c);
        }
    }
    // embaralha: os repetidos ficam espalhados pela lista, como numa lista de verdade
    for (qsizetype i = linhas.size() - 1; i > 0; --i)
        linhas.swapItemsAt(i, r.bounded(i + 1));
    carregar(linhas);
    const ColacaoLista& c = gLista->colacao();
    ASSERT_TRUE(c.chaveRapida());
    for (int col : {1, 2})
        for (bool desc : {true, false}) {
            carregar(linhas);
            const std::vector<int> ref = ordemPeloColador(c, col, desc);
            gLista->SortStringGrid(col, desc);
            for (int i = 0; i < int(ref.size()); ++i)
                ASSERT_EQ(gLista->valoresLinha(i + 1), linhas.at(ref[std::size_t(i)]))
                    << "coluna " << col << (desc ? " desc" : "") << ", linha " << i + 1;
        }
}

TEST_F(ListaTrabalhoTeste, OrdemDeListaDeCemMilLinhasIgualAOrdenacaoEstavelPelaChave) {
    // Acima de 65.536 linhas os grupos que empatam no começo da chave são ordenados por
    // várias linhas de execução. A referência é um stable_sort pela chave inteira de cada
    // linha (a chave própria, que os testes acima conferem contra o QCollator): a ordem
    // tem de ser a mesma, repetidos espalhados e empates incluídos. O mesmo cliente em
    // vários domínios faz grupos que empatam nos primeiros 16 bytes e só se decidem
    // depois, fora da ordem das linhas.
    QRandomGenerator r(20261217);
    QList<QStringList> linhas;
    const QStringList nomes = {"", "", "", "Joao", "João", "Ana"};
    for (int i = 0; i < 100000; ++i) {
        if (i > 10 && r.bounded(4) == 0) {
            QStringList c = linhas.at(r.bounded(i));
            if (r.bounded(3) == 0)
                c[2] = c[2].toUpper();
            linhas.append(c);
            continue;
        }
        linhas.append({QString(r.bounded(25) ? "" : "1"), QString(r.bounded(25) ? "" : "6"),
                       QStringLiteral("cliente%1@empresa%2.com.br").arg(i % 30011).arg(i % 503),
                       nomes.at(r.bounded(int(nomes.size())))});
    }
    carregar(linhas);
    const ColacaoLista& c = gLista->colacao();
    ASSERT_TRUE(c.chaveRapida());
    for (int col : {1, 2}) {
        carregar(linhas);
        std::vector<std::string> chaves(std::size_t(linhas.size()));
        std::vector<int> ref(std::size_t(linhas.size()));
        for (int i = 0; i < int(linhas.size()); ++i) {
            ref[std::size_t(i)] = i;
            std::string utf8;
            acrescentarUtf8(ColacaoLista::textoChave(gLista->grade(), i + 1, col), utf8);
            ASSERT_TRUE(c.chave(utf8, chaves[std::size_t(i)]));
        }
        std::stable_sort(ref.begin(), ref.end(), [&](int a, int b) {
            return ColacaoLista::compararChaves(chaves[std::size_t(a)], chaves[std::size_t(b)]) < 0;
        });
        std::reverse(ref.begin(), ref.end());
        gLista->SortStringGrid(col, true);
        for (int i = 0; i < int(ref.size()); ++i)
            ASSERT_EQ(gLista->valoresLinha(i + 1), linhas.at(ref[std::size_t(i)]))
                << "coluna " << col << ", linha " << i + 1;
    }
}

TEST_F(ListaTrabalhoTeste, EdicaoDeCelulaMarcaEditadoEDesfazListaAutomatica) {
    enderecos({"a@x"});
    ListaTrabalho& l = *gLista;
    l.gArquivo = QStringLiteral("/p/lastrecipients.txt");
    EXPECT_TRUE(l.setData(l.index(0, 2), "b@x"));
    EXPECT_EQ(l.celula(1, 2), "b@x");
    EXPECT_TRUE(l.gEditou);
    EXPECT_EQ(l.gArquivo, "");
    l.gArquivo = QStringLiteral("/p/clientes.txt");
    EXPECT_TRUE(l.setData(l.index(0, 3), "Bia"));
    EXPECT_EQ(l.gArquivo, "/p/clientes.txt");
    // marca e status não se editam como texto
    EXPECT_FALSE(l.setData(l.index(0, 0), "1"));
    EXPECT_FALSE(l.setData(l.index(0, 1), "6"));
    EXPECT_FALSE(l.flags(l.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(l.flags(l.index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(l.index(0, 0).data(ListaTrabalho::PapelMarcado).toBool(), false);
}

TEST_F(ListaTrabalhoTeste, OperacoesEmMassaAvisamATelaUmaVez) {
    QStringList e;
    for (int i = 0; i < 1000; ++i)
        e << QStringLiteral("e%1@x.com").arg(i);
    enderecos(e);
    ListaTrabalho& l = *gLista;
    QSignalSpy inseridas(&l, &QAbstractItemModel::rowsInserted);
    QSignalSpy mudadas(&l, &QAbstractItemModel::dataChanged);
    QSignalSpy layout(&l, &QAbstractItemModel::layoutChanged);
    QSignalSpy removidas(&l, &QAbstractItemModel::rowsRemoved);

    l.iniciarLote();
    for (int i = 0; i < 500; ++i)
        l.setCelula(l.acrescentarLinha(), 2, QStringLiteral("n%1@y").arg(i));
    EXPECT_EQ(l.rowCount(), 1000); // ainda não anunciadas
    l.terminarLote();
    EXPECT_EQ(inseridas.count(), 1);
    EXPECT_EQ(l.rowCount(), 1500);
    EXPECT_EQ(mudadas.count(), 0);

    const auto umAviso = [&](const char* op, auto&& f) {
        mudadas.clear();
        f();
        EXPECT_EQ(mudadas.count(), 1) << op;
    };
    umAviso("marcarTudo", [&] { l.marcarTudo(); });
    umAviso("inverterMarcacao", [&] { l.inverterMarcacao(); });
    umAviso("selecionarPorStatus", [&] { l.selecionarPorStatus(1); });
    umAviso("deleteSelected", [&] { l.deleteSelected(); });
    umAviso("cancelaDeletados", [&] { l.cancelaDeletados(); });
    umAviso("marcarSelecionados", [&] { l.marcarSelecionados(2); });

    l.cancelarMarcados();
    l.marcarIntervalo(1, 700);
    l.deleteSelected();
    l.confirmarExclusao();
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(removidas.count(), 1);
    EXPECT_EQ(l.RowCount(), 801);
}

// O que a preparação lê de uma linha para personalizar a mensagem: os cabeçalhos e os
// valores da grade inteira, na ordem das colunas.
TEST_F(ListaTrabalhoTeste, PersonalizacaoLeCabecalhosEValoresDaLinha) {
    carregar({{"", "", "ana@x", "Ana"}, {"", "3", "bia@x", "Bia"}});
    const ListaTrabalho& l = *gLista;
    EXPECT_EQ(l.cabecalhos(), (QStringList{"", "*", "#email", "#nome"}));
    EXPECT_EQ(l.valoresLinha(2), (QStringList{"", "3", "bia@x", "Bia"}));
}

namespace {
// O leitor de textos da importação, visto pela lista: anota o texto e põe uma linha.
class LeitorAnotado : public LeitorColagem {
public:
    QString recebido;
    void colarCheck(ListaTrabalho& l, const QString& t) override {
        recebido = t;
        l.setCelula(l.acrescentarLinha(), 2, t);
    }
};
} // namespace

TEST_F(ListaTrabalhoTeste, ColarPassaPeloLeitorDeTextos) {
    QSignalSpy mudou(gLista.get(), &ListaTrabalho::leitorColagemMudou);
    EXPECT_FALSE(gLista->podeColar());
    gLista->colar("a@x"); // sem leitor: nada
    EXPECT_EQ(gLista->RowCount(), 2);
    LeitorAnotado leitor;
    gLista->setLeitorColagem(&leitor);
    EXPECT_TRUE(gLista->podeColar());
    gLista->gSortedColumn = 3;
    gLista->colar("b@x");
    EXPECT_EQ(leitor.recebido, "b@x");
    EXPECT_EQ(gLista->celula(2, 2), "b@x");
    EXPECT_EQ(gLista->gSortedColumn, 0);

    gLista->setLeitorColagem(nullptr);
    EXPECT_FALSE(gLista->podeColar());
    ASSERT_EQ(mudou.size(), 2);
    EXPECT_TRUE(mudou.at(0).at(0).toBool());
    EXPECT_FALSE(mudou.at(1).at(0).toBool());
}
