#pragma once

#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class CabecalhoMarcas;
class Comando;
class ComandosLista;
class DelegadoLista;
class GradeDados;
class ListaTrabalho;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QAction;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

// A janela da lista de trabalho ("Lista de trabalho"), encaixada sem borda na aba
// "Destinatários (e-mails)" da janela principal. Desenha a lista e repassa os comandos:
// a lista está em ListaTrabalho e os comandos em ComandosLista. Os comandos que outras
// partes do programa fazem (importar, salvar, limpar, nomes) são os Comando de
// comando(): a partida do programa liga os que existem e os demais avisam que chegam
// numa próxima versão. "Colar" depende do leitor de textos da importação, ligado na
// lista (ListaTrabalho::setLeitorColagem): sem ele fica desabilitado.
class TfrmLista : public QWidget {
    Q_OBJECT
public:
    // Comandos que outras partes fazem. Quem faz recebe a janela no contexto da ligação
    // (a lista está em lista(), páginas novas entram por adicionarPagina); os da coluna
    // agem sobre lista().gSortedColumn (a coluna da marca é recusada antes).
    enum ComandoExterno {
        cmdAbrirArquivoTexto = 0, // "Abrir arquivo texto ou CSV..."
        cmdAbrirExcel,            // "Abrir arquivo do Excel (.xls, .xlsx)"
        cmdExtrairEmails,         // "Extrair e-mails de um texto..."
        cmdSalvar,                // "Salvar (F2)" e o botão da barra de status
        cmdSalvarComo,            // "Salvar como..."
        cmdVerificarSintaxe,
        cmdEliminarRepetidos,
        cmdEliminarListasExclusao,
        cmdExcluirDominioInacessivel,
        cmdExcluirViaArquivo,
        cmdSubstituir,
        cmdOtimizar,
        cmdIdentificarNomes,
        cmdGerarEmails,
        cmdContarDominios,
        cmdEliminarRepetidosColuna, // menu da coluna
        cmdEliminarInvalidosColuna, // menu da coluna
        // Abre a lista gravada automaticamente ("lastrecipients.txt"); sem quem o faça,
        // carregarUltimaLista não faz nada (não é um clique do usuário).
        cmdCarregarUltimaLista,
        qtdComandosExternos
    };

    explicit TfrmLista(QWidget* parent = nullptr);
    ~TfrmLista() override;

    // Cria a lista dentro da aba, ocupando-a toda.
    static TfrmLista* openFrmLista(QWidget* aba);
    // Carrega a lista gravada automaticamente, quando ela existe e há quem a carregue.
    // Chamado pela partida depois de ligar os comandos.
    void carregarUltimaLista();

    Comando& comando(ComandoExterno c) const { return *gExternos.at(c); }

    ListaTrabalho& lista() const { return *gLista; }
    ComandosLista& comandos() const { return *gComandos; }

    // Para a janela principal.
    bool listaEditada() const;
    QString textoPara() const; // resumo da caixa "Para:" (updateCampoPara)
    // Ao mostrar a aba: ajusta as colunas e põe o foco na grade.
    void ExibirAbaDestinatarios();
    // Clique na caixa "Para:" da aba Mensagem (a janela principal já mostrou a aba da
    // lista): com a lista vazia, abre direto a digitação de endereços.
    void edtParaClick();

    void showStatus();
    void autoDimensionarColunas();

    // Páginas das ferramentas (trazidas por outras partes) ficam no lugar da grade.
    void adicionarPagina(QWidget* pagina);
    void mostrarPagina(QWidget* pagina);
    void mostrarPaginaLista();
    bool paginaListaVisivel() const;

    // Comandos (menus, botões e teclas chegam aqui).
    void localizar();                           // mostra a barra de busca
    void executarBusca();                       // "Ok" / Enter na busca
    void alterarStatusPelaLista(int indice);    // escolha em cmbMarcar (0 = "Marcar como...")
    void selecionarStatusPelaLista(int indice); // escolha em cmbSelecionar (0 = "Selecionar...")
    void copiar();                              // "Copiar": tudo ou, com marcados, pergunta
    void colar();                               // Ctrl+V
    void excluir();                             // Del
    void confirmarExclusao();                   // "Confirmar exclusão (SHIFT + DEL)"
    void cancelarExclusao();                    // "Cancelar exclusão"
    void limparMarcados();                      // "Limpar itens marcados (ESC)"
    void iniciarMoverColuna();                  // "Mover coluna"
    void pararMoverColuna();
    void mostrarRenomearColunas();
    void mostrarExcluirColuna();
    // Clique (esquerdo ou direito) num cabeçalho de coluna, na posição global dada.
    void cabecalhoClicado(int coluna, const QPoint& global);

    // Controles usados pelos testes e pelas outras partes.
    GradeDados* gridDados = nullptr;
    DelegadoLista* delegado = nullptr;
    CabecalhoMarcas* cabecalhoMarcas = nullptr;
    QStackedWidget* paginas = nullptr;
    QWidget* pgLista = nullptr;
    QWidget* pgRenomear = nullptr;
    QWidget* pgExcluirColuna = nullptr;
    QListWidget* lstExcluirColuna = nullptr;
    QVBoxLayout* layRenomear = nullptr;
    QList<QLineEdit*> edtNomesColunas;

    QFrame* pnlLocalizar = nullptr;
    QLineEdit* edtLocalizar = nullptr;
    QPushButton* btnLocalizar = nullptr;
    QComboBox* cmbMarcar = nullptr;
    QComboBox* cmbSelecionar = nullptr;

    QFrame* pnlBarras = nullptr;
    QFrame* pnlExclusao = nullptr;
    QPushButton* btnCancelarExclusao = nullptr;
    QPushButton* btnConfirmarExclusao = nullptr;
    QFrame* pnlMarcados = nullptr;
    QPushButton* btnLimparMarcados = nullptr;
    QFrame* pnlMoverColuna = nullptr;

    QLineEdit* edtFiltroFerramentas = nullptr;
    QList<QPushButton*> btnFerramentas;

    QLabel* lblItens = nullptr;
    QLabel* lblMarcados = nullptr;
    QLabel* lblPosicao = nullptr;
    QLabel* lblSalvo = nullptr;
    QLabel* lblArquivo = nullptr;
    QPushButton* btnSalvar = nullptr;

    QToolButton* btnAbrir = nullptr;
    QToolButton* btnEditar = nullptr;
    QToolButton* btnMenuSalvar = nullptr;
    QToolButton* btnColunas = nullptr;
    QToolButton* btnUtilitarios = nullptr;
    QPushButton* btnZerarStatus = nullptr;
    QMenu* menuColuna = nullptr;
    QMenu* menuCopiar = nullptr;
    QAction* actColar = nullptr;   // "Colar (CTRL + V)"
    QLabel* lblExclusao = nullptr; // texto da barra de exclusão pendente
    QTimer* tmrBarraMarcados = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* criarBarraFerramentas();
    QWidget* criarBarraLocalizar();
    QWidget* criarBarras();
    QWidget* criarPainelLateral();
    QWidget* criarBarraStatus();
    QWidget* criarPaginaRenomear();
    QWidget* criarPaginaExcluirColuna();
    void criarMenuColuna();
    void ligarModelo();
    void aplicarLarguras();
    void atualizarBarras();
    void filtrarFerramentas(const QString& texto);
    QAction* acao(QMenu* menu, const QString& texto, const std::function<void()>& f);
    // Item de menu de um comando que outra parte faz.
    QAction* acaoExterna(QMenu* menu, const QString& texto, ComandoExterno c);
    QPushButton* ferramenta(const QString& texto, const std::function<void()>& f);
    void criarComandosExternos();
    void sectionMovida(int logico, int visualAntes, int visualDepois);

    std::array<Comando*, qtdComandosExternos> gExternos{};
    std::unique_ptr<ListaTrabalho> gLista;
    std::unique_ptr<ComandosLista> gComandos;
    bool gMovendoColuna = false;
    bool gAplicandoLarguras = false;
};
