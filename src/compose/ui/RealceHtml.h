#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// As cores do código-fonte sobre o fundo roxo escuro: marcas, atributos, valores,
// comentários, entidades e os campos de personalização [[nome]].
//
// Um leitor caractere a caractere, sem expressões regulares: uma mensagem de 2 MB é
// colorida inteira cada vez que o código-fonte é trocado.
class RealceHtml : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit RealceHtml(QTextDocument* documento);

protected:
    void highlightBlock(const QString& texto) override;

private:
    // Onde a linha anterior parou.
    enum Estado { Texto = -1, Marca = 1, AspasDuplas = 2, AspasSimples = 3, Comentario = 4 };
    QTextCharFormat gMarca, gAtributo, gValor, gComentario, gEntidade, gCampo;
};
