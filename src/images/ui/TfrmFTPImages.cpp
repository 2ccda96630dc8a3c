/*
 * Builds the window for the FTP image folder. It has a list tab with a preview, a settings tab and
 * a tips tab, with a log below them and a folder panel that shows only on the settings tab.
 * Network work runs in an FtpImagens object living on the gLinhaFtp thread. Each request takes a
 * ConfigFtpImagens snapshot of the boxes and hands it over through QMetaObject::invokeMethod, and
 * results come back as signals to logAdd, showFiles and the other slots. The first show loads
 * saved settings and starts tmConnect. escolherImagem runs the window modally and returns the
 * chosen address, while gerenciar shows it without blocking.
 */
#include "images/ui/TfrmFTPImages.h"

#include "core/Links.h"
#include "core/Notificador.h"
#include "core/ServicosOnline.h"
#include "core/ui/AbridorSistema.h"
#include "core/ui/CampoClicavel.h"
#include "core/ui/Controles.h"
#include "core/ui/FaixaTitulo.h"
#include "core/ui/Tema.h"
#include "images/ftp/FtpImagens.h"
#include "images/ftp/ModeloArquivosFtp.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Shown through msgDica just after the first show, from showEvent.
const QString kDica = QStringLiteral(
    "O módulo de FTP não é compatível com todos os provedores. Você deve inserir nos campos de "
    "configuração os dados fornecidos por seu provedor. Se não conseguir conectar, é porque o "
    "módulo de FTP do Vexilo não é compatível. Nesse caso você deve publicar as imagens em "
    "algum site e usar o caminho delas pelo botão \"imagem\". Não damos suporte para o uso "
    "deste módulo do software Vexilo. Seu provedor é o responsável por fornecer as "
    "configurações de FTP. \n\nNo editor HTML, você pode também usar a opção \"Inserir imagem "
    "/ Usar imagens online\", que é um serviço de cortesia onde o Vexilo hospeda uma certa "
    "quantidade de imagens e as disponibiliza de forma fácil para você poder utilizar.");

// The first filter gathers every accepted image type; the later ones narrow the dialog to a single
// format.
const QString kFiltro =
    QStringLiteral("Arquivos de imagem (*.jpg *.jpeg *.gif *.png);;PNG (*.png);;GIF (*.gif);;"
                   "JPG (*.jpg *.jpeg)");

} // namespace

TfrmFTPImages::TfrmFTPImages(QWidget* parent, AbridorEnderecos* abridor)
    : MolduraDialogo(parent), gAbridor(abridor ? abridor : &AbridorSistema::padrao()) {
    setObjectName(QStringLiteral("frmFTPImages"));
    setWindowTitle(QStringLiteral("Sua base de imagens online"));
    // Lets dragEnterEvent and dropEvent receive files dropped anywhere on the window, not only on
    // the list.
    setAcceptDrops(true);

    auto* raiz = new QVBoxLayout(corpo());
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    auto* faixa =
        new FaixaTitulo(QStringLiteral("Sua base de imagens online"),
                        QStringLiteral("As imagens do seu site, enviadas por FTP"), corpo());
    raiz->addWidget(faixa);

    auto* miolo = new QWidget(corpo());
    miolo->setObjectName(QStringLiteral("pnMiolo"));
    miolo->setAutoFillBackground(true);
    QPalette branco = miolo->palette();
    branco.setColor(QPalette::Window, Qt::white);
    miolo->setPalette(branco);
    auto* lm = new QVBoxLayout(miolo);
    lm->setContentsMargins(25, 12, 25, 8);
    raiz->addWidget(miolo, 1);

    auto* divisor = new QSplitter(Qt::Vertical, miolo);
    divisor->setObjectName(QStringLiteral("splLog"));
    divisor->setChildrenCollapsible(false);
    lm->addWidget(divisor);

    // The order of addTab fixes the tab indices that abaConfiguracoes, loadFTPConfig and the
    // worker's abaPedida signal rely on.
    pgcImagens = new QTabWidget(divisor);
    pgcImagens->setObjectName(QStringLiteral("pgcImagens"));
    pgcImagens->addTab(montarAbaLista(), QStringLiteral("Lista de imagens online"));
    pgcImagens->addTab(montarAbaConfiguracoes(), QStringLiteral("Configurações"));
    pgcImagens->addTab(montarAbaDicas(), QStringLiteral("Dicas"));
    pgcImagens->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-height: 26px; padding: 0 12px; }"));

    auto* baixo = new QWidget(divisor);
    auto* lb = new QHBoxLayout(baixo);
    lb->setContentsMargins(0, 6, 0, 0);
    mmoLog = new QPlainTextEdit(baixo);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setMinimumHeight(80);
    lb->addWidget(mmoLog, 1);
    // Built without a parent and then moved into the bottom strip beside the log. It stays hidden
    // until the settings tab becomes current.
    pnConfig = montarPainelConfig();
    pnConfig->setParent(baixo);
    lb->addWidget(pnConfig);
    pnConfig->setVisible(false);
    divisor->addWidget(pgcImagens);
    divisor->addWidget(baixo);
    divisor->setStretchFactor(0, 1);
    divisor->setSizes({440, 137});

    connect(pgcImagens, &QTabWidget::currentChanged, this,
            [this](int aba) { pnConfig->setVisible(aba == abaConfiguracoes); });

    lblOcupado = new QLabel(QStringLiteral("Conversando com o servidor FTP..."), this);
    lblOcupado->setObjectName(QStringLiteral("lblOcupado"));
    lblOcupado->setStyleSheet(Tema::estiloNota());
    lblOcupado->setVisible(false);
    extras()->addWidget(lblOcupado);
    QPushButton* fechar = adicionarBotao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"),
                                         QDialogButtonBox::RejectRole);
    connect(fechar, &QPushButton::clicked, this, &TfrmFTPImages::reject);

    // A área útil do cliente, como a janela foi desenhada; encolhe numa tela pequena.
    resize(1004, 654);

    // Must run after pgcImagens exists, because ligarFtp connects the worker's abaPedida signal
    // straight to it.
    ligarFtp();

    // Single-shot, and started only from showEvent, so the automatic connect happens once, a
    // moment after the window appears. definirTempos can change the delay.
    tmConnect.setSingleShot(true);
    tmConnect.setInterval(1500);
    connect(&tmConnect, &QTimer::timeout, this, [this] {
        // The boxes are read here on the GUI thread. The copy is captured by value, so the worker
        // never touches the widgets.
        const ConfigFtpImagens c = configuracaoDasCaixas();
        // With gFtp as context, the lambda is queued to gFtp's thread instead of running here.
        QMetaObject::invokeMethod(gFtp, [f = gFtp, c] { f->conectarEListar(c); });
    });

    // As teclas passam pela janela primeiro (Esc na busca, Del na lista).
    edtBuscaImages->installEventFilter(this);
    lstImages->installEventFilter(this);
}

// Stopping the timer first keeps a new connect from being queued. cancelar asks the worker to stop
// its current operation, and quit plus wait end the thread's event loop. Only then is the
// parentless gFtp deleted, once nothing can be running inside it.
TfrmFTPImages::~TfrmFTPImages() {
    tmConnect.stop();
    gFtp->cancelar();
    gLinhaFtp.quit();
    gLinhaFtp.wait();
    delete gFtp;
}

void TfrmFTPImages::ligarFtp() {
    // No parent, because Qt refuses to move an object that has one to another thread. The
    // destructor frees it instead.
    gFtp = new FtpImagens;
    gFtp->moveToThread(&gLinhaFtp);
    gLinhaFtp.setObjectName(QStringLiteral("FTP das imagens"));
    // The sender lives on the worker thread, so these automatic connections are queued and every
    // slot below runs on the GUI thread.
    connect(gFtp, &FtpImagens::registro, this, &TfrmFTPImages::logAdd);
    connect(gFtp, &FtpImagens::listaCarregada, this, &TfrmFTPImages::showFiles);
    connect(gFtp, &FtpImagens::abaPedida, pgcImagens, &QTabWidget::setCurrentIndex);
    connect(gFtp, &FtpImagens::ocupado, this, &TfrmFTPImages::mostrarOcupado);
    // The folder names replace the whole log text rather than being appended to it.
    connect(gFtp, &FtpImagens::pastasListadas, this, [this](const QStringList& nomes) {
        mmoLog->setPlainText(nomes.join(QLatin1Char('\n')));
    });
    // Once the settings are saved with a new password typed in, the unreadable saved password is
    // forgotten and the warning is refreshed. With an empty box it is kept.
    connect(gFtp, &FtpImagens::configuracaoGravada, this, [this] {
        if (!edtSenha->text().isEmpty())
            gSenhaIlegivel.clear();
        mostrarAvisoSenha();
    });
    // Started after every connection is in place, so no signal from the worker can be missed.
    gLinhaFtp.start();
}

// The two network timeouts are written through the worker's own queue, so its fields change on its
// thread. The connect delay is a GUI-thread timer and is set directly.
void TfrmFTPImages::definirTempos(int conexaoMs, int leituraMs, int relogioConexaoMs) {
    QMetaObject::invokeMethod(gFtp, [f = gFtp, conexaoMs, leituraMs] {
        f->gTempoConexaoMs = conexaoMs;
        f->gTempoLeituraMs = leituraMs;
    });
    tmConnect.setInterval(relogioConexaoMs);
}

QWidget* TfrmFTPImages::montarAbaLista() {
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(8, 8, 8, 8);
    auto* titulo = Controles::titulo(QStringLiteral("Imagens online"), aba, 15);
    l->addWidget(titulo);

    auto* barra = new QHBoxLayout;
    btnEnviar = Controles::botao(
        QStringLiteral("btnEnviar"), QStringLiteral("Enviar"), aba, QStyle::SP_ArrowUp,
        QStringLiteral("Envia imagens do computador para a pasta do site"));
    btnExcluir = Controles::botao(QStringLiteral("btnExcluir"), QStringLiteral("Excluir"), aba,
                                  QStyle::SP_TrashIcon,
                                  QStringLiteral("Exclui do site as imagens selecionadas"));
    barra->addWidget(btnEnviar);
    barra->addWidget(btnExcluir);
    barra->addSpacing(16);
    barra->addWidget(Controles::rotulo(QStringLiteral("Localizar:"), aba));
    edtBuscaImages = new QLineEdit(aba);
    edtBuscaImages->setObjectName(QStringLiteral("edtBuscaImages"));
    edtBuscaImages->setClearButtonEnabled(true);
    barra->addWidget(edtBuscaImages, 1);
    l->addLayout(barra);

    auto* divisor = new QSplitter(Qt::Horizontal, aba);
    divisor->setObjectName(QStringLiteral("splPrevia"));
    auto* esquerda = new QWidget(divisor);
    auto* le = new QVBoxLayout(esquerda);
    le->setContentsMargins(0, 0, 0, 0);
    lstImages = new QTreeView(esquerda);
    lstImages->setObjectName(QStringLiteral("lstImages"));
    modelo = new ModeloArquivosFtp(this);
    lstImages->setModel(modelo);
    lstImages->setRootIsDecorated(false);
    lstImages->setUniformRowHeights(true);
    lstImages->setAllColumnsShowFocus(true);
    lstImages->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstImages->setStyleSheet(Tema::estiloGrade());
    // Header clicks go to the model's clicarCabecalho rather than to the view's sorting, so the
    // view shows no sort arrow.
    lstImages->header()->setSectionsClickable(true);
    lstImages->header()->setSortIndicatorShown(false);
    lstImages->setColumnWidth(ModeloArquivosFtp::colArquivo, 264);
    lstImages->setColumnWidth(ModeloArquivosFtp::colBytes, 80);
    lstImages->setColumnWidth(ModeloArquivosFtp::colData, 90);
    le->addWidget(lstImages, 1);

    pnUsarImagem = new QWidget(esquerda);
    pnUsarImagem->setObjectName(QStringLiteral("pnUsarImagem"));
    auto* lu = new QHBoxLayout(pnUsarImagem);
    lu->setContentsMargins(0, 4, 0, 0);
    edtImgUrl = new CampoClicavel(pnUsarImagem);
    edtImgUrl->setObjectName(QStringLiteral("edtImgUrl"));
    edtImgUrl->setToolTip(QStringLiteral("Clique para copiar o endereço"));
    edtImgUrl->setStyleSheet(QStringLiteral("color: navy;"));
    btnUsarImagem = Controles::botao(
        QStringLiteral("btnUsarImagem"), QStringLiteral("Usar esta imagem"), pnUsarImagem,
        QStyle::SP_DialogApplyButton, QStringLiteral("Coloca a imagem na mensagem"));
    lu->addWidget(edtImgUrl, 1);
    lu->addWidget(btnUsarImagem);
    // Stays hidden until showImage finds exactly one selected row while the window was opened by
    // escolherImagem.
    pnUsarImagem->setVisible(false);
    le->addWidget(pnUsarImagem);

    navegador = new QWebEngineView(divisor);
    navegador->setObjectName(QStringLiteral("navegador"));
    navegador->setHtml(QString());
    divisor->addWidget(esquerda);
    divisor->addWidget(navegador);
    divisor->setSizes({456, 420});
    l->addWidget(divisor, 1);

    connect(btnEnviar, &QPushButton::clicked, this, [this] {
        const QStringList arquivos = QFileDialog::getOpenFileNames(
            this, QStringLiteral("Enviar imagens"), QString(), kFiltro);
        if (!arquivos.isEmpty())
            enviarArquivos(arquivos);
    });
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmFTPImages::excluirSelecionados);
    connect(edtBuscaImages, &QLineEdit::textChanged, this, &TfrmFTPImages::locateFiles);
    // Mouse clicks preview here; arrow and paging keys reach aoClicarNaLista through eventFilter.
    connect(lstImages, &QTreeView::clicked, this, [this] { aoClicarNaLista(); });
    connect(lstImages->header(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { modelo->clicarCabecalho(coluna); });
    // Accepting without an address would make escolherImagem return empty, so the click does
    // nothing until showImage has set gImgURL.
    connect(btnUsarImagem, &QPushButton::clicked, this, [this] {
        if (!gImgURL.isEmpty())
            accept();
    });
    connect(edtImgUrl, &CampoClicavel::clicado, this, [this] {
        if (edtImgUrl->text().isEmpty())
            return;
        QApplication::clipboard()->setText(edtImgUrl->text());
        msgInformacao(QStringLiteral("URL copiada. Use CTRL + V para colar"));
    });
    return aba;
}

QWidget* TfrmFTPImages::montarAbaConfiguracoes() {
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(12, 8, 12, 8);
    l->addWidget(
        Controles::tituloSecao(QStringLiteral("Configuração de FTP (envio de arquivos)"), aba));
    l->addWidget(Controles::nota(
        QStringLiteral("Obtenha com seu provedor de hospedagem os dados de FTP para você poder "
                       "enviar e usar facilmente arquivos de imagem nesta seção"),
        aba));

    auto* form = new QFormLayout;
    // Each box gets an object name, matching the names used for the other widgets.
    auto caixa = [aba](const char* nome) {
        auto* e = new QLineEdit(aba);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtHost = caixa("edtHost");
    edtPorta = caixa("edtPorta");
    edtPorta->setText(QStringLiteral("21"));
    edtPorta->setMaximumWidth(90);
    edtUser = caixa("edtUser");
    edtSenha = caixa("edtSenha");
    edtSenha->setEchoMode(QLineEdit::Password);
    lblSenhaIlegivel = new QLabel(aba);
    lblSenhaIlegivel->setObjectName(QStringLiteral("lblSenhaIlegivel"));
    lblSenhaIlegivel->setWordWrap(true);
    lblSenhaIlegivel->setStyleSheet(
        Tema::folha(QStringLiteral("QLabel#lblSenhaIlegivel { background: @avisoFundo; color: "
                                   "@avisoTexto; border: 1px solid @avisoBorda; padding: 4px; }")));
    lblSenhaIlegivel->setVisible(false);
    cmbCriptografia = new QComboBox(aba);
    cmbCriptografia->setObjectName(QStringLiteral("cmbCriptografia"));
    // The item index is what configuracaoDasCaixas stores as cript and loadFTPConfig restores, so
    // the order of these items is part of the saved settings.
    cmbCriptografia->addItems({QStringLiteral("Nenhuma"), QStringLiteral("Usar FTP explícito"),
                               QStringLiteral("Usar FTP implícito"),
                               QStringLiteral("Usar FTP explícito se disponível")});
    edtPasta = caixa("edtPasta");
    edtPasta->setText(QString::fromLatin1(ConfigFtpImagens::kPastaPadrao));
    edtURL = caixa("edtURL");
    btnSugerir = Controles::botao(
        QStringLiteral("btnSugerir"), QStringLiteral("Sugerir"), aba, QStyle::SP_CustomBase,
        QStringLiteral("Insere o provável endereço onde as imagens estão, baseado em suas "
                       "configurações"));
    auto* linhaUrl = new QHBoxLayout;
    linhaUrl->addWidget(edtURL, 1);
    linhaUrl->addWidget(btnSugerir);

    form->addRow(QStringLiteral("Servidor (host):"), edtHost);
    form->addRow(QStringLiteral("Porta:"), edtPorta);
    form->addRow(QStringLiteral("Usuário:"), edtUser);
    form->addRow(QStringLiteral("Senha:"), edtSenha);
    form->addRow(QString(), lblSenhaIlegivel);
    form->addRow(QStringLiteral("Criptografia:"), cmbCriptografia);
    form->addRow(QStringLiteral("Pasta para colocar as imagens:"), edtPasta);
    form->addRow(QStringLiteral("Endereço do seu site onde a pasta será acessada:"), linhaUrl);
    l->addLayout(form);

    auto* botoes = new QHBoxLayout;
    btnTestar = Controles::botao(QStringLiteral("btnTestar"),
                                 QStringLiteral("Testar e salvar configurações"), aba,
                                 QStyle::SP_DialogSaveButton);
    btnTutorial = Controles::botao(QStringLiteral("btnTutorial"),
                                   QStringLiteral("Tutorial em vídeo"), aba, QStyle::SP_MediaPlay);
    botoes->addWidget(btnTestar);
    botoes->addWidget(btnTutorial);
    botoes->addStretch(1);
    l->addLayout(botoes);
    l->addStretch(1);

    connect(btnTestar, &QPushButton::clicked, this, &TfrmFTPImages::testarESalvar);
    connect(btnSugerir, &QPushButton::clicked, this, &TfrmFTPImages::sugerir);
    connect(btnTutorial, &QPushButton::clicked, this, [this] {
        const QString video = Links::valor(ServicosOnline::kTutorialVideo);
        // With no tutorial link configured, the user gets a message instead of an empty address
        // opening.
        if (video.isEmpty()) {
            msgInformacao(ServicosOnline::textoNaoConfigurado(ServicosOnline::kTutorialVideo));
            return;
        }
        gAbridor->abrir(QUrl(video));
    });
    connect(edtHost, &QLineEdit::editingFinished, this, [this] {
        // The address is suggested only when a host was typed and the URL box is empty, so an
        // address the user entered is never overwritten here.
        if (!edtHost->text().trimmed().isEmpty() && edtURL->text().trimmed().isEmpty())
            sugerir();
    });
    // The warning depends on whether the password box is empty, so it is rechecked on every
    // keystroke.
    connect(edtSenha, &QLineEdit::textChanged, this, [this] { mostrarAvisoSenha(); });
    return aba;
}

QWidget* TfrmFTPImages::montarAbaDicas() {
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    auto* texto = new QPlainTextEdit(aba);
    texto->setObjectName(QStringLiteral("mmoDicas"));
    texto->setReadOnly(true);
    texto->setPlainText(QStringLiteral(
        "Você pode enviar facilmente imagens para o servidor de seu site e dessa forma usar as "
        "imagens sempre que quiser aqui \n"
        "no Vexilo! Basta pedir ao seu provedor os dados de FTP e inserir nos campos da aba "
        "\"Configurações\"\n"
        "\n"
        "Mais dicas:\n"
        "\n"
        "1- Pressione a tecla CTRL para selecionar múltiplos arquivos\n"
        "\n"
        "2- Para enviar arquivos, use o botão \"Enviar\" ou então arraste arquivos do "
        "gerenciador de arquivos para a tabela \n"
        "de \n"
        "arquivos (aba \"Lista de imagens online\")"));
    l->addWidget(texto);
    return aba;
}

QWidget* TfrmFTPImages::montarPainelConfig() {
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("pnConfig"));
    p->setFixedWidth(300);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(8, 0, 0, 0);
    auto* botoes = new QHBoxLayout;
    btnListarPastas =
        Controles::botao(QStringLiteral("btnListarPastas"), QStringLiteral("Listar pastas"), p);
    btnUsarCaminho = Controles::botao(QStringLiteral("btnUsarCaminho"),
                                      QStringLiteral("Usar caminho abaixo"), p);
    botoes->addWidget(btnListarPastas);
    botoes->addWidget(btnUsarCaminho);
    l->addLayout(botoes);
    edtCaminho = new QLineEdit(QStringLiteral("/"), p);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    l->addWidget(edtCaminho);
    l->addWidget(Controles::nota(QStringLiteral("Listar as pastas ajudará a identificar o caminho "
                                                "correto da pasta de imagens no seu servidor FTP"),
                                 p));
    l->addStretch(1);
    // Lists the folders under the path typed in edtCaminho with the current boxes. The names later
    // replace the log through pastasListadas.
    connect(btnListarPastas, &QPushButton::clicked, this, [this] {
        const ConfigFtpImagens c = configuracaoDasCaixas();
        const QString caminho = edtCaminho->text();
        QMetaObject::invokeMethod(gFtp, [f = gFtp, c, caminho] { f->listarPastas(c, caminho); });
    });
    connect(btnUsarCaminho, &QPushButton::clicked, this,
            [this] { edtPasta->setText(edtCaminho->text()); });
    return p;
}

QString TfrmFTPImages::escolherImagem() {
    // Marks the modal mode so showImage will offer the "use this image" panel, and drops any
    // address left from an earlier call.
    gAbriuModal = true;
    gImgURL.clear();
    pnUsarImagem->setVisible(false);
    const int r = exec();
    // Only an accepted dialog yields an address. Closing with Fechar calls reject, so the caller
    // gets an empty string and no signal.
    const QString url = r == QDialog::Accepted ? gImgURL : QString();
    // Resets the result so a later non-modal opening does not carry this run's outcome.
    setResult(0);
    if (!url.isEmpty())
        emit imagemEscolhida(url);
    return url;
}

void TfrmFTPImages::gerenciar() {
    // In this mode the panel for using an image never appears, because showImage shows it only
    // when gAbriuModal is set.
    gAbriuModal = false;
    pnUsarImagem->setVisible(false);
    setModal(false);
    show();
    raise();
    activateWindow();
}

void TfrmFTPImages::showEvent(QShowEvent* e) {
    MolduraDialogo::showEvent(e);
    // The window can be shown many times through escolherImagem and gerenciar. The saved settings
    // load, the tip appears and the automatic connect starts only on the first show.
    if (gCarregou)
        return;
    gCarregou = true;
    loadFTPConfig();
    // Depois de aparecer: a dica é modal e não deve segurar a abertura da janela.
    QTimer::singleShot(0, this, [] { msgDica(QStringLiteral("221118"), kDica, 450); });
    tmConnect.start();
}

void TfrmFTPImages::loadFTPConfig() {
    // Without saved settings the settings tab is opened and the boxes keep their defaults.
    // tmConnect still starts afterwards in showEvent.
    if (!ConfigFtpImagens::existe()) {
        pgcImagens->setCurrentIndex(abaConfiguracoes);
        return;
    }
    const ConfigFtpImagens c = ConfigFtpImagens::ler();
    edtHost->setText(c.servidor);
    edtPorta->setText(c.porta);
    edtUser->setText(c.usuario);
    edtSenha->setText(c.senha);
    // The unreadable password is kept apart from the box, so configuracaoDasCaixas can carry it
    // back unchanged while the box stays empty.
    gSenhaIlegivel = c.senhaIlegivel;
    cmbCriptografia->setCurrentIndex(c.cript);
    edtPasta->setText(c.pasta);
    edtURL->setText(c.url);
    mostrarAvisoSenha();
    if (!gSenhaIlegivel.isEmpty())
        logAdd(QStringLiteral("A senha do FTP salva não pôde ser lida neste computador: digite-a "
                              "de novo na aba \"Configurações\" e clique em \"Testar e salvar "
                              "configurações\"."));
}

// Any failure only reaches the log; the window keeps the typed values either way.
void TfrmFTPImages::saveFTPConfig() {
    QString erro;
    if (!configuracaoDasCaixas().gravar(&erro))
        logAdd(erro);
}

ConfigFtpImagens TfrmFTPImages::configuracaoDasCaixas() const {
    ConfigFtpImagens c;
    // Host, port, folder and URL are trimmed; user and password are taken as typed, so spaces in a
    // password are kept.
    c.servidor = edtHost->text().trimmed();
    c.porta = edtPorta->text().trimmed();
    c.usuario = edtUser->text();
    c.senha = edtSenha->text();
    // A typed password replaces the unreadable saved one; an empty box passes the saved one on
    // untouched.
    c.senhaIlegivel = edtSenha->text().isEmpty() ? gSenhaIlegivel : QString();
    // currentIndex is -1 when nothing is selected, and is raised to 0 here.
    c.cript = qMax(0, cmbCriptografia->currentIndex());
    c.pasta = edtPasta->text().trimmed();
    QString url = edtURL->text().trimmed();
    // Every trailing slash is removed, so an address ending in "img//" is stored ending in "img".
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    c.url = url;
    return c;
}

void TfrmFTPImages::mostrarAvisoSenha() {
    // The warning shows only when a saved password could not be read and nothing has been typed
    // over it.
    const bool falta = !gSenhaIlegivel.isEmpty() && edtSenha->text().isEmpty();
    lblSenhaIlegivel->setText(
        QStringLiteral("A senha salva não pôde ser lida neste computador. Digite a senha de novo "
                       "e clique em \"Testar e salvar configurações\". Se fechar sem digitar, a "
                       "senha salva continua guardada como está."));
    lblSenhaIlegivel->setVisible(falta);
    edtSenha->setPlaceholderText(falta ? QStringLiteral("Digite a senha de novo") : QString());
}

void TfrmFTPImages::testarESalvar() {
    const ConfigFtpImagens c = configuracaoDasCaixas();
    QMetaObject::invokeMethod(gFtp, [f = gFtp, c] { f->testarESalvar(c); });
}

void TfrmFTPImages::sugerir() {
    // With an empty host the user is told and the host box takes focus. Otherwise the URL box is
    // overwritten with the suggestion built from the host.
    if (edtHost->text().trimmed().isEmpty()) {
        msgErro(QStringLiteral("Você precisa definir o endereço do servidor (Host)"));
        edtHost->setFocus();
        return;
    }
    edtURL->setText(FtpImagensTexto::sugerirEndereco(edtHost->text()));
}

// Shared by the Enviar button and by dropped files. The worker receives the file paths and a
// snapshot of the boxes.
void TfrmFTPImages::enviarArquivos(const QStringList& arquivos) {
    const ConfigFtpImagens c = configuracaoDasCaixas();
    QMetaObject::invokeMethod(gFtp, [f = gFtp, c, arquivos] { f->enviarArquivos(c, arquivos); });
}

QStringList TfrmFTPImages::nomesSelecionados() const {
    QList<int> linhas;
    // selectedRows gives one index per selected row. Sorting them makes the names follow list
    // order, whatever order they were clicked in.
    for (const QModelIndex& i : lstImages->selectionModel()->selectedRows())
        linhas << i.row();
    std::sort(linhas.begin(), linhas.end());
    QStringList nomes;
    for (int l : linhas)
        nomes << modelo->entrada(l).nome;
    return nomes;
}

void TfrmFTPImages::excluirSelecionados() {
    const QStringList nomes = nomesSelecionados();
    // With nothing selected, the Del key and the Excluir button do nothing.
    if (nomes.isEmpty())
        return;
    const ConfigFtpImagens c = configuracaoDasCaixas();
    QMetaObject::invokeMethod(gFtp, [f = gFtp, c, nomes] { f->excluirArquivos(c, nomes); });
}

void TfrmFTPImages::logAdd(const QString& texto) {
    const QString hora = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    // Each line gets the local time, as in "10:30:05 - text", and the view follows the last line.
    mmoLog->appendPlainText(hora + QStringLiteral(" - ") + texto);
    mmoLog->moveCursor(QTextCursor::End);
}

void TfrmFTPImages::showFiles(const QList<EntradaFtp>& aDados) {
    // The entries are shown in the order the worker sent them; the current sort column is not
    // reapplied.
    modelo->definir(aDados);
    pnUsarImagem->setVisible(false);
}

void TfrmFTPImages::aoClicarNaLista() {
    // Uses the current index, which tracks both the mouse and keyboard moves, so one path serves
    // both.
    const QModelIndex atual = lstImages->currentIndex();
    if (!atual.isValid())
        return;
    showImage(modelo->entrada(atual.row()).nome);
}

void TfrmFTPImages::showImage(const QString& aFilename) {
    logAdd(QStringLiteral("Exibindo imagem ") + aFilename + QStringLiteral("..."));
    // The address comes from the URL box as it stands, not from the saved settings.
    const QString endereco = FtpImagens::enderecoImagem(edtURL->text(), aFilename);
    // Escaped once and used for both the image source and the caption below it.
    const QString e = endereco.toHtmlEscaped();
    navegador->setHtml(QStringLiteral("<P><CENTER><IMG SRC=\"") + e +
                       QStringLiteral("\" style=\"max-width:100%\"><BR />") + e +
                       QStringLiteral("</CENTER></P>"));
    logAdd(QStringLiteral("Código carregado!"));
    // Only a single selected row defines the address to use. With two or more rows the preview
    // changes but the panel hides.
    if (lstImages->selectionModel()->selectedRows().size() == 1) {
        gImgURL = endereco;
        edtImgUrl->setText(endereco);
        edtImgUrl->setCursorPosition(0);
        pnUsarImagem->setVisible(gAbriuModal);
    } else {
        pnUsarImagem->setVisible(false);
    }
}

void TfrmFTPImages::locateFiles(const QString& texto) {
    // An empty list leaves the selection as it is.
    if (modelo->rowCount() == 0)
        return;
    QItemSelectionModel* sel = lstImages->selectionModel();
    sel->clearSelection();
    const int achada = modelo->localizar(texto);
    // When nothing matches, the first row is selected but not scrolled to or previewed. For
    // example, typing "xyz" with no match only moves the selection to row 0.
    const int linha = achada >= 0 ? achada : 0;
    const QModelIndex i = modelo->index(linha, 0);
    sel->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (achada < 0)
        return;
    lstImages->scrollTo(i, QAbstractItemView::EnsureVisible);
    showImage(modelo->entrada(linha).nome);
}

void TfrmFTPImages::mostrarOcupado(bool sim) {
    // While the worker is busy, the test and folder-listing buttons are disabled so the user
    // cannot start them again.
    gOcupada = sim;
    lblOcupado->setVisible(sim);
    btnTestar->setEnabled(!sim);
    btnListarPastas->setEnabled(!sim);
    if (sim)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TfrmFTPImages::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TfrmFTPImages::dropEvent(QDropEvent* e) {
    QStringList arquivos;
    for (const QUrl& u : e->mimeData()->urls()) {
        const QString local = u.toLocalFile();
        // Folders, missing paths and non-local URLs are dropped. If none remain, the drop is left
        // unaccepted and nothing is sent.
        if (!local.isEmpty() && QFileInfo(local).isFile())
            arquivos << local;
    }
    if (arquivos.isEmpty())
        return;
    e->acceptProposedAction();
    enviarArquivos(arquivos);
}

bool TfrmFTPImages::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Esc is consumed only to clear a non-empty search. With an empty box it passes on to the
        // dialog's own handling.
        if (obj == edtBuscaImages && k->key() == Qt::Key_Escape &&
            !edtBuscaImages->text().isEmpty()) {
            edtBuscaImages->clear();
            lstImages->setFocus();
            return true;
        }
        if (obj == lstImages && k->key() == Qt::Key_Delete) {
            excluirSelecionados();
            return true;
        }
    } else if (e->type() == QEvent::KeyRelease && obj == lstImages) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp ||
            k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Home || k->key() == Qt::Key_End)
            aoClicarNaLista();
    }
    return MolduraDialogo::eventFilter(obj, e);
}
