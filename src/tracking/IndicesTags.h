#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QThread;

namespace Sqlite {
class Conexao;
}

// Cria os índices de tbTags que faltam numa linha de execução própria, com uma conexão
// própria ao mesmo arquivo. Num banco que veio de uma versão sem eles, com um milhão de
// eventos, a criação leva segundos: a partida não espera, e a janela funciona (só mais
// devagar) até eles ficarem prontos, porque o SQLite passa a usá-los sozinho.
//
// Cada índice é criado na sua transação: quem fecha o programa no meio perde só o índice
// que estava sendo montado (o SQLite o desfaz inteiro), nunca dados; a próxima partida
// cria o que ainda faltar. Enquanto um índice é montado, a trava de escrita é dele: uma
// gravação da outra conexão espera por ela (até o tempo de espera da trava).
class IndicesTags : public QObject {
    Q_OBJECT
public:
    explicit IndicesTags(QObject* parent = nullptr);
    // Interrompe a criação em andamento e espera a linha terminar.
    ~IndicesTags() override;

    // Confere no catálogo (pela conexão dada) quais índices faltam e, faltando algum,
    // começa a criá-los no arquivo dessa conexão. False quando não há o que criar, não
    // há banco, ou a criação já anda.
    bool iniciar(Sqlite::Conexao& conexao);
    bool criando() const { return gLinha != nullptr; }
    // Pede que pare (pode ser chamado de qualquer linha): o índice em montagem é desfeito,
    // os prontos ficam.
    void interromper();
    // Espera a linha terminar; false se o tempo acabou antes.
    bool aguardar(int ms);
    // Para os testes: pede a parada sozinho depois de tantas consultas do SQLite durante
    // um comando (uma a cada kPassos operações), no meio do índice.
    void pararDepoisDe(int consultas) { gParada.restantes = consultas; }
    static constexpr int kPassos = 10000;

signals:
    // Emitido na linha de trabalho, antes de cada índice.
    void indiceComecou(const QString& nome);
    // Na linha do dono. completo: todos os que faltavam foram criados.
    void terminou(bool completo);

private:
    void trabalhar(const QString& arquivo, const QStringList& nomes);

    // O que o SQLite consulta durante os comandos longos (lido na linha de trabalho).
    struct Parada {
        std::atomic<bool> parar{false};
        std::atomic<int> restantes{-1}; // -1: sem parada marcada
    };

    QThread* gLinha = nullptr;
    Parada gParada;
    std::atomic<bool> gCompleto{false};
};
