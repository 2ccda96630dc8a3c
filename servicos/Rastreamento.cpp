/*
 * Records tracking events from a pixel route and a signed click-redirect route. A form endpoint
 * also registers users, lets them download their events and deletes old ones. Each user's secret
 * is loaded into a map at construction and guarded by a shared mutex. Events are built from the
 * request, geolocated and passed to GravadorEventos, whose one background thread inserts them in
 * batches while each caller waits. A request that records an event gets its normal reply only
 * after gravar returns true.
 */
#include "Rastreamento.h"

#include "Dispositivo.h"
#include "Util.h"

#include <climits>
#include <linux/futex.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// GIF transparente de 1×1, 43 bytes.
const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                              0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                              0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

// Cap, in bytes, on each stored header or parameter value.
constexpr size_t kMaxValor = 1000;

std::string cortar(std::string s) {
    if (s.size() > kMaxValor)
        s.resize(kMaxValor);
    return s;
}

// When a name repeats, multimap::find may return any of its values, cut to kMaxValor.
std::string primeiro(const std::multimap<std::string, std::string>& pares,
                     const std::string& nome) {
    const auto it = pares.find(nome);
    return it == pares.end() ? std::string() : cortar(it->second);
}

// The signature is checked for form before it is compared.
bool hexMinusculo64(std::string_view s) {
    if (s.size() != 64)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// O destino de um redirecionamento: só http e https, sem quebras de linha.
bool destinoRedirecionavel(const std::string& link) {
    // The scheme check ignores case. The control-character scan runs on the original link, so no
    // byte below 0x20 and no 0x7F can reach the Location header.
    const std::string l = util::minusculas(link);
    if (!util::comecaCom(l, "http://") && !util::comecaCom(l, "https://"))
        return false;
    for (unsigned char c : link)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

// The key is the user's secret. The message is the decoded query followed directly by the decoded
// link, with no separator.
std::string assinaturaClique(std::string_view segredo, std::string_view consulta,
                             std::string_view link) {
    std::string mensagem(consulta);
    mensagem.append(link);
    return util::hmacSha256Hex(segredo, mensagem);
}

CliqueLido lerClique(std::string_view crua) {
    CliqueLido r;
    // Os parâmetros começam em "id=" (o primeiro da consulta).
    size_t inicio = 0;
    if (!util::comecaCom(crua, "id=")) {
        const size_t p = crua.find("&id=");
        inicio = p == std::string_view::npos ? 0 : p + 1;
    }
    std::string_view resto = crua.substr(inicio);
    // Tudo depois do primeiro "&link=" é o link, com os "&" e "=" dele.
    const size_t posLink = resto.find("&link=");
    std::string_view antes = resto;
    if (posLink != std::string_view::npos) {
        r.temLink = true;
        r.link = util::decodificarPorcento(resto.substr(posLink + 6));
        antes = resto.substr(0, posLink);
    }
    const size_t posAss = antes.rfind("&ass=");
    if (posAss != std::string_view::npos) {
        r.temAssinatura = true;
        r.assinatura = std::string(antes.substr(posAss + 5));
        antes = antes.substr(0, posAss);
    }
    r.consultaCrua = std::string(antes);
    r.consulta = util::decodificarPorcento(antes);
    return r;
}

// ---- gravador ---------------------------------------------------------------------------

GravadorEventos::GravadorEventos(const std::string& caminhoBanco, const std::string& sincronia)
    : gConexao(caminhoBanco, sincronia) {
    // Among the shown code, only this thread uses gConexao.
    gLinha = std::thread([this] { laco(); });
}

GravadorEventos::~GravadorEventos() {
    parar();
}

void GravadorEventos::parar() {
    {
        std::lock_guard<std::mutex> trava(gTrava);
        // A call after the thread has already been joined does nothing.
        if (gParar && !gLinha.joinable())
            return;
        gParar = true;
    }
    // The worker exits only when the queue is empty, so events queued before the stop are still
    // written.
    gTemTrabalho.notify_all();
    if (gLinha.joinable())
        gLinha.join();
}

bool GravadorEventos::gravar(const Evento& e) {
    // The Pendente lives on this caller's stack. The wait below keeps it alive until the worker
    // has written ok.
    Pendente p{&e};
    uint64_t lote = 0;
    {
        std::lock_guard<std::mutex> trava(gTrava);
        if (gParar)
            return false;
        gFila.push_back(&p);
        // This is the number the worker gives the next swap, because the push, the swap and the
        // increment all happen under gTrava.
        lote = gLoteAberto;
    }
    gTemTrabalho.notify_one();
    esperarLote(lote);
    return p.ok;
}

// O contador guarda o número do lote em 32 bits; a diferença com sinal continua certa
// quando o número dá a volta.
void GravadorEventos::esperarLote(uint64_t lote) {
    // Batches alternate between two counters by parity, so announcing batch n does not wake
    // callers waiting for n+1. For example, with batch 7 awaited and the slot at 5, the caller
    // sleeps. After a wrap, visto 1 against alvo 0xFFFFFFFF gives 2, so the wait is over.
    std::atomic<uint32_t>& contador = gConcluido[lote & 1];
    const uint32_t alvo = uint32_t(lote);
    for (;;) {
        const uint32_t visto = contador.load(std::memory_order_acquire);
        if (int32_t(visto - alvo) >= 0)
            return;
        // Dorme só se o contador ainda for o visto; um anúncio no meio faz voltar na hora.
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&contador), FUTEX_WAIT_PRIVATE, visto,
                nullptr, nullptr, 0);
    }
}

void GravadorEventos::anunciarLote(uint64_t lote) {
    std::atomic<uint32_t>& contador = gConcluido[lote & 1];
    // The release store pairs with the acquire load in esperarLote, so the ok flags are visible to
    // every caller that wakes.
    contador.store(uint32_t(lote), std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&contador), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}

void GravadorEventos::laco() {
    Comando inserir = gConexao.preparar(
        "INSERT INTO eventos (id_user, ip, url_origem, url_acesso, data_hora, data, email, phone, "
        "idparam, name, cidade, uf, pais, hora, minuto, segundo, navegador, dispositivo, so, "
        "user_agent, epoca) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
        "?15, ?16, ?17, ?18, ?19, ?20, ?21)");
    std::vector<Pendente*> lote;
    for (;;) {
        uint64_t numero = 0;
        {
            std::unique_lock<std::mutex> trava(gTrava);
            // On a stop request with items still queued, one more batch is written before the
            // thread returns.
            gTemTrabalho.wait(trava, [&] { return gParar || !gFila.empty(); });
            if (gFila.empty() && gParar)
                return;
            // Um lote é tudo o que chegou enquanto o anterior gravava: cada linha de
            // atendimento tem no máximo um evento na fila, então o lote tem teto.
            lote.swap(gFila);
            // lote was cleared after the last batch, so the swap leaves gFila empty.
            numero = gLoteAberto++;
        }
        // There is one transaction per batch, so one database error fails every event in it.
        bool ok = true;
        try {
            Conexao::Transacao t(gConexao);
            for (const Pendente* p : lote) {
                const Evento& e = *p->evento;
                inserir.reiniciar();
                inserir.ligar(1, e.idUser)
                    .ligar(2, e.ip)
                    .ligar(3, e.urlOrigem)
                    .ligar(4, e.urlAcesso)
                    .ligar(5, e.quando.dataHora)
                    .ligar(6, e.quando.data)
                    .ligar(7, e.email)
                    .ligar(8, e.phone)
                    .ligar(9, e.idparam)
                    .ligar(10, e.name)
                    .ligar(11, e.local.cidade)
                    .ligar(12, e.local.uf)
                    .ligar(13, e.local.pais)
                    .ligar(14, int64_t(e.quando.hora))
                    .ligar(15, int64_t(e.quando.minuto))
                    .ligar(16, int64_t(e.quando.segundo))
                    .ligar(17, e.navegador)
                    .ligar(18, e.dispositivo)
                    .ligar(19, e.so)
                    .ligar(20, e.userAgent)
                    .ligar(21, e.quando.epoca);
                inserir.executar();
            }
            t.confirmar();
        } catch (const ErroBanco&) {
            ok = false;
        }
        for (Pendente* p : lote)
            p->ok = ok;
        lote.clear();
        // Depois daqui nenhuma Pendente deste lote é tocada: quem esperava pode sair.
        anunciarLote(numero);
    }
}

// ---- rastreamento -----------------------------------------------------------------------

Rastreamento::Rastreamento(Contexto& ctx, const std::string& caminhoBanco, const Geoip& geo)
    : gCtx(ctx), gGeo(geo), gGravador(caminhoBanco, ctx.cfg.sincronia) {
    // Every secret is loaded at startup. Users registered later are added by proc action 4.
    auto a = gCtx.banco.acessar();
    Comando c = a->preparar("SELECT id_user, segredo FROM rastreamento_usuarios");
    while (c.proxima())
        gSegredos.emplace(c.inteiro(0), c.texto(1));
}

// An empty result means an unknown user, and every caller treats it as not authorized.
std::string Rastreamento::segredoDe(int64_t idUser) const {
    std::shared_lock<std::shared_mutex> trava(gTravaUsuarios);
    const auto it = gSegredos.find(idUser);
    return it == gSegredos.end() ? std::string() : it->second;
}

void Rastreamento::registrarRotas(httplib::Server& s) {
    s.Get("/tag/img/?",
          [this](const httplib::Request& req, httplib::Response& res) { pixel(req, res); });
    s.Get("/tag/link/?",
          [this](const httplib::Request& req, httplib::Response& res) { clique(req, res); });
    s.Post("/tag/proc.php",
           [this](const httplib::Request& req, httplib::Response& res) { proc(req, res); });
    s.Get("/tag/myip.php", [this](const httplib::Request& req, httplib::Response& res) {
        responderTexto(res, 200, gCtx.ipCliente(req));
    });
}

Evento Rastreamento::montarEvento(const httplib::Request& req, int64_t idUser,
                                  const std::multimap<std::string, std::string>& pares) {
    Evento e;
    e.idUser = idUser;
    e.ip = gCtx.ipCliente(req);
    e.urlOrigem = cortar(req.get_header_value("Referer"));
    e.email = primeiro(pares, "email");
    e.phone = primeiro(pares, "phone");
    e.idparam = primeiro(pares, "idparam");
    e.name = primeiro(pares, "name");
    e.userAgent = cortar(req.get_header_value("User-Agent"));
    const InfoAgente info = classificarAgente(e.userAgent);
    e.navegador = info.navegador;
    e.dispositivo = info.dispositivo;
    e.so = info.so;
    e.local = gGeo.consultar(e.ip);
    e.quando = util::agora();
    return e;
}

void Rastreamento::pixel(const httplib::Request& req, httplib::Response& res) {
    // A missing, non-numeric or unknown id still gets the GIF, just without a recorded event.
    const auto pares = paresConsulta(consultaCrua(req));
    int64_t id = 0;
    const auto it = pares.find("id");
    if (it != pares.end() && util::lerInteiro(util::aparar(it->second), id) &&
        !segredoDe(id).empty()) {
        // Gravado antes de responder: uma abertura respondida nunca se perde.
        if (!gGravador.gravar(montarEvento(req, id, pares))) {
            responderTexto(res, 503, "indisponível");
            return;
        }
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache, no-store, must-revalidate, max-age=0, private");
    res.set_header("Pragma", "no-cache");
    res.set_header("Expires", "0");
    res.set_content(std::string(reinterpret_cast<const char*>(kGif), sizeof kGif), "image/gif");
}

void Rastreamento::clique(const httplib::Request& req, httplib::Response& res) {
    const CliqueLido c = lerClique(consultaCrua(req));
    if (!c.temLink || c.link.empty()) {
        responderHtml(res, 400, paginaHtml("Link incompleto", "<p>Este link não tem destino.</p>"));
        return;
    }
    const auto pares = paresConsulta(c.consultaCrua);
    int64_t id = 0;
    const auto it = pares.find("id");
    const bool temId = it != pares.end() && util::lerInteiro(util::aparar(it->second), id);
    const std::string segredo = temId ? segredoDe(id) : std::string();
    // Redirecting needs a registered id, a well-formed signature and a match with the HMAC of the
    // query and link.
    const bool valido =
        !segredo.empty() && c.temAssinatura && hexMinusculo64(c.assinatura) &&
        util::iguaisSeguro(assinaturaClique(segredo, c.consulta, c.link), c.assinatura);
    if (!valido || !destinoRedirecionavel(c.link)) {
        // Sem assinatura válida o serviço não leva ninguém a lugar nenhum: mostra o
        // destino e deixa a pessoa decidir.
        const std::string destino = util::escaparHtml(c.link);
        std::string corpo = "<p>Este link não foi reconhecido por este serviço, por isso você "
                            "não foi levado automaticamente ao destino.</p><p>Destino indicado "
                            "no link:</p><p><code>" +
                            destino + "</code></p>";
        // The clickable link is offered only for destinations that pass destinoRedirecionavel. The
        // same escaped text fills both the code block and the href.
        if (destinoRedirecionavel(c.link))
            corpo += "<p>Só siga para esse endereço se você confia nele: <a href=\"" + destino +
                     "\" rel=\"noopener noreferrer nofollow\">abrir o destino</a>.</p>";
        responderHtml(res, 403, paginaHtml("Link não verificado", corpo));
        return;
    }
    // Only verified clicks are recorded, with the destination stored as urlAcesso.
    Evento e = montarEvento(req, id, pares);
    e.urlAcesso = cortar(c.link);
    if (!gGravador.gravar(e)) {
        responderTexto(res, 503, "indisponível");
        return;
    }
    res.status = 302;
    res.set_header("Location", c.link);
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
}

bool Rastreamento::autorizado(const httplib::Request& req, int64_t& idUser) const {
    // An unknown user fails this check, because its secret is empty.
    if (!util::lerInteiro(campo(req, "iduser"), idUser))
        return false;
    const std::string segredo = segredoDe(idUser);
    return !segredo.empty() && util::iguaisSeguro(segredo, campo(req, "segredo"));
}

void Rastreamento::proc(const httplib::Request& req, httplib::Response& res) {
    const std::string action = campo(req, "action");
    try {
        if (action == "4") {
            if (!gCtx.cadastros.permitir(gCtx.ipCliente(req))) {
                // "0" with 429 tells the client that registration is throttled.
                responderTexto(res, 429, "0");
                return;
            }
            const std::string segredo = util::aleatorioHex(32);
            int64_t id = 0;
            {
                auto a = gCtx.banco.acessar();
                a->preparar("INSERT INTO rastreamento_usuarios (segredo, criado) VALUES (?1, ?2)")
                    .ligar(1, segredo)
                    .ligar(2, util::agora().dataHora)
                    .executar();
                id = a->ultimoId();
            }
            {
                // The new secret goes into the map only after its row is stored.
                std::unique_lock<std::shared_mutex> trava(gTravaUsuarios);
                gSegredos.emplace(id, segredo);
            }
            responderTexto(res, 200, std::to_string(id) + "\r\n" + segredo + "\r\n");
            return;
        }
        if (action != "2" && action != "5") {
            responderTexto(res, 400, "erro=ação desconhecida");
            return;
        }
        int64_t id = 0;
        if (!autorizado(req, id)) {
            responderTexto(res, 403, "erro=usuário ou segredo inválido");
            return;
        }
        if (action == "2") {
            int64_t desde = 0;
            const std::string idtag = campo(req, "idtag");
            // An empty idtag means from the start. Otherwise only larger id_tag values are sent,
            // so the client pages by passing the last id_tag it received.
            if (!idtag.empty() && !util::lerInteiro(idtag, desde)) {
                responderTexto(res, 400, "erro=idtag inválido");
                return;
            }
            static const char* kColunas[] = {
                "id_tag",      "id_user", "ip",        "url_origem", "url_acesso", "data_hora",
                "data",        "email",   "phone",     "idparam",    "name",       "cidade",
                "uf",          "pais",    "hora",      "minuto",     "segundo",    "navegador",
                "dispositivo", "so",      "user_agent"};
            std::string sql = "SELECT ";
            for (size_t i = 0; i < std::size(kColunas); ++i)
                sql += (i ? ", " : "") + std::string(kColunas[i]);
            sql += " FROM eventos WHERE id_user = ?1 AND id_tag > ?2 ORDER BY id_tag LIMIT ?3";
            std::string corpo;
            auto a = gCtx.banco.acessar();
            Comando c = a->preparar(sql);
            // At most limiteEventosDownload rows are returned per call.
            c.ligar(1, id).ligar(2, desde).ligar(3, gCtx.cfg.limiteEventosDownload);
            while (c.proxima()) {
                for (size_t i = 0; i < std::size(kColunas); ++i) {
                    if (i)
                        corpo += ";;";
                    corpo += kColunas[i];
                    corpo += '=';
                    // Each row is "name=value" pairs joined by ";;", one row per line.
                    corpo += util::valorDeLinha(c.texto(int(i)), ";;");
                }
                corpo += "\r\n";
            }
            responderTexto(res, 200, corpo);
            return;
        }
        // action 5: o que passou do prazo de descarte some (o resto fica para quem pede
        // "estatísticas mais antigas").
        const int64_t limite = util::agora().epoca - gCtx.cfg.rastreamentoDiasDescarte * 86400;
        auto a = gCtx.banco.acessar();
        a->preparar("DELETE FROM eventos WHERE id_user = ?1 AND epoca < ?2")
            .ligar(1, id)
            .ligar(2, limite)
            .executar();
        responderTexto(res, 200, "ok");
    } catch (const ErroBanco& e) {
        responderTexto(res, 503, "erro=banco indisponível");
    }
}

// Deletes every user's events older than rastreamentoDiasGuarda days. Database errors are not
// caught here.
void Rastreamento::limpar() {
    const int64_t limite = util::agora().epoca - gCtx.cfg.rastreamentoDiasGuarda * 86400;
    auto a = gCtx.banco.acessar();
    a->preparar("DELETE FROM eventos WHERE epoca < ?1").ligar(1, limite).executar();
}
