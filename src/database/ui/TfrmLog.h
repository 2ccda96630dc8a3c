#pragma once

#include "database/FiltroLog.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class AbridorEnderecos;
class DelegadoLog;
class ModeloLog;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// "Log de atividades (ESC para fechar)": os eventos de tbLog, os mais novos primeiro,
// com as cores dos tipos, os filtros de dia, de tipo e de texto, a exclusão e a lista de
// e-mails. A janela só mostra e repassa: gravação, filtros em SQL, exclusão e exportação
// ficam em LogAtividade, FiltroLog e ModeloLog.
class TfrmLog : public QWidget {
    Q_OBJECT
public:
    // abridor: onde abrir log-export.txt (sem ele, o editor de texto do sistema).
    explicit TfrmLog(QWidget* parent = nullptr, AbridorEnderecos* abridor = nullptr);
    ~TfrmLog() override;

    // A janela única do item "Log de envio": cria quando não existe, volta ao estado
    // normal (não fica por cima das outras) e relê config_nolog.txt.
    static TfrmLog* exibir();
    static TfrmLog* instancia() { return gUnica; }
    // Fim do programa.
    static void liberar();

    // barra de ferramentas
    QDateEdit* edtData = nullptr;
    QPushButton* btnIrData = nullptr;
    QLineEdit* edtFiltro = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QPushButton* btnExcluirLog = nullptr;
    QPushButton* btnListarEmails = nullptr;
    QCheckBox* chkNaoRegistrar = nullptr;
    // barra de filtros e as fichas de cada filtro
    QWidget* pnFiltros = nullptr;
    QFrame* chipData = nullptr;
    QFrame* chipConteudo = nullptr;
    QFrame* chipCategoria = nullptr;
    QLabel* lbChipData = nullptr;
    QLabel* lbChipConteudo = nullptr;
    QLabel* lbChipCategoria = nullptr;
    QPushButton* btnDesfazerData = nullptr;
    QPushButton* btnDesfazerConteudo = nullptr;
    QPushButton* btnDesfazerCategoria = nullptr;
    // painel "Filtros"
    QWidget* pnCategorias = nullptr;
    QPushButton* btnMostrarTudo = nullptr;
    QPushButton* btnEnviados = nullptr;
    QPushButton* btnErros = nullptr;
    QFrame* shpDestaque = nullptr;
    // grade
    QTableView* grdLog = nullptr;
    ModeloLog* modelo = nullptr;
    DelegadoLog* delegado = nullptr;
    QLabel* lbTotal = nullptr;
    // painel "Eliminar log"
    QFrame* pnEliminar = nullptr;
    QDateEdit* edtDataExclusao = nullptr;
    QRadioButton* rbAntesDaData = nullptr;
    QRadioButton* rbFiltrados = nullptr;
    QRadioButton* rbTudo = nullptr;
    QPushButton* btnLimpar = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Destaque dos eventos novos (4 s; os testes encurtam), o atraso do filtro de texto
    // enquanto se digita (500 ms) e o passo da barra de filtros.
    QTimer tmrDestaque;
    QTimer tmrFiltro;
    QTimer tmrBarra;

    // gFiltroData, gFiltroCategoria e o filtro de conteúdo instalado.
    FiltroLog gFiltro;

    // Ações da janela.
    void btnIrDataClick();
    void desfazerFiltroData();
    void filtrarCategoria(const QList<int>& codigos, QPushButton* botao);
    void desfazerFiltroCategoria();
    void edtFiltroChange();
    void btnFiltrarClick();
    void desfazerFiltroConteudo();
    void btnExcluirLogClick();
    void btnLimparClick();
    void btnCancelarClick();
    void btnListarEmailsClick();
    void chkNaoRegistrarClick(bool marcado);
    void tmrDestaqueTimer();

    // Altura que a barra de filtros procura: 50 com alguma ficha à vista, 0 sem.
    int alturaAlvoBarra() const;
    QPushButton* categoriaEscolhida() const { return gCategoriaEscolhida; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* criarFerramentas();
    QWidget* criarBarraFiltros();
    QWidget* criarPainelCategorias();
    QFrame* criarPainelEliminar();
    QFrame* criarChip(const QString& titulo, const char* nome, QLabel*& valor,
                      QPushButton*& desfazer);

    void aplicarFiltro();
    void atualizarChips();
    void passoBarra();
    void ajustarColunas();
    void posicionarDestaque();
    void posicionarEliminar();
    void irParaPrimeira();
    void antesDeRecarregar();
    void recarregado(int antes, int depois, bool porInsercao);
    void atualizarTotal();
    void copiarCelula();

    AbridorEnderecos* gAbridor;
    QPushButton* gCategoriaEscolhida = nullptr;
    int gPassoBarra = 0;
    int gRolagemAntes = 0;
    int gColunaAntes = 0;

    static QPointer<TfrmLog> gUnica;
};
