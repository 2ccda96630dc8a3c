/*
 * Google Test cases for the unsubscribe-service client, run against the fake HTTP service from
 * ServicoDescadastroFalso. SetUp points XDG_CONFIG_HOME at a temporary folder, so the key that
 * protects the secret is kept there. It then starts the fake and registers its base URL as the
 * "servico_descadastro" link, and TearDown puts the variable back. Each test drives the base
 * fixture's controller (checkuser, abrirAba, btnSincronizarClick) or the client directly. It then
 * checks the requests the fake recorded, the local user file, the database lists, the log lines
 * and the notifications.
 */
#include "ExclusaoTeste.h"
#include "ServicoDescadastroFalso.h"
#include "exclusion/ConfigUnsubscribe.h"
#include "sending/ProtecaoSenha.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Name of the local user file that the tests write with gravar and read with ler. Test
// criaUsuarioNovoEConfirma compares it with ConfigUnsubscribe::ler(), so both refer to the same
// file.
const QString kUsuarioArquivo = QStringLiteral("config_unsubscribe.txt");
// A 32-hex-digit secret, the same length as the fake's kSegredoNovo. It is the default secret for
// usuarioConhecido, and kCampoSegredo is built from it.
const char* const kSegredoConhecido = "cafe0123cafe0123cafe0123cafe0123";

// Fixture that pairs the base exclusion fixture with one fake service per test. Members are
// destroyed in reverse order, so gServico stops its server before the temporary config folder is
// removed.
class ServicoDescadastro : public ExclusaoTeste {
protected:
    void SetUp() override {
        ExclusaoTeste::SetUp();
        // A chave que protege o segredo fica numa pasta do teste, não na do usuário.
        ASSERT_TRUE(gConfigUsuario.isValid());
        // qgetenv gives a null QByteArray when the variable is unset, which lets TearDown tell
        // "unset" apart from "set to empty".
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", gConfigUsuario.path().toUtf8());
        // The server has to be listening before its base URL is registered; either step failing
        // aborts the test before any request is made.
        ASSERT_TRUE(gServico.iniciar());
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"), gServico.base()));
    }
    void TearDown() override {
        // Restores the exact prior state: it unsets the variable if it was absent and otherwise
        // writes back the saved value.
        if (gXdgAntes.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        // The base TearDown runs last, the reverse of SetUp, where it ran first.
        ExclusaoTeste::TearDown();
    }

    // Usuário já criado antes: arquivo local e o mesmo usuário no serviço. O segredo vai
    // no arquivo como numa versão que ainda não o protegia (texto puro).
    void usuarioConhecido(const std::string& codigo = "K9X",
                          const std::string& email = "eu@loja.com.br",
                          const std::string& segredo = kSegredoConhecido) {
        // The fake gets the same code, email and secret as the file, so confirmation succeeds
        // unless a test overrides one side afterwards, as segredoErradoNaoConfirmaNemBaixa does.
        gServico.cadastrarUsuario(codigo, email, segredo);
        gravar(kUsuarioArquivo, QByteArray("coduser=") + codigo.c_str() +
                                    "\nemail=" + email.c_str() + "\nsegredo=" + segredo.c_str() +
                                    "\nuse_link=-1\nunsubscribe_text=x\n");
    }
    // One checkuser on a known user sends a single /sair/user.php action=2 request. Requests made
    // after confirmar therefore start at index 1.
    void confirmar() {
        gControlador->checkuser();
        ASSERT_TRUE(gCliente->gPodeUsar);
    }
    // An out-of-range index yields an empty list, so a missing request shows up as a failed
    // comparison instead of a crash. Each call copies the fake's whole request list under its
    // lock.
    QStringList camposDe(size_t i) const {
        const auto p = gServico.pedidos();
        return i < p.size() ? p[i].campos() : QStringList();
    }
    QString caminhoDe(size_t i) const {
        const auto p = gServico.pedidos();
        return i < p.size() ? QString::fromStdString(p[i].caminho) : QString();
    }

    QTemporaryDir gConfigUsuario;
    QByteArray gXdgAntes;
    ServicoDescadastroFalso gServico;
};

// The fake's fixed secret for every user created through action=1, as a QString for comparing with
// what the client stored.
const QString kSegredoNovo = QString::fromLatin1(ServicoDescadastroFalso::kSegredoNovo);
const QString kCampoSegredo = QStringLiteral("segredo=") + QLatin1String(kSegredoConhecido);

// The typed email has surrounding spaces and a newline, and both requests carry it trimmed. The
// flow is: create (action=1), then confirm (action=2) with the fake's default code A1B2C3 and the
// new secret. The secret is then checked to be protected on disk and absent from both the file and
// the log.
TEST_F(ServicoDescadastro, criaUsuarioNovoEConfirma) {
    gNotif.entradas = {QStringLiteral("  eu@minhaempresa.com.br \n")};
    gControlador->checkuser();

    ASSERT_EQ(gServico.pedidos().size(), 2u);
    EXPECT_EQ(caminhoDe(0), QStringLiteral("/sair/user.php"));
    EXPECT_EQ(camposDe(0), (QStringList{"action=1", "email=eu@minhaempresa.com.br"}));
    EXPECT_EQ(caminhoDe(1), QStringLiteral("/sair/user.php"));
    EXPECT_EQ(camposDe(1),
              (QStringList{"action=2", "coduser=A1B2C3", "email=eu@minhaempresa.com.br",
                           "segredo=" + kSegredoNovo}));

    EXPECT_TRUE(gCliente->gPodeUsar);
    EXPECT_EQ(gConfig->gCodUser, QStringLiteral("A1B2C3"));
    const ConfigUnsubscribe c = ConfigUnsubscribe::ler();
    EXPECT_EQ(c.coduser, QStringLiteral("A1B2C3"));
    EXPECT_EQ(c.email, QStringLiteral("eu@minhaempresa.com.br"));
    // O segredo fica protegido no disco, como as senhas das contas.
    EXPECT_TRUE(ProtecaoSenha::temMarca(c.segredo)) << c.segredo.toStdString();
    EXPECT_FALSE(ler(kUsuarioArquivo).contains(kSegredoNovo.toLatin1()));
    EXPECT_EQ(ProtecaoSenha::abrir(c.segredo).senha, kSegredoNovo);
    for (const QString& linha : registro())
        EXPECT_FALSE(linha.contains(kSegredoNovo));
    EXPECT_EQ(
        registro(),
        (QStringList{"A conta de usuário não foi encontrada",
                     "Necessário cadastrar um usuário para usar o serviço de descadastramento",
                     "Inserindo um usuário no servidor...", "Configurações de usuário salvas",
                     "Usuário inserido. ID: A1B2C3"}));
    EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoInformacao));
    EXPECT_EQ(
        gNotif.ultimaMensagem(),
        QStringLiteral("Seu ID único foi criado para o serviço de descadastramento automático "
                       "(listas de exclusão). Clique no botão \"Configurações\" na aba \"Lista "
                       "de exclusão\" para mais informações"));
}

// An empty answer, one without "@" and one with no dot after "@" are each refused locally.
// gLinhasLog is cleared each round so that registro().last() belongs to this attempt. No request
// is sent and no file is written.
TEST_F(ServicoDescadastro, respostaSemEmailValidoNaoCriaUsuario) {
    for (const QString& resposta :
         {QString(), QStringLiteral("sem arroba.com"), QStringLiteral("eu@semponto")}) {
        gNotif.entradas = {resposta};
        gControlador->gLinhasLog.clear();
        gControlador->checkuser();
        EXPECT_EQ(registro().last(), QStringLiteral("Usuário não cadastrado."))
            << resposta.toStdString();
    }
    EXPECT_TRUE(gServico.pedidos().empty());
    EXPECT_FALSE(ConfigUnsubscribe::existe());
}

// The fake hands back an HTML page as the new code. Only the creation request goes out, with no
// confirmation, and exactly one error notification is raised.
TEST_F(ServicoDescadastro, codigoInesperadoDoServicoNaoViraUsuario) {
    gServico.definirCodigoNovo("<html><body>Erro no servidor</body></html>");
    gNotif.entradas = {QStringLiteral("eu@loja.com.br")};
    gControlador->checkuser();
    EXPECT_EQ(gServico.pedidos().size(), 1u);
    EXPECT_FALSE(ConfigUnsubscribe::existe());
    EXPECT_FALSE(gCliente->gPodeUsar);
    EXPECT_TRUE(gConfig->gCodUser.isEmpty());
    EXPECT_EQ(gNotif.contar(msgTipoErro), 1);
}

// Opening the tab confirms the known user with one request and ensures a "geral" list with a
// positive id. It ends on a tip message with a fixed id and height. A second opening sends nothing
// more.
TEST_F(ServicoDescadastro, abrirAbaConfirmaUsuarioConhecidoEGaranteGeral) {
    usuarioConhecido();
    gControlador->abrirAba();
    ASSERT_EQ(gServico.pedidos().size(), 1u);
    EXPECT_EQ(camposDe(0),
              (QStringList{"action=2", "coduser=K9X", "email=eu@loja.com.br", kCampoSegredo}));
    EXPECT_TRUE(gCliente->gPodeUsar);
    EXPECT_EQ(gCliente->valorUsuario(QStringLiteral("cod_user")), QStringLiteral("K9X"));
    EXPECT_GT(gListas->getIDBlackList(QStringLiteral("geral")), 0);
    ASSERT_FALSE(gNotif.mensagens.isEmpty());
    EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoDica));
    EXPECT_EQ(gNotif.mensagens.last().idDica, QStringLiteral("230425"));
    EXPECT_EQ(gNotif.mensagens.last().altura, 250);

    // Confirmado, abrir de novo não pergunta ao serviço.
    gControlador->abrirAba();
    EXPECT_EQ(gServico.pedidos().size(), 1u);
}

// The file has no secret and ZZZ is not registered in the fake, so action=2 gets "erro=usuario nao
// encontrado". That value is then readable through valorUsuario("erro").
TEST_F(ServicoDescadastro, usuarioDesconhecidoNoServico) {
    gravar(kUsuarioArquivo, "coduser=ZZZ\nemail=eu@x.com\nuse_link=0\n");

    // Não: tudo fica como estava.
    gNotif.respostas = {mrNao};
    gControlador->checkuser();
    EXPECT_FALSE(gCliente->gPodeUsar);
    EXPECT_TRUE(ConfigUnsubscribe::existe());
    ASSERT_GE(gNotif.mensagens.size(), 2);
    const auto& m = gNotif.mensagens;
    EXPECT_EQ(m[m.size() - 2].tipo, int(msgTipoErro));
    EXPECT_EQ(m[m.size() - 2].texto,
              QStringLiteral(
                  "O usuário eu@x.com, ID: ZZZ não existe no serviço online do software Vexilo"));
    EXPECT_EQ(m.last().tipo, int(msgTipoPergunta));
    EXPECT_EQ(m.last().texto, QStringLiteral("Você deseja cadstrar um usuário agora?"));
    EXPECT_EQ(gCliente->valorUsuario(QStringLiteral("erro")),
              QStringLiteral("usuario nao encontrado"));

    // Sim: o arquivo vai embora e o cadastro começa de novo.
    gNotif.respostas = {mrSim};
    gNotif.entradas = {QStringLiteral("novo@x.com.br")};
    gServico.definirCodigoNovo("N3W");
    gControlador->checkuser();
    EXPECT_TRUE(gCliente->gPodeUsar);
    EXPECT_EQ(ConfigUnsubscribe::ler().coduser, QStringLiteral("N3W"));
    EXPECT_EQ(ConfigUnsubscribe::ler().email, QStringLiteral("novo@x.com.br"));
    EXPECT_TRUE(gServico.usuarioExiste("N3W"));
}

// Seven stored records cover these cases: a normal entry, no id_lista, an unknown list 999, a
// later duplicate, a case-only variant of an existing email, a hostile field name, and no email.
// Expected result: clientes gains novo1 and o'hara, "geral" gets semlista and fantasma, and 4
// "Novo descadastramento" lines are logged. The duplicate keeps the earlier date (03-01).
TEST_F(ServicoDescadastro, sincronizarBaixaGravaUmaVezEApagaNoServico) {
    usuarioConhecido();
    confirmar();
    const qint64 clientes = criarLista(QStringLiteral("clientes"));
    gravarEntrada(clientes, QStringLiteral("ja@existe.com"));
    const std::string id = std::to_string(clientes);
    gServico.gravarDescadastramento("id_lista=" + id +
                                    ";;email=novo1@a.com;;datahora=2026-03-01 10:00:00");
    gServico.gravarDescadastramento("email=semlista@b.com;;datahora=2026-03-02 11:00:00");
    gServico.gravarDescadastramento(
        "id_lista=999;;email=fantasma@c.com;;datahora=2026-03-03 12:00:00");
    gServico.gravarDescadastramento("id_lista=" + id +
                                    ";;email=novo1@a.com;;datahora=2026-03-04 13:00:00");
    gServico.gravarDescadastramento("id_lista=" + id +
                                    ";;email=JA@existe.com;;datahora=2026-03-05 14:00:00");
    // nomes de campo e valores hostis: os nomes só servem para achar os três campos
    gServico.gravarDescadastramento("id_lista=" + id +
                                    ";;x\"); drop table tbblacklist_det; --=1;;"
                                    "email=o'hara@d.com;;datahora=2026-03-06");
    gServico.gravarDescadastramento("id_lista=" + id + ";;datahora=2026-03-07");

    // baixandoMudou must fire exactly twice, true then false, so the indicator is shown and then
    // hidden.
    QSignalSpy baixando(gCliente, &ClienteDescadastramento::baixandoMudou);
    QSignalSpy entradasMudaram(gListas, &TdtmUnsubscribe::entradasMudaram);
    gControlador->btnSincronizarClick();

    const auto pedidos = gServico.pedidos();
    ASSERT_EQ(pedidos.size(), 4u); // confirmação, download, apagar, apagar os antigos (1ª vez)
    EXPECT_EQ(caminhoDe(1), QStringLiteral("/sair/proc.php"));
    EXPECT_EQ(camposDe(1),
              (QStringList{"action=2", "coduser=K9X", "email=eu@loja.com.br", kCampoSegredo}));
    EXPECT_EQ(camposDe(2), (QStringList{"action=3", "coduser=K9X", kCampoSegredo}));
    EXPECT_EQ(camposDe(3), (QStringList{"action=3", "coduser=K9X", kCampoSegredo}));
    // The action=3 requests reached the fake with a matching secret for an existing user, so its
    // stored records were cleared.
    EXPECT_EQ(gServico.registrosGuardados(), 0u);

    const qint64 geral = gListas->getIDBlackList(QStringLiteral("geral"));
    ASSERT_GT(geral, 0);
    EXPECT_EQ(emails(clientes), (QStringList{"ja@existe.com", "novo1@a.com", "o'hara@d.com"}));
    EXPECT_EQ(emails(geral), (QStringList{"semlista@b.com", "fantasma@c.com"}));
    for (const Entrada& e : entradas(geral))
        EXPECT_EQ(e.origem, QStringLiteral("online"));
    EXPECT_EQ(entradas(clientes)[1].data, QStringLiteral("2026-03-01 10:00:00"));
    EXPECT_EQ(entradas(geral)[1].data, QStringLiteral("2026-03-03 12:00:00"));

    EXPECT_EQ(baixando.count(), 2);
    EXPECT_TRUE(baixando[0][0].toBool());
    EXPECT_FALSE(baixando[1][0].toBool());
    EXPECT_FALSE(gCliente->gBaixando);
    EXPECT_GE(entradasMudaram.count(), 1);
    EXPECT_TRUE(registro().contains(QStringLiteral("A base online foi sincronizada")));
    EXPECT_EQ(registro().filter(QStringLiteral("Novo descadastramento: ")).size(), 4);
    bool avisou = false;
    for (const auto& m : gNotif.mensagens)
        avisou |= m.texto == QLatin1String("Base atualizada") && m.tempoSeg == 1;
    EXPECT_TRUE(avisou);

    // Segunda vez, nada no serviço: só o pedido de download, sem apagar nada.
    gControlador->btnSincronizarClick();
    EXPECT_EQ(gServico.pedidos().size(), 5u);
    EXPECT_EQ(camposDe(4).first(), QStringLiteral("action=2"));
}

// A list with id 0 is inserted by hand. A record without id_lista must then land in list 0, and no
// "geral" list is created (getIDBlackList returns 0). This download also raises no "Base
// atualizada" notice.
TEST_F(ServicoDescadastro, semIdListaVaiParaAListaZeroQuandoExiste) {
    usuarioConhecido();
    confirmar();
    Sqlite::Comando c = con().preparar(
        QStringLiteral("insert into tbblacklist (id_blacklist, nome) values (0, 'importada')"));
    ASSERT_TRUE(c.step());
    gServico.gravarDescadastramento("email=zero@a.com;;datahora=2026-01-01");
    EXPECT_TRUE(gCliente->ServerGetUserLog(true));
    EXPECT_EQ(emails(0).size(), 1);
    Sqlite::Comando q = con().preparar(
        QStringLiteral("select id_blacklist from tbblacklist_det where email = 'zero@a.com'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.valor(0).toLongLong(), 0);
    EXPECT_EQ(gListas->getIDBlackList(QStringLiteral("geral")), 0);
    for (const auto& m : gNotif.mensagens)
        EXPECT_NE(m.texto, QStringLiteral("Base atualizada")); // silenciosa
}

// One download failure scenario. status feeds definirFalha (0 = normal), atrasoMs feeds
// definirAtraso, and derrubar points the link at a second server that was started and then
// stopped.
struct CasoFalha {
    const char* nome;
    int status;
    int atrasoMs;
    bool derrubar;
    const char* trecho; // parte do texto do erro mostrado
};

// Pedido que falha: a mensagem chega ao usuário, o indicador some e nada é apagado
// no serviço (os descadastramentos continuam lá para a próxima vez).
TEST_F(ServicoDescadastro, falhaNoDownloadAvisaEsconderIndicadorENaoApaga) {
    // HTTP 500, a 3000 ms delay against the shortened 250 ms wait (timeout), and a closed port
    // (connection refused).
    const CasoFalha casos[] = {
        {"erro HTTP", 500, 0, false, "erro HTTP 500"},
        {"lento demais", 0, 3000, false, "tempo esgotado"},
        {"fora do ar", 0, 0, true, "Não foi possível conectar"},
    };
    usuarioConhecido();
    confirmar();
    // Um serviço que demora mais que a espera de leitura: com a espera encurtada, o
    // teste não fica os 5 s de verdade esperando.
    gCliente->definirTempos({250, 250});
    gServico.gravarDescadastramento("email=pendente@a.com;;datahora=2026-01-01");
    for (const CasoFalha& c : casos) {
        SCOPED_TRACE(c.nome);
        // alvo is always gServico. In the derrubar case its failure settings are zero, and the
        // request instead goes to the stopped outro, which lives until the end of the iteration.
        ServicoDescadastroFalso* alvo = &gServico;
        std::unique_ptr<ServicoDescadastroFalso> outro;
        if (c.derrubar) {
            // Um serviço que existiu e saiu do ar: a porta fecha.
            outro = std::make_unique<ServicoDescadastroFalso>();
            ASSERT_TRUE(outro->iniciar());
            ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"), outro->base()));
            outro->parar();
        }
        alvo->definirFalha(c.status);
        alvo->definirAtraso(c.atrasoMs);
        // The request count should grow by one, since the fake records a request before delaying
        // or failing. In the closed-port case it grows by zero, because nothing reaches gServico.
        const size_t antes = gServico.pedidos().size();
        const int errosAntes = gNotif.contar(msgTipoErro);
        QSignalSpy baixando(gCliente, &ClienteDescadastramento::baixandoMudou);

        // Every failure must return false, raise one new error, hide the indicator, import
        // nothing, send no action=3, and leave the single stored record and gJaBaixouLogOnline
        // untouched.
        EXPECT_FALSE(gCliente->ServerGetUserLog(false));

        EXPECT_EQ(gNotif.contar(msgTipoErro), errosAntes + 1);
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QString::fromUtf8(c.trecho)))
            << gNotif.ultimaMensagem().toStdString();
        EXPECT_FALSE(gCliente->gBaixando);
        ASSERT_EQ(baixando.count(), 2);
        EXPECT_FALSE(baixando[1][0].toBool());
        EXPECT_TRUE(emails().isEmpty());
        EXPECT_TRUE(gServico.pedidosDe("/sair/proc.php", "3").empty());
        EXPECT_EQ(gServico.registrosGuardados(), 1u);
        EXPECT_FALSE(gCliente->gJaBaixouLogOnline);
        EXPECT_EQ(gServico.pedidos().size(), antes + (c.derrubar ? 0 : 1));

        alvo->definirFalha(0);
        alvo->definirAtraso(0);
        // Points the link back at gServico after the derrubar case redirected it to outro.
        Links::definir(QStringLiteral("servico_descadastro"), gServico.base());
    }
    // Voltando o serviço, o que ficou pendente chega.
    EXPECT_TRUE(gCliente->ServerGetUserLog(true));
    EXPECT_EQ(emails(), QStringList{QStringLiteral("pendente@a.com")});
}

// With an empty link, opening the tab only logs once (twice open, one line), raises no warning,
// and still ensures "geral". Syncing, downloading and creating a user each warn once (3 in total).
// serverInsertUser returns an empty string, and no request reaches the fake.
TEST_F(ServicoDescadastro, semEnderecoConfiguradoAvisaSemPedir) {
    ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"), QString()));
    usuarioConhecido();

    gControlador->abrirAba();
    gControlador->abrirAba();
    EXPECT_EQ(registro().filter(QStringLiteral("não está configurado")).size(), 1);
    EXPECT_EQ(gNotif.contar(msgTipoAviso), 0); // abrir a aba não abre janela de erro
    EXPECT_GT(gListas->getIDBlackList(QStringLiteral("geral")), 0);

    gControlador->btnSincronizarClick();
    EXPECT_EQ(gNotif.contar(msgTipoAviso), 1);
    EXPECT_EQ(gNotif.ultimaMensagem(), ConfiguracoesDescadastramento::msgServicoNaoConfigurado());
    EXPECT_FALSE(gCliente->ServerGetUserLog(true));
    EXPECT_EQ(gCliente->serverInsertUser(QStringLiteral("a@b.com")), QString());
    EXPECT_EQ(gNotif.contar(msgTipoAviso), 3);
    EXPECT_TRUE(gServico.pedidos().empty());
    EXPECT_FALSE(gCliente->gBaixando);
}

// With no local user, syncing first asks whether to register. Answering no sends nothing.
// Answering yes registers the user but downloads nothing on that click, and only the next click
// sends proc.php action=2.
TEST_F(ServicoDescadastro, sincronizarSemContaOfereceCadastro) {
    gNotif.respostas = {mrNao};
    gControlador->btnSincronizarClick();
    EXPECT_EQ(gNotif.ultimaMensagem(),
              QStringLiteral("É necessário ter uma conta no serviço de descadastramento do Vexilo "
                             "para poder usar esta função. Deseja fazer o cadastro agora?"));
    EXPECT_TRUE(gServico.pedidos().empty());

    gNotif.respostas = {mrSim};
    gNotif.entradas = {QStringLiteral("eu@loja.com.br")};
    gControlador->btnSincronizarClick();
    EXPECT_TRUE(gCliente->gPodeUsar);
    EXPECT_EQ(gServico.pedidosDe("/sair/proc.php", "2").size(), 0u); // só cadastrou
    gControlador->btnSincronizarClick();
    EXPECT_EQ(gServico.pedidosDe("/sair/proc.php", "2").size(), 1u);
}

// Respostas da criação que não são "código" ou "código" + "segredo" não viram usuário.
TEST_F(ServicoDescadastro, respostaDeCriacaoComSegredoEstranhoNaoViraUsuario) {
    // Creation answers with a non-hex second line, a four-digit hex line, or an extra third line
    // must leave no file and no stored secret.
    for (const char* resposta :
         {"A1\r\nnao e hex\r\n", "A1\r\n00ff\r\n", "A1\r\nabcdef0123456789\r\nmais\r\n"}) {
        SCOPED_TRACE(resposta);
        gServico.definirRespostaCriacao(resposta);
        gNotif.entradas = {QStringLiteral("eu@loja.com.br")};
        gControlador->checkuser();
        EXPECT_FALSE(ConfigUnsubscribe::existe());
        EXPECT_TRUE(gCliente->segredoCriado().isEmpty());
    }
    // Um serviço antigo, sem segredo: o usuário é criado e nenhum pedido leva o campo.
    gServico.definirRespostaCriacao("VELHO1\r\n");
    // The fake always stores a creation under gCodigoNovo ("A1B2C3") with kSegredoNovo, whatever
    // custom answer it sends. VELHO1 is therefore registered by hand with no secret, so that its
    // confirmation without the field matches.
    gServico.cadastrarUsuario("VELHO1", "eu@loja.com.br");
    gNotif.entradas = {QStringLiteral("eu@loja.com.br")};
    gControlador->checkuser();
    EXPECT_EQ(ConfigUnsubscribe::ler().coduser, QStringLiteral("VELHO1"));
    EXPECT_TRUE(ConfigUnsubscribe::ler().segredo.isEmpty());
    EXPECT_FALSE(ler(kUsuarioArquivo).contains("segredo="));
    ASSERT_FALSE(gServico.pedidos().empty());
    // valor returns an empty string both when the field is absent and when it is empty.
    EXPECT_TRUE(gServico.pedidos().back().valor("segredo").isEmpty());
}

// Segredo errado: a confirmação diz que o usuário não existe, e o download é recusado
// sem apagar nada no serviço.
TEST_F(ServicoDescadastro, segredoErradoNaoConfirmaNemBaixa) {
    usuarioConhecido("K9X", "eu@loja.com.br", "0000111122223333");
    gServico.cadastrarUsuario("K9X", "eu@loja.com.br", kSegredoConhecido);
    gServico.gravarDescadastramento("email=pendente@a.com;;datahora=2026-01-01");
    gNotif.respostas = {mrNao};
    gControlador->checkuser();
    EXPECT_FALSE(gCliente->gPodeUsar);

    EXPECT_FALSE(gCliente->ServerGetUserLog(true));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("erro HTTP 403")))
        << gNotif.ultimaMensagem().toStdString();
    EXPECT_EQ(gServico.registrosGuardados(), 1u);
    EXPECT_TRUE(emails().isEmpty());
}

// Um segredo protegido que não abre aqui (pasta trazida de outro computador) não vai
// aos pedidos e é gravado de volta como estava.
TEST_F(ServicoDescadastro, segredoIlegivelFicaComoEstava) {
    // A secret value this test's key cannot open. loadConfigs must leave gSegredo empty and log a
    // line mentioning the secret, and salvarConfigs must write the original bytes back unchanged.
    const QByteArray ilegivel = "vx1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    gravar(kUsuarioArquivo,
           "coduser=K9X\nemail=eu@loja.com.br\nsegredo=" + ilegivel + "\nuse_link=-1\n");
    gConfig->loadConfigs();
    EXPECT_TRUE(gConfig->gSegredo.isEmpty());
    EXPECT_TRUE(registro().last().contains(QStringLiteral("segredo")))
        << registro().last().toStdString();
    gConfig->gUsarLink = false;
    gConfig->salvarConfigs();
    EXPECT_TRUE(ler(kUsuarioArquivo).contains("segredo=" + ilegivel));
}

} // namespace
