/*
 * Single reusable log window: a QTableView over ModeloLog, painted by DelegadoLog. The shared
 * filter gFiltro (day, text, categories) is changed by the toolbar, the filter chips and the
 * category panel. aplicarFiltro then pushes it to the model and refreshes the chips and the
 * animated filter bar. Model-reset signals let the window keep the scroll position around reloads.
 * Three timers drive the window: clearing new-event marks (4 s), delaying the text filter while
 * typing (500 ms) and stepping the bar animation (15 ms). Closing only hides the window; exibir
 * creates it or brings back the one instance.
 */
#include "TfrmLog.h"

#include "DelegadoLog.h"
#include "core/Util.h"
#include "core/ui/AbridorSistema.h"
#include "core/ui/Controles.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/Tema.h"
#include "database/LogAtividade.h"
#include "database/ModeloLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

// QPointer becomes null when the window is deleted, for example by liberar, so the next exibir
// builds a fresh one.
QPointer<TfrmLog> TfrmLog::gUnica;

namespace {

// Height the filter bar moves toward while any filter chip applies; otherwise the target is 0 (see
// alturaAlvoBarra).
constexpr int kAlturaBarra = 50;
// Fixed widths of the first five columns. ajustarColunas gives the description column whatever
// width is left.
constexpr int kLarguraIdLog = 60;
constexpr int kLarguraTipo = 160;
constexpr int kLarguraDataHora = 140;
constexpr int kLarguraQtd = 52;
constexpr int kLarguraItem = 230;
// A descrição fica com o resto da largura visível da grade (a versão Windows tirava 45
// pixels da largura total para o indicador de linha e a barra de rolagem; aqui a área
// visível já desconta a barra).
constexpr int kFolgaDescricao = 0;

// As cores são as do tema (Tema::folha troca os @nomes).
const char* const kEstilo = R"(
TfrmLog { background: @fundoPainel; }
QFrame#tbFerramentas { background: @fundoBarra; border-bottom: 1px solid @borda; }
QFrame#tbFerramentas QLabel { color: @textoCorpo; }
QWidget#pnFiltros { background: #FFFBEA; border-bottom: 1px solid #EADFA8; }
QFrame#chipData, QFrame#chipConteudo, QFrame#chipCategoria {
    background: #FFFFFF; border: 1px solid @borda; border-radius: 15px; }
QFrame#chipData QLabel, QFrame#chipConteudo QLabel, QFrame#chipCategoria QLabel {
    background: transparent; border: none; }
QPushButton#btnDesfazerData, QPushButton#btnDesfazerConteudo, QPushButton#btnDesfazerCategoria {
    border: none; background: transparent; color: @link; text-decoration: underline;
    padding: 2px 4px; }
QWidget#pnCategorias { background: #FFFFFF; border-right: 1px solid @borda; }
QLabel#lbTituloFiltros { color: @textoCorpo; font-weight: bold; padding: 4px 12px; }
QWidget#pnCategorias QPushButton { border: none; background: transparent; text-align: left;
    padding: 7px 14px; color: @texto; }
QWidget#pnCategorias QPushButton:hover { color: @link; }
QFrame#shpDestaque { background: @selecao; border-left: 4px solid @marca; }
QFrame#pnEliminar { background: #FFFFFF; border: 1px solid #9FB3C8; border-radius: 6px; }
QLabel#lbTituloEliminar { font-weight: bold; font-size: 11pt; color: #7A1F1F; }
QLabel#lbTotal { color: @textoSuave; padding: 3px 8px; }
)";

// Sunken vertical line between groups of toolbar controls.
QFrame* separador(QWidget* pai) {
    auto* s = new QFrame(pai);
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    return s;
}

} // namespace

TfrmLog::TfrmLog(QWidget* parent, AbridorEnderecos* abridor)
    : QWidget(parent, Qt::Window), gAbridor(abridor ? abridor : &AbridorSistema::padrao()) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Log de atividades (ESC para fechar)"));
    // Tema::folha swaps the @names for theme colours before the style sheet is applied.
    setStyleSheet(Tema::folha(QLatin1String(kEstilo)));
    Posicionamento::aoMostrar(this);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(criarFerramentas());
    raiz->addWidget(criarBarraFiltros());

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    corpo->addWidget(criarPainelCategorias());

    grdLog = new QTableView(this);
    grdLog->setObjectName(QStringLiteral("grdLog"));
    // The model is owned by the window; the delegate below is owned by the grid.
    modelo = new ModeloLog(nullptr, this);
    delegado = new DelegadoLog(grdLog);
    grdLog->setModel(modelo);
    grdLog->setItemDelegate(delegado);
    grdLog->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdLog->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLog->setWordWrap(false);
    grdLog->setCornerButtonEnabled(false);
    grdLog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grdLog->setGridStyle(Qt::SolidLine);
    // Linhas de altura fixa: a grade nunca pergunta o tamanho de cada uma das
    // centenas de milhares de linhas, só pinta as que aparecem.
    grdLog->verticalHeader()->hide();
    grdLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 8, the same for every row.
    grdLog->verticalHeader()->setDefaultSectionSize(grdLog->fontMetrics().height() + 8);
    grdLog->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdLog->horizontalHeader()->setStretchLastSection(false);
    grdLog->horizontalHeader()->setHighlightSections(false);
    grdLog->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Resizes of the viewport reach eventFilter, which recomputes the description width.
    grdLog->viewport()->installEventFilter(this);
    corpo->addWidget(grdLog, 1);
    raiz->addLayout(corpo, 1);

    lbTotal = new QLabel(this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    raiz->addWidget(lbTotal);

    // The exclusion panel is a child of the window but not in any layout. It floats over the grid
    // and is placed by posicionarEliminar.
    pnEliminar = criarPainelEliminar();

    tmrDestaque.setSingleShot(true);
    // Single-shot: each start() restarts the 4 s count, so marks stay until 4 s after the last
    // start.
    tmrDestaque.setInterval(4000);
    connect(&tmrDestaque, &QTimer::timeout, this, &TfrmLog::tmrDestaqueTimer);
    tmrFiltro.setSingleShot(true);
    // Debounce for typing: each keystroke restarts 500 ms, so the text filter runs once, after the
    // user pauses.
    tmrFiltro.setInterval(500);
    connect(&tmrFiltro, &QTimer::timeout, this, &TfrmLog::btnFiltrarClick);
    // Repeating timer; passoBarra stops it when the bar reaches its target height.
    tmrBarra.setInterval(15);
    connect(&tmrBarra, &QTimer::timeout, this, &TfrmLog::passoBarra);

    // Before each reset, the scroll position and current column are saved. recarregado then uses
    // them to restore the view.
    connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, &TfrmLog::antesDeRecarregar);
    connect(modelo, &ModeloLog::recarregado, this, &TfrmLog::recarregado);
    // A new event while the window is open restarts the 4 s count. With the window hidden,
    // showEvent starts it instead.
    connect(LogAtividade::instancia(), &LogAtividade::inserido, this, [this] {
        if (isVisible())
            tmrDestaque.start();
    });

    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    // Escape closes the floating exclusion panel first; only when it is not shown does Escape
    // close the window.
    connect(esc, &QShortcut::activated, this, [this] {
        if (pnEliminar->isVisible())
            btnCancelarClick();
        else
            close();
    });
    auto* copiar = new QShortcut(QKeySequence::Copy, grdLog);
    // Widget context: Copy only fires while the grid has focus, so it does not take the shortcut
    // from the filter box.
    copiar->setContext(Qt::WidgetShortcut);
    connect(copiar, &QShortcut::activated, this, &TfrmLog::copiarCelula);

    // Starts with Mostrar tudo chosen, matching gFiltro's empty category list.
    gCategoriaEscolhida = btnMostrarTudo;
    resize(1120, 640);
    // The column widths here use the viewport size before the window is shown. The resize filter
    // and showEvent correct them later.
    ajustarColunas();
    atualizarTotal();
    irParaPrimeira();
    // O destaque corre desde a criação: as linhas novas perdem a marca 4 s depois.
    tmrDestaque.start();
}

TfrmLog::~TfrmLog() = default;

// Clears stay-on-top and any minimized, maximized or full-screen state, so the window comes back
// normal. It rereads the configuration and syncs the checkbox before showing, raising and
// activating the window.
TfrmLog* TfrmLog::exibir() {
    if (gUnica.isNull())
        gUnica = new TfrmLog;
    TfrmLog* j = gUnica;
    j->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    j->setWindowState(
        (j->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)));
    LogAtividade::instancia()->lerConfig();
    j->chkNaoRegistrar->setChecked(LogAtividade::instancia()->naoRegistrar());
    j->show();
    j->raise();
    j->activateWindow();
    return j;
}

void TfrmLog::liberar() {
    // deleting a null pointer does nothing, and the QPointer clears itself after the delete.
    delete gUnica.data();
}

// ---------------------------------------------------------------- montagem

QWidget* TfrmLog::criarFerramentas() {
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("tbFerramentas"));
    auto* l = new QHBoxLayout(barra);
    // Toolbar order: date jump, filter text, then the export, delete and registration controls
    // pushed to the right by the stretch.
    l->setContentsMargins(10, 8, 10, 8);
    l->setSpacing(6);

    l->addWidget(new QLabel(QStringLiteral("Ir para data:"), barra));
    edtData = new QDateEdit(QDate::currentDate(), barra);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtData->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    l->addWidget(edtData);
    btnIrData = new QPushButton(QStringLiteral("OK"), barra);
    btnIrData->setObjectName(QStringLiteral("btnIrData"));
    connect(btnIrData, &QPushButton::clicked, this, &TfrmLog::btnIrDataClick);
    l->addWidget(btnIrData);

    l->addSpacing(6);
    l->addWidget(separador(barra));
    l->addSpacing(6);

    l->addWidget(new QLabel(QStringLiteral("Filtrar dados:"), barra));
    edtFiltro = new QLineEdit(barra);
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    edtFiltro->setClearButtonEnabled(true);
    edtFiltro->setPlaceholderText(QStringLiteral("tipo, data, e-mail ou descrição"));
    edtFiltro->setMinimumWidth(220);
    // Every edit goes to edtFiltroChange, which highlights at once and delays the filter. Enter
    // applies it at once through btnFiltrarClick.
    connect(edtFiltro, &QLineEdit::textChanged, this, &TfrmLog::edtFiltroChange);
    connect(edtFiltro, &QLineEdit::returnPressed, this, &TfrmLog::btnFiltrarClick);
    l->addWidget(edtFiltro);
    btnFiltrar = new QPushButton(QStringLiteral("OK"), barra);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, &TfrmLog::btnFiltrarClick);
    l->addWidget(btnFiltrar);

    l->addStretch(1);

    btnExcluirLog = new QPushButton(QStringLiteral("Excluir log"), barra);
    btnExcluirLog->setObjectName(QStringLiteral("btnExcluirLog"));
    connect(btnExcluirLog, &QPushButton::clicked, this, &TfrmLog::btnExcluirLogClick);
    l->addWidget(btnExcluirLog);
    btnListarEmails = new QPushButton(QStringLiteral("Listar e-mails"), barra);
    btnListarEmails->setObjectName(QStringLiteral("btnListarEmails"));
    connect(btnListarEmails, &QPushButton::clicked, this, &TfrmLog::btnListarEmailsClick);
    l->addWidget(btnListarEmails);
    l->addSpacing(8);
    chkNaoRegistrar = new QCheckBox(QStringLiteral("Não registrar log"), barra);
    chkNaoRegistrar->setObjectName(QStringLiteral("chkNaoRegistrar"));
    connect(chkNaoRegistrar, &QCheckBox::clicked, this, &TfrmLog::chkNaoRegistrarClick);
    l->addWidget(chkNaoRegistrar);
    for (QPushButton* b : {btnIrData, btnFiltrar})
        b->setMinimumWidth(44);
    for (QPushButton* b : {btnExcluirLog, btnListarEmails})
        Controles::ajustarBotao(b, 104);
    return barra;
}

// Builds one hidden chip inside pnFiltros, so pnFiltros must already exist. The value label and
// the undo button are returned through the reference parameters.
QFrame* TfrmLog::criarChip(const QString& titulo, const char* nome, QLabel*& valor,
                           QPushButton*& desfazer) {
    auto* chip = new QFrame(pnFiltros);
    chip->setObjectName(QLatin1String(nome));
    auto* l = new QHBoxLayout(chip);
    l->setContentsMargins(12, 2, 6, 2);
    l->setSpacing(6);
    auto* lbTitulo = new QLabel(titulo, chip);
    QFont negrito = lbTitulo->font();
    negrito.setBold(true);
    lbTitulo->setFont(negrito);
    l->addWidget(lbTitulo);
    valor = new QLabel(chip);
    valor->setTextFormat(Qt::PlainText);
    // Long filter texts are cut at 260 pixels so the chip does not stretch the bar.
    valor->setMaximumWidth(260);
    l->addWidget(valor);
    desfazer = new QPushButton(QStringLiteral("Desfazer filtro"), chip);
    desfazer->setCursor(Qt::PointingHandCursor);
    l->addWidget(desfazer);
    chip->setFixedHeight(32);
    chip->hide();
    return chip;
}

QWidget* TfrmLog::criarBarraFiltros() {
    pnFiltros = new QWidget(this);
    pnFiltros->setObjectName(QStringLiteral("pnFiltros"));
    pnFiltros->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QHBoxLayout(pnFiltros);
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(10);
    chipData = criarChip(QStringLiteral("Filtro de data"), "chipData", lbChipData, btnDesfazerData);
    btnDesfazerData->setObjectName(QStringLiteral("btnDesfazerData"));
    chipConteudo = criarChip(QStringLiteral("Filtro de conteúdo"), "chipConteudo", lbChipConteudo,
                             btnDesfazerConteudo);
    btnDesfazerConteudo->setObjectName(QStringLiteral("btnDesfazerConteudo"));
    chipCategoria = criarChip(QStringLiteral("Filtro de categoria"), "chipCategoria",
                              lbChipCategoria, btnDesfazerCategoria);
    btnDesfazerCategoria->setObjectName(QStringLiteral("btnDesfazerCategoria"));
    connect(btnDesfazerData, &QPushButton::clicked, this, &TfrmLog::desfazerFiltroData);
    connect(btnDesfazerConteudo, &QPushButton::clicked, this, &TfrmLog::desfazerFiltroConteudo);
    connect(btnDesfazerCategoria, &QPushButton::clicked, this, &TfrmLog::desfazerFiltroCategoria);
    l->addWidget(chipData);
    l->addWidget(chipConteudo);
    l->addWidget(chipCategoria);
    l->addStretch(1);
    // Fechada até haver um filtro.
    pnFiltros->setFixedHeight(0);
    pnFiltros->hide();
    return pnFiltros;
}

QWidget* TfrmLog::criarPainelCategorias() {
    pnCategorias = new QWidget(this);
    pnCategorias->setObjectName(QStringLiteral("pnCategorias"));
    pnCategorias->setAttribute(Qt::WA_StyledBackground, true);
    pnCategorias->setFixedWidth(170);
    // A forma que marca o botão escolhido fica atrás dos botões.
    shpDestaque = new QFrame(pnCategorias);
    shpDestaque->setObjectName(QStringLiteral("shpDestaque"));
    // lower() keeps the marker behind the category buttons, so it shows only as their background.
    shpDestaque->lower();

    auto* l = new QVBoxLayout(pnCategorias);
    l->setContentsMargins(0, 10, 0, 10);
    l->setSpacing(2);
    auto* titulo = new QLabel(QStringLiteral("Filtros"), pnCategorias);
    titulo->setObjectName(QStringLiteral("lbTituloFiltros"));
    l->addWidget(titulo);
    l->addSpacing(4);
    // Adds flat buttons to the panel layout in call order: Mostrar tudo, E-mails enviados, Erros.
    auto botao = [&](const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto, pnCategorias);
        b->setObjectName(QLatin1String(nome));
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        l->addWidget(b);
        return b;
    };
    btnMostrarTudo = botao(QStringLiteral("Mostrar tudo"), "btnMostrarTudo");
    btnEnviados = botao(QStringLiteral("E-mails enviados"), "btnEnviados");
    btnErros = botao(QStringLiteral("Erros"), "btnErros");
    l->addStretch(1);
    // Mostrar tudo passes an empty code list. The other two pass the code lists that FiltroLog
    // gives for their category.
    connect(btnMostrarTudo, &QPushButton::clicked, this,
            [this] { filtrarCategoria({}, btnMostrarTudo); });
    connect(btnEnviados, &QPushButton::clicked, this,
            [this] { filtrarCategoria(FiltroLog::categoriasEnviados(), btnEnviados); });
    connect(btnErros, &QPushButton::clicked, this,
            [this] { filtrarCategoria(FiltroLog::categoriasErros(), btnErros); });
    // The panel's resize, layout and show events go to eventFilter, which re-places the marker
    // after the layout settles.
    pnCategorias->installEventFilter(this);
    return pnCategorias;
}

QFrame* TfrmLog::criarPainelEliminar() {
    auto* p = new QFrame(this);
    p->setObjectName(QStringLiteral("pnEliminar"));
    auto* sombra = new QGraphicsDropShadowEffect(p);
    sombra->setBlurRadius(24);
    sombra->setOffset(0, 4);
    sombra->setColor(QColor(0, 0, 0, 90));
    p->setGraphicsEffect(sombra);

    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(18, 14, 18, 14);
    l->setSpacing(8);
    auto* titulo = new QLabel(QStringLiteral("Eliminar log"), p);
    titulo->setObjectName(QStringLiteral("lbTituloEliminar"));
    l->addWidget(titulo);

    auto* linhaData = new QHBoxLayout;
    rbAntesDaData = new QRadioButton(QStringLiteral("Quando a data for menor do que:"), p);
    rbAntesDaData->setObjectName(QStringLiteral("rbAntesDaData"));
    edtDataExclusao = new QDateEdit(QDate::currentDate(), p);
    edtDataExclusao->setObjectName(QStringLiteral("edtDataExclusao"));
    edtDataExclusao->setCalendarPopup(true);
    edtDataExclusao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataExclusao->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    linhaData->addWidget(rbAntesDaData);
    linhaData->addWidget(edtDataExclusao);
    linhaData->addStretch(1);
    l->addLayout(linhaData);
    rbFiltrados =
        new QRadioButton(QStringLiteral("Apenas os que estão sendo exibidos (filtrados)"), p);
    rbFiltrados->setObjectName(QStringLiteral("rbFiltrados"));
    l->addWidget(rbFiltrados);
    rbTudo = new QRadioButton(QStringLiteral("Limpar tudo"), p);
    rbTudo->setObjectName(QStringLiteral("rbTudo"));
    l->addWidget(rbTudo);
    // The date editor is enabled only while "date lower than" is the chosen option.
    connect(rbAntesDaData, &QRadioButton::toggled, edtDataExclusao, &QWidget::setEnabled);

    l->addSpacing(6);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), p);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), p);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    Controles::ajustarBotao(btnLimpar, 96);
    Controles::ajustarBotao(btnCancelar, 96);
    connect(btnLimpar, &QPushButton::clicked, this, &TfrmLog::btnLimparClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmLog::btnCancelarClick);
    botoes->addWidget(btnLimpar);
    botoes->addWidget(btnCancelar);
    l->addLayout(botoes);

    p->adjustSize();
    // The width is at least 400 pixels; the height follows the content. The panel is fixed at that
    // size.
    p->setFixedSize(p->sizeHint().expandedTo(QSize(400, 0)));
    p->hide();
    return p;
}

// ---------------------------------------------------------------- filtros

void TfrmLog::aplicarFiltro() {
    // Os filtros de texto e de tipo examinam a tabela toda: com muitas linhas leva um
    // instante, e o cursor avisa.
    const bool demorado = gFiltro.temTexto() || gFiltro.temCategoria();
    // The wait cursor is set and restored around setFiltro only; a day-only filter changes no
    // cursor.
    if (demorado)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    modelo->setFiltro(gFiltro);
    if (demorado)
        QApplication::restoreOverrideCursor();
    // Chips are refreshed after the model, and they read the same gFiltro.
    atualizarChips();
}

void TfrmLog::btnIrDataClick() {
    // Replaces any earlier day filter with the date now in the editor.
    gFiltro.dia = edtData->date();
    aplicarFiltro();
}

void TfrmLog::desfazerFiltroData() {
    gFiltro.dia = QDate();
    aplicarFiltro();
}

void TfrmLog::filtrarCategoria(const QList<int>& codigos, QPushButton* botao) {
    gFiltro.categorias = codigos;
    // A null button falls back to Mostrar tudo, so the marker always has a button to sit on.
    gCategoriaEscolhida = botao ? botao : btnMostrarTudo;
    posicionarDestaque();
    aplicarFiltro();
}

void TfrmLog::desfazerFiltroCategoria() {
    filtrarCategoria({}, btnMostrarTudo);
}

void TfrmLog::edtFiltroChange() {
    // The highlight follows every keystroke at once, while the filter waits for tmrFiltro. Typing
    // "abc" quickly restarts the timer three times and filters once.
    delegado->gDestaque = edtFiltro->text().trimmed();
    grdLog->viewport()->update();
    if (edtFiltro->text().trimmed().isEmpty()) {
        // Caixa vazia: o filtro sai na hora, sem esperar o fim da digitação.
        tmrFiltro.stop();
        // The filter is reapplied only when a text filter was installed; clearing an already empty
        // box does nothing.
        if (gFiltro.temTexto())
            btnFiltrarClick();
        return;
    }
    tmrFiltro.start();
}

void TfrmLog::btnFiltrarClick() {
    tmrFiltro.stop();
    const QString texto = edtFiltro->text().trimmed();
    // Enter followed by the timer, or the same text typed again, does not make a second full
    // rescan.
    if (texto == gFiltro.texto)
        return; // já instalado
    gFiltro.texto = texto;
    aplicarFiltro();
}

void TfrmLog::desfazerFiltroConteudo() {
    tmrFiltro.stop();
    gFiltro.texto.clear();
    // A caixa acompanha: com o texto lá, o destaque continuaria pintando o que não
    // filtra mais.
    const QSignalBlocker bloqueio(edtFiltro);
    edtFiltro->clear();
    delegado->gDestaque.clear();
    aplicarFiltro();
}

// Target is 50 while a day or text filter is set, or while the category chip is not hidden;
// otherwise 0.
int TfrmLog::alturaAlvoBarra() const {
    return (gFiltro.temDia() || gFiltro.temTexto() || !chipCategoria->isHidden()) ? kAlturaBarra
                                                                                  : 0;
}

void TfrmLog::atualizarChips() {
    chipData->setVisible(gFiltro.temDia());
    lbChipData->setText(gFiltro.dia.toString(QStringLiteral("dd/MM/yyyy")));
    chipConteudo->setVisible(gFiltro.temTexto());
    // The text filter is shown inside typographic quotes.
    lbChipConteudo->setText(QStringLiteral("\u201C") + gFiltro.texto.trimmed() +
                            QStringLiteral("\u201D"));
    // Os botões do painel "Filtros" mostram o tipo escolhido pela marca ao lado; a ficha
    // de categoria não é mostrada por eles.
    if (!gFiltro.temCategoria())
        chipCategoria->hide();
    // The step size goes back to 0, so every open or close animation starts with a 3-pixel step.
    if (pnFiltros->height() != alturaAlvoBarra()) {
        gPassoBarra = 0;
        tmrBarra.start();
    }
}

// Opening 0 to 50 goes 3, 9, 18, 30, 45, then 63 clamped to 50 and stop. Closing 50 to 0 goes 47,
// 41, 32, 20, 5, then 0. That is six ticks, about 90 ms, each way.
void TfrmLog::passoBarra() {
    // Abre e fecha em passos que crescem 3 pixels por vez (3, 6, 9, ...).
    const int alvo = alturaAlvoBarra();
    int h = pnFiltros->height();
    // A hidden bar counts as height 0, whatever fixed height it last had.
    if (!pnFiltros->isVisible())
        h = 0;
    gPassoBarra += 3;
    h = h < alvo ? qMin(alvo, h + gPassoBarra) : qMax(alvo, h - gPassoBarra);
    pnFiltros->setFixedHeight(h);
    // The bar is hidden at height 0, so no empty strip is left above the grid.
    pnFiltros->setVisible(h > 0);
    if (h == alvo)
        tmrBarra.stop();
}

// ---------------------------------------------------------------- exclusão e exportação

void TfrmLog::btnExcluirLogClick() {
    // The panel opens with today's date. "Only the filtered ones" is enabled only when a text
    // filter is active, and the default option follows from that.
    edtDataExclusao->setDate(QDate::currentDate());
    const bool filtrado = gFiltro.temTexto();
    rbFiltrados->setEnabled(filtrado);
    if (filtrado)
        rbAntesDaData->setChecked(true);
    else
        rbTudo->setChecked(true);
    // Set directly because toggled does not fire when the option was already checked.
    edtDataExclusao->setEnabled(rbAntesDaData->isChecked());
    posicionarEliminar();
    pnEliminar->show();
    pnEliminar->raise();
    btnCancelar->setFocus();
}

void TfrmLog::btnLimparClick() {
    // The options are exclusive radio buttons. A checked but disabled "filtered" option, or no
    // option at all, returns and leaves the panel open.
    LogAtividade::Exclusao escolha = LogAtividade::Exclusao::AntesDaData;
    if (rbTudo->isChecked())
        escolha = LogAtividade::Exclusao::Tudo;
    else if (rbFiltrados->isChecked() && rbFiltrados->isEnabled())
        escolha = LogAtividade::Exclusao::Filtrados;
    else if (!rbAntesDaData->isChecked())
        return;
    pnEliminar->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A exclusão avisa os modelos: esta grade relê e vai para a primeira linha.
    LogAtividade::instancia()->excluir(escolha, edtDataExclusao->date(), gFiltro);
    QApplication::restoreOverrideCursor();
}

void TfrmLog::btnCancelarClick() {
    pnEliminar->hide();
}

void TfrmLog::btnListarEmailsClick() {
    // The export file is opened only when listarEmails reports it was written.
    if (LogAtividade::instancia()->listarEmails(gFiltro) == LogAtividade::Exportacao::Gravada)
        gAbridor->abrir(QUrl::fromLocalFile(LogAtividade::arquivoExportacao()));
}

void TfrmLog::chkNaoRegistrarClick(bool marcado) {
    LogAtividade::instancia()->setNaoRegistrar(marcado);
}

// ---------------------------------------------------------------- eventos novos

void TfrmLog::tmrDestaqueTimer() {
    // O usuário já viu: as linhas perdem o verde-limão e o selo do menu some.
    LogAtividade::instancia()->zerar();
    // Repaint, because the new-event flag read by corFundo has changed for every visible row.
    grdLog->viewport()->update();
}

void TfrmLog::antesDeRecarregar() {
    // Called before the model resets, while the scroll bar and current index still refer to the
    // old rows.
    gRolagemAntes = grdLog->verticalScrollBar()->value();
    const QModelIndex atual = grdLog->currentIndex();
    gColunaAntes = atual.isValid() ? atual.column() : 0;
}

void TfrmLog::recarregado(int antes, int depois, bool porInsercao) {
    atualizarTotal();
    if (porInsercao && gRolagemAntes > 0) {
        // Quem está lendo lá embaixo não é arrastado para o topo a cada e-mail enviado:
        // as linhas novas entram em cima e a vista desce junto.
        grdLog->verticalScrollBar()->setValue(gRolagemAntes + qMax(0, depois - antes));
        return;
    }
    // When the view was at the top, or the reload was not caused by an insert, it jumps to the
    // first row.
    irParaPrimeira();
}

void TfrmLog::irParaPrimeira() {
    // Keeps the column that was current before the reload. With no rows, the grid only scrolls to
    // the top.
    if (modelo->rowCount() > 0)
        grdLog->setCurrentIndex(modelo->index(0, gColunaAntes));
    grdLog->scrollToTop();
}

void TfrmLog::atualizarTotal() {
    const int n = modelo->rowCount();
    // Only exactly one row uses the singular; zero and every other count use the plural.
    lbTotal->setText(n == 1 ? QStringLiteral("1 evento")
                            : formatarMilharZero(n) + QStringLiteral(" eventos"));
}

void TfrmLog::copiarCelula() {
    const QModelIndex i = grdLog->currentIndex();
    // Copies the display text of the current cell, the same text the grid shows before line breaks
    // become spaces.
    if (i.isValid())
        QApplication::clipboard()->setText(i.data().toString());
}

// ---------------------------------------------------------------- posições

void TfrmLog::ajustarColunas() {
    grdLog->setColumnWidth(ModeloLog::colIdLog, kLarguraIdLog);
    grdLog->setColumnWidth(ModeloLog::colTipoLog, kLarguraTipo);
    grdLog->setColumnWidth(ModeloLog::colDataHora, kLarguraDataHora);
    grdLog->setColumnWidth(ModeloLog::colQtd, kLarguraQtd);
    grdLog->setColumnWidth(ModeloLog::colItem, kLarguraItem);
    // Example: a 900-pixel viewport leaves 900 − 642 = 258 for the description. A 600-pixel one
    // gives −42, so the minimum 120 applies and the grid scrolls sideways.
    const int resto = grdLog->viewport()->width() - kLarguraIdLog - kLarguraTipo -
                      kLarguraDataHora - kLarguraQtd - kLarguraItem - kFolgaDescricao;
    grdLog->setColumnWidth(ModeloLog::colDescricao, qMax(120, resto));
}

void TfrmLog::posicionarDestaque() {
    if (!gCategoriaEscolhida)
        return;
    // Copies the chosen button's current geometry, so it must run after the layout has placed the
    // buttons.
    shpDestaque->setGeometry(gCategoriaEscolhida->geometry());
    shpDestaque->lower();
    // Only the chosen one of the three buttons is bold; the others return to normal weight.
    for (QPushButton* b : {btnMostrarTudo, btnEnviados, btnErros}) {
        QFont f = b->font();
        f.setBold(b == gCategoriaEscolhida);
        b->setFont(f);
    }
}

void TfrmLog::posicionarEliminar() {
    // Centrado sobre a grade, 100 pixels acima do meio.
    const QRect g = grdLog->geometry();
    const QSize t = pnEliminar->size();
    int x = g.center().x() - t.width() / 2;
    // Example: a grid centred at y = 400 and a panel 200 high give y = 400 − 100 − 100 = 200.
    int y = g.center().y() - 100 - t.height() / 2;
    x = qBound(0, x, qMax(0, width() - t.width()));
    // Clamps keep the panel inside the window horizontally and stop it from rising above the
    // grid's top edge.
    y = qBound(g.top(), y, qMax(g.top(), height() - t.height()));
    pnEliminar->move(x, y);
}

// ---------------------------------------------------------------- eventos da janela

void TfrmLog::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    LogAtividade::instancia()->lerConfig();
    chkNaoRegistrar->setChecked(LogAtividade::instancia()->naoRegistrar());
    // Automatic updates turn back on, and one explicit reload picks up whatever was logged while
    // the window was hidden.
    modelo->setAtualizacaoAutomatica(true);
    modelo->atualizar();
    // Columns and the category marker are placed again now that real sizes are known.
    ajustarColunas();
    posicionarDestaque();
    // Os eventos que chegaram com a janela fechada ficam marcados por 4 s.
    tmrDestaque.start();
}

void TfrmLog::closeEvent(QCloseEvent* e) {
    // Fechar só esconde; a janela é reaproveitada.
    tmrDestaque.stop();
    tmrFiltro.stop();
    pnEliminar->hide();
    LogAtividade::instancia()->zerar();
    QWidget::closeEvent(e);
}

void TfrmLog::hideEvent(QHideEvent* e) {
    // Escondida, a grade não relê a cada evento de um envio; ao voltar, relê uma vez.
    modelo->setAtualizacaoAutomatica(false);
    QWidget::hideEvent(e);
}

void TfrmLog::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Keeps the floating panel centred over the grid as the window changes size.
    if (pnEliminar->isVisible())
        posicionarEliminar();
}

bool TfrmLog::eventFilter(QObject* o, QEvent* e) {
    if (o == grdLog->viewport() && e->type() == QEvent::Resize)
        ajustarColunas();
    else if (o == pnCategorias && (e->type() == QEvent::Resize ||
                                   e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show))
        QTimer::singleShot(0, this, &TfrmLog::posicionarDestaque);
    // Events are never consumed here; they all continue to their target.
    return QWidget::eventFilter(o, e);
}
