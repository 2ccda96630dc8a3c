#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

class ControladorCaixaSaida;
class ThEmail;

// O distribuidor da caixa de saída: a cada volta, para cada processo de envio livre,
// pega o próximo arquivo pronto (os do projeto prioritário primeiro; nem os que já
// tiveram fim, nem os que esperam a hora da nova tentativa), escolhe uma conta com lugar
// para os destinatários dele e entrega os dois ao processo.
//
// Um arquivo com mais destinatários do que qualquer conta pode levar não tranca os de
// trás: é avisado uma vez e pulado. Sem conta com lugar agora, espera até uma conta
// voltar (limite, pausa, espera depois de uma recusa) ou chegar novidade.
//
// Não dorme à toa: espera na condição do controlador e acorda quando um processo fica
// livre, quando chega arquivo, quando a pausa ou a prioridade mudam. Criado parado pelo
// controlador, que o inicia na partida atrasada; roda até o controlador acabar.
// Usa só a parte pública do controlador marcada "para o distribuidor".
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
    // Serve os processos livres. Devolve quanto esperar antes da próxima volta (o
    // máximo ocioso, ou menos quando uma conta ou uma tentativa volta antes).
    int servirProcessos(const QList<ThEmail*>& livres, const QString& prioridade, bool relistar,
                        quint64 geracao);
    // O arquivo pode ser pego agora (não pulado, pronto) e foi reservado.
    bool pegar(const QString& arquivo);
    // Lista a pasta de novo quando preciso (acabou a lista, pediram, ou mudou e já faz
    // um tempo).
    void atualizarFila(bool forcar, quint64 geracao);
    // Um arquivo pronto (prioridade primeiro), já reservado; vazio quando não há.
    QString pegarArquivo(const QString& prioridade);
    // O último arquivo pego não foi entregue: volta a ser o próximo.
    void devolverArquivo(const QString& arquivo);

    ControladorCaixaSaida& gControlador;
    // A pasta listada, na ordem em que é servida, e até onde já foi olhada (sem e com
    // prioridade).
    QStringList gFila;
    qsizetype gPos = 0;
    qsizetype gPosPrioridade = 0;
    qsizetype gUltimoPego = -1;
    quint64 gGeracaoVista = 0;
    // Nesta passada pela fila houve arquivos esperando a hora da nova tentativa.
    bool gViuAgendados = false;
    // Arquivos que não cabem em conta nenhuma, pulados até a próxima listagem.
    QSet<QString> gPulados;
    // Devolvidos pelos processos, ainda não servidos.
    QStringList gDevolvidos;
    // A hora da tentativa marcada mais próxima vista: chegada ela, a pasta é relistada
    // (a fila já tinha passado pelo arquivo).
    QDateTime gProximaMarcada;
    QElapsedTimer gDesdeListagem;
};
