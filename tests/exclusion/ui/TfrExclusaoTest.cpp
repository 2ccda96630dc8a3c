/*
 * Drives the unsubscribe tab widget through real mouse clicks and key presses, then checks its
 * grids, labels, log memo, the notifications captured in gNotif and the config file it writes. The
 * fixture seeds a "clientes" list with three entries and writes one log line before the widget is
 * built. It then shows the widget and attaches fatal model testers to both of its models. Each
 * test calls prepararExclusao before anything else. The subclass fixture points the tab at a fake
 * unsubscribe service with a registered user and a saved config, so the online sync paths can be
 * tested.
 */
#include "exclusion/ui/TfrExclusao.h"

#include "../ExclusaoTeste.h"
#include "../ServicoDescadastroFalso.h"
#include "exclusion/ConfigUnsubscribe.h"
#include "exclusion/ModeloEntradasExclusao.h"
#include "exclusion/ModeloListasExclusao.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AbaExclusao : public ExclusaoTeste {
protected:
    // The base SetUp must run first, because criarLista, gravarEntrada and gControlador are used
    // right after it; the log line added here checks that the tab also shows lines written before
    // it existed.
    void SetUp() override {
        ExclusaoTeste::SetUp();
        gClientes = criarLista(QStringLiteral("clientes"));
        gravarEntrada(gClientes, QStringLiteral("ana@exemplo.com.br"),
                      QStringLiteral("2024-05-02"));
        gravarEntrada(gClientes, QStringLiteral("bia@exemplo.com.br"),
                      QStringLiteral("2024-05-03"));
        // The dates are stored out of order (05-02, 05-03, 05-01) so the grid's newest-first order
        // can be seen: bia, ana, then the wildcard entry.
        gravarEntrada(gClientes, QStringLiteral("*@concorrente.com.br"),
                      QStringLiteral("2024-05-01"));
        gControlador->addlog(QStringLiteral("linha escrita antes da aba existir"));

        gAba = std::make_unique<TfrExclusao>(gControlador);
        gAba->resize(880, 580);
        // Fatal mode aborts the test on the first broken model contract, so any bad insert, remove
        // or reset signal fails here instead of causing a later crash.
        gTesteListas = std::make_unique<QAbstractItemModelTester>(
            gAba->modeloListas(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        gTesteEntradas = std::make_unique<QAbstractItemModelTester>(
            gAba->modeloEntradas(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        gAba->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gAba.get()));
        // A aba da janela principal tem 920 pixels, com moldura e margens; o que vai
        // dentro dela não pode pedir mais que isto.
        ASSERT_LE(gAba->minimumSizeHint().width(), 880);
    }
    // The testers are released before the widget whose models they watch, then the base fixture is
    // torn down last.
    void TearDown() override {
        gTesteEntradas.reset();
        gTesteListas.reset();
        gAba.reset();
        ExclusaoTeste::TearDown();
    }

    // Finds the list's row through localizar and clicks the center of its name cell in the
    // viewport; an ASSERT in a void helper returns only from the helper, so a missing list still
    // lets the test run on.
    void clicarLista(const QString& nome) {
        const int linha = gAba->modeloListas()->localizar(nome);
        ASSERT_GE(linha, 0) << nome.toStdString();
        const QRect r = gAba->gridListas->visualRect(
            gAba->modeloListas()->index(linha, ModeloListasExclusao::colNome));
        QTest::mouseClick(gAba->gridListas->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Reads the model's own row order, which is the order the newest-first checks rely on.
    QStringList emailsNaGrade() const {
        QStringList r;
        const auto* m = gAba->modeloEntradas();
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->emailDaLinha(i);
        return r;
    }
    // Returns -1 when the address is not in the grid, which is how removals are asserted.
    int linhaDoEmail(const QString& email) const { return emailsNaGrade().indexOf(email); }

    qint64 gClientes = 0;
    std::unique_ptr<TfrExclusao> gAba;
    std::unique_ptr<QAbstractItemModelTester> gTesteListas;
    std::unique_ptr<QAbstractItemModelTester> gTesteEntradas;
};

// With the settings page open and no service configured, preparing the tab must still load the
// lists, post the tip and log the "not configured" message.
TEST_F(AbaExclusao, abrirAbaSemServicoMostraListasGeralEDica) {
    gAba->pgDescadastramento->setCurrentWidget(gAba->tabConfiguracoes);
    gAba->prepararExclusao();

    // A "geral" criada agora aparece; a lista que estava escolhida continua escolhida.
    EXPECT_EQ(gAba->modeloListas()->rowCount(), 2);
    EXPECT_GE(gAba->modeloListas()->localizar(QStringLiteral("geral")), 0);
    EXPECT_EQ(gAba->listaSelecionada(), gClientes);
    EXPECT_EQ(gNotif.mensagens.last().idDica, QStringLiteral("230425"));
    EXPECT_FALSE(gNotif.mensagens.last().texto.isEmpty());
    EXPECT_TRUE(gAba->lblServico->text().startsWith(QStringLiteral("não configurado")));

    const QString log = gAba->mmoLogUnsub->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("linha escrita antes da aba existir")));
    EXPECT_TRUE(log.contains(ConfiguracoesDescadastramento::msgServicoNaoConfigurado()));

    // Clicar numa lista volta para os descadastramentos dela.
    clicarLista(QStringLiteral("clientes"));
    EXPECT_EQ(gAba->pgDescadastramento->currentWidget(), gAba->tabDescadastramentos);
    // Dates 05-03, 05-02 and 05-01 give bia, ana, then the wildcard entry.
    EXPECT_EQ(emailsNaGrade(), (QStringList{"bia@exemplo.com.br", "ana@exemplo.com.br",
                                            "*@concorrente.com.br"})); // mais novos primeiro
    EXPECT_EQ(gAba->lblResumoLista->text(), QStringLiteral("Lista \"clientes\": 3 e-mails"));
    // Row 0 is bia, whose stored "2024-05-03" is shown as day/month/year.
    EXPECT_EQ(gAba->modeloEntradas()->data(gAba->modeloEntradas()->index(0, 1)).toString(),
              QStringLiteral("03/05/2024"));
}

TEST_F(AbaExclusao, adicionarExcluirELocalizarEmails) {
    gAba->prepararExclusao();
    clicarLista(QStringLiteral("clientes"));

    // gNotif.entradas feeds the input prompt. Of the three lines, only the new address is added:
    // ana already exists and "sem arroba" has no @, so 3 + 1 = 4 rows.
    gNotif.entradas = {QStringLiteral("novo@cliente.com.br\nana@exemplo.com.br\nsem arroba\n")};
    QTest::mouseClick(gAba->btnAdicionarEmails, Qt::LeftButton);
    EXPECT_EQ(emailsNaGrade().size(), 4);
    EXPECT_GE(linhaDoEmail(QStringLiteral("novo@cliente.com.br")), 0);
    EXPECT_TRUE(gAba->mmoLogUnsub->toPlainText().contains(
        QStringLiteral("Novo descadastramento: novo@cliente.com.br")));

    // Localizar leva a seleção até o endereço.
    gNotif.entradas = {QStringLiteral("BIA\n")};
    QTest::mouseClick(gAba->btnLocalizarEmail, Qt::LeftButton);
    ASSERT_GE(gAba->entradaSelecionada(), 0);
    EXPECT_EQ(gAba->modeloEntradas()->emailDaLinha(gAba->entradaSelecionada()),
              QStringLiteral("bia@exemplo.com.br"));

    // Delete na grade exclui sem perguntar, registra e devolve o foco à grade.
    gAba->gridEmails->setFocus();
    // Delete removes at once; the zero count of question messages shows no confirmation was asked
    // for.
    QTest::keyClick(gAba->gridEmails, Qt::Key_Delete);
    EXPECT_EQ(linhaDoEmail(QStringLiteral("bia@exemplo.com.br")), -1);
    EXPECT_FALSE(gListas->emailJaExiste(gClientes, QStringLiteral("bia@exemplo.com.br")));
    EXPECT_TRUE(
        gAba->mmoLogUnsub->toPlainText().contains(QStringLiteral("Excluído: bia@exemplo.com.br")));
    EXPECT_TRUE(gAba->gridEmails->hasFocus());
    EXPECT_EQ(gNotif.contar(msgTipoPergunta), 0);
    // Four rows minus bia leaves three.
    EXPECT_EQ(gAba->lblResumoLista->text(), QStringLiteral("Lista \"clientes\": 3 e-mails"));

    // "Copiar todos os emails exibidos" leva a coluna escolhida à área de transferência.
    gAba->gridEmails->setCurrentIndex(
        gAba->modeloEntradas()->index(0, ModeloEntradasExclusao::colEmail));
    // The action is found by its visible text; if two matched, the last would win.
    QAction* copiarTodos = nullptr;
    for (QAction* a : gAba->menuEmails->actions())
        if (a->text() == QLatin1String("Copiar todos os emails exibidos"))
            copiarTodos = a;
    ASSERT_NE(copiarTodos, nullptr);
    copiarTodos->trigger();
    // The lines are sorted before comparing, so only the set of addresses is checked, not their
    // order.
    QStringList copiados = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    copiados.sort();
    EXPECT_EQ(copiados,
              (QStringList{"*@concorrente.com.br", "ana@exemplo.com.br", "novo@cliente.com.br"}));
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Os dados da coluna E-mail foram copiados"));
    // The confirmation is a notification with a one-second duration.
    EXPECT_EQ(gNotif.mensagens.last().tempoSeg, 1);

    // Copies only the current row's address; row 0 was made current above.
    gAba->copiarEmailDaLinha();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), gAba->modeloEntradas()->emailDaLinha(0));

    // O Delete dentro da edição de uma célula é do editor, não apaga a linha.
    const int antes = gAba->modeloEntradas()->rowCount();
    // Opens an editor on the origin column so a Delete key press goes to the editor's text, not to
    // the grid's row-delete handler.
    gAba->gridEmails->edit(gAba->modeloEntradas()->index(0, ModeloEntradasExclusao::colOrigem));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, gAba->gridEmails);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(gAba->modeloEntradas()->rowCount(), antes);
}

TEST_F(AbaExclusao, listasNovaRenomearEditarEExcluir) {
    gAba->prepararExclusao();

    // The prompt answer keeps a trailing newline, and the list must still be found by the bare
    // name.
    gNotif.entradas = {QStringLiteral("Black Friday\n")};
    QTest::mouseClick(gAba->btnNovaLista, Qt::LeftButton);
    // getIDBlackList returns 0 for a missing name, so a positive id shows the list was created.
    const qint64 nova = gListas->getIDBlackList(QStringLiteral("Black Friday"));
    ASSERT_GT(nova, 0);
    EXPECT_EQ(gAba->listaSelecionada(), nova);
    EXPECT_EQ(gAba->lblResumoLista->text(),
              QStringLiteral("Lista \"Black Friday\": nenhum e-mail"));

    // Editar o nome direto na grade grava ao confirmar com Enter.
    const QModelIndex idx = gAba->modeloListas()->index(gAba->modeloListas()->linhaDoId(nova),
                                                        ModeloListasExclusao::colNome);
    gAba->gridListas->setCurrentIndex(idx);
    gAba->gridListas->edit(idx);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    // Selecting all first makes the typed "Natal" replace the old name instead of being appended.
    static_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Natal"));
    QTest::keyClick(editor, Qt::Key_Return);
    // O delegado confirma a edição pela fila de eventos.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return gListas->getIDBlackList(QStringLiteral("Natal")) == nova; }));
    EXPECT_EQ(gAba->modeloListas()->nomeDaLinha(gAba->modeloListas()->linhaDoId(nova)),
              QStringLiteral("Natal"));

    // Excluir: a lista com e-mails fica, com o aviso; a vazia sai.
    clicarLista(QStringLiteral("clientes"));
    // "clientes" still holds three addresses, so deleting it is refused with a warning and its row
    // stays.
    QTest::mouseClick(gAba->btnExcluirLista, Qt::LeftButton);
    EXPECT_EQ(
        gNotif.ultimaMensagem(),
        QStringLiteral("Antes de apagar uma lista, exclua os e-mails que estão cadastrados nela"));
    EXPECT_GE(gAba->modeloListas()->linhaDoId(gClientes), 0);

    // The lowercase fragment "nat" selects "Natal", so list search is case-insensitive and does
    // not need the whole name.
    gNotif.entradas = {QStringLiteral("nat")};
    QTest::mouseClick(gAba->btnLocalizarLista, Qt::LeftButton);
    EXPECT_EQ(gAba->listaSelecionada(), nova);
    QTest::mouseClick(gAba->btnExcluirLista, Qt::LeftButton);
    EXPECT_EQ(gAba->modeloListas()->linhaDoId(nova), -1);
    // After deletion the name no longer resolves, so the id lookup gives 0.
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("Natal")), 0);
}

TEST_F(AbaExclusao, configuracoesDoTextoECaixaGravamOArquivo) {
    gAba->prepararExclusao();
    QTest::mouseClick(gAba->btnConfiguracoes, Qt::LeftButton);
    EXPECT_EQ(gAba->pgDescadastramento->currentWidget(), gAba->tabConfiguracoes);
    EXPECT_EQ(gAba->mmoDescadastramento->toPlainText(),
              ConfiguracoesDescadastramento::textoPadraoDescadastramento());

    // The saved text loses the line break: "Não quer mais?\n<a…>" is stored as "Não quer
    // mais?<a…>".
    gAba->mmoDescadastramento->setPlainText(
        QStringLiteral("Não quer mais?\n<a href=\"x\">Saia</a>"));
    QTest::mouseClick(gAba->btnSalvarTexto, Qt::LeftButton);
    EXPECT_EQ(ConfigUnsubscribe::ler().unsubscribeText,
              QStringLiteral("Não quer mais?<a href=\"x\">Saia</a>"));
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Mensagem de descadastramento salva"));

    gAba->pgDescadastramento->setCurrentWidget(gAba->tabDescadastramentos);
    // Each click toggles useLink and writes it at once: the first click gives true, the second
    // gives false, so the box started unchecked.
    QTest::mouseClick(gAba->ckbLinkDescadastramento, Qt::LeftButton);
    EXPECT_TRUE(ConfigUnsubscribe::ler().useLink);
    QTest::mouseClick(gAba->ckbLinkDescadastramento, Qt::LeftButton);
    EXPECT_FALSE(ConfigUnsubscribe::ler().useLink);

    gAba->pgDescadastramento->setCurrentWidget(gAba->tabConfiguracoes);
    // Restoring the default rewrites both the editor and the stored unsubscribeText.
    QTest::mouseClick(gAba->btnRestaurarPadrao, Qt::LeftButton);
    EXPECT_EQ(gAba->mmoDescadastramento->toPlainText(),
              ConfiguracoesDescadastramento::textoPadraoDescadastramento());
    EXPECT_EQ(ConfigUnsubscribe::ler().unsubscribeText,
              ConfiguracoesDescadastramento::textoPadraoDescadastramento());
    // Sem o serviço configurado, a prévia mostra por que o bloco não iria nas mensagens.
    EXPECT_TRUE(
        gAba->lblPreviaDescadastramento->text().contains(QStringLiteral("não está configurado")))
        << gAba->lblPreviaDescadastramento->text().toStdString();

    // Clearing the log empties both the memo and the controller's gLinhasLog list.
    QTest::mouseClick(gAba->btnApagarLog, Qt::LeftButton);
    EXPECT_TRUE(gAba->mmoLogUnsub->toPlainText().isEmpty());
    EXPECT_TRUE(gControlador->gLinhasLog.isEmpty());

    gAba->pgDescadastramento->setCurrentWidget(gAba->tabDescadastramentos);
    // Help comes as a help-type message whose text shows the wildcard form used by the seeded
    // "*@concorrente.com.br".
    QTest::mouseClick(gAba->btnAjuda, Qt::LeftButton);
    EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoAjuda));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("*@dominio.com.br")));
}

// Same seeded list and widget, but with a running fake service that has user K9X registered and a
// matching config file.
class AbaExclusaoComServico : public AbaExclusao {
protected:
    void SetUp() override {
        // The service starts before the widget is built. The link and config file are written
        // after it, but before each test calls prepararExclusao, which is where the tests expect
        // them to be read.
        ASSERT_TRUE(gServico.iniciar());
        AbaExclusao::SetUp();
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"), gServico.base()));
        gServico.cadastrarUsuario("K9X", "eu@loja.com.br");
        // use_link=-1 is read as true: the checkbox shows checked after prepararExclusao.
        gravar(QStringLiteral("config_unsubscribe.txt"),
               "coduser=K9X\nemail=eu@loja.com.br\nuse_link=-1\n");
    }
    ServicoDescadastroFalso gServico;
};

TEST_F(AbaExclusaoComServico, sincronizarMostraOsNovosEOIndicadorSome) {
    gAba->prepararExclusao();
    EXPECT_TRUE(gCliente->gPodeUsar);
    EXPECT_EQ(gAba->edtUnsubCod->text(), QStringLiteral("K9X"));
    EXPECT_EQ(gAba->edtUnsubEmail->text(), QStringLiteral("eu@loja.com.br"));
    EXPECT_TRUE(gAba->ckbLinkDescadastramento->isChecked());
    EXPECT_TRUE(gAba->lblServico->text().startsWith(gServico.base()));
    // A prévia monta o link como o envio: com o serviço de agora.
    EXPECT_TRUE(gAba->lblPreviaDescadastramento->text().contains(
        gServico.base() + QStringLiteral("/sair?action=4&email=cliente@exemplo.com.br&idlista=1&"
                                         "coduser=K9X")))
        << gAba->lblPreviaDescadastramento->text().toStdString();

    clicarLista(QStringLiteral("clientes"));
    // A service record uses ";;"-separated key=value fields, and its id_lista is the seeded list's
    // id.
    gServico.gravarDescadastramento("id_lista=" + std::to_string(gClientes) +
                                    ";;email=saiu@cliente.com.br;;datahora=2026-02-10 09:30:00");
    bool visivelDurante = false;
    // Records whether the indicator was visible at the moment a download starts; the lambda's
    // context is gAba, so the connection goes away with the widget.
    QObject::connect(gCliente, &ClienteDescadastramento::baixandoMudou, gAba.get(), [&](bool b) {
        if (b)
            visivelDurante = gAba->imgDownloading->isVisible();
    });
    QTest::mouseClick(gAba->btnSincronizar, Qt::LeftButton);
    EXPECT_TRUE(visivelDurante);
    EXPECT_FALSE(gAba->imgDownloading->isVisible());
    EXPECT_GE(linhaDoEmail(QStringLiteral("saiu@cliente.com.br")), 0);
    EXPECT_TRUE(gAba->mmoLogUnsub->toPlainText().contains(
        QStringLiteral("A base online foi sincronizada")));

    // Para ver a aba como o usuário vê: VEXILO_CAPTURA=/tmp/aba.png
    if (const QString destino = qEnvironmentVariable("VEXILO_CAPTURA"); !destino.isEmpty()) {
        // Screenshots are taken only when VEXILO_CAPTURA is set; the page is switched back so the
        // steps below start from the same state.
        gAba->grab().save(destino);
        gAba->pgDescadastramento->setCurrentWidget(gAba->tabConfiguracoes);
        gAba->grab().save(
            QString(destino).replace(QStringLiteral(".png"), QStringLiteral("-config.png")));
        gAba->pgDescadastramento->setCurrentWidget(gAba->tabDescadastramentos);
    }

    // Serviço com erro: a mensagem aparece e o indicador não fica na tela.
    gServico.definirFalha(503);
    // A 503 from the service must produce an error-type message naming the HTTP code, and must
    // still hide the indicator.
    QTest::mouseClick(gAba->btnSincronizar, Qt::LeftButton);
    EXPECT_FALSE(gAba->imgDownloading->isVisible());
    EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoErro));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("erro HTTP 503")));

    // "Apagar" esquece o usuário e limpa os campos.
    gNotif.respostas = {mrSim};
    // gNotif.respostas answers the confirmation with yes, so the fields are cleared and the config
    // file is removed.
    gAba->pgDescadastramento->setCurrentWidget(gAba->tabConfiguracoes);
    QTest::mouseClick(gAba->btnSalvarSair, Qt::LeftButton);
    EXPECT_TRUE(gAba->edtUnsubCod->text().isEmpty());
    EXPECT_TRUE(gAba->edtUnsubEmail->text().isEmpty());
    EXPECT_FALSE(ConfigUnsubscribe::existe());
}

} // namespace
