/*
 * Builds the "Abrir um projeto" window and moves an EscolhaAbertura into and out of it. escolher
 * creates a modal instance and loads the caller's choice with preparar. Only when the window
 * closes with Ok does it copy the boxes back through escolha. On any other close the caller's
 * choice is left as it was. podeMudar has no box of its own. It is carried through gPodeMudar so
 * the returned choice keeps it.
 */
#include "projeto/ui/TfrmAbrirProjeto.h"

#include "core/ui/Controles.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbrirProjeto::TfrmAbrirProjeto(QWidget* parent) : MolduraDialogo(parent) {
    setObjectName(QStringLiteral("frmAbrirProjeto"));
    setWindowTitle(QStringLiteral("Abrir um projeto"));

    auto* l = new QVBoxLayout(corpo());
    l->setContentsMargins(22, 18, 22, 10);
    l->setSpacing(10);
    l->addWidget(Controles::rotulo(QStringLiteral("Escolha quais dados você quer carregar:"),
                                   corpo(), true));
    // The helper creates each box inside corpo(), gives it an object name and appends it to the
    // layout, so the call order below is the on-screen order.
    auto caixa = [this, l](const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), corpo());
        c->setObjectName(QString::fromLatin1(nome));
        l->addWidget(c);
        return c;
    };
    ckbDestinatarios = caixa("ckbDestinatarios", "Lista de destinatários (e-mails)");
    ckbMensagem = caixa("ckbMensagem", "Mensagem");
    ckbConfigs = caixa("ckbConfigs", "Configurações de envio (ex: nome do remetente)");
    ckbAnexos = caixa("ckbAnexos", "Arquivos anexos");
    l->addSpacing(6);
    l->addWidget(Controles::divisoria(corpo(), Qt::Horizontal));
    // Zerar is placed after the divider, apart from the four boxes that pick which parts to load.
    ckbZerar = caixa("ckbZerar", "Zerar a lista de destinatários antes de carregar os dados");
    l->addStretch(1);

    btnOk =
        adicionarBotao(QStringLiteral("btnOk"), QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    // These make Enter activate Ok.
    btnOk->setAutoDefault(true);
    btnOk->setDefault(true);
    btnCancelar = adicionarBotao(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"),
                                 QDialogButtonBox::RejectRole);
    // exec() returns Accepted or Rejected according to these two slots, and escolher depends on
    // that result.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
    // The window starts from a default EscolhaAbertura, with every box checked and enabled.
    // escolher overwrites this right away with the caller's choice.
    preparar(EscolhaAbertura{});
}

void TfrmAbrirProjeto::preparar(const EscolhaAbertura& e) {
    // Stored because escolha() cannot recover this flag from the boxes' enabled state.
    gPodeMudar = e.podeMudar;
    const std::pair<QCheckBox*, bool> caixas[] = {{ckbDestinatarios, e.destinatarios},
                                                  {ckbMensagem, e.mensagem},
                                                  {ckbConfigs, e.configuracoes},
                                                  {ckbAnexos, e.anexos},
                                                  {ckbZerar, e.zerar}};
    for (const auto& [c, v] : caixas) {
        c->setChecked(v);
        // With podeMudar false, every box is disabled but still shows the value it was given.
        c->setEnabled(e.podeMudar);
    }
    adjustSize();
}

EscolhaAbertura TfrmAbrirProjeto::escolha() const {
    EscolhaAbertura e;
    e.destinatarios = ckbDestinatarios->isChecked();
    e.mensagem = ckbMensagem->isChecked();
    e.configuracoes = ckbConfigs->isChecked();
    e.anexos = ckbAnexos->isChecked();
    e.zerar = ckbZerar->isChecked();
    e.podeMudar = gPodeMudar;
    return e;
}

bool TfrmAbrirProjeto::escolher(EscolhaAbertura& escolha, QWidget* parent) {
    TfrmAbrirProjeto dlg(parent);
    dlg.preparar(escolha);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // This is reached only after Ok, so a cancelled window never changes the caller's choice.
    escolha = dlg.escolha();
    return true;
}
