/*
 * Builds the bulk-actions window for the outbox: a left column of delete and query buttons, and a
 * right area that shows either a hint panel or a read-only list of affected e-mails, chosen by the
 * "list affected e-mails" checkbox. Each button runs an AcoesCaixaSaida call through rodar, which
 * disables the window for the duration of the call. The actions object answers through signals
 * that clear, append to or replace the list text, tick the checkbox and refresh the total label.
 * While shown, the window disables the outbox window it was given and re-enables it on close or
 * destruction. A one-second timer keeps the item count current.
 */
#include "sending/ui/TfrmCaixaSaidaAction.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "core/ui/Controles.h"
#include "core/ui/FaixaTitulo.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/Tema.h"
#include "sending/AcoesCaixaSaida.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Group heading for the action column and the list panel, coloured with the theme's @textoSuave
// token through Tema::folha.
QLabel* rotuloGrupo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setStyleSheet(Tema::folha(QStringLiteral("color:@textoSuave;font-weight:bold;")));
    return l;
}

} // namespace

// gAcoes is parented to this window, so Qt deletes it together with the window. aoFechar runs only
// from an accepted closeEvent, never from the destructor.
TfrmCaixaSaidaAction::TfrmCaixaSaidaAction(QWidget* janelaCaixa, ReservaArquivos* reservas,
                                           std::function<void()> aoFechar, QWidget* parent)
    : QWidget(parent, Qt::Window), gAcoes(new AcoesCaixaSaida(reservas, this)),
      gJanelaCaixa(janelaCaixa), gAoFechar(std::move(aoFechar)) {
    setObjectName(QStringLiteral("frmCaixaSaidaAction"));
    setWindowTitle(QStringLiteral("Ações para a Caixa de Saída"));
    // An accepted close destroys the window. A QPointer held elsewhere, such as the outbox
    // window's gAcoes, then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 540);
    setMinimumSize(760, 460);
    Posicionamento::aoMostrar(this);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Faixa do título, no mesmo azul do topo da janela principal.
    raiz->addWidget(new FaixaTitulo(
        QStringLiteral("Ações em massa para a caixa de saída"),
        QStringLiteral("Obtenha dados ou elimine mensagens da caixa de saída usando filtros"),
        this));

    auto* corpo = new QWidget(this);
    auto* lc = new QHBoxLayout(corpo);
    lc->setContentsMargins(16, 14, 16, 10);
    lc->setSpacing(16);

    // Coluna das ações.
    auto* colAcoes = new QVBoxLayout;
    colAcoes->setSpacing(8);
    auto* linhaTotal = new QHBoxLayout;
    auto* rotTotal = new QLabel(QStringLiteral("Total de mensagens na caixa de saída:"), corpo);
    lbQtdTotal = new QLabel(QStringLiteral("0"), corpo);
    lbQtdTotal->setObjectName(QStringLiteral("lbQtdTotal"));
    QFont fn = lbQtdTotal->font();
    fn.setBold(true);
    // Scales whatever point size the label inherited, e.g. 8 pt becomes 10 pt, so the total stands
    // out from its caption.
    fn.setPointSizeF(fn.pointSizeF() * 1.25);
    lbQtdTotal->setFont(fn);
    lbQtdTotal->setStyleSheet(Tema::folha(QStringLiteral("color:@marca;")));
    linhaTotal->addWidget(rotTotal);
    linhaTotal->addWidget(lbQtdTotal);
    linhaTotal->addStretch(1);
    colAcoes->addLayout(linhaTotal);
    colAcoes->addSpacing(4);

    colAcoes->addWidget(rotuloGrupo(QStringLiteral("Eliminar mensagens"), corpo));
    btnApagarTodas = Controles::botaoAcao(
        QStringLiteral("btnApagarTodas"),
        QStringLiteral("Apagar todas as mensagens da caixa de saída"), QStyle::SP_TrashIcon, corpo);
    btnApagarEmail =
        Controles::botaoAcao(QStringLiteral("btnApagarEmail"),
                             QStringLiteral("Apagar mensagens que tiverem no e-mail..."),
                             QStyle::SP_DialogDiscardButton, corpo);
    btnApagarAssunto =
        Controles::botaoAcao(QStringLiteral("btnApagarAssunto"),
                             QStringLiteral("Apagar mensagens que tiverem no assunto..."),
                             QStyle::SP_DialogDiscardButton, corpo);
    colAcoes->addWidget(btnApagarTodas);
    colAcoes->addWidget(btnApagarEmail);
    colAcoes->addWidget(btnApagarAssunto);
    colAcoes->addSpacing(6);
    colAcoes->addWidget(rotuloGrupo(QStringLiteral("Consultar"), corpo));
    btnListarEmails =
        Controles::botaoAcao(QStringLiteral("btnListarEmails"),
                             QStringLiteral("Listar os e-mails que estão na caixa de saída..."),
                             QStyle::SP_FileDialogDetailedView, corpo);
    btnListarAssuntos =
        Controles::botaoAcao(QStringLiteral("btnListarAssuntos"),
                             QStringLiteral("Listar assuntos contidos nas mensagens"),
                             QStyle::SP_FileDialogContentsView, corpo);
    colAcoes->addWidget(btnListarEmails);
    colAcoes->addWidget(btnListarAssuntos);
    colAcoes->addSpacing(6);

    auto* linhaListar = new QHBoxLayout;
    ckbListar = new QCheckBox(QStringLiteral("Listar os e-mails afetados"), corpo);
    ckbListar->setObjectName(QStringLiteral("ckbListar"));
    btnAjuda = Controles::botao(QStringLiteral("btnAjuda"), QStringLiteral("Ajuda"), corpo);
    linhaListar->addWidget(ckbListar);
    linhaListar->addWidget(btnAjuda);
    linhaListar->addStretch(1);
    colAcoes->addLayout(linhaListar);
    colAcoes->addStretch(1);
    auto* pnAcoes = new QWidget(corpo);
    // A fixed width keeps the buttons from shifting when the right side swaps between the hint and
    // the list.
    pnAcoes->setFixedWidth(370);
    pnAcoes->setLayout(colAcoes);
    colAcoes->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(pnAcoes);

    // Com a lista escondida, o lugar dela explica como fazê-la aparecer.
    pnDica = new QFrame(corpo);
    pnDica->setObjectName(QStringLiteral("pnDica"));
    pnDica->setStyleSheet(
        Tema::folha(QStringLiteral("QFrame#pnDica{background:@fundoPainel;border:1px dashed @borda;"
                                   "border-radius:6px;}")));
    auto* ldi = new QVBoxLayout(pnDica);
    ldi->setContentsMargins(24, 24, 24, 24);
    auto* textoDica = new QLabel(
        QStringLiteral("Use os botões ao lado para consultar ou eliminar mensagens que ainda "
                       "não foram enviadas.\n\nMarque \"Listar os e-mails afetados\" para ver "
                       "aqui os destinatários de cada mensagem listada ou apagada."),
        pnDica);
    textoDica->setWordWrap(true);
    textoDica->setAlignment(Qt::AlignCenter);
    textoDica->setStyleSheet(Tema::estiloNota());
    ldi->addStretch(1);
    ldi->addWidget(textoDica);
    ldi->addStretch(1);
    // The hint and the list share the same stretch slot; the checkbox handler always shows exactly
    // one of them.
    lc->addWidget(pnDica, 1);

    // Painel da lista de e-mails.
    pnLista = new QFrame(corpo);
    pnLista->setObjectName(QStringLiteral("pnLista"));
    auto* ll = new QVBoxLayout(pnLista);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(6);
    ll->addWidget(rotuloGrupo(QStringLiteral("E-mails"), pnLista));
    mmoEmails = new QPlainTextEdit(pnLista);
    mmoEmails->setObjectName(QStringLiteral("mmoEmails"));
    mmoEmails->setReadOnly(true);
    mmoEmails->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoEmails->setStyleSheet(QStringLiteral("QPlainTextEdit{background:white;}"));
    ll->addWidget(mmoEmails, 1);
    auto* ferramentas = new QHBoxLayout;
    btnLimparLista = Controles::botao(QStringLiteral("btnLimparLista"),
                                      QStringLiteral("Limpar a lista"), pnLista);
    btnCopiarLista =
        Controles::botao(QStringLiteral("btnCopiarLista"), QStringLiteral("Copiar lista"), pnLista);
    btnSelecionarTudo = Controles::botao(QStringLiteral("btnSelecionarTudo"),
                                         QStringLiteral("Selecionar tudo"), pnLista);
    lbItens = new QLabel(QStringLiteral("itens: 0"), pnLista);
    lbItens->setObjectName(QStringLiteral("lbItens"));
    lbItens->setStyleSheet(Tema::estiloNota());
    ferramentas->addWidget(btnLimparLista);
    ferramentas->addWidget(btnCopiarLista);
    ferramentas->addWidget(btnSelecionarTudo);
    ferramentas->addStretch(1);
    ferramentas->addWidget(lbItens);
    ll->addLayout(ferramentas);
    lc->addWidget(pnLista, 1);
    // Starts hidden to match the unchecked checkbox, so the hint is what appears first.
    pnLista->setVisible(false);
    raiz->addWidget(corpo, 1);

    auto* rodape = new QFrame(this);
    rodape->setObjectName(QStringLiteral("pnRodape"));
    rodape->setStyleSheet(Tema::folha(
        QStringLiteral("QFrame#pnRodape{background:@fundoBarra;border-top:1px solid @borda;}")));
    auto* lr = new QHBoxLayout(rodape);
    lr->setContentsMargins(16, 8, 16, 8);
    lr->addStretch(1);
    btnFechar = Controles::botao(QStringLiteral("btnFechar"), QStringLiteral("Fechar"), rodape);
    Controles::ajustarBotao(btnFechar);
    lr->addWidget(btnFechar);
    raiz->addWidget(rodape);

    // Every action goes through rodar, so the window stays disabled while the call runs and the
    // item count is refreshed afterwards.
    connect(btnApagarTodas, &QPushButton::clicked, this,
            [this] { rodar([this] { gAcoes->apagarTodas(); }); });
    connect(btnApagarEmail, &QPushButton::clicked, this,
            [this] { rodar([this] { gAcoes->apagarPorEmail(); }); });
    connect(btnApagarAssunto, &QPushButton::clicked, this,
            [this] { rodar([this] { gAcoes->apagarPorAssunto(); }); });
    connect(btnListarEmails, &QPushButton::clicked, this,
            [this] { rodar([this] { gAcoes->listarEmails(); }); });
    connect(btnListarAssuntos, &QPushButton::clicked, this,
            [this] { rodar([this] { gAcoes->listarAssuntos(); }); });
    // Copies the checkbox state into gAcoes->gListar and swaps the panels. When listarMudou ticks
    // the box from the actions side, this same handler runs, so the flag and the panels stay in
    // step either way. setChecked with an unchanged value emits nothing, so the two cannot loop.
    connect(ckbListar, &QCheckBox::toggled, this, [this](bool marcado) {
        gAcoes->gListar = marcado;
        pnLista->setVisible(marcado);
        pnDica->setVisible(!marcado);
    });
    connect(btnAjuda, &QPushButton::clicked, this, [] { msgAjuda(kAjuda); });
    connect(btnLimparLista, &QPushButton::clicked, this, &TfrmCaixaSaidaAction::limparListaClick);
    connect(btnCopiarLista, &QPushButton::clicked, this, &TfrmCaixaSaidaAction::copiarListaClick);
    connect(btnSelecionarTudo, &QPushButton::clicked, this,
            &TfrmCaixaSaidaAction::selecionarTudoClick);
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);

    connect(gAcoes, &AcoesCaixaSaida::limparLista, mmoEmails, &QPlainTextEdit::clear);
    // Each affected message adds one line, and the view scrolls to the bottom so the newest line
    // stays visible during a long run.
    connect(gAcoes, &AcoesCaixaSaida::emailAfetado, this, [this](const QString& destinatarios) {
        mmoEmails->appendPlainText(destinatarios);
        mmoEmails->verticalScrollBar()->setValue(mmoEmails->verticalScrollBar()->maximum());
    });
    connect(gAcoes, &AcoesCaixaSaida::mostrarTexto, mmoEmails, &QPlainTextEdit::setPlainText);
    connect(gAcoes, &AcoesCaixaSaida::listarMudou, ckbListar, &QCheckBox::setChecked);
    connect(gAcoes, &AcoesCaixaSaida::valoresAtualizados, this,
            &TfrmCaixaSaidaAction::mostrarTotal);

    // The timer starts in showEvent and stops in closeEvent. It refreshes the count for lines that
    // arrive through signals, since the appends do not update lbItens themselves.
    tmItens.setInterval(1000);
    connect(&tmItens, &QTimer::timeout, this, &TfrmCaixaSaidaAction::atualizarItens);
}

// gFechou is set only in an accepted closeEvent. If the window is destroyed without closing, this
// is the only place the outbox window gets re-enabled.
TfrmCaixaSaidaAction::~TfrmCaixaSaidaAction() {
    // Apagada sem passar pelo fechamento (fim do programa): a caixa não pode ficar
    // desabilitada para sempre.
    if (!gFechou && gJanelaCaixa)
        gJanelaCaixa->setEnabled(true);
}

// Disabling the outbox window makes this one act as modal toward it. The total and the count are
// read again on every show, so they never start from stale values.
void TfrmCaixaSaidaAction::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (gJanelaCaixa)
        gJanelaCaixa->setEnabled(false);
    gAcoes->atualizaValores();
    atualizarItens();
    tmItens.start();
}

// While gAcoes->gRodando is set, ignoring the event keeps the window open, and this covers Escape
// as well. Stopping the timer and setting gFechou come before the callback, so the destructor does
// not re-enable the outbox window a second time. The base call last lets the close go ahead, which
// deletes the window.
void TfrmCaixaSaidaAction::closeEvent(QCloseEvent* e) {
    // Fechar no meio de uma exclusão deixaria a operação sem janela para relatar.
    if (gAcoes->gRodando) {
        e->ignore();
        return;
    }
    tmItens.stop();
    gFechou = true;
    if (gJanelaCaixa)
        gJanelaCaixa->setEnabled(true);
    if (gAoFechar)
        gAoFechar();
    QWidget::closeEvent(e);
}

// Escape goes through close(), so it is refused during a running operation just like the Fechar
// button.
void TfrmCaixaSaidaAction::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Disabling the whole window also disables all its child buttons, which blocks repeated clicks
// during the call. rodar does not set gRodando itself; the close guard relies on the actions
// object to set it.
void TfrmCaixaSaidaAction::rodar(const std::function<void()>& acao) {
    setEnabled(false);
    try {
        // Any exception is swallowed so the window always ends up enabled again. When that
        // happens, the list may hold only part of the result.
        acao();
    } catch (...) {
        // a janela não pode ficar travada por uma falha no meio da operação
    }
    setEnabled(true);
    // Brings the count up to date right after the call, without waiting for the next timer tick.
    atualizarItens();
}

void TfrmCaixaSaidaAction::mostrarTotal() {
    lbQtdTotal->setText(gAcoes->textoQtdTotal());
}

// A QTextDocument always has at least one block, even when it is empty, so the empty case is
// mapped to 0. After three appendPlainText calls, blockCount is 3.
int TfrmCaixaSaidaAction::qtdItens() const {
    return mmoEmails->document()->isEmpty() ? 0 : mmoEmails->document()->blockCount();
}

void TfrmCaixaSaidaAction::atualizarItens() {
    lbItens->setText(QStringLiteral("itens: ") + formatarMilharZero(qtdItens()));
}

void TfrmCaixaSaidaAction::limparListaClick() {
    // This clears only the list shown here; the messages in the outbox are untouched. Nothing
    // changes if the user declines the confirmation.
    if (AcoesCaixaSaida::confirmarLimparLista()) {
        mmoEmails->clear();
        atualizarItens();
    }
}

void TfrmCaixaSaidaAction::copiarListaClick() {
    // Copies the whole list, whatever the current selection is, and then confirms with kCopiada.
    QApplication::clipboard()->setText(mmoEmails->toPlainText());
    msgInformacao(kCopiada);
}

void TfrmCaixaSaidaAction::selecionarTudoClick() {
    // Taking focus first makes the selection show as active and lets a keyboard copy act on the
    // list.
    mmoEmails->setFocus();
    mmoEmails->selectAll();
}
