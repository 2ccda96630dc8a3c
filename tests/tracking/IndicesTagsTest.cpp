// A criação dos índices de tbTags numa linha própria: a partida com os índices prontos não
// começa nada, os que faltam são criados numa conexão à parte enquanto a outra segue lendo
// e gravando, e parar no meio (o programa fechando) desfaz só o índice em montagem.

#include "tracking/IndicesTags.h"

#include "PastaTeste.h"
#include "database/TdtmBanco.h"
#include "tracking/BancoTags.h"
#include "tracking/EstatisticasTags.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace E = EstatisticasTags;

namespace {

class IndicesTagsTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        ASSERT_TRUE(gBanco->usavel());
    }
    void TearDown() override {
        gBanco.reset();
        PastaTeste::TearDown();
    }
    Sqlite::Conexao& con() { return gBanco->conexao(); }

    // n eventos em 10 dias de dezembro, 5 campanhas, ip repetidos.
    void encher(int n) {
        ASSERT_TRUE(con().exec("BEGIN"));
        Sqlite::Comando c = con().preparar(
            "insert into tbTags (id_tag, ip, data, data_hora, hora, dispositivo, idparam, oculto) "
            "values (:id, :ip, :data, :dh, :hora, 'Android', :camp, 0)");
        for (int i = 1; i <= n; ++i) {
            const QString data = QStringLiteral("2026-12-%1").arg(1 + i % 10, 2, 10, QChar('0'));
            c.reset();
            c.bind(":id", i);
            c.bind(":ip", QStringLiteral("10.0.%1.%2").arg(i % 7).arg(i % 113));
            c.bind(":data", data);
            c.bind(":dh", data + QStringLiteral(" 09:00:00"));
            c.bind(":hora", 9);
            c.bind(":camp", QStringLiteral("c%1").arg(i % 5));
            ASSERT_TRUE(c.step()) << c.erro().toStdString();
        }
        ASSERT_TRUE(con().exec("COMMIT"));
    }
    qint64 umValor(const QString& sql) {
        Sqlite::Comando c = con().preparar(sql);
        return c.next() ? c.valor(0).toLongLong() : -1;
    }
    QString integridade() {
        Sqlite::Comando c = con().preparar("pragma integrity_check");
        return c.next() ? c.valor(0).toString() : QString();
    }

    std::unique_ptr<TdtmBanco> gBanco;
};

} // namespace

TEST_F(IndicesTagsTest, comOsIndicesProntosNadaComeca) {
    ASSERT_TRUE(BancoTags(con()).garantirIndices());
    EXPECT_TRUE(BancoTags(con()).indicesFaltando().isEmpty());
    IndicesTags ix;
    EXPECT_FALSE(ix.iniciar(con()));
    EXPECT_FALSE(ix.criando());
}

TEST_F(IndicesTagsTest, faltandoSaoCriadosNaOutraConexaoEAsContasNaoMudam) {
    encher(3000);
    // Um só já existe (de uma versão anterior): só os outros são criados.
    ASSERT_TRUE(con().exec(BancoTags::sqlIndice("ix_tbtags_ip")));
    QStringList faltam = BancoTags(con()).indicesFaltando();
    EXPECT_EQ(faltam.size(), BancoTags::indices().size() - 1);
    EXPECT_FALSE(faltam.contains("ix_tbtags_ip"));

    const E::Filtro f{QDate(2026, 12, 2), QDate(2026, 12, 6), QStringLiteral("c3")};
    const E::Paineis antes = E::calcular(con(), f, QDate(2026, 12, 4));

    IndicesTags ix;
    QStringList comecados;
    QObject::connect(&ix, &IndicesTags::indiceComecou, &ix,
                     [&](const QString& n) { comecados << n; });
    QSignalSpy fim(&ix, &IndicesTags::terminou);
    ASSERT_TRUE(ix.iniciar(con()));
    EXPECT_FALSE(ix.iniciar(con())); // uma criação de cada vez
    ASSERT_TRUE(fim.wait(30000));
    EXPECT_TRUE(fim.first().first().toBool());
    EXPECT_FALSE(ix.criando());
    EXPECT_EQ(comecados, faltam);
    EXPECT_TRUE(BancoTags(con()).indicesFaltando().isEmpty());

    // A conexão da janela passa a usar o índice sem reabrir nada, com os mesmos números.
    Sqlite::Comando plano = con().preparar(
        "explain query plan select data, dispositivo, idparam, ip from tbTags where "
        "data >= '2026-12-02' and data <= '2026-12-06' and (oculto <> 1) and idparam = 'c3'");
    QString texto;
    while (plano.next())
        texto += plano.valor(3).toString();
    EXPECT_TRUE(texto.contains("COVERING INDEX ix_tbtags_idparam")) << texto.toStdString();
    const E::Paineis depois = E::calcular(con(), f, QDate(2026, 12, 4));
    EXPECT_GT(antes.gerais.total, 0);
    EXPECT_EQ(depois.gerais.total, antes.gerais.total);
    EXPECT_EQ(depois.gerais.unicos, antes.gerais.unicos);
    ASSERT_EQ(depois.dias.size(), antes.dias.size());
    for (int i = 0; i < antes.dias.size(); ++i)
        EXPECT_EQ(depois.dias.at(i).contagem.unicos, antes.dias.at(i).contagem.unicos);
}

TEST_F(IndicesTagsTest, pararNoMeioDoIndiceDesfazSoEleENadaSePerde) {
    encher(20000);
    const qint64 linhas = umValor("select count(*) from tbTags");
    const qint64 soma = umValor("select sum(id_tag) from tbTags");
    {
        IndicesTags ix;
        // A parada chega com o primeiro índice sendo montado (depois de um passo do
        // SQLite dentro do CREATE INDEX), como quando o programa fecha nessa hora.
        ix.pararDepoisDe(1);
        QSignalSpy fim(&ix, &IndicesTags::terminou);
        ASSERT_TRUE(ix.iniciar(con()));
        ASSERT_TRUE(fim.wait(30000));
        EXPECT_FALSE(fim.first().first().toBool());
    }
    EXPECT_EQ(BancoTags(con()).indicesFaltando(), BancoTags::indices());
    EXPECT_EQ(umValor("select count(*) from tbTags"), linhas);
    EXPECT_EQ(umValor("select sum(id_tag) from tbTags"), soma);
    EXPECT_EQ(integridade(), QStringLiteral("ok"));
    // A conexão da janela continua gravando: a transação da outra não ficou aberta.
    ASSERT_TRUE(
        con().exec("insert into tbTags (id_tag, ip, oculto) values (999999, '1.2.3.4', 0)"));

    // A próxima partida cria tudo.
    IndicesTags ix;
    QSignalSpy fim(&ix, &IndicesTags::terminou);
    ASSERT_TRUE(ix.iniciar(con()));
    ASSERT_TRUE(fim.wait(30000));
    EXPECT_TRUE(fim.first().first().toBool());
    EXPECT_TRUE(BancoTags(con()).indicesFaltando().isEmpty());
    EXPECT_EQ(integridade(), QStringLiteral("ok"));
}

TEST_F(IndicesTagsTest, trancadoPorOutraConexaoEsperaEParaQuandoPedido) {
    encher(100);
    // A conexão da janela no meio de uma gravação: a criação espera a trava, sem
    // desistir sozinha, e fechar o programa nessa hora não fica pendurado.
    ASSERT_TRUE(con().exec("BEGIN IMMEDIATE"));
    auto ix = std::make_unique<IndicesTags>();
    QSignalSpy comecou(ix.get(), &IndicesTags::indiceComecou);
    QSignalSpy fim(ix.get(), &IndicesTags::terminou);
    ASSERT_TRUE(ix->iniciar(con()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return comecou.count() == 1; }, 10000));
    EXPECT_FALSE(fim.wait(300)); // ainda esperando a trava
    EXPECT_TRUE(ix->criando());
    ix->interromper();
    EXPECT_TRUE(ix->aguardar(5000));
    ASSERT_TRUE(con().exec("COMMIT"));
    ix.reset();
    EXPECT_EQ(BancoTags(con()).indicesFaltando(), BancoTags::indices());

    // Solta a trava a tempo: a criação segue e termina.
    ASSERT_TRUE(con().exec("BEGIN IMMEDIATE"));
    IndicesTags ix2;
    QSignalSpy fim2(&ix2, &IndicesTags::terminou);
    QSignalSpy comecou2(&ix2, &IndicesTags::indiceComecou);
    ASSERT_TRUE(ix2.iniciar(con()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return comecou2.count() == 1; }, 10000));
    ASSERT_TRUE(con().exec("COMMIT"));
    ASSERT_TRUE(fim2.wait(30000));
    EXPECT_TRUE(fim2.first().first().toBool());
    EXPECT_TRUE(BancoTags(con()).indicesFaltando().isEmpty());
}
