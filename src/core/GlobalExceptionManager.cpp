/*
 * Maps an uncaught error message to a Desfecho, checking access violation before out of memory.
 * The out-of-memory case also shows kTextoEstouro and backdates the Batimento time through
 * pedirReinicio.
 */
#include "GlobalExceptionManager.h"

#include "Batimento.h"
#include "Notificador.h"

#include <new>

namespace GlobalExceptionManager {

Desfecho tratar(const QString& mensagem) {
    const QString m = mensagem.toLower();
    if (m.contains(QLatin1String("access violation")))
        return Desfecho::Silencioso;
    if (m.contains(QLatin1String("out of memory"))) {
        msgErro(QString::fromUtf8(kTextoEstouro), 5);
        Batimento::pedirReinicio();
        return Desfecho::EstouroMemoria;
    }
    msgErro(mensagem);
    return Desfecho::Exibida;
}

// bad_alloc goes through the message path to get the same out-of-memory handling. Other exceptions
// have what() decoded with the local 8-bit codec.
Desfecho tratar(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return tratar(QStringLiteral("Out of memory"));
    return tratar(QString::fromLocal8Bit(e.what()));
}

Desfecho tratarDesconhecida() {
    return tratar(QStringLiteral("Erro desconhecido."));
}

} // namespace GlobalExceptionManager
