#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QTableView;

// Pintura das células de dados da lista: marcada em cor de seleção com letra branca,
// condenada (status 6) em rosa, a célula atual em azul claro, e o trecho que casa com o
// texto da busca realçado em verde.
class DelegadoLista : public QStyledItemDelegate {
    Q_OBJECT
public:
    static QColor corExcluida() { return QColor(244, 136, 155); }
    static QColor corAtual() { return QColor(155, 222, 255); }
    static QColor corDestaque() { return QColor(192, 220, 192); }

    explicit DelegadoLista(QTableView* grade);

    // Texto da caixa de busca: cada célula realça a primeira ocorrência dele.
    void setDestaque(const QString& texto) { gDestaque = texto; }
    const QString& destaque() const { return gDestaque; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QTableView* gGrade;
    QString gDestaque;
};
