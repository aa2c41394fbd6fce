/*
 * Implements the editor's canvas: grid painting, stacking order of the elements, and the mouse
 * gestures for band selection, polyline drawing, vertex dragging and panning. A gesture starts in
 * SelMouseDown, which installs move and release handlers according to DrawType; SelMouseMove
 * updates the points, and SelMouseUp applies the result and reports it through a callback. The
 * drawing in progress is kept in StartPtr, EndPtr and DrawPoints, which updateOverlay and
 * PaintOverlay read to repaint and draw it over the scheme. Stacking order is computed from each
 * element's level and kind, either at once or in one batch after a hold. A small registry of
 * editor openers by tag and some coordinate helpers come first.
 */
#include "editor/MScrBx.h"

#include "editor/SelComp.h"
#include "editor/TuvakShape.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/vexClasses.h"
#include "foundation/vexUtils.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_set>

VCL_IMPLEMENT_CLASS(TMSB)

namespace
{
// A local static is built on first use, so openers can be registered during static initialisation
// in whatever order the files run.
std::map<int, TEditorOpener> &editorRegistry()
{
    static std::map<int, TEditorOpener> r;
    return r;
}

// Division rounding down for negative values too, where the plain operator rounds towards zero:
// floorDiv(-1, 8) is -1, not 0. B must not be zero.
int floorDiv(int A, int B)
{
    return A / B - ((A % B != 0) && ((A < 0) != (B < 0)) ? 1 : 0);
}
} // namespace

// Registering a tag a second time replaces its opener.
void RegisterEditorClass(int MyTag, TEditorOpener Opener)
{
    editorRegistry()[MyTag] = std::move(Opener);
}

TEditorOpener EditorClassByTag(int MyTag)
{
    // Looked up with find because the index operator would add an empty entry for an unknown tag;
    // such a tag gives a default-made opener.
    auto it = editorRegistry().find(MyTag);
    return it == editorRegistry().end() ? TEditorOpener() : it->second;
}

// In metric units four scheme pixels make one unit, so X 12 is shown as 3.
QString StatusCoordText(int SchemeX, int SchemeY)
{
    if (CurCoordUnit == cuMetric)
        return QStringLiteral("<%1:%2,%3>")
            .arg(CoordUnitNames(cuMetric))
            .arg(RoundHalfAway(SchemeX / 4.0))
            .arg(RoundHalfAway(SchemeY / 4.0));
    return QStringLiteral("<%1:%2,%3>").arg(CoordUnitNames(cuPixels)).arg(SchemeX).arg(SchemeY);
}

// With Grid 8 the places are 1, 9, 17 and so on: 12 gives 9, while 13, halfway, gives 17. Negative
// values need the floor division: -5 goes to -7. A Grid that is no valid step leaves the value as
// it is.
int SnapToGridPlusOne(int Value, int Grid)
{
    if (!IsGridStep(Grid))
        return Value;
    // The nearest k * Grid + 1 (halves up): a vertex on its place stays
    // there on the smallest drag.
    return floorDiv(Value - 1 + Grid / 2, Grid) * Grid + 1;
}

TMSB::TMSB(TComponent *AOwner, QWidget *parent) : TMyScrollBox(AOwner, parent)
{
    // The editor works on its schemes in design state; the box passes it on
    // to every element placed on it or read into it.
    SetDesigning(true, false);
    ListOfSelect = std::make_unique<TListOfSelect>();
    ListOfSelectOld = std::make_unique<TListOfSelect>();
    ListOfSelect->SetCanvas(this);
    // The panning hand, unless the program brought its own.
    static const bool panningCursor = [] {
        // Evaluated once per process by the static initialiser, so opening another box does not
        // touch the cursor again.
        if (CursorForId(crPanning).shape() == Qt::ArrowCursor)
            SetScreenCursor(crPanning, QCursor(Qt::ClosedHandCursor));
        return true;
    }();
    (void)panningCursor;
}

TMSB::~TMSB()
{
    // The override cursor belongs to the whole application and would outlive the box if it were
    // destroyed in the middle of a gesture.
    SetGestureCursor(crDefault);
    ListOfSelectOld.reset();
    ListOfSelect.reset();
}

// Qt keeps override cursors on a stack. This box holds at most one entry there: the old one is
// popped before a new one is pushed, and setting the same cursor again does nothing, so pushes and
// pops stay paired.
void TMSB::SetGestureCursor(int Cursor)
{
    if (Cursor == FGestureCursor)
        return;
    if (FGestureCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FGestureCursor = Cursor;
    if (Cursor != crDefault)
        QApplication::setOverrideCursor(CursorForId(Cursor));
}

void TMSB::ChangeScale(int M, int D)
{
    const int before = Scale();
    TMyScrollBox::ChangeScale(M, D);
    // The callback runs only if the scale really differs after the base class has handled the
    // request.
    if (Scale() != before && OnScaleChanged)
        OnScaleChanged();
}

void TMSB::Dispatch(TMessage &Message)
{
    TMyScrollBox::Dispatch(Message);
    if (Message.Msg == CM_COLORCHANGED) {
        // The brush and the grid tile take the new background.
        VexCanvas()->Brush()->SetColor(Color());
        // With the grid hidden there is no tile to renew; PaintWindow makes one when the grid is
        // shown again.
        if (FShowGrid) {
            Grid()->DropBitmap();
            Grid()->CreateBitmap();
            Invalidate();
        }
    }
}

// The flag does more than show the grid: SelMouseMove snaps a dragged vertex only while it is on.
void TMSB::SetShowGrid(bool Value)
{
    if (Value == FShowGrid)
        return;
    FShowGrid = Value;
    Invalidate();
}

void TMSB::PaintWindow(QPainter &painter, const QRect &clip)
{
    if (!FShowGrid)
        return;
    // The tile follows the scroll position: made for this paint, dropped after it.
    if (const QImage *tile = Grid()->CreateBitmap()) {
        painter.save();
        // The pattern is anchored to the corner of the view rather than to the clip, so partial
        // repaints join without a seam.
        painter.setBrushOrigin(0, 0);
        painter.fillRect(clip, QBrush(*tile));
        painter.restore();
    }
    Grid()->DropBitmap();
}

namespace
{
// The level outweighs the kind as long as the kind stays within 0..1023: level 2, kind 5 gives
// 2053, above level 1, kind 900 with 1924.
int orderKey(const TMyControl *c)
{
    return c->MyKind() | (c->MyLevel() << 10);
}
} // namespace

// The requested position is ignored, since an element's place follows from its key. During a hold
// the element is only noted, and HoldChildOrder places it later.
void TMSB::SetChildOrder(TComponent *Child, int)
{
    auto *child = dynamic_cast<TMyControl *>(Child);
    if (child && FHoldOrder)
        FHeldOrder.push_back(child);
    else if (child)
        SetChildrenOrder({child});
}

// Holds do not nest: a single release ends the hold and places all noted elements in one pass. The
// list is emptied by the swap before placing starts.
void TMSB::HoldChildOrder(bool Hold)
{
    FHoldOrder = Hold;
    if (Hold)
        return;
    std::vector<TMyControl *> held;
    held.swap(FHeldOrder);
    SetChildrenOrder(held);
}

// Moves the given elements to their places by key and leaves the relative order of the other
// children unchanged. With others of keys 10, 30, 20, 40 the running maximum is 10, 30, 30, 40, so
// an element of key 20 goes before the 30 and one of key 30 before the 40.
void TMSB::SetChildrenOrder(const std::vector<TMyControl *> &Children)
{
    std::unordered_set<const TControl *> moving;
    std::vector<TMyControl *> batch;
    // Null entries, children of another parent and repeats are dropped; a repeat would otherwise
    // appear twice in the new order.
    for (TMyControl *c : Children)
        if (c && c->Parent() == this && moving.insert(c).second)
            batch.push_back(c);
    if (batch.empty())
        return;
    // The other children, and the greatest key of the elements up to each:
    // an element goes before the first element of a greater key, which is
    // where that running maximum first exceeds its key.
    std::vector<TControl *> rest;
    std::vector<int> runMax;
    rest.reserve(ControlList().size());
    runMax.reserve(ControlList().size());
    int m = INT_MIN;
    for (TControl *c : ControlList()) {
        if (moving.contains(c))
            continue;
        // A child that is no element repeats the maximum so far. Those ahead of the first element
        // carry INT_MIN, so elements are placed after them.
        if (auto *e = dynamic_cast<TMyControl *>(c))
            m = std::max(m, orderKey(e));
        rest.push_back(c);
        runMax.push_back(m);
    }
    struct Place {
        std::size_t gap;
        int key;
        TMyControl *c;
    };
    std::vector<Place> places;
    places.reserve(batch.size());
    for (TMyControl *c : batch) {
        const int key = orderKey(c);
        // The running maximum never decreases, which the binary search relies on. If no value
        // exceeds the key, the gap equals the size of the list and the element goes to the end.
        const auto gap = std::size_t(std::upper_bound(runMax.begin(), runMax.end(), key) - runMax.begin());
        places.push_back({gap, key, c});
    }
    // Placed one after another, those that meet in one gap end sorted by
    // key, the earlier first among equal keys.
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        return a.gap != b.gap ? a.gap < b.gap : a.key < b.key;
    });
    std::vector<TControl *> order;
    order.reserve(ControlList().size());
    std::size_t j = 0;
    // Runs one step past the last of the others so that elements of the final gap are placed too.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        for (; j < places.size() && places[j].gap == i; ++j)
            order.push_back(places[j].c);
        if (i < rest.size())
            order.push_back(rest[i]);
    }
    SetControlOrder(std::move(order));
    // Many elements repaint the view at once rather than each its own area.
    constexpr std::size_t manyElements = 64;
    if (batch.size() > manyElements) {
        Invalidate();
        return;
    }
    for (TMyControl *c : batch)
        c->Invalidate();
}

// ---------------------------------------------------------------- selection and drags

void TMSB::ControlRemoving(TControl *AControl)
{
    // A removed element must not stay listed.
    if (ListOfSelect && ListOfSelect->Contains(AControl))
        ListOfSelect->RemoveSel(AControl);
    if (ListOfSelectOld && ListOfSelectOld->Contains(AControl))
        ListOfSelectOld->RemoveSel(AControl);
    // SelMouseUp reads CurControl when a vertex drag ends; cleared here, it makes that drag end
    // without a change.
    if (CurControl == AControl)
        CurControl = nullptr;
    // Compared as controls: an element being destroyed is no TMyControl any more.
    if (!FHeldOrder.empty())
        std::erase_if(FHeldOrder, [AControl](TMyControl *c) { return static_cast<TControl *>(c) == AControl; });
    TMyScrollBox::ControlRemoving(AControl);
}

void TMSB::SetShape(int l, int t, int w, int h, int pw)
{
    if (!Shape)
        return;
    Shape->SetBounds(l, t, w, h);
    Shape->Pen()->SetWidth(pw);
    Shape->BringToFront();
    Shape->Show();
}

void TMSB::HideShape()
{
    if (Shape)
        Shape->Hide();
}

// The hint is kept as text, bar, coordinates. Cutting it at the first bar lets new coordinates
// replace the old ones instead of piling up. X and Y are positions in the view; adding the scroll
// positions gives scheme positions.
void TMSB::StatusCoords(int X, int Y)
{
    QString h = Hint();
    const qsizetype bar = h.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        h.truncate(bar);
    const QString coords = StatusCoordText(X + PositionHSB(), Y + PositionVSB());
    SetHint(h + QLatin1Char('|') + coords);
    if (OnStatusHint)
        OnStatusHint(coords);
}

void TMSB::MouseMove(TShiftState Shift, int X, int Y)
{
    // During a gesture the move goes to the base class and SelMouseMove takes care of the
    // coordinates; otherwise they are shown here.
    if (OnMouseMove)
        TMyScrollBox::MouseMove(Shift, X, Y);
    else
        StatusCoords(X, Y);
}

// Gives up the mouse capture only if this box still holds it. The handlers are cleared in either
// case, because panning installs them without setting Capture.
void TMSB::endCapture()
{
    if (Capture) {
        Capture = false;
        if (CaptureControl() == this)
            SetCaptureControl(nullptr);
    }
    OnMouseMove = nullptr;
    OnMouseUp = nullptr;
}

void TMSB::SelMouseDown(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Shift;
    // A right press while the left button is held does not disturb the gesture under way;
    // SelMouseUp ignores the matching release.
    if (Button == mbRight && Shift.contains(ssLeft))
        return;
    auto move = [this](TPersistent *S, TShiftState Sh, int x, int y) { SelMouseMove(S, Sh, x, y); };
    auto up = [this](TPersistent *S, TMouseButton B, TShiftState Sh, int x, int y) {
        SelMouseUp(S, B, Sh, x, y);
    };
    // Panning takes precedence over DrawType. The scheme point under the pointer is remembered,
    // and moving keeps that point under the pointer.
    if (Panning) {
        F_X = X + PositionHSB();
        F_Y = Y + PositionVSB();
        FPanningNow = true;
        OnMouseMove = move;
        OnMouseUp = up;
        return;
    }
    switch (DrawType) {
    case dtBox:
        // All three points start together, so a release without a move leaves a band of a single
        // point.
        StartPtr = EndPtr = Point0 = TPoint(X, Y);
        if (CaptureControl() != this)
            SetCaptureControl(this);
        Capture = true;
        OnMouseMove = move;
        OnMouseUp = up;
        // The band is drawn over the picture of the scheme, so a move
        // repaints no element.
        updateOverlay();
        break;
    case dtLine:
        // Scheme coordinates: the drawing outlives scrolling.
        DrawPoints.push_back(TPoint(X + PositionHSB(), Y + PositionVSB()));
        FDrawingLine = true;
        StartPtr = EndPtr = TPoint(X, Y);
        OnMouseMove = move;
        // Each press adds one vertex, so a button release must not end the line; the move handler
        // stays to draw the loose last segment.
        OnMouseUp = nullptr;
        (void)Sender;
        updateOverlay();
        break;
    // No points are added here: DrawPoints must already hold at least two, in view coordinates,
    // with the dragged vertex at index 1. With fewer, moving and releasing change nothing.
    case dtAngle:
        if (CaptureControl() != this)
            SetCaptureControl(this);
        Capture = true;
        OnMouseMove = move;
        OnMouseUp = up;
        updateOverlay();
        break;
    }
}

void TMSB::SelMouseMove(TPersistent *Sender, TShiftState Shift, int X, int Y)
{
    (void)Sender;
    (void)Shift;
    if (FPanningNow) {
        // The current position cancels out, leaving F_X - X. Pressed at 50 with the bar at 100,
        // F_X is 150; moving to 30 sets the bar to 120, and scheme point 150 lies at 30 in the
        // view.
        HorzScrollBar()->SetPosition(PositionHSB() + F_X - (X + PositionHSB()));
        VertScrollBar()->SetPosition(PositionVSB() + F_Y - (Y + PositionVSB()));
        return;
    }
    switch (DrawType) {
    case dtBox: {
        if (TPoint(X, Y) == EndPtr)
            return;
        const TPoint P = Point0;
        // Point0 stays the fixed corner while the other two points are put in order: pressed at
        // (50, 80) with the pointer at (20, 100), the band runs from (20, 80) to (50, 100).
        StartPtr = TPoint(std::min(X, P.X), std::min(Y, P.Y));
        EndPtr = TPoint(std::max(X, P.X), std::max(Y, P.Y));
        updateOverlay();
        StatusCoords(X, Y);
        break;
    }
    case dtLine:
        if (!DrawPoints.empty()) {
            // Worked out again from the scheme position on each move, as the view may have
            // scrolled since the last press.
            StartPtr = TPoint(DrawPoints.back().X - PositionHSB(), DrawPoints.back().Y - PositionVSB());
            EndPtr = TPoint(X, Y);
            updateOverlay();
        }
        StatusCoords(X, Y);
        break;
    case dtAngle:
        if (DrawPoints.size() >= 2) {
            int x = X, y = Y;
            if (FShowGrid) {
                // The grid lies in scheme coordinates, so the scroll position is added before
                // snapping and taken off after. At X 20, scrolled by 100 with step 8, 120 snaps to
                // 121 and the vertex goes to 21.
                x = SnapToGridPlusOne(X + PositionHSB(), Grid()->GridWidth()) - PositionHSB();
                y = SnapToGridPlusOne(Y + PositionVSB(), Grid()->GridHeight()) - PositionVSB();
            }
            DrawPoints[1] = TPoint(x, y);
            updateOverlay();
        }
        StatusCoords(X, Y);
        break;
    }
}

void TMSB::SelMouseUp(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Sender;
    (void)X;
    (void)Y;
    if (Button == mbRight && Shift.contains(ssLeft))
        return;
    if (FPanningNow) {
        FPanningNow = false;
        // Panning lasts for one drag; it has to be switched on again for the next.
        Panning = false;
        SetGestureCursor(crDefault);
        endCapture();
        return;
    }
    switch (DrawType) {
    case dtBox: {
        // Ending the capture first makes updateOverlay see no band and repaint the area it
        // covered. StartPtr and EndPtr keep their values and are read below.
        endCapture();
        updateOverlay();
        int changed = 0;
        const TRect band(StartPtr.X, StartPtr.Y, EndPtr.X, EndPtr.Y);
        // Walks over a copy, so that a change to the child list while selecting cannot upset the
        // loop.
        for (TControl *c : std::vector<TControl *>(ControlList())) {
            auto *e = dynamic_cast<TMyControl *>(c);
            if (!e || e->Invisible())
                continue;
            // An element counts only if it lies wholly within the band, edges included. Its
            // selection is toggled, so a second band over it takes it out again.
            if (e->Left() >= band.Left && e->Top() >= band.Top && e->Left() + e->Width() <= band.Right &&
                e->Top() + e->Height() <= band.Bottom) {
                e->SetSelect(!e->Select());
                ListOfSelect->SetSel(e, e->Select());
                ++changed;
            }
        }
        if (OnSelectAction)
            OnSelectAction(ListOfSelect->Count());
        break;
    }
    case dtLine: {
        // Ends the polyline being drawn.
        OnMouseMove = nullptr;
        FDrawingLine = false;
        // Copied and cleared before the callback, so the finished drawing is already off the
        // overlay when the new polyline is placed.
        std::vector<TPoint> pts = DrawPoints;
        DrawPoints.clear();
        updateOverlay();
        if (pts.empty())
            break;
        // The smallest X and Y become the polyline's corner and the points are made relative to
        // it: (30, 50) and (10, 70) give corner (10, 50) with points (20, 0) and (0, 20). The
        // corner is handed over in view coordinates.
        int mx = pts[0].X, my = pts[0].Y;
        for (const TPoint &p : pts) {
            mx = std::min(mx, p.X);
            my = std::min(my, p.Y);
        }
        for (TPoint &p : pts)
            p = TPoint(p.X - mx, p.Y - my);
        if (OnPlacePolyline)
            OnPlacePolyline(mx - PositionHSB(), my - PositionVSB(), pts);
        break;
    }
    case dtAngle: {
        endCapture();
        SetGestureCursor(crDefault);
        // Null if the element was removed during the drag or is no polyline; then only the overlay
        // is cleared.
        auto *line = dynamic_cast<TMyPoliLine *>(CurControl);
        const std::vector<TPoint> pts = DrawPoints;
        DrawPoints.clear();
        updateOverlay();
        if (line && pts.size() >= 2) {
            // The old point is read before it is overwritten, since OnVertexMoved passes it on.
            const TPoint old = line->GetAPoint(CurPointNo);
            // Both the dragged point and the line's corner are in view coordinates, so their
            // difference is the point relative to the line.
            line->SetAPoint(CurPointNo, TPoint(pts[1].X - line->Left(), pts[1].Y - line->Top()));
            line->Invalidate();
            line->SaveInitValues(TPoint(PositionHSB(), PositionVSB()));
            if (OnVertexMoved)
                OnVertexMoved(line, CurPointNo, old);
        }
        break;
    }
    }
}

// Repaints the area of the last drawing together with that of the new one: the first wipes the old
// strokes, the second shows the new. With no drawing under way the new area is empty, and the call
// only erases.
void TMSB::updateOverlay()
{
    QRect r;
    // Grows the area by a 5 by 5 square around each point, leaving a margin of 2 pixels for the
    // pen.
    auto add = [&r](int x, int y) { r |= QRect(x - 2, y - 2, 5, 5); };
    if (DrawType == dtLine && FDrawingLine) {
        for (const TPoint &p : DrawPoints)
            add(p.X - PositionHSB(), p.Y - PositionVSB());
        add(EndPtr.X, EndPtr.Y);
    } else if (DrawType == dtAngle) {
        for (const TPoint &p : DrawPoints)
            add(p.X, p.Y);
    } else if (DrawType == dtBox && Capture) {
        r = QRect(QPoint(StartPtr.X, StartPtr.Y), QPoint(EndPtr.X, EndPtr.Y)).adjusted(-1, -1, 1, 1);
    }
    viewport()->update(FOverlayRect | r);
    FOverlayRect = r;
}

void TMSB::PaintOverlay(QPainter &painter)
{
    if (DrawType == dtBox && Capture) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(StartPtr.X, StartPtr.Y), QPoint(EndPtr.X, EndPtr.Y)));
        painter.restore();
        return;
    }
    if (DrawPoints.empty())
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    QPolygon poly;
    // Line points are kept in scheme coordinates and shifted by the scroll position here, with the
    // pointer as the loose end. Points of a vertex drag are already view coordinates and are drawn
    // as they are.
    if (DrawType == dtLine) {
        for (const TPoint &p : DrawPoints)
            poly << QPoint(p.X - PositionHSB(), p.Y - PositionVSB());
        poly << QPoint(EndPtr.X, EndPtr.Y);
    } else {
        for (const TPoint &p : DrawPoints)
            poly << QPoint(p.X, p.Y);
    }
    painter.drawPolyline(poly);
    painter.restore();
}

// Registers the class with the streaming system, which creates components by class name; it must
// run before a stream holding a TMSB is read.
void registerMScrBx()
{
    RegisterClass(TMSB::StaticClass());
}
