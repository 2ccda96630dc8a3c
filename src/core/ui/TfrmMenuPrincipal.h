#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// O painel "Menu": atalhos de uso frequente, aberto logo abaixo do botão "Menu".
// Some sozinho no primeiro tique em que o ponteiro estiver fora dele.
class TfrmMenuPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMenuPrincipal(QWidget* parent = nullptr);

    QTimer Timer1;
    QPushButton* btnNovoEmail = nullptr;
    QPushButton* btnPastaDados = nullptr;
    QPushButton* btnBaseImagens = nullptr;
    QPushButton* btnTemplates = nullptr;
    QPushButton* btnLog = nullptr;
    QPushButton* btnSuporte = nullptr;
    QWidget* pnLogContainer = nullptr;
    QLabel* pnLog = nullptr;

    // Abre com o canto superior esquerdo logo abaixo do botão.
    void abrirAbaixoDe(QWidget* botao);
    // O selo vermelho de eventos novos do log: 0 esconde.
    void mostrarQtdLog(int qtd);
    // Regra do temporizador: fora do painel, com 30 px de folga acima da borda de cima.
    bool ponteiroFora(const QPoint& global) const;
    void Timer1Timer();

signals:
    void novoEmail();
    void pastaDados();
    void baseImagens();
    void templates();
    void log();
    void suporte();

protected:
    void paintEvent(QPaintEvent*) override;
};
