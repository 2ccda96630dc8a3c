#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// Os ícones da lista, desenhados na hora (nítidos em qualquer escala de tela): o índice
// é o código de status, e o 0 é o visto da marca.
//   0 visto   1 disponível   2 inválido   3 caixa de saída   4 aguardando   5 erro
//   6 excluído
namespace IconesLista {

constexpr int quantidade = 7;

// Desenha o ícone centrado no retângulo; índice sem ícone não desenha nada.
void desenhar(QPainter& p, const QRectF& area, int indice);

// Índice do ícone de um status: o número, quando o status é um número com ícone;
// -1 para vazio, "1" (não se desenha) e textos que não são número.
int indiceDoStatus(const QString& status);

} // namespace IconesLista
