#include "tracking/ui/GraficosTags.h"

#include <QCursor>
#include <QToolTip>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

namespace {

const QColor kPrata(0xC0, 0xC0, 0xC0);

// Troca os valores de um conjunto. Com o mesmo número de barras, só as que mudaram (cada
// troca redesenha a série); com outro número, tudo de uma vez.
void trocarValores(QBarSet* s, const QList<qreal>& valores) {
    if (s->count() != valores.size()) {
        if (s->count() > 0)
            s->remove(0, s->count());
        if (!valores.isEmpty())
            s->append(valores);
        return;
    }
    for (int i = 0; i < valores.size(); ++i)
        if (s->at(i) != valores.at(i))
            s->replace(i, valores.at(i));
}

// As categorias de um eixo não podem se repetir: rótulos iguais (ou vazios) ganham
// espaços a mais, que não aparecem.
QStringList categoriasUnicas(const QStringList& rotulos) {
    QStringList r;
    for (QString s : rotulos) {
        while (r.contains(s))
            s += QLatin1Char(' ');
        r << s;
    }
    return r;
}

void limparCategorias(QCategoryAxis* eixo) {
    for (const QString& r : eixo->categoriesLabels())
        eixo->remove(r);
}

} // namespace

// ---- barras verticais ---------------------------------------------------------------

BarrasTags::BarrasTags(QChartView* view, const QColor& cor)
    : QObject(view), gView(view), gDados(new QBarSet(QStringLiteral("dados"))),
      gVazios(new QBarSet(QStringLiteral("vazios"))), gSerie(new QStackedBarSeries),
      gEixoX(new QCategoryAxis), gEixoY(new QValueAxis) {
    QChart* c = view->chart();
    gDados->setColor(cor);
    gDados->setBorderColor(cor);
    gVazios->setColor(kPrata);
    gVazios->setBorderColor(kPrata);
    gSerie->append(gDados);
    gSerie->append(gVazios);
    gSerie->setBarWidth(0.8);
    c->addSeries(gSerie);
    // Eixo de valores com rótulos só onde há texto (as horas 0, 3, 6...; os dias que
    // cabem): um eixo de categorias mostraria todos, e espremidos viram reticências.
    gEixoX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    gEixoX->setGridLineVisible(false);
    QFont f = gEixoX->labelsFont();
    f.setPointSizeF(7.5);
    gEixoX->setLabelsFont(f);
    c->addAxis(gEixoX, Qt::AlignBottom);
    gSerie->attachAxis(gEixoX);
    gEixoY->setLabelFormat(QStringLiteral("%d"));
    gEixoY->setLabelsFont(f);
    c->addAxis(gEixoY, Qt::AlignLeft);
    gSerie->attachAxis(gEixoY);
    connect(gSerie, &QStackedBarSeries::hovered, this, [this](bool dentro, int i) {
        if (dentro && i >= 0 && i < gDicas.size())
            QToolTip::showText(QCursor::pos(), gDicas.at(i));
        else
            QToolTip::hideText();
    });
}

void BarrasTags::mostrar(const QStringList& rotulos, const QList<qint64>& valores,
                         const QStringList& dicas) {
    qint64 maior = 0;
    for (qint64 x : valores)
        maior = qMax(maior, x);
    const double rasa = maior > 0 ? maior * 0.015 : 1.0;
    QList<qreal> dados, vazios;
    dados.reserve(valores.size());
    vazios.reserve(valores.size());
    for (qint64 x : valores) {
        dados << double(x);
        vazios << (x == 0 ? rasa : 0.0);
    }
    trocarValores(gDados, dados);
    trocarValores(gVazios, vazios);
    // As categorias só mudam com a forma (outro período); as horas nunca.
    if (rotulos != gRotulos) {
        limparCategorias(gEixoX);
        gEixoX->setRange(-0.5, rotulos.size() - 0.5);
        // Um período de 30 dias repete o número do dia, e o eixo não aceita categorias
        // iguais: a repetida ganha um espaço no fim, que não aparece.
        QStringList visiveis;
        QList<int> posicoes;
        for (int i = 0; i < rotulos.size(); ++i)
            if (!rotulos.at(i).isEmpty()) {
                visiveis << rotulos.at(i);
                posicoes << i;
            }
        visiveis = categoriasUnicas(visiveis);
        for (int k = 0; k < visiveis.size(); ++k)
            gEixoX->append(visiveis.at(k), posicoes.at(k));
        gRotulos = rotulos;
    }
    gEixoY->setRange(0, maior > 0 ? double(maior) : 1.0);
    gEixoY->setTickCount(maior >= 4 ? 5 : int(maior) + 2);
    gDicas = dicas;
}

// ---- pizza --------------------------------------------------------------------------

PizzaTags::PizzaTags(QChartView* view) : QObject(view), gPizza(new QPieSeries) {
    gPizza->setPieSize(0.6);
    view->chart()->addSeries(gPizza);
}

QPieSlice* PizzaTags::novaFatia(const Fatia& f) {
    auto* s = new QPieSlice(f.rotulo, f.valor);
    s->setLabelVisible(true);
    if (f.prateada)
        s->setColor(kPrata);
    return s;
}

void PizzaTags::mostrar(const QList<Fatia>& fatias) {
    QList<QPieSlice*> atuais = gPizza->slices();
    while (atuais.size() > fatias.size()) {
        gPizza->remove(atuais.takeLast());
        gPrateadas.removeLast();
    }
    for (int i = 0; i < fatias.size(); ++i) {
        const Fatia& f = fatias.at(i);
        if (i >= atuais.size()) {
            gPizza->append(novaFatia(f));
            gPrateadas.append(f.prateada);
            continue;
        }
        QPieSlice* s = atuais.at(i);
        if (gPrateadas.at(i) && !f.prateada) {
            // A cor posta à mão não volta a ser a do tema: uma fatia nova no lugar ganha
            // a cor da posição, como as outras.
            gPizza->remove(s);
            gPizza->insert(i, novaFatia(f));
            gPrateadas[i] = false;
            continue;
        }
        if (f.prateada && !gPrateadas.at(i)) {
            s->setColor(kPrata);
            gPrateadas[i] = true;
        }
        if (s->label() != f.rotulo)
            s->setLabel(f.rotulo);
        if (s->value() != f.valor)
            s->setValue(f.valor);
    }
}

// ---- barras horizontais -------------------------------------------------------------

BarrasHorizontaisTags::BarrasHorizontaisTags(QChartView* view, const QColor& cor)
    : QObject(view), gConjunto(new QBarSet(QStringLiteral("campanhas"))),
      gSerie(new QHorizontalBarSeries), gEixoY(new QCategoryAxis), gEixoX(new QValueAxis) {
    QChart* c = view->chart();
    gConjunto->setColor(cor);
    gSerie->append(gConjunto);
    gSerie->setLabelsVisible(true);
    gSerie->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    c->addSeries(gSerie);
    // Eixo de valores com os nomes nas posições das barras: o eixo de categorias encolhe
    // os nomes até virarem reticências.
    gEixoY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    gEixoY->setGridLineVisible(false);
    c->addAxis(gEixoY, Qt::AlignLeft);
    gSerie->attachAxis(gEixoY);
    gEixoX->setLabelFormat(QStringLiteral("%d"));
    c->addAxis(gEixoX, Qt::AlignBottom);
    gSerie->attachAxis(gEixoX);
}

void BarrasHorizontaisTags::mostrar(const QList<Barra>& barras) {
    // O eixo de categorias vai de baixo para cima: a primeira fica no alto.
    QStringList rotulos;
    QList<qreal> valores;
    qint64 maior = 0;
    for (auto it = barras.crbegin(); it != barras.crend(); ++it) {
        rotulos << it->rotulo;
        valores << double(it->valor);
        maior = qMax(maior, it->valor);
    }
    trocarValores(gConjunto, valores);
    const QStringList nomes = categoriasUnicas(rotulos);
    if (nomes != gNomes) {
        limparCategorias(gEixoY);
        gEixoY->setRange(-0.5, rotulos.size() - 0.5);
        for (int i = 0; i < nomes.size(); ++i)
            gEixoY->append(nomes.at(i).left(22), i);
        gNomes = nomes;
    }
    gEixoX->setRange(0, maior > 0 ? double(maior) : 1.0);
    const bool temBarras = !barras.isEmpty();
    gSerie->setVisible(temBarras);
    gEixoX->setVisible(temBarras);
    gEixoY->setVisible(temBarras);
}
