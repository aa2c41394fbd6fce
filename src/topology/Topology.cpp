// The topology model and its building from the drawing.

#include "topology/Topology.h"
#include "topology/TopoWait.h"

#include "elements/kinds/Trans_3.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <unordered_map>

// ---------------------------------------------------------------- items

const TTopoItem *TSchemeTopology::ItemOf(const TMyComponent *AResource) const
{
    if (!AResource)
        return nullptr;
    const int n = AResource->URI();
    if (n <= 0 || n > int(FTopology.size()))
        return nullptr;
    // URI numbers count from 1 and slots from 0: URI 5 lives in slot 4. The pointer is compared as
    // well, so an element that carries a number belonging to another one in the table is not
    // mistaken for it.
    const TTopoItem &it = FTopology[std::size_t(n - 1)];
    return it.Resource == AResource ? &it : nullptr;
}

TTopoItem *TSchemeTopology::ItemOf(const TMyComponent *AResource)
{
    return const_cast<TTopoItem *>(std::as_const(*this).ItemOf(AResource));
}

// Gives null for an element outside the table and for a section number out of range, so callers
// can pass on a join's element and section without checking them first.
const TTopoSection *TSchemeTopology::SectionOf(const TMyComponent *AResource, int Section) const
{
    const TTopoItem *it = ItemOf(AResource);
    if (!it || Section < 0 || Section >= int(it->Sections.size()))
        return nullptr;
    return &it->Sections[std::size_t(Section)];
}

// Unlike a plain clearItems, this also asks for the table's memory to be released. BuildTopo calls
// clearItems directly because it fills the table again at once.
void TSchemeTopology::Drop(bool Elements)
{
    clearItems(Elements);
    FTopology.shrink_to_fit();
}

void TSchemeTopology::clearItems(bool Elements)
{
    // HideChain runs first, while the items are still in the table. With Elements false that step
    // is left out and just the lists are emptied.
    if (Elements)
        HideChain();
    FShowChainList.clear();
    FChainShown = false;
    FChainMarks.clear();
    FTopology.clear();
}

// Exchanges the pointer in place and keeps slots, areas, joins and signs. ItemOf finds To
// afterwards only if To carries the same URI as From had, since the slot does not move.
void TSchemeTopology::ReplaceResource(const TMyComponent *From, TMyComponent *To)
{
    for (TTopoItem &it : FTopology) {
        if (it.Resource == From)
            it.Resource = To;
        for (TTopoSection &s : it.Sections)
            for (TMyComponent *&r : s.JoinResources)
                if (r == From)
                    r = To;
    }
}

// A polyline has one section per segment, and none if it has no segment; any other element is a
// single section 0.
int TopoSectionCount(const TMyComponent *E)
{
    if (E->MyTag_() == 15)
        if (auto p = dynamic_cast<const TMyPoliLine *>(E))
            return std::max(0, p->SectionCount());
    return 1;
}

namespace
{
bool isPolyline(const TMyComponent *E)
{
    return E->MyTag_() == 15 && dynamic_cast<const TMyPoliLine *>(E);
}

// Two lines meet in a point, but a join place is a rectangle, so the point gets a small box:
// (10,20) becomes (8,18,12,22).
TRect around(const TPoint &P)
{
    return {P.X - 2, P.Y - 2, P.X + 2, P.Y + 2};
}

// The area as a normalised rectangle (a slanted segment's bounding box).
TRect areaBox(const TTopoArea &A)
{
    // A slanted segment keeps its two end points in Rect in drawing order, so Left may be greater
    // than Right. From (50,10) to (20,40) the box is (20,10,51,41); the extra 1 keeps the far end
    // point inside.
    if (A.LinePosition != lpDiagonal)
        return A.Rect;
    const TRect &r = A.Rect;
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right) + 1,
            std::max(r.Top, r.Bottom) + 1};
}
} // namespace

// FTopology must already reach to Slot. The sections start blank, and the caller fills their areas
// with GetTopoArea.
void TSchemeTopology::fillItem(int Slot, TMyComponent *E)
{
    TTopoItem &it = FTopology[std::size_t(Slot)];
    // An element without sections (a polyline of one point) keeps its slot
    // empty: a block holds no item the reader would have to refuse.
    const int count = TopoSectionCount(E);
    it.Resource = count > 0 ? E : nullptr;
    it.SectionCount = count > 0 ? count : 0;
    it.Sections.assign(std::size_t(it.SectionCount), TTopoSection());
}

// Computes the area in the element's own coordinates, then shifts it into scheme coordinates.
// LinePoints is written for polylines and kind 20 only; for other elements the caller's value
// stays as it was.
void TSchemeTopology::GetTopoArea(TMyComponent *AResource, int Section, TTopoArea &TopoArea,
                                  TLinePoints &LinePoints) const
{
    TopoArea.LinePosition = lpUnknown;
    TRect r;
    bool movePoints = false;
    if (auto p = isPolyline(AResource) ? static_cast<TMyPoliLine *>(AResource) : nullptr) {
        const TPoint P1 = p->GetOrdinarPoint(Section), P2 = p->GetOrdinarPoint(Section + 1);
        LinePoints = {P1.X, P1.Y, P2.X, P2.Y};
        movePoints = true;
        const int b = p->Size() / 2;
        // Ends that differ by up to 3 pixels still count as a straight line. The horizontal test
        // comes first, so a segment that is tiny both ways is horizontal. The box is widened by
        // half the line's size on either side of the line.
        if (std::abs(P1.Y - P2.Y) <= 3) {
            TopoArea.LinePosition = lpHorz;
            r = {std::min(P1.X, P2.X), std::min(P1.Y, P2.Y) - b, std::max(P1.X, P2.X),
                 std::max(P1.Y, P2.Y) + b};
        } else if (std::abs(P1.X - P2.X) <= 3) {
            TopoArea.LinePosition = lpVert;
            r = {std::min(P1.X, P2.X) - b, std::min(P1.Y, P2.Y), std::max(P1.X, P2.X) + b,
                 std::max(P1.Y, P2.Y)};
        } else {
            TopoArea.LinePosition = lpDiagonal;
            // The end points go in unsorted: LinePoints() of the area reads them back as the
            // segment, and sorting them would turn some slopes the other way. areaBox makes the
            // ordered box where one is needed.
            r = {P1.X, P1.Y, P2.X, P2.Y};
        }
    } else if (AResource->MyTag_() == 20) {
        const int l = AResource->PctLeft(), t = AResource->PctTop(), w = AResource->PctWidth(),
                  h = AResource->PctHeight();
        // The longer side gives the direction, a square counting as vertical, and the line runs
        // through the middle of the picture.
        if (w > h) {
            TopoArea.LinePosition = lpHorz;
            LinePoints = {l, t + h / 2, l + w, t + h / 2};
        } else {
            TopoArea.LinePosition = lpVert;
            LinePoints = {l + w / 2, t, l + w / 2, t + h};
        }
        movePoints = true;
        r = AResource->GetPictRect();
    } else {
        r = AResource->GetPictRect();
    }
    // Adding the scroll position makes areas independent of how far the drawing is scrolled.
    // CanJoinAt needs the same offset for the windings.
    const TPoint s = FHost.TopoScrollPos();
    const int dx = AResource->Left() + s.X, dy = AResource->Top() + s.Y;
    r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    if (movePoints)
        LinePoints = {LinePoints.X1 + dx, LinePoints.Y1 + dy, LinePoints.X2 + dx, LinePoints.Y2 + dy};
    // Growing both partners by 2 lets pictures less than 4 pixels apart overlap and so join. A
    // diagonal area holds two end points rather than a box, and growing it would move the segment.
    if (TopoArea.LinePosition != lpDiagonal)
        InflateRect(r, 2, 2);
    TopoArea.Rect = r;
}

// ---------------------------------------------------------------- join rules

bool CanJoinKinds(const TMyComponent *A, const TMyComponent *B)
{
    // The rules give the same answer for (A, B) and (B, A). BuildTopo depends on that, because it
    // asks from each side separately and stores one direction at a time. The first rule that
    // applies decides, so a pair of a transformer and a line joint never reaches the line joint
    // rule.
    const bool a80 = A->MyTag_() == 80, b80 = B->MyTag_() == 80;
    if (a80 || b80) {
        // Two elements of kind 80 are refused when they point the same way but have different
        // CommonURI values; opposite ones, or two with the same CommonURI, may join.
        if (a80 && b80)
            return !(A->Direction() == B->Direction() && A->CommonURI() != B->CommonURI());
        if (!IsLineKind(A) && !IsLineKind(B))
            return false;
        if (A->MyTag_() == 20 || B->MyTag_() == 20)
            return ElementLinePosition(A) == ElementLinePosition(B);
        return true;
    }
    if (IsTransformerKind(A) || IsGroundKind(A))
        return IsLineKind(B);
    if (IsTransformerKind(B) || IsGroundKind(B))
        return IsLineKind(A);
    if (IsLineJointKind(A))
        return IsLineOrBusKind(B);
    if (IsLineJointKind(B))
        return IsLineOrBusKind(A);
    return true;
}

namespace
{
// Both boxes first lose the 2 pixels that GetTopoArea added. For a straight line one of its long
// edges must then lie within the element's extent across the line: with edges at 48 and 52 an
// element from 30 to 70 passes, one from 49 to 51 does not. Overlap along the line is left to the
// caller, which has already intersected the boxes.
bool elementOverLine(const TTopoArea &AreaE, const TTopoArea &AreaL, TRect &Place)
{
    TRect e = AreaE.Rect;
    InflateRect(e, -2, -2);
    if (AreaL.LinePosition == lpHorz || AreaL.LinePosition == lpVert) {
        TRect l = AreaL.Rect;
        InflateRect(l, -2, -2);
        if (AreaL.LinePosition == lpHorz)
            return (e.Top <= l.Top && l.Top <= e.Bottom) || (e.Top <= l.Bottom && l.Bottom <= e.Bottom);
        return (e.Left <= l.Left && l.Left <= e.Right) || (e.Left <= l.Right && l.Right <= e.Right);
    }
    if (AreaL.LinePosition != lpDiagonal)
        return false;
    const TLinePoints p = AreaL.LinePoints();
    // Place is replaced only on success, so a refusal leaves the caller's rectangle alone.
    TRect hit = Place;
    if (!SegmentHitRect(hit, e, p.P1(), p.P2()))
        return false;
    Place = hit;
    return true;
}

// Meeting one of the three winding circles is enough, so a line that crosses only an empty corner
// of the picture does not join. A straight line is tested as the diagonal of its narrow box. The
// circles get the same shift as the areas in GetTopoArea.
bool windingMeets(const TMyComponent *T, const TTopoArea &AreaL, const TPoint &ScrollPos)
{
    auto t3 = dynamic_cast<const TTrans_3 *>(T);
    if (!t3)
        return false;
    TLinePoints seg = AreaL.LinePosition == lpDiagonal
                          ? AreaL.LinePoints()
                          : TLinePoints{AreaL.Rect.Left, AreaL.Rect.Top, AreaL.Rect.Right, AreaL.Rect.Bottom};
    const int dx = T->Left() + ScrollPos.X, dy = T->Top() + ScrollPos.Y;
    for (int w = 1; w <= 3; ++w) {
        TRect r = t3->WindingPctRect(w);
        OffsetRect(r, dx, dy);
        if (SegmentIntersectsCircle(r, seg.P1(), seg.P2()))
            return true;
    }
    return false;
}
} // namespace

// The second check of a pair, after CanJoinKinds has accepted the kinds and the caller has found
// that the areas meet. Place comes in as the common rectangle and may be narrowed here for a
// slanted line, so callers must store it after this call. Pairs without a special rule join.
bool CanJoinAt(const TMyComponent *A, const TTopoArea &AreaA, const TMyComponent *B, TRect &Place,
               const TTopoArea &AreaB, const TPoint &ScrollPos)
{
    if ((IsBreakerKind(A) || IsLineJointKind(A)) && IsLineKind(B))
        return elementOverLine(AreaA, AreaB, Place);
    if ((IsBreakerKind(B) || IsLineJointKind(B)) && IsLineKind(A))
        return elementOverLine(AreaB, AreaA, Place);
    if (IsBreakerKind(A) && IsBreakerKind(B)) {
        const ThvType ha = A->TypeHV(), hb = B->TypeHV();
        // Breakers must lie the same way and meet end to end, not side by side. Two horizontal
        // ones with a common part 4 wide and 20 high join; with 20 wide and 4 high they lie one
        // above the other and do not. Orientations other than horizontal and vertical skip the
        // shape test.
        if (ha != hb)
            return false;
        if (ha == hvHorizontal)
            return Place.Width() < Place.Height();
        if (ha == hvVertical)
            return Place.Width() > Place.Height();
        return true;
    }
    if (A->MyTag_() == 160 && IsLineOrBusKind(B))
        return windingMeets(A, AreaB, ScrollPos);
    if (B->MyTag_() == 160 && IsLineOrBusKind(A))
        return windingMeets(B, AreaA, ScrollPos);
    return true;
}

namespace
{
// A live figure drawn as the letter Pi lies upon a line along its extent.
bool piFigureUpon(const TMyComponent *D, const TTopoArea &AreaP, const TTopoArea &AreaD)
{
    if (D->MyTag_() != 400)
        return false;
    // The shape is read through the class's property table and compared by its enum name. A
    // missing property, a wrong type or a value outside the names means it is not such a figure.
    const TPropInfo *pi = D->ClassType()->FindProperty(QStringLiteral("Shape"));
    if (!pi || pi->Kind != tkEnumeration || !pi->Enum || !pi->getOrd)
        return false;
    const std::int64_t v = pi->getOrd(D);
    if (v < 0 || v >= pi->Enum->Names.size() || pi->Enum->Names.at(int(v)) != QLatin1String("mshPiFigure"))
        return false;
    if (AreaP.LinePosition == lpHorz)
        return AreaP.Rect.Left <= AreaD.Rect.Left && AreaP.Rect.Right >= AreaD.Rect.Right;
    if (AreaP.LinePosition == lpVert)
        return AreaP.Rect.Top <= AreaD.Rect.Top && AreaP.Rect.Bottom >= AreaD.Rect.Bottom;
    return false;
}
} // namespace

// Gives the signs of the join as held by P, so the two directions may differ. A breaker upon a
// line gets tsUponLine, tsChain and tsBreakLine in the line's join, while the breaker's own join
// to the line has just tsChain.
TTopoSigns JoinSigns(const TMyComponent *P, const TMyComponent *D, const TTopoArea &AreaP,
                     const TTopoArea &AreaD)
{
    TTopoSigns s;
    if (IsLineOrBusKind(P)) {
        if (IsLineOrBusKind(D)) {
            const TLinePosition a = AreaP.LinePosition, b = AreaD.LinePosition;
            bool cross = false;
            if ((a == lpHorz && b == lpVert) || (a == lpVert && b == lpHorz))
                cross = RectsCrossMargin(AreaP.Rect, AreaD.Rect);
            else if (a == lpDiagonal || b == lpDiagonal)
                cross = SegmentsCrossInside(AreaLinePoints(AreaP), AreaLinePoints(AreaD));
            // Lines that cross are not connected: without tsChain neither traceBus nor the line's
            // neighbours treat the crossing as a way. Lines that merely meet fall through and
            // become a chain join.
            if (cross)
                return TTopoSigns{tsCrossLine};
        } else if (AreaP.LinePosition != lpDiagonal) {
            const ThvType hv = D->TypeHV();
            const bool agree = (AreaP.LinePosition == lpHorz && hv == hvHorizontal) ||
                               (AreaP.LinePosition == lpVert && hv == hvVertical);
            if (RectsCrossMargin(AreaP.Rect, AreaD.Rect) || (RectsCross(AreaP.Rect, AreaD.Rect) && agree) ||
                piFigureUpon(D, AreaP, AreaD))
                s.include(tsUponLine);
        } else {
            const TLinePoints p = AreaP.LinePoints();
            TRect hit;
            // The segment must pass through the element with both ends outside it. An end inside
            // means that the line stops at the element, which is a plain chain join.
            if (SegmentHitRect(hit, AreaD.Rect, p.P1(), p.P2()) && !PtInRect(AreaD.Rect, p.P1()) &&
                !PtInRect(AreaD.Rect, p.P2()))
                s.include(tsUponLine);
        }
    }
    s.include(tsChain);
    if (IsBreakerKind(D) && s.contains(tsUponLine) && !IsGroundKind(D))
        s.include(tsBreakLine);
    return s;
}

// The five join lists are parallel, one index being one join, and JoinCount mirrors their length.
// Adding through this function keeps them in step and gives a new join the jcNotExamined mark that
// the searches look for.
void AddJoin(TTopoSection &Section, TMyComponent *Element, int ElementSection, TTopoSigns Signs,
             const TRect &Place)
{
    Section.JoinResources.push_back(Element);
    Section.JoinSections.push_back(ElementSection);
    Section.JoinPlaces.push_back(Place);
    Section.JoinTopoSigns.push_back(Signs);
    Section.JoinInChain.push_back(jcNotExamined);
    Section.JoinCount = int(Section.JoinResources.size());
}

// Returns the first match or -1. The element alone is not enough, as two segments of one polyline
// can both join the same section.
int FindJoin(const TTopoSection &Section, const TMyComponent *Element, int ElementSection)
{
    for (int i = 0; i < Section.JoinCount; ++i)
        if (Section.JoinResources[std::size_t(i)] == Element &&
            Section.JoinSections[std::size_t(i)] == ElementSection)
            return i;
    return -1;
}

// ---------------------------------------------------------------- the spatial index

namespace
{
// Sections by the cells of a coarse grid their boxes cover, so that the
// build compares each section only with the sections near it. The cells are
// one flat array filled by counting, not a map of lists: a city-sized scheme
// costs per section what a small one does.
class TSectionGrid
{
public:
    struct Entry {
        int Slot, Section;
        TRect Box;
    };

    void add(int Slot, int Section, const TRect &Box) { FEntries.push_back({Slot, Section, Box}); }

    // Sorts the entries into their cells; call once after the last add.
    void build()
    {
        FStamp.assign(FEntries.size(), 0);
        FHuge.clear();
        FStart.clear();
        FIds.clear();
        if (FEntries.empty())
            return;
        // The extent is kept in 64 bits, so the difference of two far apart int coordinates cannot
        // overflow.
        std::int64_t left = FEntries[0].Box.Left, top = FEntries[0].Box.Top, right = left, bottom = top;
        for (const Entry &e : FEntries) {
            left = std::min<std::int64_t>(left, e.Box.Left);
            top = std::min<std::int64_t>(top, e.Box.Top);
            right = std::max<std::int64_t>(right, e.Box.Right);
            bottom = std::max<std::int64_t>(bottom, e.Box.Bottom);
        }
        FLeft = left;
        FTop = top;
        // Cells of 64 pixels, coarser where the drawing is spread so wide
        // that their number would outgrow the sections.
        const std::int64_t most = std::max<std::int64_t>(4096, 4 * std::int64_t(FEntries.size()));
        FShift = 6;
        auto across = [&](std::int64_t span) { return (span >> FShift) + 1; };
        // Each step doubles the cell side. For 100 sections over 100000 x 100000 pixels the limit
        // is 4096: 64 pixel cells would make 1563 x 1563, so the shift grows to 11, which gives
        // 2048 pixel cells and 49 x 49 of them.
        while (FShift < 40 && across(right - left) * across(bottom - top) > most)
            ++FShift;
        FCols = across(right - left);
        FRows = across(bottom - top);
        FStart.assign(std::size_t(FCols * FRows + 1), 0);
        std::vector<std::uint8_t> huge(FEntries.size(), 0);
        for (std::size_t id = 0; id < FEntries.size(); ++id) {
            const TCells c = cells(FEntries[id].Box);
            // A box over too many cells would fill the index with its number, so it is kept aside
            // and compared in each query instead.
            if (c.count() > 4096) {
                huge[id] = 1;
                FHuge.push_back(int(id));
                continue;
            }
            for (std::int64_t y = c.Top; y <= c.Bottom; ++y)
                for (std::int64_t x = c.Left; x <= c.Right; ++x)
                    ++FStart[std::size_t(y * FCols + x + 1)];
        }
        for (std::size_t i = 1; i < FStart.size(); ++i)
            FStart[i] += FStart[i - 1];
        FIds.resize(std::size_t(FStart.back()));
        // A copy of the starts that moves forward as the cells are filled; FStart itself must stay
        // for the queries. This pass has to skip exactly the entries the counting pass skipped, or
        // the cells would run into each other.
        std::vector<std::int64_t> fill(FStart.begin(), FStart.end() - 1);
        for (std::size_t id = 0; id < FEntries.size(); ++id) {
            if (huge[id])
                continue;
            const TCells c = cells(FEntries[id].Box);
            for (std::int64_t y = c.Top; y <= c.Bottom; ++y)
                for (std::int64_t x = c.Left; x <= c.Right; ++x)
                    FIds[std::size_t(fill[std::size_t(y * FCols + x)]++)] = int(id);
        }
    }

    // Entries whose boxes come within Margin of Box, by slot and section.
    void query(const TRect &Box, int Margin, std::vector<const Entry *> &Out)
    {
        Out.clear();
        if (FEntries.empty())
            return;
        ++FQuery;
        const std::int64_t bl = std::int64_t(Box.Left) - Margin, bt = std::int64_t(Box.Top) - Margin,
                           br = std::int64_t(Box.Right) + Margin, bb = std::int64_t(Box.Bottom) + Margin;
        auto take = [&](int id) {
            // A box that covers several cells turns up once per cell; the stamp of the current
            // query lets it through once without clearing the array between queries.
            if (FStamp[std::size_t(id)] == FQuery)
                return;
            FStamp[std::size_t(id)] = FQuery;
            const TRect &e = FEntries[std::size_t(id)].Box;
            // Sharing a cell only makes an entry a candidate, so the boxes themselves are
            // compared, with touching edges counted as near.
            if (e.Left <= br && bl <= e.Right && e.Top <= bb && bt <= e.Bottom)
                Out.push_back(&FEntries[std::size_t(id)]);
        };
        const TCells c = cellsOf(bl, bt, br, bb);
        if (c.count() > 4096) {
            // For a query over so many cells, walking all entries is the simpler way; it includes
            // the huge ones.
            for (int id = 0; id < int(FEntries.size()); ++id)
                take(id);
        } else {
            for (std::int64_t y = c.Top; y <= c.Bottom; ++y)
                for (std::int64_t x = c.Left; x <= c.Right; ++x) {
                    const std::size_t cell = std::size_t(y * FCols + x);
                    for (std::int64_t k = FStart[cell]; k < FStart[cell + 1]; ++k)
                        take(FIds[std::size_t(k)]);
                }
            for (int id : FHuge)
                take(id);
        }
        // The order of the cells must not show in the result. BuildTopo relies on rising slots to
        // merge in the elements with a common number.
        std::sort(Out.begin(), Out.end(), [](const Entry *a, const Entry *b) {
            return a->Slot != b->Slot ? a->Slot < b->Slot : a->Section < b->Section;
        });
    }

private:
    // Cells clipped to the grid; empty (Left > Right) when outside it.
    struct TCells {
        std::int64_t Left, Top, Right, Bottom;
        std::int64_t count() const
        {
            return Left > Right || Top > Bottom ? 0 : (Right - Left + 1) * (Bottom - Top + 1);
        }
    };
    TCells cellsOf(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) const
    {
        auto clip = [](std::int64_t v, std::int64_t n) { return std::clamp<std::int64_t>(v, -1, n); };
        // Clipping to -1 and n first, then to the valid cells, makes a box outside the grid empty.
        // With 10 columns a box to the right of them gives Left 10 and Right 9, and count() is 0.
        TCells c{clip((l - FLeft) >> FShift, FCols), clip((t - FTop) >> FShift, FRows),
                 clip((r - FLeft) >> FShift, FCols), clip((b - FTop) >> FShift, FRows)};
        c.Left = std::max<std::int64_t>(c.Left, 0);
        c.Top = std::max<std::int64_t>(c.Top, 0);
        c.Right = std::min(c.Right, FCols - 1);
        c.Bottom = std::min(c.Bottom, FRows - 1);
        return c;
    }
    TCells cells(const TRect &r) const { return cellsOf(r.Left, r.Top, r.Right, r.Bottom); }

    std::vector<Entry> FEntries;
    // For each entry, the number of the last query that looked at it.
    std::vector<unsigned> FStamp;
    unsigned FQuery = 0;
    std::vector<int> FHuge;
    std::int64_t FLeft = 0, FTop = 0, FCols = 0, FRows = 0;
    int FShift = 6;
    std::vector<std::int64_t> FStart; // per cell, where its entries begin in FIds
    std::vector<int> FIds;
};
} // namespace

// ---------------------------------------------------------------- building

void TSchemeTopology::BuildTopo()
{
    // A drawing without any element returns here, before the present topology is cleared.
    bool any = false;
    for (int i = 0; i < FHost.ResourceCount() && !any; ++i)
        any = FHost.GetResource(i) != nullptr;
    if (!any)
        return;
    TTopoWait wait;
    FHost.RunAtFullScale([this] {
        // The item table of the last build is filled again in place: a
        // city-sized table would otherwise come back as fresh pages each time.
        clearItems(true);
        const int n = FHost.ResourceCount();
        // One slot per host index, left empty where there is no element. ItemOf needs this fixed
        // relation between slot and number, so slots must not be closed up.
        FTopology.assign(std::size_t(n), TTopoItem());
        const TPoint scroll = FHost.TopoScrollPos();
        // Areas and line points of every section first; the line points of
        // an item's sections lie together from pointsAt[slot].
        std::vector<TLinePoints> linePoints;
        std::vector<std::size_t> pointsAt(std::size_t(n), 0);
        auto points = [&](int slot, int section) -> TLinePoints & {
            return linePoints[pointsAt[std::size_t(slot)] + std::size_t(section)];
        };
        TSectionGrid grid;
        std::unordered_map<int, std::vector<int>> common; // CommonURI -> slots
        for (int i = 0; i < n; ++i) {
            TMyComponent *E = FHost.GetResource(i);
            if (!E)
                continue;
            fillItem(i, E);
            TTopoItem &it = FTopology[std::size_t(i)];
            if (!it.Resource)
                continue;
            pointsAt[std::size_t(i)] = linePoints.size();
            linePoints.resize(linePoints.size() + std::size_t(it.SectionCount));
            for (int q = 0; q < it.SectionCount; ++q) {
                GetTopoArea(E, q, it.Sections[std::size_t(q)].TopoArea, points(i, q));
                grid.add(i, q, areaBox(it.Sections[std::size_t(q)].TopoArea));
            }
            // Slots are added in rising order, which emitCommonUpTo needs.
            if (E->CommonURI() != 0)
                common[E->CommonURI()].push_back(i);
        }

        // All areas are known by now. The joins need a second pass, since a section may join one
        // that comes later in the list.
        grid.build();
        std::vector<const TSectionGrid::Entry *> near;
        // A section's joins are gathered first and stored once their number
        // is known: each list of the section is allocated once.
        struct TPendingJoin {
            TMyComponent *Element;
            int Section;
            TTopoSigns Signs;
            TRect Place;
        };
        std::vector<TPendingJoin> pending;
        auto addJoin = [&pending](TMyComponent *Element, int Section, TTopoSigns Signs, const TRect &Place) {
            pending.push_back({Element, Section, Signs, Place});
        };
        auto storeJoins = [&pending](TTopoSection &S) {
            if (pending.empty())
                return;
            const std::size_t count = S.JoinResources.size() + pending.size();
            S.JoinResources.reserve(count);
            S.JoinSections.reserve(count);
            S.JoinPlaces.reserve(count);
            S.JoinTopoSigns.reserve(count);
            S.JoinInChain.reserve(count);
            for (const TPendingJoin &j : pending)
                AddJoin(S, j.Element, j.Section, j.Signs, j.Place);
            pending.clear();
        };
        // Each section collects just its own side of a join; the partner stores the other side
        // when its turn comes. That is why a pair is tested twice and nothing is added to F here.
        for (int i = 0; i < n; ++i) {
            TTopoItem &it = FTopology[std::size_t(i)];
            TMyComponent *E = it.Resource;
            if (!E)
                continue;
            const bool ePoly = isPolyline(E);
            for (int q = 0; q < it.SectionCount; ++q) {
                TTopoSection &sq = it.Sections[std::size_t(q)];
                const TTopoArea &aq = sq.TopoArea;
                // Own joints: segments of one polyline sharing an end point.
                if (ePoly) {
                    const TLinePoints &p = points(i, q);
                    // Any two segments with a common end point are joined, not just neighbours in
                    // the list, so a closed polyline also joins its last segment to its first. If
                    // both ends are shared, P1 gives the place.
                    for (int r = 0; r < it.SectionCount; ++r) {
                        if (r == q)
                            continue;
                        const TLinePoints &o = points(i, r);
                        TPoint at;
                        if (p.P1() == o.P1() || p.P1() == o.P2())
                            at = p.P1();
                        else if (p.P2() == o.P1() || p.P2() == o.P2())
                            at = p.P2();
                        else
                            continue;
                        addJoin(E, r, TTopoSigns{tsChain}, around(at));
                    }
                }
                if (!ePoly && q > 0) {
                    storeJoins(sq);
                    continue;
                }
                grid.query(areaBox(aq), 1, near);
                // Pictures of one piece of equipment join without touching.
                std::vector<int> commonSlots;
                if (!ePoly && E->CommonURI() != 0 && E->MyTag_() != 20) {
                    for (int j : common[E->CommonURI()])
                        if (j != i)
                            commonSlots.push_back(j);
                }
                std::size_t ci = 0;
                // Merges the second list into the near ones so that joins are gathered in slot
                // order: near slots 3 and 9 with common slots 5 and 12 give 3, 5, 9, 12. The call
                // after the loop, with n as limit, adds those beyond the last near slot.
                auto emitCommonUpTo = [&](int slotLimit) {
                    for (; ci < commonSlots.size() && commonSlots[ci] < slotLimit; ++ci) {
                        const int j = commonSlots[ci];
                        TTopoItem &f = FTopology[std::size_t(j)];
                        if (isPolyline(f.Resource) || f.Resource->MyTag_() == 20 ||
                            !CanJoinKinds(E, f.Resource))
                            continue;
                        const TTopoArea &ar = f.Sections[0].TopoArea;
                        TRect place;
                        if (IntersectRect(place, aq.Rect, ar.Rect))
                            continue; // touching pictures were joined by the rule above
                        // The pictures do not overlap, so there is no common rectangle and the
                        // partner's whole area serves as the place.
                        addJoin(f.Resource, 0, JoinSigns(E, f.Resource, aq, ar), ar.Rect);
                    }
                };
                for (const TSectionGrid::Entry *en : near) {
                    if (en->Slot == i)
                        continue;
                    emitCommonUpTo(en->Slot);
                    TTopoItem &f = FTopology[std::size_t(en->Slot)];
                    TMyComponent *F = f.Resource;
                    if (!CanJoinKinds(E, F))
                        continue;
                    const bool fPoly = isPolyline(F);
                    const int r = en->Section;
                    const TTopoArea &ar = f.Sections[std::size_t(r)].TopoArea;
                    TRect place;
                    // Two polylines are tested by their real segments, because their widened boxes
                    // may overlap where the lines do not meet. With one polyline, a slanted
                    // segment is tested against the other's rectangle, and straight ones compare
                    // rectangles.
                    if (ePoly || fPoly) {
                        bool touch = false;
                        if (ePoly && fPoly) {
                            TPoint at;
                            touch = SegmentsIntersection(points(i, q), points(en->Slot, r), 0, at);
                            if (touch)
                                place = around(at);
                        } else if (aq.LinePosition != lpDiagonal && ar.LinePosition != lpDiagonal) {
                            touch = IntersectRect(place, aq.Rect, ar.Rect);
                        } else if (aq.LinePosition == lpDiagonal && ar.LinePosition != lpDiagonal) {
                            const TLinePoints p = aq.LinePoints();
                            touch = SegmentHitRect(place, ar.Rect, p.P1(), p.P2());
                        } else if (aq.LinePosition != lpDiagonal && ar.LinePosition == lpDiagonal) {
                            const TLinePoints p = ar.LinePoints();
                            touch = SegmentHitRect(place, aq.Rect, p.P1(), p.P2());
                        }
                        if (touch && CanJoinAt(E, aq, F, place, ar, scroll))
                            addJoin(F, r, JoinSigns(E, F, aq, ar), place);
                    } else if (IntersectRect(place, aq.Rect, ar.Rect)) {
                        if (CanJoinAt(E, aq, F, place, ar, scroll))
                            addJoin(F, 0, JoinSigns(E, F, aq, ar), place);
                    }
                }
                emitCommonUpTo(n);
                storeJoins(sq);
            }
        }
        // The order matters: the joins added for isolated elements must also be split and sorted.
        // SortJoins comes last because traceBus reads devices by their index along the line.
        JoinIsolatedElements();
        SplitLinesAtElements();
        SortJoins();
    });
}

// Gives a second chance, with a wider reach, to chain elements that joined nothing. The main pass
// is over, so both directions are added here. An element that gains a join this way is no longer
// isolated when its own turn comes.
void TSchemeTopology::JoinIsolatedElements()
{
    const TPoint scroll = FHost.TopoScrollPos();
    // The grid is made when the first isolated element needs it: most
    // schemes have none.
    TSectionGrid grid;
    bool gridBuilt = false;
    std::vector<const TSectionGrid::Entry *> near;
    for (int i = 0; i < int(FTopology.size()); ++i) {
        TTopoItem &it = FTopology[std::size_t(i)];
        TMyComponent *E = it.Resource;
        // The join count first: it lies in the table, the kind in the element.
        if (!E || it.Sections.empty() || it.Sections[0].JoinCount != 0 || !IsChainResource(E) ||
            IsLineOrBusKind(E))
            continue;
        if (!gridBuilt) {
            for (int k = 0; k < int(FTopology.size()); ++k)
                for (int s = 0; s < FTopology[std::size_t(k)].SectionCount; ++s)
                    grid.add(k, s, areaBox(FTopology[std::size_t(k)].Sections[std::size_t(s)].TopoArea));
            grid.build();
            gridBuilt = true;
        }
        TTopoArea a0 = it.Sections[0].TopoArea;
        TRect wide = areaBox(a0);
        // The box was already grown by 2, so these 4 pixels come on top. CanJoinAt below still
        // gets the original area, and a breaker beside a line must therefore meet the line by its
        // usual rule.
        InflateRect(wide, 4, 4);
        grid.query(wide, 1, near);
        for (const TSectionGrid::Entry *en : near) {
            if (en->Slot == i)
                continue;
            TTopoItem &f = FTopology[std::size_t(en->Slot)];
            TMyComponent *F = f.Resource;
            if (!F || !CanJoinKinds(E, F))
                continue;
            TTopoSection &fs = f.Sections[std::size_t(en->Section)];
            TRect place;
            if (!IntersectRect(place, wide, areaBox(fs.TopoArea)))
                continue;
            if (!CanJoinAt(E, a0, F, place, fs.TopoArea, scroll))
                continue;
            AddJoin(it.Sections[0], F, en->Section, JoinSigns(E, F, a0, fs.TopoArea), place);
            AddJoin(fs, E, 0, JoinSigns(F, E, fs.TopoArea, a0), place);
        }
    }
}

// Where an element sits at the meeting point of two lines, both lines also touch each other
// directly, and a search could pass around the element. The signs of those direct joins are
// emptied, so L1 - L2 becomes L1 - B - L2. The joins themselves stay in the lists, and counts and
// indexes do not change.
void TSchemeTopology::SplitLinesAtElements()
{
    using TTarget = std::pair<const TMyComponent *, int>;
    std::vector<TTarget> lines;
    std::vector<TTarget> seen;
    for (TTopoItem &it : FTopology) {
        TMyComponent *E = it.Resource;
        // Fewer than two joins cannot join two lines: such an element is
        // passed without reading it.
        if (!E || it.Sections.empty() || it.Sections[0].JoinCount < 2 || !IsChainResource(E) || IsLineKind(E))
            continue;
        const TTopoSection &s0 = it.Sections[0];
        const TRect eRect = s0.TopoArea.Rect;
        lines.clear();
        for (int j = 0; j < s0.JoinCount; ++j)
            if (IsLineOrBusKind(s0.JoinResources[std::size_t(j)]))
                lines.emplace_back(s0.JoinResources[std::size_t(j)], s0.JoinSections[std::size_t(j)]);
        if (lines.size() < 2)
            continue;
        // Sorted for the binary search in the inner loop.
        std::sort(lines.begin(), lines.end());
        // Each line section the element joins loses its direct joins to the
        // other line sections the element joins: walking the line's own joins
        // keeps a bus with thousands of feeders linear.
        for (int j = 0; j < s0.JoinCount; ++j) {
            const TTarget own(s0.JoinResources[std::size_t(j)], s0.JoinSections[std::size_t(j)]);
            if (!IsLineOrBusKind(own.first))
                continue;
            TTopoSection *lj = const_cast<TTopoSection *>(SectionOf(own.first, own.second));
            if (!lj)
                continue;
            seen.clear();
            // -2 means not looked up yet, -1 not found; the search for the line's join to the
            // element runs at most once per line section.
            int back = -2;
            for (int d = 0; d < lj->JoinCount; ++d) {
                const TTarget to(lj->JoinResources[std::size_t(d)], lj->JoinSections[std::size_t(d)]);
                if (to == own || !std::binary_search(lines.begin(), lines.end(), to))
                    continue;
                // Only the first join to a section counts, as FindJoin finds it.
                if (std::find(seen.begin(), seen.end(), to) != seen.end())
                    continue;
                seen.push_back(to);
                // A line joint separates its lines wherever they meet. Other elements do so only
                // where the meeting place passes RectInRect with the element's rectangle, so lines
                // that also meet elsewhere stay connected there.
                if (!IsLineJointKind(E) && !RectInRect(lj->JoinPlaces[std::size_t(d)], eRect))
                    continue;
                lj->JoinTopoSigns[std::size_t(d)] = TTopoSigns();
                if (back == -2)
                    back = FindJoin(*lj, E, 0);
                // The element now ends the line instead of lying upon it. Without this, traceBus
                // would not accept it as an exit, and with the direct join emptied the way would
                // break here.
                if (back >= 0)
                    lj->JoinTopoSigns[std::size_t(back)].exclude(tsUponLine);
            }
        }
    }
}

// Orders the joins of lines and buses along their direction: by Top for vertical sections, by Left
// for horizontal and slanted ones. JoinInChain is not exchanged, because during the build all its
// marks are still jcNotExamined; sorting a section with marks set would give them to the wrong
// joins.
void TSchemeTopology::SortJoins()
{
    for (TTopoItem &it : FTopology) {
        if (!it.Resource || !IsLineOrBusKind(it.Resource))
            continue;
        for (TTopoSection &s : it.Sections) {
            const TLinePosition lp = s.TopoArea.LinePosition;
            if (lp == lpUnknown)
                continue;
            auto key = [&](int i) {
                const TRect &r = s.JoinPlaces[std::size_t(i)];
                return lp == lpVert ? r.Top : r.Left;
            };
            for (int i = 0; i < s.JoinCount; ++i)
                for (int j = i + 1; j < s.JoinCount; ++j)
                    if (key(j) < key(i)) {
                        std::swap(s.JoinResources[std::size_t(i)], s.JoinResources[std::size_t(j)]);
                        std::swap(s.JoinSections[std::size_t(i)], s.JoinSections[std::size_t(j)]);
                        std::swap(s.JoinPlaces[std::size_t(i)], s.JoinPlaces[std::size_t(j)]);
                        std::swap(s.JoinTopoSigns[std::size_t(i)], s.JoinTopoSigns[std::size_t(j)]);
                    }
        }
    }
}

// Adds one new element to a topology already built, without a rebuild. BaseComp must be in the
// table and JoinComp must not have a number yet; otherwise nothing happens.
void TSchemeTopology::AddTopoJoin(TMyComponent *BaseComp, int BaseSection, TMyComponent *JoinComp,
                                  int JoinSection)
{
    if (FTopology.empty() || !BaseComp || !JoinComp || !ItemOf(BaseComp) || JoinComp->URI() != 0 ||
        !CanJoinKinds(BaseComp, JoinComp))
        return;
    if (BaseSection < 0 || BaseSection >= TopoSectionCount(BaseComp) || JoinSection < 0 ||
        JoinSection >= TopoSectionCount(JoinComp))
        return;
    FHost.RunAtFullScale([&] {
        const int number = int(FTopology.size()) + 1;
        const bool could = FHost.CanDropTopo();
        // The flag is held off just while the number is set, so that this change does not drop the
        // topology being extended. Its former value is put back, not simply true.
        FHost.SetCanDropTopo(false);
        JoinComp->SetURI(number);
        FHost.SetCanDropTopo(could);
        // The number is read back and checked against the host's list, because a slot is valid
        // only if it matches the element's place there.
        const int n = JoinComp->URI();
        if (n <= 0 || n > FHost.ResourceCount() || FHost.GetResource(n - 1) != JoinComp)
            return;
        FTopology.resize(std::size_t(FHost.ResourceCount()));
        fillItem(n - 1, JoinComp);
        TTopoItem &ji = FTopology[std::size_t(n - 1)];
        // All sections get their areas, although only one of them is joined here.
        for (int s = 0; s < ji.SectionCount; ++s) {
            TLinePoints lp;
            GetTopoArea(JoinComp, s, ji.Sections[std::size_t(s)].TopoArea, lp);
        }
        // Looked up after the resize above, which may move the items; a pointer taken earlier
        // could be left dangling.
        TTopoItem *bi = ItemOf(BaseComp);
        if (!bi)
            return;
        TTopoSection &bs = bi->Sections[std::size_t(BaseSection)];
        TTopoSection &js = ji.Sections[std::size_t(JoinSection)];
        TRect place;
        if (!IntersectRect(place, bs.TopoArea.Rect, js.TopoArea.Rect))
            return;
        if (!CanJoinAt(BaseComp, bs.TopoArea, JoinComp, place, js.TopoArea, FHost.TopoScrollPos()))
            return;
        // Both directions are stored, each with the signs seen from its own side, as the full
        // build would do.
        AddJoin(bs, JoinComp, JoinSection, JoinSigns(BaseComp, JoinComp, bs.TopoArea, js.TopoArea), place);
        AddJoin(js, BaseComp, BaseSection, JoinSigns(JoinComp, BaseComp, js.TopoArea, bs.TopoArea), place);
    });
}
