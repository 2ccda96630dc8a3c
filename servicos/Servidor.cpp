/*
 * Builds and runs the whole service. iniciar creates the data folder with owner-only permissions,
 * opens the database and its schema, optionally loads GeoIP, and builds the four request handlers
 * around one Contexto. It then configures limits, hooks and routes on the HTTP server, binds the
 * port and starts an hourly maintenance thread. atender blocks serving requests until parar is
 * called from another thread. encerrar must come after that, and stops maintenance before flushing
 * the event writers and finally the log.
 */
#include "Servidor.h"

#include "Contexto.h"
#include "Descadastro.h"
#include "Geoip.h"
#include "Imagens.h"
#include "Rastreamento.h"
#include "Registro.h"
#include "ServidorHttp.h"
#include "Util.h"
#include "Validacao.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {
// The pre-routing handler sets this per worker thread. The logger, running on the same thread
// after the response, subtracts it to get the request's duration.
thread_local std::chrono::steady_clock::time_point tInicio;

// Só o caminho vai para o registro: a consulta leva segredos, tokens e os e-mails dos
// destinatários.
std::string linhaRegistro(const std::string& ip, const httplib::Request& req,
                          const httplib::Response& res) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - tInicio)
                        .count();
    // The path is capped at 200 bytes, and control characters and spaces become '?', so each
    // request stays on one space-separated log line.
    std::string caminho = req.path.size() > 200 ? req.path.substr(0, 200) : req.path;
    for (char& c : caminho)
        if (uint8_t(c) < 0x20 || c == 0x7f || c == ' ')
            c = '?';
    char dur[32];
    // For example, 1234 microseconds prints as "1.2ms".
    std::snprintf(dur, sizeof dur, "%.1fms", double(us) / 1000.0);
    return util::isoUtcAgora() + " " + ip + " " + req.method + " " + caminho + " " +
           std::to_string(res.status) + " " + std::to_string(res.body.size()) + " " + dur;
}
} // namespace

// Members are destroyed in reverse order. The HTTP server and the handlers therefore go before the
// Contexto and Geoip they reference, and the log is destroyed after the Contexto.
struct Servidor::Partes {
    Configuracao cfg;
    Registro registro;
    std::unique_ptr<Contexto> ctx;
    Geoip geo;
    std::unique_ptr<Rastreamento> rastreamento;
    std::unique_ptr<Descadastro> descadastro;
    std::unique_ptr<Validacao> validacao;
    std::unique_ptr<Imagens> imagens;
    ServidorHttp http;
    int porta = 0;

    std::mutex trava;
    std::condition_variable acordar;
    bool parar = false;
    std::thread manutencao;
};

Servidor::Servidor(Configuracao cfg) : p(std::make_unique<Partes>()) {
    p->cfg = std::move(cfg);
}

Servidor::~Servidor() {
    encerrar();
}

int Servidor::porta() const {
    return p->porta;
}

bool Servidor::iniciar(std::string& erro) {
    Configuracao& cfg = p->cfg;
    try {
        std::error_code e;
        fs::create_directories(cfg.dados, e);
        if (e) {
            erro = "não foi possível criar a pasta de dados " + cfg.dados + ": " + e.message();
            return false;
        }
        // Segredos e dados dos usuários: só o dono do serviço lê.
        fs::permissions(cfg.dados, fs::perms::owner_all, fs::perm_options::replace, e);
        const std::string banco = (fs::path(cfg.dados) / "servicos.db").string();
        // Exceptions from here on, such as failing to open the database, are caught below and
        // returned as erro.
        p->ctx = std::make_unique<Contexto>(cfg, banco);
        {
            auto a = p->ctx->banco.acessar();
            criarEsquema(a.c);
        }
        // When abrir fails, it has already filled erro.
        if (!cfg.geoip.empty() && !p->geo.abrir(cfg.geoip, erro))
            return false;
        p->rastreamento = std::make_unique<Rastreamento>(*p->ctx, banco, p->geo);
        p->descadastro = std::make_unique<Descadastro>(*p->ctx);
        p->validacao = std::make_unique<Validacao>(*p->ctx, cfg.dados);
        p->imagens = std::make_unique<Imagens>(*p->ctx, cfg.dados);
    } catch (const std::exception& ex) {
        erro = ex.what();
        return false;
    }
    // A throwaway resolver is built only to check the dns setting's format. An empty setting means
    // the system resolver and is not checked.
    if (!cfg.dns.empty() && !ResolvedorDns(cfg.dns, cfg.dnsTempoMs).valido()) {
        erro = "dns: use ip:porta (IPv4), por exemplo 127.0.0.1:53";
        return false;
    }

    ServidorHttp& s = p->http;
    const int linhas = cfg.linhas;
    // Each accepted connection runs on a pool of cfg.linhas threads.
    s.new_task_queue = [linhas] { return new httplib::ThreadPool(size_t(linhas)); };
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(5);
    s.set_read_timeout(10);
    s.set_write_timeout(10);
    s.set_tcp_nodelay(true);
    const size_t limiteCorpo = size_t(cfg.limiteCorpoKb) * 1024;
    const size_t limiteImagem = size_t(cfg.imagemMaxKb) * 1000 + 64 * 1024;
    const size_t limiteZip = size_t(cfg.limiteUploadValidacaoMb) * 1024 * 1024 + 64 * 1024;
    // The global cap is the largest of the three, so the per-path checks below are the ones that
    // actually bind. For example, a 64 kB limiteCorpoKb gives 65536 bytes.
    s.set_payload_max_length(std::max({limiteCorpo, limiteImagem, limiteZip}));
    // Cada caminho tem o seu limite de corpo, conferido antes de ler o corpo.
    s.set_pre_routing_handler([=](const httplib::Request& req, httplib::Response& res) {
        tInicio = std::chrono::steady_clock::now();
        if (req.method != "POST" && req.method != "PUT")
            return httplib::Server::HandlerResponse::Unhandled;
        // Without Content-Length the size cannot be checked before reading, so the request is
        // refused. The connection is closed along with it.
        if (!req.has_header("Content-Length")) {
            res.set_header("Connection", "close");
            responderTexto(res, 411, "Content-Length obrigatório");
            return httplib::Server::HandlerResponse::Handled;
        }
        size_t limite = limiteCorpo;
        if (req.path == "/img/proc.php")
            limite = limiteImagem;
        else if (req.path == "/proc.jsp")
            limite = limiteZip;
        int64_t tamanho = 0;
        // A negative length cast to uint64_t also exceeds any limit. Closing the connection keeps
        // the unread body from being parsed as a next request.
        if (!util::lerInteiro(req.get_header_value("Content-Length"), tamanho) ||
            uint64_t(tamanho) > limite) {
            res.set_header("Connection", "close");
            responderTexto(res, 413, "corpo grande demais");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                               std::exception_ptr) { responderTexto(res, 500, "erro interno"); });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        p->registro.linha(linhaRegistro(p->ctx->ipCliente(req), req, res));
    });
    p->rastreamento->registrarRotas(s);
    p->descadastro->registrarRotas(s);
    p->validacao->registrarRotas(s);
    p->imagens->registrarRotas(s);
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
        responderTexto(res, 200, "vexilo-servicos\n");
    });

    // Port 0 lets the system pick a free port, and the chosen one is recorded.
    if (cfg.porta == 0) {
        p->porta = s.bind_to_any_port(cfg.endereco);
        if (p->porta <= 0) {
            erro = "não foi possível ligar " + cfg.endereco;
            return false;
        }
    } else {
        if (!s.bind_to_port(cfg.endereco, cfg.porta)) {
            erro = "não foi possível ligar " + cfg.endereco + ":" + std::to_string(cfg.porta);
            return false;
        }
        p->porta = cfg.porta;
    }
    // With no public address configured, the default public base is built from cfg.porta, so a
    // picked port shows up in generated links.
    if (cfg.enderecoPublico.empty())
        p->ctx->cfg.porta = p->porta; // o endereço público padrão usa a porta de verdade

    // Manutenção: limpa o que passou da guarda, na partida e a cada hora.
    p->manutencao = std::thread([this] {
        // The lock is released while cleaning, so encerrar can set parar meanwhile. The predicate
        // wait returns at once on parar. A failed cleanup is logged and tried again an hour later.
        std::unique_lock<std::mutex> trava(p->trava);
        while (!p->parar) {
            trava.unlock();
            try {
                p->rastreamento->limpar();
                p->validacao->limpar();
            } catch (const std::exception& ex) {
                p->registro.aviso(std::string("manutenção falhou: ") + ex.what());
            }
            trava.lock();
            p->acordar.wait_for(trava, std::chrono::hours(1), [this] { return p->parar; });
        }
    });

    p->registro.aviso("vexilo-servicos atendendo em " + cfg.endereco + ":" +
                      std::to_string(p->porta) + " (endereço público " + p->ctx->cfg.base() +
                      ", dados em " + cfg.dados + (p->geo.aberto() ? ", GeoIP ligado" : "") + ")");
    return true;
}

void Servidor::atender() {
    p->http.listen_after_bind();
}

void Servidor::parar() {
    p->http.stop();
}

// The maintenance thread is joined first because it uses rastreamento and validacao. The log is
// flushed last, so messages from the earlier steps still go out.
void Servidor::encerrar() {
    if (!p)
        return;
    {
        std::lock_guard<std::mutex> trava(p->trava);
        p->parar = true;
    }
    p->acordar.notify_all();
    if (p->manutencao.joinable())
        p->manutencao.join();
    // As conexões já terminaram (listen voltou): o que está na fila de gravação é
    // gravado antes de fechar o banco.
    if (p->rastreamento)
        p->rastreamento->parar();
    if (p->validacao)
        p->validacao->parar();
    p->registro.encerrar();
}
