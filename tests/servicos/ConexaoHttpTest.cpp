// O laço de conexão do serviço com um cliente de socket cru: pedidos que chegam juntos,
// aos pedaços ou com "Expect: 100-continue", respostas grandes e a parada com uma conexão
// parada aberta.

#include "Apoio.h"
#include "ServidorHttp.h"

#include <chrono>
#include <set>

using namespace teste;

namespace {

class Socket {
public:
    explicit Socket(int porta) {
        gFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        gConectado = connect(gFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Socket() {
        if (gFd >= 0)
            close(gFd);
    }
    bool conectado() const { return gConectado; }
    bool enviar(const std::string& s) {
        return send(gFd, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
    }

    struct Resposta {
        int status = 0;
        std::string cabecalho, corpo;
    };
    // Lê até ter n respostas completas (pelo Content-Length) ou o prazo acabar.
    std::vector<Resposta> ler(size_t n, int ms = 10000) {
        std::vector<Resposta> r;
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (r.size() < n) {
            const size_t fimCab = gBuffer.find("\r\n\r\n");
            if (fimCab != std::string::npos) {
                Resposta x;
                x.cabecalho = gBuffer.substr(0, fimCab + 4);
                x.status = std::atoi(x.cabecalho.substr(9, 3).c_str());
                std::smatch m;
                size_t tamanho = 0;
                if (std::regex_search(x.cabecalho, m,
                                      std::regex("Content-Length: ([0-9]+)", std::regex::icase)))
                    tamanho = std::stoul(m[1]);
                if (gBuffer.size() >= fimCab + 4 + tamanho) {
                    x.corpo = gBuffer.substr(fimCab + 4, tamanho);
                    gBuffer.erase(0, fimCab + 4 + tamanho);
                    r.push_back(std::move(x));
                    continue;
                }
            }
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   fim - std::chrono::steady_clock::now())
                                   .count();
            pollfd p{gFd, POLLIN, 0};
            if (resta <= 0 || poll(&p, 1, int(resta)) <= 0)
                break;
            char buf[65536];
            const ssize_t k = recv(gFd, buf, sizeof buf, 0);
            if (k <= 0)
                break;
            gBuffer.append(buf, size_t(k));
        }
        return r;
    }
    // O que chegou sem formar resposta (deve ser nada).
    const std::string& sobra() const { return gBuffer; }

private:
    int gFd = -1;
    bool gConectado = false;
    std::string gBuffer;
};

std::string pixel(const Identidade& u, const std::string& marca, bool fechar = false) {
    return "GET /tag/img/?id=" + u.id + "&idparam=" + marca + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (fechar ? "Connection: close\r\n" : "") + "\r\n";
}

class ConexaoHttp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.iniciar()) << s.saida();
        u = novaIdentidadeRastreamento(*s.cliente());
        ASSERT_FALSE(u.id.empty());
    }
    std::set<std::string> marcasGravadas() {
        std::set<std::string> r;
        for (const auto& e : eventos(*s.cliente(), u))
            r.insert(e.at("idparam"));
        return r;
    }
    Servico s;
    Identidade u;
};

// Três pedidos num envio só: três respostas, na ordem, e três aberturas gravadas.
TEST_F(ConexaoHttp, pedidosQueChegamJuntosSaoTodosAtendidos) {
    Socket c(s.porta());
    ASSERT_TRUE(c.conectado());
    ASSERT_TRUE(c.enviar(pixel(u, "p1") + pixel(u, "p2") + pixel(u, "p3", true)));
    const auto r = c.ler(3);
    ASSERT_EQ(r.size(), 3u);
    for (const auto& x : r) {
        EXPECT_EQ(x.status, 200);
        EXPECT_EQ(x.corpo.size(), 43u);
        EXPECT_EQ(x.corpo.substr(0, 6), "GIF89a");
    }
    EXPECT_EQ(marcasGravadas(), (std::set<std::string>{"p1", "p2", "p3"}));
}

// Um pedido em três pedaços, com o cliente parado entre eles mais que a fatia em que o
// serviço acorda para ver se parou: a conexão espera o resto e responde. (As pausas são o
// cliente lento que o teste imita, não uma espera por um fato.)
TEST_F(ConexaoHttp, pedidoAosPedacosEsperaOResto) {
    Socket c(s.porta());
    ASSERT_TRUE(c.conectado());
    const std::string p = pixel(u, "devagar");
    const size_t terco = p.size() / 3;
    for (size_t i = 0; i < p.size(); i += terco) {
        ASSERT_TRUE(c.enviar(p.substr(i, terco)));
        std::this_thread::sleep_for(ServidorHttp::kFatiaEspera * 3 / 2);
    }
    const auto r = c.ler(1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].status, 200);
    EXPECT_EQ(marcasGravadas(), (std::set<std::string>{"devagar"}));
}

// "Expect: 100-continue": o cliente só manda o corpo depois do 100. Uma resposta que
// ficasse juntada sem sair prenderia os dois lados.
TEST_F(ConexaoHttp, cemContinueSaiAntesDeLerOCorpo) {
    Socket c(s.porta());
    ASSERT_TRUE(c.conectado());
    const std::string corpo = "action=2&iduser=" + u.id + "&idtag=0&segredo=" + u.segredo;
    ASSERT_TRUE(c.enviar("POST /tag/proc.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\n"
                         "Expect: 100-continue\r\nContent-Length: " +
                         std::to_string(corpo.size()) + "\r\n\r\n"));
    const auto cem = c.ler(1, 5000);
    ASSERT_EQ(cem.size(), 1u) << "sem o 100 Continue";
    EXPECT_EQ(cem[0].status, 100);
    ASSERT_TRUE(c.enviar(corpo));
    const auto r = c.ler(1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].status, 200);
}

// Uma resposta bem maior que o que o fluxo junta chega inteira, e a conexão segue
// atendendo depois dela.
TEST_F(ConexaoHttp, respostaGrandeChegaInteira) {
    auto h = s.cliente();
    const std::string nome(400, 'n');
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(h->Get(
            ("/tag/img/?id=" + u.id + "&idparam=g" + std::to_string(i) + "&name=" + nome).c_str()));
    const std::string corpo = "action=2&iduser=" + u.id + "&idtag=0&segredo=" + u.segredo;
    Socket c(s.porta());
    ASSERT_TRUE(c.conectado());
    const std::string pedido = "POST /tag/proc.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "Content-Length: " +
                               std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
    ASSERT_TRUE(c.enviar(pedido + pixel(u, "depois")));
    const auto r = c.ler(2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].status, 200);
    EXPECT_GT(r[0].corpo.size(), 200000u);
    size_t linhasComNome = 0;
    for (const std::string& l : linhas(r[0].corpo))
        linhasComNome += campos(l)["name"] == nome ? 1 : 0;
    EXPECT_EQ(linhasComNome, 500u);
    EXPECT_EQ(r[1].status, 200);
    EXPECT_TRUE(c.sobra().empty());
}

// SIGTERM com uma conexão parada aberta (keep-alive de 5 s): o serviço não espera o
// cliente desistir para sair.
TEST_F(ConexaoHttp, sigtermNaoEsperaAConexaoParada) {
    Socket c(s.porta());
    ASSERT_TRUE(c.conectado());
    ASSERT_TRUE(c.enviar(pixel(u, "antes")));
    ASSERT_EQ(c.ler(1).size(), 1u);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(s.encerrar(SIGTERM), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
}

} // namespace
