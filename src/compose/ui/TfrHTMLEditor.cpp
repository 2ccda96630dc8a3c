/*
 * Builds the message editor: a toolbar over three tabs. The first is a visual view backed by a web
 * engine view and EditorDocumento, the second the HTML source in a highlighted plain text editor,
 * and the third a plain-text version. The web engine is created lazily, on show or when first
 * needed. garantirMotor makes callers wait in a local event loop until the first document answers.
 * gFonteSincronizada records whether the visual view already holds what the source tab shows, and
 * pgcHTMLChange uses it on each tab change to copy in the right direction. Most buttons become
 * named commands sent to EditorDocumento, while clipboard and undo use the page's own web actions.
 */
#include "TfrHTMLEditor.h"

#include "DialogosEditor.h"
#include "EditorDocumento.h"
#include "RealceHtml.h"
#include "compose/BuscaFonte.h"
#include "compose/FerramentasFonte.h"
#include "compose/TagCorpo.h"
#include "core/ArquivoTexto.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "exclusion/ConfigUnsubscribe.h"
#include "exclusion/ConfiguracoesDescadastramento.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// O documento em branco da partida e o do botão "Novo".
// Os motores de hoje (e os leitores de e-mail) ignoram <basefont>: sem a folha de estilo o
// texto sairia na fonte serifada padrão, no editor e na caixa de entrada de quem recebe.
// O documento da partida leva a mesma folha do "Novo".
const QString gDocumentoNovo =
    QStringLiteral("<HTML><HEAD><STYLE>body {font-family: Arial}</STYLE> <basefont face=\"arial, "
                   "verdana\"></HEAD><BODY></BODY></HTML>");
// The startup text and the "Novo" text are the same string, so a fresh editor and a cleared one
// look alike.
const QString gDocumentoInicial = gDocumentoNovo;

// Desenhos pequenos dos botões de parágrafo (linhas, listas, recuos).
enum class Desenho {
    Esquerda,
    Centro,
    Direita,
    Justificado,
    Numerada,
    Marcadores,
    MenosRecuo,
    MaisRecuo,
    Copiar,
    Colar
};

// Each icon is drawn on an 18×18 transparent pixmap with antialiasing off, so one-pixel lines stay
// sharp. Copy and paste are drawn as rectangles and return early. The other icons share four
// horizontal lines.
QIcon icone(Desenho d) {
    QPixmap p(18, 18);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, false);
    const QColor cor(0x33, 0x41, 0x55);
    if (d == Desenho::Copiar || d == Desenho::Colar) {
        g.setPen(QPen(cor, 1.4));
        if (d == Desenho::Copiar) {
            g.setBrush(Qt::white);
            g.drawRect(2, 2, 9, 11);
            g.drawRect(7, 5, 9, 11);
        } else {
            g.setBrush(QColor(0xe8, 0xd3, 0xa8));
            g.drawRect(3, 3, 12, 13);
            g.setBrush(Qt::white);
            g.drawRect(6, 1, 6, 4);
            g.drawLine(6, 9, 12, 9);
            g.drawLine(6, 12, 12, 12);
        }
        return QIcon(p);
    }
    g.setPen(QPen(cor, 1.6));
    // The four line heights. Odd indices (y 7 and 15) are the short lines in the alignment icons.
    const int ys[] = {3, 7, 11, 15};
    for (int i = 0; i < 4; ++i) {
        const int y = ys[i];
        const bool curta = i % 2 == 1;
        switch (d) {
        case Desenho::Esquerda:
            // Left alignment: long lines run from x 2 to 16, and short ones stop at 11, so every
            // line shares the left edge.
            g.drawLine(2, y, curta ? 11 : 16, y);
            break;
        case Desenho::Centro:
            g.drawLine(curta ? 5 : 2, y, curta ? 13 : 16, y);
            break;
        case Desenho::Direita:
            g.drawLine(curta ? 7 : 2, y, 16, y);
            break;
        case Desenho::Justificado:
            g.drawLine(2, y, 16, y);
            break;
        case Desenho::Numerada:
        case Desenho::Marcadores:
            g.drawLine(7, y, 16, y);
            if (d == Desenho::Marcadores) {
                g.setBrush(cor);
                g.drawEllipse(QPointF(3, y), 1.2, 1.2);
                g.setBrush(Qt::NoBrush);
            } else {
                QFont f = g.font();
                f.setPixelSize(5);
                g.setFont(f);
                // Numbered list: the digits 1 to 4 in a 5-pixel font, centred in a 6×6 box to the
                // left of each line.
                g.drawText(QRect(0, y - 3, 6, 6), Qt::AlignCenter, QString::number(i + 1));
            }
            break;
        case Desenho::MenosRecuo:
        case Desenho::MaisRecuo:
            // Indent icons: the first and last lines are full width, and the middle two start at x
            // 8 to leave room for the arrow.
            g.drawLine(i == 0 || i == 3 ? 2 : 8, y, 16, y);
            break;
        case Desenho::Copiar:
        case Desenho::Colar:
            break; // desenhados acima
        }
    }
    if (d == Desenho::MenosRecuo || d == Desenho::MaisRecuo) {
        g.setBrush(cor);
        // The triangle points right, into the text, for more indent, and left for less. Both sit
        // over the two shortened middle lines.
        const QPolygonF seta = d == Desenho::MaisRecuo
                                   ? QPolygonF({QPointF(2, 6), QPointF(6, 9), QPointF(2, 12)})
                                   : QPolygonF({QPointF(6, 6), QPointF(2, 9), QPointF(6, 12)});
        g.drawPolygon(seta);
    }
    return QIcon(p);
}

// Uma letra desenhada com uma faixa de cor embaixo (cor do texto, cor de destaque).
QIcon iconeCor(const QString& letra, const QColor& faixa, bool fundo) {
    // With fundo set, the letter sits on a lighter tint of the stripe color, like a highlighter.
    // The stripe at y 14 to 16 always shows the color itself, for both the text-color and the
    // highlight buttons.
    QPixmap p(18, 18);
    p.fill(Qt::transparent);
    QPainter g(&p);
    if (fundo)
        g.fillRect(QRect(1, 1, 16, 12), faixa.lighter(120));
    QFont f = g.font();
    f.setPixelSize(12);
    f.setBold(true);
    g.setFont(f);
    g.setPen(QColor(0x33, 0x41, 0x55));
    g.drawText(QRect(0, 0, 18, 14), Qt::AlignCenter, letra);
    g.fillRect(QRect(2, 14, 14, 3), faixa);
    return QIcon(p);
}

} // namespace

// dialogos may be null. The editor then owns a default set of dialogs, kept in gDialogosProprios
// for as long as the widget lives. Every later dialog call goes through gDialogos, whichever one
// was chosen.
TfrHTMLEditor::TfrHTMLEditor(QWidget* parent, DialogosEditor* dialogos)
    : QWidget(parent), gDialogos(dialogos) {
    if (!gDialogos) {
        gDialogosProprios = std::make_unique<DialogosEditorPadrao>();
        gDialogos = gDialogosProprios.get();
    }
    setObjectName(QStringLiteral("frHTMLEditor1"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);

    // montarBarra assigns pnlControl itself before creating any button, because botao parents each
    // button to it.
    pnlControl = montarBarra();
    lay->addWidget(pnlControl);

    pgcHTML = new QTabWidget(this);
    pgcHTML->setObjectName(QStringLiteral("pgcHTML"));
    pgcHTML->setDocumentMode(true);

    tbsHTML = new QWidget(pgcHTML);
    tbsHTML->setObjectName(QStringLiteral("tbsHTML"));
    // The HTML tab starts with only a loading label. criarMotor later adds the web view to this
    // stacked layout and makes it the current page.
    gPilhaVisual = new QStackedLayout(tbsHTML);
    lblCarregando = new QLabel(QStringLiteral("Carregando o editor..."), tbsHTML);
    lblCarregando->setAlignment(Qt::AlignCenter);
    lblCarregando->setStyleSheet(QStringLiteral("background:white;color:#6b7785;"));
    gPilhaVisual->addWidget(lblCarregando);
    // abaAtual compares the tab widget's index with abaHTML, abaCodigo and abaTexto, so the order
    // of these addTab calls has to agree with those values.
    pgcHTML->addTab(tbsHTML, QStringLiteral("HTML"));

    tbsCode = montarAbaCodigo();
    pgcHTML->addTab(tbsCode, QStringLiteral("Código-fonte"));

    TabSheet1 = new QWidget(pgcHTML);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* layTexto = new QVBoxLayout(TabSheet1);
    layTexto->setContentsMargins(0, 0, 0, 0);
    mmoText = new QPlainTextEdit(TabSheet1);
    mmoText->setObjectName(QStringLiteral("mmoText"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSize(10);
    mmoText->setFont(courier);
    mmoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layTexto->addWidget(mmoText);
    pgcHTML->addTab(TabSheet1, QStringLiteral("Versão texto"));

    lay->addWidget(pgcHTML, 1);
    // Every tab change, by the user or by mudarAba, goes through pgcHTMLChange, which copies
    // content between the views.
    connect(pgcHTML, &QTabWidget::currentChanged, this, &TfrHTMLEditor::pgcHTMLChange);

    // While the editor is shown (the timer starts in showEvent), the toolbar re-reads the
    // formatting under the cursor once a second.
    tmProperty.setInterval(1000);
    connect(&tmProperty, &QTimer::timeout, this, &TfrHTMLEditor::updateDisplay);
    ligarBotoes();
}

TfrHTMLEditor::~TfrHTMLEditor() = default;

// Every toolbar button is parented to pnlControl, so montarBarra must set pnlControl before
// calling this.
QToolButton* TfrHTMLEditor::botao(const QString& nome, const QString& legenda,
                                  const QString& dica) {
    auto* b = new QToolButton(pnlControl);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setAutoRaise(true);
    // With no focus policy, a click leaves keyboard focus where it was, so a command acts on the
    // web view's current selection.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(26, 26);
    return b;
}

QWidget* TfrHTMLEditor::montarBarra() {
    pnlControl = new QWidget(this);
    pnlControl->setObjectName(QStringLiteral("pnlControl"));
    pnlControl->setStyleSheet(
        QStringLiteral("QWidget#pnlControl{background:#f3f6fa;border:1px solid #d5dde6;"
                       "border-radius:4px;}"
                       "QToolButton{font-size:10pt;padding:2px 4px;}"
                       "QToolButton:checked{background:#cfe2f5;border:1px solid #8bb4dc;"
                       "border-radius:3px;}"));
    auto* v = new QVBoxLayout(pnlControl);
    v->setContentsMargins(4, 3, 4, 3);
    v->setSpacing(2);
    auto* l1 = new QHBoxLayout;
    auto* l2 = new QHBoxLayout;
    l1->setSpacing(1);
    l2->setSpacing(3);
    v->addLayout(l1);
    v->addLayout(l2);
    auto separador = [this](QHBoxLayout* l) {
        auto* s = new QFrame(pnlControl);
        s->setFrameShape(QFrame::VLine);
        s->setStyleSheet(QStringLiteral("color:#cfd8e3;"));
        l->addWidget(s);
    };
    const QStyle* st = style();

    btnNew = botao(QStringLiteral("btnNew"), QString(), QStringLiteral("Novo"));
    btnNew->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    btnOpen = botao(QStringLiteral("btnOpen"), QString(), QStringLiteral("Abrir"));
    btnOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    btnSave = botao(QStringLiteral("btnSave"), QString(), QStringLiteral("Salvar"));
    btnSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton5 =
        botao(QStringLiteral("SpeedButton5"), QString(),
              QStringLiteral("Propriedades da página (imagem de fundo, cor dos links etc.)"));
    SpeedButton5->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton10 = botao(QStringLiteral("SpeedButton10"), QString(), QStringLiteral("Desfazer"));
    SpeedButton10->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    SpeedButton11 = botao(QStringLiteral("SpeedButton11"), QString(), QStringLiteral("Refazer"));
    SpeedButton11->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    btnCut = botao(QStringLiteral("btnCut"), QStringLiteral("✂"),
                   QStringLiteral("Recortar (Copiar para a área de Transferência)"));
    btnCopy = botao(QStringLiteral("btnCopy"), QString(), QStringLiteral("Copiar para a memória"));
    btnCopy->setIcon(icone(Desenho::Copiar));
    btnPaste = botao(QStringLiteral("btnPaste"), QString(),
                     QStringLiteral("Colar da Área de Transferência"));
    btnPaste->setIcon(icone(Desenho::Colar));
    btnBold = botao(QStringLiteral("btnBold"), QStringLiteral("B"), QStringLiteral("Negrito"));
    btnItalic = botao(QStringLiteral("btnItalic"), QStringLiteral("I"), QStringLiteral("Itálico"));
    btnUnderline =
        botao(QStringLiteral("btnUnderline"), QStringLiteral("U"), QStringLiteral("Sublinhado"));
    btnStrikeOut =
        botao(QStringLiteral("btnStrikeOut"), QStringLiteral("S"), QStringLiteral("Riscado"));
    btnSubscript =
        botao(QStringLiteral("btnSubscript"), QStringLiteral("x₂"), QStringLiteral("Subscrito"));
    btnSuperScript = botao(QStringLiteral("btnSuperScript"), QStringLiteral("x²"),
                           QStringLiteral("Sobrescrito"));
    {
        QFont f = btnBold->font();
        f.setBold(true);
        btnBold->setFont(f);
        f = btnItalic->font();
        f.setItalic(true);
        btnItalic->setFont(f);
        f = btnUnderline->font();
        f.setUnderline(true);
        btnUnderline->setFont(f);
        f = btnStrikeOut->font();
        f.setStrikeOut(true);
        btnStrikeOut->setFont(f);
    }
    btnColor = botao(QStringLiteral("btnColor"), QString(), QStringLiteral("Cor do texto"));
    btnColor->setIcon(iconeCor(QStringLiteral("A"), QColor(0xd0, 0x21, 0x21), false));
    btnDestacar =
        botao(QStringLiteral("btnDestacar"), QString(), QStringLiteral("Destacar (cor de fundo)"));
    btnDestacar->setIcon(iconeCor(QStringLiteral("ab"), QColor(0xff, 0xe0, 0x3a), true));
    btnLink =
        botao(QStringLiteral("btnLink"), QStringLiteral("link"), QStringLiteral("Inserir link"));
    btnImage = botao(QStringLiteral("btnImage"), QStringLiteral("imagem"),
                     QStringLiteral("Inserir imagem"));
    btnUser2 =
        botao(QStringLiteral("btnUser2"), QStringLiteral("▦"), QStringLiteral("Inserir tabela"));
    btnHR = botao(QStringLiteral("btnHR"), QStringLiteral("―"),
                  QStringLiteral("Inserir linha horizontal"));
    btnInserirBloco = botao(QStringLiteral("btnInserirBloco"), QStringLiteral("Inserir bloco"),
                            QStringLiteral("Inserir bloco"));

    for (QToolButton* b : {btnNew, btnOpen, btnSave, SpeedButton5})
        l1->addWidget(b);
    separador(l1);
    l1->addWidget(SpeedButton10);
    l1->addWidget(SpeedButton11);
    separador(l1);
    for (QToolButton* b : {btnCut, btnCopy, btnPaste})
        l1->addWidget(b);
    separador(l1);
    for (QToolButton* b :
         {btnBold, btnItalic, btnUnderline, btnStrikeOut, btnSubscript, btnSuperScript})
        l1->addWidget(b);
    separador(l1);
    l1->addWidget(btnColor);
    l1->addWidget(btnDestacar);
    separador(l1);
    for (QToolButton* b : {btnLink, btnImage, btnUser2, btnHR})
        l1->addWidget(b);
    separador(l1);
    l1->addWidget(btnInserirBloco);
    l1->addStretch(1);

    cbFontName = new QComboBox(pnlControl);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setToolTip(QStringLiteral("Nome da fonte"));
    cbFontName->setEditable(true);
    cbFontName->setInsertPolicy(QComboBox::NoInsert);
    cbFontName->setMinimumWidth(170);
    cbFontName->setMaxVisibleItems(20);
    cbTamanhoFonte = new QComboBox(pnlControl);
    cbTamanhoFonte->setObjectName(QStringLiteral("cbTamanhoFonte"));
    cbTamanhoFonte->setToolTip(QStringLiteral("Tamanho da fonte"));
    // Sizes 1 to 7 sit at indices 0 to 6. Index 2 is size 3, the same size aplicarTitulo uses for
    // "Normal".
    for (int i = 1; i <= 7; ++i)
        cbTamanhoFonte->addItem(QString::number(i));
    cbTamanhoFonte->setCurrentIndex(2);
    cbHeading = new QComboBox(pnlControl);
    cbHeading->setObjectName(QStringLiteral("cbHeading"));
    cbHeading->setToolTip(QStringLiteral("Título"));
    cbHeading->addItems({QStringLiteral("Normal"), QStringLiteral("Título 1 <H1>"),
                         QStringLiteral("Título 2 <H2>"), QStringLiteral("Título 3 <H3>")});
    Button1 = botao(QStringLiteral("Button1"), QStringLiteral("Limpar formatação"),
                    QStringLiteral("Limpar formatação"));
    btnNumList = botao(QStringLiteral("btnNumList"), QString(), QStringLiteral("Lista numerada"));
    btnNumList->setIcon(icone(Desenho::Numerada));
    btnBullet = botao(QStringLiteral("btnBullet"), QString(), QStringLiteral("Lista"));
    btnBullet->setIcon(icone(Desenho::Marcadores));
    btnDecreaseIndent =
        botao(QStringLiteral("btnDecreaseIndent"), QString(), QStringLiteral("Remover recuo"));
    btnDecreaseIndent->setIcon(icone(Desenho::MenosRecuo));
    btnIncreaseIndent =
        botao(QStringLiteral("btnIncreaseIndent"), QString(), QStringLiteral("Adicionar recuo"));
    btnIncreaseIndent->setIcon(icone(Desenho::MaisRecuo));
    btnAlignLeft =
        botao(QStringLiteral("btnAlignLeft"), QString(), QStringLiteral("Alinhamento: esquerda"));
    btnAlignLeft->setIcon(icone(Desenho::Esquerda));
    btnCenter =
        botao(QStringLiteral("btnCenter"), QString(), QStringLiteral("Alinhamento: centro"));
    btnCenter->setIcon(icone(Desenho::Centro));
    btnAlignRight =
        botao(QStringLiteral("btnAlignRight"), QString(), QStringLiteral("Alinhamento: direita"));
    btnAlignRight->setIcon(icone(Desenho::Direita));
    btnJustifyFull = botao(QStringLiteral("btnJustifyFull"), QString(),
                           QStringLiteral("Alinhamento: justificado"));
    btnJustifyFull->setIcon(icone(Desenho::Justificado));

    l2->addWidget(cbFontName);
    l2->addWidget(cbTamanhoFonte);
    l2->addWidget(cbHeading);
    l2->addWidget(Button1);
    separador(l2);
    for (QToolButton* b : {btnNumList, btnBullet, btnDecreaseIndent, btnIncreaseIndent})
        l2->addWidget(b);
    separador(l2);
    for (QToolButton* b : {btnAlignLeft, btnCenter, btnAlignRight, btnJustifyFull})
        l2->addWidget(b);
    l2->addStretch(1);

    // Only toggles are checkable. aplicarEstadoBarra keeps their checked state in line with the
    // document under the cursor.
    for (QToolButton* b :
         {btnBold, btnItalic, btnUnderline, btnStrikeOut, btnSubscript, btnSuperScript, btnNumList,
          btnBullet, btnAlignLeft, btnCenter, btnAlignRight, btnJustifyFull})
        b->setCheckable(true);

    // Both menus belong to the editor rather than the bar; montarMenus fills them once the buttons
    // exist.
    popImage = new QMenu(this);
    popImage->setObjectName(QStringLiteral("popImage"));
    popInserir = new QMenu(this);
    popInserir->setObjectName(QStringLiteral("popInserir"));
    return pnlControl;
}

QWidget* TfrHTMLEditor::montarAbaCodigo() {
    auto* aba = new QWidget(pgcHTML);
    aba->setObjectName(QStringLiteral("tbsCode"));
    auto* v = new QVBoxLayout(aba);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    mmoCode = new QPlainTextEdit(aba);
    mmoCode->setObjectName(QStringLiteral("mmoCode"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    mmoCode->setFont(mono);
    mmoCode->setStyleSheet(QStringLiteral(
        "QPlainTextEdit{background:#2D0922;color:white;selection-background-color:#8a3d72;"
        "selection-color:white;}"));
    // Tab stops are four spaces wide in the monospace font, so indented source lines up as in a
    // text editor.
    mmoCode->setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')) * 4);
    // The highlighter is attached to the code document and recolors it on every change.
    // trocarTextoCodigo and definirCodigoInterno both trigger a full pass.
    gRealce = new RealceHtml(mmoCode->document());
    v->addWidget(mmoCode, 1);

    auto* barra = new QHBoxLayout;
    barra->setSpacing(4);
    edtLocalizarText = new QLineEdit(aba);
    edtLocalizarText->setObjectName(QStringLiteral("edtLocalizarText"));
    edtLocalizarText->setPlaceholderText(QStringLiteral("Texto a localizar (Ctrl+L)"));
    btnLocalizar = new QPushButton(QStringLiteral("Localizar"), aba);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnProximo = new QPushButton(QStringLiteral("Próximo"), aba);
    btnProximo->setObjectName(QStringLiteral("btnProximo"));
    btnAnterior = new QPushButton(QStringLiteral("Anterior"), aba);
    btnAnterior->setObjectName(QStringLiteral("btnAnterior"));
    btnOrganizar = new QPushButton(QStringLiteral("Organizar o código"), aba);
    btnOrganizar->setObjectName(QStringLiteral("btnOrganizar"));
    btnOrganizar->setToolTip(QStringLiteral("Organiza a formatação do código-fonte"));
    btnCompactar = new QPushButton(QStringLiteral("Compactar código"), aba);
    btnCompactar->setObjectName(QStringLiteral("btnCompactar"));
    btnCompactar->setToolTip(
        QStringLiteral("Elimina caracteres inúteis para que o código ocupe menos espaço"));
    barra->addWidget(edtLocalizarText, 1);
    barra->addWidget(btnLocalizar);
    barra->addWidget(btnProximo);
    barra->addWidget(btnAnterior);
    barra->addSpacing(12);
    barra->addWidget(btnOrganizar);
    barra->addWidget(btnCompactar);
    v->addLayout(barra);

    // Enter in the search box and the Localizar button do the same search from the start of the
    // text. Próximo and Anterior continue from the current selection.
    connect(edtLocalizarText, &QLineEdit::returnPressed, this,
            [this] { mmoFindText(edtLocalizarText->text()); });
    connect(btnLocalizar, &QPushButton::clicked, this,
            [this] { mmoFindText(edtLocalizarText->text()); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { localizarProximo(true); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { localizarProximo(false); });
    connect(btnOrganizar, &QPushButton::clicked, this, &TfrHTMLEditor::organizarCodigo);
    connect(btnCompactar, &QPushButton::clicked, this, &TfrHTMLEditor::compactarCodigo);
    auto* ctrlL = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), mmoCode);
    // WidgetShortcut: Ctrl+L only jumps to the search box while the code editor itself has focus.
    ctrlL->setContext(Qt::WidgetShortcut);
    connect(ctrlL, &QShortcut::activated, this, [this] {
        edtLocalizarText->setFocus();
        edtLocalizarText->selectAll();
    });
    // Edits made by the program set gMudandoCodigo around the change, so they don't count as the
    // source getting ahead. A user's edit clears gFonteSincronizada, so the visual view is
    // refreshed from the source before it is trusted again.
    connect(mmoCode, &QPlainTextEdit::textChanged, this, [this] {
        if (gMudandoCodigo)
            return;
        gFonteSincronizada = false;
        emit mmoCodeChange();
    });
    return aba;
}

void TfrHTMLEditor::ligarBotoes() {
    // Each formatting button sends its command by name and then refreshes the toolbar at once, so
    // the checked state doesn't wait for the next timer tick.
    auto comando = [this](QToolButton* b, const char* nome) {
        const QString n = QString::fromLatin1(nome);
        connect(b, &QToolButton::clicked, this, [this, n] {
            executarComando(n);
            updateDisplay();
        });
    };
    // garantirMotor may block until the engine is up. If it times out, the click does nothing.
    auto acao = [this](QToolButton* b, QWebEnginePage::WebAction a) {
        connect(b, &QToolButton::clicked, this, [this, a] {
            if (garantirMotor())
                WebBrowser1->page()->triggerAction(a);
        });
    };
    comando(btnBold, "bold");
    comando(btnItalic, "italic");
    comando(btnUnderline, "underline");
    comando(btnStrikeOut, "strikeThrough");
    comando(btnNumList, "insertOrderedList");
    comando(btnBullet, "insertUnorderedList");
    comando(btnAlignLeft, "justifyLeft");
    comando(btnCenter, "justifyCenter");
    comando(btnAlignRight, "justifyRight");
    comando(btnJustifyFull, "justifyFull");
    comando(btnDecreaseIndent, "outdent");
    comando(btnIncreaseIndent, "indent");
    comando(btnHR, "insertHorizontalRule");
    comando(btnSubscript, "subscript");
    comando(btnSuperScript, "superscript");
    comando(Button1, "removeFormat");
    // A área de transferência e o desfazer vão pelas ações do próprio motor: os comandos
    // de script não têm permissão de ler a área de transferência.
    acao(btnCut, QWebEnginePage::Cut);
    acao(btnCopy, QWebEnginePage::Copy);
    acao(btnPaste, QWebEnginePage::Paste);
    acao(SpeedButton10, QWebEnginePage::Undo);
    acao(SpeedButton11, QWebEnginePage::Redo);
    // Link, color and font actions first ask for a value; a cancelled dialog applies nothing.
    connect(btnLink, &QToolButton::clicked, this, &TfrHTMLEditor::inserirLink);
    connect(btnColor, &QToolButton::clicked, this, [this] {
        if (const auto c = gDialogos->escolherCor(this, Qt::black, QStringLiteral("Cor do texto")))
            aplicarCorTexto(*c);
    });
    connect(btnDestacar, &QToolButton::clicked, this, [this] {
        if (const auto c =
                gDialogos->escolherCor(this, Qt::yellow, QStringLiteral("Cor de destaque")))
            aplicarCorFundo(*c);
    });
    // A font is applied both when picked from the list and when typed and confirmed with Enter.
    connect(cbFontName, &QComboBox::activated, this,
            [this] { aplicarFonte(cbFontName->currentText()); });
    connect(cbFontName->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { aplicarFonte(cbFontName->currentText()); });
    // The combo index is zero-based, so index 0 sends size 1 and index 6 sends size 7.
    connect(cbTamanhoFonte, &QComboBox::activated, this, [this](int i) { aplicarTamanho(i + 1); });
    connect(cbHeading, &QComboBox::activated, this, &TfrHTMLEditor::aplicarTitulo);
    connect(btnNew, &QToolButton::clicked, this, &TfrHTMLEditor::novoDocumento);
    // A blank or whitespace-only answer, as from a cancelled dialog, opens nothing.
    connect(btnOpen, &QToolButton::clicked, this, [this] {
        const QString c = gDialogos->arquivoParaAbrir(this);
        if (!c.trimmed().isEmpty())
            abrirArquivo(c);
    });
    // An empty path skips saving. A failed save shows only the file name in the error, not the
    // whole path.
    connect(btnSave, &QToolButton::clicked, this, [this] {
        const QString c = gDialogos->arquivoParaSalvar(this);
        if (!c.isEmpty() && !salvarArquivo(c))
            msgErro(QStringLiteral("Não foi possível salvar o arquivo %1.")
                        .arg(QFileInfo(c).fileName()));
    });
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrHTMLEditor::pageProperties2);

    // montarMenus needs btnInserirBloco and both menus, so it runs after montarBarra.
    montarMenus();
    connect(btnImage, &QToolButton::clicked, this, [this] { showPopMenu(btnImage, popImage); });
    connect(btnUser2, &QToolButton::clicked, this, &TfrHTMLEditor::inserirTabela);
    // A click on the main part of the button only shows the coming-soon message. The blocks
    // themselves are in the arrow menu built in montarMenus.
    connect(btnInserirBloco, &QToolButton::clicked, this,
            [this] { emBreve(QStringLiteral("A inserção de blocos prontos")); });
}

void TfrHTMLEditor::montarMenus() {
    popImage->setToolTipsVisible(true);
    popImage->addAction(QStringLiteral("Imagem do computador (recomendado)"), this,
                        &TfrHTMLEditor::CarregarImagemCpu);
    popImage->addAction(QStringLiteral("Inserir endereço de imagem (URL)"), this,
                        [this] { usarImagemViaURL(QString()); });
    // As janelas do servidor de imagens e da base via FTP ainda não estão ligadas aqui:
    // os itens aparecem, apagados, e dizem por quê.
    QAction* servidor = popImage->addAction(QStringLiteral("Usar servidor do Vexilo (fácil)"));
    // Object names let the disabled entries be found without relying on their captions.
    servidor->setObjectName(QStringLiteral("mnuServidorImagens"));
    QAction* ftp = popImage->addAction(QStringLiteral("Usar sua base de imagens (via FTP)"));
    ftp->setObjectName(QStringLiteral("mnuBaseFtp"));
    for (QAction* a : {servidor, ftp}) {
        a->setEnabled(false);
        a->setToolTip(QStringLiteral("Disponível numa próxima versão do Vexilo"));
    }

    // Os blocos prontos: o menu da seta do botão "Inserir bloco".
    for (const TrechosHtml::Trecho t : TrechosHtml::todos()) {
        if (t == TrechosHtml::Trecho::Descadastramento)
            popInserir->addSeparator();
        popInserir->addAction(TrechosHtml::legenda(t), this, [this, t] { inserirTrecho(t); });
    }
    btnInserirBloco->setMenu(popInserir);
    // MenuButtonPopup splits the button: the arrow opens popInserir, and the body emits clicked.
    btnInserirBloco->setPopupMode(QToolButton::MenuButtonPopup);
}

// Used by buttons whose feature is not wired yet; recurso is the start of the sentence shown.
void TfrHTMLEditor::emBreve(const QString& recurso) {
    msgInformacao(recurso + QStringLiteral(" chega numa próxima versão do Vexilo."));
}

void TfrHTMLEditor::showPopMenu(QToolButton* botao, QMenu* menu) {
    QFont f = menu->font();
    f.setPointSize(12);
    menu->setFont(f);
    // The menu opens just below the button's bottom-left corner, in a 12-point font.
    menu->popup(botao->mapToGlobal(QPoint(0, botao->height())));
}

// ---------------------------------------------------------------------------- motor

void TfrHTMLEditor::setTempoLimite(int ms) {
    // The timeout is kept for a document not yet created and passed on to one that exists, so
    // criarMotor can apply it later.
    gTempoLimiteMs = ms;
    if (gDoc)
        gDoc->setTempoLimite(ms);
}

// Deferred to the event loop so the caller returns first. criarMotor checks gMotorCriado again, in
// case showEvent already queued it.
void TfrHTMLEditor::inicializaEditor() {
    if (gMotorCriado)
        return;
    QTimer::singleShot(0, this, &TfrHTMLEditor::criarMotor);
}

void TfrHTMLEditor::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A página da mensagem apareceu: o motor é preciso já, mas depois desta pintura.
    if (!gMotorCriado)
        QTimer::singleShot(0, this, &TfrHTMLEditor::criarMotor);
    // The toolbar refresh runs only after the editor has been shown; updateDisplay also returns
    // early when hidden.
    tmProperty.start();
}

// Creates the web view once and loads the startup document. The engine only counts as ready later,
// when concluirPartida runs after that document answers a probe.
void TfrHTMLEditor::criarMotor() {
    if (gMotorCriado)
        return;
    // Set before anything else, so a second queued call (from showEvent and inicializaEditor both)
    // returns at once.
    gMotorCriado = true;
    WebBrowser1 = new QWebEngineView(tbsHTML);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* s = WebBrowser1->page()->settings();
    // Os scripts da mensagem nunca rodam no editor; os nossos rodam num mundo à parte.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // EditorDocumento talks to this page and is parented to the editor. gDoc stays null until
    // here, which is why the methods that use it check the engine first.
    gDoc = new EditorDocumento(WebBrowser1->page(), this);
    gDoc->setTempoLimite(gTempoLimiteMs);
    // Every load, the startup one and abrirArquivo's alike, goes through aoCarregar and its
    // probing.
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, &TfrHTMLEditor::aoCarregar);
    // The view joins the stacked layout next to the loading label and replaces it as the visible
    // page.
    gPilhaVisual->addWidget(WebBrowser1);
    // À vista desde já: uma visão escondida de propósito, que nunca apareceu, deixa os
    // scripts sem resposta.
    gPilhaVisual->setCurrentWidget(WebBrowser1);
    // A pasta do programa como endereço base: imagens do computador (caminhos locais)
    // aparecem na visão visual, e as da internet também.
    WebBrowser1->setHtml(gDocumentoInicial, QUrl::fromLocalFile(Pasta::programa()));
}

void TfrHTMLEditor::aoCarregar(bool) {
    if (!gDoc)
        return;
    // Um script pedido logo depois do fim da carga pode se perder (a visão escondida
    // ainda está trocando de documento por dentro) e a resposta nunca vem. Então o
    // documento novo é sondado a cada pouco até responder; cada carga tem o seu número,
    // e uma resposta atrasada de uma carga anterior não conta.
    ++gCarga;
    // Resetting the count gives each load its own budget of probes.
    gSondas = 0;
    sondarDocumento(gCarga);
}

void TfrHTMLEditor::sondarDocumento(int carga) {
    if (!gDoc || carga != gCarga || gCargaConfirmada == carga)
        return;
    // The callback of ligarModoEdicao is the sign that the document answers. The first answer for
    // the current load confirms it. Later answers, or ones for an older load, are dropped by the
    // check inside.
    gDoc->ligarModoEdicao([this, carga](bool) {
        if (carga != gCarga || gCargaConfirmada == carga)
            return;
        // abrirArquivo compares gCargaConfirmada before and after a load to tell whether the new
        // document answered.
        gCargaConfirmada = carga;
        // Fora deste retorno: o que vem depois conversa com o motor e espera respostas.
        QTimer::singleShot(0, this, [this] {
            // Only the first confirmed load finishes startup. Every confirmed load emits
            // documentoCarregado, which abrirArquivo waits on.
            if (gPrimeiraCarga) {
                gPrimeiraCarga = false;
                concluirPartida();
            }
            emit documentoCarregado();
        });
    });
    // Probes repeat every 250 ms, up to 120 times (about 30 seconds per load). They stop early
    // once the load is confirmed, by the check at the top.
    if (++gSondas < 120)
        QTimer::singleShot(250, this, [this, carga] { sondarDocumento(carga); });
}

void TfrHTMLEditor::concluirPartida() {
    // The engine counts as ready only from here on. If the source was typed or loaded while the
    // engine was starting, it is sent to the visual view. An empty source is taken as already in
    // step, so the blank startup document is kept.
    gMotorPronto = true;
    // O que chegou ao código-fonte enquanto o motor subia vai para a visão visual.
    if (!gFonteSincronizada && !mmoCode->toPlainText().isEmpty())
        acertarVisual();
    else if (mmoCode->toPlainText().isEmpty())
        gFonteSincronizada = true;
    // A text tab opened before startup is filled now, but only if it is still the current tab.
    // Otherwise paraTexto fills it on the next visit, since it is still empty.
    if (gTextoPendente && abaAtual() == abaTexto)
        preencherTexto();
    emit motorIniciado();
}

// Returns whether the engine is ready, so every caller must cope with false. Meanwhile the caller
// waits in a local event loop until motorIniciado or the timeout. User input is excluded, so
// clicks don't run other editor code during the wait.
bool TfrHTMLEditor::garantirMotor() {
    if (gMotorPronto)
        return true;
    // criarMotor returns at once if the engine already exists; it only starts the engine, and
    // readiness comes through events.
    criarMotor();
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    connect(this, &TfrHTMLEditor::motorIniciado, &laco, &QEventLoop::quit);
    // A primeira subida do motor leva mais que uma conversa comum.
    limite.start(qMax(gTempoLimiteMs, 20000));
    // The wait is at least 20 seconds. With gTempoLimiteMs at 5000 it is 20 s; at 30000 it is 30
    // s.
    if (!gMotorPronto)
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    return gMotorPronto;
}

// ---------------------------------------------------------------------------- documento

void TfrHTMLEditor::povoaFontes() {
    // The text in the edit field is saved because clear() empties it along with the items.
    const QString atual = cbFontName->currentText();
    cbFontName->clear();
    // Private system families are left out of the list.
    for (const QString& f : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(f))
            cbFontName->addItem(f);
    cbFontName->setEditText(atual);
}

// Reads straight from the visual document; an unready engine gives an empty string.
QString TfrHTMLEditor::getFullSourceCode() {
    if (!garantirMotor())
        return {};
    return gDoc->getFullSourceCode();
}

// Writes straight to the visual document without touching the code tab or the sync flag; callers
// that need both views in step set them afterwards.
bool TfrHTMLEditor::setSourceCode(const QString& texto) {
    if (!garantirMotor())
        return false;
    return gDoc->setSourceCode(texto);
}

// Line endings become \n, whether they came as CRLF or a lone CR. corpoHtml turns them back into
// CRLF. gMudandoCodigo keeps the textChanged handler from treating this as a user edit.
void TfrHTMLEditor::definirCodigoInterno(const QString& texto) {
    gMudandoCodigo = true;
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mmoCode->setPlainText(t);
    gMudandoCodigo = false;
}

// Unlike definirCodigoInterno, this marks the source as newer than the visual view, so the next
// acertarVisual sends it there.
void TfrHTMLEditor::definirCodigo(const QString& html) {
    definirCodigoInterno(html);
    gFonteSincronizada = false;
}

// Sends the code tab's text to the visual view only when the source is ahead. If setSourceCode
// fails, the flag stays false so a later call tries again.
bool TfrHTMLEditor::acertarVisual() {
    if (gFonteSincronizada)
        return true;
    if (!garantirMotor())
        return false;
    const bool ok = gDoc->setSourceCode(mmoCode->toPlainText());
    if (ok)
        gFonteSincronizada = true;
    return ok;
}

// Brings the two views into step in whichever direction holds the newest copy. If the code tab is
// open or the source changed, the source goes to the visual view. Otherwise the visual document's
// source replaces the text in the code tab.
void TfrHTMLEditor::updateSource() {
    if (abaAtual() == abaCodigo || !gFonteSincronizada) {
        // O código-fonte é a cópia mais nova. Sem motor ainda, ele fica como está e a
        // visão visual o recebe quando subir.
        if (gMotorPronto)
            acertarVisual();
        return;
    }
    if (!gMotorPronto)
        return;
    // Needs the ok flag: an empty answer from an engine that didn't respond must not wipe the code
    // tab.
    bool ok = false;
    const QString fonte = gDoc->getFullSourceCode(&ok);
    if (!ok)
        return; // motor sem resposta: o código-fonte fica como estava
    definirCodigoInterno(fonte);
    gFonteSincronizada = true;
}

// The body always comes from the code tab after updateSource. Lines go out as CRLF, so an internal
// "a\nb" becomes "a\r\nb".
QString TfrHTMLEditor::corpoHtml() {
    updateSource();
    QString t = mmoCode->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// Reads the text tab as it stands, without filling it; an empty tab gives an empty body.
QString TfrHTMLEditor::corpoTexto() const {
    QString t = mmoText->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void TfrHTMLEditor::setCorpoTexto(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mmoText->setPlainText(t);
}

QString TfrHTMLEditor::getSelectedHTML() {
    if (!garantirMotor())
        return {};
    return gDoc->getSelectedHTML();
}

// The HTML is given to the code tab and marked ahead, then sent to the visual view if the engine
// is ready.
void TfrHTMLEditor::carregarFonte(const QString& html) {
    // Pelo código-fonte, como o usuário faria: o texto entra lá e a visão visual é
    // acertada a partir dele. Sem motor ainda, ela recebe quando subir.
    definirCodigo(html);
    if (gMotorPronto)
        acertarVisual();
    // The switch happens only when the HTML tab is visible, not in text-only format. gTrocandoAba
    // makes pgcHTMLChange just record the index and skip its copying, since both views were
    // already set above.
    if (pgcHTML->isTabVisible(abaHTML)) {
        gTrocandoAba = true;
        pgcHTML->setCurrentIndex(abaHTML);
        gTrocandoAba = false;
        gAba = abaHTML;
        mostrarBarra(true);
    }
}

// ---------------------------------------------------------------------------- abas

int TfrHTMLEditor::abaAtual() const {
    return pgcHTML->currentIndex();
}

// Changing the index is enough: currentChanged runs pgcHTMLChange, which applies the copying rules
// for the new tab.
void TfrHTMLEditor::mudarAba(int aba) {
    if (aba == pgcHTML->currentIndex())
        return;
    pgcHTML->setCurrentIndex(aba); // as regras rodam em pgcHTMLChange
}

// gAba holds the tab that was current before, since currentChanged gives only the new index. It is
// updated even when the rules are skipped, so the next change still compares with the right tab.
void TfrHTMLEditor::pgcHTMLChange(int nova) {
    const int anterior = gAba;
    gAba = nova;
    // gTrocandoAba guards against a nested change while the rules for this one are still running.
    if (gTrocandoAba || nova == anterior)
        return;
    gTrocandoAba = true;
    if (nova == abaCodigo)
        paraCodigo();
    else if (nova == abaTexto)
        paraTexto();
    else if (nova == abaHTML)
        paraVisual();
    gTrocandoAba = false;
}

// Copies the visual document into the code tab when the visual view holds the newest copy. If the
// source is ahead, or there is no engine, the code tab is left alone.
void TfrHTMLEditor::paraCodigo() {
    mostrarBarra(false);
    // A visão visual é a mais nova (a menos que o código-fonte tenha mudado sem passar
    // por ela, como numa carga antes do motor subir).
    if (!gFonteSincronizada || !gMotorPronto)
        return;
    // The source comes with the selection offsets, so what was selected in the visual view ends up
    // selected in the code. If the read fails, the code tab keeps its text.
    const EditorDocumento::FonteComSelecao f = gDoc->fonteComSelecao();
    if (!f.ok)
        return;
    definirCodigoInterno(f.fonte);
    gFonteSincronizada = true;
    // A negative start means there was no selection, and the cursor goes to the top instead.
    if (f.inicio >= 0)
        selecionarNoCodigo(f.inicio, f.fim);
    else
        mmoCode->moveCursor(QTextCursor::Start);
}

void TfrHTMLEditor::paraVisual() {
    mostrarBarra(true);
    // Uma troca de aba nunca espera o motor subir: sem ele, o código-fonte segue sendo a
    // cópia mais nova e vai para a visão visual quando ela ficar pronta.
    if (!gMotorPronto) {
        inicializaEditor();
        return;
    }
    // acertarVisual does nothing when the views are already in step; otherwise the source typed in
    // the code tab reaches the visual view here.
    acertarVisual();
    WebBrowser1->setFocus();
}

// The text version is filled from the document's visible text only while it is empty, so whatever
// the user wrote there is never overwritten. The visual view must be brought in step first, so the
// text matches the latest source.
void TfrHTMLEditor::preencherTexto() {
    gTextoPendente = false;
    if (!mmoText->toPlainText().isEmpty() || !acertarVisual())
        return;
    setCorpoTexto(gDoc->textoVisivel());
}

void TfrHTMLEditor::paraTexto() {
    mostrarBarra(false);
    // A text version that already has content is kept as it is, even if the HTML changed since.
    if (!mmoText->toPlainText().isEmpty())
        return;
    // Before startup the tab stays empty, and gTextoPendente asks concluirPartida to fill it once
    // the engine answers.
    if (!gMotorPronto) {
        gTextoPendente = true;
        inicializaEditor();
        return;
    }
    preencherTexto();
}

void TfrHTMLEditor::mostrarBarra(bool visivel) {
    pnlControl->setVisible(visivel);
}

// formato 0 is HTML only, 1 is HTML and text, 2 is text only; any other value counts as 0. For
// format 1, html and texto are both true and the HTML tab becomes current.
void TfrHTMLEditor::showEditores(int formato) {
    if (formato < 0 || formato > 2)
        formato = 0;
    gFormato = formato;
    const bool html = formato != 2;
    const bool texto = formato != 0;
    const int destino = html ? abaHTML : abaTexto;
    // A aba de destino primeiro: a troca passa pelas regras (o que foi digitado no
    // código-fonte vai para a visão visual) antes de a aba atual sumir.
    pgcHTML->setTabVisible(destino, true);
    // The destination is made visible and current before the others are hidden, so the tab change
    // runs its copying rules before the current tab disappears.
    mudarAba(destino);
    pgcHTML->setTabVisible(abaHTML, html);
    pgcHTML->setTabVisible(abaCodigo, html);
    pgcHTML->setTabVisible(abaTexto, texto);
    // The toolbar shows only for an HTML format with the visual tab in front.
    mostrarBarra(html && abaAtual() == abaHTML);
}

// ---------------------------------------------------------------------------- comandos

bool TfrHTMLEditor::executarComando(const QString& nome, const QString& valor) {
    // Every named command first needs the engine. If it times out, the command is dropped and
    // false returns.
    if (!garantirMotor())
        return false;
    return gDoc->executarComando(nome, valor);
}

bool TfrHTMLEditor::SetCommand(int comando) {
    // Os números do editor antigo e o comando do motor que faz o mesmo.
    switch (comando) {
    case 2186:
        return executarComando(QStringLiteral("indent"));
    case 2150:
        return executarComando(QStringLiteral("insertHorizontalRule"));
    case 2247:
        return executarComando(QStringLiteral("subscript"));
    case 2248:
        return executarComando(QStringLiteral("superscript"));
    case 2230:
        return executarComando(QStringLiteral("removeFormat"));
    case 2124:
        inserirLink();
        return true;
    // Copy goes through the page's own action, as btnCopy does, not a script command.
    case 15:
        if (!garantirMotor())
            return false;
        WebBrowser1->page()->triggerAction(QWebEnginePage::Copy);
        return true;
    case 2328: // bordas pontilhadas: já ligadas junto com o modo de edição
        return garantirMotor() && gDoc->ligarModoEdicao();
    default:
        return false;
    }
}

// insertHTML goes through the same command path as the toolbar, at the selection in the visual
// view.
bool TfrHTMLEditor::colarHtml(const QString& html) {
    return executarComando(QStringLiteral("insertHTML"), html);
}

void TfrHTMLEditor::inserirEntre(const QString& antes, const QString& depois) {
    if (!garantirMotor())
        return;
    // O texto da seleção (sem a formatação) vai para a área de transferência e volta
    // embrulhado; a área de transferência fica com ele, como ficava no editor antigo.
    const QString texto = gDoc->textoSelecionado();
    // The selection's text is also left on the clipboard.
    QGuiApplication::clipboard()->setText(texto);
    // The text is HTML-escaped before wrapping, so a '<' in the selection stays text inside the
    // heading. Any formatting the selection had is lost.
    gDoc->colarHtml(antes + texto.toHtmlEscaped() + depois);
}

void TfrHTMLEditor::aplicarCorTexto(const QColor& cor) {
    // QColor::name gives the color as "#rrggbb"; the same holds for the highlight color below.
    executarComando(QStringLiteral("foreColor"), cor.name());
}

void TfrHTMLEditor::aplicarCorFundo(const QColor& cor) {
    executarComando(QStringLiteral("backColor"), cor.name());
}

// A blank name is ignored, and spaces around a name are trimmed.
void TfrHTMLEditor::aplicarFonte(const QString& nome) {
    if (!nome.trimmed().isEmpty())
        executarComando(QStringLiteral("fontName"), nome.trimmed());
}

// Only the seven sizes from the combo box are accepted; other values are ignored.
void TfrHTMLEditor::aplicarTamanho(int tamanho) {
    if (tamanho >= 1 && tamanho <= 7)
        executarComando(QStringLiteral("fontSize"), QString::number(tamanho));
}

// Index 0, "Normal", does not remove a heading; it only sets font size 3. Indices 1 to 3 wrap the
// selection's plain text in h1 to h3.
void TfrHTMLEditor::aplicarTitulo(int indice) {
    switch (indice) {
    case 0:
        aplicarTamanho(3);
        break;
    case 1:
        inserirEntre(QStringLiteral("<h1>"), QStringLiteral("</h1>"));
        break;
    case 2:
        inserirEntre(QStringLiteral("<h2>"), QStringLiteral("</h2>"));
        break;
    case 3:
        inserirEntre(QStringLiteral("<h3>"), QStringLiteral("</h3>"));
        break;
    default:
        break;
    }
}

void TfrHTMLEditor::inserirLink() {
    if (!garantirMotor())
        return;
    // The dialog starts from the link under the cursor. A cancelled or blank answer leaves the
    // document unchanged.
    const auto url = gDialogos->enderecoLink(this, gDoc->linkNoCursor());
    if (!url || url->trimmed().isEmpty())
        return;
    executarComando(QStringLiteral("createLink"), url->trimmed());
}

void TfrHTMLEditor::pageProperties2() {
    // A marca do corpo vai ao diálogo; a nova entra no lugar da antiga, nas duas visões.
    if (!acertarVisual())
        return;
    // The source is read from the visual view after acertarVisual, so changes typed in the code
    // tab are included.
    const QString antiga = TagCorpo::extrair(getFullSourceCode());
    const auto nova = gDialogos->propriedadesPagina(this, antiga);
    if (!nova)
        return;
    // The source is read again after the dialog, and the old tag is swapped for the new one. If
    // the write succeeds, the code tab gets the same text and both views are marked in step.
    const QString fonte = TagCorpo::trocar(getFullSourceCode(), antiga, *nova);
    if (!setSourceCode(fonte))
        return;
    definirCodigoInterno(fonte);
    gFonteSincronizada = true;
}

bool TfrHTMLEditor::colarNoCursor(const QString& html) {
    // O código-fonte mudado pelo programa vai antes para a visão visual (senão a próxima
    // acertada apagaria o que foi colado); sem cursor no corpo, a colagem cai no fim dele.
    if (!acertarVisual() || !gDoc->garantirCursorNoCorpo())
        return false;
    // Pasted as given, at the cursor placed by garantirCursorNoCorpo.
    return gDoc->colarHtmlExato(html);
}

void TfrHTMLEditor::inserirTabela() {
    const auto pedido = gDialogos->tabela(this);
    if (!pedido)
        return;
    QString erro;
    // montar returns an empty string, with the reason in erro, when the table can't be built.
    const QString html = pedido->montar(&erro);
    if (html.isEmpty()) {
        msgErro(erro);
        return;
    }
    colarNoCursor(html);
}

void TfrHTMLEditor::inserirTrecho(TrechosHtml::Trecho trecho) {
    QString endereco;
    if (trecho == TrechosHtml::Trecho::Descadastramento) {
        // O link tem de levar a algum lugar: sem o serviço ou sem o código do usuário, um
        // link quebrado iria em todas as mensagens enviadas.
        const QString pagina = ConfiguracoesDescadastramento::paginaDescadastramento();
        if (pagina.isEmpty()) {
            msgErro(ConfiguracoesDescadastramento::msgServicoNaoConfigurado());
            return;
        }
        endereco = TrechosHtml::enderecoDescadastro(pagina, ConfigUnsubscribe::ler().coduser);
        if (endereco.isEmpty()) {
            msgErro(QStringLiteral("Ainda não há um ID único no serviço de descadastramento: "
                                   "crie-o na aba \"Lista de exclusão\"."));
            return;
        }
    }
    // For the other snippets endereco stays empty.
    colarNoCursor(TrechosHtml::html(trecho, endereco));
}

// A blank answer, as from a cancelled dialog, inserts nothing.
void TfrHTMLEditor::CarregarImagemCpu() {
    const QString c = gDialogos->imagemDoComputador(this);
    if (c.trimmed().isEmpty())
        return;
    // The local path is HTML-escaped into src. MAX-WIDTH 100% keeps a wide image within the
    // message width.
    colarNoCursor(
        QStringLiteral("<img style=\"MAX-WIDTH: 100%\" src=\"%1\">").arg(c.toHtmlEscaped()));
}

// An empty url asks for one; a cancelled or blank answer inserts nothing.
void TfrHTMLEditor::usarImagemViaURL(const QString& url) {
    QString endereco = url;
    if (endereco.trimmed().isEmpty()) {
        const auto pedido = gDialogos->enderecoImagem(this);
        if (!pedido)
            return;
        endereco = *pedido;
    }
    // The address is trimmed and escaped before it goes into src.
    if (endereco.trimmed().isEmpty())
        return;
    const QString tag = QStringLiteral("<IMG style=\"MAX-WIDTH: 100%\" src=\"%1\">")
                            .arg(endereco.trimmed().toHtmlEscaped());
    // Sobre um objeto selecionado (uma imagem) a colagem pode falhar: a seleção é apagada
    // pela ação de apagar do próprio motor e a colagem é tentada mais uma vez, sobre a
    // seleção de agora. A ação responde na hora; não há tecla simulada para esperar.
    if (!colarNoCursor(tag)) {
        QCoreApplication::processEvents();
        hitDelete();
        QCoreApplication::processEvents();
        colarNoCursor(tag);
    }
}

// updateSource first, so the result includes any source typed in the code tab.
QString TfrHTMLEditor::fontePagina() {
    updateSource();
    return getFullSourceCode();
}

// After a successful write, the code tab shows the source the engine now holds. If reading it back
// fails, the text that was given is used.
bool TfrHTMLEditor::escreverPagina(const QString& fonte) {
    if (!setSourceCode(fonte))
        return false;
    // As duas visões com o mesmo documento: o código-fonte já mostra a troca.
    bool ok = false;
    const QString escrito = gDoc->getFullSourceCode(&ok);
    definirCodigoInterno(ok ? escrito : fonte);
    gFonteSincronizada = true;
    return true;
}

// Unchanged text, after line-ending normalization, returns without touching the source or the sync
// flag.
void TfrHTMLEditor::trocarTextoCodigo(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t == mmoCode->toPlainText())
        return;
    gMudandoCodigo = true;
    // The whole text is replaced through a cursor rather than setPlainText, so the change is a
    // single undoable step in the code editor.
    QTextCursor c(mmoCode->document());
    c.select(QTextCursor::Document);
    c.insertText(t);
    gMudandoCodigo = false;
    mmoCode->moveCursor(QTextCursor::Start);
    // A visão visual recebe o texto novo na próxima acertada.
    gFonteSincronizada = false;
}

void TfrHTMLEditor::organizarCodigo() {
    trocarTextoCodigo(FerramentasFonte::organizarCodigo(mmoCode->toPlainText()));
}

void TfrHTMLEditor::compactarCodigo() {
    trocarTextoCodigo(FerramentasFonte::compactarCodigo(mmoCode->toPlainText()));
}

// Writes straight to the visual document; the code tab is refreshed only by the next updateSource
// or paraCodigo.
void TfrHTMLEditor::novoDocumento() {
    if (!setSourceCode(gDocumentoNovo))
        return;
    // A visão visual é a nova cópia; o código-fonte a recebe na próxima acertada.
    gFonteSincronizada = true;
    if (WebBrowser1)
        WebBrowser1->setFocus();
}

// Loads the file straight into the web view and waits in a local loop for documentoCarregado or
// gTempoLimiteMs. Success means the confirmed load number moved past its value from before the
// load. A timeout, or a load that never answered a probe, returns false.
bool TfrHTMLEditor::abrirArquivo(const QString& caminho) {
    if (!QFileInfo(caminho).isFile() || !garantirMotor())
        return false;
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    connect(this, &TfrHTMLEditor::documentoCarregado, &laco, &QEventLoop::quit);
    const int antes = gCargaConfirmada;
    // The local file URL also serves as the base for the document's relative links and images.
    WebBrowser1->load(QUrl::fromLocalFile(caminho));
    limite.start(gTempoLimiteMs);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    if (gCargaConfirmada == antes)
        return false;
    // o documento aberto é a cópia nova; o código-fonte o recebe na próxima acertada
    gFonteSincronizada = true;
    mudarAba(abaHTML);
    return true;
}

// Saves the visual document's source, not the code tab's text.
bool TfrHTMLEditor::salvarArquivo(const QString& caminho) {
    bool ok = false;
    // Without the engine, or without an answer, nothing is written and false returns, which the
    // Save button reports.
    const QString fonte = garantirMotor() ? gDoc->getFullSourceCode(&ok) : QString();
    if (!ok)
        return false;
    // Com BOM: qualquer navegador lê os acentos certos, declare a página o que declarar.
    return ArquivoTexto::gravarTexto(caminho, fonte, ArquivoTexto::Codificacao::Utf8Bom, true);
}

// The source becomes empty and ahead. On the other tabs, the visual view gets it on the next
// acertarVisual.
void TfrHTMLEditor::limparTudo() {
    definirCodigo(QString());
    // Na visão visual a mensagem some também: o usuário vê o que pediu.
    if (abaAtual() == abaHTML && gMotorPronto)
        acertarVisual();
}

void TfrHTMLEditor::selecionarTudo() {
    // In text-only format the code tab is hidden, so the text version is selected instead.
    if (!pgcHTML->isTabVisible(abaCodigo)) {
        mmoText->setFocus();
        mmoText->selectAll();
        return;
    }
    // Switching to the code tab first runs paraCodigo, so the text selected is the current source.
    mudarAba(abaCodigo);
    mmoCode->setFocus();
    mmoCode->selectAll();
}

// forwardDelete removes the selection, or the character after the cursor.
void TfrHTMLEditor::hitDelete() {
    executarComando(QStringLiteral("forwardDelete"));
}

void TfrHTMLEditor::hitCtrlX() {
    if (garantirMotor())
        WebBrowser1->page()->triggerAction(QWebEnginePage::Cut);
}

void TfrHTMLEditor::hitCtrlV() {
    if (garantirMotor())
        WebBrowser1->page()->triggerAction(QWebEnginePage::Paste);
}

// An empty marker does nothing. The tab in front decides where the marker goes.
void TfrHTMLEditor::inserirCampo(const QString& marcador) {
    if (marcador.isEmpty())
        return;
    switch (abaAtual()) {
    case abaHTML:
        // O código-fonte mudado pelo programa vai antes para a visão visual: senão a
        // próxima acertada o poria por cima do marcador.
        if (!acertarVisual() || !gDoc->garantirCursorNoCorpo())
            return;
        // Como texto: um cabeçalho com "<" ou "&" não vira marcação no documento.
        gDoc->executarComando(QStringLiteral("insertText"), marcador);
        WebBrowser1->setFocus();
        return;
    case abaTexto:
        // A aba abriu vazia antes do motor subir: primeiro o texto da mensagem, senão o
        // marcador seria a versão texto inteira e o preenchimento não viria mais. O
        // usuário não viu esse texto: o marcador vai para o fim dele.
        if (gTextoPendente && mmoText->toPlainText().isEmpty() && garantirMotor()) {
            preencherTexto();
            mmoText->moveCursor(QTextCursor::End);
        }
        // The marker is also left on the clipboard before it is typed in.
        QGuiApplication::clipboard()->setText(marcador);
        mmoText->insertPlainText(marcador);
        mmoText->setFocus();
        return;
    default:
        // No código-fonte, nada: ali o cursor pode estar no meio de uma marca HTML.
        return;
    }
}

// ---------------------------------------------------------------------------- busca

void TfrHTMLEditor::selecionarNoCodigo(qsizetype inicio, qsizetype fim) {
    // Anchor at inicio and position at fim, so the selection reads forward and the view scrolls to
    // show it.
    QTextCursor c(mmoCode->document());
    c.setPosition(int(inicio));
    c.setPosition(int(fim), QTextCursor::KeepAnchor);
    mmoCode->setTextCursor(c);
    mmoCode->ensureCursorVisible();
}

// Searches the whole code text with BuscaFonte. If nothing is found, the current selection stays.
bool TfrHTMLEditor::mmoFindText(const QString& texto) {
    const BuscaFonte::Trecho t = BuscaFonte::localizar(mmoCode->toPlainText(), texto);
    if (!t.achou())
        return false;
    selecionarNoCodigo(t.inicio, t.inicio + t.tamanho);
    mmoCode->setFocus();
    return true;
}

// paraCodigo carries the visual selection over through fonteComSelecao; if the code tab is already
// current, nothing changes.
void TfrHTMLEditor::htmlFindSelectedText() {
    // A troca para o código-fonte já leva a seleção da visão visual para lá.
    mudarAba(abaCodigo);
}

// Searches again for the current selection, starting from selectionStart, forward or backward.
// Paragraph separators become \n, the form in which selectedText returns them. A blank selection
// falls back to the search box text.
bool TfrHTMLEditor::localizarProximo(bool paraFrente) {
    const QTextCursor c = mmoCode->textCursor();
    QString selecao = c.selectedText();
    selecao.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (selecao.trimmed().isEmpty())
        selecao = edtLocalizarText->text();
    const BuscaFonte::Trecho t = BuscaFonte::localizarProximo(
        mmoCode->toPlainText(), c.selectionStart(), selecao, paraFrente);
    if (!t.achou())
        return false;
    selecionarNoCodigo(t.inicio, t.inicio + t.tamanho);
    mmoCode->setFocus();
    return true;
}

// ---------------------------------------------------------------------------- barra

void TfrHTMLEditor::updateDisplay() {
    // Só com a visão visual à vista: escondido, ninguém vê a barra. Uma leitura ainda sem
    // resposta segura a próxima, a menos que esteja perdida há tempo demais.
    if (!gMotorPronto || !isVisible() || abaAtual() != abaHTML)
        return;
    // A read still waiting is treated as lost after 5 seconds, and a new one goes out.
    if (gAtualizandoBarra && gDesdeLeituraBarra.isValid() && gDesdeLeituraBarra.elapsed() < 5000)
        return;
    gAtualizandoBarra = true;
    gDesdeLeituraBarra.start();
    QElapsedTimer t;
    t.start();
    // The answer arrives in a callback; until then gAtualizandoBarra holds back the following
    // timer ticks.
    gDoc->lerEstadoBarra([this](const QVariantMap& e) {
        gAtualizandoBarra = false;
        QElapsedTimer t2;
        t2.start();
        aplicarEstadoBarra(e);
        gCustoBarraUs += t2.nsecsElapsed() / 1000;
    });
    gCustoBarraUs = t.nsecsElapsed() / 1000;
}

void TfrHTMLEditor::aplicarEstadoBarra(const QVariantMap& e) {
    // A state read while the document is not in edit mode is ignored, so the bar keeps its
    // previous look.
    if (e.value(QStringLiteral("designMode")).toString() != QLatin1String("on"))
        return;
    auto marcar = [&e](QToolButton* b, const char* chave) {
        const bool v = e.value(QString::fromLatin1(chave)).toBool();
        if (b->isChecked() != v)
            b->setChecked(v);
    };
    marcar(btnBold, "bold");
    marcar(btnItalic, "italic");
    marcar(btnUnderline, "underline");
    marcar(btnNumList, "insertOrderedList");
    marcar(btnBullet, "insertUnorderedList");
    marcar(btnStrikeOut, "strikeThrough");
    marcar(btnSuperScript, "superscript");
    marcar(btnSubscript, "subscript");

    // selecao and cursor come from the same state read and decide which clipboard buttons are
    // usable.
    const bool selecao = e.value(QStringLiteral("selecao")).toBool();
    const bool cursor = e.value(QStringLiteral("cursor")).toBool();
    const QMimeData* area = QGuiApplication::clipboard()->mimeData();
    btnCopy->setEnabled(selecao);
    btnCut->setEnabled(selecao);
    // Paste is enabled only with a cursor in the document and text, HTML or an image on the
    // clipboard.
    btnPaste->setEnabled(cursor && area &&
                         (area->hasText() || area->hasHtml() || area->hasImage()));
    // A link can be added at a cursor even when the document does not report createLink as on.
    btnLink->setEnabled(e.value(QStringLiteral("createLink")).toBool() || cursor);

    // The combos are not updated while their list is open, so the bar doesn't change a choice
    // under the mouse.
    if (!cbTamanhoFonte->view()->isVisible()) {
        bool ok = false;
        const int tamanho = e.value(QStringLiteral("fontSize")).toString().toInt(&ok);
        if (ok && tamanho >= 1 && tamanho <= 7 && cbTamanhoFonte->currentIndex() != tamanho - 1)
            cbTamanhoFonte->setCurrentIndex(tamanho - 1);
    }
    if (!cbHeading->view()->isVisible()) {
        const QString bloco = e.value(QStringLiteral("formatBlock")).toString();
        // Any block other than h1 to h3, including none, shows "Normal".
        const int h = bloco == QLatin1String("h1")   ? 1
                      : bloco == QLatin1String("h2") ? 2
                      : bloco == QLatin1String("h3") ? 3
                                                     : 0;
        if (cbHeading->currentIndex() != h)
            cbHeading->setCurrentIndex(h);
    }
    // The font box is left alone while the user types in it or has its list open.
    if (!cbFontName->hasFocus() && !cbFontName->lineEdit()->hasFocus() &&
        !cbFontName->view()->isVisible()) {
        QString fonte = e.value(QStringLiteral("fontName")).toString();
        fonte.remove(QLatin1Char('"'));
        fonte.remove(QLatin1Char('\''));
        // Quotes are removed and only the first family is kept: "\"Open Sans\", Arial" shows as
        // Open Sans.
        fonte = fonte.section(QLatin1Char(','), 0, 0).trimmed();
        if (cbFontName->currentText() != fonte)
            cbFontName->setEditText(fonte);
    }
    // O alinhamento: o primeiro ligado, na ordem esquerda, centro, direita, justificado;
    // nenhum ligado conta como esquerda.
    QToolButton* alinhamentos[] = {btnAlignLeft, btnCenter, btnAlignRight, btnJustifyFull};
    const char* chaves[] = {"justifyLeft", "justifyCenter", "justifyRight", "justifyFull"};
    // If no alignment key is on, index 0 (left) is checked.
    int atual = 0;
    for (int i = 0; i < 4; ++i)
        if (e.value(QString::fromLatin1(chaves[i])).toBool()) {
            atual = i;
            break;
        }
    // Exactly one alignment button ends up checked; a button is only set when its state differs.
    for (int i = 0; i < 4; ++i)
        if (alinhamentos[i]->isChecked() != (i == atual))
            alinhamentos[i]->setChecked(i == atual);
}
