#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QThread;
struct RespostaHttp;

// Importa o corpo de uma mensagem de um endereço da internet (o serviço de mensagens
// online entrega endereços assim), sem travar a janela: a busca corre numa linha própria
// e o resultado volta por sinal na linha de quem pediu.
//
// Só uma resposta completa, 2xx, do tipo text/html e dentro do limite de tamanho vira
// mensagem; qualquer outra coisa (página de erro, tempo esgotado, arquivo enorme) é
// recusada com o motivo, e a mensagem do usuário fica como estava.
class ImportadorMensagem : public QObject {
    Q_OBJECT
public:
    struct Limites {
        int conexaoMs = 5000;
        int leituraMs = 15000;
        qint64 tamanhoMaximo = 8LL * 1024 * 1024;
    };

    explicit ImportadorMensagem(QObject* parent = nullptr);
    explicit ImportadorMensagem(const Limites& limites, QObject* parent = nullptr);
    // Espera a busca em andamento terminar (limitada pelos tempos acima).
    ~ImportadorMensagem() override;

    // Começa a busca. Falso (e nada acontece) enquanto outra estiver em andamento.
    bool importarMensagem(const QString& url);
    bool ocupado() const { return !gLinha.isNull(); }

    // A decisão sobre uma resposta: o HTML da mensagem, ou vazio com o motivo em erro.
    static QString aceitar(const QString& url, const RespostaHttp& resposta, QString* erro);

signals:
    void importada(const QString& url, const QString& html);
    void recusada(const QString& url, const QString& erro);

private:
    Limites gLimites;
    QPointer<QThread> gLinha;
};
