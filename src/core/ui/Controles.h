#pragma once

#include <QStyle>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Os controles que todas as janelas montam do mesmo jeito: botões, o "(ajuda)" em forma
// de link, títulos, notas e os cartões de número. Cada janela só escolhe texto e lugar.
namespace Controles {

// Botão comum: nome de objeto (os testes e a automação o acham por ele), nunca vira o
// botão padrão do Enter, altura de um botão de verdade e, quando dados, ícone e dica.
QPushButton* botao(const QString& nome, const QString& texto, QWidget* pai,
                   QStyle::StandardPixmap icone = QStyle::SP_CustomBase, const QString& dica = {});

// Largura e altura mínimas decentes, para "Ok" não virar um botão minúsculo.
void ajustarBotao(QPushButton* botao, int larguraMinima = 96);

// Link discreto ("(ajuda)", "Configurar agora"): sublinhado, na cor dos links, sem borda.
QPushButton* botaoLink(const QString& nome, const QString& texto, QWidget* pai);

// Botão de uma coluna de ações: ícone e texto alinhados à esquerda, mais alto.
QPushButton* botaoAcao(const QString& nome, const QString& texto, QStyle::StandardPixmap icone,
                       QWidget* pai);

QLabel* rotulo(const QString& texto, QWidget* pai, bool negrito = false);
// Título de página (22 pixels, negrito, na cor dos títulos).
QLabel* titulo(const QString& texto, QWidget* pai, int pixels = 22);
// Título de uma seção dentro da página.
QLabel* tituloSecao(const QString& texto, QWidget* pai);
// Texto de explicação em cor suave, quebrando linha.
QLabel* nota(const QString& texto, QWidget* pai);

// Um número de resumo: legenda pequena em cima, valor grande embaixo, num cartão branco
// posto na linha. Devolve o rótulo do valor (com o nome de objeto dado).
QLabel* cartao(QBoxLayout* linha, const QString& legenda, const QString& nome, QWidget* pai);

// Divisória fina (vertical numa barra de botões, horizontal entre seções).
QFrame* divisoria(QWidget* pai, Qt::Orientation orientacao = Qt::Vertical);

} // namespace Controles
