#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

class ControladorCaixaSaida;
class ThEmail;

// O distribuidor da caixa de saída: a cada volta, para cada processo de envio livre,
// pega o próximo arquivo (os do projeto prioritário primeiro), escolhe uma conta com
// lugar para os destinatários dele (getContaEnvio) e entrega os dois ao processo.
//
// Não dorme à toa: espera na condição do controlador e acorda quando um processo fica
// livre, quando chega arquivo, quando a pausa ou a prioridade mudam. Os 200 ms (ocioso),
// 500 ms (pausado) e 5 s (sem conta com lugar) são só as esperas mais longas.
//
// Criado parado pelo controlador, que o inicia na partida atrasada; roda até o
// controlador acabar (parar() + wait() no destrutor do controlador).
class ThApoioEmail : public QThread {
    Q_OBJECT
public:
    explicit ThApoioEmail(ControladorCaixaSaida& controlador, QObject* parent = nullptr);
    ~ThApoioEmail() override;

    // Pede o fim do laço (qualquer linha) e acorda.
    void parar();

protected:
    void run() override;

private:
    // O laço do distribuidor.
    void rodar();
    // Serve os processos livres. Sem conta com lugar, espera a vez e volta.
    void servirProcessos();
    // Lista a pasta de novo quando preciso (acabou a lista, pediram, ou mudou e já faz
    // um tempo) e tira da lista de pegos os arquivos que não existem mais.
    void atualizarFila(bool forcar, quint64 geracao);
    // Um arquivo livre (prioridade primeiro), já reservado; vazio quando não há.
    QString pegarArquivo(const QString& prioridade);
    // O último arquivo pego não foi entregue: volta a ser o próximo.
    void devolverArquivo(const QString& arquivo);
    // Espera até ms ou até uma novidade. false quando pediram o fim.
    bool esperar(int ms);

    ControladorCaixaSaida& gControlador;
    // A pasta listada, na ordem em que é servida, e até onde já foi olhada (sem e com
    // prioridade).
    QStringList gFila;
    qsizetype gPos = 0;
    qsizetype gPosPrioridade = 0;
    qsizetype gUltimoPego = -1;
    quint64 gGeracaoVista = 0;
    QElapsedTimer gDesdeListagem;
};
