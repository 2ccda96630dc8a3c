/*
 * Builds a ZIP archive as bytes for the tests. libzip writes each (name, content) pair, deflated,
 * into a temporary file made by mkstemp. The file is then read back into a string and removed. If
 * no temporary file can be made, the result is an empty string.
 */
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>

namespace teste {

// Um ZIP em memória com os arquivos dados (nome, conteúdo), comprimidos com deflate.
inline std::string criarZip(const std::vector<std::pair<std::string, std::string>>& arquivos) {
    char modelo[] = "/tmp/vxzip-XXXXXX";
    // The descriptor is closed at once because libzip opens the path itself, and ZIP_TRUNCATE lets
    // it write over the empty file.
    const int fd = mkstemp(modelo);
    if (fd < 0)
        return {};
    close(fd);
    int erro = 0;
    zip_t* z = zip_open(modelo, ZIP_CREATE | ZIP_TRUNCATE, &erro);
    for (const auto& [nome, conteudo] : arquivos) {
        zip_source_t* s = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        const zip_int64_t i = zip_file_add(z, nome.c_str(), s, ZIP_FL_OVERWRITE);
        // Level 1 keeps runs of zeros small, which the hostile-ZIP test needs.
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
    }
    // libzip reads the buffers and writes the archive only here, so the contents must live until
    // this call.
    zip_close(z);
    std::string r;
    if (FILE* f = std::fopen(modelo, "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            r.append(buf, n);
        std::fclose(f);
    }
    std::remove(modelo);
    return r;
}

} // namespace teste
