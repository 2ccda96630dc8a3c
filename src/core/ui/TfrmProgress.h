#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// Janela "Aguarde..." das operações longas. Instância única, criada na partida.
// A operação mostra com setProgress, avança com stepProgress, consulta gCancelou a cada
// item e esconde (ou fecha) no fim.
class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    void setProgress(const QString& aOperacao, int aValorMax, const QString& aLegenda1,
                     const QString& aLegenda2, const QString& aLegenda3);
    // Avança um; legenda vazia mantém a que estava.
    void stepProgress(const QString& aLegenda1, const QString& aLegenda2, const QString& aLegenda3);
    void zerarLegendas();

    // Transferências: contagens de bytes podem passar do limite de um int.
    void setMaximo(qint64 maximo);
    void setPosicao(qint64 posicao, const QString& aLegenda1);
    qint64 maximo() const { return gMaximo; }
    qint64 posicao() const { return gPosicao; }

    bool gCancelou = false;

    QLabel* lbOperacao = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLabel* lbLegenda1 = nullptr;
    QLabel* lbLegenda2 = nullptr;
    QLabel* lbLegenda3 = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void botaoClicado();
    void atualizarGauge();

    qint64 gMaximo = 0;
    qint64 gPosicao = 0;
};
