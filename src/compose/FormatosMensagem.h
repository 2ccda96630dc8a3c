#pragma once

#include <QString>

// Conversões do corpo da mensagem: as entidades dos acentos, as declarações de charset
// "unicode" que o Windows deixava nas páginas, as quebras de linha dos arquivos e o corpo
// que a visualização mostra.
namespace FormatosMensagem {

// Troca as 26 letras acentuadas do português pelas entidades HTML com nome. Só elas:
// "&", "<", aspas e qualquer outro caractere (ü, è, ñ...) passam como estão, e entidades
// já escritas ficam intactas.
QString convertToHTML(const QString& texto);

// Tira "charset=unicode" (com ou sem aspas, simples ou duplas), sem olhar maiúsculas. Uma
// página gravada assim pelo Windows confunde os leitores de e-mail; as outras declarações
// ficam.
QString tirarUnicode(const QString& texto);

// Quebras de linha (CR LF, LF ou CR sozinho) viram CR LF, e o texto termina com CR LF.
// Um texto vazio fica vazio.
QString normalizarCrLf(const QString& texto);

// O corpo como a visualização o grava: um texto sem "<a" e sem "</" é texto puro, e cada
// CR ganha um "<br />" depois dele para as linhas aparecerem no navegador.
QString corpoVisualizacao(const QString& html);

// A regra de importar ao colar: o código-fonte tem menos de 80 caracteres e, sem os
// brancos das pontas, contém o endereço base do serviço de mensagens. Base vazia nunca
// importa.
bool deveImportar(const QString& codigoFonte, const QString& enderecoBase);

} // namespace FormatosMensagem
