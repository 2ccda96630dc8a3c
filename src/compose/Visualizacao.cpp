/*
 * Writes the body to a fixed preview file and hands its path to the injected opener. Each step
 * that fails stops the chain and leaves a ready message in Resultado.erro; ok is set only after
 * every step passed.
 */
#include "Visualizacao.h"

#include "FormatosMensagem.h"
#include "core/ArquivoTexto.h"
#include "core/Pasta.h"

namespace Visualizacao {

QString caminhoArquivo() {
    return Pasta::caminho(QStringLiteral("tmpMsg.htm"));
}

Resultado visualizar(const QString& html, AbridorArquivos& abridor) {
    Resultado r;
    if (html.trimmed().isEmpty()) {
        r.erro = QStringLiteral("Você ainda não escreveu a mensagem");
        return r;
    }
    if (!ArquivoTexto::gravarTexto(caminhoArquivo(), FormatosMensagem::corpoVisualizacao(html),
                                   ArquivoTexto::Codificacao::Utf8Bom)) {
        r.erro = QStringLiteral("Não foi possível gravar o arquivo da visualização (%1).")
                     .arg(caminhoArquivo());
        return r;
    }
    // The file stays written even when the opener fails; only the error text reports it.
    if (!abridor.abrir(caminhoArquivo())) {
        r.erro = QStringLiteral("Não foi possível abrir a visualização no navegador.");
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace Visualizacao
