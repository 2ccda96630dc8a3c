#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <random>

// As operações da campanha que sorteiam: o texto aleatório (spintax, "{Olá|Oi}") e o
// número de "[[random]]". Um só gerador, semeado uma vez: semear de novo pelo relógio a
// cada sorteio faria milhares de mensagens gravadas no mesmo tique sortearem igual.
//
// A última escolha vale para o programa todo (a preparação do envio e a janela "Testar
// Spintax" usam o mesmo objeto): um bloco tende a não repetir a posição que o bloco
// anterior escolheu (ver escolher).
//
// Qualquer linha de execução; as chamadas são servidas uma por vez.
class CLNegGrid {
public:
    // Semeado pelo sistema (std::random_device).
    CLNegGrid();
    // Semente fixa: os testes reproduzem uma sequência.
    explicit CLNegGrid(std::uint64_t semente);

    // O do programa (preparação do envio e "Testar Spintax").
    static CLNegGrid& instancia();

    // Expande todos os blocos de texto aleatório de um texto. Nunca falha: "}" sem par
    // passa, um "{" sem fim passa como está, chaves sem "|" (folhas de estilo, "{nome}")
    // passam intactas. Texto em branco dá texto vazio.
    QString processSpintax(const QString& valor);

    // Um número inteiro uniforme de minimo a maximo (inclusive).
    int sortear(int minimo, int maximo);

    // A alternativa de um bloco: sorteia de 0 a n-1 e, quando cai na última escolha
    // (de qualquer bloco), sorteia mais uma vez só, e vale o segundo sorteio.
    int escolher(int n);

    int ultimaEscolha() const;

    // As alternativas de um bloco com "|" (com as chaves): sem "{" e "}", separadas por
    // "|" e por quebras de linha, aparadas; alternativas vazias contam, mas uma quebra
    // de linha no fim do bloco não abre outra.
    static QStringList alternativas(const QString& bloco);

private:
    // processSpintax sobre um texto sem caracteres nulos.
    QString expandir(const QString& valor);
    int sortearSemTrava(int minimo, int maximo);

    mutable QMutex gTrava;
    std::mt19937_64 gGerador;
    int gUltimaEscolha = 0;
};
