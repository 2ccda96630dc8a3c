/*
 * Tests the progress window, reached through gJanelas->progress(), by way of the free progress
 * functions. setProgress clears the legends, button caption, cancel flag and gauge before showing
 * the window. stepProgress advances the gauge by one and keeps any legend passed empty. The
 * Cancelar button asks a TfrmMsg question before cancelling, while a button captioned Fechar
 * closes the window without asking.
 */
#include "core/ui/TfrmProgress.h"

#include "ApoioJanelas.h"
#include "core/Notificador.h"
#include "core/ui/TfrmMsg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

class TfrmProgressTeste : public JanelasTeste {
protected:
    TfrmProgress* janela() { return gJanelas->progress(); }
    // The three legend labels in order, so a whole step can be compared with one list.
    QStringList legendas() {
        return {janela()->lbLegenda1->text(), janela()->lbLegenda2->text(),
                janela()->lbLegenda3->text()};
    }
};

TEST_F(TfrmProgressTeste, setProgressLimpaPreencheEMostra) {
    setProgress(QStringLiteral("Importando lista"), 250, QStringLiteral("Linha 0"),
                QStringLiteral("Válidos: 0"), QStringLiteral("Inválidos: 0"));
    TfrmProgress* p = janela();
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Aguarde..."));
    EXPECT_EQ(p->lbOperacao->text(), QStringLiteral("Importando lista"));
    EXPECT_EQ(legendas(), QStringList({"Linha 0", "Válidos: 0", "Inválidos: 0"}));
    EXPECT_EQ(p->Gauge1->maximum(), 250);
    EXPECT_EQ(p->Gauge1->value(), 0);
    EXPECT_FALSE(p->Gauge1->isTextVisible());
    EXPECT_TRUE(p->btCancelar->isVisible());
    EXPECT_EQ(p->btCancelar->text(), QStringLiteral("Cancelar"));

    // Uma operação nova começa limpa, mesmo depois de "Fechar" e de um cancelamento.
    setProgressBotao(QStringLiteral("Fechar"));
    setProgressCancelou(true);
    stepProgress();
    setProgress(QStringLiteral("Outra"), 5);
    EXPECT_EQ(legendas(), QStringList({"", "", ""}));
    EXPECT_EQ(p->btCancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_FALSE(progressCancelou());
    EXPECT_EQ(p->Gauge1->value(), 0);
    EXPECT_EQ(p->Gauge1->maximum(), 5);
}

TEST_F(TfrmProgressTeste, stepProgressAvancaEMantemLegendasVazias) {
    setProgress(QStringLiteral("Limpando"), 10, QStringLiteral("a1"), QStringLiteral("b1"),
                QStringLiteral("c1"));
    struct Passo {
        const char* l1;
        const char* l2;
        const char* l3;
        QStringList depois;
    } passos[] = {
        {"a2", "", "c2", {"a2", "b1", "c2"}},
        {"", "", "", {"a2", "b1", "c2"}},
        {"", "b3", "", {"a2", "b3", "c2"}},
    };
    int n = 0;
    for (const Passo& p : passos) {
        // An empty legend keeps the previous text and only non-empty ones replace it; each call
        // adds one to the gauge, so after n steps the value is n.
        stepProgress(QString::fromUtf8(p.l1), QString::fromUtf8(p.l2), QString::fromUtf8(p.l3));
        ++n;
        EXPECT_EQ(legendas(), p.depois) << "passo " << n;
        EXPECT_EQ(janela()->Gauge1->value(), n);
    }
}

TEST_F(TfrmProgressTeste, medidorAguentaContagensDeBytesAlemDoInt) {
    setProgress(QStringLiteral("Baixando"), 0);
    // Six billion does not fit in the int range QProgressBar uses, so the check is on the
    // value-to-maximum ratio, which must be about one half.
    const qint64 total = 6'000'000'000LL;
    janela()->setMaximo(total);
    janela()->setPosicao(total / 2, QStringLiteral("Bytes enviados: 3.000.000.000"));
    EXPECT_NEAR(double(janela()->Gauge1->value()) / janela()->Gauge1->maximum(), 0.5, 0.001);
    EXPECT_EQ(janela()->lbLegenda1->text(), QStringLiteral("Bytes enviados: 3.000.000.000"));
    // Passar do máximo não quebra o medidor: fica cheio.
    janela()->setPosicao(total + 10, QString());
    EXPECT_EQ(janela()->Gauge1->value(), janela()->Gauge1->maximum());
}

TEST_F(TfrmProgressTeste, botaoCancelarPerguntaAntesDeCancelar) {
    enum class Resposta { Sim, Nao, Esc };
    struct Caso {
        const char* nome;
        Resposta resposta;
        bool cancela;
    } casos[] = {
        {"sim", Resposta::Sim, true},
        {"não", Resposta::Nao, false},
        {"esc", Resposta::Esc, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        setProgress(QStringLiteral("Enviando"), 100);
        QString pergunta;
        // Answers the confirmation question that the Cancelar click opens.
        AoAbrirModal<TfrmMsg> responder([&](TfrmMsg* j) {
            pergunta = j->lbTexto->text();
            if (c.resposta == Resposta::Sim)
                QTest::mouseClick(j->btSim, Qt::LeftButton);
            else if (c.resposta == Resposta::Nao)
                QTest::mouseClick(j->btNao, Qt::LeftButton);
            else
                QTest::keyClick(alvoDoTeclado(j), Qt::Key_Escape);
        });
        Salvaguarda salvaguarda;
        // The click waits in the question until the responder answers; only Sim sets the cancel
        // flag and hides the window.
        QTest::mouseClick(janela()->btCancelar, Qt::LeftButton);

        EXPECT_TRUE(responder.rodou());
        EXPECT_EQ(pergunta, QStringLiteral("Deseja cancelar esse processamento?"));
        EXPECT_EQ(progressCancelou(), c.cancela);
        EXPECT_EQ(janela()->isVisible(), !c.cancela);
    }
}

TEST_F(TfrmProgressTeste, botaoFecharLimpaEEscondeSemPerguntar) {
    setProgress(QStringLiteral("Validando"), 3, QStringLiteral("x"));
    setProgressBotao(QStringLiteral("Fechar"));
    // This responder would reject any question, and it must not run, which shows that Fechar asks
    // nothing.
    AoAbrirModal<TfrmMsg> nenhumaPergunta([](TfrmMsg* j) { j->reject(); }, 500);
    QTest::mouseClick(janela()->btCancelar, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(nenhumaPergunta.rodou());
    EXPECT_FALSE(janela()->isVisible());
    // Fechar also clears the operation and legends and puts the caption back to Cancelar.
    EXPECT_EQ(janela()->lbOperacao->text(), QString());
    EXPECT_EQ(janela()->lbLegenda1->text(), QString());
    EXPECT_EQ(janela()->btCancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_FALSE(progressCancelou());
}

TEST_F(TfrmProgressTeste, mostrarReexibeOBotaoEFecharZeraOCancelamento) {
    // The button is hidden while the window is closed; the next setProgress must show it again.
    setProgressBotao(QStringLiteral("Cancelar"), false);
    EXPECT_TRUE(janela()->btCancelar->isHidden());
    setProgress(QStringLiteral("Salvando"), 2);
    EXPECT_TRUE(janela()->btCancelar->isVisible());

    // fecharProgress hides the window and also clears a cancel flag set before it.
    setProgressCancelou(true);
    fecharProgress();
    EXPECT_FALSE(janela()->isVisible());
    EXPECT_FALSE(progressCancelou());
}
