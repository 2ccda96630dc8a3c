#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QVector>
#include <functional>

namespace Sqlite {
class Conexao;
}

// As linhas de tbTags para a grade da janela de estatísticas: por padrão as não ocultas,
// das mais novas para as mais velhas. A ordem por coluna, o filtro de texto, a campanha e
// o modo "somente ocultos" vão no SQL; as linhas vêm em páginas conforme a grade rola,
// para uma tabela de um milhão de eventos abrir na hora.
class ModeloTags : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Papel {
        IdadeRole = Qt::UserRole + 1, // Idade: recente (< 60 min), hoje, antiga
        IpRole,
        CampanhaRole,
    };
    enum class Idade { Recente, Hoje, Antiga };
    enum class Modo { NaoOcultos, SomenteOcultos };
    static constexpr int kTamanhoPagina = 500;
    // As colunas que o filtro examina, juntas por espaço.
    static const QStringList& colunasFiltro();

    // carregar = false: começa vazio e só lê no primeiro recarregar() (a janela criada
    // escondida na partida não conta a tabela inteira à toa).
    explicit ModeloTags(Sqlite::Conexao& conexao, QObject* parent = nullptr, bool carregar = true);

    // Relógio das cores (recente, hoje); os testes fixam.
    std::function<QDateTime()> gAgora = [] { return QDateTime::currentDateTime(); };

    // exibirSomenteNaoOcultos / exibirSomenteOcultos.
    void exibirSomenteNaoOcultos();
    void exibirSomenteOcultos();
    void setCampanha(const QString& campanha); // vazio: todas
    // Filtro ligado: passa a linha cujo texto (maiúsculas) contém o texto (maiúsculas,
    // aparado); texto vazio esconde todas.
    void setFiltro(const QString& texto);
    void desligarFiltro();
    bool filtrando() const { return gFiltrando; }
    QString textoFiltro() const { return gFiltro; }
    Modo modo() const { return gModo; }
    // Ordena pela coluna; sem coluna válida, volta a data_hora decrescente.
    void ordenarPor(int coluna, Qt::SortOrder ordem);
    int colunaOrdem() const { return gColunaOrdem; }
    Qt::SortOrder ordem() const { return gOrdem; }

    // Relê do começo (com os mesmos critérios).
    void recarregar();
    // Relê só se o banco mudou desde a última leitura: gravações por esta conexão ou
    // confirmadas por outra (outro programa). Sem mudança, a grade fica como está, na
    // mesma posição.
    void recarregarSeMudou();
    // Total de linhas que os critérios dão (não só as lidas).
    qint64 total() const { return gTotal; }
    QString nomeColuna(int coluna) const { return gColunas.value(coluna); }
    int indiceColuna(const QString& nome) const;
    QVariant valor(int linha, const QString& coluna) const;
    // Os valores aparados e não vazios de uma coluna em todas as linhas dos critérios
    // atuais (também as que a grade ainda não leu), na ordem da grade.
    QStringList valoresColuna(int coluna) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override { ordenarPor(column, order); }

private:
    // O que o SQLite conta das gravações: as desta conexão (total_changes) e as das
    // outras (data_version).
    struct Versao {
        qint64 proprias = -1;
        qint64 outras = -1;
        bool operator==(const Versao&) const = default;
    };
    Versao versaoBanco() const;
    QString condicao() const;
    QString ordemSql() const;
    template <typename C> void ligar(C& comando) const;

    Sqlite::Conexao& gCon;
    QStringList gColunas;
    QVector<QVector<QVariant>> gLinhas;
    qint64 gTotal = 0;
    Modo gModo = Modo::NaoOcultos;
    QString gCampanha;
    QString gFiltro;
    bool gFiltrando = false;
    int gColunaOrdem = -1;
    Qt::SortOrder gOrdem = Qt::DescendingOrder;
    int gColDataHora = -1;
    Versao gVersao;
    bool gLida = false;
};
