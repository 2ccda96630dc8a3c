#pragma once

#include <cstdint>
#include <string>

// O texto dos arquivos de um ZIP enviado por quem está do outro lado da internet. Os
// limites valem pelo que é de fato descompactado, não pelo que o cabeçalho do ZIP
// declara: uma bomba de descompressão para no limite, sem ocupar mais memória que ele.
struct TextoZip {
    bool ok = false;
    std::string erro;
    std::string texto; // os arquivos, um depois do outro, separados por quebra de linha
};

TextoZip lerTextoZip(const std::string& caminho, int64_t maxEntradas, int64_t maxBytes);
