/*
 * Builds an editing page with one line edit per address from ServicosOnline::enderecos, grouped
 * under section titles inside a scroll area, plus a status line and the Desfazer and Salvar
 * buttons. Each edit goes to campoEditado, which stores the text in gServicos, shows that field's
 * error and refreshes the buttons through atualizarBotoes. Fields and error labels are kept in two
 * hashes keyed by the address key, so recarregar, focar and campoEditado reach them by key. Saving
 * writes through gServicos and then reloads, which leaves the page unmodified.
 */
#include "TfrServicosOnline.h"

#include "Controles.h"
#include "Tema.h"
#include "core/Notificador.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Chooses the placeholder text. A factory default wins and is labelled as such; otherwise the text
// is a sample that depends on the address type.
QString exemplo(const ServicosOnline::Endereco& e) {
    if (!e.padrao.isEmpty())
        return e.padrao + QStringLiteral("  (valor de fábrica)");
    switch (e.tipo) {
    case ServicosOnline::Tipo::Pagina:
        return QStringLiteral("https://...");
    case ServicosOnline::Tipo::Servico:
        return QStringLiteral("https://servicos.suaempresa.com.br");
    case ServicosOnline::Tipo::Servidor:
        return QStringLiteral("smtp.exemplo.com.br");
    }
    // Reached only for a Tipo value outside the three cases, which leaves an empty placeholder.
    return {};
}

} // namespace

TfrServicosOnline::TfrServicosOnline(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frServicosOnline"));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(40, 30, 40, 16);
    raiz->setSpacing(10);
    raiz->addWidget(Controles::titulo(QStringLiteral("Serviços online"), this));
    raiz->addWidget(Controles::nota(
        QStringLiteral("Os endereços que o Vexilo usa na internet. Deixe em branco o que você não "
                       "usa; nos provedores de e-mail, um campo em branco fica com o endereço de "
                       "fábrica, mostrado em cinza."),
        this));

    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("pnCampos"));
    auto* lc = new QVBoxLayout(conteudo);
    lc->setContentsMargins(0, 4, 16, 4);
    lc->setSpacing(6);
    QString grupo;
    QFormLayout* form = nullptr;
    for (const ServicosOnline::Endereco& e : ServicosOnline::enderecos()) {
        // The !form test makes the first entry open a section even when its group is empty,
        // because grupo starts empty. A group that appears again after another group opens a
        // second section.
        if (e.grupo != grupo || !form) {
            grupo = e.grupo;
            // The extra space goes only between sections, never above the first one.
            if (form)
                lc->addSpacing(8);
            lc->addWidget(Controles::tituloSecao(grupo, conteudo));
            form = new QFormLayout;
            form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            form->setHorizontalSpacing(12);
            form->setVerticalSpacing(10);
            lc->addLayout(form);
        }
        auto* edit = new QLineEdit(conteudo);
        edit->setObjectName(QStringLiteral("edt_") + e.chave);
        edit->setPlaceholderText(exemplo(e));
        edit->setClearButtonEnabled(true);
        edit->setMinimumWidth(360);
        auto* explica = Controles::nota(e.explicacao, conteudo);
        auto* erro = new QLabel(conteudo);
        erro->setObjectName(QStringLiteral("erro_") + e.chave);
        erro->setWordWrap(true);
        erro->setStyleSheet(Tema::folha(QStringLiteral("color:@erro;")));
        erro->hide();
        auto* coluna = new QVBoxLayout;
        coluna->setSpacing(2);
        coluna->addWidget(edit);
        coluna->addWidget(explica);
        coluna->addWidget(erro);
        auto* rotulo = new QLabel(e.titulo + QLatin1Char(':'), conteudo);
        rotulo->setBuddy(edit);
        // O rótulo na altura do campo, não no meio das três linhas.
        rotulo->setMinimumHeight(edit->sizeHint().height());
        form->addRow(rotulo, coluna);
        // QHash::insert replaces on a repeated key, so only the last field with a given key is
        // reached by campo, recarregar and campoEditado.
        gCampos.insert(e.chave, edit);
        gErros.insert(e.chave, erro);
        // The key is copied so the lambda does not keep a reference into the address list.
        const QString chave = e.chave;
        // textEdited fires only on user typing, not on setText, so loading values in recarregar
        // does not count as an edit.
        connect(edit, &QLineEdit::textEdited, this,
                [this, chave](const QString& t) { campoEditado(chave, t); });
    }
    // The stretch keeps the forms packed at the top when the scroll area is taller than its
    // content.
    lc->addStretch(1);

    sbCampos = new QScrollArea(this);
    sbCampos->setObjectName(QStringLiteral("sbCampos"));
    sbCampos->setFrameShape(QFrame::NoFrame);
    // With widgetResizable and no horizontal bar, the content width follows the viewport and the
    // edits grow to fill it.
    sbCampos->setWidgetResizable(true);
    sbCampos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbCampos->setWidget(conteudo);
    // Both the viewport and the content are left unfilled so the page background shows through.
    sbCampos->viewport()->setAutoFillBackground(false);
    conteudo->setAutoFillBackground(false);
    raiz->addWidget(sbCampos, 1);

    auto* barra = new QHBoxLayout;
    barra->setSpacing(8);
    lbSituacao = new QLabel(this);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    lbSituacao->setStyleSheet(Tema::estiloNota());
    btnDesfazer =
        Controles::botao(QStringLiteral("btnDesfazer"), QStringLiteral("Desfazer alterações"), this,
                         QStyle::SP_DialogResetButton);
    btnSalvar = Controles::botao(QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), this,
                                 QStyle::SP_DialogSaveButton);
    Controles::ajustarBotao(btnSalvar, 110);
    barra->addWidget(lbSituacao, 1);
    barra->addWidget(btnDesfazer);
    barra->addWidget(btnSalvar);
    raiz->addLayout(barra);

    connect(btnSalvar, &QPushButton::clicked, this, &TfrServicosOnline::salvarClick);
    connect(btnDesfazer, &QPushButton::clicked, this, &TfrServicosOnline::recarregar);
    // Fills the fields from the saved values and sets the initial button state.
    recarregar();
}

void TfrServicosOnline::recarregar() {
    gServicos.recarregar();
    for (const ServicosOnline::Endereco& e : ServicosOnline::enderecos()) {
        QLineEdit* edit = gCampos.value(e.chave);
        // Blocks every signal from the edit while its text is replaced, in addition to textEdited
        // not firing for programmatic changes.
        const QSignalBlocker b(edit);
        edit->setText(gServicos.valor(e.chave));
        gErros.value(e.chave)->hide();
    }
    lbSituacao->clear();
    atualizarBotoes();
}

void TfrServicosOnline::focar(const QString& chave) {
    QLineEdit* edit = gCampos.value(chave);
    // An unknown key is ignored.
    if (!edit)
        return;
    // Scrolls with 10 px horizontal and 40 px vertical margins, so the explanation and error lines
    // under the field also come into view.
    sbCampos->ensureWidgetVisible(edit, 10, 40);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void TfrServicosOnline::campoEditado(const QString& chave, const QString& texto) {
    // The value is stored first so that erro reports the problem with the new text. An empty error
    // hides the label.
    gServicos.setValor(chave, texto);
    const QString e = gServicos.erro(chave);
    QLabel* erro = gErros.value(chave);
    erro->setText(e);
    erro->setVisible(!e.isEmpty());
    // Any earlier message such as "Endereços salvos." no longer applies after an edit.
    lbSituacao->clear();
    atualizarBotoes();
}

void TfrServicosOnline::atualizarBotoes() {
    const bool alterado = gServicos.alterado();
    // Salvar needs both a change and all values valid. Desfazer only needs a change.
    btnSalvar->setEnabled(alterado && gServicos.valido());
    btnDesfazer->setEnabled(alterado);
    // This only ever sets the warning. Callers clear lbSituacao before calling, so the warning
    // goes away once the values become valid.
    if (alterado && !gServicos.valido())
        lbSituacao->setText(
            QStringLiteral("Corrija os endereços marcados em vermelho para salvar."));
}

void TfrServicosOnline::salvarClick() {
    // The check is repeated here because salvarClick is public and can be called while the button
    // is disabled.
    if (!gServicos.valido())
        return;
    // On failure nothing is reloaded, so the typed values stay for another attempt.
    if (!gServicos.gravar()) {
        msgErro(QStringLiteral("Não foi possível gravar os endereços. Verifique se a pasta do "
                               "programa permite gravação e tente de novo."));
        return;
    }
    // Reloading clears the status label, so the success text has to be set afterwards.
    recarregar();
    lbSituacao->setText(QStringLiteral("Endereços salvos."));
    showFade(QStringLiteral("Endereços salvos"), 800);
}

void TfrServicosOnline::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // O arquivo pode ter mudado por fora; o que o usuário está digitando não se perde.
    if (!gServicos.alterado())
        recarregar();
}
