/*
 * A QTableView that acts on the ListaTrabalho through keys and mouse presses. Shift with Up or
 * Down marks rows. Enter and Down at the end can add rows. A Shift+click marks from the anchor
 * gSelectedRow, which keyPressEvent sets while Shift is held and keyReleaseEvent clears.
 */
#include "lists/ui/GradeDados.h"

#include "lists/ListaTrabalho.h"

#include <QKeyEvent>
#include <QMouseEvent>

GradeDados::GradeDados(ListaTrabalho& lista, QWidget* parent) : QTableView(parent), gLista(lista) {}

int GradeDados::linhaAtual() const {
    const QModelIndex i = currentIndex();
    // The model row plus 1, so the first row is 1 and 0 means no cursor.
    return i.isValid() ? i.row() + 1 : 0;
}

void GradeDados::irParaLinha(int linhaModelo) {
    // Keeps the current column so moving between rows does not jump columns. The argument is a
    // 0-based model row.
    const int coluna = currentIndex().isValid() ? currentIndex().column() : ListaTrabalho::colBase;
    setCurrentIndex(model()->index(linhaModelo, coluna));
}

void GradeDados::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int linha = linhaAtual();
    // The last row is RowCount() - 1, compared against the 1-based linha.
    const int ultima = gLista.RowCount() - 1;

    // Teclas da janela: sobem sem a grade tocar nelas (a grade começaria a editar).
    switch (e->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_Escape:
        // Ignoring the event passes it to the parent window.
        e->ignore();
        return;
    case Qt::Key_L:
        if (ctrl) {
            e->ignore();
            return;
        }
        break;
    case Qt::Key_V:
        // While a cell editor is open, Ctrl+V reaches the editor instead.
        if (ctrl && !editando()) {
            emit colarPedido();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }

    if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && shift) {
        // marca a linha que o cursor deixa
        gLista.selecionarLinha(linha, true);
        gLista.mostrarBarraMarcados(true);
        gLista.showStatus();
        // Example: linha 4 with Down gives destino 5, reached through irParaLinha(4) because it
        // takes a 0-based row. Out of range, the row is still marked but the cursor stays.
        const int destino = linha + (e->key() == Qt::Key_Down ? 1 : -1);
        if (destino >= 1 && destino <= ultima)
            irParaLinha(destino - 1);
        e->accept();
        return;
    }
    if (shift)
        gLista.gSelectedRow = linha; // âncora do Shift+clique

    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !editando()) {
        // irParaLinha takes a 0-based row, so passing the 1-based linha moves one row down.
        // Example: linha 3 goes to grid row 4.
        if (linha >= ultima)
            gLista.novalinha(false, false);
        else
            irParaLinha(linha);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Down && !shift && !ctrl && linha >= ultima && !editando()) {
        gLista.novalinha(true, false);
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GradeDados::keyReleaseEvent(QKeyEvent* e) {
    // Releasing Shift, or any key without Shift, drops the anchor.
    if (e->key() == Qt::Key_Shift || !(e->modifiers() & Qt::ShiftModifier))
        gLista.gSelectedRow = -1;
    QTableView::keyReleaseEvent(e);
}

void GradeDados::mousePressEvent(QMouseEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // The anchor is read before the base handler runs. Marking then uses 1-based rows, from the
    // anchor to the clicked row.
    const int ancora = gLista.gSelectedRow;
    QTableView::mousePressEvent(e);
    const QModelIndex i = indexAt(e->position().toPoint());
    if (shift && ancora >= 1 && i.isValid() && e->button() == Qt::LeftButton)
        gLista.marcarIntervalo(ancora, i.row() + 1);
}
