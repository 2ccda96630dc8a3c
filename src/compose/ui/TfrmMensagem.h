#pragma once

#include "compose/blocos/LayoutBlocos.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class Campanha;
class DialogosEditor;
class PreviasBlocos;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWebEngineView;
class TfrHTMLEditor;

// O designer de blocos: a mensagem montada a partir de blocos prontos, sem escrever HTML.
// À esquerda a paleta (cinco grupos que abrem e fecham, cada bloco com a sua figura); no
// meio a página, um painel por bloco colocado, na ordem da mensagem; à direita a prévia e
// as cores. "Usar esse!" entrega a página ao editor da mensagem.
//
// A página em si (blocos, ordem, seleção, cores, o HTML) é do LayoutBlocos; esta janela
// só mostra e repassa os cliques. Fechar só esconde: o layout fica para a próxima vez.
class TfrmMensagem : public QWidget {
    Q_OBJECT
public:
    // editor: quem recebe a página; campanha: o formato da mensagem. pastaFiguras: onde
    // as figuras dos blocos ficam guardadas (vazio: na pasta de dados do programa).
    TfrmMensagem(Campanha& campanha, TfrHTMLEditor* editor, QWidget* parent = nullptr,
                 DialogosEditor* dialogos = nullptr, const QString& pastaFiguras = {});
    ~TfrmMensagem() override;

    // Mostra a janela (criando a prévia na primeira vez), com os grupos da paleta fechados.
    void exibir();

    LayoutBlocos& layout() { return gLayout; }
    PreviasBlocos& previas() { return *gPrevias; }

    // --- ações (os botões chamam estas) ---
    void blocoAdicionar(int idBloco);
    void selecionarBloco(int idPK);
    void limpaSelecaoBloco();
    void excluirSelecionado();
    void novoLayout(); // pergunta antes
    void usarEsse();
    void showPage();
    void goToAnchor(const QString& nomeAnchor);
    void colapseMenus();
    // Abre ou fecha um grupo da paleta.
    void alternarGrupo(int grupo);
    bool grupoAberto(int grupo) const;
    // O diálogo de cor da caixa dada (duplo clique, clique no rótulo).
    void setEditColor(QLineEdit* edit);

    // O texto que a prévia recebeu por último (após showPage).
    QString paginaPrevia() const { return gPaginaPrevia; }
    QString gLastAnchor;

    // Controles (nomes do designer antigo onde havia).
    QScrollArea* pnlPaleta = nullptr;
    QScrollArea* pnlPagina = nullptr;
    QWidget* pnlBlocos = nullptr; // a coluna da página, dentro de pnlPagina
    QWebEngineView* WebBrowser1 = nullptr;
    QTabWidget* pgcOpcoes = nullptr;
    QLineEdit* edtFundoGeral = nullptr;
    QLineEdit* edtLargura = nullptr;
    QLineEdit* edtFontePadrao = nullptr;
    QMap<QString, QLineEdit*> gCaixasCor; // marca -> caixa
    QPushButton *btnPintarTodos = nullptr, *btnPintarSelecionado = nullptr, *btnAtualizar = nullptr,
                *btnDesmarcar = nullptr, *btnExcluir = nullptr, *btnSubir = nullptr,
                *btnDescer = nullptr, *btnNovoLayout = nullptr, *btnTutorial = nullptr,
                *btnUsar = nullptr;
    QList<QToolButton*> gGrupos;            // cabeçalhos da paleta
    QHash<int, QToolButton*> gBotoesPaleta; // idBloco -> figura da paleta
    QHash<int, QFrame*> gPaineis;           // idPK -> painel na página

signals:
    // A página foi para o editor: mostrar a página da mensagem da janela principal.
    void pedirAbaMensagem();
    void pedirTutorial();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* montarPaleta();
    QWidget* montarPagina();
    QWidget* montarOpcoes();
    void criarPrevia();
    void ajustarZoom();
    void agendarPrevia();
    void sincronizarPaineis();
    void pintarPainel(QFrame* painel, bool selecionado);
    void atualizarFigura(QLabel* figura, const QString& html);
    void aoFiguraPronta(const QString& chave, const QPixmap& figura);
    void figurasDaPaleta();
    void aoSelecionar(int idPK);
    void filterColors(int idPK);
    void showAllColors();
    void setEditColors();
    void pintarCaixa(QLineEdit* edit);
    void aoDigitarCor(const QString& marca, const QString& texto);
    void arrastar(int idPK, const QPoint& global);

    Campanha& gCampanha;
    QPointer<TfrHTMLEditor> gEditor;
    DialogosEditor* gDialogos;
    std::unique_ptr<DialogosEditor> gDialogosProprios;
    LayoutBlocos gLayout;
    PreviasBlocos* gPrevias = nullptr;
    QList<QWidget*> gConteudoGrupos;
    QHash<QLineEdit*, QString> gMarcaDaCaixa;
    QHash<QLabel*, QLineEdit*> gRotuloDaCaixa;
    QTimer gPreviaAgendada;
    QString gPaginaPrevia;
    int gArrastando = 0;
};
