#pragma once

#include "sending/ReservaArquivos.h"

#include <QMutex>
#include <QSet>

// A lista de arquivos pegos, com a sua própria trava. Uma caixa de saída que já tem uma
// trava para tudo pode implementar ReservaArquivos sobre ela em vez de usar esta.
class ListaReservas : public ReservaArquivos {
public:
    // A lista usada por quem não recebeu outra: a da caixa de saída do programa.
    static ListaReservas& caixaSaida();

    bool jaPegou(const QString& arquivo) const override;
    bool reservar(const QString& arquivo) override;
    void liberarTodas() override;
    int qtdReservados() const override;

private:
    mutable QMutex gTrava;
    // Conjunto em vez de lista: com dez mil arquivos na caixa, cada listagem confere
    // todos eles.
    QSet<QString> gArquivos;
};
