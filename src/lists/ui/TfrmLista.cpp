/*
 * Holds the list-editing screen: the form owns a ListaTrabalho model and a ComandosLista built on
 * it, and lays out a toolbar of drop-down menus, a hidden find bar, a stack of notice bars,
 * switchable pages (grid, rename columns, delete column), a side tool panel and a status bar. User
 * actions either call the model and ComandosLista directly or fire shared Comando objects that are
 * created before any menu connects to them. Model signals flow back to refresh the status labels,
 * the notice bars, column widths and the current cell. A few flags (gMovendoColuna,
 * gAplicandoLarguras) and gLista->gSortedColumn carry state between header events and the column
 * menu.
 */
#include "lists/ui/TfrmLista.h"

#include "core/Comando.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/ui/Controles.h"
#include "core/ui/Tema.h"
#include "lists/ComandosLista.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/CabecalhoMarcas.h"
#include "lists/ui/DelegadoLista.h"
#include "lists/ui/GradeDados.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

// As cores são as do tema (Tema::folha troca os @nomes).
const char* const estiloJanela = R"(
#frmLista { background: #ffffff; }
#pnlFerramentas { background: @fundoArvore; border-bottom: 1px solid @borda; }
#pnlFerramentas QToolButton, #pnlFerramentas QPushButton {
    padding: 5px 10px; border: 1px solid transparent; border-radius: 4px; color: @texto;
    background: transparent; }
#pnlFerramentas QToolButton:hover, #pnlFerramentas QPushButton:hover {
    background: @realce; border-color: #c3d1e0; }
#pnlFerramentas QToolButton::menu-indicator { subcontrol-position: right center; }
#pnlLocalizar { background: @fundoPainel; border-bottom: 1px solid @borda; }
#pnlExclusao { background: #fde7ec; border: 1px solid #f2a9b8; border-radius: 4px; }
#pnlMarcados { background: #e6f1fb; border: 1px solid #a9c9ea; border-radius: 4px; }
#pnlMoverColuna { background: #fff6d9; border: 1px solid #ecd27f; border-radius: 4px; }
#pnlLateral { background: @fundoPainel; border-left: 1px solid @borda; }
#pnlLateral QPushButton { text-align: left; padding: 6px 8px; border: none; border-radius: 3px;
    color: @texto; background: transparent; }
#pnlLateral QPushButton:hover { background: @realce; }
#pnlLateral QPushButton:disabled { color: #9aa8b6; }
#lblFerramentas { color: @titulo; font-weight: bold; }
#pnlStatus { background: @fundoBarra; border-top: 1px solid @borda; }
#pnlStatus QLabel { color: @textoCorpo; padding: 0 10px 0 0; }
#gridDados { gridline-color: @grade; border: none; }
#gridDados QTableCornerButton::section { background: @fundoBarra; border: none;
    border-right: 1px solid @borda; border-bottom: 1px solid #c9d3de; }
#areaFerramentas, #areaFerramentas > QWidget > QWidget, #areaRenomear,
#areaRenomear > QWidget > QWidget { background: transparent; }
#gridDados QHeaderView::section:horizontal { background: @fundoBarra; color: @texto;
    border: none; border-right: 1px solid @borda; border-bottom: 1px solid #c9d3de;
    padding: 3px 6px; font-weight: bold; }
QLabel[class="tituloPagina"] { color: @titulo; font-size: 13pt; font-weight: bold; }
)";

// Delegates to Controles::divisoria; used between toolbar groups, between find-bar groups and
// between status-bar labels.
QFrame* divisoria(QWidget* pai) {
    return Controles::divisoria(pai);
}

// Sets the "class" property that the stylesheet rule QLabel[class="tituloPagina"] matches, so the
// label gets the 13pt bold title look without a style of its own.
QLabel* tituloPagina(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setProperty("class", QStringLiteral("tituloPagina"));
    return l;
}

// InstantPopup makes the whole button open its menu, so the button never fires an action of its
// own. The QMenu starts empty and is owned by the button; callers fill it through menu().
QToolButton* botaoMenu(const QString& nome, const QString& texto, QStyle::StandardPixmap icone,
                       QWidget* pai) {
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setIcon(pai->style()->standardIcon(icone));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMenu(new QMenu(b));
    return b;
}

// As ferramentas de limpeza e de nomes, na ordem do menu "Utilitários" (o painel lateral
// repete a mesma lista).
QList<std::pair<QString, TfrmLista::ComandoExterno>> ferramentasExternas() {
    // Built anew on each call. Both criarBarraFerramentas (the Utilities menu) and
    // criarPainelLateral (the side panel) iterate it, so an entry added here shows up in both
    // places in this order. Every value listed here is also named in criarComandosExternos.
    return {
        {QStringLiteral("Verificar sintaxe dos e-mails"), TfrmLista::cmdVerificarSintaxe},
        {QStringLiteral("Eliminar repetidos"), TfrmLista::cmdEliminarRepetidos},
        {QStringLiteral("Eliminar os que estão em listas de exclusão"),
         TfrmLista::cmdEliminarListasExclusao},
        {QStringLiteral("Excluir e-mails quando o domínio não for acessível"),
         TfrmLista::cmdExcluirDominioInacessivel},
        {QStringLiteral("Excluir via arquivo"), TfrmLista::cmdExcluirViaArquivo},
        {QStringLiteral("Substituir / alterar dados..."), TfrmLista::cmdSubstituir},
        {QStringLiteral("Otimizar quantidade de e-mails"), TfrmLista::cmdOtimizar},
        {QStringLiteral("Identificar nomes"), TfrmLista::cmdIdentificarNomes},
        {QStringLiteral("Gerar e-mails"), TfrmLista::cmdGerarEmails},
        {QStringLiteral("Contar dominios dos emails"), TfrmLista::cmdContarDominios},
    };
}

} // namespace

// gComandos is constructed from *gLista, so gLista has to be initialised before it.
TfrmLista::TfrmLista(QWidget* parent)
    : QWidget(parent), gLista(std::make_unique<ListaTrabalho>()),
      gComandos(std::make_unique<ComandosLista>(*gLista)) {
    setObjectName(QStringLiteral("frmLista"));
    setWindowTitle(QStringLiteral("Lista de trabalho"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(Tema::folha(QString::fromUtf8(estiloJanela)));
    // Gives ComandosLista a callback it holds for writing text to the system clipboard.
    gComandos->gAreaTransferencia = [](const QString& t) {
        QGuiApplication::clipboard()->setText(t);
    };
    // Has to run before the builders below: acaoExterna and the status-bar Save button connect to
    // the Comando objects that this call creates.
    criarComandosExternos();

    // One-second single-shot delay for the marked-items bar. While the timer is active,
    // atualizarBarras keeps pnlMarcados hidden; on timeout the bars are refreshed, so the panel
    // appears one second after it was asked for.
    tmrBarraMarcados = new QTimer(this);
    tmrBarraMarcados->setSingleShot(true);
    tmrBarraMarcados->setInterval(1000);
    connect(tmrBarraMarcados, &QTimer::timeout, this, [this] { atualizarBarras(); });

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    // Top to bottom: toolbar, find bar (hidden at start), notice bars, then the pages with the
    // side panel, then the status bar.
    raiz->addWidget(criarBarraFerramentas());
    raiz->addWidget(criarBarraLocalizar());
    raiz->addWidget(criarBarras());

    auto* meio = new QHBoxLayout;
    meio->setContentsMargins(0, 0, 0, 0);
    meio->setSpacing(0);
    // Page 0 is the grid. The rename and delete-column pages follow, and adicionarPagina or
    // mostrarPagina may append more pages later.
    paginas = new QStackedWidget(this);
    paginas->setObjectName(QStringLiteral("pgControlLista"));

    pgLista = new QWidget(paginas);
    pgLista->setObjectName(QStringLiteral("pgLista"));
    auto* layLista = new QVBoxLayout(pgLista);
    layLista->setContentsMargins(0, 0, 0, 0);
    gridDados = new GradeDados(*gLista, pgLista);
    gridDados->setObjectName(QStringLiteral("gridDados"));
    layLista->addWidget(gridDados);
    paginas->addWidget(pgLista);
    pgRenomear = criarPaginaRenomear();
    paginas->addWidget(pgRenomear);
    pgExcluirColuna = criarPaginaExcluirColuna();
    paginas->addWidget(pgExcluirColuna);

    meio->addWidget(paginas, 1);
    meio->addWidget(criarPainelLateral());
    raiz->addLayout(meio, 1);
    raiz->addWidget(criarBarraStatus());

    // The last steps tie data to the view. ligarModelo installs the model, the header and the
    // delegate; showStatus and atualizarBarras then fill the labels and bars from the model's
    // starting state.
    criarMenuColuna();
    ligarModelo();
    showStatus();
    atualizarBarras();
}

// Members such as gLista are destroyed once this body ends, before QWidget's base destructor
// deletes child widgets, so without this step the grid would briefly outlive its model.
TfrmLista::~TfrmLista() {
    // a grade solta o modelo antes de ele morrer
    if (gridDados)
        gridDados->setModel(nullptr);
}

// Creates the form as a child of the given tab and adds it to the tab's layout, making a vertical
// layout if the tab has none. The tab then owns the form.
TfrmLista* TfrmLista::openFrmLista(QWidget* aba) {
    auto* f = new TfrmLista(aba);
    QLayout* l = aba->layout();
    if (!l)
        l = new QVBoxLayout(aba);
    l->addWidget(f);
    f->show();
    return f;
}

// Fires the "open last list" command only when it is available and lastrecipients.txt exists under
// Pasta::caminho; otherwise it does nothing and shows no message.
void TfrmLista::carregarUltimaLista() {
    Comando& c = comando(cmdCarregarUltimaLista);
    if (c.disponivel() && QFile::exists(Pasta::caminho(QStringLiteral("lastrecipients.txt"))))
        c.acionar();
}

// ---------------------------------------------------------------- montagem

void TfrmLista::criarComandosExternos() {
    // O nome é o que o aviso "chega numa próxima versão" mostra: a legenda do menu.
    const std::pair<ComandoExterno, const char*> nomes[] = {
        {cmdAbrirArquivoTexto, "Abrir arquivo texto ou CSV"},
        {cmdAbrirExcel, "Abrir arquivo do Excel"},
        {cmdExtrairEmails, "Extrair e-mails de um texto"},
        {cmdSalvar, "Salvar"},
        {cmdSalvarComo, "Salvar como"},
        {cmdVerificarSintaxe, "Verificar sintaxe dos e-mails"},
        {cmdEliminarRepetidos, "Eliminar repetidos"},
        {cmdEliminarListasExclusao, "Eliminar os que estão em listas de exclusão"},
        {cmdExcluirDominioInacessivel, "Excluir e-mails quando o domínio não for acessível"},
        {cmdExcluirViaArquivo, "Excluir via arquivo"},
        {cmdSubstituir, "Substituir / alterar dados"},
        {cmdOtimizar, "Otimizar quantidade de e-mails"},
        {cmdIdentificarNomes, "Identificar nomes"},
        {cmdGerarEmails, "Gerar e-mails"},
        {cmdContarDominios, "Contar dominios dos emails"},
        {cmdEliminarRepetidosColuna, "Eliminar repetidos desta coluna"},
        {cmdEliminarInvalidosColuna, "Eliminar e-mails com sintaxe inválida nesta coluna"},
        {cmdCarregarUltimaLista, "Abrir a última lista"},
    };
    // The static_assert ties this table to the enum count, so adding a ComandoExterno without
    // naming it here stops the build.
    static_assert(std::size(nomes) == qtdComandosExternos);
    // Each Comando is parented to the form, so Qt deletes it with the form. gExternos is indexed
    // by the enum value.
    for (const auto& [c, nome] : nomes)
        gExternos[c] = new Comando(QString::fromUtf8(nome), this);
}

// The std::function is copied into the lambda, so callers may pass temporaries. The QAction
// belongs to the menu.
QAction* TfrmLista::acao(QMenu* menu, const QString& texto, const std::function<void()>& f) {
    QAction* a = menu->addAction(texto);
    connect(a, &QAction::triggered, this, [f] { f(); });
    return a;
}

// Connects directly to the Comando's acionar slot, so what the item does is whatever is bound to
// that Comando. Qt drops the connection if either object is destroyed.
QAction* TfrmLista::acaoExterna(QMenu* menu, const QString& texto, ComandoExterno c) {
    QAction* a = menu->addAction(texto);
    connect(a, &QAction::triggered, &comando(c), &Comando::acionar);
    return a;
}

// Side-panel buttons are created with no parent; the layout in criarPainelLateral reparents them.
// The full caption is kept in the "legenda" property because the visible text may be elided later.
QPushButton* TfrmLista::ferramenta(const QString& texto, const std::function<void()>& f) {
    auto* b = new QPushButton;
    // O painel se alarga até a legenda mais comprida caber (criarPainelLateral); só o que
    // passar do limite dele aparece cortado com "…", inteiro na dica. O filtro procura na
    // legenda inteira.
    b->setProperty("legenda", texto);
    b->setText(texto);
    b->setToolTip(texto);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [f] { f(); });
    // btnFerramentas keeps creation order. filtrarFerramentas relies on this order to match its
    // visibility list to the buttons index by index.
    btnFerramentas.append(b);
    return b;
}

QWidget* TfrmLista::criarBarraFerramentas() {
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("pnlFerramentas"));
    auto* lay = new QHBoxLayout(barra);
    lay->setContentsMargins(8, 5, 8, 5);
    lay->setSpacing(2);

    // Five drop-down menus followed by a plain Zerar status button. Items built with acao call the
    // model or ComandosLista directly; items built with acaoExterna trigger a shared Comando.
    btnAbrir = botaoMenu(QStringLiteral("btnAbrir"), QStringLiteral("Abrir / Inserir"),
                         QStyle::SP_DialogOpenButton, barra);
    QMenu* m = btnAbrir->menu();
    acao(m, QStringLiteral("Nova lista"), [this] { gComandos->novaLista(); });
    // Does the same as F3 in keyPressEvent and the side-panel button: novalinha(true, true, {}).
    acao(m, QStringLiteral("Digitar ou colar e-mails (F3)"),
         [this] { gLista->novalinha(true, true, {}); });
    acaoExterna(m, QStringLiteral("Abrir arquivo texto ou CSV..."), cmdAbrirArquivoTexto);
    acaoExterna(m, QStringLiteral("Abrir arquivo do Excel (.xls, .xlsx)"), cmdAbrirExcel);
    acaoExterna(m, QStringLiteral("Extrair e-mails de um texto..."), cmdExtrairEmails);

    btnEditar = botaoMenu(QStringLiteral("btnEditar"), QStringLiteral("Editar"),
                          QStyle::SP_FileDialogDetailedView, barra);
    m = btnEditar->menu();
    acao(m, QStringLiteral("Copiar"), [this] { copiar(); });
    actColar = acao(m, QStringLiteral("Colar (CTRL + V)"), [this] { colar(); });
    // Sem o leitor de textos da importação não há o que colar: o item espera por ele.
    actColar->setEnabled(gLista->podeColar());
    // After this, the item's enabled state follows the model's leitorColagemMudou signal. colar()
    // still checks podeColar itself, because the Ctrl+V path does not go through this item.
    connect(gLista.get(), &ListaTrabalho::leitorColagemMudou, actColar, &QAction::setEnabled);
    acao(m, QStringLiteral("Excluir (Del)"), [this] { excluir(); });
    m->addSeparator();
    // Each marking action also sets the marked-items bar. The bar is always shown after marking
    // everything and hidden after clearing. After inverting, it is shown only if gMarcados ends
    // above zero; for example, inverting when every row is marked leaves 0 and hides it.
    acao(m, QStringLiteral("Marcar tudo"), [this] {
        gLista->marcarTudo();
        gLista->mostrarBarraMarcados(true);
    });
    acao(m, QStringLiteral("Desmarcar tudo"), [this] {
        gLista->desmarcarTudo();
        gLista->mostrarBarraMarcados(false);
    });
    acao(m, QStringLiteral("Inverter marcação"), [this] {
        gLista->inverterMarcacao();
        gLista->mostrarBarraMarcados(gLista->gMarcados > 0);
    });
    m->addSeparator();
    acao(m, QStringLiteral("Ir para linha..."), [this] { gComandos->irParaLinha(); });
    acao(m, QStringLiteral("Localizar"), [this] { localizar(); });
    acao(m, QStringLiteral("Marcar linhas que tiverem o texto..."),
         [this] { gComandos->marcarLinhasComTexto(); });
    // localizar() shows the find bar first, because the combo lives inside pnlLocalizar. The combo
    // then opens at once so the user can pick a status immediately.
    acao(m, QStringLiteral("Alterar status..."), [this] {
        localizar();
        cmbMarcar->setFocus();
        cmbMarcar->showPopup();
    });
    acao(m, QStringLiteral("Selecionar linhas com o status..."), [this] {
        localizar();
        cmbSelecionar->setFocus();
        cmbSelecionar->showPopup();
    });

    btnMenuSalvar = botaoMenu(QStringLiteral("btnMenuSalvar"), QStringLiteral("Salvar"),
                              QStyle::SP_DialogSaveButton, barra);
    m = btnMenuSalvar->menu();
    acaoExterna(m, QStringLiteral("Salvar (F2)"), cmdSalvar);
    acaoExterna(m, QStringLiteral("Salvar como..."), cmdSalvarComo);

    btnColunas = botaoMenu(QStringLiteral("btnColunas"), QStringLiteral("Colunas"),
                           QStyle::SP_FileDialogListView, barra);
    m = btnColunas->menu();
    acao(m, QStringLiteral("Inserir coluna (F4)"), [this] { gComandos->inserirColuna(); });
    acao(m, QStringLiteral("Renomear colunas"), [this] { mostrarRenomearColunas(); });
    acao(m, QStringLiteral("Excluir coluna"), [this] { mostrarExcluirColuna(); });
    acao(m, QStringLiteral("Mover coluna"), [this] { iniciarMoverColuna(); });

    btnUtilitarios = botaoMenu(QStringLiteral("btnUtilitarios"), QStringLiteral("Utilitários"),
                               QStyle::SP_FileDialogContentsView, barra);
    m = btnUtilitarios->menu();
    // Same entries and order as the side panel, taken from ferramentasExternas.
    for (const auto& [texto, c] : ferramentasExternas())
        acaoExterna(m, texto, c);

    for (QToolButton* b : {btnAbrir, btnEditar, btnMenuSalvar, btnColunas, btnUtilitarios})
        lay->addWidget(b);
    lay->addWidget(divisoria(barra));
    btnZerarStatus = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                     QStringLiteral("Zerar status"), barra);
    btnZerarStatus->setObjectName(QStringLiteral("btnZerarStatus"));
    btnZerarStatus->setToolTip(
        QStringLiteral("Volta o status de todos os registros para \"Disponível para envio\""));
    btnZerarStatus->setAutoDefault(false);
    connect(btnZerarStatus, &QPushButton::clicked, this, [this] { gComandos->zerarStatus(); });
    lay->addWidget(btnZerarStatus);
    lay->addStretch(1);
    return barra;
}

// Hidden at start; localizar() shows it. Typing only updates the highlight, and a search runs only
// on Enter or on Ok.
QWidget* TfrmLista::criarBarraLocalizar() {
    pnlLocalizar = new QFrame(this);
    pnlLocalizar->setObjectName(QStringLiteral("pnlLocalizar"));
    auto* lay = new QHBoxLayout(pnlLocalizar);
    lay->setContentsMargins(10, 6, 10, 6);
    lay->setSpacing(6);
    lay->addWidget(new QLabel(QStringLiteral("Localizar:"), pnlLocalizar));
    edtLocalizar = new QLineEdit(pnlLocalizar);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->setPlaceholderText(QStringLiteral("texto que as linhas devem ter"));
    edtLocalizar->setClearButtonEnabled(true);
    edtLocalizar->setMinimumWidth(200);
    lay->addWidget(edtLocalizar, 1);
    btnLocalizar = new QPushButton(QStringLiteral("Ok"), pnlLocalizar);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnLocalizar->setAutoDefault(false);
    lay->addWidget(btnLocalizar);
    lay->addWidget(divisoria(pnlLocalizar));

    lay->addWidget(new QLabel(QStringLiteral("Alterar status para:"), pnlLocalizar));
    cmbMarcar = new QComboBox(pnlLocalizar);
    cmbMarcar->setObjectName(QStringLiteral("cmbMarcar"));
    // Index 0 is a prompt with no item data. The activated handlers ignore index 0 and reset to it
    // after each choice.
    cmbMarcar->addItem(QStringLiteral("Marcar como..."));
    lay->addWidget(cmbMarcar);
    lay->addWidget(new QLabel(QStringLiteral("Selecionar com status..."), pnlLocalizar));
    cmbSelecionar = new QComboBox(pnlLocalizar);
    cmbSelecionar->setObjectName(QStringLiteral("cmbSelecionar"));
    cmbSelecionar->addItem(QStringLiteral("Selecionar..."));
    // Both combos get the status codes in the same order, with the code stored as item data. The
    // handlers read the code through itemData, not from the row index.
    for (int c : ComandosLista::codigosStatus()) {
        cmbMarcar->addItem(ComandosLista::legendaAlterar(c), c);
        cmbSelecionar->addItem(ComandosLista::legendaSelecionar(c), c);
    }
    lay->addWidget(cmbSelecionar);
    auto* fechar = new QToolButton(pnlLocalizar);
    fechar->setAutoRaise(true);
    fechar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    fechar->setToolTip(QStringLiteral("Fechar a barra de busca"));
    lay->addWidget(fechar);

    connect(edtLocalizar, &QLineEdit::returnPressed, this, [this] { executarBusca(); });
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { executarBusca(); });
    // delegado is created later, in ligarModelo. This handler only runs once the text changes,
    // after construction has finished. Repainting the viewport redraws the highlight in visible
    // cells.
    connect(edtLocalizar, &QLineEdit::textChanged, this, [this](const QString& t) {
        delegado->setDestaque(t);
        gridDados->viewport()->update();
    });
    connect(cmbMarcar, &QComboBox::activated, this, [this](int i) { alterarStatusPelaLista(i); });
    connect(cmbSelecionar, &QComboBox::activated, this,
            [this](int i) { selecionarStatusPelaLista(i); });
    // Clearing the text first fires textChanged, which removes the highlight before the bar is
    // hidden.
    connect(fechar, &QToolButton::clicked, this, [this] {
        edtLocalizar->clear();
        pnlLocalizar->hide();
        gridDados->setFocus();
    });
    pnlLocalizar->hide();
    return pnlLocalizar;
}

// Three notice bars are stacked in pnlBarras. atualizarBarras shows each one from the current
// state and hides the container when none of them is visible.
QWidget* TfrmLista::criarBarras() {
    pnlBarras = new QFrame(this);
    pnlBarras->setObjectName(QStringLiteral("pnlBarras"));
    auto* lay = new QVBoxLayout(pnlBarras);
    lay->setContentsMargins(8, 6, 8, 0);
    lay->setSpacing(4);

    // Each bar has the icon at layout index 0 and the stretching text label at index 1. The lambda
    // returns the frame, its layout and the label so each caller can add its own controls.
    auto barra = [this](const QString& nome, const QString& texto, QStyle::StandardPixmap icone) {
        auto* f = new QFrame(pnlBarras);
        f->setObjectName(nome);
        auto* h = new QHBoxLayout(f);
        h->setContentsMargins(8, 4, 6, 4);
        auto* i = new QLabel(f);
        i->setPixmap(style()->standardIcon(icone).pixmap(16, 16));
        h->addWidget(i);
        auto* l = new QLabel(texto, f);
        l->setStyleSheet(Tema::folha(QStringLiteral("color:@textoCorpo;")));
        h->addWidget(l, 1);
        return std::make_tuple(f, h, l);
    };
    // Os marcados continuam pintados com a cor de seleção (azul) depois de condenados;
    // só as linhas condenadas sem marca ficam rosa.
    auto [exc, hExc, lExc] =
        barra(QStringLiteral("pnlExclusao"),
              QStringLiteral("Há registros condenados à exclusão (em azul os marcados, em rosa "
                             "os demais). Confirme para excluí-los da lista ou cancele para "
                             "mantê-los."),
              QStyle::SP_MessageBoxWarning);
    pnlExclusao = exc;
    lblExclusao = lExc;
    lblExclusao->setObjectName(QStringLiteral("lblExclusao"));
    // Com os dois botões ao lado, o texto não cabe numa linha em janelas estreitas: quebra.
    lblExclusao->setWordWrap(true);
    // The tooltip keeps the full warning readable when word wrap squeezes the label.
    lblExclusao->setToolTip(lblExclusao->text());
    lblExclusao->setMinimumWidth(160);
    btnCancelarExclusao = new QPushButton(QStringLiteral("Cancelar exclusão"), exc);
    btnCancelarExclusao->setObjectName(QStringLiteral("btnCancelarExclusao"));
    btnConfirmarExclusao = new QPushButton(QStringLiteral("Confirmar exclusão (SHIFT + DEL)"), exc);
    btnConfirmarExclusao->setObjectName(QStringLiteral("btnConfirmarExclusao"));
    for (QPushButton* b : {btnCancelarExclusao, btnConfirmarExclusao}) {
        b->setAutoDefault(false);
        hExc->addWidget(b);
    }
    connect(btnCancelarExclusao, &QPushButton::clicked, this, [this] { cancelarExclusao(); });
    connect(btnConfirmarExclusao, &QPushButton::clicked, this, [this] { confirmarExclusao(); });
    lay->addWidget(exc);

    auto [mar, hMar, lMar] =
        barra(QStringLiteral("pnlMarcados"),
              QStringLiteral("Há itens marcados na lista. Os comandos de status, "
                             "cópia e exclusão agem sobre eles."),
              QStyle::SP_MessageBoxInformation);
    pnlMarcados = mar;
    btnLimparMarcados = new QPushButton(QStringLiteral("Limpar itens marcados (ESC)"), mar);
    btnLimparMarcados->setObjectName(QStringLiteral("btnLimparMarcados"));
    btnLimparMarcados->setAutoDefault(false);
    hMar->addWidget(btnLimparMarcados);
    connect(btnLimparMarcados, &QPushButton::clicked, this, [this] { limparMarcados(); });
    lay->addWidget(mar);

    auto [mov, hMov, lMov] = barra(QStringLiteral("pnlMoverColuna"),
                                   QStringLiteral("Mova uma coluna"), QStyle::SP_ArrowRight);
    pnlMoverColuna = mov;
    auto* dica = new QLabel(
        QStringLiteral("arraste o título da coluna até a nova posição (ESC desiste)"), mov);
    dica->setStyleSheet(QStringLiteral("color:#7a6a2a;"));
    // Inserting at index 2 places the hint after the title label. Removing the stretch from the
    // title (index 1) gives the spare width to the hint instead.
    hMov->insertWidget(2, dica, 1);
    hMov->setStretch(1, 0);
    lay->addWidget(mov);
    return pnlBarras;
}

QWidget* TfrmLista::criarPainelLateral() {
    auto* p = new QFrame(this);
    p->setObjectName(QStringLiteral("pnlLateral"));
    // Provisional width; it is replaced below once the captions have been measured.
    p->setFixedWidth(262);
    auto* lay = new QVBoxLayout(p);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(6);
    auto* titulo = new QLabel(QStringLiteral("Ferramentas"), p);
    titulo->setObjectName(QStringLiteral("lblFerramentas"));
    lay->addWidget(titulo);
    edtFiltroFerramentas = new QLineEdit(p);
    edtFiltroFerramentas->setObjectName(QStringLiteral("edtFiltroFerramentas"));
    edtFiltroFerramentas->setPlaceholderText(QStringLiteral("Localizar (CTRL + L)"));
    edtFiltroFerramentas->setClearButtonEnabled(true);
    lay->addWidget(edtFiltroFerramentas);
    connect(edtFiltroFerramentas, &QLineEdit::textChanged, this,
            [this](const QString& t) { filtrarFerramentas(t); });

    auto* area = new QScrollArea(p);
    area->setObjectName(QStringLiteral("areaFerramentas"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conteudo = new QWidget(area);
    auto* botoes = new QVBoxLayout(conteudo);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->setSpacing(1);
    // These entries call the model or ComandosLista directly. The buttons added after them go
    // through comando(c), the same way the menus do.
    const std::pair<QString, std::function<void()>> daLista[] = {
        {QStringLiteral("Digitar ou colar e-mails (F3)"),
         [this] { gLista->novalinha(true, true, {}); }},
        {QStringLiteral("Localizar"), [this] { localizar(); }},
        {QStringLiteral("Marcar tudo"),
         [this] {
             gLista->marcarTudo();
             gLista->mostrarBarraMarcados(true);
         }},
        {QStringLiteral("Desmarcar tudo"),
         [this] {
             gLista->desmarcarTudo();
             gLista->mostrarBarraMarcados(false);
         }},
        {QStringLiteral("Inverter marcação"),
         [this] {
             gLista->inverterMarcacao();
             gLista->mostrarBarraMarcados(gLista->gMarcados > 0);
         }},
        {QStringLiteral("Zerar status"), [this] { gComandos->zerarStatus(); }},
        {QStringLiteral("Inserir coluna (F4)"), [this] { gComandos->inserirColuna(); }},
        {QStringLiteral("Renomear colunas"), [this] { mostrarRenomearColunas(); }},
    };
    for (const auto& [texto, f] : daLista)
        botoes->addWidget(ferramenta(texto, f));
    botoes->addWidget(ferramenta(QStringLiteral("Abrir arquivo texto ou CSV..."),
                                 [this] { comando(cmdAbrirArquivoTexto).acionar(); }));
    for (const auto& [texto, c] : ferramentasExternas())
        botoes->addWidget(ferramenta(texto, [this, c = c] { comando(c).acionar(); }));
    botoes->addStretch(1);
    area->setWidget(conteudo);
    lay->addWidget(area, 1);

    // Largura: a da legenda mais comprida, mais o recuo dos botões (8 + 8), as margens do
    // painel (10 + 10) e a barra de rolagem; entre 262 e 400, para a grade não perder
    // espaço demais numa tela de 1366.
    int maior = 0;
    // Measures the full caption from "legenda", not the button text, which may already be elided.
    for (QPushButton* b : std::as_const(btnFerramentas))
        maior =
            std::max(maior, b->fontMetrics().horizontalAdvance(b->property("legenda").toString()));
    const int barra = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Worked example with a longest caption of 220 px and a 14 px scroll bar: 220+16+20+14+6 =
    // 276, which lies inside 262..400, so the panel is 276 px wide and captions get 276−56 = 220
    // px, so nothing is elided. A 420 px caption gives 476, which is clamped to 400, leaving 344
    // px, so that caption is cut with "…".
    const int largura = std::clamp(maior + 16 + 20 + barra + 6, 262, 400);
    p->setFixedWidth(largura);
    const int cabe = largura - (16 + 20 + barra + 6);
    for (QPushButton* b : std::as_const(btnFerramentas))
        b->setText(
            b->fontMetrics().elidedText(b->property("legenda").toString(), Qt::ElideRight, cabe));
    return p;
}

// Five labels separated by dividers, then the Save button. showStatus fills the labels from
// ComandosLista::textosStatus.
QWidget* TfrmLista::criarBarraStatus() {
    auto* p = new QFrame(this);
    p->setObjectName(QStringLiteral("pnlStatus"));
    auto* lay = new QHBoxLayout(p);
    lay->setContentsMargins(10, 4, 8, 4);
    lay->setSpacing(4);
    auto rotulo = [p, lay](const QString& nome) {
        auto* l = new QLabel(p);
        l->setObjectName(nome);
        lay->addWidget(l);
        return l;
    };
    lblItens = rotulo(QStringLiteral("lblItens"));
    lay->addWidget(divisoria(p));
    lblMarcados = rotulo(QStringLiteral("lblMarcados"));
    lay->addWidget(divisoria(p));
    lblPosicao = rotulo(QStringLiteral("lblPosicao"));
    lay->addWidget(divisoria(p));
    lblSalvo = rotulo(QStringLiteral("lblSalvo"));
    lay->addWidget(divisoria(p));
    lblArquivo = rotulo(QStringLiteral("lblArquivo"));
    lblArquivo->setMinimumWidth(40);
    // With the Ignored size policy, a long file path does not widen the window; the label takes
    // the leftover width, and showStatus puts the full path in the tooltip.
    lblArquivo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lay->setStretchFactor(lblArquivo, 1);
    btnSalvar = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                QStringLiteral("Salvar"), p);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar->setToolTip(QStringLiteral("Salva os dados no arquivo carregado"));
    btnSalvar->setAutoDefault(false);
    // Triggers the same Comando as "Salvar (F2)"; showStatus enables or disables the button.
    connect(btnSalvar, &QPushButton::clicked, &comando(cmdSalvar), &Comando::acionar);
    lay->addWidget(btnSalvar);
    return p;
}

// layRenomear starts empty. mostrarRenomearColunas refills it with one label and edit pair per row
// each time the page is opened.
QWidget* TfrmLista::criarPaginaRenomear() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgRenomear"));
    auto* lay = new QVBoxLayout(p);
    lay->setContentsMargins(20, 16, 20, 16);
    lay->addWidget(tituloPagina(QStringLiteral("Renomear colunas"), p));
    auto* ex = new QLabel(QStringLiteral("Ao lado do primeiro valor de cada coluna, escreva o nome "
                                         "do campo. O nome vira um campo de personalização da "
                                         "mensagem (ex.: nome vira #nome)."),
                          p);
    ex->setWordWrap(true);
    ex->setStyleSheet(Tema::estiloNota());
    lay->addWidget(ex);
    auto* titulos = new QHBoxLayout;
    for (const QString& t :
         {QStringLiteral("Primeiro valor da coluna"), QStringLiteral("Nome da coluna")}) {
        auto* l = new QLabel(t, p);
        l->setFixedWidth(260);
        l->setStyleSheet(Tema::folha(QStringLiteral("color:@titulo;font-weight:bold;")));
        titulos->addWidget(l);
    }
    titulos->addStretch(1);
    lay->addSpacing(8);
    lay->addLayout(titulos);
    auto* area = new QScrollArea(p);
    area->setObjectName(QStringLiteral("areaRenomear"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* conteudo = new QWidget(area);
    layRenomear = new QVBoxLayout(conteudo);
    layRenomear->setContentsMargins(0, 6, 0, 6);
    area->setWidget(conteudo);
    lay->addWidget(area, 1);
    auto* botoes = new QHBoxLayout;
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), p);
    salvar->setObjectName(QStringLiteral("btnSalvarNomes"));
    auto* voltar = new QPushButton(QStringLiteral("Voltar"), p);
    botoes->addStretch(1);
    botoes->addWidget(salvar);
    botoes->addWidget(voltar);
    lay->addLayout(botoes);
    // Names are collected in the order of the edit fields, which is the order that linhasRenomear
    // returned, and are passed as one list to definirNomesColunas.
    connect(salvar, &QPushButton::clicked, this, [this] {
        QStringList nomes;
        for (QLineEdit* e : edtNomesColunas)
            nomes << e->text();
        gComandos->definirNomesColunas(nomes);
        mostrarPaginaLista();
    });
    connect(voltar, &QPushButton::clicked, this, [this] { mostrarPaginaLista(); });
    return p;
}

QWidget* TfrmLista::criarPaginaExcluirColuna() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgExcluirColuna"));
    auto* lay = new QVBoxLayout(p);
    lay->setContentsMargins(20, 16, 20, 16);
    lay->addWidget(tituloPagina(QStringLiteral("Eliminar coluna"), p));
    lay->addWidget(new QLabel(QStringLiteral("Selecione a coluna que será excluída:"), p));
    lstExcluirColuna = new QListWidget(p);
    lstExcluirColuna->setObjectName(QStringLiteral("lstExcluirColuna"));
    lstExcluirColuna->setMaximumWidth(420);
    lay->addWidget(lstExcluirColuna, 1);
    auto* botoes = new QHBoxLayout;
    auto* excluir = new QPushButton(QStringLiteral("Excluir coluna"), p);
    excluir->setObjectName(QStringLiteral("btnExcluirColuna"));
    auto* voltar = new QPushButton(QStringLiteral("Voltar"), p);
    botoes->addWidget(excluir);
    botoes->addWidget(voltar);
    botoes->addStretch(1);
    lay->addLayout(botoes);
    connect(excluir, &QPushButton::clicked, this, [this] {
        // vale a coluna selecionada (a lista põe o cursor na primeira sozinha ao ganhar o
        // foco, sem que o usuário tenha escolhido nada)
        const QList<QListWidgetItem*> escolhidas = lstExcluirColuna->selectedItems();
        // −1 when nothing is selected; excluirColunaEscolhida decides what to do with that value.
        // A true result rebuilds the list.
        const int indice = escolhidas.isEmpty() ? -1 : lstExcluirColuna->row(escolhidas.first());
        if (gComandos->excluirColunaEscolhida(indice))
            mostrarExcluirColuna(); // a lista de colunas mudou
    });
    connect(voltar, &QPushButton::clicked, this, [this] { mostrarPaginaLista(); });
    return p;
}

// Every action in this menu works on gLista->gSortedColumn, which cabecalhoClicado or the header
// context-menu handler sets just before popping the menu up.
void TfrmLista::criarMenuColuna() {
    menuColuna = new QMenu(this);
    menuColuna->setObjectName(QStringLiteral("menuColuna"));
    acao(menuColuna, QStringLiteral("Ordenar"),
         [this] { gComandos->ordenar(gLista->gSortedColumn); });
    acao(menuColuna, QStringLiteral("Renomear"),
         [this] { gComandos->renomearColuna(gLista->gSortedColumn); });
    acao(menuColuna, QStringLiteral("Copiar dados desta coluna"),
         [this] { gComandos->copiarColuna(gLista->gSortedColumn); });
    acao(menuColuna, QStringLiteral("Excluir coluna"),
         [this] { gComandos->excluirColuna(gLista->gSortedColumn); });
    menuColuna->addSeparator();
    const std::pair<QString, ComandoExterno> ferramentas[] = {
        {QStringLiteral("Eliminar repetidos desta coluna"), cmdEliminarRepetidosColuna},
        {QStringLiteral("Eliminar e-mails com sintaxe inválida nesta coluna"),
         cmdEliminarInvalidosColuna},
    };
    for (const auto& [texto, c] : ferramentas) {
        acao(menuColuna, texto, [this, c = c] {
            // Only the two per-column tools refuse the mark column here and show an error. The
            // four actions above do no such check in this form.
            if (gLista->gSortedColumn == ListaTrabalho::colMarca) {
                msgErro(QStringLiteral("Essa coluna não pode ser usada"));
                return;
            }
            comando(c).acionar();
        });
    }

    // Shown by copiar() when ComandosLista says the user has to choose between copying everything
    // and copying only the marked rows.
    menuCopiar = new QMenu(this);
    menuCopiar->setObjectName(QStringLiteral("menuCopiar"));
    acao(menuCopiar, QStringLiteral("Copiar tudo"), [this] { gComandos->copiar(false); });
    acao(menuCopiar, QStringLiteral("Copiar itens marcados"), [this] { gComandos->copiar(true); });
}

void TfrmLista::ligarModelo() {
    cabecalhoMarcas = new CabecalhoMarcas(*gLista, gridDados);
    // The custom vertical header is installed before the model, so the grid attaches the model to
    // it as well.
    gridDados->setVerticalHeader(cabecalhoMarcas);
    gridDados->setModel(gLista.get());
    delegado = new DelegadoLista(gridDados);
    gridDados->setItemDelegate(delegado);
    // Qt selection is turned off. Marks are model state, and only the current index is tracked
    // through the selection model.
    gridDados->setSelectionMode(QAbstractItemView::NoSelection);
    gridDados->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // Botão direito nos dados não abre nada; no cabeçalho, abre o menu da coluna.
    gridDados->setContextMenuPolicy(Qt::PreventContextMenu);
    gridDados->setWordWrap(false);
    gridDados->setCornerButtonEnabled(false);
    gridDados->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row height is the font height plus 7, so a 16 px font gives 23 px rows. Setting the minimum
    // to the same value stops rows from being dragged smaller.
    const int altura = QFontMetrics(gridDados->font()).height() + 7;
    cabecalhoMarcas->setDefaultSectionSize(altura);
    cabecalhoMarcas->setMinimumSectionSize(altura);

    QHeaderView* h = gridDados->horizontalHeader();
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setMinimumSectionSize(30);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QHeaderView::sectionClicked, this, [this, h](int c) {
        // Places the menu 8 px into the clicked section, directly under the header.
        cabecalhoClicado(c, h->mapToGlobal(QPoint(h->sectionViewportPosition(c) + 8, h->height())));
    });
    connect(h, &QHeaderView::customContextMenuRequested, this, [this, h](const QPoint& pos) {
        const int c = h->logicalIndexAt(pos);
        // Right-clicks outside any section, or while a column is being moved, open nothing.
        if (c < 0 || gMovendoColuna)
            return;
        gLista->gSortedColumn = c;
        menuColuna->popup(h->mapToGlobal(pos));
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int c, int, int novo) {
        // gAplicandoLarguras is true while aplicarLarguras sets widths, so those echoes are not
        // written back to the model; only widths the user drags are stored.
        if (!gAplicandoLarguras)
            gLista->setLargura(c, novo);
    });
    connect(h, &QHeaderView::sectionMoved, this,
            [this](int l, int de, int para) { sectionMovida(l, de, para); });

    ListaTrabalho* l = gLista.get();
    connect(l, &ListaTrabalho::statusMudou, this, [this] { showStatus(); });
    connect(l, &ListaTrabalho::cursorMovido, this, [this](int linha, int coluna) {
        // The model counts rows from 1 and Qt indexes from 0, hence linha − 1 here and atual.row()
        // + 1 in the currentChanged handler below.
        const QModelIndex i = gLista->index(linha - 1, coluna);
        if (i.isValid()) {
            gridDados->setCurrentIndex(i);
            gridDados->scrollTo(i);
        }
    });
    connect(l, &ListaTrabalho::barraExclusaoMudou, this, [this] { atualizarBarras(); });
    connect(l, &ListaTrabalho::barraMarcadosMudou, this, [this](bool visivel, bool atrasar) {
        // The timer starts only when the bar should appear, the model asks for a delay, and the
        // bar is not already showing. Any other change stops a pending timer so the bar reflects
        // the new state at once. For example, if marks are cleared within the second, the timer
        // stops and the bar stays hidden.
        if (visivel && atrasar && !pnlMarcados->isVisibleTo(this))
            tmrBarraMarcados->start();
        else
            tmrBarraMarcados->stop();
        atualizarBarras();
    });
    connect(l, &ListaTrabalho::paginaListaPedida, this, [this] { mostrarPaginaLista(); });
    connect(l, &ListaTrabalho::autoDimensionamentoPedido, this,
            [this] { autoDimensionarColunas(); });
    connect(l, &ListaTrabalho::largurasMudaram, this, [this] { aplicarLarguras(); });
    connect(l, &QAbstractItemModel::modelReset, this, [this] {
        // A reset may change the column count, so widths and hidden columns are reapplied, and the
        // model's saved cursor becomes the current cell again.
        aplicarLarguras();
        const QModelIndex i = gLista->index(gLista->linhaAtual() - 1, gLista->colunaAtual());
        if (i.isValid())
            gridDados->setCurrentIndex(i);
    });
    // As marcas e os status são desenhados no cabeçalho vertical: ele repinta junto.
    auto repintarMarcas = [this] { cabecalhoMarcas->viewport()->update(); };
    connect(l, &QAbstractItemModel::dataChanged, this, repintarMarcas);
    connect(l, &QAbstractItemModel::layoutChanged, this, repintarMarcas);
    connect(gridDados->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) {
                if (!atual.isValid())
                    return;
                gLista->definirCursor(atual.row() + 1, atual.column());
                showStatus();
            });
    connect(gridDados, &GradeDados::colarPedido, this, [this] { colar(); });
    connect(cabecalhoMarcas, &CabecalhoMarcas::linhaEscolhida, this, [this](int r) {
        // A click on a row in the mark header moves the current cell to that row. The column is
        // kept, unless it lies before colBase, in which case colBase is used.
        const int c = std::max(gridDados->currentIndex().column(), int(ListaTrabalho::colBase));
        gridDados->setCurrentIndex(gLista->index(r, c));
    });
    aplicarLarguras();
    // Starts on the first row at the first visible column.
    gridDados->setCurrentIndex(gLista->index(0, ListaTrabalho::colBase));
}

void TfrmLista::aplicarLarguras() {
    // Columns below colBase are always hidden; the rest take their widths from the model. The flag
    // brackets the loop so that sectionResized ignores these changes.
    gAplicandoLarguras = true;
    for (int c = 0; c < gLista->ColCount(); ++c) {
        const bool fixa = c < ListaTrabalho::colBase;
        gridDados->setColumnHidden(c, fixa);
        if (!fixa)
            gridDados->setColumnWidth(c, gLista->largura(c));
    }
    gAplicandoLarguras = false;
}

// ---------------------------------------------------------------- estado na tela

void TfrmLista::showStatus() {
    // Every label is refreshed from a single snapshot, so the counts, position, saved state and
    // file name always come from the same moment.
    const ComandosLista::TextosStatus t = gComandos->textosStatus();
    lblItens->setText(t.itens);
    lblMarcados->setText(t.marcados);
    lblPosicao->setText(t.posicao);
    lblSalvo->setText(t.salvo);
    lblArquivo->setText(t.arquivo);
    lblArquivo->setToolTip(gLista->gArquivo);
    btnSalvar->setEnabled(t.salvarHabilitado);
}

void TfrmLista::atualizarBarras() {
    pnlExclusao->setVisible(gLista->barraExclusaoVisivel());
    // The marked-items bar stays hidden while its delay timer is still running.
    pnlMarcados->setVisible(gLista->barraMarcadosVisivel() && !tmrBarraMarcados->isActive());
    pnlMoverColuna->setVisible(gMovendoColuna);
    // isVisibleTo(pnlBarras) checks each bar's own flag, so the result does not depend on whether
    // the form itself is on screen yet.
    pnlBarras->setVisible(pnlExclusao->isVisibleTo(pnlBarras) ||
                          pnlMarcados->isVisibleTo(pnlBarras) ||
                          pnlMoverColuna->isVisibleTo(pnlBarras));
}

void TfrmLista::autoDimensionarColunas() {
    const QFontMetrics fm(gridDados->font());
    QFont negrito = gridDados->horizontalHeader()->font();
    negrito.setBold(true);
    const QFontMetrics fmCab(negrito);
    for (int c = ListaTrabalho::colBase; c < gLista->ColCount(); ++c) {
        // O texto mais comprido em bytes representa a coluna: medir cada célula de uma
        // lista grande levaria segundos.
        int w = std::max(fm.horizontalAdvance(gLista->maiorTexto(c)) + 10,
                         fmCab.horizontalAdvance(gLista->cabecalho(c)) + 20);
        w = std::clamp(w, 60, 410);
        // Column indexes up to 3 are never made narrower than ListaTrabalho::larguraBase, even
        // when their content is short.
        if (c <= 3)
            w = std::max(w, ListaTrabalho::larguraBase);
        gLista->setLargura(c, w);
    }
    // The widths are only stored in the model by the loop; this call puts them on the grid.
    aplicarLarguras();
}

bool TfrmLista::listaEditada() const {
    return gLista->gEditou;
}

QString TfrmLista::textoPara() const {
    return gComandos->textoPara();
}

// Resizes the columns to their content, makes sure a cell is current (the first row at colBase
// when none is), and gives the grid focus.
void TfrmLista::ExibirAbaDestinatarios() {
    autoDimensionarColunas();
    if (!gridDados->currentIndex().isValid())
        gridDados->setCurrentIndex(gLista->index(0, ListaTrabalho::colBase));
    gridDados->setFocus();
}

void TfrmLista::edtParaClick() {
    ExibirAbaDestinatarios();
    // When the model reports 2 rows and row 1 is blank at colBase, a new line is started at once
    // so the user can type straight away.
    if (gLista->RowCount() == 2 && gLista->grade().embranco(1, ListaTrabalho::colBase))
        gLista->novalinha(true, true, {});
}

void TfrmLista::adicionarPagina(QWidget* pagina) {
    paginas->addWidget(pagina);
}

// Adds the page to the stack the first time it is shown, so callers do not need to call
// adicionarPagina first.
void TfrmLista::mostrarPagina(QWidget* pagina) {
    if (paginas->indexOf(pagina) < 0)
        paginas->addWidget(pagina);
    paginas->setCurrentWidget(pagina);
}

void TfrmLista::mostrarPaginaLista() {
    paginas->setCurrentWidget(pgLista);
}

bool TfrmLista::paginaListaVisivel() const {
    return paginas->currentWidget() == pgLista;
}

// Filters on the full captions from "legenda", not on the possibly elided text. The returned list
// lines up with btnFerramentas by index.
void TfrmLista::filtrarFerramentas(const QString& texto) {
    QStringList legendas;
    for (QPushButton* b : btnFerramentas)
        legendas << b->property("legenda").toString();
    const QList<bool> visiveis = ComandosLista::filtrarFerramentas(legendas, texto);
    for (int i = 0; i < btnFerramentas.size(); ++i)
        btnFerramentas.at(i)->setVisible(visiveis.at(i));
}

// ---------------------------------------------------------------- comandos

void TfrmLista::localizar() {
    // Switches to the grid page first, because the find bar acts on the grid. Selecting the
    // existing text lets a new search replace it as the user types.
    mostrarPaginaLista();
    pnlLocalizar->show();
    edtLocalizar->setFocus();
    edtLocalizar->selectAll();
}

void TfrmLista::executarBusca() {
    const QString texto = edtLocalizar->text();
    // An empty search does nothing, and focus stays in the field.
    if (texto.isEmpty())
        return;
    gComandos->localizar(texto);
    gridDados->setFocus();
}

void TfrmLista::alterarStatusPelaLista(int indice) {
    // The prompt entry is ignored. After a status is applied, the combo goes back to the prompt so
    // it works as a list of commands rather than holding a choice.
    if (indice > 0)
        gComandos->alterarStatus(cmbMarcar->itemData(indice).toInt());
    cmbMarcar->setCurrentIndex(0);
    gridDados->setFocus();
}

void TfrmLista::selecionarStatusPelaLista(int indice) {
    // Same pattern as alterarStatusPelaLista, for selecting rows that have the chosen status.
    if (indice > 0)
        gComandos->selecionarComStatus(cmbSelecionar->itemData(indice).toInt());
    cmbSelecionar->setCurrentIndex(0);
    gridDados->setFocus();
}

void TfrmLista::copiar() {
    // When ComandosLista says there is a choice to make, the copy menu opens at the mouse cursor;
    // otherwise everything is copied.
    if (gComandos->copiaPedeEscolha()) {
        menuCopiar->popup(QCursor::pos());
        return;
    }
    gComandos->copiar(false);
}

void TfrmLista::colar() {
    if (!gLista->podeColar()) {
        // Ctrl+V chega aqui mesmo com o item do menu desabilitado.
        showFade(Comando::textoEmBreve(QStringLiteral("Colar")), Comando::kTempoAvisoMs);
        return;
    }
    // Surrounding whitespace is trimmed before the clipboard text reaches the model.
    const QString texto = QGuiApplication::clipboard()->text().trimmed();
    gLista->colar(texto);
}

void TfrmLista::excluir() {
    // Ignored while another page is showing or a cell is being edited, so the rows are not touched
    // in those states.
    if (!paginaListaVisivel() || gridDados->editando())
        return;
    gLista->deleteSelected();
}

void TfrmLista::confirmarExclusao() {
    // A confirmation is refused while a cell editor is open.
    if (gridDados->editando())
        return;
    gLista->confirmarExclusao();
    gridDados->setFocus();
}

void TfrmLista::cancelarExclusao() {
    gLista->cancelarExclusao();
    gridDados->setFocus();
}

void TfrmLista::limparMarcados() {
    // Clears the marks and hides the marked-items bar; Esc and the bar's own button both end here.
    gLista->cancelarMarcados();
    gLista->mostrarBarraMarcados(false);
}

void TfrmLista::iniciarMoverColuna() {
    mostrarPaginaLista();
    gMovendoColuna = true;
    // Header sections can be dragged only while the move mode is on; the yellow notice bar
    // explains what to do.
    gridDados->horizontalHeader()->setSectionsMovable(true);
    atualizarBarras();
}

void TfrmLista::pararMoverColuna() {
    gMovendoColuna = false;
    gridDados->horizontalHeader()->setSectionsMovable(false);
    atualizarBarras();
}

void TfrmLista::sectionMovida(int logico, int visualAntes, int visualDepois) {
    // Moves that happen outside move mode, such as the move back below, are ignored.
    if (!gMovendoColuna)
        return;
    // A grade não mostra colunas em outra ordem: quem muda de lugar é a coluna na lista.
    QHeaderView* h = gridDados->horizontalHeader();
    h->blockSignals(true);
    // Qt has already moved the section on screen. Moving it back with signals blocked keeps the
    // header's visual order equal to the logical order, and the model then reorders its own
    // columns. For example, dragging column 5 to position 2 restores the header and calls
    // moverColuna(5, 2). Move mode ends after a single drag.
    h->moveSection(visualDepois, visualAntes);
    h->blockSignals(false);
    pararMoverColuna();
    gLista->moverColuna(logico, visualDepois);
    gLista->showStatus();
}

void TfrmLista::mostrarRenomearColunas() {
    // Deletes the old edit fields and empties the layout, including each row's sub-layout, before
    // rebuilding the rows from linhasRenomear.
    qDeleteAll(edtNomesColunas);
    edtNomesColunas.clear();
    while (QLayoutItem* item = layRenomear->takeAt(0)) {
        if (QLayout* sub = item->layout()) {
            while (QLayoutItem* i = sub->takeAt(0)) {
                delete i->widget();
                delete i;
            }
        }
        delete item->widget();
        delete item;
    }
    const auto linhas = gComandos->linhasRenomear();
    for (const auto& [primeiro, nome] : linhas) {
        auto* h = new QHBoxLayout;
        auto* rotulo = new QLabel(primeiro);
        rotulo->setFixedWidth(260);
        rotulo->setStyleSheet(Tema::folha(QStringLiteral("color:@textoCorpo;")));
        rotulo->setToolTip(primeiro);
        auto* edt = new QLineEdit(nome);
        edt->setMaximumWidth(260);
        h->addWidget(rotulo);
        h->addWidget(edt);
        h->addStretch(1);
        layRenomear->addLayout(h);
        edtNomesColunas.append(edt);
    }
    // The trailing stretch keeps the rows packed at the top of the scroll area.
    layRenomear->addStretch(1);
    paginas->setCurrentWidget(pgRenomear);
}

void TfrmLista::mostrarExcluirColuna() {
    lstExcluirColuna->clear();
    lstExcluirColuna->addItems(gComandos->colunasParaEscolha());
    // nenhuma escolhida de antemão: excluir a coluna errada não tem volta
    lstExcluirColuna->clearSelection();
    paginas->setCurrentWidget(pgExcluirColuna);
}

void TfrmLista::cabecalhoClicado(int coluna, const QPoint& global) {
    if (gMovendoColuna || coluna < 0)
        return;
    // A column with a blank header goes straight to renaming instead of opening the menu. The mark
    // column always gets the menu.
    if (coluna != ListaTrabalho::colMarca && gLista->cabecalho(coluna).trimmed().isEmpty()) {
        gComandos->renomearColuna(coluna);
        return;
    }
    gLista->gSortedColumn = coluna;
    menuColuna->popup(global);
}

// ---------------------------------------------------------------- teclado

void TfrmLista::keyPressEvent(QKeyEvent* e) {
    // Handles a few form-wide keys and passes every other key to QWidget. Ctrl+L clears the
    // side-panel filter and focuses it; L without Ctrl falls through to the base class.
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_L:
        if (!ctrl)
            break;
        edtFiltroFerramentas->clear();
        edtFiltroFerramentas->setFocus();
        return;
    case Qt::Key_Delete:
        // Shift+Del confirms only while the exclusion bar is visible; plain Del goes to excluir,
        // which has its own page and editing checks.
        if (shift) {
            if (gLista->barraExclusaoVisivel())
                confirmarExclusao();
        } else {
            excluir();
        }
        return;
    case Qt::Key_Escape:
        // Esc brings everything back to the grid: it returns to the grid page, clears the marks,
        // ends move mode and focuses the grid.
        mostrarPaginaLista();
        limparMarcados();
        pararMoverColuna();
        gridDados->setFocus();
        return;
    case Qt::Key_F3:
        gLista->novalinha(true, true, {});
        return;
    case Qt::Key_F4:
        gComandos->inserirColuna();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}
