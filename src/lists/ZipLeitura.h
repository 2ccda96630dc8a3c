#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>

struct zip;
struct zip_file;

// Um .zip aberto para leitura (as planilhas .xlsx e .ods são zips de XML). Cada parte
// sai como um QIODevice que descompacta aos poucos e para num limite de bytes: o que o
// zip declara não vale, conta o que foi de fato descompactado.
class ZipLeitura {
public:
    ZipLeitura() = default;
    ~ZipLeitura();
    ZipLeitura(const ZipLeitura&) = delete;
    ZipLeitura& operator=(const ZipLeitura&) = delete;

    // false com o motivo (para o usuário, sem o nome do arquivo) em erro.
    bool abrir(const QString& caminho, QString& erro);
    bool tem(const QString& nome) const;
    // A parte, ou nullptr com o motivo em erro. Lê no máximo limite bytes.
    std::unique_ptr<QIODevice> parte(const QString& nome, qint64 limite, QString& erro) const;

    // Uma parte como o diretório do zip a descreve. O nome é só um rótulo: quem extrai
    // não deve usá-lo como caminho sem conferir.
    struct Entrada {
        quint64 indice = 0;
        QString nome;
        bool link = false;  // atalho simbólico (gravado por um sistema Unix)
        bool pasta = false; // o nome termina em "/"
        bool cifrada = false;
        qint64 tamanhoDeclarado = -1; // o que o zip diz; -1 quando não diz
    };
    // Todas as partes, na ordem do diretório.
    QList<Entrada> entradas() const;
    // A parte inteira descompactada em dados, no máximo limite bytes (contados no que de
    // fato sai da descompactação). Passou do limite: false com estourou = true. Dados
    // estragados (CRC, tamanho diferente do que o diretório diz, arquivo cortado): false
    // com o motivo em erro.
    bool lerInteira(quint64 indice, qint64 limite, QByteArray& dados, QString& erro,
                    bool& estourou) const;

private:
    zip* gZip = nullptr;
};

// Parte de um zip sendo descompactada. Passou do limite ou a descompactação falhou: a
// leitura para (o leitor de XML vê o fim) e estourou()/falhou() dizem por quê.
class ParteZip : public QIODevice {
public:
    ParteZip(zip_file* arquivo, qint64 limite);
    ~ParteZip() override;
    bool isSequential() const override { return true; }
    bool estourou() const { return gEstourou; }
    bool falhou() const { return gFalhou; }

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* gArquivo;
    qint64 gLimite;
    qint64 gLidos = 0;
    bool gEstourou = false;
    bool gFalhou = false;
};
