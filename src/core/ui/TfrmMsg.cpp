#include "TfrmMsg.h"

#include "Posicionamento.h"
#include "core/Dicas.h"
#include "core/Notificador.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Medidas do corpo: margens, o ícone e o espaço entre ele e o texto.
constexpr int kMargemEsquerda = 20;
constexpr int kMargemTopo = 18;
constexpr int kMargemDireita = 12;
constexpr int kMargemBase = 12;
constexpr int kAlturaIcone = 80;
constexpr int kEspacoIcone = 18;
constexpr int kFolgaTexto = 8; // entre o texto e a barra de rolagem
// Limites do texto: abaixo do mínimo a barra de botões fica apertada; acima do máximo o
// texto rola.
constexpr int kLarguraTextoMin = 300;
constexpr int kLarguraTextoMax = 620;
constexpr int kAlturaTextoMax = 420;
// O menor tamanho que o usuário consegue arrastar.
constexpr int kLarguraMinima = 420;
constexpr int kAlturaMinima = 170;

int tipoValido(int tipoMSG) {
    return (tipoMSG >= msgTipoInformacao && tipoMSG <= msgTipoAjuda) ? tipoMSG
                                                                     : int(msgTipoInformacao);
}

// Fundo do ícone: círculo (ou quadrado arredondado, ou triângulo) com um degradê leve,
// de cima mais claro para baixo mais escuro, e uma sombra discreta embaixo.
void desenharFundo(QPainter& p, const QPainterPath& forma, const QColor& cor) {
    p.save();
    p.translate(0, 1.5);
    p.fillPath(forma, QColor(0, 0, 0, 40));
    p.restore();
    QLinearGradient g(0, 0, 0, 80);
    g.setColorAt(0, cor.lighter(118));
    g.setColorAt(1, cor.darker(112));
    p.fillPath(forma, g);
}

QPainterPath circulo() {
    QPainterPath c;
    c.addEllipse(QRectF(4, 4, 72, 72));
    return c;
}

// "?" desenhado com traços, para não depender das fontes instaladas.
void desenharInterrogacao(QPainter& p, const QColor& cor) {
    QPen pen(cor, 9.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath gancho;
    gancho.moveTo(28.5, 30);
    gancho.cubicTo(28.5, 20, 35, 16.5, 40.5, 16.5);
    gancho.cubicTo(47.5, 16.5, 52.5, 21, 52.5, 28);
    gancho.cubicTo(52.5, 35, 47, 37.5, 43.5, 40.5);
    gancho.cubicTo(41, 42.7, 40.5, 44.5, 40.5, 48.5);
    p.drawPath(gancho);
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    p.drawEllipse(QPointF(40.5, 61), 6, 6);
}

} // namespace

TfrmMsg::TfrmMsg(QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao, kFlags | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmMsg"));
    setSizeGripEnabled(false);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    imIcone = new QLabel(corpo());
    imIcone->setObjectName(QStringLiteral("imIcone"));
    imIcone->setFixedSize(80, 80);

    lbTexto = new QLabel;
    lbTexto->setObjectName(QStringLiteral("lbTexto"));
    lbTexto->setWordWrap(true);
    lbTexto->setTextFormat(Qt::PlainText);
    // Texto curto fica centrado na altura do ícone; texto longo desce a partir do topo.
    lbTexto->setMinimumHeight(kAlturaIcone);
    lbTexto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // O usuário copia mensagens de erro para mandar ao suporte.
    lbTexto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbTexto->setMouseTracking(true);
    lbTexto->installEventFilter(this);

    // O rótulo fica num recipiente com margem para o texto não encostar na rolagem.
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("pnTexto"));
    conteudo->setMouseTracking(true);
    conteudo->installEventFilter(this);
    auto* lc = new QVBoxLayout(conteudo);
    lc->setContentsMargins(0, 0, kFolgaTexto, 0);
    lc->addWidget(lbTexto);
    lc->addStretch(1);

    sbTexto = new QScrollArea(corpo());
    sbTexto->setObjectName(QStringLiteral("sbTexto"));
    sbTexto->setFrameShape(QFrame::NoFrame);
    sbTexto->setWidgetResizable(true);
    sbTexto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbTexto->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sbTexto->setWidget(conteudo);
    sbTexto->viewport()->setMouseTracking(true);
    sbTexto->viewport()->installEventFilter(this);

    auto* lcorpo = new QHBoxLayout(corpo());
    lcorpo->setContentsMargins(kMargemEsquerda, kMargemTopo, kMargemDireita, kMargemBase);
    lcorpo->setSpacing(kEspacoIcone);
    lcorpo->addWidget(imIcone, 0, Qt::AlignTop);
    lcorpo->addWidget(sbTexto, 1);

    btSim =
        adicionarBotao(QStringLiteral("btSim"), QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    btNao =
        adicionarBotao(QStringLiteral("btNao"), QStringLiteral("&Não"), QDialogButtonBox::NoRole);
    // Enter é decidido pela janela (só vale quando não há "Não"), nunca pelo botão.
    for (QPushButton* b : {btSim, btNao})
        b->setDefault(false);
    ckNaoExibir = new QCheckBox(QStringLiteral("Não exibir mais essa mensagem"), this);
    ckNaoExibir->setObjectName(QStringLiteral("ckNaoExibir"));
    ckNaoExibir->setVisible(false);
    extras()->addWidget(ckNaoExibir);

    tmFechar = new QTimer(this);
    tmFechar->setSingleShot(true);
    connect(tmFechar, &QTimer::timeout, this, [this] { done(mrNao); });

    // Outros programas "sempre no topo" às vezes cobrem a mensagem logo que ela abre;
    // um segundo depois ela volta para a frente sem mudar de lugar nem de tamanho.
    tmFrente = new QTimer(this);
    tmFrente->setSingleShot(true);
    connect(tmFrente, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            raise();
            activateWindow();
        }
    });
    tmFrente->start(1000);

    connect(btSim, &QPushButton::clicked, this, [this] { done(mrSim); });
    connect(btNao, &QPushButton::clicked, this, [this] { done(mrNao); });
    connect(ckNaoExibir, &QCheckBox::clicked, this, &TfrmMsg::naoExibirClicado);

    exibirMensagem(QString(), msgTipoInformacao, 0);
}

TfrmMsg::~TfrmMsg() = default;

QString TfrmMsg::converterQuebras(const QString& texto) {
    static const QRegularExpression barraN(QStringLiteral("\\\\[nN]"));
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(barraN, QStringLiteral("\n"));
    return t;
}

QString TfrmMsg::tituloDoTipo(int tipoMSG) {
    switch (tipoValido(tipoMSG)) {
    case msgTipoErro:
        return QStringLiteral("Erro");
    case msgTipoAviso:
        return QStringLiteral("Aviso");
    case msgTipoPergunta:
        return QStringLiteral("Pergunta");
    case msgTipoDica:
        return QStringLiteral("Dica");
    case msgTipoAjuda:
        return QStringLiteral("Ajuda");
    default:
        return QStringLiteral("Informação");
    }
}

QPixmap TfrmMsg::icone(int tipoMSG, qreal escala) {
    if (escala <= 0)
        escala = 1.0;
    QPixmap pm(QSize(qRound(80 * escala), qRound(80 * escala)));
    pm.setDevicePixelRatio(escala);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor branco(Qt::white);

    switch (tipoValido(tipoMSG)) {
    case msgTipoInformacao: {
        desenharFundo(p, circulo(), QColor(0x1F, 0x6F, 0xC5));
        p.setPen(Qt::NoPen);
        p.setBrush(branco);
        p.drawEllipse(QPointF(40, 22), 6.5, 6.5);
        p.drawRoundedRect(QRectF(34, 33, 12, 31), 5, 5);
        break;
    }
    case msgTipoErro: {
        desenharFundo(p, circulo(), QColor(0xD2, 0x3A, 0x33));
        p.setPen(QPen(branco, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(27.5, 27.5), QPointF(52.5, 52.5));
        p.drawLine(QPointF(52.5, 27.5), QPointF(27.5, 52.5));
        break;
    }
    case msgTipoAviso: {
        // Triângulo de cantos arredondados: o contorno grosso com junção redonda dá a curva.
        QPainterPath tri;
        tri.moveTo(40, 11);
        tri.lineTo(71, 66);
        tri.lineTo(9, 66);
        tri.closeSubpath();
        QPainterPathStroker contorno;
        contorno.setWidth(10);
        contorno.setJoinStyle(Qt::RoundJoin);
        const QPainterPath forma = tri.united(contorno.createStroke(tri)).simplified();
        desenharFundo(p, forma, QColor(0xF2, 0xA9, 0x00));
        const QColor escuro(0x3B, 0x2A, 0x00);
        p.setPen(Qt::NoPen);
        p.setBrush(escuro);
        QPainterPath haste;
        haste.moveTo(34.5, 28);
        haste.lineTo(45.5, 28);
        haste.lineTo(43, 52);
        haste.lineTo(37, 52);
        haste.closeSubpath();
        QPainterPathStroker ponta;
        ponta.setWidth(3);
        ponta.setJoinStyle(Qt::RoundJoin);
        p.drawPath(haste.united(ponta.createStroke(haste)));
        p.drawEllipse(QPointF(40, 60), 5, 5);
        break;
    }
    case msgTipoPergunta: {
        desenharFundo(p, circulo(), QColor(0x15, 0x8F, 0xA8));
        desenharInterrogacao(p, branco);
        break;
    }
    case msgTipoDica: {
        desenharFundo(p, circulo(), QColor(0x2E, 0x9E, 0x5B));
        // Lâmpada: bulbo redondo afinando até a base, com as roscas em cinza claro.
        QPainterPath bulbo;
        bulbo.moveTo(33, 50);
        bulbo.cubicTo(33, 44, 23, 40, 23, 30);
        bulbo.cubicTo(23, 20.5, 30.5, 13, 40, 13);
        bulbo.cubicTo(49.5, 13, 57, 20.5, 57, 30);
        bulbo.cubicTo(57, 40, 47, 44, 47, 50);
        bulbo.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xF4, 0xB8));
        p.drawPath(bulbo);
        p.setBrush(QColor(0xE8, 0xEC, 0xEF));
        p.drawRoundedRect(QRectF(32.5, 52, 15, 4.5), 2, 2);
        p.drawRoundedRect(QRectF(33.5, 58, 13, 4.5), 2, 2);
        p.drawRoundedRect(QRectF(36.5, 64, 7, 3.5), 1.5, 1.5);
        // brilho do vidro
        p.setPen(QPen(QColor(255, 255, 255, 230), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(29, 19, 16, 16), 100 * 16, 70 * 16);
        break;
    }
    case msgTipoAjuda: {
        QPainterPath quadrado;
        quadrado.addRoundedRect(QRectF(6, 6, 68, 68), 16, 16);
        desenharFundo(p, quadrado, QColor(0x6E, 0x55, 0xC2));
        desenharInterrogacao(p, branco);
        break;
    }
    }
    p.end();
    return pm;
}

void TfrmMsg::exibirMensagem(const QString& texto, int tipoMSG, int tempoSeg) {
    const int tipo = tipoValido(tipoMSG);
    setWindowTitle(tituloDoTipo(tipo));
    const qreal escala = qApp ? qApp->devicePixelRatio() : 1.0;
    imIcone->setPixmap(icone(tipo, escala));
    if (tipo == msgTipoPergunta)
        definirBotoes(QStringLiteral("&Sim"), QStringLiteral("&Não"));
    else
        definirBotoes(QStringLiteral("Ok"), QString());
    lbTexto->setText(converterQuebras(texto));
    tmFechar->stop();
    if (tempoSeg > 0)
        tmFechar->start(tempoSeg * 1000);
    btSim->setFocus();
    ajustarAoTexto();
}

void TfrmMsg::definirBotoes(const QString& esquerdo, const QString& direito) {
    // O papel põe cada botão no lugar que a plataforma usa para ele.
    const bool pergunta = !direito.isEmpty();
    caixaBotoes()->addButton(btSim,
                             pergunta ? QDialogButtonBox::YesRole : QDialogButtonBox::AcceptRole);
    btSim->setText(esquerdo);
    btNao->setText(pergunta ? direito : QStringLiteral("&Não"));
    btNao->setVisible(pergunta);
    for (QPushButton* b : {btSim, btNao})
        b->setMinimumWidth(qMax(96, b->sizeHint().width()));
    if (!lbTexto->text().isEmpty())
        ajustarAoTexto();
}

QSize TfrmMsg::tamanhoParaTexto(const QRect& area) const {
    // A largura do texto: a da linha mais comprida, entre um mínimo que deixa a barra de
    // botões arrumada e um máximo que ainda se lê sem virar a cabeça.
    const QFontMetrics fm(lbTexto->font());
    int natural = 0;
    for (const QString& linha : lbTexto->text().split(QLatin1Char('\n')))
        natural = qMax(natural, fm.horizontalAdvance(linha));
    int largura = qBound(kLarguraTextoMin, natural + 2, kLarguraTextoMax);

    // A altura: o texto inteiro, até um limite; dali em diante ele rola.
    const int alturaMax = qMax(kAlturaIcone, qMin(kAlturaTextoMax, area.height() / 2));
    int altura = lbTexto->heightForWidth(largura);
    if (altura > alturaMax) {
        // A barra de rolagem come um pedaço da largura: o texto quebra com o que sobra.
        largura += sbTexto->verticalScrollBar()->sizeHint().width();
        altura = alturaMax;
    }
    altura = qMax(kAlturaIcone, altura);

    const int larguraCorpo =
        kMargemEsquerda + kAlturaIcone + kEspacoIcone + largura + kFolgaTexto + kMargemDireita;
    const int alturaCorpo = kMargemTopo + altura + kMargemBase;
    // A linha e a barra de botões, como o leiaute as mede.
    const QSize fora = layout()->sizeHint() - corpo()->sizeHint();
    const QSize minimo = layout()->minimumSize();
    return QSize(qMax(larguraCorpo, minimo.width()), alturaCorpo + fora.height());
}

void TfrmMsg::ajustarAoTexto() {
    if (QLayout* l = layout())
        l->activate();
    const QSize t = tamanhoParaTexto(Posicionamento::areaUtil(this));
    setMinimumSize(kLarguraMinima, kAlturaMinima);
    resize(t.expandedTo(minimumSize()));
}

bool TfrmMsg::showTip(const QString& id, const QString& texto, int tipoMSG) {
    if (!Dicas::podeExibir(id))
        return false;
    exibirMensagem(texto, tipoMSG, 0);
    gTipID = id;
    ckNaoExibir->setChecked(false);
    ckNaoExibir->setVisible(true);
    ajustarAoTexto(); // a caixa de marcar alarga a barra de botões
    return true;
}

void TfrmMsg::naoExibirClicado(bool marcado) {
    // Marcar grava "true" (nunca mais); desmarcar antes de fechar volta para "false".
    Dicas::updateTip(gTipID, !marcado);
}

void TfrmMsg::reject() {
    done(mrCancel);
}

void TfrmMsg::keyPressEvent(QKeyEvent* e) {
    const bool semModificador = e->modifiers() == Qt::NoModifier ||
                                (e->modifiers() == Qt::KeypadModifier && e->key() == Qt::Key_Enter);
    if (semModificador && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Numa pergunta o Enter não responde nada: o usuário tem de escolher Sim ou Não.
        if (btNao->isHidden())
            done(mrOk);
        e->accept();
        return;
    }
    MolduraDialogo::keyPressEvent(e);
}

void TfrmMsg::showEvent(QShowEvent* e) {
    // A altura pedida por quem chama vale mais que a do texto (o encaixe na tela, ao
    // mostrar, ainda a limita).
    if (gAltura > 0 && height() != gAltura) {
        resize(width(), gAltura);
        Posicionamento::posicionar(this);
    }
    MolduraDialogo::showEvent(e);
}

bool TfrmMsg::eventFilter(QObject* obj, QEvent* e) {
    switch (e->type()) {
    case QEvent::Wheel: {
        // Rolagem fina e previsível: o giro da roda dividido por 10, dentro dos limites.
        auto* w = static_cast<QWheelEvent*>(e);
        QScrollBar* barra = sbTexto->verticalScrollBar();
        const int novo = barra->value() - w->angleDelta().y() / 10;
        barra->setValue(qBound(barra->minimum(), novo, barra->maximum()));
        e->accept();
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::Enter:
        // Com o mouse sobre o texto, as setas e a roda já rolam o texto.
        if (!sbTexto->hasFocus())
            sbTexto->setFocus(Qt::MouseFocusReason);
        break;
    default:
        break;
    }
    return MolduraDialogo::eventFilter(obj, e);
}
