/*
 * Wraps the SQLite C API for the services: Comando owns one prepared statement, binds values by
 * position, steps through rows and reads columns, and Conexao opens a database file in WAL mode
 * and runs unparameterized SQL. criarEsquema builds the tables on a Conexao, and BancoGeral pairs
 * a mutex-guarded general connection with a second connection to the same file, which a background
 * thread uses for checkpoints. Every SQLite failure becomes an ErroBanco whose message is prefixed
 * with the step that failed.
 */
#include "Banco.h"

#include <chrono>

// The explicit length lets a string_view that is not null-terminated be prepared; if preparing
// fails the constructor throws, so the destructor never runs for that object.
Comando::Comando(sqlite3* db, std::string_view sql) : gDb(db) {
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &gStmt, nullptr) != SQLITE_OK)
        throw ErroBanco(std::string("preparo: ") + sqlite3_errmsg(db));
}

Comando::~Comando() {
    if (gStmt)
        sqlite3_finalize(gStmt);
}

// Nulling the source's statement makes only the new owner finalize it; no move assignment is
// declared.
Comando::Comando(Comando&& o) noexcept : gDb(o.gDb), gStmt(o.gStmt) {
    o.gStmt = nullptr;
}

Comando& Comando::ligar(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point at a temporary that dies
    // after this call; positions start at 1.
    if (sqlite3_bind_text(gStmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw ErroBanco(std::string("valor: ") + sqlite3_errmsg(gDb));
    return *this;
}

Comando& Comando::ligar(int i, int64_t v) {
    if (sqlite3_bind_int64(gStmt, i, v) != SQLITE_OK)
        throw ErroBanco(std::string("valor: ") + sqlite3_errmsg(gDb));
    return *this;
}

// Unlike the other binds, the return code is ignored here.
Comando& Comando::ligarNulo(int i) {
    sqlite3_bind_null(gStmt, i);
    return *this;
}

// SQLITE_DONE ends the loop normally; anything else, such as a busy timeout that ran out or a
// constraint violation, throws.
bool Comando::proxima() {
    const int r = sqlite3_step(gStmt);
    if (r == SQLITE_ROW)
        return true;
    if (r == SQLITE_DONE)
        return false;
    throw ErroBanco(std::string("passo: ") + sqlite3_errmsg(gDb));
}

void Comando::executar() {
    while (proxima()) {
    }
}

// Reset comes first so the statement can be stepped again, and clearing afterwards leaves every
// parameter NULL until it is bound anew.
void Comando::reiniciar() {
    sqlite3_reset(gStmt);
    sqlite3_clear_bindings(gStmt);
}

// A NULL column yields an empty string; the byte count is read after the text call so it matches
// that conversion and keeps embedded zero bytes.
std::string Comando::texto(int coluna) const {
    const unsigned char* t = sqlite3_column_text(gStmt, coluna);
    if (!t)
        return {};
    return std::string(reinterpret_cast<const char*>(t),
                       size_t(sqlite3_column_bytes(gStmt, coluna)));
}

// A NULL column reads as 0, so callers use nulo to tell the two apart.
int64_t Comando::inteiro(int coluna) const {
    return sqlite3_column_int64(gStmt, coluna);
}

bool Comando::nulo(int coluna) const {
    return sqlite3_column_type(gStmt, coluna) == SQLITE_NULL;
}

// NOMUTEX means SQLite does not serialize this handle; for the general connection, BancoGeral's
// mutex does. A failed open can still allocate a handle, which is closed before throwing.
Conexao::Conexao(const std::string& caminho, const std::string& sincronia) {
    if (sqlite3_open_v2(caminho.c_str(), &gDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string erro = gDb ? sqlite3_errmsg(gDb) : "sem memória";
        sqlite3_close(gDb);
        gDb = nullptr;
        throw ErroBanco("não abriu " + caminho + ": " + erro);
    }
    // Duas conexões escrevem (a geral e a dos eventos): uma espera a outra.
    sqlite3_busy_timeout(gDb, 10000);
    // WAL: um evento confirmado está no arquivo mesmo que o processo morra logo depois,
    // e quem lê não para quem grava.
    executar("PRAGMA journal_mode=WAL");
    // Any value other than "NORMAL" falls back to FULL.
    executar(sincronia == "NORMAL" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    // O checkpoint automático rodaria dentro de um COMMIT e seguraria as respostas que
    // esperam aquele lote; quem faz o checkpoint é uma linha própria (BancoGeral).
    executar("PRAGMA wal_autocheckpoint=0");
    executar("PRAGMA foreign_keys=ON");
}

Conexao::~Conexao() {
    if (gDb)
        sqlite3_close_v2(gDb);
}

// sqlite3_exec can run several statements; its message is copied before sqlite3_free releases it.
void Conexao::executar(const std::string& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(gDb, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "erro";
        sqlite3_free(erro);
        throw ErroBanco(texto);
    }
}

// IF NOT EXISTS makes repeated calls harmless, and no transaction wraps the batch, so statements
// that ran before a failing one stay applied.
void criarEsquema(Conexao& c) {
    c.executar(R"SQL(
CREATE TABLE IF NOT EXISTS rastreamento_usuarios (
  id_user INTEGER PRIMARY KEY AUTOINCREMENT,
  segredo TEXT NOT NULL,
  criado TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS eventos (
  id_tag INTEGER PRIMARY KEY AUTOINCREMENT,
  id_user INTEGER NOT NULL,
  ip TEXT, url_origem TEXT, url_acesso TEXT, data_hora TEXT, data TEXT,
  email TEXT, phone TEXT, idparam TEXT, name TEXT,
  cidade TEXT, uf TEXT, pais TEXT,
  hora INTEGER, minuto INTEGER, segundo INTEGER,
  navegador TEXT, dispositivo TEXT, so TEXT, user_agent TEXT,
  epoca INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS eventos_usuario ON eventos(id_user, id_tag);
CREATE INDEX IF NOT EXISTS eventos_epoca ON eventos(epoca);

CREATE TABLE IF NOT EXISTS descadastro_usuarios (
  cod_user TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  segredo TEXT NOT NULL,
  criado TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS descadastros (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cod_user TEXT NOT NULL,
  id_lista INTEGER NOT NULL,
  email TEXT NOT NULL,
  datahora TEXT NOT NULL,
  entregue INTEGER NOT NULL DEFAULT 0,
  UNIQUE (cod_user, id_lista, email));

CREATE TABLE IF NOT EXISTS validacao_usuarios (
  token TEXT PRIMARY KEY,
  segredo TEXT NOT NULL,
  criado TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS validacoes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  token TEXT NOT NULL UNIQUE,
  estado TEXT NOT NULL,
  erro TEXT,
  epoca INTEGER NOT NULL,
  chave_resultado TEXT);

CREATE TABLE IF NOT EXISTS imagens_usuarios (
  iduser TEXT NOT NULL,
  idhd TEXT NOT NULL,
  segredo TEXT NOT NULL,
  criado TEXT NOT NULL,
  ultimo_uso TEXT,
  PRIMARY KEY (iduser, idhd));
CREATE TABLE IF NOT EXISTS imagens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  id_file TEXT NOT NULL UNIQUE,
  iduser TEXT NOT NULL,
  idhd TEXT NOT NULL,
  nome_original TEXT NOT NULL,
  extensao TEXT NOT NULL,
  cadastro TEXT NOT NULL,
  bytes INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS imagens_dono ON imagens(iduser, idhd);
)SQL");
}

BancoGeral::BancoGeral(const std::string& caminho, const std::string& sincronia)
    : gConexao(caminho, sincronia), gCheckpoint(caminho, sincronia) {
    // wait_for returns true once gParar is set, which ends the loop; otherwise it wakes every
    // second. The lock is dropped during the checkpoint so the destructor can set the flag without
    // waiting, and the PASSIVE result is ignored.
    gLinha = std::thread([this] {
        std::unique_lock<std::mutex> trava(gTravaParar);
        while (!gAcordar.wait_for(trava, std::chrono::seconds(1), [this] { return gParar; })) {
            trava.unlock();
            sqlite3_wal_checkpoint_v2(gCheckpoint.bruto(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                      nullptr, nullptr);
            trava.lock();
        }
    });
}

// The flag is set under the lock before notifying, so the waiting thread cannot miss it. The join
// comes before the TRUNCATE checkpoint, so the two never use gCheckpoint at the same time.
BancoGeral::~BancoGeral() {
    {
        std::lock_guard<std::mutex> trava(gTravaParar);
        gParar = true;
    }
    gAcordar.notify_all();
    if (gLinha.joinable())
        gLinha.join();
    sqlite3_wal_checkpoint_v2(gCheckpoint.bruto(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                              nullptr);
}
