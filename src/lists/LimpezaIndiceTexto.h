#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Responde depressa "este valor aparece em algum lugar deste texto?" para muitos valores
// contra o mesmo texto (a exclusão via arquivo: cada célula da lista contra o arquivo
// todo). A resposta é exatamente a do teste de substring no texto inteiro; só o caminho
// é outro.
//
// O texto é cortado em palavras (sequências sem separador: espaço, quebra de linha,
// tabulação, ";", ",", aspas, "<", ">", "|"). Um valor sem separador só pode aparecer
// dentro de uma palavra, então basta procurá-lo entre os sufixos das palavras distintas,
// ordenados (busca binária). Um valor que tem separador pode atravessar palavras: esse,
// e só esse, é procurado no texto inteiro, como antes.
class LimpezaIndiceTexto {
public:
    explicit LimpezaIndiceTexto(std::string textoUtf8);

    // O valor (UTF-8) aparece no texto? Vazio nunca aparece.
    bool contem(std::string_view valor) const;

    static bool separador(unsigned char c) {
        return c <= ' ' || c == ';' || c == ',' || c == '"' || c == '\'' || c == '<' || c == '>' ||
               c == '|';
    }

private:
    struct Sufixo {
        std::uint32_t inicio; // em gPalavras
        std::uint32_t fim;    // fim da palavra
    };
    std::string_view ver(const Sufixo& s) const {
        return {gPalavras.data() + s.inicio, std::size_t(s.fim - s.inicio)};
    }

    std::string gTexto;
    std::string gPalavras; // palavras distintas, uma após a outra
    std::vector<Sufixo> gSufixos;
};
