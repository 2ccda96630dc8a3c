#pragma once

#include <QString>
#include <QStringList>

// Acha, no HTML da mensagem, os endereços dos atributos SRC e BACKGROUND que apontam
// arquivos de imagem do disco do usuário. A montagem da mensagem embute esses arquivos;
// imagens da web ficam como links.
//
// Não é um leitor de HTML: trabalha no texto cru, com buscas de trechos, janelas fixas
// e umas poucas regras de limpeza. Essas regras decidem o que é embutido, por isso
// ficam exatamente assim.
class CLPageExtractor {
public:
    // O HTML a varrer, posto por quem chama.
    QStringList pTextoOriginal;
    // Imagens achadas, na ordem em que apareceram (repetições incluídas).
    QStringList gLinksInternos;

    // Varre pTextoOriginal atrás do atributo tagLink (em maiúsculas: "SRC" ou
    // "BACKGROUND") e acrescenta em gLinksInternos os valores que são imagens locais.
    // url não é usado; o texto devolvido não traz nada que sirva a quem chama.
    QString seekLinks(const QString& url, const QString& tagLink);

    // Limpa o valor cru de um atributo (o texto colhido a partir do "=").
    static QString limparLink(const QString& texto);
    // Diz se o valor limpo é um arquivo de imagem; pode encurtar o texto (corta o que
    // vem depois da extensão e de um espaço).
    static bool ehImagem(QString& texto);
};
