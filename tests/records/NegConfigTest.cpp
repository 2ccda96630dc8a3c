/*
 * Tests NegConfig, which keeps a catalog file of lines with [id], [config], [value], [options] and
 * [notes] fields. It also tests CatalogoOutbox, which creates that catalog, upgrades it and
 * interprets its values. The expected disk content is spelled out byte by byte in kTitulo and kId1
 * to kId4, so a change to the default text or layout must be matched here. The tests cover
 * creating and upgrading the file, checking a value against its options before an immediate write,
 * the lookup helpers, and setting aside unreadable files with a warning through gNotif.
 */
#include "records/NegConfig.h"

#include "PastaTeste.h"
#include "records/CatalogoOutbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// O catálogo da caixa de saída como deve ficar no disco, escrito aqui à mão.
const QByteArray kTitulo = "#CONFIGURAÇÕES DA CAIXA DE SAÍDA:\r\n";
// Each line must match the written bytes exactly, including the trailing ';' and the CRLF.
const QByteArray kId1 =
    "[id]1;[config]Quantidade de processos simultâneos;[value]2;[options]{p};[notes]Informe o "
    "máximo de procesoss simultâneos usados para processar as mensagens (entre 1 e 30);\r\n";
const QByteArray kId2 =
    "[id]2;[config]Estado da caixa de saída;[value]disponível;[options]disponível,pausada;"
    "[notes]Se estiver disponível, sempre que uma nova mensagem for enviada para a caixa de "
    "saída, será automaticamente processada;\r\n";
const QByteArray kId3 = "[id]3;[config]Pausa entre conexões (em segundos);[value]0;[options]{p};"
                        "[notes]Define um tempo mínimo até que uma nova conexão possa ser feita "
                        "na conta de envio;\r\n";
const QByteArray kId4 = "[id]4;[config]Evitar travamentos;[value]não;[options]sim,não;"
                        "[notes]Efetua um procedimento a cada ciclo de envio para evitar "
                        "travamentos no computador;\r\n";

const QString kArq = QStringLiteral("config-outbox.txt");
const QString kEstado = QStringLiteral("Estado da caixa de saída");
const QString kTravar = QStringLiteral("Evitar travamentos");

} // namespace

// Each test gets its own fresh NegConfig, and kArq is resolved inside the test folder.
class NegConfigTest : public PastaTeste {
protected:
    // Catálogo completo no disco e aberto.
    void abrirCompleto() {
        gravar(kArq, kTitulo + kId1 + kId2 + kId3 + kId4);
        ASSERT_TRUE(gConfig.openConfig(kArq));
    }
    NegConfig gConfig;
};

TEST_F(NegConfigTest, catalogoNasceComQuatroLinhasEGanhaAQuinta) {
    // A missing file makes openConfig return false without any message. A path that exists but
    // can't be opened is a different case and does produce an error.
    EXPECT_FALSE(gConfig.openConfig(kArq)); // falta: false, sem mensagem
    EXPECT_TRUE(gNotif.mensagens.isEmpty());

    ASSERT_TRUE(CatalogoOutbox::abrir(gConfig));
    // abrir writes the title and ids 1 to 3 only. The fourth entry comes from ajustaConfigs, which
    // reports which steps added a line.
    EXPECT_EQ(ler(kArq), kTitulo + kId1 + kId2 + kId3);

    const CatalogoOutbox::Ajuste a = CatalogoOutbox::ajustaConfigs(gConfig);
    EXPECT_FALSE(a.id3);
    EXPECT_TRUE(a.id4);
    EXPECT_EQ(ler(kArq), kTitulo + kId1 + kId2 + kId3 + kId4);
    // Five entries in memory, because the title line counts as entry 0.
    EXPECT_EQ(gConfig.gNegFileData.gFileData.size(), 5);
    EXPECT_EQ(gConfig.readConfig(kTravar), QStringLiteral("não"));

    // Segunda partida: nada a fazer, o arquivo fica igual.
    NegConfig outra;
    ASSERT_TRUE(CatalogoOutbox::criarOuAtualizar(outra));
    // On a complete file, a second criarOuAtualizar with a new NegConfig changes nothing, and the
    // bytes stay identical.
    EXPECT_FALSE(CatalogoOutbox::ajustaConfigs(outra).mudou());
    EXPECT_EQ(ler(kArq), kTitulo + kId1 + kId2 + kId3 + kId4);
}

TEST_F(NegConfigTest, catalogoAntigoComDuasConfiguracoesGanhaAsOutras) {
    // Versão antiga, com valores já mudados pelo usuário e finais só LF.
    const QByteArray antigo =
        "#CONFIGURAÇÕES DA CAIXA DE SAÍDA:\n"
        "[id]1;[config]Quantidade de processos simultâneos;[value]7;[options]{p};[notes]x;\n"
        "[id]2;[config]Estado da caixa de saída;[value]pausada;[options]disponível,pausada;"
        "[notes]y;\n";
    gravar(kArq, antigo);
    ASSERT_TRUE(CatalogoOutbox::criarOuAtualizar(gConfig));
    QByteArray esperado = antigo;
    esperado.replace("\n", "\r\n");
    // The upgrade rewrites the old LF lines as CRLF, keeps the user's values 7 and "pausada", and
    // appends ids 3 and 4 with their default values.
    EXPECT_EQ(ler(kArq), esperado + kId3 + kId4);
    EXPECT_EQ(CatalogoOutbox::quantidadeProcessos(gConfig), 7);
    EXPECT_TRUE(CatalogoOutbox::pausada(gConfig));
    EXPECT_EQ(CatalogoOutbox::pausaEntreConexoes(gConfig), 0);
    EXPECT_FALSE(CatalogoOutbox::evitarTravamentos(gConfig));
}

TEST_F(NegConfigTest, umPassoDoAjusteNaoDependeDoOutro) {
    // Já tem a 4 mas não a 3: só a 3 entra.
    gravar(kArq, kTitulo + kId1 + kId2 + kId4);
    ASSERT_TRUE(gConfig.openConfig(kArq));
    const CatalogoOutbox::Ajuste a = CatalogoOutbox::ajustaConfigs(gConfig);
    EXPECT_TRUE(a.id3);
    EXPECT_FALSE(a.id4);
    // The missing line is appended at the end, so file order follows the order in which lines were
    // added, not id order.
    EXPECT_EQ(ler(kArq), kTitulo + kId1 + kId2 + kId4 + kId3);

    // Sem arquivo aberto nenhum passo consegue gravar, e nenhum arquivo aparece.
    NegConfig vazio;
    // With no file opened, neither step writes anything and memory stays empty.
    EXPECT_FALSE(CatalogoOutbox::ajustaConfigs(vazio).mudou());
    EXPECT_TRUE(vazio.gNegFileData.gFileData.isEmpty());
}

TEST_F(NegConfigTest, valoresPermitidosEGravacaoImediata) {
    abrirCompleto();
    const QByteArray original = ler(kArq);

    // fora das opções: false e o arquivo não muda
    EXPECT_FALSE(gConfig.valorPermitido(kEstado, "parada"));
    // A value outside the options, an unknown name, an unknown id or an empty value for a listed
    // option is rejected. The file isn't touched in any of these cases.
    EXPECT_FALSE(gConfig.setConfig(kEstado, "parada"));
    EXPECT_EQ(ler(kArq), original);
    EXPECT_FALSE(gConfig.setConfig("Não existe", "x"));
    EXPECT_FALSE(gConfig.setConfigById("9", "x"));
    EXPECT_FALSE(gConfig.setConfig(kEstado, ""));
    EXPECT_EQ(ler(kArq), original);

    // dentro: gravado na hora, sem tocar nas outras linhas
    EXPECT_TRUE(gConfig.setConfig("estado da CAIXA de saída", "pausada"));
    QByteArray esperado = original;
    esperado.replace("[value]disponível;[options]disponível", "[value]pausada;[options]disponível");
    EXPECT_EQ(ler(kArq), esperado);
    EXPECT_TRUE(CatalogoOutbox::pausada(gConfig));
    // readIndexById returns, as text, the position of the value in the options list: "pausada" is
    // at 1.
    EXPECT_EQ(gConfig.readIndexById("2"), QStringLiteral("1"));

    // SIM passa na checagem (sem diferença de maiúsculas), mas não liga o anti-travamento
    EXPECT_TRUE(gConfig.setConfig(kTravar, "SIM"));
    EXPECT_EQ(gConfig.readConfigByID("4"), QStringLiteral("SIM"));
    EXPECT_FALSE(CatalogoOutbox::evitarTravamentos(gConfig));
    EXPECT_EQ(gConfig.readIndexById("4"), QStringLiteral("-1"));
    EXPECT_TRUE(gConfig.setConfigById("4", "sim"));
    EXPECT_TRUE(CatalogoOutbox::evitarTravamentos(gConfig));
    EXPECT_EQ(gConfig.readIndexById("4"), QStringLiteral("0"));

    // {p}: qualquer texto; vazio tira o campo value e a configuração lê vazio
    EXPECT_TRUE(gConfig.setConfigById("3", "abc"));
    EXPECT_EQ(CatalogoOutbox::pausaEntreConexoes(gConfig), 0);
    EXPECT_TRUE(gConfig.setConfigById("3", " 15 "));
    EXPECT_EQ(CatalogoOutbox::pausaEntreConexoes(gConfig), 15);
    EXPECT_TRUE(gConfig.setConfigById("3", ""));
    EXPECT_TRUE(
        ler(kArq).contains("[id]3;[config]Pausa entre conexões (em segundos);[options]{p};"));
    EXPECT_EQ(gConfig.readConfigByID("3"), QString());
    EXPECT_EQ(gConfig.readIndexById("3"), QStringLiteral("-1"));

    // o que está no disco é o que está na memória
    NegConfig relida;
    ASSERT_TRUE(relida.openConfig(kArq));
    // A reload from disk must equal what is held in memory.
    EXPECT_EQ(relida.gNegFileData.gFileData, gConfig.gNegFileData.gFileData);
}

TEST_F(NegConfigTest, falhaDeGravacaoNaoMudaAMemoria) {
    abrirCompleto();
    // Points the writer at a folder that doesn't exist, so the write fails and setConfigById
    // returns false. The value in memory is still the old one afterwards.
    gConfig.gNegFileData.gFileDatapath = caminho("nao/existe/config-outbox.txt");
    EXPECT_FALSE(gConfig.setConfigById("2", "pausada"));
    EXPECT_EQ(gConfig.readConfigByID("2"), QStringLiteral("disponível"));
}

TEST_F(NegConfigTest, leituras) {
    abrirCompleto();
    EXPECT_EQ(gConfig.readConfig("quantidade de processos simultâneos"), QStringLiteral("2"));
    // The name must match in full, so a prefix finds nothing.
    EXPECT_EQ(gConfig.readConfig("Quantidade"), QString()); // nome é exato
    EXPECT_EQ(gConfig.readDescricao(kTravar),
              QStringLiteral("Efetua um procedimento a cada ciclo de envio para evitar "
                             "travamentos no computador"));
    // Field names are matched without regard to case. getPossibleValues turns commas into newlines
    // and returns {p} unchanged.
    EXPECT_EQ(gConfig.readFieldByID("2", "OPTIONS"), QStringLiteral("disponível,pausada"));
    EXPECT_EQ(gConfig.getPossibleValues(kEstado), QStringLiteral("disponível\npausada"));
    EXPECT_EQ(gConfig.getPossibleValues("Quantidade de processos simultâneos"),
              QStringLiteral("{p}"));
    EXPECT_EQ(gConfig.getConfigNameFromIndex(4), kTravar);
    EXPECT_EQ(gConfig.getConfigIDFromIndex(3), QStringLiteral("3"));
    // Index 0 is the title and -1 is out of range, so both give an empty string.
    EXPECT_EQ(gConfig.getConfigNameFromIndex(0), QString()); // título
    EXPECT_EQ(gConfig.getConfigIDFromIndex(-1), QString());
    EXPECT_EQ(gConfig.readIndexById("1"), QStringLiteral("-1")); // "2" não está em "{p}"
    EXPECT_EQ(CatalogoOutbox::quantidadeProcessos(gConfig), 2);
    EXPECT_FALSE(CatalogoOutbox::pausada(gConfig));
}

TEST_F(NegConfigTest, estadoEQuantidadeDeProcessos) {
    abrirCompleto();
    // estado comparado sem os espaços das pontas
    gConfig.gNegFileData.editLine(2, "value", "  pausada ");
    EXPECT_TRUE(CatalogoOutbox::pausada(gConfig));
    gConfig.gNegFileData.editLine(2, "value", "Pausada");
    EXPECT_FALSE(CatalogoOutbox::pausada(gConfig));

    gConfig.gNegFileData.editLine(1, "value", "muitos");
    EXPECT_FALSE(CatalogoOutbox::quantidadeProcessos(gConfig).has_value());
    gConfig.gNegFileData.editLine(1, "value", "45");
    // quantidadeProcessos returns 45 even though it is above 30. Only quantidadeProcessosValida
    // enforces the 1 to 30 range.
    EXPECT_EQ(CatalogoOutbox::quantidadeProcessos(gConfig), 45);

    struct {
        const char* texto;
        bool valido;
        int valor;
    } casos[] = {{"1", true, 1},    {"30", true, 30}, {" 12 ", true, 12},
                 {"0", false, 0},   {"31", false, 0}, {"-3", false, 0},
                 {"2,5", false, 0}, {"", false, 0},   {"dez", false, 0}};
    // Valid input is a trimmed whole number from 1 to 30. For anything else, v stays at its 0.
    for (const auto& c : casos) {
        int v = 0;
        EXPECT_EQ(CatalogoOutbox::quantidadeProcessosValida(QString::fromUtf8(c.texto), &v),
                  c.valido)
            << c.texto;
        EXPECT_EQ(v, c.valor) << c.texto;
    }
}

TEST_F(NegConfigTest, arquivoQueNaoAbreMostraErro) {
    // A folder with the file's name can't be opened, so openConfig fails and sends exactly one
    // error message.
    QDir().mkpath(caminho(kArq)); // uma pasta com o nome do arquivo
    EXPECT_FALSE(gConfig.openConfig(kArq));
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.first().tipo, int(msgTipoErro));
}

// Um catálogo que não serve nasce de novo com tudo, em vez de ganhar só as duas
// configurações que faltam. O que tinha conteúdo é guardado ao lado e o usuário, avisado.
TEST_F(NegConfigTest, catalogoVazioOuIlegivelNasceDeNovoCompleto) {
    // Empty or whitespace-only files are recreated silently. NUL bytes, a title with no entries,
    // or a folder are renamed to kArq plus kSufixoIlegivel, and one warning is sent whose text has
    // the native path followed by a quote.
    enum Forma { Bytes, Pasta };
    const struct {
        const char* descricao;
        Forma forma;
        QByteArray conteudo;
        bool guarda; // o antigo vai para o lado (e o usuário é avisado)
    } casos[] = {
        {"0 bytes", Bytes, QByteArray(""), false},
        {"só brancos", Bytes, QByteArray(" \r\n\t\r\n"), false},
        {"bytes nulos de uma queda de energia", Bytes, QByteArray(600, '\0'), true},
        {"texto sem configuração", Bytes, QByteArray("#CONFIGURAÇÕES DA CAIXA DE SAÍDA:\r\n"),
         true},
        {"pasta com o nome do arquivo", Pasta, QByteArray("dentro da pasta"), true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        const QString ilegivel = kArq + CatalogoOutbox::kSufixoIlegivel;
        // The cases share one folder, so every leftover file, folder and message is cleared first.
        QDir(caminho(ilegivel)).removeRecursively();
        QFile::remove(caminho(ilegivel));
        QDir(caminho(kArq)).removeRecursively();
        QFile::remove(caminho(kArq));
        gNotif.mensagens.clear();
        if (caso.forma == Pasta)
            gravar(kArq + QStringLiteral("/dentro.txt"), caso.conteudo);
        else
            gravar(kArq, caso.conteudo);

        NegConfig config;
        ASSERT_TRUE(CatalogoOutbox::criarOuAtualizar(config));
        EXPECT_EQ(ler(kArq), kTitulo + kId1 + kId2 + kId3 + kId4);
        EXPECT_EQ(CatalogoOutbox::quantidadeProcessos(config), 2);
        EXPECT_FALSE(CatalogoOutbox::pausada(config));
        EXPECT_EQ(config.gNegFileData.gFileData.size(), 5);

        if (!caso.guarda) {
            EXPECT_FALSE(QFileInfo::exists(caminho(ilegivel)));
            EXPECT_TRUE(gNotif.mensagens.isEmpty());
            continue;
        }
        EXPECT_EQ(ler(caso.forma == Pasta ? ilegivel + QStringLiteral("/dentro.txt") : ilegivel),
                  caso.conteudo);
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.mensagens.first().tipo, int(msgTipoAviso));
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QDir::toNativeSeparators(caminho(ilegivel)) +
                                                     QLatin1Char('"')))
            << gNotif.ultimaMensagem().toStdString();
    }
}

// Copies already set aside keep their content. The next free name is tried, here "-2" and then
// "-3", and the new copy goes to "-3".
TEST_F(NegConfigTest, catalogoIlegivelNaoSobrescreveOutroJaGuardado) {
    gravar(kArq + CatalogoOutbox::kSufixoIlegivel, "guardado antes");
    gravar(kArq + CatalogoOutbox::kSufixoIlegivel + QStringLiteral("-2"), "guardado antes 2");
    gravar(kArq, QByteArray(64, '\0'));
    ASSERT_TRUE(CatalogoOutbox::criarOuAtualizar(gConfig));
    EXPECT_EQ(ler(kArq + CatalogoOutbox::kSufixoIlegivel), QByteArray("guardado antes"));
    EXPECT_EQ(ler(kArq + CatalogoOutbox::kSufixoIlegivel + QStringLiteral("-2")),
              QByteArray("guardado antes 2"));
    EXPECT_EQ(ler(kArq + CatalogoOutbox::kSufixoIlegivel + QStringLiteral("-3")),
              QByteArray(64, '\0'));
    EXPECT_EQ(ler(kArq), kTitulo + kId1 + kId2 + kId3 + kId4);
    // um catálogo que serve fica como está, com os valores do usuário
    ASSERT_TRUE(gConfig.setConfigById("1", "9"));
    gNotif.mensagens.clear();
    NegConfig outra;
    // A usable catalog is left as it is, keeping the user's 9. No warning is sent and no new copy
    // such as "-4" appears.
    ASSERT_TRUE(CatalogoOutbox::criarOuAtualizar(outra));
    EXPECT_EQ(CatalogoOutbox::quantidadeProcessos(outra), 9);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(caminho(kArq + CatalogoOutbox::kSufixoIlegivel + "-4")));
}
