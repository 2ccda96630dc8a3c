/*
 * Builds and runs the send dialog: montar creates every control, fills it from Dados and the saved
 * ConfigEnvio, and wires the buttons, while the caller reads the outcome afterwards through
 * escolha(). Every button ends in fecharCom, which records a Resultado and closes with accept only
 * for Enviar, so the dialog's exec result and gResultado always agree. A scheduled start disables
 * the start controls and polls the injected clock once a second through gTimer until the chosen
 * time arrives. Scheduling is bracketed by the agendamentoIniciado and agendamentoEncerrado
 * signals, and ConfigRastreamento edits accumulate in gRastreamento until escolha copies them.
 */
#include "sending/ui/TfrmEnviar.h"

#include "core/Notificador.h"
#include "core/ui/Controles.h"
#include "core/ui/Posicionamento.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Formats counts with the Brazilian Portuguese locale, so 12345 is shown with a dot as the
// thousands separator.
QString numero(int n) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}
} // namespace

TfrmEnviar::TfrmEnviar(const Dados& dados, QWidget* parent, Relogio relogio)
    : QDialog(parent), gRelogio(std::move(relogio)), gRastreamento(dados.rastreamento) {
    // The clock must be set before montar, which reads it to prefill the date, hour and minute
    // fields; an empty function would otherwise be called there.
    if (!gRelogio)
        gRelogio = [] { return QDateTime::currentDateTime(); };
    setWindowTitle(QStringLiteral("Enviar e-mail"));
    montar(dados);
    Posicionamento::aoMostrar(this, Posicionamento::Centrar::SempreQueAbrir);
}

void TfrmEnviar::montar(const Dados& dados) {
    auto* raiz = new QVBoxLayout(this);

    // Revisão da campanha.
    auto* resumo = new QGroupBox(QStringLiteral("Revise sua campanha"), this);
    auto* fr = new QFormLayout(resumo);
    fr->addRow(QStringLiteral("Assunto:"), new QLabel(dados.assunto, resumo));
    fr->addRow(QStringLiteral("Total de e-mails:"), new QLabel(numero(dados.total), resumo));
    fr->addRow(QStringLiteral("Contas de envio ativas:"), new QLabel(numero(dados.contas), resumo));
    fr->addRow(QStringLiteral("Remetente:"), new QLabel(dados.nomeRemetente, resumo));
    fr->addRow(QStringLiteral("Formato:"), new QLabel(dados.formato, resumo));
    auto* botoesRevisao = new QHBoxLayout;
    auto* btnRevisar = new QPushButton(QStringLiteral("Revisar / configurar"), resumo);
    auto* btnVer = new QPushButton(QStringLiteral("Ver mensagem"), resumo);
    auto* btnConfig = new QPushButton(QStringLiteral("Configurações"), resumo);
    botoesRevisao->addWidget(btnRevisar);
    botoesRevisao->addWidget(btnVer);
    botoesRevisao->addWidget(btnConfig);
    fr->addRow(botoesRevisao);
    raiz->addWidget(resumo);

    // Modo de envio.
    auto* modo = new QGroupBox(QStringLiteral("Modo de envio"), this);
    auto* vm = new QVBoxLayout(modo);
    rbNormal = new QRadioButton(QStringLiteral("Normal: um e-mail por mensagem"), modo);
    rbTurbo = new QRadioButton(QStringLiteral("TURBO"), modo);
    rbNormal->setChecked(true);
    auto* linhaTurbo = new QHBoxLayout;
    linhaTurbo->addWidget(rbTurbo);
    auto* lblAgrupar = new QLabel(QStringLiteral("Agrupar"), modo);
    edtAgrupar = new QSpinBox(modo);
    edtAgrupar->setRange(1, 1000);
    edtAgrupar->setValue(10);
    auto* lblPor = new QLabel(QStringLiteral("e-mails por mensagem"), modo);
    linhaTurbo->addWidget(lblAgrupar);
    linhaTurbo->addWidget(edtAgrupar);
    linhaTurbo->addWidget(lblPor);
    linhaTurbo->addStretch(1);
    lblNotaTurbo = new QLabel(
        QStringLiteral("Atenção: Vários e-mails serão agrupados em cada mensagem, mas um "
                       "destinatário não verá o e-mail de outras pessoas. No modo turbo não é "
                       "possível enviar e-mails personalizados."),
        modo);
    lblNotaTurbo->setWordWrap(true);
    vm->addWidget(rbNormal);
    vm->addLayout(linhaTurbo);
    vm->addWidget(lblNotaTurbo);
    raiz->addWidget(modo);
    // Shows or hides the TURBO grouping controls and the note together; pointers are captured by
    // value because the lambda outlives montar's locals.
    const auto turbo = [=, this](bool ligado) {
        for (QWidget* w : {static_cast<QWidget*>(lblAgrupar), static_cast<QWidget*>(edtAgrupar),
                           static_cast<QWidget*>(lblPor), static_cast<QWidget*>(lblNotaTurbo)})
            w->setVisible(ligado);
    };
    connect(rbTurbo, &QRadioButton::toggled, this, turbo);
    // toggled fires only on a change, and Normal starts checked, so the TURBO controls are hidden
    // here explicitly for the initial state.
    turbo(false);

    // Exclusão, rastreamento, descadastramento.
    auto* opcoes = new QGroupBox(QStringLiteral("Opções"), this);
    auto* vo = new QVBoxLayout(opcoes);
    ckbExclusao = new QCheckBox(
        QStringLiteral("Não enviar para emails que estiverem na lista de exclusão:"), opcoes);
    cmbExclusao = new QComboBox(opcoes);
    // "Todas" always sits at index 0, ahead of the lists from Dados, which is what the fallback
    // below relies on.
    cmbExclusao->addItem(QStringLiteral("Todas"));
    cmbExclusao->addItems(dados.listasExclusao);
    const ConfigEnvio config = ConfigEnvio::ler();
    ckbExclusao->setChecked(config.usarExclusao);
    const int indice = cmbExclusao->findText(config.nomeExclusao);
    // A saved list name that is no longer offered (findText gives -1) falls back to "Todas"
    // instead of leaving the combo with no selection.
    cmbExclusao->setCurrentIndex(indice < 0 ? 0 : indice);
    auto* linhaExc = new QHBoxLayout;
    linhaExc->addWidget(ckbExclusao);
    linhaExc->addWidget(cmbExclusao, 1);
    vo->addLayout(linhaExc);

    ckbRastrear = new QCheckBox(QStringLiteral("Rastrear aberturas. Nome da campanha:"), opcoes);
    edtCampanha = new QLineEdit(opcoes);
    edtCampanha->setMaxLength(ConfigRastreamento::kMaxCampanha);
    // setText does not emit textEdited, so prefilling the campaign name does not run the handler
    // below that forces tracking on.
    edtCampanha->setText(gRastreamento.campanha);
    ckbRastrear->setChecked(gRastreamento.ativo);
    edtCampanha->setVisible(gRastreamento.ativo);
    auto* linhaRas = new QHBoxLayout;
    linhaRas->addWidget(ckbRastrear);
    linhaRas->addWidget(edtCampanha, 1);
    vo->addLayout(linhaRas);
    // Keeps gRastreamento.ativo in step with the checkbox and shows the name field only while
    // tracking is on.
    connect(ckbRastrear, &QCheckBox::toggled, this, [this](bool v) {
        gRastreamento.ativo = v;
        edtCampanha->setVisible(v);
    });
    // Digitar um nome de campanha liga o rastreamento e a opção da campanha.
    connect(edtCampanha, &QLineEdit::textEdited, this, [this](const QString& t) {
        gRastreamento.campanha = t;
        gRastreamento.incluirCampanha = true;
        // Checking the box emits toggled when it was off, which sets gRastreamento.ativo and makes
        // the name field visible.
        ckbRastrear->setChecked(true);
    });

    ckbDescadastramento = new QCheckBox(
        QStringLiteral("Usar link de descadastramento nas mensagens enviadas"), opcoes);
    ckbDescadastramento->setChecked(dados.usarDescadastramento);
    vo->addWidget(ckbDescadastramento);
    raiz->addWidget(opcoes);

    // Início.
    auto* inicio = new QGroupBox(QStringLiteral("Início"), this);
    auto* vi = new QVBoxLayout(inicio);
    rbImediato = new QRadioButton(QStringLiteral("Início Imediato"), inicio);
    rbAgendar = new QRadioButton(QStringLiteral("Iniciar em:"), inicio);
    rbImediato->setChecked(true);
    const QDateTime agora = gRelogio();
    edtData = new QDateEdit(agora.date(), inicio);
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtData->setCalendarPopup(true);
    edtHora = new QLineEdit(QString::number(agora.time().hour()), inicio);
    edtMinuto = new QLineEdit(QString::number(agora.time().minute()), inicio);
    for (QLineEdit* e : {edtHora, edtMinuto}) {
        e->setMaximumWidth(48);
        // The validator only limits input to two digits (0 to 99); the real limits 23 and 59 are
        // enforced by validarCampo, so typing 75 in the hour is accepted here and rejected there.
        e->setValidator(new QIntValidator(0, 99, e));
    }
    auto* linhaAg = new QHBoxLayout;
    linhaAg->addWidget(rbAgendar);
    linhaAg->addWidget(edtData);
    linhaAg->addWidget(edtHora);
    linhaAg->addWidget(new QLabel(QStringLiteral(":"), inicio));
    linhaAg->addWidget(edtMinuto);
    linhaAg->addStretch(1);
    vi->addWidget(rbImediato);
    vi->addLayout(linhaAg);
    // Validation on leaving a field only reports the error; the value stays and is checked again
    // when Enviar is pressed.
    connect(edtHora, &QLineEdit::editingFinished, this,
            [this] { validarCampo(edtHora, 23, kHora); });
    connect(edtMinuto, &QLineEdit::editingFinished, this,
            [this] { validarCampo(edtMinuto, 59, kMinuto); });
    pnlAgendado = new QWidget(inicio);
    auto* va = new QVBoxLayout(pnlAgendado);
    va->addWidget(new QLabel(QStringLiteral("Agendamento efetuado."), pnlAgendado));
    lblContagem = new QLabel(pnlAgendado);
    va->addWidget(lblContagem);
    btnCancelarAgendamento = new QPushButton(QStringLiteral("Cancelar agendamento"), pnlAgendado);
    va->addWidget(btnCancelarAgendamento);
    pnlAgendado->setVisible(false);
    vi->addWidget(pnlAgendado);
    raiz->addWidget(inicio);

    auto* botoes = new QHBoxLayout;
    btnEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btnEnviar->setDefault(true);
    auto* btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    Controles::ajustarBotao(btnEnviar);
    Controles::ajustarBotao(btnCancelar);
    botoes->addStretch(1);
    botoes->addWidget(btnEnviar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);

    connect(btnEnviar, &QPushButton::clicked, this, &TfrmEnviar::enviarClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { fecharCom(Resultado::Cancelado); });
    connect(btnRevisar, &QPushButton::clicked, this,
            [this] { fecharCom(Resultado::RevisarContas); });
    connect(btnVer, &QPushButton::clicked, this, [this] { fecharCom(Resultado::VerMensagem); });
    connect(btnConfig, &QPushButton::clicked, this,
            [this] { fecharCom(Resultado::Configuracoes); });
    // Cancelling a running schedule stops polling and emits agendamentoEncerrado before closing,
    // pairing the agendamentoIniciado emitted in enviarClick.
    connect(btnCancelarAgendamento, &QPushButton::clicked, this, [this] {
        gTimer->stop();
        emit agendamentoEncerrado();
        fecharCom(Resultado::Cancelado);
    });
    // The timer is created last, but the lambdas above only touch it when clicked, after
    // construction has finished.
    gTimer = new QTimer(this);
    gTimer->setInterval(1000);
    connect(gTimer, &QTimer::timeout, this, &TfrmEnviar::conferirAgenda);
}

// Accepts only text that parses as an integer within 0..maximo; empty text fails toInt and also
// shows the message.
bool TfrmEnviar::validarCampo(QLineEdit* campo, int maximo, const QString& mensagem) {
    bool ok = false;
    const int v = campo->text().toInt(&ok);
    if (ok && v >= 0 && v <= maximo)
        return true;
    msgErro(mensagem);
    return false;
}

// Immediate start closes right away; a scheduled start validates both time fields first and does
// nothing else if either is out of range.
void TfrmEnviar::enviarClick() {
    if (rbImediato->isChecked()) {
        fecharCom(Resultado::Enviar);
        return;
    }
    if (!validarCampo(edtHora, 23, kHora) || !validarCampo(edtMinuto, 59, kMinuto))
        return;
    // Locks the start choice and the Enviar button so the schedule cannot be changed while it is
    // pending; only the cancel-schedule button remains to stop it.
    for (QWidget* w : {static_cast<QWidget*>(edtData), static_cast<QWidget*>(edtHora),
                       static_cast<QWidget*>(edtMinuto), static_cast<QWidget*>(rbImediato),
                       static_cast<QWidget*>(rbAgendar), static_cast<QWidget*>(btnEnviar)})
        w->setEnabled(false);
    pnlAgendado->setVisible(true);
    emit agendamentoIniciado();
    // Checks once immediately so a time already reached sends without waiting a second; that check
    // may already close with Enviar.
    conferirAgenda();
    // gResultado is still Cancelado only when the first check did not close the dialog, so the
    // timer starts just in that case.
    if (gResultado == Resultado::Cancelado)
        gTimer->start();
}

// Runs on each timer tick, re-reading the date and time fields and the injected clock, updating
// the countdown label and closing with Enviar once AgendaEnvio::chegou reports the time reached.
void TfrmEnviar::conferirAgenda() {
    const QDateTime agora = gRelogio();
    const QDate data = edtData->date();
    const int hora = edtHora->text().toInt();
    const int minuto = edtMinuto->text().toInt();
    lblContagem->setText(AgendaEnvio::contagem(agora, data, hora, minuto));
    if (AgendaEnvio::chegou(agora, data, hora, minuto)) {
        gTimer->stop();
        emit agendamentoEncerrado();
        fecharCom(Resultado::Enviar);
    }
}

// The Resultado is stored before closing so escolha() can tell the three review buttons and
// Cancelar apart, since all of them reject.
void TfrmEnviar::fecharCom(Resultado r) {
    gResultado = r;
    if (r == Resultado::Enviar)
        accept();
    else
        reject();
}

TfrmEnviar::Escolha TfrmEnviar::escolha() const {
    Escolha e;
    e.resultado = gResultado;
    // Normal mode always yields a group size of 1; TURBO uses the spin box value, never below 1.
    e.agrupamento = rbTurbo->isChecked() ? std::max(1, edtAgrupar->value()) : 1;
    e.usarExclusao = ckbExclusao->isChecked();
    e.nomeExclusao = cmbExclusao->currentText();
    // The copy is normalized while gRastreamento keeps exactly what was edited in the dialog.
    e.rastreamento = gRastreamento;
    e.rastreamento.normalizar();
    e.usarDescadastramento = ckbDescadastramento->isChecked();
    e.config.usarExclusao = e.usarExclusao;
    e.config.nomeExclusao = e.nomeExclusao;
    // The saved campaign name is the raw field text, even when tracking is off.
    e.config.campanha = edtCampanha->text();
    return e;
}
