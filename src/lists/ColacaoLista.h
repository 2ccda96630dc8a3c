#pragma once

#include <QCollator>
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class GradeTexto;

// A ordem da lista: comparação sem diferença de maiúsculas e que respeita o idioma
// (QCollator em português do Brasil, "Ângela" logo depois de "Ana").
//
// Comparar com o QCollator a cada passo da ordenação, ou pedir a ele uma chave por
// linha, leva segundos num milhão de linhas. Por isso a chave de cada linha é calculada
// aqui mesmo, uma vez, a partir de pesos tirados do próprio QCollator na criação: um
// peso primário por caractere ASCII (maiúscula e minúscula com o mesmo peso) e um peso
// secundário por acento. As letras acentuadas (á, ç, õ, ...) viram letra base + acento,
// como o QCollator as vê. Na criação, a chave é conferida contra o QCollator; se algo
// não bater (outra versão da biblioteca de idiomas), tudo passa a usar o QCollator.
// Linhas com caracteres fora desse repertório (ß, ideogramas, emoji) são comparadas pelo
// QCollator, só elas.
class ColacaoLista {
public:
    ColacaoLista();

    // As chaves próprias passaram na conferência.
    bool chaveRapida() const { return gRapida; }
    // Comparação de referência (a do QCollator).
    int comparar(const QString& a, const QString& b) const { return gColador.compare(a, b); }

    // Chave de um texto UTF-8 (pesos primários, e os secundários só quando há acento).
    // false quando o texto tem caractere fora do repertório da chave própria.
    bool chave(std::string_view utf8, std::string& destino) const;
    // Compara duas chaves próprias como o QCollator compararia os textos.
    static int compararChaves(std::string_view a, std::string_view b);

    // Ordem crescente das linhas de dados pela coluna: a chave de cada linha é o texto
    // da coluna + "%" + as células da linha unidas por quebras de linha, de modo que o
    // empate se desfaz pelo texto da linha. Devolve a permutação para
    // GradeTexto::permutar. Linhas totalmente iguais mantêm a ordem em que estavam.
    std::vector<std::uint32_t> ordenar(const GradeTexto& grade, int coluna) const;

    // O texto que a chave de uma linha representa (usado nas comparações lentas).
    static QString textoChave(const GradeTexto& grade, int linha, int coluna);

private:
    struct Decomposto {
        std::uint8_t base = 0; // peso primário da letra base; 0 = fora do repertório
        std::array<std::uint8_t, 3> acentos{}; // pesos secundários, 0 = nenhum
    };
    void calibrar();
    bool conferir() const;
    // A ordenação com chaves montadas aos poucos; false (e nada feito) quando alguma
    // linha tem caractere fora do repertório da chave própria.
    bool ordenarPreguicoso(const GradeTexto& grade, int coluna,
                           std::vector<std::uint32_t>& ordem) const;
    // Acrescenta à chave os pesos de um texto; false se ficou fora do repertório.
    // Escreve os pesos primários em prim (que avança); inicio é o começo da chave que
    // está sendo montada. Cabe sempre: cada byte dá no máximo um peso.
    bool pesos(std::string_view utf8, char*& prim, const char* inicio, std::string& sec,
               bool& temAcento) const;
    // Os pesos primários da linha inteira (a coluna da ordenação, "%" e as células
    // separadas por quebras de linha), a partir de base; prim aponta para o fim. Cabem em
    // tamanhoChave(grade, linha, coluna) bytes.
    bool pesosLinha(const GradeTexto& grade, int linha, int coluna, char*& prim, const char* base,
                    std::string& sec, bool& temAcento) const;
    static std::size_t tamanhoChave(const GradeTexto& grade, int linha, int coluna);

    QCollator gColador;
    bool gRapida = false;
    // Peso primário de cada caractere ASCII: 0 = ignorado pelo QCollator, 255 = fora.
    std::array<std::uint8_t, 128> gPrimario{};
    // U+0080 … U+024F (Latin-1 e Latin estendido A e B) decompostos.
    std::vector<Decomposto> gLatino;
};
