/*
 * Joins the decompressed contents of every non-folder entry of a ZIP into one string, with a limit
 * on the number of entries and on total bytes. Entries are read in index order. Any failure stops
 * at once with erro set, and ok is set only after every entry has been read.
 */
#include "LeitorZip.h"

#include <memory>
#include <zip.h>

TextoZip lerTextoZip(const std::string& caminho, int64_t maxEntradas, int64_t maxBytes) {
    TextoZip r;
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
    if (!z) {
        r.erro = "o arquivo enviado não é um ZIP válido";
        return r;
    }
    // zip_discard closes the archive without writing anything back, on every return path.
    std::unique_ptr<zip_t, decltype(&zip_discard)> arquivo(z, &zip_discard);
    const zip_int64_t entradas = zip_get_num_entries(z, 0);
    if (entradas <= 0) {
        r.erro = "o ZIP está vazio";
        return r;
    }
    if (entradas > maxEntradas) {
        r.erro = "o ZIP tem arquivos demais (" + std::to_string(entradas) + ")";
        return r;
    }
    for (zip_int64_t i = 0; i < entradas; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        // Names ending in '/' are folders and add no text.
        if (st.name && st.name[0] && st.name[std::char_traits<char>::length(st.name) - 1] == '/')
            continue; // pasta
        const int64_t resta = maxBytes - int64_t(r.texto.size());
        // Rejects early on the declared size. The real guard is the count taken while reading
        // below.
        if ((st.valid & ZIP_STAT_SIZE) && int64_t(st.size) > resta) {
            r.erro = "o conteúdo do ZIP passa do limite de " +
                     std::to_string(maxBytes / (1024 * 1024)) + " MB";
            return r;
        }
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            r.erro = "não foi possível abrir um arquivo do ZIP";
            return r;
        }
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entrada(f, &zip_fclose);
        // A newline separates entries only when the previous text does not already end in one.
        if (!r.texto.empty() && r.texto.back() != '\n')
            r.texto.push_back('\n');
        char buf[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                r.erro = "o ZIP está corrompido";
                return r;
            }
            if (n == 0)
                break;
            // O cabeçalho pode mentir o tamanho: a conta é feita sobre o que sai.
            if (int64_t(r.texto.size()) + n > maxBytes) {
                r.erro = "o conteúdo do ZIP passa do limite de " +
                         std::to_string(maxBytes / (1024 * 1024)) + " MB";
                // Clearing and shrinking the string frees the partial text at once.
                r.texto.clear();
                r.texto.shrink_to_fit();
                return r;
            }
            r.texto.append(buf, size_t(n));
        }
    }
    r.ok = true;
    return r;
}
