#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Pinta as células da grade de contas à mão, com as cores do programa. O modelo diz o
// estado de cada célula (papéis de ModeloContas); aqui só se escolhe a cor.
class DelegadoContas : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Cores {
        QColor fundo;
        QColor texto;
    };
    // As cores da célula, pelo estado que o modelo informa e pela seleção.
    static Cores coresCelula(const QModelIndex& index, bool selecionada);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
