// A validação online do Vexilo contra o vexilo-servicos de verdade (com um dnsmasq local
// no papel da internet) e contra um serviço falso para o que o verdadeiro nunca faz:
// recusar a permissão, responder o progresso pela metade, ficar parado, não rejeitar nada.

#include "core/ServicosOnline.h"
#include "../lists/ListaTeste.h"
#include "ProcessoServico.h"
#include "core/Links.h"
#include "lists/ValidacaoOnline.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <atomic>
#include <mutex>
#include <thread>
#include <zip.h>

namespace {

// dnsmasq lines that give MX and host records only to existe.com.br and empresa.com. No records
// are set for naoexiste.com.br or firma.de.
const char* kZona = "mx-host=existe.com.br,mail.existe.com.br,10\n"
                    "host-record=mail.existe.com.br,127.0.0.10\n"
                    "mx-host=empresa.com,mx.empresa.com,5\n"
                    "host-record=mx.empresa.com,127.0.0.12\n";

// Base: pasta do programa, chave das senhas numa pasta própria e a lista de trabalho.
class ValidacaoTeste : public ListaTeste {
protected:
    // XDG_CONFIG_HOME points to a temporary folder so the password key is written there, and the
    // old value is kept to restore. The timing fields are cut down (20 ms polls, no pauses, 5 s
    // per response) so each run finishes quickly.
    void SetUp() override {
        ListaTeste::SetUp();
        ASSERT_TRUE(gConfigUsuario.isValid());
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", gConfigUsuario.path().toUtf8());
        gValidacao = std::make_unique<ValidacaoOnline>(*gLista);
        gValidacao->gIntervaloPollMs = 20;
        gValidacao->gPausaMs = 0;
        gValidacao->gPausaDownloadMs = 0;
        gValidacao->gTempoRespostaMs = 5000;
    }
    // The validator is destroyed before the variable is restored. A null saved value means the
    // variable did not exist, so it is removed instead of being set to empty.
    void TearDown() override {
        gValidacao.reset();
        if (gXdgAntes.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        ListaTeste::TearDown();
    }
    // Row 0 is the header. A row counts as condemned when column 1 holds "6", and its address from
    // column 2 is returned in sorted order.
    QStringList condenados() const {
        QStringList r;
        for (int l = 1; l < gLista->RowCount(); ++l)
            if (gLista->celula(l, 1) == "6")
                r << gLista->celula(l, 2);
        r.sort();
        return r;
    }
    // The reasons column is searched from column 2 on; -1 means the service wrote no reasons.
    int colFiltro() const {
        for (int c = 2; c < gLista->ColCount(); ++c)
            if (gLista->cabecalho(c) == "#filtro")
                return c;
        return -1;
    }

    QTemporaryDir gConfigUsuario;
    QByteArray gXdgAntes;
    std::unique_ptr<ValidacaoOnline> gValidacao;
};

// dnsmasq must start with kZona for the br, com and de domains. The service receives its address
// as its DNS, and servico_validacao is pointed at the service before any test runs.
class ValidacaoServicoReal : public ValidacaoTeste {
protected:
    void SetUp() override {
        ValidacaoTeste::SetUp();
        ASSERT_TRUE(gDns.iniciar(kZona, {"br", "com", "de"}))
            << "o dnsmasq (pacote dnsmasq-base) é preciso para este teste";
        gServico = std::make_unique<teste::Servico>("dns = " + gDns.endereco() + "\n");
        ASSERT_TRUE(gServico->iniciar()) << gServico->saida();
        ASSERT_TRUE(Links::definir("servico_validacao", QString::fromStdString(gServico->base())));
    }
    teste::DnsTeste gDns;
    std::unique_ptr<teste::Servico> gServico;
};

} // namespace

// With these six addresses the service must find one syntax error (dois@@), one trap (abuse@), one
// foreign address (.de) and one domain without mail (naoexiste.com.br).
TEST_F(ValidacaoServicoReal, CaminhoInteiro) {
    enderecos({"ana@existe.com.br", "dois@@existe.com.br", "abuse@empresa.com", "hans@firma.de",
               "zeca@naoexiste.com.br", "bia@existe.com.br"});
    ASSERT_TRUE(gValidacao->executarValidacao()) << qPrintable(gNotif.ultimaMensagem());
    // Cadastrou o computador: token em claro, segredo protegido no arquivo.
    EXPECT_FALSE(Links::valor("token_validacao").isEmpty());
    EXPECT_TRUE(Links::valor("segredo_validacao").startsWith("vx1:"));
    const auto c = gValidacao->contagens();
    EXPECT_EQ(c.sintaxe, 1);
    EXPECT_EQ(c.armadilhas, 1);
    EXPECT_EQ(c.internacional, 1);
    EXPECT_EQ(c.dominios, 1);
    EXPECT_EQ(gValidacao->processados(), 6);
    EXPECT_TRUE(gNotif.ultimaMensagem().startsWith("A análise da lista foi concluída."));

    ValidacaoOnline::Filtros f; // o filtro de outros países fica de fora
    f.internacional = false;
    EXPECT_EQ(ValidacaoOnline::totalInvalidos(c, f), 3);
    EXPECT_EQ(gValidacao->processarValidacao(f), 3);
    EXPECT_EQ(condenados(),
              QStringList({"abuse@empresa.com", "dois@@existe.com.br", "zeca@naoexiste.com.br"}));
    ASSERT_GE(colFiltro(), 0); // os motivos do serviço
    // Each row has a reason exactly when it was condemned.
    for (int l = 1; l < gLista->RowCount(); ++l)
        EXPECT_EQ(gLista->celula(l, colFiltro()).isEmpty(), gLista->celula(l, 1) != "6");
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
    EXPECT_EQ(gValidacao->status(), "A validação de sua lista de e-mails foi concluída!");

    // Os dados saíram do serviço: o progresso já não tem lista.
    const QString token = Links::valor("token_validacao");
    const ValidacaoOnline::Config cfg = ValidacaoOnline::lerConfig();
    auto cli = gServico->cliente();
    // The same token and secret used for a progress query (actionID 37) must now get a body that
    // starts with ERRO; rfind with position 0 tests the prefix.
    auto r = cli->Get(("/proc.jsp?actionID=37&token=" + token.toStdString() +
                       "&segredo=" + cfg.segredo.toStdString())
                          .c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body.rfind("ERRO", 0), 0u) << r->body;
}

// With no service address set, the validator explains which service is missing and creates no
// quelvaro.zip.
TEST_F(ValidacaoTeste, SemEnderecoDoServicoExplica) {
    enderecos({"ana@x.com"});
    EXPECT_FALSE(gValidacao->executarValidacao());
    EXPECT_EQ(gNotif.ultimaMensagem(),
              ServicosOnline::textoNaoConfigurado(ServicosOnline::kServicoValidacao));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("\"Validação de listas\"")));
    EXPECT_FALSE(QFile::exists(caminho("quelvaro.zip")));
}

namespace {

// O serviço falso: responde cada pedido como o teste mandar e guarda o que recebeu.
class ServicoFalso {
public:
    // GET requests are logged as "action?query" under the mutex and answered by actionID: 39
    // permission, 37 progress with a rising counter, 38 result, 40 "true".
    ServicoFalso() {
        gServidor.Get("/proc.jsp", [this](const httplib::Request& q, httplib::Response& s) {
            std::lock_guard trava(gTrava);
            const std::string a = q.get_param_value("actionID");
            gPedidos.push_back(a + "?" + q.target.substr(q.target.find('?') + 1));
            if (a == "39")
                s.set_content(permissao, "text/plain");
            else if (a == "37")
                s.set_content(progresso(++gPolls), "text/plain");
            else if (a == "38")
                s.set_content(resultado, "text/plain");
            else if (a == "40")
                s.set_content("true", "text/plain");
        });
        // A multipart field actionID of 41 is registration: it answers a token line and a secret
        // line and is not logged. Any other POST is logged as "1", and its "file" part is kept as
        // the upload.
        gServidor.Post("/proc.jsp", [this](const httplib::Request& q, httplib::Response& s) {
            std::lock_guard trava(gTrava);
            if (q.has_file("actionID") && q.get_file_value("actionID").content == "41") {
                s.set_content("TOKENFALSO\r\nsegredo-falso\r\n", "text/plain");
                return;
            }
            gPedidos.push_back("1");
            if (q.has_file("file"))
                gZip = q.get_file_value("file").content;
            s.set_content("", "text/plain");
        });
        gServidor.Get("/rejeitados", [this](const httplib::Request&, httplib::Response& s) {
            s.set_content(rejeitados, "text/plain");
        });
        // The server binds a free loopback port, then listens on its own thread.
        gPorta = gServidor.bind_to_any_port("127.0.0.1");
        gLinha = std::thread([this] { gServidor.listen_after_bind(); });
        // Parar antes de o laço começar não o pararia: espera ele estar rodando.
        while (!gServidor.is_running())
            std::this_thread::yield();
    }
    // stop must come before join, or the listening thread would never return.
    ~ServicoFalso() {
        gServidor.stop();
        gLinha.join();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(gPorta); }
    std::vector<std::string> pedidos() {
        std::lock_guard trava(gTrava);
        return gPedidos;
    }
    // Matches the whole action only. For "3", an entry "37?..." fails because the next character
    // must be '?' or the end; the upload entry "1" matches "1" by equal length.
    int contar(const std::string& action) {
        int n = 0;
        for (const std::string& p : pedidos())
            n += p.rfind(action, 0) == 0 && (p.size() == action.size() || p[action.size()] == '?');
        return n;
    }
    std::string zip() {
        std::lock_guard trava(gTrava);
        return gZip;
    }

    std::string permissao = "true";
    // Resposta do progresso na consulta n (a partir de 1).
    std::function<std::string(int)> progresso = [](int n) {
        return std::string(n >= 2 ? "DONE" : "PROCESSANDO") +
               "\r\n1\r\n2\r\n3\r\n1\r\n2\r\n3\r\n4\r\n0\r\n0\r\n5\r\n6\r\n";
    };
    std::string resultado;
    std::string rejeitados;

private:
    httplib::Server gServidor;
    std::thread gLinha;
    int gPorta = 0;
    std::mutex gTrava;
    std::vector<std::string> gPedidos;
    std::string gZip;
    int gPolls = 0;
};

class ValidacaoFalha : public ValidacaoTeste {
protected:
    void SetUp() override {
        ValidacaoTeste::SetUp();
        ASSERT_TRUE(Links::definir("servico_validacao", gFalso.base()));
        // Three addresses, one in mixed case, so matching against the service's answers must
        // ignore case.
        enderecos({"ana@x.com", "Bia@X.com", "caio@y.com"});
    }
    ServicoFalso gFalso;
};

} // namespace

// A refused permission must stop before the upload and before any progress poll, with nothing
// condemned.
TEST_F(ValidacaoFalha, PermissaoRecusadaNaoEnviaNada) {
    gFalso.permissao = "false";
    EXPECT_FALSE(gValidacao->executarValidacao());
    EXPECT_EQ(
        gNotif.ultimaMensagem(),
        "A permissão para validação falhou. Caso o problema persista, favor entrar em contato");
    EXPECT_EQ(gFalso.contar("1"), 0);
    EXPECT_EQ(gFalso.contar("37"), 0);
    EXPECT_TRUE(condenados().isEmpty());
}

// The upload must be a single deflated entry, tmpQuelvaro.txt, with an #email header followed by
// the addresses in list order and no trailing newline.
TEST_F(ValidacaoFalha, EnvioEUmZipComATabelaDaColuna) {
    ASSERT_TRUE(gValidacao->executarValidacao()) << qPrintable(gNotif.ultimaMensagem());
    const std::string z = gFalso.zip();
    ASSERT_FALSE(z.empty());
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* fonte = zip_source_buffer_create(z.data(), z.size(), 0, &e);
    zip_t* arquivo = zip_open_from_source(fonte, ZIP_RDONLY, &e);
    ASSERT_NE(arquivo, nullptr);
    ASSERT_EQ(zip_get_num_entries(arquivo, 0), 1);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(arquivo, 0, 0, &st), 0);
    EXPECT_STREQ(st.name, "tmpQuelvaro.txt");
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    std::string conteudo(st.size, '\0');
    zip_file_t* f = zip_fopen_index(arquivo, 0, 0);
    ASSERT_EQ(zip_fread(f, conteudo.data(), st.size), zip_int64_t(st.size));
    zip_fclose(f);
    zip_close(arquivo);
    EXPECT_EQ(conteudo, "#email\nana@x.com\nBia@X.com\ncaio@y.com");
    // As contagens das linhas 4, 5, 6, 7, 10 e 11.
    const auto c = gValidacao->contagens();
    EXPECT_EQ(c.repetidos, 1);
    EXPECT_EQ(c.empirico, 2);
    EXPECT_EQ(c.sintaxe, 3);
    EXPECT_EQ(c.internacional, 4);
    EXPECT_EQ(c.armadilhas, 5);
    EXPECT_EQ(c.dominios, 6);
    EXPECT_EQ(gValidacao->processados(), 3);
}

// Three bad progress bodies are tried: one too short, one ERRO, and one with "abc" where a number
// belongs. Messages are cleared each round, so the last message and the empty status belong to
// that body alone.
TEST_F(ValidacaoFalha, ProgressoCurtoEErro) {
    const char* respostas[] = {
        "PROCESSANDO\r\n1\r\n", "ERRO: lista grande demais\r\n",
        "PROCESSANDO\r\n1\r\n2\r\nabc\r\n1\r\n2\r\n3\r\n4\r\n0\r\n0\r\n5\r\n6\r\n"};
    for (const char* resposta : respostas) {
        SCOPED_TRACE(resposta);
        gNotif.mensagens.clear();
        gFalso.progresso = [resposta](int) { return std::string(resposta); };
        EXPECT_FALSE(gValidacao->executarValidacao());
        EXPECT_EQ(gNotif.ultimaMensagem(),
                  "Houve um erro durante o procedimento ou a operação foi cancelada");
        EXPECT_EQ(gValidacao->status(), "");
    }
    EXPECT_TRUE(condenados().isEmpty());
}

// The progress numbers change on every poll. The handler cancels on the second analiseMudou, and
// exactly two polls are expected, with none sent after cancelling.
TEST_F(ValidacaoFalha, CancelarDuranteAsConsultas) {
    gFalso.progresso = [](int n) {
        return "PROCESSANDO\r\n" + std::to_string(n) + "\r\n1000\r\n" + std::to_string(n) +
               "\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    };
    int vistas = 0;
    QObject::connect(gValidacao.get(), &ValidacaoOnline::analiseMudou, gValidacao.get(), [&] {
        if (++vistas == 2)
            gValidacao->cancelar(); // o botão "Cancelar" durante a espera
    });
    EXPECT_FALSE(gValidacao->executarValidacao());
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Houve um erro durante o procedimento ou a operação foi cancelada");
    EXPECT_EQ(gFalso.contar("37"), 2); // nenhuma consulta depois do cancelamento
}

// FILA with numbers that never change counts as silence. After gSilencioMaxMs (300 ms) of it, the
// validator gives up, having polled at least twice at 20 ms intervals.
TEST_F(ValidacaoFalha, SilencioLongoDesiste) {
    gFalso.progresso = [](int) {
        return std::string("FILA\r\n0\r\n10\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    };
    gValidacao->gSilencioMaxMs = 300;
    EXPECT_FALSE(gValidacao->executarValidacao());
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Houve um erro durante o procedimento ou a operação foi cancelada");
    EXPECT_GE(gFalso.contar("37"), 2);
}

// An empty result still sends the deletion request (40) once. Nothing is condemned, and the
// exclusion bar stays hidden.
TEST_F(ValidacaoFalha, NenhumInvalidoApagaMesmoAssim) {
    ASSERT_TRUE(gValidacao->executarValidacao());
    gFalso.resultado = "";
    EXPECT_EQ(gValidacao->processarValidacao({}), 0);
    EXPECT_EQ(gNotif.ultimaMensagem(), "Não foram detectados e-mails inválidos na lista enviada.");
    EXPECT_EQ(gFalso.contar("40"), 1);
    EXPECT_TRUE(condenados().isEmpty());
    EXPECT_FALSE(gLista->barraExclusaoVisivel());
}

TEST_F(ValidacaoFalha, RejeitadosEmOutraCaixaEMotivos) {
    ASSERT_TRUE(gValidacao->executarValidacao());
    gFalso.resultado = "OK\r\n2\r\n2\r\n/rejeitados\r\n";
    gFalso.rejeitados = "ANA@X.COM;armadilha\r\nbia@x.com;sintaxe\r\n";
    ValidacaoOnline::Filtros nenhum{false, false, false, false, false, false};
    // Even with every filter off, both addresses the service rejected are condemned, while
    // totalInvalidos over the counts gives 0.
    EXPECT_EQ(gValidacao->processarValidacao(nenhum), 2);
    EXPECT_EQ(condenados(), QStringList({"Bia@X.com", "ana@x.com"}));
    ASSERT_GE(colFiltro(), 0);
    QStringList motivos;
    for (int l = 1; l < gLista->RowCount(); ++l)
        motivos << gLista->celula(l, 2) + "=" + gLista->celula(l, colFiltro());
    motivos.sort();
    EXPECT_EQ(motivos, QStringList({"Bia@X.com=sintaxe", "ana@x.com=armadilha", "caio@y.com="}));
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Sua lista de e-mails foi atualizada. 2 e-mails inválidos foram identificados na sua "
              "lista!");
    // Com todos os filtros desmarcados, o pedido leva "false" e "0".
    std::string pedido38;
    // Keeps the last result request; substr(3) drops the "38?" prefix before the query is parsed.
    for (const std::string& p : gFalso.pedidos())
        if (p.rfind("38?", 0) == 0)
            pedido38 = p;
    const QUrlQuery q(QString::fromStdString(pedido38.substr(3)));
    for (const char* n : {"considerRepeateds", "considerInvalids", "considerEmpiric",
                          "considerFiltered", "considerInvalidDomain"})
        EXPECT_EQ(q.queryItemValue(n), "false") << n;
    EXPECT_EQ(q.queryItemValue("considerInternational"), "0");
    EXPECT_EQ(ValidacaoOnline::totalInvalidos(gValidacao->contagens(), nenhum), 0);
    EXPECT_EQ(gFalso.contar("40"), 1);
}
