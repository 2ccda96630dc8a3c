#pragma once

#include <QString>
#include <QWidget>

class ModeloContas;
class QLabel;
class QPushButton;
class QTableView;

// O diálogo de conta, que a aba abre para criar ou editar uma conta.
class DialogoConta {
public:
    virtual ~DialogoConta() = default;
    // Abre o diálogo, modal. Email vazio: conta nova; senão, a conta a editar. true
    // quando a conta foi salva.
    virtual bool abrirDialogoConta(const QString& email) = 0;
};

// A aba "Contas de envio" da janela principal: a grade das contas e os botões de
// adicionar, editar, excluir, ativar/desativar e zerar o consumo. A lógica fica em
// ModeloContas; aqui só se repassa o clique com a linha selecionada.
class TfrContas : public QWidget {
    Q_OBJECT
public:
    // dialogo: o diálogo de conta (TfrmContas2 na partida do programa). Sem ele, adicionar
    // e editar não fazem nada além de recarregar a grade.
    explicit TfrContas(DialogoConta* dialogo = nullptr, QWidget* parent = nullptr);

    ModeloContas* modelo() const { return gModelo; }

    // Relê o contas.txt e mantém a linha selecionada (pela posição).
    void carregarContasGrid();
    bool temContaAtiva() const;
    int GetQtdContasDisponiveis() const;
    // Linha selecionada, ou -1.
    int linhaSelecionada() const;
    void selecionarLinha(int linha);

    void btnNovaContaClick();
    void btnEditarClick();
    void btnExcluirContaClick();
    void btnDesativarClick();
    void btnResetarClick();

    QTableView* gridContas = nullptr;
    QPushButton* btnNovaConta = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnExcluirConta = nullptr;
    QPushButton* btnDesativar = nullptr;
    QPushButton* btnResetar = nullptr;
    QLabel* lblResumo = nullptr;

private:
    void ajustarColunas();
    void atualizarResumo();

    DialogoConta* gDialogo;
    ModeloContas* gModelo = nullptr;
};
