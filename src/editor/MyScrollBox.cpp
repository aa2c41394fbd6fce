#include "editor/MyScrollBox.h"

#include "elements/model/MyControl_Canvas.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QToolTip>

#include <cstring>

VCL_IMPLEMENT_CLASS(TMyScrollBox)

namespace
{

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

// Moves the picture by (dx, dy) in place; what moves in from outside is stale.
void scrollImage(QImage &img, int dx, int dy)
{
    const int w = img.width(), h = img.height();
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    const qsizetype bpl = img.bytesPerLine();
    uchar *bits = img.bits();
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

QRect toQRect(const TRect &r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

} // namespace

// ---------------------------------------------------------------------------
// Scroll bars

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
    FIncrement = std::max(1, Value);
    updateQtBar();
}

void TBoxScrollBar::updateQtBar()
{
    QScrollBar *sb = FOrientation == Qt::Horizontal ? FBox->horizontalScrollBar() : FBox->verticalScrollBar();
    const int page = FOrientation == Qt::Horizontal ? FBox->viewport()->width() : FBox->viewport()->height();
    sb->setPageStep(std::max(1, page));
    sb->setSingleStep(FIncrement);
    sb->setRange(0, std::max(0, FRange - page));
}

// ---------------------------------------------------------------------------
// TMyScrollBox

TMyScrollBox::TMyScrollBox(TComponent *AOwner, QWidget *parent)
    : QAbstractScrollArea(parent), TScrollingWinControl(AOwner)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    SetAlign(alClient);
    SetColor(clBtnFace);
    SetParentFont(false);
    TFont *f = Font();
    f->SetName(QStringLiteral("Courier New"));
    f->SetSize(8);
    f->SetStyle({fsBold});
    f->SetCharset(RUSSIAN_CHARSET);
    FFontIn.Assign(*f);
    FFontIn.OnChange = [this](TGraphicsObject *) { NotifyControls(WM_FONTINCHANGED); };
}

TMyScrollBox::~TMyScrollBox()
{
    flushImmediate();
    // The elements go while the box is whole: they leave its child list.
    DestroyComponents();
    FMouseControl = nullptr;
    if (FVexCanvas)
        FVexCanvas->ReleaseHandle();
}

TCanvas *TMyScrollBox::Canvas()
{
    return VexCanvas();
}

TVexCanvas *TMyScrollBox::VexCanvas()
{
    if (!FVexCanvas) {
        FVexCanvas = std::make_unique<TVexCanvas>(nullptr);
        static_cast<TControlCanvas &>(*FVexCanvas).SetControl(this);
    }
    return FVexCanvas.get();
}

TPoint TMyScrollBox::ClientOrigin() const
{
    const QPoint p = viewport()->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
}

bool TMyScrollBox::Showing() const
{
    return isVisible();
}

// ---- zoom

void TMyScrollBox::SetScale(int Value)
{
    if (Value == FScale || Value <= 0)
        return;
    ChangeScale(Value, 100);
}

void TMyScrollBox::SaveInitValues(const TPoint &)
{
    FInitTxtFontSize = Font()->Size();
    FInitPctFontSize = FFontIn.Size();
}

void TMyScrollBox::RestoreInitValues(const TPoint &)
{
    if (FInitTxtFontSize > 0)
        Font()->SetSize(FInitTxtFontSize);
    if (FInitPctFontSize > 0)
        FFontIn.SetSize(FInitPctFontSize);
}

void TMyScrollBox::ChangeScale(int M, int D)
{
    if (D != 100)
        return;
    if (!IsLoading()) {
        if (FScale == 100)
            SaveInitValues(ScrollPositions());
        else
            RestoreInitValues(ScrollPositions());
    }
    const int centreX = FHorzBar.Position() + Width() / 2;
    const int centreY = FVertBar.Position() + Height() / 2;
    FHorzBar.SetPosition(0);
    FVertBar.SetPosition(0);
    // Children may not change during the loop; take a copy.
    const std::vector<TControl *> children = ControlList();
    for (TControl *c : children) {
        try {
            c->ChangeScale(M, FScale);
        } catch (const Exception &e) {
            MessageDlgAtMouse(e.Message() + QStringLiteral("\r\n") + c->ClassName(), mtError, {mbOK}, 0);
        } catch (const std::exception &e) {
            MessageDlgAtMouse(QString::fromUtf8(e.what()) + QStringLiteral("\r\n") + c->ClassName(), mtError,
                              {mbOK}, 0);
        }
    }
    if (M != 100) {
        Font()->SetSize(MulDivInt(Font()->Size(), M, 100));
        FFontIn.SetSize(MulDivInt(FFontIn.Size(), M, 100));
    }
    updateRange();
    const int oldScale = FScale;
    FHorzBar.SetPosition(MulDivInt(centreX, M, oldScale) - Width() / 2);
    FVertBar.SetPosition(MulDivInt(centreY, M, oldScale) - Height() / 2);
    FScale = M;
    Invalidate();
}

void TMyScrollBox::ColorChanged()
{
    NotifyControls(WM_SETCOLORS);
}

void TMyScrollBox::FontChanged()
{
    TScrollingWinControl::FontChanged();
}

// ---- painting

void TMyScrollBox::ensureBackImage()
{
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (FBack.size() == size)
        return;
    flushImmediate();
    FBack = QImage(size, QImage::Format_RGB32);
    FDirty = QRegion(FBack.rect());
    FHorzBar.updateQtBar();
    FVertBar.updateQtBar();
}

void TMyScrollBox::InvalidateRect(const TRect &R, bool)
{
    const QRect r = toQRect(R) & viewport()->rect();
    scheduleRangeUpdate();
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

void TMyScrollBox::RepaintRect(const TRect &R)
{
    InvalidateRect(R);
    renderPending();
}

void TMyScrollBox::renderPending()
{
    if (FRangeUpdatePending)
        updateRange();
    flushImmediate();
    ensureBackImage();
    FDirty &= QRegion(FBack.rect());
    if (FDirty.isEmpty())
        return;
    const QRegion dirty = FDirty;
    FDirty = QRegion();
    FInPaint = true;
    {
        QPainter p(&FBack);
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
    for (TControl *c : ControlList()) {
        if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0)
            continue;
        const QRect bounds(c->Left(), c->Top(), c->Width(), c->Height());
        const QRect visible = bounds & clip;
        if (visible.isEmpty())
            continue;
        p.setTransform(QTransform::fromTranslate(c->Left(), c->Top()) * base);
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
    painter.save();
    painter.translate(-cx, -cy);
    PaintControls(painter, QRect(cx, cy, W, H));
    painter.restore();
}

void TMyScrollBox::PaintWindow(QPainter &, const QRect &) {}

const QImage &TMyScrollBox::ClientImage()
{
    renderPending();
    return FBack;
}

void TMyScrollBox::paintEvent(QPaintEvent *event)
{
    renderPending();
    QPainter vp(viewport());
    for (const QRect &r : event->region())
        vp.drawImage(r, FBack, r);
    reportScroll();
}

void TMyScrollBox::reportScroll()
{
    const int h = FHorzBar.Position(), v = FVertBar.Position();
    if (h == FLastHorz && v == FLastVert)
        return;
    FLastHorz = h;
    FLastVert = v;
    if (OnScroll)
        OnScroll(this);
}

QPainter *TMyScrollBox::BeginImmediatePaint(TControl *AControl, TControlCanvas *ACanvas)
{
    if (FInPaint || !AControl)
        return nullptr;
    ensureBackImage();
    if (FImmediateCanvas && FImmediateCanvas != ACanvas)
        FImmediateCanvas->ReleaseHandle();
    if (!FImmediatePainter.isActive() && !FImmediatePainter.begin(&FBack))
        return nullptr;
    const QRect area = AControl == this
                           ? FBack.rect()
                           : QRect(AControl->Left(), AControl->Top(), AControl->Width(), AControl->Height());
    FImmediatePainter.setRenderHint(QPainter::Antialiasing, false);
    FImmediatePainter.setRenderHint(QPainter::TextAntialiasing, false);
    FImmediatePainter.setTransform(QTransform::fromTranslate(area.x(), area.y()));
    FImmediatePainter.setClipRect(QRect(0, 0, area.width(), area.height()));
    FImmediateCanvas = ACanvas;
    FImmediateRect |= area & FBack.rect();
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
    if (ACanvas != FImmediateCanvas)
        return;
    FImmediateCanvas = nullptr;
    if (FImmediatePainter.isActive())
        FImmediatePainter.end();
    if (!FImmediateRect.isEmpty()) {
        viewport()->update(FImmediateRect);
        FImmediateRect = QRect();
    }
}

void TMyScrollBox::flushImmediate()
{
    if (FImmediateCanvas)
        FImmediateCanvas->ReleaseHandle();
    if (FImmediatePainter.isActive())
        FImmediatePainter.end();
}

void TMyScrollBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateBoundsRaw(x(), y(), width(), height());
    ensureBackImage();
    FHorzBar.updateQtBar();
    FVertBar.updateQtBar();
}

void TMyScrollBox::scrollContentsBy(int dx, int dy)
{
    flushImmediate();
    ScrollChildren(dx, dy);
    ensureBackImage();
    const QRect all = FBack.rect();
    scrollImage(FBack, dx, dy);
    FDirty.translate(dx, dy);
    FDirty &= QRegion(all);
    FDirty += QRegion(all) - QRegion(all.translated(dx, dy));
    viewport()->scroll(dx, dy);
}

// ---- scroll range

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
    FRangeUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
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
    const int h = FHorzBar.Position(), v = FVertBar.Position();
    int right = 0, bottom = 0;
    for (const TControl *c : ControlList()) {
        if (!c->Visible())
            continue;
        right = std::max(right, c->Left() + c->Width() + h);
        bottom = std::max(bottom, c->Top() + c->Height() + v);
    }
    FHorzBar.SetRange(right);
    FVertBar.SetRange(bottom);
}

// ---- children

void TMyScrollBox::ControlInserted(TControl *)
{
    scheduleRangeUpdate();
}

void TMyScrollBox::ControlRemoving(TControl *AControl)
{
    if (FMouseControl == AControl)
        FMouseControl = nullptr;
    scheduleRangeUpdate();
}

// ---- mouse

void TMyScrollBox::SetCaptureControl(TControl *AControl)
{
    TScrollingWinControl::SetCaptureControl(AControl);
}

void TMyScrollBox::routeMouse(unsigned msg, const QPoint &pos, Qt::KeyboardModifiers mods,
                              Qt::MouseButtons buttons)
{
    if (msg == WM_NULL)
        return;
    const TPoint p(pos.x(), pos.y());
    TControl *under = ControlAtPos(p);
    if (msg == WM_MOUSEMOVE)
        trackMouseControl(under);
    TControl *target = CaptureControl() ? CaptureControl() : under;
    const std::intptr_t shift = std::intptr_t(shiftOf(mods, buttons).toInt());
    if (target && target != this)
        target->Perform(msg, shift, mouseParam(p.X - target->Left(), p.Y - target->Top()));
    else
        Perform(msg, shift, mouseParam(p.X, p.Y));
}

void TMyScrollBox::trackMouseControl(TControl *c)
{
    if (c != FMouseControl) {
        TControl *old = FMouseControl;
        FMouseControl = c;
        if (old)
            old->Perform(CM_MOUSELEAVE);
        if (c && FMouseControl == c)
            c->Perform(CM_MOUSEENTER);
        const TCursor id = (c && c->Cursor() != crDefault) ? c->Cursor() : Cursor();
        if (id == crDefault)
            viewport()->unsetCursor();
        else
            viewport()->setCursor(CursorForId(id));
    }
    if (OnStatusHint) {
        const QString hint = c ? c->Hint() : Hint();
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        OnStatusHint(bar >= 0 ? hint.mid(bar + 1) : hint);
    }
}

void TMyScrollBox::mousePressEvent(QMouseEvent *event)
{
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
    routeMouse(upMessage(event->button()), event->position().toPoint(), event->modifiers(), event->buttons());
}

void TMyScrollBox::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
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

void registerMyScrollBox()
{
    RegisterClass(TMyScrollBox::StaticClass());
}
