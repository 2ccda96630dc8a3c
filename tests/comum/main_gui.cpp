/*
 * Runs the tests under a plain QApplication after preparing the test environment.
 */
#include "AmbienteTeste.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    prepararAmbienteTeste();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
