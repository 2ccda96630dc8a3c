#pragma once

#include "ProcessoServico.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace teste {

// Formulário multipart com campos de texto, na ordem dada.
inline httplib::MultipartFormDataItems
formulario(std::initializer_list<std::pair<std::string, std::string>> campos) {
    httplib::MultipartFormDataItems itens;
    for (const auto& [n, v] : campos)
        itens.push_back({n, v, "", ""});
    return itens;
}

struct Identidade {
    std::string id;
    std::string segredo;
};

// As duas linhas de uma resposta de cadastro.
inline Identidade lerIdentidade(const httplib::Result& r) {
    Identidade i;
    if (!r || r->status != 200)
        return i;
    const auto l = linhas(r->body);
    if (l.size() >= 2) {
        i.id = l[0];
        i.segredo = l[1];
    }
    return i;
}

inline Identidade novaIdentidadeRastreamento(httplib::Client& c) {
    return lerIdentidade(c.Post("/tag/proc.php", formulario({{"action", "4"}})));
}

// HMAC-SHA256 calculado aqui, sem o código do serviço, como o cliente do Vexilo faz.
inline std::string hmacHex(const std::string& chave, const std::string& msg) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), chave.data(), int(chave.size()),
         reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), md, &n);
    static const char* d = "0123456789abcdef";
    std::string r;
    for (unsigned i = 0; i < n; ++i) {
        r.push_back(d[md[i] >> 4]);
        r.push_back(d[md[i] & 15]);
    }
    return r;
}

// Os eventos de um usuário (action=2), um mapa de campos por linha.
inline std::vector<std::map<std::string, std::string>>
eventos(httplib::Client& c, const Identidade& u, const std::string& desde = "0") {
    std::vector<std::map<std::string, std::string>> r;
    auto res = c.Post(
        "/tag/proc.php",
        formulario({{"action", "2"}, {"iduser", u.id}, {"idtag", desde}, {"segredo", u.segredo}}));
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "sem resposta");
    if (!res)
        return r;
    for (const std::string& l : linhas(res->body))
        if (!l.empty())
            r.push_back(campos(l));
    return r;
}

} // namespace teste
