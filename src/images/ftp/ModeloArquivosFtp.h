#pragma once

#include "images/ftp/FtpImagensTexto.h"

#include <QAbstractTableModel>
#include <QList>

// A lista dos arquivos da pasta de imagens: colunas "Arquivo", "Bytes" e "Data".
//
// Ordenação como na lista da versão Windows: um clique no cabeçalho da coluna de
// ordenação (ColumnToSort) inverte gOrdem; um clique em outra coluna passa a ordenar por
// ela com gOrdem falso. gOrdem falso é decrescente (Z antes de A, maior antes de menor,
// mais novo antes de mais velho), verdadeiro é crescente; por isso o primeiro clique em
// "Arquivo" ordena de A a Z e o primeiro em outra coluna do maior para o menor.
class ModeloArquivosFtp : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colArquivo = 0, colBytes, colData, qtdColunas };

    explicit ModeloArquivosFtp(QObject* parent = nullptr);

    int ColumnToSort = 0;
    bool gOrdem = false;

    // Troca todas as linhas (na ordem dada, sem ordenar).
    void definir(const QList<EntradaFtp>& entradas);
    const QList<EntradaFtp>& entradas() const { return gEntradas; }
    const EntradaFtp& entrada(int linha) const { return gEntradas.at(linha); }

    // O clique no cabeçalho da coluna.
    void clicarCabecalho(int coluna);
    // Ordena pela coluna e pela ordem atuais.
    void ordenar();

    // A primeira linha cujo nome, em minúsculas, contém o texto em minúsculas; -1 quando
    // nenhuma.
    int localizar(const QString& texto) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

private:
    QList<EntradaFtp> gEntradas;
};
