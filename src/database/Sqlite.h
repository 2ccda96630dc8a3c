#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// Camada fina sobre a API C do SQLite 3. Só o que o programa usa: abrir um arquivo,
// executar comandos fixos, preparar consultas com parâmetros nomeados e ler as colunas.
// Todo valor passa por bind; nada de dados vira texto SQL.
namespace Sqlite {

class Comando;

// Tempos de espera da camada; valem para as conexões abertas depois de definidos.
//  - esperaTravaMs: quanto um comando espera a trava de outro leitor ou escritor do
//    mesmo arquivo (outro programa com o banco aberto) antes de desistir com
//    SQLITE_BUSY. Cobre gravações curtas dos outros sem pendurar a interface.
// Os testes encurtam para não esperar segundos por uma trava que nunca sai.
struct Tempos {
    int esperaTravaMs = 5000;
};
Tempos tempos();
void definirTempos(const Tempos& tempos);

// Uma conexão com um arquivo de banco. Fecha sozinha no destrutor.
class Conexao {
public:
    Conexao() = default;
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;
    Conexao(Conexao&& outra) noexcept;
    Conexao& operator=(Conexao&& outra) noexcept;

    // Abre (ou cria) o arquivo para leitura e escrita. Um arquivo que não é banco abre
    // sem erro: o SQLite só o lê no primeiro comando, que então falha.
    bool abrir(const QString& arquivo);
    void fechar();
    bool aberta() const { return gBanco != nullptr; }
    QString arquivo() const { return gArquivo; }

    // Executa um ou mais comandos sem parâmetros (criação de tabelas, BEGIN, COMMIT).
    // Só para texto fixo do programa; valores vêm sempre por Comando::bind.
    bool exec(const QString& sql);
    // Prepara um comando. Falhando, devolve um Comando inválido com o erro.
    Comando preparar(const QString& sql);

    QString ultimoErro() const { return gUltimoErro; }
    // Código primário do SQLite do último erro (SQLITE_BUSY, SQLITE_NOTADB...); 0 sem erro.
    int ultimoCodigo() const { return gUltimoCodigo; }
    // Há uma transação aberta (BEGIN sem COMMIT nem ROLLBACK). Alguns erros (disco
    // cheio, falha de E/S) fazem o SQLite desfazer a transação inteira sozinho; quem
    // grava várias linhas numa transação confere isto depois de um erro.
    bool emTransacao() const;
    // Linhas mudadas pelo último INSERT, UPDATE ou DELETE terminado.
    int alteracoes() const;
    qint64 ultimoIdInserido() const;

    // Compara sem diferenciar maiúsculas, como o próprio SQLite faz com nomes.
    bool tabelaExiste(const QString& tabela);
    // Nome da tabela como está gravado no banco; vazio quando não existe. Tabelas
    // internas (sqlite_*) não contam.
    QString nomeRealTabela(const QString& tabela);
    // Colunas na ordem da tabela (PRAGMA table_info); vazio quando a tabela não existe.
    QStringList colunas(const QString& tabela);

    // Para quem precisar de algo que esta camada não cobre.
    sqlite3* handle() const { return gBanco; }

private:
    void guardarErro(int codigo);

    sqlite3* gBanco = nullptr;
    QString gArquivo;
    QString gUltimoErro;
    int gUltimoCodigo = 0;
};

// Um comando preparado. Finaliza no destrutor. Não deve ser usado depois de a conexão
// que o criou ter sido fechada.
class Comando {
public:
    Comando() = default;
    ~Comando();
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;
    Comando(Comando&& outro) noexcept;
    Comando& operator=(Comando&& outro) noexcept;

    bool valido() const { return gComando != nullptr; }
    QString sql() const { return gSql; }
    QString erro() const { return gErro; }
    // Código primário do SQLite do último erro; 0 sem erro.
    int codigoErro() const { return gCodigo; }

    // Liga um valor a um parâmetro nomeado (":nome"; sem prefixo, ":" é acrescentado).
    // QVariant nulo ou inválido vira NULL; inteiros, booleanos e números reais vão como
    // números; QByteArray como blob; QDate como "yyyy-MM-dd", QDateTime como
    // "yyyy-MM-dd HH:mm:ss"; o resto como texto. False quando o parâmetro não existe.
    bool bind(const QString& nome, const QVariant& valor);
    void limparBinds();

    // Dá um passo. True quando não houve erro (veio uma linha ou o comando terminou).
    bool step();
    // Avança para a próxima linha. True quando há linha; false no fim ou em erro.
    // Depois do fim continua false até reset().
    bool next();
    bool temLinha() const { return gTemLinha; }
    bool terminou() const { return gTerminou; }
    // Volta ao início, mantendo os valores ligados.
    bool reset();

    int numeroColunas() const;
    QStringList nomesColunas() const;
    // Índice da coluna pelo nome, sem diferenciar maiúsculas; -1 quando não existe.
    int indiceColuna(const QString& nome) const;
    // Valor da linha atual: qint64, double, QString, QByteArray, ou QVariant() para NULL.
    // Sem linha atual ou coluna fora do intervalo: QVariant().
    QVariant valor(int coluna) const;
    QVariant valor(const QString& nome) const;

private:
    friend class Conexao;
    Comando(sqlite3* banco, sqlite3_stmt* comando, const QString& sql, const QString& erro,
            int codigo);
    void finalizar();
    void guardarErro(int codigo);

    sqlite3* gBanco = nullptr;
    sqlite3_stmt* gComando = nullptr;
    QString gSql;
    QString gErro;
    int gCodigo = 0;
    bool gTemLinha = false;
    bool gTerminou = false;
    mutable QHash<QString, int> gIndicePorNome;
};

// Transação que desfaz sozinha se não for confirmada (BEGIN IMMEDIATE: a trava de
// escrita é pega já no início, então a leitura seguida de gravação não perde corrida).
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    bool iniciada() const { return gIniciada; }
    bool confirmar();

private:
    Conexao& gConexao;
    bool gIniciada = false;
};

} // namespace Sqlite
