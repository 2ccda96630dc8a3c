/*
 * Tests the exclusion lists and the user unsubscribe settings against a real temporary database.
 * The fixture seeds three lists through the base helpers, which write straight to tbblacklist and
 * tbblacklist_det. The tests then call the lists object, the tab controller, the two grid models
 * and the settings object, and read the results back through direct queries (entradas, emails) and
 * the controller's log (registro). Dialogs are scripted through gNotif: each prompt or question
 * uses up the next queued entrada or resposta, so the order of those queues must match the order
 * of the calls. The log, the database and the settings file persist across the steps of a test, so
 * later assertions depend on earlier ones.
 */
#include "ExclusaoTeste.h"
#include "exclusion/ConfigUnsubscribe.h"
#include "exclusion/ConjuntoExclusao.h"
#include "exclusion/ModeloEntradasExclusao.h"
#include "exclusion/ModeloListasExclusao.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Três listas: clientes com endereços e um domínio inteiro, fornecedores com outro
// domínio, e uma vazia.
class ListasExclusao : public ExclusaoTeste {
protected:
    // The base SetUp must run first, because it creates the database and the module that
    // criarLista and gravarEntrada use. The order of the inserts matters: entradas() sorts by
    // id_blacklist_det, so later tests use mid(5) to skip the five seeded client rows.
    void SetUp() override {
        ExclusaoTeste::SetUp();
        gClientes = criarLista(QStringLiteral("clientes"));
        gFornecedores = criarLista(QStringLiteral("fornecedores"));
        gVazia = criarLista(QStringLiteral("vazia"));
        gravarEntrada(gClientes, QStringLiteral("ana@exemplo.com.br"));
        gravarEntrada(gClientes, QStringLiteral("Bruno.Souza@Exemplo.com.br"));
        // A "*@" entry covers a whole domain. The next two rows give the cases with no "@" and
        // with an apostrophe.
        gravarEntrada(gClientes, QStringLiteral("*@dominio.com.br"));
        gravarEntrada(gClientes, QStringLiteral("semarroba"));
        gravarEntrada(gClientes, QStringLiteral("o'brien@irlanda.ie"));
        gravarEntrada(gFornecedores, QStringLiteral("*@Fornece.COM"));
        gravarEntrada(gFornecedores, QStringLiteral("joão@acentuado.com.br"));
    }
    // Ids come from the last inserted row id. A value of 0 would mean "no list", which the lookups
    // also use.
    qint64 gClientes = 0, gFornecedores = 0, gVazia = 0;
};

struct CasoExclusao {
    const char* email;
    // The value indexes ids[], except that -1 is passed through unchanged as the list id.
    int lista; // 0 e -1: todas; 1 clientes, 2 fornecedores, 3 vazia
    bool esperado;
};

// As duas formas do teste (uma consulta por endereço e o conjunto carregado na memória)
// têm de dar a mesma resposta em todos os casos.
TEST_F(ListasExclusao, testeDeExclusaoPorEnderecoEDominioNasDuasFormas) {
    // ids[0] is 0 so that index 0 asks about every list. Indices 1 to 3 follow the order in which
    // SetUp created the lists.
    const qint64 ids[] = {0, gClientes, gFornecedores, gVazia};
    const CasoExclusao casos[] = {
        {"ana@exemplo.com.br", 0, true},
        {"ana@exemplo.com.br", -1, true},
        {"ana@exemplo.com.br", 1, true},
        {"ana@exemplo.com.br", 2, false},
        {"ana@exemplo.com.br", 3, false},
        // letras A-Z não contam, nos dois lados
        {"ANA@EXEMPLO.COM.BR", 1, true},
        {"bruno.souza@exemplo.com.br", 1, true},
        // domínio inteiro, em qualquer lista (0) ou na lista dele, nunca em outra
        {"qualquer@dominio.com.br", 0, true},
        {"qualquer@dominio.com.br", 1, true},
        {"qualquer@dominio.com.br", 2, false},
        {"Outro.Nome@DOMINIO.com.br", -1, true},
        {"compras@fornece.com", 2, true},
        {"compras@fornece.com", 1, false},
        // subdomínio e domínio parecido não são o domínio
        {"x@sub.dominio.com.br", 0, false},
        {"x@dominio.com.br.evil", 0, false},
        // sem "@": a forma de domínio é "*@" + o texto todo
        {"semarroba", 1, true},
        {"dominio.com.br", 0, true},
        // nada é aparado
        {" ana@exemplo.com.br", 0, false},
        {"ana@exemplo.com.br ", 0, false},
        // acentos contam como escritos
        {"joão@acentuado.com.br", 2, true},
        {"JOãO@acentuado.com.br", 2, true},
        {"joÃo@acentuado.com.br", 2, false},
        // apóstrofo não quebra o comando
        {"o'brien@irlanda.ie", 0, true},
        {"' or 1=1 --", 0, false},
        {"", 0, false},
    };
    // Each set is loaded once, before any case runs, so both forms see the same data.
    ConjuntoExclusao conjuntos[4];
    for (int i = 0; i < 4; ++i)
        conjuntos[i] = gListas->carregarConjunto(ids[i]);
    const ConjuntoExclusao todasMenosUm = gListas->carregarConjunto(-1);

    for (const CasoExclusao& c : casos) {
        const QString email = QString::fromUtf8(c.email);
        // For example, lista 2 becomes gFornecedores, while 0 and -1 go to emailJaExiste as they
        // are.
        const qint64 id = c.lista <= 0 ? c.lista : ids[c.lista];
        EXPECT_EQ(gListas->emailJaExiste(id, email), c.esperado)
            << c.email << " na lista " << c.lista;
        // When lista is -1, the set loaded with id -1 is used. qMax only keeps the array index
        // from going negative.
        const ConjuntoExclusao& conjunto =
            c.lista == -1 ? todasMenosUm : conjuntos[qMax(0, c.lista)];
        EXPECT_EQ(conjunto.contem(email), c.esperado)
            << c.email << " no conjunto da lista " << c.lista;
    }
}

TEST_F(ListasExclusao, indiceDoEmailCriadoEUsadoPelasConsultas) {
    // A lookup runs before the catalog check, so the index must exist at least once a query has
    // run.
    EXPECT_TRUE(gListas->emailJaExiste(0, QStringLiteral("ana@exemplo.com.br")));
    Sqlite::Comando idx = con().preparar(
        QStringLiteral("select count(*) from sqlite_master where type = 'index' and tbl_name = "
                       "'tbblacklist_det' and name = 'idx_tbblacklist_det_email'"));
    // count(*) always returns one row. A value of 1 means that exact index name exists on that
    // table.
    ASSERT_TRUE(idx.next());
    EXPECT_EQ(idx.valor(0).toInt(), 1);

    // Sem o índice, cada teste percorreria a tabela inteira.
    for (const char* sql :
         {TdtmUnsubscribe::kSqlExisteNaLista, TdtmUnsubscribe::kSqlExisteEmTodas}) {
        // In SQLite's query-plan output, column 3 holds the detail text. The loop joins those
        // lines so the index name can be searched for.
        Sqlite::Comando plano =
            con().preparar(QStringLiteral("explain query plan ") + QLatin1String(sql));
        QString texto;
        while (plano.next())
            texto += plano.valor(3).toString() + QLatin1Char('\n');
        EXPECT_TRUE(texto.contains(QLatin1String("idx_tbblacklist_det_email")))
            << sql << "\n"
            << texto.toStdString();
    }
}

TEST_F(ListasExclusao, inserirDescadastramentoSeparaTestaERegistraCadaEndereco) {
    // A fixed date lets the stored value be compared as the ISO text "2026-03-09".
    const QDate dia(2026, 3, 9);
    // The spy shows that one call that inserts three addresses emits entradasMudaram only once.
    QSignalSpy mudou(gListas, &TdtmUnsubscribe::entradasMudaram);
    // vírgula com espaço, ponto e vírgula, quebra de linha, vírgula sobrando no fim,
    // um repetido dentro do próprio texto e um que já está na lista (em outra caixa)
    const int n = gListas->inserirDescadastramento(
        QStringLiteral("  um@a.com, dois@b.com;tres@c.com\r\num@a.com,ANA@exemplo.com.br,  "),
        gClientes, dia, QStringLiteral("manual"), QString());
    // The pieces of the text split to um, dois, tres, a repeated um, an ANA that
    // case-insensitively matches the seeded ana, and an empty tail. That leaves 3 new rows.
    EXPECT_EQ(n, 3);
    // The new rows keep the order of the input text. The repeated um is not stored twice.
    EXPECT_EQ(emails(gClientes).mid(5), (QStringList{"um@a.com", "dois@b.com", "tres@c.com"}));
    for (const Entrada& e : entradas(gClientes).mid(5)) {
        EXPECT_EQ(e.data, QStringLiteral("2026-03-09"));
        EXPECT_EQ(e.origem, QStringLiteral("manual"));
        EXPECT_EQ(e.obs, QString());
    }
    // A log line is written only for each address actually inserted, not for the duplicate or the
    // existing ANA.
    EXPECT_EQ(registro(),
              (QStringList{"Novo descadastramento: um@a.com", "Novo descadastramento: dois@b.com",
                           "Novo descadastramento: tres@c.com"}));
    EXPECT_EQ(mudou.count(), 1);

    // De novo, nada entra e nada é registrado.
    EXPECT_EQ(gListas->inserirDescadastramento(QStringLiteral("dois@b.com;tres@c.com,"), gClientes,
                                               dia, QStringLiteral("manual")),
              0);
    // 5 seeded rows plus 3 new rows gives 8.
    EXPECT_EQ(entradas(gClientes).size(), 8);
    EXPECT_EQ(registro().size(), 3);

    // A mesma pessoa pode estar em duas listas.
    EXPECT_EQ(gListas->inserirDescadastramento(QStringLiteral("um@a.com"), gVazia, dia,
                                               QStringLiteral("erro de envio")),
              1);
}

// As linhas de envio gravam erros permanentes de outra linha de execução.
TEST_F(ListasExclusao, chamadasDeOutraLinhaRodamNaLinhaDoModulo) {
    // The starting values differ from every possible result, so a worker that never ran would fail
    // the checks.
    bool existe = false;
    int inseridos = -2;
    // The lambda writes to the captured locals. They are read only after the thread has finished.
    QThread* linha = QThread::create([&] {
        existe = gListas->emailJaExiste(0, QStringLiteral("nome@dominio.com.br"));
        inseridos =
            gListas->inserirDescadastramento(QStringLiteral("falhou@x.com"), gVazia,
                                             QDate(2026, 1, 2), QStringLiteral("erro de envio"));
    });
    linha->start();
    // A linha espera a linha principal atender: os eventos têm de andar aqui.
    ASSERT_TRUE(QTest::qWaitFor([&] { return linha->isFinished(); }, 10000));
    // The thread has no parent, so the test deletes it, and only after it has finished.
    delete linha;
    EXPECT_TRUE(existe);
    EXPECT_EQ(inseridos, 1);
    EXPECT_EQ(emails(gVazia), QStringList{QStringLiteral("falhou@x.com")});
}

// Outras partes chamam instancia() sem saber se o módulo já foi criado.
TEST_F(ListasExclusao, instanciaEhOModuloDaPartidaMesmoDepoisDoReserva) {
    EXPECT_EQ(TdtmUnsubscribe::instancia(), gListas);
    // With the module destroyed, instancia() still returns a non-null fallback.
    gExclusao.reset();
    TdtmUnsubscribe* reserva = TdtmUnsubscribe::instancia();
    ASSERT_NE(reserva, nullptr);
    // O reserva trabalha sobre o mesmo banco.
    EXPECT_TRUE(reserva->emailJaExiste(0, QStringLiteral("x@dominio.com.br")));
    criarModulo();
    // A newly created module takes precedence over the fallback.
    EXPECT_EQ(TdtmUnsubscribe::instancia(), gListas);
    gExclusao.reset();
    // Once the module is gone again, the same fallback pointer comes back, so it is kept and
    // reused.
    EXPECT_EQ(TdtmUnsubscribe::instancia(), reserva);
    // Recreate the module so the test ends in the same state that SetUp left.
    criarModulo();
}

TEST_F(ListasExclusao, listasPorNomeEListasDoPrograma) {
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("clientes")), gClientes);
    // The name match is exact and case-sensitive. A name that is not found gives 0.
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("Clientes")), 0); // nome exato
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("nenhuma")), 0);

    gListas->getBlackListByName(QStringLiteral("fornecedores"));
    EXPECT_EQ(gListas->gBlackList.id_blacklist, gFornecedores);
    gListas->getBlackList(gVazia);
    EXPECT_EQ(gListas->gBlackList.nome, QStringLiteral("vazia"));
    // An unknown id, and the name "Todas", both leave gBlackList empty.
    gListas->getBlackList(9999);
    EXPECT_TRUE(gListas->gBlackList.vazio());
    gListas->getBlackListByName(QStringLiteral("Todas"));
    EXPECT_TRUE(gListas->gBlackList.vazio());

    QSignalSpy listas(gListas, &TdtmUnsubscribe::listasMudaram);
    // Both calls create their list when it is missing. The count of 5 below comes from the 3
    // seeded lists plus these two.
    const qint64 geral = gListas->idListaGeral();
    const qint64 erros = gListas->idListaErrosEnvio();
    EXPECT_GT(geral, 0);
    EXPECT_GT(erros, 0);
    EXPECT_NE(geral, erros);
    // Pedidas de novo, são as mesmas: nada de listas repetidas.
    EXPECT_EQ(gListas->idListaGeral(), geral);
    // Adding "erros de envio" again returns true but adds no row, so the count stays 5.
    EXPECT_TRUE(gListas->insertBlackList(QStringLiteral("erros de envio"), QString()));
    EXPECT_EQ(gListas->listas().size(), 5);
    // At least two signals, one for each list created on demand.
    EXPECT_GE(listas.count(), 2);
    QStringList nomes;
    for (const RegistroLista& l : gListas->listas())
        nomes << l.nome;
    // The names come back in alphabetical order.
    EXPECT_EQ(nomes, (QStringList{"clientes", "erros de envio", "fornecedores", "geral", "vazia"}));
}

TEST_F(ListasExclusao, acoesDaAbaSobreListasEEnderecos) {
    // nova lista: nome pedido, repetido recusado
    gNotif.entradas = {QStringLiteral("\n  promoções de março \r\n"), QStringLiteral("clientes\n")};
    // The first queued entry is trimmed, including its newlines, to "promoções de março". The
    // second entry is used by the next call and is refused because the name already exists.
    const qint64 nova = gControlador->novaLista();
    ASSERT_GT(nova, 0);
    gListas->getBlackList(nova);
    EXPECT_EQ(gListas->gBlackList.nome, QStringLiteral("promoções de março"));
    EXPECT_EQ(gControlador->novaLista(), 0);
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Já existe uma lista chamada \"clientes\"."));
    // 3 seeded lists plus the new one. The refused name added nothing.
    EXPECT_EQ(gListas->listas().size(), 4);

    // renomear, com o nome atual oferecido
    gNotif.entradas = {QStringLiteral("março\n")};
    // renomearLista uses the next queued entry, and the trailing newline is trimmed away.
    EXPECT_TRUE(gControlador->renomearLista(nova));
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("março")), nova);

    // apagar uma lista com e-mails é recusado; vazia, sai
    const int antes = gNotif.contar(msgTipoErro);
    EXPECT_FALSE(gControlador->apagarLista(gClientes));
    EXPECT_EQ(gNotif.contar(msgTipoErro), antes + 1);
    EXPECT_EQ(
        gNotif.ultimaMensagem(),
        QStringLiteral("Antes de apagar uma lista, exclua os e-mails que estão cadastrados nela"));
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("clientes")), gClientes);
    // The refused deletion leaves all 5 seeded entries in place.
    EXPECT_EQ(entradas(gClientes).size(), 5);
    EXPECT_TRUE(gControlador->apagarLista(gVazia));
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("vazia")), 0);

    // adicionar e-mails colados: só linhas com "@", cada uma pelo inserirDescadastramento
    gNotif.entradas = {QStringLiteral("novo@x.com\n\n  segundo@y.com , terceiro@z.com\nlixo sem "
                                      "arroba\nana@exemplo.com.br\n*@spam.net\n")};
    // Lines without "@" are dropped, and the comma line yields two addresses. ana already exists,
    // so novo, segundo, terceiro and *@spam.net are added: 4.
    EXPECT_EQ(gControlador->adicionarEmails(gClientes), 4);
    const QList<Entrada> depois = entradas(gClientes);
    ASSERT_EQ(depois.size(), 9);
    QStringList novos;
    for (const Entrada& e : depois.mid(5)) {
        novos << e.email;
        EXPECT_EQ(e.origem, QStringLiteral("manual"));
        // Entries added from the tab are stored as "manual" with today's date in yyyy-MM-dd.
        EXPECT_EQ(e.data, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
    EXPECT_EQ(novos, (QStringList{"novo@x.com", "segundo@y.com", "terceiro@z.com", "*@spam.net"}));
    // The pasted "*@spam.net" acts as a domain entry from then on.
    EXPECT_TRUE(gListas->emailJaExiste(gClientes, QStringLiteral("alguem@spam.net")));

    // excluir uma entrada registra o endereço
    Sqlite::Comando id = con().preparar(
        QStringLiteral("select id_blacklist_det from tbblacklist_det where email = 'novo@x.com'"));
    ASSERT_TRUE(id.next());
    EXPECT_TRUE(gControlador->excluirEntrada(id.valor(0).toLongLong()));
    EXPECT_FALSE(gListas->emailJaExiste(gClientes, QStringLiteral("novo@x.com")));
    EXPECT_EQ(registro().last(), QStringLiteral("Excluído: novo@x.com"));
}

TEST_F(ListasExclusao, edicaoNasGradesGravaSoColunasConhecidas) {
    ModeloListasExclusao listas(gListas);
    // In Fatal mode, the tester aborts on any breach of the model contract while the data is
    // edited and reloaded.
    QAbstractItemModelTester t1(&listas, QAbstractItemModelTester::FailureReportingMode::Fatal);
    listas.recarregar();
    // Only the three seeded lists exist, because this test never asks for geral or erros.
    ASSERT_EQ(listas.rowCount(), 3);
    const int linha = listas.linhaDoId(gFornecedores);
    // Editing the name column renames the list in the database.
    EXPECT_TRUE(listas.setData(listas.index(linha, ModeloListasExclusao::colNome),
                               QStringLiteral("parceiros")));
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("parceiros")), gFornecedores);
    // um nome já usado volta atrás e a grade mostra o que está gravado
    EXPECT_FALSE(
        listas.setData(listas.index(listas.linhaDoId(gVazia), ModeloListasExclusao::colNome),
                       QStringLiteral("clientes")));
    // After a refused rename, the row shows the name that is stored.
    EXPECT_EQ(listas.nomeDaLinha(listas.linhaDoId(gVazia)), QStringLiteral("vazia"));
    // The search ignores letter case: "PARC" finds "parceiros".
    EXPECT_EQ(listas.localizar(QStringLiteral("PARC")), listas.linhaDoId(gFornecedores));

    ModeloEntradasExclusao det(gListas);
    QAbstractItemModelTester t2(&det, QAbstractItemModelTester::FailureReportingMode::Fatal);
    det.carregar(gClientes);
    ASSERT_EQ(det.rowCount(), 5);
    const int ana = det.localizar(QStringLiteral("ANA@"));
    ASSERT_GE(ana, 0);
    // The default seeded date "2024-01-10" is shown as dd/MM/yyyy.
    EXPECT_EQ(det.data(det.index(ana, ModeloEntradasExclusao::colData)).toString(),
              QStringLiteral("10/01/2024"));
    // Surrounding spaces are trimmed before the email is saved.
    EXPECT_TRUE(det.setData(det.index(ana, ModeloEntradasExclusao::colEmail),
                            QStringLiteral(" ana.maria@exemplo.com.br ")));
    EXPECT_TRUE(gListas->emailJaExiste(gClientes, QStringLiteral("ana.maria@exemplo.com.br")));
    // Keep the row id for the direct alterarEntrada calls below.
    const qint64 idDet = det.idDaLinha(ana);
    // A value that is blank after trimming is rejected, and the saved email stays unchanged.
    EXPECT_FALSE(
        det.setData(det.index(ana, ModeloEntradasExclusao::colEmail), QStringLiteral("  ")));
    EXPECT_TRUE(gListas->emailJaExiste(gClientes, QStringLiteral("ana.maria@exemplo.com.br")));

    // nomes de coluna de fora nunca chegam ao comando
    EXPECT_FALSE(
        gListas->alterarEntrada(idDet, QStringLiteral("email = 'x', origem"), QStringLiteral("y")));
    EXPECT_FALSE(
        gListas->alterarEntrada(idDet, QStringLiteral("id_blacklist"), QStringLiteral("2")));
    EXPECT_EQ(entradas(gClientes).size(), 5);
    EXPECT_TRUE(gListas->emailJaExiste(gClientes, QStringLiteral("ana.maria@exemplo.com.br")));

    // textoColuna joins the column's values with newlines, one per row: 5 rows give 5 pieces.
    EXPECT_EQ(det.textoColuna(ModeloEntradasExclusao::colEmail).split(QLatin1Char('\n')).size(), 5);
}

// The stored date text and the text expected on screen.
struct CasoData {
    const char* gravada;
    const char* exibida;
};

// dataParaExibir is static, so this test needs no database fixture.
TEST(ModeloEntradasExclusaoData, datasGravadasAparecemNoFormatoBrasileiro) {
    // ISO dates are reformatted, a missing seconds field becomes ":00", non-ISO text stays as
    // written, the invalid 2026-02-30 is returned as is, and an empty value stays empty.
    const CasoData casos[] = {
        {"2026-03-09", "09/03/2026"},
        {"2026-03-09 14:05:33", "09/03/2026 14:05:33"},
        {"2026-03-09T14:05", "09/03/2026 14:05:00"},
        {"09/03/2026 14:05", "09/03/2026 14:05"}, // o serviço mandou assim: fica como veio
        {"2026-02-30", "2026-02-30"},
        {"", ""},
    };
    for (const CasoData& c : casos)
        EXPECT_EQ(ModeloEntradasExclusao::dataParaExibir(QString::fromUtf8(c.gravada)),
                  QString::fromUtf8(c.exibida))
            << c.gravada;
}

// ---- configurações do usuário e bloco de descadastramento ---------------------------

class ConfigDescadastro : public ExclusaoTeste {};

struct CasoUseLink {
    const char* valor;
    bool esperado;
};

TEST_F(ConfigDescadastro, lerEGravarConfigUnsubscribe) {
    // Only -1, 1 and "true" in any letter case count as checked. Anything else, including empty,
    // counts as unchecked.
    const CasoUseLink casos[] = {{"-1", true}, {"1", true},    {"true", true}, {"TRUE", true},
                                 {"0", false}, {"abc", false}, {"", false}};
    for (const CasoUseLink& c : casos) {
        // The file uses CRLF. The values read back without a trailing CR, so loadConfigs strips
        // it.
        gravar(QStringLiteral("config_unsubscribe.txt"),
               QByteArray("coduser=XYZ9\r\nemail=eu@empresa.com.br\r\nuse_link=") + c.valor +
                   "\r\nunsubscribe_text=<a href=\"x?a=1&b=2\">sair</a>\r\n");
        gConfig->loadConfigs();
        EXPECT_EQ(gConfig->gUsarLink, c.esperado) << c.valor;
    }
    EXPECT_EQ(gConfig->gCodUser, QStringLiteral("XYZ9"));
    EXPECT_EQ(gConfig->gEmailUser, QStringLiteral("eu@empresa.com.br"));
    // Só o primeiro "=" separa nome e valor.
    EXPECT_EQ(gConfig->gTextoDescadastramento, QStringLiteral("<a href=\"x?a=1&b=2\">sair</a>"));
    // A successful load writes these two lines first.
    EXPECT_EQ(registro().mid(0, 2),
              (QStringList{"Usuário encontrado no servidor. Carregando conta..",
                           "Usuário carregado: eu@empresa.com.br(XYZ9)"}));

    gConfig->gUsarLink = true;
    // Saving writes LF line endings and -1 for a checked box. It drops the CR and LF inside the
    // text, so "Linha um\r\nlinha dois\n" becomes "Linha umlinha dois".
    gConfig->gTextoDescadastramento = QStringLiteral("Linha um\r\nlinha dois\n");
    gConfig->salvarConfigs();
    EXPECT_EQ(ler(QStringLiteral("config_unsubscribe.txt")),
              QByteArray("coduser=XYZ9\nemail=eu@empresa.com.br\nuse_link=-1\n"
                         "unsubscribe_text=Linha umlinha dois\n"));
    EXPECT_EQ(registro().last(), QStringLiteral("Configurações de usuário salvas"));

    // Arquivo de versão antiga, sem o texto: fica o padrão.
    gravar(QStringLiteral("config_unsubscribe.txt"), "coduser=1\nemail=a@b.c\nuse_link=0\n");
    gConfig->loadConfigs();
    EXPECT_EQ(gConfig->gTextoDescadastramento,
              ConfiguracoesDescadastramento::textoPadraoDescadastramento());

    // Without the file, the load writes only the "not found" line. The log is cleared first so it
    // can be compared whole.
    QFile::remove(caminho(QStringLiteral("config_unsubscribe.txt")));
    gControlador->gLinhasLog.clear();
    gConfig->loadConfigs();
    EXPECT_EQ(registro(), QStringList{QStringLiteral("A conta de usuário não foi encontrada")});
}

TEST_F(ConfigDescadastro, textoPadraoEBlocoDasMensagens) {
    // The configured address ends in a slash. The link below still shows a single "/" before
    // "sair".
    Links::definir(QStringLiteral("servico_descadastro"),
                   QStringLiteral("https://sair.exemplo.com.br/"));
    // O texto gravado leva a marca do link, não o endereço de agora.
    EXPECT_EQ(ConfiguracoesDescadastramento::textoPadraoDescadastramento(),
              QStringLiteral("Para n&atilde;o receber mais nossas mensagens, <a "
                             "href=\"[[link_descadastro]]?action=4&email=[[email]]"
                             "&idlista=1&coduser=#coduser\">clique aqui</a> e efetue seu "
                             "descadastramento"));

    // restaurarPadrao also writes the default text to the file.
    gControlador->restaurarPadrao();
    EXPECT_EQ(gConfig->gTextoDescadastramento,
              ConfiguracoesDescadastramento::textoPadraoDescadastramento());
    EXPECT_TRUE(ler(QStringLiteral("config_unsubscribe.txt"))
                    .contains("unsubscribe_text=Para n&atilde;o receber"));

    // caixa marcada mas sem código: sem bloco
    gConfig->gUsarLink = true;
    // A code made only of spaces counts as missing, so there is no block. " K7 " is trimmed to K7
    // inside the link.
    gConfig->gCodUser = QStringLiteral("   ");
    EXPECT_EQ(gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com")).html, QString());
    gConfig->gCodUser = QStringLiteral(" K7 ");
    EXPECT_EQ(gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com")).html,
              QStringLiteral("Para n&atilde;o receber mais nossas mensagens, <a "
                             "href=\"https://sair.exemplo.com.br/sair?action=4&email=cliente@x.com"
                             "&idlista=1&coduser=K7\">clique aqui</a> e efetue seu "
                             "descadastramento"));
    // Unchecking the box gives an empty block even with a code and a service set.
    gConfig->gUsarLink = false;
    EXPECT_EQ(gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com")).html, QString());
}

TEST_F(ConfigDescadastro, apagarUsuarioSoComSimEArquivoPresente) {
    // The client state is set by hand so that deleting the user has something to clear.
    gravar(QStringLiteral("config_unsubscribe.txt"), "coduser=C1\nemail=eu@x.com\nuse_link=-1\n");
    gConfig->loadConfigs();
    gCliente->gPodeUsar = true;
    gCliente->gUsuario = {QStringLiteral("cod_user=C1")};

    // Each click uses one queued answer: "no" and "cancel" each leave the file and all state as
    // they were.
    gNotif.respostas = {mrNao, mrCancel};
    gControlador->btnSalvarSairClick();
    gControlador->btnSalvarSairClick();
    EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("config_unsubscribe.txt"))));
    EXPECT_TRUE(gCliente->gPodeUsar);
    EXPECT_EQ(gConfig->gCodUser, QStringLiteral("C1"));

    // The spy starts after the refused clicks, so its count covers only the accepted deletion.
    QSignalSpy mudou(gConfig, &ConfiguracoesDescadastramento::configuracoesMudaram);
    gNotif.respostas = {mrSim};
    // "Yes" deletes the file, clears the client and user fields and emits one change. The last
    // message is the confirmation text.
    gControlador->btnSalvarSairClick();
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("config_unsubscribe.txt"))));
    EXPECT_FALSE(gCliente->gPodeUsar);
    EXPECT_TRUE(gCliente->gUsuario.isEmpty());
    EXPECT_TRUE(gConfig->gCodUser.isEmpty());
    EXPECT_TRUE(gConfig->gEmailUser.isEmpty());
    EXPECT_EQ(mudou.count(), 1);
    EXPECT_TRUE(
        gNotif.mensagens.last().texto.startsWith(QStringLiteral("Se você apagar seus dados")));
}

} // namespace
