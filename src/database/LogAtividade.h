#pragma once

#include "database/FiltroLog.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// Grava um evento no log de atividades (tbLog): uma linha por linha de aItem, cada uma
// com uma chave nova de TdtmBanco::getNewPK. Nunca avisa erro a quem chama.
// Pode ser chamada de qualquer linha de execução: fora da linha da interface, espera a
// linha da interface gravar (o banco só é usado por ela). Quem chama não pode estar
// segurando uma trava de que a linha da interface precise.
// aBatch, indice e grupo existem pelos chamadores antigos; todos passam false, 0, false.
void tbLogInsert(int aCodigoLog, const QDateTime& aData, int aQtd, const QString& aItem,
                 const QString& aDescricao, bool aBatch = false, int indice = 0,
                 bool grupo = false);

// Um evento do log, para gravar vários de uma vez (LogAtividade::inserirLote). Os campos
// são os argumentos de tbLogInsert: cada linha de item vira uma linha de tbLog.
struct EventoLog {
    int codigo = 0;
    QDateTime data;
    int qtd = 0;
    QString item;
    QString descricao;
    bool operator==(const EventoLog&) const = default;
};

// O log de atividades: gravação, a configuração "Não registrar log", os eventos novos
// desde a última olhada do usuário (o selo do menu e as linhas verde-limão da janela),
// a exclusão e a lista de e-mails. Tudo na linha da interface.
class LogAtividade : public QObject {
    Q_OBJECT
public:
    // Tentativas de gravar uma linha antes de desistir dela (tabela danificada não pode
    // travar o programa).
    static constexpr int kMaxTentativas = 5;
    static QString arquivoConfig();     // config_nolog.txt na pasta do programa
    static QString arquivoExportacao(); // log-export.txt na pasta do programa

    explicit LogAtividade(QObject* parent = nullptr);
    // O log do programa (criado no primeiro uso, vive na linha da interface).
    static LogAtividade* instancia();

    // O corpo de tbLogInsert, na linha da interface: um lote de um evento só.
    void inserir(int aCodigoLog, const QDateTime& aData, int aQtd, const QString& aItem,
                 const QString& aDescricao);

    // Grava todos os eventos numa transação só, na linha da interface (chamada de outra
    // linha, espera a da interface gravar): as chaves saem como getNewPK as daria e
    // tbPK é atualizada uma vez, no fim. Com "Não registrar log" não grava nada.
    // Devolve as chaves gravadas, na ordem; vazio quando nada foi gravado ou a
    // transação falhou (nunca lança). Emite `inserido` uma vez, com todas as chaves.
    // Uma linha que o banco recusa mesmo com chaves novas (kMaxTentativas) fica de
    // fora, e as outras são gravadas.
    QList<qint64> inserirLote(const QList<EventoLog>& eventos);

    // "Não registrar log". Lido de config_nolog.txt na primeira consulta (ou por
    // lerConfig, na partida e ao abrir a janela).
    bool naoRegistrar();
    void lerConfig();
    // Grava "-1" ou "0" em config_nolog.txt; vale a partir do próximo evento.
    bool setNaoRegistrar(bool valor);

    // Eventos gravados desde a última olhada do usuário (chaves de tbLog).
    int qtdNovos() const { return int(gNovos.size()); }
    bool ehNovo(qint64 idLog) const { return gNovos.contains(idLog); }
    // O usuário viu: esquece os novos e apaga o selo (sinal zerado).
    void zerar();

    // As três escolhas do painel "Eliminar log".
    enum class Exclusao {
        AntesDaData, // "Quando a data for menor do que:"
        Filtrados,   // "Apenas os que estão sendo exibidos (filtrados)"
        Tudo,        // "Limpar tudo"
    };
    // False quando nada foi feito (sem banco, ou "Filtrados" sem filtro de conteúdo).
    bool excluir(Exclusao escolha, const QDate& data, const FiltroLog& filtro);

    enum class Exportacao { Recusada, Cancelada, Gravada, Falhou };
    // "Listar e-mails": pergunta, junta os itens das linhas que o filtro mostra (lista
    // ordenada, sem repetidos) e grava log-export.txt. Quem chama abre o arquivo.
    Exportacao listarEmails(const FiltroLog& filtro);
    // O item de uma linha como entra na lista: vírgulas viram quebras, sem espaços.
    static QString entradaExportacao(const QString& item);

signals:
    // Depois de cada gravação (tbLogInsert, inserirLote) que gravou algo, com as chaves
    // gravadas: uma por linha de tbLog, e o selo do menu cresce uma por chave.
    void inserido(const QList<qint64>& ids);
    // Linhas apagadas.
    void alterado();
    // Os novos foram esquecidos (o selo do menu some).
    void zerado();

private:
    QList<qint64> gravarLote(const QList<EventoLog>& eventos);

    bool gConfigLida = false;
    bool gNaoRegistrar = false;
    QSet<qint64> gNovos;
};
