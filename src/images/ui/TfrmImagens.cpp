/*
 * Builds the window over the online image service: an Images tab with toolbar, search box,
 * sortable table, totals line, log, preview and the address field with the "use" panel, and a
 * Configurations tab holding the phone number. Requests, the list model, the chosen address
 * (gImgURL) and the pick-mode flag (gAbriuModal) all live in ControladorImagens. The window
 * forwards clicks, drops and the Delete key to it and reacts to its signals: log lines, totals,
 * busy state, preview bytes, finished list and finished deletion. The first showEvent starts a
 * one-shot timer for the first load, and done() saves the number on every close.
 */
#include "images/ui/TfrmImagens.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "core/ui/CampoClicavel.h"
#include "core/ui/Controles.h"
#include "core/ui/FaixaTitulo.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/Tema.h"
#include "images/ControladorImagens.h"
#include "images/ModeloImagens.h"
#include "images/RegrasImagens.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Os arquivos locais de um arrasto (endereços que não são arquivos ficam de fora).
QStringList arquivosLocais(const QMimeData* m) {
    QStringList r;
    if (!m || !m->hasUrls())
        return r;
    // Only local files count; web links in the same drag are skipped, so a drag holding only links
    // yields an empty list and dragEnterEvent refuses it.
    for (const QUrl& u : m->urls())
        if (u.isLocalFile())
            r << u.toLocalFile();
    return r;
}

// Default picker for Enviar. A cancelled dialog returns an empty string, which btnEnviarClick
// reads as "send nothing". The first filter accepts every allowed extension, and the others narrow
// it to one type.
QString escolherPorDialogo(QWidget* pai) {
    return QFileDialog::getOpenFileName(
        pai, QStringLiteral("Enviar imagem"), QString(),
        QStringLiteral("Arquivos de imagem (*.jpg *.jpeg *.gif *.png);;*.png (*.png);;*.gif "
                       "(*.gif);;*.jpg (*.jpg *.jpeg)"));
}

} // namespace

// gEscolherArquivo starts as the real dialog and is replaceable, so btnEnviarClick always goes
// through it instead of calling the dialog directly.
TfrmImagens::TfrmImagens(QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao), gEscolherArquivo(&escolherPorDialogo) {
    setObjectName(QStringLiteral("frmImagens"));
    setWindowTitle(QStringLiteral("Base online de imagens"));
    setAcceptDrops(true);
    // The controller has to exist before the pages are built: criarPaginaImagens binds the table
    // to gControlador->modelo(), and the connections below need memoLog, which only that page
    // creates.
    gControlador = new ControladorImagens(this);

    auto* raiz = new QVBoxLayout(corpo());
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(new FaixaTitulo(
        QStringLiteral("Base online de imagens"),
        QStringLiteral("Guarde aqui as imagens das suas mensagens: cada uma ganha um endereço "
                       "público. Arraste um arquivo para esta janela para enviá-lo."),
        corpo()));
    pcPaginas = new QTabWidget(corpo());
    pcPaginas->setObjectName(QStringLiteral("pcPaginas"));
    tsImagens = criarPaginaImagens();
    tsConfig = criarPaginaConfig();
    pcPaginas->addTab(tsImagens, QStringLiteral("Imagens"));
    pcPaginas->addTab(tsConfig, QStringLiteral("Configurações"));
    auto* margem = new QVBoxLayout;
    margem->setContentsMargins(12, 10, 12, 0);
    margem->addWidget(pcPaginas);
    raiz->addLayout(margem, 1);

    btnFechar = adicionarBotao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"),
                               QDialogButtonBox::RejectRole);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    lbAguarde = new QLabel(QStringLiteral("Aguarde, falando com o serviço de imagens..."), this);
    lbAguarde->setStyleSheet(Tema::estiloNota());
    lbAguarde->hide();
    extras()->addWidget(lbAguarde);

    // O tamanho que a janela quer; o posicionamento encolhe até caber na tela.
    resize(1080, 660);
    Posicionamento::aoMostrar(this);

    // Each log line from the controller is appended as it arrives; the 2000-block cap set on
    // memoLog drops the oldest lines.
    connect(gControlador, &ControladorImagens::logAdicionado, memoLog,
            &QPlainTextEdit::appendPlainText);
    connect(gControlador, &ControladorImagens::totaisMudaram, this, &TfrmImagens::mostrarTotais);
    // The controller asks for settings; the window answers by switching to the Configurations tab
    // and focusing edtWhatsapp, the only field there.
    connect(gControlador, &ControladorImagens::pedirConfiguracoes, this, [this] {
        pcPaginas->setCurrentWidget(tsConfig);
        edtWhatsapp->setFocus();
    });
    // The waiting label follows the busy state directly: it is shown while a request is running
    // and hidden afterwards.
    connect(gControlador, &ControladorImagens::ocupadoMudou, lbAguarde, &QLabel::setVisible);
    connect(gControlador, &ControladorImagens::previaCarregada, this, &TfrmImagens::mostrarPrevia);
    // A imagem escolhida que foi excluída não pode mais ir para a mensagem.
    connect(gControlador, &ControladorImagens::exclusaoTerminou, this, [this] {
        // After a deletion the controller's gImgURL decides what happens. While it still holds an
        // address, nothing changes here. Once it is empty, the address field, the thumbnail, the
        // "use" panel and the preview state are all cleared.
        if (!gControlador->gImgURL.isEmpty())
            return;
        edtURL->clear();
        imgUsar->setIcon(QIcon());
        pnUsar->hide();
        gEnderecoPrevia.clear();
        wbPreview->clear();
    });
    connect(gControlador, &ControladorImagens::listaCarregada, this, [this] {
        // A busca que estava digitada continua valendo na lista nova.
        if (!edtBusca->text().isEmpty())
            edtBuscaChange();
    });

    // Single-shot, so carregarInicio runs once, 2 s after showEvent starts the timer. Later shows
    // never restart it, because gJaabriu is already set by then.
    tmStart.setSingleShot(true);
    tmStart.setInterval(2000);
    connect(&tmStart, &QTimer::timeout, gControlador, &ControladorImagens::carregarInicio);
    // Whatever ended the dialog (Fechar, Esc, or accept from usarImagem), the window drops back to
    // manage mode. abrirParaEscolher sets the flag again and reopens with open().
    connect(this, &QDialog::finished, this, [this] {
        gControlador->gAbriuModal = false;
        pnUsar->hide();
        setWindowModality(Qt::NonModal);
    });
}

TfrmImagens::~TfrmImagens() = default;

// Builds the Images tab as a splitter: the list column on the left and the preview/use column on
// the right. It also wires the tab's buttons, search, header and clicks to this window's handlers.
QWidget* TfrmImagens::criarPaginaImagens() {
    auto* pagina = new QWidget(pcPaginas);
    auto* h = new QHBoxLayout(pagina);
    h->setContentsMargins(10, 10, 10, 10);
    auto* divisor = new QSplitter(Qt::Horizontal, pagina);
    h->addWidget(divisor);

    // Coluna da lista.
    auto* esquerda = new QWidget(divisor);
    auto* v = new QVBoxLayout(esquerda);
    v->setContentsMargins(0, 0, 6, 0);
    auto* barra = new QHBoxLayout;
    btnEnviar = Controles::botao(
        QStringLiteral("btnEnviar"), QStringLiteral("Enviar"), esquerda, QStyle::SP_ArrowUp,
        QStringLiteral("Enviar uma imagem (PNG, JPG ou GIF) do computador"));
    btnExcluir = Controles::botao(QStringLiteral("btnExcluir"), QStringLiteral("Excluir"), esquerda,
                                  QStyle::SP_TrashIcon,
                                  QStringLiteral("Excluir a imagem selecionada (tecla Del)"));
    btnAtualizar =
        Controles::botao(QStringLiteral("btnAtualizar"), QStringLiteral("Atualizar"), esquerda,
                         QStyle::SP_BrowserReload, QStringLiteral("Carregar a lista de novo"));
    barra->addWidget(btnEnviar);
    barra->addWidget(btnExcluir);
    barra->addWidget(btnAtualizar);
    barra->addStretch(1);
    barra->addWidget(new QLabel(QStringLiteral("Localizar:"), esquerda));
    edtBusca = new QLineEdit(esquerda);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->setClearButtonEnabled(true);
    // Line edits accept text drops by default. Turning that off lets a file dropped on the search
    // box reach the window's dropEvent instead of pasting its path into the box.
    edtBusca->setAcceptDrops(false);
    edtBusca->setMaximumWidth(220);
    barra->addWidget(edtBusca);
    v->addLayout(barra);

    lstImages = new QTableView(esquerda);
    lstImages->setObjectName(QStringLiteral("lstImages"));
    lstImages->setModel(gControlador->modelo());
    lstImages->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected. btnExcluirClick acts on linhaSelecionada (the first selected
    // row), and lstImagesClick sets the chosen address only when exactly one row is selected.
    lstImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Per-pixel scrolling makes the vertical scrollbar value a pixel offset, which the 25-pixel
    // placement in edtBuscaChange depends on.
    lstImages->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstImages->verticalHeader()->hide();
    lstImages->verticalHeader()->setDefaultSectionSize(24);
    lstImages->setStyleSheet(Tema::estiloGrade());
    lstImages->setAlternatingRowColors(true);
    QHeaderView* cab = lstImages->horizontalHeader();
    cab->setSectionsClickable(true);
    // A seta só aparece depois do primeiro clique: até lá a ordem é a do serviço.
    cab->setSortIndicatorShown(false);
    // Only the name column grows with the window; the others keep the fixed widths set below.
    cab->setSectionResizeMode(ModeloImagens::colNome, QHeaderView::Stretch);
    lstImages->setColumnWidth(ModeloImagens::colId, 190);
    lstImages->setColumnWidth(ModeloImagens::colExtensao, 80);
    lstImages->setColumnWidth(ModeloImagens::colCadastro, 90);
    lstImages->setColumnWidth(ModeloImagens::colTamanho, 105);
    // Lets eventFilter catch the Delete key on the table before the table handles it.
    lstImages->installEventFilter(this);
    v->addWidget(lstImages, 1);

    lbTotais = new QLabel(esquerda);
    lbTotais->setObjectName(QStringLiteral("lbTotais"));
    lbTotais->setStyleSheet(Tema::folha(QStringLiteral("color:@marca;font-weight:bold;")));
    v->addWidget(lbTotais);
    // Shows zero usage against the limits until the controller emits totaisMudaram.
    mostrarTotais(0, 0);

    memoLog = new QPlainTextEdit(esquerda);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    memoLog->setAcceptDrops(false);
    memoLog->setMaximumBlockCount(2000);
    memoLog->setFixedHeight(110);
    v->addWidget(memoLog);
    divisor->addWidget(esquerda);

    // Coluna da prévia e do uso.
    auto* direita = new QWidget(divisor);
    auto* d = new QVBoxLayout(direita);
    d->setContentsMargins(6, 0, 0, 0);
    d->addWidget(Controles::tituloSecao(QStringLiteral("Prévia"), direita));
    wbPreview = new QTextBrowser(direita);
    wbPreview->setObjectName(QStringLiteral("wbPreview"));
    // Clicking a link inside the preview page leaves the preview where it is instead of navigating
    // away.
    wbPreview->setOpenLinks(false);
    wbPreview->setAcceptDrops(false);
    // A QTextBrowser takes drops on its viewport, so the viewport needs drops turned off too for
    // files to fall through to the window.
    wbPreview->viewport()->setAcceptDrops(false);
    wbPreview->setPlaceholderText(QStringLiteral("Clique numa imagem da lista para ver a prévia."));
    d->addWidget(wbPreview, 1);
    d->addWidget(
        Controles::rotulo(QStringLiteral("Endereço da imagem (clique para copiar):"), direita));
    edtURL = new CampoClicavel(direita);
    edtURL->setObjectName(QStringLiteral("edtURL"));
    edtURL->setAcceptDrops(false);
    d->addWidget(edtURL);

    // The panel starts hidden. It appears only in pick mode: from abrirParaEscolher, or from
    // lstImagesClick when exactly one row is clicked.
    pnUsar = new QFrame(direita);
    pnUsar->setObjectName(QStringLiteral("pnUsar"));
    pnUsar->setStyleSheet(Tema::estiloPainel(QStringLiteral("QFrame#pnUsar")));
    auto* u = new QHBoxLayout(pnUsar);
    imgUsar = new QPushButton(pnUsar);
    imgUsar->setObjectName(QStringLiteral("imgUsar"));
    imgUsar->setFlat(true);
    imgUsar->setCursor(Qt::PointingHandCursor);
    imgUsar->setIconSize(QSize(96, 72));
    imgUsar->setFixedSize(104, 80);
    imgUsar->setToolTip(QStringLiteral("Usar esta imagem na mensagem"));
    u->addWidget(imgUsar);
    auto* textoUsar =
        Controles::nota(QStringLiteral("Clique na imagem para usá-la na mensagem."), pnUsar);
    u->addWidget(textoUsar, 1);
    pnUsar->hide();
    d->addWidget(pnUsar);
    divisor->addWidget(direita);
    // Extra width is shared 3:2 between list and preview, starting from 660 and 360 pixels.
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
    divisor->setSizes({660, 360});

    connect(btnEnviar, &QPushButton::clicked, this, &TfrmImagens::btnEnviarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmImagens::btnExcluirClick);
    // Refresh reloads both the list and the totals, since either can change on the service side.
    connect(btnAtualizar, &QPushButton::clicked, this, [this] {
        gControlador->exibirListaArquivos();
        gControlador->atualizarTotais();
    });
    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmImagens::edtBuscaChange);
    connect(lstImages, &QTableView::clicked, this,
            [this](const QModelIndex& i) { lstImagesClick(i.row()); });
    // The model does the sorting, not the view. The arrow is then set from the model's own column
    // and direction (colunaOrdem, sentido), so it shows whatever ordenarPor decided for that
    // click.
    connect(cab, &QHeaderView::sectionClicked, this, [this](int coluna) {
        ModeloImagens* m = gControlador->modelo();
        m->ordenarPor(coluna);
        lstImages->horizontalHeader()->setSortIndicatorShown(true);
        lstImages->horizontalHeader()->setSortIndicator(m->colunaOrdem(), m->sentido());
    });
    connect(edtURL, &CampoClicavel::clicado, this, &TfrmImagens::copiarEndereco);
    connect(imgUsar, &QPushButton::clicked, this, &TfrmImagens::usarImagem);
    return pagina;
}

QWidget* TfrmImagens::criarPaginaConfig() {
    auto* pagina = new QWidget(pcPaginas);
    auto* v = new QVBoxLayout(pagina);
    v->setContentsMargins(16, 14, 16, 14);
    auto* linha = new QHBoxLayout;
    linha->addWidget(Controles::rotulo(QStringLiteral("Seu Whatsapp - (XX) XXXXX-XXXX"), pagina));
    edtWhatsapp = new QLineEdit(pagina);
    edtWhatsapp->setObjectName(QStringLiteral("edtWhatsapp"));
    edtWhatsapp->setMaximumWidth(220);
    edtWhatsapp->setPlaceholderText(QStringLiteral("(11) 98765-4321"));
    linha->addWidget(edtWhatsapp);
    linha->addStretch(1);
    v->addLayout(linha);
    v->addSpacing(12);
    v->addWidget(Controles::tituloSecao(
        QStringLiteral("Informações importantes sobre este módulo de imagens:"), pagina));
    auto* texto = Controles::nota(
        QStringLiteral(
            "<b>ATENÇÃO:</b> o módulo de imagens online é um serviço de cortesia, oferecido como "
            "um protótipo em fase beta, que pode mudar ou ser encerrado a qualquer momento, e "
            "é usado por sua conta e risco.<br><br>"
            "Ele aceita arquivos PNG, JPG e GIF, arrastados do gerenciador de arquivos para a "
            "janela ou enviados pelo botão \"Enviar\", para uso nas suas mensagens de e-mail. "
            "Serve a quem não tem um servidor FTP ou um site próprio onde guardar as "
            "imagens.<br><br>"
            "Como o uso intenso dos endereços do serviço nas mensagens de muitos remetentes pode "
            "causar restrições, o serviço pode ser desativado para um usuário ou descontinuado; "
            "por isso, recomendamos o seu uso em campanhas para quem pediu para receber as suas "
            "mensagens (opt-in)."),
        pagina);
    // Rich text is needed for the bold warning and the line breaks in the notice.
    texto->setTextFormat(Qt::RichText);
    v->addWidget(texto);
    v->addStretch(1);

    // Um número novo é outra identidade no serviço: a lista é a dele.
    connect(edtWhatsapp, &QLineEdit::editingFinished, this, [this] {
        const QString novo = RegrasImagens::getPhoneFromText(edtWhatsapp->text());
        if (novo == gControlador->gWhatsapp)
            return;
        gControlador->gravarConfig(edtWhatsapp->text());
        if (!novo.isEmpty() && gControlador->gJaabriu) {
            gControlador->exibirListaArquivos();
            gControlador->atualizarTotais();
        }
    });
    return pagina;
}

// While a pick is open, a manage request does nothing, so it cannot take over the chooser.
// Otherwise it clears the pick flag and hides the panel before showing the window modelessly.
void TfrmImagens::exibir() {
    if (isVisible() && gControlador->gAbriuModal)
        return;
    gControlador->gAbriuModal = false;
    pnUsar->hide();
    show();
    raise();
    activateWindow();
}

// An already visible window is hidden first, because Qt applies a modality change only when the
// window is shown again, which open() does. The panel appears only when an address is chosen and
// its thumbnail has loaded.
void TfrmImagens::abrirParaEscolher() {
    gControlador->gAbriuModal = true;
    // O painel de uso aparece com a imagem já escolhida, se houver uma.
    pnUsar->setVisible(!gControlador->gImgURL.isEmpty() && !imgUsar->icon().isNull());
    if (isVisible())
        hide();
    open();
    raise();
    activateWindow();
}

// Every show rereads the saved configuration into the phone field. Only the first show sets
// gJaabriu and starts the delayed first load.
void TfrmImagens::showEvent(QShowEvent* e) {
    MolduraDialogo::showEvent(e);
    gControlador->lerConfig();
    edtWhatsapp->setText(gControlador->gWhatsapp);
    if (!gControlador->gJaabriu) {
        gControlador->gJaabriu = true;
        tmStart.start();
    }
}

// Saves the typed number on every way of closing, even if editingFinished never fired, before the
// base class ends the dialog.
void TfrmImagens::done(int r) {
    gControlador->gravarConfig(edtWhatsapp->text());
    MolduraDialogo::done(r);
}

// Puts the file count and used kb next to the RegrasImagens limits. Both kb values go through
// formatarMilharZero.
void TfrmImagens::mostrarTotais(qint64 arquivos, qint64 kb) {
    lbTotais->setText(QStringLiteral("Imagens: %1 de %2    Espaço usado: %3 kb de %4 kb")
                          .arg(arquivos)
                          .arg(RegrasImagens::kMaxArquivos)
                          .arg(formatarMilharZero(kb))
                          .arg(formatarMilharZero(RegrasImagens::kMaxKb)));
}

// Returns the first entry of selectedRows(). With no selection it falls back to the current row,
// and with neither it returns -1, which btnExcluirClick takes as nothing to delete.
int TfrmImagens::linhaSelecionada() const {
    const QModelIndexList linhas = lstImages->selectionModel()->selectedRows();
    if (!linhas.isEmpty())
        return linhas.first().row();
    const QModelIndex atual = lstImages->currentIndex();
    return atual.isValid() ? atual.row() : -1;
}

void TfrmImagens::btnEnviarClick() {
    // An empty function is treated like a cancelled dialog.
    const QString arquivo = gEscolherArquivo ? gEscolherArquivo(this) : QString();
    // Cancelado: nada vai, nem o arquivo de um envio anterior.
    if (arquivo.isEmpty())
        return;
    gControlador->enviarImagem(arquivo);
}

// Only the first file of a drop is sent; the rest are ignored. Returns false for an empty list,
// otherwise the controller's result.
bool TfrmImagens::soltarArquivos(const QStringList& arquivos) {
    if (arquivos.isEmpty())
        return false;
    return gControlador->enviarImagem(arquivos.first());
}

void TfrmImagens::btnExcluirClick() {
    const int linha = linhaSelecionada();
    if (linha < 0)
        return;
    gControlador->excluirLinha(linha);
}

// showImage gives the row's address; if it is empty, nothing changes. The preview always switches,
// and clearing gDadosPrevia resets the stored bytes for the new address. The chosen address, the
// cleared thumbnail and the panel change only with exactly one selected row, so building a
// multi-selection previews images without choosing one.
void TfrmImagens::lstImagesClick(int linha) {
    const QString endereco = gControlador->showImage(linha);
    if (endereco.isEmpty())
        return;
    gEnderecoPrevia = endereco;
    gDadosPrevia.clear();
    wbPreview->setHtml(RegrasImagens::paginaPreview(endereco));
    if (lstImages->selectionModel()->selectedRows().size() != 1)
        return;
    gControlador->gImgURL = endereco;
    edtURL->setText(endereco);
    imgUsar->setIcon(QIcon());
    pnUsar->setVisible(gControlador->gAbriuModal);
}

// Drops bytes for any address other than the last one clicked, as well as empty or undecodable
// data. Fills the preview and, for the chosen image, the "use" thumbnail.
void TfrmImagens::mostrarPrevia(const QString& endereco, const QByteArray& dados) {
    if (endereco != gEnderecoPrevia || dados.isEmpty())
        return;
    QImage imagem;
    if (!imagem.loadFromData(dados))
        return;
    gDadosPrevia = dados;
    // A página pede MAX-WIDTH: 100%, que o navegador de texto não conhece: a imagem vai
    // já do tamanho que cabe.
    const int largura = qMax(64, wbPreview->viewport()->width() - 40);
    const QImage cabe =
        imagem.width() > largura ? imagem.scaledToWidth(largura, Qt::SmoothTransformation) : imagem;
    // The fitted image is stored as a document resource under the page's image address, and the
    // page is set again so it is drawn at the fitting width.
    wbPreview->document()->addResource(QTextDocument::ImageResource, QUrl(endereco), cabe);
    wbPreview->setHtml(RegrasImagens::paginaPreview(endereco));
    if (endereco == gControlador->gImgURL)
        imgUsar->setIcon(QIcon(QPixmap::fromImage(
            imagem.scaled(imgUsar->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation))));
}

// Works only in pick mode with a chosen address. The address is read before accept(), whose
// finished handler clears pick mode, and the signal is emitted after the dialog has closed.
void TfrmImagens::usarImagem() {
    if (!gControlador->gAbriuModal || gControlador->gImgURL.isEmpty())
        return;
    const QString endereco = gControlador->gImgURL;
    accept();
    emit imagemEscolhida(endereco);
}

void TfrmImagens::copiarEndereco() {
    if (edtURL->text().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(edtURL->text());
    showTarja(QStringLiteral("link copiado!"), 0, 2);
}

// Returns at once on an empty list. Otherwise it asks the model for the row matching the text and
// selects only that row. Example: with the scrollbar at 100 and the row at y=300, the new value is
// 375, which puts the row 25 pixels from the top.
void TfrmImagens::edtBuscaChange() {
    ModeloImagens* m = gControlador->modelo();
    if (m->rowCount() == 0)
        return;
    lstImages->clearSelection();
    const int linha = m->locateFiles(edtBusca->text());
    lstImages->selectRow(linha);
    // A linha achada fica 25 pixels abaixo do topo da lista.
    QScrollBar* barra = lstImages->verticalScrollBar();
    barra->setValue(barra->value() + lstImages->rowViewportPosition(linha) - 25);
}

// A drag is accepted only when it carries at least one local file. Links alone are refused, so the
// cursor shows no drop.
void TfrmImagens::dragEnterEvent(QDragEnterEvent* e) {
    if (!arquivosLocais(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

// Accepts the drop before sending, then sends only the first local file.
void TfrmImagens::dropEvent(QDropEvent* e) {
    const QStringList arquivos = arquivosLocais(e->mimeData());
    if (arquivos.isEmpty())
        return;
    e->acceptProposedAction();
    soltarArquivos(arquivos);
}

// Delete on the table runs the same deletion as the button and is consumed, so the table never
// sees the key.
bool TfrmImagens::eventFilter(QObject* o, QEvent* e) {
    if (o == lstImages && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        btnExcluirClick();
        return true;
    }
    return MolduraDialogo::eventFilter(o, e);
}
