#pragma once

#include "exclusion/TdtmUnsubscribe.h"

#include <QAbstractTableModel>
#include <QList>

// As listas de exclusão para a grade da esquerda da aba: "ID" e o nome (editável).
class ModeloListasExclusao : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colId = 0, colNome = 1, qtdColunas = 2 };

    explicit ModeloListasExclusao(TdtmUnsubscribe* modulo, QObject* parent = nullptr);

    // Relê tbblacklist (em ordem de nome).
    void recarregar();
    qint64 idDaLinha(int linha) const;
    QString nomeDaLinha(int linha) const;
    int linhaDoId(qint64 id) const;
    // Primeira lista cujo nome começa com o texto, sem diferenciar maiúsculas; -1 se nenhuma.
    int localizar(const QString& inicio) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor,
                 int papel = Qt::EditRole) override;

private:
    TdtmUnsubscribe* gModulo;
    QList<RegistroLista> gLinhas;
};
