// A validação de listas do vexilo-servicos de verdade, com um dnsmasq local fazendo o
// papel da internet: cada filtro com os seus casos, o resultado, a limpeza e o ZIP
// hostil.

#include "Apoio.h"
#include "Zip.h"

#include <chrono>
#include <set>

using namespace teste;

namespace {

// Each domain in the cases below gets its own shape of records: existe.com.br has an MX whose host
// has an address, soa.com.br has only an A record, v6.com.br has only AAAA, nullmx.com.br has an
// MX with target "." and priority 0, and sotxt.com.br has only a TXT record. Names not listed
// here, such as naoexiste.com.br, have no records.
const char* kZona = "mx-host=existe.com.br,mail.existe.com.br,10\n"
                    "host-record=mail.existe.com.br,127.0.0.10\n"
                    "host-record=soa.com.br,127.0.0.11\n"
                    "host-record=v6.com.br,::1\n"
                    "mx-host=nullmx.com.br,.,0\n"
                    "txt-record=sotxt.com.br,\"v=spf1 -all\"\n"
                    "mx-host=empresa.com,mx.empresa.com,5\n"
                    "host-record=mx.empresa.com,127.0.0.12\n";

// Each test starts its own dnsmasq, service and client. The service's config points its DNS at
// that dnsmasq and caps a ZIP at 1 MB unpacked and 3 entries, which zipHostilParaNoLimite depends
// on.
class Validacao : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gDns.iniciar(kZona, {"br", "com"}))
            << "o dnsmasq (pacote dnsmasq-base) é preciso para este teste";
        gServico = std::make_unique<Servico>("dns = " + gDns.endereco() +
                                             "\nlimite_zip_descompactado_mb = 1\n"
                                             "limite_zip_entradas = 3\n");
        // On failure the message carries the service's own output, so the reason for a failed
        // start is visible.
        ASSERT_TRUE(gServico->iniciar()) << gServico->saida();
        gCliente = gServico->cliente();
        gUsuario = novoToken();
        // A token the service accepts has a 24-character id, so a shorter id here means actionID
        // 41 did not return an identity.
        ASSERT_EQ(gUsuario.id.size(), 24u);
    }
    Identidade novoToken() {
        // Posting actionID 41 with no credentials creates a fresh identity, and lerIdentidade
        // reads the id and secret from the reply.
        return lerIdentidade(gCliente->Post("/proc.jsp", formulario({{"actionID", "41"}})));
    }
    std::string consulta(const std::string& action, const Identidade& u) const {
        // Values are not URL-encoded, so an empty secret gives "segredo=" with nothing after it,
        // which outroTokenOuSegredoNaoVeNada sends on purpose.
        return "/proc.jsp?actionID=" + action + "&token=" + u.id + "&segredo=" + u.segredo;
    }
    httplib::Result enviar(const std::string& zip, const Identidade& u) {
        // The upload is actionID 1 with soft=true plus the token and secret as form fields, and
        // the archive goes in the "file" part.
        httplib::MultipartFormDataItems itens = formulario(
            {{"actionID", "1"}, {"soft", "true"}, {"token", u.id}, {"segredo", u.segredo}});
        itens.push_back({"file", zip, "quelvaro.zip", "application/octet-stream"});
        return gCliente->Post("/proc.jsp", itens);
    }
    // Consulta o progresso até "DONE" ou um erro (uma linha só); devolve as linhas.
    std::vector<std::string> esperarFim(const Identidade& u) {
        // A 30-second deadline keeps the test from hanging if the service never reaches DONE.
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::string> l;
        while (std::chrono::steady_clock::now() < fim) {
            auto r = gCliente->Get(consulta("37", u).c_str());
            if (!r)
                break;
            l = linhas(r->body);
            // A reply under 12 lines is final because an error or "no list" comes as a single
            // line. A 12-line reply is final only once its first line reads "DONE". Any other
            // reply means the list is still running, so it waits 20 ms and asks again.
            if (l.size() < 12 || l[0] == "DONE")
                return l;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // After a timeout or a failed request, the last lines read are returned, and they may be
        // empty.
        return l;
    }

    DnsTeste gDns;
    std::unique_ptr<Servico> gServico;
    std::unique_ptr<httplib::Client> gCliente;
    Identidade gUsuario;
};

TEST_F(Validacao, cadaFiltroComSeusCasos) {
    struct Caso {
        const char* email;
        const char* motivo; // vazio: passa
    };
    // motivo is the text that must follow "email;" in the downloaded file. An empty motivo means
    // the address must not appear there.
    const Caso casos[] = {
        {"ana@existe.com.br", ""},
        {"ANA@existe.com.br", "repetido"},
        {"bruno@soa.com.br", ""},                      // sem MX, com A
        {"carla@v6.com.br", ""},                       // só AAAA
        {"ok@empresa.com", ""},                        // genérico, com MX
        {"dani@nullmx.com.br", "site inexistente"},    // MX nulo
        {"edu@sotxt.com.br", "site inexistente"},      // nem MX nem A/AAAA
        {"fabi@naoexiste.com.br", "site inexistente"}, // NXDOMAIN
        {"gui@naoexiste.com.br", "site inexistente"},
        {"abuse@existe.com.br", "armadilha"},
        {"no-reply@existe.com.br", "armadilha"},
        {"hans@loja.de", "outro país"},
        {"x7k9p2m4q8z1@existe.com.br", "filtro empírico"},
        {"joão@existe.com.br", "sintaxe inválida"},
        {"sem arroba", "sintaxe inválida"},
        {"a@@existe.com.br", "sintaxe inválida"},
    };
    // CRLF line endings and a header line are sent to check that neither becomes an address.
    std::string lista = "email\r\n"; // a primeira linha é o título da coluna
    std::set<std::string> esperado;
    for (const Caso& c : casos) {
        lista += std::string(c.email) + "\r\n";
        // Only rejected addresses build the expected set. That gives 12 of them: 1 repeated, 4
        // nonexistent sites, 2 traps, 1 other country, 1 empirical and 3 syntax.
        if (*c.motivo)
            esperado.insert(std::string(c.email) + ";" + c.motivo);
    }
    auto pode = gCliente->Get(consulta("39", gUsuario).c_str());
    ASSERT_TRUE(pode);
    // actionID 39 answers "true" when this token may send a list.
    EXPECT_EQ(pode->body, "true");
    auto up = enviar(criarZip({{"tmpQuelvaro.txt", lista}}), gUsuario);
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 200) << up->body;

    const auto l = esperarFim(gUsuario);
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[0], "DONE");
    EXPECT_EQ(l[1], l[2]); // posição = total
    EXPECT_EQ(l[3], "16"); // processados
    EXPECT_EQ(l[4], "1");  // repetidos
    EXPECT_EQ(l[5], "1");  // empírico
    EXPECT_EQ(l[6], "3");  // sintaxe
    EXPECT_EQ(l[7], "1");  // outros países
    EXPECT_EQ(l[10], "2"); // armadilhas
    EXPECT_EQ(l[11], "4"); // sites inexistentes

    // actionID 38 builds the download with every filter turned on. considerInternational takes
    // 1/0, while the other flags take true/false.
    auto res = gCliente->Get((consulta("38", gUsuario) +
                              "&considerRepeateds=true&considerInvalids=true&considerEmpiric=true"
                              "&considerFiltered=true&considerInternational=1"
                              "&considerInvalidDomain=true")
                                 .c_str());
    ASSERT_TRUE(res);
    const auto r = linhas(res->body);
    ASSERT_GE(r.size(), 4u) << res->body;
    const std::string base = gServico->base();
    ASSERT_EQ(r[3].rfind(base, 0), 0u) << r[3];
    // The base is removed from the URL because the client already points at it and wants only the
    // path.
    auto baixado = gCliente->Get(r[3].substr(base.size()).c_str());
    ASSERT_TRUE(baixado);
    ASSERT_EQ(baixado->status, 200);
    std::set<std::string> obtido;
    for (const std::string& x : linhas(baixado->body))
        obtido.insert(x);
    // The lines are compared as sets, so their order in the file does not matter.
    EXPECT_EQ(obtido, esperado);

    // Só os países: uma linha.
    auto pais = gCliente->Get((consulta("38", gUsuario) +
                               "&considerRepeateds=false&considerInvalids=false"
                               "&considerEmpiric=false&considerFiltered=false"
                               "&considerInternational=1&considerInvalidDomain=false")
                                  .c_str());
    ASSERT_TRUE(pais);
    const auto lp = linhas(pais->body);
    ASSERT_GE(lp.size(), 4u);
    // With only the country filter on, the file holds just the one foreign address.
    EXPECT_EQ(linhas(gCliente->Get(lp[3].substr(base.size()).c_str())->body),
              std::vector<std::string>{"hans@loja.de;outro país"});
    // Nenhum filtro: resposta em branco.
    auto nada = gCliente->Get((consulta("38", gUsuario) +
                               "&considerRepeateds=false&considerInvalids=false"
                               "&considerEmpiric=false&considerFiltered=false"
                               "&considerInternational=0&considerInvalidDomain=false")
                                  .c_str());
    ASSERT_TRUE(nada);
    // With every filter off, the reply body is empty, with no URL line.
    EXPECT_EQ(nada->body, "");

    // Apagar: nada mais fica, nem o arquivo baixável.
    auto apaga = gCliente->Get(consulta("40", gUsuario).c_str());
    ASSERT_TRUE(apaga);
    EXPECT_EQ(apaga->body, "true");
    // After the delete, progress is a single line again, and the URL from before is gone too
    // (404).
    EXPECT_EQ(linhas(gCliente->Get(consulta("37", gUsuario).c_str())->body).size(), 1u);
    EXPECT_EQ(gCliente->Get(r[3].substr(base.size()).c_str())->status, 404);
}

// Two identities are built: the owner's id with another token's real secret, and the owner's id
// with no secret. Neither may read, start or delete anything.
TEST_F(Validacao, outroTokenOuSegredoNaoVeNada) {
    const Identidade outro = novoToken();
    ASSERT_TRUE(enviar(criarZip({{"l.txt", "email\nana@existe.com.br\n"}}), gUsuario));
    ASSERT_EQ(esperarFim(gUsuario)[0], "DONE");
    const Identidade misturado{gUsuario.id, outro.segredo};
    const Identidade semSegredo{gUsuario.id, ""};
    for (const Identidade& u : {misturado, semSegredo}) {
        // actionID 39 answers "false" here instead of 403, while actions 37, 38, 40 and the upload
        // answer 403.
        EXPECT_EQ(gCliente->Get(consulta("39", u).c_str())->body, "false");
        for (const char* action : {"37", "38", "40"}) {
            auto r = gCliente->Get(consulta(action, u).c_str());
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 403) << action;
        }
        auto up = enviar(criarZip({{"l.txt", "email\nzz@existe.com.br\n"}}), u);
        ASSERT_TRUE(up);
        EXPECT_EQ(up->status, 403);
    }
    // O token do outro não tem lista nenhuma; a do dono continua lá.
    EXPECT_EQ(linhas(gCliente->Get(consulta("37", outro).c_str())->body).size(), 1u);
    EXPECT_EQ(esperarFim(gUsuario)[0], "DONE");
}

TEST_F(Validacao, zipHostilParaNoLimite) {
    struct Caso {
        const char* nome;
        std::string zip;
        const char* trecho;
    };
    // 16 MB de zeros viram poucos kB comprimidos; o limite do teste é 1 MB.
    const std::string zeros(16u << 20, '0');
    const Caso casos[] = {
        {"bomba", criarZip({{"bomba.txt", zeros}}), "limite"},
        {"arquivos demais",
         criarZip({{"a.txt", "x"}, {"b.txt", "y"}, {"c.txt", "z"}, {"d.txt", "w"}}),
         "arquivos demais"},
        {"não é zip", "isto não é um zip", "ZIP"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every payload is under 1 MB, so what must stop it is the unpacked size, the entry count
        // or the format check, not its size on the wire.
        ASSERT_LT(c.zip.size(), 1u << 20);
        auto up = enviar(c.zip, gUsuario);
        ASSERT_TRUE(up);
        // The upload itself is accepted, and the failure shows up later in the progress as one
        // line starting with "ERRO: " that holds the case's trecho.
        EXPECT_EQ(up->status, 200);
        const auto l = esperarFim(gUsuario);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].rfind("ERRO: ", 0), 0u) << l[0];
        EXPECT_NE(l[0].find(c.trecho), std::string::npos) << l[0];
    }
    // O serviço segue atendendo, e uma lista boa depois funciona.
    ASSERT_EQ(enviar(criarZip({{"l.txt", "email\nana@existe.com.br\n"}}), gUsuario)->status, 200);
    EXPECT_EQ(esperarFim(gUsuario)[0], "DONE");
}

} // namespace
