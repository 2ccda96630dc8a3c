#pragma once

#include "tracking/EstatisticasTags.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class BarrasHorizontaisTags;
class BarrasTags;
class ControladorTags;
class DelegadoTags;
class IndicesTags;
class ModeloTags;
class PizzaTags;
class QButtonGroup;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace Sqlite {
class Conexao;
}

// "Rastreamento de aberturas": as opções do rastreamento, a grade dos eventos baixados e
// a coluna de painéis de estatísticas do período e da campanha escolhidos. Criada na
// partida e escondida; fechar só esconde. A lógica (pedidos ao serviço, gravação, contas)
// fica em ControladorTags, ModeloTags e EstatisticasTags; a janela mostra e repassa.
class TfrmTags : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTags(Sqlite::Conexao& conexao, QWidget* parent = nullptr);
    ~TfrmTags() override;

    // Mostra (o item "Estatísticas" da árvore).
    void exibir();

    ControladorTags* controlador() const { return gControlador; }
    // A criação dos índices que faltavam, numa linha própria.
    IndicesTags* indices() const { return gIndices; }
    ModeloTags* modelo() const { return gModelo; }
    // Relógio da janela (hoje, agora); os testes fixam.
    void setRelogio(std::function<QDateTime()> agora);

    // ---- opções -------------------------------------------------------------------
    QGroupBox* grpConfig = nullptr;
    QLineEdit* edtIdUser = nullptr;
    QPushButton* btnGerarID = nullptr;
    QCheckBox* ckbRastreadorPrincipal = nullptr;
    QCheckBox* ckbGerarEstatisticas = nullptr;
    QWidget* pnDetalhes = nullptr;
    QCheckBox* ckbEmail = nullptr;
    QCheckBox* ckbNome = nullptr;
    QLineEdit* edtNome = nullptr;
    QCheckBox* ckbCampanha = nullptr;
    QLineEdit* edtcampanha = nullptr;
    QCheckBox* ckbIgnorarMeuIP = nullptr;
    QLabel* lbMeuIp = nullptr;
    QPushButton* btnSalvar = nullptr;
    // ---- período e campanha -------------------------------------------------------
    QRadioButton* rbHoje = nullptr;
    QRadioButton* rbOntem = nullptr;
    QRadioButton* rb7Dias = nullptr;
    QRadioButton* rb30Dias = nullptr;
    QRadioButton* rbPersonalizado = nullptr;
    QDateEdit* data1 = nullptr;
    QDateEdit* data2 = nullptr;
    QComboBox* cbCampanha = nullptr;
    // ---- grade --------------------------------------------------------------------
    QPushButton* btnAtualizar = nullptr;
    QCheckBox* ckbAtualizar = nullptr;
    QToolButton* btnAcoes = nullptr;
    QMenu* mnAcoes = nullptr;
    QLabel* lbBaixando = nullptr;
    QLineEdit* edtFiltro = nullptr;
    QLabel* lbFaixa = nullptr; // "Processando. Aguarde..." / "Clique aqui para desfazer o filtro"
    QTableView* dbgTags = nullptr;
    QLabel* lbQtdLinhas = nullptr;
    // ---- painéis ------------------------------------------------------------------
    QGroupBox* pnGerais = nullptr;
    QLabel* lbAberturas = nullptr;
    QLabel* lbUnicos = nullptr;
    QGroupBox* pnHoras = nullptr;
    QRadioButton* rbHorasUnicos = nullptr;
    QChartView* grfHoras = nullptr;
    QGroupBox* pnDias = nullptr;
    QChartView* grfDias = nullptr;
    QGroupBox* pnDiasUnicos = nullptr;
    QChartView* grfDiasUnicos = nullptr;
    QGroupBox* pnDispositivos = nullptr;
    QRadioButton* rbDispositivosUnicos = nullptr;
    QChartView* grfDispositivos = nullptr;
    QGroupBox* pnCampanhas = nullptr;
    QRadioButton* rbCampanhasUnicos = nullptr;
    QPushButton* btnCampanhaAnterior = nullptr;
    QPushButton* btnCampanhaProxima = nullptr;
    QLabel* lbPaginaCampanhas = nullptr;
    QChartView* grfCampanhas = nullptr;
    QTimer tmStart; // 2 s depois de criada, uma vez

    // ---- ações --------------------------------------------------------------------
    void tmStartTimer();
    void loadConfig();
    void saveConfig();
    void btnSalvarClick();
    void btnGerarIDClick();
    void lbMeuIpClick();
    void escolherPeriodo(EstatisticasTags::Periodo p);
    EstatisticasTags::Periodo periodo() const;
    void btnAtualizarClick();
    void baixarMaisAntigas();
    void aplicarFiltro();
    void desfazerFiltro();
    void exibirSomenteNaoOcultos();
    void exibirSomenteOcultos();
    void excluirPorIp();
    void excluirPorCampanha();
    void ocultarPorIp(bool ocultar);
    void copiarColuna();
    void preencherCampanhas();
    QString campanhaEscolhida() const;
    void atualizarGraficos();
    // Os números do último redesenho (os testes conferem os painéis por aqui).
    const EstatisticasTags::Paineis& paineis() const { return gPaineis; }
    int paginaCampanhas() const { return gPaginaCampanhas; }
    void mudarPaginaCampanhas(int delta);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* criarConfig();
    QWidget* criarBarraPeriodo();
    QWidget* criarGrade();
    QWidget* criarPaineis();
    void lerControles();
    void mostrarConfig();
    void datasMudaram(bool porUsuario);
    void redesenharHoras();
    void redesenharDias();
    void redesenharDispositivos();
    void redesenharCampanhas();
    QString linhaAtual(int papel) const;
    void mostrarFaixa(const QString& texto);

    ControladorTags* gControlador = nullptr;
    ModeloTags* gModelo = nullptr;
    DelegadoTags* gDelegado = nullptr;
    IndicesTags* gIndices = nullptr;
    // Os gráficos, criados uma vez com os painéis; os redesenhos só trocam os valores.
    QWidget* gColunaPaineis = nullptr;
    BarrasTags* gBarrasHoras = nullptr;
    BarrasTags* gBarrasDias = nullptr;
    BarrasTags* gBarrasDiasUnicos = nullptr;
    PizzaTags* gPizza = nullptr;
    BarrasHorizontaisTags* gBarrasCampanhas = nullptr;
    QButtonGroup* gPeriodos = nullptr;
    EstatisticasTags::Paineis gPaineis;
    int gPaginaCampanhas = 0;
    bool gMudandoDatas = false;
    bool gCarregando = false;
    std::function<QDateTime()> gAgora;
};
