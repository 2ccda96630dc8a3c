#pragma once

#include <QDateTime>

// Hora atual e esperas do verificador. Os testes trocam por um relógio que só avança
// quando mandado, para que a sequência de reinício (uns 13 s de esperas) rode em
// milissegundos.
class Relogio {
public:
    virtual ~Relogio() = default;
    virtual QDateTime agora() const = 0;
    virtual void esperar(int ms) = 0;
};

class RelogioSistema : public Relogio {
public:
    QDateTime agora() const override;
    // Segura o verificador pelo tempo pedido, mas continua redesenhando a janela: um
    // programa parado alguns segundos vira "não está respondendo" no gerenciador de
    // janelas bem quando o usuário está lendo o que acontece. Cliques e teclas ficam
    // para depois; o tmCheck já está parado, então nada entra no meio.
    void esperar(int ms) override;
};
