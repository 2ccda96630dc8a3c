#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class AcoesCaixaSaida;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ReservaArquivos;

// "Ações para a Caixa de Saída": lista ou apaga em massa arquivos da caixa de saída por
// filtros nos destinatários ou no assunto. Aberta pelo "Gerenciar / apagar..." da caixa,
// só com ela pausada. Enquanto está aberta a janela da caixa fica desabilitada; ao fechar
// ela volta, a situação da caixa é refeita (aoFechar) e esta janela se apaga sozinha.
//
// A janela só mostra e repassa: o trabalho fica em AcoesCaixaSaida.
class TfrmCaixaSaidaAction : public QWidget {
    Q_OBJECT
public:
    // janelaCaixa: desabilitada enquanto esta estiver aberta. reservas: os arquivos já
    // pegos pela caixa. aoFechar: chamado ao fechar (updateStatus da caixa).
    TfrmCaixaSaidaAction(QWidget* janelaCaixa, ReservaArquivos* reservas,
                         std::function<void()> aoFechar, QWidget* parent = nullptr);
    ~TfrmCaixaSaidaAction() override;

    AcoesCaixaSaida* acoes() const { return gAcoes; }

    QLabel* lbQtdTotal = nullptr;
    QPushButton* btnApagarTodas = nullptr;
    QPushButton* btnApagarEmail = nullptr;
    QPushButton* btnApagarAssunto = nullptr;
    QPushButton* btnListarEmails = nullptr;
    QPushButton* btnListarAssuntos = nullptr;
    QCheckBox* ckbListar = nullptr;
    QPushButton* btnAjuda = nullptr;
    QWidget* pnLista = nullptr;
    QWidget* pnDica = nullptr; // no lugar da lista, enquanto ela está escondida
    QPlainTextEdit* mmoEmails = nullptr;
    QPushButton* btnLimparLista = nullptr;
    QPushButton* btnCopiarLista = nullptr;
    QPushButton* btnSelecionarTudo = nullptr;
    QLabel* lbItens = nullptr;
    QPushButton* btnFechar = nullptr;
    // Conta os itens da lista uma vez por segundo.
    QTimer tmItens;

    // Itens da lista agora.
    int qtdItens() const;
    void atualizarItens();

    static inline const QString kAjuda = QStringLiteral(
        "Por diversos motivos, você pode querer ver ou copiar a lista de e-mails dos "
        "destinatários cujas mensagens foram apagadas. Atenção: marcando esta opção o "
        "processamento irá demorar bem mais.");
    static inline const QString kCopiada =
        QStringLiteral("A lista de e-mails foi copiada para a área de transferência");

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Desabilita a janela enquanto a ação roda.
    void rodar(const std::function<void()>& acao);
    void mostrarTotal();
    void limparListaClick();
    void copiarListaClick();
    void selecionarTudoClick();

    AcoesCaixaSaida* gAcoes = nullptr;
    QPointer<QWidget> gJanelaCaixa;
    std::function<void()> gAoFechar;
    bool gFechou = false;
};
