#pragma once

#include <QList>
#include <QPair>
#include <QString>

// As propriedades da página que ficam na marca de abertura do corpo ("<body ...>"): cores
// de fundo, do texto e dos links, imagem de fundo e margens.
struct PropriedadesPagina {
    QString fundo;     // bgcolor
    QString texto;     // text
    QString links;     // link
    QString visitados; // vlink
    QString ativos;    // alink
    QString arquivo;   // background
    QString esquerda;  // leftmargin
    QString topo;      // topmargin
    // Os outros atributos da marca (style, class...), nome e valor como estavam: o
    // diálogo não os mostra, mas também não os apaga.
    QList<QPair<QString, QString>> outros;

    // Lê a marca, com os nomes dos atributos em maiúsculas ou minúsculas e os valores
    // entre aspas duplas, simples ou sem aspas. Atributo ausente, campo vazio.
    static PropriedadesPagina lerTagCorpo(const QString& tagCorpo);

    // A marca nova: "<body ", os campos preenchidos (bgcolor, text, link, vlink, alink,
    // background, leftmargin, topmargin) como nome="valor" seguidos de um espaço, os
    // outros atributos que a marca já tinha, e ">". Tudo vazio: "<body >".
    QString montarTagCorpo() const;
};
