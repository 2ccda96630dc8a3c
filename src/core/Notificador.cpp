/*
 * Sends every message, progress update and input request to the installed Notificador, or to a
 * built-in silent one when none is installed. The call is always run on the thread of the
 * QCoreApplication, so worker threads block until the interface thread has done it. The installed
 * pointer and the blocking code are atomics shared by all threads. The cancel flag lives inside
 * each notifier, so after switching notifiers the flag read is the new notifier's own. Progress
 * calls carry a code, and they are dropped unless that code is 0 or equals the current blocking
 * code.
 */
#include "Notificador.h"

#include "Dicas.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <utility>

namespace {

// Sem notificador instalado (antes da partida ou em ferramentas sem tela): não mostra
// nada e nunca consente.
class NotificadorSilencioso final : public Notificador {
public:
    // A question gets mrNao and everything else gets mrOk, so code that asks before acting takes
    // the "no" path when there is no screen.
    int exibirMensagem(const QString&, int tipo, int, int, const QString&) override {
        return tipo == msgTipoPergunta ? mrNao : mrOk;
    }
    void showFade(const QString&, int) override {}
    void showTarja(const QString&, int, int) override {}
    void setProgress(const QString&, int, const QString&, const QString&, const QString&) override {
    }
    void stepProgress(const QString&, const QString&, const QString&) override {}
    // Resetting the legends or closing the progress window also clears a pending cancel request,
    // so the next operation does not start out already cancelled.
    void zerarLegendas() override { gCancelou = false; }
    void fecharProgress() override { gCancelou = false; }
    void setProgressTitulo(const QString&) override {}
    void setProgressBotao(const QString&, bool) override {}
    void setProgressMaximo(qint64) override {}
    void setProgressPosicao(qint64, const QString&) override {}
    bool cancelou() const override { return gCancelou; }
    void setCancelou(bool v) override { gCancelou = v; }
    void exibirAjuda(const QString&, const QString&, const QString&, const QString&) override {}
    void appError(bool, const QString&) override {}
    bool appInputBox(const QString&, const QString&, QString&) override { return false; }
    QString entradaTexto(const QString&, const QString&) override { return {}; }
    QString janelaTexto(const QString&, const QString&, const QString&, const QString&,
                        bool) override {
        return {};
    }

private:
    bool gCancelou = false;
};

NotificadorSilencioso gSilencioso;
// The pointer is not owned, and it is atomic because it may be installed from one thread while
// others read it.
std::atomic<Notificador*> gAtual{nullptr};
// 0 means no code is blocking progress calls.
std::atomic<int> gBloqueado{0};

Notificador* atual() {
    Notificador* n = gAtual.load();
    return n ? n : &gSilencioso;
}

// As janelas só vivem na linha da interface: de outra linha, espera ela executar.
template <typename F> auto naInterface(F&& f) -> decltype(f()) {
    // With no application object, or when already on its thread, f runs directly. Queueing a
    // blocking call to the same thread would never return.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return f();
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
    } else {
        // The result must be default-constructible. Capturing r and f by reference is sound only
        // because BlockingQueuedConnection keeps this frame alive until the lambda has run.
        R r{};
        QMetaObject::invokeMethod(
            app, [&r, &f] { r = f(); }, Qt::BlockingQueuedConnection);
        return r;
    }
}

int mensagem(const QString& texto, int tipo, int tempoSeg, int altura, const QString& dica = {}) {
    return naInterface(
        [&] { return atual()->exibirMensagem(texto, tipo, tempoSeg, altura, dica); });
}

// With gBloqueado = 5, code 5 passes, code 3 is dropped and code 0 always passes. With gBloqueado
// = 0, any nonzero code is dropped.
bool liberado(int codigo) {
    return codigo == 0 || codigo == gBloqueado.load();
}

} // namespace

// The caller keeps n alive while it is installed. Passing nullptr makes atual() fall back to
// gSilencioso.
void instalarNotificador(Notificador* n) {
    gAtual.store(n);
}
Notificador* notificadorAtual() {
    return atual();
}

void msgInformacao(const QString& texto, int tempoSeg) {
    mensagem(texto, msgTipoInformacao, tempoSeg, 0);
}
void msgErro(const QString& texto, int tempoSeg) {
    mensagem(texto, msgTipoErro, tempoSeg, 0);
}
void msgAviso(const QString& texto, int tempoSeg) {
    mensagem(texto, msgTipoAviso, tempoSeg, 0);
}
int msgPergunta(const QString& texto, int tempoSeg) {
    return mensagem(texto, msgTipoPergunta, tempoSeg, 0);
}
int msgPergunta(const QString& texto, const QString& botaoSim, const QString& botaoNao) {
    return naInterface([&] { return atual()->exibirPergunta(texto, botaoSim, botaoNao); });
}
void msgAjuda(const QString& texto, int tempoSeg, int altura) {
    mensagem(texto, msgTipoAjuda, tempoSeg, altura);
}
// The tip is skipped entirely when Dicas says so. Its id goes through as idDica so the window can
// offer to stop showing it, and the time is always 0.
void msgDica(const QString& id, const QString& texto, int altura) {
    if (!Dicas::podeExibir(id))
        return;
    mensagem(texto, msgTipoDica, 0, altura, id);
}

void showFade(const QString& m, int tempo) {
    naInterface([&] { atual()->showFade(m, tempo); });
}
void showTarja(const QString& m, int altura, int tempo) {
    naInterface([&] { atual()->showTarja(m, altura, tempo); });
}

void setProgress(const QString& op, int max, const QString& l1, const QString& l2,
                 const QString& l3, int codigo) {
    // The filter runs before the hop to the interface thread, so a dropped call never waits on it.
    if (!liberado(codigo))
        return;
    naInterface([&] { atual()->setProgress(op, max, l1, l2, l3); });
}
void stepProgress(const QString& l1, const QString& l2, const QString& l3, int codigo) {
    if (!liberado(codigo))
        return;
    naInterface([&] { atual()->stepProgress(l1, l2, l3); });
}
void zerarLegendas() {
    naInterface([] { atual()->zerarLegendas(); });
}
void fecharProgress() {
    naInterface([] { atual()->fecharProgress(); });
}
void setProgressTitulo(const QString& c) {
    naInterface([&] { atual()->setProgressTitulo(c); });
}
void setProgressBotao(const QString& c, bool v) {
    naInterface([&] { atual()->setProgressBotao(c, v); });
}
bool progressCancelou() {
    return naInterface([] { return atual()->cancelou(); });
}
void setProgressCancelou(bool v) {
    naInterface([v] { atual()->setCancelou(v); });
}
// Reading and clearing are two separate hops. A true result is returned once for each request,
// because the flag is cleared right after it is read.
bool progressCancelamentoConsumido() {
    if (!progressCancelou())
        return false;
    setProgressCancelou(false);
    return true;
}
// The blocking code is read and written straight from the atomic, with no hop to the interface
// thread.
int gBloqueadoCode() {
    return gBloqueado.load();
}
void setBloqueadoCode(int c) {
    gBloqueado.store(c);
}

void exibirAjuda(const QString& t, const QString& x, const QString& nl, const QString& l) {
    naInterface([&] { atual()->exibirAjuda(t, x, nl, l); });
}
void appError(bool novo, const QString& m) {
    naInterface([&] { atual()->appError(novo, m); });
}
bool appInputBox(const QString& t, const QString& x, QString& v) {
    return naInterface([&] { return atual()->appInputBox(t, x, v); });
}
QString entradaTexto(const QString& t, const QString& i) {
    return naInterface([&] { return atual()->entradaTexto(t, i); });
}
QString janelaTexto(const QString& t, const QString& d, const QString& x, const QString& b,
                    bool modal) {
    return naInterface([&] { return atual()->janelaTexto(t, d, x, b, modal); });
}
