// As opções do rastreamento no config_tag.txt: volta completa, valores ilegíveis que não
// mexem no que havia, o período e o segredo protegido que sobrevive sem a chave.

#include "tracking/ConfigRastreamento.h"

#include "PastaTeste.h"

#include <QTemporaryDir>

namespace {

// A chave do segredo numa configuração temporária, nunca na de quem roda os testes.
class ConfigRastreamentoTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_TRUE(gConfig.isValid());
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        gTinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // The secret's key is derived under XDG_CONFIG_HOME, so the test points it at a temporary
        // folder. It first saves the old value and whether the variable was set at all.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(gConfig.path()));
    }
    void TearDown() override {
        // An unset variable and an empty one are different states, so TearDown restores whichever
        // held before.
        if (gTinhaXdg)
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        PastaTeste::TearDown();
    }
    QTemporaryDir gConfig;
    QByteArray gXdgAntes;
    bool gTinhaXdg = false;
};

} // namespace

TEST_F(ConfigRastreamentoTest, voltaCompletaEPadroesSemArquivo) {
    bool ok = true;
    // With no file, ler reports ok=false and returns the defaults.
    const ConfigRastreamento padrao = ConfigRastreamento::ler(&ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(padrao.ativo);
    EXPECT_TRUE(padrao.ignorarMeuIp);
    EXPECT_EQ(padrao.campoNome, QStringLiteral("nome"));
    EXPECT_EQ(padrao.campanha, QStringLiteral("campanha 1"));
    EXPECT_EQ(padrao.periodo, ConfigRastreamento::Periodo::SeteDias);

    ConfigRastreamento c;
    // Spaces around the user are dropped on the round trip: " 4711 " reads back as "4711".
    c.user = QStringLiteral(" 4711 ");
    c.ativo = true;
    c.incluirEmail = true;
    c.incluirNome = true;
    c.campoNome = QStringLiteral("primeiro nome");
    c.incluirCampanha = true;
    c.campanha = QStringLiteral("Natal 2026");
    c.ignorarMeuIp = false;
    c.periodo = ConfigRastreamento::Periodo::Ontem;
    ASSERT_TRUE(c.gravar());
    // True booleans are written as -1, and the Ontem period is written as intervalo=-1.
    EXPECT_TRUE(ler(QLatin1String(ConfigRastreamento::kArquivo)).contains("stats_active=-1"));
    EXPECT_TRUE(ler(QLatin1String(ConfigRastreamento::kArquivo)).contains("intervalo=-1"));

    const ConfigRastreamento l = ConfigRastreamento::ler(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(l.user, QStringLiteral("4711"));
    EXPECT_TRUE(l.ativo && l.incluirEmail && l.incluirNome && l.incluirCampanha);
    EXPECT_FALSE(l.ignorarMeuIp);
    EXPECT_EQ(l.campoNome, QStringLiteral("primeiro nome"));
    EXPECT_EQ(l.campanha, QStringLiteral("Natal 2026"));
    EXPECT_EQ(l.periodo, ConfigRastreamento::Periodo::Ontem);
}

TEST_F(ConfigRastreamentoTest, valorIlegivelDeixaOQueEstavaEPeriodoDesconhecidoESeteDias) {
    gravar(QLatin1String(ConfigRastreamento::kArquivo),
           "stats_active=talvez\r\nstats_email=true\r\nstats_ignoremyip=0\r\n"
           "intervalo=15\r\nstats_campaignname=" +
               QByteArray(60, 'x') + "\r\nlinha sem igual\r\n");
    ConfigRastreamento base;
    base.ativo = true;
    base.periodo = ConfigRastreamento::Periodo::Hoje;
    // ler(base) starts from base, so a value it can't parse, such as "talvez", leaves base's value
    // in place.
    const ConfigRastreamento l = ConfigRastreamento::ler(base);
    EXPECT_TRUE(l.ativo); // "talvez" não se entende: fica o que estava
    EXPECT_TRUE(l.incluirEmail);
    EXPECT_FALSE(l.ignorarMeuIp);
    // 15 is not a known period, so it becomes SeteDias rather than keeping base's Hoje.
    EXPECT_EQ(l.periodo, ConfigRastreamento::Periodo::SeteDias);
    // The 60 'x' characters are cut down to kMaxCampanha.
    EXPECT_EQ(l.campanha.size(), ConfigRastreamento::kMaxCampanha);

    struct Caso {
        const char* texto;
        ConfigRastreamento::Periodo periodo;
    } casos[] = {{"1", ConfigRastreamento::Periodo::Hoje},
                 {"-1", ConfigRastreamento::Periodo::Ontem},
                 {"30", ConfigRastreamento::Periodo::TrintaDias},
                 {"7", ConfigRastreamento::Periodo::SeteDias},
                 {"", ConfigRastreamento::Periodo::SeteDias}};
    // "1" is Hoje, "-1" is Ontem, "30" is TrintaDias, and "7" or empty text is SeteDias.
    for (const Caso& k : casos)
        EXPECT_EQ(ConfigRastreamento::periodoDeTexto(QLatin1String(k.texto)), k.periodo) << k.texto;
}

TEST_F(ConfigRastreamentoTest, segredoProtegidoEGuardadoComoEstaSemAChave) {
    ConfigRastreamento c;
    c.user = QStringLiteral("12");
    ASSERT_TRUE(c.definirSegredo(QStringLiteral("abc123segredo")));
    ASSERT_TRUE(c.gravar());
    const QByteArray disco = ler(QLatin1String(ConfigRastreamento::kArquivo));
    EXPECT_FALSE(disco.contains("abc123segredo"));
    // The secret is stored under a "vx1:" prefix and never as plain text.
    EXPECT_TRUE(disco.contains("segredo=vx1:"));
    EXPECT_EQ(ConfigRastreamento::ler().segredo(), QStringLiteral("abc123segredo"));

    // Outra chave (pasta copiada para outro usuário): o segredo não abre, mas volta ao
    // disco como estava quando o resto é gravado.
    QTemporaryDir outra;
    // Another config folder means another key, so the stored secret can't be opened.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(outra.path()));
    ConfigRastreamento semChave = ConfigRastreamento::ler();
    EXPECT_TRUE(semChave.segredoIlegivel());
    EXPECT_TRUE(semChave.segredo().isEmpty());
    semChave.ativo = true;
    // Saving without the key writes the stored secret back unchanged, so the original key can
    // still open it.
    ASSERT_TRUE(semChave.gravar());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(gConfig.path()));
    const ConfigRastreamento deVolta = ConfigRastreamento::ler();
    EXPECT_TRUE(deVolta.ativo);
    EXPECT_EQ(deVolta.segredo(), QStringLiteral("abc123segredo"));
}

TEST_F(ConfigRastreamentoTest, marcarComCampoVazioPoeOPadrao) {
    ConfigRastreamento c;
    c.incluirNome = true;
    c.campoNome = QStringLiteral("  ");
    c.incluirCampanha = true;
    c.campanha.clear();
    // When the flags are on but the fields are blank, normalizar fills in "nome" and "campanha".
    // Note this is not the "campanha 1" default of a new config.
    c.normalizar();
    EXPECT_EQ(c.campoNome, QStringLiteral("nome"));
    EXPECT_EQ(c.campanha, QStringLiteral("campanha"));
}
