#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// Onde cada janela abre: centrada na janela de onde veio e sempre inteira dentro da área
// útil da tela (a tela menos os painéis do sistema), encolhendo quando não cabe. Toda
// janela e todo diálogo do programa chamam aoMostrar no construtor; a partir daí o
// lugar e o tamanho são acertados a cada vez que ela aparece.
namespace Posicionamento {

// A conta, sem janela nenhuma (os testes passam tabelas de telas e janelas).
struct Pedido {
    QSize tamanho;    // área interna que a janela quer
    QMargins moldura; // a moldura que o gerenciador de janelas põe em volta
    QRect referencia; // centrar sobre isto (vazio: o centro da área)
    QRect area;       // área útil da tela
    // Canto da moldura onde a janela já está: mantido enquanto ela couber na área.
    std::optional<QPoint> origem;
};

// A geometria da moldura: centrada na referência (ou no lugar de origem), encolhida até
// caber e empurrada para dentro da área.
QRect calcular(const Pedido& p);

// Sobre o que a janela se centra: a janela-mãe; sem ela, a janela ativa; sem ela, a
// janela principal. Nula quando não há nenhuma à vista (centra na tela).
QWidget* referencia(const QWidget* janela);
// A área útil da tela em que a janela abre (a da referência, ou a do cursor).
QRect areaUtil(const QWidget* janela);
// A tela inteira em que a janela abre (faixas e avisos que ocupam a largura toda).
QRect telaInteira(const QWidget* janela);

// Centra e encaixa agora.
void posicionar(QWidget* janela);
// Só encaixa: uma janela que já cabe fica onde está.
void manterNaTela(QWidget* janela);

enum class Centrar {
    NaPrimeiraVez, // janelas reaproveitadas voltam onde o usuário as deixou
    SempreQueAbrir // avisos e diálogos que devem abrir sempre no centro
};
// A janela se posiciona sozinha cada vez que é mostrada. Quando o gerenciador de janelas
// só diz o tamanho da moldura depois de mostrar, confere de novo e encaixa.
void aoMostrar(QWidget* janela, Centrar quando = Centrar::NaPrimeiraVez);

} // namespace Posicionamento
