#include "core/ui/TfrmFade.h"

#include "ApoioJanelas.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

TEST(TfrmFade, corDeFundoVemDoValorWindowsEmOrdemAzulVerdeVermelho) {
    TfrmFade f;
    f.showFade(QStringLiteral("Salvo"), 5000);
    const QImage img = f.grab().toImage();
    // longe da borda e do texto
    EXPECT_EQ(img.pixelColor(4 * img.devicePixelRatio(), 60 * img.devicePixelRatio()),
              QColor(0xF9, 0xD7, 0x51));
    f.hide();
}

TEST(TfrmFade, mostraNoAltoDaTelaEDepoisEsmaeceAteSumir) {
    TfrmFade f;
    QElapsedTimer relogio;
    relogio.start();
    f.showFade(QStringLiteral("Projeto salvo"), 5);

    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.gOpacidade, 230);
    EXPECT_NEAR(f.windowOpacity(), 230.0 / 255.0, 0.01);
    EXPECT_EQ(f.lbMensagem->text(), QStringLiteral("Projeto salvo"));
    EXPECT_EQ(f.size(), QSize(573, 125));
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(f.x(), tela.left() + (tela.width() - 573) / 2);
    EXPECT_GE(f.y(), tela.top());
    EXPECT_LE(f.y(), tela.top() + tela.height() / 2);

    // A opacidade só desce, de dez em dez, até zero, e então a janela some.
    int anterior = f.gOpacidade;
    bool desceuDeDezEmDez = true;
    while (f.isVisible() && relogio.elapsed() < 5000) {
        QTest::qWait(5);
        if (f.gOpacidade != anterior) {
            desceuDeDezEmDez =
                desceuDeDezEmDez && (anterior - f.gOpacidade) % 10 == 0 && f.gOpacidade < anterior;
            anterior = f.gOpacidade;
        }
    }
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.gOpacidade, 0);
    EXPECT_TRUE(desceuDeDezEmDez);
    // 5 ms + 200 ms + 23 passos de 50 ms: não some antes de ~1,3 s.
    EXPECT_GE(relogio.elapsed(), 1200);
}

TEST(TfrmFade, mensagemNovaNoMeioDoEsmaecimentoRecomeca) {
    TfrmFade f;
    f.showFade(QStringLiteral("Primeira"), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.gOpacidade < 200; }, 3000));

    f.showFade(QStringLiteral("Segunda"), 2000);
    EXPECT_EQ(f.gOpacidade, 230);
    EXPECT_EQ(f.lbMensagem->text(), QStringLiteral("Segunda"));
    // Os dois temporizadores pararam: nada desce durante o tempo de exibição novo.
    QTest::qWait(400);
    EXPECT_EQ(f.gOpacidade, 230);
    EXPECT_TRUE(f.isVisible());
    f.hide();
}
