/*
 * Base fixture for the FTP tests. SetUp points XDG_CONFIG_HOME at a new temporary folder and
 * clears VEXILO_CA_BUNDLE, and TearDown restores both.
 */
#pragma once

#include "../../peers/ServidorFtp.h"
#include "PastaTeste.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// Pasta do programa temporária, chave das senhas numa configuração temporária
// (XDG_CONFIG_HOME) e a CA de teste restaurada no fim.
class FtpImagensTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_TRUE(gConfigUsuario.isValid());
        // gTinhaXdg separates "unset" from "set but empty". VEXILO_CA_BUNDLE is restored by
        // isEmpty instead, so a value that was empty before comes back unset.
        gTinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(gConfigUsuario.path()));
        gAutoridadesAntes = qgetenv("VEXILO_CA_BUNDLE");
        qunsetenv("VEXILO_CA_BUNDLE");
    }
    void TearDown() override {
        if (gTinhaXdg)
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        if (gAutoridadesAntes.isEmpty())
            qunsetenv("VEXILO_CA_BUNDLE");
        else
            qputenv("VEXILO_CA_BUNDLE", gAutoridadesAntes);
        PastaTeste::TearDown();
    }

    QTemporaryDir gConfigUsuario;
    bool gTinhaXdg = false;
    QByteArray gXdgAntes;
    QByteArray gAutoridadesAntes;
};
