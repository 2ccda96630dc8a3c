#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Pinta as células da grade do log: texto preto sobre a cor do tipo da linha, verde-limão
// nas linhas de eventos novos, a célula escolhida na cor do código 1, e a primeira
// ocorrência do texto de "Filtrar dados:" sobre fundo amarelo (cinza na célula escolhida).
class DelegadoLog : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // O texto a destacar (o da caixa de filtro, aparado); vazio não destaca nada.
    QString gDestaque;

    static QColor corFundo(const QModelIndex& index, bool escolhida);
    static QColor corDestaque(bool escolhida);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
