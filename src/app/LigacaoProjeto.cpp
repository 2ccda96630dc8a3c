/*
 * Connects the project operations (OperacoesProjeto) to the main window. It adds a row of project
 * buttons at the top of the "Mensagem" tab and routes their clicks to the operations. It also
 * answers the participant callbacks, through which the operations read and rewrite the campaign on
 * screen. That campaign lives in the Campanha singleton and in the message page and recipient list
 * reached through AbasNovoEmail. The message page may be absent, and the callbacks then skip it.
 * The dialog callbacks forward to gDialogos.
 */
#include "app/LigacaoProjeto.h"

#include "app/AbasNovoEmail.h"
#include "compose/UltimaMensagem.h"
#include "compose/ui/PaginaMensagem.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "core/ui/Controles.h"
#include "core/ui/TfrmMain.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "sending/Campanha.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPushButton>

LigacaoProjeto::LigacaoProjeto(TfrmMain* frmMain, AbasNovoEmail* abas)
    : QObject(frmMain), gMain(frmMain), gAbas(abas), gOperacoes(*this) {
    montarBotoes();
    // "Nova mensagem" na árvore começa um projeto novo, como o botão.
    gMain->cmdNovoProjeto.ligar(this, [this] { gOperacoes.novoProjeto(); });
}

void LigacaoProjeto::setDialogos(DialogosProjeto* dialogos) {
    // A null argument brings back the default dialogs, so gDialogos is never null and the three
    // forwarders below call it without a check.
    gDialogos = dialogos ? dialogos : &gDialogosPadrao;
}

void LigacaoProjeto::montarBotoes() {
    QWidget* aba = gMain->tabMensagem;
    auto* linha = new QWidget(aba);
    linha->setObjectName(QStringLiteral("pnlProjeto"));
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    btnNovoProjeto =
        Controles::botao(QStringLiteral("btnNovoProjeto"), QStringLiteral("Novo projeto"), linha,
                         QStyle::SP_FileIcon, QStringLiteral("Começa uma campanha nova"));
    btnAbrirProjeto = Controles::botao(
        QStringLiteral("btnAbrirProjeto"), QStringLiteral("Abrir projeto"), linha,
        QStyle::SP_DialogOpenButton, QStringLiteral("Carrega uma campanha salva (.zip)"));
    btnSalvarProjeto = Controles::botao(
        QStringLiteral("btnSalvarProjeto"), QStringLiteral("Salvar projeto"), linha,
        QStyle::SP_DialogSaveButton,
        QStringLiteral("Salva a mensagem, a lista, as configurações e os anexos num arquivo"));
    btnSalvarComo = Controles::botao(QStringLiteral("btnSalvarComo"), QStringLiteral("..."), linha,
                                     QStyle::SP_CustomBase, QStringLiteral("Salvar como..."));
    btnSalvarComo->setFixedWidth(36);
    h->addWidget(Controles::rotulo(QStringLiteral("Projeto:"), linha, true));
    h->addWidget(btnNovoProjeto);
    h->addWidget(btnAbrirProjeto);
    h->addWidget(btnSalvarProjeto);
    h->addWidget(btnSalvarComo);
    h->addStretch(1);
    // The row is placed only when the tab's layout is a QBoxLayout, at index 0 so it sits above
    // everything else; otherwise it is a child of the tab with no layout position.
    if (auto* l = qobject_cast<QBoxLayout*>(aba->layout()))
        l->insertWidget(0, linha);

    connect(btnNovoProjeto, &QPushButton::clicked, this, [this] { gOperacoes.novoProjeto(); });
    connect(btnAbrirProjeto, &QPushButton::clicked, this, &LigacaoProjeto::abrirProjetoClick);
    connect(btnSalvarProjeto, &QPushButton::clicked, this, [this] { salvarProjetoClick(false); });
    connect(btnSalvarComo, &QPushButton::clicked, this, [this] { salvarProjetoClick(true); });
}

void LigacaoProjeto::salvarProjetoClick(bool forcarDialog) {
    // Runs before anything is written, so the save works from the editor's refreshed source.
    if (PaginaMensagem* m = gAbas->mensagem())
        m->frHTMLEditor1->updateSource();
    // O primeiro projeto leva a lista inteira: a janela dela nasce (com a última lista)
    // antes de gravar.
    if (gOperacoes.gLastSavedFile.trimmed().isEmpty()) {
        gMain->mostrarAba(TfrmMain::abaDestinatarios);
        // Called only for its side effect of creating the recipients window; the returned pointer
        // is not used.
        gAbas->lista();
    }
    gOperacoes.SalvarProjeto(forcarDialog);
    gMain->mostrarAba(TfrmMain::abaMensagem);
}

void LigacaoProjeto::abrirProjetoClick() {
    // A janela da lista nasce sem carregar a lista gravada: quem decide o que entra nela
    // é o projeto.
    gMain->gIgnorarLastFile = true;
    // The flag goes back to false on both the normal and the exception path; left true, a later
    // list window would skip loading the saved list.
    try {
        gMain->mostrarAba(TfrmMain::abaDestinatarios);
        gAbas->lista();
        gOperacoes.AbrirProjeto();
    } catch (...) {
        gMain->gIgnorarLastFile = false;
        throw;
    }
    gMain->gIgnorarLastFile = false;
    gMain->mostrarAba(TfrmMain::abaMensagem);
}

// ---------------------------------------------------------------------------- diálogos

QString LigacaoProjeto::escolherDestino(const QString& pasta, const QString& proposto) {
    return gDialogos->escolherDestino(gMain, pasta, proposto);
}

QStringList LigacaoProjeto::escolherProjetos(const QString& pasta) {
    return gDialogos->escolherProjetos(gMain, pasta);
}

bool LigacaoProjeto::escolherPartes(EscolhaAbertura& escolha) {
    return gDialogos->escolherPartes(gMain, escolha);
}

// ---------------------------------------------------------------------------- campanha

QString LigacaoProjeto::assunto() const {
    return Campanha::instancia().assunto();
}

bool LigacaoProjeto::versaoTextoVazia() const {
    PaginaMensagem* m = gAbas->mensagem();
    // No message page counts as an empty text version.
    return !m || m->corpoTexto().trimmed().isEmpty();
}

int LigacaoProjeto::qtdDestinatarios() const {
    TfrmLista* l = gAbas->formDestinatarios();
    // Row count minus one, floored at zero: 11 rows give 10 recipients, an empty grid gives 0
    // rather than -1, and no recipients window gives 0.
    return l ? qMax(0, l->lista().RowCount() - 1) : 0;
}

bool LigacaoProjeto::gravarArquivosTrabalho(QString& erro) {
    // Writes the message, recipients, campaign settings and attachments in that order and stops at
    // the first failure with erro set; a message failure keeps the text salvarMensagem put in
    // erro, and the result of salvarDestinatarios is not checked.
    if (PaginaMensagem* m = gAbas->mensagem(); m && !m->salvarMensagem(&erro))
        return false;
    gAbas->salvarDestinatarios();
    if (!Campanha::instancia().salvar()) {
        erro = QStringLiteral("as configurações da campanha não puderam ser gravadas");
        return false;
    }
    if (PaginaMensagem* m = gAbas->mensagem(); m && !m->salvarAnexos()) {
        erro = QStringLiteral("a lista de anexos não pôde ser gravada");
        return false;
    }
    return true;
}

void LigacaoProjeto::recarregarMensagem() {
    PaginaMensagem* m = gAbas->mensagem();
    if (!m)
        return;
    // The text version is cleared afterwards only when its file is missing, so a project that has
    // one keeps what was loaded.
    m->carregarUltimaMensagem();
    // Um projeto sem versão texto não herda a da campanha que estava na tela.
    if (!QFile::exists(UltimaMensagem::caminhoTexto()))
        m->frHTMLEditor1->setCorpoTexto(QString());
}

void LigacaoProjeto::recarregarConfiguracoes() {
    Campanha::instancia().carregar();
}

void LigacaoProjeto::recarregarAnexos() {
    if (PaginaMensagem* m = gAbas->mensagem())
        m->carregarAnexos();
}

void LigacaoProjeto::zerarDestinatarios() {
    // Uses lista() rather than formDestinatarios(), the same call the save and open clicks use to
    // bring the window into being, and dereferences it without a null check.
    ListaTrabalho& l = gAbas->lista()->lista();
    // The grid is first emptied, then started again, in that order.
    l.gridZerar();
    l.gridStart();
}

void LigacaoProjeto::carregarDestinatarios() {
    gAbas->lista()->carregarUltimaLista();
    // Refreshes the "To" field from the list that was just loaded.
    gAbas->updateCampoPara();
}

void LigacaoProjeto::comecarDoZero() {
    gMain->mostrarPagina(TfrmMain::pgNovoEmail);
    gMain->mostrarAba(TfrmMain::abaMensagem);
    if (PaginaMensagem* m = gAbas->mensagem()) {
        m->frHTMLEditor1->novoDocumento();
        // Sem o motor web (não subiu a tempo), o documento novo entra pelo código-fonte.
        if (!m->frHTMLEditor1->motorPronto())
            m->frHTMLEditor1->carregarFonte(QString());
        m->frHTMLEditor1->setCorpoTexto(QString());
        m->gListaAnexos.limpar();
        m->updateBtnAnexos();
    }
    // formDestinatarios() does not create the window, so a recipients window that never opened is
    // left alone here.
    if (TfrmLista* l = gAbas->formDestinatarios()) {
        l->lista().gridZerar();
        l->lista().gridStart();
    }
    Campanha::instancia().setAssunto(QString());
    gAbas->updateCampoPara();
    // The page and tab are shown again after the editor, attachments, list and subject have been
    // cleared.
    gMain->mostrarPagina(TfrmMain::pgNovoEmail);
    gMain->mostrarAba(TfrmMain::abaMensagem);
}

void LigacaoProjeto::gravarMensagemELista() {
    if (PaginaMensagem* m = gAbas->mensagem())
        m->salvarMensagem();
    gAbas->salvarDestinatarios();
}
