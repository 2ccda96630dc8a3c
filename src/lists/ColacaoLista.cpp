#include "lists/ColacaoLista.h"

#include "lists/GradeTexto.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint8_t foraDoRepertorio = 255;
constexpr std::uint8_t secundarioComum = 1;
constexpr char32_t primeiroAcento = 0x0300;
constexpr char32_t ultimoAcento = 0x036F;
constexpr char32_t ultimoLatino = 0x024F;
constexpr std::uint32_t marcaLenta = 0x80000000u;

QString texto(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Um caractere a partir dos bytes UTF-8 (sempre bem formados: a GradeTexto os gravou).
char32_t lerUtf8(std::string_view s, std::size_t& i) {
    const auto b = uchar(s[i]);
    if (b < 0xE0) {
        const char32_t c = (char32_t(b & 0x1F) << 6) | (uchar(s[i + 1]) & 0x3F);
        i += 2;
        return c;
    }
    if (b < 0xF0) {
        const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(uchar(s[i + 1]) & 0x3F) << 6) |
                           (uchar(s[i + 2]) & 0x3F);
        i += 3;
        return c;
    }
    const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(uchar(s[i + 1]) & 0x3F) << 12) |
                       (char32_t(uchar(s[i + 2]) & 0x3F) << 6) | (uchar(s[i + 3]) & 0x3F);
    i += 4;
    return c;
}

std::uint64_t prefixo(std::string_view chave) {
    unsigned char b[8] = {};
    std::memcpy(b, chave.data(), std::min<std::size_t>(8, chave.size()));
    std::uint64_t p = 0;
    for (unsigned char x : b)
        p = (p << 8) | x;
    return p;
}

int sinal(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

ColacaoLista::ColacaoLista() : gColador(QLocale(QLocale::Portuguese, QLocale::Brazil)) {
    gColador.setCaseSensitivity(Qt::CaseInsensitive);
    gColador.setNumericMode(false);
    gColador.setIgnorePunctuation(false);
    calibrar();
    gRapida = conferir();
}

void ColacaoLista::calibrar() {
    const QString ab = QStringLiteral("ab");
    // Pesos primários do ASCII, na ordem que o QCollator dá a cada caractere sozinho.
    std::vector<char32_t> usados;
    for (char32_t c = 0; c < 128; ++c) {
        const QString s = texto(c);
        if (gColador.compare(QLatin1Char('a') + s + QLatin1Char('b'), ab) == 0 &&
            gColador.compare(s + ab, ab) == 0)
            gPrimario[c] = 0; // o QCollator não vê este caractere
        else
            usados.push_back(c);
    }
    std::stable_sort(usados.begin(), usados.end(), [this](char32_t a, char32_t b) {
        return gColador.compare(texto(a), texto(b)) < 0;
    });
    int peso = 0;
    for (std::size_t i = 0; i < usados.size(); ++i) {
        if (i == 0 || gColador.compare(texto(usados[i - 1]), texto(usados[i])) != 0)
            ++peso;
        gPrimario[usados[i]] = peso < foraDoRepertorio ? std::uint8_t(peso) : foraDoRepertorio;
    }

    // Acentos: só diferença secundária (não mudam a letra, só a desempatam).
    const QString a = QStringLiteral("a");
    std::vector<char32_t> acentos;
    for (char32_t m = primeiroAcento; m <= ultimoAcento; ++m) {
        const QString am = a + texto(m);
        if (gColador.compare(am, a) > 0 &&
            gColador.compare(am + QLatin1Char('b'), QStringLiteral("ac")) < 0 &&
            gColador.compare(am + QLatin1Char('c'), QStringLiteral("ab")) > 0)
            acentos.push_back(m);
    }
    std::stable_sort(acentos.begin(), acentos.end(), [&](char32_t x, char32_t y) {
        return gColador.compare(a + texto(x), a + texto(y)) < 0;
    });
    std::vector<std::uint8_t> pesoAcento(ultimoAcento - primeiroAcento + 1, 0);
    peso = secundarioComum;
    for (std::size_t i = 0; i < acentos.size(); ++i) {
        if (i == 0 || gColador.compare(a + texto(acentos[i - 1]), a + texto(acentos[i])) != 0)
            ++peso;
        pesoAcento[acentos[i] - primeiroAcento] = std::uint8_t(std::min(peso, 254));
    }

    // Letras acentuadas pré-compostas: letra base ASCII + até três acentos conhecidos.
    gLatino.assign(ultimoLatino + 1, Decomposto{});
    for (char32_t c = 0x80; c <= ultimoLatino; ++c) {
        const QString s = texto(c);
        const QString d = s.normalized(QString::NormalizationForm_D);
        if (d.size() < 2 || d.size() > 4 || d.at(0).unicode() >= 128)
            continue;
        const std::uint8_t base = gPrimario[d.at(0).unicode()];
        if (base == 0 || base == foraDoRepertorio)
            continue;
        Decomposto r;
        r.base = base;
        bool ok = true;
        for (qsizetype i = 1; i < d.size() && ok; ++i) {
            const char32_t m = d.at(i).unicode();
            ok = m >= primeiroAcento && m <= ultimoAcento && pesoAcento[m - primeiroAcento] != 0;
            if (ok)
                r.acentos[std::size_t(i - 1)] = pesoAcento[m - primeiroAcento];
        }
        if (ok && gColador.compare(s, d) == 0)
            gLatino[c] = r;
    }
}

bool ColacaoLista::pesos(std::string_view s, char*& prim, const char* inicio, std::string& sec,
                         bool& temAcento) const {
    // Os secundários só existem depois do primeiro acento; até lá são todos "comum"
    // e ficam implícitos (quase toda lista é só ASCII).
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto b = uchar(s[i]);
        if (b < 0x80) {
            ++i;
            const std::uint8_t p = gPrimario[b];
            if (p == 0)
                continue;
            if (p == foraDoRepertorio)
                return false;
            *prim++ = char(p);
            if (temAcento)
                sec.push_back(char(secundarioComum));
            continue;
        }
        const char32_t c = lerUtf8(s, i);
        // Acento solto (texto já decomposto) pode precisar de reordenação: fica com o
        // QCollator.
        if (c > ultimoLatino || gLatino[c].base == 0)
            return false;
        const Decomposto& d = gLatino[c];
        if (!temAcento && d.acentos[0] != 0) {
            sec.assign(std::size_t(prim - inicio), char(secundarioComum));
            temAcento = true;
        }
        *prim++ = char(d.base);
        if (temAcento) {
            sec.push_back(char(secundarioComum));
            for (std::uint8_t m : d.acentos)
                if (m != 0)
                    sec.push_back(char(m));
        }
    }
    return true;
}

bool ColacaoLista::chave(std::string_view utf8, std::string& destino) const {
    // Cada byte dá no máximo um peso primário.
    std::string prim(utf8.size(), '\0'), sec;
    char* fim = prim.data();
    bool temAcento = false;
    if (!pesos(utf8, fim, prim.data(), sec, temAcento))
        return false;
    destino.append(prim.data(), fim);
    // Sem acento nenhum, os pesos secundários são todos "comum" e só repetem o tamanho
    // dos primários: ficam de fora (um texto com acento empata até aqui e fica depois).
    if (temAcento) {
        destino.push_back('\0');
        destino += sec;
    }
    return true;
}

int ColacaoLista::compararChaves(std::string_view a, std::string_view b) {
    return sinal(a.compare(b));
}

bool ColacaoLista::conferir() const {
    QStringList amostra = {
        QStringLiteral("ana"),        QStringLiteral("Ana"),        QStringLiteral("ângela"),
        QStringLiteral("Ângela"),     QStringLiteral("andré"),      QStringLiteral("andre"),
        QStringLiteral("andres"),     QStringLiteral("André Luiz"), QStringLiteral("a-b"),
        QStringLiteral("a b"),        QStringLiteral("a.b"),        QStringLiteral("a_b"),
        QStringLiteral("a@b.com"),    QStringLiteral("a%b"),        QStringLiteral("a\nb"),
        QStringLiteral("a\tb"),       QStringLiteral("joão"),       QStringLiteral("joao"),
        QStringLiteral("JOÃO"),       QStringLiteral("ção"),        QStringLiteral("cao"),
        QStringLiteral("çao"),        QStringLiteral("coração"),    QStringLiteral("coracao"),
        QStringLiteral("10"),         QStringLiteral("9"),          QStringLiteral("01"),
        QStringLiteral("#nome"),      QStringLiteral("*"),          QStringLiteral("%"),
        QStringLiteral("ü"),          QStringLiteral("ue"),         QStringLiteral("Ñandu"),
        QStringLiteral("nandu"),      QStringLiteral("éa"),         QStringLiteral("ea"),
        QStringLiteral("eb"),         QStringLiteral("ée"),         QStringLiteral("èe"),
        QStringLiteral("êe"),         QStringLiteral("ëe"),         QStringLiteral("1%0\n1\nx"),
        QStringLiteral("6%\n6\na"),   QStringLiteral("6%0\n6\na"),  QStringLiteral("Zé"),
        QStringLiteral("ze"),         QStringLiteral("zê"),         QStringLiteral("a\u0001b"),
        QStringLiteral("fulano+1@x"), QStringLiteral("fulano-1@x"), QStringLiteral("[x]"),
        QStringLiteral("{x}"),        QStringLiteral("x|y"),        QStringLiteral("~x"),
        QStringLiteral("$5"),         QStringLiteral("!"),          QStringLiteral("?"),
    };
    // Vizinhos na ordem primária do ASCII: a diferença tem de ser primária (vale mais
    // que a letra seguinte).
    std::vector<char32_t> ordem;
    for (char32_t c = 0; c < 128; ++c)
        if (gPrimario[c] != 0 && gPrimario[c] != foraDoRepertorio)
            ordem.push_back(c);
    std::sort(ordem.begin(), ordem.end(),
              [this](char32_t x, char32_t y) { return gPrimario[x] < gPrimario[y]; });
    for (std::size_t i = 1; i < ordem.size(); ++i) {
        if (gPrimario[ordem[i - 1]] == gPrimario[ordem[i]])
            continue;
        amostra << texto(ordem[i - 1]) + QLatin1Char('b') << texto(ordem[i]) + QLatin1Char('a');
    }
    auto chaveDe = [this](const QString& s, std::string& k) {
        std::string utf8;
        acrescentarUtf8(s, utf8);
        k.clear();
        return chave(utf8, k);
    };
    std::vector<std::string> chaves(std::size_t(amostra.size()));
    for (qsizetype i = 0; i < amostra.size(); ++i)
        if (!chaveDe(amostra.at(i), chaves[std::size_t(i)]))
            return false;
    for (qsizetype i = 0; i < amostra.size(); ++i)
        for (qsizetype j = 0; j < amostra.size(); ++j) {
            const int esperado = sinal(gColador.compare(amostra.at(i), amostra.at(j)));
            if (compararChaves(chaves[std::size_t(i)], chaves[std::size_t(j)]) != esperado)
                return false;
        }
    return true;
}

QString ColacaoLista::textoChave(const GradeTexto& grade, int linha, int coluna) {
    QString s = grade.celula(linha, coluna);
    s += QLatin1Char('%');
    for (int c = 0; c < grade.colunas(); ++c) {
        if (c > 0)
            s += QLatin1Char('\n');
        s += grade.celula(linha, c);
    }
    return s;
}

namespace {

// Ordena as chaves próprias por partes de 8 bytes (MSD): cada faixa é ordenada pelos 8
// bytes a partir de desloc, e só os grupos que empatam neles e continuam depois descem
// para os 8 seguintes. Comparar a chave inteira a cada passo buscava na memória os bytes
// de cada linha milhões de vezes, e numa lista de endereços parecidos ("cliente...") os
// primeiros bytes quase nunca decidem. O resultado é o de um stable_sort pela chave
// inteira: o que sobra empatado fica na ordem das linhas.
struct ItemParte {
    std::uint64_t parte;
    std::uint32_t resto; // bytes da chave a partir de desloc, até 9 (9 = continua depois)
    std::uint32_t linha;
};

// A ordenação com chaves preguiçosas. Numa lista de endereços parecidos, a ordem de
// quase todas as linhas se decide nos primeiros 16 bytes da chave, mas montar a chave
// inteira de cada linha lia e gravava a linha toda (e alocava uma área do tamanho da
// lista). Aqui a chave de uma linha só ASCII nunca é montada: cada nível da ordenação
// pede os 8 pesos seguintes, calculados direto das células, e só para as linhas que
// ainda empatam. As linhas com algum byte fora do ASCII (acentos) têm a chave inteira
// montada antes, como sempre: os pesos secundários vão no fim e dependem da linha toda.
// Os bytes de cada parte são exatamente os da chave inteira, então a ordem é a mesma.
class OrdenacaoPreguicosa {
public:
    OrdenacaoPreguicosa(const GradeTexto& grade, int coluna,
                        const std::array<std::uint8_t, 128>& primario)
        : gGrade(grade), gColuna(coluna), gPrimario(primario),
          gTrechos(std::uint32_t(2 * grade.colunas() + 1)) {}

    // Cursor de uma linha: o trecho da chave (0 = a célula da coluna, 1 = "%", depois
    // as células unidas por "\n") e o byte dentro dele. Linha com chave pronta:
    // trecho = pronta e pos = índice em gProntas.
    struct Cursor {
        std::uint32_t trecho = 0;
        std::uint32_t pos = 0;
    };
    static constexpr std::uint32_t pronta = 0xFFFFFFFFu;

    std::vector<Cursor> cursores;
    std::vector<std::string> prontas;

    void ordenar(ItemParte* ini, ItemParte* fim) {
        Apoio a;
        ordenarFaixa(ini, fim, 0, a, true);
    }

private:
    std::string_view trecho(std::uint32_t linha, std::uint32_t t) const {
        static constexpr char porcento = '%';
        static constexpr char quebra = '\n';
        if (t == 0)
            return gGrade.bytes(int(linha) + 1, gColuna);
        if (t == 1)
            return {&porcento, 1};
        if ((t & 1u) == 1)
            return {&quebra, 1};
        return gGrade.bytes(int(linha) + 1, int((t - 2) / 2));
    }

    // Os próximos pesos (até max) de uma linha só ASCII, avançando o cursor.
    unsigned gerar(std::uint32_t linha, Cursor& c, unsigned char* destino, unsigned max) const {
        unsigned escritos = 0;
        while (escritos < max && c.trecho < gTrechos) {
            const std::string_view t = trecho(linha, c.trecho);
            while (c.pos < t.size() && escritos < max) {
                const std::uint8_t p = gPrimario[uchar(t[c.pos++])];
                destino[escritos] = p;
                escritos += p != 0;
            }
            if (c.pos >= t.size()) {
                ++c.trecho;
                c.pos = 0;
            }
        }
        return escritos;
    }

    void calcularParte(ItemParte& it, std::size_t desloc) {
        Cursor& c = cursores[it.linha];
        if (c.trecho == pronta) {
            const std::string& k = prontas[c.pos];
            const std::size_t resto = k.size() > desloc ? k.size() - desloc : 0;
            it.parte = prefixo(std::string_view(k).substr(std::min(desloc, k.size()),
                                                          std::min<std::size_t>(resto, 8)));
            it.resto = std::uint32_t(std::min<std::size_t>(resto, 9));
            return;
        }
        unsigned char b[8] = {};
        const unsigned w = gerar(it.linha, c, b, 8);
        unsigned resto = w;
        if (w == 8) {
            // Há mais depois destes 8? Olha sem avançar o cursor.
            Cursor espia = c;
            unsigned char mais;
            resto = gerar(it.linha, espia, &mais, 1) == 1 ? 9 : 8;
        }
        std::uint64_t p = 0;
        for (unsigned char x : b)
            p = (p << 8) | x;
        it.parte = p;
        it.resto = resto;
    }

    // Ordena a faixa por (parte, resto) mantendo a ordem atual nos empates (que é a das
    // linhas): radix LSD só nos bytes que variam dentro da faixa.
    // O que cada linha de execução usa só para si.
    struct Apoio {
        std::vector<ItemParte> itens;
        std::string restos;
        std::vector<std::uint32_t> inicios;
    };

    void ordenarNivel(ItemParte* ini, ItemParte* fim, Apoio& apoio) {
        const std::size_t n = std::size_t(fim - ini);
        if (n < 64) {
            std::sort(ini, fim, [](const ItemParte& a, const ItemParte& b) {
                if (a.parte != b.parte)
                    return a.parte < b.parte;
                if (a.resto != b.resto)
                    return a.resto < b.resto;
                return a.linha < b.linha;
            });
            return;
        }
        std::uint64_t e = ~std::uint64_t(0), ou = 0;
        std::uint32_t menorResto = 9, maiorResto = 0;
        std::array<std::array<std::uint32_t, 256>, 8> contagem{};
        std::array<std::uint32_t, 10> contagemResto{};
        for (const ItemParte* it = ini; it != fim; ++it) {
            e &= it->parte;
            ou |= it->parte;
            menorResto = std::min(menorResto, it->resto);
            maiorResto = std::max(maiorResto, it->resto);
            ++contagemResto[it->resto];
            for (unsigned k = 0; k < 8; ++k)
                ++contagem[k][(it->parte >> (8 * k)) & 0xFF];
        }
        const std::uint64_t varia = e ^ ou;
        ItemParte* de = ini;
        if (apoio.itens.size() < n)
            apoio.itens.resize(n);
        ItemParte* para = apoio.itens.data();
        auto espalhar = [&](auto chaveDe, std::uint32_t* cont, std::size_t baldes) {
            std::uint32_t soma = 0;
            for (std::size_t k = 0; k < baldes; ++k) {
                const std::uint32_t c = cont[k];
                cont[k] = soma;
                soma += c;
            }
            for (ItemParte* it = de; it != de + n; ++it)
                para[cont[chaveDe(*it)]++] = *it;
            std::swap(de, para);
        };
        if (menorResto != maiorResto)
            espalhar([](const ItemParte& it) { return it.resto; }, contagemResto.data(), 10);
        for (unsigned k = 0; k < 8; ++k)
            if ((varia >> (8 * k)) & 0xFF)
                espalhar([k](const ItemParte& it) { return (it.parte >> (8 * k)) & 0xFF; },
                         contagem[k].data(), 256);
        if (de != ini)
            std::copy(de, de + n, ini);
    }

    // Uma faixa pequena (quase sempre um grupo de linhas repetidas, que empatam até o
    // fim da chave): o resto da chave de cada uma de uma vez e uma comparação direta, em
    // vez de descer 8 bytes por nível.
    void ordenarPequena(ItemParte* ini, ItemParte* fim, std::size_t desloc, Apoio& apoio) {
        std::string& restos = apoio.restos;
        std::vector<std::uint32_t>& inicios = apoio.inicios;
        restos.clear();
        inicios.clear();
        for (ItemParte* it = ini; it != fim; ++it) {
            inicios.push_back(std::uint32_t(restos.size()));
            Cursor& c = cursores[it->linha];
            if (c.trecho == pronta) {
                const std::string& k = prontas[c.pos];
                if (k.size() > desloc)
                    restos.append(k, desloc);
                continue;
            }
            unsigned char b[64];
            for (unsigned w; (w = gerar(it->linha, c, b, sizeof b)) > 0;)
                restos.append(reinterpret_cast<const char*>(b), w);
        }
        inicios.push_back(std::uint32_t(restos.size()));
        const std::size_t n = std::size_t(fim - ini);
        // parte guarda, só aqui, o índice do item em inicios
        for (std::size_t i = 0; i < n; ++i)
            ini[i].parte = i;
        const std::string_view todos(restos);
        auto resto = [&](const ItemParte& it) {
            return todos.substr(inicios[it.parte], inicios[it.parte + 1] - inicios[it.parte]);
        };
        std::sort(ini, fim, [&](const ItemParte& a, const ItemParte& b) {
            const int c = resto(a).compare(resto(b));
            return c != 0 ? c < 0 : a.linha < b.linha;
        });
    }

    // Um grupo que empatou até desloc: pequeno, compara o resto; grande, desce um nível.
    void ordenarGrupo(ItemParte* ini, ItemParte* fim, std::size_t desloc, Apoio& apoio,
                      bool dividir) {
        if (fim - ini <= maxPequena)
            ordenarPequena(ini, fim, desloc, apoio);
        else
            ordenarFaixa(ini, fim, desloc, apoio, dividir);
    }

    void ordenarFaixa(ItemParte* ini, ItemParte* fim, std::size_t desloc, Apoio& apoio,
                      bool dividir) {
        for (;;) {
            for (ItemParte* it = ini; it != fim; ++it)
                calcularParte(*it, desloc);
            ordenarNivel(ini, fim, apoio);
            // Partes iguais com menos bytes: a chave curta é prefixo da longa e vem antes.
            std::vector<std::pair<ItemParte*, ItemParte*>> grupos;
            bool inteira = false;
            for (ItemParte* a = ini; a != fim;) {
                ItemParte* b = a + 1;
                while (b != fim && b->parte == a->parte && b->resto == a->resto)
                    ++b;
                if (a->resto == 9 && b - a > 1) {
                    if (a == ini && b == fim)
                        inteira = true; // a faixa inteira empata: desce sem recursão
                    else
                        grupos.emplace_back(a, b);
                }
                a = b;
            }
            if (inteira) {
                desloc += 8;
                continue;
            }
            // Dividir entre linhas de execução só compensa com muitos grupos; poucos e
            // grandes (um status só, o começo comum dos endereços) descem antes aqui.
            if (dividir && fim - ini >= minimoDividir && grupos.size() >= 64)
                ordenarGruposEmParalelo(grupos, desloc + 8);
            else
                for (const auto& [a, b] : grupos)
                    ordenarGrupo(a, b, desloc + 8, apoio, dividir);
            return;
        }
    }

    // Os grupos de uma faixa grande são independentes (cada linha está num só, e a grade
    // só é lida): repartidos em blocos contíguos de tamanho parecido, um por linha de
    // execução. É a parte que lê linhas espalhadas pela memória (as repetidas), e as
    // esperas de várias linhas de execução se sobrepõem.
    void ordenarGruposEmParalelo(const std::vector<std::pair<ItemParte*, ItemParte*>>& grupos,
                                 std::size_t desloc) {
        std::size_t total = 0;
        for (const auto& [a, b] : grupos)
            total += std::size_t(b - a);
        const int linhas = std::clamp(QThread::idealThreadCount(), 1, 8);
        if (linhas < 2 || total < 4096) {
            Apoio apoio;
            for (const auto& [a, b] : grupos)
                ordenarGrupo(a, b, desloc, apoio, false);
            return;
        }
        std::vector<std::size_t> cortes{0};
        std::size_t acumulado = 0;
        for (std::size_t g = 0; g < grupos.size(); ++g) {
            acumulado += std::size_t(grupos[g].second - grupos[g].first);
            if (acumulado * std::size_t(linhas) >= total * cortes.size() && g + 1 < grupos.size())
                cortes.push_back(g + 1);
        }
        cortes.push_back(grupos.size());
        std::vector<std::unique_ptr<QThread>> execucoes;
        for (std::size_t k = 0; k + 1 < cortes.size(); ++k) {
            const std::size_t de = cortes[k];
            const std::size_t ate = cortes[k + 1];
            if (de == ate)
                continue;
            execucoes.emplace_back(QThread::create([this, &grupos, de, ate, desloc] {
                Apoio apoio;
                for (std::size_t g = de; g < ate; ++g)
                    ordenarGrupo(grupos[g].first, grupos[g].second, desloc, apoio, false);
            }));
            execucoes.back()->start();
        }
        for (auto& e : execucoes)
            e->wait();
    }

    const GradeTexto& gGrade;
    const int gColuna;
    const std::array<std::uint8_t, 128>& gPrimario;
    const std::uint32_t gTrechos;
    static constexpr std::ptrdiff_t maxPequena = 16;
    static constexpr std::ptrdiff_t minimoDividir = 1 << 16;
};

bool soAscii(std::string_view s) {
    std::size_t i = 0;
    std::uint64_t ou = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        ou |= w;
    }
    for (; i < s.size(); ++i)
        ou |= uchar(s[i]);
    return (ou & 0x8080808080808080ull) == 0;
}

} // namespace

std::size_t ColacaoLista::tamanhoChave(const GradeTexto& grade, int linha, int coluna) {
    std::size_t maximo = grade.bytes(linha, coluna).size() + std::size_t(grade.colunas());
    for (int c = 0; c < grade.colunas(); ++c)
        maximo += grade.bytes(linha, c).size();
    return maximo;
}

bool ColacaoLista::pesosLinha(const GradeTexto& grade, int linha, int coluna, char*& p,
                              const char* base, std::string& sec, bool& temAcento) const {
    sec.clear();
    bool ok = pesos(grade.bytes(linha, coluna), p, base, sec, temAcento) &&
              pesos("%", p, base, sec, temAcento);
    for (int c = 0; ok && c < grade.colunas(); ++c) {
        if (c > 0)
            ok = pesos("\n", p, base, sec, temAcento);
        ok = ok && pesos(grade.bytes(linha, c), p, base, sec, temAcento);
    }
    return ok;
}

bool ColacaoLista::ordenarPreguicoso(const GradeTexto& grade, int coluna,
                                     std::vector<std::uint32_t>& ordem) const {
    const std::size_t n = ordem.size();
    OrdenacaoPreguicosa o(grade, coluna, gPrimario);
    o.cursores.resize(n);
    std::string sec;
    for (std::size_t i = 0; i < n; ++i) {
        const int linha = int(i) + 1;
        bool ascii = soAscii(grade.bytes(linha, coluna));
        for (int c = 0; ascii && c < grade.colunas(); ++c)
            ascii = soAscii(grade.bytes(linha, c));
        if (ascii)
            continue;
        // Linha com acento (ou fora do repertório): a chave inteira, agora.
        std::string k;
        const std::size_t maximo = tamanhoChave(grade, linha, coluna);
        k.assign(maximo, '\0');
        char* const base = k.data();
        char* p = base;
        bool temAcento = false;
        const bool ok = pesosLinha(grade, linha, coluna, p, base, sec, temAcento);
        if (!ok)
            return false;
        k.resize(std::size_t(p - base));
        if (temAcento) {
            k.push_back('\0');
            k += sec;
        }
        o.cursores[i] = {OrdenacaoPreguicosa::pronta, std::uint32_t(o.prontas.size())};
        o.prontas.push_back(std::move(k));
    }
    std::vector<ItemParte> partes(n);
    for (std::size_t i = 0; i < n; ++i)
        partes[i].linha = std::uint32_t(i);
    o.ordenar(partes.data(), partes.data() + n);
    for (std::size_t i = 0; i < n; ++i)
        ordem[i] = partes[i].linha;
    return true;
}

std::vector<std::uint32_t> ColacaoLista::ordenar(const GradeTexto& grade, int coluna) const {
    const std::size_t n = std::size_t(grade.linhas() - 1);
    std::vector<std::uint32_t> ordem(n);
    for (std::size_t i = 0; i < n; ++i)
        ordem[i] = std::uint32_t(i);
    if (n < 2)
        return ordem;
    if (gRapida && ordenarPreguicoso(grade, coluna, ordem))
        return ordem;

    if (!gRapida) {
        // Sem chave própria: a chave do QCollator, calculada uma vez por linha.
        std::vector<QCollatorSortKey> chaves;
        chaves.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            chaves.push_back(gColador.sortKey(textoChave(grade, int(i) + 1, coluna)));
        std::stable_sort(ordem.begin(), ordem.end(), [&](std::uint32_t a, std::uint32_t b) {
            return chaves[a].compare(chaves[b]) < 0;
        });
        return ordem;
    }

    struct Item {
        std::uint64_t prefixo;
        std::uint32_t linha;
        std::uint32_t ref; // tamanho da chave, ou índice em lentos com marcaLenta
    };
    std::vector<Item> itens(n);
    std::vector<std::uint32_t> posicoes(n);
    // A área das chaves sem zerar nada: um resize por linha enchia de zeros bytes que em
    // seguida eram escritos, e uma reserva estimada crescia copiando tudo. O tamanho
    // primário de cada chave nunca passa dos bytes da linha; só os acentos pedem mais.
    std::unique_ptr<char[]> area;
    std::size_t usado = 0;
    std::size_t capacidade = 0;
    auto garantir = [&](std::size_t mais) {
        if (usado + mais <= capacidade)
            return;
        const std::size_t nova = std::max(capacidade + capacidade / 2, usado + mais);
        std::unique_ptr<char[]> outra(new char[nova]);
        if (usado > 0)
            std::memcpy(outra.get(), area.get(), usado);
        area = std::move(outra);
        capacidade = nova;
    };
    {
        std::size_t total = 64;
        for (std::size_t i = 0; i < n; ++i)
            total += tamanhoChave(grade, int(i) + 1, coluna);
        garantir(total);
    }
    std::vector<QString> lentos;
    std::string sec;
    for (std::size_t i = 0; i < n; ++i) {
        const int linha = int(i) + 1;
        const std::size_t maximo = tamanhoChave(grade, linha, coluna);
        garantir(maximo);
        const std::size_t inicio = usado;
        char* const base = area.get() + inicio;
        char* p = base;
        bool temAcento = false;
        const bool ok = pesosLinha(grade, linha, coluna, p, base, sec, temAcento);
        Item& it = itens[i];
        it.linha = std::uint32_t(i);
        if (!ok) {
            it.prefixo = 0;
            it.ref = marcaLenta | std::uint32_t(lentos.size());
            lentos.push_back(textoChave(grade, linha, coluna));
            continue;
        }
        usado = std::size_t(p - area.get());
        if (temAcento) {
            garantir(sec.size() + 1);
            area[usado++] = '\0';
            std::memcpy(area.get() + usado, sec.data(), sec.size());
            usado += sec.size();
        }
        posicoes[i] = std::uint32_t(inicio);
        const std::size_t tam = usado - inicio;
        it.ref = std::uint32_t(tam);
        it.prefixo = prefixo(std::string_view(area.get() + inicio, tam));
    }

    const std::string_view todas(area.get(), usado);
    auto textoDe = [&](const Item& it) {
        return (it.ref & marcaLenta) ? lentos[it.ref & ~marcaLenta]
                                     : textoChave(grade, int(it.linha) + 1, coluna);
    };
    std::stable_sort(itens.begin(), itens.end(), [&](const Item& a, const Item& b) {
        if ((a.ref | b.ref) & marcaLenta)
            return gColador.compare(textoDe(a), textoDe(b)) < 0;
        if (a.prefixo != b.prefixo)
            return a.prefixo < b.prefixo;
        return todas.substr(posicoes[a.linha], a.ref)
                   .compare(todas.substr(posicoes[b.linha], b.ref)) < 0;
    });
    for (std::size_t i = 0; i < n; ++i)
        ordem[i] = itens[i].linha;
    return ordem;
}
