#pragma once

#include <QStringList>
#include <memory>

class TdtmBanco;
class TdtmPrincipal;
class TfrmCaixaSaida;
class TfrmMain;
class NotificadorJanelas;

// A partida do Vexilo: cria os módulos e janelas na ordem em que dependem uns dos
// outros, liga uns aos outros (é o único lugar que conhece todas as partes) e os destrói
// na ordem inversa. Os testes usam a mesma sequência.
class Partida {
public:
    explicit Partida(const QStringList& argumentos);
    ~Partida();

    // Mostra a janela principal (roda os passos de carregamento).
    void mostrar();

    TfrmMain* frmMain = nullptr;
    TdtmBanco* dtmBanco = nullptr;
    TdtmPrincipal* dtmPrincipal = nullptr;
    NotificadorJanelas* notificador = nullptr;
    TfrmCaixaSaida* frmCaixaSaida = nullptr;

private:
    void montarAbas();
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Partida e encerramento: roda o laço de eventos e devolve o código de saída.
int executarVexilo(int argc, char** argv);
