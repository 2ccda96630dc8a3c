/*
 * Builds the history page: two group boxes, for recently opened lists and for saved lists. Each
 * has a search field, buttons and a table over its own ModeloHistorico. Buttons, row activation
 * and the Delete key all call slots. These read the selected row through linhaAtual and pass it or
 * its path to HistoricoListas or ImportacaoLista. A successful open emits voltarParaLista.
 * atualizar reloads the data and is meant to run each time the page is shown.
 */
#include "lists/ui/PaginaHistorico.h"

#include "core/AbridorEnderecos.h"
#include "core/Pasta.h"
#include "core/ui/Controles.h"
#include "lists/HistoricoListas.h"
#include "lists/ImportacaoLista.h"

#include <QBoxLayout>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QUrl>

PaginaHistorico::PaginaHistorico(HistoricoListas& historico, ImportacaoLista& importacao,
                                 AbridorEnderecos& abridor, QWidget* parent)
    : QWidget(parent), gHistorico(historico), gImportacao(importacao), gAbridor(abridor),
      gModeloRecentes(new ModeloHistorico(historico, ModeloHistorico::Recentes, this)),
      gModeloSalvas(new ModeloHistorico(historico, ModeloHistorico::Salvas, this)) {
    setObjectName(QStringLiteral("pgHistorico"));
    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(Controles::titulo(QStringLiteral("Histórico"), this));
    topo->addStretch(1);
    // The label names ESC, but no Escape shortcut is created here.
    btnVoltar = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack),
                                QStringLiteral("Voltar para a lista (ESC)"), this);
    btnVoltar->setAutoDefault(false);
    connect(btnVoltar, &QPushButton::clicked, this, &PaginaHistorico::voltarParaLista);
    topo->addWidget(btnVoltar);
    lay->addLayout(topo);

    // f may be a member function pointer or a lambda, and connect accepts both with this page as
    // the context.
    auto botao = [this](const QString& texto, auto f) {
        auto* b = new QPushButton(texto, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, f);
        return b;
    };
    // criarLista fills lstRecentes and edtLocalizarRecentes through its reference parameters, so
    // they exist only after this call. The setObjectName lines below depend on that. A stretch of
    // 1 on both groups shares the height equally.
    lay->addWidget(criarLista(QStringLiteral("Listas abertas recentemente"), lstRecentes,
                              edtLocalizarRecentes, gModeloRecentes,
                              {botao(QStringLiteral("Abrir"), &PaginaHistorico::abrirRecente),
                               botao(QStringLiteral("Remover"), &PaginaHistorico::removerRecente)}),
                   1);
    lay->addWidget(
        criarLista(
            QStringLiteral("Listas salvas"), lstFiles, edtLocalizarSalvas, gModeloSalvas,
            {botao(QStringLiteral("Abrir"), &PaginaHistorico::abrirSalva),
             botao(QStringLiteral("Excluir"), &PaginaHistorico::excluirSalva),
             botao(QStringLiteral("Atualizar"), [this] { gHistorico.exibirListasSalvas(); }),
             botao(QStringLiteral("Abrir pasta das listas"), &PaginaHistorico::abrirPastaListas)}),
        1);
    lstRecentes->setObjectName(QStringLiteral("lstRecentes"));
    lstFiles->setObjectName(QStringLiteral("lstFiles"));

    // Activating a row opens it the same way the "Abrir" button does.
    connect(lstRecentes, &QTableView::activated, this, &PaginaHistorico::abrirRecente);
    connect(lstFiles, &QTableView::activated, this, &PaginaHistorico::abrirSalva);
    // Qt::WidgetShortcut makes Delete act only while that table has focus. So one key removes a
    // recent entry in one table and deletes a saved list in the other.
    auto* delRecente = new QShortcut(QKeySequence(Qt::Key_Delete), lstRecentes);
    delRecente->setContext(Qt::WidgetShortcut);
    connect(delRecente, &QShortcut::activated, this, &PaginaHistorico::removerRecente);
    auto* delSalva = new QShortcut(QKeySequence(Qt::Key_Delete), lstFiles);
    delSalva->setContext(Qt::WidgetShortcut);
    connect(delSalva, &QShortcut::activated, this, &PaginaHistorico::excluirSalva);
}

// view and busca are out-parameters: the created table and search field are written into the
// caller's members.
QWidget* PaginaHistorico::criarLista(const QString& titulo, QTableView*& view, QLineEdit*& busca,
                                     ModeloHistorico* modelo, const QList<QPushButton*>& botoes) {
    auto* g = new QGroupBox(titulo, this);
    auto* lay = new QVBoxLayout(g);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Localizar:"), g));
    busca = new QLineEdit(g);
    busca->setClearButtonEnabled(true);
    linha->addWidget(busca, 1);
    for (QPushButton* b : botoes)
        linha->addWidget(b);
    lay->addLayout(linha);
    view = new QTableView(g);
    view->setModel(modelo);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // The first three columns get fixed widths, and the last column stretches to fill the rest.
    view->setColumnWidth(0, 260);
    view->setColumnWidth(1, 90);
    view->setColumnWidth(2, 110);
    view->setAlternatingRowColors(true);
    lay->addWidget(view);
    // Local copies let the lambdas capture the two pointers by value.
    QTableView* v = view;
    QLineEdit* b = busca;
    // Typing searches from the selected row, while Enter moves on to the next match.
    connect(busca, &QLineEdit::textChanged, this, [this, v, b] { localizar(v, b, false); });
    connect(busca, &QLineEdit::returnPressed, this, [this, v, b] { localizar(v, b, true); });
    return g;
}

int PaginaHistorico::linhaAtual(QTableView* view) const {
    const QModelIndexList s = view->selectionModel()->selectedRows();
    // Single selection means the first selected row is the only one. With no selection the result
    // is -1.
    return s.isEmpty() ? -1 : s.first().row();
}

void PaginaHistorico::localizar(QTableView* view, QLineEdit* busca, bool proxima) {
    // The view picks the data list, and the table rows are taken to be in the same order as that
    // list.
    const auto& lista = view == lstRecentes ? gHistorico.recentes() : gHistorico.salvas();
    // Example: no selection gives -1, so the search starts at 0. With proxima, 5 items and row 4
    // selected, (4 + 1) % 5 = 0 wraps to the top.
    int atual = std::max(0, linhaAtual(view));
    if (proxima)
        atual = lista.isEmpty() ? 0 : (atual + 1) % int(lista.size());
    const int achou = HistoricoListas::localizar(lista, busca->text(), atual);
    // No match leaves the selection where it was.
    if (achou < 0)
        return;
    view->selectRow(achou);
    view->scrollTo(view->model()->index(achou, 0));
}

void PaginaHistorico::atualizar() {
    // The recent lists are reloaded every time. The saved folder is scanned only while the saved
    // list is empty; otherwise only the counts are refreshed.
    gHistorico.recentesLoad();
    if (gHistorico.salvas().isEmpty())
        gHistorico.exibirListasSalvas();
    else
        gHistorico.listaUpdateCountSalvas();
}

void PaginaHistorico::abrirRecente() {
    const int i = linhaAtual(lstRecentes);
    // With nothing selected, an empty path goes to abrirDoHistorico. The page returns to the list
    // only when that call reports success.
    const QString caminho = i < 0 ? QString() : gHistorico.recentes().at(i).caminho;
    if (gImportacao.abrirDoHistorico(caminho))
        emit voltarParaLista();
}

void PaginaHistorico::abrirSalva() {
    const int i = linhaAtual(lstFiles);
    const QString caminho = i < 0 ? QString() : gHistorico.salvas().at(i).caminho;
    if (gImportacao.abrirDoHistorico(caminho))
        emit voltarParaLista();
}

void PaginaHistorico::removerRecente() {
    // -1 is passed when nothing is selected, and HistoricoListas::removerRecente receives it as
    // is.
    gHistorico.removerRecente(linhaAtual(lstRecentes));
}

void PaginaHistorico::excluirSalva() {
    gHistorico.excluirSalva(linhaAtual(lstFiles));
}

void PaginaHistorico::abrirPastaListas() {
    // mkpath creates the folder if it is missing, so the folder can always be opened. It also
    // succeeds when the folder already exists.
    QDir().mkpath(Pasta::listas());
    gAbridor.abrir(QUrl::fromLocalFile(Pasta::listas()));
}
