/*
 * Lets the user drag a grid row by its fixed cells. An event filter on the viewport turns press,
 * move and release into one drag: the press stores the row in FMovingRow, moves place the marker
 * through showMark, and the release calls the Drop callback. FMovingRow below 0 means no drag, and
 * moves and releases then pass on to the grid.
 */
#include "foundation/GridRowDrag.h"

#include <QFrame>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>

TGridRowDrag::TGridRowDrag(QTableWidget *Grid, std::function<int()> FixedCols,
                           std::function<void(int From, int To)> Drop)
    : QObject(Grid), FGrid(Grid), FViewport(Grid->viewport()), FFixedCols(std::move(FixedCols)),
      FDrop(std::move(Drop)), FMark(new QFrame(Grid->viewport()))
{
    FMark->setObjectName(QStringLiteral("RowDropMark"));
    FMark->setAutoFillBackground(true);
    FMark->setBackgroundRole(QPalette::Highlight);
    // The line lies on the viewport and must not take the mouse events the filter waits for.
    FMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    FMark->hide();
    Grid->viewport()->installEventFilter(this);
}

int TGridRowDrag::dropRow(const QPoint &At) const
{
    const int row = FGrid->rowAt(At.y());
    if (row >= 0)
        return row;
    // rowAt gives -1 beyond the rows; an empty grid still yields -1, which the callers reject.
    return At.y() < 0 ? 0 : FGrid->rowCount() - 1;
}

void TGridRowDrag::showMark(int To)
{
    if (To == FMovingRow || To < 0) {
        FMark->hide();
        return;
    }
    // Moving down the row lands below the one under the mouse, moving up above it.
    const int y = FGrid->rowViewportPosition(To) + (To > FMovingRow ? FGrid->rowHeight(To) : 0);
    // Two pixels across the row border: with 20-pixel rows and no scrolling, dragging row 1 to row
    // 3 gives y 80 and a line from 79.
    FMark->setGeometry(0, std::max(0, y - 1), FGrid->viewport()->width(), 2);
    FMark->show();
    FMark->raise();
}

bool TGridRowDrag::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != FViewport)
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(Event);
        const QModelIndex i = FGrid->indexAt(e->position().toPoint());
        if (e->button() != Qt::LeftButton || e->modifiers() != Qt::NoModifier || !i.isValid() ||
            i.column() >= FFixedCols())
            return false;
        FMovingRow = i.row();
        FGrid->viewport()->setCursor(Qt::SizeVerCursor);
        return true;
    }
    case QEvent::MouseMove:
        if (FMovingRow < 0)
            return false;
        showMark(dropRow(static_cast<QMouseEvent *>(Event)->position().toPoint()));
        return true;
    case QEvent::MouseButtonRelease: {
        if (FMovingRow < 0)
            return false;
        const int from = FMovingRow;
        // Cleared before FDrop runs, so events arriving meanwhile do not continue the drag.
        FMovingRow = -1;
        FMark->hide();
        FGrid->viewport()->unsetCursor();
        const int to = dropRow(static_cast<QMouseEvent *>(Event)->position().toPoint());
        // The grid's rows may have changed under the drag.
        if (to != from && from < FGrid->rowCount() && to >= 0) {
            FDrop(from, to);
            // The current cell moves off the fixed ones: with 2 fixed columns of 5, current column
            // 0 becomes 2.
            const int col =
                std::min(std::max(FGrid->currentColumn(), FFixedCols()), FGrid->columnCount() - 1);
            if (to < FGrid->rowCount() && (FGrid->currentRow() != to || FGrid->currentColumn() != col))
                FGrid->setCurrentCell(to, col);
            FGrid->scrollTo(FGrid->model()->index(to, std::max(col, 0)));
        }
        return true;
    }
    default:
        return false;
    }
}
