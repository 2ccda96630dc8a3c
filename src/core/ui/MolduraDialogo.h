#pragma once

#include <QDialog>
#include <QDialogButtonBox>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

// A moldura dos diálogos do programa: o corpo em cima e, embaixo de uma linha fina, a
// barra de botões num QDialogButtonBox (OK e Cancelar na ordem da plataforma). Esc fecha
// (reject). O diálogo se posiciona sozinho ao aparecer (Posicionamento).
//
// Com rolagem, o corpo fica numa área que rola quando não cabe na tela; o diálogo acompanha
// o conteúdo (cresce quando aparece um quadro novo, encolhe quando ele some) sem passar da
// área útil, e os botões nunca saem da tela.
class MolduraDialogo : public QDialog {
    Q_OBJECT
public:
    enum class Rolagem { Nao, Sim };
    static constexpr Qt::WindowFlags kFlags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

    explicit MolduraDialogo(QWidget* parent = nullptr, Rolagem rolagem = Rolagem::Nao,
                            Qt::WindowFlags flags = kFlags);

    // Onde a janela monta o conteúdo (ponha um leiaute nele).
    QWidget* corpo() const { return gCorpo; }
    // À esquerda dos botões: caixas de marcar, indicador de andamento, links.
    QHBoxLayout* extras() const { return gExtras; }
    QDialogButtonBox* caixaBotoes() const { return gBotoes; }
    // A área com rolagem do corpo (nula sem rolagem).
    QScrollArea* rolagem() const { return gRolagem; }

    // Cria o botão já na caixa, com nome de objeto e largura mínima decente. O papel
    // decide o lugar; o que o clique faz é com quem chama (nada é ligado aqui). O botão não
    // responde ao Enter: quem o quer como padrão liga setAutoDefault(true) e setDefault(true).
    QPushButton* adicionarBotao(const QString& nome, const QString& texto,
                                QDialogButtonBox::ButtonRole papel);

    // O tamanho do conteúdo, limitado à área útil da tela.
    void ajustarAoConteudo();

    void setVisible(bool visivel) override;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* gCorpo = nullptr;
    QScrollArea* gRolagem = nullptr;
    QHBoxLayout* gExtras = nullptr;
    QDialogButtonBox* gBotoes = nullptr;
    bool gAjustePendente = false;
};
