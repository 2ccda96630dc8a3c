/*
 * Builds the tracking statistics window: a settings group, a period bar, a paged grid backed by
 * ModeloTags and painted by DelegadoTags, and a scrolling column of chart panels. ControladorTags
 * holds the settings, downloads and identity and reports back through signals, which the window
 * answers by redrawing panels or toggling controls. atualizarGraficos is the central refresh: it
 * recomputes the figures for the chosen dates and campaign, redraws every panel, then reloads the
 * grid only when the database changed. Start-up is deferred: a 2-second single-shot timer loads
 * the settings and selects Hoje, and showEvent redraws everything because a hidden window computes
 * nothing.
 */
#include "tracking/ui/TfrmTags.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/Tema.h"
#include "tracking/ControladorTags.h"
#include "tracking/IndicesTags.h"
#include "tracking/ModeloTags.h"
#include "tracking/ui/DelegadoTags.h"
#include "tracking/ui/GraficosTags.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace E = EstatisticasTags;

namespace {

// Creates a chart with no legend or animation and a thin margin, so each value swap shows at once.
QChartView* novoGrafico(int altura) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    auto* v = new QChartView(chart);
    v->setRenderHint(QPainter::Antialiasing);
    v->setMinimumHeight(altura);
    return v;
}

// Puts both buttons in one exclusive group owned by dono, with Total checked. Only Únicos is
// returned, because callers read its checked state and connect its toggled signal, which fires
// once per switch.
QRadioButton* opcaoTotalUnicos(QWidget* dono, QHBoxLayout* barra) {
    auto* total = new QRadioButton(QStringLiteral("Total"), dono);
    auto* unicos = new QRadioButton(QStringLiteral("Únicos"), dono);
    total->setChecked(true);
    auto* grupo = new QButtonGroup(dono);
    grupo->addButton(total);
    grupo->addButton(unicos);
    barra->addWidget(total);
    barra->addWidget(unicos);
    return unicos;
}

} // namespace

TfrmTags::TfrmTags(Sqlite::Conexao& conexao, QWidget* parent)
    : QWidget(parent, Qt::Window), gAgora([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("frmTags"));
    setWindowTitle(QStringLiteral("Rastreamento de aberturas"));
    gControlador = new ControladorTags(conexao, {}, this);
    // Os índices que faltam (um banco de uma versão sem eles) são criados numa linha
    // própria: numa tabela grande levam segundos, que a partida não espera. Até lá as
    // contas só ficam mais lentas.
    gIndices = new IndicesTags(this);
    gIndices->iniciar(conexao);
    // A grade só é lida quando a janela aparece: contar um tbTags de um milhão de linhas
    // na partida atrasava a abertura do programa para uma janela escondida.
    gModelo = new ModeloTags(conexao, this, false);

    // The widgets are built only after gControlador and gModelo exist: criarGrade gives gModelo to
    // the view and connects ckbAtualizar to the controller.
    auto* raiz = new QHBoxLayout(this);
    auto* divisor = new QSplitter(Qt::Horizontal, this);
    auto* esquerda = new QWidget(divisor);
    auto* col = new QVBoxLayout(esquerda);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(criarConfig());
    col->addWidget(criarBarraPeriodo());
    col->addWidget(criarGrade(), 1);
    divisor->addWidget(esquerda);
    divisor->addWidget(criarPaineis());
    // The grid side takes any extra width while the panel column keeps its size.
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 0);
    raiz->addWidget(divisor);

    // O tamanho que a janela quer; o posicionamento encolhe até caber na tela.
    resize(1340, 700);
    Posicionamento::aoMostrar(this);

    // These connections come after the builders because they name lbMeuIp, btnAtualizar and other
    // widgets the builders create.
    connect(gControlador, &ControladorTags::baixandoMudou, this, [this](bool b) {
        lbBaixando->setVisible(b);
        // The banner is kept after a download while a filter is on, because the banner then
        // carries the undo-filter prompt.
        if (b)
            mostrarFaixa(QStringLiteral("Processando. Aguarde..."));
        else if (!gModelo->filtrando())
            lbFaixa->hide();
    });
    connect(gControlador, &ControladorTags::downloadTerminou, this,
            [this](ControladorTags::Origem origem, bool, int gravados) {
                // O automático só redesenha quando algo entrou; o do usuário sempre.
                if (origem != ControladorTags::Origem::Automatica || gravados > 0) {
                    atualizarGraficos();
                    // Returns the grid to its first row after new data has been redrawn.
                    dbgTags->scrollToTop();
                }
                // A user download ends with the button disabled; podeAtualizar can enable it
                // again.
                if (origem != ControladorTags::Origem::Automatica)
                    btnAtualizar->setEnabled(false);
            });
    connect(gControlador, &ControladorTags::campanhasMudaram, this, &TfrmTags::preencherCampanhas);
    connect(gControlador, &ControladorTags::meuIpMudou, lbMeuIp, &QLabel::setText);
    connect(gControlador, &ControladorTags::podeAtualizar, btnAtualizar, &QPushButton::setEnabled);
    connect(gControlador, &ControladorTags::identidadeGerada, this,
            [this](bool ok, const QString& id) {
                // A failed generation leaves the ID field and the button as they were.
                if (!ok)
                    return;
                edtIdUser->setText(id);
                btnGerarID->setEnabled(false);
            });

    // tmStartTimer runs once, two seconds after construction.
    tmStart.setSingleShot(true);
    tmStart.setInterval(2000);
    connect(&tmStart, &QTimer::timeout, this, &TfrmTags::tmStartTimer);
    tmStart.start();
    gControlador->tmupdate.start();
}

TfrmTags::~TfrmTags() = default;

// The same clock goes to the window, the model and the controller, so periods, row colours and the
// controller all agree on "now"; it is moved into the last one.
void TfrmTags::setRelogio(std::function<QDateTime()> agora) {
    gAgora = agora;
    gModelo->gAgora = agora;
    gControlador->gAgora = std::move(agora);
}

// ---- construção -----------------------------------------------------------------------

QWidget* TfrmTags::criarConfig() {
    grpConfig = new QGroupBox(QStringLiteral("Configurações do rastreamento"), this);
    auto* g = new QVBoxLayout(grpConfig);
    auto* linhaId = new QHBoxLayout;
    linhaId->addWidget(new QLabel(QStringLiteral("Seu ID único:"), grpConfig));
    edtIdUser = new QLineEdit(grpConfig);
    edtIdUser->setMaximumWidth(160);
    linhaId->addWidget(edtIdUser);
    btnGerarID = new QPushButton(QStringLiteral("Gerar ID único"), grpConfig);
    linhaId->addWidget(btnGerarID);
    linhaId->addSpacing(16);
    ckbIgnorarMeuIP = new QCheckBox(QStringLiteral("Ignorar estatísticas do meu IP:"), grpConfig);
    // Checked before the toggled connection below exists, so this default does not trigger
    // saveConfig.
    ckbIgnorarMeuIP->setChecked(true);
    linhaId->addWidget(ckbIgnorarMeuIP);
    lbMeuIp = new QLabel(QStringLiteral("-"), grpConfig);
    lbMeuIp->setCursor(Qt::PointingHandCursor);
    lbMeuIp->setToolTip(QStringLiteral("Clique para atualizar"));
    // A label has no click signal, so eventFilter turns a mouse release on it into lbMeuIpClick.
    lbMeuIp->installEventFilter(this);
    linhaId->addWidget(lbMeuIp);
    linhaId->addStretch(1);
    btnSalvar = new QPushButton(QStringLiteral("Salvar configurações"), grpConfig);
    linhaId->addWidget(btnSalvar);
    g->addLayout(linhaId);

    auto* linhaAtivo = new QHBoxLayout;
    ckbRastreadorPrincipal = new QCheckBox(
        QStringLiteral("Rastreador principal (data, hora, IP, informações de dispositivo etc.)"),
        grpConfig);
    ckbRastreadorPrincipal->setChecked(true);
    // Always on and disabled: it shows state and cannot be changed.
    ckbRastreadorPrincipal->setEnabled(false);
    ckbGerarEstatisticas =
        new QCheckBox(QStringLiteral("Inserir estatísticas nas mensagens enviadas"), grpConfig);
    linhaAtivo->addWidget(ckbGerarEstatisticas);
    linhaAtivo->addWidget(ckbRastreadorPrincipal);
    linhaAtivo->addStretch(1);
    g->addLayout(linhaAtivo);

    pnDetalhes = new QWidget(grpConfig);
    auto* d = new QGridLayout(pnDetalhes);
    d->setContentsMargins(0, 0, 0, 0);
    ckbEmail = new QCheckBox(QStringLiteral("Incluir o email do destinatário"), pnDetalhes);
    ckbNome = new QCheckBox(
        QStringLiteral("Incluir o nome do destinatário. A coluna de nomes se chama:"), pnDetalhes);
    edtNome = new QLineEdit(QStringLiteral("nome"), pnDetalhes);
    edtNome->setMinimumWidth(100);
    ckbCampanha =
        new QCheckBox(QStringLiteral("Incluir um identificador de campanha:"), pnDetalhes);
    edtcampanha = new QLineEdit(QStringLiteral("campanha 1"), pnDetalhes);
    edtcampanha->setMaxLength(ConfigRastreamento::kMaxCampanha);
    edtcampanha->setMinimumWidth(160);
    d->addWidget(ckbEmail, 0, 0);
    d->addWidget(ckbCampanha, 0, 1);
    d->addWidget(edtcampanha, 0, 2);
    d->addWidget(ckbNome, 1, 0, 1, 2);
    d->addWidget(edtNome, 1, 2);
    d->setColumnStretch(3, 1);
    g->addWidget(pnDetalhes);
    // Hidden until the statistics box is ticked, which the toggled connection below then mirrors.
    pnDetalhes->setVisible(false);

    connect(ckbGerarEstatisticas, &QCheckBox::toggled, pnDetalhes, &QWidget::setVisible);
    // Ticking an option whose text is blank fills in a default, so the saved setting never pairs
    // an active option with an empty name.
    connect(ckbNome, &QCheckBox::toggled, this, [this](bool m) {
        if (m && edtNome->text().trimmed().isEmpty())
            edtNome->setText(QStringLiteral("nome"));
    });
    connect(ckbCampanha, &QCheckBox::toggled, this, [this](bool m) {
        if (m && edtcampanha->text().trimmed().isEmpty())
            edtcampanha->setText(QStringLiteral("campanha"));
    });
    // gCarregando is true while mostrarConfig fills the form, so loading values does not save them
    // back.
    connect(ckbIgnorarMeuIP, &QCheckBox::toggled, this, [this] {
        if (!gCarregando)
            saveConfig();
    });
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmTags::btnSalvarClick);
    connect(btnGerarID, &QPushButton::clicked, this, &TfrmTags::btnGerarIDClick);
    return grpConfig;
}

QWidget* TfrmTags::criarBarraPeriodo() {
    auto* barra = new QWidget(this);
    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(0, 0, 0, 0);
    gPeriodos = new QButtonGroup(this);
    rbHoje = new QRadioButton(QStringLiteral("Hoje"), barra);
    rbOntem = new QRadioButton(QStringLiteral("Ontem"), barra);
    rb7Dias = new QRadioButton(QStringLiteral("7 dias"), barra);
    rb30Dias = new QRadioButton(QStringLiteral("30 dias"), barra);
    rbPersonalizado = new QRadioButton(QStringLiteral("Person."), barra);
    // Só o programa escolhe "Person." (quando as datas não formam outra opção).
    rbPersonalizado->setEnabled(false);
    // The button ids are the enum values, so periodo() can turn checkedId back into a Periodo.
    const QList<QPair<QRadioButton*, E::Periodo>> opcoes = {
        {rbHoje, E::Periodo::Hoje},
        {rbOntem, E::Periodo::Ontem},
        {rb7Dias, E::Periodo::SeteDias},
        {rb30Dias, E::Periodo::TrintaDias},
        {rbPersonalizado, E::Periodo::Personalizado}};
    for (const auto& [rb, p] : opcoes) {
        gPeriodos->addButton(rb, int(p));
        h->addWidget(rb);
    }
    connect(gPeriodos, &QButtonGroup::idClicked, this,
            [this](int id) { escolherPeriodo(E::Periodo(id)); });
    data1 = new QDateEdit(barra);
    data2 = new QDateEdit(barra);
    for (QDateEdit* d : {data1, data2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
        h->addWidget(d);
    }
    // Places the "até" label between the two date fields.
    h->insertWidget(h->indexOf(data2), new QLabel(QStringLiteral("até"), barra));
    // Every dateChanged counts as a user change; changes made by code are held back by
    // gMudandoDatas inside datasMudaram.
    connect(data1, &QDateEdit::dateChanged, this, [this] { datasMudaram(true); });
    connect(data2, &QDateEdit::dateChanged, this, [this] { datasMudaram(true); });
    h->addSpacing(12);
    h->addWidget(new QLabel(QStringLiteral("Campanha:"), barra));
    cbCampanha = new QComboBox(barra);
    cbCampanha->setMinimumWidth(160);
    cbCampanha->addItem(QStringLiteral("Todas"));
    h->addWidget(cbCampanha);
    // activated fires only on user choice, so clearing and refilling the list in
    // preencherCampanhas does not come back here; the campaign page starts over because the
    // ranking changes.
    connect(cbCampanha, &QComboBox::activated, this, [this] {
        gModelo->setCampanha(campanhaEscolhida());
        gPaginaCampanhas = 0;
        atualizarGraficos();
    });
    h->addStretch(1);
    return barra;
}

QWidget* TfrmTags::criarGrade() {
    auto* caixa = new QWidget(this);
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(0, 0, 0, 0);
    auto* h = new QHBoxLayout;
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar agora"), caixa);
    ckbAtualizar = new QCheckBox(QStringLiteral("Atualizar online"), caixa);
    ckbAtualizar->setChecked(true);
    btnAcoes = new QToolButton(caixa);
    btnAcoes->setText(QStringLiteral("Ações"));
    btnAcoes->setPopupMode(QToolButton::InstantPopup);
    mnAcoes = new QMenu(btnAcoes);
    // The same menu also opens as the grid's context menu.
    mnAcoes->addAction(QStringLiteral("Excluir registros com o IP da linha selecionada"), this,
                       &TfrmTags::excluirPorIp);
    mnAcoes->addAction(
        QStringLiteral("Excluir registros com o nome de campanha da linha selecionada"), this,
        &TfrmTags::excluirPorCampanha);
    mnAcoes->addAction(QStringLiteral("Ocultar registros com o IP da linha selecionada"), this,
                       [this] { ocultarPorIp(true); });
    mnAcoes->addAction(QStringLiteral("Desocultar registros com o IP da linha selecionada"), this,
                       [this] { ocultarPorIp(false); });
    mnAcoes->addSeparator();
    mnAcoes->addAction(QStringLiteral("Exibir somente ocultos"), this,
                       &TfrmTags::exibirSomenteOcultos);
    mnAcoes->addAction(QStringLiteral("Não exibir ocultos"), this,
                       &TfrmTags::exibirSomenteNaoOcultos);
    mnAcoes->addAction(QStringLiteral("Copiar dados da coluna atual"), this,
                       &TfrmTags::copiarColuna);
    mnAcoes->addSeparator();
    mnAcoes->addAction(QStringLiteral("Baixar estatísticas mais antigas"), this,
                       &TfrmTags::baixarMaisAntigas);
    btnAcoes->setMenu(mnAcoes);
    lbBaixando = new QLabel(QStringLiteral("Baixando..."), caixa);
    lbBaixando->hide();
    h->addWidget(btnAtualizar);
    h->addWidget(ckbAtualizar);
    h->addWidget(btnAcoes);
    h->addWidget(lbBaixando);
    h->addStretch(1);
    h->addWidget(new QLabel(QStringLiteral("Filtrar:"), caixa));
    edtFiltro = new QLineEdit(caixa);
    edtFiltro->setPlaceholderText(QStringLiteral("texto e Enter"));
    edtFiltro->setMaximumWidth(220);
    h->addWidget(edtFiltro);
    v->addLayout(h);

    lbFaixa = new QLabel(caixa);
    lbFaixa->setAlignment(Qt::AlignCenter);
    lbFaixa->setAutoFillBackground(true);
    QPalette pal = lbFaixa->palette();
    pal.setColor(QPalette::Window, Tema::corWindows(6611191));
    pal.setColor(QPalette::WindowText, Qt::black);
    lbFaixa->setPalette(pal);
    QFont negrito = lbFaixa->font();
    negrito.setBold(true);
    lbFaixa->setFont(negrito);
    lbFaixa->setMinimumHeight(26);
    lbFaixa->setCursor(Qt::PointingHandCursor);
    // Clicking the banner goes through eventFilter, which undoes the filter only while the banner
    // shows the undo prompt.
    lbFaixa->installEventFilter(this);
    lbFaixa->hide();
    v->addWidget(lbFaixa);

    dbgTags = new QTableView(caixa);
    dbgTags->setModel(gModelo);
    gDelegado = new DelegadoTags(dbgTags);
    dbgTags->setItemDelegate(gDelegado);
    dbgTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgTags->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgTags->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgTags->verticalHeader()->setDefaultSectionSize(20);
    dbgTags->verticalHeader()->hide();
    // Section -1 shows no sort arrow and matches the model's default order, since ordenarPor with
    // -1 falls back to data_hora descending.
    dbgTags->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    // Header clicks reach the model's sort, which reorders in SQL and reloads from the start.
    dbgTags->setSortingEnabled(true);
    dbgTags->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgTags, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { mnAcoes->popup(dbgTags->viewport()->mapToGlobal(p)); });
    v->addWidget(dbgTags, 1);
    lbQtdLinhas = new QLabel(caixa);
    v->addWidget(lbQtdLinhas);
    // Every reset updates the label with the count of all matching rows, not only the loaded ones.
    connect(gModelo, &QAbstractItemModel::modelReset, this, [this] {
        lbQtdLinhas->setText(formatarMilharZero(gModelo->total()) + QStringLiteral(" eventos"));
    });

    connect(btnAtualizar, &QPushButton::clicked, this, &TfrmTags::btnAtualizarClick);
    connect(ckbAtualizar, &QCheckBox::toggled, gControlador, &ControladorTags::setAtualizarOnline);
    // The filter applies only on Enter, because each change reloads the model.
    connect(edtFiltro, &QLineEdit::returnPressed, this, &TfrmTags::aplicarFiltro);
    return caixa;
}

QWidget* TfrmTags::criarPaineis() {
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setMinimumWidth(430);
    auto* coluna = new QWidget(rolagem);
    auto* v = new QVBoxLayout(coluna);
    v->setContentsMargins(2, 2, 2, 2);

    pnGerais = new QGroupBox(QStringLiteral("Dados gerais"), coluna);
    auto* g = new QHBoxLayout(pnGerais);
    g->addWidget(new QLabel(QStringLiteral("Aberturas totais:"), pnGerais));
    lbAberturas = new QLabel(pnGerais);
    QFont grande = lbAberturas->font();
    grande.setBold(true);
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    lbAberturas->setFont(grande);
    g->addWidget(lbAberturas);
    g->addSpacing(20);
    g->addWidget(new QLabel(QStringLiteral("Visitantes únicos:"), pnGerais));
    lbUnicos = new QLabel(pnGerais);
    lbUnicos->setFont(grande);
    g->addWidget(lbUnicos);
    g->addStretch(1);
    v->addWidget(pnGerais);

    // Builds one group box with an optional Total/Únicos bar (skipped when unicos is null) and a
    // chart, and returns the layout so the campaign panel can add its pager.
    auto painel = [&](const QString& titulo, QGroupBox*& caixa, QChartView*& grafico, int altura,
                      QRadioButton** unicos) {
        caixa = new QGroupBox(titulo, coluna);
        auto* l = new QVBoxLayout(caixa);
        l->setContentsMargins(4, 4, 4, 4);
        if (unicos) {
            auto* barra = new QHBoxLayout;
            *unicos = opcaoTotalUnicos(caixa, barra);
            barra->addStretch(1);
            l->addLayout(barra);
        }
        grafico = novoGrafico(altura);
        l->addWidget(grafico);
        v->addWidget(caixa);
        return l;
    };
    painel(QStringLiteral("Hoje"), pnHoras, grfHoras, 150, &rbHorasUnicos);
    painel(QStringLiteral("Aberturas totais"), pnDias, grfDias, 150, nullptr);
    painel(QStringLiteral("Visitantes únicos"), pnDiasUnicos, grfDiasUnicos, 150, nullptr);
    painel(QStringLiteral("Dispositivos"), pnDispositivos, grfDispositivos, 210,
           &rbDispositivosUnicos);
    QVBoxLayout* lc =
        painel(QStringLiteral("Campanhas"), pnCampanhas, grfCampanhas, 210, &rbCampanhasUnicos);
    auto* paginas = new QHBoxLayout;
    btnCampanhaAnterior = new QPushButton(QStringLiteral("<"), pnCampanhas);
    btnCampanhaProxima = new QPushButton(QStringLiteral(">"), pnCampanhas);
    lbPaginaCampanhas = new QLabel(pnCampanhas);
    for (QPushButton* b : {btnCampanhaAnterior, btnCampanhaProxima})
        b->setMaximumWidth(32);
    paginas->addStretch(1);
    paginas->addWidget(btnCampanhaAnterior);
    paginas->addWidget(lbPaginaCampanhas);
    paginas->addWidget(btnCampanhaProxima);
    lc->addLayout(paginas);
    v->addStretch(1);
    rolagem->setWidget(coluna);
    gColunaPaineis = coluna;
    // The bar charts use the palette's highlight colour.
    const QColor destaque = palette().color(QPalette::Highlight);
    // Each wrapper is created once its view exists and becomes that view's child.
    gBarrasHoras = new BarrasTags(grfHoras, destaque);
    gBarrasDias = new BarrasTags(grfDias, destaque);
    gBarrasDiasUnicos = new BarrasTags(grfDiasUnicos, destaque);
    gPizza = new PizzaTags(grfDispositivos);
    gBarrasCampanhas = new BarrasHorizontaisTags(grfCampanhas, destaque);

    connect(rbHorasUnicos, &QRadioButton::toggled, this, &TfrmTags::redesenharHoras);
    connect(rbDispositivosUnicos, &QRadioButton::toggled, this, &TfrmTags::redesenharDispositivos);
    // Page 0 again because the ranking changes between totals and unique counts.
    connect(rbCampanhasUnicos, &QRadioButton::toggled, this, [this] {
        gPaginaCampanhas = 0;
        redesenharCampanhas();
    });
    connect(btnCampanhaAnterior, &QPushButton::clicked, this, [this] { mudarPaginaCampanhas(-1); });
    connect(btnCampanhaProxima, &QPushButton::clicked, this, [this] { mudarPaginaCampanhas(1); });
    return rolagem;
}

// ---- opções -----------------------------------------------------------------------------

void TfrmTags::mostrarConfig() {
    // Holds back the auto-save on ckbIgnorarMeuIP while the form is filled.
    gCarregando = true;
    const ConfigRastreamento& c = gControlador->gConfig;
    edtIdUser->setText(c.user);
    ckbGerarEstatisticas->setChecked(c.ativo);
    // Set directly because setChecked with an unchanged value emits no toggled signal to show or
    // hide the panel.
    pnDetalhes->setVisible(c.ativo);
    ckbEmail->setChecked(c.incluirEmail);
    ckbNome->setChecked(c.incluirNome);
    edtNome->setText(c.campoNome);
    ckbCampanha->setChecked(c.incluirCampanha);
    edtcampanha->setText(c.campanha);
    ckbIgnorarMeuIP->setChecked(c.ignorarMeuIp);
    gCarregando = false;
}

void TfrmTags::lerControles() {
    ConfigRastreamento& c = gControlador->gConfig;
    c.user = edtIdUser->text().trimmed();
    c.ativo = ckbGerarEstatisticas->isChecked();
    c.incluirEmail = ckbEmail->isChecked();
    c.incluirNome = ckbNome->isChecked();
    c.campoNome = edtNome->text().trimmed();
    c.incluirCampanha = ckbCampanha->isChecked();
    c.campanha = edtcampanha->text().trimmed();
    c.ignorarMeuIp = ckbIgnorarMeuIP->isChecked();
    // Personalizado, like any value with no case here, is stored as SeteDias.
    switch (periodo()) {
    case E::Periodo::Hoje:
        c.periodo = ConfigRastreamento::Periodo::Hoje;
        break;
    case E::Periodo::Ontem:
        c.periodo = ConfigRastreamento::Periodo::Ontem;
        break;
    case E::Periodo::TrintaDias:
        c.periodo = ConfigRastreamento::Periodo::TrintaDias;
        break;
    default:
        c.periodo = ConfigRastreamento::Periodo::SeteDias;
    }
}

void TfrmTags::loadConfig() {
    // When the controller's loadConfig returns true, the generate button is disabled.
    if (gControlador->loadConfig())
        btnGerarID->setEnabled(false);
    mostrarConfig();
}

void TfrmTags::saveConfig() {
    lerControles();
    // On failure the error names the settings file and the form is not refreshed.
    if (!gControlador->saveConfig()) {
        msgErro(QStringLiteral("Não foi possível gravar ") +
                QLatin1String(ConfigRastreamento::kArquivo));
        return;
    }
    // After a successful save the form shows the stored values, which are trimmed.
    mostrarConfig();
    if (!gControlador->gUserId.isEmpty())
        btnGerarID->setEnabled(false);
}

void TfrmTags::btnSalvarClick() {
    saveConfig();
    msgInformacao(QStringLiteral("Configurações salvas"), 1);
}

void TfrmTags::btnGerarIDClick() {
    // The form is copied first so the controller works from the current entries.
    lerControles();
    gControlador->gerarIdUnico();
}

void TfrmTags::lbMeuIpClick() {
    gControlador->atualizarMeuIp(true);
}

void TfrmTags::tmStartTimer() {
    loadConfig();
    // Sets the dates and redraws; the redraw at the end comes after a possible identity request.
    escolherPeriodo(E::Periodo::Hoje);
    // Sem serviço configurado não há o que pedir, e ninguém quer um aviso na partida.
    if (edtIdUser->text().trimmed().isEmpty() && !ClienteRastreamento::enderecoServico().isEmpty())
        btnGerarIDClick();
    atualizarGraficos();
}

// ---- período e campanha -----------------------------------------------------------------

E::Periodo TfrmTags::periodo() const {
    const int id = gPeriodos->checkedId();
    // -1 means no button is checked, which is treated as Personalizado.
    return id < 0 ? E::Periodo::Personalizado : E::Periodo(id);
}

void TfrmTags::escolherPeriodo(E::Periodo p) {
    // Personalizado has no dates to derive, so nothing changes.
    if (p == E::Periodo::Personalizado)
        return;
    const E::Datas d = E::datasDoPeriodo(p, gAgora().date());
    // Without the guard, each setDate would run datasMudaram, select Person. and redraw, twice.
    gMudandoDatas = true;
    data1->setDate(d.data1);
    data2->setDate(d.data2);
    gMudandoDatas = false;
    // Checking by code emits no idClicked, so escolherPeriodo is not called again.
    gPeriodos->button(int(p))->setChecked(true);
    atualizarGraficos();
}

void TfrmTags::datasMudaram(bool porUsuario) {
    if (gMudandoDatas)
        return;
    // A start date after the end date moves the end date, using the guard so the change does not
    // run this again.
    if (data1->date() > data2->date()) {
        gMudandoDatas = true;
        data2->setDate(E::ajustarData1(data1->date(), data2->date()).data2);
        gMudandoDatas = false;
    }
    // Mudança à mão é sempre "Person."; as datas que o programa põe escolhem a opção
    // que elas formam.
    const E::Periodo p = porUsuario
                             ? E::Periodo::Personalizado
                             : E::periodoDasDatas(data1->date(), data2->date(), gAgora().date());
    gPeriodos->button(int(p))->setChecked(true);
    atualizarGraficos();
}

QString TfrmTags::campanhaEscolhida() const {
    // Index 0 is "Todas" and -1 is an empty list; both give an empty campaign, meaning all.
    return cbCampanha->currentIndex() <= 0 ? QString() : cbCampanha->currentText();
}

void TfrmTags::preencherCampanhas() {
    const QString antes = campanhaEscolhida();
    const QStringList lista = gControlador->banco().campanhas();
    cbCampanha->clear();
    cbCampanha->addItem(QStringLiteral("Todas"));
    cbCampanha->addItems(lista);
    // Restores the earlier choice by text. Example: X was chosen and is no longer in the list, so
    // findText gives -1, the combo returns to Todas and the grid and panels are recomputed without
    // a campaign.
    const int i = antes.isEmpty() ? 0 : cbCampanha->findText(antes);
    cbCampanha->setCurrentIndex(i < 0 ? 0 : i);
    if (i < 0) {
        // A campanha escolhida sumiu (excluída): volta a "Todas".
        gModelo->setCampanha({});
        atualizarGraficos();
    }
}

// ---- downloads ------------------------------------------------------------------------

void TfrmTags::btnAtualizarClick() {
    // Disabled first to stop a second click; enabled again only if the download did not start and
    // none is running.
    btnAtualizar->setEnabled(false);
    lerControles();
    if (!gControlador->iniciarDownload(ControladorTags::Origem::Manual))
        btnAtualizar->setEnabled(!gControlador->baixando());
}

void TfrmTags::baixarMaisAntigas() {
    // Goes on only when the user answers yes.
    if (msgPergunta(QStringLiteral("Baixa até 5 dias de estatísticas. Isso vai fazer com que "
                                   "eventuais registros apagados sejam incluídos novamente. "
                                   "Deseja continuar?")) != mrSim)
        return;
    btnAtualizar->setEnabled(false);
    lerControles();
    if (!gControlador->iniciarDownload(ControladorTags::Origem::MaisAntigas))
        btnAtualizar->setEnabled(!gControlador->baixando());
}

// ---- grade ----------------------------------------------------------------------------

void TfrmTags::mostrarFaixa(const QString& texto) {
    lbFaixa->setText(texto);
    lbFaixa->show();
}

void TfrmTags::aplicarFiltro() {
    gModelo->setFiltro(edtFiltro->text());
    // The delegate takes the model's trimmed text so the highlight matches what the SQL filtered,
    // and the viewport update repaints highlights even when rows do not change.
    gDelegado->gFiltro = gModelo->textoFiltro();
    dbgTags->viewport()->update();
    mostrarFaixa(QStringLiteral("Clique aqui para desfazer o filtro"));
}

void TfrmTags::desfazerFiltro() {
    lbFaixa->hide();
    gDelegado->gFiltro.clear();
    // The model's exibirSomenteNaoOcultos turns off the filter and the hidden-only mode together.
    gModelo->exibirSomenteNaoOcultos();
}

void TfrmTags::exibirSomenteNaoOcultos() {
    desfazerFiltro();
}

void TfrmTags::exibirSomenteOcultos() {
    // Keeps the filter state as it is; the banner offers the same undo.
    gModelo->exibirSomenteOcultos();
    mostrarFaixa(QStringLiteral("Clique aqui para desfazer o filtro"));
}

QString TfrmTags::linhaAtual(int papel) const {
    const QModelIndex i = dbgTags->currentIndex();
    // Any column of the current row works, since IpRole and CampanhaRole look up their columns by
    // name.
    return i.isValid() ? i.data(papel).toString() : QString();
}

void TfrmTags::excluirPorIp() {
    const QString ip = linhaAtual(ModeloTags::IpRole);
    if (!dbgTags->currentIndex().isValid())
        return;
    if (msgPergunta(QStringLiteral("Deseja excluir os registros com IP: ") + ip +
                    QStringLiteral("?")) != mrSim)
        return;
    // Deletes every tbTags row with that IP, then reloads the grid from the start.
    gControlador->banco().DeletarCondicional(QStringLiteral("tbTags"), QStringLiteral("ip"), ip);
    gModelo->recarregar();
}

void TfrmTags::excluirPorCampanha() {
    const QString campanha = linhaAtual(ModeloTags::CampanhaRole);
    if (!dbgTags->currentIndex().isValid())
        return;
    if (msgPergunta(QStringLiteral("Deseja excluir os registros com da campanha: ") + campanha +
                    QStringLiteral("?")) != mrSim)
        return;
    gControlador->banco().DeletarCondicional(QStringLiteral("tbTags"), QStringLiteral("idparam"),
                                             campanha);
    gModelo->recarregar();
    // Refreshes the campaign list; if the deleted campaign was chosen, preencherCampanhas goes
    // back to Todas.
    preencherCampanhas();
}

void TfrmTags::ocultarPorIp(bool ocultar) {
    if (!dbgTags->currentIndex().isValid())
        return;
    // Hides or shows every row with the current row's IP; the reload moves them into or out of the
    // current mode.
    gControlador->banco().OcultarRegistrosPorIP(linhaAtual(ModeloTags::IpRole), ocultar);
    gModelo->recarregar();
}

void TfrmTags::copiarColuna() {
    const int coluna = dbgTags->currentIndex().column();
    // -1 when there is no current cell.
    if (coluna < 0)
        return;
    // Copies the whole column under the current criteria, including rows not loaded yet, one value
    // per line.
    QApplication::clipboard()->setText(gModelo->valoresColuna(coluna).join(QLatin1Char('\n')));
    msgInformacao(QStringLiteral("Os dados da coluna ") + gModelo->nomeColuna(coluna) +
                      QStringLiteral(" foram copiados"),
                  1);
}

// ---- painéis --------------------------------------------------------------------------

void TfrmTags::atualizarGraficos() {
    // Panels and grid refresh only while visible. Any visible refresh also drops an active filter
    // or the hidden-only mode back to the default grid. The banner is hidden unless a download is
    // running.
    if (isVisible()) {
        const QDate hoje = gAgora().date();
        gPaineis = E::calcular(gControlador->banco().conexao(),
                               {data1->date(), data2->date(), campanhaEscolhida()}, hoje);
        // Uma pintura só no fim, em vez de uma a cada rótulo e gráfico trocado.
        gColunaPaineis->setUpdatesEnabled(false);
        lbAberturas->setText(formatarMilhar(gPaineis.gerais.total));
        lbUnicos->setText(formatarMilhar(gPaineis.gerais.unicos));
        const QString texto = E::textoPeriodo(data1->date(), data2->date());
        pnGerais->setTitle(QStringLiteral("Dados gerais — ") + texto);
        pnDias->setTitle(QStringLiteral("Aberturas totais — ") + texto);
        pnDiasUnicos->setTitle(QStringLiteral("Visitantes únicos — ") + texto);
        pnDispositivos->setTitle(QStringLiteral("Dispositivos — ") + texto);
        pnCampanhas->setTitle(QStringLiteral("Campanhas — ") + texto);
        pnHoras->setTitle(QStringLiteral("Hoje — ") + E::textoDia(hoje));
        redesenharHoras();
        redesenharDias();
        redesenharDispositivos();
        redesenharCampanhas();
        gColunaPaineis->setUpdatesEnabled(true);
        // A grade não depende do período: só relê quando o banco mudou (um download),
        // e trocar o período não a leva de volta ao começo.
        if (!gModelo->filtrando() && gModelo->modo() == ModeloTags::Modo::NaoOcultos)
            gModelo->recarregarSeMudou();
        else
            gModelo->exibirSomenteNaoOcultos();
    }
    // Escondida, nem painéis nem grade: mostrar a janela redesenha tudo (showEvent).
    if (!gControlador->baixando())
        lbFaixa->hide();
}

void TfrmTags::redesenharHoras() {
    // Draws only when the figures hold exactly 24 hourly entries.
    if (gPaineis.horas.size() != 24)
        return;
    const bool unicos = rbHorasUnicos->isChecked();
    QStringList rotulos, dicas;
    QList<qint64> valores;
    for (int h = 0; h < 24; ++h) {
        const qint64 v = gPaineis.horas.at(h).valor(unicos);
        valores << v;
        // Labels every third hour (0, 3, ... 21); the empty ones are left off the axis. Tooltips
        // read like "14h - (5)".
        rotulos << (h % 3 == 0 ? QString::number(h) : QString());
        dicas << QStringLiteral("%1h - (%2)").arg(h).arg(v);
    }
    gBarrasHoras->mostrar(rotulos, valores, dicas);
}

void TfrmTags::redesenharDias() {
    QStringList rotulos, dicas, dicasUnicos;
    QList<qint64> total, unicos;
    // Com muitos dias, só alguns rótulos cabem embaixo das barras: até 11 números, que
    // com dois algarismos ainda cabem inteiros na largura do painel (mais que isso o
    // gráfico os troca por reticências).
    const int passo = std::max<int>(1, int((gPaineis.dias.size() + 10) / 11));
    for (int i = 0; i < gPaineis.dias.size(); ++i) {
        const E::PorDia& d = gPaineis.dias.at(i);
        rotulos << (i % passo == 0 ? QString::number(d.dia.day()) : QString());
        total << d.contagem.total;
        unicos << d.contagem.unicos;
        const QString data = d.dia.toString(QStringLiteral("dd/MM/yyyy"));
        dicas << data + QStringLiteral(" - (") + QString::number(d.contagem.total) +
                     QLatin1Char(')');
        dicasUnicos << data + QStringLiteral(" - (") + QString::number(d.contagem.unicos) +
                           QLatin1Char(')');
    }
    // Both day charts share the labels and differ only in values and tooltips.
    gBarrasDias->mostrar(rotulos, total, dicas);
    gBarrasDiasUnicos->mostrar(rotulos, unicos, dicasUnicos);
}

void TfrmTags::redesenharDispositivos() {
    const bool unicos = rbDispositivosUnicos->isChecked();
    QList<PizzaTags::Fatia> fatias;
    for (const E::Rotulada& r : gPaineis.dispositivos) {
        const qint64 v = r.contagem.valor(unicos);
        // Devices with a zero count get no slice; the unknown-device label gets the silver slice.
        if (v > 0)
            fatias.append(
                {E::rotuloFatia(r, unicos), double(v), r.rotulo == E::rotuloDesconhecido()});
    }
    gPizza->mostrar(fatias);
}

void TfrmTags::mudarPaginaCampanhas(int delta) {
    const int n = E::paginas(int(gPaineis.campanhas.size()));
    // Clamps to the valid pages: with 3 pages, "next" on the last page stays there.
    gPaginaCampanhas = qBound(0, gPaginaCampanhas + delta, n - 1);
    redesenharCampanhas();
}

void TfrmTags::redesenharCampanhas() {
    const bool unicos = rbCampanhasUnicos->isChecked();
    const QList<E::Rotulada> todas = E::ordenarPorValor(gPaineis.campanhas, unicos);
    const int n = E::paginas(int(todas.size()));
    // Clamped on every redraw because the campaign count may have shrunk since the page was
    // chosen.
    gPaginaCampanhas = qBound(0, gPaginaCampanhas, n - 1);
    // The pager shows only when the campaigns do not fit on one page, and its label reads like "2
    // de 5".
    const bool paginando = todas.size() > E::kPorPagina;
    btnCampanhaAnterior->setVisible(paginando);
    btnCampanhaProxima->setVisible(paginando);
    lbPaginaCampanhas->setVisible(paginando);
    btnCampanhaAnterior->setEnabled(gPaginaCampanhas > 0);
    btnCampanhaProxima->setEnabled(gPaginaCampanhas < n - 1);
    lbPaginaCampanhas->setText(QStringLiteral("%1 de %2").arg(gPaginaCampanhas + 1).arg(n));
    QList<BarrasHorizontaisTags::Barra> barras;
    for (const E::Rotulada& r : E::pagina(todas, gPaginaCampanhas))
        barras.append({r.rotulo, r.contagem.valor(unicos)});
    gBarrasCampanhas->mostrar(barras);
}

// ---- janela ---------------------------------------------------------------------------

void TfrmTags::exibir() {
    // A minimized window is restored, then brought to the front and focused.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfrmTags::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Informs the controller, syncs the settings and campaigns, then redraws what was skipped
    // while hidden.
    gControlador->setVisivel(true);
    lerControles();
    gControlador->atualizarMeuIp(false);
    preencherCampanhas();
    atualizarGraficos();
}

void TfrmTags::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Tells the controller the window is no longer visible.
    gControlador->setVisivel(false);
}

void TfrmTags::closeEvent(QCloseEvent* e) {
    // Fechar só esconde: a janela vive do começo ao fim do programa.
    QWidget::closeEvent(e);
}

bool TfrmTags::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == lbMeuIp) {
            lbMeuIpClick();
            return true;
        }
        // The banner undoes the filter only while it shows the undo prompt, so a click during
        // "Processando" does nothing; a handled click is consumed.
        if (o == lbFaixa && lbFaixa->text().startsWith(QStringLiteral("Clique aqui"))) {
            desfazerFiltro();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
