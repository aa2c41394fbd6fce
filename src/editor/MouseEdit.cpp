/*
 * Turns mouse input on the scheme canvas and its elements into edits: selecting, dragging,
 * resizing, reshaping polylines, tracing chains and placing new elements. InstallAll and
 * InstallHandlers route presses here, and a press then attaches move and release handlers to the
 * pressed element for the length of that drag. During a drag of a whole element only an outline
 * shape moves; endDrag reads its final frame and applies the change. The global PaletteChoice
 * decides whether a press places something or acts on what is there. Edits to existing elements
 * are passed to OnEdit before they are carried out.
 */
#include "editor/MouseEdit.h"
#include "platform/vcl/ClassCast.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "editor/TuvakShape.h"
#include "elements/model/Any.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "topology/Topology.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>

TPaletteChoice PaletteChoice;

// The fields are cleared before the callback, so a handler that reads the palette already sees the
// pointer tool.
void TPaletteChoice::ReturnToPointer()
{
    tbElement = 0;
    Variety = 0;
    if (OnReturnToPointer)
        OnReturnToPointer();
}

namespace
{

// Sets a published property by name when the element's class has it.
void setProp(TPersistent *E, const char *Name, const QVariant &Value)
{
    if (const TPropInfo *p = E->ClassType()->FindProperty(QString::fromLatin1(Name)))
        SetPropValue(E, *p, Value);
}

// Division rounding down, where C++ rounds towards zero: -7 by 5 gives -2 here, not -1. SnapOffset
// needs it for points left of or above the origin.
int floorDiv(int A, int B)
{
    return A / B - ((A % B != 0) && ((A < 0) != (B < 0)) ? 1 : 0);
}

bool isLineTool(int Kind)
{
    // The kinds SB_Click_Line accepts. For a kind outside the list a press on a line places
    // nothing and goes on as an ordinary press.
    static const int kinds[] = {30,  40,  50,  55,  60,  70,  80,  105, 110, 115, 116, 120, 135, 155,
                                170, 173, 174, 200, 203, 205, 207, 210, 232, 400, 410, 420, 440, 500};
    return std::find(std::begin(kinds), std::end(kinds), Kind) != std::end(kinds);
}

// The orientation value of a kind placed on a horizontal / vertical line.
int orientationValue(int Kind, bool Horizontal, TMyKindFlags Flags)
{
    auto hv = [Horizontal](int h, int v) { return Horizontal ? h : v; };
    switch (Kind) {
    case 50:
        return hv(7, 0);
    case 55:
        return hv(1, 2);
    case 60:
    case 210:
    case 420:
        return hv(1, 0);
    case 70:
    case 80:
        return hv(0, 2);
    case 105:
        return hv(1, 3);
    case 110:
    case 115:
    case 116:
    case 135:
    case 200:
    case 203:
    case 205:
    case 207:
        return hv(2, 0);
    case 120:
    case 155:
    case 170:
    case 232:
    case 400:
    case 410:
        return hv(0, 1);
    case 500: {
        // A kind without vertical flags counts as upright, and mkfLine90 reverses the outcome. An
        // upright kind without mkfLine90 gets 0 on a horizontal line and 1 on a vertical one; with
        // mkfLine90 the two values change places.
        const bool upright = !(Flags.contains(mkfVerticalUp) || Flags.contains(mkfVerticalDown));
        return upright != Flags.contains(mkfLine90) ? hv(0, 1) : hv(1, 0);
    }
    default:
        return 0;
    }
}

} // namespace

// Returns the distance to move r, not the new position. With Grid 10 and a = 1, r = 17 gives 4 and
// lands on 21, and r = 21 gives 0. For r = -7 and a = 0 the result is -3, leading to -10. A step
// that IsGridStep rejects means no snapping.
int TMouseEdit::SnapOffset(int r, int Grid, int a)
{
    if (!IsGridStep(Grid))
        return 0;
    // The nearest grid line (halves up), plus a: a point already on its
    // place stays there on the smallest drag.
    const int m = floorDiv(r - a + Grid / 2, Grid) * Grid;
    return a + m - r;
}

TMouseEdit::TMouseEdit(TMSB *Box) : FBox(Box) {}

TMSB *TMouseEdit::Box() const
{
    return FBox;
}

TMouseEdit::~TMouseEdit()
{
    // Every handler this editing gave the canvas and its elements calls into
    // it: none may outlive it. (A canvas that went first took its elements.)
    if (!FBox)
        return;
    FBox->OnMouseDown = nullptr;
    FBox->OnPlacePolyline = nullptr;
    FBox->OnSelectAction = nullptr;
    FBox->OnVertexMoved = nullptr;
    for (int i = 0; i < FBox->ComponentCount(); ++i)
        if (auto *e = ClassCast<TMyControl>(FBox->Components(i))) {
            // Move and release handlers are present only while a drag runs, but the editing may be
            // destroyed in the middle of one, so all four are cleared.
            e->SetOnMouseDown(nullptr);
            e->SetOnDblClick(nullptr);
            e->SetOnMouseMove(nullptr);
            e->SetOnMouseUp(nullptr);
        }
}

// Callers report before they change the element, so the handler can still read the old state from
// it.
void TMouseEdit::record(TEditRecord R)
{
    if (OnEdit)
        OnEdit(R);
}

void TMouseEdit::InstallHandlers(TMyControl *Element)
{
    // The two handlers are built on first use, and the same pair is then given to every element.
    if (!FElementMouseDown) {
        FElementMouseDown = [this](TPersistent *S, TMouseButton B, TShiftState Sh, int X, int Y) {
            CompMouseDown(S, B, Sh, X, Y);
        };
        FElementDblClick = [this](TPersistent *S) { CompDblClick(S); };
    }
    Element->SetOnMouseDown(FElementMouseDown);
    Element->SetOnDblClick(FElementDblClick);
}

// Covers the canvas and the elements it holds now; an element placed later gets its handlers in
// finishPlacing.
void TMouseEdit::InstallAll()
{
    FBox->OnMouseDown = [this](TPersistent *S, TMouseButton B, TShiftState Sh, int X, int Y) {
        ScrollBoxMouseDown(S, B, Sh, X, Y);
    };
    FBox->OnPlacePolyline = [this](int X, int Y, const std::vector<TPoint> &Points) {
        sb_Click(X, Y, &Points);
        PaletteChoice.ReturnToPointer();
    };
    FBox->OnSelectAction = [this](int Count) { SelectionChanged(Count); };
    FBox->OnVertexMoved = [](TMyPoliLine *, int, TPoint) {};
    for (int i = 0; i < FBox->ComponentCount(); ++i)
        if (auto *e = ClassCast<TMyControl>(FBox->Components(i)))
            InstallHandlers(e);
}

// The polyline has to be tested first, because it is a TMyComponent as well and would otherwise
// get the common border width. BeginCompDrag grows the outline by this margin and endDrag takes it
// off again, so both must get the same value.
int TMouseEdit::marginOf(const TMyControl *C) const
{
    if (auto *p = dynamic_cast<const TMyPoliLine *>(C))
        return p->DopLine();
    if (dynamic_cast<const TMyComponent *>(C))
        return ElementBorderWidth;
    return 0;
}

// ---------------------------------------------------------------- element press

void TMouseEdit::CompMouseDown(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A right press while the left button is held is ignored, so it cannot disturb a drag under
    // way. CompMouseUp has the same test.
    if (ViewReal || (Button == mbRight && Shift.contains(ssLeft)))
        return;
    auto *e = dynamic_cast<TMyControl *>(Sender);
    if (e) {
        Sel_MyTag_ = e->MyKind();
        FDefControl = e;
    } else {
        FDefControl = nullptr;
    }
    if (!e)
        return;
    // In the topology view topoPress sees the press first; true from it means that none of the
    // ordinary editing below happens.
    if (ViewTopo && topoPress(e, Button, Shift, X, Y))
        return;
    // A polyline being drawn takes the clicks wherever they fall.
    if (PaletteChoice.tbElement == 15 && Button == mbLeft) {
        // Element coordinates become canvas coordinates by adding the element's corner, since the
        // line is drawn on the canvas.
        ScrollBoxMouseDown(FBox, Button, Shift, X + e->Left(), Y + e->Top());
        return;
    }
    // The right button has four outcomes, tried in this order: the menu for a selected element,
    // the point menu on a polyline vertex, selection when EditComp is on, and the properties
    // otherwise.
    if (Button == mbRight) {
        if (e->Select()) {
            if (OnPopupMenu)
                OnPopupMenu(e, X, Y);
        } else if (HitPolylinePoint(e, X, Y)) {
            if (OnPointMenu)
                OnPointMenu(e, X, Y);
            else if (OnPopupMenu)
                OnPopupMenu(e, X, Y);
        } else if (EditComp) {
            // Select() is false in this branch, so the toggle can only switch the selection on.
            e->SetSelect(!e->Select());
            SelectionChanged(FBox->ListOfSelect->SetSel(e, e->Select()));
            if (OnGroupInspector)
                OnGroupInspector(e);
        } else {
            EditCompProps(e, X, Y);
        }
        return;
    }
    if (Button != mbLeft)
        return;
    // endDrag applies the finished drag to CurControl, so it has to be set before any drag starts.
    FBox->CurControl = e;
    if (Shift.contains(ssCtrl)) {
        // The panel indication test stamps the element's address first.
        if (PanelTestMode && e->MyControlStyle().contains(mcsTMA) && !e->TMA().isEmpty()) {
            // A negative mode means that no test is running, and nothing is stamped.
            const int mode = PanelTestMode();
            if (mode >= 0)
                StampPanelTest(e->TMA(), mode);
        }
        e->SetSelect(!e->Select());
        SelectLinked(e, e->Select());
        SelectionChanged(FBox->ListOfSelect->SetSel(e, e->Select()));
        return;
    }
    if (auto *line = dynamic_cast<TMyPoliLine *>(e)) {
        line->IsMyLine(TPoint(X, Y));
        const TFindPointRec f = line->FindPoint(X, Y);
        // PointNo is the vertex the hit is measured from and Percent the signed offset along the
        // neighbouring segment. Up to 10 either way counts as the vertex itself, and a negative
        // PointNo as no hit.
        FBox->CurPointNo = f.PointNo;
        FBox->CurPointPercent = f.Percent;
        if (Shift.contains(ssShift)) {
            if (f.PointNo < 0)
                return;
            if (std::abs(f.Percent) <= 10) {
                // A vertex is removed only from a line with more than two points, so at least two
                // remain.
                if (line->Count() > 2) {
                    TEditRecord r;
                    r.Kind = edDelPoint;
                    r.Controls = {line};
                    r.Point = line->GetAPoint(f.PointNo);
                    r.Index = f.PointNo;
                    record(r);
                    line->Delete(f.PointNo);
                    keepFullPoints(line);
                    line->Invalidate();
                }
            } else {
                // A hit at vertex 2 with percent 40 lies behind it, so the new point gets index 3.
                // With percent -40 it lies before it and takes index 2, pushing the old vertex on.
                const int index = f.Percent > 0 ? f.PointNo + 1 : f.PointNo;
                TEditRecord r;
                r.Kind = edInsPoint;
                r.Controls = {line};
                r.Point = TPoint(X, Y);
                r.Index = index;
                record(r);
                line->Insert(index, TPoint(X, Y));
                keepFullPoints(line);
                line->Invalidate();
            }
            return;
        }
        // When the tool cannot be placed here, SB_Click_Line returns null and the press goes on as
        // a vertex drag or a move of the line.
        if (PaletteChoice.tbElement != 0 && SB_Click_Line(line, X, Y, true)) {
            PaletteChoice.ReturnToPointer();
            return;
        }
        if (f.PointNo >= 0 && std::abs(f.Percent) <= 10) {
            startVertexDrag(line, X, Y);
            return;
        }
        BeginCompDrag(e, X, Y);
        return;
    }
    auto *tline = dynamic_cast<TLine *>(e);
    if (tline && PaletteChoice.tbElement != 0 && SB_Click_Line(tline, X, Y, true)) {
        if (!Shift.contains(ssShift))
            PaletteChoice.ReturnToPointer();
        return;
    }
    // The second press of a double click starts no drag; CompDblClick deals with it.
    if (Shift.contains(ssDouble))
        return;
    // Must come before the end test below, because it clears FResizing and FEndTag.
    BeginCompDrag(e, X, Y);
    if (tline) {
        // A press near an end of the line resizes it at that end.
        FEndTag = 0;
        if (tline->TypeHV() == hvHorizontal) {
            // Tags are 3 for the left end, 4 for the right, 1 for the top and 2 for the bottom.
            // The comparison with half the length keeps the two zones apart on a short line: with
            // w = 12, x = 5 is the left end, x = 7 the right one, and x = 6 moves the whole line.
            const int x = X - tline->PctLeft(), w = tline->PctWidth();
            if (x > 0 && x < 10 && x < w / 2.0)
                FEndTag = 3;
            else if (w - x > 0 && w - x < 10 && x > w / 2.0)
                FEndTag = 4;
        } else if (tline->TypeHV() == hvVertical) {
            const int y = Y - tline->PctTop(), h = tline->PctHeight();
            if (y > 0 && y < 10 && y < h / 2.0)
                FEndTag = 1;
            else if (h - y > 0 && h - y < 10 && y > h / 2.0)
                FEndTag = 2;
        }
        FResizing = FEndTag != 0;
        if (FResizing)
            setGestureCursor(crSizeAll);
    }
}

// True means the press is used up. Only a button other than left or right returns false.
bool TMouseEdit::topoPress(TMyControl *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TSchemeTopology *topo = FBox->Topology();
    if (Button == mbRight) {
        // Deselecting has to come before the chain is hidden, because SelectChainElements finds
        // the members by their chain colour.
        if (SelectTopo)
            SelectChainElements(false);
        if (topo->ChainShown())
            topo->HideChain();
        else
            topo->CanceledTopoColors();
        return true;
    }
    if (Button != mbLeft)
        return false;
    FBox->CurControl = Sender;
    auto *c = dynamic_cast<TMyComponent *>(Sender);
    // A topology the drawing has moved away from would show joins that are
    // no longer there: the view stays on, its clicks wait for a new build.
    if (!TopoColoring || !c || !FBox->IsTopology(true))
        return true;
    // Ctrl with Alt is the bus trace and is tested before either key is read by itself. The press
    // is used up even when the element is no bus.
    if (Shift.contains(ssCtrl) && Shift.contains(ssAlt)) {
        if (IsBusKind(c) && OnTraceBusToBus)
            OnTraceBusToBus(c, TPoint(X, Y));
        return true;
    }
    if (!IsChainResource(c))
        return true;
    // With Ctrl the shown chains stay and this one is added to them.
    if (!Shift.contains(ssCtrl)) {
        if (SelectTopo)
            SelectChainElements(false);
        topo->HideChain();
    }
    // The members take the chain colour, the open ends the break colour: the
    // colour "Выделять" selects by.
    const TChainPath path = Shift.contains(ssShift) ? chpPowerFrom
                            : Shift.contains(ssAlt) ? chpAll
                                                    : chpPowerTo;
    // The path comes from the keys, and Shift outweighs Alt: Shift alone or with Alt shows
    // chpPowerFrom, Alt alone chpAll, neither chpPowerTo. Selection follows only now, once the
    // members carry the colour it looks for.
    topo->ShowChain(c, TPoint(X, Y), path, TopoColorChain, TopoColorBreak);
    if (SelectTopo)
        SelectChainElements(true);
    return true;
}

void TMouseEdit::SelectChainElements(bool Select)
{
    TListOfSelect *sel = FBox->ListOfSelect.get();
    // Walks a copy of the control list, so a change to the canvas's own list during the calls
    // cannot upset the loop.
    for (TControl *ctl : std::vector<TControl *>(FBox->ControlList())) {
        auto *c = dynamic_cast<TMyComponent *>(ctl);
        if (!c || c->NTopoColor() != TopoColorChain)
            continue;
        c->SetSelect(Select);
        sel->SetSel(c, Select);
    }
    SelectionChanged(sel->Count());
}

void TMouseEdit::setGestureCursor(int Cursor)
{
    FBox->SetGestureCursor(Cursor);
}

// The pointer position is not used: the drag starts exactly at the vertex, so a slightly missed
// press does not make it jump. CurPointNo must already hold that vertex, and the line needs at
// least two points.
void TMouseEdit::startVertexDrag(TMyPoliLine *Line, int X, int Y)
{
    (void)X;
    (void)Y;
    FBox->DrawType = dtAngle;
    FBox->DrawPoints.clear();
    const int k = FBox->CurPointNo, n = Line->Count();
    TEditRecord r;
    r.Kind = edMovePoint;
    r.Controls = {Line};
    r.Point = Line->GetAPoint(k);
    r.Index = k;
    record(r);
    auto client = [Line](const TPoint &p) { return TPoint(p.X + Line->Left(), p.Y + Line->Top()); };
    const TPoint pointer = client(Line->GetAPoint(k));
    // The outline is drawn from the dragged vertex to its neighbours. An inner vertex stands
    // between two of them; an end vertex comes second, after its only neighbour, so for k = 0 the
    // list is point 1, point 0.
    if (k > 0 && k < n - 1)
        FBox->DrawPoints = {client(Line->GetAPoint(k - 1)), pointer, client(Line->GetAPoint(k + 1))};
    else if (k == n - 1)
        FBox->DrawPoints = {client(Line->GetAPoint(k - 1)), pointer};
    else
        FBox->DrawPoints = {client(Line->GetAPoint(1)), pointer};
    FBox->SelMouseDown(FBox, mbLeft, TShiftState{ssLeft}, pointer.X, pointer.Y);
    setGestureCursor(crSizeAll);
    // The canvas finishes the drag; the element passes its moves and release on.
    Line->SetOnMouseMove([this, Line](TPersistent *, TShiftState Sh, int x, int y) {
        // The element reports positions relative to itself, while the canvas expects its own
        // coordinates.
        FBox->SelMouseMove(FBox, Sh, x + Line->Left(), y + Line->Top());
    });
    Line->SetOnMouseUp([this, Line](TPersistent *, TMouseButton B, TShiftState Sh, int x, int y) {
        Line->SetOnMouseMove(nullptr);
        Line->SetOnMouseUp(nullptr);
        FBox->SelMouseUp(FBox, B, Sh, x + Line->Left(), y + Line->Top());
    });
}

// ---------------------------------------------------------------- drag

void TMouseEdit::BeginCompDrag(TMyControl *Sender, int X, int Y)
{
    DragStart = TPoint(X, Y);
    FResizing = false;
    FEndTag = 0;
    // For a component the outline follows the picture with its margin, not the bounds of the
    // control, which may be larger.
    TRect frame = Sender->BoundsRect();
    if (auto *c = dynamic_cast<TMyComponent *>(Sender)) {
        frame = c->GetPictBoundsRect();
        const int m = marginOf(Sender);
        InflateRect(frame, m, m);
    }
    FBox->SetShape(frame.Left, frame.Top, frame.Width(), frame.Height(), 1);
    // The group moves along only when the pressed element is itself selected. Dragging an
    // unselected one moves that one alone and leaves the selection where it is.
    FGroupMove = FBox->ListOfSelect->Count() > 0 && AllMove && Sender->Select();
    if (FGroupMove) {
        TSelectShape *s = FBox->ListOfSelect->Shape();
        s->SetParent(FBox);
        SelShapeStart = TPoint(s->Left(), s->Top());
    }
    // Right and Bottom hold the width and height here, not the far edges. CompMouseMove reads them
    // back as sw and sh.
    ShapeStart = TRect(frame.Left, frame.Top, frame.Width(), frame.Height());
    FDragging = true;
    setGestureCursor(crDrag);
    Sender->SetOnMouseMove(
        [this](TPersistent *S, TShiftState Sh, int x, int y) { CompMouseMove(S, Sh, x, y); });
    Sender->SetOnMouseUp([this](TPersistent *S, TMouseButton B, TShiftState Sh, int x, int y) {
        CompMouseUp(S, B, Sh, x, y);
    });
}

void TMouseEdit::CompMouseMove(TPersistent *Sender, TShiftState Shift, int X, int Y)
{
    if (!FDragging || !Shift.contains(ssLeft))
        return;
    auto *e = dynamic_cast<TMyControl *>(Sender);
    if (!e || !FBox->Shape)
        return;
    const int GW = FBox->Grid()->GridWidth(), GH = FBox->Grid()->GridHeight();
    const int PH = FBox->PositionHSB(), PV = FBox->PositionVSB();
    // Holding Shift during the drag switches snapping off for as long as it is held.
    const bool snap = FBox->ShowGrid() && !Shift.contains(ssShift);
    // The element stays where it is until endDrag, so this difference is the total distance since
    // the press and no sum has to be kept.
    DragOffset = TPoint(X - DragStart.X, Y - DragStart.Y);
    const int sl = ShapeStart.Left, st = ShapeStart.Top, sw = ShapeStart.Right, sh = ShapeStart.Bottom;
    auto *tline = dynamic_cast<TLine *>(e);
    if (!FResizing) {
        int g = sl + DragOffset.X, h = st + DragOffset.Y;
        int mx = 0, my = 0;
        if (snap) {
            const int D = ElementBorderWidth;
            // Snapping works on the centre of the outline, with the scroll position added so that
            // the grid stays fixed to the scheme. For g = 100, sw = 40 and no scroll, r is 119; on
            // a grid of 10 that gives mx = 1.
            int r = g + RoundHalfAway(sw / 2.0) + PH - 1, o = h + RoundHalfAway(sh / 2.0) + PV - 1;
            int a = 0;
            bool snapX = true, snapY = true;
            if (tline) {
                // A straight line snaps with its starting end along its length and with its centre
                // across it. One that is neither horizontal nor vertical does not snap.
                if (tline->TypeHV() == hvHorizontal)
                    r = g + D + PH;
                else if (tline->TypeHV() == hvVertical)
                    o = h + D + PV;
                else
                    snapX = snapY = false;
            } else if (auto *p = dynamic_cast<TMyPoliLine *>(e)) {
                r = g + p->DopLine() + RoundHalfAway(p->Size() / 2.0) + PH;
                o = h + p->DopLine() + RoundHalfAway(p->Size() / 2.0) + PV;
                a = 1;
            }
            if (snapX)
                mx = SnapOffset(r, GW, a);
            if (snapY)
                my = SnapOffset(o, GH, a);
        }
        g += mx;
        h += my;
        FBox->SetShape(g, h, sw, sh, 1);
        // The group frame gets the same snap correction as the pressed element, so all members
        // keep their distances to one another.
        if (FGroupMove)
            FBox->ListOfSelect->Shape()->SetBounds(
                SelShapeStart.X + DragOffset.X + mx, SelShapeStart.Y + DragOffset.Y + my,
                FBox->ListOfSelect->Shape()->Width(), FBox->ListOfSelect->Shape()->Height());
    } else if (tline) {
        int l = sl, t = st, w = sw, hh = sh;
        const int dx = DragOffset.X, dy = DragOffset.Y;
        // Dragging the left or top end moves that edge and changes the size the other way, so the
        // opposite end stays put: dx = 15 on a width of 100 gives l + 15 and width 85. The other
        // two ends change only the size.
        switch (FEndTag) {
        case 3:
            l = sl + dx;
            w = sw - dx;
            break;
        case 4:
            w = sw + dx;
            break;
        case 1:
            t = st + dy;
            hh = sh - dy;
            break;
        case 2:
            hh = sh + dy;
            break;
        }
        w = std::max(w, 10);
        hh = std::max(hh, 10);
        // Each end rounds to the grid of its own direction, when there is one.
        const bool across = FEndTag == 3 || FEndTag == 4 ? IsGridStep(GW) : IsGridStep(GH);
        if (snap && across) {
            const int D = ElementBorderWidth, b = 2 * D;
            switch (FEndTag) {
            case 3:
                // The border is left out of the rounding and added back afterwards, so the end of
                // the picture meets the grid and not the edge of the outline. The scroll remainder
                // is taken off because the grid moves with the scheme.
                l = RoundToMultiple(l + D, GW) - ModTrunc(PH, GW) - D;
                w = b + RoundToMultiple(w - b, GW);
                break;
            case 4:
                w = b + RoundToMultiple(w - b, GW);
                break;
            case 1:
                t = RoundToMultiple(t + D, GH) - ModTrunc(PV, GH) - D;
                hh = b + RoundToMultiple(hh - b, GH);
                break;
            case 2:
                hh = b + RoundToMultiple(hh - b, GH);
                break;
            }
            if (tline->TypeHV() == hvHorizontal)
                w += tline->PctHeight() / 2 - 1;
            else
                hh += tline->PctWidth() / 2 - 1;
            // Rounding may have brought the size below the minimum again, so the limit is applied
            // a second time.
            w = std::max(w, 10);
            hh = std::max(hh, 10);
        }
        FBox->SetShape(l, t, w, hh, 1);
    }
    FBox->StatusCoords(FBox->Shape->Left(), FBox->Shape->Top());
}

void TMouseEdit::CompMouseUp(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)X;
    (void)Y;
    if (ViewReal || (Button == mbRight && Shift.contains(ssLeft)))
        return;
    auto *e = dynamic_cast<TMyControl *>(Sender);
    if (e) {
        // The handlers are taken off even when no drag is running, so the element does not go on
        // reporting moves.
        e->SetOnMouseMove(nullptr);
        e->SetOnMouseUp(nullptr);
    }
    if (!FDragging || !e)
        return;
    FDragging = false;
    setGestureCursor(crDefault);
    endDrag(e);
}

void TMouseEdit::endDrag(TMyControl *Sender)
{
    // The frame is read before the shape is hidden, as it is the only record of where the drag
    // ended.
    const TRect frame = FBox->Shape->BoundsRect();
    FBox->HideShape();
    TMyControl *cur = FBox->CurControl ? FBox->CurControl : Sender;
    const int m = marginOf(cur);
    auto *c = dynamic_cast<TMyComponent *>(cur);
    const TPoint scroll(FBox->PositionHSB(), FBox->PositionVSB());
    // For a component the frame surrounds the picture, so margin and picture offset are both taken
    // out. With Left 100, PctLeft 5, m = 5 and the frame at 120, dx is 120 + 5 - 100 - 5 = 20.
    const int dx = c ? frame.Left + m - cur->Left() - c->PctLeft() : frame.Left - cur->Left();
    const int dy = c ? frame.Top + m - cur->Top() - c->PctTop() : frame.Top - cur->Top();
    // A group drag is handed to MoveSelected, which also moves the pressed element; moving it here
    // as well would shift it twice.
    if (FGroupMove && cur->Select()) {
        MoveSelected(dx, dy);
    } else if (auto *p = dynamic_cast<TMyPoliLine *>(cur)) {
        if (dx != 0 || dy != 0) {
            TEditRecord r;
            r.Offsets = TRect(dx, dy, 0, 0);
            r.Controls = {p};
            record(r);
            p->SetBounds(p->Left() + dx, p->Top() + dy, p->Width(), p->Height());
            p->SaveInitValues(scroll);
        }
    } else if (c) {
        // A plain move leaves both at zero, because the outline kept the size it had at the press.
        // They differ from zero only after a line was resized at an end.
        const int dw = frame.Width() - 2 * m - c->PctWidth();
        const int dh = frame.Height() - 2 * m - c->PctHeight();
        if (dx != 0 || dy != 0 || dw != 0 || dh != 0) {
            TEditRecord r;
            // Offsets carries the shift in Left and Top and the change of size in Right and
            // Bottom; it is not a rectangle on the canvas.
            r.Offsets = TRect(dx, dy, dw, dh);
            r.Controls = {c};
            record(r);
            if (dw != 0 || dh != 0)
                c->SetPictBounds(c->PctLeft(), c->PctTop(), frame.Width() - 2 * m, frame.Height() - 2 * m);
            c->SetBounds(frame.Left + m - c->PctLeft(), frame.Top + m - c->PctTop(), c->Width(), c->Height());
            c->SaveInitValues(scroll);
        }
    } else if (dx != 0 || dy != 0) {
        TEditRecord r;
        r.Offsets = TRect(dx, dy, 0, 0);
        r.Controls = {cur};
        record(r);
        cur->SetBoundsRect(frame);
        cur->SaveInitValues(scroll);
    }
    // Covers a group drag that did not reach MoveSelected, which otherwise takes the frame off the
    // canvas itself.
    if (FGroupMove && !FBox->ListOfSelect->AsContainer())
        FBox->ListOfSelect->Shape()->SetParent(nullptr);
    FGroupMove = false;
    FResizing = false;
    if (cur->Select())
        SelectionChanged(FBox->ListOfSelect->Count());
}

// The whole group goes into one record, so its move is reported as a single edit. A zero shift
// records nothing but still puts the group frame away.
void TMouseEdit::MoveSelected(int dx, int dy)
{
    TListOfSelect *sel = FBox->ListOfSelect.get();
    if (dx != 0 || dy != 0) {
        TEditRecord r;
        r.Offsets = TRect(dx, dy, 0, 0);
        r.Controls = sel->Items();
        record(r);
        const TPoint scroll(FBox->PositionHSB(), FBox->PositionVSB());
        for (TControl *c : sel->Items()) {
            c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
            if (auto *e = dynamic_cast<TMyControl *>(c))
                e->SaveInitValues(scroll);
        }
    }
    if (!sel->AsContainer())
        sel->Shape()->SetParent(nullptr);
}

// ---------------------------------------------------------------- canvas press

void TMouseEdit::ScrollBoxMouseDown(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbRight && Shift.contains(ssLeft))
        return;
    if (Button == mbRight) {
        if (OnPopupMenu)
            OnPopupMenu(Sender, X, Y);
        return;
    }
    if (Button != mbLeft)
        return;
    FDefControl = nullptr;
    const int tool = PaletteChoice.tbElement;
    if (tool == 0) {
        // With no tool chosen, a press on bare canvas either pans or opens a selection box,
        // depending on Move.
        if (Move) {
            FBox->Panning = true;
            setGestureCursor(crPanning);
        } else {
            FBox->Panning = false;
            FBox->DrawType = dtBox;
        }
        FBox->SelMouseDown(FBox, Button, Shift, X, Y);
        return;
    }
    if (tool == 15) {
        // Points left from another gesture, such as a vertex drag, are dropped when a new line
        // begins. Later clicks find dtLine already set and keep what was drawn.
        if (FBox->DrawType != dtLine)
            FBox->DrawPoints.clear();
        FBox->DrawType = dtLine;
        FBox->SelMouseDown(FBox, Button, Shift, X, Y);
        // As soon as two points are there, a click without Shift finishes the line. With Shift
        // held, the line goes on to the next point.
        if (FBox->DrawPoints.size() >= 2 && !Shift.contains(ssShift))
            FBox->SelMouseUp(FBox, Button, Shift, X, Y);
        return;
    }
    // Kind 30 needs a line to sit on, so a press on bare canvas does nothing and the tool stays
    // chosen.
    if (tool == 30)
        return;
    sb_Click(X, Y);
    // Shift keeps the tool in hand for placing several elements in a row.
    if (!Shift.contains(ssShift))
        PaletteChoice.ReturnToPointer();
}

// ---------------------------------------------------------------- placing

void TMouseEdit::ApplyPaletteVariety(TMyControl *Element)
{
    // Kind and variety are read from the palette, so this must run before ReturnToPointer clears
    // them. A property the element's class lacks is passed over without notice.
    const int kind = PaletteChoice.tbElement, v = PaletteChoice.Variety;
    switch (kind) {
    case 15:
        if (auto *p = dynamic_cast<TMyPoliLine *>(Element))
            p->SetAppointment(v == 1 ? plaBus : plaLine);
        break;
    case 20:
        if (auto *l = dynamic_cast<TLine *>(Element))
            applyLineVariety(l, v);
        break;
    case 171:
    case 172:
    case 173:
    case 174:
    case 175:
    case 176:
    case 177:
        // For these kinds the kind number itself is the shape; the variety is not used.
        setProp(Element, "Shape", kind);
        break;
    case 191:
        setProp(Element, "ArmatureType", v);
        break;
    case 232:
        setProp(Element, "OnOffType", v);
        break;
    case 400:
        // Varieties 406 and 407 select apparatus 1 and 2 and leave the shape alone. Any other
        // variety means apparatus 0 and is itself the shape value.
        setProp(Element, "Apparatus", v == 406 ? 1 : v == 407 ? 2 : 0);
        if (v != 406 && v != 407)
            setProp(Element, "Shape", v);
        break;
    case 410:
        setProp(Element, "GateType", v);
        break;
    case 500:
        if (auto *a = dynamic_cast<TAny *>(Element))
            a->SetCustomTag(v);
        break;
    default:
        break;
    }
}

namespace
{
void finishPlacing(TMouseEdit *Ed, TMSB *Box, TMyControl *E)
{
    if (auto *c = dynamic_cast<TMyComponent *>(E))
        c->SetShowAnchorPoints(Ed->ShowAnchorPoints);
    E->SetParent(Box);
    Ed->InstallHandlers(E);
    if (Ed->Layers)
        E->SetVisSend(Ed->Layers);
    Box->SetChildOrder(E, 0);
    // Keeps the drag outline above the element just added.
    if (Box->Shape)
        Box->Shape->BringToFront();
    E->SaveInitValues(TPoint(Box->PositionHSB(), Box->PositionVSB()));
    // Comes last, so the handler receives an element that already has its parent, handlers, layers
    // and saved values.
    if (Ed->OnPlaced)
        Ed->OnPlaced(E);
}
} // namespace

void TMouseEdit::keepFullPoints(TMyPoliLine *Line) const
{
    // The 100 % points follow a change made at another zoom, or the next
    // zoom change brings back the old ones.
    Line->SaveInitValues(TPoint(FBox->PositionHSB(), FBox->PositionVSB()));
}

void TMouseEdit::applyLineVariety(TLine *Line, int Variety)
{
    // A variety outside the range takes the nearest end: 5 becomes 3 and -1 becomes 0.
    Line->SetShape(TLineType(std::clamp(Variety, 0, 3)));
    // The bounds turn with the line when the new shape lies the other way.
    const bool vertical = Line->TypeHV() == hvVertical;
    // Width and height change places when they disagree with the direction: a vertical line of 40
    // by 4 becomes 4 by 40. A line that already lies the right way keeps its bounds.
    if (vertical == (Line->PctWidth() > Line->PctHeight()))
        Line->SetPictBounds(Line->PctLeft(), Line->PctTop(), Line->PctHeight(), Line->PctWidth());
}

void TMouseEdit::applyTemplate(TMyControl *Element)
{
    if (!TemplateFor)
        return;
    // Templates are looked up by class name and kind joined with a dot. Assign may overwrite what
    // the palette variety has set, which is why sb_Click checks the direction of a line again
    // afterwards.
    const QString key = Element->ClassName() + QLatin1Char('.') + QString::number(Element->MyKind());
    if (TComponent *t = TemplateFor(key))
        Element->Assign(t);
}

TMyControl *TMouseEdit::sb_Click(int X, int Y, const std::vector<TPoint> *PolyPoints)
{
    const int kind = PaletteChoice.tbElement;
    TClass cls = GetClassByKind(kind);
    if (!cls)
        return nullptr;
    QString picture;
    // The picture is asked for before anything is created, so cancelling the choice leaves nothing
    // to undo.
    if (kind == 10) {
        if (ChoosePicture)
            picture = ChoosePicture();
        else
            picture = getOpenFileName(qobject_cast<QWidget *>(DialogOwner.data()), QString(), QString(),
                                      QStringLiteral("Картинки (*.bmp *.jpg)"));
        if (picture.isEmpty())
            return nullptr;
    }
    // The canvas becomes the owner at creation, but the element gets its parent only in
    // finishPlacing. The exits in between therefore delete it themselves.
    TComponent *made = cls->CreateComponent(FBox);
    auto *e = dynamic_cast<TMyControl *>(made);
    if (!e) {
        delete made;
        return nullptr;
    }
    ApplyPaletteVariety(e);
    applyTemplate(e);
    // A stored line keeps its look, but lies the way the palette's variety says.
    if (auto *l = dynamic_cast<TLine *>(e); l && kind == 20) {
        const bool vertical = PaletteChoice.Variety == ltVerticalA || PaletteChoice.Variety == ltVerticalB;
        if (vertical != (l->TypeHV() == hvVertical))
            applyLineVariety(l, PaletteChoice.Variety);
    }
    if (!picture.isEmpty() && LoadPicture && !LoadPicture(e, picture)) {
        delete e;
        return nullptr;
    }
    // A negative layer, or no CurrentLayer callback, leaves the element on the layer it already
    // has.
    if (const int layer = CurrentLayer ? CurrentLayer() : -1; layer >= 0)
        e->SetMyLevel(layer);
    // PolyPoints are relative to (X, Y). If X is 100, a point's X is 30 and the element has
    // meanwhile moved to Left 95, the point is added at 35 and still appears at 130 on the canvas.
    if (auto *p = dynamic_cast<TMyPoliLine *>(e)) {
        // The points land where they were drawn: element coordinates from
        // (X, Y), and the bounds follow them.
        p->SetBounds(X, Y, p->Width(), p->Height());
        // The element moves as points are added: each point is taken
        // relative to where it lies now.
        if (PolyPoints)
            for (const TPoint &pt : *PolyPoints)
                p->Add(TPoint(X + pt.X - p->Left(), Y + pt.Y - p->Top()));
        p->SetRect();
    } else if (auto *c = dynamic_cast<TMyComponent *>(e)) {
        // The picture at its place, grown by the margin on every side.
        const int D = ElementBorderWidth;
        c->SetPictBounds(D, D, c->PctWidth(), c->PctHeight());
        c->SetBounds(X, Y, c->PctWidth() + 2 * D, c->PctHeight() + 2 * D);
        c->AdjustBounds();
    } else {
        e->SetBounds(X, Y, e->Width(), e->Height());
    }
    finishPlacing(this, FBox, e);
    return e;
}

// Null means that nothing was placed, and the caller then treats the press as an ordinary one. X
// and Y are relative to Sender. With KindPosition false, the rules for ends and sides are skipped
// and the element goes where the click was.
TMyComponent *TMouseEdit::SB_Click_Line(TMyComponent *Sender, int X, int Y, bool KindPosition)
{
    const int kind = PaletteChoice.tbElement;
    // 1. The band of the line (line coordinates).
    TRect band;
    bool q = true;
    if (auto *p = dynamic_cast<TMyPoliLine *>(Sender)) {
        bool found = false;
        // The first segment under the click decides, even if another one passes through the same
        // point.
        for (int i = 0; i + 1 < p->Count(); ++i) {
            const TPoint a = p->GetAPoint(i), b = p->GetAPoint(i + 1);
            if (!PointOnSegment(TPoint(X, Y), a, b, p->Size()))
                continue;
            const int dx = std::abs(a.X - b.X), dy = std::abs(a.Y - b.Y);
            const int s = p->Size();
            // A slope of under 5 still counts as horizontal, and the band runs at the mean height.
            // From (10, 20) to (90, 22) with size 4, my is 19 and the band is 10, 19, 91, 23. A
            // segment steeper than that in both directions takes no element.
            if (dy < dx && dy < 5) {
                const int my = (a.Y + b.Y) / 2 - s / 2;
                band = TRect(std::min(a.X, b.X), my, std::max(a.X, b.X) + 1, my + s);
                q = true;
            } else if (dx <= dy && dx < 5) {
                const int mx = (a.X + b.X) / 2 - s / 2;
                band = TRect(mx, std::min(a.Y, b.Y), mx + s, std::max(a.Y, b.Y) + 1);
                q = false;
            } else {
                return nullptr;
            }
            found = true;
            break;
        }
        if (!found)
            return nullptr;
    } else if (auto *l = dynamic_cast<TLine *>(Sender)) {
        band = l->GetPictRect();
        // A straight line without a direction is judged by its longer side, and equal sides count
        // as horizontal.
        q = l->TypeHV() == hvHorizontal || (l->TypeHV() == hvNo && l->PctWidth() >= l->PctHeight());
    } else {
        return nullptr;
    }
    // 2. Kinds placed on lines.
    if (!isLineTool(kind))
        return nullptr;
    TClass cls = GetClassByKind(kind);
    if (!cls)
        return nullptr;
    TComponent *made = cls->CreateComponent(FBox);
    auto *e = dynamic_cast<TMyComponent *>(made);
    if (!e) {
        delete made;
        return nullptr;
    }
    // 3. Variety, template, margin, layer and colour of the line. The
    // picture goes to its place whatever the constructor or template left.
    ApplyPaletteVariety(e);
    applyTemplate(e);
    const int D = ElementBorderWidth;
    e->SetPictBounds(D, D, e->PctWidth(), e->PctHeight());
    e->SetBounds(e->Left(), e->Top(), e->PctWidth() + 2 * D, e->PctHeight() + 2 * D);
    e->SetMyLevel(Sender->MyLevel());
    // Kinds flagged as ground keep their own colour and do not take that of the line.
    if (!e->MyKindFlags().contains(mkfGround))
        e->SetNColor1(Sender->NColor1());
    // 4./5. Orientation.
    const TMyKindFlags f = e->MyKindFlags();
    if (f.contains(mkfCenterLine) || f.contains(mkfSideLine) || f.contains(mkfEndLine)) {
        // Kind 30 copies the shape value of the line itself, so it needs no orientation value and
        // no turning.
        if (kind == 30) {
            if (Sender->TypeHV() != hvNo)
                e->SetShapeValue(Sender->ShapeValue());
        } else {
            const int v = orientationValue(kind, q, f);
            // Direction and size are noted before the new orientation is set, because the decision
            // below compares the old state with the new one.
            const ThvType before = e->TypeHV();
            const int pw = e->PctWidth(), ph = e->PctHeight();
            if (auto *n = dynamic_cast<TMyCompLiveNew *>(e))
                n->SetDirection(TDirection(v));
            else
                e->SetShapeValue(v);
            // Some kinds swap width and height themselves when their orientation changes. Swapping
            // again would undo that, so the picture is turned here only when its size stayed the
            // same.
            const bool swappedByKind = e->PctWidth() != pw || e->PctHeight() != ph;
            // An ordinary kind has to lie along the line, so on a horizontal one a picture that
            // was vertical or had no direction is turned. A mkfLine90 kind stands across the line,
            // so there it is the horizontal or undirected picture that is turned.
            bool transpose;
            if (f.contains(mkfLine90))
                transpose =
                    q ? (before == hvNo || before == hvHorizontal) : (before == hvNo || before == hvVertical);
            else
                transpose =
                    q ? (before == hvNo || before == hvVertical) : (before == hvNo || before == hvHorizontal);
            if (transpose && !swappedByKind)
                e->SetPictBounds(e->PctTop(), e->PctLeft(), e->PctHeight(), e->PctWidth());
        }
    }
    // 6. Position.
    const TRect B = TRect(band.Left + Sender->Left(), band.Top + Sender->Top(), band.Right + Sender->Left(),
                          band.Bottom + Sender->Top());
    const int BL = B.Left, BT = B.Top, BW = B.Width(), BH = B.Height();
    const int PW = e->PctWidth(), PH = e->PctHeight();
    // The click measured from the start of the band, after both have been brought to canvas
    // coordinates.
    const int xr = X + Sender->Left() - BL, yr = Y + Sender->Top() - BT;
    int px = BL, py = BT;
    if (f.contains(mkfEndLine) && KindPosition) {
        // An end kind jumps to the nearer end and is mirrored at the left or top one. With BW =
        // 100 and xr = 30 the left end wins. At the right end a picture 20 wide starts at BL + 89,
        // which puts its middle on the last pixel of the band.
        if (q) {
            if (std::abs(xr) < std::abs(BW - xr)) {
                e->MirrorLeftRight();
                px += -(PW / 2);
            } else {
                px += BW - PW / 2 - 1;
            }
            py += -RoundHalfAway((PH - BH) / 2.0);
        } else {
            px += -RoundHalfAway((PW - BW) / 2.0);
            if (std::abs(yr) < std::abs(BH - yr)) {
                e->MirrorTopBottom();
                py += -(PH / 2);
            } else {
                py += BH - PH / 2 - 1;
            }
        }
    } else if (f.contains(mkfCenterLine) || !KindPosition) {
        // Along the line the picture starts at the click; across it, it is centred on the band.
        // With PH = 20 and BH = 4 it starts 8 above the band.
        if (q) {
            px += xr;
            py += -RoundHalfAway((PH - BH) / 2.0);
        } else {
            px += -RoundHalfAway((PW - BW) / 2.0);
            py += yr;
        }
    } else if (f.contains(mkfSideLine)) {
        // A side kind hangs by its first anchor point, which is put on the middle of the band, or
        // on its far edge when the element itself stands across the line. Along the line the
        // picture is centred on the click.
        const TPoint a = e->GetAnchorPoint(0);
        if (q) {
            const int c = e->TypeHV() == hvVertical ? BH : RoundHalfAway(BH / 2.0);
            px += xr - RoundHalfAway(PW / 2.0);
            py += c + e->PctTop() - a.Y;
        } else {
            const int c = e->TypeHV() == hvHorizontal ? BW : RoundHalfAway(BW / 2.0);
            px += c + e->PctLeft() - a.X;
            py += yr - RoundHalfAway(PH / 2.0);
        }
    }
    // The picture at its place, grown by the margin on every side.
    e->SetPictBounds(D, D, e->PctWidth(), e->PctHeight());
    // px and py are the wanted corner of the picture, so the control starts one border further
    // out.
    e->SetBounds(px - D, py - D, e->PctWidth() + 2 * D, e->PctHeight() + 2 * D);
    // 7. Kind details.
    if (kind == 232 || kind == 170)
        setProp(e, "PenWidth", q ? BH : BW);
    else if (kind == 400)
        setProp(e, "PenWidth", PaletteChoice.Variety < 3 ? 1 : 2);
    finishPlacing(this, FBox, e);
    return e;
}

// ---------------------------------------------------------------- other steps

void TMouseEdit::SelectLinked(TMyControl *Sender, bool Select)
{
    // Selecting with LineSelect alone marks just the pressed element, and only for kinds 15 and
    // 20. With neither switch on, nothing is linked. Deselecting ignores both switches and clears
    // everything that shares the address, so no mark stays behind after a switch was changed.
    if (Select && LineSelect && !TMASelect) {
        if (Sender->MyKind() == 20 || Sender->MyKind() == 15)
            Sender->SetSelectTMA(true);
        return;
    }
    if (Select && !LineSelect && !TMASelect)
        return;
    // Elements without an address would all match one another, so an empty one links nothing.
    if (Sender->TMA().isEmpty())
        return;
    for (int i = 0; i < FBox->ComponentCount(); ++i)
        if (auto *e = ClassCast<TMyControl>(FBox->Components(i)))
            if (e->TMA() == Sender->TMA())
                e->SetSelectTMA(Select);
}

// On a hit CurPointNo holds the vertex for the point menu; it is overwritten on a miss as well.
bool TMouseEdit::HitPolylinePoint(TMyControl *Line, int X, int Y)
{
    auto *p = dynamic_cast<TMyPoliLine *>(Line);
    if (!p)
        return false;
    p->IsMyLine(TPoint(X, Y));
    const TFindPointRec f = p->FindPoint(X, Y);
    FBox->CurPointNo = f.PointNo;
    FBox->CurPointPercent = f.Percent;
    if (f.PointNo >= 0 && std::abs(f.Percent) < 10)
        return true;
    // Percent is relative to the length of a segment, so the later vertices are also tried by
    // plain distance. An offset of (3, 2) is about 3.6 away and hits; (3, 3) is about 4.2 away and
    // does not. With a negative PointNo the search starts at the first vertex.
    for (int i = std::max(0, f.PointNo + 1); i < p->Count(); ++i) {
        const TPoint v = p->GetAPoint(i);
        if (std::hypot(double(v.X - X), double(v.Y - Y)) < 4) {
            FBox->CurPointNo = i;
            FBox->CurPointPercent = 0;
            return true;
        }
    }
    return false;
}

void TMouseEdit::EditCompProps(TMyControl *Sender, int X, int Y)
{
    // Elements with tag 90 get the popup menu in place of a property editor. For others the
    // OnEditProps handler comes first, and the editor registered for the tag opens only when no
    // handler is set.
    if (Sender->MyTag_() == 90) {
        if (OnPopupMenu)
            OnPopupMenu(Sender, X, Y);
        return;
    }
    if (OnEditProps) {
        OnEditProps(Sender);
        return;
    }
    if (TEditorOpener open = EditorClassByTag(Sender->MyTag_()))
        open(Sender, qobject_cast<QWidget *>(DialogOwner.data()));
}

bool StampPanelTest(const QString &TMA, int TestMode)
{
    TTuvakQuery q;
    if (!q.Session)
        return false;
    // Mode 0 stamps ACT_TIME and any other mode DATE_SHIELD. Callers filter out negative modes,
    // which would otherwise count as the second case.
    const QString column = TestMode != 0 ? QStringLiteral("DATE_SHIELD") : QStringLiteral("ACT_TIME");
    // The address is bound, never part of the statement text.
    q.SetSQLText(QStringLiteral("UPDATE MAIN SET %1=%2 WHERE TMA=:TMA")
                     .arg(column, ServerTimeSql(q.Session->Engine())));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    return q.TuvakExecSQL(true);
}

int TMouseEdit::StampSelection()
{
    // Without a PanelTestMode callback the mode is -1, the same as no test running, so the
    // selection is left alone.
    const int mode = PanelTestMode ? PanelTestMode() : -1;
    if (mode < 0)
        return 0;
    int stamped = 0;
    for (TControl *e : FBox->ListOfSelect->Items()) {
        auto *c = dynamic_cast<TMyComponent *>(e);
        // Counts only the elements whose update succeeded; a failed one does not stop the rest.
        if (c && c->MyControlStyle().contains(mcsTMA) && !c->TMA().isEmpty() && StampPanelTest(c->TMA(), mode))
            ++stamped;
    }
    return stamped;
}

void TMouseEdit::SelectionChanged(int Count)
{
    // Every reported change of selection, including the end of a drag of a selected element,
    // stamps the whole selection again while a panel test is running.
    StampSelection();
    if (OnSelectAction)
        OnSelectAction(Count);
}

void TMouseEdit::CompDblClick(TPersistent *Sender)
{
    auto *live = dynamic_cast<TMyCompLive *>(Sender);
    if (!live || ViewReal)
        return;
    // Each double click moves on by one and wraps after the maximum: with limits 0 and 2 the
    // values run 0, 1, 2, 0.
    if (live->MaxConstrValue() > live->OwnValue())
        live->SetOwnValue(live->OwnValue() + 1);
    else
        live->SetOwnValue(live->MinConstrValue());
    // Calls the inspector callback when the element is selected, since its value has just changed.
    if (live->Select() && FBox->ListOfSelect->OnMyInsp)
        FBox->ListOfSelect->OnMyInsp(FBox->ListOfSelect.get());
}
