#pragma once

#include "MolduraDialogo.h"

#include <QPixmap>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

// A janela de mensagem do programa (informação, erro, aviso, pergunta, dica, ajuda).
// Uma instância por mensagem: quem chama cria, mostra modalmente com exec() e descarta.
// Resultados: 6 botão da esquerda, 7 botão da direita ou fechamento automático,
// 2 Esc (ou o X da janela), 1 Enter quando não há botão da direita.
class TfrmMsg : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmMsg(QWidget* parent = nullptr);
    ~TfrmMsg() override;

    // Prepara a janela para o tipo (tipoMSG 1..6). tempoSeg > 0 fecha sozinha com 7.
    void exibirMensagem(const QString& texto, int tipoMSG, int tempoSeg);
    // Dica silenciável: false (e nada preparado) quando o usuário já pediu para não ver
    // mais essa dica; senão prepara a janela com a caixa "Não exibir mais essa mensagem".
    bool showTip(const QString& id, const QString& texto, int tipoMSG);
    // Legendas próprias nos dois botões ("Configurar agora" / "Agora não"); direito vazio
    // deixa só o da esquerda. Os resultados continuam 6 e 7.
    void definirBotoes(const QString& esquerdo, const QString& direito);

    // O tamanho que o texto pede: largura da linha mais comprida (entre um mínimo e um
    // máximo) e altura do texto inteiro até um limite, além do qual ele rola.
    QSize tamanhoParaTexto(const QRect& area) const;

    // Barra invertida + n (ou N) no texto vira quebra de linha.
    static QString converterQuebras(const QString& texto);
    static QString tituloDoTipo(int tipoMSG);
    // Ícone de 80 × 80 do tipo, desenhado na hora (nítido em qualquer escala de tela).
    static QPixmap icone(int tipoMSG, qreal escala = 1.0);

    QString gTipID;  // dica sendo mostrada
    int gAltura = 0; // altura aplicada ao mostrar; 0 mantém a desenhada

    QLabel* imIcone = nullptr;
    QScrollArea* sbTexto = nullptr;
    QLabel* lbTexto = nullptr;
    QPushButton* btSim = nullptr; // botão da esquerda: "Ok" ou "&Sim"
    QCheckBox* ckNaoExibir = nullptr;
    QPushButton* btNao = nullptr; // botão da direita: "&Não", só nas perguntas
    QTimer* tmFechar = nullptr;
    QTimer* tmFrente = nullptr;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void naoExibirClicado(bool marcado);
    void ajustarAoTexto();
};
