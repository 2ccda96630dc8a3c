/*
 * Tests the open-project dialog: its title, the labels and starting state of its five check boxes,
 * locking the boxes through preparar, and the blocking static escolher call. escolher runs a modal
 * loop. escolherRespondendo starts a timer before the call so that, once the dialog is up, the
 * keyboard or mouse can answer it. EscolhaAbertura is compared whole, so each of its six values is
 * checked, not only the ones tied to boxes.
 */
#include "projeto/ui/TfrmAbrirProjeto.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Keeps the on-screen order of the boxes, which the label list at LegendasEPadroes compares
// against.
QList<QCheckBox*> caixas(const TfrmAbrirProjeto& j) {
    return {j.ckbDestinatarios, j.ckbMensagem, j.ckbConfigs, j.ckbAnexos, j.ckbZerar};
}

TEST(TfrmAbrirProjeto, LegendasEPadroes) {
    TfrmAbrirProjeto j;
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Abrir um projeto"));
    QStringList legendas;
    for (QCheckBox* c : caixas(j)) {
        legendas << c->text();
        EXPECT_TRUE(c->isChecked());
        EXPECT_TRUE(c->isEnabled());
    }
    EXPECT_EQ(legendas,
              (QStringList{"Lista de destinatários (e-mails)", "Mensagem",
                           "Configurações de envio (ex: nome do remetente)", "Arquivos anexos",
                           "Zerar a lista de destinatários antes de carregar os dados"}));
    EXPECT_EQ(j.btnOk->text(), QStringLiteral("Ok"));
    EXPECT_EQ(j.btnCancelar->text(), QStringLiteral("Cancelar"));
}

TEST(TfrmAbrirProjeto, VariosArquivosTravamAsCaixasComoVieram) {
    TfrmAbrirProjeto j;
    // After preparar with this choice, every box is disabled and escolha() gives back exactly the
    // six values it was given. The test name ties this to opening several files.
    j.preparar(EscolhaAbertura{true, false, false, true, false, false});
    for (QCheckBox* c : caixas(j))
        EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(j.escolha(), (EscolhaAbertura{true, false, false, true, false, false}));
}

// A janela modal, respondida pelo teclado e pelo mouse enquanto está aberta.
bool escolherRespondendo(EscolhaAbertura& e, const std::function<void(TfrmAbrirProjeto*)>& agir) {
    QTimer t;
    // Polls every 10 ms because escolher blocks the test until the dialog closes. Ticks that come
    // before the dialog is the visible active modal widget are ignored. The timer stops before
    // agir so the action runs only once.
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* j = qobject_cast<TfrmAbrirProjeto*>(QApplication::activeModalWidget());
        if (!j || !j->isVisible())
            return;
        t.stop();
        agir(j);
    });
    t.start(10);
    return TfrmAbrirProjeto::escolher(e, nullptr);
}

TEST(TfrmAbrirProjeto, EscFechaSemMudarAEscolha) {
    EscolhaAbertura e;
    EXPECT_FALSE(escolherRespondendo(e, [](TfrmAbrirProjeto* j) {
        j->ckbMensagem->click();
        QTest::keyClick(j, Qt::Key_Escape);
    }));
    // Cancelling with Esc returns false and leaves e default-built, even though a box was clicked
    // first.
    EXPECT_EQ(e, EscolhaAbertura{});
}

TEST(TfrmAbrirProjeto, OkDevolveAsCaixas) {
    EscolhaAbertura e;
    EXPECT_TRUE(escolherRespondendo(e, [](TfrmAbrirProjeto* j) {
        j->ckbMensagem->click();
        j->ckbZerar->click();
        j->btnOk->click();
    }));
    // Ok returns true and fills e from the box states after the two clicks toggled ckbMensagem and
    // ckbZerar off their checked defaults.
    EXPECT_EQ(e, (EscolhaAbertura{true, false, true, true, false, true}));
}

} // namespace
