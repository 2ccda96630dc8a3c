/*
 * Writes and maintains rows of tbTags over a single SQLite connection. colunas reads the table's
 * columns into gColunas, which maps lowercase names to the database spelling; lerLinha depends on
 * that map to keep only real columns, and gravarEventos refreshes it before inserting a batch
 * inside one transaction with INSERT OR IGNORE. The other methods hide or delete rows by IP or
 * campaign, list campaigns and the highest id_tag, and create or report the indexes listed in
 * kIndices.
 */
#include "tracking/BancoTags.h"

#include "database/Sqlite.h"

#include <QRegularExpression>
#include <map>
#include <memory>

namespace {

// Os índices das estatísticas e da grade. Os dois primeiros cobrem as consultas do
// período (com e sem campanha) sem ler a tabela; os outros servem a ordem da grade e as
// ações por IP.
struct Indice {
    QString nome;
    QString sql;
};
const QList<Indice> kIndices = {
    {QStringLiteral("ix_tbtags_data"),
     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tbtags_data ON tbTags "
                    "(data, oculto, idparam, hora, dispositivo, ip)")},
    {QStringLiteral("ix_tbtags_idparam"),
     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tbtags_idparam ON tbTags "
                    "(idparam, data, oculto, hora, dispositivo, ip)")},
    {QStringLiteral("ix_tbtags_data_hora"),
     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tbtags_data_hora ON tbTags (data_hora)")},
    // A grade de uma campanha, na ordem da data e hora, sem ordenar a campanha inteira.
    {QStringLiteral("ix_tbtags_idparam_data_hora"),
     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tbtags_idparam_data_hora ON tbTags "
                    "(idparam, data_hora)")},
    {QStringLiteral("ix_tbtags_ip"),
     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tbtags_ip ON tbTags (ip)")},
};

// Quotes an identifier by doubling inner quotes: a"b becomes "a""b".
QString entreAspas(const QString& nome) {
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

BancoTags::BancoTags(Sqlite::Conexao& conexao) : gCon(conexao) {}

bool BancoTags::FiltroMeuIp::conhecido() const {
    const QString ip = meuIp.trimmed();
    return !ip.isEmpty() && ip != QLatin1String("-");
}

// Rebuilds the lowercase-to-database-spelling map on every call, so a column added to the table is
// seen on the next read.
QStringList BancoTags::colunas() {
    const QStringList c = gCon.colunas(QStringLiteral("tbTags"));
    gColunas.clear();
    for (const QString& n : c)
        gColunas.insert(n.toLower(), n);
    return c;
}

BancoTags::Evento BancoTags::lerLinha(const QString& linha) {
    if (gColunas.isEmpty())
        colunas();
    Evento e;
    QString texto = linha;
    texto.replace(QLatin1String(";;"), QLatin1String("\n"));
    QHash<QString, bool> vistos;
    for (const QString& campo : texto.split(QLatin1Char('\n'))) {
        const qsizetype igual = campo.indexOf(QLatin1Char('='));
        // Skips fields with no '=' or with nothing before it (index 0).
        if (igual <= 0)
            continue;
        const QString nome = campo.left(igual).trimmed().toLower();
        const auto coluna = gColunas.constFind(nome);
        // Um campo que o banco não conhece fica de fora; o evento vale sem ele. oculto é
        // sempre o nosso.
        if (coluna == gColunas.constEnd() || nome == QLatin1String("oculto") || vistos.value(nome))
            continue;
        // The first occurrence of a column wins; a repeated name later in the line is ignored.
        vistos.insert(nome, true);
        QString valor = campo.mid(igual + 1);
        if (valor.endsWith(QLatin1Char('\r')))
            valor.chop(1);
        if (nome == QLatin1String("id_tag")) {
            bool ok = false;
            const qint64 id = valor.trimmed().toLongLong(&ok);
            e.idTag = ok && id > 0 ? id : 0;
            // The stored text is the normalized number, so " 42" becomes "42" and anything
            // non-numeric or not positive becomes "0".
            valor = QString::number(e.idTag);
        } else if (nome == QLatin1String("ip")) {
            e.ip = valor.trimmed();
        }
        e.campos.append({coluna.value(), valor});
    }
    if (gColunas.contains(QStringLiteral("oculto")))
        e.campos.append({gColunas.value(QStringLiteral("oculto")), QStringLiteral("0")});
    return e;
}

BancoTags::Gravacao BancoTags::gravarEventos(const QStringList& linhas, const FiltroMeuIp& filtro) {
    Gravacao g;
    g.linhas = int(linhas.size());
    // The column map is refreshed for every batch, so lerLinha below always works from the current
    // table shape.
    colunas();
    if (gColunas.isEmpty()) {
        g.erro = QStringLiteral("A tabela de estatísticas (tbTags) não está disponível.");
        return g;
    }
    const bool conhecido = filtro.conhecido();
    const QString meuIp = filtro.meuIp.trimmed();

    Sqlite::Transacao t(gCon);
    if (!t.iniciada()) {
        g.erro = QStringLiteral("Não foi possível gravar as estatísticas: ") + gCon.ultimoErro();
        return g;
    }
    // Um comando preparado por conjunto de colunas: as linhas de um serviço costumam vir
    // todas iguais, e preparar de novo a cada linha custaria mais que gravar.
    std::map<QString, std::unique_ptr<Sqlite::Comando>> comandos;
    for (const QString& linha : linhas) {
        // With the own IP unknown and filtering on, every line is counted as from this address
        // without being parsed.
        if (filtro.ignorar && !conhecido) {
            ++g.doMeuIp;
            continue;
        }
        const Evento e = lerLinha(linha);
        if (e.idTag <= 0) {
            ++g.invalidas;
            continue;
        }
        // Compared against the trimmed address; maiorIdMeuIp keeps the largest id_tag skipped this
        // way.
        if (filtro.ignorar && e.ip == meuIp) {
            ++g.doMeuIp;
            g.maiorIdMeuIp = qMax(g.maiorIdMeuIp, e.idTag);
            continue;
        }
        QStringList nomes;
        for (const auto& c : e.campos)
            nomes << c.first;
        // Commands are cached by the ordered list of columns, so lines with the same fields in the
        // same order reuse one prepared INSERT.
        const QString chave = nomes.join(QLatin1Char(','));
        auto& cmd = comandos[chave];
        if (!cmd) {
            QStringList cols, params;
            for (qsizetype i = 0; i < nomes.size(); ++i) {
                cols << entreAspas(nomes.at(i));
                params << QStringLiteral(":v%1").arg(i);
            }
            cmd = std::make_unique<Sqlite::Comando>(gCon.preparar(
                QStringLiteral("INSERT OR IGNORE INTO tbTags (%1) VALUES (%2)")
                    .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))));
        }
        if (!cmd->valido()) {
            ++g.invalidas;
            continue;
        }
        cmd->reset();
        for (qsizetype i = 0; i < e.campos.size(); ++i) {
            // id_tag is bound as an integer from the parsed value; every other column is bound as
            // text.
            if (e.campos.at(i).first.compare(QLatin1String("id_tag"), Qt::CaseInsensitive) == 0)
                cmd->bind(QStringLiteral(":v%1").arg(i), e.idTag);
            else
                cmd->bind(QStringLiteral(":v%1").arg(i), e.campos.at(i).second);
        }
        if (!cmd->step()) {
            // Disco cheio ou falha de E/S desfazem a transação inteira: aí nada ficou.
            if (!gCon.emTransacao()) {
                g.erro = QStringLiteral("Não foi possível gravar as estatísticas: ") + cmd->erro();
                g.gravados = 0;
                return g;
            }
            ++g.invalidas;
            continue;
        }
        // INSERT OR IGNORE changes no row when the id_tag already exists, which is how repeats are
        // counted.
        if (gCon.alteracoes() > 0)
            ++g.gravados;
        else
            ++g.repetidos;
    }
    // The prepared commands are released before confirmar so none of them outlives the
    // transaction.
    comandos.clear();
    if (!t.confirmar()) {
        g.erro = QStringLiteral("Não foi possível gravar as estatísticas: ") + gCon.ultimoErro();
        g.gravados = 0;
        return g;
    }
    g.ok = true;
    return g;
}

qint64 BancoTags::getMaxID() {
    Sqlite::Comando c = gCon.preparar(QStringLiteral("SELECT Max(id_tag) as id_tag FROM tbtags"));
    if (!c.next())
        return 0;
    return c.valor(0).toLongLong();
}

// Sets oculto on every row with that IP; returns the count of changed rows, or -1 when the update
// fails.
int BancoTags::OcultarRegistrosPorIP(const QString& ip, bool ocultar) {
    Sqlite::Comando c =
        gCon.preparar(QStringLiteral("update tbTags set oculto = :valor where ip = :ip"));
    c.bind(QStringLiteral(":valor"), ocultar ? 1 : 0);
    c.bind(QStringLiteral(":ip"), ip);
    if (!c.step())
        return -1;
    return gCon.alteracoes();
}

int BancoTags::DeletarCondicional(const QString& tabela, const QString& coluna,
                                  const QString& valor) {
    // Tabela e coluna entram no texto do comando: só as que o programa usa, escritas
    // aqui, nunca as que vieram de quem chamou.
    static const QList<QPair<QString, QString>> permitidos = {
        {QStringLiteral("tbTags"), QStringLiteral("ip")},
        {QStringLiteral("tbTags"), QStringLiteral("idparam")},
    };
    // Matching is case-insensitive, but the SQL uses the allowlist's spelling, so ("TBTAGS", "IP")
    // runs "delete from tbTags where ip = :valor".
    for (const auto& [t, c] : permitidos) {
        if (t.compare(tabela, Qt::CaseInsensitive) != 0 ||
            c.compare(coluna, Qt::CaseInsensitive) != 0)
            continue;
        Sqlite::Comando cmd =
            gCon.preparar(QStringLiteral("delete from %1 where %2 = :valor").arg(t, c));
        cmd.bind(QStringLiteral(":valor"), valor);
        if (!cmd.step())
            return -1;
        return gCon.alteracoes();
    }
    return -1;
}

QStringList BancoTags::campanhas() {
    QStringList r;
    Sqlite::Comando c = gCon.preparar(
        QStringLiteral("SELECT distinct(idparam) FROM tbtags where (idParam <> '') and "
                       "(oculto <> 1) order by idParam"));
    while (c.next())
        r << c.valor(0).toString();
    return r;
}

const QStringList& BancoTags::indices() {
    // Built once from kIndices on the first call and then shared.
    static const QStringList nomes = [] {
        QStringList n;
        for (const Indice& i : kIndices)
            n << i.nome;
        return n;
    }();
    return nomes;
}

QString BancoTags::sqlIndice(const QString& nome) {
    for (const Indice& i : kIndices)
        if (i.nome == nome)
            return i.sql;
    // An unknown name gives an empty string.
    return {};
}

QStringList BancoTags::indicesFaltando() {
    // Uma consulta ao catálogo: com os índices prontos, a partida não paga mais nada.
    QStringList existentes;
    Sqlite::Comando c =
        gCon.preparar(QStringLiteral("select lower(name) from sqlite_master where type = 'index'"));
    while (c.next())
        existentes << c.valor(0).toString();
    if (!c.valido() || c.codigoErro())
        return {};
    QStringList faltam;
    for (const Indice& i : kIndices)
        if (!existentes.contains(i.nome))
            faltam << i.nome;
    return faltam;
}

bool BancoTags::garantirIndices() {
    bool ok = true;
    for (const Indice& i : kIndices)
        ok = gCon.exec(i.sql) && ok;
    return ok;
}
