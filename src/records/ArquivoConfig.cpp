/*
 * Helpers shared by the small configuration files. They pick the encoding for a rewrite from the
 * BOM of the file on disk, write lines through ArquivoTexto, and look up a name in name=value
 * lines without regard to case.
 */
#include "records/ArquivoConfig.h"

#include <QFile>

namespace ArquivoConfig {

using ArquivoTexto::Codificacao;

Codificacao codificacaoDeGravacao(Codificacao lida) {
    switch (lida) {
    case Codificacao::Utf8Bom:
    case Codificacao::Utf16LE:
    case Codificacao::Utf16BE:
        return lida;
    case Codificacao::Utf8:
    case Codificacao::Windows1252:
        // These two are listed so every enumerator appears in the switch. They break out to the
        // UTF-8 return below.
        break;
    }
    return Codificacao::Utf8;
}

Codificacao codificacaoParaRegravar(const QString& caminho) {
    QFile f(caminho);
    // A missing or unopenable file is rewritten as UTF-8.
    if (!f.open(QIODevice::ReadOnly))
        return Codificacao::Utf8;
    // Só o BOM interessa aqui; três bytes bastam para reconhecê-lo.
    Codificacao lida = Codificacao::Utf8;
    // The decoded text is discarded; only the encoding detected in lida is used.
    ArquivoTexto::decodificar(f.read(3), &lida);
    return codificacaoDeGravacao(lida);
}

bool gravarLinhas(const QString& caminho, const QStringList& linhas) {
    return ArquivoTexto::gravarLinhas(caminho, linhas, codificacaoParaRegravar(caminho), true);
}

QString valor(const QStringList& linhas, const QString& nome, bool* achou) {
    for (const QString& l : linhas) {
        // Only the first '=' splits the line, so "a=b=c" has the name "a" and the value "b=c".
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        // The name is not trimmed, so " save_errors" with a leading space does not match
        // "save_errors".
        if (QStringView(l).left(igual).compare(nome, Qt::CaseInsensitive) == 0) {
            if (achou)
                *achou = true;
            return l.mid(igual + 1);
        }
    }
    if (achou)
        *achou = false;
    return {};
}

} // namespace ArquivoConfig
