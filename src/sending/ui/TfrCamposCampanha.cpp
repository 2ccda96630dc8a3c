/*
 * Builds a form of five campaign controls and keeps it in two-way sync with one Campanha object.
 * The constructor runs montar (widgets and layout), then carregarDaCampanha (initial values), then
 * ligar (connections). Because the values are loaded before anything is connected, the initial
 * setText and setChecked calls send nothing back to the campaign. After that, edits flow out
 * through the setters connected in ligar, and the campaign's alterada signal flows back into
 * carregarDaCampanha. checarSemRemetente depends on gLinhaEmailResposta, the form row index that
 * montar records for the reply address.
 */
#include "sending/ui/TfrCamposCampanha.h"

#include "sending/Campanha.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

// Delegates to the main constructor with the program-wide Campanha::instancia(), so the caller
// does not have to supply a campaign.
TfrCamposCampanha::TfrCamposCampanha(QWidget* parent)
    : TfrCamposCampanha(Campanha::instancia(), parent) {}

TfrCamposCampanha::TfrCamposCampanha(Campanha& campanha, QWidget* parent)
    : QWidget(parent), gCampanha(&campanha) {
    setObjectName(QStringLiteral("frCamposCampanha"));
    montar();
    carregarDaCampanha();
    ligar();
}

void TfrCamposCampanha::montar() {
    gForm = new QFormLayout(this);
    gForm->setContentsMargins(4, 4, 4, 4);
    gForm->setHorizontalSpacing(12);
    gForm->setVerticalSpacing(8);
    gForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    gForm->setRowWrapPolicy(QFormLayout::DontWrapRows);

    // Creates a label parented to this widget and links it to its field with setBuddy. The width
    // loop below finds these labels as direct children.
    auto rotulo = [this](const QString& texto, QWidget* campo) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(campo);
        return l;
    };
    // Every text field gets the same minimum width of 320 and a clear button. The objectName comes
    // from the caller.
    auto campoTexto = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMinimumWidth(320);
        e->setClearButtonEnabled(true);
        return e;
    };

    edtAssunto = campoTexto("edtAssunto");
    gForm->addRow(rotulo(QStringLiteral("Assunto:"), edtAssunto), edtAssunto);

    edtNomeRemetente = campoTexto("edtNomeRemetente");
    gForm->addRow(rotulo(QStringLiteral("Nome do remetente:"), edtNomeRemetente), edtNomeRemetente);

    ckbSemRemetente = new QCheckBox(QStringLiteral("Usar a própria conta de envio"), this);
    ckbSemRemetente->setObjectName(QStringLiteral("ckbSemRemetente"));
    gForm->addRow(QString(), ckbSemRemetente);

    edtEmailResposta = campoTexto("edtEmailResposta");
    lblEmailResposta = rotulo(QStringLiteral("E-mail para resposta:"), edtEmailResposta);
    lblEmailResposta->setObjectName(QStringLiteral("lblEmailResposta"));
    gForm->addRow(lblEmailResposta, edtEmailResposta);
    // At this point the reply-address row is the last row, so its index is rowCount - 1. The
    // format row is added after it, so this index stays valid. checarSemRemetente uses it to hide
    // or show the row.
    gLinhaEmailResposta = gForm->rowCount() - 1;

    cmbFormatoMensagem = new QComboBox(this);
    cmbFormatoMensagem->setObjectName(QStringLiteral("cmbFormatoMensagem"));
    cmbFormatoMensagem->addItems(Campanha::legendasFormato());
    cmbFormatoMensagem->setEditable(false);
    cmbFormatoMensagem->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Lista curta de escolhas: o seletor fica do tamanho do texto, não da linha toda.
    cmbFormatoMensagem->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    gForm->addRow(rotulo(QStringLiteral("Formato:"), cmbFormatoMensagem), cmbFormatoMensagem);

    // A coluna dos rótulos tem a largura do maior deles mesmo quando "E-mail para
    // resposta:" está escondido; sem isso os campos pulariam para a esquerda ao marcar
    // "Usar a própria conta de envio".
    int largura = 0;
    // Two passes: the first finds the widest label hint, and the second sets that width as every
    // label's minimum. For example, if hints of 60, 140 and 150 are found, every label gets a
    // minimum width of 150.
    const auto rotulos = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* l : rotulos)
        largura = std::max(largura, l->sizeHint().width());
    for (QLabel* l : rotulos) {
        l->setMinimumWidth(largura);
        l->setAlignment(gForm->labelAlignment());
    }

    // The tab order follows the visual order from top to bottom, with the checkbox between the
    // sender name and the reply address.
    setTabOrder(edtAssunto, edtNomeRemetente);
    setTabOrder(edtNomeRemetente, ckbSemRemetente);
    setTabOrder(ckbSemRemetente, edtEmailResposta);
    setTabOrder(edtEmailResposta, cmbFormatoMensagem);
}

void TfrCamposCampanha::ligar() {
    Campanha* c = gCampanha;
    connect(edtAssunto, &QLineEdit::textChanged, c, &Campanha::setAssunto);
    connect(edtNomeRemetente, &QLineEdit::textChanged, c, &Campanha::setNomeRemetente);
    connect(edtEmailResposta, &QLineEdit::textChanged, c, &Campanha::setEmailResposta);
    // A lambda is used instead of a direct setter connection because toggling the box must also
    // show or hide the reply-address row.
    connect(ckbSemRemetente, &QCheckBox::toggled, this, [this](bool marcada) {
        gCampanha->setSemRemetente(marcada);
        checarSemRemetente();
    });
    // The combo's current index is passed as the format, so format values match positions in
    // Campanha::legendasFormato().
    connect(cmbFormatoMensagem, &QComboBox::currentIndexChanged, c, &Campanha::setFormatoMensagem);
    // A volta: o que mudar na campanha por fora (carregar um arquivo, abrir um projeto)
    // aparece nos controles. Como a campanha só avisa quando algo muda de fato, a ida e
    // a volta não entram em laço.
    connect(c, &Campanha::alterada, this, &TfrCamposCampanha::carregarDaCampanha);
}

void TfrCamposCampanha::carregarDaCampanha() {
    // instantaneo() reads all fields at once. A control whose value already matches is left alone,
    // so it emits no change signal. A control that does differ emits one, and the setter then
    // receives the value the campaign already holds.
    const CamposCampanha campos = gCampanha->instantaneo();
    if (edtAssunto->text() != campos.assunto)
        edtAssunto->setText(campos.assunto);
    if (edtNomeRemetente->text() != campos.nomeRemetente)
        edtNomeRemetente->setText(campos.nomeRemetente);
    if (edtEmailResposta->text() != campos.emailResposta)
        edtEmailResposta->setText(campos.emailResposta);
    if (ckbSemRemetente->isChecked() != campos.semRemetente)
        ckbSemRemetente->setChecked(campos.semRemetente);
    if (cmbFormatoMensagem->currentIndex() != campos.formatoMensagem)
        cmbFormatoMensagem->setCurrentIndex(campos.formatoMensagem);
    // Called unconditionally because setChecked is skipped when the box already matches. In that
    // case the toggled lambda never runs, and this call keeps the row visibility in step with the
    // box.
    checarSemRemetente();
}

void TfrCamposCampanha::checarSemRemetente() {
    const bool usar = !ckbSemRemetente->isChecked();
    // The row is hidden through the layout, and the label and field also get their own visibility
    // and enabled state. A hidden field is therefore also disabled.
    gForm->setRowVisible(gLinhaEmailResposta, usar);
    lblEmailResposta->setVisible(usar);
    edtEmailResposta->setVisible(usar);
    lblEmailResposta->setEnabled(usar);
    edtEmailResposta->setEnabled(usar);
}
