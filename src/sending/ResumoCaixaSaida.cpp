/*
 * Builds the labels for the outbox button and for the outbox and log nodes from the waiting count.
 * The labels are rebuilt only when the count changes, and the button's blink state flips on each
 * call. The log size comes from the injected contarLog or from the database. Going above
 * kLimiteLog shows a tip once per run.
 */
#include "sending/ResumoCaixaSaida.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "database/TdtmBanco.h"

QString ResumoCaixaSaida::legendaComContagem(int qtd) {
    // Counts of 1000 or more are capped. For example, 1500 gives "<legend> | 999+".
    return kLegendaNormal + QStringLiteral(" | ") +
           (qtd >= 1000 ? QStringLiteral("999+") : QString::number(qtd));
}

bool ResumoCaixaSaida::updateQtd(int qtdAguardando) {
    const bool mudou = qtdAguardando != gLastQtd;
    if (mudou) {
        gLastQtd = qtdAguardando;
        gLegenda = legendaComContagem(qtdAguardando);
        gNoCaixaSaida = kLegendaNormal + QStringLiteral(" (") + formatarMilharZero(qtdAguardando) +
                        QLatin1Char(')');
        const qint64 qtdLog = contarLog ? contarLog() : TdtmBanco::instancia()->contarLog();
        if (!gAvisou && qtdLog > kLimiteLog) {
            // Uma vez por execução; quem marcou "Não exibir mais" em tipfile.txt não vê.
            gAvisou = true;
            msgDica(kIdDicaLog, kDicaLog);
        }
        // A negative count means it is unavailable, so the label goes without a number.
        gNoLog = qtdLog >= 0 ? QStringLiteral("Log de envio (") + formatarMilharZero(qtdLog) +
                                   QLatin1Char(')')
                             : QStringLiteral("Log de envio");
    }
    // With a count of 0, the label built above ends in "| 0". Resetting it to the plain label here
    // stops the blinking.
    if (qtdAguardando == 0 && gLegenda != kLegendaNormal) {
        gLegenda = kLegendaNormal;
        gVermelho = false;
    }
    // Com mensagens esperando, o botão pisca: uma atualização vermelho, a outra normal.
    gVermelho = gLegenda.contains(QLatin1Char('|')) ? !gVermelho : false;
    return mudou;
}
