#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class NegConfig;

// A grade de configurações da caixa de saída, como modelo: cabeçalho "Configuração" /
// "Valor atual" e uma linha da grade por linha do arquivo, na mesma ordem (a linha N
// do modelo é a linha N do arquivo, então um clique leva direto à configuração).
//
//   - título ("#..."): a linha inteira na coluna 0, coluna 1 vazia;
//   - separador ("-..."): "-" na coluna 0;
//   - o resto: o nome (config) na coluna 0 e o valor atual (value) na coluna 1.
//
// O modelo guarda uma fotografia do catálogo, tirada em recarregar(): quem muda o
// catálogo (setConfig, acréscimo de linhas) chama recarregar() para a grade acompanhar,
// e a visão nunca vê o número de linhas mudar por baixo dela.
//
// Só QtCore: fonte, cores e negrito são da janela, que pinta a partir dos papéis abaixo.
class ModeloConfig : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colConfig = 0, colValor = 1 };
    enum Papel {
        PapelTitulo = Qt::UserRole + 1, // bool: linha "#" (fundo prata, negrito)
        PapelTextoTitulo,               // o título sem o "#" do começo
        PapelSeparador,                 // bool: linha "-" (pintada vazia)
        PapelId,                        // campo id do registro
        PapelOpcoes,                    // campo options, cru ("sim,não" ou "{p}")
        PapelNotas,                     // campo notes
    };

    explicit ModeloConfig(const NegConfig* config, QObject* parent = nullptr);

    // Torna a ler o catálogo inteiro (o "preencher a grade").
    void recarregar();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Linha {
        QString config;
        QString valor;
        bool titulo = false;
        bool separador = false;
        QString textoTitulo;
        QString id;
        QString opcoes;
        QString notas;
    };
    QList<Linha> lerLinhas() const;

    const NegConfig* gConfig;
    QList<Linha> gLinhas;
};
