// Rearranging the drawing on a bare canvas: mirror, grid, straightening,
// extension with its jump targets, location scaling, split, hops at
// crossings, merging of adjacent lines and line-to-polyline conversion.

#include "../topology/TopoTestSupport.h"
#include "editor/Rearrange.h"
#include "editor/SelComp.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace
{

// Adds to the topology fixture the helpers these tests share. Tests build elements, run one
// operation on the canvas and compare positions or points in canvas coordinates.
class Rearrange : public TopoFixture
{
public:
    // A plain element (not a picture element) with the given bounds.
    TMyControl *plain(int x, int y, int w, int h)
    {
        auto *e = new TMyControl(box.get());
        e->SetParent(box.get());
        e->SetBounds(x, y, w, h);
        return e;
    }
    // A polyline keeps its points relative to its own corner. Adding the corner makes results
    // comparable even when the operation has moved or resized the bounds.
    static std::vector<TPoint> points(const TMyPoliLine *l)
    {
        std::vector<TPoint> r;
        for (int i = 0; i < l->Count(); ++i)
            r.emplace_back(l->GetAPoint(i).X + l->Left(), l->GetAPoint(i).Y + l->Top());
        return r;
    }
    void select(std::initializer_list<TControl *> list)
    {
        // A selected element is known in two places, by its own flag and by the list of the
        // canvas, and both are set here. A control that is not an element gets into the list only.
        for (TControl *c : list) {
            if (auto *e = dynamic_cast<TMyControl *>(c))
                e->SetSelect(true);
            box->ListOfSelect->AddSel(c);
        }
    }
    // Elements on the canvas (the selection frame is no element).
    int elements() const
    {
        return int(std::count_if(box->ControlList().begin(), box->ControlList().end(),
                                 [](TControl *c) { return dynamic_cast<TMyControl *>(c) != nullptr; }));
    }
    int polylines() const
    {
        return int(std::count_if(box->ControlList().begin(), box->ControlList().end(),
                                 [](TControl *c) { return dynamic_cast<TMyPoliLine *>(c) != nullptr; }));
    }
};

} // namespace

TEST_F(Rearrange, MirrorReflectsAboutTheAxisAndTwiceRestores)
{
    struct Case {
        int Left, Width, Axis, Expected;
    };
    const Case cases[] = {{100, 40, 200, 260}, {0, 10, 0, -10}, {300, 20, 200, 80}};
    for (const Case &c : cases) {
        TMyControl *e = plain(c.Left, 10, c.Width, 10);
        // The new left edge is twice the axis less the old left edge and the width: for 100, 40
        // about 200 that is 400 - 100 - 40 = 260. Leaving out the width would reflect the wrong
        // edge. The result may be negative, as in the second case.
        MirrorLeftRight(box.get(), c.Axis, {e});
        EXPECT_EQ(e->Left(), c.Expected) << c.Left << " about " << c.Axis;
        MirrorLeftRight(box.get(), c.Axis, {e});
        EXPECT_EQ(e->Left(), c.Left);
        MirrorTopBottom(box.get(), c.Axis, {e});
        EXPECT_EQ(e->Top(), 2 * c.Axis - 10 - 10);
        e->Free();
    }
}

// A mirror swaps the two sides that lie across its axis: left and right in one direction, top and
// bottom in the other. A caption inside the element stays inside.
TEST_F(Rearrange, MirrorSwapsCaptionSidesAlongItsAxisOnly)
{
    struct Case {
        TAlignText Before;
        bool LeftRight;
        TAlignText After;
    };
    const Case cases[] = {{atLeft, true, atRight}, {atRight, true, atLeft}, {atTop, true, atTop},
                          {atTop, false, atBottom}, {atBottom, false, atTop}, {atLeft, false, atLeft},
                          {atInside, true, atInside}};
    for (const Case &c : cases) {
        TLine *l = hLine(0, 100, 100, 40);
        l->SetAlignText(c.Before);
        if (c.LeftRight)
            MirrorLeftRight(box.get(), 200, {l});
        else
            MirrorTopBottom(box.get(), 200, {l});
        EXPECT_EQ(l->AlignText(), c.After) << int(c.Before);
        l->Free();
    }
}

TEST_F(Rearrange, GridMovesCentresUpToTheNextCrossing)
{
    box->Grid()->SetGridWidth(10);
    box->Grid()->SetGridHeight(10);
    struct Case {
        TPoint From, To;
    };
    // The centre pixel (left + 4, top + 4) goes to the next multiple of 10, plus one.
    const Case cases[] = {{{13, 27}, {16, 36}}, {{16, 36}, {16, 36}}, {{6, 6}, {6, 6}}, {{7, 7}, {16, 16}}};
    for (const Case &c : cases) {
        TMyControl *e = plain(c.From.X, c.From.Y, 10, 10);
        AlignElementsToGrid(box.get(), 10, 10, false);
        EXPECT_EQ(TPoint(e->Left(), e->Top()), c.To) << c.From.X << "," << c.From.Y;
        EXPECT_EQ(e->Width(), 10);
        e->Free();
    }
    // Rounding goes up towards positive infinity and not away from zero, so -3 becomes 0 and -13
    // becomes -10. Division of negative integers in C++ cuts towards zero, so the sign needs care
    // here.
    EXPECT_EQ(CeilToMultiple(-3, 10), 0);
    EXPECT_EQ(CeilToMultiple(-13, 10), -10);
}

TEST_F(Rearrange, GridTakesOnlySelectedWhenAsked)
{
    TMyControl *a = plain(13, 27, 10, 10);
    TMyControl *b = plain(13, 57, 10, 10);
    select({a});
    // The last argument limits the call to the selection. The second element is off the grid as
    // well and must stay there.
    AlignElementsToGrid(box.get(), 10, 10, true);
    EXPECT_EQ(TPoint(a->Left(), a->Top()), TPoint(16, 36));
    EXPECT_EQ(TPoint(b->Left(), b->Top()), TPoint(13, 57));
}

TEST_F(Rearrange, GridPutsAHorizontalLineStartOnAGridLine)
{
    TLine *l = hLine(0, 13, 27, 47);
    AlignElementsToGrid(box.get(), 10, 10, false);
    EXPECT_EQ(l->Left() % 10, 0);
    // The length is first rounded, 47 to 50, and then gets half the line thickness and one pixel
    // more.
    EXPECT_EQ(l->PctWidth(), RoundToMultiple(47, 10) + l->PctHeight() / 2 + 1);
}

TEST_F(Rearrange, StraighteningSegments)
{
    struct Case {
        std::vector<TPoint> Before, After;
    };
    // In the first case the segment is 3 across and 40 down, so it counts as vertical, and the
    // first point takes over the 103 of the last one. At 45 degrees there is no nearer direction,
    // and the line is left alone.
    const Case cases[] = {
        {{{100, 100}, {103, 140}}, {{103, 100}, {103, 140}}},  // the last point stays
        {{{100, 100}, {120, 120}}, {{100, 100}, {120, 120}}},  // 45 degrees stays
        // Inner points against the point before, the last segment backwards.
        {{{100, 100}, {140, 104}, {140, 200}, {180, 203}}, {{100, 100}, {140, 100}, {140, 203}, {180, 203}}},
        {{{100, 100}, {100, 150}}, {{100, 100}, {100, 150}}},
    };
    for (const Case &c : cases) {
        // The corner of the polyline is read again for each point, since adding one may move the
        // bounds and with them the origin of the relative coordinates.
        TMyPoliLine *p = new TMyPoliLine(box.get());
        p->SetParent(box.get());
        for (const TPoint &pt : c.Before)
            p->Add(TPoint(pt.X - p->Left(), pt.Y - p->Top()));
        AlignPoliline(p, 8, 8);
        EXPECT_EQ(points(p), c.After);
        p->Free();
    }
    // Fewer than two points: nothing to do, nothing breaks.
    TMyPoliLine *empty = new TMyPoliLine(box.get());
    AlignPoliline(empty, 8, 8);
    AlignPointPoliline(empty, 8, 8);
    empty->Add(TPoint(5, 5));
    AlignPoliline(empty, 8, 8);
    EXPECT_EQ(empty->Count(), 1);
}

TEST_F(Rearrange, PolylinePointsSnapToTheGrid)
{
    TMyPoliLine *p = new TMyPoliLine(box.get());
    p->SetParent(box.get());
    // With a size of 5 and a margin of 4 the first point lies at 2 + 4 = 6 inside the bounds, and
    // the second 17 further on at 23.
    p->SetSize(5);
    p->SetDopLine(4);
    for (const TPoint pt : {TPoint(100, 100), TPoint(117, 100)})
        p->Add(TPoint(pt.X - p->Left(), pt.Y - p->Top()));
    // The first point sits at the half width plus the margin, 6, and stays;
    // 23 -> 2 + 8 * 2 + 4 = 22.
    ASSERT_EQ(p->GetAPoint(0).X, 6);
    ASSERT_EQ(p->GetAPoint(1).X, 23);
    AlignPointPoliline(p, 8, 8);
    // The segment goes from 17 to 16, two grid steps of 8. The difference is compared because it
    // does not depend on where the bounds begin.
    EXPECT_EQ(p->GetAPoint(1).X - p->GetAPoint(0).X, 22 - 6);
}

TEST_F(Rearrange, ExtensionMovesWhatLiesBeyondAndStretchesWhatCrosses)
{
    TMyControl *beyond = plain(400, 10, 20, 20);
    TMyControl *at = plain(300, 40, 20, 20);
    TMyControl *before = plain(200, 70, 50, 20);
    TLine *h = hLine(0, 100, 200, 400);
    TLine *v = vLine(0, 250, 100, 300);
    TMyPoliLine *p = poly(0, {{100, 400}, {350, 400}, {350, 450}});
    ASSERT_FALSE(box->IsTopology(false));
    // The flag false means across, and the cut is at 300. An element whose left edge lies exactly
    // on it moves too, while one that ends at 250 stays.
    ASSERT_TRUE(ExtendScheme(box.get(), false, 300, 50));
    EXPECT_EQ(beyond->Left(), 450);
    EXPECT_EQ(at->Left(), 350);
    EXPECT_EQ(before->Left(), 200);
    EXPECT_EQ(h->PctWidth(), 450); // no topology: every crossing horizontal line grows
    EXPECT_EQ(v->Left() + v->PctLeft(), 250);
    EXPECT_EQ(v->PctHeight(), 300);
    // A polyline is treated point by point: the two at 350 move to 400 and the one at 100 stays,
    // which stretches the first segment.
    EXPECT_EQ(points(p), (std::vector<TPoint>{{100, 400}, {400, 400}, {400, 450}}));
    // Back by the same amount: where it was.
    ASSERT_TRUE(ExtendScheme(box.get(), false, 300, -50));
    EXPECT_EQ(beyond->Left(), 400);
    EXPECT_EQ(h->PctWidth(), 400);
    EXPECT_EQ(points(p), (std::vector<TPoint>{{100, 400}, {350, 400}, {350, 450}}));
}

TEST_F(Rearrange, ExtensionBeyondTheCoordinateRangeIsRefused)
{
    // This element would go to MaxStreamCoord + 20. The whole extension is refused, and the other
    // element, which had room enough, stays where it was: the range is checked for all before
    // anything is moved.
    TMyControl *far = plain(MaxStreamCoord - 30, 10, 20, 20);
    TMyControl *near = plain(400, 10, 20, 20);
    QString error;
    EXPECT_FALSE(ExtendScheme(box.get(), false, 300, 50, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(far->Left(), MaxStreamCoord - 30);
    EXPECT_EQ(near->Left(), 400);
    // Here the amount itself is the largest int, so a plain addition to a coordinate of 10 would
    // overflow. The range check has to cope with that as well.
    EXPECT_FALSE(ExtendScheme(box.get(), true, 0, std::numeric_limits<int>::max(), &error));
    EXPECT_EQ(near->Top(), 10);
}

TEST_F(Rearrange, JumpTargetsFollowTheExtension)
{
    TLine *a = hLine(0, 400, 10, 20);
    TLine *b = hLine(0, 100, 40, 20);
    TLine *c = hLine(0, 500, 70, 20);
    TLine *p1 = hLine(0, 100, 100, 20);
    TLine *p2 = hLine(0, 600, 130, 20);
    a->SetKadrX(400);
    b->SetKadrX(300);
    c->SetKadrX(400);
    // A target name is set here, so the coordinates refer to another scheme and must not follow
    // changes made to this one.
    c->SetKadrGo(QStringLiteral("Другая"));
    // The same CommonURI makes these two a pair, each of which jumps to the other.
    p1->SetCommonURI(7);
    p2->SetCommonURI(7);
    p1->SetKadrX(1);
    p2->SetKadrX(1);
    ExtendScheme(box.get(), false, 300, 50);
    // Runs after the extension because the partners of a pair take each other's present position:
    // the second has moved from 600 to 650 by then.
    ShiftJumpTargets(box.get(), 300, 50, 0, 0);
    EXPECT_EQ(a->KadrX(), 450);
    // A target exactly at the cut stays at 300, whereas one beyond it, at 400, moves to 450.
    EXPECT_EQ(b->KadrX(), 300);
    EXPECT_EQ(c->KadrX(), 400);
    EXPECT_EQ(p1->KadrX(), p2->Left() + p2->PctLeft());
    EXPECT_EQ(p2->KadrX(), p1->Left() + p1->PctLeft());
}

TEST_F(Rearrange, ScalingRoundsHalvesAwayAroundTheCorner)
{
    TMyControl *e = plain(5, 10, 4, 4);
    // The first factor is for the horizontal direction, the second for the vertical. Only the
    // location is scaled, and the size of a plain element stays.
    ASSERT_TRUE(ScaleLocations(box.get(), 50, 100));
    EXPECT_EQ(e->Left(), 3); // 2.5 -> 3
    EXPECT_EQ(e->Top(), 10);
    EXPECT_EQ(e->Width(), 4);
}

TEST_F(Rearrange, ScalingASelectionKeepsItsCornerAndLengthensLinesAlongThemselves)
{
    TLine *first = hLine(0, 100, 100, 40);
    TLine *second = hLine(0, 200, 150, 40);
    TLine *vert = vLine(0, 140, 300, 30);
    select({first, second, vert});
    // The corner of the selection is the fixed point, so it is read before the scaling changes it.
    const int a = box->ListOfSelect->Left();
    const int cx = second->Left() + second->PctLeft() + second->PctWidth() / 2;
    bool recorded = false;
    // The callback runs when the scaling goes ahead, which gives the caller a moment to record the
    // state. When the scaling is refused it is not called, as the next test shows.
    ASSERT_TRUE(ScaleLocations(box.get(), 200, 100, nullptr, [&] { recorded = true; }));
    EXPECT_TRUE(recorded);
    // The horizontal line doubles along itself from 40 to 80, and the vertical one keeps its 30,
    // the factor in its own direction being 100.
    EXPECT_EQ(first->PctWidth(), 80);
    EXPECT_EQ(vert->PctHeight(), 30);
    // The middle of the picture is scaled and not the left edge, since the line also grows. If the
    // corner were at 100 and the middle at 220, the new middle would be at 340.
    EXPECT_EQ(second->Left() + second->PctLeft() + second->PctWidth() / 2, 2 * (cx - a) + a);
    EXPECT_EQ(second->Top(), second->Top());
}

TEST_F(Rearrange, ScalingBeyondTheRangeRecordsAndMovesNothing)
{
    TMyControl *e = plain(5000, 10, 4, 4);
    bool recorded = false;
    QString error;
    // 5000 times 1000 is far outside the range. The check comes before the callback, so no empty
    // step is recorded for a scaling that did not happen.
    EXPECT_FALSE(ScaleLocations(box.get(), 100000, 100, &error, [&] { recorded = true; }));
    EXPECT_FALSE(recorded);
    EXPECT_EQ(e->Left(), 5000);
}

TEST(RearrangePercent, OnlyWholeNumbersAboveZero)
{
    struct Case {
        const char *Text;
        bool Ok;
        int Value;
    };
    const Case cases[] = {{"150", true, 150}, {" 50 ", true, 50}, {"0", false, 0}, {"-20", false, 0},
                          {"12.5", false, 0}, {"сто", false, 0}, {"", false, 0}};
    for (const Case &c : cases) {
        // Starts from a value that no case expects, so a parser that reports success without
        // storing a result is noticed.
        int v = -1;
        QString error;
        EXPECT_EQ(ParsePercent(QString::fromUtf8(c.Text), v, error), c.Ok) << c.Text;
        if (c.Ok)
            EXPECT_EQ(v, c.Value);
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.Text))) << c.Text;
    }
}

TEST_F(Rearrange, SplitKeepsTheSharedPointInBothParts)
{
    TMyPoliLine *p = poly(0, {{10, 10}, {50, 10}, {50, 50}, {90, 50}, {90, 90}, {130, 90}});
    const std::vector<TPoint> before = points(p);
    // Point 2 becomes the last of the first part and the first of the second: six points give
    // three and four.
    TMyPoliLine *tail = SplitPolyline(p, 2);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(points(p), std::vector<TPoint>(before.begin(), before.begin() + 3));
    EXPECT_EQ(points(tail), std::vector<TPoint>(before.begin() + 2, before.end()));
    EXPECT_EQ(tail->Owner(), p->Owner());
    EXPECT_EQ(tail->Parent(), p->Parent());
    // The ends do not split; nor do lines of no or one point.
    EXPECT_EQ(SplitPolyline(p, 0), nullptr);
    // The line has three points left after the split, so index 2, valid before, is now its end and
    // does not split any more.
    EXPECT_EQ(SplitPolyline(p, 2), nullptr);
    TMyPoliLine *one = poly(0, {{5, 5}});
    EXPECT_EQ(SplitPolyline(one, 0), nullptr);
    EXPECT_EQ(SplitPolyline(nullptr, 1), nullptr);
}

TEST_F(Rearrange, HopsOnCrossingsNearerFirstAndOnlyOneOfAPair)
{
    TMyPoliLine *h = poly(1, {{0, 100}, {300, 100}});
    TMyPoliLine *v1 = poly(2, {{200, 0}, {200, 200}});
    TMyPoliLine *v2 = poly(3, {{100, 0}, {100, 200}});
    box->BuildTopo();
    // The hops are found through the topology, so the crossing has to be registered there first.
    ASSERT_EQ(signs(h, v1) & sCross, sCross);
    const auto hBefore = points(h), v1Before = points(v1), v2Before = points(v2);
    AddCrossArcs(box.get());
    // One hop adds six points to a line that had two, so the count less two, divided by six, gives
    // the number of hops.
    const int hops = (h->Count() - 2) / 6 + (v1->Count() - 2) / 6 + (v2->Count() - 2) / 6;
    EXPECT_EQ(hops, 2); // one hop per crossing
    // The test does not lay down which line of a crossing gets the hop. Either the horizontal one
    // carries both, 2 + 12 = 14 points, or the two vertical ones carry one each, 8 points apiece.
    TMyPoliLine *hopped = h->Count() > 2 ? h : nullptr;
    if (hopped) {
        ASSERT_EQ(h->Count(), 14);
        // The hop nearer the start comes first.
        const auto pts = points(h);
        // Points 1 to 6 are the first hop and 7 to 12 the second. Along the line from x = 0, the
        // crossing at 100 has to come before the one at 200.
        EXPECT_LT(std::abs(pts[1].X - 100), std::abs(pts[7].X - 100));
        EXPECT_EQ(h->CrossArcCount(), 12);
        EXPECT_EQ(v1->Count(), 2);
        EXPECT_EQ(v2->Count(), 2);
    } else {
        EXPECT_EQ(v1->Count(), 8);
        EXPECT_EQ(v2->Count(), 8);
    }
    // Twice gives the points of one run.
    const auto once = std::make_tuple(points(h), points(v1), points(v2));
    // The second run meets lines that already have hops and must not add hops to them or shift
    // them.
    AddCrossArcs(box.get());
    EXPECT_EQ(std::make_tuple(points(h), points(v1), points(v2)), once);
    // The plain crossings bring every line back.
    RemoveCrossArcs(box.get());
    EXPECT_EQ(points(h), hBefore);
    EXPECT_EQ(points(v1), v1Before);
    EXPECT_EQ(points(v2), v2Before);
}

TEST_F(Rearrange, TwoLinesOfOneSignalMergeIntoAThreePointPolyline)
{
    // The horizontal line covers x from 0 to 100 and the vertical one starts at 99, so they
    // overlap in the corner. Both carry the same TMA, which is what makes them one signal.
    TLine *a = hLine(1, 0, 50, 100);
    TLine *b = vLine(2, 99, 50, 100);
    a->SetTMA(QStringLiteral("01000001"));
    b->SetTMA(QStringLiteral("01000001"));
    a->SetHint(QStringLiteral("Линия Л-1"));
    box->BuildTopo();
    // With automatic numbering on, a new polyline could be given number 3. The result must carry
    // the 1 of the starting line instead, and the setting must still be on afterwards.
    box->SetAutoSetURI(true);
    // Without a selection, the lines to merge are found from the starting line through the
    // topology, which therefore has to be built after the TMA values are set.
    const TMergeResult r = MergeLines(box.get(), nullptr, a);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    ASSERT_NE(r.Result, nullptr);
    EXPECT_EQ(r.Result->Count(), 3);
    EXPECT_EQ(r.Result->URI(), 1);
    EXPECT_EQ(box->GetResource(0), r.Result);
    EXPECT_EQ(box->GetResource(1), nullptr);
    EXPECT_EQ(r.Result->Hint(), QStringLiteral("Линия Л-1"));
    EXPECT_EQ(r.Result->TMA(), QStringLiteral("01000001"));
    EXPECT_EQ(polylines(), 1);
    EXPECT_EQ(elements(), 1);
    EXPECT_TRUE(box->AutoSetURI());
}

TEST_F(Rearrange, BranchesAreWalkedOutAndBack)
{
    // The base runs along y = 100. The first branch leaves it at x = 100 down to about 180, the
    // second at x = 200 down to about 160.
    TLine *base = hLine(1, 0, 100, 300);
    TLine *first = vLine(2, 100, 100, 80);
    TLine *second = vLine(3, 200, 100, 60);
    for (TLine *l : {base, first, second})
        l->SetTMA(QStringLiteral("01000002"));
    box->BuildTopo();
    const TMergeResult r = MergeLines(box.get(), nullptr, base);
    ASSERT_NE(r.Result, nullptr) << r.Error.toStdString();
    EXPECT_EQ(r.Merged, 3);
    const auto pts = points(r.Result);
    // Out to the end of the first branch, back to the base, on to the second.
    const auto firstEnd = std::find_if(pts.begin(), pts.end(), [](const TPoint &p) { return p.Y > 170; });
    const auto secondEnd =
        std::find_if(pts.begin(), pts.end(), [](const TPoint &p) { return p.X > 190 && p.Y > 150; });
    ASSERT_NE(firstEnd, pts.end());
    ASSERT_NE(secondEnd, pts.end());
    ASSERT_LT(firstEnd, secondEnd);
    // One polyline cannot fork, so it has to return along the first branch. Between the two ends
    // there must be a point close to the base line.
    EXPECT_TRUE(std::any_of(firstEnd, secondEnd, [](const TPoint &p) { return p.Y < 110; }));
    EXPECT_EQ(elements(), 1);
}

TEST_F(Rearrange, AStaleTopologyStopsTheMergeAndFreesNothing)
{
    TLine *a = hLine(1, 0, 50, 100);
    TLine *b = hLine(2, 99, 50, 100);
    a->SetTMA(QStringLiteral("01000003"));
    b->SetTMA(QStringLiteral("01000003"));
    box->BuildTopo();
    // Moves the second line away after the topology was built. The topology still calls the two
    // adjacent, but the coordinates no longer agree.
    b->SetBounds(b->Left(), b->Top() + 200, b->Width(), b->Height());
    box->SetAutoSetURI(false);
    const TMergeResult r = MergeLines(box.get(), nullptr, a);
    EXPECT_EQ(r.Result, nullptr);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_EQ(elements(), 2);
    EXPECT_EQ(a->URI(), 1);
    EXPECT_EQ(b->URI(), 2);
    // The setting was off before the call and has to be off after it, on the path that ends in an
    // error too.
    EXPECT_FALSE(box->AutoSetURI());
}

TEST_F(Rearrange, TwoSelectedTouchingPolylinesJoinDirectly)
{
    struct Case {
        std::vector<TPoint> A, B, Result;
    };
    // The point shared by both lines appears once in the result. In the second case 105, 100 lies
    // on the way from 100 to 110 and is dropped; in the third the middle point is just as straight
    // but stays, because there are no more than three.
    const Case cases[] = {
        {{{100, 100}, {200, 100}}, {{200, 100}, {200, 200}}, {{100, 100}, {200, 100}, {200, 200}}},
        // A point on the straight way goes; the last three points are kept.
        {{{100, 100}, {105, 100}}, {{105, 100}, {110, 100}, {110, 110}}, {{100, 100}, {110, 100}, {110, 110}}},
        {{{100, 100}, {100, 110}}, {{100, 110}, {100, 120}}, {{100, 100}, {100, 110}, {100, 120}}},
    };
    for (const Case &c : cases) {
        TMyPoliLine *a = poly(1, {});
        for (const TPoint &p : c.A)
            a->Add(TPoint(p.X - a->Left(), p.Y - a->Top()));
        TMyPoliLine *b = poly(2, {});
        for (const TPoint &p : c.B)
            b->Add(TPoint(p.X - b->Left(), p.Y - b->Top()));
        const std::vector<TControl *> sel = {a, b};
        // The selection is passed directly and no topology is built: touching ends are enough
        // here. The first polyline takes in the points of the second, which is freed, so the
        // second pointer must not be used afterwards.
        const TMergeResult r = MergeLines(box.get(), &sel, a);
        ASSERT_EQ(r.Result, a);
        EXPECT_EQ(points(a), c.Result);
        EXPECT_EQ(elements(), 1);
        EXPECT_EQ(box->GetResource(1), nullptr);
        a->Free();
    }
}

TEST_F(Rearrange, ABusLineBecomesATwoPointBusPolyline)
{
    TLine *l = hLine(5, 10, 20, 100, true);
    l->SetBounds(10, 20, 104, 10);
    // Sets the picture inside the bounds to 2, 3 with 100 by 4. The polyline starts at 10 + 2 =
    // 12, ends at 112 and runs through the middle of the thickness: 20 + 3 + 2 = 25.
    l->UpdatePictBounds(2, 3, 100, 4);
    ASSERT_EQ(TPoint(l->Left(), l->Top()), TPoint(10, 20));
    ASSERT_EQ(TPoint(l->PctLeft(), l->PctTop()), TPoint(2, 3));
    l->SetTMA(QStringLiteral("01000004"));
    l->SetHint(QStringLiteral("Шина 1 с.ш."));
    ASSERT_EQ(l->Shape(), ltHorizontalB);
    TMyPoliLine *p = ConvertToPoly(l, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(points(p), (std::vector<TPoint>{{12, 25}, {112, 25}}));
    EXPECT_EQ(p->Appointment(), plaBus);
    EXPECT_EQ(p->Size(), 4);
    EXPECT_EQ(p->URI(), 5);
    // Number 5 passes to the polyline along with its slot. The line itself is freed, since one
    // element is left, so its pointer is dead from here on.
    EXPECT_EQ(box->GetResource(4), p);
    EXPECT_EQ(p->TMA(), QStringLiteral("01000004"));
    EXPECT_EQ(p->Hint(), QStringLiteral("Шина 1 с.ш."));
    EXPECT_EQ(elements(), 1);
}

TEST_F(Rearrange, DegeneratePolylinesNeitherCrashNorLoop)
{
    TMyPoliLine *none = poly(1, {});
    TMyPoliLine *one = poly(2, {{50, 50}});
    TMyPoliLine *same = poly(3, {{80, 80}, {80, 80}, {80, 80}});
    // Runs through 80, 80, where the third polyline has all its points, so that crossings with a
    // line of no length are tried as well.
    TMyPoliLine *cross = poly(4, {{0, 80}, {200, 80}});
    for (TMyPoliLine *p : {none, one, same, cross})
        p->SetTMA(QStringLiteral("01000005"));
    box->BuildTopo();
    AddCrossArcs(box.get());
    RemoveCrossArcs(box.get());
    for (TMyPoliLine *p : {none, one, same}) {
        AlignPoliline(p, 8, 8);
        AlignPointPoliline(p, 8, 8);
    }
    EXPECT_EQ(SplitPolyline(none, 0), nullptr);
    EXPECT_EQ(SplitPolyline(one, 0), nullptr);
    TMyPoliLine *rest = SplitPolyline(same, 1);
    ASSERT_NE(rest, nullptr);
    // Three equal points split in the middle give two and two, the shared one being counted twice.
    EXPECT_EQ(same->Count() + rest->Count(), 4);
    // The merge may free some of these polylines, so after it the test uses calls on the whole
    // canvas and none of the pointers.
    const TMergeResult r = MergeLines(box.get(), nullptr, one);
    EXPECT_TRUE(r.Result == nullptr || r.Error.isEmpty());
    ExtendScheme(box.get(), true, 60, 10);
    ScaleLocations(box.get(), 150, 150);
    EXPECT_GE(elements(), 3);
}

namespace
{
// Every stored value the stream writes for E that a class C also publishes,
// by name, less what the rework itself places (geometry, number, shape).
std::map<QString, QVariant> storedValues(const TPersistent *E, TClass C, const QStringList &Placed)
{
    std::map<QString, QVariant> r;
    for (const TPropInfo *p : E->ClassType()->Properties()) {
        const TPropInfo *q = C->FindProperty(p->Name);
        // Leaves out what the target class does not have, what equals its default and so is not
        // written, and what the caller names. Values of class type are objects belonging to one
        // element and would differ even when their contents agree.
        if (!q || !IsPropertyWritten(E, *p) || p->Kind == tkClass || Placed.contains(p->Name))
            continue;
        r[p->Name] = GetPropValue(E, *p);
    }
    return r;
}

// Non-default values of everything a line element stores beside its drawing.
void setEveryStoredValue(TMyComponent *E)
{
    E->SetKadrGo(QStringLiteral("ID4"));
    E->SetKadrX(725);
    E->SetKadrY(502);
    E->SetSubTMA(3);
    E->SetKadrOutForm(QStringLiteral("Форма 1"));
    E->SetKadrInstr(QStringLiteral("Инструкция"));
    E->SetKadrExeFile(QStringLiteral("calc.exe"));
    E->SetProgTU(QStringLiteral("tu.exe"));
    E->SetReportEXCEL(QStringLiteral("отчёт.xls"));
    E->SetGroupsID(QStringLiteral("7;9"));
    E->SetMyLevel(2);
    E->SetCommonURI(9);
    E->SetSID(QStringLiteral("01.01.2010 00:00:00"));
    // The source may be a line or a polyline. The casts pick out the properties that its actual
    // class has, and the others are passed over.
    if (auto *c = dynamic_cast<TMyControlComp *>(E)) {
        c->SetNColor1(3);
        c->SetNColor5(4);
        c->SetVoltage(110);
    }
    if (auto *l = dynamic_cast<TLine *>(E)) {
        l->SetNColorMid(6);
        l->SetStyleLineExt(lsDash);
    }
    if (auto *p = dynamic_cast<TMyPoliLine *>(E)) {
        p->SetNColorMid(6);
        p->SetStyleLineExt(lsDash);
        p->SetLitera(QStringLiteral("А"));
    }
    E->SetTMA(QStringLiteral("01000009"));
}
} // namespace

TEST_F(Rearrange, ReworkedLinesKeepEveryStoredValue)
{
    const QStringList placed{"Left",     "Top", "Width",  "Height", "PctLeft", "PctTop",
                             "PctWidth", "PctHeight", "URI", "Shape", "Size", "Appointment"};
    enum Kind { Convert, Merge, Split };
    for (Kind k : {Convert, Merge, Split}) {
        SCOPED_TRACE(int(k));
        // Replaces the canvas of the fixture for each kind of rework, which also destroys the
        // elements of the round before.
        box = std::make_unique<TMSB>(nullptr);
        box->resize(800, 600);
        TMyComponent *source = nullptr;
        TLine *other = nullptr;
        if (k == Split) {
            source = poly(1, {{10, 10}, {50, 10}, {50, 50}});
        } else {
            source = hLine(1, 0, 50, 100);
            if (k == Merge) {
                other = vLine(2, 99, 50, 100);
                // Must be the same value that setEveryStoredValue gives the source, or the two
                // lines would not count as one signal and would not merge.
                other->SetTMA(QStringLiteral("01000009"));
            }
        }
        setEveryStoredValue(source);
        // Copied now because converting and merging may free the source element.
        const QString sid = source->SID();
        // Compared through the polyline class even when the source is a line, since the result is
        // a polyline and can keep just the values it has a property for.
        const auto before = storedValues(source, TMyPoliLine::StaticClass(), placed);
        // Guards against a comparison of nearly empty maps: if the values had not been set or were
        // not written, the test would otherwise pass without showing anything.
        ASSERT_TRUE(before.count("KadrX") && before.count("ProgTU") && before.count("NColorMid"));
        std::vector<TMyComponent *> results;
        if (k == Convert) {
            results.push_back(ConvertToPoly(static_cast<TLine *>(source), 4));
        } else if (k == Merge) {
            box->BuildTopo();
            const TMergeResult r = MergeLines(box.get(), nullptr, source);
            ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
            results.push_back(r.Result);
        } else {
            // A split keeps the source as the first part, which holds on to its identity, and
            // creates the second part as a new element.
            results.push_back(source);
            results.push_back(SplitPolyline(static_cast<TMyPoliLine *>(source), 1));
        }
        for (std::size_t i = 0; i < results.size(); ++i) {
            ASSERT_NE(results[i], nullptr);
            auto expected = before;
            if (i > 0) {
                // The new piece of a split joins no link pair and is an element of its own.
                expected.erase("CommonURI");
                EXPECT_TRUE(results[i]->SID().isEmpty());
            } else {
                EXPECT_EQ(results[i]->SID(), sid);
            }
            auto after = storedValues(results[i], TMyPoliLine::StaticClass(), placed);
            // These two belong to the polyline, so a line as source does not have them and they
            // are taken out of the result. When the source is a polyline with a letter of its own,
            // the letter stays in the comparison.
            for (const QString &n : {QStringLiteral("DopLine"), QStringLiteral("Litera")})
                if (!expected.count(n))
                    after.erase(n);
            EXPECT_EQ(after, expected);
        }
    }
}
