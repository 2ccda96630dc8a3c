/*
 * Tests three small text files read and written in the test folder that PastaTeste sets up: the
 * save_errors flag in config_outbox.txt, the temporary outbox notice, and lastconfigs.txt, which
 * holds one campaign field per line. Each case writes raw bytes with gravar and calls the reader.
 * Where a writer is involved, the test then reads the bytes back with ler. This pins tolerant
 * parsing and byte-exact output, including CRLF line ends, field order and a kept BOM.
 */
#include "PastaTeste.h"
#include "records/ConfigOutbox.h"
#include "records/ConfigTemporariaOutbox.h"
#include "records/LastConfigs.h"

#include <QDir>

class ArquivosConfigTest : public PastaTeste {};

TEST_F(ArquivosConfigTest, saveErrorsLidoComTolerancia) {
    // A missing file reads as false, not as an error.
    EXPECT_FALSE(ConfigOutbox::lerSaveErrors()); // arquivo falta: não

    // Key case doesn't matter. "True", "-1" and a nonzero number such as "5" count as yes. "0",
    // "FALSE", an unknown word, an empty value, a different key and an empty file all count as no.
    struct {
        QByteArray conteudo;
        bool sim;
    } casos[] = {
        {"save_errors=True\r\n", true}, {"save_errors=-1", true},     {"SAVE_ERRORS=5\n", true},
        {"save_errors=0\r\n", false},   {"save_errors=FALSE", false}, {"save_errors=talvez", false},
        {"save_errors=\r\n", false},    {"outra=1\r\n", false},       {"", false},
    };
    for (const auto& c : casos) {
        gravar("config_outbox.txt", c.conteudo);
        EXPECT_EQ(ConfigOutbox::lerSaveErrors(), c.sim) << c.conteudo.constData();
    }

    // Desmarcar a caixa reescreve o arquivo inteiro com a única linha.
    gravar("config_outbox.txt", "save_errors=True\r\nlixo=1\r\n");
    ASSERT_TRUE(ConfigOutbox::lerSaveErrors());
    // Writing drops every other line: false is written as "save_errors=0" and true as
    // "save_errors=-1", each ending in CRLF.
    ASSERT_TRUE(ConfigOutbox::gravarSaveErrors(false));
    EXPECT_EQ(ler("config_outbox.txt"), QByteArray("save_errors=0\r\n"));
    EXPECT_FALSE(ConfigOutbox::lerSaveErrors());
    ASSERT_TRUE(ConfigOutbox::gravarSaveErrors(true));
    EXPECT_EQ(ler("config_outbox.txt"), QByteArray("save_errors=-1\r\n"));
    EXPECT_TRUE(ConfigOutbox::lerSaveErrors());
}

TEST_F(ArquivosConfigTest, recadoTemporarioDaCaixaDeSaida) {
    const QString arq = QStringLiteral("outbox-temp-config.txt");
    // With no file, ler gives no value and apagar still reports success.
    EXPECT_FALSE(ConfigTemporariaOutbox::ler().has_value());
    EXPECT_TRUE(ConfigTemporariaOutbox::apagar()); // nada para apagar

    // Key case and line order don't matter. cxVisivel is true only for "1". The notice is valid
    // only when minuto is a whole integer; if it isn't, nothing is returned, not even cxVisivel.
    struct {
        QByteArray conteudo;
        bool valido;
        int minuto;
        bool visivel;
    } casos[] = {
        {"minuto=17\r\ncxVisivel=1\r\n", true, 17, true},
        {"cxvisivel=1\nMINUTO=0\n", true, 0, true},
        {"minuto=42\r\ncxVisivel=0\r\n", true, 42, false},
        {"minuto=42\r\ncxVisivel=sim\r\n", true, 42, false},
        {"minuto=5\r\n", true, 5, false},
        // sem minuto inteiro a leitura para: nada vale, nem a janela
        {"cxVisivel=1\r\n", false, 0, false},
        {"minuto=\r\ncxVisivel=1\r\n", false, 0, false},
        {"minuto=7.5\r\ncxVisivel=1\r\n", false, 0, false},
        {"minuto=meia\r\ncxVisivel=1\r\n", false, 0, false},
    };
    for (const auto& c : casos) {
        gravar(arq, c.conteudo);
        const auto r = ConfigTemporariaOutbox::ler();
        ASSERT_EQ(r.has_value(), c.valido) << c.conteudo.constData();
        if (r) {
            EXPECT_EQ(r->minuto, c.minuto) << c.conteudo.constData();
            EXPECT_EQ(r->cxVisivel, c.visivel) << c.conteudo.constData();
        }
        // ler não apaga: quem apaga é o chamador, e só quando o recado valeu
        EXPECT_EQ(ler(arq), c.conteudo);
    }
    ASSERT_TRUE(ConfigTemporariaOutbox::apagar());
    EXPECT_FALSE(QFile::exists(caminho(arq)));
}

TEST_F(ArquivosConfigTest, lastConfigsIdaEVolta) {
    CamposCampanha c;
    c.assunto = QStringLiteral("Promoção de verão – 50%");
    c.nomeRemetente = QStringLiteral("Loja da Conceição");
    c.emailResposta = QStringLiteral("vendas@loja.com.br");
    c.semRemetente = true;
    c.formatoMensagem = 2;
    ASSERT_TRUE(LastConfigs::gravar(c));
    // Six CRLF lines: subject, sender name and reply address, then an empty fourth line,
    // semRemetente as "true" and the format number.
    EXPECT_EQ(ler("lastconfigs.txt"),
              QByteArray("Promoção de verão – 50%\r\nLoja da Conceição\r\nvendas@loja.com.br\r\n"
                         "\r\ntrue\r\n2\r\n"));
    CamposCampanha lido;
    ASSERT_TRUE(LastConfigs::ler(lido));
    EXPECT_EQ(lido, c);

    // quebra de linha dentro de um campo não desloca os seguintes
    c.assunto = QStringLiteral("linha 1\nlinha 2");
    c.semRemetente = false;
    ASSERT_TRUE(LastConfigs::gravar(c));
    CamposCampanha outro;
    ASSERT_TRUE(LastConfigs::ler(outro));
    // A newline inside a field is written as a space, so the following lines still line up with
    // their fields.
    EXPECT_EQ(outro.assunto, QStringLiteral("linha 1 linha 2"));
    EXPECT_EQ(outro.emailResposta, c.emailResposta);
    EXPECT_FALSE(outro.semRemetente);
    EXPECT_EQ(outro.formatoMensagem, 2);
}

// A short or partial file only overwrites the fields its lines reach, and the rest keep the values
// passed in. The fifth line is read as a boolean regardless of case. A format that is not a
// number, or a number outside the accepted ones such as 7, keeps the current 1. An empty first
// line sets the subject to empty. The Windows-1252 case shows that bytes that are not UTF-8 are
// decoded as that code page. An empty file still returns true and changes nothing.
TEST_F(ArquivosConfigTest, lastConfigsCurtoAplicaSoOQueTem) {
    CamposCampanha atual;
    atual.assunto = "velho";
    atual.nomeRemetente = "velho";
    atual.emailResposta = "velho@x.com";
    atual.semRemetente = true;
    atual.formatoMensagem = 1;

    struct {
        const char* nome;
        QByteArray conteudo;
        CamposCampanha esperado;
    } casos[] = {
        {"três linhas",
         "Assunto\r\nNome\r\nresp@x.com",
         {"Assunto", "Nome", "resp@x.com", true, 1}},
        {"quatro linhas", "A\nN\nR\n\n", {"A", "N", "R", true, 1}},
        {"cinco linhas", "A\nN\nR\nlixo\nfalse\n", {"A", "N", "R", false, 1}},
        {"seis linhas, formato 0", "A\nN\nR\n\nTrue\n0\n", {"A", "N", "R", true, 0}},
        {"formato fora da lista", "A\nN\nR\n\ntrue\n7\n", {"A", "N", "R", true, 1}},
        {"formato não numérico", "A\nN\nR\n\ntrue\nhtml\n", {"A", "N", "R", true, 1}},
        {"vazio", "", atual},
        {"linha vazia no meio conta como linha",
         "\r\nNome\r\n",
         {"", "Nome", "velho@x.com", true, 1}},
        {"Windows-1252", "Promo\xE7\xE3o\r\n", {"Promoção", "velho", "velho@x.com", true, 1}},
    };
    for (const auto& c : casos) {
        gravar("lastconfigs.txt", c.conteudo);
        CamposCampanha campos = atual;
        EXPECT_TRUE(LastConfigs::ler(campos)) << c.nome;
        EXPECT_EQ(campos, c.esperado) << c.nome;
    }

    QFile::remove(caminho("lastconfigs.txt"));
    CamposCampanha campos = atual;
    // Only a missing file makes ler return false, and the fields stay untouched.
    EXPECT_FALSE(LastConfigs::ler(campos));
    EXPECT_EQ(campos, atual);
}

TEST_F(ArquivosConfigTest, regravarMantemOBomDeQuemTinha) {
    // A UTF-8 BOM at the start of the file is kept when the line is rewritten.
    gravar("config_outbox.txt", "\xEF\xBB\xBFsave_errors=-1\r\n");
    ASSERT_TRUE(ConfigOutbox::lerSaveErrors());
    ASSERT_TRUE(ConfigOutbox::gravarSaveErrors(false));
    EXPECT_EQ(ler("config_outbox.txt"), QByteArray("\xEF\xBB\xBFsave_errors=0\r\n"));
}
