#pragma once

#include "compose/Personalizacao.h"
#include "compose/TrechosHtml.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

class DialogosEditor;
class EditorDocumento;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QTabWidget;
class QToolButton;
class QWebEngineView;
class RealceHtml;

// O editor da mensagem: o mesmo documento HTML numa visão visual (o motor web em modo de
// edição) e numa visão de código-fonte (texto colorido), mais a aba da versão texto.
//
// As duas cópias do HTML só se acertam em momentos definidos: na troca de aba, em
// updateSource() (antes de visualizar, salvar, enviar, importar, carregar) e quando um
// documento inteiro é escrito. Digitar numa visão não muda a outra até lá.
//
// O motor web custa a subir; ele nasce em inicializaEditor(), que só cria a visão quando
// ela é pedida (a página aparece ou alguém lê o documento) ou logo depois da partida.
// Até lá o código-fonte guarda a mensagem, e o motor a recebe quando fica pronto.
//
// É também onde o menu "Campo personalizado" insere o marcador escolhido (na aba ativa).
class TfrHTMLEditor : public QWidget, public DestinoCampoPersonalizado {
    Q_OBJECT
public:
    enum Aba { abaHTML = 0, abaCodigo = 1, abaTexto = 2 };

    // dialogos nulo: os diálogos do Qt e as caixas do programa.
    explicit TfrHTMLEditor(QWidget* parent = nullptr, DialogosEditor* dialogos = nullptr);
    ~TfrHTMLEditor() override;

    // --- motor web ---
    // Prepara a visão visual. Não espera: o motor sobe na volta do laço de eventos.
    void inicializaEditor();
    bool motorPronto() const { return gMotorPronto; }
    // Sobe o motor agora, se preciso, e espera ficar pronto (falso se não ficou).
    bool garantirMotor();
    EditorDocumento* documento() const { return gDoc; }
    // Tempo limite de cada conversa com o motor (padrão 10 s).
    void setTempoLimite(int ms);

    // --- documento ---
    void povoaFontes();
    QString getFullSourceCode();
    bool setSourceCode(const QString& texto);
    void updateSource();
    QString getSelectedHTML();
    // O corpo HTML da mensagem: as visões acertadas e o código-fonte com CR LF.
    QString corpoHtml();
    // A versão texto, linhas unidas por CR LF.
    QString corpoTexto() const;
    void setCorpoTexto(const QString& texto);
    // Põe um documento inteiro no editor pelo código-fonte: aba do código, texto no
    // código-fonte, visão visual acertada, aba visual (carregar e importar).
    void carregarFonte(const QString& html);
    // O código-fonte mudado pelo programa (a visão visual recebe na próxima acertada).
    void definirCodigo(const QString& html);

    // --- formatos ---
    // 0 "Somente HTML", 1 "HTML e versão texto", 2 "Somente texto".
    void showEditores(int formato);
    int formatoAtual() const { return gFormato; }

    // --- comandos ---
    // Os números de comando do editor antigo, traduzidos para o motor atual.
    bool SetCommand(int comando);
    bool executarComando(const QString& nome, const QString& valor = {});
    void inserirEntre(const QString& antes, const QString& depois);
    bool colarHtml(const QString& html);
    void aplicarCorTexto(const QColor& cor);
    void aplicarCorFundo(const QColor& cor);
    void aplicarFonte(const QString& nome);
    void aplicarTamanho(int tamanho); // 1 a 7
    void aplicarTitulo(int indice);   // índice de cbHeading
    void inserirLink();
    void pageProperties2();
    // O diálogo "Inserir tabela" e a tabela colada no cursor.
    void inserirTabela();
    // Um bloco pronto do menu "Inserir bloco" colado no cursor.
    void inserirTrecho(TrechosHtml::Trecho trecho);
    void CarregarImagemCpu();
    void usarImagemViaURL(const QString& url);
    void novoDocumento();
    bool abrirArquivo(const QString& caminho);
    bool salvarArquivo(const QString& caminho);
    void limparTudo();
    void selecionarTudo();
    // Teclas que o editor antigo simulava: as ações de edição do próprio motor.
    void hitDelete();
    void hitCtrlX();
    void hitCtrlV();

    // O marcador de um campo ("[[nome]]") no cursor da aba ativa: na visão visual, sobre a
    // seleção; na versão texto, no cursor, ficando também na área de transferência. No
    // código-fonte, nada.
    void inserirCampo(const QString& marcador) override;

    // A página inteira como está agora (as visões acertadas antes), e uma página inteira
    // escrita nas duas visões (o diálogo das cores).
    QString fontePagina();
    bool escreverPagina(const QString& fonte);

    // --- ferramentas do código-fonte ---
    void organizarCodigo(); // "Organizar o código"
    void compactarCodigo(); // "Compactar código"

    // --- busca no código-fonte ---
    bool mmoFindText(const QString& texto);
    void htmlFindSelectedText();
    bool localizarProximo(bool paraFrente);

    // --- barra ---
    void updateDisplay();
    void showPopMenu(QToolButton* botao, QMenu* menu);
    // Quanto custou, na linha da interface, a última atualização da barra (µs).
    qint64 custoUltimaAtualizacaoUs() const { return gCustoBarraUs; }

    // Troca de aba com as regras de acerto das visões (a do usuário e a do programa).
    void mudarAba(int aba);
    int abaAtual() const;

    // Controles (nomes do editor antigo).
    QWidget* pnlControl = nullptr;
    QToolButton *btnCut = nullptr, *btnCopy = nullptr, *btnPaste = nullptr;
    QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr,
                *btnStrikeOut = nullptr, *btnSubscript = nullptr, *btnSuperScript = nullptr;
    QToolButton *btnColor = nullptr, *btnDestacar = nullptr;
    QToolButton *btnLink = nullptr, *btnImage = nullptr, *btnUser2 = nullptr, *btnHR = nullptr;
    QToolButton *btnNumList = nullptr, *btnBullet = nullptr, *btnDecreaseIndent = nullptr,
                *btnIncreaseIndent = nullptr;
    QToolButton *btnAlignLeft = nullptr, *btnCenter = nullptr, *btnAlignRight = nullptr,
                *btnJustifyFull = nullptr;
    QToolButton *btnNew = nullptr, *btnOpen = nullptr, *SpeedButton5 = nullptr, *btnSave = nullptr,
                *SpeedButton10 = nullptr, *SpeedButton11 = nullptr, *btnInserirBloco = nullptr;
    QComboBox* cbFontName = nullptr;
    QToolButton* Button1 = nullptr;
    QComboBox* cbHeading = nullptr;
    QComboBox* cbTamanhoFonte = nullptr;
    QMenu* popImage = nullptr;
    QMenu* popInserir = nullptr;

    QTabWidget* pgcHTML = nullptr;
    QWidget* tbsHTML = nullptr;
    QWidget* tbsCode = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWebEngineView* WebBrowser1 = nullptr; // nulo até o motor nascer
    QLabel* lblCarregando = nullptr;
    QPlainTextEdit* mmoCode = nullptr;
    QPlainTextEdit* mmoText = nullptr;
    QLineEdit* edtLocalizarText = nullptr;
    QPushButton *btnLocalizar = nullptr, *btnProximo = nullptr, *btnAnterior = nullptr;
    QPushButton *btnOrganizar = nullptr, *btnCompactar = nullptr;
    QTimer tmProperty;

signals:
    // O código-fonte mudou por edição do usuário (a regra de importar ao colar).
    void mmoCodeChange();
    void motorIniciado();
    // Um documento carregado pelo motor (partida, "Abrir") respondeu e está editável.
    void documentoCarregado();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* montarBarra();
    QWidget* montarAbaCodigo();
    QToolButton* botao(const QString& nome, const QString& legenda, const QString& dica);
    void ligarBotoes();
    void criarMotor();
    void aoCarregar(bool ok);
    void sondarDocumento(int carga);
    void concluirPartida();
    void pgcHTMLChange(int nova);
    void paraCodigo();
    void paraVisual();
    void paraTexto();
    void preencherTexto();
    // Escreve o código-fonte na visão visual quando ela está atrasada.
    bool acertarVisual();
    void definirCodigoInterno(const QString& texto);
    void selecionarNoCodigo(qsizetype inicio, qsizetype fim);
    void aplicarEstadoBarra(const QVariantMap& e);
    void mostrarBarra(bool visivel);
    void emBreve(const QString& recurso);
    void montarMenus();
    // Cola HTML, como escrito, no cursor da visão visual (acertada antes; sem cursor, no
    // fim do corpo).
    bool colarNoCursor(const QString& html);
    // Troca o texto inteiro do código-fonte como uma edição (o Ctrl+Z desfaz).
    void trocarTextoCodigo(const QString& texto);

    DialogosEditor* gDialogos;
    std::unique_ptr<DialogosEditor> gDialogosProprios;
    EditorDocumento* gDoc = nullptr;
    RealceHtml* gRealce = nullptr;
    QStackedLayout* gPilhaVisual = nullptr;
    bool gMotorCriado = false;
    bool gMotorPronto = false;
    bool gPrimeiraCarga = true;
    int gCarga = 0;           // número da última carga de documento do motor
    int gCargaConfirmada = 0; // a última carga que respondeu (modo de edição ligado)
    int gSondas = 0;
    // A aba de texto abriu vazia antes do motor subir: preencher quando ele ficar pronto.
    bool gTextoPendente = false;
    int gTempoLimiteMs = 10000;
    // A visão visual já reflete o código-fonte (não precisa reescrever ao voltar para ela).
    bool gFonteSincronizada = false;
    // O código-fonte está sendo trocado pelo programa (não é edição do usuário).
    bool gMudandoCodigo = false;
    bool gTrocandoAba = false;
    int gAba = abaHTML;
    int gFormato = -1;
    bool gAtualizandoBarra = false;
    QElapsedTimer gDesdeLeituraBarra;
    qint64 gCustoBarraUs = 0;
};
