/*
 * Shared helpers for the service's request handlers: a per-hour count of new registrations per
 * client address, finding the client address behind configured proxies, reading form and query
 * fields, and writing no-store text or HTML responses inside a short page. Only the registration
 * counter keeps state, guarded by its own mutex so concurrent handlers can call it; the other
 * functions are stateless.
 */
#include "Contexto.h"

#include "Util.h"

#include <ctime>

bool LimiteCadastros::permitir(const std::string& ip) {
    // A limit of zero or less turns the check off, before the lock is even taken.
    if (gPorHora <= 0)
        return true;
    std::lock_guard<std::mutex> trava(gTrava);
    // The window is the hour number since the epoch, and all counts are dropped when it changes,
    // so limits reset on clock-hour boundaries: with 30 per hour, an address that used 30 at 10:59
    // may register again at 11:00.
    const int64_t janela = int64_t(std::time(nullptr)) / 3600;
    if (janela != gJanela) {
        gJanela = janela;
        gContagem.clear();
    }
    // operator[] creates a zero entry for an address seen for the first time, so the map holds
    // only addresses seen in the current hour.
    int64_t& n = gContagem[ip];
    // Refused requests are not counted, so a count never passes the limit.
    if (n >= gPorHora)
        return false;
    ++n;
    return true;
}

std::string Contexto::ipCliente(const httplib::Request& req) const {
    const std::string direto = req.remote_addr;
    // When the direct peer is not a configured proxy, the header is ignored, since any client can
    // send it.
    if (!cfg.proxies.count(direto))
        return direto;
    std::vector<std::string> cadeia;
    // Every occurrence of the header is split on commas and trimmed, in order, so several headers
    // form one chain.
    for (size_t i = 0; i < req.get_header_value_count("X-Forwarded-For"); ++i)
        for (const std::string& p : util::dividir(req.get_header_value("X-Forwarded-For", i), ','))
            if (std::string t = util::aparar(p); !t.empty())
                cadeia.push_back(std::move(t));
    for (auto it = cadeia.rbegin(); it != cadeia.rend(); ++it)
        if (!cfg.proxies.count(*it))
            return it->size() <= 64 ? *it : direto;
    // An empty chain, or one made only of proxies, gives the proxy's own address.
    return direto;
}

std::string campo(const httplib::Request& req, const std::string& nome) {
    // A multipart part wins over a parameter of the same name; a field absent from both gives an
    // empty string, the same as an empty value.
    if (req.has_file(nome))
        return util::aparar(req.get_file_value(nome).content);
    if (req.has_param(nome))
        return util::aparar(req.get_param_value(nome));
    return {};
}

std::string consultaCrua(const httplib::Request& req) {
    const size_t q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

std::multimap<std::string, std::string> paresConsulta(std::string_view consulta) {
    std::multimap<std::string, std::string> r;
    for (const std::string& par : util::dividir(consulta, '&')) {
        if (par.empty())
            continue;
        // A pair without "=" becomes a name with an empty value: "a&b=1&&a=2" gives a="", b="1",
        // a="2", and the empty segment is skipped. The multimap keeps repeated names.
        const size_t igual = par.find('=');
        r.emplace(util::decodificarPorcento(par.substr(0, igual)),
                  igual == std::string::npos ? std::string()
                                             : util::decodificarPorcento(par.substr(igual + 1)));
    }
    return r;
}

void responderTexto(httplib::Response& res, int status, const std::string& corpo) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(corpo, "text/plain; charset=utf-8");
}

void responderHtml(httplib::Response& res, int status, const std::string& corpo) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    // No script source is allowed, and forms may post only to this origin, which the unsubscribe
    // confirmation form needs.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_content(corpo, "text/html; charset=utf-8");
}

// The title is escaped here, but `conteudo` is inserted as is, so callers must escape any user
// text inside it.
std::string paginaHtml(const std::string& titulo, const std::string& conteudo) {
    return "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<meta name=\"robots\" content=\"noindex\">"
           "<title>" +
           util::escaparHtml(titulo) +
           "</title>"
           "<style>body{font-family:Arial,Helvetica,sans-serif;background:#f4f5f7;color:#222;"
           "margin:0;padding:2em 1em}main{max-width:34em;margin:auto;background:#fff;"
           "border-radius:8px;padding:1.5em 2em;box-shadow:0 1px 4px #0002}"
           "h1{font-size:1.3em}button{font-size:1em;padding:.6em 1.4em;border:0;"
           "border-radius:4px;background:#1a73e8;color:#fff;cursor:pointer}"
           "code{word-break:break-all}</style></head><body><main><h1>" +
           util::escaparHtml(titulo) + "</h1>" + conteudo + "</main></body></html>\n";
}
