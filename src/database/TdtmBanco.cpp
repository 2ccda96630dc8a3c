#include "TdtmBanco.h"

#include "core/Notificador.h"
#include "core/Pasta.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <sqlite3.h>

TdtmBanco* TdtmBanco::gInstancia = nullptr;

namespace {

const QString kArquivoBanco = QStringLiteral("bd.sdb");
const QString kArquivoVelho = QStringLiteral("bdold.sdb");
// Os arquivos que o SQLite põe ao lado do banco: o diário WAL e o seu índice, e o
// diário de reversão do modo antigo.
const QStringList kSufixosDiario = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                    QStringLiteral("-journal")};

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
    if (abrirECriar() != Abertura::Inutilizavel)
        return;

    // Banco inutilizável: o arquivo vai para o lado e um novo é criado já nesta
    // execução; seguir sem banco deixaria as entregas sem registro no log e as listas
    // de exclusão sem conferência até a próxima partida.
    const QString guardado = tirarBancoDoCaminho();
    if (guardado.isEmpty()) {
        avisarDepois(msgTipoErro,
                     QStringLiteral("O banco de dados do Vexilo (%1) está danificado e não pôde "
                                    "ser movido para dar lugar a um novo. O log de atividades e "
                                    "as listas de exclusão ficam desligados até o arquivo ser "
                                    "movido ou apagado.")
                         .arg(QDir::toNativeSeparators(Pasta::caminho(kArquivoBanco))));
        return;
    }
    const QString nomeGuardado = QDir::toNativeSeparators(guardado);
    if (abrirECriar() == Abertura::Usavel) {
        avisarDepois(msgTipoAviso,
                     QStringLiteral("O banco de dados do Vexilo estava danificado e não pôde ser "
                                    "usado. Um banco novo, vazio, foi criado no lugar; o antigo "
                                    "foi guardado como \"%1\".")
                         .arg(nomeGuardado));
        return;
    }
    // Um arquivo novo que também não serve: não há por que insistir nesta execução.
    ficarSemBanco();
    avisarDepois(msgTipoErro,
                 QStringLiteral("O banco de dados do Vexilo estava danificado e foi guardado como "
                                "\"%1\", mas não foi possível criar um banco novo. O log de "
                                "atividades e as listas de exclusão ficam desligados até a próxima "
                                "abertura do Vexilo.")
                     .arg(nomeGuardado));
}

void TdtmBanco::avisarDepois(int tipo, const QString& texto) {
    // A partida cria o banco antes das janelas de aviso e da janela principal: um aviso
    // mostrado aqui iria para o notificador silencioso. Ele sai quando o programa começa
    // a atender eventos, com as janelas já no lugar.
    QMetaObject::invokeMethod(
        this,
        [tipo, texto] {
            if (tipo == msgTipoErro)
                msgErro(texto);
            else
                msgAviso(texto);
        },
        Qt::QueuedConnection);
}

TdtmBanco::Abertura TdtmBanco::abrirECriar() {
    gUsavel = false;
    gTabelas.clear();

    // Um arquivo que falta é criado vazio aqui. Sem conseguir abrir (pasta sem
    // permissão, bd.sdb que é uma pasta) o programa segue sem banco e sem mexer em nada.
    if (!gConexao.abrir(Pasta::caminho(kArquivoBanco)))
        return Abertura::SemBanco;

    // Outro programa com o arquivo travado: o arquivo pode estar perfeito, então não é
    // caso de tirá-lo do caminho. Fica sem banco só nesta execução.
    {
        Sqlite::Comando teste =
            gConexao.preparar(QStringLiteral("select count(*) from sqlite_master"));
        const int codigo =
            teste.valido() ? (teste.step() ? 0 : teste.codigoErro()) : gConexao.ultimoCodigo();
        if (ehTrava(codigo)) {
            ficarSemBanco();
            return Abertura::SemBanco;
        }
    }

    // Diário WAL com synchronous=NORMAL: cada gravação do log deixa de criar, sincronizar
    // e apagar um arquivo de diário, e o commit só escreve no -wal, sem esperar o disco
    // (o disco é sincronizado quando o -wal é passado para o banco). É seguro para estes
    // dados: no modo WAL com NORMAL o arquivo nunca fica corrompido; um programa morto
    // no meio não perde nada confirmado, e uma queda de energia pode perder só as
    // últimas transações, sem estragar as anteriores. O que mais importa nelas, o
    // registro das entregas, é regravado na partida a partir do controle de entregas
    // aceitas da caixa de saída quando falta no log.
    // Leitores continuam lendo enquanto o programa grava, e qualquer SQLite desde a 3.7
    // (as versões anteriores do programa também) abre o banco assim. Num sistema de
    // arquivos sem memória compartilhada o modo não muda e tudo segue no diário antigo.
    gConexao.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    gConexao.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));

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
        return Abertura::Usavel;
    }
    // Uma trava que apareceu no meio do caminho não conta como defeito do arquivo.
    ficarSemBanco();
    return ehTrava(codigo) ? Abertura::SemBanco : Abertura::Inutilizavel;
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

QString TdtmBanco::tirarBancoDoCaminho() {
    ficarSemBanco();
    const QString banco = Pasta::caminho(kArquivoBanco);
    if (!QFileInfo(banco).isFile())
        return {};

    // bdold.sdb nunca é sobrescrito. Quando já existe de uma falha anterior, o arquivo
    // ruim ganha um nome com data e hora: deixá-lo no lugar faria toda partida falhar,
    // e apagá-lo perderia o que talvez ainda dê para recuperar. O nome só serve quando
    // também estão livres os nomes dos arquivos do diário que vão junto.
    auto livre = [](const QString& destino) {
        for (const QString& sufixo : kSufixosDiario)
            if (QFileInfo::exists(destino + sufixo))
                return false;
        return !QFileInfo::exists(destino);
    };
    QString destino = Pasta::caminho(kArquivoVelho);
    if (!livre(destino)) {
        const QString carimbo =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        destino = Pasta::caminho(QStringLiteral("bdold-%1.sdb").arg(carimbo));
        for (int n = 2; !livre(destino); ++n)
            destino = Pasta::caminho(QStringLiteral("bdold-%1-%2.sdb").arg(carimbo).arg(n));
    }

    // Os arquivos do diário vão junto, e antes. Em geral o SQLite já os apagou ao fechar,
    // mas com outro programa com o arquivo aberto eles ficam: o -wal guarda as últimas
    // gravações do banco (a cópia guardada sem ele ficaria incompleta) e não pertence ao
    // bd.sdb novo. Sem conseguir movê-los, bd.sdb fica onde está (e o programa sem banco).
    QStringList movidos;
    for (const QString& sufixo : kSufixosDiario) {
        if (!QFileInfo::exists(banco + sufixo))
            continue;
        if (!QFile::rename(banco + sufixo, destino + sufixo)) {
            for (const QString& m : std::as_const(movidos))
                QFile::rename(destino + m, banco + m);
            return {};
        }
        movidos << sufixo;
    }
    // rename não sobrescreve e, se falhar, bd.sdb fica onde estava: só sai do lugar
    // quando a cópia existe.
    if (!QFile::rename(banco, destino)) {
        for (const QString& m : std::as_const(movidos))
            QFile::rename(destino + m, banco + m);
        return {};
    }
    return destino;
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
    ChavesLog chaves(gConexao);
    if (!chaves.ler())
        return -1;
    const qint64 novo = chaves.proxima();
    if (!chaves.gravar() || !transacao.confirmar())
        return -1;
    return novo;
}

bool TdtmBanco::ChavesLog::ler() {
    Sqlite::Comando ler =
        gConexao.preparar(QStringLiteral("select rowid, id_pk from tbPK order by rowid limit 1"));
    if (!ler.step())
        return false;
    gTemLinha = ler.temLinha();
    gLinha = gTemLinha ? ler.valor(0).toLongLong() : 0;
    gUltima = gTemLinha ? ler.valor(1).toLongLong() : 0;
    return true;
}

qint64 TdtmBanco::ChavesLog::proxima() {
    gUltima = gUltima == 0 ? 2 : gUltima + 1;
    return gUltima;
}

void TdtmBanco::ChavesLog::saltarPara(qint64 usada) {
    if (usada > gUltima)
        gUltima = usada;
}

bool TdtmBanco::ChavesLog::gravar() {
    Sqlite::Comando gravar =
        gTemLinha ? gConexao.preparar(
                        QStringLiteral("update tbPK set id_pk = :id_pk where rowid = :linha"))
                  : gConexao.preparar(QStringLiteral("insert into tbPK (id_pk) values (:id_pk)"));
    gravar.bind(QStringLiteral(":id_pk"), gUltima);
    if (gTemLinha)
        gravar.bind(QStringLiteral(":linha"), gLinha);
    if (!gravar.step())
        return false;
    if (!gTemLinha) {
        gTemLinha = true;
        gLinha = gConexao.ultimoIdInserido();
    }
    return true;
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
