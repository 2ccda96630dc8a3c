#include "lists/LimpezaIndiceTexto.h"

#include <algorithm>
#include <unordered_set>

LimpezaIndiceTexto::LimpezaIndiceTexto(std::string textoUtf8) : gTexto(std::move(textoUtf8)) {
    // Palavras distintas: um arquivo de envios costuma repetir muito (o mesmo endereço em
    // várias campanhas), e cada sufixo repetido só aumentaria a ordenação.
    std::unordered_set<std::string_view> vistas;
    std::vector<std::string_view> palavras;
    const std::size_t n = gTexto.size();
    std::size_t i = 0;
    std::size_t total = 0;
    while (i < n) {
        while (i < n && separador(static_cast<unsigned char>(gTexto[i])))
            ++i;
        const std::size_t inicio = i;
        while (i < n && !separador(static_cast<unsigned char>(gTexto[i])))
            ++i;
        if (i > inicio) {
            const std::string_view p(gTexto.data() + inicio, i - inicio);
            if (vistas.insert(p).second) {
                palavras.push_back(p);
                total += p.size();
            }
        }
    }
    gPalavras.reserve(total);
    gSufixos.reserve(total);
    for (const std::string_view p : palavras) {
        const auto inicio = std::uint32_t(gPalavras.size());
        gPalavras.append(p);
        const auto fim = std::uint32_t(gPalavras.size());
        for (std::uint32_t k = inicio; k < fim; ++k)
            gSufixos.push_back({k, fim});
    }
    std::sort(gSufixos.begin(), gSufixos.end(),
              [this](const Sufixo& a, const Sufixo& b) { return ver(a) < ver(b); });
}

bool LimpezaIndiceTexto::contem(std::string_view valor) const {
    if (valor.empty())
        return false;
    for (const char c : valor)
        if (separador(static_cast<unsigned char>(c)))
            return gTexto.find(valor) != std::string::npos;
    // O primeiro sufixo que não é menor que o valor começa com ele, se algum começar.
    const auto it =
        std::lower_bound(gSufixos.begin(), gSufixos.end(), valor,
                         [this](const Sufixo& s, std::string_view v) { return ver(s) < v; });
    return it != gSufixos.end() && ver(*it).substr(0, valor.size()) == valor;
}
