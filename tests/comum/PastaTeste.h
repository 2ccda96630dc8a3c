#pragma once

#include "ImpressaoQt.h"
#include "core/NotificadorRoteiro.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Base dos testes que usam arquivos: cada teste ganha uma pasta do programa temporária
// e um notificador de roteiro instalado.
class PastaTeste : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString caminho(const QString& relativo) const;
    // Grava bytes crus num arquivo da pasta do programa.
    void gravar(const QString& relativo, const QByteArray& bytes) const;
    QByteArray ler(const QString& relativo) const;

    QTemporaryDir gDir;
    NotificadorRoteiro gNotif;
};
