#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <deque>

// As listas "Envios" e "Erros" da caixa de saída: só as últimas linhas (o histórico
// inteiro é o log de atividades), acrescentadas em lotes. A lista custa o mesmo na
// mensagem 10 e na 100.000: a vista (com itens de altura uniforme) só desenha o que
// aparece, e o lote inteiro entra de uma vez.
//
// A linha mais nova fica em cima. total() conta tudo o que já entrou desde o último
// zerar(), não só o que a lista ainda guarda.
class ModeloLinhasRecentes : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ModeloLinhasRecentes(int limite = 1000, QObject* parent = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;

    // Acrescenta o lote (na ordem em que aconteceu) e esquece as mais velhas além do limite.
    void acrescentar(const QStringList& linhas);
    void zerar();
    qint64 total() const { return gTotal; }
    int limite() const { return gLimite; }
    // A linha da posição (0 = a mais nova); vazio fora da lista.
    QString linha(int posicao) const;

signals:
    void totalMudou(qint64 total);

private:
    int gLimite;
    qint64 gTotal = 0;
    std::deque<QString> gLinhas; // a mais nova na frente
};
