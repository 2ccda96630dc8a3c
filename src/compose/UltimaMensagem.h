#pragma once

#include <QString>
#include <optional>

// A mensagem em edição guardada na pasta do programa de uma execução para a outra:
// "lastmsg.htm" com o corpo HTML e "lastmsg.txt" com a versão texto.
//
// Os dois são gravados em UTF-8 sem BOM, cada linha terminada por CR LF, sempre por
// arquivo temporário + renomear: uma queda no meio do fechamento deixa o arquivo
// anterior inteiro, nunca meio arquivo. A leitura aceita também os arquivos da versão
// Windows (Windows-1252 sem BOM, ou com BOM).
namespace UltimaMensagem {

QString caminhoHtml();  // "lastmsg.htm"
QString caminhoTexto(); // "lastmsg.txt"

struct Mensagem {
    QString html;
    // Vazio quando "lastmsg.txt" não existe (ou não pôde ser lido).
    std::optional<QString> texto;
};

// Grava o HTML (quebras em CR LF, sem as declarações de charset "unicode") e, quando a
// versão texto sem os brancos das pontas não é vazia, a versão texto inteira. Uma
// versão texto em branco não apaga o "lastmsg.txt" anterior. Falso, com o motivo em
// erro, quando um dos arquivos não pôde ser gravado.
bool salvarMensagem(const QString& html, const QString& texto, QString* erro = nullptr);

// Lê a última mensagem. Sem "lastmsg.htm" (ou ilegível) não há mensagem, e a versão
// texto nem é lida.
std::optional<Mensagem> carregarMensagem();

} // namespace UltimaMensagem
