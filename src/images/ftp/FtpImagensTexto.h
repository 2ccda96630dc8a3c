#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Uma entrada da listagem de uma pasta do servidor FTP.
struct EntradaFtp {
    QString nome;
    QString tamanho; // como o servidor disse (bytes)
    QString data;    // "dd/MM/aaaa" (MLSD e Unix) ou como o servidor escreveu (colunas)
    bool pasta = false;

    // "nome;tamanho;data", o registro de uma linha.
    QString registro() const;
    bool operator==(const EntradaFtp&) const = default;
};
Q_DECLARE_METATYPE(EntradaFtp)

// As regras de texto da pasta de imagens por FTP: leitura das listagens, caminhos,
// nomes seguros e o endereço sugerido. Sem rede, sem janela.
namespace FtpImagensTexto {

// Uma linha de MLSD ("type=file;size=2048;modify=20230415103000;perm=adfrw; foto.jpg").
// Os fatos são lidos pelo nome, em qualquer ordem.
EntradaFtp lerMlsd(const QString& linha);
// Uma linha de listagem em colunas (a do IIS: data nos caracteres 1–8, tamanho
// alinhado à direita até o 39, nome do 40 em diante; "<DIR>" no lugar do tamanho é pasta).
EntradaFtp lerColunas(const QString& linha);
// Uma linha de listagem no estilo Unix ("-rw-r--r-- 1 dono grupo 2048 Apr 15 10:30 foto.jpg").
// hoje decide o ano das datas sem ano (as dos últimos seis meses).
bool ehLinhaUnix(const QString& linha);
EntradaFtp lerUnix(const QString& linha, const QDate& hoje);

// A listagem inteira: MLSD quando o texto tem "size=" em algum lugar; senão cada linha
// no estilo dela (Unix ou colunas). Linhas vazias, "." e ".." ficam de fora.
QList<EntradaFtp> lerListagem(const QString& texto, const QDate& hoje = QDate::currentDate());

// Pasta + "/" + nome, com "\" trocada por "/" e cada "//" por "/" numa passada.
QString caminhoRemoto(const QString& pasta, const QString& nome);

// O nome com que o arquivo vai para o servidor: só letras sem acento, algarismos, "-",
// "_" e ".", para o endereço público funcionar em qualquer leitor de e-mail. Espaços e
// sinais viram "-", acentos saem ("férias" → "ferias"), a extensão fica em minúsculas.
QString nomeSeguro(const QString& nome);

// "http://www." + servidor sem o primeiro "ftp." + "/vexilo-img".
QString sugerirEndereco(const QString& servidor);

// Os nomes das pastas de uma listagem: as entradas marcadas como pasta; quando a
// listagem não diz o tipo de nenhuma, os nomes sem ".".
QStringList nomesDePastas(const QList<EntradaFtp>& entradas);

// A data de uma entrada para ordenar (dd/MM/aaaa, MM-dd-aa ou MM-dd-aaaa); inválida
// quando não reconhece.
QDate lerData(const QString& texto);

} // namespace FtpImagensTexto
