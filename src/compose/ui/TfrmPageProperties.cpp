/*
 * Builds the page properties dialog, where five colour edits each sit beside a swatch button, with
 * one more edit for the background image path and two for the margins. setConfig2 parses a body
 * tag into gLida and fills the edits. getConfig2 starts from a copy of gLida, overwrites only the
 * shown fields and rebuilds the tag, so attributes the dialog does not show survive the round
 * trip. Each swatch repaints from its edit's textChanged and writes a picked colour back into that
 * edit, so typing and picking stay in step. Until setConfig2 runs, gLida is default-constructed.
 */
#include "TfrmPageProperties.h"

#include "DialogosEditor.h"
#include "compose/CoresPagina.h"
#include "core/ui/Controles.h"
#include "core/ui/Tema.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmPageProperties::TfrmPageProperties(DialogosEditor& dialogos, QWidget* parent)
    : MolduraDialogo(parent), gDialogos(dialogos) {
    setObjectName(QStringLiteral("frmPageProperties"));
    setWindowTitle(QStringLiteral("Propriedades da página"));
    // Each edit is parented to corpo() and named from the Latin-1 literal. The width is only a
    // minimum, so the file edit can still stretch in its row.
    auto caixa = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(corpo());
        e->setObjectName(QString::fromLatin1(nome));
        e->setMinimumWidth(largura);
        return e;
    };
    edtFundo = caixa("edtFundo", 110);
    edtTexto = caixa("edtTexto", 110);
    edtLinks = caixa("edtLinks", 110);
    edtVisitados = caixa("edtVisitados", 110);
    edtAtivos = caixa("edtAtivos", 110);
    edtArquivo = caixa("edtArquivo", 280);
    edtEsquerda = caixa("edtEsquerda", 60);
    edtTopo = caixa("edtTopo", 60);
    // The margin edits are held between 60 and 80 pixels, so extra width goes to the file edit
    // (stretch 1) and the colour group.
    edtEsquerda->setMaximumWidth(80);
    edtTopo->setMaximumWidth(80);
    edtEsquerda->setToolTip(QStringLiteral("Em pixels"));
    edtTopo->setToolTip(QStringLiteral("Em pixels"));
    // Swatches are made after their edits because amostra connects to the edit's textChanged. Any
    // later setText, as in setConfig2, repaints the matching swatch.
    spFundo = amostra("spFundo", edtFundo);
    spTexto = amostra("spTexto", edtTexto);
    spLinks = amostra("spLinks", edtLinks);
    spVisitados = amostra("spVisitados", edtVisitados);
    spAtivos = amostra("spAtivos", edtAtivos);
    btnDefinir = Controles::botao(QStringLiteral("btnDefinir"), QStringLiteral("Definir"), corpo());
    Controles::ajustarBotao(btnDefinir, 80);

    auto* v = new QVBoxLayout(corpo());
    v->setContentsMargins(18, 16, 18, 8);
    v->setSpacing(12);
    auto* topo = new QHBoxLayout;
    topo->addWidget(Controles::rotulo(QStringLiteral("Imagem de Fundo:"), corpo()));
    topo->addWidget(edtArquivo, 1);
    topo->addWidget(btnDefinir);
    v->addLayout(topo);

    auto* linha = new QHBoxLayout;
    linha->setSpacing(12);
    auto* grpCor = new QGroupBox(QStringLiteral("Cor"), corpo());
    grpCor->setObjectName(QStringLiteral("grpCor"));
    auto* gc = new QGridLayout(grpCor);
    gc->setHorizontalSpacing(8);
    // l is captured by reference, so each call of cor fills the next grid row: fundo lands on row
    // 0 and ativos on row 4.
    int l = 0;
    auto cor = [&](const QString& rotulo, QLineEdit* e, QToolButton* sp) {
        gc->addWidget(new QLabel(rotulo, grpCor), l, 0);
        gc->addWidget(e, l, 1);
        gc->addWidget(sp, l, 2);
        ++l;
    };
    cor(QStringLiteral("Fundo da página:"), edtFundo, spFundo);
    cor(QStringLiteral("Texto:"), edtTexto, spTexto);
    cor(QStringLiteral("Links:"), edtLinks, spLinks);
    cor(QStringLiteral("Links visitados:"), edtVisitados, spVisitados);
    cor(QStringLiteral("Links ativos:"), edtAtivos, spAtivos);
    linha->addWidget(grpCor, 1);

    auto* grpMargens = new QGroupBox(QStringLiteral("Margens"), corpo());
    grpMargens->setObjectName(QStringLiteral("grpMargens"));
    auto* gm = new QGridLayout(grpMargens);
    gm->addWidget(new QLabel(QStringLiteral("esquerda:"), grpMargens), 0, 0);
    gm->addWidget(edtEsquerda, 0, 1);
    gm->addWidget(new QLabel(QStringLiteral("Topo:"), grpMargens), 1, 0);
    gm->addWidget(edtTopo, 1, 1);
    // The empty stretching row 2 keeps the two margin rows at the top when the colour group beside
    // it is taller.
    gm->setRowStretch(2, 1);
    linha->addWidget(grpMargens, 0, Qt::AlignTop);
    v->addLayout(linha);
    v->addWidget(Controles::nota(QStringLiteral("Cores como #RRGGBB (por exemplo #1F84BA). "
                                                "Clique no quadradinho para escolher a cor."),
                                 corpo()));

    // Ok is both autoDefault and default, so Enter in any edit accepts the dialog.
    QPushButton* ok = adicionarBotao(QStringLiteral("btnOk"), QStringLiteral("&Ok"),
                                     QDialogButtonBox::AcceptRole);
    ok->setAutoDefault(true);
    ok->setDefault(true);
    QPushButton* cancelar = adicionarBotao(
        QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A blank result from the image picker leaves the current path untouched instead of clearing
    // it.
    connect(btnDefinir, &QPushButton::clicked, this, [this] {
        const QString c = gDialogos.imagemDoComputador(this);
        if (!c.trimmed().isEmpty())
            edtArquivo->setText(c);
    });
}

// Makes a fixed 34×24 swatch that is painted white before any text arrives. A click seeds the
// colour dialog with the edit's normalised colour, or white when normalizar gives an empty string.
// A chosen colour goes back as upper-case #RRGGBB through setText, which fires textChanged and
// repaints the swatch. An empty result from escolherCor changes nothing.
QToolButton* TfrmPageProperties::amostra(const char* nome, QLineEdit* caixa) {
    auto* sp = new QToolButton(corpo());
    sp->setObjectName(QString::fromLatin1(nome));
    sp->setFixedSize(34, 24);
    sp->setCursor(Qt::PointingHandCursor);
    sp->setToolTip(QStringLiteral("Escolher a cor"));
    pintar(sp, {});
    connect(caixa, &QLineEdit::textChanged, this, [this, sp](const QString& t) { pintar(sp, t); });
    connect(sp, &QToolButton::clicked, this, [this, caixa] {
        const QString hex = CoresPagina::normalizar(caixa->text());
        const QColor atual = hex.isEmpty() ? QColor(Qt::white) : QColor::fromString(hex);
        const auto c = gDialogos.escolherCor(this, atual, QStringLiteral("Escolha a cor"));
        if (c)
            caixa->setText(c->name(QColor::HexRgb).toUpper());
    });
    return sp;
}

void TfrmPageProperties::pintar(QToolButton* sp, const QString& texto) {
    // Vazio: branco (a página fica com a cor padrão). Texto que não é cor: um "?" em vez
    // de uma cor inventada.
    const QString hex =
        texto.trimmed().isEmpty() ? QStringLiteral("#FFFFFF") : CoresPagina::normalizar(texto);
    // The "cor" property holds the normalised hex, or stays empty when the text is not a colour.
    // The background still falls back to white, so "?" is drawn in the @erro colour on white. For
    // example, "" paints plain white with no text.
    sp->setText(hex.isEmpty() ? QStringLiteral("?") : QString());
    sp->setProperty("cor", hex);
    sp->setStyleSheet(Tema::folha(QStringLiteral("QToolButton{background:%1;border:1px solid "
                                                 "@textoSuave;border-radius:3px;color:@erro;"
                                                 "font-weight:bold;}")
                                      .arg(hex.isEmpty() ? QStringLiteral("#FFFFFF") : hex)));
}

// gLida is kept so getConfig2 can reuse the attributes the dialog does not show. Fields are copied
// verbatim, and the textChanged links repaint the swatches.
void TfrmPageProperties::setConfig2(const QString& tagBody) {
    gLida = PropriedadesPagina::lerTagCorpo(tagBody);
    edtFundo->setText(gLida.fundo);
    edtTexto->setText(gLida.texto);
    edtLinks->setText(gLida.links);
    edtVisitados->setText(gLida.visitados);
    edtAtivos->setText(gLida.ativos);
    edtArquivo->setText(gLida.arquivo);
    edtEsquerda->setText(gLida.esquerda);
    edtTopo->setText(gLida.topo);
}

// Takes the edits' raw text with no normalisation and leaves the tag building to montarTagCorpo.
// Being const, repeated calls never alter gLida.
QString TfrmPageProperties::getConfig2() const {
    PropriedadesPagina p = gLida;
    p.fundo = edtFundo->text();
    p.texto = edtTexto->text();
    p.links = edtLinks->text();
    p.visitados = edtVisitados->text();
    p.ativos = edtAtivos->text();
    p.arquivo = edtArquivo->text();
    p.esquerda = edtEsquerda->text();
    p.topo = edtTopo->text();
    return p.montarTagCorpo();
}
