#include "Links.h"

#include "ArquivoTexto.h"
#include "Pasta.h"

#include <QFileInfo>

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
    return definir(QList<QPair<QString, QString>>{{nome, v}});
}

bool definir(const QList<QPair<QString, QString>>& valores) {
    bool lido = false;
    QStringList linhas = ArquivoTexto::lerLinhas(caminho(), &lido);
    // Um arquivo que existe mas não se deixa ler não é reescrito só com as linhas novas:
    // as outras se perderiam.
    if (!lido && QFileInfo::exists(caminho()))
        return false;
    for (const auto& [nome, v] : valores) {
        const QString prefixo = nome + QLatin1Char('=');
        bool achou = false;
        for (QString& l : linhas)
            if (l.startsWith(prefixo)) {
                l = prefixo + v;
                achou = true;
            }
        if (!achou)
            linhas << prefixo + v;
    }
    return ArquivoTexto::gravarLinhas(caminho(), linhas);
}

} // namespace Links
