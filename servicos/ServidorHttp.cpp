#include "ServidorHttp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using Relogio = std::chrono::steady_clock;

void enderecoDe(const sockaddr_storage& a, socklen_t n, std::string& ip, int& porta) {
    char host[NI_MAXHOST] = {};
    char serv[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), n, host, sizeof host, serv, sizeof serv,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    porta = std::atoi(serv);
}

// Uma conexão: leitura com buffer e escrita juntada até descarregar().
class FluxoConexao : public httplib::Stream {
public:
    FluxoConexao(socket_t sock, std::chrono::microseconds prazoLeitura)
        : gSock(sock), gPrazoLeitura(prazoLeitura) {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (getpeername(sock, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            enderecoDe(a, n, gIpRemoto, gPortaRemota);
        n = sizeof a;
        if (getsockname(sock, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            enderecoDe(a, n, gIpLocal, gPortaLocal);
    }

    bool is_readable() const override {
        if (gInicio < gFim)
            return true;
        pollfd p{gSock, POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(gPrazoLeitura);
        return ::poll(&p, 1, int(ms.count())) > 0;
    }
    bool is_writable() const override { return !gFalhou; }

    ssize_t read(char* ptr, size_t size) override {
        if (gInicio == gFim) {
            // Antes de esperar o cliente, o que ele espera de nós (o "100 Continue", por
            // exemplo) tem de ter saído.
            if (!descarregar())
                return -1;
            if (!encher(Relogio::now() + gPrazoLeitura, nullptr))
                return gFim == gInicio && gFimDoCliente ? 0 : -1;
        }
        const size_t n = std::min(size, gFim - gInicio);
        std::memcpy(ptr, gEntrada + gInicio, n);
        gInicio += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (gFalhou)
            return -1;
        if (gSaida.size() + size > kMaxJunto) {
            if (!descarregar() || !mandar(ptr, size))
                return -1;
            return ssize_t(size);
        }
        gSaida.append(ptr, size);
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& porta) const override {
        ip = gIpRemoto;
        porta = gPortaRemota;
    }
    void get_local_ip_and_port(std::string& ip, int& porta) const override {
        ip = gIpLocal;
        porta = gPortaLocal;
    }
    socket_t socket() const override { return gSock; }

    // Manda o que foi juntado; false se o cliente sumiu ou parou de ler além do prazo.
    bool descarregar() {
        if (gSaida.empty())
            return !gFalhou;
        const bool ok = mandar(gSaida.data(), gSaida.size());
        gSaida.clear();
        return ok;
    }

    bool temPedidoNoBuffer() const { return gInicio < gFim; }

    // Espera dados do cliente até o prazo. Com o socket de escuta dado, desiste também
    // quando o servidor para (a biblioteca o marca como inválido). False no fim da
    // conexão, no prazo ou na parada.
    bool encher(Relogio::time_point prazo, const std::atomic<socket_t>* escuta) {
        gInicio = gFim = 0;
        for (;;) {
            const ssize_t n = ::recv(gSock, gEntrada, sizeof gEntrada, 0);
            if (n > 0) {
                gFim = size_t(n);
                return true;
            }
            if (n == 0) {
                gFimDoCliente = true;
                return false;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            if (Relogio::now() >= prazo || (escuta && *escuta == INVALID_SOCKET))
                return false;
        }
    }

private:
    // Respostas até este tamanho saem numa chamada só; as maiores (imagens, resultados da
    // validação) vão em pedaços assim.
    static constexpr size_t kMaxJunto = 64 * 1024;

    bool mandar(const char* p, size_t n) {
        while (n > 0) {
            const ssize_t r = ::send(gSock, p, n, MSG_NOSIGNAL);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                // Inclui o prazo de escrita (SO_SNDTIMEO) esgotado.
                gFalhou = true;
                return false;
            }
            p += r;
            n -= size_t(r);
        }
        return true;
    }

    socket_t gSock;
    std::chrono::microseconds gPrazoLeitura;
    char gEntrada[16 * 1024];
    size_t gInicio = 0, gFim = 0;
    bool gFimDoCliente = false;
    std::string gSaida;
    bool gFalhou = false;
    std::string gIpRemoto, gIpLocal;
    int gPortaRemota = 0, gPortaLocal = 0;
};

} // namespace

bool ServidorHttp::process_and_close_socket(socket_t sock) {
    // O recv() bloqueante acorda a cada fatia para ver se o servidor parou e se o prazo
    // venceu; o prazo de escrita fica com o núcleo.
    timeval fatia{0, suseconds_t(std::chrono::microseconds(kFatiaEspera).count())};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &fatia, sizeof fatia);
    timeval prazoEscrita{time_t(write_timeout_sec_), suseconds_t(write_timeout_usec_)};
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &prazoEscrita, sizeof prazoEscrita);
    // Um pedido, uma resposta de um pacote só: nada a ganhar esperando para juntar.
    const int um = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);

    FluxoConexao fluxo(sock, std::chrono::seconds(read_timeout_sec_) +
                                 std::chrono::microseconds(read_timeout_usec_));
    bool ok = false;
    for (size_t restantes = keep_alive_max_count_; restantes > 0 && svr_sock_ != INVALID_SOCKET;
         --restantes) {
        // Entre pedidos, a conexão parada espera até o prazo do keep-alive.
        if (!fluxo.temPedidoNoBuffer() &&
            !fluxo.encher(Relogio::now() + std::chrono::seconds(keep_alive_timeout_sec_),
                          &svr_sock_))
            break;
        bool fechada = false;
        ok = process_request(fluxo, restantes == 1, fechada, nullptr);
        if (!fluxo.descarregar())
            ok = false;
        if (!ok || fechada)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
