#include "ModelosBlocos.h"

#include <QFile>
#include <QHash>

// Os recursos de uma biblioteca estática só entram no programa se alguém os chamar.
static void iniciarRecursosBlocos() {
    Q_INIT_RESOURCE(blocos);
}

namespace ModelosBlocos {

const QList<Grupo>& grupos() {
    static const QList<Grupo> g = {
        {QStringLiteral("Cabeçalhos"), {101}, 113},
        {QStringLiteral("Destaques"), {201, 202}, 591},
        {QStringLiteral("Blocos de conteúdo"),
         {301, 302, 310, 304, 305, 303, 306, 307, 308, 309},
         1000},
        {QStringLiteral("Blocos especiais"), {401, 402, 403}, 430},
        {QStringLiteral("Rodapé"), {501, 502}, 430},
    };
    return g;
}

QList<int> todos() {
    QList<int> r;
    for (const Grupo& g : grupos())
        r << g.blocos;
    return r;
}

QString getBlocoHTML(int idBloco) {
    // configuraBlocos: os modelos são lidos uma vez e ficam na memória.
    static const QHash<int, QString> modelos = [] {
        iniciarRecursosBlocos();
        QHash<int, QString> m;
        for (int id : todos()) {
            QFile f(QStringLiteral(":/blocos/%1.html").arg(id));
            if (f.open(QIODevice::ReadOnly))
                m.insert(id, QString::fromUtf8(f.readAll()).trimmed());
        }
        return m;
    }();
    return modelos.value(idBloco);
}

} // namespace ModelosBlocos
