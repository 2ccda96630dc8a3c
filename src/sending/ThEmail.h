#pragma once

#include "sending/RegistroCaixaSaida.h"
#include "sending/RegistroEntregues.h"
#include "sending/ResultadoSmtp.h"
#include "sending/RodizioContas.h"

#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class CLNegEmail;
class ControladorEnvio;
class ReservaArquivos;

// Um processo de envio: pega o arquivo que a caixa de saída lhe entregou, carrega, envia
// pela conta escolhida e decide o destino do arquivo pelo resultado tipado do servidor
// (fase da conversa e código da resposta), nunca por palavras num texto:
//   - aceita: fica no registro de entregas antes de tudo, o arquivo sai da pasta, a parte
//     da reserva que não foi aceita volta à conta, e os destinatários que o servidor
//     adiou ganham um arquivo novo;
//   - recusa da conta (conexão, saudação, EHLO, TLS, AUTH, MAIL FROM, DATA): o arquivo
//     fica e volta na hora para as outras contas; a conta é afastada por um tempo;
//   - todos os destinatários recusados de vez: o arquivo sai; só os 5.1.x (endereço que
//     não existe) vão para "erros de envio";
//   - mensagem recusada depois dos dados (conteúdo, tamanho): o arquivo vai para
//     "falhas", ninguém vai para a lista de exclusão;
//   - falha passageira (4xx, queda, silêncio): o arquivo fica com hora marcada para a
//     próxima tentativa; três dias depois vai para "falhas".
// O resultado vai à caixa como um relato (RelatoEnvio), sem esperar por ela.
//
// gFileName, gConta, gReserva e gLastStatus são lidos e escritos com a trava do
// controlador. O dono do processo o cria, dá start(), pede gFechar e espera o fim
// (wait()) antes de apagar.
class ThEmail : public QThread {
    Q_OBJECT
public:
    explicit ThEmail(ControladorEnvio& controlador, ReservaArquivos* reservas = nullptr,
                     QObject* parent = nullptr);
    ~ThEmail() override;

    // Arquivo entregue a este processo; vazio quando está livre. Quem distribui escreve
    // (só com o processo livre); o processo limpa quando termina o arquivo.
    QString gFileName;
    // Endereço da conta escolhida para o arquivo e o que foi reservado nela.
    QString gConta;
    ReservaConta gReserva;
    // A situação de uma linha, mostrada na lista de processos e usada no log.
    QString gLastStatus;
    // Pedido de parada. Um processo com arquivo termina o arquivo antes de parar.
    std::atomic<bool> gFechar{false};

    // Pausa depois de um envio que falhou, para não martelar um servidor que recusa.
    int gPausaAposErroMs = 3000;

    // Entrega arquivo e reserva e acorda o processo na hora. Toma a trava do controlador:
    // não chamar com ela segura (com ela segura, escreva os campos e chame acordar()).
    void entregar(const QString& arquivo, const ReservaConta& reserva);
    // Acorda o processo livre para ele olhar os campos (sem esperar a volta de 500 ms).
    void acordar();
    // gFechar + acordar.
    void fechar();

    // Situação atual (toma a trava).
    QString status() const;
    // true quando não tem arquivo (toma a trava).
    bool livre() const;

    static constexpr int kCodigoEnviado = 8;
    static constexpr int kCodigoErro = 81;
    static constexpr int kTamanhoAssunto = 35;

protected:
    void run() override;

private:
    // O que se sabe do arquivo em mãos, para montar os relatos.
    struct EmMaos {
        QString arquivo;
        QString nome; // dentro da caixa de saída
        ReservaConta reserva;
        QString conta;
        QString destinatarios; // Para ou Cco, como a preparação gravou
        int qtd = 0;
        QString assunto;
    };

    // A entrega anotada no registro no instante do aceite.
    struct Anotacao {
        bool feita = false;
        bool gravada = false;
        RegistroEntregues::Entrega entrega;
    };

    // O corpo do processo: até o pedido de parada.
    void rodar();
    void processar(EmMaos m);
    void setStatus(const QString& texto);
    // Os destinos do arquivo, conforme o resultado.
    RegistroEntregues::Entrega entregaDe(const EmMaos& m, const QStringList& aceitos) const;
    void aceita(const EmMaos& m, const ResultadoSmtp& r, Anotacao anotacao);
    void recusaDaConta(const EmMaos& m, MotivoAfastamento motivo, const QString& erro,
                       const QString& resposta);
    void recusaDefinitiva(const EmMaos& m, const ResultadoSmtp& r, bool porFalhas);
    void adiar(const EmMaos& m, const QString& erro, const QString& resposta);
    // Põe o arquivo em "falhas"; sem conseguir, registra o fim dele para nunca mais ser
    // entregue. Devolve o texto que diz onde ele ficou.
    QString tirarDaCaixa(const EmMaos& m, const EventoLog& log, bool paraFalhas);
    // A linha "De <conta>, para: <destinatários> Erro: <erro>; assunto: <assunto>".
    static QString linhaErro(const EmMaos& m, const QString& erro);
    void relatarErro(const EmMaos& m, const QString& linha, const QString& item, int qtd,
                     const QStringList& errosEnvio = {});
    void pausarDepoisDoErro();

    ControladorEnvio& gControlador;
    std::unique_ptr<CLNegEmail> gNegEmail;
    QWaitCondition gAcordar;
};
