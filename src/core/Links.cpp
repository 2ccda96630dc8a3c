#include "Links.h"

#include "ArquivoTexto.h"
#include "Pasta.h"

namespace Links {

namespace {
QString caminho() {
    return Pasta::caminho(QStringLiteral("config_links.txt"));
}
} // namespace

QString valor(const QString& nome) {
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString& l : ArquivoTexto::lerLinhas(caminho()))
        if (l.startsWith(prefixo))
            return l.mid(prefixo.size()).trimmed();
    return {};
}

bool definir(const QString& nome, const QString& v) {
    QStringList linhas = ArquivoTexto::lerLinhas(caminho());
    const QString prefixo = nome + QLatin1Char('=');
    bool achou = false;
    for (QString& l : linhas)
        if (l.startsWith(prefixo)) {
            l = prefixo + v;
            achou = true;
        }
    if (!achou)
        linhas << prefixo + v;
    return ArquivoTexto::gravarLinhas(caminho(), linhas);
}

} // namespace Links
