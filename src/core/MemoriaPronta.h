#pragma once

#include <QByteArray>

// Um QByteArray de n bytes (conteúdo indefinido) com as páginas já postas pelo sistema
// numa chamada só. Um bloco grande novo vem do sistema sem páginas, e cada página é
// posta na primeira escrita, uma interrupção por vez: numa lista de dezenas de MB (e
// mais ainda numa máquina virtual) isso custava mais que a própria descompactação.
// Blocos pequenos e sistemas sem esse recurso seguem pelo caminho comum.
QByteArray blocoPronto(qsizetype n);
