/*
 * Paints each grid cell itself. It picks the background from the model's IdadeRole and the
 * selection state, then marks the first case-insensitive match of gFiltro in the cell text. Last,
 * it draws the text on one line, elided on the right.
 */
#include "tracking/ui/DelegadoTags.h"

#include "tracking/ModeloTags.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPainter>

void DelegadoTags::paint(QPainter* p, const QStyleOptionViewItem& opcao,
                         const QModelIndex& index) const {
    // When the painted widget is not an item view, no cell counts as current and the selection
    // never counts as multiple.
    const auto* grade = qobject_cast<const QAbstractItemView*>(opcao.widget);
    const bool selecionada = opcao.state & QStyle::State_Selected;
    const bool atual = grade && grade->currentIndex() == index;
    const bool multipla =
        grade && grade->selectionModel() && grade->selectionModel()->selectedRows().size() > 1;

    QColor fundo = opcao.palette.color(QPalette::Base);
    const auto idade = ModeloTags::Idade(index.data(ModeloTags::IdadeRole).toInt());
    if (idade == ModeloTags::Idade::Recente)
        fundo = corRecente();
    else if (idade == ModeloTags::Idade::Hoje)
        fundo = corHoje();
    // Later rules win: age colour first, then the multi-row selection colour, then the colour of
    // the current selected cell.
    if (selecionada && multipla)
        fundo = corSelecaoMultipla();
    if (atual && selecionada)
        fundo = corSelecionada();
    // The painter state is saved and restored so the pen and font set here do not carry over to
    // other cells.
    p->save();
    p->fillRect(opcao.rect, fundo);

    const QString texto = index.data(Qt::DisplayRole).toString();
    const QRect area = opcao.rect.adjusted(3, 2, -2, 0);
    const QFontMetrics fm(opcao.font);
    if (!gFiltro.isEmpty()) {
        const qsizetype pos = texto.indexOf(gFiltro, 0, Qt::CaseInsensitive);
        if (pos >= 0) {
            // The highlight is measured with the same font metrics and offset as the text, so the
            // box sits under the matched characters.
            const int x = fm.horizontalAdvance(texto.left(pos));
            const int w = fm.horizontalAdvance(texto.mid(pos, gFiltro.size()));
            p->fillRect(QRect(area.left() + x, area.top(), w, fm.height()),
                        atual && selecionada ? QColor(Qt::lightGray) : QColor(Qt::yellow));
        }
    }
    p->setPen(opcao.palette.color(QPalette::Text));
    p->setFont(opcao.font);
    p->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                fm.elidedText(texto, Qt::ElideRight, area.width()));
    p->restore();
}
