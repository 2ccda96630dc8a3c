/*
 * Implements the window that builds a message from ready-made blocks. Clicking a palette button
 * adds the template block to gLayout (a LayoutBlocos). Each alterada signal from the layout
 * rebuilds the page column of panels and schedules a preview refresh through a zero-delay
 * single-shot timer. Thumbnails come from PreviasBlocos, which may return an empty pixmap at first
 * and later emit pronta; aoFiguraPronta matches that result to buttons and labels through their
 * chaveFigura property. Color fields write into the layout's CoresBlocos and repaint the selected
 * block. usarEsse hands the final HTML to TfrHTMLEditor.
 */
#include "TfrmMensagem.h"

#include "DialogosEditor.h"
#include "PreviasBlocos.h"
#include "TfrHTMLEditor.h"
#include "compose/blocos/ModelosBlocos.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/ui/Controles.h"
#include "core/ui/FaixaTitulo.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/Tema.h"
#include "sending/Campanha.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A largura das figuras na paleta e na coluna da página.
constexpr int kLarguraFigura = 196;

// Style template, run through Tema::folha in the constructor. The rules keyed on the dynamic
// properties grupoPaleta, figuraPaleta and selecionado apply to widgets that set those properties.
// Because the selecionado rule depends on a property value, pintarPainel has to repolish a panel
// after changing it.
const char* const kEstilo = R"(
TfrmMensagem { background: @fundoPainel; }
QScrollArea#pnlPaleta, QScrollArea#pnlPagina { border: 1px solid @borda; background: #FFFFFF; }
QWidget#pnlPaletaConteudo, QWidget#pnlBlocos { background: #FFFFFF; }
QToolButton[grupoPaleta="true"] { text-align: left; font-weight: bold; color: @titulo;
    background: @fundoBarra; border: none; border-bottom: 1px solid @borda; padding: 7px 8px; }
QToolButton[figuraPaleta="true"] { background: #FFFFFF; border: 1px solid @borda; padding: 2px; }
QToolButton[figuraPaleta="true"]:hover { border: 1px solid @link; background: @realce; }
QFrame#pnlBloco { background: #FFFFFF; border: none; }
QFrame#pnlBloco[selecionado="true"] { background: @vermelho; }
QLabel#lbColuna { color: @textoSuave; font-weight: bold; padding: 2px 0; }
QLabel#lbVazia { color: @textoApagado; padding: 20px 10px; }
QWidget#pnlCores QLabel { color: @textoCorpo; }
)";

// A column heading named lbColuna, so the lbColuna rule in the stylesheet styles it.
QLabel* rotuloColuna(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QStringLiteral("lbColuna"));
    return l;
}

} // namespace

TfrmMensagem::TfrmMensagem(Campanha& campanha, TfrHTMLEditor* editor, QWidget* parent,
                           DialogosEditor* dialogos, const QString& pastaFiguras)
    : QWidget(parent, Qt::Window), gCampanha(campanha), gEditor(editor), gDialogos(dialogos) {
    setObjectName(QStringLiteral("frmMensagem"));
    setWindowTitle(QStringLiteral("Monte sua mensagem a partir de blocos prontos"));
    setStyleSheet(Tema::folha(QLatin1String(kEstilo)));
    // With no dialogos given, a DialogosEditorPadrao is created and owned by gDialogosProprios.
    // gDialogos then points at it for the life of the window.
    if (!gDialogos) {
        gDialogosProprios = std::make_unique<DialogosEditorPadrao>();
        gDialogos = gDialogosProprios.get();
    }
    // An empty pastaFiguras means the thumbnail folder is "cache/blocos" appended to
    // Pasta::dados().
    gPrevias = new PreviasBlocos(
        pastaFiguras.isEmpty() ? Pasta::dados() + QStringLiteral("cache/blocos") : pastaFiguras,
        this);
    connect(gPrevias, &PreviasBlocos::pronta, this, &TfrmMensagem::aoFiguraPronta);
    Posicionamento::aoMostrar(this);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    auto* faixa = new FaixaTitulo(
        QStringLiteral("Monte sua mensagem a partir de blocos prontos"),
        QStringLiteral("Clique num bloco da paleta para colocá-lo no fim da página. Selecione "
                       "um bloco da página para movê-lo, pintá-lo ou excluí-lo."),
        this);
    btnTutorial =
        Controles::botao(QStringLiteral("btnTutorial"), QStringLiteral("Tutorial em vídeo"), faixa);
    btnUsar = Controles::botao(QStringLiteral("btnUsar"), QStringLiteral("Usar esse!"), faixa,
                               QStyle::SP_DialogApplyButton,
                               QStringLiteral("Levar a página montada para o editor da mensagem"));
    faixa->adicionar(btnTutorial);
    faixa->adicionar(btnUsar);
    raiz->addWidget(faixa);

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(8, 8, 8, 8);
    corpo->setSpacing(8);
    corpo->addWidget(montarPaleta());
    corpo->addWidget(montarPagina());

    auto* colPrevia = new QVBoxLayout;
    colPrevia->setSpacing(4);
    colPrevia->addWidget(rotuloColuna(QStringLiteral("Pré-visualização"), this));
    // This frame starts empty. criarPrevia finds it by the name pnlPrevia and adds the web view to
    // its zero-margin layout.
    auto* lugarPrevia = new QFrame(this);
    lugarPrevia->setObjectName(QStringLiteral("pnlPrevia"));
    lugarPrevia->setFrameShape(QFrame::StyledPanel);
    (new QVBoxLayout(lugarPrevia))->setContentsMargins(0, 0, 0, 0);
    colPrevia->addWidget(lugarPrevia, 1);
    corpo->addLayout(colPrevia, 1);
    corpo->addWidget(montarOpcoes());
    raiz->addLayout(corpo, 1);

    // A single-shot timer started with 0 ms fires once per event-loop pass, so several layout
    // changes in a row lead to a single showPage.
    gPreviaAgendada.setSingleShot(true);
    connect(&gPreviaAgendada, &QTimer::timeout, this, &TfrmMensagem::showPage);
    // Every layout change rebuilds the panel column first and only then schedules the preview.
    connect(&gLayout, &LayoutBlocos::alterada, this, [this] {
        sincronizarPaineis();
        agendarPrevia();
    });
    connect(&gLayout, &LayoutBlocos::selecaoMudou, this, &TfrmMensagem::aoSelecionar);

    connect(btnUsar, &QPushButton::clicked, this, &TfrmMensagem::usarEsse);
    connect(btnTutorial, &QPushButton::clicked, this, &TfrmMensagem::pedirTutorial);
    // The paint buttons call the layout's slots directly. The resulting alterada signal takes care
    // of panels and preview.
    connect(btnPintarTodos, &QPushButton::clicked, &gLayout, &LayoutBlocos::pintarTodos);
    connect(btnPintarSelecionado, &QPushButton::clicked, &gLayout,
            &LayoutBlocos::redefinirBlocoSelecionado);
    connect(btnAtualizar, &QPushButton::clicked, this, &TfrmMensagem::showPage);
    connect(btnDesmarcar, &QPushButton::clicked, this, &TfrmMensagem::limpaSelecaoBloco);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmMensagem::excluirSelecionado);
    // The move buttons act on the current selection. sincronizarPaineis and aoSelecionar disable
    // them when no move is possible.
    connect(btnSubir, &QPushButton::clicked, this,
            [this] { gLayout.moverAcima(gLayout.selecionado()); });
    connect(btnDescer, &QPushButton::clicked, this,
            [this] { gLayout.moverAbaixo(gLayout.selecionado()); });
    connect(btnNovoLayout, &QPushButton::clicked, this, &TfrmMensagem::novoLayout);

    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    // A prévia nasce com a janela: subir o motor web ao mostrar atrasaria a janela.
    criarPrevia();
    setEditColors();
    aoSelecionar(0);
    sincronizarPaineis();
    // Cabe com folga na tela de 1366 × 768, moldura e barra de título incluídas.
    resize(1330, 660);
}

TfrmMensagem::~TfrmMensagem() = default;

// ---------------------------------------------------------------------------- montagem

QWidget* TfrmMensagem::montarPaleta() {
    // Builds the palette. Each group gets a header button plus a hidden container of block
    // buttons, and the header toggles that container through alternarGrupo. gGrupos and
    // gConteudoGrupos are appended in step, so index g refers to the same group in both.
    // gBotoesPaleta maps block ids to buttons so thumbnails can be applied later. Until a
    // thumbnail is set, a button shows "Bloco id".
    auto* col = new QWidget(this);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(rotuloColuna(QStringLiteral("Blocos prontos"), col));
    pnlPaleta = new QScrollArea(col);
    pnlPaleta->setObjectName(QStringLiteral("pnlPaleta"));
    pnlPaleta->setWidgetResizable(true);
    pnlPaleta->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conteudo = new QWidget(pnlPaleta);
    conteudo->setObjectName(QStringLiteral("pnlPaletaConteudo"));
    auto* lista = new QVBoxLayout(conteudo);
    lista->setContentsMargins(0, 0, 0, 0);
    lista->setSpacing(0);
    const auto& grupos = ModelosBlocos::grupos();
    for (int g = 0; g < grupos.size(); ++g) {
        auto* cab = new QToolButton(conteudo);
        cab->setObjectName(QStringLiteral("grupo%1").arg(g));
        cab->setProperty("grupoPaleta", true);
        cab->setText(grupos[g].titulo);
        cab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        cab->setArrowType(Qt::RightArrow);
        cab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cab->setCursor(Qt::PointingHandCursor);
        connect(cab, &QToolButton::clicked, this, [this, g] { alternarGrupo(g); });
        lista->addWidget(cab);
        gGrupos << cab;

        auto* blocos = new QWidget(conteudo);
        auto* vb = new QVBoxLayout(blocos);
        vb->setContentsMargins(6, 6, 6, 6);
        vb->setSpacing(6);
        for (int id : grupos[g].blocos) {
            auto* b = new QToolButton(blocos);
            b->setObjectName(QStringLiteral("bloco%1").arg(id));
            b->setProperty("figuraPaleta", true);
            b->setProperty("idBloco", id);
            b->setToolTip(QStringLiteral("Colocar este bloco no fim da página"));
            b->setCursor(Qt::PointingHandCursor);
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setText(QStringLiteral("Bloco %1").arg(id));
            // The minimum width leaves 6 px beyond the 196 px thumbnail for the border and
            // padding.
            b->setMinimumSize(kLarguraFigura + 6, 40);
            connect(b, &QToolButton::clicked, this, [this, id] { blocoAdicionar(id); });
            vb->addWidget(b, 0, Qt::AlignHCenter);
            gBotoesPaleta.insert(id, b);
        }
        blocos->setVisible(false);
        lista->addWidget(blocos);
        gConteudoGrupos << blocos;
    }
    lista->addStretch(1);
    pnlPaleta->setWidget(conteudo);
    // The palette is fixed at 236 px (196 + 40), which leaves room for the scroll bar beside the
    // thumbnails.
    pnlPaleta->setFixedWidth(kLarguraFigura + 40);
    v->addWidget(pnlPaleta, 1);
    return col;
}

// Builds the page column: a scroll area over pnlBlocos. Its vertical layout starts with the
// empty-page label and a stretch. sincronizarPaineis inserts the block panels at indexes 0 to n−1,
// so those two items always stay last.
QWidget* TfrmMensagem::montarPagina() {
    auto* col = new QWidget(this);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(rotuloColuna(QStringLiteral("Sua mensagem"), col));
    pnlPagina = new QScrollArea(col);
    pnlPagina->setObjectName(QStringLiteral("pnlPagina"));
    pnlPagina->setWidgetResizable(true);
    pnlPagina->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlBlocos = new QWidget(pnlPagina);
    pnlBlocos->setObjectName(QStringLiteral("pnlBlocos"));
    auto* pilha = new QVBoxLayout(pnlBlocos);
    pilha->setContentsMargins(4, 4, 4, 4);
    pilha->setSpacing(4);
    auto* vazia = new QLabel(QStringLiteral("Clique nos blocos da paleta para montar a sua "
                                            "mensagem."),
                             pnlBlocos);
    vazia->setObjectName(QStringLiteral("lbVazia"));
    vazia->setWordWrap(true);
    vazia->setAlignment(Qt::AlignCenter);
    pilha->addWidget(vazia);
    pilha->addStretch(1);
    // The filter on pnlBlocos lets a press on the empty part of the column clear the selection.
    pnlBlocos->installEventFilter(this);
    pnlPagina->setWidget(pnlBlocos);
    pnlPagina->setFixedWidth(kLarguraFigura + 40);
    v->addWidget(pnlPagina, 1);

    auto* grade = new QGridLayout;
    grade->setSpacing(4);
    btnSubir = Controles::botao(QStringLiteral("btnSubir"), QStringLiteral("Subir"), col,
                                QStyle::SP_ArrowUp);
    btnDescer = Controles::botao(QStringLiteral("btnDescer"), QStringLiteral("Descer"), col,
                                 QStyle::SP_ArrowDown);
    btnExcluir = Controles::botao(QStringLiteral("btnExcluir"), QStringLiteral("Excluir"), col,
                                  QStyle::SP_TrashIcon);
    btnDesmarcar =
        Controles::botao(QStringLiteral("btnDesmarcar"), QStringLiteral("Desmarcar"), col);
    btnNovoLayout = Controles::botao(QStringLiteral("btnNovoLayout"), QStringLiteral("Novo layout"),
                                     col, QStyle::SP_FileDialogNewFolder);
    // A minimum width of 0 lets the buttons shrink enough to fit two per row in the fixed-width
    // column.
    for (QPushButton* b : {btnSubir, btnDescer, btnExcluir, btnDesmarcar, btnNovoLayout})
        b->setMinimumWidth(0);
    grade->addWidget(btnSubir, 0, 0);
    grade->addWidget(btnDescer, 0, 1);
    grade->addWidget(btnExcluir, 1, 0);
    grade->addWidget(btnDesmarcar, 1, 1);
    grade->addWidget(btnNovoLayout, 2, 0, 1, 2);
    v->addLayout(grade);
    return col;
}

// Builds the 250 px right column. The "Cores" tab has one label and one field for each
// CoresBlocos::padrao entry. The "Detalhes" tab has the message background color, the width and
// the default font. The paint and refresh buttons sit below the tabs.
QWidget* TfrmMensagem::montarOpcoes() {
    auto* col = new QWidget(this);
    col->setFixedWidth(250);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    pgcOpcoes = new QTabWidget(col);
    pgcOpcoes->setObjectName(QStringLiteral("pgcOpcoes"));

    auto* abaCores = new QWidget(pgcOpcoes);
    abaCores->setObjectName(QStringLiteral("pnlCores"));
    auto* vc = new QVBoxLayout(abaCores);
    vc->setContentsMargins(6, 6, 6, 6);
    auto* explica = Controles::nota(
        QStringLiteral("Padrão de cores. Dê um duplo clique nos campos para alterar:"), abaCores);
    vc->addWidget(explica);
    auto* grade = new QGridLayout;
    grade->setVerticalSpacing(2);
    grade->setHorizontalSpacing(6);
    int linha = 0;
    // Each color field is registered in gCaixasCor by mark and in gMarcaDaCaixa by widget, so
    // lookups work in both directions. Typing passes the field's mark and text to aoDigitarCor.
    // The event filter turns a double click into the color picker.
    auto caixa = [this](const CoresBlocos::Cor& c, QWidget* pai) {
        auto* e = new QLineEdit(c.padrao, pai);
        e->setObjectName(c.nome);
        e->setMaxLength(20);
        e->setToolTip(QStringLiteral("Duplo clique para escolher a cor"));
        e->installEventFilter(this);
        gCaixasCor.insert(c.marca, e);
        gMarcaDaCaixa.insert(e, c.marca);
        connect(e, &QLineEdit::textEdited, this,
                [this, m = c.marca](const QString& t) { aoDigitarCor(m, t); });
        return e;
    };
    for (const CoresBlocos::Cor& c : CoresBlocos::padrao()) {
        auto* rot = new QLabel(c.rotulo, abaCores);
        rot->setCursor(Qt::PointingHandCursor);
        rot->installEventFilter(this);
        QLineEdit* e = caixa(c, abaCores);
        // Linking the label to its field lets a click on the label open the picker, and lets
        // filterColors hide the label and the field together.
        gRotuloDaCaixa.insert(rot, e);
        grade->addWidget(rot, linha, 0);
        grade->addWidget(e, linha, 1);
        ++linha;
    }
    vc->addLayout(grade);
    vc->addStretch(1);
    pgcOpcoes->addTab(abaCores, QStringLiteral("Cores"));

    auto* abaDetalhes = new QWidget(pgcOpcoes);
    auto* vd = new QVBoxLayout(abaDetalhes);
    vd->setContentsMargins(6, 6, 6, 6);
    const CoresBlocos::Cor& fundo = CoresBlocos::fundoMensagem();
    auto* rotFundo = new QLabel(fundo.rotulo, abaDetalhes);
    rotFundo->setCursor(Qt::PointingHandCursor);
    rotFundo->installEventFilter(this);
    // The background field is built by the same lambda, so it is in both maps too. Its tooltip
    // asks for a single click because eventFilter also opens the picker on mouse release for this
    // field.
    edtFundoGeral = caixa(fundo, abaDetalhes);
    edtFundoGeral->setToolTip(QStringLiteral("Clique para escolher a cor"));
    gRotuloDaCaixa.insert(rotFundo, edtFundoGeral);
    vd->addWidget(rotFundo);
    vd->addWidget(edtFundoGeral);
    vd->addSpacing(8);
    vd->addWidget(new QLabel(QStringLiteral("Largura da mensagem:"), abaDetalhes));
    auto* linhaLargura = new QHBoxLayout;
    edtLargura = new QLineEdit(gLayout.largura(), abaDetalhes);
    edtLargura->setObjectName(QStringLiteral("edtLargura"));
    edtLargura->setMaxLength(5);
    linhaLargura->addWidget(edtLargura);
    linhaLargura->addWidget(new QLabel(QStringLiteral("px"), abaDetalhes));
    vd->addLayout(linhaLargura);
    vd->addSpacing(8);
    vd->addWidget(new QLabel(QStringLiteral("Fonte padrão:"), abaDetalhes));
    edtFontePadrao = new QLineEdit(gLayout.fontePadrao(), abaDetalhes);
    edtFontePadrao->setObjectName(QStringLiteral("edtFontePadrao"));
    vd->addWidget(edtFontePadrao);
    vd->addStretch(1);
    // Each keystroke in the width field updates the layout's width and recomputes the preview
    // zoom. The zoom code falls back to 650 when the text is not a positive integer.
    connect(edtLargura, &QLineEdit::textEdited, &gLayout, &LayoutBlocos::setLargura);
    connect(edtLargura, &QLineEdit::textEdited, this, &TfrmMensagem::ajustarZoom);
    connect(edtFontePadrao, &QLineEdit::textEdited, &gLayout, &LayoutBlocos::setFontePadrao);
    pgcOpcoes->addTab(abaDetalhes, QStringLiteral("Detalhes"));
    v->addWidget(pgcOpcoes, 1);

    btnPintarSelecionado = Controles::botao(QStringLiteral("btnPintarSelecionado"),
                                            QStringLiteral("Pintar selecionado"), col);
    btnPintarTodos =
        Controles::botao(QStringLiteral("btnPintarTodos"), QStringLiteral("Pintar todos"), col);
    btnAtualizar = Controles::botao(QStringLiteral("btnAtualizar"),
                                    QStringLiteral("Atualizar pré-visualização"), col,
                                    QStyle::SP_BrowserReload);
    auto* linhaPintar = new QHBoxLayout;
    linhaPintar->setSpacing(4);
    for (QPushButton* b : {btnPintarSelecionado, btnPintarTodos}) {
        b->setMinimumWidth(0);
        linhaPintar->addWidget(b);
    }
    v->addLayout(linhaPintar);
    v->addWidget(btnAtualizar);
    return col;
}

// ---------------------------------------------------------------------------- exibição

void TfrmMensagem::exibir() {
    // The minimized flag is cleared before show(), so a minimized window is restored. raise and
    // activateWindow then bring it to the front.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Every show collapses all palette groups, asks for palette thumbnails with the current colors,
// and calls retomar on the thumbnail source.
void TfrmMensagem::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    colapseMenus();
    figurasDaPaleta();
    gPrevias->retomar();
}

void TfrmMensagem::criarPrevia() {
    // Runs only once; later calls return because WebBrowser1 is already set. The view is placed in
    // the pnlPrevia frame with error pages, focus-on-navigation and drop navigation turned off.
    // The event filter is what lets a resize of the view recompute the zoom.
    if (WebBrowser1)
        return;
    auto* lugar = findChild<QFrame*>(QStringLiteral("pnlPrevia"));
    WebBrowser1 = new QWebEngineView(lugar);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* s = WebBrowser1->page()->settings();
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    lugar->layout()->addWidget(WebBrowser1);
    WebBrowser1->installEventFilter(this);
    // Depois de cada página escrita, volta ao bloco que o usuário estava vendo.
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this](bool) {
        if (!gLastAnchor.isEmpty())
            goToAnchor(gLastAnchor);
    });
    // Loads the current layout into the view as soon as the view exists.
    showPage();
}

void TfrmMensagem::colapseMenus() {
    // Hides every group's blocks and resets every arrow to the closed state.
    for (int g = 0; g < gGrupos.size(); ++g) {
        gConteudoGrupos[g]->setVisible(false);
        gGrupos[g]->setArrowType(Qt::RightArrow);
    }
}

void TfrmMensagem::alternarGrupo(int grupo) {
    // Out-of-range indexes are ignored. Otherwise the group's open state flips and the arrow
    // follows it: down when open, right when closed.
    if (grupo < 0 || grupo >= gGrupos.size())
        return;
    const bool abrir = !gConteudoGrupos[grupo]->isVisible();
    gConteudoGrupos[grupo]->setVisible(abrir);
    gGrupos[grupo]->setArrowType(abrir ? Qt::DownArrow : Qt::RightArrow);
}

bool TfrmMensagem::grupoAberto(int grupo) const {
    // isHidden reflects the group's own flag, so this gives the same answer whether or not the
    // window itself is visible.
    return grupo >= 0 && grupo < gConteudoGrupos.size() && !gConteudoGrupos[grupo]->isHidden();
}

void TfrmMensagem::figurasDaPaleta() {
    // Every palette block's template HTML goes through replaceColorBlock with the current colors,
    // so the thumbnails follow the color settings. The key is stored before the request so a later
    // pronta signal can find this button. A null pixmap leaves the current icon as it is.
    for (auto it = gBotoesPaleta.cbegin(); it != gBotoesPaleta.cend(); ++it) {
        const QString html =
            gLayout.cores().replaceColorBlock(ModelosBlocos::getBlocoHTML(it.key()));
        QToolButton* b = it.value();
        b->setProperty("chaveFigura", PreviasBlocos::chave(html));
        const QPixmap p = gPrevias->previa(html);
        if (!p.isNull()) {
            const QPixmap f = p.scaledToWidth(kLarguraFigura, Qt::SmoothTransformation);
            b->setIcon(f);
            b->setIconSize(f.size());
        }
    }
}

// Returns early when the key matches and a pixmap is already shown, which avoids asking for the
// same thumbnail again on each rebuild. A pending thumbnail shows the legend instead. The width of
// 186 px (196 − 10) fits inside the panel's 5 px margins.
void TfrmMensagem::atualizarFigura(QLabel* figura, const QString& html) {
    const QString chave = PreviasBlocos::chave(html);
    if (figura->property("chaveFigura").toString() == chave && !figura->pixmap().isNull())
        return;
    figura->setProperty("chaveFigura", chave);
    const QPixmap p = gPrevias->previa(html);
    if (p.isNull()) {
        // Enquanto o motor desenha, o painel mostra o número do bloco.
        figura->setText(figura->property("legenda").toString());
        figura->setMinimumHeight(40);
        return;
    }
    figura->setMinimumHeight(0);
    figura->setPixmap(p.scaledToWidth(kLarguraFigura - 10, Qt::SmoothTransformation));
}

void TfrmMensagem::aoFiguraPronta(const QString& chave, const QPixmap& figura) {
    // Several buttons or panels can share a key, and all of them receive the image. A panel's only
    // QLabel is its thumbnail, which is why findChild is enough to reach it.
    for (QToolButton* b : std::as_const(gBotoesPaleta)) {
        if (b->property("chaveFigura").toString() == chave) {
            const QPixmap f = figura.scaledToWidth(kLarguraFigura, Qt::SmoothTransformation);
            b->setIcon(f);
            b->setIconSize(f.size());
        }
    }
    for (QFrame* painel : std::as_const(gPaineis)) {
        auto* l = painel->findChild<QLabel*>();
        if (l && l->property("chaveFigura").toString() == chave) {
            l->setMinimumHeight(0);
            l->setPixmap(figura.scaledToWidth(kLarguraFigura - 10, Qt::SmoothTransformation));
        }
    }
}

// ---------------------------------------------------------------------------- página

void TfrmMensagem::blocoAdicionar(int idBloco) {
    // A returned 0 means the layout did not add a block, and the method stops there.
    const int id = gLayout.blocoAdicionar(idBloco);
    if (id == 0)
        return;
    // O bloco novo fica à vista no fim da coluna.
    QTimer::singleShot(0, this, [this] {
        pnlPagina->verticalScrollBar()->setValue(pnlPagina->verticalScrollBar()->maximum());
    });
}

void TfrmMensagem::sincronizarPaineis() {
    // Works in two passes. The first deletes panels whose idPK the layout no longer contains
    // (posicao < 0). The second walks the blocks in page order: it creates any missing panel,
    // moves it to index i, refreshes its thumbnail and sets its highlight. Example: panels [A,B,C]
    // and a layout now [C,A,B]. At i=0, C is found at 2 and reinserted at 0, giving [C,A,B]. At
    // i=1 and i=2, A and B are already in place.
    auto* pilha = static_cast<QVBoxLayout*>(pnlBlocos->layout());
    const auto& blocos = gLayout.gListaBlocos();
    // Painéis de blocos que saíram da página.
    for (auto it = gPaineis.begin(); it != gPaineis.end();) {
        if (gLayout.posicao(it.key()) < 0) {
            delete it.value();
            it = gPaineis.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < blocos.size(); ++i) {
        const CLBlocos& b = blocos[i];
        QFrame* painel = gPaineis.value(b.idPK);
        if (!painel) {
            // The idPK property is how eventFilter recognizes a block panel. The thumbnail label
            // ignores the mouse so that presses and moves reach the panel's filter.
            painel = new QFrame(pnlBlocos);
            painel->setObjectName(QStringLiteral("pnlBloco"));
            painel->setProperty("idPK", b.idPK);
            painel->setProperty("idBloco", b.idBloco);
            painel->setCursor(Qt::SizeAllCursor);
            painel->setToolTip(QStringLiteral("Clique para selecionar; arraste para mudar de "
                                              "lugar"));
            auto* v = new QVBoxLayout(painel);
            v->setContentsMargins(5, 5, 5, 5);
            auto* figura = new QLabel(painel);
            figura->setAlignment(Qt::AlignCenter);
            figura->setProperty("legenda", QStringLiteral("Bloco %1").arg(b.idBloco));
            figura->setAttribute(Qt::WA_TransparentForMouseEvents);
            v->addWidget(figura);
            painel->installEventFilter(this);
            gPaineis.insert(b.idPK, painel);
        }
        // A posição na pilha acompanha a ordem da página (o vazio e a mola ficam no fim).
        const int atual = pilha->indexOf(painel);
        if (atual != i) {
            if (atual >= 0)
                pilha->removeWidget(painel);
            pilha->insertWidget(i, painel);
        }
        painel->show();
        atualizarFigura(painel->findChild<QLabel*>(), b.html);
        pintarPainel(painel, b.idPK == gLayout.selecionado());
    }
    if (auto* vazia = pnlBlocos->findChild<QLabel*>(QStringLiteral("lbVazia")))
        vazia->setVisible(blocos.isEmpty());
    // "Usar esse!" needs at least one block. Subir needs a selection below the top, and Descer
    // needs a block under the selection. Example: with 3 blocks and the selection at position 2,
    // Subir is enabled and Descer is not (2 + 1 < 3 is false). With no selection, sel is −1 and
    // both are disabled.
    btnUsar->setEnabled(!blocos.isEmpty());
    const int sel = gLayout.posicao(gLayout.selecionado());
    btnSubir->setEnabled(sel > 0);
    btnDescer->setEnabled(sel >= 0 && sel + 1 < blocos.size());
}

void TfrmMensagem::pintarPainel(QFrame* painel, bool selecionado) {
    // Returns when nothing changed. Otherwise unpolish and polish make the stylesheet read the new
    // selecionado value, because property selectors are not re-evaluated on their own.
    if (painel->property("selecionado").toBool() == selecionado)
        return;
    painel->setProperty("selecionado", selecionado);
    painel->style()->unpolish(painel);
    painel->style()->polish(painel);
}

void TfrmMensagem::selecionarBloco(int idPK) {
    gLayout.selecionar(idPK);
}

void TfrmMensagem::aoSelecionar(int idPK) {
    // idPK 0 means nothing is selected. A selection stores its anchor, so each later preview load
    // scrolls back to that block. It also hides the color rows the block does not use and scrolls
    // the column so the panel is visible.
    const bool tem = idPK != 0;
    btnPintarSelecionado->setEnabled(tem);
    btnDesmarcar->setEnabled(tem);
    btnExcluir->setEnabled(tem);
    for (auto it = gPaineis.cbegin(); it != gPaineis.cend(); ++it)
        pintarPainel(it.value(), it.key() == idPK);
    const int sel = gLayout.posicao(idPK);
    btnSubir->setEnabled(sel > 0);
    btnDescer->setEnabled(sel >= 0 && sel + 1 < gLayout.gListaBlocos().size());
    if (tem) {
        gLastAnchor = QString::number(idPK);
        goToAnchor(gLastAnchor);
        filterColors(idPK);
        if (QFrame* p = gPaineis.value(idPK))
            pnlPagina->ensureWidgetVisible(p, 0, 10);
    } else {
        showAllColors();
    }
}

void TfrmMensagem::limpaSelecaoBloco() {
    gLayout.limpaSelecaoBloco();
}

void TfrmMensagem::excluirSelecionado() {
    gLayout.excluir();
}

void TfrmMensagem::novoLayout() {
    // An empty page is left alone without asking. The anchor is cleared so the next preview load
    // does not scroll to a block that is gone.
    if (gLayout.gListaBlocos().isEmpty())
        return;
    if (msgPergunta(QStringLiteral("O layout atual será descartado. Confirma?")) != mrSim)
        return;
    gLastAnchor.clear();
    gLayout.novoLayout();
}

void TfrmMensagem::arrastar(int idPK, const QPoint& global) {
    // O painel vai para o lugar do painel que está sob o ponteiro: a coluna continua
    // sendo uma pilha, só a ordem muda.
    const QPoint p = pnlBlocos->mapFromGlobal(global);
    const auto& blocos = gLayout.gListaBlocos();
    int destino = int(blocos.size()) - 1;
    for (int i = 0; i < blocos.size(); ++i) {
        QFrame* painel = gPaineis.value(blocos[i].idPK);
        if (painel && p.y() <= painel->geometry().bottom()) {
            destino = i;
            break;
        }
    }
    gLayout.mover(idPK, destino);
}

// ---------------------------------------------------------------------------- prévia

void TfrmMensagem::agendarPrevia() {
    // Restarting the timer cancels any pending shot, so repeated calls before it fires result in a
    // single showPage.
    gPreviaAgendada.start(0);
}

void TfrmMensagem::showPage() {
    // Stops any scheduled refresh, since the work is being done now. gPaginaPrevia is updated even
    // before the view exists. An empty page loads about:blank.
    gPreviaAgendada.stop();
    gPaginaPrevia = gLayout.showPage();
    if (!WebBrowser1)
        return;
    // A pasta do programa como base: imagens com caminho local aparecem na prévia.
    if (gLayout.gListaBlocos().isEmpty())
        WebBrowser1->setUrl(QUrl(QStringLiteral("about:blank")));
    else
        WebBrowser1->setHtml(gPaginaPrevia, QUrl::fromLocalFile(Pasta::programa()));
}

void TfrmMensagem::ajustarZoom() {
    if (!WebBrowser1)
        return;
    // A mensagem inteira cabe na largura da prévia (as margens das duas tabelas de fora e
    // a do corpo somam uns 70 pixels); mensagem estreita fica no tamanho natural.
    bool ok = false;
    // A width that is not a positive integer falls back to 650. Example: a 600 px view and a width
    // of 650 give (600 − 24) / (650 + 70) = 0.8. A 900 px view gives 876 / 720 ≈ 1.22, which is
    // capped at 1.0. The lower bound is 0.25.
    int largura = gLayout.largura().trimmed().toInt(&ok);
    if (!ok || largura <= 0)
        largura = 650;
    const double zoom = double(WebBrowser1->width() - 24) / double(largura + 70);
    WebBrowser1->setZoomFactor(qBound(0.25, zoom, 1.0));
}

void TfrmMensagem::goToAnchor(const QString& nomeAnchor) {
    // Only names that parse as integers are put into the script. The script scrolls the first
    // element whose name attribute equals that value, and does nothing if there is none.
    if (!WebBrowser1 || nomeAnchor.isEmpty())
        return;
    bool numero = false;
    nomeAnchor.toInt(&numero);
    if (!numero)
        return; // as âncoras são os números dos blocos
    WebBrowser1->page()->runJavaScript(
        QStringLiteral("(function(){var a=document.getElementsByName('%1')[0];"
                       "if(a)a.scrollIntoView();})();")
            .arg(nomeAnchor));
}

// ---------------------------------------------------------------------------- cores

void TfrmMensagem::setEditColors() {
    for (QLineEdit* e : std::as_const(gCaixasCor))
        pintarCaixa(e);
}

void TfrmMensagem::pintarCaixa(QLineEdit* edit) {
    // The background is the field's own color. CoresBlocos::aparencia chooses white or black text
    // for it.
    const CoresBlocos::Aparencia a = CoresBlocos::aparencia(edit->text());
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; }")
            .arg(CoresBlocos::TColorToHex(a.fundo),
                 a.textoBranco ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")));
}

void TfrmMensagem::aoDigitarCor(const QString& marca, const QString& texto) {
    // Each keystroke, including a partly typed value, is stored as the mark's color. With a block
    // selected, that block is redefined with the new colors. With none selected, only a change to
    // the message background schedules a preview.
    gLayout.cores().definir(marca, texto);
    if (QLineEdit* e = gCaixasCor.value(marca))
        pintarCaixa(e);
    if (gLayout.selecionado() != 0)
        gLayout.redefinirBlocoSelecionado();
    else if (marca == CoresBlocos::fundoMensagem().marca)
        agendarPrevia();
}

void TfrmMensagem::setEditColor(QLineEdit* edit) {
    // Fields with no mark are ignored, and cancelling the picker changes nothing. Masking with
    // 0xFFFFFF drops the alpha byte, so only RGB ends up in the hex text. setText does not emit
    // textEdited, so aoDigitarCor is not triggered and its work is repeated here.
    const QString marca = gMarcaDaCaixa.value(edit);
    if (marca.isEmpty())
        return;
    const QColor inicial(CoresBlocos::ConvertHtmlHexToTColor(edit->text()));
    const auto cor = gDialogos->escolherCor(this, inicial, QStringLiteral("Escolha a cor"));
    if (!cor)
        return;
    const QString texto = CoresBlocos::TColorToHex(cor->rgb() & 0xFFFFFF);
    edit->setText(texto);
    gLayout.cores().definir(marca, texto);
    setEditColors();
    if (gLayout.selecionado() != 0)
        gLayout.redefinirBlocoSelecionado();
    else if (marca == CoresBlocos::fundoMensagem().marca)
        agendarPrevia();
}

void TfrmMensagem::filterColors(int idPK) {
    // Uses the block's template HTML to list the marks it contains. Each color row is shown only
    // when its mark is in that list, except the message background row, which is never hidden
    // here.
    const CLBlocos* b = gLayout.bloco(idPK);
    if (!b)
        return;
    const QStringList usadas = PaletaBlocos::filterColors(ModelosBlocos::getBlocoHTML(b->idBloco));
    for (auto it = gRotuloDaCaixa.cbegin(); it != gRotuloDaCaixa.cend(); ++it) {
        const QString marca = gMarcaDaCaixa.value(it.value());
        if (marca == CoresBlocos::fundoMensagem().marca)
            continue; // o fundo da mensagem vale para a página toda
        const bool mostra = usadas.contains(marca);
        it.key()->setVisible(mostra);
        it.value()->setVisible(mostra);
    }
}

void TfrmMensagem::showAllColors() {
    // Shows every label and field again, including rows that filterColors had hidden.
    for (auto it = gRotuloDaCaixa.cbegin(); it != gRotuloDaCaixa.cend(); ++it) {
        it.key()->setVisible(true);
        it.value()->setVisible(true);
    }
}

// ---------------------------------------------------------------------------- entrega

void TfrmMensagem::usarEsse() {
    // Needs at least one block and an editor. When the campaign is text-only, both the campaign
    // and the editor are switched to HTML only. The preview is refreshed, and the editor receives
    // the page built by showPage(true). The window then asks for the message tab and closes.
    if (gLayout.gListaBlocos().isEmpty() || !gEditor)
        return;
    // Blocos só existem em HTML: "Somente texto" passa a "Somente HTML".
    if (gCampanha.formatoMensagem() == Campanha::fmSomenteTexto) {
        gCampanha.setFormatoMensagem(Campanha::fmSomenteHtml);
        if (gEditor->formatoAtual() != Campanha::fmSomenteHtml)
            gEditor->showEditores(Campanha::fmSomenteHtml);
    }
    showPage();
    gEditor->carregarFonte(gLayout.showPage(true));
    emit pedirAbaMensagem();
    close();
}

// ---------------------------------------------------------------------------- mouse

bool TfrmMensagem::eventFilter(QObject* o, QEvent* e) {
    // A resize of the preview recomputes the zoom. The event is not consumed, so the view still
    // resizes.
    if (o == WebBrowser1 && e->type() == QEvent::Resize) {
        ajustarZoom();
        return false;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
        // A double click on any color field opens the picker and is consumed. On the background
        // field a release also opens it, but the release is passed on so the field still handles
        // it.
        if (e->type() == QEvent::MouseButtonDblClick ||
            (edit == edtFundoGeral && e->type() == QEvent::MouseButtonRelease)) {
            setEditColor(edit);
            return e->type() == QEvent::MouseButtonDblClick;
        }
        return QWidget::eventFilter(o, e);
    }
    // A release on a linked label opens the picker for its field.
    if (auto* rot = qobject_cast<QLabel*>(o); rot && gRotuloDaCaixa.contains(rot)) {
        if (e->type() == QEvent::MouseButtonRelease) {
            setEditColor(gRotuloDaCaixa.value(rot));
            return true;
        }
        return QWidget::eventFilter(o, e);
    }
    // Reaches here only for presses on pnlBlocos itself, meaning the empty part of the column.
    if (o == pnlBlocos && e->type() == QEvent::MouseButtonPress) {
        limpaSelecaoBloco(); // clique no vazio da coluna
        return true;
    }
    // Left press selects the block, starts a drag and raises the panel. Move with the left button
    // held reorders the blocks live. Release ends the drag and schedules a preview. All three
    // events are consumed, and other buttons only swallow the press.
    if (auto* painel = qobject_cast<QFrame*>(o); painel && painel->property("idPK").isValid()) {
        const int id = painel->property("idPK").toInt();
        auto* m = static_cast<QMouseEvent*>(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (m->button() == Qt::LeftButton) {
                selecionarBloco(id);
                gArrastando = id;
                painel->raise();
            }
            return true;
        case QEvent::MouseMove:
            if (gArrastando == id && (m->buttons() & Qt::LeftButton))
                arrastar(id, m->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            if (gArrastando == id) {
                gArrastando = 0;
                agendarPrevia();
            }
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}
