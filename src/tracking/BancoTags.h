#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Sqlite {
class Conexao;
}

// Os eventos de rastreamento em tbTags: gravação do que o serviço mandou, a maior chave
// guardada, ocultar e excluir por IP ou campanha, e os índices que as estatísticas usam.
// Roda na linha da interface, na conexão única do banco.
class BancoTags {
public:
    explicit BancoTags(Sqlite::Conexao& conexao);

    // Um evento lido de uma linha da resposta: só os campos que são colunas de tbTags (com
    // a grafia do banco), oculto = "0" e o id_tag. id_tag 0 quando a linha não traz um
    // id_tag numérico positivo (a linha é descartada).
    struct Evento {
        qint64 idTag = 0;
        QString ip;
        QList<QPair<QString, QString>> campos;
    };
    // Linha "nome=valor;;nome=valor;;...". Nomes que não são colunas ficam de fora.
    Evento lerLinha(const QString& linha);

    // O que fazer com os eventos do próprio endereço.
    struct FiltroMeuIp {
        bool ignorar = true; // "Ignorar estatísticas do meu IP:"
        QString meuIp;       // vazio ou "-": ainda não se sabe
        bool conhecido() const;
    };
    struct Gravacao {
        bool ok = false;         // a transação foi confirmada
        int linhas = 0;          // linhas recebidas
        int gravados = 0;        // linhas novas em tbTags
        int repetidos = 0;       // id_tag já guardado
        int doMeuIp = 0;         // puladas por virem do meu endereço (ou por ele ser desconhecido)
        int invalidas = 0;       // sem id_tag, ou recusadas pelo banco
        qint64 maiorIdMeuIp = 0; // maior id_tag pulado por ser do meu endereço conhecido
        QString erro;
    };
    // Grava todas as linhas numa transação só (INSERT OR IGNORE, valores ligados).
    Gravacao gravarEventos(const QStringList& linhas, const FiltroMeuIp& filtro);

    // "SELECT Max(id_tag) FROM tbtags"; 0 quando vazia ou quando não deu para ler.
    qint64 getMaxID();
    // oculto = 1 ou 0 nas linhas do IP. Linhas mudadas, -1 em erro.
    int OcultarRegistrosPorIP(const QString& ip, bool ocultar);
    // Apaga as linhas da tabela cuja coluna é igual ao valor. Só os pares de tabela e
    // coluna que o programa usa (tbTags.ip, tbTags.idparam) passam; outro par não apaga
    // nada e devolve -1. Linhas apagadas, -1 em erro.
    int DeletarCondicional(const QString& tabela, const QString& coluna, const QString& valor);

    // Campanhas das linhas visíveis: idparam distintos e não vazios, em ordem.
    QStringList campanhas();

    // Cria os índices das consultas da janela quando faltam, aqui mesmo (numa tabela de
    // um milhão de linhas leva segundos: a janela usa IndicesTags, numa linha própria).
    bool garantirIndices();
    // Os nomes dos índices, o comando que cria cada um e os que o banco ainda não tem
    // (vazio também quando não deu para ler o catálogo).
    static const QStringList& indices();
    static QString sqlIndice(const QString& nome);
    QStringList indicesFaltando();

    Sqlite::Conexao& conexao() { return gCon; }

    // As colunas de tbTags como estão no banco (relidas a cada chamada).
    QStringList colunas();

private:
    Sqlite::Conexao& gCon;
    // nome em minúsculas → grafia do banco
    QHash<QString, QString> gColunas;
};
