#include "app/Partida.h"

#include "PastaTeste.h"
#include "compose/ui/PaginaMensagem.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "core/Batimento.h"
#include "core/Notificador.h"
#include "core/PassosJanelaPrincipal.h"
#include "core/Pasta.h"
#include "core/ui/CampoClicavel.h"
#include "core/ui/TfrmMain.h"
#include "core/ui/TfrmMenuPrincipal.h"
#include "core/ui/TfrmSplash.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "records/ConfigOutbox.h"
#include "sending/CLConta.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/ModeloContas.h"
#include "sending/ui/TfrContas.h"
#include "sending/ui/TfrmCaixaSaida.h"
#include "tracking/ui/TfrmTags.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <new>
#include <sqlite3.h>
#include <stdexcept>

namespace {

QStringList tabelasDe(const QString& arquivo) {
    QStringList r;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' order by name",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}

QTreeWidgetItem* itemDaArvore(QTreeWidget* t, const QString& texto) {
    const auto achados = t->findItems(texto, Qt::MatchStartsWith | Qt::MatchRecursive);
    return achados.isEmpty() ? nullptr : achados.first();
}

void clicarNaArvore(TfrmMain* m, const QString& texto) {
    QTreeWidgetItem* it = itemDaArvore(m->treeMain, texto);
    ASSERT_NE(it, nullptr) << texto.toStdString();
    const QRect r = m->treeMain->visualItemRect(it);
    QTest::mouseClick(m->treeMain->viewport(), Qt::LeftButton, {}, r.center());
}

// O texto do item marcado na árvore (vazio quando nenhum).
QString marcadoNaArvore(TfrmMain* m) {
    QTreeWidgetItem* it = m->treeMain->currentItem();
    if (!it)
        return {};
    EXPECT_TRUE(it->isSelected()) << it->text(0).toStdString();
    return it->text(0);
}

// Os passos da janela principal, anotados na ordem em que rodam; o fechamento pode
// falhar num passo escolhido.
class PassosAnotados : public PassosJanelaPrincipal {
public:
    QStringList rodados;
    bool editada = false;
    QString falhar; // passo que lança uma exceção

    void carregarUltimaCampanha() override { anotar("ultimaCampanha"); }
    void iniciarEditor() override { anotar("editor"); }
    void carregarContas() override { anotar("contas"); }
    void carregarUltimaMensagem() override { anotar("ultimaMensagem"); }
    void loadConfigsExclusao() override { anotar("configsExclusao"); }
    bool listaEditada() const override { return editada; }
    void salvarContasStatus() override { anotar("contasStatus"); }
    void salvarMensagem() override { anotar("mensagem"); }
    void salvarCampanha() override { anotar("campanha"); }
    void salvarAnexos() override { anotar("anexos"); }
    void liberarObjetos() override { anotar("liberar"); }

private:
    void anotar(const QString& passo) {
        if (passo == falhar)
            throw std::runtime_error("disco cheio");
        rodados << passo;
    }
};

} // namespace

class PartidaTest : public PastaTeste {
protected:
    // Um "verificador" de mentira: grava a pasta de trabalho e os argumentos que recebeu.
    QString criarVerificadorFalso() {
        const QString script = gDir.filePath(QStringLiteral("verificador-falso.sh"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$(pwd)|$#\" > verificador-rodou.txt\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return script;
    }
};

TEST_F(PartidaTest, primeiraPartidaCriaPastasBancoEIniciaVerificador) {
    Batimento::escrever(QDateTime::currentDateTime().addDays(-3)); // sobra de outra execução
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = criarVerificadorFalso();
    p.mostrar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frmMain));

    EXPECT_TRUE(p.frmMain->gTerminouCarregamento);
    EXPECT_TRUE(p.frmMain->gRodouVerificador);
    for (const QString& d :
         {QStringLiteral("dados"), QStringLiteral("dados/projetos"), QStringLiteral("dados/listas"),
          QStringLiteral("dados/caixa de saída")})
        EXPECT_TRUE(QDir(caminho(d)).exists()) << d.toStdString();
    EXPECT_EQ(tabelasDe(caminho("bd.sdb")),
              (QStringList{"tbLog", "tbPK", "tbTags", "tbblacklist", "tbblacklist_det"}));
    // o batimento velho sumiu antes do verificador começar a olhar
    EXPECT_FALSE(QFile::exists(Batimento::caminho()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ler("verificador-rodou.txt").endsWith('\n'); }, 5000));
    EXPECT_EQ(ler("verificador-rodou.txt").trimmed(),
              QDir(gDir.path()).canonicalPath().toUtf8() + "|0");

    EXPECT_EQ(p.frmMain->windowTitle(),
              QStringLiteral("Vexilo 2023 - Ferramenta profissional de e-mail marketing"));
    QTreeWidget* t = p.frmMain->treeMain;
    ASSERT_EQ(t->topLevelItemCount(), 2);
    EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral("E-mail"));
    EXPECT_EQ(t->topLevelItem(0)->childCount(), 9);
    EXPECT_EQ(t->topLevelItem(1)->text(0), QStringLiteral("Extras"));
    EXPECT_EQ(t->topLevelItem(1)->childCount(), 4); // com "Serviços online"
    EXPECT_TRUE(t->topLevelItem(0)->isExpanded());
    // Os nós ganham as contagens na primeira atualização da caixa de saída (meio segundo
    // depois de criada), não importa quanto a partida demorou.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return p.frmMain->noArvore(8)->text(0) == QStringLiteral("Caixa de saída (0)"); },
        5000))
        << p.frmMain->noArvore(8)->text(0).toStdString();
    EXPECT_EQ(p.frmMain->noArvore(9)->text(0), QStringLiteral("Log de envio (0)"));
    // as quatro abas da janela e a dos anexos, posta pela página da mensagem
    EXPECT_EQ(p.frmMain->pgControlEmail->count(), 5);
    EXPECT_EQ(p.frmMain->pgControlEmail->tabText(1), QStringLiteral("Destinatários (e-mails)"));
    EXPECT_EQ(p.frmMain->pgControlEmail->tabText(4), QStringLiteral("Arquivos anexos"));

    // Mostrar de novo não inicia outro verificador. A partida apaga o batimento logo antes
    // de iniciá-lo, dentro do próprio show(): o batimento que sobrevive ao show() mostra que
    // o verificador não foi chamado, sem esperar um processo que não deve aparecer.
    QFile::remove(caminho("verificador-rodou.txt"));
    Batimento::escrever(QDateTime::currentDateTime());
    ASSERT_TRUE(QFile::exists(Batimento::caminho()));
    p.frmMain->hide();
    p.frmMain->show();
    EXPECT_TRUE(QFile::exists(Batimento::caminho()));
    EXPECT_FALSE(QFile::exists(caminho("verificador-rodou.txt")));
}

TEST_F(PartidaTest, verificadorAusenteNaoAvisaNada) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("nao-existe/vexilorestart"));
    p.mostrar();
    EXPECT_TRUE(p.frmMain->gTerminouCarregamento);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

TEST_F(PartidaTest, telaDeAberturaSoComReopenExato) {
    EXPECT_TRUE(TfrmSplash::pedida({"vexilo", "reopen=true"}));
    EXPECT_FALSE(TfrmSplash::pedida({"vexilo", "Reopen=true"}));
    EXPECT_FALSE(TfrmSplash::pedida({"vexilo", "reopen=true "}));
    EXPECT_FALSE(TfrmSplash::pedida({"vexilo"}));
    EXPECT_FALSE(TfrmSplash::pedida({"vexilo", "--pasta", "x", "reopen=true"}));

    Partida p({QStringLiteral("vexilo"), QStringLiteral("reopen=true")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    ASSERT_NE(p.frmMain->frmSplash, nullptr);
    TfrmSplash* splash = p.frmMain->frmSplash;
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->close()); // pedido de fechar é ignorado
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(p.frmMain->width(), 1200);
    EXPECT_EQ(p.frmMain->height(),
              QGuiApplication::primaryScreen()->availableGeometry().height() - 150);
    p.mostrar();
    EXPECT_TRUE(splash->Timer1.isActive());
    EXPECT_TRUE(splash->isVisible());
    // Some sozinha (3 s); a folga é para uma máquina carregada, em que o laço de eventos
    // da partida demora a girar.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 20000));

    Partida sem({QStringLiteral("vexilo"), QStringLiteral("Reopen=true")});
    EXPECT_EQ(sem.frmMain->frmSplash, nullptr);
}

TEST_F(PartidaTest, fecharComListaNaoSalvaPergunta) {
    PassosAnotados passos;
    passos.editada = true;
    Partida p({QStringLiteral("vexilo")}, &passos);
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    EXPECT_EQ(passos.rodados, (QStringList{"ultimaCampanha", "editor", "contas", "ultimaMensagem",
                                           "configsExclusao"}));
    passos.rodados.clear();
    QStringList& salvos = passos.rodados;
    p.frmMain->mostrarAba(TfrmMain::abaMensagem);

    for (int resposta : {int(mrNao), int(mrCancel)}) {
        gNotif.respostas = {resposta};
        EXPECT_FALSE(p.frmMain->close());
        EXPECT_TRUE(p.frmMain->isVisible());
        EXPECT_EQ(p.frmMain->PageControl->currentIndex(), int(TfrmMain::pgNovoEmail));
        EXPECT_EQ(p.frmMain->pgControlEmail->currentIndex(), int(TfrmMain::abaDestinatarios));
        p.frmMain->mostrarAba(TfrmMain::abaMensagem);
    }
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Quer mesmo sair sem salvar as alterações "
                                                      "feitas na lista de destinatários?"));
    EXPECT_TRUE(salvos.isEmpty());

    gNotif.respostas = {mrSim};
    EXPECT_TRUE(p.frmMain->close());
    EXPECT_EQ(salvos, (QStringList{"contasStatus", "mensagem", "campanha", "anexos", "liberar"}));
}

TEST_F(PartidaTest, falhaAoSalvarNaoImpedeFechar) {
    PassosAnotados passos;
    passos.falhar = QStringLiteral("mensagem");
    Partida p({QStringLiteral("vexilo")}, &passos);
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    passos.rodados.clear();
    EXPECT_TRUE(p.frmMain->close()); // sem lista: sem pergunta
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    // o resto da sequência é abandonado, sem mensagem
    EXPECT_EQ(passos.rodados, QStringList{"contasStatus"});
}

TEST_F(PartidaTest, navegacaoDaArvore) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    QStringList chamados;
    TfrmMain* m = p.frmMain;
    QObject::connect(m, &TfrmMain::abaExclusaoExibida, m, [&] { chamados << "exclusao"; });
    QObject::connect(m, &TfrmMain::abaDestinatariosExibida, m,
                     [&] { chamados << "destinatarios"; });
    m->cmdNovoProjeto.ligar(m, [&] { chamados << "novo"; });
    m->cmdCaixaSaida.ligar(m, [&] { chamados << "caixa"; });
    m->cmdBaseImagens.ligar(m, [&] { chamados << "imagens"; });
    p.mostrar();

    struct Caso {
        const char* item;
        int pagina;
        int aba; // -1: não importa
        const char* pedido;
    } casos[] = {
        {"Contas de envio", TfrmMain::pgNovoEmail, TfrmMain::abaContas, nullptr},
        {"Listas de exclusão", TfrmMain::pgNovoEmail, TfrmMain::abaExclusao, "exclusao"},
        {"Lista de E-mails", TfrmMain::pgNovoEmail, TfrmMain::abaDestinatarios, "destinatarios"},
        {"Base de imagens", TfrmMain::pgNovoEmail, TfrmMain::abaMensagem, "imagens"},
        {"Suporte", TfrmMain::pgAjuda, -1, nullptr},
        {"Caixa de saída", TfrmMain::pgAjuda, -1, "caixa"},
        {"Nova mensagem", TfrmMain::pgAjuda, -1, "novo"},
        {"E-mail", TfrmMain::pgAjuda, -1, nullptr}, // grupo: nada
    };
    for (const auto& c : casos) {
        chamados.clear();
        QTreeWidgetItem* it = itemDaArvore(m->treeMain, QString::fromUtf8(c.item));
        ASSERT_NE(it, nullptr) << c.item;
        const QRect r = m->treeMain->visualItemRect(it);
        QTest::mouseClick(m->treeMain->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(m->PageControl->currentIndex(), c.pagina) << c.item;
        if (c.aba >= 0) {
            EXPECT_EQ(m->pgControlEmail->currentIndex(), c.aba) << c.item;
        }
        if (c.pedido) {
            EXPECT_EQ(chamados.count(QString::fromLatin1(c.pedido)), 1) << c.item;
        } else {
            EXPECT_TRUE(chamados.isEmpty()) << c.item;
        }
    }
    // aba de destinatários usa a largura toda da página; as outras, 920
    m->mostrarAba(TfrmMain::abaDestinatarios);
    EXPECT_EQ(m->pgControlEmail->width(), m->PageControl->width() - 30);
    m->mostrarAba(TfrmMain::abaContas);
    EXPECT_EQ(m->pgControlEmail->width(), 920);
}

TEST_F(PartidaTest, painelMenuEContadorDoLog) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    TfrmMain* m = p.frmMain;
    TfrmMenuPrincipal* menu = m->frmMenuPrincipal;
    QTest::mouseClick(m->btnMenu, Qt::LeftButton);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), m->btnMenu->mapToGlobal(QPoint(0, m->btnMenu->height())));
    EXPECT_TRUE(menu->Timer1.isActive());

    const QRect g = menu->frameGeometry();
    EXPECT_FALSE(menu->ponteiroFora(g.center()));
    EXPECT_FALSE(menu->ponteiroFora(QPoint(g.left() + 5, g.top() - 29))); // folga acima
    EXPECT_TRUE(menu->ponteiroFora(QPoint(g.left() + 5, g.top() - 31)));
    EXPECT_TRUE(menu->ponteiroFora(QPoint(g.right() + 2, g.center().y())));
    EXPECT_TRUE(menu->ponteiroFora(QPoint(g.left() + 5, g.bottom() + 2)));

    // "Suporte" vai para a página de ajuda e fecha o painel
    QTest::mouseClick(menu->btnSuporte, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(m->PageControl->currentIndex(), int(TfrmMain::pgAjuda));

    for (int i = 0; i < 12; ++i)
        m->logInc();
    EXPECT_FALSE(menu->pnLogContainer->isHidden());
    EXPECT_EQ(menu->pnLog->text(), QStringLiteral("12"));
    EXPECT_EQ(menu->pnLog->width(), 2 * 7 + 15);
    m->logZerar();
    EXPECT_TRUE(menu->pnLogContainer->isHidden());
}

// Exceções que escapam de um tratador de evento chegam ao tratador global.
namespace {
class Explosivo : public QObject {
public:
    std::function<void()> acao;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            acao();
        return QObject::event(e);
    }
};
} // namespace

TEST_F(PartidaTest, excecaoEmTratadorDeEventoVaiParaOTratadorGlobal) {
    Explosivo alvo;
    QEvent ev(QEvent::User);

    alvo.acao = [] { throw std::runtime_error("Não foi possível abrir o arquivo"); };
    QCoreApplication::sendEvent(&alvo, &ev);
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Não foi possível abrir o arquivo"));

    alvo.acao = [] { throw std::bad_alloc(); };
    QCoreApplication::sendEvent(&alvo, &ev);
    EXPECT_EQ(gNotif.mensagens.size(), 2);
    EXPECT_EQ(gNotif.mensagens.last().tempoSeg, 5);
    EXPECT_GE(Batimento::ler().secsTo(QDateTime::currentDateTime()), 24 * 3600 - 5);

    alvo.acao = [] { throw std::runtime_error("Access violation at address 00000000"); };
    QCoreApplication::sendEvent(&alvo, &ev);
    EXPECT_EQ(gNotif.mensagens.size(), 2); // em silêncio

    // também de um temporizador, dentro do laço de eventos
    QTimer::singleShot(0, [] { throw std::logic_error("falha no temporizador"); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return gNotif.ultimaMensagem() == QStringLiteral("falha no temporizador"); }, 2000));
}

// A campanha e as contas voltam na partida e a campanha é salva ao fechar.
TEST_F(PartidaTest, campanhaEContasNaPartidaEAoFechar) {
    gravar("lastconfigs.txt", "Promoção de verão\r\nLoja Exemplo\r\nresposta@exemplo.com.br\r\n\r\n"
                              "false\r\n1\r\n");
    gravar("contas.txt", "vendas@exemplo.com.br;smtp.exemplo.com.br;587;vendas;segredo;;;;;;;100;"
                         "1000;0;0;Disponível;30/12/1899;-1;\r\n");
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();

    auto* assunto = p.frmMain->tabMensagem->findChild<QLineEdit*>(QStringLiteral("edtAssunto"));
    ASSERT_NE(assunto, nullptr);
    EXPECT_EQ(assunto->text(), QStringLiteral("Promoção de verão"));
    auto* grade = p.frmMain->tabContas->findChild<QTableView*>(QStringLiteral("gridContas"));
    ASSERT_NE(grade, nullptr);
    ASSERT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(grade->model()->index(0, 0).data().toString(),
              QStringLiteral("vendas@exemplo.com.br"));

    assunto->setText(QStringLiteral("Liquidação"));
    ASSERT_TRUE(p.frmMain->close());
    const QStringList linhas =
        QString::fromUtf8(ler("lastconfigs.txt")).split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 6);
    EXPECT_EQ(linhas[0], QStringLiteral("Liquidação"));
    EXPECT_EQ(linhas[1], QStringLiteral("Loja Exemplo"));
    EXPECT_EQ(linhas[5], QStringLiteral("1"));
}

// O que as linhas de envio relatam chega ao log de atividades e à lista "erros de envio".
TEST_F(PartidaTest, registrosDasLinhasDeEnvioLigados) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    ASSERT_TRUE(ConfigOutbox::gravarSaveErrors(true));
    ControladorCaixaSaida* caixa = p.frmCaixaSaida->controlador();
    RelatoEnvio r;
    r.erro = true;
    r.linha = QStringLiteral("Erro");
    r.temLog = true;
    r.log = {81, QDateTime::currentDateTime(), 2, QStringLiteral("a@x.com.br\nb@x.com.br"),
             QStringLiteral("Erro")};
    r.errosEnvio = {QStringLiteral("a@x.com.br"), QStringLiteral("b@x.com.br")};
    caixa->relatar(r);
    caixa->gravarRelatos();
    p.frmMain->close();

    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(caminho("bd.sdb").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    auto contar = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        const int n = (st && sqlite3_step(st) == SQLITE_ROW) ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    EXPECT_EQ(contar("select count(*) from tbLog where codigo_log = 81"), 2); // uma por linha
    EXPECT_EQ(contar("select count(*) from tbblacklist_det d join tbblacklist b on "
                     "b.id_blacklist = d.id_blacklist where b.nome = 'erros de envio'"),
              2);
    sqlite3_close(db);
}

// A lista de destinatários nasce na sua aba, alimenta o "Para:" e protege o fechamento.
TEST_F(PartidaTest, listaDeDestinatariosNaAbaEResumoPara) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    EXPECT_EQ(p.formDestinatarios(), nullptr); // só no primeiro uso
    p.frmMain->mostrarAba(TfrmMain::abaDestinatarios);
    ASSERT_NE(p.formDestinatarios(), nullptr);
    EXPECT_TRUE(p.frmMain->tabDestinatarios->isAncestorOf(p.formDestinatarios()));

    ListaTrabalho& l = p.formDestinatarios()->lista();
    l.setCelula(1, 2, QStringLiteral("ana@exemplo.com.br")); // coluna do endereço
    l.gEditou = true;
    p.frmMain->mostrarAba(TfrmMain::abaMensagem);
    auto* para = p.frmMain->tabMensagem->findChild<QLineEdit*>(QStringLiteral("edtPara"));
    ASSERT_NE(para, nullptr);
    EXPECT_TRUE(para->text().contains(QStringLiteral("ana@exemplo.com.br")))
        << para->text().toStdString();

    // Clicar no "Para:" leva à lista, e a árvore acompanha.
    clicarNaArvore(p.frmMain, QStringLiteral("Editor de mensagem"));
    EXPECT_EQ(marcadoNaArvore(p.frmMain), QStringLiteral("Editor de mensagem"));
    QTest::mouseClick(para, Qt::LeftButton);
    EXPECT_EQ(p.frmMain->pgControlEmail->currentIndex(), int(TfrmMain::abaDestinatarios));
    EXPECT_EQ(marcadoNaArvore(p.frmMain), QStringLiteral("Lista de E-mails"));
    p.frmMain->mostrarAba(TfrmMain::abaMensagem);

    gNotif.respostas = {mrNao};
    EXPECT_FALSE(p.frmMain->close());
    EXPECT_EQ(p.frmMain->pgControlEmail->currentIndex(), int(TfrmMain::abaDestinatarios));
    gNotif.respostas = {mrSim};
    EXPECT_TRUE(p.frmMain->close());
}

// "Estatísticas" mostra a janela de rastreamento criada na partida, escondida até ali.
TEST_F(PartidaTest, estatisticasAbreAJanelaDeRastreamento) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    ASSERT_TRUE(p.frmTags);
    EXPECT_FALSE(p.frmTags->isVisible());
    clicarNaArvore(p.frmMain, QStringLiteral("Estatísticas"));
    EXPECT_TRUE(p.frmTags->isVisible());
    EXPECT_EQ(p.frmTags->windowTitle(), QStringLiteral("Rastreamento de aberturas"));
    EXPECT_TRUE(gNotif.fades.isEmpty());
    // Fechar só esconde; o item mostra de novo a mesma janela.
    p.frmTags->close();
    EXPECT_FALSE(p.frmTags->isVisible());
    clicarNaArvore(p.frmMain, QStringLiteral("Estatísticas"));
    EXPECT_TRUE(p.frmTags->isVisible());
}

TEST_F(PartidaTest, mensagemTextoEAnexosFicamDeUmaPartidaParaAOutra) {
    gravar(QStringLiteral("folheto.pdf"), "pdf");
    gravar(QStringLiteral("tabela.xlsx"), "xlsx");
    const QString html = QStringLiteral(
        "<html><head></head><body><p><b>Promoção</b> <a href=\"https://loja.exemplo.com.br/\">"
        "loja</a></p></body></html>");
    {
        Partida p({QStringLiteral("vexilo")});
        p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
        p.mostrar();
        auto* ed = p.frmMain->findChild<TfrHTMLEditor*>(QStringLiteral("frHTMLEditor1"));
        auto* pm = p.frmMain->findChild<PaginaMensagem*>();
        ASSERT_NE(ed, nullptr);
        ASSERT_NE(pm, nullptr);
        ed->carregarFonte(html);
        ed->setCorpoTexto(QStringLiteral("Promoção na loja"));
        pm->gListaAnexos.adicionar(caminho(QStringLiteral("tabela.xlsx")));
        pm->gListaAnexos.adicionar(caminho(QStringLiteral("folheto.pdf")));
        EXPECT_EQ(p.frmMain->gListaAnexos.size(), 2);
        p.frmMain->close();
    }
    {
        Partida p({QStringLiteral("vexilo")});
        p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
        p.mostrar();
        auto* ed = p.frmMain->findChild<TfrHTMLEditor*>(QStringLiteral("frHTMLEditor1"));
        auto* pm = p.frmMain->findChild<PaginaMensagem*>();
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->corpoHtml(), html + QStringLiteral("\r\n"));
        EXPECT_EQ(ed->corpoTexto(), QStringLiteral("Promoção na loja\r\n"));
        EXPECT_EQ(pm->gListaAnexos.lista(), QStringList({caminho(QStringLiteral("folheto.pdf")),
                                                         caminho(QStringLiteral("tabela.xlsx"))}));
        EXPECT_EQ(pm->btnAnexos->text(), QStringLiteral("Arquivos anexos: 2"));
        EXPECT_EQ(p.frmMain->gListaAnexos, pm->gListaAnexos.lista());
    }
}

// Os itens cujas partes ainda não existem dizem, numa linha, que chegam numa próxima
// versão, em vez de não fazer nada; e a árvore volta ao item da página à vista.
TEST_F(PartidaTest, itensSemParteAindaAvisamQueChegamDepois) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    TfrmMain* m = p.frmMain;
    clicarNaArvore(m, QStringLiteral("Contas de envio"));
    ASSERT_EQ(marcadoNaArvore(m), QStringLiteral("Contas de envio"));

    struct Caso {
        const char* item;
        const char* aviso;
        const char* marcadoDepois;
    } casos[] = {
        // leva à aba "Mensagem" antes de abrir a escolha de imagens: fica marcado
        {"Base de imagens", "\"Base de imagens\" chega numa próxima versão do Vexilo.",
         "Base de imagens"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        gNotif.fades.clear();
        clicarNaArvore(m, QString::fromUtf8(c.item));
        EXPECT_EQ(gNotif.fades, QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(marcadoNaArvore(m), QString::fromUtf8(c.marcadoDepois));
    }
    EXPECT_TRUE(gNotif.mensagens.isEmpty());

    // "Nova mensagem" começa um projeto novo: pergunta antes (e "Não" deixa tudo como está).
    gNotif.fades.clear();
    m->mostrarAba(TfrmMain::abaContas);
    clicarNaArvore(m, QStringLiteral("Nova mensagem"));
    EXPECT_TRUE(gNotif.fades.isEmpty());
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_TRUE(
        gNotif.mensagens[0].texto.contains(QStringLiteral("Continuar criando um novo projeto?")));
    EXPECT_EQ(marcadoNaArvore(m), QStringLiteral("Contas de envio"));
    gNotif.mensagens.clear();

    // "Editor de mensagem" já tem quem o faça: a aba da mensagem, com o editor, sem aviso.
    gNotif.fades.clear();
    clicarNaArvore(m, QStringLiteral("Editor de mensagem"));
    EXPECT_TRUE(gNotif.fades.isEmpty()) << gNotif.fades.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(marcadoNaArvore(m), QStringLiteral("Editor de mensagem"));
    EXPECT_EQ(m->pgControlEmail->currentIndex(), int(TfrmMain::abaMensagem));
    EXPECT_NE(m->tabMensagem->findChild<QWidget*>(QStringLiteral("frHTMLEditor1")), nullptr);

    // O painel "Menu": "Base de imagens" (a pasta via FTP) e "Templates".
    TfrmMenuPrincipal* menu = m->frmMenuPrincipal;
    const std::pair<QPushButton*, const char*> botoes[] = {
        {menu->btnBaseImagens, "\"Base de imagens\" chega numa próxima versão do Vexilo."},
        {menu->btnTemplates, "\"Templates\" chega numa próxima versão do Vexilo."},
    };
    for (const auto& [botao, aviso] : botoes) {
        gNotif.fades.clear();
        QTest::mouseClick(m->btnMenu, Qt::LeftButton);
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_EQ(gNotif.fades, QStringList{QString::fromUtf8(aviso)});
        menu->hide();
    }

    // O que já existe não avisa: "Log de envio" abre o log.
    gNotif.fades.clear();
    clicarNaArvore(m, QStringLiteral("Log de envio"));
    EXPECT_TRUE(gNotif.fades.isEmpty());
}

// A árvore acompanha a página mostrada, venha a troca de onde vier: o botão "Configurar
// contas" da caixa de saída, o painel "Menu", a página inicial.
TEST_F(PartidaTest, arvoreAcompanhaAPaginaMostrada) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    TfrmMain* m = p.frmMain;
    EXPECT_EQ(m->PageControl->currentIndex(), int(TfrmMain::pgInicio));
    EXPECT_EQ(marcadoNaArvore(m), QString()); // página inicial: nenhum item

    clicarNaArvore(m, QStringLiteral("Listas de exclusão"));
    EXPECT_EQ(marcadoNaArvore(m), QStringLiteral("Listas de exclusão"));

    // "Configurar contas" na caixa de saída
    p.frmCaixaSaida->exibir();
    QTest::mouseClick(p.frmCaixaSaida->btnConfigurarContas, Qt::LeftButton);
    EXPECT_EQ(m->pgControlEmail->currentIndex(), int(TfrmMain::abaContas));
    EXPECT_EQ(marcadoNaArvore(m), QStringLiteral("Contas de envio"));

    // "Suporte" no painel "Menu"
    QTest::mouseClick(m->btnMenu, Qt::LeftButton);
    QTest::mouseClick(m->frmMenuPrincipal->btnSuporte, Qt::LeftButton);
    EXPECT_EQ(m->PageControl->currentIndex(), int(TfrmMain::pgAjuda));
    EXPECT_EQ(marcadoNaArvore(m), QStringLiteral("Suporte"));

    // Os atalhos da página inicial e a própria página inicial
    m->mostrarPagina(TfrmMain::pgInicio);
    EXPECT_EQ(marcadoNaArvore(m), QString());
    m->executarRota(Navegacao::Rota::ListaEmails);
    EXPECT_EQ(marcadoNaArvore(m), QStringLiteral("Lista de E-mails"));

    // "Caixa de saída" abre a outra janela: a árvore fica no item da página.
    clicarNaArvore(m, QStringLiteral("Caixa de saída"));
    EXPECT_TRUE(p.frmCaixaSaida->isVisible());
    EXPECT_EQ(marcadoNaArvore(m), QStringLiteral("Lista de E-mails"));
}

// Clicar em "Listas de exclusão" prepara a aba uma vez: a dica da aba abre uma vez só.
TEST_F(PartidaTest, dicaDaExclusaoAbreUmaVezPorClique) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    auto dicas = [&] {
        int n = 0;
        for (const auto& msg : gNotif.mensagens)
            n += msg.tipo == msgTipoDica && msg.idDica == QStringLiteral("230425");
        return n;
    };
    EXPECT_EQ(dicas(), 0);
    clicarNaArvore(p.frmMain, QStringLiteral("Listas de exclusão")); // a aba muda
    EXPECT_EQ(p.frmMain->pgControlEmail->currentIndex(), int(TfrmMain::abaExclusao));
    EXPECT_EQ(dicas(), 1);
    clicarNaArvore(p.frmMain, QStringLiteral("Listas de exclusão")); // já estava nela
    EXPECT_EQ(dicas(), 2);
    // de outra página, com a aba já escolhida
    p.frmMain->mostrarPagina(TfrmMain::pgAjuda);
    clicarNaArvore(p.frmMain, QStringLiteral("Listas de exclusão"));
    EXPECT_EQ(dicas(), 3);
}

// Gravar, desativar ou excluir uma conta chega à caixa de saída (pelo aviso das contas,
// ligado na partida) e à grade da aba "Contas de envio".
TEST_F(PartidaTest, gravacaoDeContaChegaACaixaDeSaidaEAGrade) {
    // A chave das senhas numa pasta de configuração temporária, nunca na de quem roda.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray xdgAntes = qgetenv("XDG_CONFIG_HOME");
    const bool tinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const auto voltarXdg = qScopeGuard([&] {
        if (tinhaXdg)
            qputenv("XDG_CONFIG_HOME", xdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    gravar("contas.txt",
           "ana@exemplo.com.br;127.0.0.1;2525;ana;segredo;;;;;;;100;1000;0;0;Disponível;"
           "30/12/1899;-1;\r\n"
           "bia@exemplo.com.br;127.0.0.1;2525;bia;segredo;;;;;;;100;1000;0;0;Disponível;"
           "30/12/1899;-1;\r\n");
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    ControladorCaixaSaida* caixa = p.frmCaixaSaida->controlador();
    caixa->operacoesIniciais(); // sem esperar a partida atrasada
    ASSERT_EQ(caixa->qtdContasAtivas(), 2);
    auto* aba = p.frmMain->tabContas->findChild<TfrContas*>();
    ASSERT_NE(aba, nullptr);
    ASSERT_EQ(aba->modelo()->rowCount(), 2);

    // Desativar pela aba
    aba->selecionarLinha(0);
    QTest::mouseClick(aba->btnDesativar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->qtdContasAtivas() == 1; }, 5000));
    EXPECT_EQ(caixa->linhasContas().first().email, QStringLiteral("bia@exemplo.com.br"));

    // Uma conta gravada fora da aba (o diálogo de conta grava assim): a grade recarrega
    // na hora e a caixa de saída conta a conta nova.
    CLConta nova;
    nova.gEmail = QStringLiteral("caio@exemplo.com.br");
    nova.gServidor = QStringLiteral("127.0.0.1");
    nova.gPorta = QStringLiteral("2525");
    nova.gSenha = QStringLiteral("segredo");
    nova.gMaxHora = 10;
    nova.gMaxDia = 100;
    nova.gStatus = QStringLiteral("Disponível");
    nova.gAtiva = QStringLiteral("-1");
    ASSERT_TRUE(nova.SalvarConta2());
    EXPECT_EQ(aba->modelo()->rowCount(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->qtdContasAtivas() == 2; }, 5000));

    // Excluir pela aba
    gNotif.respostas = {mrSim};
    aba->selecionarLinha(1);
    ASSERT_EQ(aba->modelo()->emailDaLinha(1), QStringLiteral("bia@exemplo.com.br"));
    QTest::mouseClick(aba->btnExcluirConta, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->qtdContasAtivas() == 1; }, 5000));
    EXPECT_EQ(caixa->linhasContas().first().email, QStringLiteral("caio@exemplo.com.br"));
    EXPECT_EQ(aba->modelo()->rowCount(), 2);
}
