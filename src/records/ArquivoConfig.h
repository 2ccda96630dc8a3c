#pragma once

#include "core/ArquivoTexto.h"

#include <QString>
#include <QStringList>

// O que os arquivos pequenos de configuração (linhas nome=valor ou por posição) e os
// arquivos de registros têm em comum: a codificação na hora de regravar, as linhas
// terminadas em CR LF e a procura de um nome numa lista nome=valor.
namespace ArquivoConfig {

// Codificação para regravar um arquivo lido em `lida`. Quem veio com BOM (UTF-8 ou
// UTF-16) volta do mesmo jeito, para não estragar um arquivo que o usuário editou num
// editor que exige BOM. O resto vai em UTF-8 sem BOM, inclusive o que veio em
// Windows-1252 da versão antiga: a leitura aceita os dois, e assim o arquivo passa
// para a codificação do programa na primeira gravação sem perder acentos.
ArquivoTexto::Codificacao codificacaoDeGravacao(ArquivoTexto::Codificacao lida);

// A mesma escolha olhando o arquivo que está no disco agora (UTF-8 quando não existe).
// Serve aos arquivos que são reescritos inteiros sem terem sido lidos antes.
ArquivoTexto::Codificacao codificacaoParaRegravar(const QString& caminho);

// Grava as linhas, cada uma seguida de CR LF (a última também), por arquivo
// temporário + renomear, mantendo o BOM de um arquivo que já existia com BOM.
bool gravarLinhas(const QString& caminho, const QStringList& linhas);

// Valor do primeiro "nome=valor" cujo nome (antes do primeiro "=") é igual a `nome`
// sem diferença de maiúsculas. Linha sem "=" não tem nome e não casa com nada.
// `achou` diz se o nome existe (valor vazio e nome ausente são coisas diferentes).
QString valor(const QStringList& linhas, const QString& nome, bool* achou = nullptr);

} // namespace ArquivoConfig
