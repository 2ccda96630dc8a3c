/*
 * Stores the grid column by column, with one Celula per data row, while header row 0 lives apart
 * in gCabecalho as QStrings. Cell text is kept as UTF-8. Texts up to maxEmbutido bytes are packed
 * inside the Celula itself, and longer ones are referenced by pos and tam into the shared gArea
 * byte vector. Rewrites and removals leave dead bytes in gArea counted by gLixo, and compactar
 * rewrites the live bytes when that waste grows. Data row l sits at index l - 1 in each column
 * vector.
 */
#include "lists/GradeTexto.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

// Converts UTF-16 to UTF-8 by hand and appends the result to destino. For example, U+00E9 gives
// the bytes C3 A9, and a valid surrogate pair becomes one four-byte sequence.
void acrescentarUtf8(QStringView texto, std::string& destino) {
    const qsizetype n = texto.size();
    const QChar* p = texto.data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t u = p[i].unicode();
        if (u < 0x80) {
            destino.push_back(char(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(char16_t(u), p[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            u = 0xFFFD; // metade de par solta: o mesmo que o QString::toUtf8 faria
        }
        if (u < 0x800) {
            destino.push_back(char(0xC0 | (u >> 6)));
            destino.push_back(char(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            destino.push_back(char(0xE0 | (u >> 12)));
            destino.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            destino.push_back(char(0x80 | (u & 0x3F)));
        } else {
            destino.push_back(char(0xF0 | (u >> 18)));
            destino.push_back(char(0x80 | ((u >> 12) & 0x3F)));
            destino.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            destino.push_back(char(0x80 | (u & 0x3F)));
        }
    }
}

GradeTexto::GradeTexto() = default;

QString GradeTexto::celula(int linha, int coluna) const {
    if (coluna < 0 || coluna >= colunas())
        return {};
    // Row 0 comes from the header list, not from the byte storage.
    if (linha == 0)
        return gCabecalho.at(coluna);
    const std::string_view b = bytes(linha, coluna);
    if (b.empty())
        return {};
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}

std::string_view GradeTexto::bytes(int linha, int coluna) const {
    // Row 0 and any out-of-range cell give an empty view, so header text must be read through
    // celula.
    if (linha < 1 || std::size_t(linha) > gQtdDados || coluna < 0 || coluna >= colunas())
        return {};
    return ver(gColunas[std::size_t(coluna)][std::size_t(linha - 1)]);
}

bool GradeTexto::embranco(int linha, int coluna) const {
    if (linha == 0)
        return celula(0, coluna).trimmed().isEmpty();
    const std::string_view b = bytes(linha, coluna);
    for (char c : b)
        if (uchar(c) > ' ')
            return false;
    return true;
}

void GradeTexto::gravar(Celula& c, std::string_view utf8) {
    const std::size_t n = utf8.size();
    // Texts up to maxEmbutido bytes are copied into the Celula starting at pos, which is zeroed
    // first. Elsewhere, tam <= maxEmbutido is what marks a cell as embedded.
    if (n <= maxEmbutido) {
        descartar(c);
        c.pos = 0;
        std::memcpy(&c.pos, utf8.data(), n);
        c.tam = std::uint32_t(n);
        return;
    }
    // Cabe no lugar do texto antigo: reaproveita (edições de célula quase nunca crescem).
    if (c.tam > maxEmbutido && c.tam >= n) {
        std::memcpy(gArea.data() + c.pos, utf8.data(), n);
        // Only the shortening is counted as waste; the reused bytes stay where they were.
        gLixo += c.tam - n;
        c.tam = std::uint32_t(n);
        return;
    }
    descartar(c);
    // pos and tam are 32-bit, so gArea must stay within 2^32 - 1 bytes. A compaction is tried
    // first, and bad_alloc is thrown only if the live text still does not fit.
    if (gArea.size() + n > std::numeric_limits<std::uint32_t>::max()) {
        compactar();
        if (gArea.size() + n > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
    }
    c.pos = std::uint32_t(gArea.size());
    c.tam = std::uint32_t(n);
    gArea.insert(gArea.end(), utf8.begin(), utf8.end());
}

void GradeTexto::setCelula(int linha, int coluna, QStringView valor) {
    if (coluna < 0 || coluna >= colunas() || linha < 0 || std::size_t(linha) > gQtdDados)
        return;
    if (linha == 0) {
        gCabecalho[coluna] = valor.toString();
        return;
    }
    // The thread_local buffer keeps its allocation across calls instead of allocating once per
    // cell.
    thread_local std::string utf8;
    utf8.clear();
    acrescentarUtf8(valor, utf8);
    gravar(gColunas[std::size_t(coluna)][std::size_t(linha - 1)], utf8);
}

void GradeTexto::setBytes(int linha, int coluna, std::string_view utf8) {
    if (coluna < 0 || coluna >= colunas() || linha < 1 || std::size_t(linha) > gQtdDados)
        return;
    gravar(gColunas[std::size_t(coluna)][std::size_t(linha - 1)], utf8);
}

void GradeTexto::redimensionar(int linhas, int colunas) {
    // The header row is always kept, and a negative column count is treated as zero.
    linhas = std::max(linhas, 1);
    colunas = std::max(colunas, 0);
    while (this->colunas() > colunas)
        removerColuna(this->colunas() - 1);
    while (this->colunas() < colunas)
        inserirColuna(this->colunas());
    const std::size_t dados = std::size_t(linhas - 1);
    if (dados < gQtdDados)
        removerLinhas(int(dados) + 1, int(gQtdDados - dados));
    else if (dados > gQtdDados)
        acrescentarLinhas(int(dados - gQtdDados));
}

void GradeTexto::acrescentarLinhas(int quantidade) {
    if (quantidade <= 0)
        return;
    gQtdDados += std::size_t(quantidade);
    for (auto& col : gColunas)
        col.resize(gQtdDados);
}

void GradeTexto::removerLinhas(int primeira, int quantidade) {
    // primeira is a 1-based data row, and the range is clipped at the end. Removing 10 rows from
    // row 95 of 100 removes 6.
    if (primeira < 1 || quantidade <= 0 || std::size_t(primeira) > gQtdDados)
        return;
    const std::size_t ini = std::size_t(primeira - 1);
    const std::size_t fim = std::min(gQtdDados, ini + std::size_t(quantidade));
    for (auto& col : gColunas) {
        for (std::size_t i = ini; i < fim; ++i)
            descartar(col[i]);
        col.erase(col.begin() + std::ptrdiff_t(ini), col.begin() + std::ptrdiff_t(fim));
        // Uma lista que encolheu muito devolve a memória: quem apaga meio milhão de
        // linhas espera ver o programa ficar menor.
        if (col.capacity() > 4096 && col.size() < col.capacity() / 2)
            col.shrink_to_fit();
    }
    gQtdDados -= fim - ini;
    compactarSeNecessario();
}

void GradeTexto::limparLinha(int linha) {
    if (linha < 1 || std::size_t(linha) > gQtdDados)
        return;
    for (auto& col : gColunas) {
        Celula& c = col[std::size_t(linha - 1)];
        descartar(c);
        c = {};
    }
}

// Row and column counts are kept while every cell becomes empty and gArea is released whole, so no
// per-cell descartar is needed.
void GradeTexto::limparDados() {
    for (auto& col : gColunas)
        std::fill(col.begin(), col.end(), Celula{});
    gArea.clear();
    gArea.shrink_to_fit();
    gLixo = 0;
}

void GradeTexto::inserirColuna(int posicao, const QString& cabecalho) {
    posicao = std::clamp(posicao, 0, colunas());
    // The new column gets a cell for every existing data row.
    gColunas.insert(gColunas.begin() + posicao, std::vector<Celula>(gQtdDados));
    gCabecalho.insert(posicao, cabecalho);
}

void GradeTexto::removerColuna(int coluna) {
    if (coluna < 0 || coluna >= colunas())
        return;
    for (const Celula& c : gColunas[std::size_t(coluna)])
        descartar(c);
    gColunas.erase(gColunas.begin() + coluna);
    gCabecalho.removeAt(coluna);
    compactarSeNecessario();
}

void GradeTexto::moverColuna(int de, int para) {
    if (de < 0 || de >= colunas() || para < 0 || para >= colunas() || de == para)
        return;
    // Only the column vector moves, so the cells' offsets into gArea stay valid.
    auto col = std::move(gColunas[std::size_t(de)]);
    gColunas.erase(gColunas.begin() + de);
    gColunas.insert(gColunas.begin() + para, std::move(col));
    gCabecalho.move(de, para);
}

// ordem[i] is the old index of the row that goes to position i, and a permutation of the wrong
// size is ignored. A single scratch vector is swapped through all the columns.
void GradeTexto::permutar(const std::vector<std::uint32_t>& ordem) {
    if (ordem.size() != gQtdDados)
        return;
    std::vector<Celula> nova(gQtdDados);
    for (auto& col : gColunas) {
        for (std::size_t i = 0; i < gQtdDados; ++i)
            nova[i] = col[ordem[i]];
        col.swap(nova);
    }
}

void GradeTexto::compactarSeNecessario() {
    // Compaction needs both more than 1 MiB of waste and waste above half of gArea. For example, 3
    // MiB of waste in a 5 MiB area triggers it, while exactly 1 MiB does not.
    if (gLixo > (1u << 20) && gLixo * 2 > gArea.size())
        compactar();
}

void GradeTexto::compactar() {
    std::vector<char> nova;
    // The min keeps the reserve from underflowing if gLixo is ever larger than the area.
    nova.reserve(gArea.size() - std::min(gLixo, gArea.size()));
    // Linha a linha, para que as células de uma linha fiquem juntas na memória (a
    // ordenação lê todas as células de cada linha).
    for (std::size_t i = 0; i < gQtdDados; ++i)
        for (auto& col : gColunas) {
            Celula& c = col[i];
            // Embedded cells have no bytes in gArea to move.
            if (c.tam <= maxEmbutido)
                continue;
            const std::uint32_t pos = std::uint32_t(nova.size());
            nova.insert(nova.end(), gArea.begin() + c.pos, gArea.begin() + c.pos + c.tam);
            c.pos = pos;
        }
    gArea.swap(nova);
    gLixo = 0;
}
