#include "core/MemoriaPronta.h"

#include <sys/mman.h>
#include <unistd.h>

QByteArray blocoPronto(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
#ifdef MADV_POPULATE_WRITE
    constexpr qsizetype kMinimo = qsizetype(1) << 20;
    if (n >= kMinimo) {
        const auto pagina = quintptr(sysconf(_SC_PAGESIZE));
        const auto inicio = (quintptr(b.data()) + pagina - 1) & ~(pagina - 1);
        const auto fim = quintptr(b.data() + n) & ~(pagina - 1);
        // Falhar aqui (um núcleo antigo) só deixa as páginas para a primeira escrita.
        if (fim > inicio)
            madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_POPULATE_WRITE);
    }
#endif
    return b;
}
