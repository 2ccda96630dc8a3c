/*
 * Checks that teclaCtrlPressionada is true only while Ctrl is among the held modifiers. It presses
 * and releases keys on a shown window, and every case must begin and end with the query false, so
 * a Ctrl state left latched by one case fails the next.
 */
#include "core/ui/Teclado.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Consulta o estado atual do teclado: vale com Ctrl segurado, sozinho ou com outra tecla.
TEST(Teclado, ctrlPressionadaSoEnquantoCtrlEstaSegurado) {
    QWidget w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct Caso {
        const char* nome;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
        bool esperado;
    } casos[] = {
        {"ctrl", Qt::Key_Control, Qt::ControlModifier, true},
        {"ctrl+shift", Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"shift", Qt::Key_Shift, Qt::ShiftModifier, false},
        {"alt", Qt::Key_Alt, Qt::AltModifier, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(teclaCtrlPressionada());
        // In the ctrl+shift case the key pressed is Shift, but the modifiers include Control, so
        // Ctrl still counts as held.
        QTest::keyPress(w.windowHandle(), c.tecla, c.modificadores);
        EXPECT_EQ(teclaCtrlPressionada(), c.esperado);
        QTest::keyRelease(w.windowHandle(), c.tecla, Qt::NoModifier);
        EXPECT_FALSE(teclaCtrlPressionada());
    }
}
