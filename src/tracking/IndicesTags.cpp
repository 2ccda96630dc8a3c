#include "tracking/IndicesTags.h"

#include "database/Sqlite.h"
#include "tracking/BancoTags.h"

#include <QThread>
#include <sqlite3.h>

namespace {

// Espera curta pela trava de escrita, repetida enquanto ninguém pede para parar: a espera
// do próprio SQLite não olha o pedido de parada, e fechar o programa não deve esperar.
constexpr int kEsperaTravaMs = 100;

template <typename P> int verParada(void* dados) {
    auto* p = static_cast<P*>(dados);
    if (p->restantes > 0 && --p->restantes == 0)
        p->parar = true;
    return p->parar ? 1 : 0;
}

} // namespace

IndicesTags::IndicesTags(QObject* parent) : QObject(parent) {}

IndicesTags::~IndicesTags() {
    if (!gLinha)
        return;
    disconnect(gLinha, nullptr, this, nullptr);
    interromper();
    gLinha->wait();
    delete gLinha;
}

bool IndicesTags::iniciar(Sqlite::Conexao& conexao) {
    if (gLinha || !conexao.aberta() || conexao.arquivo().isEmpty())
        return false;
    const QStringList faltam = BancoTags(conexao).indicesFaltando();
    if (faltam.isEmpty())
        return false;
    gParada.parar = false;
    gCompleto = false;
    const QString arquivo = conexao.arquivo();
    gLinha = QThread::create([this, arquivo, faltam] { trabalhar(arquivo, faltam); });
    connect(gLinha, &QThread::finished, this, [this] {
        gLinha->deleteLater();
        gLinha = nullptr;
        emit terminou(gCompleto);
    });
    gLinha->start(QThread::LowPriority);
    return true;
}

void IndicesTags::interromper() {
    gParada.parar = true;
}

bool IndicesTags::aguardar(int ms) {
    return !gLinha || gLinha->wait(QDeadlineTimer(ms));
}

void IndicesTags::trabalhar(const QString& arquivo, const QStringList& nomes) {
    Sqlite::Conexao con;
    if (!con.abrir(arquivo))
        return;
    sqlite3_busy_timeout(con.handle(), kEsperaTravaMs);
    // O SQLite consulta isto durante o comando longo; com a parada pedida, o CREATE INDEX
    // termina com SQLITE_INTERRUPT e a transação é desfeita.
    sqlite3_progress_handler(con.handle(), kPassos, verParada<Parada>, &gParada);

    // Trava ocupada: espera de novo, até alguém pedir para parar.
    auto insistir = [&](const QString& sql) {
        while (!gParada.parar) {
            if (con.exec(sql))
                return true;
            if (con.ultimoCodigo() != SQLITE_BUSY)
                return false;
        }
        return false;
    };
    for (const QString& nome : nomes) {
        if (gParada.parar)
            return;
        emit indiceComecou(nome);
        if (!insistir(QStringLiteral("BEGIN IMMEDIATE")))
            return;
        if (!con.exec(BancoTags::sqlIndice(nome)) || !insistir(QStringLiteral("COMMIT"))) {
            // O desfazer não pode ser interrompido também.
            sqlite3_progress_handler(con.handle(), 0, nullptr, nullptr);
            con.exec(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    gCompleto = true;
}
