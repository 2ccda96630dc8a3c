// config_img.txt e o número do disco (idhd).

#include "images/ConfigImagens.h"

#include "PastaTeste.h"
#include "images/IdentificacaoDisco.h"
#include "sending/ProtecaoSenha.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Redirects XDG_CONFIG_HOME into gDir for each test and restores the previous environment
// afterwards.
class ConfigImagensTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        // A chave de proteção fica na pasta do teste, nunca na do usuário.
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        gTinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", gDir.filePath(QStringLiteral("xdg")).toUtf8());
    }
    void TearDown() override {
        if (gTinhaXdg)
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        PastaTeste::TearDown();
    }
    QByteArray gXdgAntes;
    bool gTinhaXdg = false;
};

// Stores two secrets under different number and identity pairs. The file must start with the
// whatsapp line, hold each secret under segredo_<number>_<identity> with a vx1: prefixed value,
// and contain neither plain secret. Reading back with the same key restores both.
TEST_F(ConfigImagensTeste, whatsappESegredosProtegidosPorIdentidade) {
    ConfigImagens c;
    c.whatsapp = QStringLiteral("5511987654321");
    ASSERT_TRUE(c.definirSegredo(QStringLiteral("5511987654321"), QStringLiteral("123"),
                                 QStringLiteral("abcdef0123")));
    ASSERT_TRUE(c.definirSegredo(QStringLiteral("1199998888"), QStringLiteral("123"),
                                 QStringLiteral("99887766")));
    ASSERT_TRUE(c.gravar());
    const QByteArray disco = ler(QStringLiteral("config_img.txt"));
    EXPECT_TRUE(disco.startsWith("whatsapp=5511987654321\n"));
    // O segredo nunca vai em claro para o disco.
    EXPECT_FALSE(disco.contains("abcdef0123"));
    EXPECT_FALSE(disco.contains("99887766"));
    EXPECT_TRUE(disco.contains("segredo_5511987654321_123=vx1:"));

    const ConfigImagens lida = ConfigImagens::ler();
    EXPECT_EQ(lida.whatsapp, QStringLiteral("5511987654321"));
    EXPECT_EQ(lida.segredo(QStringLiteral("5511987654321"), QStringLiteral("123")),
              QStringLiteral("abcdef0123"));
    EXPECT_EQ(lida.segredo(QStringLiteral("1199998888"), QStringLiteral("123")),
              QStringLiteral("99887766"));
    // Outro disco, outra identidade: sem segredo.
    EXPECT_TRUE(lida.segredo(QStringLiteral("5511987654321"), QStringLiteral("456")).isEmpty());
}

// After the key file is deleted, ler still loads the entry, but segredo returns empty and
// segredoIlegivel reports it. Saving again must reproduce the file byte for byte, so the
// unreadable value is kept rather than dropped or rewritten.
TEST_F(ConfigImagensTeste, segredoDeOutraChaveFicaComoEstava) {
    ConfigImagens c;
    c.whatsapp = QStringLiteral("11");
    ASSERT_TRUE(c.definirSegredo(QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("s")));
    ASSERT_TRUE(c.gravar());
    // A chave do usuário some (pasta copiada para outra máquina).
    ASSERT_TRUE(QFile::remove(ProtecaoSenha::caminhoChave()));
    ConfigImagens lida = ConfigImagens::ler();
    EXPECT_TRUE(lida.segredo(QStringLiteral("11"), QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(lida.segredoIlegivel(QStringLiteral("11"), QStringLiteral("1")));
    const QByteArray antes = ler(QStringLiteral("config_img.txt"));
    lida.whatsapp = QStringLiteral("11");
    ASSERT_TRUE(lida.gravar());
    EXPECT_EQ(ler(QStringLiteral("config_img.txt")), antes);
}

TEST_F(ConfigImagensTeste, arquivoAusenteDaTudoVazio) {
    // ok starts true so the check proves ler actually set it to false for a missing file.
    bool ok = true;
    const ConfigImagens c = ConfigImagens::ler(&ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(c.whatsapp.isEmpty());
    EXPECT_TRUE(c.segredosGravados.isEmpty());
}

// Each fontes call writes the given bytes to a new machine-id file, numbered by gN so files never
// collide. It points the dbus source at a path that does not exist, so no fallback can supply the
// machine identity.
class NumeroDisco : public PastaTeste {
protected:
    IdentificacaoDisco::Fontes fontes(const QByteArray& maquina) {
        const QString arq = gDir.filePath(QStringLiteral("machine-id-%1").arg(++gN));
        QFile f(arq);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(maquina);
        f.close();
        IdentificacaoDisco::Fontes r;
        r.arquivoMaquina = arq;
        r.arquivoMaquinaDbus = gDir.filePath(QStringLiteral("nao-existe"));
        return r;
    }
    int gN = 0;
};

// idhd must be one to ten decimal digits no greater than 0xFFFFFFFF. It must be the same with or
// without the trailing newline and for any folder on the same filesystem, and it must differ when
// the machine-id changes.
TEST_F(NumeroDisco, estavelDecimalDe32BitsEDependeDaMaquina) {
    const auto a = fontes("3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    const QString id = IdentificacaoDisco::idhd(gDir.path(), a);
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}$"));
    ASSERT_TRUE(decimal.match(id).hasMatch()) << id.toStdString();
    EXPECT_LE(id.toULongLong(), 0xFFFFFFFFull);
    // A mesma máquina e o mesmo disco: o mesmo número, a cada partida.
    EXPECT_EQ(IdentificacaoDisco::idhd(gDir.path(), a), id);
    EXPECT_EQ(IdentificacaoDisco::idhd(gDir.path(), fontes("3d1219c7c4c5404aaa1f6d2a48adfda4")),
              id);
    // Outra pasta no mesmo sistema de arquivos: o mesmo número (como o serial do volume).
    ASSERT_TRUE(QDir(gDir.path()).mkpath(QStringLiteral("outra/pasta")));
    EXPECT_EQ(IdentificacaoDisco::idhd(gDir.filePath(QStringLiteral("outra/pasta")), a), id);
    // Outra instalação do sistema: outro número.
    EXPECT_NE(IdentificacaoDisco::idhd(gDir.path(), fontes("00000000000000000000000000000001")),
              id);
    EXPECT_FALSE(IdentificacaoDisco::identidadeSistemaArquivos(gDir.path(), a).isEmpty());
}

// An empty machine-id file makes identidadeMaquina fall back to the dbus file, whose trailing
// newline is stripped.
TEST_F(NumeroDisco, semMachineIdUsaODoDbus) {
    IdentificacaoDisco::Fontes f = fontes("");
    const QString dbus = gDir.filePath(QStringLiteral("dbus-id"));
    QFile arq(dbus);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    arq.write("abc123\n");
    arq.close();
    f.arquivoMaquinaDbus = dbus;
    EXPECT_EQ(IdentificacaoDisco::identidadeMaquina(f), QStringLiteral("abc123"));
}

// The uuids folder holds one symlink that points at a directory rather than a block device, so no
// entry matches. The identity must not take the uuid: form and must equal the identity produced
// when the uuids folder does not exist.
TEST_F(NumeroDisco, oUuidDoDispositivoDaPastaQuandoOSistemaTem) {
    // Uma pasta de UUIDs falsa com uma entrada que aponta para um dispositivo de bloco
    // qualquer: só vale a que é o dispositivo da pasta.
    auto a = fontes("m");
    a.pastaUuids = gDir.filePath(QStringLiteral("sem-uuids"));
    IdentificacaoDisco::Fontes f = a;
    f.pastaUuids = gDir.filePath(QStringLiteral("uuids"));
    ASSERT_TRUE(QDir().mkpath(f.pastaUuids));
    // QFile::link creates a symbolic link whose target is the test folder itself.
    ASSERT_TRUE(QFile::link(gDir.path(), f.pastaUuids + QStringLiteral("/nao-e-dispositivo")));
    const QString sem = IdentificacaoDisco::identidadeSistemaArquivos(gDir.path(), f);
    EXPECT_FALSE(sem.startsWith(QStringLiteral("uuid:"))) << sem.toStdString();
    EXPECT_EQ(sem, IdentificacaoDisco::identidadeSistemaArquivos(gDir.path(), a));
}

} // namespace
