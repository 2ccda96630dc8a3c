/*
 * Checks the banner window: showTarja spans the top of the primary screen one pixel below its edge
 * with the given height and a bold 15-pixel message, keeps the old height when given 0, hides on
 * the close button, and hides itself after a timeout only when the third argument is non-zero.
 */
#include "core/ui/TfrmTarja.h"

#include "ApoioJanelas.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

TEST(TfrmTarja, apareceNoTopoComAlturaEFechaPeloBotao) {
    TfrmTarja t;
    t.showTarja(QStringLiteral("Envio pausado: limite diário atingido."), 80, 0);
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(t.isVisible());
    // The width and left edge come from the screen, the top is one pixel down, and the height is
    // the 80 that was passed.
    EXPECT_EQ(t.geometry(), QRect(tela.left(), tela.top() + 1, tela.width(), 80));
    EXPECT_EQ(t.lbMensagem->text(), QStringLiteral("Envio pausado: limite diário atingido."));
    EXPECT_TRUE(t.lbMensagem->font().bold());
    EXPECT_EQ(t.lbMensagem->font().pixelSize(), 15);
    EXPECT_EQ(t.btFechar->text(), QStringLiteral("&Fechar"));

    // Altura 0 mantém a que estava.
    t.showTarja(QStringLiteral("Outra"), 0, 0);
    EXPECT_EQ(t.height(), 80);

    QTest::mouseClick(t.btFechar, Qt::LeftButton);
    EXPECT_FALSE(t.isVisible());

    // grab renders the widget even while it is hidden, so the background colour can still be read
    // after the close button hid it.
    const QImage img = t.grab().toImage();
    EXPECT_EQ(img.pixelColor(2, 2), QColor(0xF7, 0xE0, 0x64)); // 6611191 em $BBGGRR
}

TEST(TfrmTarja, someSozinhaDepoisDoTempoESoComTempo) {
    TfrmTarja t;
    t.showTarja(QStringLiteral("Vai sumir"), 0, 1);
    EXPECT_TRUE(t.isVisible());
    // The third argument of 1 starts the self-hide, and the wait allows up to 3000 ms for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.isVisible(); }, 3000));

    // Uma faixa sem tempo não é escondida pelo prazo de uma faixa anterior.
    t.showTarja(QStringLiteral("Primeira"), 0, 1);
    t.showTarja(QStringLiteral("Fica"), 0, 0);
    // This wait outlasts the timer that the first call started, so the banner still showing proves
    // that the second call, with 0, cancelled it.
    QTest::qWait(1300);
    EXPECT_TRUE(t.isVisible());
    t.hide();
}
