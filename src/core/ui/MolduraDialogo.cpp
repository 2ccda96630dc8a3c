#include "MolduraDialogo.h"

#include "Controles.h"
#include "Posicionamento.h"
#include "Tema.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A área de rolagem padrão limita o tamanho que pede a umas tantas linhas de texto; esta
// pede o tamanho do conteúdo, para o diálogo abrir inteiro sempre que a tela deixa, e
// aceita ficar baixa (rolando) quando a tela não deixa.
class RolagemDoCorpo : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        const int f = 2 * frameWidth();
        const QSize m = widget()->minimumSizeHint();
        // Largura com lugar para a barra de rolagem, que aparece quando a altura aperta.
        return QSize(m.width() + f + verticalScrollBar()->sizeHint().width(),
                     qMin(m.height() + f, 120));
    }
};

} // namespace

MolduraDialogo::MolduraDialogo(QWidget* parent, Rolagem rolagem, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    gCorpo = new QWidget;
    gCorpo->setObjectName(QStringLiteral("pnCorpo"));

    auto* linha = new QFrame(this);
    linha->setObjectName(QStringLiteral("linhaBotoes"));
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Plain);
    linha->setStyleSheet(Tema::folha(QStringLiteral("color:@borda;")));

    gBotoes = new QDialogButtonBox(Qt::Horizontal, this);
    gBotoes->setObjectName(QStringLiteral("caixaBotoes"));
    gBotoes->setCenterButtons(false);

    auto* barra = new QHBoxLayout;
    barra->setContentsMargins(18, 10, 18, 14);
    barra->setSpacing(10);
    gExtras = new QHBoxLayout;
    gExtras->setSpacing(10);
    barra->addLayout(gExtras);
    barra->addStretch(1);
    barra->addWidget(gBotoes);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    if (rolagem == Rolagem::Sim) {
        gRolagem = new RolagemDoCorpo(this);
        gRolagem->setObjectName(QStringLiteral("rolagemCorpo"));
        gRolagem->setFrameShape(QFrame::NoFrame);
        gRolagem->setWidgetResizable(true);
        gRolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        gRolagem->setWidget(gCorpo);
        // O fundo do corpo é o da janela, não o branco das áreas de rolagem.
        gRolagem->viewport()->setAutoFillBackground(false);
        gCorpo->setAutoFillBackground(false);
        raiz->addWidget(gRolagem, 1);
        // Um quadro que aparece ou some dentro do corpo muda o tamanho que ele pede.
        gCorpo->installEventFilter(this);
    } else {
        gCorpo->setParent(this);
        raiz->addWidget(gCorpo, 1);
    }
    raiz->addWidget(linha);
    raiz->addLayout(barra);

    Posicionamento::aoMostrar(this, Posicionamento::Centrar::SempreQueAbrir);
}

QPushButton* MolduraDialogo::adicionarBotao(const QString& nome, const QString& texto,
                                            QDialogButtonBox::ButtonRole papel) {
    auto* b = new QPushButton(texto, gBotoes);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    Controles::ajustarBotao(b);
    gBotoes->addButton(b, papel);
    return b;
}

void MolduraDialogo::ajustarAoConteudo() {
    gAjustePendente = false;
    // O leiaute da janela guarda o tamanho que a área de rolagem pediu da última vez; sem
    // este aviso, um quadro novo no corpo não faria a janela crescer.
    if (gRolagem)
        gRolagem->updateGeometry();
    if (QLayout* l = layout())
        l->activate();
    resize(sizeHint().expandedTo(minimumSizeHint()));
    // Aberto, encaixa já (encolhe e rola se não couber); fechado, o encaixe é ao mostrar.
    if (isVisible())
        Posicionamento::manterNaTela(this);
}

void MolduraDialogo::setVisible(bool visivel) {
    // O tamanho que o Qt daria sozinho para uma janela nova fica em dois terços da tela;
    // com rolagem, o diálogo pede o conteúdo inteiro e o encaixe corta só o que não cabe.
    if (visivel && gRolagem && !isVisible())
        ajustarAoConteudo();
    QDialog::setVisible(visivel);
}

void MolduraDialogo::showEvent(QShowEvent* e) {
    // Ao aparecer, a caixa de botões faz do primeiro botão de aceitar o padrão do Enter. Aqui
    // o Enter é de quem a janela escolheu: numa pergunta ele não responde, num texto de
    // várias linhas ele quebra a linha.
    for (QAbstractButton* b : gBotoes->buttons())
        if (auto* pb = qobject_cast<QPushButton*>(b); pb && !pb->autoDefault())
            pb->setDefault(false);
    QDialog::showEvent(e);
}

bool MolduraDialogo::eventFilter(QObject* obj, QEvent* e) {
    if (obj == gCorpo && e->type() == QEvent::LayoutRequest && !gAjustePendente) {
        // Depois de o leiaute do corpo refazer as contas.
        gAjustePendente = true;
        QTimer::singleShot(0, this, [this] {
            if (gAjustePendente)
                ajustarAoConteudo();
        });
    }
    return QDialog::eventFilter(obj, e);
}
