#pragma once

#include <QWidget>

class ModeloEntradasExclusao;
class ModeloListasExclusao;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class ControladorExclusao;

// A aba "Lista de exclusão" da janela principal. À esquerda as listas; à direita os
// descadastramentos da lista escolhida (com o registro do que foi feito) e as
// configurações do serviço de descadastramento. Tudo o que faz é pedir ao
// ControladorExclusao e mostrar o que ele e as partes dele avisam.
class TfrExclusao : public QWidget {
    Q_OBJECT
public:
    explicit TfrExclusao(ControladorExclusao* controlador, QWidget* parent = nullptr);

    // O que a janela principal chama ao mostrar a aba: confirma o usuário do serviço,
    // garante a lista "geral", oferece a dica e atualiza as grades.
    void prepararExclusao();

    ModeloListasExclusao* modeloListas() const { return gModeloListas; }
    ModeloEntradasExclusao* modeloEntradas() const { return gModeloEntradas; }
    // Id da lista selecionada; 0 quando nenhuma.
    qint64 listaSelecionada() const;
    void selecionarLista(qint64 id);
    // Linha selecionada da grade de e-mails; -1 quando nenhuma.
    int entradaSelecionada() const;

    // Ações (os botões e menus chamam estas).
    void btnNovaListaClick();
    void btnRenomearListaClick();
    void btnExcluirListaClick();
    void btnLocalizarListaClick();
    void btnAdicionarEmailsClick();
    void btnExcluirEmailClick();
    void btnLocalizarEmailClick();
    void btnSincronizarClick();
    void btnSalvarTextoClick();
    void copiarColuna(QTableView* grade, int coluna);
    void copiarEmailDaLinha();

    // controles (nomes da janela original)
    QTableView* gridListas = nullptr;
    QTableView* gridEmails = nullptr;
    QTabWidget* pgDescadastramento = nullptr;
    QWidget* tabDescadastramentos = nullptr;
    QWidget* tabConfiguracoes = nullptr;
    QCheckBox* ckbLinkDescadastramento = nullptr;
    QLineEdit* edtUnsubCod = nullptr;
    QLineEdit* edtUnsubEmail = nullptr;
    QPlainTextEdit* mmoDescadastramento = nullptr;
    QPlainTextEdit* mmoLogUnsub = nullptr;
    QLabel* imgDownloading = nullptr;
    QLabel* lblResumoLista = nullptr;
    QLabel* lblServico = nullptr;
    QLabel* lblPreviaDescadastramento = nullptr;
    QPushButton* btnNovaLista = nullptr;
    QPushButton* btnRenomearLista = nullptr;
    QPushButton* btnExcluirLista = nullptr;
    QPushButton* btnLocalizarLista = nullptr;
    QPushButton* btnSincronizar = nullptr;
    QPushButton* btnAdicionarEmails = nullptr;
    QPushButton* btnExcluirEmail = nullptr;
    QPushButton* btnLocalizarEmail = nullptr;
    QPushButton* btnAjuda = nullptr;
    QPushButton* btnConfiguracoes = nullptr;
    QPushButton* btnApagarLog = nullptr;
    QPushButton* btnSalvarSair = nullptr; // "Apagar"
    QPushButton* btnSalvarTexto = nullptr;
    QPushButton* btnRestaurarPadrao = nullptr;
    QPushButton* btnConfigurarServico = nullptr; // "Configurar agora" / "Alterar"
    QMenu* menuEmails = nullptr;

signals:
    // O endereço do serviço (a chave em config_links.txt) precisa ser informado ou mudado:
    // a janela principal mostra a página "Serviços online".
    void configurarServicosOnline(const QString& chave);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* criarPainelListas();
    QWidget* criarAbaDescadastramentos();
    QWidget* criarAbaConfiguracoes();
    void mostrarConfiguracoes();
    void mostrarServico();
    void atualizarPrevia();
    void recarregarListas();
    void carregarEntradas();
    void atualizarResumo();
    void aoMudarLista();

    ControladorExclusao* gControlador;
    ModeloListasExclusao* gModeloListas;
    ModeloEntradasExclusao* gModeloEntradas;
    bool gRecarregando = false;
};
