#pragma once

#include "PastaTeste.h"
#include "core/Links.h"
#include "database/TdtmBanco.h"
#include "tracking/ControladorTags.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Base dos testes do rastreamento: pasta do programa temporária, bd.sdb de verdade, a
// chave do segredo numa configuração temporária e o controlador da janela.
class RastreamentoTeste : public PastaTeste {
protected:
    // Os serviços dos testes respondem na hora; os que ficam mudos passam disto.
    static constexpr TemposRastreamento kTempos{2000, 2000};

    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_TRUE(gConfigUsuario.isValid());
        gTinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(gConfigUsuario.path()));
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        ASSERT_TRUE(gBanco->usavel());
        novaExecucao();
    }
    void TearDown() override {
        gControlador.reset();
        gBanco.reset();
        if (gTinhaXdg)
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        PastaTeste::TearDown();
    }

    // Outra execução do programa: controlador novo, com as opções do arquivo.
    void novaExecucao(const TemposRastreamento& tempos = kTempos) {
        gControlador.reset();
        gControlador = std::make_unique<ControladorTags>(gBanco->conexao(), tempos);
        gControlador->loadConfig();
    }

    void apontarServico(const QString& base) {
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_rastreamento"), base));
    }

    // Baixa e espera tudo terminar (também o descarte que vem depois).
    bool baixar(ControladorTags::Origem origem = ControladorTags::Origem::Manual, int ms = 15000) {
        if (!gControlador->iniciarDownload(origem))
            return false;
        return esperarOcioso(ms);
    }
    bool esperarOcioso(int ms = 15000) {
        return QTest::qWaitFor([&] { return gControlador->ocioso() && !gControlador->baixando(); },
                               ms);
    }

    Sqlite::Conexao& con() { return gBanco->conexao(); }

    qint64 contar(const QString& where = QStringLiteral("1")) {
        Sqlite::Comando c =
            con().preparar(QStringLiteral("select count(*) from tbTags where ") + where);
        return c.next() ? c.valor(0).toLongLong() : -1;
    }
    QStringList valores(const QString& coluna) {
        Sqlite::Comando c =
            con().preparar(QStringLiteral("select %1 from tbTags order by id_tag").arg(coluna));
        QStringList r;
        while (c.next())
            r << c.valor(0).toString();
        return r;
    }

    QTemporaryDir gConfigUsuario;
    QByteArray gXdgAntes;
    bool gTinhaXdg = false;
    std::unique_ptr<TdtmBanco> gBanco;
    std::unique_ptr<ControladorTags> gControlador;
};
