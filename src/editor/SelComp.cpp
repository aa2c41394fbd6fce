/*
 * Keeps the selected controls in a vector for their order and in a set for quick membership tests,
 * and moves or aligns them together. Changes to the selection go through add and remove, which
 * keep both containers equal, after hideFrame has taken the frame off the canvas. The frame shape
 * reads its size back from the list when it gets a parent, so showing it again is enough to refit
 * it. Container mode also records where lines cross the frame, and Paint marks those places.
 */
#include "editor/SelComp.h"

#include "editor/MyScrollBox.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyPoliLine.h"
#include "topology/Topology.h"

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------- TSelectShape

TSelectShape::TSelectShape(TListOfSelect *List) : TTuvakShape(nullptr), FList(List)
{
    Brush()->SetStyle(bsClear);
    Pen()->SetStyle(psDash);
    SetBounds(0, 0, 0, 0);
    // Shown whenever it has a parent: the parent alone hides and shows it.
    SetVisible(true);
}

// Fits the frame to the selection just before it is shown. In container mode it grows by 10 on
// each side: a selection at left 50 with width 100 gives left 40 and width 120. A null parent
// hides the frame and leaves its bounds alone.
void TSelectShape::SetParent(TWinControl *Value)
{
    if (Value) {
        const int g = FList->AsContainer() ? 10 : 0;
        SetBounds(FList->Left() - g, FList->Top() - g, FList->Width() + 2 * g, FList->Height() + 2 * g);
    }
    TTuvakShape::SetParent(Value);
    if (Value && FList->AsContainer())
        SendToBack();
}

// The crossings come in frame coordinates, so they are drawn without conversion. The list is
// filled before the frame gets its parent, so the first paint finds it ready.
void TSelectShape::Paint()
{
    TCanvas *c = Canvas();
    if (!c)
        return;
    c->Brush()->SetStyle(bsClear);
    if (FList->AsContainer()) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(2);
        c->Rectangle(1, 1, Width(), Height());
        // A sign at each crossing: 4 pixels into the frame and along the edge.
        c->Pen()->SetWidth(1);
        for (const TContLineRec &r : FList->ContLineTopo()) {
            const TRect &q = r.Rect;
            switch (r.Edge) {
            case 0:
                // The side lying on the frame's edge is not widened, the other three are. A left
                // crossing of (0, 45, 1, 48) is drawn as (0, 41, 5, 52).
                c->Rectangle(q.Left, q.Top - 4, q.Right + 4, q.Bottom + 4);
                break;
            case 1:
                c->Rectangle(q.Left - 4, q.Top, q.Right + 4, q.Bottom + 4);
                break;
            case 2:
                c->Rectangle(q.Left - 4, q.Top - 4, q.Right, q.Bottom + 4);
                break;
            default:
                c->Rectangle(q.Left - 4, q.Top - 4, q.Right + 4, q.Bottom);
                break;
            }
        }
        return;
    }
    c->Pen()->SetStyle(psDash);
    c->Pen()->SetWidth(1);
    c->Rectangle(0, 0, Width(), Height());
}

// ---------------------------------------------------------------- TListOfSelect

namespace
{
TMyComponent *comp(TControl *c)
{
    return dynamic_cast<TMyComponent *>(c);
}
// The picture rectangle of an element, its bounds when it has none.
TRect picture(TControl *c)
{
    if (TMyComponent *m = comp(c))
        return TRect(m->Left() + m->PctLeft(), m->Top() + m->PctTop(),
                     m->Left() + m->PctLeft() + m->PctWidth(), m->Top() + m->PctTop() + m->PctHeight());
    return c->BoundsRect();
}
} // namespace

TListOfSelect::TListOfSelect() : FShape(std::make_unique<TSelectShape>(this)) {}

// The shape is taken off its parent before the members go, because its SetParent and Paint reach
// back into this list.
TListOfSelect::~TListOfSelect()
{
    FShape->SetParent(nullptr);
}

TMyControl *TListOfSelect::Element(int Index) const
{
    return dynamic_cast<TMyControl *>(GetControl(Index));
}

bool TListOfSelect::Contains(const TControl *Control) const
{
    return FIndex.contains(Control);
}

void TListOfSelect::Clear()
{
    FItems.clear();
    FIndex.clear();
}

// Leaving container mode also drops the recorded crossings, which would no longer fit a changed
// selection. Outside container mode the second call returns at once.
void TListOfSelect::hideFrame()
{
    FShape->SetParent(nullptr);
    SetAsContainer(false);
}

void TListOfSelect::add(TControl *Control)
{
    if (FIndex.insert(Control).second)
        FItems.push_back(Control);
}

void TListOfSelect::remove(TControl *Control)
{
    if (FIndex.erase(Control) == 0)
        return;
    // The order of the remaining elements is kept, since the first one is the centring reference;
    // removing it makes the next one the reference.
    auto it = std::find(FItems.begin(), FItems.end(), Control);
    if (it != FItems.end())
        FItems.erase(it);
}

int TListOfSelect::AddSel(TControl *Control)
{
    hideFrame();
    // A control of another class, or null, is passed over and the count comes back unchanged.
    // SetSel takes any control that is not null, which is why Element can answer null for a listed
    // one.
    if (dynamic_cast<TMyControl *>(Control))
        add(Control);
    return Count();
}

int TListOfSelect::RemoveSel(TControl *Control)
{
    hideFrame();
    remove(Control);
    return Count();
}

// The set tells which controls are really listed, so unknown and repeated ones drop out; one sweep
// then removes the rest from the vector and keeps its order.
int TListOfSelect::RemoveSels(const std::vector<TControl *> &Controls)
{
    hideFrame();
    std::unordered_set<const TControl *> leaving;
    for (TControl *c : Controls)
        if (FIndex.erase(c) != 0)
            leaving.insert(c);
    if (!leaving.empty())
        std::erase_if(FItems, [&leaving](const TControl *c) { return leaving.contains(c); });
    return Count();
}

int TListOfSelect::SetSel(TControl *Control, bool Act)
{
    hideFrame();
    if (Act) {
        if (Control)
            add(Control);
    } else {
        remove(Control);
    }
    return Count();
}

int TListOfSelect::Left() const
{
    if (FItems.empty())
        return 0;
    int v = INT_MAX;
    for (TControl *c : FItems)
        v = std::min(v, c->Left());
    return v;
}

int TListOfSelect::Top() const
{
    if (FItems.empty())
        return 0;
    int v = INT_MAX;
    for (TControl *c : FItems)
        v = std::min(v, c->Top());
    return v;
}

// Measured from the leftmost edge to the rightmost one, gaps included: elements at 10..30 and
// 50..90 give 80.
int TListOfSelect::Width() const
{
    if (FItems.empty())
        return 0;
    int v = INT_MIN;
    for (TControl *c : FItems)
        v = std::max(v, c->Left() + c->Width());
    return v - Left();
}

int TListOfSelect::Height() const
{
    if (FItems.empty())
        return 0;
    int v = INT_MIN;
    for (TControl *c : FItems)
        v = std::max(v, c->Top() + c->Height());
    return v - Top();
}

int TListOfSelect::PctLeft() const
{
    if (FItems.empty())
        return 0;
    int v = INT_MAX;
    for (TControl *c : FItems)
        v = std::min(v, picture(c).Left);
    return v;
}

int TListOfSelect::PctTop() const
{
    if (FItems.empty())
        return 0;
    int v = INT_MAX;
    for (TControl *c : FItems)
        v = std::min(v, picture(c).Top);
    return v;
}

void TListOfSelect::TopSel()
{
    // The edge is taken before the loop, because moving an element changes what Top would return.
    // The other alignments fix their target first for the same reason.
    const int t = Top();
    for (TControl *c : FItems)
        c->SetTop(t);
}

void TListOfSelect::TopNoTextSel()
{
    const int t = PctTop();
    // The picture is aligned, not the whole element, so its offset inside the element is
    // subtracted. With a target of 100 and a PctTop of 15 the element goes to 85.
    for (TControl *c : FItems)
        c->SetTop(comp(c) ? t - comp(c)->PctTop() : t);
}

void TListOfSelect::BottomSel()
{
    if (FItems.empty())
        return;
    const int b = Top() + Height();
    for (TControl *c : FItems)
        c->SetTop(b - c->Height());
}

void TListOfSelect::BottomNoTextSel()
{
    if (FItems.empty())
        return;
    int b = INT_MIN;
    for (TControl *c : FItems)
        b = std::max(b, picture(c).Bottom);
    // With a bottom of 200, a PctTop of 5 and a PctHeight of 30 the element's top becomes 165, and
    // its picture ends at 165 + 5 + 30 = 200.
    for (TControl *c : FItems)
        c->SetTop(comp(c) ? b - comp(c)->PctTop() - comp(c)->PctHeight() : b - c->Height());
}

void TListOfSelect::LeftSel()
{
    const int l = Left();
    for (TControl *c : FItems)
        c->SetLeft(l);
}

void TListOfSelect::LeftNoTextSel()
{
    const int l = PctLeft();
    for (TControl *c : FItems)
        c->SetLeft(comp(c) ? l - comp(c)->PctLeft() : l);
}

void TListOfSelect::RightSel()
{
    if (FItems.empty())
        return;
    const int r = Left() + Width();
    for (TControl *c : FItems)
        c->SetLeft(r - c->Width());
}

void TListOfSelect::RightNoTextSel()
{
    if (FItems.empty())
        return;
    int r = INT_MIN;
    for (TControl *c : FItems)
        r = std::max(r, picture(c).Right);
    for (TControl *c : FItems)
        c->SetLeft(comp(c) ? r - comp(c)->PctLeft() - comp(c)->PctWidth() : r - c->Width());
}

void TListOfSelect::VertCenterSel()
{
    if (FItems.empty())
        return;
    // The first element stays where it is and gives the centre line. At top 100 with height 31 the
    // line is 100 + 15 = 115, and an element 20 high goes to 105.
    const int t = FItems[0]->Top() + FItems[0]->Height() / 2;
    for (TControl *c : FItems)
        c->SetTop(t - c->Height() / 2);
}

void TListOfSelect::HorizontalCenterSel()
{
    if (FItems.empty())
        return;
    const int t = FItems[0]->Left() + FItems[0]->Width() / 2;
    for (TControl *c : FItems)
        c->SetLeft(t - c->Width() / 2);
}

void TListOfSelect::VertNoTextSel()
{
    if (FItems.empty())
        return;
    const TRect p = picture(FItems[0]);
    const int t = p.Top + p.Height() / 2;
    for (TControl *c : FItems)
        c->SetTop(comp(c) ? t - comp(c)->PctHeight() / 2 - comp(c)->PctTop() : t - c->Height() / 2);
}

void TListOfSelect::HorizontalNoTextSel()
{
    if (FItems.empty())
        return;
    const TRect p = picture(FItems[0]);
    const int t = p.Left + p.Width() / 2;
    for (TControl *c : FItems)
        c->SetLeft(comp(c) ? t - comp(c)->PctLeft() - comp(c)->PctWidth() / 2 : t - c->Width() / 2);
}

void TListOfSelect::ShiftSel(int Direction_)
{
    int dx = 0, dy = 0;
    switch (Direction_) {
    case 1:
        dy = -1;
        break;
    case 2:
        dy = 1;
        break;
    case 3:
        dx = -1;
        break;
    case 4:
        dx = 1;
        break;
    default:
        return;
    }
    // Recorded before the move, with the step in Left and Top and no change of size: direction 3
    // passes (-1, 0, 0, 0).
    if (OnBoundsRecord)
        OnBoundsRecord(TRect(dx, dy, 0, 0), FItems);
    for (TControl *c : FItems)
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
}

void TListOfSelect::SetLayer(int lvl, const TStringList *Layers)
{
    for (TControl *c : FItems)
        if (auto *e = dynamic_cast<TMyControl *>(c)) {
            e->SetMyLevel(lvl);
            if (Layers)
                e->SetVisSend(Layers);
        }
}

// Setting the mode it already has does nothing, so crossings are not collected twice. On entry the
// order matters: findCrossings reads the frame's bounds, and the frame is shown after the
// crossings are known. Without a canvas the mode is on but nothing is shown.
void TListOfSelect::SetAsContainer(bool Value)
{
    if (Value == FAsContainer)
        return;
    FAsContainer = Value;
    if (!Value) {
        FContLineTopo.clear();
        FContLines.clear();
        FShape->SetParent(nullptr);
        FShape->SetBounds(Left(), Top(), Width(), Height());
        return;
    }
    FShape->SetBounds(Left() - 10, Top() - 10, Width() + 20, Height() + 20);
    findCrossings();
    if (FCanvas)
        FShape->SetParent(FCanvas);
}

void TListOfSelect::findCrossings()
{
    // Without a canvas or a valid topology the frame appears with no crossing signs.
    if (!FCanvas || !FCanvas->IsTopology(true))
        return;
    const TRect f = FShape->BoundsRect();
    // Strips one pixel thick along the edges, in the order of the edge numbers. Right and Bottom
    // lie just outside the rectangle, hence the minus 1. The strips share the corner pixels, so a
    // section through a corner gives a record for both edges.
    const TRect strips[4] = {
        TRect(f.Left, f.Top, f.Left + 1, f.Bottom), TRect(f.Left, f.Top, f.Right, f.Top + 1),
        TRect(f.Right - 1, f.Top, f.Right, f.Bottom), TRect(f.Left, f.Bottom - 1, f.Right, f.Bottom)};
    const TSchemeTopology *topo = FCanvas->Topology();
    auto examine = [&](TMyComponent *line, int section, const TRect &r) {
        for (int edge = 0; edge < 4; ++edge) {
            TRect x;
            if (!IntersectRect(x, r, strips[edge]))
                continue;
            OffsetRect(x, -f.Left, -f.Top);
            FContLineTopo.push_back({line, section, edge, x});
        }
    };
    for (TControl *c : FItems) {
        TMyComponent *e = comp(c);
        if (!e || e->URI() <= 0)
            continue;
        TMyComponent *line = nullptr;
        int section = 0;
        // A selected line stands for itself; for another element the topology is asked which line
        // it belongs to. Several elements may lead to one line, so lines already examined are
        // skipped.
        if (IsLineKind(e))
            line = e;
        else if (!topo->FindLine(e, line, section, flfAll))
            line = nullptr;
        if (!line || std::find(FContLines.begin(), FContLines.end(), line) != FContLines.end())
            continue;
        FContLines.push_back(line);
        if (auto *p = dynamic_cast<TMyPoliLine *>(line)) {
            for (int i = 0; i < p->Count(); ++i)
                examine(p, i, p->GetSectBoundsRect(i));
        } else if (dynamic_cast<TLine *>(line)) {
            examine(line, 0, line->GetPictBoundsRect());
        }
    }
}
