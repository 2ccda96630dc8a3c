/*
 * Builds the account dialog's controls and wires them both ways to a NegContaDialogo that holds
 * the account's state and logic. The constructor creates that object first, then montar lays out
 * the widgets and fills them from it, then ligar connects them. Typing pushes each field to the
 * logic through textChanged, and the logic's signals come back through mostrarCampo and the other
 * mostrar* methods with the widget's signals blocked, so values do not bounce back and forth.
 * While a test is running, the fields are locked and the dialog refuses to close. Saving or the
 * automatic search closes it only when the logic reports success.
 */
#include "sending/ui/TfrmContas2.h"

#include "core/ui/Controles.h"
#include "core/ui/Tema.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Cores do painel "Conta ativa", em $BBGGRR como na versão Windows: verde-limão marcada,
// salmão desmarcada, para a conta parada saltar aos olhos.
constexpr quint32 clLimao = 0x00FF00;
constexpr quint32 clSalmao = 0x7985F2;

// Grey hint text under a field. It is colored through the palette, not a style sheet, so the
// theme's soft text color applies to the label alone.
QLabel* rotuloExemplo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Tema::cor(Tema::corTextoSuave));
    l->setPalette(p);
    return l;
}

} // namespace

TfrmContas2::TfrmContas2(QWidget* parent) : MolduraDialogo(parent, Rolagem::Sim) {
    setObjectName(QStringLiteral("frmContas2"));
    setWindowTitle(QStringLiteral("Configurar conta de envio"));
    // Modal para a janela de onde veio, não para o programa inteiro: a janela de
    // progresso da busca automática é uma janela à parte, e o "Cancelar" dela precisa
    // continuar clicável com este diálogo aberto. Sem janela de origem, bloqueia tudo.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Must exist before montar, whose last loop reads every field from it, and before ligar
    // connects to it. Parented to the dialog, so it is deleted along with it.
    gNeg = new NegContaDialogo(this);
    montar();
    ligar();
}

void TfrmContas2::montar() {
    lblTitulo = new QLabel(QStringLiteral("Criar / editar conta de email"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont ft = lblTitulo->font();
    ft.setBold(true);
    // pointSizeF() is not positive when the font was set in pixels; in that case a fixed 13 pt is
    // used. Otherwise it is scaled, for example 9 pt becomes 12.15 pt.
    ft.setPointSizeF(ft.pointSizeF() > 0 ? ft.pointSizeF() * 1.35 : 13);
    lblTitulo->setFont(ft);

    // A width of 0 makes the field stretch, with at least 300 px. A positive width fixes it, and
    // the short numeric fields below use 80.
    auto campoTexto = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        if (largura > 0)
            e->setFixedWidth(largura);
        else
            e->setMinimumWidth(300);
        return e;
    };

    edtEmail = campoTexto("edtEmail", 0);
    edtSenha = campoTexto("edtSenha", 0);
    edtSenha->setEchoMode(QLineEdit::Password);
    lblSenhaIlegivel = new QLabel(this);
    lblSenhaIlegivel->setObjectName(QStringLiteral("lblSenhaIlegivel"));
    lblSenhaIlegivel->setWordWrap(true);
    // As mesmas cores do quadro "Importante": é um aviso, não um erro do que foi digitado.
    lblSenhaIlegivel->setStyleSheet(Tema::folha(
        QStringLiteral("QLabel#lblSenhaIlegivel { background: @avisoFundo; color: @avisoTexto; "
                       "border: 1px solid @avisoBorda; border-radius: 4px; padding: 4px 6px; }")));
    // Stays hidden until mostrarAvisoSenha has a warning to show and the password field is empty.
    lblSenhaIlegivel->hide();
    edtUsuario = campoTexto("edtUsuario", 0);
    edtUsuario->setToolTip(QStringLiteral("Normalmente é o próprio e-mail"));
    edtUsuario->setPlaceholderText(QStringLiteral("Normalmente é o próprio e-mail"));
    edtServidor = campoTexto("edtServidor", 0);
    lblExemploServidor = rotuloExemplo(QStringLiteral("ex: mail.seudominio.com.br"), this);
    lblExemploServidor->setObjectName(QStringLiteral("lblExemploServidor"));
    edtPorta = campoTexto("edtPorta", 80);
    lblExemploPorta = rotuloExemplo(QStringLiteral("ex: 587, 465"), this);
    lblExemploPorta->setObjectName(QStringLiteral("lblExemploPorta"));
    edtMaxHora = campoTexto("edtMaxHora", 80);
    edtMaxDia = campoTexto("edtMaxDia", 80);
    const QString dicaLimite = QStringLiteral("0 (zero) = sem limite");
    edtMaxHora->setToolTip(dicaLimite);
    edtMaxDia->setToolTip(dicaLimite);
    lblIlimitado = rotuloExemplo(QStringLiteral("0 = ilimitado"), this);
    lblIlimitado->setObjectName(QStringLiteral("lblIlimitado"));

    btnStatusHelp =
        Controles::botaoLink(QStringLiteral("btnStatusHelp"), QStringLiteral("(ajuda)"), this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    // One form row: the field, up to two widgets beside it, then a stretch so fixed-width fields
    // stay at the left instead of spreading out.
    auto linha = [this](QWidget* campo, QWidget* extra, QWidget* extra2 = nullptr) {
        auto* h = new QHBoxLayout;
        h->setSpacing(8);
        h->addWidget(campo);
        if (extra)
            h->addWidget(extra);
        if (extra2)
            h->addWidget(extra2);
        h->addStretch(1);
        return h;
    };
    // The buddy links the caption to its field, so the caption belongs to the input it names.
    auto rotulo = [this](const QString& texto, QWidget* campo) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(campo);
        return l;
    };
    form->addRow(rotulo(QStringLiteral("Email:"), edtEmail), edtEmail);
    // A vertical box, so the unreadable-password warning appears directly under the password
    // field.
    auto* senha = new QVBoxLayout;
    senha->setSpacing(4);
    senha->addWidget(edtSenha);
    senha->addWidget(lblSenhaIlegivel);
    form->addRow(rotulo(QStringLiteral("Senha:"), edtSenha), senha);
    form->addRow(rotulo(QStringLiteral("Usuário:"), edtUsuario), edtUsuario);
    auto* servidor = new QVBoxLayout;
    servidor->setSpacing(2);
    servidor->addWidget(edtServidor);
    servidor->addWidget(lblExemploServidor);
    form->addRow(rotulo(QStringLiteral("Servidor SMTP:"), edtServidor), servidor);
    form->addRow(rotulo(QStringLiteral("Porta:"), edtPorta), linha(edtPorta, lblExemploPorta));
    form->addRow(rotulo(QStringLiteral("Máximo de envios por hora:"), edtMaxHora),
                 linha(edtMaxHora, btnStatusHelp));
    form->addRow(rotulo(QStringLiteral("Máximo de envios por dia:"), edtMaxDia),
                 linha(edtMaxDia, lblIlimitado));

    pnlAtiva = new QFrame(this);
    pnlAtiva->setObjectName(QStringLiteral("pnlAtiva"));
    pnlAtiva->setFrameShape(QFrame::StyledPanel);
    // Without auto-fill the frame would not paint the palette's Window color, and
    // pintarPainelAtiva's lime or salmon background would never show.
    pnlAtiva->setAutoFillBackground(true);
    ckbAtiva = new QCheckBox(QStringLiteral("Conta ativa"), pnlAtiva);
    ckbAtiva->setObjectName(QStringLiteral("ckbAtiva"));
    // Starts checked. Loading an account can change this later through ativaAlterada.
    ckbAtiva->setChecked(true);
    ckbAtiva->setToolTip(QStringLiteral("Desmarque se não quiser usar essa conta no momento"));
    QFont fa = ckbAtiva->font();
    fa.setBold(true);
    ckbAtiva->setFont(fa);
    auto* la = new QHBoxLayout(pnlAtiva);
    la->setContentsMargins(10, 6, 10, 6);
    la->addWidget(ckbAtiva);
    la->addStretch(1);
    // An empty caption puts the panel in the field column, lined up with the inputs above it.
    form->addRow(QString(), pnlAtiva);

    gbImportante = new QGroupBox(QStringLiteral("Importante"), this);
    gbImportante->setObjectName(QStringLiteral("gbImportante"));
    lblImportante = new QLabel(gbImportante);
    lblImportante->setObjectName(QStringLiteral("lblImportante"));
    lblImportante->setWordWrap(true);
    edtImportante = new QLineEdit(gbImportante);
    edtImportante->setObjectName(QStringLiteral("edtImportante"));
    edtImportante->setReadOnly(true);
    btnCopiarImportante = new QPushButton(QStringLiteral("Copiar"), gbImportante);
    btnCopiarImportante->setObjectName(QStringLiteral("btnCopiarImportante"));
    // Not auto-default, so Enter pressed inside the dialog does not copy. Enter stays on
    // btnSalvarConta.
    btnCopiarImportante->setAutoDefault(false);
    auto* li = new QVBoxLayout(gbImportante);
    li->addWidget(lblImportante);
    auto* lc = new QHBoxLayout;
    lc->addWidget(edtImportante, 1);
    lc->addWidget(btnCopiarImportante);
    li->addLayout(lc);
    // Um aviso, não mais um grupo de campos: fundo amarelo-claro para chamar o olho.
    gbImportante->setStyleSheet(Tema::folha(
        QStringLiteral("QGroupBox#gbImportante { background: @avisoFundo; border: 1px solid "
                       "@avisoBorda; border-radius: 4px; margin-top: 1.3em; padding: 6px 4px 4px "
                       "4px; }"
                       "QGroupBox#gbImportante::title { subcontrol-origin: margin; left: 10px; "
                       "padding: 0 4px; font-weight: bold; color: @avisoTexto; }")));
    // Shown by mostrarImportante only once it receives a non-empty notice or address.
    gbImportante->hide();

    btnTentar =
        new QPushButton(QStringLiteral("Não sei a configuração do Servidor e da Porta"), this);
    btnTentar->setObjectName(QStringLiteral("btnTentar"));
    btnTentar->setAutoDefault(false);
    Controles::ajustarBotao(btnTentar);

    pbAtividade = new QProgressBar(this);
    pbAtividade->setObjectName(QStringLiteral("pbAtividade"));
    pbAtividade->setRange(0, 0); // sem fim: só mostra que algo está acontecendo
    pbAtividade->setTextVisible(false);
    pbAtividade->setFixedSize(120, 14);
    // Escondido sem devolver o espaço, para os botões não pularem quando ele aparece.
    QSizePolicy sp = pbAtividade->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    pbAtividade->setSizePolicy(sp);
    pbAtividade->hide();

    // "Testar e salvar" não fecha sozinho: só depois que o teste passa (btnSalvarContaClick).
    btnSalvarConta =
        adicionarBotao(QStringLiteral("btnSalvarConta"), QStringLiteral("Testar e salvar"),
                       QDialogButtonBox::AcceptRole);
    // The default button, so Enter in any field starts the test and save.
    btnSalvarConta->setAutoDefault(true);
    btnSalvarConta->setDefault(true);
    Controles::ajustarBotao(btnSalvarConta, 120);
    btnFechar = adicionarBotao(QStringLiteral("btnFechar"), QStringLiteral("Fechar"),
                               QDialogButtonBox::RejectRole);
    // The progress bar sits beside the dialog's buttons.
    extras()->addWidget(pbAtividade);

    auto* tentar = new QHBoxLayout;
    tentar->addStretch(1);
    tentar->addWidget(btnTentar);

    auto* l = new QVBoxLayout(corpo());
    l->setContentsMargins(20, 16, 20, 10);
    l->setSpacing(10);
    l->addWidget(lblTitulo);
    l->addSpacing(4);
    l->addLayout(form);
    l->addWidget(gbImportante);
    l->addLayout(tentar);

    // Tab follows the visual order of the fields and then the bottom buttons. btnTentar comes
    // last, although it is drawn above them.
    setTabOrder(edtEmail, edtSenha);
    setTabOrder(edtSenha, edtUsuario);
    setTabOrder(edtUsuario, edtServidor);
    setTabOrder(edtServidor, edtPorta);
    setTabOrder(edtPorta, edtMaxHora);
    setTabOrder(edtMaxHora, edtMaxDia);
    setTabOrder(edtMaxDia, ckbAtiva);
    setTabOrder(ckbAtiva, btnSalvarConta);
    setTabOrder(btnSalvarConta, btnFechar);
    setTabOrder(btnFechar, btnTentar);

    // Copies the logic's starting values into the fields before ligar exists, so nothing flows
    // back. The paint call colors the panel for the initial checked state.
    for (int c = 0; c < NegContaDialogo::qtdCampos; ++c)
        mostrarCampo(NegContaDialogo::Campo(c), gNeg->campo(NegContaDialogo::Campo(c)));
    pintarPainelAtiva();
}

void TfrmContas2::ligar() {
    // Every keystroke in a field updates the matching value in the logic right away. No separate
    // read happens at save time.
    for (int i = 0; i < NegContaDialogo::qtdCampos; ++i) {
        const auto c = NegContaDialogo::Campo(i);
        connect(editDoCampo(c), &QLineEdit::textChanged, this,
                [this, c](const QString& t) { gNeg->setCampo(c, t); });
    }
    connect(gNeg, &NegContaDialogo::campoAlterado, this, &TfrmContas2::mostrarCampo);
    // The blocker stops toggled from reaching ckbAtivaClick and sending the same value back to the
    // logic. That is why the panel has to be repainted here by hand.
    connect(gNeg, &NegContaDialogo::ativaAlterada, this, [this](bool ativa) {
        const QSignalBlocker b(ckbAtiva);
        ckbAtiva->setChecked(ativa);
        pintarPainelAtiva();
    });
    connect(gNeg, &NegContaDialogo::importanteAlterado, this, &TfrmContas2::mostrarImportante);
    // The warning is kept in gAvisoSenha because mostrarAvisoSenha also runs on every password
    // keystroke, without this argument.
    connect(gNeg, &NegContaDialogo::avisoSenhaAlterado, this, [this](const QString& aviso) {
        gAvisoSenha = aviso;
        mostrarAvisoSenha();
    });
    connect(edtSenha, &QLineEdit::textChanged, this, &TfrmContas2::mostrarAvisoSenha);
    connect(gNeg, &NegContaDialogo::ocupadoAlterado, this, &TfrmContas2::mostrarOcupado);
    // While a search is running the logic sends true, and "Não sei a configuração" is disabled.
    connect(gNeg, &NegContaDialogo::buscaAlterada, btnTentar, &QWidget::setDisabled);
    // The logic asks for a field to be corrected. Selecting its whole text lets the user type the
    // new value straight over the old one.
    connect(gNeg, &NegContaDialogo::focar, this, [this](NegContaDialogo::Campo c) {
        QLineEdit* e = editDoCampo(c);
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    });

    connect(ckbAtiva, &QCheckBox::toggled, this, &TfrmContas2::ckbAtivaClick);
    connect(btnSalvarConta, &QPushButton::clicked, this, &TfrmContas2::btnSalvarContaClick);
    connect(btnTentar, &QPushButton::clicked, this, &TfrmContas2::btnTentarClick);
    connect(btnStatusHelp, &QPushButton::clicked, this, &TfrmContas2::btnStatusHelpClick);
    // Goes through the overridden reject, which does nothing while the logic is busy.
    connect(btnFechar, &QPushButton::clicked, this, &TfrmContas2::reject);
    connect(btnCopiarImportante, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(edtImportante->text()); });
    // The filters catch focus-out on the email field and focus-in on the read-only address (see
    // eventFilter).
    edtEmail->installEventFilter(this);
    edtImportante->installEventFilter(this);
}

// campoMaxDia, qtdCampos and any other value all fall through to edtMaxDia. The result is never
// null, and the callers dereference it without checking.
QLineEdit* TfrmContas2::editDoCampo(NegContaDialogo::Campo c) const {
    switch (c) {
    case NegContaDialogo::campoEmail:
        return edtEmail;
    case NegContaDialogo::campoSenha:
        return edtSenha;
    case NegContaDialogo::campoUsuario:
        return edtUsuario;
    case NegContaDialogo::campoServidor:
        return edtServidor;
    case NegContaDialogo::campoPorta:
        return edtPorta;
    case NegContaDialogo::campoMaxHora:
        return edtMaxHora;
    case NegContaDialogo::campoMaxDia:
    case NegContaDialogo::qtdCampos:
        break;
    }
    return edtMaxDia;
}

void TfrmContas2::mostrarCampo(NegContaDialogo::Campo c, const QString& texto) {
    QLineEdit* e = editDoCampo(c);
    if (e->text() == texto)
        return;
    // O valor veio da lógica, que já o tem: nada de devolver pelo textChanged.
    const QSignalBlocker b(e);
    e->setText(texto);
}

void TfrmContas2::mostrarImportante(const QString& aviso, const QString& endereco) {
    lblImportante->setText(aviso);
    edtImportante->setText(endereco);
    // Scrolls the read-only field to its start so a long address shows its beginning, not its end.
    edtImportante->setCursorPosition(0);
    gbImportante->setVisible(!aviso.isEmpty() || !endereco.isEmpty());
}

// Busy mode locks every way out and every input. The fields become read-only rather than disabled,
// so their text stays readable while it is being tested.
void TfrmContas2::mostrarOcupado(bool ocupado) {
    pbAtividade->setVisible(ocupado);
    btnSalvarConta->setEnabled(!ocupado);
    btnTentar->setEnabled(!ocupado);
    btnFechar->setEnabled(!ocupado);
    // O teste em andamento usa o que estava nos campos; mexer neles agora só confundiria
    // o que foi testado com o que seria gravado.
    for (int c = 0; c < NegContaDialogo::qtdCampos; ++c)
        editDoCampo(NegContaDialogo::Campo(c))->setReadOnly(ocupado);
    ckbAtiva->setEnabled(!ocupado);
    if (ocupado)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// The warning shows only while there is one and the password field is empty. Example: with a
// warning and an empty field, the label and the "Digite a senha de novo" placeholder appear; after
// the user types "x", the label hides on that same keystroke.
void TfrmContas2::mostrarAvisoSenha() {
    lblSenhaIlegivel->setText(gAvisoSenha);
    lblSenhaIlegivel->setVisible(!gAvisoSenha.isEmpty() && edtSenha->text().isEmpty());
    edtSenha->setPlaceholderText(gAvisoSenha.isEmpty() ? QString()
                                                       : QStringLiteral("Digite a senha de novo"));
}

void TfrmContas2::pintarPainelAtiva() {
    QPalette p = pnlAtiva->palette();
    p.setColor(QPalette::Window, Tema::corWindows(ckbAtiva->isChecked() ? clLimao : clSalmao));
    pnlAtiva->setPalette(p);
    // Setting a palette alone may not repaint a frame that is already shown, so it is forced here.
    pnlAtiva->update();
}

// Returns the logic's answer unchanged; the dialog itself does nothing else here.
bool TfrmContas2::loadAccount(const QString& email) {
    return gNeg->loadAccount(email);
}

// The dialog stays open on failure with the user's values intact, so they can correct them and try
// again.
void TfrmContas2::btnSalvarContaClick() {
    if (gNeg->btnSalvarContaClick())
        accept();
}

// The automatic search can also end the dialog as accepted when the logic reports success.
void TfrmContas2::btnTentarClick() {
    if (gNeg->btnTentarClick())
        accept();
}

void TfrmContas2::btnStatusHelpClick() {
    gNeg->btnStatusHelpClick();
}

void TfrmContas2::edtEmailExit() {
    gNeg->edtEmailExit();
}

// Runs on every toggled signal, from the user or from code, except the update in ligar, which
// blocks it.
void TfrmContas2::ckbAtivaClick() {
    gNeg->setAtiva(ckbAtiva->isChecked());
    pintarPainelAtiva();
}

// Fechar and every other reject path end here. While busy, the call is ignored and the dialog
// stays open.
void TfrmContas2::reject() {
    if (gNeg->ocupado())
        return;
    MolduraDialogo::reject();
}

bool TfrmContas2::eventFilter(QObject* obj, QEvent* e) {
    if (obj == edtEmail && e->type() == QEvent::FocusOut) {
        // Só quando o usuário sai do campo; uma janela de aviso que aparece por cima
        // também tira o foco, e isso não é sair do campo.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        // Only focus lost for other reasons, such as Tab or a click elsewhere, counts as leaving
        // the email field.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            edtEmailExit();
    } else if (obj == edtImportante && e->type() == QEvent::FocusIn) {
        // Quem clica no endereço quer copiá-lo inteiro. Depois do evento, porque o clique
        // que deu o foco ainda vai posicionar o cursor.
        QTimer::singleShot(0, edtImportante, &QLineEdit::selectAll);
    }
    // Always passes the event on, so the line edits still receive their own focus events.
    return MolduraDialogo::eventFilter(obj, e);
}

// With no active window the parent is null, and the constructor then makes the dialog
// application-modal. An empty email opens a new account. The loadAccount result is ignored, so a
// missing account opens with the logic's defaults. Returns true only if the dialog was accepted by
// a successful save or search.
bool DialogoContaJanela::abrirDialogoConta(const QString& email) {
    TfrmContas2 dialogo(QApplication::activeWindow());
    if (!email.isEmpty())
        dialogo.loadAccount(email);
    return dialogo.exec() == QDialog::Accepted;
}
