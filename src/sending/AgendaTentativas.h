#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

// Quando tentar de novo cada arquivo da caixa de saída que uma falha passageira (4xx,
// queda, servidor mudo) manteve. Sem agenda, o arquivo voltava a cada poucos segundos e
// cada tentativa gastava o limite da conta: um servidor com lista cinza comia a hora
// inteira de uma conta.
//
// A espera cresce: 1, 5, 15, 30 e 60 minutos, depois de 2 em 2 horas. Três dias depois
// da primeira falha o arquivo é dado como perdido (quem chama o tira da caixa).
//
// A agenda fica num arquivo ao lado das mensagens ("tentativas.txt" na caixa de saída) e
// sobrevive a reinícios. Ela é gravada por quem a usa (salvarSeMudou), no máximo uma vez
// por segundo: uma queda perde no máximo o último segundo, e o arquivo só volta mais cedo.
//
// Linha por arquivo, campos separados por tabulação:
//   <nome do arquivo> <tentativas> <primeira falha ISO> <próxima tentativa ISO> <última resposta>
//
// Todas as funções podem ser chamadas de qualquer linha de execução.
class AgendaTentativas {
public:
    static inline const QString kNomeArquivo = QStringLiteral("tentativas.txt");
    static constexpr qint64 kDesistirAposSegundos = 3 * 24 * 3600;

    struct Item {
        QString arquivo; // nome na caixa de saída
        int tentativas = 0;
        QDateTime primeira;
        QDateTime proxima;
        QString resposta; // o que o servidor disse da última vez
        bool operator==(const Item&) const = default;
    };

    explicit AgendaTentativas(const QString& caminho);

    QString caminho() const { return gCaminho; }
    // Lê o arquivo; sem arquivo, vazia. false quando existe e não pôde ser lido.
    bool carregar();
    // Grava quando algo mudou desde a última gravação. true quando nada ficou por gravar.
    bool salvarSeMudou();

    // Espera, em segundos, antes da tentativa n (1 = depois da primeira falha).
    static qint64 espera(int tentativa);

    // Uma falha passageira agora: soma uma tentativa e marca a próxima. O item devolvido
    // diz quando; desistir fica true quando já se passaram três dias da primeira falha
    // (o item sai da agenda).
    Item adiar(const QString& arquivo, const QDateTime& agora, const QString& resposta,
               bool* desistir = nullptr);
    // O arquivo pode ser entregue agora (não está na agenda, ou a hora dele chegou)?
    bool pronto(const QString& arquivo, const QDateTime& agora) const;
    // O arquivo saiu da caixa (entregue, posto de lado, apagado).
    void esquecer(const QString& arquivo);
    // Tira da agenda os arquivos que não estão mais na pasta.
    void podar(const QSet<QString>& existentes);

    // A próxima tentativa marcada (inválida sem nenhuma): o distribuidor acorda nela.
    QDateTime proximaTentativa() const;
    QList<Item> itens() const;
    int qtd() const;

private:
    QString gCaminho;
    mutable QMutex gTrava;
    QHash<QString, Item> gItens;
    quint64 gGeracao = 0;
    quint64 gGeracaoGravada = 0;
};
