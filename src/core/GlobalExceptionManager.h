#pragma once

#include <QString>
#include <exception>

// Destino das exceções que nenhum tratador pegou. Decide pela mensagem, em minúsculas:
// "access violation" some em silêncio; "out of memory" avisa, pede reinício ao
// verificador e some; qualquer outra é mostrada como está.
namespace GlobalExceptionManager {

enum class Desfecho { Silencioso, EstouroMemoria, Exibida };

inline const char* kTextoEstouro =
    "Houve um estouro de memória. O Vexilo será reiniciado. Se o problema persistir, favor "
    "entrar em contato com o suporte para obter mais informações";

Desfecho tratar(const QString& mensagem);
// std::bad_alloc conta como "out of memory"; outras pelo what().
Desfecho tratar(const std::exception& e);
Desfecho tratarDesconhecida();

} // namespace GlobalExceptionManager
