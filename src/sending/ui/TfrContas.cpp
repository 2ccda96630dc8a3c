/*
 * Builds the "Contas de envio" tab: a title, an explanatory note, a bar of five action buttons, a
 * table backed by a ModeloContas the tab owns, and a summary footer. Each button handler reads the
 * selected row, opens the DialogoConta first for add and edit when one was given, passes the
 * action to the model, and then selects a row again by position. The summary label is recomputed
 * at construction and on every modelReset. Selection is restored by row index rather than by
 * account, and it is clamped to the last row.
 */
#include "TfrContas.h"

#include "DelegadoContas.h"
#include "core/ui/Controles.h"
#include "core/ui/Tema.h"
#include "sending/ModeloContas.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Wraps Controles::botao with SP_CustomBase as the icon argument. It gives each toolbar button a
// height of at least 30 and a width of the larger of 110 and its text width plus 16. For example,
// a hint of 150 gives 166, and a hint of 80 gives 110.
QPushButton* botao(const QString& nome, const QString& texto, const QString& dica, QWidget* pai) {
    QPushButton* b = Controles::botao(nome, texto, pai, QStyle::SP_CustomBase, dica);
    b->setMinimumHeight(30);
    b->setMinimumWidth(qMax(110, b->sizeHint().width() + 16));
    return b;
}

} // namespace

TfrContas::TfrContas(DialogoConta* dialogo, QWidget* parent)
    : QWidget(parent), gDialogo(dialogo), gModelo(new ModeloContas(this)) {
    setObjectName(QStringLiteral("frContas"));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(16, 14, 16, 12);
    raiz->setSpacing(10);

    raiz->addWidget(Controles::titulo(QStringLiteral("Contas de envio"), this, 18));

    auto* explicacao = new QLabel(
        QStringLiteral("Estas são as contas de e-mail pelas quais o Vexilo envia as suas "
                       "campanhas. Os envios são distribuídos entre as contas ativas, respeitando "
                       "o máximo por hora e por dia de cada uma."),
        this);
    explicacao->setWordWrap(true);
    explicacao->setStyleSheet(Tema::estiloNota());
    raiz->addWidget(explicacao);

    auto* barra = new QHBoxLayout;
    barra->setSpacing(6);
    btnNovaConta = botao(QStringLiteral("btnNovaConta"), QStringLiteral("Adicionar conta de email"),
                         QStringLiteral("Cadastra e testa uma nova conta de envio"), this);
    btnEditar = botao(QStringLiteral("btnEditar"), QStringLiteral("Editar conta"),
                      QStringLiteral("Abre a conta selecionada para alterar (ou dê um duplo "
                                     "clique na conta)"),
                      this);
    btnExcluirConta = botao(QStringLiteral("btnExcluirConta"), QStringLiteral("Excluir conta"),
                            QStringLiteral("Exclui a conta selecionada"), this);
    btnDesativar = botao(QStringLiteral("btnDesativar"), QStringLiteral("Ativar / desativar"),
                         QStringLiteral("Ativa / desativa a conta selecionada"), this);
    btnResetar = botao(QStringLiteral("btnResetar"), QStringLiteral("Zerar o consumo atual"),
                       QStringLiteral("Zera o consumo por hora e por dia que o Vexilo registrou "
                                      "para a conta selecionada"),
                       this);
    // Bold text widens the add button's text, so its minimum width is recomputed from the new
    // sizeHint. This replaces the width that botao had set.
    QFont negrito = btnNovaConta->font();
    negrito.setBold(true);
    btnNovaConta->setFont(negrito);
    btnNovaConta->setMinimumWidth(btnNovaConta->sizeHint().width() + 16);
    barra->addWidget(btnNovaConta);
    barra->addWidget(btnEditar);
    barra->addWidget(btnExcluirConta);
    barra->addSpacing(4);
    barra->addWidget(Controles::divisoria(this));
    barra->addSpacing(4);
    barra->addWidget(btnDesativar);
    barra->addWidget(btnResetar);
    barra->addStretch(1);
    raiz->addLayout(barra);

    gridContas = new QTableView(this);
    gridContas->setObjectName(QStringLiteral("gridContas"));
    gridContas->setModel(gModelo);
    // The delegate is parented to the grid and is destroyed with it.
    gridContas->setItemDelegate(new DelegadoContas(gridContas));
    gridContas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridContas->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. Every change goes through the buttons or the dialog.
    gridContas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridContas->setWordWrap(false);
    gridContas->setCornerButtonEnabled(false);
    gridContas->verticalHeader()->hide();
    gridContas->verticalHeader()->setDefaultSectionSize(26);
    gridContas->horizontalHeader()->setHighlightSections(false);
    gridContas->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gridContas->setStyleSheet(Tema::estiloGrade());
    // Widths and hidden columns come from static ModeloContas data. They are applied once for each
    // of the qtdColunas columns.
    ajustarColunas();
    raiz->addWidget(gridContas, 1);

    auto* rodape = new QHBoxLayout;
    lblResumo = new QLabel(this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    auto* dica = new QLabel(QStringLiteral("Dê um duplo clique numa conta para editá-la."), this);
    dica->setStyleSheet(Tema::folha(QStringLiteral("color:@textoApagado;")));
    rodape->addWidget(lblResumo);
    rodape->addStretch(1);
    rodape->addWidget(dica);
    raiz->addLayout(rodape);

    connect(btnNovaConta, &QPushButton::clicked, this, &TfrContas::btnNovaContaClick);
    connect(btnEditar, &QPushButton::clicked, this, &TfrContas::btnEditarClick);
    connect(btnExcluirConta, &QPushButton::clicked, this, &TfrContas::btnExcluirContaClick);
    connect(btnDesativar, &QPushButton::clicked, this, &TfrContas::btnDesativarClick);
    connect(btnResetar, &QPushButton::clicked, this, &TfrContas::btnResetarClick);
    // The lambda ignores the double-clicked index. Editing works from the current selection, which
    // single-row selection keeps on the clicked row.
    connect(gridContas, &QAbstractItemView::doubleClicked, this, [this] { btnEditarClick(); });
    // Only modelReset refreshes the summary. A model change that does not reset leaves the counts
    // as they were.
    connect(gModelo, &QAbstractItemModel::modelReset, this, &TfrContas::atualizarResumo);
    atualizarResumo();
}

void TfrContas::ajustarColunas() {
    for (int c = 0; c < ModeloContas::qtdColunas; ++c) {
        gridContas->setColumnWidth(c, ModeloContas::larguraColuna(c));
        gridContas->setColumnHidden(c, ModeloContas::colunaEscondida(c));
    }
}

void TfrContas::atualizarResumo() {
    // Only rows with a non-empty email count as registered. For example, three rows, one of them
    // without an email, give "2 contas cadastradas".
    int contas = 0;
    for (const ModeloContas::Linha& l : gModelo->linhas())
        if (!l.email.isEmpty())
            ++contas;
    const int livres = gModelo->GetQtdContasDisponiveis();
    // With no registered account, the available count and the unreadable-password count are not
    // shown. Only the prompt to add an account appears.
    if (contas == 0) {
        lblResumo->setText(QStringLiteral("Nenhuma conta cadastrada. Clique em \"Adicionar conta "
                                          "de email\" para começar."));
        return;
    }
    const QString cadastradas = contas == 1 ? QStringLiteral("1 conta cadastrada")
                                            : QStringLiteral("%1 contas cadastradas").arg(contas);
    const QString disponiveis = livres == 1
                                    ? QStringLiteral("1 disponível para envio")
                                    : QStringLiteral("%1 disponíveis para envio").arg(livres);
    QString resumo = cadastradas + QStringLiteral(", ") + disponiveis;
    // Accounts with unreadable passwords add a second sentence in singular or plural form. For
    // example, 2 gives ". 2 contas precisam da senha digitada de novo: ...".
    const int semSenha = gModelo->qtdSenhasIlegiveis();
    if (semSenha > 0)
        resumo += semSenha == 1 ? QStringLiteral(". 1 conta precisa da senha digitada de novo: "
                                                 "dê um duplo clique nela")
                                : QStringLiteral(". %1 contas precisam da senha digitada de novo: "
                                                 "dê um duplo clique em cada uma")
                                      .arg(semSenha);
    lblResumo->setText(resumo);
}

int TfrContas::linhaSelecionada() const {
    const QModelIndexList linhas = gridContas->selectionModel()->selectedRows();
    // With SingleSelection there is at most one selected row, and first() is that row.
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

void TfrContas::selecionarLinha(int linha) {
    const int total = gModelo->rowCount();
    // An empty table, or -1 meaning nothing was selected, clears the selection instead of
    // selecting a row.
    if (total == 0 || linha < 0) {
        gridContas->clearSelection();
        return;
    }
    // Clamps the row to the new table size. For example, deleting row 4 of 5 leaves 4 rows, so row
    // 4 becomes row 3, the new last row.
    linha = qMin(linha, total - 1);
    // ClearAndSelect with Rows moves the current index and selects the whole row, so
    // linhaSelecionada reads the same row back.
    gridContas->selectionModel()->setCurrentIndex(
        gModelo->index(linha, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrContas::carregarContasGrid() {
    // The row is captured before the reload because the model reset discards the view's selection.
    const int linha = linhaSelecionada();
    gModelo->carregarContasGrid();
    selecionarLinha(linha);
}

bool TfrContas::temContaAtiva() const {
    return gModelo->temContaAtiva();
}

int TfrContas::GetQtdContasDisponiveis() const {
    return gModelo->GetQtdContasDisponiveis();
}

void TfrContas::btnNovaContaClick() {
    // prepararNovaConta runs whether or not a dialog exists. The dialog's return value is ignored,
    // and the grid is reloaded either way.
    gModelo->prepararNovaConta();
    if (gDialogo)
        gDialogo->abrirDialogoConta(QString());
    carregarContasGrid();
}

void TfrContas::btnEditarClick() {
    const int linha = linhaSelecionada();
    // contaParaEditar turns the row into an email. An empty result stops here, with no dialog and
    // no reload.
    const QString email = gModelo->contaParaEditar(linha);
    if (email.isEmpty())
        return;
    if (gDialogo)
        gDialogo->abrirDialogoConta(email);
    // Reloads and then reselects the row captured before the dialog opened, as carregarContasGrid
    // does.
    gModelo->carregarContasGrid();
    selecionarLinha(linha);
}

void TfrContas::btnExcluirContaClick() {
    const int linha = linhaSelecionada();
    // Reselects only when the deletion succeeded. The same index then points at the row that
    // followed, or is clamped to the new last row.
    if (gModelo->excluirConta(linha))
        selecionarLinha(linha);
}

void TfrContas::btnDesativarClick() {
    const int linha = linhaSelecionada();
    // Toggle and reset restore the selection at the same index without checking the model's
    // result.
    gModelo->ativarDesativar(linha);
    selecionarLinha(linha);
}

void TfrContas::btnResetarClick() {
    const int linha = linhaSelecionada();
    gModelo->zerarConsumo(linha);
    selecionarLinha(linha);
}
