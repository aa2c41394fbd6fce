#include "editor/MyScrollBox.h"
#include "platform/vcl/ClassCast.h"

#include "editor/TuvakShape.h"
#include "elements/model/MyControl_Canvas.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Streaming.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cstring>

VCL_IMPLEMENT_CLASS(TMyScrollBox)
VCL_IMPLEMENT_CLASS(TMnemoGrid)
VCL_IMPLEMENT_CLASS(TScrollBarProps)

std::function<std::unique_ptr<TMapUnderlay>(TMyScrollBox *Box)> MapUnderlayFactory;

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

// By its corners: Left + Width may pass the int range near its ends.
QRect toQRect(const TRect &r)
{
    return IsRectEmpty(r) ? QRect() : QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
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
    SetParentColor(true); // the window's button face until a colour is chosen
    SetParentFont(false);
    TFont *f = Font();
    f->SetName(QStringLiteral("Courier New"));
    f->SetSize(8);
    f->SetStyle({fsBold});
    f->SetCharset(RUSSIAN_CHARSET);
    FFontIn.Assign(*f);
    FFontIn.OnChange = [this](TGraphicsObject *) { NotifyControls(WM_FONTINCHANGED); };
    // The frame is no element: it is kept out of the component list, so the
    // scheme stream and the element walks never meet it.
    FShape = std::make_unique<TTuvakShape>(nullptr);
    Shape = FShape.get();
    Shape->Pen()->SetWidth(4);
    Shape->SetParent(this);
    Shape->Hide();
}

TMyScrollBox::~TMyScrollBox()
{
    flushImmediate();
    // The elements go while the box is whole: they leave its child list and
    // give up their numbers.
    DestroyComponents();
    FResources.clear();
    FTopology.Drop(false);
    FGISMap.reset();
    FMouseControl = nullptr;
    if (FShape)
        FShape->SetParent(nullptr);
    Shape = nullptr;
    FShape.reset();
    Btmp.reset();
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
    if (Value == FScale || Value < MinBoxScale)
        return;
    ChangeScale(Value, 100);
}

void TMyScrollBox::SaveInitValues(const TPoint &)
{
    FInitTxtFont.Take(*Font(), 100);
    FInitPctFont.Take(FFontIn, 100);
}

void TMyScrollBox::RestoreInitValues(const TPoint &)
{
    FInitTxtFont.RestoreTo(*Font());
    FInitPctFont.RestoreTo(FFontIn);
}

void TMyScrollBox::ChangeScale(int M, int D)
{
    if (D != 100)
        return;
    // Elements re-lay out as fonts and bounds change on the way; none of that
    // may be taken for their 100 % geometry.
    FRescaling = true;
    const auto rescaled = qScopeGuard([this] { FRescaling = false; });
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
        if (c == Shape)
            continue; // not an element: redrawn by whoever drags it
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

void TMyScrollBox::ReadState(TReader *Reader)
{
    // However the reading ends, whatever it placed is painted.
    struct TPaintWhole {
        TMyScrollBox *Box;
        ~TPaintWhole() { Box->Invalidate(); }
    } paint{this};
    TScrollingWinControl::ReadState(Reader);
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
        const QRect bounds = toQRect(c->BoundsRect());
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
    // In paint-copy state children that keep a picture of the view (the map
    // underlay) paint the part asked for instead.
    const TControlState state = ControlState();
    SetControlState(state + TControlState{csPaintCopy});
    painter.save();
    try {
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
                           : toQRect(AControl->BoundsRect());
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
    // Only the picture: child windows (a table's grid) are placed by their
    // elements, which the scrolled children above have already moved.
    viewport()->scroll(dx, dy, viewport()->rect());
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

TMyControl *TMyScrollBox::FindMyComp(const QString &ATMA) const
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(Components(i));
        if (e && e->TMA() == ATMA)
            return e;
    }
    return nullptr;
}

// ---- children

void TMyScrollBox::ControlInserted(TControl *AControl)
{
    // The editor keeps the elements of its canvas in design state, also
    // those that a scheme stream creates.
    if (IsDesigning() && !AControl->IsDesigning())
        AControl->SetDesigning(true);
    scheduleRangeUpdate();
}

void TMyScrollBox::ControlRemoving(TControl *AControl)
{
    if (FMouseControl == AControl)
        FMouseControl = nullptr;
    // A control leaving the box must not stay in the table of numbers.
    if (auto *e = ClassCast<TMyComponent>(AControl)) {
        const int n = e->URI();
        if (n > 0 && n <= ResourceCount() && FResources[std::size_t(n - 1)] == e)
            freeResource(n);
    }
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
    routeMouse(upMessage(event->button()), event->position().toPoint(), event->modifiers(), event->buttons());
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

// ---------------------------------------------------------------------------
// The grid

void TMnemoGrid::Assign(const TPersistent *Source)
{
    if (auto *g = dynamic_cast<const TMnemoGrid *>(Source)) {
        SetGridMain(g->FGridMain);
        SetGridWidth(g->FGridWidth);
        SetGridHeight(g->FGridHeight);
        SetGridDWidth(g->FGridDWidth);
        SetGridDHeight(g->FGridDHeight);
        SetGridColorB(g->FGridColorB);
        SetGridColorS(g->FGridColorS);
        return;
    }
    TPersistent::Assign(Source);
}

const QImage *TMnemoGrid::CreateBitmap()
{
    // A tile larger than this is no grid anyone can see; refuse it rather
    // than allocate without bound from values read from a file.
    constexpr int maxTile = 4096;
    const qint64 tileW = qint64(FGridWidth) * FGridMain, tileH = qint64(FGridHeight) * FGridMain;
    if (!IsGridStep(FGridWidth) || !IsGridStep(FGridHeight) || FGridMain <= 0 || tileW > maxTile ||
        tileH > maxTile) {
        FBitmap = QImage();
        return nullptr;
    }
    const int offX = (FOwner ? FOwner->HorzScrollBar()->Position() : 0) + FGridDWidth;
    const int offY = (FOwner ? FOwner->VertScrollBar()->Position() : 0) + FGridDHeight;
    const int w = int(tileW), h = int(tileH);
    if (!FBitmap.isNull() && FBitmap.width() == w && FBitmap.height() == h)
        return &FBitmap;
    const int rX = offX % w, rY = offY % h; // truncated toward zero, as the tile was always made
    FBitmap = QImage(w, h, QImage::Format_RGB32);
    const TColor back = FOwner ? ColorToRGB(FOwner->Color()) : ColorToRGB(clBtnFace);
    FBitmap.fill(toQColor(back));
    // Lines are drawn XOR over the background: where two cross they cancel.
    auto xorPixel = [this](int x, int y, QRgb c) {
        auto *line = reinterpret_cast<QRgb *>(FBitmap.scanLine(y));
        line[x] ^= (c & 0x00FFFFFF);
    };
    for (int i = 0; i <= 2 * FGridMain; ++i) {
        const TColor c = ColorToRGB(i == 0 || i == FGridMain ? FGridColorB : FGridColorS);
        const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        const int x = i * FGridWidth - rX;
        if (x >= 0 && x < w)
            for (int y = 0; y < h; ++y)
                xorPixel(x, y, rgb);
        const int y = i * FGridHeight - rY;
        if (y >= 0 && y < h)
            for (int xx = 0; xx < w; ++xx)
                xorPixel(xx, y, rgb);
    }
    return &FBitmap;
}

// ---------------------------------------------------------------------------
// The scheme

int TMyScrollBox::MnemoID() const
{
    bool ok = false;
    const int id = FNameBase.mid(2).toInt(&ok);
    return ok ? id : -1;
}

void TMyScrollBox::SetStatus(TMnemoStatus Value)
{
    if (Value == FStatus)
        return;
    FStatus = Value;
    if (Value == msInfo)
        DropTopology();
}

// ---- element numbers

TMyComponent *TMyScrollBox::GetResource(int Index) const
{
    if (Index < 0 || Index >= ResourceCount())
        return nullptr;
    return FResources[std::size_t(Index)];
}

int TMyScrollBox::FreeURIFor(const TMyComponent *Element, int Wanted) const
{
    if (Wanted <= 0)
        return Wanted;
    const TMyComponent *holder = GetResource(Wanted - 1);
    if (!holder || holder == Element)
        return Wanted;
    const int own = Element ? Element->URI() : 0;
    if (own > 0 && GetResource(own - 1) == Element)
        return own;
    return ResourceCount() + 1;
}

namespace
{
// Numbers above this are kept by their elements but not indexed: a number
// read from a damaged file must not make the table take all memory.
constexpr int maxResourceSlots = 1 << 20;
} // namespace

void TMyScrollBox::setResource(int URI, TMyComponent *Element)
{
    if (URI <= 0 || URI > maxResourceSlots)
        return;
    if (ResourceCount() < URI)
        FResources.resize(std::size_t(URI), nullptr);
    FResources[std::size_t(URI - 1)] = Element;
}

void TMyScrollBox::freeResource(int URI)
{
    if (URI <= 0 || URI > ResourceCount())
        return;
    if (URI == ResourceCount())
        FResources.pop_back();
    else
        FResources[std::size_t(URI - 1)] = nullptr;
}

void TMyScrollBox::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_URICHANGE:
        WMUriChange(Message);
        break;
    case WM_URIFREE:
        WMUriFree(Message);
        break;
    case WM_URITAKE:
        WMUriTake(Message);
        break;
    case CM_CONTROLCHANGE:
        CMControlChange(Message);
        break;
    default:
        TScrollingWinControl::Dispatch(Message);
        break;
    }
}

void TMyScrollBox::WMUriChange(TMessage &Message)
{
    auto *e = reinterpret_cast<TMyComponent *>(Message.WParam);
    const int old = int(Message.LParam);
    if (FCanDropTopo && !FTopology.Empty())
        DropTopology();
    if (old > 0 && old <= ResourceCount() && FResources[std::size_t(old - 1)] == e)
        freeResource(old);
    if (e && e->URI() > 0)
        setResource(e->URI(), e);
}

void TMyScrollBox::WMUriFree(TMessage &Message)
{
    const int n = int(Message.WParam);
    auto *e = reinterpret_cast<TMyComponent *>(Message.LParam);
    // The element goes first, so that dropping the topology (which clears
    // the colours of a shown chain) never touches the element being freed.
    if (n > 0 && n <= ResourceCount()) {
        // Another element that carries the same number keeps its slot.
        TMyComponent *holder = FResources[std::size_t(n - 1)];
        if (!(e && holder && holder != e))
            freeResource(n);
    }
    if (!FTopology.Empty())
        DropTopology();
}

void TMyScrollBox::WMUriTake(TMessage &Message)
{
    auto *e = reinterpret_cast<TMyComponent *>(Message.WParam);
    const int old = int(Message.LParam);
    // The element that gave the number up no longer belongs to the kept
    // topology: the taker stands in for it, so nothing points at an element
    // that may be deleted without a number.
    const int n = e ? e->URI() : 0;
    if (TMyComponent *loser = n > 0 && n <= ResourceCount() ? FResources[std::size_t(n - 1)] : nullptr;
        loser && loser != e)
        FTopology.ReplaceResource(loser, e);
    if (old > 0 && old <= ResourceCount())
        FResources[std::size_t(old - 1)] = nullptr;
    if (e && e->URI() > 0)
        setResource(e->URI(), e);
    FTopoInvalidate = true;
}

void TMyScrollBox::CMControlChange(TMessage &Message)
{
    if (Message.LParam == 0)
        return;
    auto *e = ClassCast<TMyComponent>(reinterpret_cast<TControl *>(Message.WParam));
    if (!e)
        return;
    if (FAutoSetURI && !FResources.empty()) {
        e->SetURI(ResourceCount() + 1);
        return;
    }
    // A number the element announced before it was placed leaves the table
    // with it, so no slot points at an element that has no number.
    const int n = e->URI();
    if (n > 0 && n <= ResourceCount() && FResources[std::size_t(n - 1)] == e)
        freeResource(n);
    e->FlushURI();
}

// ---- topology

bool TMyScrollBox::IsTopology(bool CheckValid) const
{
    return !FTopology.Empty() && !(CheckValid && FTopoInvalidate);
}

void TMyScrollBox::MarkTopologyStale()
{
    if (!FTopology.Empty())
        FTopoInvalidate = true;
}

bool TMyScrollBox::IsTopologyCurrent()
{
    if (!IsTopology(true))
        return false;
    if (!FTopology.MatchesDrawing())
        FTopoInvalidate = true;
    return !FTopoInvalidate;
}

void TMyScrollBox::DropTopology()
{
    FTopology.Drop();
    FTopoInvalidate = false;
}

void TMyScrollBox::BuildTopo()
{
    FTopology.BuildTopo();
    FTopoInvalidate = false;
}

bool TMyScrollBox::LoadTopology(const QByteArray &Block, QString *Error)
{
    FTopoInvalidate = false;
    qsizetype at = 0;
    const bool ok = Error ? FTopology.ReadTopology(Block, at, *Error) : FTopology.LoadTopology(Block);
    // A block whose areas the drawing no longer gives is kept but stale:
    // the next save asks for a build instead of storing it again.
    if (ok)
        FTopoInvalidate = !FTopology.MatchesDrawing();
    return ok;
}

void TMyScrollBox::AddTopoJoin(TMyComponent *BaseComp, int BaseSection, TMyComponent *JoinComp,
                               int JoinSection)
{
    FTopology.AddTopoJoin(BaseComp, BaseSection, JoinComp, JoinSection);
}

TPoint TMyScrollBox::TopoScrollPos() const
{
    auto *self = const_cast<TMyScrollBox *>(this);
    return {self->HorzScrollBar()->Position(), self->VertScrollBar()->Position()};
}

TColor TMyScrollBox::TopoBackColor() const
{
    return Color();
}

void TMyScrollBox::RunAtFullScale(const std::function<void()> &Work)
{
    // Joins must not depend on the zoom in force: build on the 100 % geometry.
    const int scale = FScale;
    if (scale != 100)
        SetScale(100);
    try {
        Work();
    } catch (...) {
        if (scale != 100)
            SetScale(scale);
        throw;
    }
    if (scale != 100)
        SetScale(scale);
}

// ---- map underlay

void TMyScrollBox::SetGISMapFileName(const QString &Value)
{
    if (Value == FGISMapFileName)
        return;
    FGISMapFileName = Value;
    if (FGISMap)
        FGISMap->SetFileName(Value);
}

void TMyScrollBox::SetGISMapLevels(TMapLevels Value)
{
    if (Value == FGISMapLevels)
        return;
    FGISMapLevels = Value;
    if (FGISMap)
        FGISMap->SetLevels(Value);
}

void TMyScrollBox::SetGISMapScale(int Value)
{
    if (Value == FGISMapScale)
        return;
    FGISMapScale = Value;
    if (FGISMap)
        FGISMap->SetMapScale(Value);
}

void TMyScrollBox::SetGISMapShow(TGISObjDrawKinds Value)
{
    if (Value == FGISMapShow)
        return;
    FGISMapShow = Value;
    if (FGISMap)
        FGISMap->SetShow(Value);
}

void TMyScrollBox::SetUseGISMap(bool Value)
{
    if (Value == FUseGISMap)
        return;
    FUseGISMap = Value;
    if (!Value) {
        FGISMap.reset();
        Invalidate();
        return;
    }
    if (!MapUnderlayFactory)
        return;
    FGISMap = MapUnderlayFactory(this);
    if (!FGISMap)
        return;
    FGISMap->SetFileName(FGISMapFileName);
    FGISMap->SetLevels(FGISMapLevels);
    FGISMap->SetMapScale(FGISMapScale);
    FGISMap->SetShow(FGISMapShow);
    Invalidate();
}

void TMyScrollBox::GISMapOpen(bool MakeLog)
{
    if (!FGISMap || (FGISMapFileName.isEmpty() && !FGISMap->HasMap()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FGISMap->Open(MakeLog);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

void TMyScrollBox::ValidGISMapShow()
{
    if (FGISMap)
        FGISMapShow = FGISMap->Show();
}

void TMyScrollBox::SetUseNoParent(bool Value)
{
    if (Value == FUseNoParent)
        return;
    FUseNoParent = Value;
    if (ComponentCount() > 0)
        Invalidate();
}

// ---- coordinates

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
    const TPoint s = ScrollPositions();
    TPoint target(AControl->Left() + AControl->Width() / 2 + s.X,
                  AControl->Top() + AControl->Height() / 2 + s.Y);
    if (auto *c = dynamic_cast<const TMyComponent *>(AControl)) {
        target.X += c->PctLeft();
        target.Y += c->PctTop();
    }
    FHorzBar.SetPosition(target.X - Width() / 2);
    FVertBar.SetPosition(target.Y - Height() / 2);
    const TPoint n = ScrollPositions();
    QCursor::setPos(viewport()->mapToGlobal(QPoint(target.X - n.X, target.Y - n.Y)));
}

void TMyScrollBox::MouseTo(int X, int Y)
{
    const int a = QGuiApplication::screens().size() >= 2 ? 32 : 0;
    FHorzBar.SetPosition(X - viewport()->width() / 2 - a);
    FVertBar.SetPosition(Y - viewport()->height() / 2 - a);
    const TPoint n = ScrollPositions();
    QCursor::setPos(viewport()->mapToGlobal(QPoint(X - n.X, Y - n.Y)));
}

// ---- scheme stream root

namespace
{

// Elements bound to map objects are made again by the map underlay.
bool isMapBound(const TComponent *c)
{
    for (const TMetaClass *m = c->ClassType(); m; m = m->ClassParent())
        if (m->ClassName() == QLatin1String("TGISComp") || m->ClassName() == QLatin1String("TGISCompLive"))
            return true;
    return false;
}

int levelTagKey(const TMyControl *c)
{
    return (c->MyLevel() << 16) | c->MyTag_();
}

} // namespace

bool TMyScrollBox::AcceptsStreamChild(TClass Cls) const
{
    return Cls->InheritsFrom(TMyControl::StaticClass());
}

void TMyScrollBox::GetChildren(const TGetChildProc &Proc, TComponent *Root)
{
    std::vector<TMyControl *> list;
    list.reserve(std::size_t(ComponentCount()));
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *c = dynamic_cast<TMyControl *>(Components(i));
        if (!c || c->Owner() != Root || c->MyControlStyle().contains(mcsTemporary) || isMapBound(c))
            continue;
        list.push_back(c);
    }
    // Equal keys keep their order, so a scheme saved twice is written the same.
    std::stable_sort(list.begin(), list.end(), [](const TMyControl *a, const TMyControl *b) {
        return levelTagKey(a) < levelTagKey(b);
    });
    for (TMyControl *c : list)
        Proc(c);
}

void TMyScrollBox::WriteState(TWriter *Writer)
{
    // Children sit in client coordinates and the scroll position is not
    // stored: written scrolled, the scheme would open moved.
    const TPoint pos = ScrollPositions();
    if (pos == TPoint()) {
        TScrollingWinControl::WriteState(Writer);
        return;
    }
    FHorzBar.SetPosition(0);
    FVertBar.SetPosition(0);
    const auto restore = [&] {
        FHorzBar.SetPosition(pos.X);
        FVertBar.SetPosition(pos.Y);
    };
    try {
        TScrollingWinControl::WriteState(Writer);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TMyScrollBox::DefineProperties(TFiler *Filer)
{
    TScrollingWinControl::DefineProperties(Filer);
    if (FRangeUpdatePending)
        updateRange();
    auto discard = [](TReader *r) { (void)r->ReadInteger(); };
    Filer->DefineProperty(
        QStringLiteral("HorzRange"), discard, [this](TWriter *w) { w->WriteInteger(FHorzBar.Range()); },
        true);
    Filer->DefineProperty(
        QStringLiteral("VertRange"), discard, [this](TWriter *w) { w->WriteInteger(FVertBar.Range()); },
        true);
}

void registerMyScrollBox()
{
    registerEnum<TMnemoStatus>("TMnemoStatus", {"msBoard", "msStation", "msInfo"});
    registerEnum<TMapLevel>("TMapLevel", {"ml0", "ml1", "ml2", "ml3", "ml4", "ml5", "ml6", "ml7"});
    registerEnum<TGISObjDrawKind>("TGISObjDrawKind", {"dkNone", "dkPolygon", "dkPolyline", "dkPoint"});
    publishProperties<TMnemoGrid>([](TPublisher<TMnemoGrid> &p) {
        p.integer("GridMain", &TMnemoGrid::GridMain, &TMnemoGrid::SetGridMain).defaultValue(5);
        p.integer("GridWidth", &TMnemoGrid::GridWidth, &TMnemoGrid::SetGridWidth).defaultValue(8);
        p.integer("GridHeight", &TMnemoGrid::GridHeight, &TMnemoGrid::SetGridHeight).defaultValue(8);
        p.integer("GridDWidth", &TMnemoGrid::GridDWidth, &TMnemoGrid::SetGridDWidth).defaultValue(0);
        p.integer("GridDHeight", &TMnemoGrid::GridDHeight, &TMnemoGrid::SetGridDHeight).defaultValue(0);
        p.color("GridColorB", &TMnemoGrid::GridColorB, &TMnemoGrid::SetGridColorB).defaultValue(0x707070);
        p.color("GridColorS", &TMnemoGrid::GridColorS, &TMnemoGrid::SetGridColorS).defaultValue(0x101010);
    });
    publishProperties<TScrollBarProps>([](TPublisher<TScrollBarProps> &p) {
        using S = TScrollBarProps;
        p.integer("ButtonSize", &S::ButtonSize, &S::ButtonSize).defaultValue(0);
        p.color("Color", &S::Color, &S::Color).defaultValue(clBtnHighlight);
        p.integer(
             "Increment", [](const S *s) { return s->Bar()->Increment(); },
             [](S *s, int v) { s->Bar()->SetIncrement(v); })
            .defaultValue(8);
        p.integer("Margin", &S::Margin, &S::Margin).defaultValue(0);
        p.boolean("ParentColor", &S::ParentColor, &S::ParentColor).defaultValue(1);
        // The box keeps the range and position itself: read, not written.
        p.integer(
             "Position", [](const S *s) { return s->Bar()->Position(); },
             [](S *s, int v) { s->Bar()->SetPosition(v); })
            .notStored();
        p.integer(
             "Range", [](const S *s) { return s->Bar()->Range(); }, [](S *, int) {})
            .notStored();
        p.boolean("Smooth", &S::Smooth, &S::Smooth).defaultValue(0);
        p.integer("Size", &S::Size, &S::Size).defaultValue(0);
        p.integer("ThumbSize", &S::ThumbSize, &S::ThumbSize).defaultValue(0);
        p.boolean(
             "Tracking", [](const S *s) { return s->Bar()->Tracking(); },
             [](S *s, bool v) { s->Bar()->SetTracking(v); })
            .defaultValue(0);
        p.boolean("Visible", &S::Visible, &S::Visible).defaultValue(1);
    });
    publishProperties<TMyScrollBox>([](TPublisher<TMyScrollBox> &p) {
        using B = TMyScrollBox;
        // The scrolling ancestor's properties come before the scroll box's own.
        p.object("HorzScrollBar", [](const B *b) { return const_cast<B *>(b)->HorzScrollBarProps(); });
        p.object("VertScrollBar", [](const B *b) { return const_cast<B *>(b)->VertScrollBarProps(); });
        p.enumeration("Align", &B::Align, &B::SetAlign).defaultValue(alClient);
        p.enumeration(
             "BorderStyle", [](const B *) { return bsNone; }, [](B *, TBorderStyle) {})
            .defaultValue(bsNone);
        // As the framework streams a scroll box: no default, so every colour
        // of its own (clBtnFace and clWindow too) is written while the
        // background does not follow the window.
        p.color("Color", &B::Color, &B::SetColor).noDefault().storedIf<B>([](const B *b) {
            return !b->ParentColor();
        });
        p.object("Font", [](const B *b) { return b->Font(); }).storedIf<B>([](const B *b) {
            return !b->ParentFont();
        });
        // "Стандартный цвет" of the scheme parameters: the background of the window.
        p.boolean(
             "ParentColor", [](const B *b) { return b->ParentColor(); },
             [](B *b, bool v) { b->SetParentColor(v); })
            .defaultValue(1);
        p.boolean(
             "ParentFont", [](const B *b) { return b->ParentFont(); },
             [](B *b, bool v) { b->SetParentFont(v); })
            .defaultValue(0);
        p.object("FontIn", [](const B *b) { return const_cast<B *>(b)->FontIn(); });
        p.integer(
             "Scale", [](const B *b) { return b->Scale(); }, [](B *b, int v) { b->SetScale(v); })
            .notStored()
            .range(0, 65535); // a zoom in percent is a 16-bit word
        p.object("Grid", [](const B *b) { return b->Grid(); });
        p.integer("HSP", &B::HSP, &B::SetHSP).notStored().range(-MaxStreamCoord, MaxStreamCoord);
        p.integer("VSP", &B::VSP, &B::SetVSP).notStored().range(-MaxStreamCoord, MaxStreamCoord);
        p.string("MnmName", &B::MnmName, &B::SetMnmName);
        p.string("MMenu1", &B::MMenu1, &B::SetMMenu1);
        p.string("MMenu2", &B::MMenu2, &B::SetMMenu2);
        p.boolean("ShowMnm", &B::ShowMnm, &B::SetShowMnm).notStored();
        p.enumeration("Status", &B::Status, &B::SetStatus).defaultValue(msStation);
        p.string("GISMapFileName", &B::GISMapFileName, &B::SetGISMapFileName);
        p.set("GISMapLevels", &B::GISMapLevels, &B::SetGISMapLevels).defaultSet(TMapLevels{ml0});
        p.integer("GISMapScale", &B::GISMapScale, &B::SetGISMapScale).defaultValue(500000);
        p.set("GISMapShow", &B::GISMapShow, &B::SetGISMapShow)
            .defaultSet(TGISObjDrawKinds{dkPolygon, dkPolyline});
        p.boolean("UseGISMap", &B::UseGISMap, &B::SetUseGISMap).defaultValue(0);
        p.boolean("UseNoParent", &B::UseNoParent, &B::SetUseNoParent).defaultValue(0);
    });
    RegisterClass(TMyScrollBox::StaticClass());
}
