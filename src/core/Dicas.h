#pragma once

#include <QString>

// Dicas que o usuário pode silenciar para sempre, guardadas em "tipfile.txt"
// (linhas id=true|false) na pasta do programa.
namespace Dicas {
// true quando a dica pode ser mostrada (arquivo ausente, ilegível, ou valor diferente
// de exatamente "true").
bool podeExibir(const QString& id);
// naoexibir = estado novo da caixa "Não exibir mais essa mensagem" negado, como a
// janela chama: false grava "true" (nunca mais), true grava "false".
void updateTip(const QString& id, bool naoexibir);
QString caminhoArquivo();
} // namespace Dicas
