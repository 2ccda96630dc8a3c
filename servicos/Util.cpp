/*
 * Small helpers for text, percent and HTML encoding, random values, HMAC and clock formatting. The
 * only state is the per-thread clock cache in agora. The text routines work byte by byte on ASCII
 * and copy any other byte unchanged. The random routines draw from getrandom and throw
 * std::runtime_error when it fails for any reason other than an interruption.
 */
#include "Util.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdexcept>
#include <sys/random.h>

namespace util {

// Strips only space, tab, CR and LF from both ends. A string made only of these gives an empty
// result, because the second loop stops at i.
std::string aparar(std::string_view s) {
    size_t i = 0, f = s.size();
    while (i < f && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    while (f > i && (s[f - 1] == ' ' || s[f - 1] == '\t' || s[f - 1] == '\r' || s[f - 1] == '\n'))
        --f;
    return std::string(s.substr(i, f - i));
}

// ASCII only: the bytes of UTF-8 letters such as "É" pass through unchanged.
std::string minusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

// Always returns at least one piece: "" gives {""}, "a,,b" gives {"a", "", "b"}, and a trailing
// separator adds an empty last piece.
std::vector<std::string> dividir(std::string_view s, char separador) {
    std::vector<std::string> r;
    size_t inicio = 0;
    for (;;) {
        const size_t p = s.find(separador, inicio);
        if (p == std::string_view::npos) {
            r.emplace_back(s.substr(inicio));
            return r;
        }
        r.emplace_back(s.substr(inicio, p - inicio));
        inicio = p + 1;
    }
}

bool comecaCom(std::string_view s, std::string_view prefixo) {
    return s.size() >= prefixo.size() && s.compare(0, prefixo.size(), prefixo) == 0;
}

bool terminaCom(std::string_view s, std::string_view sufixo) {
    return s.size() >= sufixo.size() &&
           s.compare(s.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
}

namespace {
// Gives the value of one hexadecimal digit in either case, or -1 so the caller can keep the "%"
// literally.
int valorHex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string decodificarPorcento(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // The test i + 2 < size makes sure both digits exist. "a%2Fb" becomes "a/b", while "%zz"
        // and a "%4" at the very end are copied as they are.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int a = valorHex(s[i + 1]), b = valorHex(s[i + 2]);
            if (a >= 0 && b >= 0) {
                r.push_back(char(a * 16 + b));
                i += 2;
                continue;
            }
        }
        r.push_back(s[i]);
    }
    return r;
}

std::string codificarPorcento(std::string_view s) {
    static const char* digitos = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            r.push_back(char(c));
        } else {
            r.push_back('%');
            // Writes two uppercase digits per byte, high nibble first. A space gives "%20", and
            // the UTF-8 bytes of "é" give "%C3%A9".
            r.push_back(digitos[c >> 4]);
            r.push_back(digitos[c & 15]);
        }
    }
    return r;
}

// Each of &, <, >, " and ' becomes an entity, and every other byte is copied unchanged.
std::string escaparHtml(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        case '\'':
            r += "&#39;";
            break;
        default:
            r.push_back(c);
        }
    }
    return r;
}

std::string valorDeLinha(std::string_view s, std::string_view separador) {
    std::string r(s);
    for (char& c : r)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    // An empty separator would make find match at every position, so in that case only the line
    // breaks are replaced.
    if (separador.empty())
        return r;
    // ";;" dentro do valor quebraria o campo; troca o segundo caractere por espaço até
    // não sobrar nenhum.
    for (size_t p = r.find(separador); p != std::string::npos; p = r.find(separador, p))
        r[p + separador.size() - 1] = ' ';
    // With ";;", "a;;;b" becomes "a; ;b": the match at position 1 blanks position 2, and the
    // search resumed at 1 finds no more pairs.
    return r;
}

// Lowercase, two characters per byte with the high nibble first, so the result is exactly 2n long.
std::string hex(const unsigned char* dados, size_t n) {
    static const char* digitos = "0123456789abcdef";
    std::string r;
    r.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        r.push_back(digitos[dados[i] >> 4]);
        r.push_back(digitos[dados[i] & 15]);
    }
    return r;
}

std::string hex(std::string_view dados) {
    return hex(reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
}

namespace {
// getrandom may return fewer bytes than asked, so this loops on the remainder until all n bytes
// are filled. It retries on EINTR and throws on any other error.
void aleatorio(unsigned char* buf, size_t n) {
    size_t feito = 0;
    while (feito < n) {
        const ssize_t r = getrandom(buf + feito, n - feito, 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("getrandom falhou");
        }
        feito += size_t(r);
    }
}
} // namespace

// N random bytes give 2N characters, so 16 bytes give the 32-character keys that the download
// route expects.
std::string aleatorioHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    aleatorio(b.data(), b.size());
    return hex(b.data(), b.size());
}

std::string aleatorioDe(std::string_view alfabeto, size_t n) {
    std::string r;
    // Rejeição para não favorecer as primeiras letras do alfabeto.
    const unsigned limite = 256 - (256 % alfabeto.size());
    // With 10 symbols the limit is 250: bytes 250 to 255 are dropped, and each symbol keeps
    // exactly 25 of the remaining values. A 32-symbol alphabet divides 256 and drops nothing.
    // Bytes are drawn 32 at a time until n characters are accepted.
    while (r.size() < n) {
        unsigned char b[32];
        aleatorio(b, sizeof b);
        for (unsigned char c : b)
            if (c < limite && r.size() < n)
                r.push_back(alfabeto[c % alfabeto.size()]);
    }
    return r;
}

// HMAC sets n to the digest length, 32 bytes for SHA-256, so the result has 64 hex characters.
std::string hmacSha256Hex(std::string_view chave, std::string_view mensagem) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), chave.data(), int(chave.size()),
         reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size(), md, &n);
    return hex(md, n);
}

bool iguaisSeguro(std::string_view a, std::string_view b) {
    // Strings of different lengths return at once, so only the length shows in the timing. Two
    // empty strings also compare unequal, so an empty stored value never matches.
    if (a.size() != b.size() || a.empty())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Every field comes from one localtime_r call in the process time zone. tm_year counts from 1900
// and tm_mon from 0.
Instante instanteDe(int64_t epoca) {
    Instante r;
    r.epoca = epoca;
    const time_t t = time_t(epoca);
    struct tm tm {};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    r.data = buf;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    r.dataHora = r.data + " " + buf;
    r.hora = tm.tm_hour;
    r.minuto = tm.tm_min;
    r.segundo = tm.tm_sec;
    return r;
}

Instante agora() {
    // O localtime_r passa por uma trava global da glibc: cada linha calcula uma vez por
    // segundo e reaproveita.
    thread_local Instante ultimo{-1, {}, {}, 0, 0, 0};
    const int64_t epoca = int64_t(std::time(nullptr));
    // The cache starts at epoch -1, so the first call always computes. Later calls within the same
    // second return a copy of the cached value.
    if (epoca != ultimo.epoca)
        ultimo = instanteDe(epoca);
    return ultimo;
}

std::string isoUtcAgora() {
    const auto agora = std::chrono::system_clock::now();
    const time_t t = std::chrono::system_clock::to_time_t(agora);
    // Milliseconds within the current second. They are appended to the seconds that gmtime_r
    // formats in UTC as yyyy-MM-ddThh:mm:ss.mmmZ.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() %
        1000;
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}

bool somenteDigitos(std::string_view s) {
    // An empty string is not a number.
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool lerInteiro(std::string_view s, int64_t& valor, int64_t maximo) {
    // At most 18 digits keeps v below 10^18, under INT64_MAX, so the accumulation cannot overflow.
    // Leading zeros are accepted ("007" reads as 7), and valor is left untouched on failure.
    if (!somenteDigitos(s) || s.size() > 18)
        return false;
    int64_t v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    if (v > maximo)
        return false;
    valor = v;
    return true;
}

} // namespace util
