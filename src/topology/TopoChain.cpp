// Electrical chains: from an element and a point the tracer follows
// conducting joins through lines, buses and closed switching devices, stops
// at open ones and colours what it reaches. The trace keeps its own stack so
// that a long chain cannot exhaust the call stack.

#include "topology/TopoWait.h"
#include "topology/Topology.h"

#include "elements/kinds/MultiSwitch.h"
#include "elements/model/MyComp.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Relative to the element, as schemePoint later adds the element's own Left and Top.
TPoint pictCentre(const TMyComponent *C)
{
    return {C->PctLeft() + C->PctWidth() / 2, C->PctTop() + C->PctHeight() / 2};
}

// Null for an element that carries no live state. The helpers below then fall back to a state of
// 1, so such an element conducts.
const TMyCompLive *live(const TMyComponent *C)
{
    return dynamic_cast<const TMyCompLive *>(C);
}

bool activeGenerator(const TMyComponent *C)
{
    const TMyCompLive *l = live(C);
    return !l || l->OwnValue() == 1;
}

// The value that decides how far a directed trace may go. An active generator gets 999999, so a
// trace away from it is not held up by elements of lower voltage, while a switched-off one counts
// as 0.
int chainVoltage(const TMyComponent *C)
{
    if (!C)
        return 0;
    if (C->MyKindFlags().contains(mkfGenerator)) {
        const TMyCompLive *l = live(C);
        return l && l->OwnValue() != 1 ? 0 : 999999;
    }
    return C->GetVoltage();
}

int offOnState(const TMyComponent *C)
{
    // An element without a state is taken as closed.
    auto l = const_cast<TMyCompLive *>(live(C));
    return l ? l->OffOnState() : 1;
}

double ownValue(const TMyComponent *C)
{
    const TMyCompLive *l = live(C);
    return l ? l->OwnValue() : 1;
}

// Open in the tracer's sense: a breaker not on, or a truck one of whose
// breaking joins leads to an element not on.
bool isOpen(const TMyComponent *C, const TTopoSection *S)
{
    // Any state other than 1 stops the trace, not just the plain off state.
    if (IsBreakerKind(C))
        return offOnState(C) != 1;
    if (C->MyTag_() == 70 && S)
        for (int j = 0; j < S->JoinCount; ++j)
            if (S->JoinTopoSigns[std::size_t(j)].contains(tsBreakLine) &&
                ownValue(S->JoinResources[std::size_t(j)]) != 1)
                return true;
    return false;
}

// Edges count as part of the rectangle, so one ending at 10 meets one starting at 10.
bool meets(const TRect &a, const TRect &b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// A multi-pole switch passes only through its active pole and the common pole 0.
bool poleHitsPlace(const TMyComponent *Switch, const TRect &Place, const TPoint &ScrollPos)
{
    auto *ms = const_cast<TMultiSwitch *>(dynamic_cast<const TMultiSwitch *>(Switch));
    if (!ms)
        return true;
    // The switch's own value, rounded, is the number of its active pole.
    const int pole = int(std::lround(ownValue(Switch)));
    for (int p : {pole, 0}) {
        TRect r = ms->PolePctRect(p);
        // Pole rectangles are relative to the switch. They are moved by its position and the
        // scroll offset before being compared with the join's place.
        OffsetRect(r, Switch->Left() + ScrollPos.X, Switch->Top() + ScrollPos.Y);
        if (!IsRectEmpty(r) && meets(r, Place))
            return true;
    }
    return false;
}

void paintCode(TMyComponent *C, TTopoColorCode Code)
{
    C->SetNTopoColor(Code);
}
} // namespace

// ---------------------------------------------------------------- tracing

void TSchemeTopology::traceChain(TMyComponent *Start, int StartSection, TChainPath Path,
                                 TTopoColorCode ColorCode1, TTopoColorCode ColorCode2,
                                 const TPoint &StartEntry)
{
    // One section being traced. Next is the join to look at when the trace comes back to this
    // frame, V the voltage compared with the neighbours, and Block the window between the nearest
    // open breaks, outside which joins cannot be reached.
    struct TFrame {
        TMyComponent *Comp;
        int Section;
        int V;
        bool MultiPole;
        TRect Block; // Left: the left block's Right, Top: upper Bottom, Right: right Left, Bottom: lower Top
        int Next;
    };
    const TPoint scroll = FHost.TopoScrollPos();
    std::vector<TFrame> stack;

    // Arrives at a section: marks the join back, colours the element and works out the open breaks
    // around the entry point. The trace goes on from there only if a frame is pushed.
    auto enter = [&](TMyComponent *Comp, int Section, TMyComponent *From, int FromSection,
                     const TPoint &Entry) {
        TTopoSection *sec = const_cast<TTopoSection *>(SectionOf(Comp, Section));
        if (!sec)
            return;
        // Marking the opposite direction as examined keeps the trace from returning through the
        // join it has just used.
        if (From) {
            const int back = FindJoin(*sec, From, FromSection);
            if (back >= 0)
                setChainMark(Comp, Section, *sec, back, jcElectro);
        }
        // An open device is coloured as a break and gets no frame, so nothing behind it is
        // reached. This holds for the starting element too.
        if (isOpen(Comp, sec)) {
            paintCode(Comp, ColorCode2);
            return;
        }
        // The window starts unlimited and is narrowed by the open breaks found below.
        TFrame f{Comp, Section, 0, Comp->MyTag_() == 235, TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0};
        bool blocked = false;
        for (int j = 0; j < sec->JoinCount; ++j) {
            if (!sec->JoinTopoSigns[std::size_t(j)].contains(tsBreakLine))
                continue;
            TMyComponent *x = sec->JoinResources[std::size_t(j)];
            if (!isOpen(x, SectionOf(x, 0)))
                continue;
            const TRect &p = sec->JoinPlaces[std::size_t(j)];
            // Entry lies on the open break itself. The edges are stored crossed over, so a later
            // join passes only if its place spans the break: for a break from 10 to 20, it must
            // begin at 10 or before and end at 20 or after.
            if (PointInRectIncl(p, Entry)) {
                f.Block = TRect(p.Right, p.Bottom, p.Left, p.Top);
                blocked = true;
                continue;
            }
            // Keeps the nearest open break on each side of the entry. With the entry at X = 100
            // and breaks ending at 40 and 70, Left becomes 70, and a join whose place ends at 60
            // is out of reach.
            if (p.Right < Entry.X && p.Right > f.Block.Left)
                f.Block.Left = p.Right, blocked = true;
            if (p.Bottom < Entry.Y && p.Bottom > f.Block.Top)
                f.Block.Top = p.Bottom, blocked = true;
            if (p.Left > Entry.X && p.Left < f.Block.Right)
                f.Block.Right = p.Left, blocked = true;
            if (p.Top > Entry.Y && p.Top < f.Block.Bottom)
                f.Block.Bottom = p.Top, blocked = true;
        }
        // An element reached only in part takes the break colour. One that already has that colour
        // keeps it, so passing through another of its sections does not hide the break.
        if (blocked)
            paintCode(Comp, ColorCode2);
        else if (Comp->NTopoColor() != ColorCode2)
            paintCode(Comp, ColorCode1);
        // A transformer takes on the voltage of the side it was entered from. Entered at 110, it
        // lets a chpPowerTo trace go on to 10 but not to 220. At the start there is no such side,
        // and the highest winding voltage is used.
        if (IsPowerTransformer(Comp))
            f.V = From ? chainVoltage(From) : MaxWindingVoltage(Comp);
        else
            f.V = chainVoltage(Comp);
        stack.push_back(f);
    };

    enter(Start, StartSection, nullptr, 0, StartEntry);
    while (!stack.empty()) {
        TFrame &f = stack.back();
        TTopoSection *sec = const_cast<TTopoSection *>(SectionOf(f.Comp, f.Section));
        if (!sec || f.Next >= sec->JoinCount) {
            stack.pop_back();
            continue;
        }
        // Next moves on before the join is examined, so a frame resumes with the following join
        // once the branch pushed above it is finished.
        const int j = f.Next++;
        // Passed joins are marked, so each is followed at most once and rings in the network end
        // the trace. Joins marked by a chain shown earlier are skipped as well.
        if (!sec->JoinTopoSigns[std::size_t(j)].contains(tsChain) ||
            sec->JoinInChain[std::size_t(j)] != jcNotExamined)
            continue;
        TMyComponent *x = sec->JoinResources[std::size_t(j)];
        const int t = sec->JoinSections[std::size_t(j)];
        const int vx = IsPowerTransformer(x) ? f.V : chainVoltage(x);
        // Tracing away from the source stops before a higher voltage. A line joint without a
        // voltage would stop at the first real one, so it is exempt. The refused join is marked
        // jcTopo and is not tried again.
        if (Path == chpPowerTo && f.V < vx && !(IsLineJointKind(f.Comp) && f.V <= 0)) {
            setChainMark(f.Comp, f.Section, *sec, j, jcTopo);
            continue;
        }
        // The mirror case, stopping before a lower voltage. Here the exemption is for the joint
        // being entered, since its zero would otherwise end the trace.
        if (Path == chpPowerFrom && vx < f.V && !(IsLineJointKind(x) && vx <= 0)) {
            setChainMark(f.Comp, f.Section, *sec, j, jcTopo);
            continue;
        }
        const TRect place = sec->JoinPlaces[std::size_t(j)];
        const bool xMulti = x->MyTag_() == 235;
        // Next to a multi-pole switch the poles decide and the window is not consulted. Joins
        // skipped in either branch stay unexamined, so the trace may still take them when it
        // enters the section from another side.
        if (f.MultiPole || xMulti) {
            if (f.MultiPole && !poleHitsPlace(f.Comp, place, scroll))
                continue;
            if (xMulti && !poleHitsPlace(x, place, scroll))
                continue;
        } else if (place.Right < f.Block.Left || place.Bottom < f.Block.Top || place.Left > f.Block.Right ||
                   place.Top > f.Block.Bottom) {
            continue;
        }
        setChainMark(f.Comp, f.Section, *sec, j, jcElectro);
        // The middle of the join's place becomes the entry point, which tells enter on which side
        // of the open breaks the trace arrives.
        const TPoint entry{(place.Left + place.Right) / 2, (place.Top + place.Bottom) / 2};
        TMyComponent *from = f.Comp;
        const int fromSection = f.Section;
        enter(x, t, from, fromSection, entry); // may reallocate the stack: f is not used after this
    }
}

// Converts a point relative to the element into scheme coordinates at 100 percent, the scale in
// which startChain compares it with the section areas. At a zoom of 50, a position of 200 becomes
// 400.
TPoint TSchemeTopology::schemePoint(const TMyComponent *Comp, const TPoint &Point) const
{
    const TPoint scroll = FHost.TopoScrollPos();
    TPoint p{Point.X + Comp->Left() + scroll.X, Point.Y + Comp->Top() + scroll.Y};
    const int zoom = FHost.TopoScale();
    if (zoom != 100 && zoom > 0)
        p = TPoint(MulDiv(p.X, 100, zoom), MulDiv(p.Y, 100, zoom));
    return p;
}

// Finds the section under the point and traces from it. False means that the element has no
// sections or the point hits none of them; nothing has been coloured then.
bool TSchemeTopology::startChain(TMyComponent *Comp, const TPoint &Point, TChainPath Path,
                                 TTopoColorCode ColorCode1, TTopoColorCode ColorCode2)
{
    const TTopoItem *it = ItemOf(Comp);
    if (!it || it->Sections.empty())
        return false;
    const TPoint p = schemePoint(Comp, Point);
    int section = -1;
    // With one section there is no choice to make, so the point need not lie on it.
    if (it->SectionCount == 1)
        section = 0;
    else
        for (int s = 0; s < int(it->Sections.size()) && section < 0; ++s) {
            const TTopoArea &a = it->Sections[std::size_t(s)].TopoArea;
            // The rectangle of a diagonal also covers much ground beside the line, so the point is
            // tested against the segment itself.
            const bool in = a.LinePosition == lpDiagonal
                                ? PointOnSegment(p, a.LinePoints().P1(), a.LinePoints().P2(), 4)
                                : PtInRect(a.Rect, p);
            if (in)
                section = s;
        }
    if (section < 0)
        return false;
    traceChain(Comp, section, Path, ColorCode1, ColorCode2, p);
    return true;
}

// ---------------------------------------------------------------- shown chains

void TSchemeTopology::setChainMark(const TMyComponent *Owner, int Section, TTopoSection &S, int Join,
                                   TJoinChain Value)
{
    TJoinChain &m = S.JoinInChain[std::size_t(Join)];
    // Recorded on the first change from jcNotExamined only, so a join changed again, say from
    // jcTopo to jcElectro, does not get a second record.
    if (m == jcNotExamined && Value != jcNotExamined)
        FChainMarks.push_back({Owner->URI() - 1, Section, Join});
    m = Value;
}

// Undoes just the recorded marks instead of walking the whole topology, and leaves the colours as
// they are.
void TSchemeTopology::resetRecordedMarks()
{
    // A record may outlive a rebuilt topology: checked, and harmless then.
    for (const TChainMark &r : FChainMarks) {
        if (r.Slot < 0 || r.Slot >= int(FTopology.size()))
            continue;
        std::vector<TTopoSection> &secs = FTopology[std::size_t(r.Slot)].Sections;
        if (r.Section < 0 || r.Section >= int(secs.size()))
            continue;
        std::vector<TJoinChain> &marks = secs[std::size_t(r.Section)].JoinInChain;
        if (r.Join >= 0 && r.Join < int(marks.size()))
            marks[std::size_t(r.Join)] = jcNotExamined;
    }
    FChainMarks.clear();
}

// Clears the marks of the whole topology and the colours of all elements, including colours that
// did not come from a chain.
void TSchemeTopology::ResetChainMarks()
{
    for (TTopoItem &it : FTopology)
        for (TTopoSection &s : it.Sections)
            std::fill(s.JoinInChain.begin(), s.JoinInChain.end(), jcNotExamined);
    FChainMarks.clear();
    for (int i = 0; i < FHost.ResourceCount(); ++i)
        if (TMyComponent *e = FHost.GetResource(i))
            if (e->NTopoColor() != 0)
                e->SetNTopoColor(0);
}

// Takes away the colours alone. The marks and the list of shown chains remain, so a later
// RefreshChain can draw the chains again.
void TSchemeTopology::CanceledTopoColors()
{
    TTopoWait wait;
    for (int i = 0; i < FHost.ResourceCount(); ++i)
        if (TMyComponent *e = FHost.GetResource(i))
            e->SetNTopoColor(0);
}

// Adds a chain to those already shown. It is recorded for RefreshChain only if the trace could
// start.
void TSchemeTopology::ShowChain(TMyComponent *BaseComp, const TPoint &BasePoint, TChainPath ChainPath,
                                TTopoColorCode ColorCode1, TTopoColorCode ColorCode2)
{
    if (FTopology.empty() || !ItemOf(BaseComp))
        return;
    TTopoWait wait;
    if (!startChain(BaseComp, BasePoint, ChainPath, ColorCode1, ColorCode2))
        return;
    FShowChainList.push_back({BaseComp->URI(), BasePoint, ChainPath, ColorCode1, ColorCode2, true});
    FChainShown = true;
}

// Replaces the shown chains with one from each active generator, started at the centre of its
// picture.
void TSchemeTopology::ShowChain()
{
    HideChain();
    for (int i = 0; i < FHost.ResourceCount(); ++i) {
        TMyComponent *e = FHost.GetResource(i);
        if (e && e->MyKindFlags().contains(mkfGenerator) && activeGenerator(e))
            ShowChain(e, pictCentre(e), chpPowerTo, TopoColorChain, TopoColorBreak);
    }
}

void TSchemeTopology::ShowChain(const TShowChainList &ChainList)
{
    if (FTopology.empty())
        return;
    const TShowChainList copy = ChainList; // the list may be our own
    HideChain();
    TTopoWait wait;
    bool any = false;
    for (const TShowChainInfo &r : copy) {
        FShowChainList.push_back(r);
        TMyComponent *e = r.BaseURI > 0 ? FHost.GetResource(r.BaseURI - 1) : nullptr;
        if (e && startChain(e, r.BasePoint, r.ChainPath, r.ColorCode1, r.ColorCode2))
            any = true;
    }
    if (any)
        FChainShown = true;
}

// Traces the listed chains anew, for instance after a switch has changed state. The old marks must
// go first, because the tracer passes over joins already examined.
void TSchemeTopology::RefreshChain(bool VerifyGenState)
{
    if (!FChainShown)
        return;
    TTopoWait wait;
    ResetChainMarks();
    if (VerifyGenState)
        for (int i = 0; i < FHost.ResourceCount(); ++i) {
            TMyComponent *e = FHost.GetResource(i);
            if (!e || !e->MyKindFlags().contains(mkfGenerator))
                continue;
            auto r = std::find_if(FShowChainList.begin(), FShowChainList.end(),
                                  [e](const TShowChainInfo &c) { return c.BaseURI == e->URI(); });
            // A generator not yet in the list gets a record even when it is off, and Actual then
            // decides whether it is traced.
            if (r == FShowChainList.end()) {
                FShowChainList.push_back(
                    {e->URI(), pictCentre(e), chpPowerTo, TopoColorChain, TopoColorBreak, true});
                // push_back may have moved the records, so the iterator is taken again.
                r = FShowChainList.end() - 1;
            }
            // A switched-off generator keeps its record and is merely skipped below, so its chain
            // returns when its value is 1 again.
            r->Actual = ownValue(e) == 1;
        }
    for (const TShowChainInfo &r : FShowChainList) {
        if (!r.Actual)
            continue;
        // Records name elements by number; one deleted since is skipped.
        if (TMyComponent *e = r.BaseURI > 0 ? FHost.GetResource(r.BaseURI - 1) : nullptr)
            startChain(e, r.BasePoint, r.ChainPath, r.ColorCode1, r.ColorCode2);
    }
}

// Does nothing unless a chain is shown, so colours set for other reasons survive the call in that
// case.
void TSchemeTopology::HideChain()
{
    if (!FChainShown)
        return;
    ResetChainMarks();
    FShowChainList.clear();
    FChainShown = false;
}

// Returns the first record for the element, also one whose Actual is false. The pointer leads into
// the list itself, so it must not be kept across calls that change the shown chains.
const TShowChainInfo *TSchemeTopology::GetChainInfo(const TMyComponent *BaseComp) const
{
    if (!FChainShown || !BaseComp)
        return nullptr;
    for (const TShowChainInfo &r : FShowChainList)
        if (r.BaseURI == BaseComp->URI())
            return &r;
    return nullptr;
}
