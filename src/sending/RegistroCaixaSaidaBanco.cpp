/*
 * Implements the outbox record on top of the program's database singletons. Log lines go to
 * LogAtividade as one batch, duplicates are counted with a direct query on tbLog, and refused
 * addresses go to the exclusion list held by reference.
 */
#include "sending/RegistroCaixaSaidaBanco.h"

#include "database/LogAtividade.h"
#include "database/TdtmBanco.h"
#include "exclusion/TdtmUnsubscribe.h"

#include <QDate>

// An empty batch, or a user who chose not to log, counts as success, so the caller drops the batch
// instead of retrying it.
bool RegistroCaixaSaidaBanco::registrarLog(const QList<EventoLog>& linhas) {
    LogAtividade* log = LogAtividade::instancia();
    if (linhas.isEmpty() || log->naoRegistrar())
        return true;
    // Um lote vazio de volta, com algo para gravar, é o banco que falhou.
    return !log->inserirLote(linhas).isEmpty();
}

int RegistroCaixaSaidaBanco::contarNoLog(const EventoLog& l) {
    TdtmBanco* banco = TdtmBanco::instancia();
    if (!banco->usavel())
        return 0;
    // Returns 0 both when nothing matches and when the database is unusable.
    Sqlite::Comando c = banco->conexao().preparar(QStringLiteral(
        "SELECT count(*) FROM tbLog WHERE codigo_log = :codigo AND data_hora = :data AND "
        "qtd = :qtd AND item = :item AND descricao = :descricao"));
    c.bind(QStringLiteral(":codigo"), l.codigo);
    c.bind(QStringLiteral(":data"), l.data);
    c.bind(QStringLiteral(":qtd"), l.qtd);
    c.bind(QStringLiteral(":item"), l.item);
    c.bind(QStringLiteral(":descricao"), l.descricao);
    return c.next() ? c.valor(0).toInt() : 0;
}

void RegistroCaixaSaidaBanco::registrarErrosEnvio(const QStringList& enderecos) {
    // All addresses are stored as one comma-separated entry, dated today and tagged with the
    // send-error origin.
    gListas.inserirDescadastramento(enderecos.join(QLatin1String(", ")),
                                    gListas.idListaErrosEnvio(), QDate::currentDate(),
                                    QString::fromLatin1(TdtmUnsubscribe::kOrigemErroEnvio));
}

int RegistroCaixaSaidaBanco::idListaErrosEnvio() {
    return int(gListas.idListaErrosEnvio());
}
