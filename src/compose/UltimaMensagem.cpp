/*
 * Keeps the message being edited between runs as two files in the program folder. salvarMensagem
 * writes the HTML file first and the text file only after that succeeds, and carregarMensagem
 * reads them back in the same order. The HTML file alone decides whether a saved message exists.
 */
#include "UltimaMensagem.h"

#include "FormatosMensagem.h"
#include "core/ArquivoTexto.h"
#include "core/Pasta.h"

#include <QFileInfo>

namespace UltimaMensagem {

QString caminhoHtml() {
    return Pasta::caminho(QStringLiteral("lastmsg.htm"));
}

QString caminhoTexto() {
    return Pasta::caminho(QStringLiteral("lastmsg.txt"));
}

namespace {
bool gravar(const QString& caminho, const QString& conteudo, QString* erro) {
    if (ArquivoTexto::gravarTexto(caminho, conteudo, ArquivoTexto::Codificacao::Utf8))
        return true;
    // erro may be null; a caller that passes nothing still gets the false return.
    if (erro)
        *erro = QStringLiteral("Não foi possível gravar o arquivo %1.")
                    .arg(QFileInfo(caminho).fileName());
    return false;
}
} // namespace

bool salvarMensagem(const QString& html, const QString& texto, QString* erro) {
    using namespace FormatosMensagem;
    // If the HTML write fails, the text file is never touched.
    if (!gravar(caminhoHtml(), tirarUnicode(normalizarCrLf(html)), erro))
        return false;
    // A blank text version skips the second write, so an older "lastmsg.txt" stays as it was.
    if (texto.trimmed().isEmpty())
        return true;
    return gravar(caminhoTexto(), normalizarCrLf(texto), erro);
}

std::optional<Mensagem> carregarMensagem() {
    bool ok = false;
    const QString html = ArquivoTexto::lerTexto(caminhoHtml(), &ok);
    if (!ok)
        return std::nullopt;
    Mensagem m;
    m.html = html;
    if (QFileInfo::exists(caminhoTexto())) {
        bool okTexto = false;
        const QString texto = ArquivoTexto::lerTexto(caminhoTexto(), &okTexto);
        if (okTexto)
            m.texto = texto;
    }
    return m;
}

} // namespace UltimaMensagem
