#pragma once

#include "exclusion/ConjuntoExclusao.h"
#include "lists/GradeTexto.h"
#include "tracking/ConfigRastreamento.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

class CLNegGrid;
class ListaTrabalho;

// A caixa de saída vista pela preparação: pausar antes das primeiras mensagens, retomar
// depois do 501º destinatário, avisar que chegaram arquivos. Linha da interface.
class CaixaPreparacao {
public:
    virtual ~CaixaPreparacao() = default;
    virtual bool pausado() const = 0;
    virtual void pausar(bool aPausa) = 0;
    // Recontar a caixa e acordar o distribuidor (chegaram arquivos).
    virtual void atualizarStatus() = 0;
};

// Quem grava os arquivos das mensagens na caixa de saída (os testes trocam para simular
// um disco que recusa). Chamado na linha de gravação da preparação, uma mensagem por vez.
class GravadorCaixa {
public:
    virtual ~GravadorCaixa() = default;
    // O caminho do arquivo gravado; vazio quando não gravou.
    virtual QString gravar(const QString& codigoProjeto, const QString& assunto,
                           const QList<QByteArray>& pedacos) = 0;
};

// Tudo o que a preparação lê, copiado na linha da interface antes de começar: a linha
// de preparação não toca em janela nem na lista de trabalho.
struct EntradaPreparacao {
    using Conversor = QString (*)(const QString&);

    int agrupamento = 1;
    // A mensagem: o código-fonte do editor já com os acentos convertidos (convertToHTML),
    // o assunto e a versão texto (aparada aqui).
    QString html;
    QString assunto;
    QString versaoTexto;
    int formato = 1; // 0 só HTML, 1 HTML e texto, 2 só texto
    QString nomeRemetente;
    QString emailResposta;
    bool semRemetente = false;
    QStringList anexos;
    // A conversão dos acentos (convertToHTML do editor), aplicada de novo depois da
    // personalização; nulo: o HTML fica como está.
    Conversor converterAcentos = nullptr;

    // Rodapé de descadastramento (montado com ConfiguracoesDescadastramento::montarBloco).
    bool usarDescadastramento = false;
    QString codigoDescadastramento;
    QString textoDescadastramento;
    QString paginaDescadastramento;

    // Rastreamento: as opções, o endereço do serviço e o segredo em claro (assina os
    // cliques; vazio = sem assinatura).
    ConfigRastreamento rastreamento;
    QString baseRastreamento;
    QString segredoRastreamento;

    // Exclusão: a lista escolhida, já na memória.
    bool usarExclusao = false;
    ConjuntoExclusao exclusao;

    // O cabeçalho da lista de trabalho (linha 0; colunas 1 status e 2 endereço) e quantas
    // linhas ela tem, cabeçalho incluído. As linhas em si não são copiadas de uma vez:
    // chegam à linha de preparação aos blocos (pedirLinhas), e a memória não cresce com
    // a lista.
    GradeTexto grade;
    int linhas = 1;
    QDate hoje = QDate::currentDate();
};

struct ResumoPreparacao {
    int mensagens = 0;     // arquivos gravados
    int destinatarios = 0; // destinatários nesses arquivos (status 3)
    int excluidos = 0;     // status 6
    int erros = 0;         // destinatários de mensagens que não puderam ser gravadas (5)
    int recuperados = 0;   // marcados 3 pelo diário de uma preparação interrompida
    bool cancelou = false;
    bool pulouLinhas = false; // algum grupo saiu vazio (linhas já enviadas ou sem e-mail)
    QString primeiroErro;
    QString avisoRodape;       // por que o rodapé não foi (marcado, mas sem serviço...)
    QString avisoRastreamento; // ligado, mas sem ID ou sem endereço do serviço
    QString codigoProjeto;
};

// O trabalho em si, na sua linha de execução. Público para os testes e a medição.
class TrabalhoPreparacao : public QObject {
    Q_OBJECT
public:
    TrabalhoPreparacao(EntradaPreparacao entrada, CLNegGrid& spintax, std::atomic<bool>& cancelar);
    // Roda tudo; os sinais levam os status e o andamento.
    void executar();
    const ResumoPreparacao& resumo() const { return gResumo; }

    static constexpr int kRetomarDepoisDe = 500;
    static constexpr int kAtualizarACada = 1000;
    static constexpr int kLinhasPorBloco = 4096;
    // Quantos passos prontos (mensagens montadas, status, avisos) esperam a linha de
    // gravação no máximo: o bastante para a montagem não parar a cada arquivo, pouco para
    // a memória não depender da lista.
    static constexpr int kFilaGravacao = 4;

    // Da linha da interface, em resposta a pedirLinhas: as linhas da lista a partir de
    // `primeira`, na linha 1 em diante do bloco. Menos linhas que as pedidas: a lista
    // acabou ali.
    void entregarLinhas(int primeira, GradeTexto bloco);
    void setLinhasPorBloco(int linhas) { gLinhasPorBloco = std::max(1, linhas); }
    // nulo: ArquivoSaida::gravar na pasta da caixa de saída.
    void setGravador(GravadorCaixa* gravador) { gGravador = gravador; }

signals:
    // (linha, status) em lotes, na ordem.
    void status(const QList<QPair<int, int>>& lote);
    void andamento(int linha);
    void retomarCaixa();
    void atualizarCaixa();
    // O próximo bloco de linhas da lista (responder com entregarLinhas).
    void pedirLinhas(int primeira, int quantidade);

private:
    void enviarLote(bool forcar);
    QString gravarArquivo(const QString& codigo, const QString& assunto,
                          const QList<QByteArray>& pedacos);
    // Põe a linha r no bloco atual (as linhas são lidas em ordem crescente), pedindo o
    // bloco seguinte adiantado. false quando a lista acabou antes dela ou quando a
    // preparação foi cancelada enquanto o bloco não chegava.
    bool garantirLinha(int r);
    QString celula(int r, int c) const { return gBloco.celula(r - gInicioBloco + 1, c); }

    EntradaPreparacao gEntrada;
    CLNegGrid& gSpintax;
    std::atomic<bool>& gCancelar;
    ResumoPreparacao gResumo;
    QList<QPair<int, int>> gLote;
    QElapsedTimer gRelogioLote;
    qint64 gUltimoLoteMs = 0;
    // O bloco em uso (linha 1 do bloco = linha gInicioBloco da lista) e o que já chegou
    // para depois dele (da linha da interface, sob a trava).
    GradeTexto gBloco;
    int gInicioBloco = 1;
    int gPedidoAte = 1; // a primeira linha ainda não pedida
    int gLinhasPorBloco = kLinhasPorBloco;
    GravadorCaixa* gGravador = nullptr;
    QMutex gTravaBlocos;
    QWaitCondition gBlocoChegou;
    std::optional<std::pair<int, GradeTexto>> gProximoBloco;
};

// "Enviar agora" depois do diálogo: EnviaParaOutbox(agrupamento) da caixa de saída.
// Linha da interface. Monta as mensagens numa linha à parte (com 100 mil destinatários
// seriam minutos de janela travada) e traz os status de volta para a lista em lotes,
// com a janela de andamento e o "Cancelar" de sempre.
class PreparacaoCampanha : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitulo =
        QStringLiteral("Enviando mensagens para a caixa de saída...");
    static inline const QString kInterrompido =
        QStringLiteral("O envio foi interrompido por sua solicitação");
    static inline const QString kEnviados = QStringLiteral(
        "Os registros que estavam marcados como \"Enviados\" não foram processados. Clicando "
        "no botão \"Zerar status\" você remove os marcadores de todos os registros da lista de "
        "e-mails carregada");

    // caixa: nula nos testes sem caixa de saída. spintax: o do programa
    // (CLNegGrid::instancia()) ou um semeado nos testes.
    PreparacaoCampanha(ListaTrabalho& lista, CaixaPreparacao* caixa, CLNegGrid& spintax,
                       QObject* parent = nullptr);
    ~PreparacaoCampanha() override;

    // Começa; false quando já há uma em andamento. A grade e o agrupamento da entrada são
    // preenchidos aqui (a grade vem da lista).
    bool EnviaParaOutbox(EntradaPreparacao entrada, int agrupamento);
    bool emAndamento() const { return gThread != nullptr; }
    // O botão "Cancelar" da janela de andamento (também lido do notificador).
    void cancelar() { gCancelar = true; }
    // Espera o fim (testes e fechamento do programa), processando eventos.
    bool esperar(int ms = -1);
    const ResumoPreparacao& ultimoResumo() const { return gResumo; }
    // Quantas linhas da lista vão à linha de preparação de cada vez (os testes diminuem
    // para cruzar os limites dos blocos com listas pequenas).
    void setLinhasPorBloco(int linhas) { gLinhasPorBloco = std::max(1, linhas); }
    // Quem grava os arquivos (nulo: a caixa de saída do programa); vale para a próxima
    // preparação. Não pertence a este objeto.
    void setGravador(GravadorCaixa* gravador) { gGravador = gravador; }

signals:
    // Uma linha para o registro de processamento da janela principal (setProc).
    void processamento(const QString& mensagem, const QString& cor);
    // Mostrar a aba dos destinatários (aviso dos "Enviados").
    void mostrarDestinatarios();
    void terminou(const ResumoPreparacao& resumo);

private:
    void aplicarStatus(const QList<QPair<int, int>>& lote);
    void aoPedirLinhas(int primeira, int quantidade);
    // A lista vai mudar de forma (ordenação, linhas ou colunas removidas, inseridas ou
    // movidas, troca da lista inteira): o que a preparação ainda não leu é copiado antes,
    // e os blocos seguintes saem dessa cópia.
    void congelarResto();
    void aoAndamento(int linha);
    void aoTerminar();
    int reconciliarDiario();

    ListaTrabalho& gLista;
    CaixaPreparacao* gCaixa;
    CLNegGrid& gSpintax;
    std::atomic<bool> gCancelar{false};
    QThread* gThread = nullptr;
    TrabalhoPreparacao* gTrabalho = nullptr;
    bool gCaixaRodavaAntes = false;
    int gTotal = 0;
    int gRecuperados = 0;
    int gLinhasLista = 0; // as linhas (com o cabeçalho) quando a preparação começou
    int gColunasLista = 0;
    int gEntregueAte = 1; // a primeira linha ainda não entregue à linha de preparação
    int gLinhasPorBloco = TrabalhoPreparacao::kLinhasPorBloco;
    GravadorCaixa* gGravador = nullptr;
    std::unique_ptr<GradeTexto> gResto; // linha 1 = linha gInicioResto da lista
    int gInicioResto = 1;
    ResumoPreparacao gResumo;
};

Q_DECLARE_METATYPE(ResumoPreparacao)
