// O gravador de eventos em lotes, direto no núcleo: quem recebe "gravado" encontra o
// evento no arquivo, uma falha do banco devolve "não gravado" a todos os do lote (sem
// ninguém ficar esperando para sempre) e a parada grava a fila antes de fechar.

#include "Banco.h"
#include "ProcessoServico.h"
#include "Rastreamento.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace teste;

namespace {

struct Banco {
    PastaTemp pasta;
    std::string caminho = pasta / "servicos.db";
    Banco() {
        Conexao c(caminho, "NORMAL");
        criarEsquema(c);
    }
    // Uma conexão de fora, como a de quem baixa os eventos.
    int64_t contar(const std::string& idparam) const {
        Conexao c(caminho, "NORMAL");
        Comando q = c.preparar("SELECT count(*) FROM eventos WHERE idparam = ?1");
        q.ligar(1, idparam);
        return q.proxima() ? q.inteiro(0) : -1;
    }
    int64_t total() const {
        Conexao c(caminho, "NORMAL");
        Comando q = c.preparar("SELECT count(*) FROM eventos");
        return q.proxima() ? q.inteiro(0) : -1;
    }
};

Evento evento(const std::string& idparam) {
    Evento e;
    e.idUser = 7;
    e.ip = "203.0.113.9";
    e.idparam = idparam;
    e.quando = util::agora();
    return e;
}

// Muitas linhas ao mesmo tempo (os lotes se formam): cada "gravado" já está no arquivo
// quando volta, visto por outra conexão, e nenhum evento entra duas vezes.
TEST(GravadorEventos, cadaGravadoJaEstaNoArquivoQuandoVolta) {
    Banco b;
    GravadorEventos g(b.caminho, "NORMAL");
    constexpr int kLinhas = 12, kPorLinha = 40;
    std::atomic<int> ausentes{0}, falhas{0};
    std::vector<std::thread> linhas;
    for (int l = 0; l < kLinhas; ++l)
        linhas.emplace_back([&, l] {
            for (int i = 0; i < kPorLinha; ++i) {
                const std::string marca = "l" + std::to_string(l) + "-" + std::to_string(i);
                if (!g.gravar(evento(marca)))
                    ++falhas;
                else if (b.contar(marca) != 1)
                    ++ausentes;
            }
        });
    for (std::thread& t : linhas)
        t.join();
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(ausentes, 0);
    EXPECT_EQ(b.total(), kLinhas * kPorLinha);
}

// O INSERT falha (a tabela sumiu): todos os do lote recebem "não gravado" e voltam; com a
// tabela de volta, o mesmo gravador grava de novo.
TEST(GravadorEventos, falhaDoBancoDevolveNaoGravadoATodosESegueDepois) {
    Banco b;
    GravadorEventos g(b.caminho, "NORMAL");
    ASSERT_TRUE(g.gravar(evento("antes")));
    {
        Conexao c(b.caminho, "NORMAL");
        c.executar("DROP TABLE eventos");
    }
    std::atomic<int> gravados{0}, recusados{0};
    std::vector<std::thread> linhas;
    for (int l = 0; l < 8; ++l)
        linhas.emplace_back([&] {
            for (int i = 0; i < 5; ++i)
                (g.gravar(evento("sem-tabela")) ? gravados : recusados)++;
        });
    for (std::thread& t : linhas)
        t.join();
    EXPECT_EQ(gravados, 0);
    EXPECT_EQ(recusados, 40);

    {
        Conexao c(b.caminho, "NORMAL");
        criarEsquema(c);
    }
    EXPECT_TRUE(g.gravar(evento("depois")));
    EXPECT_EQ(b.contar("depois"), 1);
}

// parar() no meio de uma rajada: o que voltou "gravado" está no arquivo, e depois da
// parada ninguém fica esperando um lote que não vem.
TEST(GravadorEventos, pararNoMeioDaRajadaNaoPerdeNemPrende) {
    Banco b;
    auto g = std::make_unique<GravadorEventos>(b.caminho, "NORMAL");
    std::mutex trava;
    std::vector<std::string> gravadas;
    std::atomic<int> recusadas{0};
    std::vector<std::thread> linhas;
    for (int l = 0; l < 8; ++l)
        linhas.emplace_back([&, l] {
            for (int i = 0; i < 400; ++i) {
                const std::string marca = "l" + std::to_string(l) + "-" + std::to_string(i);
                if (g->gravar(evento(marca))) {
                    std::lock_guard<std::mutex> t(trava);
                    gravadas.push_back(marca);
                } else {
                    ++recusadas;
                }
            }
        });
    // Para quando a rajada já gravou bastante (o fato, não um tempo).
    for (;;) {
        {
            std::lock_guard<std::mutex> t(trava);
            if (gravadas.size() >= 200)
                break;
        }
        std::this_thread::yield();
    }
    g->parar();
    for (std::thread& t : linhas)
        t.join();
    EXPECT_GT(recusadas, 0) << "a parada veio depois do fim da rajada";
    size_t faltando = 0;
    for (const std::string& m : gravadas)
        faltando += b.contar(m) == 1 ? 0 : 1;
    EXPECT_EQ(faltando, 0u) << "de " << gravadas.size();
    EXPECT_EQ(b.total(), int64_t(gravadas.size()));
    EXPECT_FALSE(g->gravar(evento("depois da parada")));
}

} // namespace
