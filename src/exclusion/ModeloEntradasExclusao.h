#pragma once

#include "exclusion/TdtmUnsubscribe.h"

#include <QAbstractTableModel>
#include <QList>

// Os endereços de uma lista de exclusão, para a grade da direita: email, data, origem,
// editáveis, os mais novos primeiro.
class ModeloEntradasExclusao : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colEmail = 0, colData = 1, colOrigem = 2, qtdColunas = 3 };

    explicit ModeloEntradasExclusao(TdtmUnsubscribe* modulo, QObject* parent = nullptr);

    // Carrega a lista (0: nenhuma, a grade fica vazia).
    void carregar(qint64 id_blacklist);
    void recarregar() { carregar(gIdLista); }
    qint64 idLista() const { return gIdLista; }

    qint64 idDaLinha(int linha) const;
    QString emailDaLinha(int linha) const;
    // Primeiro endereço que começa com o texto, sem diferenciar maiúsculas; -1 se nenhum.
    int localizar(const QString& inicio) const;
    // Os valores aparados e não vazios de uma coluna, um por linha (para a área de
    // transferência).
    QString textoColuna(int coluna) const;
    // Nome da coluna como o cabeçalho mostra.
    static QString nomeColuna(int coluna);
    // A data gravada como "yyyy-MM-dd" (ou com a hora) aparece no formato brasileiro;
    // outros textos ficam como vieram.
    static QString dataParaExibir(const QString& gravada);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor,
                 int papel = Qt::EditRole) override;

private:
    struct Linha {
        qint64 id = 0;
        QString valores[qtdColunas];
    };
    TdtmUnsubscribe* gModulo;
    qint64 gIdLista = 0;
    QList<Linha> gLinhas;
};
