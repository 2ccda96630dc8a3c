/*
 * Builds the attachments panel: a title, a button row, a tree view over a ModeloAnexos that reads
 * the shared ListaAnexos, a drop hint, and a footer with the file count and the total size. Files
 * are added through addListFile, whether they come from the file dialog, from a drop or from
 * another caller. Removals go straight to ListaAnexos. The list's alterada signal refreshes the
 * footer. Showing the panel reloads the model and the footer, and hiding it calls
 * ListaAnexos::updateAnexos. Delete on the tree and the "Excluir tudo" button each ask for
 * confirmation before removing anything.
 */
#include "TfrmAnexos.h"

#include "DialogosEditor.h"
#include "compose/ListaAnexos.h"
#include "compose/ModeloAnexos.h"
#include "core/Notificador.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

// gLista and gDialogos are reference members, so the list and the dialog provider must outlive
// this widget.
TfrmAnexos::TfrmAnexos(ListaAnexos& lista, DialogosEditor& dialogos, QWidget* parent)
    : QWidget(parent), gLista(lista), gDialogos(dialogos) {
    setObjectName(QStringLiteral("frmAnexos"));
    // Without accepting drops, Qt never calls dragEnterEvent or dropEvent on this widget.
    setAcceptDrops(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    auto* titulo = new QLabel(QStringLiteral("Arquivos anexos"), this);
    QFont f = titulo->font();
    f.setPixelSize(18);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setStyleSheet(QStringLiteral("color:#123b63;"));
    v->addWidget(titulo);

    auto* botoes = new QHBoxLayout;
    btnAnexar = new QPushButton(QStringLiteral("Anexar arquivo"), this);
    btnAnexar->setObjectName(QStringLiteral("btnAnexar"));
    btnExcluirTudo = new QPushButton(QStringLiteral("Excluir tudo"), this);
    btnExcluirTudo->setObjectName(QStringLiteral("btnExcluirTudo"));
    btnTutorial = new QPushButton(QStringLiteral("Tutorial em vídeo"), this);
    btnTutorial->setObjectName(QStringLiteral("btnTutorial"));
    botoes->addWidget(btnAnexar);
    botoes->addWidget(btnExcluirTudo);
    botoes->addStretch(1);
    botoes->addWidget(btnTutorial);
    v->addLayout(botoes);

    // The model is a child of this widget and takes its rows from gLista. The tree gets fixed
    // starting widths for the file-name and size columns, and its last column stretches.
    gModelo = new ModeloAnexos(gLista, this);
    lstFiles = new QTreeView(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setModel(gModelo);
    lstFiles->setRootIsDecorated(false);
    lstFiles->setUniformRowHeights(true);
    lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstFiles->setAlternatingRowColors(true);
    lstFiles->header()->setStretchLastSection(true);
    lstFiles->setColumnWidth(ModeloAnexos::colArquivo, 240);
    lstFiles->setColumnWidth(ModeloAnexos::colTamanho, 110);
    // The filter lets eventFilter see Delete pressed in the tree before the view handles the key
    // itself.
    lstFiles->installEventFilter(this);
    v->addWidget(lstFiles, 1);

    lblDica = new QLabel(QStringLiteral("Você também pode arrastar arquivos da área de trabalho ou "
                                        "do explorador de arquivos"),
                         this);
    lblDica->setStyleSheet(QStringLiteral("color:#5b6b7b;"));
    v->addWidget(lblDica);

    auto* rodape = new QHBoxLayout;
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTamanho = new QLabel(this);
    lblTamanho->setObjectName(QStringLiteral("lblTamanho"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    rodape->addWidget(lblTotal);
    rodape->addSpacing(24);
    rodape->addWidget(lblTamanho);
    rodape->addStretch(1);
    rodape->addWidget(btnFechar);
    v->addLayout(rodape);

    // The dialog may return any number of paths, including none. Each one goes through
    // addListFile, so blank entries are dropped and the footer is refreshed.
    connect(btnAnexar, &QPushButton::clicked, this, [this] {
        for (const QString& c : gDialogos.arquivosParaAnexar(this))
            addListFile(c);
    });
    connect(btnExcluirTudo, &QPushButton::clicked, this, &TfrmAnexos::excluirTudo);
    connect(btnTutorial, &QPushButton::clicked, this, &TfrmAnexos::pedirTutorial);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmAnexos::fechar);
    // Any change to the list, including changes made by other code, refreshes the count and size
    // labels. The direct call below fills the footer before the first change arrives.
    connect(&gLista, &ListaAnexos::alterada, this, &TfrmAnexos::updateStatus);
    updateStatus();
}

void TfrmAnexos::addListFile(const QString& filePath) {
    // Only blank or whitespace-only paths are rejected here. Whether the file exists is not
    // checked, unlike in adicionarLargados.
    if (filePath.trimmed().isEmpty())
        return;
    gLista.adicionar(filePath); // repetido: a lista o ignora
    // Refreshes the footer directly, without relying on the list to signal a change.
    updateStatus();
}

// QFileInfo::isFile filters out folders and missing paths, so dropping a directory adds nothing
// for it.
void TfrmAnexos::adicionarLargados(const QStringList& caminhos) {
    for (const QString& c : caminhos)
        if (QFileInfo(c).isFile())
            addListFile(c);
}

void TfrmAnexos::loadAnexos() {
    gModelo->recarregar();
    updateStatus();
}

void TfrmAnexos::updateAnexos() {
    gLista.updateAnexos();
}

// Each row's byte count is converted by ListaAnexos::kb before it is added. The result is
// therefore a sum of per-file values and can differ from converting the combined byte count once.
qint64 TfrmAnexos::getTamanhoAnexos() const {
    qint64 total = 0;
    for (int i = 0; i < gModelo->rowCount(); ++i)
        total += ListaAnexos::kb(gModelo->bytes(i));
    return total;
}

void TfrmAnexos::updateStatus() {
    lblTotal->setText(QStringLiteral("Total de anexos: %1").arg(gLista.quantidade()));
    lblTamanho->setText(QStringLiteral("Tamanho dos anexos: ") +
                        ListaAnexos::textoTotal(getTamanhoAnexos()));
}

// Nothing happens with no rows selected, or if the answer is anything other than mrSim. Row
// numbers are turned into paths first, and all of the paths go to the list in a single remover
// call.
void TfrmAnexos::removerSelecionados() {
    const QModelIndexList linhas = lstFiles->selectionModel()->selectedRows();
    if (linhas.isEmpty())
        return;
    if (msgPergunta(QStringLiteral("Remover os anexos selecionados?")) != mrSim)
        return;
    QStringList caminhos;
    for (const QModelIndex& i : linhas)
        caminhos << gModelo->caminho(i.row());
    gLista.remover(caminhos);
}

void TfrmAnexos::excluirTudo() {
    // An empty list returns before the question is asked, so the user is never asked to confirm a
    // no-op.
    if (gLista.quantidade() == 0)
        return;
    if (msgPergunta(QStringLiteral("Remover todos os anexos?")) != mrSim)
        return;
    gLista.limpar();
}

void TfrmAnexos::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Every time the panel appears, the rows and the footer are reloaded from the list.
    loadAnexos();
}

void TfrmAnexos::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Every hide, whatever the cause, runs the list's updateAnexos.
    updateAnexos();
}

void TfrmAnexos::dragEnterEvent(QDragEnterEvent* e) {
    // Any drag carrying URLs is accepted here. Non-local URLs and non-files are filtered out
    // later, on drop.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TfrmAnexos::dropEvent(QDropEvent* e) {
    // Non-local URLs are skipped, and adicionarLargados keeps only regular files. The proposed
    // action is accepted even when nothing ends up being added.
    QStringList caminhos;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile())
            caminhos << u.toLocalFile();
    adicionarLargados(caminhos);
    e->acceptProposedAction();
}

bool TfrmAnexos::eventFilter(QObject* o, QEvent* e) {
    // Delete in the tree is consumed so the view does not act on it. Every other event, from any
    // object, goes to the base filter.
    if (o == lstFiles && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        removerSelecionados();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TfrmAnexos::keyPressEvent(QKeyEvent* e) {
    // Escape emits fechar and is not passed on to the base class.
    if (e->key() == Qt::Key_Escape) {
        emit fechar();
        return;
    }
    QWidget::keyPressEvent(e);
}
