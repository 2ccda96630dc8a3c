/*
 * Lists each color found in the editor's page source as a clickable swatch, and replaces a clicked
 * color everywhere in the page with one the user picks. recarregarCores reads the page from the
 * editor, has CoresPagina survey its colors into gCores, and calls montarAmostras to rebuild the
 * swatch buttons from that survey. trocarCor re-reads the page, asks for the new color, writes the
 * substituted source back and surveys again. Swatch indices are positions in gCores.cores, so they
 * only hold until the next survey. The constructor builds no swatches itself, and each action
 * returns early when gEditor is null.
 */
#include "TfrmPageColor.h"

#include "DialogosEditor.h"
#include "TfrHTMLEditor.h"
#include "core/Notificador.h"
#include "core/ui/Controles.h"
#include "core/ui/Tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Texto legível sobre a cor da amostra.
QString corDoTexto(const QColor& fundo) {
    // Lightness above 0.55 counts as a light background and gets the theme's text color. For
    // example, white (lightness 1.0) gets the theme color and navy gets white.
    return fundo.lightnessF() > 0.55 ? Tema::hex(Tema::corTexto) : QStringLiteral("#ffffff");
}

} // namespace

TfrmPageColor::TfrmPageColor(TfrHTMLEditor& editor, DialogosEditor& dialogos, QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao, kFlags | Qt::WindowStaysOnTopHint), gEditor(&editor),
      gDialogos(dialogos) {
    setObjectName(QStringLiteral("frmPageColor"));
    setWindowTitle(QStringLiteral("Altere as cores da página atual"));
    // The dialog frees itself when closed, so a pointer kept to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* v = new QVBoxLayout(corpo());
    v->setContentsMargins(14, 12, 14, 4);
    v->setSpacing(8);
    v->addWidget(Controles::nota(QStringLiteral("Clique numa cor para trocá-la por outra em toda "
                                                "a mensagem."),
                                 corpo()));
    scrollColor = new QScrollArea(corpo());
    scrollColor->setObjectName(QStringLiteral("scrollColor"));
    scrollColor->setWidgetResizable(true);
    scrollColor->setMinimumSize(340, 300);
    gLista = new QWidget(scrollColor);
    gLayLista = new QVBoxLayout(gLista);
    gLayLista->setContentsMargins(4, 4, 4, 4);
    gLayLista->setSpacing(4);
    // The trailing stretch keeps swatches packed at the top; montarAmostras inserts each one just
    // before it.
    gLayLista->addStretch(1);
    scrollColor->setWidget(gLista);
    v->addWidget(scrollColor, 1);
    lblVazio = Controles::nota(QStringLiteral("A mensagem não tem cores definidas."), corpo());
    lblVazio->setObjectName(QStringLiteral("lblVazio"));
    lblVazio->hide();
    v->addWidget(lblVazio);
    lblFicam = Controles::nota(QString(), corpo());
    lblFicam->setObjectName(QStringLiteral("lblFicam"));
    // The text lists colors taken from the page, so it is shown as plain text rather than
    // interpreted as markup.
    lblFicam->setTextFormat(Qt::PlainText);
    lblFicam->hide();
    v->addWidget(lblFicam);

    btnRecarregar =
        adicionarBotao(QStringLiteral("btnRecarregar"), QStringLiteral("Recarregar cores"),
                       QDialogButtonBox::ActionRole);
    btnAjuda = adicionarBotao(QStringLiteral("btnAjuda"), QStringLiteral("Ajuda"),
                              QDialogButtonBox::HelpRole);
    btnFechar = adicionarBotao(QStringLiteral("btnFechar"), QStringLiteral("Fechar"),
                               QDialogButtonBox::RejectRole);
    connect(btnRecarregar, &QPushButton::clicked, this, &TfrmPageColor::recarregarCores);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAjuda, &QPushButton::clicked, this, [] {
        exibirAjuda(QStringLiteral("Seletor de cores"),
                    QStringLiteral("Altere facilmente o padrão de cores de suas mensagens. \n\n"
                                   "* Esta função permite mudar facilmente as cores definidas em "
                                   "suas páginas, mantendo a coerência visual com facilidade\n\n"));
    });
    resize(400, 520);
}

void TfrmPageColor::recarregarCores() {
    if (!gEditor)
        return;
    gSourceCode = gEditor->fontePagina();
    gCores = CoresPagina::levantar(gSourceCode);
    montarAmostras();
}

void TfrmPageColor::montarAmostras() {
    // Deleting each button also removes it from gLayLista and deletes its child label and layout.
    for (QPushButton* b : std::as_const(gAmostras))
        delete b;
    gAmostras.clear();
    int n = 0;
    for (const CoresPagina::Cor& c : std::as_const(gCores.cores)) {
        // The index is captured by value in the click lambda. It names a position in gCores.cores
        // at build time, which is why trocarCor bounds-checks it.
        const int indice = n++;
        const QColor cor = QColor::fromString(c.hex);
        auto* b = new QPushButton(gLista);
        b->setObjectName(QStringLiteral("amostra%1").arg(indice));
        b->setFixedHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(Tema::folha(QStringLiteral("QPushButton{background:%1;border:1px solid "
                                                    "@borda;text-align:right;padding-right:10px;"
                                                    "color:%2;}"
                                                    "QPushButton:hover{border:2px solid @link;}")
                                         .arg(c.hex, corDoTexto(cor))));
        const int vezes = int(c.ocorrencias.size());
        // Singular for exactly one occurrence, for example "1 vez", otherwise "3 vezes".
        b->setText(vezes == 1 ? QStringLiteral("1 vez") : QStringLiteral("%1 vezes").arg(vezes));
        b->setToolTip(QStringLiteral("Como aparece na mensagem: ") +
                      c.formas().join(QStringLiteral(", ")));
        auto* lay = new QHBoxLayout(b);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* lado = new QLabel(QStringLiteral("Cor: ") + c.hex, b);
        lado->setObjectName(QStringLiteral("lblCor%1").arg(indice));
        lado->setFixedWidth(136);
        lado->setContentsMargins(8, 0, 0, 0);
        lado->setStyleSheet(Tema::folha(QStringLiteral("background:white;color:@texto;")));
        // The label lets mouse events through, so a click on the "Cor:" strip still reaches the
        // swatch button.
        lado->setAttribute(Qt::WA_TransparentForMouseEvents);
        lay->addWidget(lado);
        lay->addStretch(1);
        connect(b, &QPushButton::clicked, this, [this, indice] { trocarCor(indice); });
        // Inserting at count() - 1 keeps the stretch as the last item.
        gLayLista->insertWidget(gLayLista->count() - 1, b);
        gAmostras << b;
    }
    lblVazio->setVisible(gCores.cores.isEmpty());
    // The note about untouched colors shows only when the survey left some colors out.
    lblFicam->setVisible(!gCores.ficam.isEmpty());
    lblFicam->setText(QStringLiteral("Ficam como estão (cores com transparência ou em formato que "
                                     "não dá para trocar aqui): ") +
                      gCores.ficam.join(QStringLiteral(", ")));
}

void TfrmPageColor::trocarCor(int indice) {
    if (!gEditor || indice < 0 || indice >= gCores.cores.size())
        return;
    const QString antiga = gCores.cores.at(indice).hex;
    // A página pode ter mudado desde a última leitura: a troca vale para a de agora.
    gSourceCode = gEditor->fontePagina();
    const auto nova = gDialogos.escolherCor(this, QColor::fromString(antiga),
                                            QStringLiteral("Trocar a cor ") + antiga);
    // A cancelled dialog or an invalid color leaves the page and the swatches unchanged.
    if (!nova || !nova->isValid())
        return;
    // When the picked color has the same hex as the old one, nothing is written, but the list is
    // still rebuilt from the freshly read source.
    if (nova->name(QColor::HexRgb).toUpper() != antiga) {
        gSourceCode = CoresPagina::trocar(gSourceCode, antiga, nova->name(QColor::HexRgb));
        // If the editor rejects the new source, an error is shown and the current swatches are
        // kept.
        if (!gEditor->escreverPagina(gSourceCode)) {
            msgErro(QStringLiteral("Não foi possível trocar a cor na mensagem."));
            return;
        }
    }
    // As amostras refeitas: a cor nova pode já existir na página e as duas viram uma.
    gCores = CoresPagina::levantar(gSourceCode);
    montarAmostras();
}
