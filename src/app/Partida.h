#pragma once

#include <QStringList>
#include <memory>

class LigacaoEnvio;
class LigacaoProjeto;
class NotificadorJanelas;
class PassosJanelaPrincipal;
class TdtmBanco;
class TdtmPrincipal;
class TfrmCaixaSaida;
class TfrmLista;
class TfrmMain;
class TfrmTags;

// A partida do Vexilo: cria os módulos e janelas na ordem em que dependem uns dos
// outros, liga uns aos outros (é o único lugar que conhece todas as partes) e os destrói
// na ordem inversa. Os testes usam a mesma sequência.
class Partida {
public:
    // passos: os passos de carregamento e fechamento da janela principal; sem eles, os
    // de verdade (os testes passam um que só anota).
    explicit Partida(const QStringList& argumentos, PassosJanelaPrincipal* passos = nullptr);
    ~Partida();

    // Mostra a janela principal (roda os passos de carregamento).
    void mostrar();

    // A lista de destinatários, criada no primeiro uso (nula até lá).
    TfrmLista* formDestinatarios() const;

    TfrmMain* frmMain = nullptr;
    TdtmBanco* dtmBanco = nullptr;
    TdtmPrincipal* dtmPrincipal = nullptr;
    NotificadorJanelas* notificador = nullptr;
    TfrmCaixaSaida* frmCaixaSaida = nullptr;
    LigacaoEnvio* envio = nullptr;
    LigacaoProjeto* projeto = nullptr; // filho da janela principal
    TfrmTags* frmTags = nullptr;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Partida e encerramento: roda o laço de eventos e devolve o código de saída.
int executarVexilo(int argc, char** argv);
