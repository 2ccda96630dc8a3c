// O texto aleatório: a máquina de estados sobre os casos difíceis (chaves de CSS, blocos
// aninhados ou sem fim, texto em branco) e a regra do novo sorteio.

#include "compose/CLNegGrid.h"

#include <QSet>
#include <random>
#include <gtest/gtest.h>

namespace {

struct CasoSpintax {
    const char* nome;
    QString entrada;
    QStringList possiveis; // cada resultado possível
};
void PrintTo(const CasoSpintax& c, std::ostream* os) {
    *os << c.nome;
}

class SpintaxCasos : public ::testing::TestWithParam<CasoSpintax> {};

TEST_P(SpintaxCasos, resultadoEstaEntreOsPossiveisEAlcancaTodos) {
    const CasoSpintax& c = GetParam();
    CLNegGrid grid(7);
    QSet<QString> vistos;
    for (int i = 0; i < 200; ++i) {
        const QString r = grid.processSpintax(c.entrada);
        ASSERT_TRUE(c.possiveis.contains(r)) << r.toStdString();
        vistos.insert(r);
    }
    EXPECT_EQ(vistos.size(), c.possiveis.size());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SpintaxCasos,
    ::testing::Values(CasoSpintax{"simples", "Olá {Maria|João}!", {"Olá Maria!", "Olá João!"}},
                      CasoSpintax{"aparaAlternativas", "{ a | b }", {"a", "b"}},
                      CasoSpintax{"cssIntacto", "body { color: red; }", {"body { color: red; }"}},
                      CasoSpintax{"chavesSemBarra", "Oi {nome}", {"Oi {nome}"}},
                      CasoSpintax{"aninhado", "{a|{b|c}|d}", {"a|d}", "b|d}", "c|d}"}},
                      CasoSpintax{"fechaSemAbrir", "Preço: 10} reais", {"Preço: 10} reais"}},
                      CasoSpintax{"semFim", "Veja {isto", {"Veja {isto"}},
                      CasoSpintax{"semFimComBarra", "Veja {isto|aquilo", {"Veja {isto|aquilo"}},
                      CasoSpintax{"alternativaVazia", "x{a|}y", {"xay", "xy"}},
                      CasoSpintax{"quebraDeLinhaSepara", "{um\ndois|três}", {"um", "dois", "três"}},
                      CasoSpintax{"quebraNoFimNaoConta", "{um|dois\r\n}", {"um", "dois"}},
                      CasoSpintax{"nulIgnorado",
                                  QStringLiteral("a") + QChar(0) + QStringLiteral("{b|c}"),
                                  {"ab", "ac"}},
                      CasoSpintax{"emBranco", " \r\n \n", {""}}, CasoSpintax{"vazio", "", {""}}),
    [](const ::testing::TestParamInfo<CasoSpintax>& i) { return std::string(i.param.nome); });

TEST(Spintax, umSoGeradorDaSequenciasDiferentesMesmoSemIntervalo) {
    // Mil mensagens seguidas, sem o relógio andar: as escolhas não podem sair todas
    // iguais (o que acontecia semeando pelo relógio a cada sorteio).
    CLNegGrid grid;
    QSet<QString> vistos;
    for (int i = 0; i < 1000; ++i)
        vistos.insert(grid.processSpintax("{a|b|c|d|e|f|g|h} {1|2|3|4|5|6|7|8}"));
    EXPECT_GT(vistos.size(), 40);
    QSet<int> numeros;
    for (int i = 0; i < 1000; ++i)
        numeros.insert(grid.sortear(1, 1000000));
    EXPECT_GT(numeros.size(), 990);
}

TEST(Spintax, novoSorteioAfastaARepeticaoDaUltimaEscolha) {
    // Com dois caminhos, sem a regra a repetição seria 1/2; com um novo sorteio quando
    // repete, cai para 1/4. O valor compartilhado passa de um bloco para o outro.
    CLNegGrid grid(12345);
    int repetidas = 0;
    const int n = 4000;
    int anterior = grid.ultimaEscolha();
    for (int i = 0; i < n; ++i) {
        const int k = grid.escolher(2);
        ASSERT_TRUE(k == 0 || k == 1);
        EXPECT_EQ(grid.ultimaEscolha(), k);
        if (k == anterior)
            ++repetidas;
        anterior = k;
    }
    EXPECT_GT(repetidas, n * 0.19);
    EXPECT_LT(repetidas, n * 0.31);
}

TEST(Spintax, semeadoComAMesmaSementeRepeteASequencia) {
    CLNegGrid a(99), b(99);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.processSpintax("{x|y|z}{1|2|3}"), b.processSpintax("{x|y|z}{1|2|3}"));
}

// A máquina de estados como ela é descrita, caractere por caractere: a referência da
// expansão por trechos (que copia até cada "{" de uma vez).
QString expandirCaractereACaractere(CLNegGrid& grid, const QString& valor) {
    if (valor.trimmed().isEmpty())
        return {};
    QString saida, bloco;
    bool noBloco = false;
    for (const QChar ch : valor) {
        if (ch.unicode() == 0)
            continue;
        if (!noBloco) {
            if (ch == QLatin1Char('{'))
                noBloco = true;
            else
                saida += ch;
        }
        if (noBloco)
            bloco += ch;
        if (ch == QLatin1Char('}')) {
            noBloco = false;
            if (bloco.contains(QLatin1Char('|'))) {
                const QStringList alt = CLNegGrid::alternativas(bloco);
                saida += alt.at(grid.escolher(int(alt.size())));
            } else {
                saida += bloco;
            }
            bloco.clear();
        }
    }
    return saida + bloco;
}

TEST(Spintax, expansaoPorTrechosIgualAMaquinaDeEstados) {
    // Textos sorteados só com os caracteres que mudam o estado (chaves, barras, quebras,
    // nulos, espaços): com a mesma semente, os dois caminhos sorteiam na mesma ordem e
    // têm de dar o mesmo texto.
    const QString simbolos = QStringLiteral("{}|a b\n\r") + QChar(0);
    std::mt19937 r(2026);
    CLNegGrid rapido(5), referencia(5);
    for (int caso = 0; caso < 5000; ++caso) {
        QString t;
        const int n = int(r() % 24);
        for (int i = 0; i < n; ++i)
            t += simbolos.at(qsizetype(r() % unsigned(simbolos.size())));
        ASSERT_EQ(rapido.processSpintax(t), expandirCaractereACaractere(referencia, t))
            << QString(t).replace(QChar(0), QStringLiteral("\\0")).toStdString();
    }
}

} // namespace
