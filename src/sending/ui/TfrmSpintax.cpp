/*
 * Shows a dialog where the user pastes text with alternative blocks and presses Testar to see it
 * expanded by the CLNegGrid passed in, which the dialog keeps by reference, so the grid must
 * outlive it. The source editor starts with the caller's text or the built-in example, the result
 * box is read-only, Copiar puts the source text on the clipboard and Ajuda shows the help text
 * from textoAjuda. testarSpinax wraps construction and a modal exec.
 */
#include "sending/ui/TfrmSpintax.h"

#include "compose/CLNegGrid.h"
#include "core/Notificador.h"
#include "core/ui/Controles.h"
#include "core/ui/Posicionamento.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSpintax::TfrmSpintax(CLNegGrid& grid, const QString& valor, QWidget* parent)
    : QDialog(parent), gGrid(grid) {
    setWindowTitle(QStringLiteral("Testar Spintax"));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Valide e teste seus textos alternativos"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    raiz->addWidget(titulo);
    raiz->addWidget(new QLabel(QStringLiteral("Cole o seu texto a seguir:"), this));
    mmoSource = new QPlainTextEdit(this);
    mmoSource->setObjectName(QStringLiteral("mmoSource"));
    // Text that is empty or only whitespace counts as no text, so the example is shown instead.
    mmoSource->setPlainText(valor.trimmed().isEmpty() ? kExemplo : valor);
    mmoSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    raiz->addWidget(mmoSource, 1);
    mmoTeste = new QPlainTextEdit(this);
    mmoTeste->setObjectName(QStringLiteral("mmoTeste"));
    mmoTeste->setReadOnly(true);
    raiz->addWidget(mmoTeste, 1);

    auto* botoes = new QHBoxLayout;
    btnTestar = new QPushButton(QStringLiteral("Testar"), this);
    btnCopiar = new QPushButton(QStringLiteral("Copiar"), this);
    btnAjuda = new QPushButton(QStringLiteral("Ajuda"), this);
    auto* btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    for (QPushButton* b : {btnTestar, btnCopiar, btnAjuda, btnFechar})
        Controles::ajustarBotao(b);
    botoes->addWidget(btnTestar);
    botoes->addWidget(btnCopiar);
    botoes->addWidget(btnAjuda);
    botoes->addStretch(1);
    botoes->addWidget(btnFechar);
    raiz->addLayout(botoes);

    connect(btnTestar, &QPushButton::clicked, this,
            [this] { mmoTeste->setPlainText(gGrid.processSpintax(mmoSource->toPlainText())); });
    connect(btnCopiar, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(mmoSource->toPlainText()); });
    connect(btnAjuda, &QPushButton::clicked, this, [] { msgAjuda(textoAjuda(), 0, 400); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 420);
    Posicionamento::aoMostrar(this, Posicionamento::Centrar::SempreQueAbrir);
}

// Builds the help text with escaped newline sequences, then turns each one into a real line break
// before returning it.
QString TfrmSpintax::textoAjuda() {
    QString t =
        QStringLiteral("Você pode definir textos alternativos em suas mensagens no seguinte "
                       "formato:\\n\\nOlá, {tudo bom|como vai|como está}. Conheça nossos "
                       "{sistemas|softwares}\\n\\nPara cada mensagem enviada, uma das alternativas "
                       "será escolhida aleatoriamente no momento do envio.Quanto mais blocos de "
                       "textos alternativos você definir, maior será a variação das mensagens "
                       "enviadas.\\n\\nUsando o botão ") +
        QStringLiteral("\"testar\"") +
        QStringLiteral(" você pode ver exemplos de como os textos serão gerados.");
    // A caixa de mensagem transforma cada barra-n numa quebra de linha.
    t.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return t;
}

// The dialog lives on the stack, so it is destroyed as soon as exec returns.
void TfrmSpintax::testarSpinax(CLNegGrid& grid, const QString& valor, QWidget* parent) {
    TfrmSpintax janela(grid, valor, parent);
    janela.exec();
}
