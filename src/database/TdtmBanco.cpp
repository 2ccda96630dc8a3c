#include "TdtmBanco.h"

#include "core/Pasta.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

TdtmBanco* TdtmBanco::gInstancia = nullptr;

namespace {

const QString kArquivoBanco = QStringLiteral("bd.sdb");
const QString kArquivoVelho = QStringLiteral("bdold.sdb");

// Identificadores sempre entre aspas duplas: um nome que por acaso seja palavra do SQL
// ("data", "name") não atrapalha.
QString entreAspas(const QString& nome) {
    QString s = nome;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Trava de outro programa, não defeito do arquivo.
bool ehTrava(int codigo) {
    return codigo == SQLITE_BUSY || codigo == SQLITE_LOCKED;
}

} // namespace

TdtmBanco::TdtmBanco(QObject* parent) : QObject(parent) {
    gInstancia = this;
}

TdtmBanco::TdtmBanco(Reserva) : QObject(nullptr) {}

TdtmBanco::~TdtmBanco() {
    if (gInstancia == this)
        gInstancia = nullptr;
}

TdtmBanco* TdtmBanco::instancia() {
    static TdtmBanco reserva{Reserva{}};
    return gInstancia ? gInstancia : &reserva;
}

void TdtmBanco::DataModuleCreate() {
    createTables2(false);
}

void TdtmBanco::createTables2(bool /*forcar*/) {
    gUsavel = false;
    gTabelas.clear();

    // Um arquivo que falta é criado vazio aqui. Sem conseguir abrir (pasta sem
    // permissão, bd.sdb que é uma pasta) o programa segue sem banco e sem mexer em nada.
    if (!gConexao.abrir(Pasta::caminho(kArquivoBanco)))
        return;

    // Outro programa com o arquivo travado: o arquivo pode estar perfeito, então não é
    // caso de tirá-lo do caminho. Fica sem banco só nesta execução.
    {
        Sqlite::Comando teste =
            gConexao.preparar(QStringLiteral("select count(*) from sqlite_master"));
        const int codigo =
            teste.valido() ? (teste.step() ? 0 : teste.codigoErro()) : gConexao.ultimoCodigo();
        if (ehTrava(codigo)) {
            ficarSemBanco();
            return;
        }
    }

    // Falhas na criação são caladas: aparecem no teste das consultas logo abaixo.
    if (!gConexao.tabelaExiste(QStringLiteral("tbLog")))
        gConexao.exec(QLatin1String(kSqlCriarTbLog));

    gConexao.exec(QLatin1String(kSqlCriarTbTags)); // já existente: erro ignorado
    const QString tbTags = QStringLiteral("tbTags");
    addField(tbTags, QStringLiteral("VARCHAR"), QStringLiteral("navegador"));
    addField(tbTags, QStringLiteral("VARCHAR"), QStringLiteral("dispositivo"));
    addField(tbTags, QStringLiteral("VARCHAR"), QStringLiteral("so"));
    addField(tbTags, QStringLiteral("VARCHAR"), QStringLiteral("user_agent"));
    addField(tbTags, QStringLiteral("INTEGER"), QStringLiteral("oculto"));

    gConexao.exec(QLatin1String(kSqlCriarTbBlacklist));
    gConexao.exec(QLatin1String(kSqlCriarTbBlacklistDet));
    const QString tbDet = QStringLiteral("tbblacklist_det");
    addField(tbDet, QStringLiteral("VARCHAR"), QStringLiteral("origem"));
    addField(tbDet, QStringLiteral("VARCHAR"), QStringLiteral("obs"));

    if (!gConexao.tabelaExiste(QStringLiteral("tbPK")))
        gConexao.exec(QLatin1String(kSqlCriarTbPK));

    // As consultas que as janelas vão usar têm de abrir; é o que prova que o banco
    // serve (um arquivo que não é banco só falha aqui).
    int codigo = 0;
    for (const char* sql : {kSqlPK, kSqlLog, kSqlTags, kSqlBlackList, kSqlBlackListDet}) {
        codigo = abrirConsulta(sql);
        if (codigo != SQLITE_OK)
            break;
    }
    if (codigo == SQLITE_OK) {
        gUsavel = true;
        return;
    }

    // Banco inutilizável. Sem aviso ao usuário: o arquivo vai para o lado e a próxima
    // partida cria um novo. Uma trava que apareceu no meio do caminho não conta.
    if (ehTrava(codigo))
        ficarSemBanco();
    else
        tirarBancoDoCaminho();
}

int TdtmBanco::abrirConsulta(const char* sql) {
    Sqlite::Comando c = gConexao.preparar(QLatin1String(sql));
    if (!c.valido())
        return gConexao.ultimoCodigo() ? gConexao.ultimoCodigo() : SQLITE_ERROR;
    if (!c.step())
        return c.codigoErro() ? c.codigoErro() : SQLITE_ERROR;
    return SQLITE_OK;
}

void TdtmBanco::ficarSemBanco() {
    gUsavel = false;
    gTabelas.clear();
    gConexao.fechar();
}

void TdtmBanco::tirarBancoDoCaminho() {
    ficarSemBanco();
    const QString banco = Pasta::caminho(kArquivoBanco);
    if (!QFileInfo(banco).isFile())
        return;

    // bdold.sdb nunca é sobrescrito. Quando já existe de uma falha anterior, o arquivo
    // ruim ganha um nome com data e hora: deixá-lo no lugar faria toda partida falhar,
    // e apagá-lo perderia o que talvez ainda dê para recuperar.
    QString destino = Pasta::caminho(kArquivoVelho);
    if (QFileInfo::exists(destino)) {
        const QString carimbo =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        destino = Pasta::caminho(QStringLiteral("bdold-%1.sdb").arg(carimbo));
        for (int n = 2; QFileInfo::exists(destino); ++n)
            destino = Pasta::caminho(QStringLiteral("bdold-%1-%2.sdb").arg(carimbo).arg(n));
    }

    // rename não sobrescreve e, se falhar, bd.sdb fica onde estava: só sai do lugar
    // quando a cópia existe.
    QFile::rename(banco, destino);
}

bool TdtmBanco::addField(const QString& tabela, const QString& tipo, const QString& coluna) {
    // O comando leva os nomes colados no texto, como sempre levou; por isso só aceita
    // nomes simples.
    static const QRegularExpression nomeSimples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression tipoSimples(QStringLiteral("^[A-Za-z][A-Za-z0-9_ (),]*$"));
    if (!nomeSimples.match(tabela).hasMatch() || !nomeSimples.match(coluna).hasMatch() ||
        !tipoSimples.match(tipo).hasMatch())
        return false;
    // A coluna já existente é o caso comum: o SQLite recusa e isso basta como teste.
    const bool ok = gConexao.exec(QStringLiteral("ALTER TABLE '") + tabela +
                                  QStringLiteral("' ADD '") + coluna + QStringLiteral("' ") + tipo);
    if (ok)
        gTabelas.remove(tabela.toLower());
    return ok;
}

qint64 TdtmBanco::getNewPK() {
    if (!gUsavel)
        return -1;
    // Ler e gravar numa transação só: nenhuma chave sai duas vezes.
    Sqlite::Transacao transacao(gConexao);
    if (!transacao.iniciada())
        return -1;

    Sqlite::Comando ler =
        gConexao.preparar(QStringLiteral("select rowid, id_pk from tbPK order by rowid limit 1"));
    if (!ler.step())
        return -1;
    const bool temLinha = ler.temLinha();
    const qint64 linha = temLinha ? ler.valor(0).toLongLong() : 0;
    const qint64 velho = temLinha ? ler.valor(1).toLongLong() : 0;
    const qint64 novo = velho == 0 ? 2 : velho + 1;

    Sqlite::Comando gravar =
        temLinha ? gConexao.preparar(
                       QStringLiteral("update tbPK set id_pk = :id_pk where rowid = :linha"))
                 : gConexao.preparar(QStringLiteral("insert into tbPK (id_pk) values (:id_pk)"));
    gravar.bind(QStringLiteral(":id_pk"), novo);
    if (temLinha)
        gravar.bind(QStringLiteral(":linha"), linha);
    if (!gravar.step())
        return -1;
    if (!transacao.confirmar())
        return -1;
    return novo;
}

const TdtmBanco::Tabela* TdtmBanco::tabelaReal(const QString& tabela, bool recarregar) {
    const QString chave = tabela.toLower();
    if (!recarregar) {
        auto it = gTabelas.constFind(chave);
        if (it != gTabelas.constEnd())
            return &it.value();
    }
    gTabelas.remove(chave);
    const QString nome = gConexao.nomeRealTabela(tabela);
    if (nome.isEmpty())
        return nullptr; // a falta não fica guardada: a tabela pode ser criada depois
    const QStringList colunas = gConexao.colunas(nome);
    if (colunas.isEmpty())
        return nullptr;
    return &gTabelas.insert(chave, Tabela{nome, colunas}).value();
}

bool TdtmBanco::InserirTbRegistro(const QString& tabela,
                                  const QList<QPair<QString, QString>>& nomeValor) {
    if (!gUsavel || nomeValor.isEmpty())
        return false;

    // Nomes vindos de fora só entram no texto depois de conferidos com o banco, e entram
    // com a grafia do banco, não com a de quem chamou.
    const Tabela* t = tabelaReal(tabela, false);
    if (!t)
        return false;
    auto colunaReal = [](const Tabela& tb, const QString& nome) {
        for (const QString& c : tb.colunas)
            if (c.compare(nome, Qt::CaseInsensitive) == 0)
                return c;
        return QString();
    };
    QStringList colunas;
    for (const auto& par : nomeValor) {
        QString c = colunaReal(*t, par.first);
        if (c.isEmpty()) {
            // Alguém pode ter acrescentado a coluna depois que a tabela foi lida.
            t = tabelaReal(tabela, true);
            if (!t)
                return false;
            c = colunaReal(*t, par.first);
            if (c.isEmpty())
                return false;
        }
        colunas << c;
    }

    QStringList nomes, parametros;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        nomes << entreAspas(colunas.at(i));
        parametros << QStringLiteral(":v%1").arg(i);
    }
    Sqlite::Comando c =
        gConexao.preparar(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                              .arg(entreAspas(t->nome), nomes.join(QStringLiteral(", ")),
                                   parametros.join(QStringLiteral(", "))));
    if (!c.valido())
        return false;
    for (qsizetype i = 0; i < nomeValor.size(); ++i)
        if (!c.bind(parametros.at(i), nomeValor.at(i).second))
            return false;
    return c.step();
}

bool TdtmBanco::InserirTbRegistro(const QString& tabela, const QStringList& linhas) {
    QList<QPair<QString, QString>> pares;
    pares.reserve(linhas.size());
    for (const QString& linha : linhas) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            return false;
        pares.append({linha.left(igual), linha.mid(igual + 1)});
    }
    return InserirTbRegistro(tabela, pares);
}

Sqlite::Comando TdtmBanco::consulta(const char* sql) {
    // Sem banco a conexão está fechada e o comando volta inválido, com o erro.
    return gConexao.preparar(QLatin1String(sql));
}

Sqlite::Comando TdtmBanco::consultaLog() {
    return consulta(kSqlLog);
}
Sqlite::Comando TdtmBanco::consultaTags() {
    return consulta(kSqlTags);
}
Sqlite::Comando TdtmBanco::consultaBlackList() {
    return consulta(kSqlBlackList);
}
Sqlite::Comando TdtmBanco::consultaPK() {
    return consulta(kSqlPK);
}

Sqlite::Comando TdtmBanco::consultaBlackListDet(qint64 idBlacklist) {
    Sqlite::Comando c = consulta(kSqlBlackListDetDaLista);
    c.bind(QStringLiteral(":id_blacklist"), idBlacklist);
    return c;
}

qint64 TdtmBanco::contarLog() {
    Sqlite::Comando c = consulta(kSqlContarLog);
    if (!c.next())
        return -1;
    return c.valor(0).toLongLong();
}
