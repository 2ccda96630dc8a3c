#pragma once

#include <QString>

// A marca de abertura do corpo ("<body ...>") no código-fonte da mensagem: é ali que as
// propriedades da página (cor de fundo, imagem de fundo, cor dos links) ficam.
namespace TagCorpo {

// A marca inteira, de "<body" (maiúsculas ou minúsculas) até o primeiro ">" depois
// dele. Vazio quando o documento não tem corpo escrito.
QString extrair(const QString& fonte);

// O código-fonte com a primeira ocorrência da marca antiga (ignorando maiúsculas)
// trocada pela nova. Sem a antiga no texto, o texto volta como estava.
QString trocar(const QString& fonte, const QString& antiga, const QString& nova);

} // namespace TagCorpo
