// Read-only questions other commands ask of the topology as it stands.

#include "topology/Topology.h"

#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/vexUtils.h"

#include <algorithm>

// Answers questions about the joins recorded for each drawing element by looking up its topology
// item, then one of its sections, then that section's list of joins. The join lists of a section
// run in parallel, so one index gives the joined element, its section, the place of the join and
// its signs. An element or section without topology data gives zero, null, false or an untouched
// result rather than an error. The larger searches start from these lists: lines are found from an
// element, buses are traced from a line through breakers, joints and collinear lines, and meter
// values are gathered. Only the setter at the end changes stored data, the user mark of a single
// join.
int TSchemeTopology::GetSectionCount(const TMyComponent *AResource) const
{
    const TTopoItem *it = ItemOf(AResource);
    return it ? it->SectionCount : 0;
}

// TopoSection receives a copy, so later changes to the topology do not show in it. On false it
// keeps what the caller had in it.
bool TSchemeTopology::GetTopoSection(const TMyComponent *AResource, int Section,
                                     TTopoSection &TopoSection) const
{
    const TTopoSection *s = SectionOf(AResource, Section);
    if (!s)
        return false;
    TopoSection = *s;
    return true;
}

int TSchemeTopology::GetJoinCount(const TMyComponent *AResource, int Section) const
{
    const TTopoSection *s = SectionOf(AResource, Section);
    return s ? s->JoinCount : 0;
}

// Null for a bad section or for an Index outside 0..JoinCount-1, so a caller may probe without
// asking for the count first.
TMyComponent *TSchemeTopology::GetJoinResource(const TMyComponent *AResource, int Section, int Index) const
{
    const TTopoSection *s = SectionOf(AResource, Section);
    if (!s || Index < 0 || Index >= s->JoinCount)
        return nullptr;
    return s->JoinResources[std::size_t(Index)];
}

// Rect is written only for a valid join, so the caller must set it beforehand if it needs a known
// value on failure.
void TSchemeTopology::GetJoinBoundsRect(const TMyComponent *AResource, int Section, TRect &Rect,
                                        int Index) const
{
    const TTopoSection *s = SectionOf(AResource, Section);
    if (!s || Index < 0 || Index >= s->JoinCount)
        return;
    const TMyComponent *e = s->JoinResources[std::size_t(Index)];
    // For a polyline only the rectangle of the joined section is wanted, as the bounds of the
    // whole line could cover far more of the drawing than the part that meets AResource. Any other
    // element gives its full bounds.
    if (e->MyTag_() == 15)
        if (auto p = dynamic_cast<const TMyPoliLine *>(e)) {
            Rect = p->GetSectBoundsRect(s->JoinSections[std::size_t(Index)]);
            return;
        }
    Rect = e->BoundsRect();
}

int TSchemeTopology::FindJoinResource(const TMyComponent *AResource, int Section,
                                      const TMyComponent *FindResource, int FindSection) const
{
    const TTopoSection *s = SectionOf(AResource, Section);
    return s ? FindJoin(*s, FindResource, FindSection) : -1;
}

// Compares the joins of every section of one element with those of every section of the other, and
// returns the first element present in both. SoughtTag -1 accepts any tag. With several common
// elements, the order of AResource1's sections and joins decides, except that AResource2's first
// sections take precedence within each section of AResource1.
TMyComponent *TSchemeTopology::FindCommonResource(const TMyComponent *AResource1,
                                                  const TMyComponent *AResource2, int SoughtTag) const
{
    const TTopoItem *a = ItemOf(AResource1);
    const TTopoItem *b = ItemOf(AResource2);
    if (!a || !b)
        return nullptr;
    for (const TTopoSection &sa : a->Sections)
        for (const TTopoSection &sb : b->Sections)
            for (TMyComponent *x : sa.JoinResources) {
                if (SoughtTag != -1 && x->MyTag_() != SoughtTag)
                    continue;
                for (TMyComponent *y : sb.JoinResources)
                    if (x == y)
                        return x;
            }
    return nullptr;
}

bool TSchemeTopology::FindLine(const TMyComponent *AResource, TMyComponent *&Line, int &LineSection,
                               TFindLineFlag Flag) const
{
    Line = nullptr;
    LineSection = -1;
    if (!ItemOf(AResource))
        return false;
    // A line answers for itself with section 0, whatever Flag asks for.
    if (IsLineKind(AResource)) {
        Line = const_cast<TMyComponent *>(AResource);
        LineSection = 0;
        return true;
    }
    const TTopoSection *s0 = SectionOf(AResource, 0);
    if (!s0)
        return false;
    for (int j = 0; j < s0->JoinCount; ++j) {
        TMyComponent *l = s0->JoinResources[std::size_t(j)];
        if (!IsLineKind(l))
            continue;
        bool upon = false, hasBack = false;
        // The sign tsUponLine is read from the line's own record of the join, not from the
        // element's, so the join has to be looked up backwards. The first section of the line that
        // knows the element decides.
        if (const TTopoItem *li = ItemOf(l))
            for (const TTopoSection &ls : li->Sections) {
                const int back = FindJoin(ls, AResource, 0);
                if (back >= 0) {
                    hasBack = true;
                    upon = ls.JoinTopoSigns[std::size_t(back)].contains(tsUponLine);
                    break;
                }
            }
        // A line without a join back to the element cannot count as upon the line, so flfEdgeLine
        // accepts it and flfUponLine rejects it.
        const bool fits = Flag == flfAll || (Flag == flfUponLine && hasBack && upon) ||
                          (Flag == flfEdgeLine && (!hasBack || !upon));
        if (fits) {
            Line = l;
            LineSection = s0->JoinSections[std::size_t(j)];
            return true;
        }
    }
    return false;
}

// Returns how many lines were found; only that many leading entries of both lists are valid. The
// lists grow to the join count but never shrink: with 3 joins of which 2 are lines, empty lists
// end up with 3 entries and the result is 2. Callers must go by the result, not by size().
int TSchemeTopology::FindLines(const TMyComponent *AResource, std::vector<TMyComponent *> &LineList,
                               std::vector<int> &SectionList) const
{
    const TTopoSection *s0 = SectionOf(AResource, 0);
    if (!s0)
        return 0;
    if (int(LineList.size()) < s0->JoinCount)
        LineList.resize(std::size_t(s0->JoinCount), nullptr);
    if (int(SectionList.size()) < s0->JoinCount)
        SectionList.resize(std::size_t(s0->JoinCount), 0);
    int n = 0;
    for (int j = 0; j < s0->JoinCount; ++j)
        if (IsLineKind(s0->JoinResources[std::size_t(j)])) {
            LineList[std::size_t(n)] = s0->JoinResources[std::size_t(j)];
            SectionList[std::size_t(n)] = s0->JoinSections[std::size_t(j)];
            ++n;
        }
    return n;
}

TMyComponent *TSchemeTopology::FindJoinTrans(const TMyComponent *AResource, bool OnlyPowerTrans) const
{
    const TTopoItem *it = ItemOf(AResource);
    if (!it)
        return nullptr;
    for (const TTopoSection &s : it->Sections)
        for (TMyComponent *x : s.JoinResources)
            if (OnlyPowerTrans ? IsPowerTransformer(x) : IsTransformerKind(x))
                return x;
    return nullptr;
}

// An end is taken when it lies in the place of any join of the section. If both ends are free, P1
// is reported. False means that no free end was found or that there is no such section, and FP is
// then NullPoint.
bool TSchemeTopology::FreeLineEnd(TMyComponent *Line, int Section, TPoint &FP) const
{
    FP = NullPoint;
    const TTopoSection *s = SectionOf(Line, Section);
    if (!s)
        return false;
    TTopoArea area;
    TLinePoints lp;
    GetTopoArea(Line, Section, area, lp);
    bool bound[2] = {false, false};
    const TPoint ends[2] = {lp.P1(), lp.P2()};
    for (const TRect &place : s->JoinPlaces)
        for (int k = 0; k < 2; ++k)
            if (PtInRect(place, ends[k]))
                bound[k] = true;
    for (int k = 0; k < 2; ++k)
        if (!bound[k]) {
            FP = ends[k];
            return true;
        }
    return false;
}

// The join place at P must belong to the bus or low voltage transformer itself; one joined
// elsewhere on the section does not count.
bool TSchemeTopology::ExistsBusInPoint(const TMyComponent *Line, int Section, const TPoint &P) const
{
    const TTopoSection *s = SectionOf(Line, Section);
    if (!s)
        return false;
    for (int j = 0; j < s->JoinCount; ++j) {
        const TMyComponent *x = s->JoinResources[std::size_t(j)];
        if (PtInRect(s->JoinPlaces[std::size_t(j)], P) && (IsBusKind(x) || IsLowVoltageTransformer(x)))
            return true;
    }
    return false;
}

void TSchemeTopology::GetRelBus(TMyComponent *ALine, TMyComponent *&Bus1, TMyComponent *&Bus2,
                                TMyComponent *&MyPoint1, TMyComponent *&MyPoint2) const
{
    // The search reads a non-null Bus1 as a bus already found, so all four results must be cleared
    // before it starts. If just one bus is reached, it is in Bus1 and Bus2 stays null.
    Bus1 = Bus2 = MyPoint1 = MyPoint2 = nullptr;
    std::vector<const TMyComponent *> visited;
    getRelBus(ALine, nullptr, Bus1, Bus2, MyPoint1, MyPoint2, visited, 0);
}

namespace
{
bool busLike(const TMyComponent *x)
{
    return IsBusKind(x) || IsLowVoltageTransformer(x);
}
// True only when crossing is the sole sign; a join with any further sign still counts as a
// connection.
bool onlyCross(TTopoSigns s)
{
    return s == TTopoSigns{tsCrossLine};
}
// Each line is searched once per question (rings and cliques of collinear
// lines would lead the search round for ever); the depth bounds the stack.
constexpr int maxRelBusDepth = 64;
} // namespace

// Fills the first free bus slot, going from direct joins to more distant ones and stopping once
// two buses are held. The results are shared by the whole recursion, so a nested call continues
// with the Bus1 of its caller. FromLine keeps the search from turning straight back.
void TSchemeTopology::getRelBus(TMyComponent *ALine, const TMyComponent *FromLine, TMyComponent *&Bus1,
                                TMyComponent *&Bus2, TMyComponent *&MyPoint1, TMyComponent *&MyPoint2,
                                std::vector<const TMyComponent *> &Visited, int Depth) const
{
    const TTopoItem *li = ItemOf(ALine);
    if (!li || Depth > maxRelBusDepth || std::find(Visited.begin(), Visited.end(), ALine) != Visited.end())
        return;
    // Entries are never taken out again, so a line reached by a second route is not searched anew,
    // even if its first search gave nothing.
    Visited.push_back(ALine);
    // The point is sought between the bus and the line being searched at this level, which may be
    // a different line from the one first asked about. A third bus is ignored.
    auto found = [&](TMyComponent *bus) {
        if (!Bus1) {
            Bus1 = bus;
            MyPoint1 = FindCommonResource(ALine, bus, 30);
        } else if (!Bus2) {
            Bus2 = bus;
            MyPoint2 = FindCommonResource(ALine, bus, 30);
        }
    };
    // 1. Buses joined directly.
    for (const TTopoSection &s : li->Sections)
        for (int j = 0; j < s.JoinCount; ++j) {
            TMyComponent *x = s.JoinResources[std::size_t(j)];
            if (busLike(x) && !onlyCross(s.JoinTopoSigns[std::size_t(j)])) {
                found(x);
                if (Bus2)
                    return;
            }
        }
    // 2. Through breakers.
    for (const TTopoSection &s : li->Sections)
        for (TMyComponent *x : s.JoinResources) {
            if (!IsBreakerKind(x) || IsGroundKind(x))
                continue;
            const TTopoItem *bi = ItemOf(x);
            if (!bi)
                continue;
            TMyComponent *bus = nullptr;
            // Sections are tried from the last to the first, and a breaker yields at most one bus.
            for (auto bs = bi->Sections.rbegin(); bs != bi->Sections.rend() && !bus; ++bs)
                for (TMyComponent *y : bs->JoinResources)
                    if (busLike(y)) {
                        bus = y;
                        break;
                    }
            if (!bus)
                continue;
            // Buses behind breakers leave the point results as they are, so a bus can be returned
            // with a null point. Two breakers leading to the same bus count once.
            if (!Bus1)
                Bus1 = bus;
            else if (bus != Bus1) {
                Bus2 = bus;
                return;
            }
        }
    // 3. Through line joints lying along the line.
    for (const TTopoSection &s : li->Sections)
        for (int j = 0; j < s.JoinCount; ++j) {
            TMyComponent *x = s.JoinResources[std::size_t(j)];
            if (x->MyTag_() != 60 && x->MyTag_() != 80)
                continue;
            // Only a joint with the same line position as the section carries the search on.
            if (ElementLinePosition(x) != s.TopoArea.LinePosition)
                continue;
            const TTopoItem *xi = ItemOf(x);
            if (!xi)
                continue;
            TMyComponent *other = nullptr;
            for (auto xs = xi->Sections.rbegin(); xs != xi->Sections.rend() && !other; ++xs)
                for (int k = 0; k < xs->JoinCount; ++k) {
                    TMyComponent *y = xs->JoinResources[std::size_t(k)];
                    if (IsLineKind(y) && y != ALine && !onlyCross(xs->JoinTopoSigns[std::size_t(k)])) {
                        other = y;
                        break;
                    }
                }
            if (!other || other == FromLine)
                continue;
            getRelBus(other, ALine, Bus1, Bus2, MyPoint1, MyPoint2, Visited, Depth + 1);
            // The nested search can come back to the bus already known. That is no second end, so
            // the slot is freed and the next joint is tried.
            if (Bus2 && Bus2 == Bus1) {
                Bus2 = nullptr;
                MyPoint2 = nullptr;
            }
            if (Bus2)
                return;
        }
    // 4. Through collinear lines, once one bus is known.
    if (!Bus1)
        return;
    for (const TTopoSection &s : li->Sections)
        for (int j = 0; j < s.JoinCount; ++j) {
            TMyComponent *y = s.JoinResources[std::size_t(j)];
            if (!IsLineKind(y) || y == ALine || y == FromLine)
                continue;
            const TTopoSection *ys = SectionOf(y, s.JoinSections[std::size_t(j)]);
            if (!ys || ys->TopoArea.LinePosition != s.TopoArea.LinePosition)
                continue;
            getRelBus(y, ALine, Bus1, Bus2, MyPoint1, MyPoint2, Visited, Depth + 1);
            // Along collinear lines a second bus must also differ in its first hint: if both buses
            // carry the same hint, Bus2 is dropped and the next line is tried. Bus1 is kept
            // throughout.
            if (Bus2 && Bus2 != Bus1 && Bus2->GetFirstHint() != Bus1->GetFirstHint())
                return;
            Bus2 = nullptr;
            MyPoint2 = nullptr;
        }
}

// Only the Defined flags are reset, so a value may be read only when its flag is set. If several
// meters carry the same mark, the last one in section and join order wins.
void TSchemeTopology::GetUIPQ(const TMyComponent *AResource, TElectricParams &UIPQ) const
{
    UIPQ.Defined_U = UIPQ.Defined_I = UIPQ.Defined_P = UIPQ.Defined_Q = false;
    const TTopoItem *it = ItemOf(AResource);
    if (!it)
        return;
    for (const TTopoSection &s : it->Sections)
        for (TMyComponent *x : s.JoinResources) {
            if (!IsCurrentMeter(x))
                continue;
            auto live = dynamic_cast<TMyCompLive *>(x);
            const double v = live ? live->OwnValue() : 0;
            const QString &h = x->MyHint();
            // The marks in the hint are tested independently, so a hint with both "(U)" and "(I)"
            // puts the same reading into both. A meter that is not a TMyCompLive sets the flag
            // with the value 0.
            if (h.contains(QLatin1String("(U)"))) {
                UIPQ.U = v;
                UIPQ.Defined_U = true;
            }
            if (h.contains(QLatin1String("(I)"))) {
                UIPQ.I = v;
                UIPQ.Defined_I = true;
            }
            if (h.contains(QLatin1String("(P)"))) {
                UIPQ.P = v;
                UIPQ.Defined_P = true;
            }
            if (h.contains(QLatin1String("(Q)"))) {
                UIPQ.Q = v;
                UIPQ.Defined_Q = true;
            }
        }
}

// Marks the join on AResource's side only; the joined element's own record of it is not touched.
// An unknown element or an index out of range changes nothing.
void TSchemeTopology::SetUserTopoSign(const TMyComponent *AResource, int Section, int JoinIndex, bool Value)
{
    TTopoItem *it = ItemOf(AResource);
    if (!it || Section < 0 || Section >= int(it->Sections.size()))
        return;
    TTopoSection &s = it->Sections[std::size_t(Section)];
    if (JoinIndex < 0 || JoinIndex >= s.JoinCount)
        return;
    if (Value)
        s.JoinTopoSigns[std::size_t(JoinIndex)].include(tsUserTag);
    else
        s.JoinTopoSigns[std::size_t(JoinIndex)].exclude(tsUserTag);
}
