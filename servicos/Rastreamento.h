#pragma once

#include "Contexto.h"
#include "Geoip.h"
#include "Util.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

// Um evento do rastreamento com as colunas da tbTags do Vexilo.
struct Evento {
    int64_t idUser = 0;
    std::string ip, urlOrigem, urlAcesso, email, phone, idparam, name;
    std::string navegador, dispositivo, so, userAgent;
    Local local;
    util::Instante quando;
};

// A assinatura de um link de clique: HMAC-SHA256 com o segredo do usuário sobre a
// consulta decodificada de "id=" até antes de "&ass=", seguida do link decodificado.
std::string assinaturaClique(std::string_view segredo, std::string_view consulta,
                             std::string_view link);

// Um endereço de clique desmontado (a consulta crua, como veio no pedido).
struct CliqueLido {
    bool temLink = false;
    bool temAssinatura = false;
    std::string consulta;     // decodificada, de "id=" até antes de "&ass=" (ou de "&link=")
    std::string assinatura;   // como veio
    std::string link;         // decodificado
    std::string consultaCrua; // a parte dos parâmetros, ainda codificada
};
CliqueLido lerClique(std::string_view consultaCrua);

// Grava eventos em lotes numa conexão própria: cada pedido espera o COMMIT do lote em
// que entrou antes de ser respondido, e muitos pedidos dividem uma sincronização do
// disco.
class GravadorEventos {
public:
    GravadorEventos(const std::string& caminhoBanco, const std::string& sincronia);
    ~GravadorEventos();
    // Bloqueia até o evento estar confirmado no banco; false se a gravação falhou.
    bool gravar(const Evento& e);
    // Grava o que está na fila e para a linha de gravação.
    void parar();

private:
    // Mora na pilha de quem pede: o gravador só mexe nela antes de anunciar o lote.
    struct Pendente {
        const Evento* evento;
        bool ok = false;
    };
    void laco();
    void esperarLote(uint64_t lote);
    void anunciarLote(uint64_t lote);

    Conexao gConexao;
    std::mutex gTrava;
    std::condition_variable gTemTrabalho;
    // Quem chega entra no lote aberto; o gravador leva a fila inteira (no máximo uma
    // entrada por linha de atendimento) e abre o seguinte.
    std::vector<Pendente*> gFila;
    uint64_t gLoteAberto = 1;
    bool gParar = false;
    // O último lote confirmado, um contador para os lotes pares e outro para os ímpares.
    // Quem espera dorme no contador do seu lote (futex) e o gravador acorda todos de uma
    // vez com uma chamada só; os do lote seguinte, no outro contador, continuam dormindo.
    // Acordar pedido a pedido (um semáforo ou uma condição por pedido) deixava a linha
    // de gravação parada em uma chamada ao núcleo por pedido a cada lote.
    std::atomic<uint32_t> gConcluido[2] = {0, uint32_t(-1)};
    std::thread gLinha;
};

class Rastreamento {
public:
    Rastreamento(Contexto& ctx, const std::string& caminhoBanco, const Geoip& geo);
    void registrarRotas(httplib::Server& s);
    void parar() { gGravador.parar(); }
    // Apaga os eventos mais velhos que a guarda configurada.
    void limpar();

private:
    void pixel(const httplib::Request& req, httplib::Response& res);
    void clique(const httplib::Request& req, httplib::Response& res);
    void proc(const httplib::Request& req, httplib::Response& res);
    Evento montarEvento(const httplib::Request& req, int64_t idUser,
                        const std::multimap<std::string, std::string>& pares);
    // O segredo do usuário, vazio quando o usuário não existe.
    std::string segredoDe(int64_t idUser) const;
    bool autorizado(const httplib::Request& req, int64_t& idUser) const;

    Contexto& gCtx;
    const Geoip& gGeo;
    GravadorEventos gGravador;
    mutable std::shared_mutex gTravaUsuarios;
    std::unordered_map<int64_t, std::string> gSegredos;
};
