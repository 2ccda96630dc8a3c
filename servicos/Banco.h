#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

// SQLite fininho: uma conexão, comandos preparados com valores sempre ligados por
// posição. Erros viram ErroBanco; quem atende um pedido responde 503 com ele.
struct ErroBanco : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Comando {
public:
    Comando(sqlite3* db, std::string_view sql);
    ~Comando();
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;
    Comando(Comando&& o) noexcept;

    Comando& ligar(int i, std::string_view v);
    Comando& ligar(int i, int64_t v);
    Comando& ligarNulo(int i);
    // Próxima linha; false no fim.
    bool proxima();
    // Roda até o fim (comandos sem resultado).
    void executar();
    void reiniciar();

    std::string texto(int coluna) const;
    int64_t inteiro(int coluna) const;
    bool nulo(int coluna) const;

private:
    sqlite3* gDb;
    sqlite3_stmt* gStmt = nullptr;
};

class Conexao {
public:
    // Abre (criando) o arquivo, em WAL, com a sincronia dada ("FULL" ou "NORMAL").
    Conexao(const std::string& caminho, const std::string& sincronia);
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    Comando preparar(std::string_view sql) { return Comando(gDb, sql); }
    void executar(const std::string& sql); // vários comandos, sem valores
    int64_t ultimoId() const { return sqlite3_last_insert_rowid(gDb); }
    int alteradas() const { return sqlite3_changes(gDb); }
    sqlite3* bruto() { return gDb; }

    // Transação que desfaz no destrutor se não foi confirmada.
    class Transacao {
    public:
        explicit Transacao(Conexao& c) : gC(c) { gC.executar("BEGIN IMMEDIATE"); }
        ~Transacao() {
            if (!gFeita)
                sqlite3_exec(gC.gDb, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void confirmar() {
            gC.executar("COMMIT");
            gFeita = true;
        }

    private:
        Conexao& gC;
        bool gFeita = false;
    };

private:
    sqlite3* gDb = nullptr;
};

// Cria as tabelas que faltam.
void criarEsquema(Conexao& c);

// A conexão de uso geral, uma linha por vez (os eventos do rastreamento têm a sua).
//
// Uma linha à parte faz o checkpoint do WAL a cada segundo, sem travar quem grava
// (PASSIVE), para o arquivo de WAL não crescer sem fim.
class BancoGeral {
public:
    BancoGeral(const std::string& caminho, const std::string& sincronia);
    ~BancoGeral();
    struct Acesso {
        std::unique_lock<std::mutex> trava;
        Conexao& c;
        Conexao* operator->() { return &c; }
    };
    Acesso acessar() { return Acesso{std::unique_lock<std::mutex>(gTrava), gConexao}; }

private:
    std::mutex gTrava;
    Conexao gConexao;
    Conexao gCheckpoint;
    std::mutex gTravaParar;
    std::condition_variable gAcordar;
    bool gParar = false;
    std::thread gLinha;
};
