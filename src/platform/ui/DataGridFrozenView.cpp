/*
 * Keeps the frozen-column overlay passive: it never asks for focus, hides its scroll bars, and
 * hands keys and wheel turns to the grid, so the grid alone moves the cursor and scrolls.
 */
#include "platform/ui/DataGridFrozenView.h"

#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace mv {

DataGridFrozenView::DataGridFrozenView(DataGrid *grid) : QTableView(grid), grid_(grid) {
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    verticalHeader()->hide();
}

void DataGridFrozenView::focusInEvent(QFocusEvent *event) {
    // Keys belong to the grid; an editor of ours keeps its own focus.
    QTableView::focusInEvent(event);
    // While one of its own editors is open, focus stays with that editor; otherwise it goes
    // straight back to the grid with the same reason.
    if (state() != EditingState)
        grid_->setFocus(event->reason());
}

void DataGridFrozenView::keyPressEvent(QKeyEvent *event) {
    QApplication::sendEvent(grid_, event);
}

void DataGridFrozenView::wheelEvent(QWheelEvent *event) {
    // Sent to the grid's viewport, so the grid's scroll bar takes the turn.
    QApplication::sendEvent(grid_->viewport(), event);
}

} // namespace mv
