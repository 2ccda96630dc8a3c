#pragma once

#include "projeto/ConteudoProjeto.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/EnvioCampanha.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ConfiguracoesDescadastramento;
class NotificadorTerminal;
class PreparacaoCampanha;
class QEventLoop;
class RegistroCaixaSaida;
class SaidaTerminal;
class TdtmUnsubscribe;

// "vexilo enviar PROJETO.zip [opções]": o que a linha de comando pediu.
struct OpcoesEnvio {
    QString projeto;                      // o arquivo do projeto
    QString lista;                        // --lista: troca a lista de destinatários do projeto
    int agrupar = 1;                      // --agrupar: destinatários por mensagem (TURBO)
    std::optional<QString> listaExclusao; // --lista-exclusao: nome da lista ("Todas" = todas)
    bool semRastreamento = false;         // --sem-rastreamento
    bool esperar = false;                 // --esperar: entregar antes de terminar
};

namespace ArgumentosEnvio {

inline constexpr int kMaxAgrupar = 1000;

// O texto de "vexilo --help".
QString ajuda();

// Os argumentos que vêm depois de "enviar". "--pasta DIR" (ou "--pasta=DIR") pode aparecer
// em qualquer lugar e é pulado aqui (a pasta do programa é escolhida antes). Sem valor,
// com o problema explicado em erro.
std::optional<OpcoesEnvio> interpretar(const QStringList& argumentos, QString& erro);

} // namespace ArgumentosEnvio

// A mensagem de um projeto como fonte da preparação: o HTML, a versão texto e os anexos
// que vieram nele (sem as imagens embutidas de uma preparação anterior), com os acentos
// convertidos como no editor.
class FonteMensagemProjeto : public FonteMensagem {
public:
    explicit FonteMensagemProjeto(const ConteudoProjeto& projeto) : gProjeto(projeto) {}
    QString codigoFonte() override;
    QString versaoTexto() override;
    QStringList anexos() override;
    EntradaPreparacao::Conversor conversorAcentos() const override;

private:
    const ConteudoProjeto& gProjeto;
};

// O resultado de um envio sem janela, em destinatários (com uma mensagem por destinatário,
// o mesmo que mensagens).
struct ResumoEnvio {
    QString codigoProjeto;
    int mensagens = 0;      // arquivos gravados na caixa de saída
    int enfileirados = 0;   // destinatários nesses arquivos
    int excluidos = 0;      // na lista de exclusão
    int enviados = 0;       // aceitos pelo servidor (só com --esperar)
    int falhas = 0;         // não gravados, recusados de vez ou postos de lado
    int aguardando = 0;     // ainda na caixa de saída (próxima janela da conta, nova tentativa)
    int errosEntrega = 0;   // erros que a entrega relatou (conta recusada, adiamentos...)
    int outrosEnviados = 0; // mensagens de outras campanhas que já estavam na caixa
    bool esperou = false;
    bool caixaPausada = false;
    bool interrompido = false;
};

// Uma campanha inteira sem janela, a partir de um projeto já lido: monta a lista (a do
// projeto ou a de --lista), faz as mesmas conferências de "Enviar agora", prepara com o
// mesmo núcleo (PreparacaoCampanha: exclusão, personalização, texto aleatório,
// rastreamento, rodapé, imagens e anexos) e, com --esperar, entrega pela mesma caixa de
// saída (ControladorCaixaSaida) até ela esvaziar ou todas as contas esperarem a próxima
// janela. Nada dos arquivos de trabalho da pasta do programa (lastmsg.htm,
// lastrecipients.txt, lastconfigs.txt, lastfiles.txt) é lido ou escrito: a campanha da
// janela continua a do usuário.
//
// Escreve uma linha de andamento por intervalo, o resumo no fim, e devolve o código de
// saída: 0 tudo enviado ou enfileirado como pedido, 1 entrada ruim (nada foi feito), 2
// erros na gravação ou na entrega.
class EnvioSemJanela : public QObject {
    Q_OBJECT
public:
    static constexpr int kSaidaOk = 0;
    static constexpr int kSaidaEntrada = 1;
    static constexpr int kSaidaEntrega = 2;

    EnvioSemJanela(OpcoesEnvio opcoes, TdtmUnsubscribe& listas,
                   ConfiguracoesDescadastramento& descadastramento, RegistroCaixaSaida* registro,
                   NotificadorTerminal& notificador, SaidaTerminal& saida,
                   QObject* parent = nullptr);
    ~EnvioSemJanela() override;

    // Os tempos da caixa de saída e o intervalo das linhas de andamento (os testes
    // encurtam).
    void setPeriodos(const PeriodosCaixaSaida& periodos) { gPeriodos = periodos; }
    void setIntervaloAndamentoMs(int ms) { gIntervaloMs = ms; }

    // Roda tudo. nomeProjeto: como o projeto aparece nas mensagens.
    int executar(const ConteudoProjeto& projeto, const QString& nomeProjeto);
    // Um sinal do sistema (Ctrl+C, fim do cron): a preparação para depois do grupo atual,
    // a espera acaba, e o resumo sai com o que houve.
    void interromper();

    const ResumoEnvio& resumo() const { return gResumo; }

    // A entrada que a preparação receberia para este projeto (lista carregada e
    // conferida, mensagem, campos e escolhas), sem preparar nada; vazia quando a entrada
    // é ruim (o motivo vai para a saída de erros). Os arquivos que viajaram com o projeto
    // só valem enquanto a preparação roda: aqui os caminhos deles já não existem.
    std::optional<EntradaPreparacao> entradaPreparacao(const ConteudoProjeto& projeto);

private:
    class Caixa;
    struct Contagem;
    struct Entrada;

    bool montarEntrada(const ConteudoProjeto& projeto, Entrada& e);
    bool carregarLista(const ConteudoProjeto& projeto, Entrada& e);
    bool conferirArquivos(const ConteudoProjeto& projeto, Entrada& e);
    int preparar(Entrada& e);
    void esperarEntrega();
    void concluirResumo();
    void escreverResumo(const QString& nomeProjeto);
    int falhaEntrada(const QString& mensagem);

    OpcoesEnvio gOpcoes;
    TdtmUnsubscribe& gListas;
    ConfiguracoesDescadastramento& gDescadastramento;
    RegistroCaixaSaida* gRegistro;
    NotificadorTerminal& gNotificador;
    SaidaTerminal& gSaida;
    PeriodosCaixaSaida gPeriodos;
    int gIntervaloMs = 1000;
    std::unique_ptr<Contagem> gContagem;
    std::unique_ptr<Caixa> gCaixa;
    PreparacaoCampanha* gPreparacao = nullptr;
    bool gInterromper = false;
    QEventLoop* gLaco = nullptr;
    ResumoEnvio gResumo;
};
