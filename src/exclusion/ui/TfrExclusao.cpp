/*
 * Builds and runs the exclusion-list screen. A splitter holds a grid of lists on the left and two
 * tabs on the right: one for a list's e-mails plus the log, one for the unsubscribe settings. Two
 * table models read the same controller-owned lists object: the list model feeds gridListas, and
 * the entries model is reloaded with whichever list is current. Button handlers mostly forward to
 * ControladorExclusao, and the screen refreshes from signals sent by the controller, its config,
 * the lists object and the client. The gRecarregando flag marks selection changes made by
 * recarregarListas so aoMudarLista ignores them, and prepararExclusao calls the controller's
 * abrirAba and then refreshes lists, service status and preview.
 */
#include "exclusion/ui/TfrExclusao.h"

#include "core/Notificador.h"
#include "core/ServicosOnline.h"
#include "core/Util.h"
#include "core/ui/Controles.h"
#include "core/ui/Tema.h"
#include "exclusion/ClienteDescadastramento.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/ControladorExclusao.h"
#include "exclusion/ModeloEntradasExclusao.h"
#include "exclusion/ModeloListasExclusao.h"
#include "exclusion/TdtmUnsubscribe.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Reorders the arguments of Controles::botao so each call below reads name, caption, hint, icon,
// parent.
QPushButton* botao(const QString& nome, const QString& texto, const QString& dica,
                   QStyle::StandardPixmap icone, QWidget* pai) {
    return Controles::botao(nome, texto, pai, icone, dica);
}

// Every panel title in this screen passes the same value 15 to Controles::titulo.
QLabel* titulo(const QString& texto, QWidget* pai) {
    return Controles::titulo(texto, pai, 15);
}

// Style text here uses @-prefixed theme names and goes through Tema::folha before being applied,
// as does all the style text in this file.
QLabel* rotuloSecao(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setStyleSheet(Tema::folha(QStringLiteral("color:@textoCorpo;font-weight:bold;")));
    return l;
}

// Shared grid setup: one whole row selected at a time, no row header, 24 px rows. Callers override
// parts of it afterwards; gridEmails switches back to cell selection.
void prepararGrade(QTableView* g) {
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit. The Delete key is caught earlier by eventFilter
    // when gridEmails has focus and no editor is open.
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    g->setWordWrap(false);
    g->setCornerButtonEnabled(false);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(24);
    g->horizontalHeader()->setHighlightSections(false);
    g->setStyleSheet(Tema::estiloGrade());
}

} // namespace

// Both models are built over the same controller->listas() object and are parented to this widget,
// so they live as long as it does. The controller is dereferenced right here, so it must not be
// null.
TfrExclusao::TfrExclusao(ControladorExclusao* controlador, QWidget* parent)
    : QWidget(parent), gControlador(controlador),
      gModeloListas(new ModeloListasExclusao(&controlador->listas(), this)),
      gModeloEntradas(new ModeloEntradasExclusao(&controlador->listas(), this)) {
    setObjectName(QStringLiteral("frExclusao"));

    auto* raiz = new QVBoxLayout(this);
    // A aba da janela principal já tem a sua margem.
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(8);

    // Children cannot collapse, so neither pane can be dragged down to zero width.
    auto* divisor = new QSplitter(Qt::Horizontal, this);
    divisor->setChildrenCollapsible(false);
    divisor->addWidget(criarPainelListas());

    // Both tabs are built here, before the log replay and the connections below, because those use
    // mmoLogUnsub, imgDownloading and the other fields the tab builders create.
    pgDescadastramento = new QTabWidget(divisor);
    pgDescadastramento->setObjectName(QStringLiteral("pgDescadastramento"));
    tabDescadastramentos = criarAbaDescadastramentos();
    tabConfiguracoes = criarAbaConfiguracoes();
    pgDescadastramento->addTab(tabDescadastramentos,
                               style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                               QStringLiteral("Descadastramentos"));
    pgDescadastramento->addTab(tabConfiguracoes,
                               style()->standardIcon(QStyle::SP_FileDialogInfoView),
                               QStringLiteral("Configurações"));
    divisor->addWidget(pgDescadastramento);
    // On resize the list pane keeps its width and the tabs take all extra space; 240/640 is only
    // the starting split.
    divisor->setStretchFactor(0, 0);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({240, 640});
    raiz->addWidget(divisor, 1);

    // O registro já tem o que a partida escreveu (loadConfigs roda antes da aba existir).
    for (const QString& l : gControlador->gLinhasLog)
        mmoLogUnsub->appendPlainText(l);

    // Each new log line is appended and the view is scrolled to the bottom, so the latest line
    // stays visible.
    connect(gControlador, &ControladorExclusao::linhaLog, this, [this](const QString& linha) {
        mmoLogUnsub->appendPlainText(linha);
        mmoLogUnsub->verticalScrollBar()->setValue(mmoLogUnsub->verticalScrollBar()->maximum());
    });
    // Any config change refills the ID, e-mail, checkbox, text, preview and service status
    // together.
    connect(&gControlador->config(), &ConfiguracoesDescadastramento::configuracoesMudaram, this,
            &TfrExclusao::mostrarConfiguracoes);
    connect(&gControlador->listas(), &TdtmUnsubscribe::listasMudaram, this,
            &TfrExclusao::recarregarListas);
    // Changes to a list's entries reload only the entries model and keep the cursor where it was
    // (see carregarEntradas). List changes go through recarregarListas instead.
    connect(&gControlador->listas(), &TdtmUnsubscribe::entradasMudaram, this,
            &TfrExclusao::carregarEntradas);
    connect(&gControlador->cliente(), &ClienteDescadastramento::baixandoMudou, this,
            [this](bool baixando) {
                imgDownloading->setVisible(baixando);
                // O pedido segura a linha da interface: sem isto o aviso só apareceria depois.
                if (baixando)
                    imgDownloading->repaint();
            });

    // Initial fill. recarregarListas picks a list and loads its entries, so the entry grid and
    // summary are ready before the widget is shown.
    mostrarConfiguracoes();
    recarregarListas();
}

// Builds the left pane: a title, a 2×2 button grid, the list table and a hint about editing names
// in place.
QWidget* TfrExclusao::criarPainelListas() {
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("pnListas"));
    painel->setMinimumWidth(210);
    auto* lay = new QVBoxLayout(painel);
    lay->setContentsMargins(0, 0, 4, 0);
    lay->setSpacing(6);
    lay->addWidget(titulo(QStringLiteral("Listas de exclusão"), painel));

    btnNovaLista = botao(QStringLiteral("btnNovaLista"), QStringLiteral("Nova"),
                         QStringLiteral("Cria uma nova lista de exclusão"),
                         QStyle::SP_FileDialogNewFolder, painel);
    btnRenomearLista = botao(QStringLiteral("btnRenomearLista"), QStringLiteral("Renomear"),
                             QStringLiteral("Muda o nome da lista selecionada"),
                             QStyle::SP_FileDialogDetailedView, painel);
    btnExcluirLista = botao(QStringLiteral("btnExcluirLista"), QStringLiteral("Excluir"),
                            QStringLiteral("Exclui a lista selecionada (ela precisa estar vazia)"),
                            QStyle::SP_TrashIcon, painel);
    btnLocalizarLista = botao(QStringLiteral("btnLocalizarLista"), QStringLiteral("Localizar"),
                              QStringLiteral("Procura uma lista pelo nome"),
                              QStyle::SP_FileDialogContentsView, painel);
    auto* barra = new QGridLayout;
    barra->setSpacing(4);
    barra->addWidget(btnNovaLista, 0, 0);
    barra->addWidget(btnRenomearLista, 0, 1);
    barra->addWidget(btnExcluirLista, 1, 0);
    barra->addWidget(btnLocalizarLista, 1, 1);
    lay->addLayout(barra);

    gridListas = new QTableView(painel);
    gridListas->setObjectName(QStringLiteral("gridListas"));
    gridListas->setModel(gModeloListas);
    prepararGrade(gridListas);
    // The id column shrinks to its content and the last column (the name) takes the rest of the
    // width.
    gridListas->horizontalHeader()->setSectionResizeMode(ModeloListasExclusao::colId,
                                                         QHeaderView::ResizeToContents);
    gridListas->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(gridListas, 1);
    lay->addWidget(
        Controles::nota(QStringLiteral("Dê um duplo clique no nome para editá-lo."), painel));

    connect(btnNovaLista, &QPushButton::clicked, this, &TfrExclusao::btnNovaListaClick);
    connect(btnRenomearLista, &QPushButton::clicked, this, &TfrExclusao::btnRenomearListaClick);
    connect(btnExcluirLista, &QPushButton::clicked, this, &TfrExclusao::btnExcluirListaClick);
    connect(btnLocalizarLista, &QPushButton::clicked, this, &TfrExclusao::btnLocalizarListaClick);
    // Both signals lead to aoMudarLista. Clicking the row that is already current emits no
    // currentRowChanged, but the click still brings the Descadastramentos tab forward and reloads
    // the entries.
    connect(gridListas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrExclusao::aoMudarLista);
    connect(gridListas, &QAbstractItemView::clicked, this, &TfrExclusao::aoMudarLista);
    return painel;
}

// Builds the first tab: the link checkbox, the action bar, a summary line with the download
// notice, the e-mail grid with its context menu, and the log.
QWidget* TfrExclusao::criarAbaDescadastramentos() {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabDescadastramentos"));
    auto* lay = new QVBoxLayout(aba);
    lay->setContentsMargins(10, 10, 10, 8);
    lay->setSpacing(7);

    ckbLinkDescadastramento =
        new QCheckBox(QStringLiteral("Usar link de descadastramento nas mensagens enviadas"), aba);
    ckbLinkDescadastramento->setObjectName(QStringLiteral("ckbLinkDescadastramento"));
    // The same bold font is reused for the sync button further down.
    QFont negrito = ckbLinkDescadastramento->font();
    negrito.setBold(true);
    ckbLinkDescadastramento->setFont(negrito);
    lay->addWidget(ckbLinkDescadastramento);

    btnSincronizar = botao(QStringLiteral("btnSincronizar"), QStringLiteral("Sincronizar online"),
                           QStringLiteral("Baixa os descadastramentos feitos pelo link das "
                                          "mensagens"),
                           QStyle::SP_BrowserReload, aba);
    btnSincronizar->setFont(negrito);
    btnAdicionarEmails =
        botao(QStringLiteral("btnAdicionarEmails"), QStringLiteral("Adicionar e-mails"),
              QStringLiteral("Cadastra e-mails ou domínios inteiros na lista selecionada"),
              QStyle::SP_FileDialogNewFolder, aba);
    btnExcluirEmail = botao(QStringLiteral("btnExcluirEmail"), QStringLiteral("Excluir e-mail"),
                            QStringLiteral("Exclui o e-mail selecionado da lista (tecla Delete)"),
                            QStyle::SP_TrashIcon, aba);
    btnLocalizarEmail =
        botao(QStringLiteral("btnLocalizarEmail"), QStringLiteral("Localizar"),
              QStringLiteral("Procura um e-mail na lista"), QStyle::SP_FileDialogContentsView, aba);
    btnAjuda = botao(QStringLiteral("btnAjuda"), QStringLiteral("?"),
                     QStringLiteral("Ajuda: como bloquear um domínio inteiro"),
                     QStyle::SP_CustomBase, aba);
    btnAjuda->setFixedWidth(30);
    btnAjuda->setStyleSheet(
        Tema::folha(QStringLiteral("QPushButton{font-weight:bold;color:@marca;}")));
    btnConfiguracoes = botao(QStringLiteral("btnConfiguracoes"), QStringLiteral("Configurações"),
                             QStringLiteral("Seu ID no serviço de descadastramento e o texto do "
                                            "link"),
                             QStyle::SP_FileDialogInfoView, aba);
    auto* barra = new QHBoxLayout;
    barra->setSpacing(4);
    barra->addWidget(btnSincronizar);
    barra->addWidget(btnAdicionarEmails);
    barra->addWidget(btnExcluirEmail);
    barra->addWidget(btnLocalizarEmail);
    barra->addStretch(1);
    barra->addWidget(btnAjuda);
    barra->addWidget(btnConfiguracoes);
    lay->addLayout(barra);

    auto* linhaResumo = new QHBoxLayout;
    lblResumoLista = new QLabel(aba);
    lblResumoLista->setObjectName(QStringLiteral("lblResumoLista"));
    lblResumoLista->setStyleSheet(Tema::folha(QStringLiteral("color:@titulo;font-weight:bold;")));
    // A plain text label used as a busy notice. It stays hidden until the client's baixandoMudou
    // signal reports true.
    imgDownloading = new QLabel(QStringLiteral("Baixando descadastramentos..."), aba);
    imgDownloading->setObjectName(QStringLiteral("imgDownloading"));
    imgDownloading->setStyleSheet(
        Tema::folha(QStringLiteral("QLabel{color:@marca;background:@realce;border:1px solid "
                                   "@selecao;border-radius:3px;padding:2px 8px;}")));
    imgDownloading->hide();
    linhaResumo->addWidget(lblResumoLista);
    linhaResumo->addStretch(1);
    linhaResumo->addWidget(imgDownloading);
    lay->addLayout(linhaResumo);

    gridEmails = new QTableView(aba);
    gridEmails->setObjectName(QStringLiteral("gridEmails"));
    gridEmails->setModel(gModeloEntradas);
    prepararGrade(gridEmails);
    // Overrides the whole-row selection from prepararGrade so a single cell is current. "Copy all"
    // relies on this, because it copies the current cell's column.
    gridEmails->setSelectionBehavior(QAbstractItemView::SelectItems);
    gridEmails->horizontalHeader()->setStretchLastSection(true);
    gridEmails->setColumnWidth(ModeloEntradasExclusao::colEmail, 290);
    gridEmails->setColumnWidth(ModeloEntradasExclusao::colData, 140);
    gridEmails->setContextMenuPolicy(Qt::CustomContextMenu);
    // Delete-key handling for this grid lives in eventFilter.
    gridEmails->installEventFilter(this);
    lay->addWidget(gridEmails, 1);

    menuEmails = new QMenu(gridEmails);
    menuEmails->setObjectName(QStringLiteral("menuEmails"));
    QAction* acExcluir = menuEmails->addAction(style()->standardIcon(QStyle::SP_TrashIcon),
                                               QStringLiteral("Excluir"));
    menuEmails->addSeparator();
    QAction* acCopiarTodos =
        menuEmails->addAction(QStringLiteral("Copiar todos os emails exibidos"));
    QAction* acCopiarLinha = menuEmails->addAction(QStringLiteral("Copiar email desta linha"));
    connect(acExcluir, &QAction::triggered, this, &TfrExclusao::btnExcluirEmailClick);
    // Copies the column of the current cell, or the e-mail column when no cell is current. For
    // example, right-clicking a date cell and picking this action copies all the dates shown.
    connect(acCopiarTodos, &QAction::triggered, this, [this] {
        const int coluna = gridEmails->currentIndex().isValid()
                               ? gridEmails->currentIndex().column()
                               : int(ModeloEntradasExclusao::colEmail);
        copiarColuna(gridEmails, coluna);
    });
    connect(acCopiarLinha, &QAction::triggered, this, &TfrExclusao::copiarEmailDaLinha);
    // A right-click first moves the current cell to the clicked one, so Excluir and the copy
    // actions act on that row. Clicking empty space keeps the previous current cell and still
    // opens the menu.
    connect(gridEmails, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = gridEmails->indexAt(p);
        if (i.isValid())
            gridEmails->setCurrentIndex(i);
        menuEmails->popup(gridEmails->viewport()->mapToGlobal(p));
    });

    auto* linhaLog = new QHBoxLayout;
    auto* lblLog = rotuloSecao(QStringLiteral("Registro"), aba);
    btnApagarLog = botao(QStringLiteral("btnApagarLog"), QStringLiteral("Apagar log"),
                         QStringLiteral("Limpa o registro abaixo"), QStyle::SP_CustomBase, aba);
    btnApagarLog->setMinimumHeight(24);
    btnApagarLog->setFlat(true);
    btnApagarLog->setStyleSheet(
        Tema::folha(QStringLiteral("QPushButton{color:@marca;padding:2px 8px;}")));
    linhaLog->addWidget(lblLog);
    linhaLog->addStretch(1);
    linhaLog->addWidget(btnApagarLog);
    lay->addLayout(linhaLog);

    mmoLogUnsub = new QPlainTextEdit(aba);
    mmoLogUnsub->setObjectName(QStringLiteral("mmoLogUnsub"));
    mmoLogUnsub->setReadOnly(true);
    // Fixed at 96 px so the log never takes space from the e-mail grid.
    mmoLogUnsub->setFixedHeight(96);
    mmoLogUnsub->setStyleSheet(
        Tema::folha(QStringLiteral("QPlainTextEdit{background:@fundoPainel;color:@textoCorpo;"
                                   "border:1px solid @borda;font-family:'DejaVu Sans Mono',"
                                   "monospace;font-size:9pt;}")));
    lay->addWidget(mmoLogUnsub);

    // Uses clicked rather than toggled. setChecked in mostrarConfiguracoes does not emit clicked,
    // so refreshing the screen never writes the value back to the controller.
    connect(ckbLinkDescadastramento, &QCheckBox::clicked, this,
            [this](bool marcado) { gControlador->marcarLinkDescadastramento(marcado); });
    connect(btnSincronizar, &QPushButton::clicked, this, &TfrExclusao::btnSincronizarClick);
    connect(btnAdicionarEmails, &QPushButton::clicked, this, &TfrExclusao::btnAdicionarEmailsClick);
    connect(btnExcluirEmail, &QPushButton::clicked, this, &TfrExclusao::btnExcluirEmailClick);
    connect(btnLocalizarEmail, &QPushButton::clicked, this, &TfrExclusao::btnLocalizarEmailClick);
    connect(btnAjuda, &QPushButton::clicked, this, [this] { gControlador->mostrarAjuda(); });
    // This button only switches tabs; it saves nothing.
    connect(btnConfiguracoes, &QPushButton::clicked, this,
            [this] { pgDescadastramento->setCurrentWidget(tabConfiguracoes); });
    // Clears both the visible log and the controller's stored lines. Otherwise the stored lines
    // would still hold old text.
    connect(btnApagarLog, &QPushButton::clicked, this, [this] {
        mmoLogUnsub->clear();
        gControlador->apagarLog();
    });
    return aba;
}

// Builds the settings tab: read-only ID and e-mail, service status with its link button, the
// editable unsubscribe text, a live preview, and save/restore buttons.
QWidget* TfrExclusao::criarAbaConfiguracoes() {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabConfiguracoes"));
    auto* lay = new QVBoxLayout(aba);
    lay->setContentsMargins(12, 12, 12, 10);
    lay->setSpacing(10);

    auto* grupo = new QGroupBox(QStringLiteral("Serviço de descadastramento automático"), aba);
    auto* form = new QFormLayout(grupo);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    // The ID field shows the placeholder while the config's gCodUser is empty.
    edtUnsubCod = new QLineEdit(grupo);
    edtUnsubCod->setObjectName(QStringLiteral("edtUnsubCod"));
    edtUnsubCod->setReadOnly(true);
    edtUnsubCod->setPlaceholderText(QStringLiteral("(ainda não criado)"));
    edtUnsubEmail = new QLineEdit(grupo);
    edtUnsubEmail->setObjectName(QStringLiteral("edtUnsubEmail"));
    edtUnsubEmail->setReadOnly(true);
    // Só leitura: o código vem do serviço e o e-mail é o do cadastro.
    for (QLineEdit* e : {edtUnsubCod, edtUnsubEmail})
        e->setStyleSheet(
            Tema::folha(QStringLiteral("QLineEdit{background:@fundoBarra;color:@texto;}")));
    // Labelled "Apagar" and wired at the end of this method to the controller's
    // btnSalvarSairClick.
    btnSalvarSair = botao(QStringLiteral("btnSalvarSair"), QStringLiteral("Apagar"),
                          QStringLiteral("Esquece o seu ID de descadastramento"),
                          QStyle::SP_DialogDiscardButton, grupo);
    auto* linhaEmail = new QHBoxLayout;
    linhaEmail->addWidget(edtUnsubEmail, 1);
    linhaEmail->addWidget(btnSalvarSair);
    form->addRow(QStringLiteral("Seu ID único:"), edtUnsubCod);
    form->addRow(QStringLiteral("Seu e-mail:"), linhaEmail);
    lblServico = new QLabel(grupo);
    lblServico->setObjectName(QStringLiteral("lblServico"));
    lblServico->setWordWrap(true);
    lblServico->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // O endereço do serviço é dos "Serviços online": o link leva até lá.
    btnConfigurarServico = Controles::botaoLink(QStringLiteral("btnConfigurarServico"),
                                                QStringLiteral("Configurar agora"), grupo);
    // The widget only emits configurarServicosOnline with the service key. Whatever receives the
    // signal opens the online-services setup.
    connect(btnConfigurarServico, &QPushButton::clicked, this,
            [this] { emit configurarServicosOnline(ServicosOnline::kServicoDescadastro); });
    auto* linhaServico = new QHBoxLayout;
    linhaServico->addWidget(lblServico, 1);
    linhaServico->addWidget(btnConfigurarServico, 0, Qt::AlignTop);
    form->addRow(QStringLiteral("Serviço:"), linhaServico);
    lay->addWidget(grupo);

    auto* lblTexto = new QLabel(
        QStringLiteral("Texto e link de descadastramento a ser embutido nas mensagens:"), aba);
    lblTexto->setStyleSheet(Tema::folha(QStringLiteral("font-weight:bold;color:@titulo;")));
    lay->addWidget(lblTexto);
    mmoDescadastramento = new QPlainTextEdit(aba);
    mmoDescadastramento->setObjectName(QStringLiteral("mmoDescadastramento"));
    mmoDescadastramento->setMinimumHeight(90);
    lay->addWidget(mmoDescadastramento, 1);
    lay->addWidget(
        Controles::nota(QStringLiteral("No envio, [[link_descadastro]] é trocado pelo endereço "
                                       "da página de descadastramento do serviço, #coduser "
                                       "pelo seu ID único e [[email]] pelo e-mail de cada "
                                       "destinatário."),
                        aba));

    auto* lblPrevia = rotuloSecao(QStringLiteral("Como aparece no fim da mensagem:"), aba);
    lay->addWidget(lblPrevia);
    lblPreviaDescadastramento = new QLabel(aba);
    lblPreviaDescadastramento->setObjectName(QStringLiteral("lblPreviaDescadastramento"));
    // Rich text so the HTML block from montarBloco shows as it will in a message.
    // NoTextInteraction keeps the preview's link from being clicked or selected.
    lblPreviaDescadastramento->setTextFormat(Qt::RichText);
    lblPreviaDescadastramento->setWordWrap(true);
    lblPreviaDescadastramento->setTextInteractionFlags(Qt::NoTextInteraction);
    lblPreviaDescadastramento->setMinimumHeight(48);
    lblPreviaDescadastramento->setAlignment(Qt::AlignCenter);
    lblPreviaDescadastramento->setStyleSheet(
        Tema::folha(QStringLiteral("QLabel{background:white;border:1px dashed @borda;"
                                   "padding:8px;color:#555;font-size:8.5pt;}")));
    lay->addWidget(lblPreviaDescadastramento);
    // The preview follows every keystroke in the editor, before anything is saved.
    connect(mmoDescadastramento, &QPlainTextEdit::textChanged, this, &TfrExclusao::atualizarPrevia);

    btnSalvarTexto = botao(QStringLiteral("btnSalvarTexto"), QStringLiteral("Salvar"),
                           QStringLiteral("Grava o texto de descadastramento"),
                           QStyle::SP_DialogSaveButton, aba);
    // restaurarPadrao is left to the controller. The editor changes only when the controller's
    // config reports new text through configuracoesMudaram.
    btnRestaurarPadrao =
        botao(QStringLiteral("btnRestaurarPadrao"), QStringLiteral("restaurar padrão"),
              QStringLiteral("Volta ao texto original de descadastramento"),
              QStyle::SP_DialogResetButton, aba);
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(btnRestaurarPadrao);
    barra->addWidget(btnSalvarTexto);
    lay->addLayout(barra);

    connect(btnSalvarSair, &QPushButton::clicked, this,
            [this] { gControlador->btnSalvarSairClick(); });
    connect(btnSalvarTexto, &QPushButton::clicked, this, &TfrExclusao::btnSalvarTextoClick);
    connect(btnRestaurarPadrao, &QPushButton::clicked, this,
            [this] { gControlador->restaurarPadrao(); });
    return aba;
}

// Copies every config field onto the screen, then rebuilds the preview and service status.
void TfrExclusao::mostrarConfiguracoes() {
    const ConfiguracoesDescadastramento& c = gControlador->config();
    edtUnsubCod->setText(c.gCodUser);
    edtUnsubEmail->setText(c.gEmailUser);
    ckbLinkDescadastramento->setChecked(c.gUsarLink);
    // The editor is written only when its text differs. When the config reports text the editor
    // already holds, setPlainText does not reset the cursor or undo history. Unsaved edits that
    // differ are still replaced.
    if (mmoDescadastramento->toPlainText() != c.gTextoDescadastramento)
        mmoDescadastramento->setPlainText(c.gTextoDescadastramento);
    // Called explicitly because textChanged, and so atualizarPrevia, fires only when the line
    // above actually replaced the text.
    atualizarPrevia();
    mostrarServico();
}

void TfrExclusao::atualizarPrevia() {
    // Exemplo com um destinatário qualquer, montado como no envio; sem ID ainda, um
    // marcador no lugar. O que impediria o bloco de ir nas mensagens aparece no lugar
    // dele.
    const QString codigo = gControlador->config().gCodUser.trimmed();
    // Uses the editor's current text, not the saved one, with a fixed sample recipient. A blank or
    // whitespace-only ID becomes the "(seu ID)" marker, so the preview never shows an empty ID.
    const BlocoDescadastramento b = ConfiguracoesDescadastramento::montarBloco(
        mmoDescadastramento->toPlainText(), true,
        codigo.isEmpty() ? QStringLiteral("(seu ID)") : codigo,
        ConfiguracoesDescadastramento::paginaDescadastramento(),
        QStringLiteral("cliente@exemplo.com.br"));
    // When the block is empty, its explanation is shown in red instead. The explanation is
    // HTML-escaped because the label renders rich text.
    lblPreviaDescadastramento->setText(b.vazio() ? QStringLiteral("<span style=\"color:#a33;\">") +
                                                       b.explicacao.toHtmlEscaped() +
                                                       QStringLiteral("</span>")
                                                 : b.html);
}

// Without a service address, shows the error text in @erro and offers "Configurar agora". With
// one, shows the address, adds "(conectado)" when the client's gPodeUsar is true, and renames the
// button to "Alterar".
void TfrExclusao::mostrarServico() {
    const QString base = ConfiguracoesDescadastramento::enderecoServico();
    if (base.isEmpty()) {
        lblServico->setText(QStringLiteral("não configurado: sem o endereço do serviço, o link "
                                           "de descadastramento não vai nas mensagens"));
        lblServico->setStyleSheet(Tema::folha(QStringLiteral("color:@erro;")));
        btnConfigurarServico->setText(QStringLiteral("Configurar agora"));
    } else {
        lblServico->setText(base + (gControlador->cliente().gPodeUsar
                                        ? QStringLiteral("  (conectado)")
                                        : QString()));
        lblServico->setStyleSheet(Tema::folha(QStringLiteral("color:@ok;")));
        btnConfigurarServico->setText(QStringLiteral("Alterar"));
    }
}

// Returns 0 when no row is current, and every caller in this file treats 0 as "no list".
qint64 TfrExclusao::listaSelecionada() const {
    const QModelIndex i = gridListas->currentIndex();
    return i.isValid() ? gModeloListas->idDaLinha(i.row()) : 0;
}

// An id missing from the model leaves the selection unchanged. Otherwise the name cell becomes
// current and is scrolled into view.
void TfrExclusao::selecionarLista(qint64 id) {
    const int linha = gModeloListas->linhaDoId(id);
    if (linha < 0)
        return;
    gridListas->setCurrentIndex(gModeloListas->index(linha, ModeloListasExclusao::colNome));
    gridListas->scrollTo(gridListas->currentIndex());
}

// -1 means no current cell, whatever column it is in.
int TfrExclusao::entradaSelecionada() const {
    const QModelIndex i = gridEmails->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Reloads the list grid and picks which list stays selected. For example, if list 7 was selected
// and still exists, it stays. If it was deleted, the list named kListaGeral is chosen, or the
// first row when that is missing. If the model is now empty, nothing is selected.
void TfrExclusao::recarregarListas() {
    const qint64 atual = listaSelecionada();
    // A seleção volta logo abaixo; não é o usuário trocando de lista.
    gRecarregando = true;
    gModeloListas->recarregar();
    qint64 escolher = gModeloListas->linhaDoId(atual) >= 0 ? atual : 0;
    if (escolher == 0 && gModeloListas->rowCount() > 0) {
        const int geral = gModeloListas->localizar(QLatin1String(TdtmUnsubscribe::kListaGeral));
        escolher = gModeloListas->idDaLinha(geral >= 0 ? geral : 0);
    }
    if (escolher != 0)
        selecionarLista(escolher);
    gRecarregando = false;
    // Entries reload only when the chosen list differs from the one the entries model already
    // holds. Keeping the same list keeps its rows and the e-mail cursor.
    if (escolher != gModeloEntradas->idLista())
        gModeloEntradas->carregar(escolher);
    atualizarResumo();
}

// Reloads the current list's entries and keeps the cursor near where it was. For example, with row
// 5, column 1 current and only 3 rows afterwards, the cursor moves to row 2, column 1. With no
// current cell before, none is set afterwards.
void TfrExclusao::carregarEntradas() {
    const int linha = entradaSelecionada();
    const int coluna = gridEmails->currentIndex().column();
    gModeloEntradas->carregar(listaSelecionada());
    if (linha >= 0 && gModeloEntradas->rowCount() > 0)
        gridEmails->setCurrentIndex(
            gModeloEntradas->index(qMin(linha, gModeloEntradas->rowCount() - 1), qMax(0, coluna)));
    atualizarResumo();
}

// Ignores selection changes made by recarregarListas. Otherwise this brings the e-mails tab
// forward and shows the newly current list.
void TfrExclusao::aoMudarLista() {
    if (gRecarregando)
        return;
    pgDescadastramento->setCurrentWidget(tabDescadastramentos);
    gModeloEntradas->carregar(listaSelecionada());
    atualizarResumo();
}

// The summary reads, for example, Lista "Clientes": nenhum e-mail when n is 0, "1 e-mail" when n
// is 1, and formatarMilhar(n) followed by " e-mails" otherwise.
void TfrExclusao::atualizarResumo() {
    const qint64 id = listaSelecionada();
    if (id == 0) {
        lblResumoLista->setText(QStringLiteral("Nenhuma lista selecionada"));
        return;
    }
    const int n = gModeloEntradas->rowCount();
    // The name comes from the current list row. A list id other than 0 implies that row is valid.
    const QString nome = gModeloListas->nomeDaLinha(gridListas->currentIndex().row());
    const QString qtd = n == 0   ? QStringLiteral("nenhum e-mail")
                        : n == 1 ? QStringLiteral("1 e-mail")
                                 : formatarMilhar(n) + QStringLiteral(" e-mails");
    lblResumoLista->setText(QStringLiteral("Lista \"%1\": %2").arg(nome, qtd));
}

// Tells the controller the tab is opening, then refreshes lists, service status and preview.
void TfrExclusao::prepararExclusao() {
    gControlador->abrirAba();
    recarregarListas();
    mostrarServico();
    // O endereço do serviço pode ter mudado desde a última vez.
    atualizarPrevia();
}

// A zero id means no list was created, and nothing changes. The explicit aoMudarLista call makes
// the tab and entries follow even when the row change signal carries no change.
void TfrExclusao::btnNovaListaClick() {
    const qint64 id = gControlador->novaLista();
    if (id != 0) {
        selecionarLista(id);
        aoMudarLista();
    }
}

// Does nothing while no list is selected (id 0); naming and confirming are left to the controller.
void TfrExclusao::btnRenomearListaClick() {
    if (const qint64 id = listaSelecionada())
        gControlador->renomearLista(id);
}

void TfrExclusao::btnExcluirListaClick() {
    if (const qint64 id = listaSelecionada())
        gControlador->apagarLista(id);
}

// A match selects that list and shows its e-mails. The fade message appears only for non-empty
// text, so empty input or a cancelled prompt stays silent.
void TfrExclusao::btnLocalizarListaClick() {
    const QString texto = entradaTexto(QStringLiteral("Informe o nome da lista:")).trimmed();
    const int linha = gModeloListas->localizar(texto);
    if (linha >= 0) {
        selecionarLista(gModeloListas->idDaLinha(linha));
        aoMudarLista();
    } else if (!texto.isEmpty()) {
        showFade(QStringLiteral("Nenhuma lista encontrada"), 1000);
    }
}

// The selected id is passed as it is, 0 included when nothing is selected, and the controller
// decides what to do.
void TfrExclusao::btnAdicionarEmailsClick() {
    gControlador->adicionarEmails(listaSelecionada());
}

// Turns the current grid row into an entry id through the model before asking the controller to
// delete it.
void TfrExclusao::btnExcluirEmailClick() {
    const int linha = entradaSelecionada();
    if (linha >= 0)
        gControlador->excluirEntrada(gModeloEntradas->idDaLinha(linha));
}

// A match is centred in the view and the grid takes focus, so the Delete key works on it straight
// away.
void TfrExclusao::btnLocalizarEmailClick() {
    const QString texto = entradaTexto(QStringLiteral("Informe o email para localizar:")).trimmed();
    const int linha = gModeloEntradas->localizar(texto);
    if (linha >= 0) {
        gridEmails->setCurrentIndex(
            gModeloEntradas->index(linha, ModeloEntradasExclusao::colEmail));
        gridEmails->scrollTo(gridEmails->currentIndex(), QAbstractItemView::PositionAtCenter);
        gridEmails->setFocus();
    } else if (!texto.isEmpty()) {
        showFade(QStringLiteral("E-mail não encontrado nesta lista"), 1000);
    }
}

// The service line is refreshed after the sync so "(conectado)" reflects the client's state
// afterwards.
void TfrExclusao::btnSincronizarClick() {
    gControlador->btnSincronizarClick();
    mostrarServico();
}

// Saves the editor text exactly as typed; no trimming is done here.
void TfrExclusao::btnSalvarTextoClick() {
    gControlador->salvarTexto(mmoDescadastramento->toPlainText());
}

// Works only when the grid's model is a ModeloEntradasExclusao; any other model copies nothing and
// shows no message.
void TfrExclusao::copiarColuna(QTableView* grade, int coluna) {
    auto* modelo = qobject_cast<ModeloEntradasExclusao*>(grade->model());
    if (!modelo)
        return;
    QGuiApplication::clipboard()->setText(modelo->textoColuna(coluna));
    msgInformacao(QStringLiteral("Os dados da coluna ") +
                      ModeloEntradasExclusao::nomeColuna(coluna) +
                      QStringLiteral(" foram copiados"),
                  1);
}

// Copies the row's e-mail whichever column of that row is current.
void TfrExclusao::copiarEmailDaLinha() {
    const int linha = entradaSelecionada();
    if (linha >= 0)
        QGuiApplication::clipboard()->setText(gModeloEntradas->emailDaLinha(linha));
}

// A Delete press on gridEmails removes the current entry and is consumed (returns true). Every
// other event goes to the base class.
bool TfrExclusao::eventFilter(QObject* objeto, QEvent* evento) {
    // Durante a edição de uma célula o Delete vai para o editor, não chega aqui.
    if (objeto == gridEmails && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
        btnExcluirEmailClick();
        // Focus goes back to the grid so repeated Delete presses keep removing entries.
        gridEmails->setFocus();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
