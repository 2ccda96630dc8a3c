// vexilo-servicos: os serviços online do Vexilo (rastreamento, descadastramento,
// validação de listas e imagens) num programa só, para rodar em qualquer Linux.

#include "Configuracao.h"
#include "Servidor.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::string pastaDoPrograma(const char* argv0) {
    std::error_code e;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", e);
    if (!e)
        return exe.parent_path().string();
    return std::filesystem::absolute(argv0).parent_path().string();
}

} // namespace

int main(int argc, char** argv) {
    Argumentos args;
    std::string erro;
    if (!lerArgumentos(argc, argv, args, erro)) {
        std::cerr << "vexilo-servicos: " << erro << "\n";
        return 2;
    }
    if (args.ajuda) {
        std::cout << textoAjuda();
        return 0;
    }
    Configuracao cfg;
    std::string arquivo = args.config;
    if (!args.configDada && std::filesystem::exists("/etc/vexilo-servicos.conf"))
        arquivo = "/etc/vexilo-servicos.conf";
    if (!arquivo.empty() && !cfg.lerArquivo(arquivo, erro)) {
        std::cerr << "vexilo-servicos: " << erro << "\n";
        return 2;
    }
    if (args.porta >= 0)
        cfg.porta = args.porta;
    if (!args.dados.empty())
        cfg.dados = args.dados;
    if (!args.enderecoPublico.empty())
        cfg.enderecoPublico = args.enderecoPublico;
    cfg.completar(pastaDoPrograma(argv[0]));
    if (!cfg.fusoHorario.empty()) {
        setenv("TZ", cfg.fusoHorario.c_str(), 1);
        tzset();
    }

    // Os sinais de parada chegam a uma linha só, que para o servidor com calma; as
    // outras linhas (criadas depois) herdam o bloqueio.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Servidor servidor(cfg);
    if (!servidor.iniciar(erro)) {
        std::cerr << "vexilo-servicos: " << erro << "\n";
        return 1;
    }
    std::thread vigia([&] {
        int sinal = 0;
        sigwait(&sinais, &sinal);
        servidor.parar();
    });
    servidor.atender();
    servidor.encerrar();
    // A linha dos sinais pode estar esperando ainda (parada por outro motivo).
    if (vigia.joinable()) {
        pthread_kill(vigia.native_handle(), SIGTERM);
        vigia.join();
    }
    return 0;
}
