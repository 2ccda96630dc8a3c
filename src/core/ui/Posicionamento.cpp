#include "Posicionamento.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace Posicionamento {

namespace {

// Antes de a janela aparecer ninguém sabe o tamanho da moldura; a barra de título das
// decorações comuns fica abaixo disto. Sobrar é melhor que faltar: a janela só fica uns
// pixels menor.
const QMargins kMolduraPadrao(4, 30, 4, 4);

bool semMoldura(const QWidget* janela) {
    const Qt::WindowType tipo = janela->windowType();
    return janela->windowFlags().testFlag(Qt::FramelessWindowHint) || tipo == Qt::Popup ||
           tipo == Qt::ToolTip || tipo == Qt::SplashScreen;
}

QMargins molduraConhecida(const QWidget* w) {
    const QWindow* janela = w ? w->windowHandle() : nullptr;
    return janela && janela->isVisible() ? janela->frameMargins() : QMargins();
}

QMargins moldura(const QWidget* janela) {
    if (semMoldura(janela))
        return {};
    if (const QMargins m = molduraConhecida(janela); !m.isNull())
        return m;
    // A moldura de uma janela já à vista é a melhor estimativa: o mesmo gerenciador de
    // janelas desenha as duas.
    if (const QMargins m = molduraConhecida(referencia(janela)); !m.isNull())
        return m;
    return kMolduraPadrao;
}

QScreen* telaDe(const QWidget* janela) {
    if (const QWidget* ref = referencia(janela))
        if (QScreen* s = QGuiApplication::screenAt(ref->frameGeometry().center()))
            return s;
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos()))
        return s;
    return QGuiApplication::primaryScreen();
}

bool janelaDeVerdade(const QWidget* w) {
    const Qt::WindowType tipo = w->windowType();
    return tipo == Qt::Window || tipo == Qt::Dialog;
}

// Acerta tamanho e lugar; devolve a moldura usada na conta.
QMargins colocar(QWidget* janela, bool centrar) {
    if (!janela || !janela->isWindow() || janela->isMaximized() || janela->isFullScreen())
        return {};
    const QMargins m = moldura(janela);
    const QWidget* ref = centrar ? referencia(janela) : nullptr;
    Pedido p;
    p.moldura = m;
    p.area = areaUtil(janela);
    p.referencia = ref ? ref->frameGeometry() : QRect();
    if (!centrar)
        p.origem = janela->pos();

    // Primeiro o tamanho: o que a janela quer, até onde a área deixa. Um mínimo maior que
    // a tela desce junto (o conteúdo que não cabe rola, nas janelas que têm rolagem).
    p.tamanho = janela->size();
    const QSize cabe = calcular(p).size().shrunkBy(m);
    if (janela->minimumWidth() > cabe.width() || janela->minimumHeight() > cabe.height())
        janela->setMinimumSize(janela->minimumSize().boundedTo(cabe));
    if (janela->width() > cabe.width() || janela->height() > cabe.height())
        janela->resize(janela->size().boundedTo(cabe));

    // Depois o lugar, com o tamanho que ficou de fato (um leiaute de tamanho fixo pode
    // ter recusado a mudança).
    p.tamanho = janela->size();
    const QRect r = calcular(p);
    if (janela->pos() != r.topLeft())
        janela->move(r.topLeft());
    return m;
}

class Posicionador : public QObject {
public:
    Posicionador(QWidget* janela, Centrar quando)
        : QObject(janela), gJanela(janela), gQuando(quando) {
        janela->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != gJanela)
            return false;
        switch (e->type()) {
        case QEvent::Show:
            gUsada = colocar(gJanela, !gMostrada || gQuando == Centrar::SempreQueAbrir);
            gMostrada = true;
            gConferir = 4;
            break;
        case QEvent::Move:
        case QEvent::Resize:
            conferirMoldura();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A moldura de verdade chega depois (o gerenciador de janelas a põe ao mostrar): se
    // era outra, a janela pode ter ficado com a barra de título fora da tela.
    void conferirMoldura() {
        if (gConferir <= 0 || !gJanela->isVisible())
            return;
        const QMargins real = molduraConhecida(gJanela);
        if (real.isNull() && !semMoldura(gJanela)) {
            --gConferir;
            return;
        }
        gConferir = 0;
        if (real != gUsada)
            colocar(gJanela, false);
    }

    QWidget* gJanela;
    Centrar gQuando;
    bool gMostrada = false;
    int gConferir = 0;
    QMargins gUsada;
};

} // namespace

QRect calcular(const Pedido& p) {
    const QRect area = p.area;
    const int extraL = p.moldura.left() + p.moldura.right();
    const int extraA = p.moldura.top() + p.moldura.bottom();
    const QSize maximo(qMax(1, area.width() - extraL), qMax(1, area.height() - extraA));
    const QSize cliente = p.tamanho.boundedTo(maximo).expandedTo(QSize(1, 1));
    const QSize externo(cliente.width() + extraL, cliente.height() + extraA);

    QPoint canto;
    if (p.origem) {
        canto = *p.origem;
    } else {
        const QRect ref = p.referencia.isValid() ? p.referencia : area;
        canto = QPoint(ref.x() + (ref.width() - externo.width()) / 2,
                       ref.y() + (ref.height() - externo.height()) / 2);
    }
    // Para dentro da área: o canto de cima e a barra de título por último, para que
    // nunca fiquem fora quando a janela é do tamanho da tela.
    canto.setX(qMax(area.left(), qMin(canto.x(), area.left() + area.width() - externo.width())));
    canto.setY(qMax(area.top(), qMin(canto.y(), area.top() + area.height() - externo.height())));
    return QRect(canto, externo);
}

QWidget* referencia(const QWidget* janela) {
    auto serve = [janela](QWidget* w) {
        return w && w != janela && w->isVisible() && !w->isMinimized() && janelaDeVerdade(w);
    };
    if (janela && janela->parentWidget())
        if (QWidget* mae = janela->parentWidget()->window(); serve(mae))
            return mae;
    if (QWidget* ativa = QApplication::activeWindow(); serve(ativa))
        return ativa;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && serve(w))
            return w;
    return nullptr;
}

QRect areaUtil(const QWidget* janela) {
    QScreen* s = telaDe(janela);
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect telaInteira(const QWidget* janela) {
    QScreen* s = telaDe(janela);
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

void posicionar(QWidget* janela) {
    colocar(janela, true);
}

void manterNaTela(QWidget* janela) {
    colocar(janela, false);
}

void aoMostrar(QWidget* janela, Centrar quando) {
    new Posicionador(janela, quando);
}

} // namespace Posicionamento
