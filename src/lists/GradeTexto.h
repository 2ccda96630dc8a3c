#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <string_view>
#include <vector>

// A tabela de textos da lista de trabalho, guardada de forma compacta. Uma lista chega a
// um milhão de linhas; com um QString por célula seriam mais de 100 bytes por célula só
// de cabeçalhos e alocações. Aqui cada célula ocupa 8 bytes (posição e tamanho) e o
// texto fica em UTF-8 numa área única, linha após linha. Textos de até 4 bytes (a marca,
// o status) moram dentro da própria célula e não tocam a área.
//
// Os índices são os da grade: a linha 0 é o cabeçalho (guardado à parte, em QString) e
// as linhas 1 … linhas()−1 são os dados. Ler fora da tabela dá texto vazio; escrever fora
// não faz nada. Não emite sinal nenhum: quem avisa a tela é a ListaTrabalho.
class GradeTexto {
public:
    GradeTexto();

    int linhas() const { return int(gQtdDados) + 1; }
    int colunas() const { return int(gColunas.size()); }

    QString celula(int linha, int coluna) const;
    void setCelula(int linha, int coluna, QStringView valor);
    // Escreve bytes UTF-8 já prontos numa célula de dados (marcas e status, em massa).
    void setBytes(int linha, int coluna, std::string_view utf8);
    // Os bytes UTF-8 de uma célula de dados (linha >= 1). Vale até a próxima alteração.
    std::string_view bytes(int linha, int coluna) const;
    bool vazia(int linha, int coluna) const { return bytes(linha, coluna).empty(); }
    // A célula é exatamente o caractere ASCII dado (marca "1", status "6").
    bool igual(int linha, int coluna, char c) const {
        const std::string_view b = bytes(linha, coluna);
        return b.size() == 1 && b[0] == c;
    }
    bool igual(int linha, int coluna, std::string_view texto) const {
        return bytes(linha, coluna) == texto;
    }
    // Só espaços (ou nada), como o Trim de quem lê a grade.
    bool embranco(int linha, int coluna) const;

    // Muda o tamanho: linhas novas e colunas novas chegam vazias.
    void redimensionar(int linhas, int colunas);
    void acrescentarLinhas(int quantidade);
    // Remove linhas de dados [primeira, primeira + quantidade).
    void removerLinhas(int primeira, int quantidade);
    void limparLinha(int linha);
    void limparDados(); // todas as células de dados vazias, mesmo tamanho

    void inserirColuna(int posicao, const QString& cabecalho = {});
    void removerColuna(int coluna);
    void moverColuna(int de, int para);

    // Nova ordem das linhas de dados: a linha de dados i passa a ser a antiga ordem[i]
    // (índices a partir de 0, sem o cabeçalho). ordem é uma permutação completa.
    void permutar(const std::vector<std::uint32_t>& ordem);

    // Bytes de texto guardados e os que viraram lixo (textos substituídos ou removidos).
    std::size_t bytesTexto() const { return gArea.size(); }
    std::size_t bytesLixo() const { return gLixo; }
    // Recompacta a área quando mais da metade dela é lixo.
    void compactarSeNecessario();
    void compactar();

private:
    struct Celula {
        std::uint32_t pos = 0; // na área; com tam <= 4, os próprios bytes
        std::uint32_t tam = 0;
    };
    static constexpr std::uint32_t maxEmbutido = 4;

    std::string_view ver(const Celula& c) const {
        if (c.tam <= maxEmbutido)
            return {reinterpret_cast<const char*>(&c.pos), c.tam};
        return {gArea.data() + c.pos, c.tam};
    }
    void descartar(const Celula& c) {
        if (c.tam > maxEmbutido)
            gLixo += c.tam;
    }
    void gravar(Celula& c, std::string_view utf8);

    QStringList gCabecalho;
    std::vector<std::vector<Celula>> gColunas; // cada uma com gQtdDados células
    std::size_t gQtdDados = 0;
    std::vector<char> gArea;
    std::size_t gLixo = 0;
};

// UTF-16 para UTF-8 sem passar por QByteArray: o laço de preenchimento chama isto um
// milhão de vezes e quase tudo é ASCII.
void acrescentarUtf8(QStringView texto, std::string& destino);
