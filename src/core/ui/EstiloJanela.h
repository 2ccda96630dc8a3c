#pragma once

#include <QColor>
#include <QRect>

class QWidget;
class QPushButton;

// Detalhes de aparência que as janelas de aviso compartilham.
namespace EstiloJanela {

// As cores do programa vieram da versão Windows como números em ordem azul, verde,
// vermelho ($BBGGRR); QColor quer vermelho, verde, azul.
QColor corWindows(quint32 valor);

// Área útil da tela onde está o cursor (ou da principal), para centralizar as janelas.
QRect areaTela();
QRect geometriaTela();

// Põe a janela no centro da área útil da tela.
void centralizar(QWidget* janela);

// Botão com largura mínima decente, para "Ok" não virar um botão minúsculo.
void ajustarBotao(QPushButton* botao, int larguraMinima = 96);

} // namespace EstiloJanela
