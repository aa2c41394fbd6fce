// The view: scroll bars, the scrolled picture, the range the elements span,
// and scheme coordinates against the scroll position.

#include "editor/MyScrollBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace
{

// Moves the picture by (dx, dy) in place; what moves in from outside is stale.
void scrollImage(QImage &img, int dx, int dy)
{
    const int w = img.width(), h = img.height();
    // Nothing of the old picture stays in view after so large a shift; scrollContentsBy marks the
    // whole image dirty in that case.
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    const qsizetype bpl = img.bytesPerLine();
    uchar *bits = img.bits();
    // Moving down copies from the bottom row up, so no source row is overwritten before it is
    // read: with h = 5 and dy = 2, row 4 takes row 2, row 3 takes row 1 and row 2 takes row 0.
    // Moving up runs the other way for the same reason.
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            std::memmove(bits + y * bpl, bits + (y - dy) * bpl, std::size_t(bpl));
    } else if (dy < 0) {
        for (int y = 0; y < h + dy; ++y)
            std::memmove(bits + y * bpl, bits + (y - dy) * bpl, std::size_t(bpl));
    }
    if (dx != 0) {
        const int px = 4; // 32-bit pixels
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * bpl;
            if (dx > 0)
                std::memmove(row + dx * px, row, std::size_t(w - dx) * px);
            else
                std::memmove(row, row - dx * px, std::size_t(w + dx) * px);
        }
    }
}

} // namespace

int TBoxScrollBar::Position() const
{
    const QScrollBar *sb =
        FOrientation == Qt::Horizontal ? FBox->horizontalScrollBar() : FBox->verticalScrollBar();
    return sb->value();
}

void TBoxScrollBar::SetPosition(int Value)
{
    QScrollBar *sb = FOrientation == Qt::Horizontal ? FBox->horizontalScrollBar() : FBox->verticalScrollBar();
    sb->setValue(Value);
}

void TBoxScrollBar::SetRange(int Value)
{
    Value = std::max(0, Value);
    if (Value == FRange)
        return;
    FRange = Value;
    updateQtBar();
}

void TBoxScrollBar::SetTracking(bool Value)
{
    FTracking = Value;
    QScrollBar *sb = FOrientation == Qt::Horizontal ? FBox->horizontalScrollBar() : FBox->verticalScrollBar();
    sb->setTracking(Value);
}

void TBoxScrollBar::SetIncrement(int Value)
{
    // A step below 1 would leave the bar's arrows without effect.
    FIncrement = std::max(1, Value);
    updateQtBar();
}

void TBoxScrollBar::updateQtBar()
{
    QScrollBar *sb = FOrientation == Qt::Horizontal ? FBox->horizontalScrollBar() : FBox->verticalScrollBar();
    const int page = FOrientation == Qt::Horizontal ? FBox->viewport()->width() : FBox->viewport()->height();
    sb->setPageStep(std::max(1, page));
    sb->setSingleStep(FIncrement);
    // The last position shows the end of the range at the edge of the page: range 1000 with page
    // 300 scrolls from 0 to 700. A range that fits the page gives 0 to 0, and Qt pulls the current
    // value back inside the new limits, which can scroll the view.
    sb->setRange(0, std::max(0, FRange - page));
}

void TMyScrollBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateBoundsRaw(x(), y(), width(), height());
    ensureBackImage();
    // ensureBackImage updates the bars only when it replaces the image, so they are updated here
    // whatever it did.
    FHorzBar.updateQtBar();
    FVertBar.updateQtBar();
}

void TMyScrollBox::scrollContentsBy(int dx, int dy)
{
    // An open immediate painter is set up for the element's old place and draws on the image about
    // to be shifted, so it is closed first.
    flushImmediate();
    ScrollChildren(dx, dy);
    ensureBackImage();
    const QRect all = FBack.rect();
    scrollImage(FBack, dx, dy);
    // Areas still waiting for paint travel with the picture, are cut to the image, and the
    // uncovered strip joins them: at width 400 and dx = -30, columns 370 to 399 become dirty.
    FDirty.translate(dx, dy);
    FDirty &= QRegion(all);
    FDirty += QRegion(all) - QRegion(all.translated(dx, dy));
    // Only the picture: child windows (a table's grid) are placed by their
    // elements, which the scrolled children above have already moved.
    viewport()->scroll(dx, dy, viewport()->rect());
}

void TMyScrollBox::SetAutoScroll(bool Value)
{
    FAutoScroll = Value;
    if (Value)
        updateRange();
}

void TMyScrollBox::scheduleRangeUpdate()
{
    if (!FAutoScroll || FRangeUpdatePending)
        return;
    // Many changes in one turn of the event loop share a single recalculation.
    FRangeUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // renderPending may have done the update already, in which case the queued call has
            // nothing left to do.
            if (FRangeUpdatePending)
                updateRange();
        },
        Qt::QueuedConnection);
}

void TMyScrollBox::updateRange()
{
    FRangeUpdatePending = false;
    if (!FAutoScroll)
        return;
    // Controls sit in client coordinates, so the scroll position is added back: Left 50 and Width
    // 100 seen at scroll 200 reach 350 in the scheme. With no visible controls both ranges become
    // 0.
    const int h = FHorzBar.Position(), v = FVertBar.Position();
    int right = 0, bottom = 0;
    for (const TControl *c : ControlList()) {
        if (!c->Visible())
            continue;
        right = std::max(right, c->Left() + c->Width() + h);
        bottom = std::max(bottom, c->Top() + c->Height() + v);
    }
    // Both extents are computed before either range is set, since setting one can scroll the view
    // and move the controls.
    FHorzBar.SetRange(right);
    FVertBar.SetRange(bottom);
}

// From a point inside the control to scheme coordinates: x 5 in a control with Left -40 at scroll
// 100 gives 65. IntPointCoord is the inverse.
TPoint TMyScrollBox::AbsPointCoord(const TControl *AControl, const TPoint &P) const
{
    const TPoint s = ScrollPositions();
    return {P.X + AControl->Left() + s.X, P.Y + AControl->Top() + s.Y};
}

TRect TMyScrollBox::AbsRectCoord(const TControl *AControl, const TRect &R) const
{
    const TPoint tl = AbsPointCoord(AControl, TPoint(R.Left, R.Top));
    const TPoint br = AbsPointCoord(AControl, TPoint(R.Right, R.Bottom));
    return Rect(tl.X, tl.Y, br.X, br.Y);
}

TPoint TMyScrollBox::IntPointCoord(const TControl *AControl, const TPoint &P) const
{
    const TPoint s = ScrollPositions();
    return {P.X - AControl->Left() - s.X, P.Y - AControl->Top() - s.Y};
}

void TMyScrollBox::CursorToComp(const TControl *AControl)
{
    if (!AControl)
        return;
    // The target is kept in scheme coordinates, so it stays valid when the scrolling below moves
    // the control.
    const TPoint s = ScrollPositions();
    TPoint target(AControl->Left() + AControl->Width() / 2 + s.X,
                  AControl->Top() + AControl->Height() / 2 + s.Y);
    if (auto *c = dynamic_cast<const TMyComponent *>(AControl)) {
        target.X += c->PctLeft();
        target.Y += c->PctTop();
    }
    FHorzBar.SetPosition(target.X - Width() / 2);
    FVertBar.SetPosition(target.Y - Height() / 2);
    // Read again because the bars limit the position: a target at 100 in a box 800 wide asks for
    // -300, gets 0, and the cursor goes to client x 100, not to the centre.
    const TPoint n = ScrollPositions();
    QCursor::setPos(viewport()->mapToGlobal(QPoint(target.X - n.X, target.Y - n.Y)));
}

void TMyScrollBox::MouseTo(int X, int Y)
{
    // With two or more screens the point is aimed 32 pixels right of and below the viewport's
    // centre, as far as the bars allow.
    const int a = QGuiApplication::screens().size() >= 2 ? 32 : 0;
    FHorzBar.SetPosition(X - viewport()->width() / 2 - a);
    FVertBar.SetPosition(Y - viewport()->height() / 2 - a);
    const TPoint n = ScrollPositions();
    QCursor::setPos(viewport()->mapToGlobal(QPoint(X - n.X, Y - n.Y)));
}
