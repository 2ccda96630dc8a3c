#pragma once

#include <memory>
#include <string>

// Cidade, estado e país de um endereço IP, por um banco no formato da libmaxminddb
// (GeoLite2-City ou compatível). Sem banco configurado, ou compilado sem a biblioteca,
// tudo fica vazio.
struct Local {
    std::string cidade;
    std::string uf;   // a sigla do estado ("SP")
    std::string pais; // o nome do país em português quando o banco tem ("Brasil")
};

class Geoip {
public:
    Geoip();
    ~Geoip();
    Geoip(const Geoip&) = delete;
    Geoip& operator=(const Geoip&) = delete;

    // Abre o arquivo; false com o motivo.
    bool abrir(const std::string& caminho, std::string& erro);
    bool aberto() const;
    // Pode ser chamado de várias linhas ao mesmo tempo.
    Local consultar(const std::string& ip) const;

    static bool disponivel(); // compilado com a libmaxminddb

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
