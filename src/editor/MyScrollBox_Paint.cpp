// Painting: the picture of the client area, repainted where invalidated,
// and the painter lent to an element that draws at once.

#include "editor/MyScrollBox.h"

#include <QPaintEvent>

namespace
{

// By its corners: Left + Width may pass the int range near its ends.
QRect toQRect(const TRect &r)
{
    // QRect's second corner is inclusive, hence the minus one: Left 10 and Right 30 cover pixels
    // 10 to 29, a width of 20. An empty rectangle becomes a null QRect, which the callers'
    // intersections drop.
    return IsRectEmpty(r) ? QRect() : QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

} // namespace

void TMyScrollBox::ensureBackImage()
{
    // At least one pixel each way, so the image is never null and a painter can be opened on it.
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (FBack.size() == size)
        return;
    // The immediate painter may still be open on the old image, so it has to end before that image
    // is replaced.
    flushImmediate();
    FBack = QImage(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so all of it counts as stale.
    FDirty = QRegion(FBack.rect());
    FHorzBar.updateQtBar();
    FVertBar.updateQtBar();
}

void TMyScrollBox::InvalidateRect(const TRect &R, bool)
{
    // Asked for before the early returns, because a change outside the viewport or during reading
    // can still alter the scroll range.
    scheduleRangeUpdate();
    // Elements read in move a few times each; ReadState paints all at the end.
    if (ControlState().contains(csReadingState))
        return;
    const QRect r = toQRect(R) & viewport()->rect();
    if (r.isEmpty())
        return;
    FDirty += r;
    viewport()->update(r);
}

void TMyScrollBox::Invalidate()
{
    FDirty += viewport()->rect();
    viewport()->update();
}

// Brings the back image up to date before returning; the widget itself shows it at its next paint
// event.
void TMyScrollBox::RepaintRect(const TRect &R)
{
    InvalidateRect(R);
    renderPending();
}

void TMyScrollBox::renderPending()
{
    // The range goes first: a smaller one can move the scroll position, which shifts both the
    // picture and the dirty region used below.
    if (FRangeUpdatePending)
        updateRange();
    flushImmediate();
    ensureBackImage();
    FDirty &= QRegion(FBack.rect());
    if (FDirty.isEmpty())
        return;
    // Taken and cleared before painting, so whatever an element invalidates while it paints is
    // kept for the next pass instead of being lost.
    const QRegion dirty = FDirty;
    FDirty = QRegion();
    FInPaint = true;
    {
        QPainter p(&FBack);
        // Each rectangle costs a walk through the whole control list, so a region of more than 16
        // pieces is painted once by its bounding rectangle.
        if (dirty.rectCount() > 16) {
            PaintControls(p, dirty.boundingRect());
        } else {
            for (const QRect &r : dirty)
                PaintControls(p, r);
        }
    }
    FInPaint = false;
    FLastPainted = dirty;
}

void TMyScrollBox::PaintControls(QPainter &p, const QRect &clip)
{
    // The painter's transform maps client coordinates to its device.
    const QTransform base = p.transform();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(clip);
    p.fillRect(clip, toQColor(ColorToRGB(Color())));
    PaintWindow(p, clip);
    // Painted in list order, so a later control covers an earlier one where they overlap.
    for (TControl *c : ControlList()) {
        if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0)
            continue;
        const QRect bounds = toQRect(c->BoundsRect());
        const QRect visible = bounds & clip;
        if (visible.isEmpty())
            continue;
        // The element's offset applies first and the caller's transform after it: with Left 50 and
        // a base shift of -20, the element's own x 0 lands on device x 30.
        p.setTransform(QTransform::fromTranslate(c->Left(), c->Top()) * base);
        // The clip is read through the transform just set, so it is given in the element's own
        // coordinates.
        p.setClipRect(visible.translated(-c->Left(), -c->Top()));
        // A fault in one element must not stop the others or reach the user
        // from inside painting.
        try {
            c->Perform(WM_PAINT, reinterpret_cast<std::intptr_t>(&p));
        } catch (const Exception &e) {
            qWarning("paint of %s failed: %s", qPrintable(c->ClassName()), qPrintable(e.Message()));
        } catch (const std::exception &e) {
            qWarning("paint of %s failed: %s", qPrintable(c->ClassName()), e.what());
        } catch (...) {
            qWarning("paint of %s failed", qPrintable(c->ClassName()));
        }
    }
    p.setTransform(base);
    p.setClipping(false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TMyScrollBox::PaintTo(QPainter &painter, int X, int Y, int W, int H)
{
    // The scheme point (X, Y) lands on the painter's origin.
    const int cx = X - FHorzBar.Position(), cy = Y - FVertBar.Position();
    // In paint-copy state children that keep a picture of the view (the map
    // underlay) paint the part asked for instead.
    const TControlState state = ControlState();
    SetControlState(state + TControlState{csPaintCopy});
    painter.save();
    try {
        // Scrolled by 100 with X = 0, cx is -100; an element at scheme x 0 has Left -100, and the
        // shift of +100 puts it at 0.
        painter.translate(-cx, -cy);
        PaintControls(painter, QRect(cx, cy, W, H));
    } catch (...) {
        painter.restore();
        SetControlState(state);
        throw;
    }
    painter.restore();
    SetControlState(state);
}

void TMyScrollBox::PaintWindow(QPainter &, const QRect &) {}

const QImage &TMyScrollBox::ClientImage()
{
    renderPending();
    return FBack;
}

// Elements are drawn into the back image and only copied from there. The overlay goes straight
// onto the viewport, so it leaves no trace in the image and is drawn again at each paint event.
void TMyScrollBox::paintEvent(QPaintEvent *event)
{
    renderPending();
    QPainter vp(viewport());
    for (const QRect &r : event->region())
        vp.drawImage(r, FBack, r);
    PaintOverlay(vp);
    reportScroll();
}

void TMyScrollBox::reportScroll()
{
    const int h = FHorzBar.Position(), v = FVertBar.Position();
    if (h == FLastHorz && v == FLastVert)
        return;
    // Stored before the handler runs, so a paint event caused by the handler does not report the
    // same position again.
    FLastHorz = h;
    FLastVert = v;
    if (OnScroll)
        OnScroll(this);
}

QPainter *TMyScrollBox::BeginImmediatePaint(TControl *AControl, TControlCanvas *ACanvas)
{
    // While renderPending paints, the back image already has an active painter and cannot take a
    // second one; the caller gets null.
    if (FInPaint || !AControl)
        return nullptr;
    ensureBackImage();
    // One painter serves all canvases, so the previous holder lets go before the transform and
    // clip are set for the new one.
    if (FImmediateCanvas && FImmediateCanvas != ACanvas)
        FImmediateCanvas->ReleaseHandle();
    if (!FImmediatePainter.isActive() && !FImmediatePainter.begin(&FBack))
        return nullptr;
    const QRect area = AControl == this
                           ? FBack.rect()
                           : toQRect(AControl->BoundsRect());
    FImmediatePainter.setRenderHint(QPainter::Antialiasing, false);
    FImmediatePainter.setRenderHint(QPainter::TextAntialiasing, false);
    FImmediatePainter.setTransform(QTransform::fromTranslate(area.x(), area.y()));
    FImmediatePainter.setClipRect(QRect(0, 0, area.width(), area.height()));
    FImmediateCanvas = ACanvas;
    FImmediateRect |= area & FBack.rect();
    // One queued call at a time closes the painter when control returns to the event loop, in case
    // the canvas keeps its handle.
    if (!FFlushPending) {
        FFlushPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FFlushPending = false;
                flushImmediate();
            },
            Qt::QueuedConnection);
    }
    return &FImmediatePainter;
}

void TMyScrollBox::EndImmediatePaint(TControlCanvas *ACanvas)
{
    // A canvas that has already lost the painter to another must not end it for the new holder.
    if (ACanvas != FImmediateCanvas)
        return;
    FImmediateCanvas = nullptr;
    if (FImmediatePainter.isActive())
        FImmediatePainter.end();
    if (!FImmediateRect.isEmpty()) {
        // The pixels are already in the back image, so the area is only shown again and not added
        // to the dirty region.
        viewport()->update(FImmediateRect);
        FImmediateRect = QRect();
    }
}

void TMyScrollBox::flushImmediate()
{
    if (FImmediateCanvas)
        FImmediateCanvas->ReleaseHandle();
    // Covers a painter still open after the canvas was asked to release it, or one with no canvas
    // recorded.
    if (FImmediatePainter.isActive())
        FImmediatePainter.end();
}
