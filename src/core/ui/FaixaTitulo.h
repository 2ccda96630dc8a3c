#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;

// A faixa azul do alto das janelas (o mesmo degradê da janela principal): título em
// branco, um subtítulo mais apagado e os botões da janela, brancos e translúcidos.
// O nome do objeto é "pnTopo".
class FaixaTitulo : public QFrame {
    Q_OBJECT
public:
    // Empilhada: subtítulo embaixo do título. NaMesmaLinha: ao lado, alinhado por baixo
    // (a marca "Vexilo  E-mail marketing" da janela principal).
    enum class Disposicao { Empilhada, NaMesmaLinha };

    FaixaTitulo(const QString& titulo, const QString& subtitulo, QWidget* pai,
                Disposicao disposicao = Disposicao::Empilhada, int pixelsTitulo = 20);

    // Controles logo depois do título (à esquerda) ou no fim da faixa (à direita, na
    // ordem em que chegam).
    void adicionarAEsquerda(QWidget* controle);
    void adicionar(QWidget* controle);

    QLabel* lbTitulo = nullptr;
    QLabel* lbSubtitulo = nullptr;

private:
    QHBoxLayout* gEsquerda = nullptr;
    QHBoxLayout* gDireita = nullptr;
};
