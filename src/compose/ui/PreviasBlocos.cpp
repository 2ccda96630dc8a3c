#include "PreviasBlocos.h"

#include "compose/blocos/ModelosBlocos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// A largura em que os blocos são desenhados: a da mensagem padrão.
constexpr int kLargura = 650;
// Mais alta que qualquer bloco: a foto é recortada na altura que o bloco ocupa.
constexpr int kAlturaMaxima = 1400;
} // namespace

PreviasBlocos::PreviasBlocos(const QString& pasta, QWidget* hospedeiro, QObject* parent)
    : QObject(parent), gPasta(pasta), gHospedeiro(hospedeiro) {
    gLimite.setSingleShot(true);
    gLimite.setInterval(20000);
    connect(&gLimite, &QTimer::timeout, this, [this] {
        // Sem resposta: esta figura fica sem desenho (o botão mostra o número do bloco) e
        // a próxima vez que for pedida tenta de novo.
        gEspera.stop();
        ++gCarga;
        concluir({});
    });
    gEspera.setSingleShot(true);
    connect(&gEspera, &QTimer::timeout, this, [this] {
        concluir(gVisao ? gVisao->grab(QRect(0, 0, kLargura, gAltura)) : QPixmap());
    });
}

PreviasBlocos::~PreviasBlocos() {
    delete gVisao.data();
}

void PreviasBlocos::retomar() {
    if (gAtual.isEmpty() && !gFila.isEmpty())
        QTimer::singleShot(0, this, &PreviasBlocos::proxima);
}

QString PreviasBlocos::chave(const QString& html) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(ModelosBlocos::kVersao));
    h.addData(QByteArrayView("|"));
    h.addData(html.toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

QPixmap PreviasBlocos::previa(const QString& html) {
    const QString c = chave(html);
    if (auto it = gMemoria.constFind(c); it != gMemoria.constEnd())
        return *it;
    QPixmap p;
    if (p.load(QDir(gPasta).filePath(c + QStringLiteral(".png")), "PNG") && !p.isNull()) {
        gMemoria.insert(c, p);
        return p;
    }
    if (c != gAtual && std::none_of(gFila.cbegin(), gFila.cend(),
                                    [&c](const auto& item) { return item.first == c; })) {
        gFila.enqueue({c, html});
        if (gAtual.isEmpty())
            QTimer::singleShot(0, this, &PreviasBlocos::proxima);
    }
    return {};
}

void PreviasBlocos::proxima() {
    if (!gAtual.isEmpty() || gFila.isEmpty())
        return;
    // Com a janela escondida o motor não pinta: a fila espera ela aparecer (retomar).
    if (!gHospedeiro || !gHospedeiro->isVisible())
        return;
    const auto [c, html] = gFila.dequeue();
    gAtual = c;
    if (!gVisao) {
        // Uma visão filha da janela, fora da área à vista: o motor a pinta como qualquer
        // outra (uma janela própria escondida atrapalhava o gerenciador de janelas).
        gVisao = new QWebEngineView(gHospedeiro);
        gVisao->setObjectName(QStringLiteral("visaoFiguras"));
        gVisao->setAttribute(Qt::WA_TransparentForMouseEvents);
        gVisao->setFocusPolicy(Qt::NoFocus);
        QWebEngineSettings* s = gVisao->page()->settings();
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        gVisao->setGeometry(-kLargura - 200, 0, kLargura, kAlturaMaxima);
        gVisao->lower();
        gVisao->show();
        connect(gVisao, &QWebEngineView::loadFinished, this, &PreviasBlocos::aoCarregar);
    }
    ++gCarga;
    gLimite.start();
    gVisao->setHtml(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                                   "body{margin:0;font-family:Open Sans, Verdana, Tahoma, Arial}"
                                   "</style></head><body><div id=\"vx\" style=\"width:%1px;"
                                   "display:flow-root\">%2</div></body></html>")
                        .arg(kLargura)
                        .arg(html));
}

void PreviasBlocos::aoCarregar(bool ok) {
    if (gAtual.isEmpty() || !gVisao)
        return;
    if (!ok) {
        concluir({});
        return;
    }
    const int carga = gCarga;
    gVisao->page()->runJavaScript(
        QStringLiteral("Math.ceil(document.getElementById('vx').getBoundingClientRect().height)"),
        [this, carga](const QVariant& v) {
            if (carga != gCarga || gAtual.isEmpty())
                return;
            fotografar(v.toInt());
        });
}

void PreviasBlocos::fotografar(int altura) {
    gAltura = qBound(8, altura, kAlturaMaxima);
    gEspera.start(gEsperaMs);
}

void PreviasBlocos::concluir(const QPixmap& figura) {
    gLimite.stop();
    const QString c = std::exchange(gAtual, QString());
    if (!figura.isNull()) {
        gMemoria.insert(c, figura);
        // Guardar é só para a próxima vez: sem disco, a figura vale nesta execução.
        if (QDir().mkpath(gPasta)) {
            QSaveFile f(QDir(gPasta).filePath(c + QStringLiteral(".png")));
            if (f.open(QIODevice::WriteOnly) && figura.save(&f, "PNG"))
                f.commit();
        }
        emit pronta(c, figura);
    }
    if (!gFila.isEmpty())
        QTimer::singleShot(0, this, &PreviasBlocos::proxima);
}
