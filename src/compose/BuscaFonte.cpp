/*
 * Case-insensitive searches over the message source that give a match's start and length; blank
 * input or no match gives the default Trecho, with inicio -1.
 */
#include "BuscaFonte.h"

namespace BuscaFonte {

Trecho localizar(const QString& texto, const QString& busca) {
    const QString b = busca.trimmed();
    if (b.isEmpty())
        return {};
    const qsizetype i = texto.indexOf(b, 0, Qt::CaseInsensitive);
    return i < 0 ? Trecho{} : Trecho{i, b.size()};
}

Trecho localizarProximo(const QString& texto, qsizetype inicioSelecao, const QString& selecao,
                        bool paraFrente) {
    const QString b = selecao.trimmed();
    if (b.isEmpty())
        return {};
    qsizetype i = -1;
    if (paraFrente) {
        // Starting one past the selection skips the current match.
        i = texto.indexOf(b, inicioSelecao + 1, Qt::CaseInsensitive);
    } else if (inicioSelecao > 0) {
        i = texto.lastIndexOf(b, inicioSelecao - 1, Qt::CaseInsensitive);
    }
    return i < 0 ? Trecho{} : Trecho{i, b.size()};
}

} // namespace BuscaFonte
