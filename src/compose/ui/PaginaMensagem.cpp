/*
 * Builds and drives a campaign's message tab. An action row and a TfrHTMLEditor go into the
 * message tab and a TfrmAnexos into the attachments tab, wired to the campaign, the attachment
 * list and a message importer. Opcoes may supply a file opener and dialogs; when they do not, the
 * object creates desktop and Qt defaults and owns them. iniciarEditor delays starting the web
 * engine until the window is exposed. The last message and the attachments are loaded and saved
 * through UltimaMensagem and ListaAnexos. Short text pasted into the code editor can start an
 * import whose result replaces the source only if that text is still there.
 */
#include "PaginaMensagem.h"

#include "DialogosEditor.h"
#include "TfrHTMLEditor.h"
#include "TfrmAnexos.h"
#include "TfrmPageColor.h"
#include "compose/FormatosMensagem.h"
#include "compose/UltimaMensagem.h"
#include "compose/Visualizacao.h"
#include "core/Links.h"
#include "core/Notificador.h"
#include "sending/Campanha.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <utility>

namespace {
// O navegador do ambiente de trabalho.
class AbridorDesktop : public AbridorArquivos {
public:
    // Hands the local path to the desktop's default handler and returns whether openUrl succeeded.
    bool abrir(const QString& caminho) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    }
};

QLabel* rotuloLink(const QString& texto, QWidget* pai) {
    // The text is HTML-escaped so characters like "&" or "<" display as written. The "#" href only
    // makes the label a link: clicks reach linkActivated, which montar connects.
    auto* l = new QLabel(
        QStringLiteral("<a href=\"#\" style=\"color:#0b4f8a;\">%1</a>").arg(texto.toHtmlEscaped()),
        pai);
    l->setTextFormat(Qt::RichText);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// Nome da linha de config_links.txt com o endereço base do serviço de mensagens online.
const QString gLinkServico = QStringLiteral("mensagens_online");
} // namespace

PaginaMensagem::PaginaMensagem(QWidget* abaMensagem, QWidget* abaAnexos, Campanha& campanha,
                               QObject* parent)
    : PaginaMensagem(abaMensagem, abaAnexos, campanha, Opcoes{}, parent) {}

PaginaMensagem::PaginaMensagem(QWidget* abaMensagem, QWidget* abaAnexos, Campanha& campanha,
                               const Opcoes& opcoes, QObject* parent)
    : QObject(parent), gCampanha(campanha), gOpcoes(opcoes), gImportador(opcoes.importacao) {
    // Injected pointers are not owned. The defaults live in unique_ptr members so the pointers
    // stay valid for this object's lifetime.
    if (!gOpcoes.abridor) {
        gAbridorProprio = std::make_unique<AbridorDesktop>();
        gOpcoes.abridor = gAbridorProprio.get();
    }
    if (!gOpcoes.dialogos) {
        gDialogosProprios = std::make_unique<DialogosEditorPadrao>();
        gOpcoes.dialogos = gDialogosProprios.get();
    }
    // Must come after both defaults are set, since montar passes gOpcoes.dialogos to the editor
    // and to the attachments form.
    montar(abaMensagem, abaAnexos);
    connect(&gCampanha, &Campanha::alterada, this, &PaginaMensagem::aplicarFormato);
    connect(&gImportador, &ImportadorMensagem::importada, this, &PaginaMensagem::aoImportar);
    connect(&gImportador, &ImportadorMensagem::recusada, this,
            [](const QString&, const QString& erro) { msgErro(erro); });
    connect(&gListaAnexos, &ListaAnexos::alterada, this, &PaginaMensagem::updateBtnAnexos);
    // Applies the current format and button text right away instead of waiting for the first
    // change signal.
    aplicarFormato();
    updateBtnAnexos();
}

PaginaMensagem::~PaginaMensagem() {
    // QPointer turns widgets already destroyed with their parent tab into null, and deleting null
    // does nothing.
    for (const QPointer<QWidget>& w : gControles)
        delete w.data();
}

void PaginaMensagem::montar(QWidget* abaMensagem, QWidget* abaAnexos) {
    auto* linha = new QWidget(abaMensagem);
    linha->setObjectName(QStringLiteral("pnlAcoesMensagem"));
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    btnVisualizar = new QPushButton(QStringLiteral("Ver"), linha);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnVisualizar->setToolTip(QStringLiteral("Ver a mensagem no navegador"));
    btnAnexos = new QPushButton(linha);
    btnAnexos->setObjectName(QStringLiteral("btnAnexos"));
    btnCores = new QPushButton(QStringLiteral("Definir cores..."), linha);
    btnCores->setObjectName(QStringLiteral("btnCores"));
    btnCores->setToolTip(QStringLiteral("Trocar uma cor por outra em toda a mensagem"));
    lblLimparTudo = rotuloLink(QStringLiteral("Limpar tudo"), linha);
    lblLimparTudo->setObjectName(QStringLiteral("lblLimparTudo"));
    lblSelecionarTudo = rotuloLink(QStringLiteral("Selecionar tudo (CTRL + A)"), linha);
    lblSelecionarTudo->setObjectName(QStringLiteral("lblSelecionarTudo"));
    h->addWidget(btnVisualizar);
    h->addWidget(btnAnexos);
    h->addWidget(btnCores);
    h->addStretch(1);
    h->addWidget(lblLimparTudo);
    h->addSpacing(12);
    h->addWidget(lblSelecionarTudo);

    frHTMLEditor1 = new TfrHTMLEditor(abaMensagem, gOpcoes.dialogos);
    // Reuses the tab's existing box layout if it has one. The editor gets stretch 1 so it takes
    // the leftover height.
    if (auto* l = qobject_cast<QBoxLayout*>(abaMensagem->layout())) {
        l->addWidget(linha);
        l->addWidget(frHTMLEditor1, 1);
    } else {
        auto* nova = new QVBoxLayout(abaMensagem);
        nova->addWidget(linha);
        nova->addWidget(frHTMLEditor1, 1);
    }

    frmAnexos = new TfrmAnexos(gListaAnexos, *gOpcoes.dialogos, abaAnexos);
    // Any layout type works here, since only QLayout::addWidget is needed.
    if (auto* l = abaAnexos->layout())
        l->addWidget(frmAnexos);
    else
        (new QVBoxLayout(abaAnexos))->addWidget(frmAnexos);

    gControles = {frmAnexos, frHTMLEditor1, linha};

    connect(btnVisualizar, &QPushButton::clicked, this, &PaginaMensagem::btnVisualizarClick);
    connect(btnAnexos, &QPushButton::clicked, this, &PaginaMensagem::pedirAbaAnexos);
    connect(btnCores, &QPushButton::clicked, this, &PaginaMensagem::btnCoresClick);
    connect(lblLimparTudo, &QLabel::linkActivated, this, &PaginaMensagem::limparTudo);
    connect(lblSelecionarTudo, &QLabel::linkActivated, this, &PaginaMensagem::selecionarTudo);
    connect(frmAnexos, &TfrmAnexos::fechar, this, &PaginaMensagem::pedirAbaMensagem);
    connect(frmAnexos, &TfrmAnexos::pedirTutorial, this, &PaginaMensagem::pedirTutorial);
    connect(frHTMLEditor1, &TfrHTMLEditor::mmoCodeChange, this, &PaginaMensagem::aoMudarCodigo);
}

void PaginaMensagem::aplicarFormato() {
    const int f = gCampanha.formatoMensagem();
    // Skips when the format has not changed, so repeated alterada signals do not redo
    // showEditores. mostrarEditor sets -1 to force it.
    if (f == gFormatoAplicado)
        return;
    gFormatoAplicado = f;
    frHTMLEditor1->showEditores(f);
}

// ---------------------------------------------------------------------------- partida

void PaginaMensagem::iniciarEditor() {
    frHTMLEditor1->povoaFontes();
    // A negative delay turns off the automatic engine start.
    if (gOpcoes.atrasoMotorMs < 0)
        return;
    // O motor web leva um bom tempo para subir: a janela aparece primeiro. Quando ela é
    // exposta (já pintada), conta-se o atraso e o motor sobe, se a página da mensagem
    // não o tiver pedido antes.
    QWidget* janela = frHTMLEditor1->window();
    QWindow* w = janela ? janela->windowHandle() : nullptr;
    // Three cases: an exposed window starts the timer now, a window not yet exposed waits in
    // eventFilter, and with no native window the timer starts anyway.
    if (w && w->isExposed()) {
        QTimer::singleShot(gOpcoes.atrasoMotorMs, frHTMLEditor1, &TfrHTMLEditor::inicializaEditor);
    } else if (w) {
        gAguardandoJanela = true;
        w->installEventFilter(this);
    } else {
        QTimer::singleShot(gOpcoes.atrasoMotorMs, frHTMLEditor1, &TfrHTMLEditor::inicializaEditor);
    }
}

bool PaginaMensagem::eventFilter(QObject* o, QEvent* e) {
    // The flag makes the filter act only once. It is removed after the first Expose that finds the
    // window exposed.
    if (gAguardandoJanela && e->type() == QEvent::Expose) {
        auto* w = qobject_cast<QWindow*>(o);
        if (w && w->isExposed()) {
            gAguardandoJanela = false;
            w->removeEventFilter(this);
            QTimer::singleShot(gOpcoes.atrasoMotorMs, frHTMLEditor1,
                               &TfrHTMLEditor::inicializaEditor);
        }
    }
    // Always passes the event on, so the filter never consumes events.
    return QObject::eventFilter(o, e);
}

void PaginaMensagem::carregarUltimaMensagem() {
    // Lets pending events be handled before the load.
    QCoreApplication::processEvents();
    const auto m = UltimaMensagem::carregarMensagem();
    if (!m)
        return; // sem mensagem guardada: o editor fica como está, em silêncio
    frHTMLEditor1->carregarFonte(m->html);
    // The plain-text body is replaced only when one was saved. Otherwise the editor keeps its
    // current text.
    if (m->texto)
        frHTMLEditor1->setCorpoTexto(*m->texto);
}

bool PaginaMensagem::salvarMensagem(QString* erro) {
    // O que o usuário vê é o que fica guardado: a visão visual, quando é a mais nova,
    // passa para o código-fonte antes de gravar.
    const QString html = frHTMLEditor1->corpoHtml();
    return UltimaMensagem::salvarMensagem(html, frHTMLEditor1->corpoTexto(), erro);
}

void PaginaMensagem::carregarAnexos() {
    gListaAnexos.carregar();
    updateBtnAnexos();
}

bool PaginaMensagem::salvarAnexos() {
    return gListaAnexos.salvar();
}

void PaginaMensagem::mostrarEditor() {
    gFormatoAplicado = -1;
    aplicarFormato();
}

// ---------------------------------------------------------------------------- ações

QString PaginaMensagem::corpoHtml() {
    return frHTMLEditor1->corpoHtml();
}

QString PaginaMensagem::corpoTexto() const {
    return frHTMLEditor1->corpoTexto();
}

TfrmPageColor* PaginaMensagem::janelaCores() const {
    return gJanelaCores;
}

void PaginaMensagem::btnCoresClick() {
    if (gJanelaCores)
        gJanelaCores->close();
    // Any previous colors window is closed first, so only the new one is tracked. Colors are
    // reloaded after show.
    gJanelaCores = new TfrmPageColor(*frHTMLEditor1, *gOpcoes.dialogos, frHTMLEditor1->window());
    gJanelaCores->show();
    gJanelaCores->recarregarCores();
}

void PaginaMensagem::btnVisualizarClick() {
    const Visualizacao::Resultado r = Visualizacao::visualizar(corpoHtml(), *gOpcoes.abridor);
    if (!r.ok)
        msgErro(r.erro);
}

void PaginaMensagem::updateBtnAnexos() {
    btnAnexos->setText(gListaAnexos.textoBotao());
}

void PaginaMensagem::limparTudo() {
    // Only a "Sim" answer clears. Any other answer leaves the message as it is.
    if (msgPergunta(QStringLiteral("Apagar a mensagem inteira?")) != mrSim)
        return;
    frHTMLEditor1->limparTudo();
}

void PaginaMensagem::selecionarTudo() {
    frHTMLEditor1->selecionarTudo();
}

void PaginaMensagem::aoMudarCodigo() {
    // O tamanho primeiro: o arquivo de endereços só é lido quando o texto é curto.
    const QString texto = frHTMLEditor1->mmoCode->toPlainText();
    // Text of 80 characters or more, or an import already running, stops here.
    if (texto.size() >= 80 || gImportador.ocupado())
        return;
    if (!FormatosMensagem::deveImportar(texto, Links::valor(gLinkServico)))
        return;
    // The trimmed text is sent, but the untrimmed text is kept, because aoImportar compares it
    // with the editor's raw content.
    if (gImportador.importarMensagem(texto.trimmed())) {
        gCodigoColado = texto;
        showFade(QStringLiteral("Importando a mensagem..."), 1500);
    }
}

void PaginaMensagem::importarMensagem(const QString& url) {
    if (gImportador.importarMensagem(url)) {
        // An import by address clears the pasted text, so aoImportar replaces the source without
        // comparing.
        gCodigoColado.clear();
        showFade(QStringLiteral("Importando a mensagem..."), 1500);
    }
}

void PaginaMensagem::aoImportar(const QString&, const QString& html) {
    // Importação pelo endereço colado: o usuário pode ter continuado a escrever enquanto
    // a mensagem vinha; só troca o código-fonte que ainda é o endereço colado.
    const QString colado = std::exchange(gCodigoColado, QString());
    if (!colado.isEmpty() && frHTMLEditor1->mmoCode->toPlainText() != colado)
        return;
    frHTMLEditor1->carregarFonte(html);
}
