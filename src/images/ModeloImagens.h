#pragma once

#include "images/ClienteImagens.h"

#include <QAbstractTableModel>
#include <QList>

// As linhas da lista de imagens online (lstImages): "ID", "Nome original", "Extensão",
// "Cadastro", "Tamanho (kb)". Guarda a coluna de ordenação e o sentido, e acha a linha da
// busca.
class ModeloImagens : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colId, colNome, colExtensao, colCadastro, colTamanho, kColunas };

    explicit ModeloImagens(QObject* parent = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;

    // Refaz as linhas com a lista que veio do serviço, na ordem dela.
    void showFiles(const QList<ImagemOnline>& aDados);
    const QList<ImagemOnline>& imagens() const { return gImagens; }
    const ImagemOnline& imagem(int linha) const { return gImagens.at(linha); }

    // Clique no título de uma coluna. Na mesma coluna, inverte o sentido; noutra, passa a
    // ordenar por ela sem inverter. Sem inverter a ordem é decrescente (Z antes de A, maior
    // antes de menor, mais nova antes de mais velha); invertida, crescente. Assim o primeiro
    // clique em "ID" (a coluna de partida) ordena crescente e o primeiro em outra coluna,
    // decrescente.
    void ordenarPor(int coluna);
    int colunaOrdem() const { return gColunaOrdem; }
    bool invertido() const { return gInvertido; }
    Qt::SortOrder sentido() const { return gInvertido ? Qt::AscendingOrder : Qt::DescendingOrder; }

    // A linha que a busca escolhe: a primeira cujo id seguido do nome original, em
    // minúsculas, contém o texto em minúsculas; nenhuma, a primeira linha; lista vazia, -1.
    int locateFiles(const QString& aEdtBusca) const;

private:
    QList<ImagemOnline> gImagens;
    int gColunaOrdem = colId;
    bool gInvertido = false;
};
