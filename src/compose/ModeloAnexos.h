#pragma once

#include <QAbstractTableModel>
#include <QList>

class ListaAnexos;

// As linhas da aba de anexos (lstFiles): "Arquivo", "Tamanho" e "Caminho", uma por
// arquivo da lista de anexos. O tamanho é lido quando a linha entra, não a cada pintura.
class ModeloAnexos : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colArquivo = 0, colTamanho = 1, colCaminho = 2 };

    explicit ModeloAnexos(ListaAnexos& lista, QObject* parent = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;

    QString caminho(int linha) const;
    qint64 bytes(int linha) const;

    // Relê a lista (e os tamanhos dos arquivos).
    void recarregar();

private:
    struct Linha {
        QString caminho;
        qint64 bytes = -1;
    };
    ListaAnexos& gAnexos;
    QList<Linha> gLinhas;
};
