#pragma once

#include "sending/RodizioContas.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// A grade da aba "Contas de envio": uma linha por linha do contas.txt, e as operações
// dos botões da aba (excluir, ativar/desativar, zerar consumo, limpar antes de
// adicionar), com as mensagens ao usuário. A janela só mostra e repassa cliques; as
// cores de cada célula saem dos papéis abaixo.
//
// Só da linha da interface.
class ModeloContas : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna {
        colEmail = 0,
        colMaxHora,
        colMaxDia,
        colStatus,
        colHorario,
        colDiario,
        colProximoCiclo,
        qtdColunas
    };

    // Como pintar a célula de consumo (horário ou diário) diante do máximo.
    enum EstadoConsumo {
        consumoNeutro = 0, // máximo 0, ou célula que não é de consumo
        consumoLivre,      // abaixo do máximo: verde
        consumoEsgotado,   // chegou ao máximo: vermelho
        consumoAguardando, // abaixo do máximo, mas a conta espera o próximo ciclo: cinza
    };

    enum Papel {
        // bool: o status da linha contém "Inativa".
        PapelInativa = Qt::UserRole + 1,
        // int (EstadoConsumo) nas colunas Horário e Diário.
        PapelEstadoConsumo,
        // bool: célula do endereço da conta que está enviando agora.
        PapelEnviandoAgora,
        // bool: há campanha sendo enviada (a linha selecionada não ganha o cinza).
        PapelEnviando,
        // bool: a senha gravada da conta não pôde ser lida e precisa ser digitada de novo.
        PapelSenhaIlegivel,
        // bool: a caixa de saída pôs a conta em espera (recusa do servidor).
        PapelEmEspera,
    };

    struct Linha {
        QString email;
        qint32 maxHora = 0;
        qint32 maxDia = 0;
        QString status;
        qint32 consumoHorario = 0;
        qint32 consumoDiario = 0;
        QDateTime proximoCiclo;
        bool senhaIlegivel = false;
    };

    // Acrescentado ao status de uma conta cuja senha precisa ser digitada de novo.
    static const QString kSufixoSenhaIlegivel;

    explicit ModeloContas(QObject* parent = nullptr);

    // Títulos e larguras das colunas; as três últimas ficam escondidas.
    static QString tituloColuna(int coluna);
    static int larguraColuna(int coluna);
    static bool colunaEscondida(int coluna) { return coluna >= colHorario; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Relê o contas.txt. Cada linha vira uma linha da grade, carregada pelo endereço
    // (uma linha de primeiro campo vazio aparece vazia, com máximos zero).
    void carregarContasGrid();
    const QList<Linha>& linhas() const { return gLinhas; }
    // Endereço da linha, vazio fora da grade.
    QString emailDaLinha(int linha) const;
    // Há contas: a primeira linha existe e tem endereço.
    bool temContas() const { return gTemContas; }

    // Alguma linha com endereço e status (aparado) diferente de "Inativa".
    bool temContaAtiva() const;
    // Linhas com endereço e status (aparado) exatamente "Disponível". Uma linha sem
    // endereço nunca é conta, nem ativa nem disponível, esteja como estiver o status.
    int GetQtdContasDisponiveis() const;
    // Contas (linhas com endereço) cuja senha precisa ser digitada de novo.
    int qtdSenhasIlegiveis() const;

    // Botões da aba. linha é a linha selecionada (-1 sem seleção). Cada um recusa com a
    // sua mensagem quando a seleção não serve, e recarrega a grade quando mudou algo.
    bool excluirConta(int linha);
    bool ativarDesativar(int linha);
    bool zerarConsumo(int linha);
    // Endereço a editar, ou vazio (com a mensagem) quando a linha não tem conta.
    QString contaParaEditar(int linha) const;
    // Antes de abrir o diálogo de conta nova: tira as linhas sem conta do arquivo.
    void prepararNovaConta();

    // Estado do envio, que a caixa de saída informa: enquanto envia, a linha selecionada
    // não fica cinza e a conta em uso fica destacada.
    void setEnviando(bool enviando);
    void setContaEnviando(const QString& email);
    // O que a caixa de saída diz de cada conta agora (vazio = pode enviar): "Em espera até
    // 14:35 — senha recusada...", "Limite por hora atingido". Vai junto do status e na dica.
    void setSituacoesCaixaSaida(const QList<LinhaContaStatus>& linhas);
    QString situacaoCaixaSaida(const QString& email) const { return gSituacoes.value(email); }
    bool enviando() const { return gEnviando; }
    QString contaEnviando() const { return gContaEnviando; }

private:
    EstadoConsumo estadoConsumo(const Linha& l, int coluna) const;
    void avisarMudancaPintura();

    QList<Linha> gLinhas;
    QHash<QString, QString> gSituacoes;
    bool gTemContas = false;
    bool gEnviando = false;
    QString gContaEnviando;
};
