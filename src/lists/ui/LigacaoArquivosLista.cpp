/*
 * Owns the file picker, history, import and save objects and wires them to the list window. The
 * import and save objects take references to the list, the history and the picker. The initialiser
 * list builds them in their header declaration order, so those references are ready. The
 * constructor then links the window's commands to lambdas, adds "Importar..." and "Histórico" to
 * the open menu, and adds the history page to the window's stack. The destructor detaches the
 * import object from the list's paste handling.
 */
#include "lists/ui/LigacaoArquivosLista.h"

#include "core/Comando.h"
#include "core/ui/AbridorSistema.h"
#include "extraction/TdtmExtrator.h"
#include "lists/GravacaoLista.h"
#include "lists/HistoricoListas.h"
#include "lists/ImportacaoLista.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/EscolhaArquivosJanela.h"
#include "lists/ui/PaginaHistorico.h"
#include "lists/ui/TfrmLista.h"

#include <QCursor>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

LigacaoArquivosLista::LigacaoArquivosLista(TfrmLista* frm)
    : QObject(frm), gFrm(frm), gEscolha(std::make_unique<EscolhaArquivosJanela>(frm)),
      gHistorico(std::make_unique<HistoricoListas>()),
      gImportacao(std::make_unique<ImportacaoLista>(frm->lista(), *gHistorico, *gEscolha)),
      gGravacao(std::make_unique<GravacaoLista>(frm->lista(), *gHistorico, *gEscolha)) {
    // Recent lists are loaded once at startup, so the history is filled before any page asks for
    // it.
    gHistorico->recentesLoad();
    gListaColagem = &frm->lista();
    // Pasted data in the list is handed to gImportacao. The destructor clears this, since
    // gImportacao is destroyed with this object.
    gListaColagem->setLeitorColagem(gImportacao.get());

    // Shorthand that links one of the window's external commands to a lambda of this object.
    auto ligar = [this, frm](TfrmLista::ComandoExterno c, auto f) {
        frm->comando(c).ligar(this, f);
    };
    ligar(TfrmLista::cmdAbrirArquivoTexto, [this] { abrirDialogo(TfrmAbrir::pgArquivoTexto); });
    ligar(TfrmLista::cmdAbrirExcel, [this] { abrirDialogo(TfrmAbrir::pgArquivoExcel); });
    ligar(TfrmLista::cmdExtrairEmails, [this] {
        abrirDialogo(TfrmAbrir::pgExtrairTexto);
        // o que veio de um texto não é arquivo nenhum
        gFrm->lista().gArquivo.clear();
        gFrm->lista().showStatus();
    });
    ligar(TfrmLista::cmdSalvar, [this] { gGravacao->salvar(); });
    ligar(TfrmLista::cmdSalvarComo, [this] { salvarComo(); });
    // The auto-saved list is loaded by ImportacaoLista::carregarDestinatarios.
    ligar(TfrmLista::cmdCarregarUltimaLista, [this] { gImportacao->carregarDestinatarios(); });

    // "Importar..." e "Histórico" entram no menu "Abrir / Inserir", depois da extração.
    QMenu* m = frm->btnAbrir->menu();
    m->addSeparator();
    // Kept in public members so the window can reach these menu entries.
    actImportar = m->addAction(QStringLiteral("Importar..."));
    connect(actImportar, &QAction::triggered, this, &LigacaoArquivosLista::importar);
    actHistorico = m->addAction(QStringLiteral("Histórico"));
    connect(actHistorico, &QAction::triggered, this, &LigacaoArquivosLista::mostrarHistorico);

    gPaginaHistorico =
        new PaginaHistorico(*gHistorico, *gImportacao, AbridorSistema::padrao(), frm);
    // The page lives in the window's stack. Its voltarParaLista signal switches back to the list
    // page.
    frm->adicionarPagina(gPaginaHistorico);
    connect(gPaginaHistorico, &PaginaHistorico::voltarParaLista, frm,
            &TfrmLista::mostrarPaginaLista);
    // As barras da lista somem enquanto o histórico aparece.
    if (QWidget* barra = frm->findChild<QWidget*>(QStringLiteral("pnlFerramentas")))
        connect(frm->paginas, &QStackedWidget::currentChanged, barra, [this, barra](int) {
            // Re-checked on each page change, so the toolbar is hidden only while the history page
            // is current. Without a child named pnlFerramentas, nothing is connected.
            barra->setVisible(gFrm->paginas->currentWidget() != gPaginaHistorico);
        });
}

LigacaoArquivosLista::~LigacaoArquivosLista() {
    // gListaColagem is a QPointer, so it is null when the list was destroyed first and the detach
    // is skipped.
    if (gListaColagem)
        gListaColagem->setLeitorColagem(nullptr);
}

void LigacaoArquivosLista::abrirDialogo(TfrmAbrir::Pagina pagina) {
    // The modal dialog lives on the stack. After it closes, the list page comes back and the
    // columns are resized to whatever it loaded.
    TfrmAbrir dlg(*gImportacao, TdtmExtrator::instancia(), pagina, gFrm);
    dlg.exec();
    gFrm->mostrarPaginaLista();
    gFrm->autoDimensionarColunas();
}

void LigacaoArquivosLista::importar() {
    gImportacao->importar();
    // Runs after every import, whether or not rows were added.
    gImportacao->eliminarFinalBranco();
}

void LigacaoArquivosLista::salvarComo() {
    // When no choice is needed, the whole list is saved. Otherwise a menu at the cursor asks, and
    // dismissing it saves nothing.
    if (!gGravacao->salvarComoPedeEscolha()) {
        gGravacao->salvarComo(false);
        return;
    }
    QMenu menu(gFrm);
    QAction* tudo = menu.addAction(QStringLiteral("Salvar tudo..."));
    QAction* marcados = menu.addAction(QStringLiteral("Salvar itens marcados..."));
    QAction* escolha = menu.exec(QCursor::pos());
    if (escolha == tudo)
        gGravacao->salvarComo(false);
    else if (escolha == marcados)
        gGravacao->salvarComo(true);
}

void LigacaoArquivosLista::mostrarHistorico() {
    gFrm->mostrarPagina(gPaginaHistorico);
    // The data is reloaded before focus goes to the recent table.
    gPaginaHistorico->atualizar();
    gPaginaHistorico->lstRecentes->setFocus();
}

bool LigacaoArquivosLista::salvarDestinatarios(bool somenteEmails) {
    // Forwards to GravacaoLista and returns its result.
    return gGravacao->salvarDestinatarios(somenteEmails);
}
