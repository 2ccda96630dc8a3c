#pragma once

#include "core/Navegacao.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmLista;
class TfrmMenuPrincipal;
class TfrmSplash;
class LimpadorMemoria;

// Pontos em que as outras partes do programa se ligam à janela principal. Cada um é
// preenchido por quem traz a janela ou o módulo correspondente; vazio, não faz nada.
struct GanchosMain {
    // navegação
    std::function<void()> mostrarEditor;          // "Editor de mensagem", "Novo e-mail"
    std::function<void()> ExibirAbaDestinatarios; // aba "Destinatários (e-mails)"
    std::function<void()> abrirImagens;           // escolha de imagens hospedadas
    std::function<void()> showCaixaSaida;
    std::function<void()> showEstatisticas;
    std::function<void()> prepararExclusao; // aba "Lista de exclusão"
    std::function<void()> showLog;
    std::function<void()> showSuporte;
    std::function<void()> novoProjeto;
    std::function<void()> showTemplates;
    std::function<void()> showFTPImagens;
    std::function<void()> updateCampoPara; // resumo "Para:" da aba Mensagem
    // a lista de destinatários existe e tem alterações não salvas
    std::function<bool()> listaEditada;
    // passos do carregamento, na ordem em que rodam
    std::function<void()> carregarUltimaCampanha;
    std::function<void()> iniciarEditor;
    std::function<void()> carregarContas;
    std::function<void()> carregarUltimaMensagem;
    std::function<void()> loadConfigsExclusao;
    // encerramento
    std::function<void()> salvarContasStatus;
    std::function<void()> salvarMensagem;
    std::function<void()> salvarCampanha;
    std::function<void()> salvarAnexos;
    std::function<void()> liberarObjetos;
};

// A janela principal: árvore de navegação à esquerda, páginas à direita. É o centro
// de onde as demais janelas são abertas.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Páginas do controle principal (as abas ficam escondidas; só o código troca).
    enum Pagina { pgInicio = 0, pgNovoEmail = 1, pgAjuda = 5 };
    // Abas de pgControlEmail.
    enum Aba { abaMensagem = 0, abaDestinatarios = 1, abaContas = 2, abaExclusao = 3 };

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
    static TfrmMain* instancia();

    GanchosMain ganchos;

    // estado
    bool gRodouVerificador = false;
    bool gTerminouCarregamento = false;
    // Enquanto um projeto abre, a lista de destinatários não carrega a lista salva.
    bool gIgnorarLastFile = false;
    // A lista de destinatários, criada no primeiro uso.
    TfrmLista* formDestinatarios = nullptr;
    QStringList gListaAnexos; // ordenada, sem repetidos
    QStringList gLista;       // nome=valor
    int gLogQtd = 0;

    // controles usados pelas outras partes
    QTreeWidget* treeMain = nullptr;
    QStackedWidget* PageControl = nullptr;
    QTabWidget* pgControlEmail = nullptr;
    QWidget* tabMensagem = nullptr;
    QWidget* tabDestinatarios = nullptr;
    QWidget* tabContas = nullptr;
    QWidget* tabExclusao = nullptr;
    QPushButton* btnMenu = nullptr;
    QPushButton* btnCaixaSaida = nullptr;
    QPushButton* btnPastaDados = nullptr;
    TfrmMenuPrincipal* frmMenuPrincipal = nullptr;
    TfrmSplash* frmSplash = nullptr;
    LimpadorMemoria* limpador = nullptr;

    void FormCreate();
    // Passos do carregamento que rodam na primeira exibição.
    void FormShow();

    void treeMainClick();
    void executarRota(Navegacao::Rota rota);
    void mostrarPagina(int pagina);
    void mostrarAba(int aba);
    void pgControlEmailChange();
    void showPastaDados();
    void showListaEmails();
    void abrirTutorial();
    void logInc();
    void logZerar();
    // Item da árvore pela posição, contando grupos e itens de cima para baixo.
    QTreeWidgetItem* noArvore(int indice) const;

    // O pedido de fechar: pergunta sobre a lista não salva.
    bool FormCloseQuery();
    void FormClose();

    // Caminho do verificador (padrão: ao lado do executável).
    QString gCaminhoVerificador;
    void iniciarVerificador();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* criarTopo();
    QWidget* criarPaginaInicio();
    QWidget* criarPaginaNovoEmail();
    QWidget* criarPaginaAjuda();
    void ajustarLarguraAbas();
    bool gMostrou = false;
    bool gFechou = false;
    QWidget* gPaginaNovoEmail = nullptr;
    static TfrmMain* gInstancia;
};
