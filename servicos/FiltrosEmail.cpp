/*
 * Offline filters for list validation: a label per rejection reason, a strict ASCII address syntax
 * check, a role-and-trap test on the local part, a foreign country-domain test and a heuristic for
 * machine-made local parts built on Shannon entropy. Every function is pure, and several expect
 * lower-case input. The caller runs them in the order of Motivo.
 */
#include "FiltrosEmail.h"

#include <array>
#include <cmath>

const char* textoMotivo(Motivo m) {
    switch (m) {
    case Motivo::sintaxe:
        return "sintaxe inválida";
    case Motivo::repetido:
        return "repetido";
    case Motivo::armadilha:
        return "armadilha";
    case Motivo::internacional:
        return "outro país";
    case Motivo::empirico:
        return "filtro empírico";
    case Motivo::dominio:
        return "site inexistente";
    case Motivo::nenhum:
        // nenhum, like any value outside the enum, yields an empty string.
        break;
    }
    return "";
}

namespace {

bool letra(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool digito(char c) {
    return c >= '0' && c <= '9';
}

bool rotuloValido(std::string_view r) {
    if (r.empty() || r.size() > 63 || r.front() == '-' || r.back() == '-')
        return false;
    for (char c : r)
        if (!letra(c) && !digito(c) && c != '-')
            return false;
    return true;
}

} // namespace

bool sintaxeValida(std::string_view email) {
    if (email.size() > 254)
        return false;
    const size_t arroba = email.find('@');
    // Exactly one "@" is required; quoted local parts are not supported.
    if (arroba == std::string_view::npos || email.find('@', arroba + 1) != std::string_view::npos)
        return false;
    const std::string_view local = email.substr(0, arroba);
    const std::string_view dominio = email.substr(arroba + 1);
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.')
        return false;
    static const std::string_view permitidos = "!#$%&'*+/=?^_`{|}~.-";
    char anterior = 0;
    for (char c : local) {
        if (!letra(c) && !digito(c) && permitidos.find(c) == std::string_view::npos)
            return false;
        if (c == '.' && anterior == '.')
            return false;
        anterior = c;
    }
    if (dominio.empty() || dominio.size() > 253)
        return false;
    // Splitting keeps empty labels, so "a..b" or a leading or trailing dot produces an empty
    // label, which rotuloValido rejects.
    size_t rotulos = 0, inicio = 0;
    std::string_view ultimo;
    for (;;) {
        const size_t p = dominio.find('.', inicio);
        const std::string_view r = dominio.substr(
            inicio, p == std::string_view::npos ? std::string_view::npos : p - inicio);
        if (!rotuloValido(r))
            return false;
        ++rotulos;
        ultimo = r;
        if (p == std::string_view::npos)
            break;
        inicio = p + 1;
    }
    // At least two labels, so "user@localhost" fails.
    if (rotulos < 2)
        return false;
    // A final label starting with "xn--" skips the letters-only test; exactly "xn--" falls through
    // and fails on the hyphen.
    if (ultimo.size() > 4 && ultimo.substr(0, 4) == "xn--")
        return true;
    if (ultimo.size() < 2)
        return false;
    for (char c : ultimo)
        if (!letra(c))
            return false;
    return true;
}

bool armadilha(std::string_view local) {
    // Endereços de papel que servem à administração dos servidores (RFC 2142 e
    // parecidos): iguais à parte local inteira.
    static const std::array<std::string_view, 12> papeis = {
        "postmaster", "hostmaster", "webmaster", "abuse",  "abuso",  "root",
        "nobody",     "noc",        "security",  "daemon", "usenet", "uucp"};
    // Exact, case-sensitive match on the whole local part, which is why callers lower-case it
    // first.
    for (std::string_view p : papeis)
        if (local == p)
            return true;
    // Palavras de armadilha em qualquer lugar da parte local.
    static const std::array<std::string_view, 16> palavras = {
        "abuse",         "spam",        "noreply",      "no-reply",
        "no_reply",      "no.reply",    "donotreply",   "do-not-reply",
        "do_not_reply",  "naoresponda", "nao-responda", "nao_responda",
        "mailer-daemon", "honeypot",    "blackhole",    "devnull"};
    // Substring match: "abuse.team" or "info-noreply" both count.
    for (std::string_view p : palavras)
        if (local.find(p) != std::string_view::npos)
            return true;
    return false;
}

bool outroPais(std::string_view dominio, const std::set<std::string>& neutros) {
    const size_t ponto = dominio.rfind('.');
    const std::string_view tld =
        ponto == std::string_view::npos ? dominio : dominio.substr(ponto + 1);
    // Only the text after the last dot counts, or the whole string if it has no dot; "com" or any
    // tail that is not two letters is never another country, and "br" never is. `neutros` is
    // matched by exact text.
    if (tld.size() != 2 || !letra(tld[0]) || !letra(tld[1]))
        return false;
    if (tld == "br")
        return false;
    return !neutros.count(std::string(tld));
}

// Bits per byte over byte frequencies: "aabb" gives 1.0, and ten distinct characters give log2 10
// ≈ 3.32.
double entropia(std::string_view s) {
    if (s.empty())
        return 0;
    std::array<int, 256> contagem{};
    for (unsigned char c : s)
        ++contagem[c];
    double h = 0;
    for (int n : contagem)
        if (n) {
            const double p = double(n) / double(s.size());
            h -= p * std::log2(p);
        }
    return h;
}

bool empirico(std::string_view local) {
    static const std::string_view vogais = "aeiouy";
    int consoantes = 0, digitos = 0, trocas = 0;
    std::string alfanum;
    int tipoAnterior = 0; // 1 letra, 2 algarismo
    for (char c : local) {
        if (letra(c)) {
            // A vowel (counting y) resets the consonant run, and each kind of character resets the
            // other kind's run.
            consoantes = vogais.find(c) == std::string_view::npos ? consoantes + 1 : 0;
            digitos = 0;
            if (tipoAnterior == 2)
                ++trocas;
            tipoAnterior = 1;
            alfanum.push_back(c);
        } else if (digito(c)) {
            ++digitos;
            consoantes = 0;
            if (tipoAnterior == 1)
                ++trocas;
            tipoAnterior = 2;
            alfanum.push_back(c);
        } else {
            // Separadores (. _ - +) quebram as sequências.
            consoantes = digitos = 0;
        }
        // Fires as soon as a run reaches its threshold: in "xkcdqwrt" the sixth consonant, "w",
        // returns true.
        if (consoantes >= 6 || digitos >= 14)
            return true;
    }
    // Separators do not reset tipoAnterior, so a switch across "." still counts. For "a1b2c3d4e5":
    // 10 characters, 9 switches and entropy 3.32, so it is flagged.
    return alfanum.size() >= 10 && trocas >= 4 && entropia(alfanum) >= 3.0;
}
