#pragma once

#include "sending/ControladorCaixaSaida.h"
#include "sending/ResumoCaixaSaida.h"

#include <QPointer>
#include <QWidget>

class AbridorEnderecos;
class DelegadoConfig;
class ModeloConfig;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class TfrmCaixaSaidaAction;

// A janela "Caixa de saída": criada na partida do programa e viva até o fim; fechar só
// esconde. É dona do controlador (a máquina de entrega) e só mostra o que ele conta pelos
// sinais e repassa a ele o que o usuário faz.
//
// Abas: "Processos" (lista de processos, "Máximo de processos", anti-travamento e erros
// permanentes), "Mensagens" (campanhas na caixa e prioridade), "Contas" (contadores por
// conta), "Envios", "Erros" e "Configurações" (o catálogo config-outbox.txt).
//
// A cada atualização da tela o controlador dá a contagem de espera; a janela monta o
// resumo da janela principal (ResumoCaixaSaida) e o entrega em resumoAtualizado.
class TfrmCaixaSaida : public QWidget {
    Q_OBJECT
public:
    // registro: o log de atividades e a lista "erros de envio" (veja ControladorCaixaSaida).
    // abridor: onde abrir a pasta da caixa e o tutorial (sem ele, o programa do sistema).
    explicit TfrmCaixaSaida(QWidget* parent = nullptr, const PeriodosCaixaSaida& periodos = {},
                            ControladorCaixaSaida::Relogio relogio = {},
                            RegistroCaixaSaida* registro = nullptr,
                            AbridorEnderecos* abridor = nullptr);
    ~TfrmCaixaSaida() override;

    ControladorCaixaSaida* controlador() const { return gControlador; }
    ModeloConfig* modeloConfig() const { return gModeloConfig; }
    const ResumoCaixaSaida& resumo() const { return gResumo; }
    ResumoCaixaSaida& resumo() { return gResumo; }
    // A janela de ações aberta agora (nula quando não há).
    TfrmCaixaSaidaAction* janelaAcoes() const;

    // Mostra, traz para a frente e tira do minimizado (item "Caixa de saída").
    void exibir();

    // Abas, na ordem.
    enum Aba {
        abaProcessos = 0,
        abaMensagens,
        abaContas,
        abaEnvios,
        abaErros,
        abaTentativas,
        abaConfiguracoes
    };

    // topo
    QPushButton* pnPausa = nullptr; // faixa vermelha clicável
    QLabel* lbStatus = nullptr;
    QPushButton* btnAjudaStatus = nullptr; // "(ajuda)"
    QLabel* lbQtdTotal = nullptr;
    QLabel* lbQtdMsg = nullptr;
    QLabel* lbContasAtivas = nullptr;
    QLabel* lbPrioridadeTopo = nullptr;
    QPushButton* btnPausar = nullptr;
    QPushButton* btnGerenciar = nullptr;
    QPushButton* btnAbrirPasta = nullptr;
    QPushButton* btnHistorico = nullptr;
    QPushButton* btnTutorial = nullptr;
    QTabWidget* pgControl = nullptr;
    // Processos
    QListWidget* lbxProcessos = nullptr;
    QLineEdit* edtMaxProcessos = nullptr;
    QPushButton* btnAplicar = nullptr;
    QPushButton* btnLimparMemoria = nullptr;
    QCheckBox* ckbAntiTravamento = nullptr;
    QPushButton* btnAjudaAntiTravamento = nullptr;
    QCheckBox* ckbSalvarErros = nullptr;
    QPushButton* btnAjudaSalvarErros = nullptr;
    // Mensagens
    QListWidget* lbxProjetos = nullptr;
    QPushButton* btnPriorizar = nullptr;
    QPushButton* btnRemoverPrioridade = nullptr;
    QLabel* lbPrioridade = nullptr;
    // Contas
    QTableWidget* gridContas = nullptr;
    QPushButton* btnZerarConta = nullptr;
    QPushButton* btnConfigurarContas = nullptr;
    // Envios e Erros: as últimas linhas (o histórico inteiro está no log)
    QListView* lbxEnvios = nullptr;
    QPushButton* btnZerarEnvios = nullptr;
    QListView* lbxErros = nullptr;
    QPushButton* btnZerarErros = nullptr;
    // Novas tentativas: as mensagens mantidas por falhas passageiras e quando voltam
    QTableWidget* gridTentativas = nullptr;
    // Configurações
    QTableView* gridConfig = nullptr;
    QWidget* pnValor = nullptr;
    QListWidget* lbxOpcoes = nullptr;
    QLabel* lbDescricao = nullptr;

    // A configuração que o painel de valores está editando (nome).
    QString configEmEdicao() const { return gConfigEmEdicao; }

    // Ações da grade de configurações (o clique numa célula).
    void gridConfigClick(int linha, int coluna);
    void lbxOpcoesClick(const QString& valor);

    static inline const QString kTitulo = QStringLiteral("Caixa de saída");
    static inline const QString kTituloDefinir = QStringLiteral("Definir configuração");
    static inline const QString kPrecisaPausar =
        QStringLiteral("Para usar esta opção é necessário clicar no botão \"Pausar\" antes");
    static inline const QString kAbrindoPasta = QStringLiteral("Abrindo pasta.");
    static inline const QString kAjudaStatus = QStringLiteral(
        "Se todas as contas ativas tiverem atingido o limite horário que você configurou, a "
        "caixa de saída pausa o envio automaticamente e continuará assim que o próximo ciclo "
        "horário começar. Havendo dúvida, se informe com seu provedor de hospedagem qual é o "
        "seu limite de envio horário de e-mails e configure isso na seção de \"Contas de "
        "envio\"");
    static inline const QString kAjudaAntiTravamento =
        QStringLiteral("Marque esta caixa se você estiver recebendo erros de estouro de memória ou "
                       "travamentos");
    // "\n" escrito como barra e n: a janela de mensagem é quem quebra a linha.
    static inline const QString kAjudaSalvarErros = QStringLiteral(
        "E-mails com erros permanentes (ex: e-mail não existe) serão cadastrados em uma lista "
        "de exclusão chamada \"erros de envio\".\\n\\nIsso permitirá que esses e-mails não "
        "sejam mais processados em futuras listas de envio. Tudo de forma automática :)");

signals:
    // A cada atualização da tela (meio segundo): o que a janela principal mostra
    // (aplicarResumoNaJanelaPrincipal).
    void resumoAtualizado(const ResumoCaixaSaida& resumo);
    // "Configurar contas": a janela principal mostra a aba de contas.
    void configurarContas();
    // "Configurar agora" de um endereço que falta (o tutorial): a janela principal mostra a
    // página "Serviços online" com o cursor no campo da chave.
    void configurarServicosOnline(const QString& chave);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* criarTopo();
    QWidget* criarAbaProcessos();
    QWidget* criarAbaMensagens();
    QWidget* criarAbaContas();
    QWidget* criarAbaLista(QListView*& lista, QPushButton*& zerar, ModeloLinhasRecentes& modelo,
                           const QString& nome);
    QWidget* criarAbaTentativas();
    void mostrarTentativas();
    QWidget* criarAbaConfiguracoes();
    void ligarControlador();

    void mostrarProcessos(const QStringList& linhas);
    void mostrarContas(const QList<LinhaContaStatus>& linhas);
    void mostrarStatusCaixa(int qtdTotal, int qtdMsg, const QStringList& projetos,
                            int contasAtivas);
    void mostrarPausa(bool pausado);
    void corDoStatus(bool vermelho);
    void recarregarGradeConfig();
    void abaMudou(int indice);
    void gerenciarClick();
    void abrirPastaClick();
    void tutorialClick();
    void zerarContaClick();
    void priorizarClick();
    void atualizarVisibilidade();

    ControladorCaixaSaida* gControlador = nullptr;
    AbridorEnderecos* gAbridor;
    ModeloConfig* gModeloConfig = nullptr;
    ResumoCaixaSaida gResumo;
    QPointer<TfrmCaixaSaidaAction> gAcoes;
    QString gConfigEmEdicao;
    int gAbaAnterior = abaProcessos;
};
