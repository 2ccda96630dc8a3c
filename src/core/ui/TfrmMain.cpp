/*
 * Builds the program's main window from three parts: a title strip with buttons, a navigation tree
 * on the left, and a stack of pages on the right (home, new e-mail with four tabs, reserved
 * blanks, help and online services). Tree clicks, home shortcuts, top buttons and main-menu
 * signals all go through executarRota, which switches a page or tab or fires a cmd* command. After
 * any page or tab change, sincronizarArvore marks the tree item that matches what is visible. The
 * life cycle runs in order: the constructor ends in FormCreate, the first show runs FormShow's
 * loading steps through PassosJanelaPrincipal, and closing runs FormCloseQuery and then FormClose.
 * Most steps run inside passo, so one failing step does not stop the rest.
 */
#include "TfrmMain.h"

#include "AbridorSistema.h"
#include "Controles.h"
#include "FaixaTitulo.h"
#include "Posicionamento.h"
#include "Tema.h"
#include "TfrServicosOnline.h"
#include "TfrmMenuPrincipal.h"
#include "TfrmSplash.h"
#include "core/Batimento.h"
#include "core/LimpadorMemoria.h"
#include "core/Links.h"
#include "core/Notificador.h"
#include "core/PassosJanelaPrincipal.h"
#include "core/Pasta.h"
#include "core/ServicosOnline.h"
#include "core/TdtmPrincipal.h"
#include "core/Util.h"
#include "core/plataforma.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

// Points to the most recently constructed main window. instancia() returns it to other code, and
// the destructor clears it only if it still points to the object being destroyed.
TfrmMain* TfrmMain::gInstancia = nullptr;

namespace {
// Um passo protegido: o erro de um passo não impede os seguintes.
template <typename F> void passo(F&& f) {
    // Every exception is swallowed, including those not derived from std::exception. A failed step
    // leaves no trace here.
    try {
        f();
    } catch (...) {
    }
}
} // namespace

TfrmMain::TfrmMain(PassosJanelaPrincipal* passos, AbridorEnderecos* abridor, QWidget* parent)
    : QMainWindow(parent), gPassos(passos),
      gAbridor(abridor ? abridor : &AbridorSistema::padrao()) {
    gInstancia = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vexilo 2023 - Ferramenta profissional de e-mail marketing"));
    // O tamanho que ela quer; numa tela baixa (1366 × 768) o encaixe a deixa do tamanho da
    // área útil, com a barra de status à vista.
    resize(1200, 760);
    setMinimumSize(960, 600);
    Posicionamento::aoMostrar(this);

    auto* central = new QWidget(this);
    auto* raiz = new QVBoxLayout(central);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(criarTopo());

    auto* corpo = new QWidget(central);
    auto* hl = new QHBoxLayout(corpo);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);

    treeMain = new QTreeWidget(corpo);
    treeMain->setObjectName(QStringLiteral("treeMain"));
    treeMain->setHeaderHidden(true);
    treeMain->setFixedWidth(215);
    treeMain->setIndentation(14);
    treeMain->setRootIsDecorated(true);
    // The tree never takes keyboard focus, so navigation happens only through clicks
    // (itemClicked).
    treeMain->setFocusPolicy(Qt::NoFocus);
    treeMain->setStyleSheet(Tema::folha(
        QStringLiteral("QTreeWidget{background:@fundoArvore;border:none;border-right:1px solid "
                       "@borda;font-size:10pt;padding-top:8px;}"
                       "QTreeWidget::item{height:28px;color:@texto;}"
                       "QTreeWidget::item:hover{background:@realce;}"
                       "QTreeWidget::item:selected{background:@selecao;color:@marca;}")));
    const QStyle* st = style();
    // The tree has two levels: one bold group per Navegacao group and one child per item. The
    // "E-mail" group gets the home icon and the others a folder icon. The visible item text is
    // what rotaDoItem later maps to a route, so the text and the route table must agree.
    for (const Navegacao::Grupo& g : Navegacao::grupos()) {
        auto* grupo = new QTreeWidgetItem(treeMain, QStringList{g.titulo});
        QFont fg = grupo->font(0);
        fg.setBold(true);
        grupo->setFont(0, fg);
        grupo->setIcon(0,
                       st->standardIcon(g.titulo == QLatin1String("E-mail") ? QStyle::SP_DirHomeIcon
                                                                            : QStyle::SP_DirIcon));
        for (const QString& item : g.itens) {
            auto* it = new QTreeWidgetItem(grupo, QStringList{item});
            it->setIcon(0, st->standardIcon(QStyle::SP_FileIcon));
        }
    }
    // Only mouse clicks navigate. Changing the current item from code (as sincronizarArvore does)
    // does not emit itemClicked, so it cannot start a new route.
    connect(treeMain, &QTreeWidget::itemClicked, this, [this] { treeMainClick(); });
    hl->addWidget(treeMain);

    PageControl = new QStackedWidget(corpo);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of addWidget calls sets the stack indices: home at 0, new e-mail at 1, and blanks
    // filling 2 up to pgAjuda-1. Help then lands at pgAjuda and the online-services frame right
    // after it. For example, if pgAjuda were 5, the blanks would occupy 2, 3 and 4 and the
    // services frame would sit at 6. The pg* constants must follow this order.
    PageControl->addWidget(criarPaginaInicio());
    gPaginaNovoEmail = criarPaginaNovoEmail();
    PageControl->addWidget(gPaginaNovoEmail);
    for (int i = 2; i < pgAjuda; ++i) // páginas reservadas às ferramentas que chegam depois
        PageControl->addWidget(new QWidget(PageControl));
    PageControl->addWidget(criarPaginaAjuda());
    frServicosOnline = new TfrServicosOnline(PageControl);
    PageControl->addWidget(frServicosOnline);
    connect(PageControl, &QStackedWidget::currentChanged, this, &TfrmMain::sincronizarArvore);
    // pgControlEmail only exists after criarPaginaNovoEmail, so this connect has to come after
    // that call. A tab change then runs pgControlEmailChange first, because it was connected
    // earlier, and sincronizarArvore second.
    connect(pgControlEmail, &QTabWidget::currentChanged, this, &TfrmMain::sincronizarArvore);
    hl->addWidget(PageControl, 1);
    raiz->addWidget(corpo, 1);
    setCentralWidget(central);

    statusBar()->setStyleSheet(
        Tema::folha(QStringLiteral("QStatusBar{background:@fundoBarra;color:@textoCorpo;}")));
    statusBar()->showMessage(QStringLiteral("Pasta do programa: ") +
                             QDir::toNativeSeparators(Pasta::programa()));

    // The menu starts hidden. btnMenu was already created by criarTopo, so the lambda below can
    // anchor the menu under it.
    frmMenuPrincipal = new TfrmMenuPrincipal(this);
    frmMenuPrincipal->hide();
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { frmMenuPrincipal->abrirAbaixoDe(btnMenu); });
    // Each menu action that changes the view hides the menu before acting. New message shows the
    // message tab first and only then fires the editor command.
    connect(frmMenuPrincipal, &TfrmMenuPrincipal::novoEmail, this, [this] {
        mostrarPagina(pgNovoEmail);
        mostrarAba(abaMensagem);
        frmMenuPrincipal->hide();
        cmdEditor.acionar();
    });
    connect(frmMenuPrincipal, &TfrmMenuPrincipal::pastaDados, this, [this] {
        frmMenuPrincipal->hide();
        showPastaDados();
    });
    connect(frmMenuPrincipal, &TfrmMenuPrincipal::baseImagens, this, [this] {
        frmMenuPrincipal->hide();
        cmdImagensFTP.acionar();
    });
    connect(frmMenuPrincipal, &TfrmMenuPrincipal::templates, this,
            [this] { cmdTemplates.acionar(); });
    connect(frmMenuPrincipal, &TfrmMenuPrincipal::log, this, [this] { cmdLog.acionar(); });
    connect(frmMenuPrincipal, &TfrmMenuPrincipal::suporte, this, [this] {
        mostrarPagina(pgAjuda);
        frmMenuPrincipal->hide();
    });

    // Created before FormCreate, so it already exists when the startup steps run.
    limpador = new LimpadorMemoria(this);
    // FormCreate runs only after every page and connection exists, because it changes the current
    // page.
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // If a newer TfrmMain has replaced gInstancia, destroying this older one leaves the pointer
    // alone.
    if (gInstancia == this)
        gInstancia = nullptr;
}

TfrmMain* TfrmMain::instancia() {
    return gInstancia;
}

QWidget* TfrmMain::criarTopo() {
    auto* topo = new FaixaTitulo(QStringLiteral("Vexilo"), QStringLiteral("E-mail marketing"), this,
                                 FaixaTitulo::Disposicao::NaMesmaLinha, 24);
    topo->setFixedHeight(56);
    btnMenu = Controles::botao(QStringLiteral("btnMenu"), QStringLiteral("Menu"), topo);
    btnCaixaSaida =
        Controles::botao(QStringLiteral("btnCaixaSaida"), QStringLiteral("Caixa de saída"), topo);
    btnCaixaSaida->setMinimumWidth(170);
    btnPastaDados =
        Controles::botao(QStringLiteral("btnPastaDados"), QStringLiteral("Pasta de dados"), topo);
    for (QPushButton* b : {btnMenu, btnCaixaSaida, btnPastaDados})
        b->setCursor(Qt::PointingHandCursor);
    // The outbox button goes through executarRota, the same path as the tree and the home
    // shortcuts.
    connect(btnCaixaSaida, &QPushButton::clicked, this,
            [this] { executarRota(Navegacao::Rota::CaixaSaida); });
    connect(btnPastaDados, &QPushButton::clicked, this, &TfrmMain::showPastaDados);
    topo->adicionarAEsquerda(btnMenu);
    topo->adicionar(btnCaixaSaida);
    topo->adicionar(btnPastaDados);
    return topo;
}

QWidget* TfrmMain::criarPaginaInicio() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgInicio"));
    auto* lay = new QVBoxLayout(p);
    lay->setContentsMargins(40, 36, 40, 36);
    lay->setSpacing(14);
    lay->addWidget(Controles::titulo(QStringLiteral("Bem-vindo ao Vexilo"), p, 26));
    auto* texto = new QLabel(
        QStringLiteral("Escreva sua mensagem, carregue e limpe sua lista de destinatários e envie "
                       "pelas suas próprias contas de e-mail. Use a árvore à esquerda para "
                       "navegar ou comece por um dos atalhos abaixo."),
        p);
    texto->setWordWrap(true);
    texto->setStyleSheet(Tema::folha(QStringLiteral("color:@textoCorpo;font-size:10.5pt;")));
    lay->addWidget(texto);

    auto* atalhos = new QHBoxLayout;
    atalhos->setSpacing(12);
    const std::pair<const char*, Navegacao::Rota> lista[] = {
        {"Nova mensagem", Navegacao::Rota::EditorMensagem},
        {"Lista de E-mails", Navegacao::Rota::ListaEmails},
        {"Contas de envio", Navegacao::Rota::ContasEnvio},
        {"Caixa de saída", Navegacao::Rota::CaixaSaida},
    };
    for (const auto& [nome, rota] : lista) {
        auto* b = new QPushButton(QString::fromUtf8(nome), p);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(170, 64);
        b->setStyleSheet(Tema::folha(
            QStringLiteral("QPushButton{background:white;border:1px solid @borda;border-radius:6px;"
                           "font-size:10.5pt;color:@marca;font-weight:bold;}"
                           "QPushButton:hover{background:@realce;border-color:@marca;}")));
        // The copy is needed because a lambda cannot capture a structured binding before C++20.
        const Navegacao::Rota r = rota;
        connect(b, &QPushButton::clicked, this, [this, r] { executarRota(r); });
        atalhos->addWidget(b);
    }
    atalhos->addStretch(1);
    lay->addLayout(atalhos);
    lay->addStretch(1);
    return p;
}

QWidget* TfrmMain::criarPaginaNovoEmail() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgNovoEmail"));
    auto* lay = new QHBoxLayout(p);
    lay->setContentsMargins(12, 10, 12, 10);
    pgControlEmail = new QTabWidget(p);
    pgControlEmail->setObjectName(QStringLiteral("pgControlEmail"));
    pgControlEmail->setDocumentMode(false);
    pgControlEmail->setStyleSheet(
        QStringLiteral("QTabBar::tab{padding:7px 16px;font-size:10pt;min-width:90px;}"));
    // Tabs are appended in call order: Mensagem, Destinatários, Contas, Exclusão. The aba*
    // constants compared in pgControlEmailChange and paginaDaRota must match these indices.
    auto nova = [this](const QString& nome, const QString& titulo) {
        auto* t = new QWidget(pgControlEmail);
        t->setObjectName(nome);
        auto* l = new QVBoxLayout(t);
        l->setContentsMargins(10, 10, 10, 10);
        pgControlEmail->addTab(t, titulo);
        return t;
    };
    tabMensagem = nova(QStringLiteral("tabMensagem"), QStringLiteral("Mensagem"));
    tabDestinatarios =
        nova(QStringLiteral("tabDestinatarios"), QStringLiteral("Destinatários (e-mails)"));
    tabContas = nova(QStringLiteral("tabContas"), QStringLiteral("Contas de envio"));
    tabExclusao = nova(QStringLiteral("tabExclusao"), QStringLiteral("Lista de exclusão"));
    // 920 is the fixed width that ajustarLarguraAbas restores for every tab except Destinatários.
    pgControlEmail->setFixedWidth(920);
    lay->addWidget(pgControlEmail);
    lay->addStretch(1);
    connect(pgControlEmail, &QTabWidget::currentChanged, this, [this] { pgControlEmailChange(); });
    // The filter watches this page's Resize so that the Destinatários tab keeps following the
    // window's width.
    p->installEventFilter(this);
    return p;
}

QWidget* TfrmMain::criarPaginaAjuda() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgAjuda"));
    auto* lay = new QVBoxLayout(p);
    lay->setContentsMargins(40, 36, 40, 36);
    lay->setSpacing(12);
    lay->addWidget(Controles::titulo(QStringLiteral("Ajuda"), p));
    auto* t = new QLabel(
        QStringLiteral("Cada janela do Vexilo tem botões de ajuda ao lado das opções que "
                       "precisam de explicação. Os arquivos do programa (mensagem, listas, "
                       "contas e a caixa de saída) ficam na pasta de dados, que você abre pelo "
                       "botão \"Pasta de dados\"."),
        p);
    t->setWordWrap(true);
    t->setStyleSheet(Tema::folha(QStringLiteral("color:@textoCorpo;font-size:10.5pt;")));
    lay->addWidget(t);
    auto* tutorial =
        Controles::botao(QStringLiteral("btnTutorial"), QStringLiteral("Tutorial em vídeo"), p);
    tutorial->setFixedWidth(180);
    connect(tutorial, &QPushButton::clicked, this, &TfrmMain::abrirTutorial);
    lay->addWidget(tutorial);
    lay->addStretch(1);
    return p;
}

void TfrmMain::FormCreate() {
    gListaAnexos.clear();
    gLista.clear();
    // Paired with liberarManterAcordado in FormClose.
    passo([] { plataforma::pedirManterAcordado(); });
    // o tratador global é a própria aplicação (notify), instalada antes desta janela
    processarEventos();
    // Home is the first page shown, and sincronizarArvore then finds no tree item for it.
    passo([this] { PageControl->setCurrentIndex(pgInicio); });
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // showEvent fires again after every hide/show or restore from minimized. The flag limits the
    // loading sequence to the first show.
    if (!gMostrou) {
        gMostrou = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    PassosJanelaPrincipal* p = gPassos;
    // The steps run in a fixed order: message tab, last campaign, editor, accounts, last message,
    // data folder, exclusion settings. Each runs inside passo, so a failure in one still lets the
    // next run.
    passo([this] { pgControlEmail->setCurrentIndex(abaMensagem); });
    processarEventos();
    // With no PassosJanelaPrincipal, every campaign step is skipped, but the tree, the progress
    // display and the verifier still run.
    if (p)
        passo([p] { p->carregarUltimaCampanha(); });
    processarEventos();
    if (p)
        passo([p] { p->iniciarEditor(); });
    if (TdtmPrincipal* dtm = TdtmPrincipal::instancia())
        dtm->gMonitorarHTTP = false;
    processarEventos();
    if (p) {
        passo([p] { p->carregarContas(); });
        passo([p] { p->carregarUltimaMensagem(); });
    }
    passo([] { createDadosFolder(); });
    if (p)
        passo([p] { p->loadConfigsExclusao(); });
    treeMain->expandAll();
    passo([] { fecharProgress(); });
    // Set only after all loading steps, including fecharProgress, have run.
    gTerminouCarregamento = true;
    processarEventos();
    if (frmSplash)
        frmSplash->Timer1.start();
    // Also a one-time guard. Batimento::apagar runs inside passo, but iniciarVerificador is called
    // directly.
    if (!gRodouVerificador) {
        gRodouVerificador = true;
        passo([] { Batimento::apagar(); });
        iniciarVerificador();
    }
}

void TfrmMain::iniciarVerificador() {
    // gCaminhoVerificador, when set, overrides the platform's default path to the verifier.
    const QString exe =
        gCaminhoVerificador.isEmpty() ? plataforma::caminhoVerificador() : gCaminhoVerificador;
    // O verificador reinicia o Vexilo sem argumentos; a pasta escolhida com --pasta
    // segue pelo ambiente, que o processo destacado herda.
    qputenv("VEXILO_PASTA", Pasta::programa().toLocal8Bit());
    // ausente ou com defeito: o Vexilo segue sem a proteção, sem avisar
    plataforma::iniciarDestacado(exe, Pasta::programa());
}

void TfrmMain::treeMainClick() {
    QTreeWidgetItem* it = treeMain->currentItem();
    if (!it)
        return;
    // The route comes from the item's visible text, as set up when the tree was filled.
    executarRota(Navegacao::rotaDoItem(it->text(0)));
    // Itens que abrem outra janela (ou nada, como os grupos) não ficam marcados: a
    // árvore volta ao item da página que continua à vista.
    sincronizarArvore();
}

void TfrmMain::executarRota(Navegacao::Rota rota) {
    using Navegacao::Rota;
    switch (rota) {
    case Rota::EditorMensagem:
        mostrarPagina(pgNovoEmail);
        mostrarAba(abaMensagem);
        // The page and tab change before the command fires, so the editor opens over the message
        // tab.
        cmdEditor.acionar();
        break;
    case Rota::ListaEmails:
        showListaEmails();
        break;
    case Rota::ContasEnvio:
        mostrarPagina(pgNovoEmail);
        mostrarAba(abaContas);
        break;
    case Rota::BaseImagens:
        mostrarPagina(pgNovoEmail);
        mostrarAba(abaMensagem);
        cmdBaseImagens.acionar();
        break;
    case Rota::CaixaSaida:
        cmdCaixaSaida.acionar();
        break;
    case Rota::Estatisticas:
        cmdEstatisticas.acionar();
        break;
    case Rota::ListasExclusao:
        mostrarPagina(pgNovoEmail);
        // A troca de aba já roda pgControlEmailChange; de novo, abriria a dica duas vezes.
        if (!mostrarAba(abaExclusao))
            pgControlEmailChange();
        break;
    case Rota::LogEnvio:
        cmdLog.acionar();
        break;
    case Rota::PastaDados:
        showPastaDados();
        break;
    case Rota::Suporte:
        // A página de ajuda no lugar da janela de suporte do fabricante.
        mostrarPagina(pgAjuda);
        break;
    case Rota::TutorialVideo:
        abrirTutorial();
        break;
    case Rota::NovaMensagem:
        cmdNovoProjeto.acionar();
        break;
    case Rota::ServicosOnline:
        mostrarServicosOnline();
        break;
    case Rota::Nenhuma:
        break;
    }
}

void TfrmMain::mostrarPagina(int pagina) {
    PageControl->setCurrentIndex(pagina);
}

// Returns false when the tab is already current. In that case QTabWidget emits no currentChanged
// and pgControlEmailChange does not run. For example, if the user is already on Exclusão and
// clicks "Listas de exclusão", this returns false and executarRota calls pgControlEmailChange
// itself, once.
bool TfrmMain::mostrarAba(int aba) {
    mostrarPagina(pgNovoEmail);
    if (pgControlEmail->currentIndex() == aba)
        return false;
    pgControlEmail->setCurrentIndex(aba); // dispara pgControlEmailChange
    return true;
}

void TfrmMain::pgControlEmailChange() {
    // This runs as a slot of currentChanged. passo keeps an exception from a signal receiver from
    // escaping into Qt's event handling.
    passo([this] {
        // Makes the e-mail page visible even when the tab was changed from code while another page
        // was showing.
        mostrarPagina(pgNovoEmail);
        switch (pgControlEmail->currentIndex()) {
        case abaMensagem:
            ajustarLarguraAbas();
            emit abaMensagemExibida();
            break;
        case abaDestinatarios:
            ajustarLarguraAbas();
            emit abaDestinatariosExibida();
            break;
        case abaExclusao:
            ajustarLarguraAbas();
            emit abaExclusaoExibida();
            break;
        default:
            ajustarLarguraAbas();
            break;
        }
    });
}

// For example, a PageControl 1000 wide gives the Destinatários tab a width of 970, while one 350
// wide is held at the 400 minimum.
void TfrmMain::ajustarLarguraAbas() {
    // a lista de destinatários usa a largura toda; as outras abas têm largura fixa
    if (pgControlEmail->currentIndex() == abaDestinatarios)
        pgControlEmail->setFixedWidth(qMax(400, PageControl->width() - 30));
    else
        pgControlEmail->setFixedWidth(920);
}

bool TfrmMain::eventFilter(QObject* o, QEvent* e) {
    // Resizes are acted on only while the Destinatários tab is current, because the other tabs
    // keep a fixed width.
    if (o == gPaginaNovoEmail && e->type() == QEvent::Resize &&
        pgControlEmail->currentIndex() == abaDestinatarios)
        ajustarLarguraAbas();
    return QMainWindow::eventFilter(o, e);
}

void TfrmMain::showListaEmails() {
    mostrarPagina(pgNovoEmail);
    mostrarAba(abaDestinatarios);
}

void TfrmMain::showPastaDados() {
    // The folder is opened through the injected opener, and a short fade message follows.
    gAbridor->abrir(QUrl::fromLocalFile(Pasta::dados()));
    showFade(QStringLiteral("Abrindo pasta de dados..."), 250);
}

void TfrmMain::abrirTutorial() {
    const QString url = Links::tutorialVideo();
    // Without a configured URL, the user is offered to configure it. "Configurar agora" (mrSim)
    // opens the online-services page focused on the tutorial key, and any other answer does
    // nothing.
    if (url.isEmpty()) {
        if (msgPergunta(ServicosOnline::textoNaoConfigurado(ServicosOnline::kTutorialVideo),
                        QStringLiteral("Configurar agora"), QStringLiteral("Agora não")) == mrSim)
            mostrarServicosOnline(ServicosOnline::kTutorialVideo);
        return;
    }
    gAbridor->abrir(QUrl(url));
}

void TfrmMain::mostrarServicosOnline(const QString& chave) {
    // A minimized window is restored first, so that raise and activateWindow have something
    // visible to act on.
    if (isMinimized())
        showNormal();
    mostrarPagina(pgServicosOnline);
    raise();
    activateWindow();
    // An empty chave only switches the page, without focusing any field.
    if (!chave.isEmpty())
        frServicosOnline->focar(chave);
}

// The running count of log entries is pushed to the main menu every time it changes.
void TfrmMain::logInc() {
    ++gLogQtd;
    frmMenuPrincipal->mostrarQtdLog(gLogQtd);
}

void TfrmMain::logZerar() {
    gLogQtd = 0;
    frmMenuPrincipal->mostrarQtdLog(0);
}

// Maps a route to the (page, tab) pair it shows, with -1 for pages without tabs. Routes that open
// other windows return (-1, -1), which never equals paginaAtual's result, because the current page
// is always a valid index. BaseImagens and EditorMensagem both return (pgNovoEmail, abaMensagem).
std::pair<int, int> TfrmMain::paginaDaRota(Navegacao::Rota rota) const {
    using Navegacao::Rota;
    switch (rota) {
    case Rota::EditorMensagem:
    case Rota::BaseImagens:
        return {pgNovoEmail, abaMensagem};
    case Rota::ListaEmails:
        return {pgNovoEmail, abaDestinatarios};
    case Rota::ContasEnvio:
        return {pgNovoEmail, abaContas};
    case Rota::ListasExclusao:
        return {pgNovoEmail, abaExclusao};
    case Rota::Suporte:
        return {pgAjuda, -1};
    case Rota::ServicosOnline:
        return {pgServicosOnline, -1};
    default:
        return {-1, -1};
    }
}

std::pair<int, int> TfrmMain::paginaAtual() const {
    const int pagina = PageControl->currentIndex();
    // The tab index counts only on the e-mail page. Elsewhere it is -1, so the result compares
    // directly with paginaDaRota's (page, -1).
    return {pagina, pagina == pgNovoEmail ? pgControlEmail->currentIndex() : -1};
}

void TfrmMain::sincronizarArvore() {
    const std::pair<int, int> atual = paginaAtual();
    QTreeWidgetItem* marcado = treeMain->currentItem();
    // "Base de imagens" e "Editor de mensagem" levam à mesma aba: fica o que foi clicado.
    if (marcado && paginaDaRota(Navegacao::rotaDoItem(marcado->text(0))) == atual)
        return;
    // Searches groups and children in tree order and marks the first item whose route shows the
    // current page and tab.
    for (int g = 0; g < treeMain->topLevelItemCount(); ++g) {
        QTreeWidgetItem* grupo = treeMain->topLevelItem(g);
        for (int i = 0; i < grupo->childCount(); ++i) {
            QTreeWidgetItem* item = grupo->child(i);
            const Navegacao::Rota rota = Navegacao::rotaDoItem(item->text(0));
            // o primeiro item de cada página é o dela ("Editor de mensagem" antes de
            // "Base de imagens")
            if (rota != Navegacao::Rota::BaseImagens && paginaDaRota(rota) == atual) {
                treeMain->setCurrentItem(item);
                return;
            }
        }
    }
    // No item matches the home page or the reserved blank pages, so nothing stays marked.
    treeMain->setCurrentItem(nullptr);
    treeMain->clearSelection();
}

// Counts groups and their children in one flat sequence. With group A (two children) followed by
// B, index 0 is A, 1 and 2 are A's children, and 3 is B. An index past the end returns nullptr,
// and only the two levels built in the constructor are counted.
QTreeWidgetItem* TfrmMain::noArvore(int indice) const {
    int n = 0;
    for (int g = 0; g < treeMain->topLevelItemCount(); ++g) {
        QTreeWidgetItem* grupo = treeMain->topLevelItem(g);
        if (n++ == indice)
            return grupo;
        for (int i = 0; i < grupo->childCount(); ++i)
            if (n++ == indice)
                return grupo->child(i);
    }
    return nullptr;
}

bool TfrmMain::FormCloseQuery() {
    // The user is asked only when the list was edited. Any answer other than mrSim opens the
    // Destinatários tab and cancels the close.
    if (gPassos && gPassos->listaEditada()) {
        if (msgPergunta(QStringLiteral("Quer mesmo sair sem salvar as alterações feitas na lista "
                                       "de destinatários?")) != mrSim) {
            mostrarAba(abaDestinatarios);
            return false;
        }
    }
    return true;
}

void TfrmMain::FormClose() {
    // The flag makes FormClose run at most once, however many times it is reached.
    if (gFechou)
        return;
    gFechou = true;
    PassosJanelaPrincipal* p = gPassos;
    // Releases the request made in FormCreate.
    passo([] { plataforma::liberarManterAcordado(); });
    if (p)
        passo([p] { p->salvarContasStatus(); });
    passo([this] { frmMenuPrincipal->hide(); });
    // um erro aqui abandona o resto da sequência, mas o programa fecha do mesmo jeito
    try {
        processarEventos();
        if (p) {
            // The saves run before liberarObjetos. An exception in any of them skips the remaining
            // saves and the release.
            p->salvarMensagem();
            p->salvarCampanha();
            p->salvarAnexos();
            p->liberarObjetos();
        }
    } catch (...) {
    }
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    if (!FormCloseQuery()) {
        // Ignoring the event keeps the window open after the user declines to leave unsaved
        // changes.
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
    // as janelas de instância única só se escondem; fechar a principal encerra tudo
    qApp->quit();
}
