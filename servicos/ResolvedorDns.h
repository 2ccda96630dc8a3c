#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// Se um domínio recebe e-mail, pelo DNS: MX que não seja o "MX nulo" (RFC 7505: um só
// MX 0 "."), ou, sem MX, um endereço A ou AAAA. NXDOMAIN, MX nulo ou nada disso:
// inexistente. Falha do servidor ou tempo esgotado: desconhecido (o endereço fica).
//
// O servidor de nomes é configurável ("ip:porta", só IPv4), para os testes usarem um
// dnsmasq local; vazio usa o /etc/resolv.conf. Guarda as respostas por uma hora.
// Pode ser chamado de várias linhas: cada uma tem o seu estado do resolvedor.
class ResolvedorDns {
public:
    enum class Estado { existe, inexistente, desconhecido };

    ResolvedorDns(std::string servidor, int64_t tempoMs);
    // Falso quando o endereço do servidor não é "ip:porta" nem "ip".
    bool valido() const { return gValido; }
    Estado consultar(const std::string& dominio);
    void limparCache();

private:
    Estado consultarSemCache(const std::string& dominio);

    std::string gServidor;
    uint32_t gIp = 0; // ordem de rede
    uint16_t gPorta = 53;
    int gTempoS = 3;
    bool gValido = true;
    bool gPadrao = true;
    std::mutex gTrava;
    struct Guardado {
        Estado estado;
        int64_t ate;
    };
    std::unordered_map<std::string, Guardado> gCache;
};
