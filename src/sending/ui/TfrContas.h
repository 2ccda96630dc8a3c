#pragma once

#include <QWidget>
#include <functional>

class ModeloContas;
class QLabel;
class QPushButton;
class QTableView;

// A aba "Contas de envio" da janela principal: a grade das contas e os botões de
// adicionar, editar, excluir, ativar/desativar e zerar o consumo. A lógica fica em
// ModeloContas; aqui só se repassa o clique com a linha selecionada.
class TfrContas : public QWidget {
    Q_OBJECT
public:
    explicit TfrContas(QWidget* parent = nullptr);
    ~TfrContas() override;

    // Abre o diálogo de conta, modal. Email vazio: conta nova; senão, a conta a editar.
    // Devolve true quando a conta foi salva. Quem traz o diálogo preenche; vazio, os
    // botões não fazem nada além de recarregar a grade.
    static std::function<bool(const QString& email)> abrirDialogoConta;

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

    ModeloContas* gModelo = nullptr;
    static TfrContas* gGanchoGrade;
};
