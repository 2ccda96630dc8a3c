// O vexilo-servicos diante de quedas e abusos: morto com kill -9 no meio de uma rajada
// de aberturas, encerrado com SIGTERM, corpos grandes demais.

#include "Apoio.h"

#include <atomic>
#include <mutex>
#include <set>

using namespace teste;

namespace {

// Toda abertura respondida com 200 antes do sinal está no banco depois de reiniciar. Com
// SIGTERM o serviço ainda termina com 0, depois de gravar a fila dos lotes.
void rajadaSobreviveAoSinal(int sinal) {
    // Servico keeps its data folder across encerrar and iniciar, so the restart below reads what
    // the signalled process stored.
    Servico s;
    ASSERT_TRUE(s.iniciar()) << s.saida();
    const Identidade u = novaIdentidadeRastreamento(*s.cliente());
    ASSERT_FALSE(u.id.empty());

    std::mutex trava;
    std::set<std::string> respondidas;
    std::atomic<int> enviadas{0};
    std::atomic<bool> parar{false};
    std::vector<std::thread> linhas;
    // Eight threads, each with its own client, send up to 5000 pixels. Each pixel is tagged with a
    // unique idparam such as "l3-17".
    for (int l = 0; l < 8; ++l)
        linhas.emplace_back([&, l] {
            auto c = s.cliente();
            // A short read timeout lets a thread move on soon after the service dies instead of
            // blocking.
            c->set_read_timeout(2);
            for (int i = 0; i < 5000 && !parar; ++i) {
                const std::string marca = "l" + std::to_string(l) + "-" + std::to_string(i);
                ++enviadas;
                auto r = c->Get(("/tag/img/?id=" + u.id + "&idparam=" + marca).c_str());
                // Only openings answered with 200 count as promised; failed or timed-out ones may
                // or may not have been stored.
                if (r && r->status == 200) {
                    std::lock_guard<std::mutex> t(trava);
                    respondidas.insert(marca);
                }
            }
        });
    // Mata quando a rajada já respondeu bastante (espera pelo fato, não por um tempo).
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            std::lock_guard<std::mutex> t(trava);
            if (respondidas.size() >= 300)
                break;
        }
        // Fails if 300 answered openings don't arrive within 20 seconds.
        ASSERT_LT(std::chrono::steady_clock::now(), limite);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The signal goes out while the threads are still sending, so it hits requests in flight;
    // parar is set only afterwards.
    const int codigo = s.encerrar(sinal);
    parar = true;
    // Joining before the copy ensures no thread inserts into respondidas after the snapshot.
    for (std::thread& t : linhas)
        t.join();
    std::set<std::string> respondidasAteOFim;
    {
        std::lock_guard<std::mutex> t(trava);
        respondidasAteOFim = respondidas;
    }

    // Restarts on the same data folder and configuration.
    ASSERT_TRUE(s.iniciar()) << s.saida();
    auto c = s.cliente();
    std::set<std::string> gravadas;
    std::string desde = "0";
    // Pages through the events, each call starting after the last id_tag seen, until a page comes
    // back empty.
    for (;;) {
        const auto ev = eventos(*c, u, desde);
        if (ev.empty())
            break;
        for (const auto& e : ev)
            gravadas.insert(e.at("idparam"));
        desde = ev.back().at("id_tag");
    }
    size_t faltando = 0;
    for (const std::string& m : respondidasAteOFim)
        faltando += gravadas.count(m) ? 0 : 1;
    EXPECT_EQ(faltando, 0u) << "de " << respondidasAteOFim.size() << " respondidas";
    // The store may hold more than was answered, because an opening can be saved after its reply
    // was lost to the signal.
    EXPECT_GE(gravadas.size(), respondidasAteOFim.size());
    // Only SIGTERM has a fixed exit code; after SIGKILL, encerrar returns the negated signal
    // number.
    if (sinal == SIGTERM) {
        EXPECT_EQ(codigo, 0);
    }
}

TEST(Robustez, killNoMeioDaRajadaNaoPerdeAberturaRespondida) {
    rajadaSobreviveAoSinal(SIGKILL);
}

TEST(Robustez, sigtermNoMeioDaRajadaGravaAFilaESaiCom0) {
    rajadaSobreviveAoSinal(SIGTERM);
}

TEST(Robustez, sigtermEncerraLimpoERegistraOsPedidos) {
    Servico s;
    ASSERT_TRUE(s.iniciar());
    auto c = s.cliente();
    const Identidade u = novaIdentidadeRastreamento(*c);
    // This email, and the identity's secret checked below, must never reach the log.
    ASSERT_TRUE(c->Get(("/tag/img/?id=" + u.id + "&email=segredo@cliente.com.br").c_str()));
    EXPECT_EQ(s.encerrar(SIGTERM), 0);
    const std::string saida = s.saida();
    // The log line holds the method, the path without its query, the status and the body size.
    EXPECT_NE(saida.find("GET /tag/img/ 200 43"), std::string::npos) << saida;
    // The test posts nothing itself, so this line comes from the helper that created the identity.
    EXPECT_NE(saida.find("POST /tag/proc.php 200"), std::string::npos) << saida;
    // O registro não leva a consulta: nem e-mails de destinatários nem segredos.
    EXPECT_EQ(saida.find("cliente.com.br"), std::string::npos);
    EXPECT_EQ(saida.find(u.segredo), std::string::npos);

    // After a clean SIGTERM, the pixel is still stored on restart.
    ASSERT_TRUE(s.iniciar());
    EXPECT_EQ(eventos(*s.cliente(), u).size(), 1u);
}

// Só o cabeçalho com o tamanho do corpo, sem o corpo: a resposta vem antes de o serviço
// ler um byte dele.
std::string statusSoCabecalho(int porta, const std::string& caminho, size_t tamanho,
                              bool chunked = false) {
    // A raw socket lets the request announce a body that is never sent.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return "sem conexão";
    }
    // Uses chunked encoding when asked, otherwise a Content-Length of tamanho. Nothing follows the
    // blank line.
    const std::string pedido = "POST " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                               (chunked ? std::string("Transfer-Encoding: chunked\r\n")
                                        : "Content-Length: " + std::to_string(tamanho) + "\r\n") +
                               "Content-Type: application/octet-stream\r\n\r\n";
    // MSG_NOSIGNAL keeps a SIGPIPE from ending the test if the service already closed the
    // connection.
    send(s, pedido.data(), pedido.size(), MSG_NOSIGNAL);
    timeval t{5, 0};
    // With a 5-second receive timeout, a service that waits for the missing body yields "sem
    // resposta".
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    char buf[256];
    const ssize_t n = recv(s, buf, sizeof buf, 0);
    close(s);
    const std::string r = n > 0 ? std::string(buf, size_t(n)) : std::string();
    // In "HTTP/1.1 413 ..." the status code is the three characters at offset 9, hence the 12-byte
    // minimum.
    return r.size() >= 12 ? r.substr(9, 3) : "sem resposta";
}

TEST(Robustez, corposGrandesDemaisSaoRecusados) {
    // Small limits keep the oversized bodies small: 4 KB for general bodies, 8 KB for images and 1
    // MB for validation uploads.
    Servico s("limite_corpo_kb = 4\nimagem_max_kb = 8\nlimite_upload_validacao_mb = 1\n");
    ASSERT_TRUE(s.iniciar());
    auto c = s.cliente();
    struct Caso {
        const char* caminho;
        size_t tamanho;
        const char* status;
    };
    // Each of these must be refused from the header alone. A chunked request with no length must
    // get 411.
    const Caso recusados[] = {
        {"/tag/proc.php", 5000, "413"}, {"/sair/user.php", 5000, "413"},
        {"/sair", 1u << 30, "413"},     {"/img/proc.php", 80000, "413"},
        {"/proc.jsp", 2u << 20, "413"}, {"/tag/proc.php", 0, "411"},
    };
    // A tamanho of 0 selects chunked mode.
    for (const Caso& k : recusados)
        EXPECT_EQ(statusSoCabecalho(s.porta(), k.caminho, k.tamanho, k.tamanho == 0), k.status)
            << k.caminho << " " << k.tamanho;
    // Dentro do limite o pedido chega ao serviço (e é recusado por ser inválido).
    const Caso aceitos[] = {{"/tag/proc.php", 3000, "400"}, {"/img/proc.php", 9000, "400"}};
    // These bodies are actually sent; being junk, they reach the handler and get 400, which shows
    // the size limit let them through.
    for (const Caso& k : aceitos) {
        auto r = c->Post(k.caminho, std::string(k.tamanho, 'x'), "application/octet-stream");
        ASSERT_TRUE(r);
        EXPECT_EQ(std::to_string(r->status), k.status) << k.caminho;
    }
    // E o serviço continua de pé.
    EXPECT_FALSE(novaIdentidadeRastreamento(*s.cliente()).id.empty());
}

TEST(Robustez, configuracaoInvalidaNaoSobe) {
    PastaTemp p;
    gravarTexto(p / "c.conf", "porta = 0\nchave_que_nao_existe = 1\n");
    Filho f;
    ASSERT_TRUE(f.iniciar({VEXILO_SERVICOS_BIN, "--config", p / "c.conf"}));
    // An unknown key makes the service exit with 2 and name the key in its output.
    EXPECT_EQ(f.esperar(), 2);
    EXPECT_NE(f.saida().find("chave_que_nao_existe"), std::string::npos);

    Filho ajuda;
    // --help exits with 0, and its text must list --endereco-publico.
    ASSERT_TRUE(ajuda.iniciar({VEXILO_SERVICOS_BIN, "--help"}));
    EXPECT_EQ(ajuda.esperar(), 0);
    EXPECT_NE(ajuda.saida().find("--endereco-publico"), std::string::npos);
}

} // namespace
