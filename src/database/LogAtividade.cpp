#include "LogAtividade.h"

#include "core/ArquivoTexto.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "database/TdtmBanco.h"

#include <QCoreApplication>
#include <QMap>
#include <QMetaObject>
#include <QThread>
#include <climits>
#include <sqlite3.h>

namespace {

// Linhas do item como a versão Windows separava: CR LF, LF ou CR; uma quebra no fim
// não cria linha vazia; vazio dá um item vazio.
QStringList linhasDoItem(const QString& item) {
    QStringList linhas;
    QString atual;
    for (qsizetype i = 0; i < item.size(); ++i) {
        const QChar c = item.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            linhas << atual;
            atual.clear();
            if (c == QLatin1Char('\r') && i + 1 < item.size() &&
                item.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty() || linhas.isEmpty())
        linhas << atual;
    return linhas;
}

} // namespace

void tbLogInsert(int aCodigoLog, const QDateTime& aData, int aQtd, const QString& aItem,
                 const QString& aDescricao, bool /*aBatch*/, int /*indice*/, bool /*grupo*/) {
    auto gravar = [&] {
        try {
            LogAtividade::instancia()->inserir(aCodigoLog, aData, aQtd, aItem, aDescricao);
        } catch (...) {
            // o log nunca derruba quem só queria registrar um evento
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        gravar();
        return;
    }
    // Linha de envio: a gravação é feita pela linha da interface, e esta espera.
    QMetaObject::invokeMethod(app, gravar, Qt::BlockingQueuedConnection);
}

QString LogAtividade::arquivoConfig() {
    return Pasta::caminho(QStringLiteral("config_nolog.txt"));
}
QString LogAtividade::arquivoExportacao() {
    return Pasta::caminho(QStringLiteral("log-export.txt"));
}

LogAtividade::LogAtividade(QObject* parent) : QObject(parent) {
    // Os sinais têm de sair da linha da interface, onde estão o banco e as janelas.
    if (QCoreApplication* app = QCoreApplication::instance();
        app && !parent && thread() != app->thread())
        moveToThread(app->thread());
}

LogAtividade* LogAtividade::instancia() {
    static LogAtividade log;
    return &log;
}

void LogAtividade::lerConfig() {
    const QStringList linhas = ArquivoTexto::lerLinhas(arquivoConfig());
    gNaoRegistrar = !linhas.isEmpty() && linhas.first().trimmed() == QStringLiteral("-1");
    gConfigLida = true;
}

bool LogAtividade::naoRegistrar() {
    // A partida lê o arquivo; sem isso, o primeiro evento lê: "Não registrar log"
    // marcado numa execução anterior vale desde o começo.
    if (!gConfigLida)
        lerConfig();
    return gNaoRegistrar;
}

bool LogAtividade::setNaoRegistrar(bool valor) {
    gNaoRegistrar = valor;
    gConfigLida = true;
    return ArquivoTexto::gravarLinhas(arquivoConfig(), {gravarSimNao(valor)});
}

void LogAtividade::inserir(int aCodigoLog, const QDateTime& aData, int aQtd, const QString& aItem,
                           const QString& aDescricao) {
    inserirLote({EventoLog{aCodigoLog, aData, aQtd, aItem, aDescricao}});
}

QList<qint64> LogAtividade::inserirLote(const QList<EventoLog>& eventos) {
    if (QThread::currentThread() != thread()) {
        // O banco só é usado pela linha da interface.
        QList<qint64> ids;
        QMetaObject::invokeMethod(
            this, [&] { ids = inserirLote(eventos); }, Qt::BlockingQueuedConnection);
        return ids;
    }
    if (eventos.isEmpty() || naoRegistrar())
        return {};
    QList<qint64> ids;
    try {
        ids = gravarLote(eventos);
    } catch (...) {
        // o log nunca derruba quem só queria registrar; a transação já foi desfeita
        return {};
    }
    if (ids.isEmpty())
        return {};
    for (qint64 id : std::as_const(ids))
        gNovos.insert(id);
    emit inserido(ids);
    return ids;
}

QList<qint64> LogAtividade::gravarLote(const QList<EventoLog>& eventos) {
    TdtmBanco* banco = TdtmBanco::instancia();
    if (!banco->usavel())
        return {};
    Sqlite::Conexao& conexao = banco->conexao();

    // Chaves e linhas na mesma transação: um commit por lote em vez de dois por linha
    // (chave num, linha noutro). Desfeita no fim do bloco se não for confirmada.
    Sqlite::Transacao transacao(conexao);
    if (!transacao.iniciada())
        return {};
    TdtmBanco::ChavesLog chaves(conexao);
    if (!chaves.ler())
        return {};
    Sqlite::Comando inserir = conexao.preparar(
        QStringLiteral("INSERT INTO tbLog (id_log, codigo_log, data_hora, qtd, item, descricao) "
                       "VALUES (:id_log, :codigo_log, :data_hora, :qtd, :item, :descricao)"));
    if (!inserir.valido())
        return {};

    QList<qint64> ids;
    bool acertouGerador = false;
    for (const EventoLog& e : eventos) {
        // Sem data válida o evento ainda vale alguma coisa: fica com a hora da gravação.
        const QDateTime quando = e.data.isValid() ? e.data : QDateTime::currentDateTime();
        for (const QString& linha : linhasDoItem(e.item)) {
            for (int tentativa = 0; tentativa < kMaxTentativas; ++tentativa) {
                const qint64 id = chaves.proxima();
                inserir.reset();
                inserir.bind(QStringLiteral(":id_log"), id);
                inserir.bind(QStringLiteral(":codigo_log"), e.codigo);
                inserir.bind(QStringLiteral(":data_hora"), quando);
                inserir.bind(QStringLiteral(":qtd"), e.qtd);
                inserir.bind(QStringLiteral(":item"), linha.trimmed());
                inserir.bind(QStringLiteral(":descricao"), e.descricao);
                if (inserir.step()) {
                    ids << id;
                    break;
                }
                // Disco cheio, falha de E/S: o SQLite pode ter desfeito a transação
                // inteira. O que vier depois não pode ser gravado fora dela.
                if (!conexao.emTransacao())
                    return {};
                // Chave já usada: tbPK ficou para trás de tbLog (tabela mexida por
                // fora, tbPK recriada). Andar uma chave por tentativa poderia nunca
                // alcançar; o gerador salta de uma vez para a maior chave gravada.
                if (inserir.codigoErro() == SQLITE_CONSTRAINT && !acertouGerador) {
                    acertouGerador = true;
                    Sqlite::Comando maior =
                        conexao.preparar(QStringLiteral("SELECT max(id_log) FROM tbLog"));
                    if (maior.next())
                        chaves.saltarPara(maior.valor(0).toLongLong());
                }
            }
        }
    }
    // Nada gravado: nada a confirmar, e nenhuma chave gasta.
    if (ids.isEmpty())
        return {};
    if (!chaves.gravar() || !transacao.confirmar())
        return {};
    return ids;
}

void LogAtividade::zerar() {
    gNovos.clear();
    emit zerado();
}

bool LogAtividade::excluir(Exclusao escolha, const QDate& data, const FiltroLog& filtro) {
    TdtmBanco* banco = TdtmBanco::instancia();
    if (!banco->usavel())
        return false;
    Sqlite::Conexao& conexao = banco->conexao();
    bool ok = false;
    switch (escolha) {
    case Exclusao::Tudo:
        ok = conexao.exec(QStringLiteral("DELETE FROM TBLOG"));
        break;
    case Exclusao::AntesDaData: {
        if (!data.isValid())
            return false;
        Sqlite::Comando c =
            conexao.preparar(QStringLiteral("DELETE FROM TBLOG WHERE DATA_HORA < :ADATA_HORA"));
        c.bind(QStringLiteral(":ADATA_HORA"), QDateTime(data, QTime(0, 0)));
        ok = c.valido() && c.step();
        break;
    }
    case Exclusao::Filtrados: {
        // Só com o filtro de conteúdo ligado (a janela desliga a escolha sem ele); sem
        // essa guarda, um filtro vazio apagaria tudo.
        if (!filtro.temTexto())
            return false;
        // As linhas que a janela mostra são exatamente as que o filtro escolhe: um
        // DELETE só, em vez de uma por uma.
        Sqlite::Transacao t(conexao);
        Sqlite::Comando c = filtro.preparar(conexao, QStringLiteral("DELETE FROM TBLOG"));
        ok = t.iniciada() && c.valido() && c.step() && t.confirmar();
        break;
    }
    }
    emit alterado();
    return ok;
}

QString LogAtividade::entradaExportacao(const QString& item) {
    QString s = item;
    s.replace(QLatin1Char(','), QLatin1Char('\n'));
    s = s.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('\r'));
    // Uma vírgula no começo ou no fim deixaria linhas vazias.
    while (s.contains(QStringLiteral("\n\n")))
        s.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return s.trimmed();
}

LogAtividade::Exportacao LogAtividade::listarEmails(const FiltroLog& filtro) {
    if (msgPergunta(QStringLiteral("Os e-mails de destino relacionados no log serão exibidos. "
                                   "Deseja continuar?")) != mrSim)
        return Exportacao::Recusada;

    TdtmBanco* banco = TdtmBanco::instancia();
    Sqlite::Conexao& conexao = banco->conexao();
    qint64 total = 0;
    {
        Sqlite::Comando c = filtro.preparar(conexao, QStringLiteral("SELECT count(*) FROM TBLOG"));
        if (c.next())
            total = c.valor(0).toLongLong();
    }

    struct FecharNoFim {
        ~FecharNoFim() { fecharProgress(); }
    } fechar;
    setProgress(QStringLiteral("Obtendo e-mails"), int(qMin<qint64>(total / 10, INT_MAX)),
                QStringLiteral("Total de itens: ") + formatarMilharZero(total),
                QStringLiteral("Processando dados..."));

    // Ordenada, e uma entrada igual a outra já presente (sem diferenciar maiúsculas,
    // como endereços de e-mail) fica de fora.
    QMap<QString, QString> lista;
    Sqlite::Comando c = filtro.preparar(conexao, QStringLiteral("SELECT ITEM FROM TBLOG"));
    if (!c.valido())
        return Exportacao::Falhou;
    qint64 n = 0;
    while (c.next()) {
        const QString entrada = entradaExportacao(c.valor(0).toString());
        if (!entrada.isEmpty()) {
            const QString chave = entrada.toCaseFolded();
            if (!lista.contains(chave))
                lista.insert(chave, entrada);
        }
        if (++n % 10 == 0) {
            stepProgress({}, {}, QStringLiteral("Processados: ") + formatarMilharZero(n));
            if (progressCancelou()) {
                fecharProgress();
                msgInformacao(QStringLiteral("O processamento foi interrompido."));
                return Exportacao::Cancelada;
            }
        }
    }

    if (!ArquivoTexto::gravarLinhas(arquivoExportacao(), lista.values())) {
        msgErro(QStringLiteral("Não foi possível gravar o arquivo ") + arquivoExportacao() +
                QStringLiteral("."));
        return Exportacao::Falhou;
    }
    return Exportacao::Gravada;
}
