#pragma once

#include "Contexto.h"
#include "FiltrosEmail.h"
#include "ResolvedorDns.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// O serviço de validação de listas (/proc.jsp): recebe o ZIP com os endereços, analisa
// em segundo plano com os filtros, informa o progresso e entrega o arquivo dos
// rejeitados com os motivos.
class Validacao {
public:
    Validacao(Contexto& ctx, const std::string& pastaDados);
    ~Validacao();
    void registrarRotas(httplib::Server& s);
    void parar();
    // Apaga as análises mais velhas que a guarda configurada.
    void limpar();

private:
    enum Estado { fila = 0, processando = 1, pronto = 2, falhou = 3 };
    struct Trabalho {
        int64_t id = 0;
        std::string token;
        std::atomic<int> estado{fila};
        std::atomic<int64_t> posicao{0}, total{0}, processados{0};
        std::array<std::atomic<int64_t>, 7> contagem{};
        std::atomic<bool> cancelar{false};
        std::mutex trava;
        std::string erro;
        std::vector<std::pair<std::string, Motivo>> rejeitados;
    };
    using PTrabalho = std::shared_ptr<Trabalho>;

    void atender(const httplib::Request& req, httplib::Response& res);
    void baixar(const httplib::Request& req, httplib::Response& res);
    bool autorizado(const std::string& token, const std::string& segredo);
    void receber(const httplib::Request& req, httplib::Response& res, const std::string& token);
    void progresso(httplib::Response& res, const std::string& token);
    void resultado(const httplib::Request& req, httplib::Response& res, const std::string& token);
    void apagar(const std::string& token);
    void apagarArquivos(int64_t id);

    void laco();
    void processar(const PTrabalho& t);
    void falhar(const PTrabalho& t, const std::string& erro);
    bool gravarAnalise(const PTrabalho& t);
    bool lerAnalise(const PTrabalho& t);
    std::string caminho(int64_t id, const char* sufixo) const;

    Contexto& gCtx;
    std::string gPasta;
    ResolvedorDns gDns;
    std::mutex gTrava;
    std::condition_variable gTemTrabalho;
    std::map<std::string, PTrabalho> gTrabalhos; // por token
    std::deque<PTrabalho> gFila;
    bool gParar = false;
    std::vector<std::thread> gLinhas;
};
