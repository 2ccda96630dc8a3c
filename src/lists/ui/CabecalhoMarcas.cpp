/*
 * Draws the mark and status columns inside a vertical header whose width is twice
 * ListaTrabalho::larguraFixa, reading each row's state from the referenced ListaTrabalho. The left
 * half shows the check icon when the row is marked. The right half shows the icon that
 * IconesLista::indiceDoStatus picks from the status cell. A left press emits linhaEscolhida and,
 * in the left half, toggles the mark and starts a drag. Moves during that drag mark every row
 * swept over, and release ends the drag.
 */
#include "lists/ui/CabecalhoMarcas.h"

#include "lists/ListaTrabalho.h"
#include "lists/ui/IconesLista.h"

#include <QMouseEvent>
#include <QPainter>

CabecalhoMarcas::CabecalhoMarcas(ListaTrabalho& lista, QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), gLista(lista) {
    // Fixed, unclickable, unhighlighted sections stop the header from resizing or selecting rows;
    // row picking is done in mousePressEvent instead.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedWidth(2 * ListaTrabalho::larguraFixa);
}

QSize CabecalhoMarcas::sizeHint() const {
    return {2 * ListaTrabalho::larguraFixa, defaultSectionSize()};
}

void CabecalhoMarcas::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid())
        return;
    // Sections count from 0 but ListaTrabalho rows are addressed from 1, so section 0 is row 1.
    const int linha = logicalIndex + 1;
    p->save();
    p->fillRect(rect, Qt::white);
    const QRect marca(rect.left(), rect.top(), ListaTrabalho::larguraFixa, rect.height());
    // Example: larguraFixa 20 and a section at x=0, width 40: marca covers x 0 to 19, and status
    // starts at x 20 with width 20.
    const QRect status(marca.right() + 1, rect.top(), rect.width() - marca.width(), rect.height());
    p->setPen(QColor(216, 222, 230));
    p->drawLine(marca.topRight(), marca.bottomRight());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    p->drawLine(rect.topRight(), rect.bottomRight());
    if (gLista.marcada(linha))
        IconesLista::desenhar(*p, marca, 0);
    IconesLista::desenhar(
        *p, status, IconesLista::indiceDoStatus(gLista.celula(linha, ListaTrabalho::colStatus)));
    p->restore();
}

void CabecalhoMarcas::mousePressEvent(QMouseEvent* e) {
    const int r = logicalIndexAt(e->position().toPoint());
    if (e->button() != Qt::LeftButton || r < 0) {
        e->ignore();
        return;
    }
    // Emitted for every left press, in either half, before any toggling.
    emit linhaEscolhida(r);
    // The x position is in header coordinates, so anything below larguraFixa falls in the mark
    // half.
    if (e->position().x() < ListaTrabalho::larguraFixa) {
        gLista.alternarMarca(r + 1);
        gArrastando = true;
        gUltimaArrastada = r;
    }
    e->accept();
}

void CabecalhoMarcas::mouseMoveEvent(QMouseEvent* e) {
    if (!gArrastando || !(e->buttons() & Qt::LeftButton)) {
        e->ignore();
        return;
    }
    const int r = logicalIndexAt(e->position().toPoint());
    if (r >= 0 && r != gUltimaArrastada && e->position().x() < ListaTrabalho::larguraFixa) {
        // Um movimento rápido pula linhas: marca também as do meio.
        const int de = gUltimaArrastada < 0 ? r : gUltimaArrastada;
        // The lote brackets group the selections, and showStatus runs once after them. Rows are
        // only set, never toggled, so sweeping back does not unmark. Example: last section 3, now
        // 7: rows 4 to 8 are selected.
        gLista.iniciarLote();
        for (int l = std::min(de, r); l <= std::max(de, r); ++l)
            gLista.selecionarLinha(l + 1, true);
        gLista.terminarLote();
        gLista.showStatus();
        gUltimaArrastada = r;
    }
    e->accept();
}

void CabecalhoMarcas::mouseReleaseEvent(QMouseEvent* e) {
    // Any button release ends the drag and forgets the last row.
    gArrastando = false;
    gUltimaArrastada = -1;
    e->accept();
}

void CabecalhoMarcas::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double-click is treated as one more press, so it toggles the mark again.
    mousePressEvent(e);
}
