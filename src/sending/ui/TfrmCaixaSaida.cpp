/*
 * Builds the outbox window and connects it to a ControladorCaixaSaida that it creates and deletes.
 * The constructor assembles a header bar, a hidden pause banner, a summary strip and seven tabs.
 * ligarControlador then wires controller signals to the widgets and widget signals to controller
 * slots, and ends with loadConfig so the newly connected widgets receive the current state. The
 * window mostly renders what the controller emits and forwards clicks; config edits go through
 * NegConfig followed by setConfigs. Show, hide and minimize events report visibility to the
 * controller, and the destructor removes the action window and the controller before the child
 * widgets are destroyed.
 */
#include "sending/ui/TfrmCaixaSaida.h"

#include "core/Links.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/ServicosOnline.h"
#include "core/Util.h"
#include "core/ui/AbridorSistema.h"
#include "core/ui/Controles.h"
#include "core/ui/FaixaTitulo.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/Tema.h"
#include "database/ui/TfrmLog.h"
#include "records/ModeloConfig.h"
#include "records/NegConfig.h"
#include "sending/ui/DelegadoConfig.h"
#include "sending/ui/TfrmCaixaSaidaAction.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using Controles::botao;
using Controles::rotulo;
using Controles::tituloSecao;

// The two colors corDoStatus switches the status label between, with black as the starting color.
const QString kCorPreta = QStringLiteral("#000000");
const QString kCorVermelha = Tema::hex(Tema::corVermelho);

} // namespace

// A null abridor falls back to AbridorSistema::padrao(), so gAbridor is never null when
// abrirPastaClick or tutorialClick use it.
TfrmCaixaSaida::TfrmCaixaSaida(QWidget* parent, const PeriodosCaixaSaida& periodos,
                               ControladorCaixaSaida::Relogio relogio, RegistroCaixaSaida* registro,
                               AbridorEnderecos* abridor)
    : QWidget(parent, Qt::Window),
      gControlador(new ControladorCaixaSaida(this, periodos, std::move(relogio), registro)),
      gAbridor(abridor ? abridor : &AbridorSistema::padrao()) {
    setObjectName(QStringLiteral("frmCaixaSaida"));
    setWindowTitle(kTitulo);
    resize(960, 640);
    setMinimumSize(820, 520);
    Posicionamento::aoMostrar(this);

    // The config model reads the controller's catalog. It must exist after gControlador is set and
    // before criarAbaConfiguracoes puts it on gridConfig.
    gModeloConfig = new ModeloConfig(&gControlador->catalogo(), this);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(criarTopo());

    // A faixa vermelha da pausa: clicar nela tira a pausa.
    pnPausa = new QPushButton(ControladorCaixaSaida::kFaixaPausa, this);
    pnPausa->setObjectName(QStringLiteral("pnPausa"));
    pnPausa->setCursor(Qt::PointingHandCursor);
    pnPausa->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    pnPausa->setStyleSheet(Tema::folha(QStringLiteral(
        "QPushButton#pnPausa{background:@faixaPausa;color:white;font-weight:bold;font-size:10.5pt;"
        "border:none;padding:9px;}"
        "QPushButton#pnPausa:hover{background:@faixaPausaRealce;}")));
    // The banner starts hidden, and only mostrarPausa shows it.
    pnPausa->setVisible(false);
    raiz->addWidget(pnPausa);

    // Resumo: situação e os números da caixa.
    auto* resumo = new QFrame(this);
    resumo->setObjectName(QStringLiteral("pnResumo"));
    resumo->setStyleSheet(Tema::folha(
        QStringLiteral("QFrame#pnResumo{background:@fundoBarra;border-bottom:1px solid @borda;}")));
    auto* lr = new QVBoxLayout(resumo);
    lr->setContentsMargins(16, 10, 16, 10);
    lr->setSpacing(8);
    auto* linhaStatus = new QHBoxLayout;
    linhaStatus->setSpacing(6);
    linhaStatus->addWidget(rotulo(QStringLiteral("Situação:"), resumo));
    lbStatus = rotulo(QString(), resumo, true);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setStyleSheet(QStringLiteral("color:") + kCorPreta + QLatin1Char(';'));
    linhaStatus->addWidget(lbStatus);
    btnAjudaStatus =
        Controles::botaoLink(QStringLiteral("btnAjudaStatus"), QStringLiteral("(ajuda)"), resumo);
    // The status help link stays hidden until the controller emits ajudaVisivel(true). Clicking it
    // hides the link again.
    btnAjudaStatus->setVisible(false);
    linhaStatus->addWidget(btnAjudaStatus);
    linhaStatus->addStretch(1);
    linhaStatus->addWidget(rotulo(QStringLiteral("Prioridade:"), resumo));
    lbPrioridadeTopo = rotulo(ControladorCaixaSaida::kSemPrioridade, resumo, true);
    lbPrioridadeTopo->setObjectName(QStringLiteral("lbPrioridadeTopo"));
    lbPrioridadeTopo->setStyleSheet(Tema::folha(QStringLiteral("color:@marca;")));
    linhaStatus->addWidget(lbPrioridadeTopo);
    lr->addLayout(linhaStatus);
    auto* cartoes = new QHBoxLayout;
    cartoes->setSpacing(10);
    // The three cards start empty and are filled by mostrarStatusCaixa.
    lbQtdTotal = Controles::cartao(cartoes, QStringLiteral("Mensagens aguardando envio"),
                                   QStringLiteral("lbQtdTotal"), resumo);
    lbQtdMsg = Controles::cartao(cartoes, QStringLiteral("Campanhas na caixa"),
                                 QStringLiteral("lbQtdMsg"), resumo);
    lbContasAtivas = Controles::cartao(cartoes, QStringLiteral("Contas ativas"),
                                       QStringLiteral("lbContasAtivas"), resumo);
    cartoes->addStretch(1);
    lr->addLayout(cartoes);
    raiz->addWidget(resumo);

    pgControl = new QTabWidget(this);
    pgControl->setObjectName(QStringLiteral("pgControl"));
    pgControl->setStyleSheet(QStringLiteral("QTabBar::tab{padding:6px 14px;min-width:70px;}"));
    pgControl->addTab(criarAbaProcessos(), QStringLiteral("Processos"));
    pgControl->addTab(criarAbaMensagens(), QStringLiteral("Mensagens"));
    pgControl->addTab(criarAbaContas(), QStringLiteral("Contas"));
    // criarAbaLista fills lbxEnvios, btnZerarEnvios, lbxErros and btnZerarErros through reference
    // parameters. Those members exist only after each call returns, which is why the error list's
    // style is set afterwards.
    pgControl->addTab(criarAbaLista(lbxEnvios, btnZerarEnvios, gControlador->modeloEnvios(),
                                    QStringLiteral("Envios")),
                      QStringLiteral("Envios"));
    pgControl->addTab(criarAbaLista(lbxErros, btnZerarErros, gControlador->modeloErros(),
                                    QStringLiteral("Erros")),
                      QStringLiteral("Erros"));
    // setStyleSheet replaces the sheet set inside criarAbaLista, so the item padding is repeated
    // here together with the error color.
    lbxErros->setStyleSheet(
        Tema::folha(QStringLiteral("QListView{color:@erro;} QListView::item{padding:2px 4px;}")));
    pgControl->addTab(criarAbaTentativas(), QStringLiteral("Novas tentativas"));
    pgControl->addTab(criarAbaConfiguracoes(), QStringLiteral("Configurações"));
    auto* corpo = new QWidget(this);
    auto* lc = new QVBoxLayout(corpo);
    lc->setContentsMargins(12, 10, 12, 12);
    lc->addWidget(pgControl);
    raiz->addWidget(corpo, 1);

    // Connections are made last, once every widget they reference exists.
    ligarControlador();
}

TfrmCaixaSaida::~TfrmCaixaSaida() {
    // Desmontar as abas troca a aba atual; isso não pode mais chegar aqui.
    disconnect(pgControl, nullptr, this, nullptr);
    // A janela de ações é de outra árvore de janelas; não pode sobreviver à caixa.
    delete gAcoes.data();
    // O controlador vai antes dos controles: ao parar, os processos terminam o arquivo que
    // têm e relatam, com a fila de eventos andando, e o relato ainda encontra a janela
    // inteira.
    delete gControlador;
    // With the pointer null, atualizarVisibilidade and abaMudou skip the controller while the
    // child widgets are torn down after this.
    gControlador = nullptr;
}

QWidget* TfrmCaixaSaida::criarTopo() {
    auto* topo = new FaixaTitulo(kTitulo, QStringLiteral("Envio pelas suas contas"), this,
                                 FaixaTitulo::Disposicao::Empilhada, 21);

    // mostrarPausa later swaps this button's text and icon between pause and resume.
    btnPausar = botao(QStringLiteral("btnPausar"), ControladorCaixaSaida::kBotaoPausar, topo,
                      QStyle::SP_MediaPause);
    btnPausar->setToolTip(QStringLiteral("Pausar o envio"));
    btnPausar->setMinimumWidth(112);
    btnGerenciar =
        botao(QStringLiteral("btnGerenciar"), QStringLiteral("Gerenciar / apagar..."), topo);
    btnGerenciar->setToolTip(
        QStringLiteral("Lista ou apaga mensagens da caixa de saída por filtros"));
    btnAbrirPasta = botao(QStringLiteral("btnAbrirPasta"), QStringLiteral("Abrir pasta"), topo);
    btnHistorico =
        botao(QStringLiteral("btnHistorico"), QStringLiteral("Histórico detalhado"), topo);
    btnTutorial = botao(QStringLiteral("btnTutorial"), QStringLiteral("Tutorial em vídeo"), topo);
    // All five header buttons get a hand cursor and are added to the title bar in this order.
    for (QPushButton* b : {btnPausar, btnGerenciar, btnAbrirPasta, btnHistorico, btnTutorial}) {
        b->setCursor(Qt::PointingHandCursor);
        topo->adicionar(b);
    }
    return topo;
}

QWidget* TfrmCaixaSaida::criarAbaProcessos() {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabProcessos"));
    auto* hl = new QHBoxLayout(aba);
    hl->setContentsMargins(10, 10, 10, 10);
    hl->setSpacing(14);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(tituloSecao(QStringLiteral("Processos de envio"), aba));
    lbxProcessos = new QListWidget(aba);
    lbxProcessos->setObjectName(QStringLiteral("lbxProcessos"));
    lbxProcessos->setAlternatingRowColors(true);
    lbxProcessos->setSelectionMode(QAbstractItemView::NoSelection);
    lbxProcessos->setStyleSheet(QStringLiteral("QListWidget::item{padding:3px 4px;}"));
    esquerda->addWidget(lbxProcessos, 1);
    hl->addLayout(esquerda, 1);

    auto* direita = new QFrame(aba);
    direita->setObjectName(QStringLiteral("pnOpcoes"));
    direita->setFixedWidth(410);
    direita->setStyleSheet(Tema::estiloPainel(QStringLiteral("QFrame#pnOpcoes")));
    auto* ld = new QVBoxLayout(direita);
    ld->setContentsMargins(14, 12, 14, 12);
    ld->setSpacing(8);
    ld->addWidget(tituloSecao(QStringLiteral("Máximo de processos"), direita));
    auto* linhaMax = new QHBoxLayout;
    // Starts at "1" until maximoProcessosMudou writes the controller's value.
    edtMaxProcessos = new QLineEdit(QStringLiteral("1"), direita);
    edtMaxProcessos->setObjectName(QStringLiteral("edtMaxProcessos"));
    edtMaxProcessos->setFixedWidth(70);
    edtMaxProcessos->setAlignment(Qt::AlignRight);
    btnAplicar = botao(QStringLiteral("btnAplicar"), QStringLiteral("Aplicar"), direita);
    // Starts disabled, and only the controller's aplicarHabilitado signal changes this.
    btnAplicar->setEnabled(false);
    linhaMax->addWidget(edtMaxProcessos);
    linhaMax->addWidget(btnAplicar);
    linhaMax->addStretch(1);
    ld->addLayout(linhaMax);
    auto* dica =
        new QLabel(QStringLiteral("Mensagens enviadas ao mesmo tempo: de 1 a 30."), direita);
    dica->setWordWrap(true);
    dica->setStyleSheet(Tema::estiloNota());
    ld->addWidget(dica);
    btnLimparMemoria = botao(QStringLiteral("btnLimparMemoria"), QStringLiteral("Limpar memória"),
                             direita, QStyle::SP_BrowserReload);
    ld->addWidget(btnLimparMemoria, 0, Qt::AlignLeft);

    auto* linha = Controles::divisoria(direita, Qt::Horizontal);
    ld->addSpacing(4);
    ld->addWidget(linha);
    ld->addSpacing(4);

    auto* linhaAnti = new QHBoxLayout;
    ckbAntiTravamento = new QCheckBox(QStringLiteral("Ativar sistema anti-travamento"), direita);
    ckbAntiTravamento->setObjectName(QStringLiteral("ckbAntiTravamento"));
    btnAjudaAntiTravamento = Controles::botaoLink(QStringLiteral("btnAjudaAntiTravamento"),
                                                  QStringLiteral("(Ajuda)"), direita);
    linhaAnti->addWidget(ckbAntiTravamento);
    linhaAnti->addWidget(btnAjudaAntiTravamento);
    linhaAnti->addStretch(1);
    ld->addLayout(linhaAnti);

    auto* linhaErros = new QHBoxLayout;
    ckbSalvarErros =
        new QCheckBox(QStringLiteral("Cadastrar erros permanentes na lista de exclusão"), direita);
    ckbSalvarErros->setObjectName(QStringLiteral("ckbSalvarErros"));
    btnAjudaSalvarErros = Controles::botaoLink(QStringLiteral("btnAjudaSalvarErros"),
                                               QStringLiteral("(Ajuda)"), direita);
    linhaErros->addWidget(ckbSalvarErros);
    linhaErros->addWidget(btnAjudaSalvarErros);
    linhaErros->addStretch(1);
    ld->addLayout(linhaErros);
    ld->addStretch(1);
    hl->addWidget(direita);
    return aba;
}

QWidget* TfrmCaixaSaida::criarAbaMensagens() {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabMensagens"));
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(8);
    l->addWidget(tituloSecao(QStringLiteral("Campanhas na caixa de saída"), aba));
    lbxProjetos = new QListWidget(aba);
    lbxProjetos->setObjectName(QStringLiteral("lbxProjetos"));
    lbxProjetos->setAlternatingRowColors(true);
    lbxProjetos->setStyleSheet(QStringLiteral("QListWidget::item{padding:3px 4px;}"));
    l->addWidget(lbxProjetos, 1);
    auto* barra = new QHBoxLayout;
    btnPriorizar =
        botao(QStringLiteral("btnPriorizar"), QStringLiteral("Priorizar a mensagem selecionada"),
              aba, QStyle::SP_ArrowUp);
    // mostrarStatusCaixa enables this while qtdMsg > 0. The remove button's state comes from the
    // ativa flag of prioridadeMudou.
    btnPriorizar->setEnabled(false);
    btnRemoverPrioridade =
        botao(QStringLiteral("btnRemoverPrioridade"), QStringLiteral("Remover prioridade"), aba);
    btnRemoverPrioridade->setEnabled(false);
    barra->addWidget(btnPriorizar);
    barra->addWidget(btnRemoverPrioridade);
    barra->addSpacing(12);
    barra->addWidget(rotulo(QStringLiteral("Prioridade:"), aba));
    lbPrioridade = rotulo(ControladorCaixaSaida::kSemPrioridade, aba, true);
    lbPrioridade->setObjectName(QStringLiteral("lbPrioridade"));
    lbPrioridade->setStyleSheet(Tema::folha(QStringLiteral("color:@marca;")));
    barra->addWidget(lbPrioridade);
    barra->addStretch(1);
    l->addLayout(barra);
    return aba;
}

QWidget* TfrmCaixaSaida::criarAbaContas() {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabContas"));
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(8);
    l->addWidget(tituloSecao(QStringLiteral("Envios por conta ativa"), aba));
    // Six columns that match the six header labels. mostrarContas creates and fills the rows.
    gridContas = new QTableWidget(0, 6, aba);
    gridContas->setObjectName(QStringLiteral("gridContas"));
    gridContas->setHorizontalHeaderLabels(
        {QStringLiteral("Conta"), QStringLiteral("Máx. hora"), QStringLiteral("Máx. dia"),
         QStringLiteral("Enviados (hora)"), QStringLiteral("Enviados (dia)"),
         QStringLiteral("Situação")});
    // Starting widths for each column. The last column also stretches to fill the table.
    const int larguras[] = {220, 80, 80, 110, 110, 260};
    for (int c = 0; c < 6; ++c)
        gridContas->setColumnWidth(c, larguras[c]);
    gridContas->horizontalHeader()->setStretchLastSection(true);
    gridContas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridContas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridContas->setSelectionMode(QAbstractItemView::SingleSelection);
    gridContas->verticalHeader()->hide();
    gridContas->verticalHeader()->setDefaultSectionSize(24);
    gridContas->horizontalHeader()->setHighlightSections(false);
    gridContas->setAlternatingRowColors(true);
    l->addWidget(gridContas, 1);
    auto* barra = new QHBoxLayout;
    btnZerarConta = botao(QStringLiteral("btnZerarConta"),
                          QStringLiteral("Zerar dados de envio da conta selecionada"), aba);
    btnConfigurarContas =
        botao(QStringLiteral("btnConfigurarContas"), QStringLiteral("Configurar contas"), aba,
              QStyle::SP_FileDialogDetailedView);
    barra->addWidget(btnZerarConta);
    barra->addStretch(1);
    barra->addWidget(btnConfigurarContas);
    l->addLayout(barra);
    return aba;
}

// Builds both log tabs. nome forms the object names, so "Envios" gives "tabEnvios", "lbxEnvios"
// and "btnZerarEnvios". The new list and reset button are returned through the reference
// parameters.
QWidget* TfrmCaixaSaida::criarAbaLista(QListView*& lista, QPushButton*& zerar,
                                       ModeloLinhasRecentes& modelo, const QString& nome) {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tab") + nome);
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(8);
    lista = new QListView(aba);
    lista->setObjectName(QStringLiteral("lbx") + nome);
    // The model belongs to the controller. The view only displays it.
    lista->setModel(&modelo);
    // Todas as linhas da mesma altura: a vista não mede as milhares que já passaram.
    lista->setUniformItemSizes(true);
    lista->setAlternatingRowColors(true);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lista->setStyleSheet(QStringLiteral("QListView::item{padding:2px 4px;}"));
    l->addWidget(lista, 1);
    auto* barra = new QHBoxLayout;
    // The note quotes modelo.limite(), the number of lines the model keeps.
    auto* nota = new QLabel(
        QStringLiteral("As últimas %1 linhas, a mais nova em cima. O histórico completo fica "
                       "em \"Histórico detalhado\".")
            .arg(modelo.limite()),
        aba);
    nota->setStyleSheet(Tema::estiloNota());
    barra->addWidget(nota);
    barra->addStretch(1);
    zerar = botao(QStringLiteral("btnZerar") + nome, QStringLiteral("Zerar log"), aba,
                  QStyle::SP_DialogResetButton);
    barra->addWidget(zerar);
    l->addLayout(barra);
    return aba;
}

QWidget* TfrmCaixaSaida::criarAbaTentativas() {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabTentativas"));
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(8);
    l->addWidget(tituloSecao(QStringLiteral("Mensagens que o servidor adiou"), aba));
    auto* explica = new QLabel(
        QStringLiteral("Quando o servidor pede para tentar mais tarde, a mensagem fica na caixa e "
                       "volta sozinha: depois de 1, 5, 15, 30 e 60 minutos, e então de 2 em 2 "
                       "horas. Sem sucesso em 3 dias, ela vai para a pasta \"falhas\"."),
        aba);
    explica->setWordWrap(true);
    explica->setStyleSheet(Tema::estiloNota());
    l->addWidget(explica);
    // Four columns, which mostrarTentativas fills from the retry schedule.
    gridTentativas = new QTableWidget(0, 4, aba);
    gridTentativas->setObjectName(QStringLiteral("gridTentativas"));
    gridTentativas->setHorizontalHeaderLabels(
        {QStringLiteral("Mensagem"), QStringLiteral("Tentativas"),
         QStringLiteral("Próxima tentativa"), QStringLiteral("Última resposta do servidor")});
    const int larguras[] = {260, 80, 130, 300};
    for (int c = 0; c < 4; ++c)
        gridTentativas->setColumnWidth(c, larguras[c]);
    gridTentativas->horizontalHeader()->setStretchLastSection(true);
    gridTentativas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTentativas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridTentativas->verticalHeader()->hide();
    gridTentativas->verticalHeader()->setDefaultSectionSize(24);
    gridTentativas->setAlternatingRowColors(true);
    l->addWidget(gridTentativas, 1);
    return aba;
}

// Shows at most 2000 schedule items, reusing existing table items and creating missing ones. The
// tab title still counts every item, so 2500 items give 2000 rows and a title with 2500.
void TfrmCaixaSaida::mostrarTentativas() {
    const QList<AgendaTentativas::Item> itens = gControlador->agenda().itens();
    // Uma lista enorme de adiados não precisa de todas as linhas na tela.
    const int n = int(std::min<qsizetype>(itens.size(), 2000));
    // setRowCount removes rows beyond n and adds empty ones. With an empty schedule every row
    // goes.
    gridTentativas->setRowCount(n);
    // "Today" comes from the controller's clock, the Relogio passed to the constructor.
    const QDate hoje = gControlador->agora().date();
    for (int i = 0; i < n; ++i) {
        const AgendaTentativas::Item& it = itens.at(i);
        // A retry due today shows only the time, such as 14:30. One on another day also shows the
        // date as dd/MM/yyyy.
        const QString quando =
            it.proxima.toString(it.proxima.date() == hoje ? QStringLiteral("HH:mm")
                                                          : QStringLiteral("dd/MM/yyyy HH:mm"));
        const QStringList textos = {it.arquivo, QString::number(it.tentativas), quando,
                                    it.resposta};
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* item = gridTentativas->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                gridTentativas->setItem(i, c, item);
            }
            item->setText(textos.at(c));
            // The tooltip repeats the text, so a long server reply cut off by the column can still
            // be read in full.
            item->setToolTip(textos.at(c));
        }
    }
    pgControl->setTabText(
        abaTentativas,
        itens.isEmpty()
            ? QStringLiteral("Novas tentativas")
            : QStringLiteral("Novas tentativas: %1").arg(formatarMilharZero(int(itens.size()))));
}

QWidget* TfrmCaixaSaida::criarAbaConfiguracoes() {
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabConfiguracoes"));
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(8);
    auto* expl =
        new QLabel(QStringLiteral("Clique no valor de uma configuração para alterá-lo."), aba);
    expl->setStyleSheet(Tema::estiloNota());
    l->addWidget(expl);

    gridConfig = new QTableView(aba);
    gridConfig->setObjectName(QStringLiteral("gridConfig"));
    gridConfig->setModel(gModeloConfig);
    // The delegate is parented to the grid and is destroyed with it.
    gridConfig->setItemDelegate(new DelegadoConfig(gridConfig));
    gridConfig->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridConfig->setSelectionMode(QAbstractItemView::SingleSelection);
    // Values are never edited in the cell. They change through gridConfigClick, either with the
    // option list in pnValor or with an input box.
    gridConfig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridConfig->setWordWrap(false);
    gridConfig->setCornerButtonEnabled(false);
    gridConfig->setShowGrid(true);
    gridConfig->setStyleSheet(QStringLiteral("QTableView{gridline-color:#c8c8c8;}"));
    gridConfig->verticalHeader()->hide();
    gridConfig->verticalHeader()->setDefaultSectionSize(24);
    gridConfig->horizontalHeader()->setHighlightSections(false);
    gridConfig->horizontalHeader()->setStretchLastSection(true);
    // Only the name column gets a fixed width. The value column, as the last section, takes the
    // rest.
    gridConfig->setColumnWidth(ModeloConfig::colConfig, 420);
    l->addWidget(gridConfig, 1);

    pnValor = new QFrame(aba);
    pnValor->setObjectName(QStringLiteral("pnValor"));
    pnValor->setStyleSheet(Tema::estiloPainel(QStringLiteral("QFrame#pnValor")));
    auto* lv = new QHBoxLayout(pnValor);
    lv->setContentsMargins(12, 10, 12, 10);
    lv->setSpacing(14);
    auto* colOpcoes = new QVBoxLayout;
    colOpcoes->addWidget(tituloSecao(QStringLiteral("Escolha o valor"), pnValor));
    lbxOpcoes = new QListWidget(pnValor);
    lbxOpcoes->setObjectName(QStringLiteral("lbxOpcoes"));
    lbxOpcoes->setFixedWidth(220);
    lbxOpcoes->setMaximumHeight(96);
    colOpcoes->addWidget(lbxOpcoes);
    lv->addLayout(colOpcoes);
    auto* colDesc = new QVBoxLayout;
    colDesc->addWidget(tituloSecao(QStringLiteral("Descrição"), pnValor));
    lbDescricao = new QLabel(pnValor);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbDescricao->setWordWrap(true);
    lbDescricao->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colDesc->addWidget(lbDescricao, 1);
    lv->addLayout(colDesc, 1);
    // Stays hidden until gridConfigClick selects a setting that offers a list of values.
    pnValor->setVisible(false);
    l->addWidget(pnValor);
    return aba;
}

void TfrmCaixaSaida::ligarControlador() {
    ControladorCaixaSaida* c = gControlador;

    // Do controlador para a tela. Os sinais que o distribuidor emite chegam pela fila
    // (o contexto é esta janela): controles só são tocados na linha da interface.
    connect(c, &ControladorCaixaSaida::statusMudou, this,
            [this](const QString& texto) { lbStatus->setText(texto); });
    connect(c, &ControladorCaixaSaida::corStatus, this, &TfrmCaixaSaida::corDoStatus);
    // Only piscarStatus(false) does anything here: it puts the label back to black.
    // piscarStatus(true) is ignored.
    connect(c, &ControladorCaixaSaida::piscarStatus, this, [this](bool ligado) {
        if (!ligado)
            corDoStatus(false);
    });
    connect(c, &ControladorCaixaSaida::ajudaVisivel, btnAjudaStatus, &QWidget::setVisible);
    connect(c, &ControladorCaixaSaida::estadoPausa, this, &TfrmCaixaSaida::mostrarPausa);
    connect(c, &ControladorCaixaSaida::botaoPausaHabilitado, btnPausar, &QWidget::setEnabled);
    connect(c, &ControladorCaixaSaida::processosMudaram, this, &TfrmCaixaSaida::mostrarProcessos);
    // Only the running total is used, in the tab title. The lines themselves reach the list
    // through the controller's model.
    connect(c, &ControladorCaixaSaida::enviosAdicionados, this,
            [this](const QStringList&, qint64 total) {
                pgControl->setTabText(abaEnvios,
                                      QStringLiteral("Envios: ") + QString::number(total));
            });
    connect(c, &ControladorCaixaSaida::errosAdicionados, this,
            [this](const QStringList&, qint64 total) {
                pgControl->setTabText(abaErros, QStringLiteral("Erros: ") + QString::number(total));
            });
    connect(c, &ControladorCaixaSaida::enviosZerados, this,
            [this] { pgControl->setTabText(abaEnvios, QStringLiteral("Envios")); });
    connect(c, &ControladorCaixaSaida::errosZerados, this,
            [this] { pgControl->setTabText(abaErros, QStringLiteral("Erros")); });
    connect(c, &ControladorCaixaSaida::agendaMudou, this, &TfrmCaixaSaida::mostrarTentativas);
    // gResumo accumulates the count, and the whole summary is re-emitted for the main window. The
    // bool argument is ignored.
    connect(c, &ControladorCaixaSaida::updateQtd, this, [this](int qtd, bool) {
        gResumo.updateQtd(qtd);
        emit resumoAtualizado(gResumo);
    });
    connect(c, &ControladorCaixaSaida::statusCaixa, this, &TfrmCaixaSaida::mostrarStatusCaixa);
    connect(c, &ControladorCaixaSaida::contasMudaram, this, &TfrmCaixaSaida::mostrarContas);
    connect(c, &ControladorCaixaSaida::catalogoMudou, this, &TfrmCaixaSaida::recarregarGradeConfig);
    // setText does not emit textEdited, so a value pushed by the controller does not come back
    // through setMaximoProcessos.
    connect(c, &ControladorCaixaSaida::maximoProcessosMudou, edtMaxProcessos, &QLineEdit::setText);
    connect(c, &ControladorCaixaSaida::aplicarHabilitado, btnAplicar, &QWidget::setEnabled);
    connect(c, &ControladorCaixaSaida::antiTravamentoMudou, ckbAntiTravamento,
            &QCheckBox::setChecked);
    connect(c, &ControladorCaixaSaida::saveErrorsMudou, ckbSalvarErros, &QCheckBox::setChecked);
    connect(c, &ControladorCaixaSaida::prioridadeMudou, this,
            [this](const QString& legenda, bool ativa) {
                lbPrioridade->setText(legenda);
                lbPrioridadeTopo->setText(legenda);
                btnRemoverPrioridade->setEnabled(ativa);
            });
    // Lets the controller bring the window forward with exibir or hide it.
    connect(c, &ControladorCaixaSaida::mostrarJanela, this, [this](bool visivel) {
        if (visivel)
            exibir();
        else
            hide();
    });

    // Da tela para o controlador.
    connect(btnPausar, &QPushButton::clicked, c, &ControladorCaixaSaida::operacaoPausar);
    connect(pnPausa, &QPushButton::clicked, c, &ControladorCaixaSaida::operacaoPausar);
    // textEdited fires only on user typing. Each change goes to the controller, and applying it
    // waits for Aplicar.
    connect(edtMaxProcessos, &QLineEdit::textEdited, c, &ControladorCaixaSaida::setMaximoProcessos);
    // Enter acts as Aplicar only while the controller keeps the button enabled.
    connect(edtMaxProcessos, &QLineEdit::returnPressed, this, [this] {
        if (btnAplicar->isEnabled())
            btnAplicar->click();
    });
    connect(btnAplicar, &QPushButton::clicked, c, &ControladorCaixaSaida::aplicar);
    connect(btnLimparMemoria, &QPushButton::clicked, c, &ControladorCaixaSaida::limparMemoria);
    // "clicked" só vem do usuário (mouse solto ou teclado), nunca do setChecked acima.
    connect(ckbAntiTravamento, &QCheckBox::clicked, c, &ControladorCaixaSaida::setAntiTravamento);
    connect(ckbSalvarErros, &QCheckBox::clicked, c, &ControladorCaixaSaida::saveConfig);
    connect(btnAjudaAntiTravamento, &QPushButton::clicked, this,
            [] { msgAjuda(kAjudaAntiTravamento); });
    connect(btnAjudaSalvarErros, &QPushButton::clicked, this, [] { msgAjuda(kAjudaSalvarErros); });
    // After showing the help, the link hides itself until ajudaVisivel shows it again.
    connect(btnAjudaStatus, &QPushButton::clicked, this, [this] {
        msgAjuda(kAjudaStatus);
        btnAjudaStatus->hide();
    });
    connect(btnPriorizar, &QPushButton::clicked, this, &TfrmCaixaSaida::priorizarClick);
    connect(btnRemoverPrioridade, &QPushButton::clicked, c,
            &ControladorCaixaSaida::removerPrioridade);
    connect(btnZerarConta, &QPushButton::clicked, this, &TfrmCaixaSaida::zerarContaClick);
    connect(btnConfigurarContas, &QPushButton::clicked, this, &TfrmCaixaSaida::configurarContas);
    connect(btnZerarEnvios, &QPushButton::clicked, c, &ControladorCaixaSaida::zerarLogEnvios);
    connect(btnZerarErros, &QPushButton::clicked, c, &ControladorCaixaSaida::zerarLogErros);
    connect(btnGerenciar, &QPushButton::clicked, this, &TfrmCaixaSaida::gerenciarClick);
    connect(btnAbrirPasta, &QPushButton::clicked, this, &TfrmCaixaSaida::abrirPastaClick);
    connect(btnHistorico, &QPushButton::clicked, this, [] { TfrmLog::exibir(); });
    connect(btnTutorial, &QPushButton::clicked, this, &TfrmCaixaSaida::tutorialClick);
    // abaMudou needs every tab change to track the previous tab.
    connect(pgControl, &QTabWidget::currentChanged, this, &TfrmCaixaSaida::abaMudou);
    // The clicked cell's row and column decide whether an option panel opens.
    connect(gridConfig, &QTableView::clicked, this,
            [this](const QModelIndex& i) { gridConfigClick(i.row(), i.column()); });
    // The option's text is used as the new value of the setting being edited.
    connect(lbxOpcoes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lbxOpcoesClick(item->text()); });

    // O controlador leu config_outbox.txt ao nascer, antes destas ligações: lê de novo
    // para a caixa mostrar o estado.
    c->loadConfig();
}

// Null until gerenciarClick opens the action window.
TfrmCaixaSaidaAction* TfrmCaixaSaida::janelaAcoes() const {
    return gAcoes.data();
}

// A minimized window is restored with showNormal. Otherwise show is enough. raise and
// activateWindow then bring it to the front.
void TfrmCaixaSaida::exibir() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfrmCaixaSaida::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show, hide and state-change events all lead to atualizarVisibilidade, so every visibility
    // change reaches the controller.
    atualizarVisibilidade();
}

void TfrmCaixaSaida::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    atualizarVisibilidade();
}

void TfrmCaixaSaida::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Minimize and restore arrive as WindowStateChange. A minimized window counts as not visible.
    if (e->type() == QEvent::WindowStateChange)
        atualizarVisibilidade();
}

void TfrmCaixaSaida::atualizarVisibilidade() {
    // A lista de processos só é montada com a janela à vista; mostrar de novo também relê
    // config_outbox.txt (setJanelaVisivel faz o loadConfig).
    if (gControlador)
        gControlador->setJanelaVisivel(isVisible() && !isMinimized());
}

void TfrmCaixaSaida::keyPressEvent(QKeyEvent* e) {
    // Escape only hides the window. The window and controller stay alive and keep sending.
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmCaixaSaida::mostrarProcessos(const QStringList& linhas) {
    // Mesma quantidade: troca só as linhas que mudaram, sem a lista piscar nem perder a
    // rolagem.
    if (lbxProcessos->count() == linhas.size()) {
        for (int i = 0; i < linhas.size(); ++i) {
            QListWidgetItem* item = lbxProcessos->item(i);
            if (item->text() != linhas.at(i))
                item->setText(linhas.at(i));
        }
        return;
    }
    // A different count rebuilds the whole list. For example, going from 3 to 4 processes clears
    // the list and adds 4 items.
    lbxProcessos->clear();
    lbxProcessos->addItems(linhas);
}

// Keeps the selection on the same account across refreshes. The selected email is remembered
// before the cells change, and the row holding that email is selected again. An account that moves
// from row 1 to row 0 stays selected.
void TfrmCaixaSaida::mostrarContas(const QList<LinhaContaStatus>& linhas) {
    const int selecionada = gridContas->currentRow();
    const QString emailSelecionado = selecionada >= 0 && gridContas->item(selecionada, 0)
                                         ? gridContas->item(selecionada, 0)->text()
                                         : QString();
    // setRowCount removes or adds rows. Added rows have null items, which celula creates.
    gridContas->setRowCount(int(linhas.size()));
    auto celula = [this](int linha, int coluna, const QString& texto, bool numero) {
        QTableWidgetItem* item = gridContas->item(linha, coluna);
        if (!item) {
            item = new QTableWidgetItem;
            gridContas->setItem(linha, coluna, item);
        }
        // Text is set only when it differs. Alignment is reapplied each time: numbers to the
        // right, text to the left.
        if (item->text() != texto)
            item->setText(texto);
        item->setTextAlignment(numero ? (Qt::AlignRight | Qt::AlignVCenter)
                                      : (Qt::AlignLeft | Qt::AlignVCenter));
    };
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaContaStatus& l = linhas.at(i);
        celula(i, 0, l.email, false);
        celula(i, 1, ControladorCaixaSaida::textoMaximo(l.maxHora), true);
        celula(i, 2, ControladorCaixaSaida::textoMaximo(l.maxDia), true);
        celula(i, 3, formatarMilharZero(l.qtdHora), true);
        celula(i, 4, formatarMilharZero(l.qtdDia), true);
        // A conta em espera depois de uma recusa diz por quê e até quando.
        celula(i, 5, l.situacao.isEmpty() ? QStringLiteral("Disponível") : l.situacao, false);
        // The tooltip holds the raw situation text, which is empty for an available account.
        gridContas->item(i, 5)->setToolTip(l.situacao);
        // The column shows the ok color when there is no situation text and the error color
        // otherwise.
        gridContas->item(i, 5)->setForeground(
            Tema::cor(l.situacao.isEmpty() ? Tema::corOk : Tema::corErro));
        // Selects the row only when it is not already current, so an unchanged selection emits no
        // change.
        if (!emailSelecionado.isEmpty() && l.email == emailSelecionado &&
            gridContas->currentRow() != i)
            gridContas->selectRow(i);
    }
}

void TfrmCaixaSaida::mostrarStatusCaixa(int qtdTotal, int qtdMsg, const QStringList& projetos,
                                        int contasAtivas) {
    lbQtdTotal->setText(formatarMilharZero(qtdTotal));
    lbQtdMsg->setText(formatarMilharZero(qtdMsg));
    lbContasAtivas->setText(formatarMilharZero(contasAtivas));
    // A seleção do usuário sobrevive à recontagem enquanto o projeto continuar na caixa.
    const QString selecionado =
        lbxProjetos->currentItem() ? lbxProjetos->currentItem()->text() : QString();
    QStringList atuais;
    atuais.reserve(lbxProjetos->count());
    for (int i = 0; i < lbxProjetos->count(); ++i)
        atuais << lbxProjetos->item(i)->text();
    // The list is rebuilt only when the project names or their order change, and the selection is
    // restored by text. If the selected project has left the box, indexOf gives -1 and nothing is
    // selected.
    if (atuais != projetos) {
        lbxProjetos->clear();
        lbxProjetos->addItems(projetos);
        const int pos = int(projetos.indexOf(selecionado));
        if (pos >= 0)
            lbxProjetos->setCurrentRow(pos);
    }
    // Priorizar is usable only while at least one campaign is in the box.
    btnPriorizar->setEnabled(qtdMsg > 0);
}

void TfrmCaixaSaida::mostrarPausa(bool pausado) {
    pnPausa->setVisible(pausado);
    btnPausar->setText(pausado ? ControladorCaixaSaida::kBotaoTirarPausa
                               : ControladorCaixaSaida::kBotaoPausar);
    btnPausar->setIcon(
        style()->standardIcon(pausado ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    // Enabled unconditionally, which overrides any earlier botaoPausaHabilitado(false).
    btnPausar->setEnabled(true);
}

void TfrmCaixaSaida::corDoStatus(bool vermelho) {
    // The whole one-rule style sheet is replaced each time.
    lbStatus->setStyleSheet(QStringLiteral("color:") + (vermelho ? kCorVermelha : kCorPreta) +
                            QLatin1Char(';'));
}

void TfrmCaixaSaida::recarregarGradeConfig() {
    gModeloConfig->recarregar();
    // O título ocupa as duas colunas, como uma faixa.
    gridConfig->clearSpans();
    for (int r = 0; r < gModeloConfig->rowCount(); ++r)
        if (gModeloConfig->index(r, 0).data(ModeloConfig::PapelTitulo).toBool())
            gridConfig->setSpan(r, 0, 1, 2);
}

// A click in the name column only hides the panel. A click in the value column looks up the
// setting for that row. Settings whose options include kQualquerValor are edited as free text in
// an input box. The others fill lbxOpcoes with their values and record the setting in
// gConfigEmEdicao for lbxOpcoesClick.
void TfrmCaixaSaida::gridConfigClick(int linha, int coluna) {
    if (coluna == ModeloConfig::colConfig) {
        pnValor->hide();
        return;
    }
    NegConfig& cfg = gControlador->catalogo();
    const QString nome = cfg.getConfigNameFromIndex(linha);
    const QModelIndex indice = gModeloConfig->index(linha, ModeloConfig::colValor);
    if (nome.isEmpty() || !indice.isValid()) {
        // título, separador ou linha vazia: nada a editar
        pnValor->hide();
        return;
    }
    const QString opcoes = indice.data(ModeloConfig::PapelOpcoes).toString();
    if (opcoes.contains(QLatin1String(NegConfig::kQualquerValor))) {
        pnValor->hide();
        // Fechar o pedido sem responder grava o valor que já estava.
        QString valor = cfg.readConfig(nome);
        appInputBox(kTituloDefinir, nome, valor);
        // The value is written and setConfigs runs whether or not the text changed.
        cfg.setConfig(nome, valor);
        // O controlador guarda em memória o que usa (pausa entre conexões, processos):
        // aplica já, e a grade se redesenha pelo catalogoMudou.
        gControlador->setConfigs();
        // After a free-text edit the grid selection returns to row 0.
        gridConfig->selectRow(0);
        return;
    }
    gConfigEmEdicao = nome;
    lbxOpcoes->clear();
    // The possible values are split on newlines, so "a\nb\nc" gives three items in the list.
    lbxOpcoes->addItems(cfg.getPossibleValues(nome).split(QLatin1Char('\n')));
    lbDescricao->setText(cfg.readDescricao(nome));
    const QString atual = cfg.readConfig(nome);
    // The panel is shown only when the setting currently has a non-empty value. Otherwise the list
    // is filled but stays hidden.
    pnValor->setVisible(!atual.isEmpty());
    const int pos = cfg.readIndexById(indice.data(ModeloConfig::PapelId).toString()).toInt();
    // A position outside the list leaves it with no current row.
    if (pos >= 0 && pos < lbxOpcoes->count())
        lbxOpcoes->setCurrentRow(pos);
}

// Ignored when no setting has been picked yet. Otherwise the value is written, the panel hides,
// and setConfigs makes the controller reload what it keeps in memory.
void TfrmCaixaSaida::lbxOpcoesClick(const QString& valor) {
    if (gConfigEmEdicao.isEmpty())
        return;
    gControlador->catalogo().setConfig(gConfigEmEdicao, valor);
    pnValor->hide();
    gControlador->setConfigs();
}

// gAbaAnterior is updated on every change. Work is done only when entering Processos from another
// tab while the controller has started: config changes are applied, and then aplicar runs if
// Aplicar is enabled or the entered maximum differs from the running count. For example, " 5 "
// with 3 processes running gives 5, which differs from 3, so aplicar runs.
void TfrmCaixaSaida::abaMudou(int indice) {
    const int anterior = gAbaAnterior;
    gAbaAnterior = indice;
    if (!gControlador || indice != abaProcessos || anterior == abaProcessos ||
        !gControlador->iniciado())
        return;
    // De volta à primeira aba: o que foi mudado na grade de configurações passa a valer.
    gControlador->setConfigs();
    const int campo = gControlador->maximoProcessos().trimmed().toInt();
    if (btnAplicar->isEnabled() || campo != gControlador->qtdProcessos())
        gControlador->aplicar();
}

void TfrmCaixaSaida::priorizarClick() {
    QListWidgetItem* item = lbxProjetos->currentItem();
    // Only a current item that is also selected counts. Otherwise definirPrioridade receives an
    // empty name.
    gControlador->definirPrioridade(item && item->isSelected() ? item->text() : QString());
}

void TfrmCaixaSaida::zerarContaClick() {
    const int linha = gridContas->currentRow();
    // The account's email comes from column 0 of the current row. With no current row or item,
    // nothing happens.
    QTableWidgetItem* item = linha >= 0 ? gridContas->item(linha, 0) : nullptr;
    if (!item)
        return;
    gControlador->zerarStatus(item->text());
}

void TfrmCaixaSaida::gerenciarClick() {
    // Com a caixa andando, um arquivo pode ir para um processo enquanto é apagado.
    if (!gControlador->pausado()) {
        msgAviso(kPrecisaPausar);
        return;
    }
    // A second click brings the open action window forward instead of opening another one.
    if (gAcoes) {
        gAcoes->raise();
        gAcoes->activateWindow();
        return;
    }
    // The callback asks the controller to refresh the status after the action window's changes.
    gAcoes = new TfrmCaixaSaidaAction(this, gControlador, [this] { gControlador->updateStatus(); });
    gAcoes->show();
}

void TfrmCaixaSaida::abrirPastaClick() {
    const QString pasta = Pasta::caixaSaida();
    // mkpath creates the outbox folder if it is missing, so the opener always gets an existing
    // path.
    QDir().mkpath(pasta);
    gAbridor->abrir(QUrl::fromLocalFile(pasta));
    hide();
    // The window hides before the fade notice, so the folder window is not covered.
    showFade(kAbrindoPasta, 200);
}

void TfrmCaixaSaida::tutorialClick() {
    const QString url = Links::valor(ServicosOnline::kTutorialCaixaSaida);
    if (url.isEmpty()) {
        // With no link configured, nothing is opened. Answering "Configurar agora" emits
        // configurarServicosOnline with the tutorial key so another part of the program can ask
        // for the link.
        if (msgPergunta(ServicosOnline::textoNaoConfigurado(ServicosOnline::kTutorialCaixaSaida),
                        QStringLiteral("Configurar agora"), QStringLiteral("Agora não")) == mrSim)
            emit configurarServicosOnline(ServicosOnline::kTutorialCaixaSaida);
        return;
    }
    gAbridor->abrir(QUrl(url));
}
