#pragma once

#include "Banco.h"
#include "Configuracao.h"
#include "Httplib.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// Conta cadastros novos por endereço de origem numa janela de uma hora: criar
// identidades é de graça para quem pede, e cada uma ocupa o banco.
class LimiteCadastros {
public:
    explicit LimiteCadastros(int64_t porHora) : gPorHora(porHora) {}
    // true quando ainda cabe (e já conta este).
    bool permitir(const std::string& ip);

private:
    std::mutex gTrava;
    int64_t gPorHora;
    int64_t gJanela = 0;
    std::map<std::string, int64_t> gContagem;
};

// O que todas as partes do serviço usam: a configuração, o banco geral e as regras de
// quem é o cliente.
struct Contexto {
    Contexto(Configuracao c, const std::string& caminhoBanco)
        : cfg(std::move(c)), banco(caminhoBanco, cfg.sincronia),
          cadastros(cfg.limiteCadastrosIpHora) {}

    Configuracao cfg;
    BancoGeral banco;
    LimiteCadastros cadastros;

    // O endereço de quem pediu. O X-Forwarded-For só vale quando a conexão vem de um
    // proxy configurado, e então vale o último endereço da lista que não é um dos
    // proxies (os anteriores quem escreveu foi o próprio cliente).
    std::string ipCliente(const httplib::Request& req) const;
};

// Um campo de formulário: multipart primeiro, depois corpo urlencoded ou consulta. Os
// clientes do Vexilo aparam nomes e valores; aqui também.
std::string campo(const httplib::Request& req, const std::string& nome);
// A consulta crua (depois do "?"), sem decodificar.
std::string consultaCrua(const httplib::Request& req);
// Os pares nome=valor da consulta, decodificados só nos %XX.
std::multimap<std::string, std::string> paresConsulta(std::string_view consulta);

void responderTexto(httplib::Response& res, int status, const std::string& corpo);
void responderHtml(httplib::Response& res, int status, const std::string& corpo);
// Página curta em português, com o título e o conteúdo (já em HTML).
std::string paginaHtml(const std::string& titulo, const std::string& conteudo);
