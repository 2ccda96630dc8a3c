#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// Uma lista no histórico: nome do arquivo, linhas como mostradas ("1.234" ou "erro"),
// data (dd/MM/yyyy) e caminho completo.
struct EntradaLista {
    QString nome;
    QString linhas;
    QString data;
    QString caminho;
};

// O histórico das listas: as abertas recentemente ("recentfiles.txt" na pasta do
// programa, no máximo 15) e as salvas na pasta "dados/listas". A página "Histórico" da
// lista mostra as duas; a importação e a gravação avisam aqui cada arquivo aberto ou
// salvo.
//
// "recentfiles.txt": uma linha por lista, quatro campos seguidos de ";" cada um (nome,
// linhas, data, caminho). O caminho é o último campo e fica com o que sobrar da linha,
// para que um ";" no nome de uma pasta não estrague a leitura.
class HistoricoListas : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRecentes = 15;

    explicit HistoricoListas(QObject* parent = nullptr);

    const QList<EntradaLista>& recentes() const { return gRecentes; }
    const QList<EntradaLista>& salvas() const { return gSalvas; }

    // Põe (ou leva) o arquivo para o topo das recentes, com a data de hoje, e conta as
    // linhas dele.
    void recentesAdd(const QString& filename);
    void recentesLoad();
    bool recentesSave() const;
    // Relê a pasta das listas (só arquivos) e conta as linhas de cada uma.
    void exibirListasSalvas();
    void listaUpdateCountSalvas();
    // Remove das recentes (o arquivo fica).
    void deleteRecenteSelected(int indice);
    // Apaga o arquivo do disco e a entrada das salvas. false (e a entrada fica) quando o
    // arquivo não pôde ser apagado.
    bool apagarSalva(int indice);

    // Os comandos da página "Histórico" (índice -1 = nada selecionado): "Remover" tira
    // das recentes e grava "recentfiles.txt" ("Primeiro selecione um arquivo na lista de
    // Recentes" sem seleção); "Excluir" pergunta e apaga o arquivo das salvas.
    bool removerRecente(int indice);
    bool excluirSalva(int indice);

    // Linhas de um arquivo, formatadas com separador de milhar; "erro" quando não abre.
    static QString contarLinhas(const QString& caminho);
    // Próxima entrada, a partir de atual (incluída), cujo nome contém o texto (sem
    // diferença de maiúsculas), voltando ao começo no fim; -1 quando nenhuma contém.
    static int localizar(const QList<EntradaLista>& lista, const QString& texto, int atual);

    // O relógio das datas (os testes trocam).
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };

signals:
    void recentesMudaram();
    void salvasMudaram();

private:
    QString dataTexto(const QDate& d) const;

    QList<EntradaLista> gRecentes;
    QList<EntradaLista> gSalvas;
};

// As duas listas do histórico como tabelas ("Lista", "Linhas", data, "Caminho").
class ModeloHistorico : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Qual { Recentes, Salvas };
    ModeloHistorico(HistoricoListas& historico, Qual qual, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const QList<EntradaLista>& entradas() const;

    HistoricoListas& gHistorico;
    Qual gQual;
};
