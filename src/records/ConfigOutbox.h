#pragma once

#include <QString>

// "config_outbox.txt" na pasta do programa: uma linha "save_errors=...", que diz se os
// erros permanentes de entrega vão para a lista de exclusão "erros de envio".
namespace ConfigOutbox {

QString caminhoArquivo();
// Lido com tolerância: "-1", outro número diferente de zero ou "true" (qualquer caixa)
// é sim. Arquivo que falta, chave que falta ou valor ilegível: não.
bool lerSaveErrors();
// Reescreve o arquivo inteiro com a única linha "save_errors=-1" ou "save_errors=0".
bool gravarSaveErrors(bool valor);

} // namespace ConfigOutbox
