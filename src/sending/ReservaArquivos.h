#pragma once

#include <QString>

// A lista de arquivos da caixa de saída já entregues a um processo de envio. Quem pega o
// próximo arquivo confere e reserva numa operação só, sob uma trava, para que duas
// linhas de execução nunca peguem o mesmo arquivo. A caixa de saída é a dona da lista e
// a esvazia quando quer oferecer de novo os arquivos que ficaram (liberarTodas).
class ReservaArquivos {
public:
    virtual ~ReservaArquivos() = default;

    // true quando o caminho já foi entregue e ainda não foi liberado.
    virtual bool jaPegou(const QString& arquivo) const = 0;
    // Confere e reserva de uma vez: true quando estava livre e agora é de quem chamou.
    virtual bool reservar(const QString& arquivo) = 0;
    virtual void liberarTodas() = 0;
    virtual int qtdReservados() const = 0;
};
