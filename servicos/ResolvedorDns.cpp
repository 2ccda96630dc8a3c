/*
 * Decides whether a domain can receive mail by asking its MX records and, when there are none, its
 * A and then AAAA records. The queries go through a libresolv state kept per thread in tEstado,
 * configured from the constructor's server or from the system defaults. consultar checks an
 * hour-long cache under a mutex and resolves outside it. Only definite answers are cached, so a
 * failure is asked again on the next call.
 */
#include "ResolvedorDns.h"

#include "Util.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <ctime>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

namespace {

// When the cache reaches this size it is emptied whole rather than evicting single entries.
constexpr size_t kMaxCache = 500000;

// Estado do resolvedor de uma linha, refeito quando a configuração muda.
struct EstadoLinha {
    struct __res_state st {};
    bool iniciado = false;
    // The resolver object that configured this state. A thread that serves two ResolvedorDns with
    // different servers rebuilds the state on each switch.
    const void* dono = nullptr;
    ~EstadoLinha() {
        if (iniciado)
            res_nclose(&st);
    }
};
thread_local EstadoLinha tEstado;

enum class Resposta { registros, semDados, naoExiste, falha };

struct Consulta {
    Resposta r = Resposta::falha;
    int mx = 0;     // registros MX
    int mxNulo = 0; // MX 0 "."
    int enderecos = 0;
};

// h_errno is mapped as follows: HOST_NOT_FOUND goes to naoExiste, NO_DATA to semDados, and
// anything else to falha. An answer that fails to parse stays falha. Only answer records of the
// queried type are counted, so a lone CNAME in the answer ends as semDados.
Consulta perguntar(res_state st, const std::string& nome, int tipo) {
    Consulta c;
    unsigned char buf[4096];
    const int n = res_nquery(st, nome.c_str(), ns_c_in, tipo, buf, sizeof buf);
    if (n < 0) {
        switch (st->res_h_errno) {
        case HOST_NOT_FOUND:
            c.r = Resposta::naoExiste;
            break;
        case NO_DATA:
            c.r = Resposta::semDados;
            break;
        default:
            c.r = Resposta::falha;
            break;
        }
        return c;
    }
    ns_msg msg;
    if (ns_initparse(buf, n, &msg) < 0)
        return c;
    const int total = ns_msg_count(msg, ns_s_an);
    for (int i = 0; i < total; ++i) {
        ns_rr rr;
        if (ns_parserr(&msg, ns_s_an, i, &rr) < 0)
            continue;
        if (ns_rr_type(rr) == ns_t_mx && tipo == ns_t_mx) {
            ++c.mx;
            const unsigned char* d = ns_rr_rdata(rr);
            // A null MX has preference 0 (two zero bytes) followed by the root name, which is a
            // single zero length byte.
            if (ns_rr_rdlen(rr) >= 3 && d[0] == 0 && d[1] == 0 && d[2] == 0)
                ++c.mxNulo;
        } else if ((ns_rr_type(rr) == ns_t_a || ns_rr_type(rr) == ns_t_aaaa) &&
                   ns_rr_type(rr) == tipo) {
            ++c.enderecos;
        }
    }
    c.r = (c.mx || c.enderecos) ? Resposta::registros : Resposta::semDados;
    return c;
}

} // namespace

ResolvedorDns::ResolvedorDns(std::string servidor, int64_t tempoMs)
    : gServidor(std::move(servidor)), gTempoS(int(std::max<int64_t>(1, (tempoMs + 999) / 1000))) {
    if (gServidor.empty())
        return;
    gPadrao = false;
    std::string ip = gServidor;
    if (const size_t p = gServidor.rfind(':'); p != std::string::npos) {
        ip = gServidor.substr(0, p);
        int64_t porta = 0;
        if (!util::lerInteiro(gServidor.substr(p + 1), porta, 65535) || porta == 0) {
            gValido = false;
            return;
        }
        gPorta = uint16_t(porta);
    }
    in_addr a{};
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1) {
        gValido = false;
        return;
    }
    gIp = a.s_addr;
}

void ResolvedorDns::limparCache() {
    std::lock_guard<std::mutex> trava(gTrava);
    gCache.clear();
}

ResolvedorDns::Estado ResolvedorDns::consultar(const std::string& dominio) {
    const int64_t agora = int64_t(std::time(nullptr));
    {
        std::lock_guard<std::mutex> trava(gTrava);
        const auto it = gCache.find(dominio);
        // Expired entries are not removed here; they are overwritten on the next store.
        if (it != gCache.end() && it->second.ate > agora)
            return it->second.estado;
    }
    // The query runs without the lock, so a slow server does not hold up other threads. Two
    // threads may resolve the same domain at once, and the last store wins.
    const Estado e = consultarSemCache(dominio);
    // Uma falha passageira não fica guardada: a próxima lista pergunta de novo.
    if (e != Estado::desconhecido) {
        std::lock_guard<std::mutex> trava(gTrava);
        if (gCache.size() >= kMaxCache)
            gCache.clear();
        gCache[dominio] = {e, agora + 3600};
    }
    return e;
}

ResolvedorDns::Estado ResolvedorDns::consultarSemCache(const std::string& dominio) {
    if (!gValido)
        return Estado::desconhecido;
    EstadoLinha& t = tEstado;
    if (!t.iniciado || t.dono != this) {
        if (t.iniciado)
            res_nclose(&t.st);
        t.st = {};
        if (res_ninit(&t.st) != 0)
            return Estado::desconhecido;
        t.iniciado = true;
        t.dono = this;
        if (!gPadrao) {
            // The nameserver list is replaced by the one configured address. retrans is the wait
            // per try in seconds, and retry gives two tries.
            t.st.nscount = 1;
            t.st.nsaddr_list[0].sin_family = AF_INET;
            t.st.nsaddr_list[0].sin_addr.s_addr = gIp;
            t.st.nsaddr_list[0].sin_port = htons(gPorta);
        }
        t.st.retrans = gTempoS;
        t.st.retry = 2;
        // O nome é absoluto: nada do "search" do resolv.conf entra no meio.
        t.st.options &= ~(unsigned long)(RES_DEFNAMES | RES_DNSRCH);
    }
    // The trailing dot makes the name absolute for res_nquery.
    const std::string nome = dominio + ".";
    const Consulta mx = perguntar(&t.st, nome, ns_t_mx);
    if (mx.r == Resposta::naoExiste)
        return Estado::inexistente;
    if (mx.r == Resposta::falha)
        return Estado::desconhecido;
    // The domain counts as inexistente only when every MX is null. One null MX next to a real one
    // still gives existe.
    if (mx.mx > 0)
        return mx.mxNulo == mx.mx ? Estado::inexistente : Estado::existe;
    // A and AAAA both answering NO_DATA falls through to inexistente.
    for (int tipo : {int(ns_t_a), int(ns_t_aaaa)}) {
        const Consulta a = perguntar(&t.st, nome, tipo);
        if (a.r == Resposta::registros)
            return Estado::existe;
        if (a.r == Resposta::naoExiste)
            return Estado::inexistente;
        if (a.r == Resposta::falha)
            return Estado::desconhecido;
    }
    return Estado::inexistente;
}
