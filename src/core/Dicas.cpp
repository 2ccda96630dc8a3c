/*
 * Reads and rewrites the id=value lines of tipfile.txt; updateTip always writes the whole file
 * back.
 */
#include "Dicas.h"

#include "ArquivoTexto.h"
#include "Pasta.h"

#include <QFile>

namespace Dicas {

QString caminhoArquivo() {
    return Pasta::caminho(QStringLiteral("tipfile.txt"));
}

// Only the first line starting with "id=" counts, and the tip is hidden only when its value is
// exactly "true". For example, "x=true" hides tip x, while "x=True" or "x=" shows it.
bool podeExibir(const QString& id) {
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminhoArquivo(), &ok);
    if (!ok)
        return true;
    const QString prefixo = id + QLatin1Char('=');
    for (const QString& l : linhas) {
        if (l.startsWith(prefixo))
            return l.mid(prefixo.size()) != QLatin1String("true");
    }
    return true;
}

// A missing or unreadable file starts as an empty list, so the write creates it with this single
// line. A matching line is replaced, otherwise the new line is appended. The write result is
// ignored.
void updateTip(const QString& id, bool naoexibir) {
    QStringList linhas = ArquivoTexto::lerLinhas(caminhoArquivo());
    const QString prefixo = id + QLatin1Char('=');
    const QString nova = prefixo + (naoexibir ? QStringLiteral("false") : QStringLiteral("true"));
    bool achou = false;
    for (QString& l : linhas) {
        if (l.startsWith(prefixo)) {
            l = nova;
            achou = true;
            break;
        }
    }
    if (!achou)
        linhas.append(nova);
    ArquivoTexto::gravarLinhas(caminhoArquivo(), linhas);
}

} // namespace Dicas
