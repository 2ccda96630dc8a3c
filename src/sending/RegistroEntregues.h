#pragma once

#include "sending/RegistroCaixaSaida.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

// O registro durável das mensagens que o servidor aceitou ("envios-aceitos.txt" na pasta
// do programa). Uma linha é acrescentada logo depois do 250 do servidor, antes de
// qualquer outra coisa; por ele:
//   - um arquivo aceito que não pôde ser apagado (somente leitura, travado por antivírus
//     ou por um programa de sincronização) nunca é entregue de novo, nem depois de
//     reiniciar: quem distribui pergunta jaConcluido antes de cada entrega, e a partida
//     tenta apagar de novo;
//   - toda mensagem aceita chega ao log de atividades uma vez: o log é gravado em lotes,
//     e a partida grava o que uma queda deixou de fora.
//
// Cada linha é escrita com uma chamada de escrita no fim do arquivo: sobrevive ao
// programa morto no meio (kill -9); uma queda de energia pode perder as últimas, como
// perde o que o sistema ainda não levou ao disco.
//
// Formato, uma linha por fato, campos separados por tabulação:
//   A <data-hora ISO com ms> <arquivo> <conta> <qtd> <item> <descrição> <código do log>
//   L <arquivo> <data-hora ISO com ms>     a entrada já está no log
// O arquivo é o nome dentro da caixa de saída, sem a pasta.
//
// Todas as funções podem ser chamadas de qualquer linha de execução.
class RegistroEntregues {
public:
    static inline const QString kNomeArquivo = QStringLiteral("envios-aceitos.txt");
    // O registro é reescrito (só com o que ainda importa) quando passa deste tamanho.
    static constexpr qint64 kCompactarAcimaDe = 4 * 1024 * 1024;

    struct Entrega {
        QString arquivo; // nome na caixa de saída
        QString conta;
        EventoLog log;    // a entrada do log de atividades desta entrega
        bool operator==(const Entrega&) const = default;
    };

    // Um valor que vai numa linha de campos separados por tabulação: sem tabulação nem
    // quebra de linha (viram espaço). Também usado pela agenda de tentativas.
    static QString campoDeLinha(QString texto);

    explicit RegistroEntregues(const QString& caminho);
    ~RegistroEntregues();
    RegistroEntregues(const RegistroEntregues&) = delete;
    RegistroEntregues& operator=(const RegistroEntregues&) = delete;

    QString caminho() const { return gCaminho; }

    // Lê o registro e deixa pronto para acrescentar. Sem arquivo, começa vazio. false
    // quando o arquivo existe e não pode ser lido ou não pode receber linhas.
    bool abrir();

    // O servidor aceitou (log código 8), ou recusou de vez uma mensagem cujo arquivo não
    // pôde sair da pasta (81): de um jeito ou de outro o arquivo nunca mais é entregue.
    // Grava antes de voltar; false quando não conseguiu (o arquivo fica marcado na
    // memória assim mesmo, e quem chamou avisa no log).
    bool registrarConclusao(const Entrega& e);
    // As entradas destas entregas foram gravadas no log.
    void marcarNoLog(const QList<Entrega>& entregas);

    // O arquivo (nome na caixa de saída) já teve fim (ver registrarConclusao)?
    bool jaConcluido(const QString& arquivo) const;
    // Aceitos cuja entrada ainda não foi marcada como gravada no log.
    QList<Entrega> foraDoLog() const;
    // Os nomes aceitos que ainda podem estar na pasta (não se sabe se foram apagados).
    QStringList aceitos() const;
    // O arquivo saiu da pasta: quando a entrega também já estiver no log, não precisa
    // mais ser lembrada na memória.
    void apagado(const QString& arquivo);

    // Reescreve o registro só com o que ainda importa: aceitos fora do log e aceitos cujo
    // arquivo ainda existe na pasta. true quando reescreveu (ou não havia o que fazer).
    bool compactar(const QString& pastaCaixa);
    // Tamanho do arquivo agora (para saber quando compactar).
    qint64 tamanho() const;

private:
    struct Estado {
        Entrega entrega;
        bool noLog = false;
        bool apagado = false; // o arquivo saiu da pasta nesta execução
    };
    static QString linhaAceita(const Entrega& e);
    bool acrescentar(const QString& linha);
    bool reabrirParaAcrescentar();

    QString gCaminho;
    mutable QMutex gTrava;
    QFile gArquivo;
    // Os aceitos ainda lembrados, por nome; uma mesma entrega pode ter várias linhas.
    QHash<QString, Estado> gEntregas;
};
