#pragma once

#include "core/Comando.h"
#include "core/Navegacao.h"

#include <QMainWindow>
#include <QStringList>
#include <utility>

class AbridorEnderecos;
class LimpadorMemoria;
class PassosJanelaPrincipal;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TfrServicosOnline;
class TfrmMenuPrincipal;
class TfrmSplash;

// A janela principal: árvore de navegação à esquerda, páginas à direita. É o centro
// de onde as demais janelas são abertas, mas não conhece nenhuma: as abas recebem o
// conteúdo de fora, os pedidos de outras janelas saem pelos comandos (cmd...) e as
// trocas de aba pelos sinais, e o carregamento e o fechamento rodam os passos que a
// partida do programa (app/) entrega. É lá que tudo se liga.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Páginas do controle principal (as abas ficam escondidas; só o código troca).
    enum Pagina { pgInicio = 0, pgNovoEmail = 1, pgAjuda = 5, pgServicosOnline = 6 };
    // Abas de pgControlEmail.
    enum Aba { abaMensagem = 0, abaDestinatarios = 1, abaContas = 2, abaExclusao = 3 };

    // passos: carregamento e fechamento das partes; sem eles a janela só cuida de si.
    // abridor: onde abrir a pasta de dados e o tutorial; sem ele, o do sistema.
    explicit TfrmMain(PassosJanelaPrincipal* passos = nullptr, AbridorEnderecos* abridor = nullptr,
                      QWidget* parent = nullptr);
    ~TfrmMain() override;
    static TfrmMain* instancia();

    // Pedidos atendidos por outras partes. A partida liga os que já existem; os demais
    // avisam que chegam numa próxima versão.
    Comando cmdEditor{QStringLiteral("Editor de mensagem")}; // "Editor de mensagem", "Novo e-mail"
    Comando cmdBaseImagens{QStringLiteral("Base de imagens")}; // escolha de imagens hospedadas
    Comando cmdImagensFTP{QStringLiteral("Base de imagens")};  // Menu: a pasta de imagens via FTP
    Comando cmdCaixaSaida{QStringLiteral("Caixa de saída")};
    Comando cmdEstatisticas{QStringLiteral("Estatísticas")};
    Comando cmdLog{QStringLiteral("Log de envio")};
    Comando cmdTemplates{QStringLiteral("Templates")};
    Comando cmdNovoProjeto{QStringLiteral("Nova mensagem")};

    // estado
    bool gRodouVerificador = false;
    bool gTerminouCarregamento = false;
    // Enquanto um projeto abre, a lista de destinatários não carrega a lista salva.
    bool gIgnorarLastFile = false;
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
    TfrServicosOnline* frServicosOnline = nullptr;
    TfrmSplash* frmSplash = nullptr;
    LimpadorMemoria* limpador = nullptr;

    void FormCreate();
    // Passos do carregamento que rodam na primeira exibição.
    void FormShow();

    void treeMainClick();
    void executarRota(Navegacao::Rota rota);
    void mostrarPagina(int pagina);
    // true quando a aba mudou (e a troca já rodou pgControlEmailChange).
    bool mostrarAba(int aba);
    void pgControlEmailChange();
    void showPastaDados();
    void showListaEmails();
    void abrirTutorial();
    // A página "Serviços online", com o cursor no campo da chave (quando dada). É para onde
    // levam os "Configurar agora" dos avisos de endereço que falta.
    void mostrarServicosOnline(const QString& chave = {});
    void logInc();
    void logZerar();
    // Item da árvore pela posição, contando grupos e itens de cima para baixo.
    QTreeWidgetItem* noArvore(int indice) const;
    // A árvore acompanha a página à vista, venha a troca de onde vier: o item marcado é
    // o da página (o clicado, se ele leva a ela); nenhum na página inicial.
    void sincronizarArvore();

    // O pedido de fechar: pergunta sobre a lista não salva.
    bool FormCloseQuery();
    void FormClose();

    // Caminho do verificador (padrão: ao lado do executável).
    QString gCaminhoVerificador;
    void iniciarVerificador();

signals:
    // A aba mostrada (pela troca de aba): "Para:", lista de destinatários, exclusão.
    void abaMensagemExibida();
    void abaDestinatariosExibida();
    void abaExclusaoExibida();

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
    // Página e aba a que a rota leva (pagina -1: nenhuma, ela abre outra janela).
    std::pair<int, int> paginaDaRota(Navegacao::Rota rota) const;
    std::pair<int, int> paginaAtual() const;
    PassosJanelaPrincipal* gPassos;
    AbridorEnderecos* gAbridor;
    bool gMostrou = false;
    bool gFechou = false;
    QWidget* gPaginaNovoEmail = nullptr;
    static TfrmMain* gInstancia;
};
