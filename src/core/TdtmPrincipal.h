#pragma once

#include <QObject>

// Módulo de aplicação: pasta de projetos e o acompanhamento de transferências HTTP
// na janela de progresso.
class TdtmPrincipal : public QObject {
    Q_OBJECT
public:
    explicit TdtmPrincipal(QObject* parent = nullptr);
    static TdtmPrincipal* instancia();

    // Enquanto true, os ganchos de transferência movem a janela de progresso.
    bool gMonitorarHTTP = false;

    // Ganchos que a camada de rede chama. httpWork devolve false quando o usuário
    // cancelou: a transferência deve ser abortada (com erro para quem chamou).
    void httpWorkBegin(qint64 totalEsperado);
    bool httpWork(qint64 transferidos);

    // Cria dados/projetos quando falta (esperando 1 s entre dados e projetos).
    void checkProjectFolder();

private:
    static TdtmPrincipal* gInstancia;
};

// Cria dados, dados/projetos, dados/listas, dados/caixa de saída, nessa ordem, cada um
// só quando falta; falhas são ignoradas.
void createDadosFolder();
