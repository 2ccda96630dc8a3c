#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>

class QBarSet;
class QCategoryAxis;
class QChartView;
class QHorizontalBarSeries;
class QPieSeries;
class QPieSlice;
class QStackedBarSeries;
class QValueAxis;

// Os gráficos dos painéis de estatísticas. Séries, conjuntos e eixos são criados uma vez,
// com o gráfico; cada redesenho só troca os valores e, quando a forma muda (outro número
// de barras, outros rótulos), as categorias do eixo. Recriar tudo a cada redesenho
// custava mais que as próprias contas de uma campanha.
//
// Cada um é filho do QChartView que desenha e vive com ele.

// Barras verticais: as de valor na cor de destaque; as vazias, baixinhas e prateadas
// (numa segunda série empilhada, que só tem valor onde a primeira é zero).
class BarrasTags : public QObject {
    Q_OBJECT
public:
    BarrasTags(QChartView* view, const QColor& cor);
    // rotulos vazios não aparecem no eixo; dicas: o texto ao passar o mouse em cada barra.
    void mostrar(const QStringList& rotulos, const QList<qint64>& valores,
                 const QStringList& dicas);

private:
    QChartView* gView;
    QBarSet* gDados;
    QBarSet* gVazios;
    QStackedBarSeries* gSerie;
    QCategoryAxis* gEixoX;
    QValueAxis* gEixoY;
    QStringList gRotulos;
    QStringList gDicas;
};

// A pizza de dispositivos. Uma fatia prateada é a dos "sem valor".
class PizzaTags : public QObject {
    Q_OBJECT
public:
    struct Fatia {
        QString rotulo;
        double valor = 0;
        bool prateada = false;
    };
    explicit PizzaTags(QChartView* view);
    void mostrar(const QList<Fatia>& fatias);

private:
    QPieSlice* novaFatia(const Fatia& f);

    QPieSeries* gPizza;
    QList<bool> gPrateadas; // por fatia: a cor foi posta por nós
};

// Barras horizontais com os nomes no eixo e o valor na ponta (campanhas). A primeira da
// lista fica no alto.
class BarrasHorizontaisTags : public QObject {
    Q_OBJECT
public:
    BarrasHorizontaisTags(QChartView* view, const QColor& cor);
    struct Barra {
        QString rotulo;
        qint64 valor = 0;
    };
    // Lista vazia: gráfico sem barras nem eixos.
    void mostrar(const QList<Barra>& barras);

private:
    QBarSet* gConjunto;
    QHorizontalBarSeries* gSerie;
    QCategoryAxis* gEixoY;
    QValueAxis* gEixoX;
    QStringList gNomes;
};
