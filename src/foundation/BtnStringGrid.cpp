/*
 * Gives a table header cells that act as push buttons, plus columns and rows that can be dragged.
 * TBtnHeader either tracks a press itself in FPressed and FSunk or hands the event to QHeaderView;
 * a release over the pressed section emits ButtonClicked and then the grid's FixedCellClick. After
 * a drag the grid moves the cells themselves, so logical and visual column order stay equal.
 */
#include "foundation/BtnStringGrid.h"

#include "foundation/GridRoutines.h"
#include "foundation/GridRowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>

TBtnHeader::TBtnHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // A QHeaderView made by hand is not clickable by default, unlike the one a QTableWidget
    // creates for itself.
    setSectionsClickable(true);
}

namespace
{
TBtnStringGrid *gridOf(const QHeaderView *h)
{
    return qobject_cast<TBtnStringGrid *>(h->parentWidget());
}
} // namespace

bool TBtnHeader::overPressed(const QPoint &p) const
{
    // logicalIndexAt looks only at x in a horizontal header, so rect() rules out points above or
    // below. Callers check first that FPressed is not -1.
    return rect().contains(p) && logicalIndexAt(p) == FPressed;
}

void TBtnHeader::mousePressEvent(QMouseEvent *e)
{
    TBtnStringGrid *g = gridOf(this);
    // A section 60 pixels wide at x 100 acts as a button from 104 to 156; 100 to 103 and 157 to
    // 159 count as border.
    const int section = logicalIndexAt(e->position().toPoint());
    // A press on a section border sizes the column as usual.
    const bool border =
        section >= 0 &&
        (std::abs(e->position().toPoint().x() - sectionViewportPosition(section)) < 4 ||
         std::abs(e->position().toPoint().x() - sectionViewportPosition(section) - sectionSize(section)) < 4);
    if (g && g->FixedButtons() && section >= 0 && !border && e->button() == Qt::RightButton &&
        g->ColMoving()) {
        // Left presses belong to the buttons, so columns are dragged with the right one. The base
        // class starts a move only on a left press, hence the substitute event.
        FSwapButtons = true;
        QMouseEvent left(e->type(), e->position(), e->scenePosition(), e->globalPosition(), Qt::LeftButton,
                         Qt::LeftButton, e->modifiers(), e->pointingDevice());
        QHeaderView::mousePressEvent(&left);
        return;
    }
    if (!g || !g->FixedButtons() || section < 0 || border || e->button() != Qt::LeftButton) {
        QHeaderView::mousePressEvent(e);
        return;
    }
    // A refused section leaves FPressed at -1, so the coming release reports no click.
    if (g->OnCheckButton && !g->OnCheckButton(section)) {
        QApplication::beep();
        return;
    }
    FPressed = section;
    FSunk = true;
    viewport()->update();
}

void TBtnHeader::mouseMoveEvent(QMouseEvent *e)
{
    if (FPressed < 0) {
        QHeaderView::mouseMoveEvent(e);
        return;
    }
    const bool sunk = overPressed(e->position().toPoint());
    if (sunk != FSunk) {
        FSunk = sunk;
        viewport()->update();
    }
}

void TBtnHeader::mouseReleaseEvent(QMouseEvent *e)
{
    if (FSwapButtons && FPressed < 0) {
        FSwapButtons = false;
        if (e->button() == Qt::RightButton) {
            QMouseEvent left(e->type(), e->position(), e->scenePosition(), e->globalPosition(),
                             Qt::LeftButton, Qt::NoButton, e->modifiers(), e->pointingDevice());
            QHeaderView::mouseReleaseEvent(&left);
            return;
        }
    }
    if (FPressed < 0) {
        QHeaderView::mouseReleaseEvent(e);
        return;
    }
    const int section = FPressed;
    const bool click = overPressed(e->position().toPoint());
    // The press is cleared before the signals, so a handler that opens a dialog or resizes columns
    // finds no tracking under way.
    FPressed = -1;
    FSunk = false;
    viewport()->update();
    if (click) {
        emit ButtonClicked(section);
        if (TBtnStringGrid *g = gridOf(this))
            emit g->FixedCellClick(section, 0);
    }
}

// Drops the press without a click, since after scrolling or resizing another section may lie under
// the pointer.
void TBtnHeader::CancelTracking()
{
    if (FPressed < 0)
        return;
    FPressed = -1;
    FSunk = false;
    viewport()->update();
}

void TBtnHeader::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second click of a double click is one more press of the button.
    TBtnStringGrid *g = gridOf(this);
    if (g && g->FixedButtons() && e->button() == Qt::LeftButton &&
        logicalIndexAt(e->position().toPoint()) >= 0) {
        // mousePressEvent applies its border and OnCheckButton tests again, and the release that
        // follows reports the second click.
        mousePressEvent(e);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(e);
}

void TBtnHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!(FSunk && logicalIndex == FPressed)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.state |= QStyle::State_Sunken;
    opt.text = model()->headerData(logicalIndex, orientation()).toString();
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The caption moves one pixel right and down while sunk.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    opt.rect.translate(1, 1);
    style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);
    painter->restore();
}

TBtnStringGrid::TBtnStringGrid(QWidget *parent) : QTableWidget(parent), FHeader(new TBtnHeader(this))
{
    setHorizontalHeader(FHeader);
    connect(FHeader, &QHeaderView::sectionMoved, this,
            [this](int, int From, int To) { headerSectionMoved(From, To); });
    const auto cancel = [this] { FHeader->CancelTracking(); };
    connect(FHeader, &QHeaderView::sectionResized, this, cancel);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, cancel);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, cancel);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, cancel);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->hide();
    // Both settings are read at each call, so later changes to them take effect.
    new TGridRowDrag(
        this, [this] { return FRowMoving ? FFixedCols : 0; },
        [this](int From, int To) { RowMoved(From, To); });
}

void TBtnStringGrid::SetColMoving(bool Value)
{
    FColMoving = Value;
    FHeader->setSectionsMovable(Value);
}

void TBtnStringGrid::headerSectionMoved(int From, int To)
{
    // The header moved the column on screen only: put it back and move the
    // cells, so column indexes keep meaning what is shown.
    {
        // Moving back emits sectionMoved again, which would re-enter this method without the
        // blocker. Dragging column 1 to 3 shows 0, 2, 3, 1; moving 3 back to 1 restores 0, 1, 2,
        // 3.
        const QSignalBlocker block(FHeader);
        FHeader->moveSection(To, From);
    }
    GridMoveColumn(this, From, To);
    emit OnColumnMoved(From, To);
}

bool TBtnStringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // With FFixedCols at 1, column 0 refuses editing for every trigger, editItem included.
    if (index.isValid() && index.column() < FFixedCols)
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void TBtnStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    // Cells move first, so handlers of the signal see the new order.
    GridMoveRow(this, FromIndex, ToIndex);
    emit OnRowMoved(FromIndex, ToIndex);
}

void TBtnStringGrid::SetFixedButtons(bool Value)
{
    FFixedButtons = Value;
    FHeader->viewport()->update();
}
