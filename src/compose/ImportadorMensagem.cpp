/*
 * Fetches a message body over HTTP on a worker QThread and reports back on this object's own
 * thread. importarMensagem starts one thread at a time and gLinha marks the object as busy. The
 * thread runs the request, judges it with aceitar and queues a lambda onto this object; the lambda
 * reaps the thread, clears gLinha and emits importada or recusada. The destructor waits for any
 * thread still referenced.
 */
#include "ImportadorMensagem.h"

#include "net/ClienteHttp.h"

#include <QThread>
#include <QUrl>

ImportadorMensagem::ImportadorMensagem(QObject* parent) : ImportadorMensagem(Limites{}, parent) {}

ImportadorMensagem::ImportadorMensagem(const Limites& limites, QObject* parent)
    : QObject(parent), gLimites(limites) {}

// Blocks until the worker ends. Its queued lambda then targets a destroyed object and is dropped,
// as the note inside importarMensagem says.
ImportadorMensagem::~ImportadorMensagem() {
    if (gLinha) {
        gLinha->wait();
        delete gLinha;
    }
}

QString ImportadorMensagem::aceitar(const QString& url, const RespostaHttp& r, QString* erro) {
    auto recusar = [&](const QString& motivo) {
        if (erro)
            *erro = motivo;
        return QString();
    };
    // The checks run in order: transport failure, status, content type, empty body. The first to
    // fail fills erro and returns an empty string. servidor falls back to the whole url when the
    // url has no host.
    const QString servidor = QUrl(url).host().isEmpty() ? url : QUrl(url).host();
    if (!r.erro.isEmpty() || !r.ok)
        return recusar(
            QStringLiteral("Não foi possível importar a mensagem de %1. %2").arg(url, r.erro));
    if (r.status < 200 || r.status > 299)
        return recusar(QStringLiteral("O servidor %1 não entregou a mensagem (resposta HTTP %2).")
                           .arg(servidor)
                           .arg(r.status));
    // Parameters after ';' are dropped before comparing, so "Text/HTML; charset=utf-8" is accepted
    // as text/html.
    const QString tipo = r.tipoConteudo.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (tipo != QLatin1String("text/html") && tipo != QLatin1String("application/xhtml+xml"))
        return recusar(
            QStringLiteral("O endereço %1 não é uma mensagem em HTML (o servidor mandou \"%2\").")
                .arg(url, tipo.isEmpty() ? QStringLiteral("sem tipo") : tipo));
    const QString html = r.texto();
    if (html.trimmed().isEmpty())
        return recusar(QStringLiteral("O endereço %1 devolveu uma mensagem vazia.").arg(url));
    return html;
}

bool ImportadorMensagem::importarMensagem(const QString& url) {
    if (ocupado())
        return false;
    // The limits are copied into the lambda, so the worker reads its own copy rather than the
    // member.
    const Limites limites = gLimites;
    QThread* linha = QThread::create([this, url, limites] {
        ClienteHttp cliente;
        cliente.gTempoConexaoMs = limites.conexaoMs;
        cliente.gTempoLeituraMs = limites.leituraMs;
        cliente.gTamanhoMaximo = limites.tamanhoMaximo;
        cliente.gSeguirRedirecionamentos = true;
        cliente.gUsarProgresso = false;
        const RespostaHttp resposta = cliente.get(url);
        QString erro;
        const QString html = aceitar(url, resposta, &erro);
        // O destrutor espera esta linha, então "this" ainda existe quando o pedido entra
        // na fila; se for destruído antes de atendê-lo, o Qt descarta o pedido.
        QMetaObject::invokeMethod(
            this,
            [this, url, html, erro] {
                // Runs on this object's thread after the worker has posted it, so wait returns
                // once the worker finishes. gLinha is cleared before emitting, so ocupado() is
                // false and a slot can start the next import.
                if (gLinha) {
                    gLinha->wait();
                    gLinha->deleteLater();
                    gLinha = nullptr;
                }
                if (erro.isEmpty())
                    emit importada(url, html);
                else
                    emit recusada(url, erro);
            },
            Qt::QueuedConnection);
    });
    // gLinha is set before start. The queued lambda runs later on this thread, so it finds gLinha
    // set.
    gLinha = linha;
    linha->start();
    return true;
}
