#pragma once

// A máquina de entrega da caixa de saída, sem janela: a janela "Caixa de saída"
// (TfrmCaixaSaida) cria um destes na partida do programa, repassa as ações do usuário
// para cá e mostra o que os sinais contam.
//
// O que mora aqui:
//   - a lista de arquivos pegos (gListaFiles), o conjunto de 1 a 30 processos de envio
//     (gListaProcessos) e o distribuidor (gApoio, ThApoioEmail);
//   - os contadores por conta em "contas-status.txt" (gContasAtivas), o rodízio de contas
//     (getContaEnvio), a janela horária que vira no minuto gMinuto, a virada do dia e a
//     pausa entre conexões na mesma conta (gListaPausa);
//   - pausa e retomada (configuração 2 do catálogo, que sobrevive a reinícios),
//     prioridade por código de projeto, vigia anti-travamento e os temporizadores.
//
// Trava: uma só (trava()), que guarda a lista de arquivos pegos, a lista de processos e
// os campos de cada processo (arquivo, conta, situação), os contadores das contas, a
// lista de pausa, a prioridade, as marcas de envio e de pausa e as contagens de erros e
// de espera. Nenhuma linha em segundo plano segura a trava enquanto espera a linha da
// interface, e nenhuma outra trava é tomada com ela segura.
//
// Linhas de execução: os métodos são da linha da interface, menos os marcados "qualquer
// linha". Os sinais saem sempre na linha da interface ou, quando o distribuidor os
// emite, chegam a ela pela fila de eventos (conecte com um objeto de contexto da
// janela). A janela nunca precisa da trava: tudo o que ela mostra vem nos sinais ou em
// leitores que tomam a trava sozinhos.
//
// Máximo 0 numa conta (por hora ou por dia) quer dizer sem limite, como diz o diálogo
// de contas ("0 = ilimitado"); textoMaximo() dá o texto para a grade.

#include "records/NegConfig.h"
#include "records/NegFileData.h"
#include "sending/ControladorEnvio.h"
#include "sending/ReservaArquivos.h"
#include "sending/RodizioContas.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CLNegEmail;
class LimpadorMemoria;
class QFileSystemWatcher;
class ThApoioEmail;
class ThEmail;

// Os períodos dos temporizadores e as esperas mais longas do distribuidor. Os testes
// encurtam; o programa usa os valores daqui.
struct PeriodosCaixaSaida {
    int iniciarMs = 10000;    // tmIniciar: partida atrasada (uma vez)
    int exibicaoMs = 500;     // Timer1: lista de processos, piscar, updateQtd
    int minutoMs = 60000;     // timer60: grava contadores, reaplica processos
    int restartMs = 2000;     // tmRestart: libera arquivos pegos depois de erros
    int travamentoMs = 15000; // tmTravamentoCheck: vigia anti-travamento
    // Esperas mais longas do distribuidor; ele acorda antes quando um processo fica livre,
    // chega arquivo novo ou algo muda (pausa, prioridade, contas).
    int apoioOciosoMs = 200;
    int apoioPausadoMs = 500;
    int apoioSemContaMs = 5000;
    int apoioTentativaMs = 200; // entre duas procuras de conta para o mesmo processo
    // processoDeletar: de quanto em quanto tempo olha se o processo terminou, e a folga
    // depois de tirar os processos.
    int fecharProcessoMs = 2000;
    int aposFecharMs = 1000;
    // Pausa de cada processo depois de um envio que falhou.
    int pausaAposErroMs = 3000;
    // Atualização da contagem depois de mudança na pasta da caixa (agrupa rajadas).
    int pastaMudouMs = 1000;
    // Apagar "outbox-temp-config.txt" depois de aplicado.
    int apagarRecadoMs = 1000;
};

class ControladorCaixaSaida : public QObject, public ControladorEnvio, public ReservaArquivos {
    Q_OBJECT
public:
    // O relógio de tudo o que conta hora (rodízio, janela horária, dia, pausa entre
    // conexões). Vazio = QDateTime::currentDateTime().
    using Relogio = std::function<QDateTime()>;

    // Textos mostrados (exatos).
    static inline const QString kStatusEnviando = QStringLiteral("Enviando...");
    static inline const QString kStatusAguardando =
        QStringLiteral("Aguardando disponibilidade das contas ativas");
    static inline const QString kStatusSemMensagens =
        QStringLiteral("Não há mensagens na caixa de saída");
    static inline const QString kStatusNadaParaEnviar =
        QStringLiteral("Não há mensagens para enviar...");
    static inline const QString kFaixaPausa =
        QStringLiteral("O envio está pausado. Clique aqui para tirar a pausa");
    static inline const QString kBotaoTirarPausa = QStringLiteral("Tirar pausa");
    static inline const QString kBotaoPausar = QStringLiteral("Pausar");
    static inline const QString kSemPrioridade = QStringLiteral("(sem prioridade)");
    static inline const QString kSelecioneMensagem =
        QStringLiteral("Favor selecionar uma mensagem acima");
    static inline const QString kNomeContasStatus = QStringLiteral("contas-status.txt");

    // Criação: lê config_outbox.txt (loadConfig), cria listas, catálogo e distribuidor
    // (parado) e liga tmIniciar, Timer1, timer60 e tmTravamentoCheck. A partida de verdade
    // (operacoesIniciais) vem no primeiro tique de tmIniciar. Também preenche o gancho
    // CLConta::atualizarCaixaSaida (e o limpa no destrutor, se ainda for o seu).
    explicit ControladorCaixaSaida(QObject* parent = nullptr,
                                   const PeriodosCaixaSaida& periodos = {}, Relogio relogio = {});
    // Para o distribuidor, deixa cada processo terminar o arquivo que tem, para todos e
    // grava os contadores.
    ~ControladorCaixaSaida() override;

    ControladorCaixaSaida(const ControladorCaixaSaida&) = delete;
    ControladorCaixaSaida& operator=(const ControladorCaixaSaida&) = delete;

    const PeriodosCaixaSaida& periodos() const { return gPeriodos; }
    // Qualquer linha.
    QDateTime agora() const;

    // ----- temporizadores (públicos para a janela e os testes olharem; não mexa nos
    // períodos: vêm de PeriodosCaixaSaida)
    QTimer tmIniciar;
    QTimer Timer1;
    QTimer timer60;
    QTimer tmRestart;
    QTimer tmTravamentoCheck;

    // ----- partida
    // Primeiro tique de tmIniciar (desliga o temporizador): checkReopen, updateStatus,
    // contadores (loadContasStatus, setContasEnvio, showContasStatus), catálogo (cria,
    // abre, setConfigs), processosIniciar, gMinuto, distribuidor, ajustaConfigs.
    // Chamar de novo não faz nada.
    void operacoesIniciais();
    bool iniciado() const { return gIniciado; }
    // "outbox-temp-config.txt": minuto e visibilidade (sinal mostrarJanela); apagado um
    // pouco depois.
    void checkReopen();
    // Acrescenta as configurações 3 e 4 a um catálogo antigo.
    void ajustaConfigs();

    // ----- config_outbox.txt ("Cadastrar erros permanentes na lista de exclusão")
    // Lê save_errors (sinal saveErrorsMudou) e garante a lista "erros de envio" pelo
    // gancho garantirListaErrosEnvio. A janela chama de novo quando é mostrada.
    void loadConfig();
    // A caixa foi marcada ou desmarcada: grava e garante a lista.
    void saveConfig(bool saveErrors);
    // Devolve o id da lista de exclusão "erros de envio", criando-a se faltar (-1 sem
    // banco). Preenchido pela aplicação; vazio nos testes.
    static inline std::function<int()> garantirListaErrosEnvio;
    int gIdErrosBlacklist = -1;

    // ----- catálogo config-outbox.txt (só linha da interface)
    // A grade de configurações da janela mostra este objeto; depois de editar um valor
    // nela, chame setConfigs().
    NegConfig& catalogo() { return gNegConfig; }
    // Aplica o catálogo: configuração 1 no campo "Máximo de processos", 2 na pausa
    // (faixa e botão), 3 na pausa entre conexões, 4 na caixa "Ativar sistema
    // anti-travamento". Emite catalogoMudou para a grade se redesenhar.
    void setConfigs();
    // Caixa "Ativar sistema anti-travamento": guarda "sim" ou "não".
    void setAntiTravamento(bool marcado);

    // ----- contadores por conta (contas-status.txt, na pasta do programa)
    void loadContasStatus();
    // Um registro por conta ativa de contas.txt (cria o que falta, apaga o de conta
    // desativada, copia os máximos); grava o arquivo.
    void setContasEnvio();
    // Apaga registros de contas que não existem mais ou estão desativadas, grava e
    // emite contasMudaram com as linhas da grade.
    void showContasStatus();
    // Grade vazia (contasMudaram com lista vazia).
    void zeraGridContas();
    // "Zerar dados de envio da conta selecionada".
    void zerarStatus(const QString& contaEmail);
    // Grava contas-status.txt agora (timer60, fechamento do programa).
    bool salvarContasStatus();
    // As linhas da grade agora (toma a trava).
    QList<LinhaContaStatus> linhasContas() const;
    // Quantas contas ativas (linhas da grade).
    int qtdContasAtivas() const;
    // "0" vira "ilimitado"; o resto, o número com separador de milhar.
    static QString textoMaximo(int maximo);

    // Qualquer linha, SEM a trava segura (toma a trava). Uma conta com lugar para
    // qtdEmails destinatários, em rodízio a partir de gLastIndex, ou vazio. A conta
    // escolhida já tem qtdEmails somados às contagens da hora e do dia.
    QString getContaEnvio(int qtdEmails);
    // Com a trava segura: a conta precisa esperar a pausa entre conexões? Liga
    // gPausaEmSegundos quando sim.
    bool contaEmPausa(const QString& conta);

    // ----- lista de arquivos pegos (ReservaArquivos), qualquer linha, sem a trava segura
    bool jaPegou(const QString& filename) const override;
    bool reservar(const QString& arquivo) override;
    void liberarTodas() override;
    int qtdReservados() const override;
    // Devolve um arquivo pego que não chegou a ser entregue a um processo.
    void liberar(const QString& arquivo);

    // ----- processos de envio
    // Cria qtd processos no fim da lista, já rodando.
    void processoCriar(int qtd);
    // Tira qtd processos, do mais antigo para o mais novo: cada um termina o arquivo que
    // tem. Espera processando a fila de eventos (a janela segue viva).
    void processoDeletar(int qtd);
    // Ajusta o conjunto ao campo "Máximo de processos" (1 a 30); fora disso mostra
    // "Você precisa definir um valor entre 1 e 30 neste campo" e volta o campo para 1.
    // Desabilita "Aplicar". Chamada de dentro de um ajuste em andamento é refeita no fim.
    void processosIniciar();
    int qtdProcessos() const;
    // O campo "Máximo de processos" (texto como o usuário digitou). Mudar pelo usuário
    // habilita "Aplicar" (sinal aplicarHabilitado).
    QString maximoProcessos() const { return gMaximoProcessos; }
    void setMaximoProcessos(const QString& texto);
    // "Aplicar": guarda o campo como configuração 1 e ajusta o conjunto.
    void aplicar();
    // "Limpar memória": devolve memória ao sistema e ajusta o conjunto.
    void limparMemoria();
    // Uma linha por processo: "Processo N\t<situação>" (toma a trava).
    QStringList linhasProcessos() const;

    // ----- pausa e prioridade
    void pausar(bool aPausa);
    // Botão "Pausar o envio" ou clique na faixa vermelha: inverte e desabilita o botão
    // até o distribuidor habilitá-lo de novo.
    void operacaoPausar();
    bool pausado() const;
    // "Priorizar a mensagem selecionada" com a linha selecionada da lista de projetos
    // ("<código>-<assunto>.email"). Vazio: avisa "Favor selecionar uma mensagem acima" e
    // dá false.
    bool definirPrioridade(const QString& linhaProjeto);
    void removerPrioridade();
    QString prioridade() const;

    // ----- situação
    // Conta a caixa de saída: contagem de espera, projetos, contas ativas (sinal
    // statusCaixa).
    void updateStatus();
    // Texto de situação da caixa agora (qualquer linha; para a limpeza de memória).
    QString statusTexto() const;
    bool enviando() const;
    bool pausaEmSegundos() const;
    int minuto() const;
    // A janela avisa quando aparece/some; a lista de processos só é montada visível.
    void setJanelaVisivel(bool visivel);

    // ----- listas "Envios" e "Erros"
    // Na linha da interface (os processos chamam através dela e esperam).
    void logEnvioAdd(const QString& mensagem) override;
    void logErroAdd(const QString& mensagem) override;
    // "Zerar log" de cada aba.
    void zerarLogEnvios();
    void zerarLogErros();

    // ----- acordar o distribuidor (qualquer linha)
    // Um arquivo novo chegou à caixa (quem grava vários chama uma vez no fim, ou a cada
    // tanto). A pasta também é vigiada; isto só adianta.
    void novoArquivo();
    void acordarApoio();

    // ----- limpeza de memória
    // O distribuidor e a vigia ligam o temporizador de limpeza deste objeto (qualquer
    // linha). Sem limpador, nada acontece.
    void setLimpadorMemoria(LimpadorMemoria* limpador);
    // Para LimpadorMemoria::pararTimer60.
    void pararTimer60();

    // ----- ControladorEnvio (os processos de envio usam)
    QMutex& trava() override { return gTrava; }
    int qtdAguardando() const override { return gQtdAguardandoAtual; }
    void setQtdAguardando(int qtd) override { gQtdAguardandoAtual = qtd; }
    int qtdErros() const override { return gErros; }
    void setQtdErros(int qtd) override { gErros = qtd; }
    void reaplicarProcessos() override;
    void processoLivre() override;

signals:
    // Texto de situação (lbStatus).
    void statusMudou(const QString& texto);
    // Piscar do texto de situação ligado/desligado; com ele ligado, corStatus a cada
    // tique de Timer1 (true = vermelho, false = preto).
    void piscarStatus(bool ligado);
    void corStatus(bool vermelho);
    // Botão "(ajuda)" ao lado da situação.
    void ajudaVisivel(bool visivel);
    // Faixa vermelha kFaixaPausa visível quando pausado; botão com kBotaoTirarPausa ou
    // kBotaoPausar, habilitado.
    void estadoPausa(bool pausado);
    void botaoPausaHabilitado(bool habilitado);
    // Lista de processos (Timer1, só com a janela visível).
    void processosMudaram(const QStringList& linhas);
    // Uma linha nova "hh:mm - mensagem" e o total, para a lista e a legenda da aba
    // ("Envios: N", "Erros: N"). Zerados: total 0, legenda "Envios"/"Erros".
    void envioAdicionado(const QString& linha, int total);
    void erroAdicionado(const QString& linha, int total);
    void enviosZerados();
    void errosZerados();
    // A cada tique de Timer1: a contagem de espera, para o updateQtd da janela
    // principal (legenda do botão, nós da árvore, dica do log). mudou = diferente de
    // gLastQtd.
    void updateQtd(int qtdAguardando, bool mudou);
    // updateStatus: lbQtdTotal, lbQtdMsg, a lista de projetos, lbContasAtivas;
    // "Priorizar a mensagem selecionada" habilitado quando qtdMsg > 0.
    void statusCaixa(int qtdTotal, int qtdMsg, const QStringList& projetos, int contasAtivas);
    // A grade de contas (também a cada conta escolhida pelo distribuidor).
    void contasMudaram(const QList<LinhaContaStatus>& linhas);
    // O catálogo foi aplicado ou mudou: a grade de configurações se redesenha.
    void catalogoMudou();
    void maximoProcessosMudou(const QString& texto);
    void aplicarHabilitado(bool habilitado);
    void antiTravamentoMudou(bool marcado);
    void saveErrorsMudou(bool marcado);
    // Legenda dos dois rótulos de prioridade (a linha do projeto, ou kSemPrioridade) e
    // "Remover prioridade" habilitado.
    void prioridadeMudou(const QString& legenda, bool ativa);
    // "outbox-temp-config.txt" pediu a janela visível (true) ou escondida.
    void mostrarJanela(bool visivel);
    // O conjunto de processos mudou de tamanho.
    void qtdProcessosMudou(int qtd);

private:
    friend class ThApoioEmail;

    struct Processo {
        QString nome;
        std::unique_ptr<ThEmail> th;
    };

    // Com a trava segura.
    QString getContaEnvioTravado(int qtdEmails);
    // Desfaz a conta de uma escolha cujo arquivo não chegou a ser entregue.
    void devolverConta(const QString& conta, int qtdEmails);
    QList<LinhaContaStatus> linhasDosRegistros() const;
    // Com a trava segura: guardam o texto de situação e o piscar; true quando mudou. Quem
    // chamou leva a mudança à tela depois de soltar a trava (mostrarStatus, mostrarBlink):
    // com a trava segura não se posta nada.
    bool mudarStatus(const QString& texto);
    bool mudarBlink(bool ligado);
    // Sem a trava segura.
    void mostrarStatus(const QString& texto);
    void mostrarBlink(bool ligado);
    void anotarEnvioLigado();
    void ligarLimpezaMemoria();
    // Sem a trava segura. Roda a ação na linha do controlador: direto quando já está
    // nela, senão pela fila (os sinais nunca saem de outra linha).
    void naLinhaDaCaixa(std::function<void()> acao);
    void emitirContas();
    void tmIniciarTimer();
    void Timer1Timer();
    void timer60Timer();
    void tmRestartTimer();
    void tmTravamentoCheckTimer();
    void pastaMudou();
    void aplicarPausaNaTela(bool pausado);
    void guardarEstado(bool pausado);
    void pararTudo();

    PeriodosCaixaSaida gPeriodos;
    Relogio gRelogio;
    mutable QMutex gTrava;
    // O distribuidor dorme aqui (com gTrava) e é acordado por novidades.
    QWaitCondition gAcordarApoio;
    bool gNovidade = false;

    // Campos guardados pela trava.
    QSet<QString> gListaFiles;
    std::vector<Processo> gListaProcessos;
    NegFileData gContasAtivas;
    QStringList gListaPausa; // "endereço=data-hora"
    int gLastIndex = 0;
    int gMinuto = 0;
    bool gPausado = false;
    bool gPausaEmSegundos = false;
    bool gEnviando = false;
    int gErros = 0;
    QString gIdPrioridade;
    bool gBlinkAguardando = false;
    int gQtdAguardandoAtual = 0;
    QString gStatus;
    bool gAjudaVisivel = false;
    int gPausaSegundos = 0;
    bool gEvitarTravamentos = false;
    int gPausaMostrada = -1; // -1 nada mostrado ainda; 0/1 última pausa levada à tela
    bool gParar = false;
    // A pasta mudou desde a última listagem do distribuidor (ele relista sem pressa).
    quint64 gGeracaoPasta = 0;
    // Arquivos voltaram a ficar livres ou a prioridade mudou: relistar já.
    bool gRelistar = false;
    int gContadorProcessos = 0;

    // Só da linha da interface.
    std::unique_ptr<ThApoioEmail> gApoio;
    NegConfig gNegConfig;
    std::unique_ptr<CLNegEmail> negEmail;
    QFileSystemWatcher* gVigiaPasta = nullptr;
    QTimer gTmPastaMudou;
    std::atomic<LimpadorMemoria*> gLimpador{nullptr};
    QString gMaximoProcessos = QStringLiteral("1");
    QString gLegendaPrioridade;
    int gQtdAguardando = -1; // gQtdAguardando do vigia anti-travamento
    int gLastQtd = -1;
    bool gCorVermelha = false;
    bool gJanelaVisivel = false;
    bool gIniciado = false;
    bool gAjustandoPool = false;
    // No destrutor: a espera pelos processos processa eventos, e nada do que chegar por
    // eles pode criar processos novos.
    bool gEncerrando = false;
    bool gReajustar = false;
    int gQtdEnvios = 0;
    int gQtdErrosLista = 0;
    QStringList gUltimasLinhasProcessos;
    std::function<void()> gGanchoContas;
};
