/*
 * Links elements by giving them jump targets and a shared number, for pairs on one canvas, pairs
 * across two canvases and the borders of two whole schemes, and keeps the remembered scroll
 * positions. LinkBorders uses most of the rest: it marks the free line ends of B, has B numbered
 * and built, matches addresses through an index of L, finds or places a mark on A and hands the
 * two ends to LinkInterMnemo. That order matters, because placing marks can drop the topology that
 * the later searches read. The palette choice and the saved positions are shared state, not kept
 * per canvas.
 */
#include "editor/MnemoLinks.h"

#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/MyScrollBox.h"
#include "elements/model/MyComp.h"
#include "foundation/vexUtils.h"
#include "topology/Topology.h"

#include <QHash>
#include <QSet>

#include <array>
#include <climits>

namespace
{

TMyScrollBox *canvasOf(const TControl *C)
{
    return C ? dynamic_cast<TMyScrollBox *>(C->Owner()) : nullptr;
}

// A missing canvas counts as unscrolled.
TPoint scrollOf(const TMyScrollBox *Box)
{
    return Box ? Box->ScrollPositions() : TPoint(0, 0);
}

// First index of every text of L: the border linking looks up thousands.
QHash<QString, int> indexOf(const QStringList &L)
{
    QHash<QString, int> h;
    h.reserve(L.size());
    // Walking backwards lets the lowest index overwrite the later ones: for {a, b, a} the entry of
    // a ends as 0.
    for (int i = int(L.size()) - 1; i >= 0; --i)
        h[L[i]] = i;
    return h;
}

// The filter tests TMA, the lookup uses ExtTMA. A join whose address is not in L does not end the
// search; the next one is tried.
int joinByExtTMA(const TMyScrollBox *Canvas, const TMyComponent *Line, int Section, const QHash<QString, int> &L)
{
    const TSchemeTopology *t = Canvas->Topology();
    for (int j = 0; j < t->GetJoinCount(Line, Section); ++j) {
        const TMyComponent *e = t->GetJoinResource(Line, Section, j);
        if (!e || IsLineJointKind(e) || IsLineOrBusKind(e) || e->TMA().isEmpty())
            continue;
        const auto it = L.constFind(e->ExtTMA());
        if (it != L.constEnd())
            return it.value();
    }
    return -1;
}

// The joint's own section comes first, then the later ones, then the earlier ones going down: with
// five sections and S = 2 the order is 2, 3, 4, 1, 0.
int sectionByExtTMA(const TMyScrollBox *Canvas, const TMyComponent *Line, int S, const QHash<QString, int> &L)
{
    const int n = TopoSectionCount(Line);
    for (int s = S; s < n; ++s)
        if (const int k = joinByExtTMA(Canvas, Line, s, L); k >= 0)
            return k;
    for (int s = S - 1; s >= 0; --s)
        if (const int k = joinByExtTMA(Canvas, Line, s, L); k >= 0)
            return k;
    return -1;
}

TMyComponent *asComp(TControl *C)
{
    return dynamic_cast<TMyComponent *>(C);
}

// The values 0 to 3 go straight to SetShapeValue, so reordering them changes how marks turn.
enum { bskHorizontalRight, bskHorizontalLeft, bskVerticalDown, bskVerticalUp };

// Where a new mark goes on the section and how it turns: the point in scheme
// coordinates, its shape and the move after placing.
struct TMarkPlace {
    TPoint At;
    int Shape = bskHorizontalRight;
    TPoint Move; // multiples of (PctWidth, PctHeight) in Units, plus Extra pixels
    // Whole mark sizes to shift by: {-1, 0} is one PctWidth to the left. The caller multiplies,
    // since the size is known only once the mark exists.
    TPoint Units;
    TPoint Extra;
};

// Tries three places in turn: where the section crosses Box, its free end, and failing both an end
// that is already joined.
TMarkPlace markPlace(const TSchemeTopology *T, TMyComponent *Line, int S, const TRect &Box)
{
    TTopoArea area;
    TLinePoints lp;
    T->GetTopoArea(Line, S, area, lp);
    // Equal spans count as horizontal.
    const bool horizontal = std::abs(lp.Y1 - lp.Y2) <= std::abs(lp.X1 - lp.X2);
    TMarkPlace m;
    TPoint f1, f2;
    // Box arrives inverted (Left above Right) when LinkBorders gathered no elements; the crossing
    // test is then skipped.
    if (Box.Left <= Box.Right && SegmentRectCrossings(f1, f2, Box, lp.P1(), lp.P2()) && !IsNullPoint(f2)) {
        m.At = f1;
        // The sides are tested in the order left, top, right, so a crossing at the top left corner
        // counts as left. On the left and top sides the mark moves back by its own size, away from
        // the box; on the other two it stays.
        if (f1.X == Box.Left) {
            m.Shape = bskHorizontalRight;
            m.Units = {-1, 0};
        } else if (f1.Y == Box.Top) {
            m.Shape = bskVerticalDown;
            m.Units = {0, -1};
        } else if (f1.X == Box.Right) {
            m.Shape = bskHorizontalLeft;
        } else {
            m.Shape = bskVerticalUp;
        }
        return m;
    }
    TPoint f;
    // At a free end the mark goes 4 pixels inwards. At the right or lower end it also moves back
    // by its own size: a mark 10 wide at the right end shifts by -10 - 4 = -14.
    if (T->FreeLineEnd(Line, S, f)) {
        m.At = f;
        if (horizontal) {
            if (f.X == std::min(lp.X1, lp.X2)) {
                m.Shape = bskHorizontalRight;
                m.Extra = {4, 0};
            } else {
                m.Shape = bskHorizontalLeft;
                m.Units = {-1, 0};
                m.Extra = {-4, 0};
            }
        } else if (f.Y == std::min(lp.Y1, lp.Y2)) {
            m.Shape = bskVerticalDown;
            m.Extra = {0, 4};
        } else {
            m.Shape = bskVerticalUp;
            m.Units = {0, -1};
            m.Extra = {0, -4};
        }
        return m;
    }
    // Neither earlier place applied: P1 is taken unless a bus is there, then P2. The mark moves
    // inwards by one size from the left or upper end and by two from the right or lower end, the
    // second one covering the mark itself.
    m.At = T->ExistsBusInPoint(Line, S, lp.P1()) ? lp.P2() : lp.P1();
    if (horizontal) {
        if (m.At.X == std::min(lp.X1, lp.X2)) {
            m.Shape = bskHorizontalRight;
            m.Units = {1, 0};
        } else {
            m.Shape = bskHorizontalLeft;
            m.Units = {-2, 0};
        }
    } else if (m.At.Y == std::min(lp.Y1, lp.Y2)) {
        m.Shape = bskVerticalDown;
        m.Units = {0, 1};
    } else {
        m.Shape = bskVerticalUp;
        m.Units = {0, -2};
    }
    return m;
}

// Does not check an index; the callers test it against MarkerCount first.
std::array<TPoint, MarkerCount> &savedPositions()
{
    static std::array<TPoint, MarkerCount> p{};
    return p;
}

} // namespace

// The scroll of A's canvas serves both directions, so A and B must be on the same canvas. With a
// scroll of 100, B at Left 40 and PctLeft 5, A gets KadrX 145.
void LinkPairPositions(TMyComponent *A, TMyComponent *B)
{
    const TPoint s = scrollOf(canvasOf(A));
    A->SetKadrX(s.X + B->Left() + B->PctLeft());
    A->SetKadrY(s.Y + B->Top() + B->PctTop());
    B->SetKadrX(s.X + A->Left() + A->PctLeft());
    B->SetKadrY(s.Y + A->Top() + A->PctTop());
}

int NextCommonURI(const TMyScrollBox *Canvas)
{
    int top = 0;
    for (int i = 0; i < Canvas->ComponentCount(); ++i)
        if (auto *c = dynamic_cast<const TMyComponent *>(Canvas->Components(i)))
            top = std::max(top, c->CommonURI());
    if (top < INT_MAX)
        return top + 1;
    // The largest is taken (a file may hold it): the least free one.
    QSet<int> used;
    for (int i = 0; i < Canvas->ComponentCount(); ++i)
        if (auto *c = dynamic_cast<const TMyComponent *>(Canvas->Components(i)))
            used.insert(c->CommonURI());
    int n = 1;
    // Ends because the set is finite: with 1, 2 and INT_MAX in use the result is 3.
    while (used.contains(n))
        ++n;
    return n;
}

void LinkPair(TMyComponent *A, TMyComponent *B)
{
    // Taken once, before either element changes. Old numbers of A and B still count, so if A holds
    // the largest, 7, the pair gets 8.
    const int c = NextCommonURI(canvasOf(A));
    A->SetCommonURI(c);
    B->SetCommonURI(c);
    LinkPairPositions(A, B);
}

TCompConnResult LinkSelection(const std::vector<TControl *> &Selection)
{
    const std::size_t n = Selection.size();
    if (n % 2 != 0)
        return ccOddCount;
    if (n > 4)
        return ccTooMany;
    // Partners are half the selection apart: with four elements, 0 goes with 2 and 1 with 3. An
    // empty selection, or a pair with a control that is not a component, links nothing there and
    // still gives ccLinked.
    const std::size_t half = n / 2;
    for (std::size_t i = 0; i < half; ++i) {
        TMyComponent *a = asComp(Selection[i]), *b = asComp(Selection[i + half]);
        if (a && b)
            LinkPair(a, b);
    }
    return ccLinked;
}

namespace
{
// A link number names one pair. An inter-scheme pair's number is fixed by
// its scheme and element; a local pair of Canvas that holds it already
// (local numbers mean nothing outside their scheme) moves to a free one.
void freeCommonURIForLink(TMyScrollBox *Canvas, int Common, const TMyComponent *A, const TMyComponent *B)
{
    // An empty KadrGo marks a local link. A and B are left out because they are about to receive
    // the number themselves.
    std::vector<TMyComponent *> local;
    for (int i = 0; i < Canvas->ComponentCount(); ++i)
        if (auto *c = dynamic_cast<TMyComponent *>(Canvas->Components(i));
            c && c != A && c != B && c->CommonURI() == Common && c->KadrGo().isEmpty())
            local.push_back(c);
    if (local.empty())
        return;
    // One new number for the whole group keeps the partners together; asking again inside the loop
    // would give each a different one.
    const int moved = NextCommonURI(Canvas);
    for (TMyComponent *c : local)
        c->SetCommonURI(moved);
}
} // namespace

int InterMnemoCommonURI(int MnemoID, int URI)
{
    // The limits keep the result non-negative and the halves apart: scheme 2 with element 5 gives
    // 131077, and both upper limits together give exactly INT_MAX, the case NextCommonURI handles
    // separately.
    if (MnemoID < 0 || MnemoID > 32767 || URI < 0 || URI > 65535)
        return -1;
    return (MnemoID << 16) | URI;
}

bool LinkInterMnemo(TMyScrollBox *C1, TMyControl *E1, TMyScrollBox *C2, TMyControl *E2, QString *Error)
{
    auto *m1 = dynamic_cast<TMyComponent *>(E1);
    auto *m2 = dynamic_cast<TMyComponent *>(E2);
    if (!C1 || !C2 || !m1 || !m2)
        return false;
    // The number comes from the first side alone, so swapping the two sides gives a different one.
    // Error is written only when this number cannot be formed, not for a missing canvas or
    // element.
    const int common = InterMnemoCommonURI(C1->MnemoID(), m1->URI());
    if (common < 0) {
        if (Error)
            *Error = QStringLiteral("Связь не установлена: номер схемы (%1) должен быть от 0 до 32767, "
                                    "идентификатор элемента (%2) от 0 до 65535.")
                         .arg(C1->MnemoID())
                         .arg(m1->URI());
        return false;
    }
    // Local holders must move before the pair takes the number, on both canvases, since the number
    // is written on both.
    freeCommonURIForLink(C1, common, m1, m2);
    if (C2 != C1)
        freeCommonURIForLink(C2, common, m1, m2);
    // FindInterMnemoJoin later recognises the link by this canvas name, together with a positive
    // number.
    m1->SetKadrGo(C2->Name());
    m2->SetKadrGo(C1->Name());
    const TPoint p1 = C1->AbsPointCoord(m1, RectCenter(m1->GetPictRect()));
    const TPoint p2 = C2->AbsPointCoord(m2, RectCenter(m2->GetPictRect()));
    m1->SetKadrX(p2.X);
    m1->SetKadrY(p2.Y);
    m2->SetKadrX(p1.X);
    m2->SetKadrY(p1.Y);
    m1->SetCommonURI(common);
    m2->SetCommonURI(common);
    return true;
}

TMyComponent *FindInterMnemoJoin(const TMyScrollBox *Canvas, const TMyComponent *Line, int Section,
                                 const QString &Name)
{
    const TSchemeTopology *t = Canvas->Topology();
    for (int j = 0; j < t->GetJoinCount(Line, Section); ++j) {
        TMyComponent *e = t->GetJoinResource(Line, Section, j);
        if (e && e->KadrGo() == Name && e->CommonURI() > 0)
            return e;
    }
    return nullptr;
}

int FindJoinByExtTMA(const TMyScrollBox *Canvas, const TMyComponent *Line, int Section, const QStringList &L)
{
    // The index is built anew on each call; loops over many sections should build it once and use
    // joinByExtTMA or sectionByExtTMA, as LinkBorders does.
    return joinByExtTMA(Canvas, Line, Section, indexOf(L));
}

int FindSectionByExtTMA(const TMyScrollBox *Canvas, const TMyComponent *Line, int S, const QStringList &L)
{
    return sectionByExtTMA(Canvas, Line, S, indexOf(L));
}

namespace
{
// Thousands of marks are placed: the canvas orders them once, at the end.
class TOrderHold
{
public:
    // A canvas that is not a TMSB gives a null FBox, and the hold then does nothing.
    explicit TOrderHold(TMyScrollBox *Box) : FBox(dynamic_cast<TMSB *>(Box))
    {
        if (FBox)
            FBox->HoldChildOrder(true);
    }
    ~TOrderHold() { release(); }
    void release()
    {
        if (FBox)
            FBox->HoldChildOrder(false);
        // Cleared so that the destructor does not end the hold a second time after an explicit
        // release.
        FBox = nullptr;
    }

private:
    TMSB *FBox;
};
} // namespace

int LinkBorders(TMyScrollBox *A, TMyScrollBox *B, const QStringList &L, const TBorderLinkHooks &Hooks)
{
    TOrderHold holdA(A), holdB(B);
    // Automatic numbering stays off while marks are placed: for B until NumberAndBuild has run,
    // for A until the end.
    A->SetAutoSetURI(false);
    B->SetAutoSetURI(false);
    // Shared by the whole program and in force while the hooks run; it is set to 0 before the
    // return, whatever it was earlier.
    PaletteChoice.tbElement = 80;
    // Marks at the free ends of B's lines.
    std::vector<std::pair<TMyComponent *, int>> sections;
    for (int i = 0; i < B->ResourceCount(); ++i)
        if (TMyComponent *line = B->GetResource(i); line && IsLineKind(line))
            for (int s = 0; s < TopoSectionCount(line); ++s)
                sections.emplace_back(line, s);
    // A placing hook that numbers drops the topology: every free end is found first.
    const TPoint sb = scrollOf(B);
    std::vector<std::pair<TMyComponent *, TPoint>> freeEnds;
    // From scheme to line coordinates: an end at X 500, with the line at Left 120 and a scroll of
    // 300, gives 80.
    for (const auto &[line, s] : sections)
        if (TPoint fp; B->Topology()->FreeLineEnd(line, s, fp))
            freeEnds.emplace_back(line, TPoint(fp.X - line->Left() - sb.X, fp.Y - line->Top() - sb.Y));
    if (Hooks.PlaceMark)
        for (const auto &[line, p] : freeEnds)
            Hooks.PlaceMark(B, line, p);
    // Numbering follows the child order.
    holdB.release();
    // The joint searches further down read B's topology as this hook leaves it.
    if (Hooks.NumberAndBuild)
        Hooks.NumberAndBuild(B);
    B->SetAutoSetURI(true);

    // A's elements by the addresses both schemes share.
    const QHash<QString, int> index = indexOf(L);
    std::vector<TMyComponent *> byAddress(std::size_t(L.size()), nullptr);
    // Starts inverted so the first element sets all four sides; if none is added it stays
    // inverted, which markPlace checks.
    TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int i = 0; i < A->ResourceCount(); ++i) {
        TMyComponent *e = A->GetResource(i);
        if (!e)
            continue;
        const QString ext = e->ExtTMA();
        const auto it = index.constFind(ext);
        if (it == index.constEnd())
            continue;
        int k = it.value();
        // A repeated address takes the next free slot only if L has the same address there. With L
        // = {a, a, b} and b's slot still free, a third element of address a reaches slot 2, finds
        // b and is skipped, and does not widen the box either.
        if (byAddress[std::size_t(k)]) {
            while (k < L.size() && byAddress[std::size_t(k)])
                ++k;
            if (k >= L.size() || L[k] != ext)
                continue;
        }
        byAddress[std::size_t(k)] = e;
        // Lines and buses stay out of the box, since markPlace looks for the point where a line
        // crosses it.
        if (!IsLineOrBusKind(e)) {
            const TRect r = e->BoundsInMnemo();
            box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                   std::max(box.Bottom, r.Bottom)};
        }
    }

    // B's border joints to the matching lines of A.
    int linked = 0;
    const TPoint sa = scrollOf(A);
    std::vector<TMyComponent *> joints;
    for (int i = 0; i < B->ResourceCount(); ++i)
        if (TMyComponent *c = B->GetResource(i); c && IsLineJointKind(c))
            joints.push_back(c);
    for (TMyComponent *c : joints) {
        TMyComponent *line = nullptr;
        int s = 0;
        // Only a joint with a single join is taken as a border end; one with more, or without a
        // line found for it, is left unlinked.
        if (B->Topology()->GetJoinCount(c, 0) != 1 || !B->Topology()->FindLine(c, line, s, flfEdgeLine) || !line)
            continue;
        const int k = sectionByExtTMA(B, line, s, index);
        if (k < 0 || !byAddress[std::size_t(k)])
            continue;
        TMyComponent *line2 = nullptr;
        int s2 = 0;
        // From the element with the shared address to the line it belongs to on A; the mark goes
        // on that section.
        if (!A->Topology()->FindLine(byAddress[std::size_t(k)], line2, s2, flfAll) || !line2)
            continue;
        // A mark already leading to B is used again, so a repeated run does not add a second one.
        // Without a PlaceMark hook only such marks can be linked.
        TMyComponent *d = FindInterMnemoJoin(A, line2, s2, B->Name());
        if (!d && Hooks.PlaceMark) {
            const TMarkPlace m = markPlace(A->Topology(), line2, s2, box);
            d = Hooks.PlaceMark(A, line2, TPoint(m.At.X - line2->Left() - sa.X, m.At.Y - line2->Top() - sa.Y));
            if (d) {
                // The new mark is entered in A's topology directly, as A is not rebuilt in this
                // loop.
                A->AddTopoJoin(line2, s2, d, 0);
                // The shape is set before PctWidth and PctHeight are read, so the shift uses the
                // size the mark has when turned.
                d->SetShapeValue(m.Shape);
                d->SetBounds(d->Left() + m.Units.X * d->PctWidth() + m.Extra.X,
                             d->Top() + m.Units.Y * d->PctHeight() + m.Extra.Y, d->Width(), d->Height());
            }
        }
        // A goes first, so the number is made from A's scheme number and the mark's URI. A refused
        // pair is not counted and its hints stay as they were.
        if (!d || !LinkInterMnemo(A, d, B, c))
            continue;
        // A hint already present is kept.
        if (d->MyHint().isEmpty())
            d->SetMyHint(QStringLiteral("На ") + B->MnmName());
        if (c->MyHint().isEmpty())
            c->SetMyHint(QStringLiteral("На ") + A->MnmName());
        ++linked;
    }
    PaletteChoice.tbElement = 0;
    A->SetAutoSetURI(true);
    return linked;
}

TPoint SavedScrollPosition(int Index)
{
    // An index out of range reads as the origin, whereas SaveToXY and GoToXY ignore it.
    return Index >= 0 && Index < MarkerCount ? savedPositions()[std::size_t(Index)] : TPoint(0, 0);
}

void SaveToXY(TMyScrollBox *Canvas, int Index)
{
    if (Canvas && Index >= 0 && Index < MarkerCount)
        savedPositions()[std::size_t(Index)] = Canvas->ScrollPositions();
}

void GoToXY(TMyScrollBox *Canvas, int Index)
{
    if (!Canvas || Index < 0 || Index >= MarkerCount)
        return;
    // The position may have been saved from another canvas; it is applied as it is.
    const TPoint p = savedPositions()[std::size_t(Index)];
    Canvas->HorzScrollBar()->SetPosition(p.X);
    Canvas->VertScrollBar()->SetPosition(p.Y);
}

int WheelScrollStep(int AngleDelta)
{
    // Dividing by 120.0 keeps part notches until the rounding: 360 gives 3 notches and 24 pixels,
    // while 40 gives a third of a notch and no scroll.
    return 8 * RoundHalfAway(AngleDelta / 120.0);
}
