#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <zlib.h>

// Um zip escrito byte a byte, para montar na hora os arquivos que nenhum programa de
// zip honesto gera: nomes com "../", caminhos absolutos, atalhos, CRC errado, tamanho
// declarado mentiroso, gigabytes de zeros em poucos KB.
namespace ZipBruto {

struct Parte {
    QByteArray nome;
    QByteArray dados;    // já no formato do método (Deflate cru ou guardado)
    int repeticoes = 1;  // dados repetidos n vezes...
    QByteArray fim;      // ...e depois isto
    quint16 metodo = 8;  // 8 Deflate, 0 guardado
    quint32 crc = 0;     // declarado
    quint32 tamanho = 0; // descompactado, declarado
    quint8 sistema = 3;  // 3 Unix
    quint32 atributos = quint32(0100644) << 16;

    qint64 compactado() const { return qint64(dados.size()) * repeticoes + fim.size(); }
};

// Deflate cru (sem cabeçalho zlib), como o zip guarda.
inline QByteArray deflateCru(const QByteArray& dados) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

inline quint32 crcDe(const QByteArray& dados) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size())));
}

// Uma parte comum, compactada com Deflate.
inline Parte arquivo(const QByteArray& nome, const QByteArray& conteudo) {
    Parte p;
    p.nome = nome;
    p.dados = deflateCru(conteudo);
    p.crc = crcDe(conteudo);
    p.tamanho = quint32(conteudo.size());
    return p;
}

// Um atalho simbólico (como o "zip --symlinks" grava): o conteúdo é o alvo.
inline Parte atalho(const QByteArray& nome, const QByteArray& alvo) {
    Parte p;
    p.nome = nome;
    p.dados = alvo;
    p.metodo = 0;
    p.crc = crcDe(alvo);
    p.tamanho = quint32(alvo.size());
    p.atributos = quint32(0120777) << 16;
    return p;
}

// megas MB de zeros: um bloco de 1 MB compactado com descarga total (o estado do
// compactador recomeça, então o bloco é igual toda vez) repetido, sem compactar de novo.
inline Parte zeros(const QByteArray& nome, int megas) {
    const QByteArray mega(1 << 20, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray bloco(4096, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mega.constData()));
    z.avail_in = uInt(mega.size());
    z.next_out = reinterpret_cast<Bytef*>(bloco.data());
    z.avail_out = uInt(bloco.size());
    deflate(&z, Z_FULL_FLUSH);
    bloco.resize(qsizetype(bloco.size() - z.avail_out));
    QByteArray fim(16, Qt::Uninitialized);
    z.next_out = reinterpret_cast<Bytef*>(fim.data());
    z.avail_out = uInt(fim.size());
    deflate(&z, Z_FINISH);
    fim.resize(qsizetype(fim.size() - z.avail_out));
    deflateEnd(&z);

    Parte p;
    p.nome = nome;
    p.dados = bloco;
    p.repeticoes = megas;
    p.fim = fim;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(mega.constData()), uInt(mega.size()));
    uLong crcTodos = 0;
    z_off_t tamanhoTodos = 0;
    for (int i = 0; i < megas; ++i) { // CRC do todo a partir do CRC de cada bloco
        crcTodos = tamanhoTodos ? crc32_combine(crcTodos, crc, z_off_t(mega.size())) : crc;
        tamanhoTodos += mega.size();
    }
    p.crc = quint32(crcTodos);
    p.tamanho = quint32(qint64(megas) << 20);
    return p;
}

namespace detalhe {
inline void u16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
inline void u32(QByteArray& b, quint32 v) {
    u16(b, v & 0xffff);
    u16(b, v >> 16);
}
inline QByteArray cabecalho(const Parte& p, bool central, quint32 posicao) {
    QByteArray b;
    u32(b, central ? 0x02014b50 : 0x04034b50);
    if (central)
        u16(b, (quint32(p.sistema) << 8) | 20);
    u16(b, 20);     // versão necessária
    u16(b, 0x0800); // nomes em UTF-8
    u16(b, p.metodo);
    u16(b, 0);                        // hora
    u16(b, (45 << 9) | (1 << 5) | 1); // 1/1/2025
    u32(b, p.crc);
    u32(b, quint32(p.compactado()));
    u32(b, p.tamanho);
    u16(b, quint32(p.nome.size()));
    u16(b, 0); // extra
    if (central) {
        u16(b, 0); // comentário
        u16(b, 0); // disco
        u16(b, 0); // atributos internos
        u32(b, p.atributos);
        u32(b, posicao);
    }
    return b + p.nome;
}
} // namespace detalhe

// Grava o zip; cortarEm >= 0 deixa só os primeiros bytes (um download interrompido).
inline bool gravar(const QString& caminho, const QList<Parte>& partes, qint64 cortarEm = -1) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QList<quint32> posicoes;
    for (const Parte& p : partes) {
        posicoes << quint32(f.pos());
        f.write(detalhe::cabecalho(p, false, 0));
        for (int i = 0; i < p.repeticoes; ++i)
            f.write(p.dados);
        f.write(p.fim);
    }
    const quint32 inicioCentral = quint32(f.pos());
    QByteArray central;
    for (qsizetype i = 0; i < partes.size(); ++i)
        central += detalhe::cabecalho(partes[i], true, posicoes[i]);
    f.write(central);
    QByteArray fim;
    detalhe::u32(fim, 0x06054b50);
    detalhe::u16(fim, 0);
    detalhe::u16(fim, 0);
    detalhe::u16(fim, quint32(partes.size()));
    detalhe::u16(fim, quint32(partes.size()));
    detalhe::u32(fim, quint32(central.size()));
    detalhe::u32(fim, inicioCentral);
    detalhe::u16(fim, 0);
    f.write(fim);
    if (cortarEm >= 0)
        f.resize(cortarEm);
    return f.error() == QFile::NoError;
}

} // namespace ZipBruto
