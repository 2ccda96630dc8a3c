#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QTimer;

// Pisca um painel (e um segundo, se houver) para chamar a atenção do usuário para ele:
// alterna a visibilidade a cada 250 ms, dez vezes, e no fim esconde os dois.
// Uma chamada nova recomeça a contagem com os painéis novos.
class PiscarPainel : public QObject {
    Q_OBJECT
public:
    // A instância do programa (filha do QApplication, criada no primeiro uso).
    static PiscarPainel* instancia();

    void piscar(QWidget* panel, QWidget* panel2 = nullptr);
    bool piscando() const;

    static constexpr int vezes = 10;

    int gIntervalo = 250; // ms; os testes encurtam
    int gContagem = 0;
    QPointer<QWidget> gPanel;
    QPointer<QWidget> gPanel2;

private:
    explicit PiscarPainel(QObject* parent);
    void passo();

    QTimer* tmPiscar = nullptr;
};

void piscarPainel(QWidget* panel, QWidget* panel2 = nullptr);
