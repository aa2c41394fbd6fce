// The mouse: events routed to the element under the pointer or holding the
// capture, its cursor, status hint and tooltip.

#include "editor/MyScrollBox.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace
{

// Turns Qt mouse events into VCL-style messages and performs them on one target: the control
// holding the capture, else the one under the pointer, else the box itself. Each press, move and
// release passes through routeMouse, which also lets trackMouseControl send enter and leave
// messages and set the cursor and status hint on moves. FMouseActive spans the time from the first
// press until no button and no capture is left, and the map underlay's redraw on scrolling is off
// meanwhile.
TShiftState shiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier)
        s.include(ssShift);
    if (mods & Qt::AltModifier)
        s.include(ssAlt);
    if (mods & Qt::ControlModifier)
        s.include(ssCtrl);
    if (buttons & Qt::LeftButton)
        s.include(ssLeft);
    if (buttons & Qt::RightButton)
        s.include(ssRight);
    if (buttons & Qt::MiddleButton)
        s.include(ssMiddle);
    return s;
}

unsigned downMessage(Qt::MouseButton b, bool dbl)
{
    switch (b) {
    case Qt::LeftButton:
        return dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    case Qt::RightButton:
        return dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    case Qt::MiddleButton:
        return dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    default:
        return WM_NULL;
    }
}

unsigned upMessage(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return WM_LBUTTONUP;
    case Qt::RightButton:
        return WM_RBUTTONUP;
    case Qt::MiddleButton:
        return WM_MBUTTONUP;
    default:
        return WM_NULL;
    }
}

} // namespace

void TMyScrollBox::SetCaptureControl(TControl *AControl)
{
    TScrollingWinControl::SetCaptureControl(AControl);
}

void TMyScrollBox::routeMouse(unsigned msg, const QPoint &pos, Qt::KeyboardModifiers mods,
                              Qt::MouseButtons buttons)
{
    // Buttons other than left, right and middle map to WM_NULL and end here.
    if (msg == WM_NULL)
        return;
    const TPoint p(pos.x(), pos.y());
    TControl *under = ControlAtPos(p);
    // Tracking follows the control under the pointer even while another one holds the capture.
    if (msg == WM_MOUSEMOVE)
        trackMouseControl(under);
    TControl *target = CaptureControl() ? CaptureControl() : under;
    const std::intptr_t shift = std::intptr_t(shiftOf(mods, buttons).toInt());
    // A child gets the point relative to its own corner: a pointer at (130, 80) over a child at
    // Left 100, Top 50 arrives as (30, 30).
    if (target && target != this)
        target->Perform(msg, shift, mouseParam(p.X - target->Left(), p.Y - target->Top()));
    else
        Perform(msg, shift, mouseParam(p.X, p.Y));
}

void TMyScrollBox::trackMouseControl(TControl *c)
{
    if (c != FMouseControl) {
        TControl *old = FMouseControl;
        // Set before the messages go out, so a handler that asks for MouseControl() sees the new
        // one.
        FMouseControl = c;
        if (old)
            old->Perform(CM_MOUSELEAVE);
        // The leave handler may have changed the tracked control; enter is sent only if c is still
        // the current one.
        if (c && FMouseControl == c)
            c->Perform(CM_MOUSEENTER);
        // A control with crDefault takes the cursor of the box.
        const TCursor id = (c && c->Cursor() != crDefault) ? c->Cursor() : Cursor();
        if (id == crDefault)
            viewport()->unsetCursor();
        else
            viewport()->setCursor(CursorForId(id));
    }
    if (OnStatusHint) {
        const QString hint = c ? c->Hint() : Hint();
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        // "Pump|Starts the pump" reports "Starts the pump"; a hint without a bar is reported
        // whole.
        OnStatusHint(bar >= 0 ? hint.mid(bar + 1) : hint);
    }
}

void TMyScrollBox::mousePressEvent(QMouseEvent *event)
{
    if (!FMouseActive) {
        FMouseActive = true;
        if (FGISMap)
            FGISMap->SetRedrawOnScroll(false);
    }
    routeMouse(downMessage(event->button(), false), event->position().toPoint(), event->modifiers(),
               event->buttons());
}

void TMyScrollBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    routeMouse(downMessage(event->button(), true), event->position().toPoint(), event->modifiers(),
               event->buttons());
}

void TMyScrollBox::mouseMoveEvent(QMouseEvent *event)
{
    routeMouse(WM_MOUSEMOVE, event->position().toPoint(), event->modifiers(), event->buttons());
}

void TMyScrollBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Routed first, so that a handler which gives up the capture is already taken into account by
    // the test below.
    routeMouse(upMessage(event->button()), event->position().toPoint(), event->modifiers(), event->buttons());
    // On a release, buttons() no longer contains the released button, so with two held down the
    // first release does not end the activity.
    if (event->buttons() == Qt::NoButton && !CaptureControl() && FMouseActive) {
        FMouseActive = false;
        if (FGISMap) {
            FGISMap->SetRedrawOnScroll(true);
            Invalidate();
        }
    }
}

void TMyScrollBox::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    // During a capture the tracked control is kept, since a drag may leave the box and come back.
    if (!CaptureControl())
        trackMouseControl(nullptr);
}

bool TMyScrollBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(event);
        TControl *c = ControlAtPos(TPoint(he->pos().x(), he->pos().y()));
        const QString hint = c ? c->Hint() : Hint();
        const bool show = c ? c->ShowHint() : ShowHint();
        // The tooltip is the part before the bar; a hint such as "|Text" gives an empty tip and
        // hides any tooltip shown.
        const QString tip = hint.section(QLatin1Char('|'), 0, 0);
        if (show && !tip.isEmpty())
            QToolTip::showText(he->globalPos(), tip, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::Leave && !CaptureControl())
        trackMouseControl(nullptr);
    return QAbstractScrollArea::viewportEvent(event);
}
