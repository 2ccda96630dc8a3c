#include "TfrmGetValue.h"

#include "EstiloJanela.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGetValue::TfrmGetValue(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmGetValue"));
    setWindowTitle(QStringLiteral("Entrada de valor"));

    lbTitulo = new QLabel(this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setWordWrap(true);
    lbTitulo->setTextFormat(Qt::PlainText);
    lbTitulo->setFixedWidth(400);
    QFont f = lbTitulo->font();
    f.setBold(true);
    lbTitulo->setFont(f);

    mmValor = new QPlainTextEdit(this);
    mmValor->setObjectName(QStringLiteral("mmValor"));
    mmValor->setTabChangesFocus(true);

    // No memo o Enter quebra a linha; por isso nenhum botão é padrão.
    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    for (QPushButton* b : {btOk, btCancelar}) {
        b->setAutoDefault(false);
        EstiloJanela::ajustarBotao(b);
    }
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(btOk);
    barra->addWidget(btCancelar);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 16, 18, 14);
    l->setSpacing(10);
    l->addWidget(lbTitulo);
    l->addWidget(mmValor, 1);
    l->addLayout(barra);

    resize(436, 300);
}

void TfrmGetValue::preparar(const QString& titulo, const QString& textoInicial) {
    lbTitulo->setText(titulo);
    mmValor->setPlainText(textoInicial);
    mmValor->moveCursor(QTextCursor::End);
    mmValor->setFocus();
    EstiloJanela::centralizar(this);
}

QString TfrmGetValue::resultado() const {
    const QString texto = mmValor->toPlainText();
    if (texto.isEmpty())
        return {};
    QString r;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        r += linha + QLatin1Char('\n');
    return r;
}
