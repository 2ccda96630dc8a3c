#pragma once

#include <QString>

// Procura de texto no código-fonte da mensagem. Maiúsculas e minúsculas não importam,
// inclusive nas letras acentuadas ("ação" acha "AÇÃO").
namespace BuscaFonte {

struct Trecho {
    qsizetype inicio = -1;
    qsizetype tamanho = 0;
    bool achou() const { return inicio >= 0; }
};

// "Localizar": a primeira ocorrência do texto (sem os brancos das pontas) no texto todo.
Trecho localizar(const QString& texto, const QString& busca);

// "Próximo" / "Anterior": a ocorrência seguinte (ou anterior) da seleção atual, a partir
// de uma posição depois (ou antes) do início dela. Nada achado: trecho vazio.
Trecho localizarProximo(const QString& texto, qsizetype inicioSelecao, const QString& selecao,
                        bool paraFrente);

} // namespace BuscaFonte
