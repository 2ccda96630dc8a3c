/*
 * Turns notifier calls into text lines on a SaidaTerminal. Errors, warnings, questions and
 * cancelled input go to the error channel, and the rest go to the normal one. Errors from both
 * exibirMensagem and appError are counted and the last one is kept, and warnings are collected, so
 * the command can inspect them afterwards. Progress is throttled by a QElapsedTimer: setProgress
 * always prints, and later updates print only once gIntervaloMs has passed since the last printed
 * line.
 */
#include "core/NotificadorTerminal.h"

#include <cstdio>

void SaidaPadrao::saida(const QString& linha) {
    // Each line is encoded as UTF-8, given a newline and flushed at once, so a reader sees it
    // immediately.
    const QByteArray b = linha.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

void SaidaPadrao::erro(const QString& linha) {
    const QByteArray b = linha.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

int NotificadorTerminal::exibirMensagem(const QString& texto, int tipoMSG, int tempoSeg, int altura,
                                        const QString& idDica) {
    Q_UNUSED(tempoSeg)
    Q_UNUSED(altura)
    Q_UNUSED(idDica)
    switch (tipoMSG) {
    // Counted the same way as appError, so qtdErros covers both paths.
    case msgTipoErro:
        ++gQtdErros;
        gUltimoErro = texto;
        gSaida.erro(QStringLiteral("Erro: ") + texto);
        return mrOk;
    case msgTipoAviso:
        gAvisos << texto;
        gSaida.erro(QStringLiteral("Aviso: ") + texto);
        return mrOk;
    // The printed answer reads "Sim" only for mrSim. Any other value prints "Não", but that value
    // is still returned unchanged.
    case msgTipoPergunta:
        gSaida.erro(QStringLiteral("Pergunta: ") + texto +
                    QStringLiteral(" Resposta automática: ") +
                    (resposta == mrSim ? QStringLiteral("Sim") : QStringLiteral("Não")));
        return resposta;
    // Information, help and tips go to standard output with no prefix.
    default:
        gSaida.saida(texto);
        return mrOk;
    }
}

void NotificadorTerminal::showFade(const QString& mensagem, int tempo) {
    Q_UNUSED(tempo)
    gSaida.saida(mensagem);
}

void NotificadorTerminal::showTarja(const QString& mensagem, int altura, int tempo) {
    Q_UNUSED(altura)
    Q_UNUSED(tempo)
    gSaida.saida(mensagem);
}

void NotificadorTerminal::setProgress(const QString& aOperacao, int aValorMax,
                                      const QString& aLegenda1, const QString& aLegenda2,
                                      const QString& aLegenda3) {
    Q_UNUSED(aLegenda2)
    Q_UNUSED(aLegenda3)
    gOperacao = aOperacao;
    gMaximo = aValorMax;
    gDesdeAndamento.invalidate();
    andamento(aLegenda1, true);
}

void NotificadorTerminal::stepProgress(const QString& aLegenda1, const QString& aLegenda2,
                                       const QString& aLegenda3) {
    Q_UNUSED(aLegenda3)
    andamento(aLegenda2.isEmpty() ? aLegenda1 : aLegenda2, false);
}

void NotificadorTerminal::setProgressPosicao(qint64 posicao, const QString& aLegenda1) {
    Q_UNUSED(posicao)
    andamento(aLegenda1, false);
}

void NotificadorTerminal::fecharProgress() {
    gOperacao.clear();
    // Invalidating the timer lets the first update after a close print at once.
    gDesdeAndamento.invalidate();
}

void NotificadorTerminal::andamento(const QString& legenda, bool forcar) {
    // With a 1000 ms interval, setProgress prints at 0 ms, a step at 400 ms is skipped and a step
    // at 1100 ms prints and restarts the timer.
    if (!forcar && gDesdeAndamento.isValid() && gDesdeAndamento.elapsed() < gIntervaloMs)
        return;
    gDesdeAndamento.start();
    // "Enviando" with legend "lote 3" gives "Enviando lote 3". When both are empty, nothing is
    // printed, though the timer has already restarted.
    QString linha = gOperacao;
    if (!legenda.isEmpty())
        linha += (linha.isEmpty() ? QString() : QStringLiteral(" ")) + legenda;
    if (!linha.isEmpty())
        gSaida.saida(linha);
}

void NotificadorTerminal::exibirAjuda(const QString& titulo, const QString& texto,
                                      const QString& nomelink, const QString& link) {
    Q_UNUSED(nomelink)
    gSaida.saida(titulo + QStringLiteral(": ") + texto +
                 (link.isEmpty() ? QString() : QStringLiteral(" ") + link));
}

void NotificadorTerminal::appError(bool novo, const QString& mensagem) {
    Q_UNUSED(novo)
    ++gQtdErros;
    gUltimoErro = mensagem;
    gSaida.erro(QStringLiteral("Erro: ") + mensagem);
}

bool NotificadorTerminal::appInputBox(const QString& titulo, const QString& texto,
                                      QString& valorPadrao) {
    Q_UNUSED(valorPadrao)
    gSaida.erro(titulo + QStringLiteral(": ") + texto +
                QStringLiteral(" (sem janela: ninguém para responder; cancelado)"));
    // Reports a cancel and leaves valorPadrao as it was.
    return false;
}

QString NotificadorTerminal::entradaTexto(const QString& titulo, const QString& textoInicial) {
    Q_UNUSED(textoInicial)
    gSaida.erro(titulo + QStringLiteral(" (sem janela: ninguém para responder; cancelado)"));
    return {};
}

QString NotificadorTerminal::janelaTexto(const QString& titulo, const QString& descricao,
                                         const QString& texto, const QString& botao, bool modal) {
    // Prints the title and the text and returns empty, even when modal, so no reply is ever read.
    Q_UNUSED(botao)
    Q_UNUSED(modal)
    gSaida.saida(titulo + (descricao.isEmpty() ? QString() : QStringLiteral(": ") + descricao));
    gSaida.saida(texto);
    return {};
}
