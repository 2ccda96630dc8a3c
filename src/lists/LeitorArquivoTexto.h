#pragma once

#include "core/ArquivoTexto.h"

#include <QString>
#include <QStringView>
#include <functional>

// Entrega as linhas de um texto que chega aos pedaços (um arquivo lido em blocos, ou um
// texto inteiro de uma vez), aceitando CR LF, LF ou CR como fim de linha, mesmo quando
// um CR LF cai entre dois pedaços. Como o texto é aparado antes de virar lista, as linhas
// em branco do começo e do fim não saem; as do meio saem vazias.
class AlimentadorLinhas {
public:
    // A saída recebe cada linha sem o fim; devolve false para parar tudo.
    explicit AlimentadorLinhas(std::function<bool(QStringView)> saida) : gSaida(std::move(saida)) {}

    bool dar(QStringView pedaco);
    bool terminar();
    qint64 linhasEntregues() const { return gEntregues; }

private:
    bool entregar(QStringView linha);

    std::function<bool(QStringView)> gSaida;
    QString gResto;
    bool gCrPendente = false;
    bool gComecou = false;
    qint64 gBrancasPendentes = 0;
    qint64 gEntregues = 0;
};

// Um arquivo de texto ou CSV aberto para virar lista. Antes de tocar na lista, abrir()
// confere tudo o que pode dar errado (arquivo que sumiu, vazio, grande demais, binário,
// planilha com a extensão errada) e conta as linhas; depois percorrer() lê de novo em
// blocos, decodifica e entrega linha a linha, sem nunca ter o texto inteiro na memória.
//
// Codificação: BOM de UTF-8 ou UTF-16 manda; sem BOM, UTF-16 é reconhecido pelos zeros
// alternados de um texto ASCII; senão UTF-8 quando o arquivo inteiro é UTF-8 válido, e
// Windows-1252 quando não é (listas gravadas pela versão Windows).
class LeitorArquivoTexto {
public:
    // Acima disto o arquivo é recusado: a lista guardaria mais de um gigabyte na memória.
    static constexpr qint64 kLimitePadrao = qint64(512) << 20;

    explicit LeitorArquivoTexto(qint64 limiteBytes = kLimitePadrao) : gLimite(limiteBytes) {}

    bool abrir(const QString& caminho);
    // A explicação para o usuário quando abrir ou percorrer falham.
    QString erro() const { return gErro; }
    qint64 tamanho() const { return gTamanho; }
    // Quantidade de linhas (contadas pelos fins de linha; um texto sem fim na última
    // linha conta ela também).
    qint64 linhas() const { return gLinhas; }
    ArquivoTexto::Codificacao codificacao() const { return gCodificacao; }

    // Entrega cada linha a f (ver AlimentadorLinhas). false quando a leitura falhou ou f
    // parou.
    bool percorrer(const std::function<bool(QStringView)>& f);

    // O texto inteiro (para arquivos pequenos: a gravação automática, o histórico).
    bool lerTudo(QString& texto);

private:
    bool falhar(const QString& mensagem);

    qint64 gLimite;
    QString gCaminho;
    QString gNome;
    QString gErro;
    qint64 gTamanho = 0;
    qint64 gLinhas = 0;
    qint64 gPular = 0; // bytes do BOM
    ArquivoTexto::Codificacao gCodificacao = ArquivoTexto::Codificacao::Utf8;
};
