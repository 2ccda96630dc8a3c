/*
 * Wraps the SQLite C API with Qt types. Conexao owns a sqlite3 handle, opened with a busy timeout
 * taken from a process-wide atomic setting; it runs plain SQL and prepares Comando objects.
 * Comando owns a statement, binds QVariant values by parameter name, steps through rows and
 * converts columns back to QVariant. Both are movable owners that release their handle on
 * destruction and keep the last error text and primary result code instead of throwing. Transacao
 * begins an immediate transaction when built and rolls it back in its destructor unless confirmar
 * committed it.
 */
#include "Sqlite.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <atomic>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace Sqlite {

namespace {
// Lido a cada abertura; atômico porque um teste pode mudar enquanto outra linha abre.
std::atomic<int> gEsperaTravaMs{Tempos{}.esperaTravaMs};

// A null handle gets a fixed message instead of asking SQLite.
QString textoErro(sqlite3* banco) {
    return banco ? QString::fromUtf8(sqlite3_errmsg(banco)) : QStringLiteral("banco fechado");
}
} // namespace

Tempos tempos() {
    // A snapshot of the current setting; connections already open keep the timeout they got at
    // opening.
    return {gEsperaTravaMs.load()};
}

void definirTempos(const Tempos& tempos) {
    // Zero desligaria a espera de vez: a primeira trava de outro leitor já falharia.
    gEsperaTravaMs = qMax(1, tempos.esperaTravaMs);
}

// ---------------------------------------------------------------- Conexao

Conexao::~Conexao() {
    fechar();
}

// The source is left with a null handle, so its destructor closes nothing.
Conexao::Conexao(Conexao&& outra) noexcept
    : gBanco(std::exchange(outra.gBanco, nullptr)), gArquivo(std::move(outra.gArquivo)),
      gUltimoErro(std::move(outra.gUltimoErro)),
      gUltimoCodigo(std::exchange(outra.gUltimoCodigo, 0)) {}

Conexao& Conexao::operator=(Conexao&& outra) noexcept {
    if (this != &outra) {
        // This object's own handle is closed before it takes over the other's, so the old handle
        // is not leaked.
        fechar();
        gBanco = std::exchange(outra.gBanco, nullptr);
        gArquivo = std::move(outra.gArquivo);
        gUltimoErro = std::move(outra.gUltimoErro);
        gUltimoCodigo = std::exchange(outra.gUltimoCodigo, 0);
    }
    return *this;
}

bool Conexao::abrir(const QString& arquivo) {
    // Reopening closes any previous handle and clears the last error first.
    fechar();
    gArquivo = arquivo;
    gUltimoErro.clear();
    gUltimoCodigo = 0;
    sqlite3* banco = nullptr;
    const int rc = sqlite3_open_v2(arquivo.toUtf8().constData(), &banco,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // Mesmo falhando, o SQLite costuma devolver um handle só para dar a mensagem.
        gUltimoErro = banco ? textoErro(banco) : QString::fromUtf8(sqlite3_errstr(rc));
        // Masked to the primary result code: extended codes carry extra detail in the higher bits.
        gUltimoCodigo = rc & 0xff;
        // close_v2 accepts null, so this releases whatever handle came back.
        sqlite3_close_v2(banco);
        return false;
    }
    gBanco = banco;
    // The timeout is per connection and read at opening, so a later definirTempos does not change
    // it.
    sqlite3_busy_timeout(gBanco, gEsperaTravaMs.load());
    return true;
}

void Conexao::fechar() {
    if (!gBanco)
        return;
    // close_v2: se alguém ainda guarda um Comando, a conexão só some quando ele for
    // finalizado, em vez de o fechamento falhar e vazar o handle.
    sqlite3_close_v2(gBanco);
    gBanco = nullptr;
}

bool Conexao::exec(const QString& sql) {
    if (!gBanco) {
        guardarErro(SQLITE_MISUSE);
        return false;
    }
    char* msg = nullptr;
    // sqlite3_exec can run several statements separated by semicolons; with no callback, any
    // result rows are discarded.
    const int rc = sqlite3_exec(gBanco, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        guardarErro(rc);
        // exec's own message, when present, replaces the generic one and must be released with
        // sqlite3_free.
        if (msg)
            gUltimoErro = QString::fromUtf8(msg);
        sqlite3_free(msg);
        return false;
    }
    // Success clears the code but leaves the previous message text.
    gUltimoCodigo = 0;
    return true;
}

Comando Conexao::preparar(const QString& sql) {
    if (!gBanco) {
        guardarErro(SQLITE_MISUSE);
        // A closed connection still yields a Comando, carrying the error text and code, rather
        // than nothing.
        return Comando(nullptr, nullptr, sql, gUltimoErro, gUltimoCodigo);
    }
    sqlite3_stmt* comando = nullptr;
    const QByteArray texto = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(gBanco, texto.constData(), int(texto.size()), &comando, nullptr);
    if (rc != SQLITE_OK) {
        guardarErro(rc);
        // finalize accepts null, so this also covers a failure that left no statement.
        sqlite3_finalize(comando);
        return Comando(gBanco, nullptr, sql, gUltimoErro, gUltimoCodigo);
    }
    if (!comando) {
        // Texto só com espaços ou comentários: nada a executar, o que é um erro aqui.
        gUltimoErro = QStringLiteral("comando vazio");
        gUltimoCodigo = SQLITE_MISUSE;
        return Comando(gBanco, nullptr, sql, gUltimoErro, gUltimoCodigo);
    }
    gUltimoCodigo = 0;
    return Comando(gBanco, comando, sql, QString(), 0);
}

bool Conexao::emTransacao() const {
    // Autocommit is off only while a BEGIN is open on this connection.
    return gBanco && sqlite3_get_autocommit(gBanco) == 0;
}

// Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
int Conexao::alteracoes() const {
    return gBanco ? sqlite3_changes(gBanco) : 0;
}

qint64 Conexao::ultimoIdInserido() const {
    return gBanco ? qint64(sqlite3_last_insert_rowid(gBanco)) : 0;
}

bool Conexao::tabelaExiste(const QString& tabela) {
    return !nomeRealTabela(tabela).isEmpty();
}

QString Conexao::nomeRealTabela(const QString& tabela) {
    // NOCASE matches any spelling and returns the name as stored; the escaped LIKE skips SQLite's
    // internal sqlite_ tables, where an unescaped underscore would act as a wildcard.
    Comando c = preparar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name = :nome COLLATE NOCASE "
                                        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    c.bind(QStringLiteral(":nome"), tabela);
    // Empty both when no table matches and when preparation failed.
    if (!c.next())
        return {};
    return c.valor(0).toString();
}

QStringList Conexao::colunas(const QString& tabela) {
    // A forma de função do pragma aceita o nome da tabela como parâmetro, então nem o
    // nome precisa ir colado no texto.
    Comando c =
        preparar(QStringLiteral("SELECT name FROM pragma_table_info(:tabela) ORDER BY cid"));
    c.bind(QStringLiteral(":tabela"), tabela);
    QStringList nomes;
    while (c.next())
        nomes << c.valor(0).toString();
    return nomes;
}

void Conexao::guardarErro(int codigo) {
    gUltimoErro = textoErro(gBanco);
    gUltimoCodigo = codigo & 0xff;
}

// ---------------------------------------------------------------- Comando

Comando::Comando(sqlite3* banco, sqlite3_stmt* comando, const QString& sql, const QString& erro,
                 int codigo)
    : gBanco(banco), gComando(comando), gSql(sql), gErro(erro), gCodigo(codigo) {}

Comando::~Comando() {
    finalizar();
}

Comando::Comando(Comando&& outro) noexcept
    : gBanco(std::exchange(outro.gBanco, nullptr)),
      gComando(std::exchange(outro.gComando, nullptr)), gSql(std::move(outro.gSql)),
      gErro(std::move(outro.gErro)), gCodigo(std::exchange(outro.gCodigo, 0)),
      gTemLinha(std::exchange(outro.gTemLinha, false)),
      gTerminou(std::exchange(outro.gTerminou, false)),
      gIndicePorNome(std::move(outro.gIndicePorNome)) {}

Comando& Comando::operator=(Comando&& outro) noexcept {
    if (this != &outro) {
        finalizar();
        gBanco = std::exchange(outro.gBanco, nullptr);
        gComando = std::exchange(outro.gComando, nullptr);
        gSql = std::move(outro.gSql);
        gErro = std::move(outro.gErro);
        gCodigo = std::exchange(outro.gCodigo, 0);
        gTemLinha = std::exchange(outro.gTemLinha, false);
        gTerminou = std::exchange(outro.gTerminou, false);
        gIndicePorNome = std::move(outro.gIndicePorNome);
    }
    return *this;
}

// Also clears the row flags and the column-name cache, so a finalized or moved-from Comando
// reports no row and no columns.
void Comando::finalizar() {
    if (gComando)
        sqlite3_finalize(gComando);
    gComando = nullptr;
    gTemLinha = false;
    gTerminou = false;
    gIndicePorNome.clear();
}

void Comando::guardarErro(int codigo) {
    gErro = textoErro(gBanco);
    gCodigo = codigo & 0xff;
}

bool Comando::bind(const QString& nome, const QVariant& valor) {
    if (!gComando)
        return false;
    QString chave = nome;
    // Accepts names with or without a prefix: "ID" becomes ":ID", names starting with ':', '@' or
    // '$' are used as given, and an empty name becomes ":".
    if (chave.isEmpty() || !QStringLiteral(":@$").contains(chave.at(0)))
        chave.prepend(QLatin1Char(':'));
    const int i = sqlite3_bind_parameter_index(gComando, chave.toUtf8().constData());
    // SQLite returns index 0 for a name the statement does not have; this is reported as
    // SQLITE_RANGE.
    if (i == 0) {
        gErro = QStringLiteral("parâmetro inexistente: ") + chave;
        gCodigo = SQLITE_RANGE;
        return false;
    }

    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed when
    // the lambda returns.
    auto ligarTexto = [&](const QString& s) {
        const QByteArray b = s.toUtf8();
        // constData de um QByteArray vazio não é nulo: grava texto vazio, não NULL.
        return sqlite3_bind_text64(gComando, i, b.constData(), sqlite3_uint64(b.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    };

    int rc = SQLITE_OK;
    // An invalid or null QVariant binds SQL NULL.
    if (!valor.isValid() || valor.isNull()) {
        rc = sqlite3_bind_null(gComando, i);
    } else {
        switch (valor.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(gComando, i, valor.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Signed and small unsigned types all widen to a 64-bit integer.
            rc = sqlite3_bind_int64(gComando, i, valor.toLongLong());
            break;
        // For example 18446744073709551615 does not fit in qint64 and is bound as that decimal
        // text.
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Acima do maior inteiro do SQLite não cabe como número: vai como texto.
            if (valor.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                rc = ligarTexto(valor.toString());
            else
                rc = sqlite3_bind_int64(gComando, i, valor.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(gComando, i, valor.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = valor.toByteArray();
            // Blobs are copied too, since b is local.
            rc = sqlite3_bind_blob64(gComando, i, b.constData(), sqlite3_uint64(b.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            // Dates go as ISO text, which sorts in calendar order.
            rc = ligarTexto(valor.toDate().toString(QStringLiteral("yyyy-MM-dd")));
            break;
        case QMetaType::QDateTime:
            // Texto ISO: a ordenação do texto é a ordem cronológica ("order by data_hora").
            rc = ligarTexto(valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            break;
        case QMetaType::QTime:
            rc = ligarTexto(valor.toTime().toString(QStringLiteral("HH:mm:ss")));
            break;
        default:
            // Any other type goes through toString, so a QString binds as UTF-8 text.
            rc = ligarTexto(valor.toString());
            break;
        }
    }
    if (rc != SQLITE_OK) {
        guardarErro(rc);
        return false;
    }
    return true;
}

void Comando::limparBinds() {
    if (gComando)
        sqlite3_clear_bindings(gComando);
}

bool Comando::step() {
    if (!gComando)
        return false;
    // After SQLITE_DONE or an error, step keeps reporting the end without touching the statement
    // until reset.
    if (gTerminou) {
        // Sem isto o SQLite recomeçaria o comando sozinho e o repetiria.
        gTemLinha = false;
        return true;
    }
    const int rc = sqlite3_step(gComando);
    if (rc == SQLITE_ROW) {
        gTemLinha = true;
        return true;
    }
    gTemLinha = false;
    if (rc == SQLITE_DONE) {
        gTerminou = true;
        return true;
    }
    // The error is kept on the Comando, and returning false makes next() return false as well.
    guardarErro(rc);
    // Depois de um erro o comando não serve até um reset; tratar como fim evita repetir
    // o passo que falhou.
    gTerminou = true;
    return false;
}

bool Comando::next() {
    // True only while a row is current; false both at the end and on an error, which the stored
    // error code tells apart.
    return step() && gTemLinha;
}

// Clears the end and error state so the statement can run again; the bound values are left in
// place.
bool Comando::reset() {
    if (!gComando)
        return false;
    gTemLinha = false;
    gTerminou = false;
    gErro.clear();
    gCodigo = 0;
    // O código devolvido repete o erro do último passo; o reset em si sempre vale.
    sqlite3_reset(gComando);
    return true;
}

int Comando::numeroColunas() const {
    return gComando ? sqlite3_column_count(gComando) : 0;
}

QStringList Comando::nomesColunas() const {
    QStringList nomes;
    const int n = numeroColunas();
    for (int i = 0; i < n; ++i)
        nomes << QString::fromUtf8(sqlite3_column_name(gComando, i));
    return nomes;
}

int Comando::indiceColuna(const QString& nome) const {
    if (!gComando)
        return -1;
    // The map is built on the first lookup and kept until finalizar; names are lowercased, so
    // lookups ignore case.
    if (gIndicePorNome.isEmpty()) {
        const QStringList nomes = nomesColunas();
        // De trás para a frente: com nomes repetidos ("select *" de duas tabelas) vale o
        // primeiro, como nos componentes de dados de antes.
        for (int i = int(nomes.size()) - 1; i >= 0; --i)
            gIndicePorNome.insert(nomes.at(i).toLower(), i);
    }
    return gIndicePorNome.value(nome.toLower(), -1);
}

QVariant Comando::valor(int coluna) const {
    // With no current row or a column out of range, an invalid QVariant.
    if (!gComando || !gTemLinha || coluna < 0 || coluna >= numeroColunas())
        return {};
    switch (sqlite3_column_type(gComando, coluna)) {
    // Integers come back as qint64 and floats as double, whatever the column was declared as.
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(gComando, coluna)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(gComando, coluna));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(gComando, coluna));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(gComando, coluna)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(gComando, coluna));
        return QVariant(QByteArray(p, sqlite3_column_bytes(gComando, coluna)));
    }
    // SQL NULL becomes an invalid QVariant.
    default:
        return {};
    }
}

QVariant Comando::valor(const QString& nome) const {
    // An unknown name gives -1, which valor turns into an invalid QVariant.
    return valor(indiceColuna(nome));
}

// ---------------------------------------------------------------- Transacao

Transacao::Transacao(Conexao& conexao) : gConexao(conexao) {
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, after the
    // busy timeout, instead of at the first write.
    gIniciada = gConexao.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transacao::~Transacao() {
    // A transaction that was not committed is rolled back when the object goes out of scope.
    if (gIniciada)
        gConexao.exec(QStringLiteral("ROLLBACK"));
}

// False when BEGIN failed or COMMIT failed; only a successful COMMIT stops the destructor from
// rolling back.
bool Transacao::confirmar() {
    if (!gIniciada)
        return false;
    if (!gConexao.exec(QStringLiteral("COMMIT")))
        return false; // continua iniciada: o destrutor desfaz
    gIniciada = false;
    return true;
}

} // namespace Sqlite
