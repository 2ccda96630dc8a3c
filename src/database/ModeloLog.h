#pragma once

#include "database/FiltroLog.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTimer>
#include <QVector>

class TdtmBanco;

namespace Sqlite {
class Conexao;
}

// As linhas de tbLog para a grade do log, as mais novas primeiro, com os filtros de dia,
// tipo e texto feitos no SQL.
//
// Aguenta centenas de milhares de linhas sem carregar a tabela: as linhas são lidas em
// páginas quando a grade pede (e ela só pede as visíveis), e poucas páginas ficam em
// memória. Cada página é lida pelas chaves: primeiro as chaves, depois cada linha pela
// chave primária.
// - Sem filtro ou só com o de dia: o total vem de um count(*) e as chaves de um
//   LIMIT/OFFSET sobre o índice (data_hora, codigo_log), que cobre a consulta e evita
//   tocar na tabela; cada leitura traz também as chaves das páginas vizinhas.
// - Com filtro de tipo ou de texto, que obrigam a examinar muitas linhas: as chaves que
//   passam são lidas numa passada só, e as páginas vêm dessa lista.
class ModeloLog : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { colIdLog, colTipoLog, colDataHora, colQtd, colItem, colDescricao, kQtdColunas };
    enum Papel {
        IdLogRole = Qt::UserRole + 1,
        CodigoRole,       // codigo_log
        CorRole,          // cor da linha, 0xRRGGBB (uint); inválido quando o tipo não tem
        NovoRole,         // evento chegado desde a última olhada (pintado de verde-limão)
        DataHoraRole,     // QDateTime
        TextoRegistroRole // o texto que o filtro de conteúdo examina
    };
    static constexpr int kTamanhoPagina = 256;
    // Páginas guardadas; as menos usadas saem primeiro.
    static constexpr int kMaxPaginas = 48;

    static constexpr const char* kNomeIndice = "idx_tblog_data_hora_id";
    static constexpr const char* kSqlIndice = "CREATE INDEX IF NOT EXISTS idx_tblog_data_hora_id "
                                              "ON tbLog (data_hora, id_log, codigo_log)";
    // O índice das versões anteriores, sem a chave: não serve mais para a ordem da grade.
    static constexpr const char* kSqlIndiceVelho = "DROP INDEX IF EXISTS idx_tblog_data_hora";
    // O índice que mantém a ordem da grade (FiltroLog::ordem) rápida: o banco não tinha
    // nenhum além das chaves. Com id_log logo depois da data, eventos do mesmo segundo
    // já vêm na ordem em que foram gravados; com codigo_log junto, também cobre o
    // filtro de tipo. Criado quando falta: na primeira abertura de uma tabela grande
    // leva um instante.
    static bool garantirIndice(Sqlite::Conexao& conexao);

    // banco nulo = TdtmBanco::instancia() a cada uso (o módulo da partida; depois de
    // destruído, o reserva sem banco).
    explicit ModeloLog(TdtmBanco* banco = nullptr, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const FiltroLog& filtro() const { return gFiltro; }
    // Troca o filtro e relê (reset do modelo).
    void setFiltro(const FiltroLog& filtro);
    // Relê agora.
    void atualizar();
    // Depois de tbLogInsert, a releitura espera este tanto para juntar uma rajada de
    // eventos (várias linhas de envio terminando juntas) numa releitura só. Quando a
    // releitura é cara (filtro de texto em muitas linhas), a espera cresce com ela, para
    // a grade não ocupar a interface durante um envio.
    int gAtrasoAtualizacaoMs = 50;
    int atrasoAtualizacao() const;
    // Desligada, eventos novos não releem (a janela escondida não gasta nada durante um
    // envio); religada, relê se algo chegou nesse meio tempo.
    void setAtualizacaoAutomatica(bool ligada);

    qint64 idLog(int linha) const;
    // Para medições e testes.
    int paginasEmMemoria() const { return int(gPaginas.size()); }
    qint64 paginasLidas() const { return gPaginasLidas; }
    bool listaDeChaves() const { return gListaDeChaves; }

signals:
    // Depois de cada releitura. porInsercao: veio de eventos novos (a janela volta à
    // primeira linha).
    void recarregado(int qtdAntes, int qtdDepois, bool porInsercao);

private:
    struct Linha {
        qint64 id = 0;
        int codigo = 0;
        QVariant dataHora;
        QString textoDataHora;
        qint64 qtd = 0;
        QString item;
        QString descricao;
        bool nulos[3] = {false, false, false}; // codigo, qtd, data_hora
    };
    struct Pagina {
        QVector<Linha> linhas;
        quint64 uso = 0;
    };

    void recarregar(bool porInsercao);
    const Linha* linha(int r) const;
    bool carregarPagina(int p) const;
    QVector<qint64> chavesDaPagina(int p) const;
    void descartarVelhas() const;
    void agendarAtualizacao();

    TdtmBanco* banco() const;

    TdtmBanco* gBanco;
    FiltroLog gFiltro;
    int gQtd = 0;
    bool gListaDeChaves = false;
    QVector<qint64> gChaves; // lista de chaves: todas as que passam, em ordem
    mutable QHash<int, Pagina> gPaginas;
    // Sem lista de chaves: as chaves já lidas das páginas (a atual e as vizinhas).
    mutable QHash<int, QVector<qint64>> gChavesPorPagina;
    qint64 gCustoReleituraMs = 0;
    bool gAutomatica = true;
    bool gPerdeuEventos = false;
    mutable quint64 gRelogio = 0;
    mutable qint64 gPaginasLidas = 0;
    QTimer gTimerAtualizar;
};
