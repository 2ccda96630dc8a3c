#include "TagCorpo.h"

namespace TagCorpo {

QString extrair(const QString& fonte) {
    const qsizetype i = fonte.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (i < 0)
        return {};
    const qsizetype f = fonte.indexOf(QLatin1Char('>'), i);
    // Sem o ">" a marca vai até o fim: o documento está cortado, mas é o que há.
    return f < 0 ? fonte.mid(i) : fonte.mid(i, f - i + 1);
}

QString trocar(const QString& fonte, const QString& antiga, const QString& nova) {
    if (antiga.isEmpty())
        return fonte;
    const qsizetype i = fonte.indexOf(antiga, 0, Qt::CaseInsensitive);
    if (i < 0)
        return fonte;
    QString r = fonte;
    r.replace(i, antiga.size(), nova);
    return r;
}

} // namespace TagCorpo
