#pragma once

#include "exclusion/ConjuntoExclusao.h"
#include "lists/GradeTexto.h"
#include "tracking/ConfigRastreamento.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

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

    // A lista de trabalho (linha 0 o cabeçalho; colunas 1 status e 2 endereço).
    GradeTexto grade;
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

signals:
    // (linha, status) em lotes, na ordem.
    void status(const QList<QPair<int, int>>& lote);
    void andamento(int linha);
    void retomarCaixa();
    void atualizarCaixa();

private:
    void enviarLote(bool forcar);

    EntradaPreparacao gEntrada;
    CLNegGrid& gSpintax;
    std::atomic<bool>& gCancelar;
    ResumoPreparacao gResumo;
    QList<QPair<int, int>> gLote;
    QElapsedTimer gRelogioLote;
    qint64 gUltimoLoteMs = 0;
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

signals:
    // Uma linha para o registro de processamento da janela principal (setProc).
    void processamento(const QString& mensagem, const QString& cor);
    // Mostrar a aba dos destinatários (aviso dos "Enviados").
    void mostrarDestinatarios();
    void terminou(const ResumoPreparacao& resumo);

private:
    void aplicarStatus(const QList<QPair<int, int>>& lote);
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
    ResumoPreparacao gResumo;
};

Q_DECLARE_METATYPE(ResumoPreparacao)
