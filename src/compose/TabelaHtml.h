#pragma once

#include <QString>

// A tabela do diálogo "Inserir tabela": os campos como o usuário os digitou e as linhas
// de HTML que viram a tabela colada no cursor.
struct TabelaHtml {
    // Mais que isso não é tabela de e-mail, é engano de digitação (e travaria o editor).
    static constexpr int kMaximo = 200;

    QString linhas = QStringLiteral("1");
    QString colunas = QStringLiteral("1");
    QString largura = QStringLiteral("100");
    bool percentual = true; // "percentual"; falso: "pixels"
    QString borda = QStringLiteral("0");
    QString espacamento = QStringLiteral("0");
    QString larguraBorda = QStringLiteral("0");

    // As linhas unidas por CR LF: a marca <table> com width, border, cellspacing e
    // cellpadding, um <tr> por linha com um <td>&nbsp</td> por coluna, e </table>.
    // Vazio, com o motivo em erro, quando a quantidade de linhas ou de colunas não é um
    // número inteiro (ou passa do máximo): nada deve ser colado.
    QString montar(QString* erro = nullptr) const;
};
