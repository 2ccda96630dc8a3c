/*
 * Asks DNS, through c-ares, whether each domain can receive mail, and drives the queries from a
 * poll loop on the calling thread. verificar keeps one Estado per input domain and launches up to
 * `paralelas` Pergunta objects at a time. Each Pergunta carries its phase, and aoResponder either
 * settles its Estado or moves it from MX to A to AAAA and asks again. Execucao counts the queries
 * in flight, and the loop ends when that count reaches zero. A cancel request calls ares_cancel,
 * so the pending queries come back and are settled as unknown.
 */
#include "lists/VerificadorDominios.h"

#include <ares.h>
#include <arpa/nameser.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Estado = VerificadorDominios::Estado;

// Fases da pergunta de um domínio: MX; sem MX, A; sem A, AAAA.
enum Fase { faseMx, faseA, faseAaaa };

struct Execucao;

// One per domain, passed to c-ares as the callback argument. It lives in `perguntas`, which is
// sized once and never resized, so the pointer stays valid until the answer arrives.
struct Pergunta {
    Execucao* execucao = nullptr;
    std::string nome;
    Fase fase = faseMx;
    Estado* destino = nullptr;
};

struct Execucao {
    ares_channel canal = nullptr;
    int noAr = 0;
    VerificadorDominios::Controle* controle = nullptr;
};

void perguntar(Pergunta* p);

// Every query issued ends here exactly once, which keeps noAr accurate. feitos is only a progress
// counter, so relaxed ordering is enough.
void concluir(Pergunta* p, Estado e) {
    *p->destino = e;
    --p->execucao->noAr;
    p->execucao->controle->feitos.fetch_add(1, std::memory_order_relaxed);
}

// O MX que veio: algum destino de verdade recebe; só o destino "." (MX nulo) não.
// -1: a resposta não tinha MX (só um CNAME, por exemplo).
int avaliarMx(unsigned char* resposta, int tamanho) {
    // The results map as follows: 1 means some real host, 0 means only "." (for example a lone
    // null MX gives 0, which becomes naoRecebe), and 2 means a parse failure.
    ares_mx_reply* mx = nullptr;
    const int st = ares_parse_mx_reply(resposta, tamanho, &mx);
    if (st == ARES_ENODATA)
        return -1;
    if (st != ARES_SUCCESS)
        return 2; // resposta que não se entende: desconhecido
    int r = 0;
    for (ares_mx_reply* m = mx; m; m = m->next)
        if (m->host && m->host[0] != '\0' && std::string(m->host) != ".")
            r = 1;
    ares_free_data(mx);
    return r;
}

// c-ares also calls this on cancellation and on channel destruction, so no query is left
// uncounted.
void aoResponder(void* arg, int status, int /*timeouts*/, unsigned char* resposta, int tamanho) {
    auto* p = static_cast<Pergunta*>(arg);
    if (status == ARES_ECANCELLED || status == ARES_EDESTRUCTION) {
        concluir(p, Estado::desconhecido);
        return;
    }
    if (status == ARES_ENOTFOUND) { // NXDOMAIN
        concluir(p, Estado::naoRecebe);
        return;
    }
    bool semDados = status == ARES_ENODATA;
    // A success in the A or AAAA phase means an address exists, which is enough to receive.
    if (status == ARES_SUCCESS) {
        if (p->fase != faseMx) {
            concluir(p, Estado::recebe);
            return;
        }
        const int mx = avaliarMx(resposta, tamanho);
        if (mx == 1 || mx == 0) {
            concluir(p, mx == 1 ? Estado::recebe : Estado::naoRecebe);
            return;
        }
        if (mx == 2) {
            concluir(p, Estado::desconhecido);
            return;
        }
        // An MX answer without MX records follows the same path as ENODATA.
        semDados = true;
    }
    if (!semDados) {
        // tempo esgotado, SERVFAIL, recusa, conexão recusada, nome inválido...
        concluir(p, Estado::desconhecido);
        return;
    }
    // Trace for a domain that exists but has no data: MX ENODATA leads to A, A ENODATA leads to
    // AAAA, and AAAA ENODATA gives naoRecebe.
    if (p->fase == faseAaaa) {
        concluir(p, Estado::naoRecebe);
        return;
    }
    // The query is reissued without calling concluir, so noAr stays the same: it is still in
    // flight.
    p->fase = p->fase == faseMx ? faseA : faseAaaa;
    perguntar(p);
}

void perguntar(Pergunta* p) {
    const int tipo = p->fase == faseMx ? ns_t_mx : p->fase == faseA ? ns_t_a : ns_t_aaaa;
    ares_query(p->execucao->canal, p->nome.c_str(), ns_c_in, tipo, aoResponder, p);
}

} // namespace

QHash<QString, Estado> VerificadorDominios::verificar(const QStringList& dominios,
                                                      Controle& controle, QString* erro) const {
    QHash<QString, Estado> resultado;
    // Everything starts as desconhecido, so domains never asked keep that state. A repeated domain
    // keeps the value of its last occurrence in the hash.
    std::vector<Estado> estados(std::size_t(dominios.size()), Estado::desconhecido);
    auto devolver = [&] {
        for (qsizetype i = 0; i < dominios.size(); ++i)
            resultado.insert(dominios.at(i), estados[std::size_t(i)]);
        return resultado;
    };
    // Library init runs only once. A failure is remembered, and every later call returns all
    // unknown with the message.
    static std::once_flag iniciada;
    static int inicio = ARES_SUCCESS;
    std::call_once(iniciada, [] { inicio = ares_library_init(ARES_LIB_INIT_ALL); });
    if (inicio != ARES_SUCCESS) {
        if (erro)
            *erro = QString::fromUtf8(ares_strerror(inicio));
        return devolver();
    }

    Execucao ex;
    ex.controle = &controle;
    ares_options opcoes{};
    opcoes.timeout = gOpcoes.tempoMs;
    opcoes.tries = gOpcoes.tentativas;
    const int mascara = ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES;
    int st = ares_init_options(&ex.canal, &opcoes, mascara);
    if (st == ARES_SUCCESS && !gOpcoes.servidor.isEmpty())
        st = ares_set_servers_ports_csv(ex.canal, gOpcoes.servidor.toUtf8().constData());
    if (st != ARES_SUCCESS) {
        if (erro)
            *erro = QString::fromUtf8(ares_strerror(st));
        if (ex.canal)
            ares_destroy(ex.canal);
        return devolver();
    }

    std::vector<Pergunta> perguntas(std::size_t(dominios.size()));
    std::size_t proxima = 0;
    // Clamped so that 0 or a negative value still lets queries start.
    const int limite = std::max(1, gOpcoes.paralelas);
    bool cancelado = false;
    for (;;) {
        // After cancelling, no new queries are launched. The loop keeps running until the
        // cancelled callbacks bring noAr down to zero.
        if (!cancelado && controle.cancelar.load()) {
            cancelado = true;
            ares_cancel(ex.canal); // as que estão no ar voltam como desconhecidas
        }
        while (!cancelado && ex.noAr < limite && proxima < perguntas.size()) {
            Pergunta& p = perguntas[proxima];
            p.execucao = &ex;
            p.nome = dominios.at(qsizetype(proxima)).toStdString();
            p.destino = &estados[proxima];
            ++proxima;
            ++ex.noAr;
            perguntar(&p);
        }
        // This is the only exit: nothing is in flight, and either everything has been launched or
        // the run was cancelled.
        if (ex.noAr == 0 && (cancelado || proxima >= perguntas.size()))
            break;

        ares_socket_t soquetes[ARES_GETSOCK_MAXNUM];
        const int bits = ares_getsock(ex.canal, soquetes, ARES_GETSOCK_MAXNUM);
        std::vector<pollfd> fds;
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
            short eventos = 0;
            if (ARES_GETSOCK_READABLE(bits, i))
                eventos |= POLLIN;
            if (ARES_GETSOCK_WRITABLE(bits, i))
                eventos |= POLLOUT;
            if (eventos)
                fds.push_back({soquetes[i], eventos, 0});
        }
        // Acorda ao menos a cada 100 ms para ver o cancelamento.
        timeval maximo{0, 100000};
        timeval espera{};
        // Waits for the smaller of c-ares' next deadline and the 100 ms cap. For example, a retry
        // due in 40 ms gives 40. The minimum of 1 ms avoids a zero-timeout spin.
        ares_timeout(ex.canal, &maximo, &espera);
        const int ms = int(espera.tv_sec * 1000 + espera.tv_usec / 1000);
        const int prontos = poll(fds.data(), nfds_t(fds.size()), std::max(ms, 1));
        // With no socket ready (or a poll error), calling with bad sockets lets c-ares expire
        // timed-out queries and start their retries.
        if (prontos <= 0) {
            ares_process_fd(ex.canal, ARES_SOCKET_BAD, ARES_SOCKET_BAD); // tempos esgotados
            continue;
        }
        for (const pollfd& f : fds) {
            if (!f.revents)
                continue;
            // Errors and hangups are passed as readable so that c-ares notices the broken socket
            // when it reads.
            const bool ler = f.revents & (POLLIN | POLLERR | POLLHUP);
            const bool escrever = f.revents & POLLOUT;
            ares_process_fd(ex.canal, ler ? f.fd : ARES_SOCKET_BAD,
                            escrever ? f.fd : ARES_SOCKET_BAD);
        }
    }
    ares_destroy(ex.canal);
    return devolver();
}
