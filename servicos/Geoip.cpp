/*
 * Looks up the city, state code and country of an IP address in a libmaxminddb database. Without
 * the library the build still compiles, and every result is empty. Dados keeps the MMDB handle out
 * of the header. abrir must succeed before consultar returns anything, and the destructor closes
 * the handle only if abrir set aberto.
 */
#include "Geoip.h"

#ifdef VEXILO_GEOIP
#include <maxminddb.h>
#endif

struct Geoip::Dados {
#ifdef VEXILO_GEOIP
    MMDB_s mmdb{};
#endif
    bool aberto = false;
};

Geoip::Geoip() : d(std::make_unique<Dados>()) {}

Geoip::~Geoip() {
#ifdef VEXILO_GEOIP
    if (d->aberto)
        MMDB_close(&d->mmdb);
#endif
}

bool Geoip::disponivel() {
#ifdef VEXILO_GEOIP
    return true;
#else
    return false;
#endif
}

bool Geoip::aberto() const {
    return d->aberto;
}

bool Geoip::abrir(const std::string& caminho, std::string& erro) {
#ifdef VEXILO_GEOIP
    // The file is memory-mapped. On failure aberto stays false, so consultar keeps returning an
    // empty Local.
    const int r = MMDB_open(caminho.c_str(), MMDB_MODE_MMAP, &d->mmdb);
    if (r != MMDB_SUCCESS) {
        erro = std::string("GeoIP: ") + MMDB_strerror(r);
        return false;
    }
    d->aberto = true;
    return true;
#else
    (void)caminho;
    erro = "GeoIP: programa compilado sem a libmaxminddb";
    return false;
#endif
}

#ifdef VEXILO_GEOIP
namespace {
// Returns empty when the path is missing or holds something other than a string. The length comes
// from data_size because the library's UTF-8 data has no null terminator.
std::string texto(MMDB_lookup_result_s& r, const char* const* caminho) {
    MMDB_entry_data_s dado{};
    if (MMDB_aget_value(&r.entry, &dado, caminho) != MMDB_SUCCESS || !dado.has_data ||
        dado.type != MMDB_DATA_TYPE_UTF8_STRING)
        return {};
    return std::string(dado.utf8_string, dado.data_size);
}
std::string nome(MMDB_lookup_result_s& r, const char* raiz) {
    // The Portuguese name is tried first and English second.
    for (const char* lingua : {"pt-BR", "en"}) {
        const char* caminho[] = {raiz, "names", lingua, nullptr};
        if (std::string t = texto(r, caminho); !t.empty())
            return t;
    }
    return {};
}
} // namespace
#endif

Local Geoip::consultar(const std::string& ip) const {
    Local l;
#ifdef VEXILO_GEOIP
    if (!d->aberto || ip.empty())
        return l;
    int erroGai = 0, erroMmdb = 0;
    MMDB_lookup_result_s r = MMDB_lookup_string(&d->mmdb, ip.c_str(), &erroGai, &erroMmdb);
    // Lookup errors and addresses not in the database both give an empty Local.
    if (erroGai != 0 || erroMmdb != MMDB_SUCCESS || !r.found_entry)
        return l;
    l.cidade = nome(r, "city");
    l.pais = nome(r, "country");
    const char* uf[] = {"subdivisions", "0", "iso_code", nullptr};
    l.uf = texto(r, uf);
#else
    (void)ip;
#endif
    return l;
}
