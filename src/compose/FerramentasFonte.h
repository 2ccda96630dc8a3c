#pragma once

#include <QString>

// "Organizar o código" e "Compactar código" do código-fonte da mensagem.
//
// As duas juntam o texto numa linha só: quebras de linha e tabulações viram um espaço
// (duas palavras separadas só por uma quebra de linha continuam duas palavras na
// mensagem enviada), espaços repetidos viram um, e "<tbody>"/"</tbody>" saem (o motor os
// põe de volta). O conteúdo de <pre> e de <textarea> fica exatamente como estava: ali
// cada espaço e cada quebra de linha aparecem para quem lê.
namespace FerramentasFonte {

// Uma marca por linha para as marcas de estrutura (tabelas, parágrafos, listas, links,
// blocos), com recuo de 4 espaços por nível. As outras (span, b, h1...) ficam na linha.
// Linhas unidas por CR LF, sem espaços nas pontas do texto.
QString organizarCodigo(const QString& fonte);

// O texto numa linha só e sem o espaço entre uma marca e a seguinte ("> <" vira "><").
QString compactarCodigo(const QString& fonte);

} // namespace FerramentasFonte
