/*
 * Builds the "Inserir tabela" dialog on MolduraDialogo. It has six line edits, prefilled from a
 * default-constructed TabelaHtml, plus a unit combo, arranged in a label/field grid with Ok and
 * Cancel buttons. pedido copies the fields back into a TabelaHtml exactly as typed, without
 * parsing or range checks.
 */
#include "TfrmInserirTabela.h"

#include "core/ui/Controles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmInserirTabela::TfrmInserirTabela(QWidget* parent) : MolduraDialogo(parent) {
    setObjectName(QStringLiteral("frmInserirTabela"));
    setWindowTitle(QStringLiteral("Inserir tabela"));
    // The initial text of every field comes from a default TabelaHtml, so the defaults are kept in
    // that type and not here.
    const TabelaHtml padrao;
    // Each field is created on corpo(), with the given object name and a 90 px width cap.
    auto campo = [this](const char* nome, const QString& valor) {
        auto* e = new QLineEdit(valor, corpo());
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaximumWidth(90);
        return e;
    };
    edtLinhas = campo("edtLinhas", padrao.linhas);
    edtColunas = campo("edtColunas", padrao.colunas);
    edtLargura = campo("edtLargura", padrao.largura);
    cbUnidade = new QComboBox(corpo());
    cbUnidade->setObjectName(QStringLiteral("cbUnidade"));
    // Item 0 must stay "percentual": pedido sets percentual only when index 0 is selected.
    cbUnidade->addItems({QStringLiteral("percentual"), QStringLiteral("pixels")});
    edtBorda = campo("edtBorda", padrao.borda);
    edtEspacamento = campo("edtEspacamento", padrao.espacamento);
    edtLarguraBorda = campo("edtLarguraBorda", padrao.larguraBorda);

    auto* g = new QGridLayout(corpo());
    g->setContentsMargins(18, 16, 18, 8);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    int linha = 0;
    // Each call fills one grid row, with the label in column 0, the widget in column 1 and an
    // optional extra in column 2 (the unit combo beside the width field). linha is captured by
    // reference, so consecutive calls go down the grid.
    auto par = [&](const QString& rotulo, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(Controles::rotulo(rotulo, corpo()), linha, 0);
        g->addWidget(w, linha, 1);
        if (extra)
            g->addWidget(extra, linha, 2);
        ++linha;
    };
    par(QStringLiteral("qtd. linhas"), edtLinhas);
    par(QStringLiteral("qtd. colunas"), edtColunas);
    par(QStringLiteral("largura"), edtLargura, cbUnidade);
    par(QStringLiteral("borda"), edtBorda);
    par(QStringLiteral("Espaçamento"), edtEspacamento);
    par(QStringLiteral("largura da borda"), edtLarguraBorda);
    // Column 3 takes all the spare width, which keeps the fields at their natural size on the
    // left.
    g->setColumnStretch(3, 1);

    QPushButton* ok = adicionarBotao(QStringLiteral("btnOk"), QStringLiteral("&Ok"),
                                     QDialogButtonBox::AcceptRole);
    // As the default button, Ok is triggered by Enter from any field.
    ok->setAutoDefault(true);
    ok->setDefault(true);
    QPushButton* cancelar = adicionarBotao(
        QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts on the row count with its text selected, so typing a number replaces the
    // default.
    edtLinhas->setFocus();
    edtLinhas->selectAll();
}

TabelaHtml TfrmInserirTabela::pedido() const {
    TabelaHtml t;
    t.linhas = edtLinhas->text();
    t.colunas = edtColunas->text();
    t.largura = edtLargura->text();
    // Any other index, which means "pixels", gives percentual = false.
    t.percentual = cbUnidade->currentIndex() == 0;
    t.borda = edtBorda->text();
    t.espacamento = edtEspacamento->text();
    t.larguraBorda = edtLarguraBorda->text();
    return t;
}
