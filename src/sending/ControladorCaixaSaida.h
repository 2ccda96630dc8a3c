#pragma once

// A máquina de entrega da caixa de saída, sem janela: a janela "Caixa de saída"
// (TfrmCaixaSaida) cria um destes na partida do programa, repassa as ações do usuário
// para cá e mostra o que os sinais contam.
//
// O que mora aqui:
//   - a lista de arquivos pegos (gListaFiles), o conjunto de 1 a 30 processos de envio
//     (gListaProcessos) e o distribuidor (gApoio, ThApoioEmail);
//   - as contas (RodizioContas): contadores em "contas-status.txt", rodízio, limites,
//     pausa entre conexões e contas postas em espera depois de uma recusa;
//   - o registro das mensagens aceitas (RegistroEntregues) e a agenda de novas
//     tentativas (AgendaTentativas), que sobrevivem a reinícios;
//   - pausa e retomada (configuração 2 do catálogo, que sobrevive a reinícios),
//     prioridade por código de projeto, vigia anti-travamento e os temporizadores;
//   - os relatos dos processos, gravados em lotes na linha da interface (listas
//     "Envios" e "Erros", log de atividades, lista "erros de envio").
//
// Trava: uma só (trava()), que guarda a lista de arquivos pegos, a lista de processos e
// os campos de cada processo (arquivo, reserva, situação), as contas, a prioridade, as
// marcas de envio e de pausa e a contagem de espera. Nenhuma linha em segundo plano
// segura a trava enquanto espera a linha da interface, e nenhuma outra trava é tomada
// com ela segura (o registro de entregas, a agenda e a fila de relatos têm as suas).
//
// Linhas de execução: os métodos são da linha da interface, menos os marcados "qualquer
// linha". Os sinais saem sempre na linha da interface. A janela nunca precisa da trava.
//
// Máximo 0 numa conta (por hora ou por dia) quer dizer sem limite, como diz o diálogo
// de contas ("0 = ilimitado"); textoMaximo() dá o texto para a grade.

#include "records/NegConfig.h"
#include "sending/AgendaTentativas.h"
#include "sending/ControladorEnvio.h"
#include "sending/ModeloLinhasRecentes.h"
#include "sending/RegistroEntregues.h"
#include "sending/ReservaArquivos.h"
#include "sending/RodizioContas.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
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
    int exibicaoMs = 500;     // Timer1: lista de processos, grade de contas, piscar, updateQtd
    int minutoMs = 60000;     // timer60: reaplica processos, confere contas
    int restartMs = 2000;     // tmRestart: libera arquivos pegos esquecidos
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
    // Relatos dos processos: gravados de tanto em tanto, ou antes quando juntam muitos.
    int relatosMs = 200;
    int relatosMaximo = 100;
    // contas-status.txt e a agenda de tentativas: no máximo uma gravação neste intervalo.
    int gravarEstadoMs = 1000;
};

class ControladorCaixaSaida : public QObject, public ControladorEnvio, public ReservaArquivos {
    Q_OBJECT
public:
    // O relógio de tudo o que conta hora (rodízio, janela horária, dia, pausa entre
    // conexões, agenda). Vazio = QDateTime::currentDateTime().
    using Relogio = std::function<QDateTime()>;

    // Textos mostrados (exatos).
    static inline const QString kStatusEnviando = QStringLiteral("Enviando...");
    static inline const QString kStatusAguardando =
        QStringLiteral("Aguardando disponibilidade das contas ativas");
    static inline const QString kStatusSemMensagens =
        QStringLiteral("Não há mensagens na caixa de saída");
    static inline const QString kStatusNadaParaEnviar =
        QStringLiteral("Não há mensagens para enviar...");
    // %1: a hora da próxima tentativa.
    static inline const QString kStatusTentativas =
        QStringLiteral("Mensagens aguardando nova tentativa (a próxima às %1)");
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
    // (operacoesIniciais) vem no primeiro tique de tmIniciar.
    // registro: onde vão o log de atividades e a lista "erros de envio" (nulo: a lugar
    // nenhum, como nos testes que não olham o log).
    explicit ControladorCaixaSaida(QObject* parent = nullptr,
                                   const PeriodosCaixaSaida& periodos = {}, Relogio relogio = {},
                                   RegistroCaixaSaida* registro = nullptr);
    // Para o distribuidor, deixa cada processo terminar o arquivo que tem, para todos,
    // grava os relatos que faltam e os contadores.
    ~ControladorCaixaSaida() override;

    ControladorCaixaSaida(const ControladorCaixaSaida&) = delete;
    ControladorCaixaSaida& operator=(const ControladorCaixaSaida&) = delete;

    const PeriodosCaixaSaida& periodos() const { return gPeriodos; }
    // Qualquer linha.
    QDateTime agora() const override;

    // ----- temporizadores (públicos para a janela e os testes olharem; não mexa nos
    // períodos: vêm de PeriodosCaixaSaida)
    QTimer tmIniciar;
    QTimer Timer1;
    QTimer timer60;
    QTimer tmRestart;
    QTimer tmTravamentoCheck;

    // ----- partida
    // Primeiro tique de tmIniciar (desliga o temporizador): limpa temporários órfãos,
    // abre o registro de entregas (apaga de novo o que foi aceito e ficou, grava no log o
    // que uma queda deixou de fora) e a agenda, checkReopen, contadores, catálogo,
    // processosIniciar, gMinuto, distribuidor, ajustaConfigs. Chamar de novo não faz nada.
    void operacoesIniciais();
    bool iniciado() const { return gIniciado; }
    // "outbox-temp-config.txt": minuto e visibilidade (sinal mostrarJanela); apagado um
    // pouco depois.
    void checkReopen();
    // Acrescenta as configurações 3 e 4 a um catálogo antigo.
    void ajustaConfigs();

    // ----- config_outbox.txt ("Cadastrar erros permanentes na lista de exclusão")
    // Lê save_errors (sinal saveErrorsMudou) e garante a lista "erros de envio". A janela
    // chama de novo quando é mostrada.
    void loadConfig();
    // A caixa foi marcada ou desmarcada: grava e garante a lista.
    void saveConfig(bool saveErrors);
    int gIdErrosBlacklist = -1;

    // ----- catálogo config-outbox.txt (só linha da interface)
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
    // desativada, copia os máximos; uma conta editada volta na hora se estava em espera).
    void setContasEnvio();
    // Apaga registros de contas que não existem mais ou estão desativadas e emite
    // contasMudaram com as linhas da grade.
    void showContasStatus();
    // Grade vazia (contasMudaram com lista vazia).
    void zeraGridContas();
    // "Zerar dados de envio da conta selecionada".
    void zerarStatus(const QString& contaEmail);
    // Grava contas-status.txt agora (fechamento do programa, testes).
    bool salvarContasStatus();
    // As contas mudaram em contas.txt (gravar, ativar, desativar, excluir, editar): os
    // contadores acompanham. Quem grava contas chama (ou liga um sinal aqui).
    void contasAlteradas();
    // As linhas da grade agora (toma a trava).
    QList<LinhaContaStatus> linhasContas() const;
    // Quantas contas ativas (linhas da grade).
    int qtdContasAtivas() const;
    // "0" vira "ilimitado"; o resto, o número com separador de milhar.
    static QString textoMaximo(int maximo);

    // ----- lista de arquivos pegos (ReservaArquivos), qualquer linha, sem a trava segura
    bool jaPegou(const QString& filename) const override;
    bool reservar(const QString& arquivo) override;
    void liberarTodas() override;
    int qtdReservados() const override;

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
    // A contagem de espera: as mensagens na pasta que ainda vão sair (também as que estão
    // nas mãos de um processo e as que esperam nova tentativa). A mesma em todo lugar.
    int qtdAguardando() const;
    // A janela avisa quando aparece/some; a lista de processos só é montada visível.
    void setJanelaVisivel(bool visivel);

    // ----- listas "Envios" e "Erros" (as últimas linhas; o histórico é o log)
    ModeloLinhasRecentes& modeloEnvios() { return gModeloEnvios; }
    ModeloLinhasRecentes& modeloErros() { return gModeloErros; }
    // Na linha da interface: uma linha "hh:mm - mensagem" em cada lista.
    void logEnvioAdd(const QString& mensagem);
    void logErroAdd(const QString& mensagem);
    // "Zerar log" de cada aba.
    void zerarLogEnvios();
    void zerarLogErros();
    // Grava já os relatos juntados (o temporizador faz isso sozinho).
    void gravarRelatos();

    // ----- arquivos que esperam nova tentativa e avisos
    AgendaTentativas& agenda() override { return gAgenda; }
    RegistroEntregues& entregues() override { return gEntregues; }

    // ----- acordar o distribuidor (qualquer linha)
    // Um arquivo novo chegou à caixa (quem grava vários chama uma vez no fim, ou a cada
    // tanto). A pasta também é vigiada (a contagem acha os nomes novos); isto só adianta.
    void novoArquivo();
    void acordarApoio();

    // ----- limpeza de memória
    void setLimpadorMemoria(LimpadorMemoria* limpador);
    void pararTimer60();

    // ----- ControladorEnvio (os processos de envio usam; qualquer linha)
    QMutex& trava() override { return gTrava; }
    void relatar(const RelatoEnvio& relato) override;
    void devolverConta(const ReservaConta& reserva) override;
    QDateTime afastarConta(const QString& conta, MotivoAfastamento motivo, const QString& resposta,
                           bool* novo) override;
    void readmitirConta(const QString& conta) override;
    void liberarArquivo(const QString& arquivo) override;
    void arquivoSaiu(const QString& arquivo) override;
    void arquivoNovo(const QString& arquivo) override;
    void reaplicarProcessos() override;
    void processoLivre() override;

    // ----- para o distribuidor (ThApoioEmail), qualquer linha, sem a trava segura
    struct Volta {
        bool parar = false;
        bool pausado = false;
        bool mostrarPausa = false; // a pausa mudou desde a última vez levada à tela
        QString prioridade;
        bool relistar = false;
        quint64 geracaoPasta = 0;
        QList<ThEmail*> livres;
        // Arquivos que os processos devolveram (a conta foi recusada): servidos primeiro.
        QStringList devolvidos;
    };
    Volta comecarVolta();
    // Quantas voltas o distribuidor já começou (qualquer linha): quem mudou algo e quer
    // saber se ele já olhou espera este número andar duas vezes.
    quint64 voltas() const { return gVoltas.load(); }
    // Pede o fim do distribuidor e o acorda.
    void acordarParaParar();
    // Devolve um arquivo que o distribuidor pegou e não entregou, sem pedir nova volta
    // (o próprio distribuidor é quem decide quando olhar de novo).
    void soltar(const QString& arquivo);
    // Espera até ms ou até uma novidade. false quando pediram o fim.
    bool esperarNovidade(int ms);
    // Uma conta com lugar para qtd destinatários (reservada), ou inválida.
    ReservaConta escolherConta(int qtd);
    // Alguma conta poderia um dia levar um grupo deste tamanho?
    bool cabeEmAlguma(int qtd) const;
    // Pode ser entregue agora (não teve fim, não espera nova tentativa)?
    bool arquivoPronto(const QString& arquivo);
    // Avisa uma vez (lista "Erros" e log) que o arquivo não cabe em conta nenhuma.
    void avisarNaoCabe(const QString& arquivo, int qtd);
    // Dá o arquivo ao processo se ele ainda está no conjunto, livre e sem pedido de
    // parada. false: ninguém recebeu (quem chamou devolve arquivo e conta).
    bool entregarAoProcesso(ThEmail* th, const QString& arquivo, const ReservaConta& reserva);
    // Sem conta com lugar agora: situação "Aguardando...", piscar, ajuda. Devolve por
    // quanto tempo vale esperar (até uma conta voltar, uma tentativa ou o máximo).
    int semConta();
    // Só há mensagens esperando a hora da nova tentativa: a situação diz quando.
    void soTentativasMarcadas(const QDateTime& proxima);
    // O fim de uma volta: limpeza de memória, situação de caixa vazia.
    void fimDaVolta();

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
    // Linhas novas nas listas (já com a hora), em lote, e o total desde o último zerar,
    // para a legenda da aba ("Envios: N", "Erros: N"). Zerados: total 0.
    void enviosAdicionados(const QStringList& linhas, qint64 total);
    void errosAdicionados(const QStringList& linhas, qint64 total);
    void enviosZerados();
    void errosZerados();
    // A cada tique de Timer1: a contagem de espera, para o updateQtd da janela
    // principal (legenda do botão, nós da árvore, dica do log). mudou = diferente de
    // gLastQtd.
    void updateQtd(int qtdAguardando, bool mudou);
    // updateStatus: lbQtdTotal, lbQtdMsg, a lista de projetos, lbContasAtivas;
    // "Priorizar a mensagem selecionada" habilitado quando qtdMsg > 0.
    void statusCaixa(int qtdTotal, int qtdMsg, const QStringList& projetos, int contasAtivas);
    // A grade de contas (no máximo a cada tique de Timer1 durante o envio).
    void contasMudaram(const QList<LinhaContaStatus>& linhas);
    // A agenda de novas tentativas mudou (a janela lê agenda().itens()).
    void agendaMudou();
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
    struct Processo {
        QString nome;
        std::unique_ptr<ThEmail> th;
    };

    QList<LinhaContaStatus> linhasDosRegistros() const;
    // Com a trava segura: guardam o texto de situação e o piscar; true quando mudou. Quem
    // chamou leva a mudança à tela depois de soltar a trava (mostrarStatus, mostrarBlink).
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
    // Qualquer linha: algo que precisa ir ao disco mudou (contadores, agenda).
    void estadoMudou();
    void gravarEstado();
    void emitirContas();
    void abrirRegistros();
    void tmIniciarTimer();
    void Timer1Timer();
    void timer60Timer();
    void tmRestartTimer();
    void tmTravamentoCheckTimer();
    void pastaMudou();
    // A contagem da pasta (updateStatus) daqui a pouco; uma rajada vira uma contagem.
    void recontarEmBreve();
    void pararTudo();

    PeriodosCaixaSaida gPeriodos;
    Relogio gRelogio;
    RegistroCaixaSaida* gRegistro = nullptr;
    mutable QMutex gTrava;
    // O distribuidor dorme aqui (com gTrava) e é acordado por novidades.
    QWaitCondition gAcordarApoio;
    bool gNovidade = false;

    // Campos guardados pela trava.
    QSet<QString> gListaFiles;
    std::vector<Processo> gListaProcessos;
    RodizioContas gRodizio;
    bool gContasMudaram = false; // a grade precisa ser redesenhada
    bool gPausado = false;
    bool gEnviando = false;
    int gErros = 0;
    QString gIdPrioridade;
    bool gBlinkAguardando = false;
    int gQtdAguardandoAtual = 0;
    QString gStatus;
    bool gEvitarTravamentos = false;
    int gPausaMostrada = -1; // -1 nada mostrado ainda; 0/1 última pausa levada à tela
    bool gParar = false;
    // Chegou arquivo novo à pasta desde a última listagem do distribuidor (ele relista
    // sem pressa). Os que saem não contam: a fila dele continua valendo sem eles.
    quint64 gGeracaoPasta = 0;
    // Arquivos voltaram a ficar livres ou a prioridade mudou: relistar já.
    bool gRelistar = false;
    int gContadorProcessos = 0;
    // Arquivos que não cabem em conta nenhuma, já avisados (nome -> destinatários).
    QHash<QString, int> gNaoCabem;
    // Devolvidos pelos processos desde a última volta.
    QStringList gDevolvidos;

    // Com trava própria.
    RegistroEntregues gEntregues;
    AgendaTentativas gAgenda;
    QMutex gTravaRelatos;
    // Uma gravação dos contadores por vez, de qualquer linha, na ordem das cópias; guarda
    // também o gDesdeGravacao.
    QMutex gTravaGravacao;
    QList<RelatoEnvio> gRelatos;
    bool gGravacaoPedida = false;
    std::atomic<bool> gEstadoSujo{false};
    std::atomic<quint64> gVoltas{0};

    // Só da linha da interface.
    std::unique_ptr<ThApoioEmail> gApoio;
    NegConfig gNegConfig;
    std::unique_ptr<CLNegEmail> negEmail;
    QFileSystemWatcher* gVigiaPasta = nullptr;
    QTimer gTmPastaMudou;
    // Os nomes da última contagem (updateStatus): um nome que não estava nela é arquivo
    // novo, e só então o distribuidor precisa listar a pasta de novo.
    QSet<QString> gNomesContados;
    QTimer gTmRelatos;
    QTimer gTmGravarEstado;
    QElapsedTimer gDesdeGravacao;
    std::atomic<LimpadorMemoria*> gLimpador{nullptr};
    ModeloLinhasRecentes gModeloEnvios;
    ModeloLinhasRecentes gModeloErros;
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
    QStringList gUltimasLinhasProcessos;
};
