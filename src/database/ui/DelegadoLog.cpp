/*
 * Paints each log grid cell by hand. It fills the background chosen by corFundo and draws the
 * display text on one line, cut with an ellipsis on the right. It then repaints the first
 * case-insensitive match of gDestaque over corDestaque, but only when the whole match is inside
 * the visible text. sizeHint keeps the base width and sets the height from the font.
 */
#include "DelegadoLog.h"

#include "database/ModeloLog.h"
#include "database/TiposLog.h"

#include <QPainter>

namespace {
// O texto fica a 3 pixels da esquerda e 2 do topo da célula.
constexpr int kMargemEsquerda = 3;
constexpr int kMargemTopo = 2;
} // namespace

// Order of precedence: selection, then the model's new-event flag, then the type colour from
// CorRole, and white when the row has no colour.
QColor DelegadoLog::corFundo(const QModelIndex& index, bool escolhida) {
    if (escolhida)
        return QColor::fromRgb(TiposLog::kRgbSelecionado);
    if (index.data(ModeloLog::NovoRole).toBool())
        return QColor::fromRgb(TiposLog::kRgbNovo);
    const QVariant cor = index.data(ModeloLog::CorRole);
    if (cor.isValid())
        return QColor::fromRgb(cor.toUInt());
    return QColor(Qt::white);
}

QColor DelegadoLog::corDestaque(bool escolhida) {
    return escolhida ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::yellow);
}

void DelegadoLog::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const bool escolhida = option.state & QStyle::State_Selected;
    painter->save();
    // The clip keeps the highlight rectangle and the text inside this cell. The save/restore pair
    // undoes the clip, font and pen for the next cell.
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, corFundo(index, escolhida));

    QString texto = index.data(Qt::DisplayRole).toString();
    // Uma linha só na grade; quebras viram espaço.
    texto.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics fm(option.font);
    painter->setFont(option.font);
    painter->setPen(Qt::black);
    const QRect area = option.rect.adjusted(kMargemEsquerda, kMargemTopo, -2, 0);
    const QString visivel = fm.elidedText(texto, Qt::ElideRight, area.width());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, visivel);

    if (!gDestaque.isEmpty()) {
        const qsizetype pos = texto.indexOf(gDestaque, 0, Qt::CaseInsensitive);
        // Sem a parte cortada pelas reticências, o destaque só aparece se coube inteiro.
        const qsizetype inteiros =
            visivel == texto ? texto.size() : qMax<qsizetype>(0, visivel.size() - 1);
        // Example: "abcdef" cut to "abc…" has 4 characters, so 3 whole ones count. A match "bc" at
        // position 1 ends at 3 and is drawn; "cd" at position 2 would end at 4 and is skipped.
        if (pos >= 0 && pos + gDestaque.size() <= inteiros) {
            const QString achado = texto.mid(pos, gDestaque.size());
            // x is the width of the text before the match. The match is redrawn with the row's own
            // letters taken from texto, so it keeps the row's case, not the filter's.
            const int x = area.left() + fm.horizontalAdvance(texto.left(pos));
            const QRect r(x, area.top(), fm.horizontalAdvance(achado), fm.height());
            painter->fillRect(r, corDestaque(escolhida));
            painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, achado);
        }
    }
    painter->restore();
}

QSize DelegadoLog::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Height is font height plus the 2-pixel top margin twice plus 2. For example, a 16-pixel font
    // gives 22.
    s.setHeight(QFontMetrics(option.font).height() + 2 * kMargemTopo + 2);
    return s;
}
