#pragma once

#include <QString>
#include <QStringList>

// Arquivos de texto do programa. Leitura com detecção de BOM; sem BOM, UTF-8 quando
// válido e Windows-1252 quando não (arquivos gravados pela versão Windows).
// Gravação em UTF-8 sem BOM, sempre por arquivo temporário + renomear (QSaveFile),
// para que uma queda nunca deixe meio arquivo.
namespace ArquivoTexto {

enum class Codificacao { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

struct Conteudo {
    bool ok = false;
    QString texto;
    Codificacao codificacao = Codificacao::Utf8;
};

Conteudo ler(const QString& caminho);
QString lerTexto(const QString& caminho, bool* ok = nullptr);
// Linhas sem os finais (CR LF, LF ou CR). Um final de arquivo com quebra não gera
// linha vazia extra.
QStringList lerLinhas(const QString& caminho, bool* ok = nullptr);

// Linhas de um texto, aceitando CR, LF ou CR LF. Quebra no fim não gera linha vazia.
QStringList separarLinhas(const QString& texto);

QString decodificar(const QByteArray& bytes, Codificacao* cod = nullptr);
QByteArray codificar(const QString& texto, Codificacao cod);
QString decodificarWindows1252(const QByteArray& bytes);

// Grava o texto inteiro. crlf troca cada quebra de linha por CR LF.
bool gravarTexto(const QString& caminho, const QString& texto, Codificacao cod = Codificacao::Utf8,
                 bool crlf = false);
// Cada linha seguida de quebra (LF, ou CR LF quando crlf).
bool gravarLinhas(const QString& caminho, const QStringList& linhas,
                  Codificacao cod = Codificacao::Utf8, bool crlf = false);
bool gravarBytes(const QString& caminho, const QByteArray& bytes);

} // namespace ArquivoTexto
