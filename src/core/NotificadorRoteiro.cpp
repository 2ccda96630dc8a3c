/*
 * Records each notifier call in public fields that tests inspect afterwards. Answers come from
 * queues consumed front to back: respostas for questions, with respostaPadrao once it is empty,
 * and entradas for input dialogs, with one entry taken per dialog.
 */
#include "NotificadorRoteiro.h"

int NotificadorRoteiro::exibirMensagem(const QString& texto, int tipo, int tempoSeg, int altura,
                                       const QString& idDica) {
    mensagens.append({texto, tipo, tempoSeg, altura, idDica});
    // Plain messages answer mrSim (6), not mrOk, and they never consume a queued answer.
    if (tipo != msgTipoPergunta)
        return mrSim; // o botão "Ok" de uma mensagem comum
    if (!respostas.isEmpty())
        return respostas.takeFirst();
    return respostaPadrao;
}

void NotificadorRoteiro::setProgress(const QString& op, int max, const QString& l1,
                                     const QString& l2, const QString& l3) {
    // Starting a progress resets posicao to 0 and clears a pending cancel before the new legends
    // are stored.
    zerarLegendas();
    progresso << op;
    maximo = max;
    legendas = {l1, l2, l3};
    progressoVisivel = true;
}

void NotificadorRoteiro::stepProgress(const QString& l1, const QString& l2, const QString& l3) {
    ++passos;
    ++posicao;
    // Refills the list if a test left it shorter than three, so the indexing below stays in range.
    if (legendas.size() < 3)
        legendas = {QString(), QString(), QString()};
    const QString novas[3] = {l1, l2, l3};
    // Empty legends keep the old value: with {"x","y","z"}, stepProgress("", "b", "") leaves
    // {"x","b","z"}.
    for (int i = 0; i < 3; ++i)
        if (!novas[i].isEmpty())
            legendas[i] = novas[i];
}

void NotificadorRoteiro::zerarLegendas() {
    legendas = {QString(), QString(), QString()};
    posicao = 0;
    gCancelou = false;
}

void NotificadorRoteiro::fecharProgress() {
    progressoVisivel = false;
    gCancelou = false;
}

void NotificadorRoteiro::setProgressPosicao(qint64 p, const QString& l1) {
    posicao = p;
    if (legendas.size() < 3)
        legendas = {QString(), QString(), QString()};
    legendas[0] = l1;
}

void NotificadorRoteiro::appError(bool novo, const QString& m) {
    // Appends a new entry when novo is set or nothing is stored yet. Otherwise it joins m onto the
    // last entry behind a dashed separator.
    if (novo || erros.isEmpty())
        erros << m;
    else
        erros.last() += QStringLiteral("\n\n-----------------------------------------\n\n") + m;
}

bool NotificadorRoteiro::appInputBox(const QString&, const QString&, QString& valor) {
    if (entradas.isEmpty())
        return false;
    const QString r = entradas.takeFirst();
    // A null entry (QString()) means cancel and leaves valor untouched. An empty but non-null
    // entry is accepted and sets valor to "".
    if (r.isNull())
        return false;
    valor = r;
    return true;
}

QString NotificadorRoteiro::entradaTexto(const QString&, const QString&) {
    return entradas.isEmpty() ? QString() : entradas.takeFirst();
}

QString NotificadorRoteiro::janelaTexto(const QString&, const QString&, const QString&,
                                        const QString&, bool modal) {
    // A non-modal window takes nothing from entradas.
    if (!modal)
        return {};
    return entradas.isEmpty() ? QString() : entradas.takeFirst();
}

int NotificadorRoteiro::contar(int tipo) const {
    int n = 0;
    for (const auto& m : mensagens)
        if (m.tipo == tipo)
            ++n;
    return n;
}
