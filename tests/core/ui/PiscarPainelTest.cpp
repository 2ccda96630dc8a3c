#include "core/ui/PiscarPainel.h"

#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Conta as vezes que o painel trocou de visível para escondido e vice-versa.
class ContadorTrocas : public QObject {
public:
    explicit ContadorTrocas(QWidget* w) { w->installEventFilter(this); }
    int trocas = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
            ++trocas;
        return false;
    }
};

class PiscarPainelTeste : public ::testing::Test {
protected:
    void SetUp() override {
        gAnterior = PiscarPainel::instancia()->gIntervalo;
        PiscarPainel::instancia()->gIntervalo = 10; // a contagem importa, não o relógio
    }
    void TearDown() override { PiscarPainel::instancia()->gIntervalo = gAnterior; }
    int gAnterior = 250;
};
} // namespace

TEST_F(PiscarPainelTeste, alternaDezVezesETerminaComOsDoisEscondidos) {
    QWidget janela;
    auto* p1 = new QWidget(&janela);
    auto* p2 = new QWidget(&janela);
    p2->hide();
    ContadorTrocas t1(p1), t2(p2);

    piscarPainel(p1, p2);
    EXPECT_TRUE(PiscarPainel::instancia()->piscando());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PiscarPainel::instancia()->piscando(); }, 3000));

    EXPECT_TRUE(p1->isHidden());
    EXPECT_TRUE(p2->isHidden());
    // p1 começou visível: dez trocas deixam visível, e o fim esconde (11 trocas).
    // p2 começou escondido: dez trocas deixam escondido (10 trocas).
    EXPECT_EQ(t1.trocas, 11);
    EXPECT_EQ(t2.trocas, 10);
}

TEST_F(PiscarPainelTeste, chamadaNovaRecomecaComOsPaineisNovos) {
    QWidget janela;
    auto* velho = new QWidget(&janela);
    auto* novo = new QWidget(&janela);
    ContadorTrocas tv(velho), tn(novo);

    piscarPainel(velho);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tv.trocas >= 3; }, 3000));
    piscarPainel(novo);
    const int trocasDoVelho = tv.trocas;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PiscarPainel::instancia()->piscando(); }, 3000));

    EXPECT_EQ(tv.trocas, trocasDoVelho); // o velho deixou de piscar
    EXPECT_EQ(tn.trocas, 11);            // o novo teve a contagem inteira
    EXPECT_TRUE(novo->isHidden());
}

TEST_F(PiscarPainelTeste, painelDestruidoNoMeioNaoDerruba) {
    auto* janela = new QWidget;
    auto* p = new QWidget(janela);
    piscarPainel(p);
    QTest::qWait(25);
    delete janela;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PiscarPainel::instancia()->piscando(); }, 3000));
}
