#pragma once

#include "core/NotificadorRoteiro.h"

#include <QStringList>

// O notificador de roteiro que também anota título e rótulo de cada pedido de texto e
// que pode apertar "Cancelar" na janela de progresso depois de alguns passos.
class RoteiroCaixaSaida : public NotificadorRoteiro {
public:
    struct Pedido {
        QString titulo;
        QString rotulo;
        QString valorInicial;
    };
    QList<Pedido> pedidos;
    // Passos de progresso depois dos quais o usuário cancela; -1 nunca.
    int cancelarAposPassos = -1;

    bool appInputBox(const QString& titulo, const QString& texto, QString& valor) override {
        pedidos.append({titulo, texto, valor});
        return NotificadorRoteiro::appInputBox(titulo, texto, valor);
    }
    void stepProgress(const QString& l1, const QString& l2, const QString& l3) override {
        NotificadorRoteiro::stepProgress(l1, l2, l3);
        if (cancelarAposPassos >= 0 && passos >= cancelarAposPassos)
            gCancelou = true;
    }
    QStringList textos() const {
        QStringList r;
        for (const Mensagem& m : mensagens)
            r << m.texto;
        return r;
    }
};
