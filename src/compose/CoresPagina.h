#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// As cores usadas no código-fonte de uma página, para o diálogo que troca uma cor por
// outra na página inteira (e mantém um leiaute colorido coerente).
//
// Só contam cores em lugar de cor: atributos de cor das marcas (bgcolor, color,
// bordercolor...; no <body>, também text, link, vlink e alink), propriedades de cor dos
// estilos (color, background-color, border-color..., e as abreviadas background, border,
// outline) no atributo style e nas folhas <style>. Um "vermelho" no texto da mensagem ou
// um "#1" num endereço não são cores.
//
// Formas entendidas: "#RRGGBB", "#RGB", "rgb(r, g, b)" (números ou porcentagens) e os
// nomes de cor do CSS ("red", "navy"...). Todas as formas de uma mesma cor são uma cor
// só, e a troca escreve a cor nova como "#RRGGBB" em cada uma delas. Cores com
// transparência ("rgba()", "#RRGGBBAA"), "hsl()" e textos que não são cor ficam como estão
// e são listadas à parte, para o usuário saber que não foram mexidas.
namespace CoresPagina {

struct Ocorrencia {
    qsizetype inicio = 0;
    qsizetype tamanho = 0;
    QString texto; // como está escrito no código-fonte
};

struct Cor {
    QString hex; // "#RRGGBB", maiúsculas
    QList<Ocorrencia> ocorrencias;
    // As formas distintas em que aparece, na ordem em que aparecem.
    QStringList formas() const;
};

struct Levantamento {
    QList<Cor> cores;  // uma por cor distinta, na ordem em que aparecem
    QStringList ficam; // formas não trocáveis, distintas, na ordem em que aparecem
};

Levantamento levantar(const QString& fonte);

// "#RRGGBB" de um texto de cor nas formas entendidas; vazio quando não é uma delas.
QString normalizar(const QString& texto);

// Troca todas as ocorrências da cor antiga pela nova, escrita "#RRGGBB" (as duas em
// qualquer forma entendida). trocas: quantas foram. Sem cor válida, nada muda.
QString trocar(const QString& fonte, const QString& antiga, const QString& nova,
               int* trocas = nullptr);

} // namespace CoresPagina
