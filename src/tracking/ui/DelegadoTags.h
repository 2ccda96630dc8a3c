#pragma once

#include <QStyledItemDelegate>

// As cores da grade de eventos: eventos de menos de 60 minutos em amarelo, os outros de
// hoje em água, a célula selecionada em azul-céu, as linhas de uma seleção múltipla em
// #FBD275; o texto a 3 pixels da esquerda e 2 do alto; a primeira ocorrência do filtro
// pintada de amarelo (cinza na célula selecionada).
class DelegadoTags : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString gFiltro; // vazio: sem destaque

    static QColor corRecente() { return QColor(Qt::yellow); }
    static QColor corHoje() { return QColor(Qt::cyan); }
    static QColor corSelecionada() { return QColor(0xA6, 0xCA, 0xF0); } // azul-céu
    static QColor corSelecaoMultipla() { return QColor(0xFB, 0xD2, 0x75); }

    void paint(QPainter* p, const QStyleOptionViewItem& opcao,
               const QModelIndex& index) const override;
};
