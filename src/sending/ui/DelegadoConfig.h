#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Pinta a grade de configurações da caixa de saída (modelo ModeloConfig) à mão:
//   - título ("#..."): fundo prata, negrito, sem o "#" do começo;
//   - as outras linhas: fundo cor de botão, peso normal;
//   - "sim" em verde e negrito, "não" em vermelho;
//   - linha selecionada (que não seja título): texto branco na cor de seleção;
//   - "-" (separador) pintado vazio.
class DelegadoConfig : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Estilo {
        QColor fundo;
        QColor texto;
        bool negrito = false;
        QString textoMostrado;
    };
    // Como a célula é pintada, pelos papéis do modelo e pela seleção.
    static Estilo estiloCelula(const QModelIndex& index, bool selecionada);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
