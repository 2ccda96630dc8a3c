#include "records/ModeloConfig.h"

#include "PastaTeste.h"
#include "records/CatalogoOutbox.h"
#include "records/NegConfig.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {
// O verificador de modelos do Qt avisa pelo canal de mensagens; os avisos são
// recolhidos aqui e o teste exige que não haja nenhum.
QStringList gAvisos;
void recolher(QtMsgType tipo, const QMessageLogContext&, const QString& msg) {
    if (tipo != QtDebugMsg && tipo != QtInfoMsg)
        gAvisos << msg;
}
} // namespace

class ModeloConfigTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gAvisos.clear();
        gAnterior = qInstallMessageHandler(recolher);
    }
    void TearDown() override {
        qInstallMessageHandler(gAnterior);
        EXPECT_TRUE(gAvisos.isEmpty()) << gAvisos.join('\n').toStdString();
        PastaTeste::TearDown();
    }
    QtMessageHandler gAnterior = nullptr;
};

TEST_F(ModeloConfigTest, gradeDoCatalogo) {
    gravar("config-outbox.txt",
           "#CONFIGURAÇÕES DA CAIXA DE SAÍDA:\r\n"
           "[id]1;[config]Quantidade de processos simultâneos;[value]2;[options]{p};[notes]n1;\r\n"
           "----------\r\n"
           "\r\n"
           "[id]4;[config]Evitar travamentos;[value]sim;[options]sim,não;[notes]n4;\r\n");
    NegConfig config;
    ASSERT_TRUE(config.openConfig("config-outbox.txt"));
    ModeloConfig m(&config);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Configuração"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Valor atual"));
    ASSERT_EQ(m.rowCount(), 5);
    ASSERT_EQ(m.columnCount(), 2);

    auto txt = [&](int r, int c, int papel = Qt::DisplayRole) { return m.index(r, c).data(papel); };
    // título: a linha inteira na coluna 0, marcado, e o texto sem "#" para a pintura
    EXPECT_EQ(txt(0, 0).toString(), QStringLiteral("#CONFIGURAÇÕES DA CAIXA DE SAÍDA:"));
    EXPECT_EQ(txt(0, 1).toString(), QString());
    EXPECT_TRUE(txt(0, 0, ModeloConfig::PapelTitulo).toBool());
    EXPECT_EQ(txt(0, 1, ModeloConfig::PapelTextoTitulo).toString(),
              QStringLiteral("CONFIGURAÇÕES DA CAIXA DE SAÍDA:"));
    // configuração: nome e valor
    EXPECT_EQ(txt(1, 0).toString(), QStringLiteral("Quantidade de processos simultâneos"));
    EXPECT_EQ(txt(1, 1).toString(), QStringLiteral("2"));
    EXPECT_FALSE(txt(1, 0, ModeloConfig::PapelTitulo).toBool());
    EXPECT_EQ(txt(1, 1, ModeloConfig::PapelOpcoes).toString(), QStringLiteral("{p}"));
    EXPECT_EQ(txt(1, 0, ModeloConfig::PapelNotas).toString(), QStringLiteral("n1"));
    // separador: "-" e marcado
    EXPECT_EQ(txt(2, 0).toString(), QStringLiteral("-"));
    EXPECT_TRUE(txt(2, 0, ModeloConfig::PapelSeparador).toBool());
    EXPECT_FALSE(txt(2, 0, ModeloConfig::PapelTitulo).toBool());
    // linha vazia ocupa a sua linha: a linha N da grade continua sendo a linha N do arquivo
    EXPECT_EQ(txt(3, 0).toString(), QString());
    EXPECT_EQ(txt(4, 1).toString(), QStringLiteral("sim"));
    EXPECT_EQ(txt(4, 0, ModeloConfig::PapelId).toString(), QStringLiteral("4"));
    EXPECT_EQ(config.getConfigNameFromIndex(4), txt(4, 0).toString());

    // Mudou o catálogo: a grade só acompanha no recarregar, e recarrega inteira.
    ASSERT_TRUE(config.setConfigById("4", "não"));
    EXPECT_EQ(txt(4, 1).toString(), QStringLiteral("sim"));
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.recarregar();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(txt(4, 1).toString(), QStringLiteral("não"));

    CatalogoOutbox::ajustaConfigs(config); // acrescenta a 3
    m.recarregar();
    ASSERT_EQ(m.rowCount(), 6);
    EXPECT_EQ(txt(5, 0).toString(), QStringLiteral("Pausa entre conexões (em segundos)"));
    EXPECT_EQ(txt(5, 1).toString(), QStringLiteral("0"));
}

TEST_F(ModeloConfigTest, catalogoVazioOuSemArquivo) {
    NegConfig config;
    ModeloConfig m(&config);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 2);
    ASSERT_TRUE(CatalogoOutbox::criarOuAtualizar(config));
    m.recarregar();
    EXPECT_EQ(m.rowCount(), 5);
}
