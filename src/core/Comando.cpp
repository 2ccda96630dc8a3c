/*
 * acionar emits acionado only while ligar has a doer connected; otherwise it shows textoEmBreve
 * for kTempoAvisoMs. desligar drops both connections, and mudarDisponivel signals only on a real
 * change.
 */
#include "Comando.h"

#include "Notificador.h"

Comando::Comando(const QString& nome, QObject* parent) : QObject(parent), gNome(nome) {}

void Comando::desligar() {
    disconnect(gLigacao);
    disconnect(gAoSumir);
    mudarDisponivel(false);
}

void Comando::acionar() {
    if (!gDisponivel) {
        showFade(textoEmBreve(gNome), kTempoAvisoMs);
        return;
    }
    emit acionado();
}

QString Comando::textoEmBreve(const QString& nome) {
    return QStringLiteral("\"%1\" chega numa próxima versão do Vexilo.").arg(nome);
}

void Comando::mudarDisponivel(bool disponivel) {
    if (gDisponivel == disponivel)
        return;
    gDisponivel = disponivel;
    emit disponibilidadeMudou(disponivel);
}
