/*
 * Paints each data cell by hand. The background and text colours come from the row's mark and
 * status roles, and the current cell overrides both. The first case-insensitive match of gDestaque
 * is highlighted, the text is elided to the cell width, and a dotted frame marks the current cell
 * while the grid has focus. The try block swallows any exception, so a failing cell keeps whatever
 * was painted before.
 */
#include "lists/ui/DelegadoLista.h"

#include "lists/ListaTrabalho.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTableView>

DelegadoLista::DelegadoLista(QTableView* grade) : QStyledItemDelegate(grade), gGrade(grade) {}

void DelegadoLista::paint(QPainter* p, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // Um erro ao pintar uma célula não pode derrubar a grade: a célula fica como estiver.
    try {
        const bool marcada = index.data(ListaTrabalho::PapelMarcado).toBool();
        const bool excluida =
            index.data(ListaTrabalho::PapelStatus).toString() == QLatin1String("6");
        // The current cell's colours are applied last, so they win over both marked and excluded.
        const bool atual = gGrade->currentIndex() == index;

        QColor fundo = Qt::white;
        QColor letra = Qt::black;
        if (marcada) {
            // a cor de seleção do sistema, não a da folha de estilo da grade
            fundo = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
            letra = Qt::white;
        } else if (excluida) {
            fundo = corExcluida();
            letra = Qt::white;
        }
        if (atual) {
            fundo = corAtual();
            letra = Qt::black;
        }
        p->save();
        p->fillRect(option.rect, fundo);

        const QString texto = index.data(Qt::DisplayRole).toString();
        const QFontMetrics fm(option.font);
        // The text is inset 5 px left, 2 px top and 2 px right inside the cell.
        const QRect area = option.rect.adjusted(5, 2, -2, 0);
        if (!gDestaque.isEmpty()) {
            const qsizetype pos = texto.indexOf(gDestaque, 0, Qt::CaseInsensitive);
            if (pos >= 0) {
                // Example: with the match at pos 3, the highlight starts after the pixel width of
                // the first three characters, measured from area.left().
                const int x = area.left() + fm.horizontalAdvance(texto.left(pos));
                const int w = fm.horizontalAdvance(texto.mid(pos, gDestaque.size()));
                // Intersecting with the cell keeps a wide match from painting past the cell. All
                // the text turns black on the light highlight.
                p->fillRect(QRect(x, area.top(), w, fm.height()).intersected(option.rect),
                            corDestaque());
                letra = Qt::black;
            }
        }
        p->setFont(option.font);
        p->setPen(letra);
        p->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    fm.elidedText(texto, Qt::ElideRight, area.width()));

        if (atual && gGrade->hasFocus()) {
            QPen pen(QColor(40, 90, 140), 1, Qt::DotLine);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            // The dotted frame is inset by 1 px so it sits inside the cell's own rectangle.
            p->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
        p->restore();
    } catch (...) {
    }
}
