/*
 * Runs the tests under the full application object, with its look applied and quitting disabled
 * when windows close.
 */
#include "AmbienteTeste.h"
#include "core/ui/Aparencia.h"
#include "core/ui/VexiloApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    prepararAmbienteTeste();
    VexiloApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    aplicarAparencia(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
