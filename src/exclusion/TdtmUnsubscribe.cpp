/*
 * Reads and writes the exclusion lists (tbblacklist) and their addresses (tbblacklist_det) over
 * the connection that TdtmBanco::instancia() gives. Every operation that touches the database
 * first calls bancoPronto, which prepares the two cached exclusion-test commands again whenever
 * the connection handle changes. Batch writes run inside one Sqlite::Transacao and go through
 * inserirSemAviso, which skips addresses already present and emits registro for each new one; the
 * callers then emit entradasMudaram once. emailJaExiste and inserirDescadastramento, called from
 * another thread, run themselves again on the object's thread and block until that finishes.
 * gBlackList is shared state that getBlackList and getBlackListByName overwrite on every call.
 */
#include "exclusion/TdtmUnsubscribe.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "database/TdtmBanco.h"

#include <QRegularExpression>
#include <QThread>

// Set by the public constructor and cleared only by the destructor of that same object; null makes
// instancia() hand out the reserve.
TdtmUnsubscribe* TdtmUnsubscribe::gInstancia = nullptr;

namespace {

const QString kTabelaDet = QStringLiteral("tbblacklist_det");

Sqlite::Conexao& conexao() {
    return TdtmBanco::instancia()->conexao();
}

} // namespace

TdtmUnsubscribe::TdtmUnsubscribe(QObject* parent) : QObject(parent) {
    gInstancia = this;
}

// O reserva não se anuncia: o módulo de verdade, criado depois, é que vale.
TdtmUnsubscribe::TdtmUnsubscribe(Reserva) : QObject(nullptr) {}

TdtmUnsubscribe::~TdtmUnsubscribe() {
    // The check keeps the destruction of an older module from erasing the registration of a newer
    // one.
    if (gInstancia == this)
        gInstancia = nullptr;
}

TdtmUnsubscribe* TdtmUnsubscribe::instancia() {
    // The reserve is a function-local static built on the first call and never registers itself. A
    // real module always takes precedence, and if it is destroyed, calls go back to the reserve.
    static TdtmUnsubscribe reserva{Reserva{}};
    return gInstancia ? gInstancia : &reserva;
}

bool TdtmUnsubscribe::naLinhaPropria() const {
    return QThread::currentThread() == thread();
}

bool TdtmUnsubscribe::bancoPronto() {
    TdtmBanco* banco = TdtmBanco::instancia();
    if (!banco->usavel())
        return false;
    Sqlite::Conexao& c = banco->conexao();
    if (c.handle() != gHandle) {
        // Banco novo (partida, ou reaberto): índice e comandos preparados de novo.
        gHandle = c.handle();
        c.exec(QLatin1String(kSqlCriarIndiceEmail));
        gExisteNaLista = c.preparar(QLatin1String(kSqlExisteNaLista));
        gExisteEmTodas = c.preparar(QLatin1String(kSqlExisteEmTodas));
    }
    // If either command failed to prepare, every caller sees the database as unavailable.
    // Preparation is attempted again only when the handle changes.
    return gExisteNaLista.valido() && gExisteEmTodas.valido();
}

// ---- teste de exclusão ---------------------------------------------------------------

bool TdtmUnsubscribe::emailJaExiste(qint64 aIdlista, const QString& email) {
    // The lambda captures r and the arguments by reference. This works because
    // BlockingQueuedConnection keeps the calling thread waiting until the call on the owning
    // thread returns.
    if (!naLinhaPropria()) {
        bool r = false;
        QMetaObject::invokeMethod(
            this, [&] { r = emailJaExiste(aIdlista, email); }, Qt::BlockingQueuedConnection);
        return r;
    }
    if (!bancoPronto())
        return false;
    // Both 0 and -1 mean every list. For example, aIdlista 7 uses gExisteNaLista with
    // :id_blacklist bound to 7, while -1 uses gExisteEmTodas, which has no such parameter.
    const bool todas = aIdlista == 0 || aIdlista == -1;
    Sqlite::Comando& c = todas ? gExisteEmTodas : gExisteNaLista;
    // Clears whatever row the previous use of the cached command stopped on, so the new bindings
    // take effect.
    c.reset();
    c.bind(QStringLiteral(":email"), email);
    c.bind(QStringLiteral(":dominio"), ConjuntoExclusao::formaDominio(email));
    if (!todas)
        c.bind(QStringLiteral(":id_blacklist"), aIdlista);
    const bool achou = c.next();
    // Solta a leitura já: um comando parado no meio seguraria o arquivo.
    c.reset();
    return achou;
}

ConjuntoExclusao TdtmUnsubscribe::carregarConjunto(qint64 aIdlista) {
    ConjuntoExclusao conjunto;
    // Without a database the set is empty, so a batch test against it finds nothing excluded.
    if (!bancoPronto())
        return conjunto;
    const bool todas = aIdlista == 0 || aIdlista == -1;
    // A fresh command for each call rather than a cached one, read to the end while filling the
    // set.
    Sqlite::Comando c = conexao().preparar(
        todas ? QStringLiteral("select email from tbblacklist_det")
              : QStringLiteral("select email from tbblacklist_det where id_blacklist = :id"));
    if (!todas)
        c.bind(QStringLiteral(":id"), aIdlista);
    while (c.next())
        conjunto.adicionar(c.valor(0).toString());
    return conjunto;
}

// ---- gravação de descadastramentos -----------------------------------------------------

bool TdtmUnsubscribe::gravarEntrada(qint64 id_blacklist, const QString& email, const QString& data,
                                    const QString& origem, const QString& obs) {
    return TdtmBanco::instancia()->InserirTbRegistro(
        kTabelaDet, QList<QPair<QString, QString>>{
                        {QStringLiteral("id_blacklist"), QString::number(id_blacklist)},
                        {QStringLiteral("email"), email},
                        {QStringLiteral("data"), data},
                        {QStringLiteral("origem"), origem},
                        {QStringLiteral("obs"), obs},
                    });
}

TdtmUnsubscribe::ResultadoInsercao
TdtmUnsubscribe::inserirSemAviso(const QString& email, qint64 id_blacklist, const QString& data,
                                 const QString& aOrigem, const QString& aObs) {
    static const QRegularExpression separadores(QStringLiteral("[\r\n,;]"));
    const QStringList itens = email.trimmed().split(separadores, Qt::SkipEmptyParts);
    ResultadoInsercao r;
    for (const QString& bruto : itens) {
        const QString item = bruto.trimmed();
        if (item.isEmpty())
            continue;
        // An address already in the target list, or in any list when the id is 0 or -1, counts
        // neither as inserted nor as failed.
        if (emailJaExiste(id_blacklist, item))
            continue;
        if (gravarEntrada(id_blacklist, item, data, aOrigem, aObs)) {
            ++r.inseridos;
            emit registro(QStringLiteral("Novo descadastramento: ") + item);
        } else {
            // A failed write only marks the result, and the loop goes on, so the remaining
            // addresses are still tried.
            r.falhou = true;
        }
    }
    return r;
}

int TdtmUnsubscribe::inserirDescadastramento(const QString& email, qint64 id_blacklist,
                                             const QDate& aData, const QString& aOrigem,
                                             const QString& aObs) {
    if (!naLinhaPropria()) {
        int r = -1;
        QMetaObject::invokeMethod(
            this, [&] { r = inserirDescadastramento(email, id_blacklist, aData, aOrigem, aObs); },
            Qt::BlockingQueuedConnection);
        return r;
    }
    if (!bancoPronto())
        return -1;
    // Uma transação para o lote: sem ela cada endereço esperaria o disco sozinho.
    // Já dentro de uma (quem chamou abriu), esta não começa e tudo segue na de fora.
    Sqlite::Transacao transacao(conexao());
    // The date becomes text once for every address in the text.
    ResultadoInsercao r = inserirSemAviso(email, id_blacklist, dataParaTexto(aData), aOrigem, aObs);
    if (transacao.iniciada() && !transacao.confirmar())
        return -1;
    if (r.inseridos > 0 || r.falhou)
        emit entradasMudaram();
    // Example: three addresses, two written and one failed, give -1 although the two remain. Three
    // already present give 0 and emit no signal.
    return r.falhou ? -1 : r.inseridos;
}

TdtmUnsubscribe::ResultadoInsercao
TdtmUnsubscribe::inserirDescadastramentos(const QStringList& textos, qint64 id_blacklist,
                                          const QDate& aData, const QString& aOrigem,
                                          const std::function<bool(qsizetype)>& aCada) {
    ResultadoInsercao total;
    if (!bancoPronto()) {
        // An empty batch without a database is not reported as a failure.
        total.falhou = !textos.isEmpty();
        return total;
    }
    const QString data = dataParaTexto(aData);
    {
        // The enclosing block ends the transaction object before entradasMudaram, which here is
        // emitted even when nothing was inserted.
        Sqlite::Transacao transacao(conexao());
        for (qsizetype i = 0; i < textos.size(); ++i) {
            const ResultadoInsercao r =
                inserirSemAviso(textos.at(i), id_blacklist, data, aOrigem, QString());
            total.inseridos += r.inseridos;
            total.falhou |= r.falhou;
            // aCada runs after text i is processed and receives i + 1, so returning false on the
            // first call still keeps the first text's addresses.
            if (aCada && !aCada(i + 1))
                break;
        }
        if (transacao.iniciada() && !transacao.confirmar())
            total.falhou = true;
    }
    emit entradasMudaram();
    return total;
}

TdtmUnsubscribe::ResultadoBaixados
TdtmUnsubscribe::gravarBaixados(const QList<DescadastramentoBaixado>& itens) {
    ResultadoBaixados r;
    if (!bancoPronto()) {
        // Without a database, any item counts as processed and failed, including items with no
        // address.
        r.processou = !itens.isEmpty();
        r.falhou = r.processou;
        return r;
    }
    bool inseriu = false;
    {
        Sqlite::Transacao transacao(conexao());
        for (const DescadastramentoBaixado& item : itens) {
            // Items without an address are skipped before processou is set, so a reply made only
            // of blank addresses reports nothing processed.
            if (item.email.isEmpty())
                continue;
            const QString idTexto = item.idLista.isEmpty() ? QStringLiteral("0") : item.idLista;
            // Loads into the shared gBlackList. An empty id becomes "0", text that is not a number
            // also becomes 0 through toLongLong, and an id with no row falls back to the "geral"
            // list.
            getBlackList(idTexto.toLongLong());
            const qint64 idLista = gBlackList.vazio() ? idListaGeral() : gBlackList.id_blacklist;
            r.processou = true;
            // idListaGeral gives 0 when "geral" is missing and could not be created, so the item
            // counts as failed and the loop continues.
            if (idLista == 0 && gBlackList.vazio()) {
                r.falhou = true; // nem "geral" pôde ser criada
                continue;
            }
            if (emailJaExiste(idLista, item.email))
                continue;
            if (gravarEntrada(idLista, item.email, item.datahora, QLatin1String(kOrigemOnline),
                              QString())) {
                inseriu = true;
                emit registro(QStringLiteral("Novo descadastramento: ") + item.email);
            } else {
                r.falhou = true;
            }
        }
        if (transacao.iniciada() && !transacao.confirmar())
            r.falhou = true;
    }
    // No signal when every item was already present and nothing failed.
    if (inseriu || r.falhou)
        emit entradasMudaram();
    return r;
}

// ---- listas --------------------------------------------------------------------------

RegistroLista TdtmUnsubscribe::lerLista(Sqlite::Comando& c) {
    RegistroLista r;
    r.id_blacklist = c.valor(QStringLiteral("id_blacklist")).toLongLong();
    r.nome = c.valor(QStringLiteral("nome")).toString();
    // A null name from the database becomes an empty but non-null string, so vazio() is false for
    // any row read and true only for the cleared value of a lookup that found nothing.
    if (r.nome.isNull())
        r.nome = QLatin1String("");
    r.descricao = c.valor(QStringLiteral("descricao")).toString();
    return r;
}

qint64 TdtmUnsubscribe::criarListaSemAviso(const QString& nome, const QString& descricao,
                                           QString* erro) {
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("insert into tbblacklist (nome, descricao) values (:nome, :descricao)"));
    c.bind(QStringLiteral(":nome"), nome);
    c.bind(QStringLiteral(":descricao"), descricao);
    if (!c.valido() || !c.step()) {
        // The command's error when it prepared; otherwise the connection's last error, which
        // describes the failed prepare.
        if (erro)
            *erro = c.valido() ? c.erro() : conexao().ultimoErro();
        return 0;
    }
    // The id that SQLite assigned to the new row.
    return conexao().ultimoIdInserido();
}

qint64 TdtmUnsubscribe::criarLista(const QString& nome, const QString& descricao, QString* erro) {
    if (!bancoPronto()) {
        if (erro)
            *erro = QStringLiteral("O banco de dados não está disponível.");
        return 0;
    }
    const qint64 id = criarListaSemAviso(nome, descricao, erro);
    // Emitted even when the insert failed, so views reread the lists either way.
    emit listasMudaram();
    return id;
}

bool TdtmUnsubscribe::insertBlackList(const QString& nome, const QString& descricao) {
    if (!bancoPronto()) {
        msgErro(QStringLiteral("O banco de dados não está disponível."));
        return false;
    }
    bool ok = true;
    // An existing list with exactly this name is left untouched, and the call still returns true.
    if (getIDBlackList(nome) == 0) {
        QString erro;
        if (criarListaSemAviso(nome, descricao, &erro) == 0) {
            msgErro(erro);
            ok = false;
        }
    }
    // Emitted on success and on failure alike.
    emit listasMudaram();
    return ok;
}

void TdtmUnsubscribe::getBlackList(qint64 id_blacklist) {
    // Cleared first, so a miss or a missing database leaves gBlackList empty instead of holding
    // the previous lookup.
    gBlackList = {};
    if (!bancoPronto())
        return;
    Sqlite::Comando c = conexao().preparar(QStringLiteral(
        "select id_blacklist, nome, descricao from tbblacklist where id_blacklist = :id"));
    c.bind(QStringLiteral(":id"), id_blacklist);
    if (c.next())
        gBlackList = lerLista(c);
}

void TdtmUnsubscribe::getBlackListByName(const QString& nome) {
    gBlackList = {};
    if (!bancoPronto())
        return;
    // When several lists share a name, the lowest id wins.
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("select id_blacklist, nome, descricao from tbblacklist where nome = :nome "
                       "order by id_blacklist limit 1"));
    c.bind(QStringLiteral(":nome"), nome);
    if (c.next())
        gBlackList = lerLista(c);
}

qint64 TdtmUnsubscribe::getIDBlackList(const QString& nome) {
    if (!bancoPronto())
        return 0;
    // Same tie rule as getBlackListByName: the oldest list with that name.
    Sqlite::Comando c =
        conexao().preparar(QStringLiteral("select id_blacklist from tbblacklist where nome = :nome "
                                          "order by id_blacklist limit 1"));
    c.bind(QStringLiteral(":nome"), nome);
    return c.next() ? c.valor(0).toLongLong() : 0;
}

qint64 TdtmUnsubscribe::garantirLista(const QString& nome) {
    const qint64 id = getIDBlackList(nome);
    // Creates the list only when the database is ready and the name is missing. It then reads the
    // id back, which gives 0 if the insert failed after insertBlackList showed the error.
    if (id != 0 || !bancoPronto())
        return id;
    insertBlackList(nome, QString());
    return getIDBlackList(nome);
}

QList<RegistroLista> TdtmUnsubscribe::listas() {
    QList<RegistroLista> r;
    if (!bancoPronto())
        return r;
    Sqlite::Comando c = TdtmBanco::instancia()->consultaBlackList();
    while (c.next())
        r << lerLista(c);
    return r;
}

qint64 TdtmUnsubscribe::contarEntradas(qint64 id_blacklist) {
    // -1 separates "could not count" from an empty list (0); apagarLista depends on that
    // difference.
    if (!bancoPronto())
        return -1;
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("select count(*) from tbblacklist_det where id_blacklist = :id"));
    c.bind(QStringLiteral(":id"), id_blacklist);
    return c.next() ? c.valor(0).toLongLong() : -1;
}

bool TdtmUnsubscribe::InserirTbRegistro(const QString& tabela, const QStringList& linhas) {
    return TdtmBanco::instancia()->InserirTbRegistro(tabela, linhas);
}

bool TdtmUnsubscribe::existeOutraLista(const QString& nome, qint64 menos) {
    if (!bancoPronto())
        return false;
    // Leaving out `menos` lets a list keep its own name without counting as a clash.
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("select 1 from tbblacklist where nome = :nome and id_blacklist <> :id"));
    c.bind(QStringLiteral(":nome"), nome);
    c.bind(QStringLiteral(":id"), menos);
    return c.next();
}

bool TdtmUnsubscribe::alterarLista(qint64 id_blacklist, const QString& nome) {
    const QString novo = nome.trimmed();
    // A blank name after trimming is refused without any message.
    if (novo.isEmpty() || !bancoPronto())
        return false;
    // Duas listas com o mesmo nome deixariam a escolha por nome (no envio) ambígua.
    if (existeOutraLista(novo, id_blacklist)) {
        msgAviso(QStringLiteral("Já existe uma lista chamada \"%1\".").arg(novo));
        return false;
    }
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("update tbblacklist set nome = :nome where id_blacklist = :id"));
    c.bind(QStringLiteral(":nome"), novo);
    c.bind(QStringLiteral(":id"), id_blacklist);
    if (!c.valido() || !c.step()) {
        msgErro(QStringLiteral("Não foi possível gravar a alteração.\\n\\n") +
                (c.valido() ? c.erro() : conexao().ultimoErro()));
        return false;
    }
    return true;
}

bool TdtmUnsubscribe::renomearLista(qint64 id_blacklist, const QString& nome) {
    const bool ok = alterarLista(id_blacklist, nome);
    emit listasMudaram();
    return ok;
}

TdtmUnsubscribe::ResultadoApagar TdtmUnsubscribe::apagarLista(qint64 id_blacklist) {
    // Example: a list with 3 entries returns temEntradas, with nothing deleted and no signal. A
    // count of -1 gives falhou, and 0 leads to the delete.
    const qint64 qtd = contarEntradas(id_blacklist);
    if (qtd > 0)
        return ResultadoApagar::temEntradas;
    bool ok = qtd == 0;
    if (ok) {
        Sqlite::Comando c =
            conexao().preparar(QStringLiteral("delete from tbblacklist where id_blacklist = :id"));
        c.bind(QStringLiteral(":id"), id_blacklist);
        ok = c.valido() && c.step();
    }
    // Emitted after both the delete and a failure, but not after temEntradas.
    emit listasMudaram();
    return ok ? ResultadoApagar::apagada : ResultadoApagar::falhou;
}

// ---- entradas ------------------------------------------------------------------------

QString TdtmUnsubscribe::emailDaEntrada(qint64 id_blacklist_det) {
    if (!bancoPronto())
        return {};
    Sqlite::Comando ler = conexao().preparar(
        QStringLiteral("select email from tbblacklist_det where id_blacklist_det = :id"));
    ler.bind(QStringLiteral(":id"), id_blacklist_det);
    // No matching row returns a null QString, unlike the empty string for a row without an
    // address.
    if (!ler.next())
        return {};
    // Uma entrada gravada sem endereço continua sendo uma entrada que se pode excluir.
    const QString email = ler.valor(0).toString();
    return email.isNull() ? QStringLiteral("") : email;
}

bool TdtmUnsubscribe::excluirEntrada(qint64 id_blacklist_det) {
    if (!bancoPronto())
        return false;
    Sqlite::Comando apagar = conexao().preparar(
        QStringLiteral("delete from tbblacklist_det where id_blacklist_det = :id"));
    apagar.bind(QStringLiteral(":id"), id_blacklist_det);
    const bool ok = apagar.valido() && apagar.step();
    // Emitted even when the delete failed.
    emit entradasMudaram();
    return ok;
}

bool TdtmUnsubscribe::alterarEntrada(qint64 id_blacklist_det, const QString& coluna,
                                     const QString& valor) {
    // A coluna vai para o texto do comando: só as três que a grade edita.
    static const QStringList editaveis = {QStringLiteral("email"), QStringLiteral("data"),
                                          QStringLiteral("origem")};
    if (!editaveis.contains(coluna) || !bancoPronto())
        return false;
    // A blank email is refused, while data and origem may be written blank.
    if (coluna == QLatin1String("email") && valor.trimmed().isEmpty())
        return false;
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("update tbblacklist_det set %1 = :valor where id_blacklist_det = :id")
            .arg(coluna));
    // The email is stored trimmed; the other two columns are stored exactly as given.
    c.bind(QStringLiteral(":valor"), coluna == QLatin1String("email") ? valor.trimmed() : valor);
    c.bind(QStringLiteral(":id"), id_blacklist_det);
    if (!c.valido() || !c.step()) {
        msgErro(QStringLiteral("Não foi possível gravar a alteração.\\n\\n") +
                (c.valido() ? c.erro() : conexao().ultimoErro()));
        return false;
    }
    return true;
}
