#pragma once

// O vexilo-servicos de verdade, num processo filho, em 127.0.0.1 numa porta livre, com
// uma pasta de dados temporária e a configuração que o teste escrever. Também o dnsmasq
// numa porta de loopback, como servidor de nomes dos testes da validação.

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace teste {

// Uma pasta temporária apagada no fim.
class PastaTemp {
public:
    PastaTemp() {
        std::string modelo = (std::filesystem::temp_directory_path() / "vxserv-XXXXXX").string();
        gCaminho = mkdtemp(modelo.data()) ? modelo : std::string();
    }
    ~PastaTemp() {
        std::error_code e;
        if (!gCaminho.empty())
            std::filesystem::remove_all(gCaminho, e);
    }
    PastaTemp(const PastaTemp&) = delete;
    PastaTemp& operator=(const PastaTemp&) = delete;
    const std::string& caminho() const { return gCaminho; }
    std::string operator/(const std::string& nome) const { return gCaminho + "/" + nome; }

private:
    std::string gCaminho;
};

inline void gravarTexto(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

// Um processo filho com a saída padrão num cano, lida linha a linha.
class Filho {
public:
    Filho() = default;
    ~Filho() { matar(SIGKILL); }
    Filho(const Filho&) = delete;
    Filho& operator=(const Filho&) = delete;

    bool iniciar(const std::vector<std::string>& argumentos) {
        int cano[2];
        if (pipe2(cano, O_CLOEXEC) != 0)
            return false;
        gPid = fork();
        if (gPid < 0)
            return false;
        if (gPid == 0) {
            // Se o teste morrer no meio (falha grave), o filho não fica órfão rodando.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(cano[1], STDOUT_FILENO);
            dup2(cano[1], STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& a : argumentos)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(cano[1]);
        gSaida = cano[0];
        return true;
    }

    // Lê a saída até uma linha casar com a expressão (ou o tempo acabar).
    bool esperarLinha(const std::regex& re, std::smatch& m, int ms = 10000) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            size_t p;
            while ((p = gPendente.find('\n')) != std::string::npos) {
                gLinha = gPendente.substr(0, p);
                gPendente.erase(0, p + 1);
                gTudo += gLinha + "\n";
                if (std::regex_search(gLinha, m, re))
                    return true;
            }
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   fim - std::chrono::steady_clock::now())
                                   .count();
            if (resta <= 0 || gSaida < 0)
                return false;
            pollfd pf{gSaida, POLLIN, 0};
            if (poll(&pf, 1, int(resta)) <= 0)
                return false;
            char buf[4096];
            const ssize_t n = read(gSaida, buf, sizeof buf);
            if (n <= 0) {
                close(gSaida);
                gSaida = -1;
                return false;
            }
            gPendente.append(buf, size_t(n));
        }
    }
    // O que saiu até agora (lendo o que estiver no cano, sem esperar mais).
    std::string saida() {
        while (gSaida >= 0) {
            pollfd pf{gSaida, POLLIN, 0};
            if (poll(&pf, 1, 0) <= 0)
                break;
            char buf[4096];
            const ssize_t n = read(gSaida, buf, sizeof buf);
            if (n <= 0) {
                close(gSaida);
                gSaida = -1;
                break;
            }
            gPendente.append(buf, size_t(n));
        }
        return gTudo + gPendente;
    }

    void matar(int sinal) {
        if (gPid > 0) {
            kill(gPid, sinal);
            esperar();
        }
    }
    // Espera o fim; o código de saída (ou -sinal).
    int esperar(int ms = 15000) {
        if (gPid <= 0)
            return gStatus;
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int st = 0;
        for (;;) {
            const pid_t r = waitpid(gPid, &st, WNOHANG);
            if (r == gPid)
                break;
            if (std::chrono::steady_clock::now() > fim) {
                kill(gPid, SIGKILL);
                waitpid(gPid, &st, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        gPid = -1;
        if (gSaida >= 0) {
            saida();
            close(gSaida);
            gSaida = -1;
        }
        gStatus = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        return gStatus;
    }
    pid_t pid() const { return gPid; }

private:
    pid_t gPid = -1;
    int gSaida = -1;
    int gStatus = -1;
    std::string gPendente, gLinha, gTudo;
};

// O vexilo-servicos com a configuração dada (linhas "chave = valor"), numa pasta própria.
class Servico {
public:
    explicit Servico(std::string configExtra = {}) : gConfigExtra(std::move(configExtra)) {}

    // Inicia (ou reinicia, com os mesmos dados) e espera a porta.
    bool iniciar() {
        gravarTexto(gPasta / "servicos.conf",
                    "endereco = 127.0.0.1\nporta = 0\nfuso_horario = UTC\n" + gConfigExtra);
        gFilho = std::make_unique<Filho>();
        if (!gFilho->iniciar({VEXILO_SERVICOS_BIN, "--config", gPasta / "servicos.conf", "--dados",
                              gPasta / "dados"}))
            return false;
        std::smatch m;
        if (!gFilho->esperarLinha(std::regex("atendendo em 127\\.0\\.0\\.1:([0-9]+)"), m))
            return false;
        gPorta = std::stoi(m[1]);
        return true;
    }
    int encerrar(int sinal = SIGTERM) {
        if (!gFilho)
            return -1;
        kill(gFilho->pid(), sinal);
        return gFilho->esperar();
    }
    std::string saida() { return gFilho ? gFilho->saida() : std::string(); }
    int porta() const { return gPorta; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(gPorta); }
    const PastaTemp& pasta() const { return gPasta; }

    std::unique_ptr<httplib::Client> cliente() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", gPorta);
        c->set_url_encode(false);
        c->set_connection_timeout(5);
        c->set_read_timeout(10);
        return c;
    }

private:
    std::string gConfigExtra;
    PastaTemp gPasta;
    std::unique_ptr<Filho> gFilho;
    int gPorta = 0;
};

// Uma porta UDP livre em 127.0.0.1 (o sistema escolhe; fechada logo em seguida).
inline int portaUdpLivre() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// dnsmasq numa porta de loopback, respondendo só pela zona de teste dada (linhas de
// configuração do dnsmasq: mx-host, host-record, txt-record...). Os domínios de "local"
// que não estão na zona dão NXDOMAIN.
class DnsTeste {
public:
    bool iniciar(const std::string& zona, const std::vector<std::string>& locais) {
        if (access("/usr/sbin/dnsmasq", X_OK) != 0)
            return false;
        // A porta é escolhida livre e solta antes do dnsmasq pegá-la: um teste em paralelo
        // pode tomá-la nesse meio-tempo, e o dnsmasq sai sem escutar. Outra porta, então.
        for (int tentativa = 0; tentativa < 5; ++tentativa)
            if (iniciarNaPorta(portaUdpLivre(), zona, locais))
                return true;
        return false;
    }
    std::string endereco() const { return "127.0.0.1:" + std::to_string(gPorta); }
    ~DnsTeste() {
        if (gFilho)
            gFilho->matar(SIGTERM);
    }

private:
    bool iniciarNaPorta(int porta, const std::string& zona,
                        const std::vector<std::string>& locais) {
        gPorta = porta;
        std::string conf = "no-resolv\nno-hosts\nbind-interfaces\nlisten-address=127.0.0.1\n"
                           "port=" +
                           std::to_string(gPorta) + "\ncache-size=0\n";
        for (const std::string& l : locais)
            conf += "local=/" + l + "/\n";
        conf += zona;
        gravarTexto(gPasta / "zona.conf", conf);
        gFilho = std::make_unique<Filho>();
        std::vector<std::string> args = {
            "/usr/sbin/dnsmasq", "--keep-in-foreground", "--conf-file=" + gPasta / "zona.conf",
            "--pid-file=" + gPasta / "dnsmasq.pid", "--log-facility=-"};
        // Como root o dnsmasq trocaria para "nobody", que não lê a pasta do teste.
        if (getuid() == 0)
            args.push_back("--user=root");
        if (!gFilho->iniciar(args))
            return false;
        std::smatch m;
        if (gFilho->esperarLinha(std::regex("started, version"), m))
            return true;
        gFilho->matar(SIGTERM);
        gFilho.reset();
        return false;
    }

    PastaTemp gPasta;
    std::unique_ptr<Filho> gFilho;
    int gPorta = 0;
};

// As linhas de uma resposta, sem o "\r".
inline std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> r;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        std::string l = texto.substr(inicio, fim - inicio);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        r.push_back(l);
        inicio = fim + 1;
    }
    return r;
}

// Os campos nome=valor de uma linha separada por ";;" (ou ";").
inline std::map<std::string, std::string> campos(const std::string& linha,
                                                 const std::string& separador = ";;") {
    std::map<std::string, std::string> r;
    size_t inicio = 0;
    for (;;) {
        const size_t p = linha.find(separador, inicio);
        const std::string c =
            linha.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio);
        const size_t igual = c.find('=');
        if (igual != std::string::npos)
            r[c.substr(0, igual)] = c.substr(igual + 1);
        if (p == std::string::npos)
            return r;
        inicio = p + separador.size();
    }
}

} // namespace teste
