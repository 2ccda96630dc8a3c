#pragma once

#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>

class CLNegEmail;
class ControladorEnvio;
class ReservaArquivos;

// Um processo de envio: pega o arquivo que a caixa de saída lhe entregou, carrega, envia
// pela conta escolhida e relata o resultado (listas da caixa, log de atividades e, para as
// recusas permanentes, a lista de exclusão "erros de envio").
//
// gFileName, gConta e gLastStatus são lidos e escritos com a trava do controlador.
// O dono do processo o cria, dá start(), pede gFechar e espera o fim (wait()) antes de
// apagar.
class ThEmail : public QThread {
    Q_OBJECT
public:
    explicit ThEmail(ControladorEnvio& controlador, ReservaArquivos* reservas = nullptr,
                     QObject* parent = nullptr);
    ~ThEmail() override;

    // Arquivo entregue a este processo; vazio quando está livre. Quem distribui escreve
    // (só com o processo livre); o processo limpa quando termina o arquivo.
    QString gFileName;
    // Endereço da conta escolhida para o arquivo.
    QString gConta;
    // A situação de uma linha, mostrada na lista de processos e usada no log.
    QString gLastStatus;
    // Pedido de parada. Um processo com arquivo termina o arquivo antes de parar.
    std::atomic<bool> gFechar{false};

    // Pausa depois de um envio que falhou, para não martelar um servidor que recusa.
    int gPausaAposErroMs = 3000;

    // Entrega arquivo e conta e acorda o processo na hora. Toma a trava do controlador:
    // não chamar com ela segura (com ela segura, escreva os campos e chame acordar()).
    void entregar(const QString& arquivo, const QString& conta);
    // Acorda o processo livre para ele olhar os campos (sem esperar a volta de 500 ms).
    void acordar();
    // gFechar + acordar.
    void fechar();

    // Situação atual (toma a trava).
    QString status() const;
    // true quando não tem arquivo (toma a trava).
    bool livre() const;

    // Ganchos ligados pela aplicação, chamados na linha da interface com o processo
    // esperando:
    // - registrarLog: uma entrada do log de atividades (código 8 enviado, 81 erro), com a
    //   quantidade de endereços, o item (destinatários) e a descrição (a situação);
    //   a hora é a da chamada.
    // - registrarErroEnvio: os destinatários (separados por vírgula) de uma recusa
    //   permanente, para a lista de exclusão "erros de envio" (motivo "erro de envio",
    //   data de hoje). Só é chamado com save_errors ligado.
    static std::function<void(int codigo, int qtd, const QString& item, const QString& descricao)>
        registrarLog;
    static std::function<void(const QString& destinatarios)> registrarErroEnvio;

    static constexpr int kCodigoEnviado = 8;
    static constexpr int kCodigoErro = 81;

protected:
    void run() override;

private:
    // O corpo do processo: até o pedido de parada.
    void rodar();
    void processar(const QString& arquivo, const QString& conta);
    void setStatus(const QString& texto);
    void relatarErro(const QString& conta, const QString& destinatarios, int qtd,
                     const QString& assunto, const QString& erro);
    // Executa na linha da interface e espera (direto quando já está nela).
    static void naInterface(const std::function<void()>& acao);

    ControladorEnvio& gControlador;
    std::unique_ptr<CLNegEmail> gNegEmail;
    QWaitCondition gAcordar;
};
