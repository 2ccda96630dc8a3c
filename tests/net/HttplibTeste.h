#pragma once

// Servidores HTTP de teste com a cpp-httplib do Debian. A biblioteca compilada do pacote
// foi feita com estes três recursos ligados; o cabeçalho tem de ver os mesmos, senão as
// classes mudam de forma entre o nosso lado e o da biblioteca.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <QString>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Um servidor em 127.0.0.1, numa porta livre escolhida pelo sistema, atendendo numa
// linha própria. Parado e esperado no destrutor.
class ServidorTeste {
public:
    explicit ServidorTeste(
        std::unique_ptr<httplib::Server> servidor = std::make_unique<httplib::Server>())
        : gServidor(std::move(servidor)) {}
    ~ServidorTeste() { parar(); }
    ServidorTeste(const ServidorTeste&) = delete;
    ServidorTeste& operator=(const ServidorTeste&) = delete;

    httplib::Server& servidor() { return *gServidor; }

    // Liga a porta (já aceitando conexões na fila) e começa a atender. Falso se não ligou.
    bool iniciar() {
        gPorta = gServidor->bind_to_any_port("127.0.0.1");
        if (gPorta <= 0)
            return false;
        gLinha = std::thread([this] { gServidor->listen_after_bind(); });
        // stop() só age depois que o laço de atendimento começou: sem esta espera, um
        // servidor parado logo depois de iniciado ficaria atendendo para sempre.
        for (int i = 0; i < 500 && !gServidor->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return gServidor->is_running();
    }
    void parar() {
        gParando = true;
        if (gLinha.joinable()) {
            gServidor->stop();
            gLinha.join();
        }
    }
    int porta() const { return gPorta; }
    QString base(const QString& esquema = QStringLiteral("http"),
                 const QString& servidor = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("%1://%2:%3").arg(esquema, servidor).arg(gPorta);
    }

    // Espera de um atendimento lento: termina antes se o servidor estiver parando, para o
    // destrutor não ficar preso atrás de um atendimento que ninguém mais quer.
    bool esperarOuParar(int ms) const {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < fim) {
            if (gParando)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    std::unique_ptr<httplib::Server> gServidor;
    std::thread gLinha;
    int gPorta = 0;
    std::atomic<bool> gParando{false};
};

// Os campos de um POST multipart na ordem em que chegaram. Um pedido que não é
// multipart volta com multipart = false.
struct FormularioRecebido {
    bool multipart = false;
    std::vector<std::pair<std::string, std::string>> campos;
    std::vector<std::string> nomesArquivo; // um por campo, vazio nos de texto
};

inline FormularioRecebido lerFormulario(const httplib::Request& req,
                                        const httplib::ContentReader& leitor) {
    FormularioRecebido f;
    f.multipart = req.is_multipart_form_data();
    if (!f.multipart) {
        leitor([](const char*, size_t) { return true; });
        return f;
    }
    leitor(
        [&](const httplib::MultipartFormData& parte) {
            f.campos.emplace_back(parte.name, std::string());
            f.nomesArquivo.push_back(parte.filename);
            return true;
        },
        [&](const char* dados, size_t n) {
            if (!f.campos.empty())
                f.campos.back().second.append(dados, n);
            return true;
        });
    return f;
}
