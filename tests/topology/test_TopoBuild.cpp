// The kind predicates, the section areas and the joins the builder makes
// from a drawing.

#include "TopoTestSupport.h"

#include <functional>
#include <vector>

namespace
{

using TopoBuild = TopoFixture;

// Each row lists the answers expected for one element, in the order of the fields of Row. An
// element can be of several kinds at once, as a bus is also a bus line and a chain resource.
TEST_F(TopoBuild, PredicatesReadFlagsKindCodesAndShapes)
{
    TLine *line = hLine(1, 0, 0, 100);
    TLine *bus = hLine(2, 0, 20, 100, true);
    auto *knife = place<TOff_Knife>(3, 0, 40, 20, 20);
    auto *ground = place<TGround>(4, 0, 70, 20, 20);
    auto *point = place<TMyPoint>(5, 0, 100, 6, 6);
    auto *division = place<TDivision>(6, 0, 120, 10, 10);
    auto *trans = place<TTrans_2>(7, 0, 140, 20, 40);
    auto *plain = place<TMyComponent>(0, 0, 200, 10, 10);
    TMyPoliLine *pbus = poly(8, {{0, 0}, {50, 0}});
    // A polyline counts as a bus through its appointment, while the straight line above became one
    // through the last argument of hLine.
    pbus->SetAppointment(plaBus);

    struct Row {
        const TMyComponent *e;
        bool line, bus, breaker, groundKind, joint, busLine, transformer, chain;
    } rows[] = {
        {line, true, false, false, false, false, false, false, true},
        {bus, false, true, false, false, false, true, false, true},
        {knife, false, false, true, false, false, false, false, true},
        {ground, false, false, false, true, false, false, false, true},
        {point, false, false, false, false, true, false, false, true},
        {division, false, false, false, false, true, false, false, true},
        {trans, false, false, false, false, false, false, true, true},
        {pbus, false, true, false, false, false, true, false, true},
        {plain, false, false, false, false, false, false, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.e->ClassName().toStdString());
        EXPECT_EQ(IsLineKind(r.e), r.line);
        EXPECT_EQ(IsBusKind(r.e), r.bus);
        // The combined predicate has no column of its own because it must equal the two others
        // joined by "or".
        EXPECT_EQ(IsLineOrBusKind(r.e), r.line || r.bus);
        EXPECT_EQ(IsBreakerKind(r.e), r.breaker);
        EXPECT_EQ(IsGroundKind(r.e), r.groundKind);
        EXPECT_EQ(IsLineJointKind(r.e), r.joint);
        EXPECT_EQ(IsBusLine(r.e), r.busLine);
        EXPECT_EQ(IsTransformerKind(r.e), r.transformer);
        EXPECT_EQ(IsChainResource(r.e), r.chain);
    }
    // The line predicate accepts null and answers no.
    EXPECT_FALSE(IsLineKind(nullptr));
    EXPECT_FALSE(IsResourceComp(plain));
    EXPECT_FALSE(IsCurrentMeter(line));
    EXPECT_EQ(ElementLinePosition(line), lpHorz);
    EXPECT_EQ(ElementLinePosition(vLine(9, 300, 0, 50)), lpVert);
    // A division is vertical although its box is square, so its position comes from its kind and
    // not from its proportions.
    EXPECT_EQ(ElementLinePosition(division), lpVert);
    // A polyline as a whole has no direction, even with one horizontal segment; its sections get
    // theirs one by one.
    EXPECT_EQ(ElementLinePosition(pbus), lpUnknown);
}

TEST_F(TopoBuild, WindingVoltagesDecidePowerAndLowVoltageTransformers)
{
    auto *t = place<TTrans_2>(1, 0, 0, 20, 40);
    t->SetVoltage(10000);
    // Windings without a voltage are left out; if they counted as 0, the minimum here would be 0.
    EXPECT_EQ(MinWindingVoltage(t), 10000);
    EXPECT_FALSE(IsPowerTransformer(t)); // only its own voltage
    t->SetVoltage2(400);
    EXPECT_TRUE(IsPowerTransformer(t));
    // The 400 on the second winding makes this a low-voltage transformer, while 10000 as the
    // lowest value of the three-winding one below does not.
    EXPECT_TRUE(IsLowVoltageTransformer(t));
    EXPECT_EQ(MaxWindingVoltage(t), 10000);
    auto *t3 = place<TTrans_3>(2, 100, 0, 40, 40);
    t3->SetVoltage(110000);
    t3->SetVoltage2(35000);
    t3->SetVoltage3(10000);
    EXPECT_EQ(MinWindingVoltage(t3), 10000);
    EXPECT_EQ(MaxWindingVoltage(t3), 110000);
    EXPECT_FALSE(IsLowVoltageTransformer(t3));
}

TEST_F(TopoBuild, AreasOfLinesPolylinesAndOtherElements)
{
    TLine *h = hLine(1, 10, 20, 100);
    TMyPoliLine *p = poly(2, {{200, 200}, {300, 200}, {300, 300}, {400, 400}});
    auto *k = place<TOff_Knife>(3, 50, 50, 20, 10);
    box->BuildTopo();
    ASSERT_TRUE(box->IsTopology(true));
    const TTopoArea &a = section(h).TopoArea;
    EXPECT_EQ(a.LinePosition, lpHorz);
    // The area reaches 2 pixels beyond the element on each side. The breaker below shows it for
    // both axes: 50 - 2 = 48, 50 + 20 + 2 = 72 and 50 + 10 + 2 = 62.
    EXPECT_EQ(a.Rect, TRect(8, 18, 112, 23));
    // Four points give three sections, each with its own direction: level, upright, then slanted
    // from (300, 300) to (400, 400).
    EXPECT_EQ(topo().GetSectionCount(p), 3);
    const TPoint o{p->Left(), p->Top()};
    (void)o;
    EXPECT_EQ(section(p, 0).TopoArea.LinePosition, lpHorz);
    EXPECT_EQ(section(p, 1).TopoArea.LinePosition, lpVert);
    EXPECT_EQ(section(p, 2).TopoArea.LinePosition, lpDiagonal);
    EXPECT_EQ(section(k).TopoArea.LinePosition, lpUnknown);
    EXPECT_EQ(section(k).TopoArea.Rect, TRect(48, 48, 72, 62));
}

TEST_F(TopoBuild, CrossingAndEndingLines)
{
    // A plus sign with room on every arm, and a line that ends on another.
    TLine *h = hLine(1, 0, 50, 200);
    TLine *v = vLine(2, 100, 0, 100);
    TLine *h2 = hLine(3, 0, 300, 200);
    // Starting at row 200 with a length of 101, the line has its last pixel on row 300, the row of
    // h2. It ends there instead of passing through, which makes a chain join and not a crossing.
    TLine *v2 = vLine(4, 50, 200, 101);
    box->BuildTopo();
    EXPECT_EQ(signs(h, v), sCross);
    EXPECT_EQ(signs(v, h), sCross);
    EXPECT_EQ(signs(h2, v2), sChain);
    EXPECT_EQ(signs(v2, h2), sChain);
    // A result of -1 means there is no join at all, unlike 0, which is a join that carries no
    // signs.
    EXPECT_EQ(signs(h, h2), -1);
}

TEST_F(TopoBuild, FarApartPartsJoinAsNearOnes)
{
    // Parts of a drawing millions of pixels apart, and a bus across all of
    // them: the build compares near sections only, however coarse that makes
    // its idea of "near".
    const TPoint at[] = {{0, 0}, {-2000000, 3000000}, {1500000, -1000000}, {40, 0}};
    // The pairs are kept so that each plus sign can be checked by itself after one common build.
    std::vector<std::pair<TLine *, TLine *>> plus;
    int uri = 0;
    for (const TPoint &p : at) {
        TLine *h = hLine(++uri, p.X, p.Y + 50, 200);
        plus.emplace_back(h, vLine(++uri, p.X + 100, p.Y, 100));
    }
    // The bus runs from -2000000 to 1500200, so it passes under the feeder at 1500100. The
    // feeder's 101 pixels from 4999900 end on the bus's row, 5000000.
    TLine *bus = hLine(++uri, -2000000, 5000000, 3500200, true);
    TLine *feeder = vLine(++uri, 1500100, 4999900, 101);
    box->BuildTopo();
    for (std::size_t i = 0; i < plus.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(signs(plus[i].first, plus[i].second), sCross);
        EXPECT_EQ(signs(plus[i].second, plus[i].first), sCross);
    }
    EXPECT_EQ(signs(plus[1].first, plus[2].first), -1);
    // They lie on the same row, from 0 to 200 and from 40 to 240.
    EXPECT_EQ(signs(plus[0].first, plus[3].first), sChain); // the two near ones overlap
    EXPECT_EQ(signs(bus, feeder), sChain);
    EXPECT_EQ(signs(feeder, bus), sChain);
}

TEST_F(TopoBuild, OverlappingLinesJoinWithoutCrossing)
{
    TLine *a = hLine(1, 0, 50, 100);
    TLine *b = hLine(2, 60, 50, 100);
    box->BuildTopo();
    // The lines share a row and the stretch from 60 to 100. Running along each other is a plain
    // connection, so the crossing sign must be absent in both directions.
    EXPECT_EQ(signs(a, b), sChain);
    EXPECT_EQ(signs(b, a), sChain);
}

TEST_F(TopoBuild, BreakerOnALineBreaksItAndOneNearAnEndIsJoined)
{
    TLine *line = hLine(1, 0, 50, 200);
    auto *k = place<TOff_Knife>(2, 90, 40, 20, 20);
    TLine *other = hLine(3, 0, 200, 100);
    // 3 pixels short of the line's end: joined only by the isolated-element pass.
    auto *k2 = place<TOff_Knife>(4, 103, 190, 20, 20);
    box->BuildTopo();
    // The signs differ by side: the line records that the breaker lies upon it and breaks it,
    // while the breaker records just the connection.
    EXPECT_EQ(signs(line, k), sChain | sUpon | sBreak);
    EXPECT_EQ(signs(k, line), sChain);
    EXPECT_NE(signs(k2, other), -1);
    EXPECT_NE(signs(other, k2), -1);
}

TEST_F(TopoBuild, LinesMeetingInsideAnElementJoinOnlyThroughIt)
{
    // The two lines meet at x = 100, in the middle of the breaker that spans 90 to 110. The second
    // pair repeats this meeting without a breaker, for comparison.
    TLine *a = hLine(1, 0, 50, 100);
    TLine *b = hLine(2, 100, 50, 100);
    auto *k = place<TOff_Knife>(3, 90, 40, 20, 20);
    TLine *c = hLine(4, 0, 150, 100);
    TLine *d = hLine(5, 100, 150, 100);
    box->BuildTopo();
    // The join is still recorded, since the answer is 0 and not -1, but without the chain sign.
    // With that sign the lines would stay connected past an open breaker.
    EXPECT_EQ(signs(a, b), 0);
    EXPECT_EQ(signs(b, a), 0);
    // The breaker sits at the end of each line, not along it, so neither line may record it as
    // lying upon itself.
    EXPECT_EQ(signs(a, k) & sUpon, 0);
    EXPECT_EQ(signs(b, k) & sUpon, 0);
    EXPECT_EQ(signs(c, d), sChain); // no element between them
}

TEST_F(TopoBuild, BreakersJoinOnlyEndToEnd)
{
    struct Case {
        const char *what;
        TPoint second;
        bool joined;
    } cases[] = {{"side by side", {120, 0}, true}, {"one above the other", {100, 20}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh box for each case, so the breakers of the case before can neither join these nor
        // hold their numbers.
        box = std::make_unique<TMSB>(nullptr);
        auto *a = place<TOff_Knife>(1, 100, 0, 20, 20);
        auto *b = place<TOff_Knife>(2, c.second.X, c.second.Y, 20, 20);
        a->SetShape(TOff_KnifeType(1));
        b->SetShape(TOff_KnifeType(1));
        // The picture is set to fill the whole box of 20 by 20, so the distance between the
        // pictures equals that between the elements.
        a->SetPictBounds(0, 0, 20, 20);
        b->SetPictBounds(0, 0, 20, 20);
        // Both must face the same way; otherwise the outcome could come from their direction and
        // not from where the second one lies.
        ASSERT_EQ(a->TypeHV(), b->TypeHV());
        box->BuildTopo();
        // The second breaker touches the first in both cases, at x = 120 or at y = 20, so touching
        // alone does not decide.
        EXPECT_EQ(signs(a, b) != -1, c.joined);
    }
}

TEST_F(TopoBuild, PicturesOfOnePieceJoinWithoutTouchingUnlessALine)
{
    auto *a = place<TOff_Knife>(1, 0, 0, 20, 20);
    // Placed 300 pixels away on both axes, so that the shared number is the sole ground for a
    // join.
    auto *b = place<TOff_Knife>(2, 300, 300, 20, 20);
    TLine *l = hLine(3, 500, 500, 50);
    a->SetCommonURI(7);
    b->SetCommonURI(7);
    l->SetCommonURI(7);
    box->BuildTopo();
    EXPECT_EQ(signs(a, b), sChain);
    EXPECT_EQ(signs(b, a), sChain);
    // The line has the same common number and still gets no join: lines are left out of this rule.
    EXPECT_EQ(signs(a, l), -1);
    // Having no common area, the join takes the whole area of the partner as its place.
    EXPECT_EQ(section(a).JoinPlaces[0], section(b).TopoArea.Rect);
}

TEST_F(TopoBuild, ClosedPolygonJoinsItsFirstAndLastSegments)
{
    // Five points make four segments, and the last one returns to the start. Segments 0 and 3 are
    // not neighbours by index, so they join through the corner they share at (0, 0). Segments 0
    // and 2 are opposite sides and stay apart.
    TMyPoliLine *p = poly(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    box->BuildTopo();
    ASSERT_EQ(topo().GetSectionCount(p), 4);
    EXPECT_EQ(signs(p, p, 0, 3), sChain);
    EXPECT_EQ(signs(p, p, 3, 0), sChain);
    EXPECT_EQ(signs(p, p, 0, 1), sChain);
    EXPECT_EQ(signs(p, p, 0, 2), -1);
}

TEST_F(TopoBuild, JoinsOfALineAreSortedAlongIt)
{
    TLine *line = hLine(1, 0, 50, 300);
    // The farther breaker is made first and has the lower number, so neither the order of making
    // nor that of the numbers would pass this test.
    auto *far = place<TOff_Knife>(2, 200, 40, 20, 20);
    auto *near = place<TOff_Knife>(3, 20, 40, 20, 20);
    box->BuildTopo();
    const TTopoSection &s = section(line);
    ASSERT_EQ(s.JoinCount, 2);
    EXPECT_EQ(s.JoinResources[0], near);
    EXPECT_EQ(s.JoinResources[1], far);
}

TEST_F(TopoBuild, TheZoomInForceDoesNotChangeTheJoins)
{
    hLine(1, 0, 50, 200);
    vLine(2, 100, 0, 51);
    place<TOff_Knife>(3, 150, 40, 20, 20);
    box->BuildTopo();
    QByteArray at100;
    ASSERT_TRUE(box->SaveTopology(at100));
    box->SetScale(150);
    box->BuildTopo();
    // The build must also leave the user's zoom as it found it.
    EXPECT_EQ(box->Scale(), 150);
    QByteArray at150;
    ASSERT_TRUE(box->SaveTopology(at150));
    // Comparing whole blocks covers areas, join places, signs and their order at once.
    EXPECT_EQ(at150, at100);
}

TEST_F(TopoBuild, NumberChangesDropOrInvalidateTheTopology)
{
    TLine *a = hLine(1, 0, 0, 100);
    TLine *b = hLine(2, 0, 0, 100);
    box->BuildTopo();
    ASSERT_TRUE(box->IsTopology(true));
    // The two lines lie in the same place, so the areas still fit. The topology is stale all the
    // same, because slot 1 now belongs to another object.
    b->TakeURIFrom(a);
    EXPECT_TRUE(box->IsTopology(false));
    EXPECT_FALSE(box->IsTopology(true));
    delete a; // without a number now: the kept topology must not point at it
    QByteArray block;
    // Saving walks the kept topology, so a pointer left over from the deleted line would be
    // followed here.
    EXPECT_TRUE(box->SaveTopology(block));
    box->BuildTopo();
    EXPECT_TRUE(box->IsTopology(true));
    b->SetURI(5);
    // A new number moves the element to another slot, so the topology is dropped altogether and
    // not just marked stale.
    EXPECT_FALSE(box->IsTopology(false));
    box->BuildTopo();
    // Deleting an element that holds a number drops the topology too, unlike the deletion of the
    // unnumbered line above.
    delete b;
    EXPECT_FALSE(box->IsTopology(false));
    box->BuildTopo(); // no element left: nothing
    EXPECT_FALSE(box->IsTopology(false));
}

TEST_F(TopoBuild, AddTopoJoinNumbersAndJoinsANewElementOnly)
{
    TLine *line = hLine(1, 0, 50, 200);
    box->BuildTopo();
    auto *k = place<TOff_Knife>(0, 90, 40, 20, 20);
    auto *numbered = place<TOff_Knife>(5, 20, 40, 20, 20);
    box->BuildTopo();
    // The count is taken after the second build, which has already joined breaker 5 to the line;
    // the call below must not add a second join.
    const int joins = section(line).JoinCount;
    box->AddTopoJoin(line, 0, numbered, 0); // already numbered: nothing
    EXPECT_EQ(section(line).JoinCount, joins);
    box->AddTopoJoin(line, 0, k, 0);
    // The new number is one above the highest in use, 5 + 1.
    EXPECT_EQ(k->URI(), 6);
    EXPECT_TRUE(box->IsTopology(true));
    // These are the signs a full build gives for a breaker in the middle of a line, so no rebuild
    // is needed after adding one.
    EXPECT_EQ(signs(line, k), sChain | sUpon | sBreak);
    EXPECT_EQ(signs(k, line), sChain);
}

} // namespace

namespace
{

// The validity commands ask follows the drawing: an edit that sets a
// numbered element somewhere else leaves the topology behind (until built
// again), one that leaves every area where it was does not, at any zoom.
TEST_F(TopoBuild, AnEditThatMovesAnElementOfTheTopologyLeavesItBehind)
{
    // The edits get the elements as arguments because each case makes its own. Those that zoom
    // capture the fixture and look up box when they run, so they act on the box of their own case.
    const struct {
        const char *what;
        std::function<void(TLine *, TMyPoliLine *, TOff_Knife *)> edit;
        bool valid;
    } cases[] = {
        {"the line set where it is",
         [](TLine *l, TMyPoliLine *, TOff_Knife *) {
             // Setting the same bounds goes through the same call as a real move, so the call by
             // itself must not count as a change.
             l->SetBounds(l->Left(), l->Top(), l->Width(), l->Height());
         },
         true},
        {"an element without a number moved",
         [](TLine *, TMyPoliLine *, TOff_Knife *k) { k->SetLeft(k->Left() + 30); }, true},
        {"a zoom there and back",
         [this](TLine *, TMyPoliLine *, TOff_Knife *) {
             // The zoom is back at 100 when the question is asked, so whatever rounding the way
             // through 150 causes must not look like a move.
             box->SetScale(150);
             box->SetScale(100);
         },
         true},
        {"the line moved", [](TLine *l, TMyPoliLine *, TOff_Knife *) { l->SetLeft(l->Left() + 5); }, false},
        {"the line's picture made longer",
         [](TLine *l, TMyPoliLine *, TOff_Knife *) {
             // Here the picture inside the element is changed, and the areas have to follow it as
             // well.
             l->SetPictBounds(l->PctLeft(), l->PctTop(), l->PctWidth() + 10, l->PctHeight());
         },
         false},
        {"a point of the polyline moved",
         [](TLine *, TMyPoliLine *p, TOff_Knife *) {
             p->SetAPoint(1, TPoint(p->GetAPoint(1).X, p->GetAPoint(1).Y + 7));
         },
         false},
        {"the line moved while zoomed",
         [this](TLine *l, TMyPoliLine *, TOff_Knife *) {
             box->SetScale(200);
             l->SetLeft(l->Left() + 10);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // One test runs all the cases, so the fixture is taken down and set up by hand to give
        // each a fresh drawing.
        TearDown();
        SetUp();
        TLine *line = hLine(1, 0, 50, 200);
        TMyPoliLine *p = poly(2, {{100, 50}, {100, 150}, {200, 150}});
        // Without a number the breaker has no slot in the topology, which is why moving it may not
        // make the topology stale.
        auto *k = place<TOff_Knife>(0, 300, 40, 20, 20);
        box->BuildTopo();
        ASSERT_TRUE(box->IsTopology(true));
        c.edit(line, p, k);
        EXPECT_EQ(box->IsTopology(true), c.valid);
        // The same answer as a look at the whole drawing.
        EXPECT_EQ(box->IsTopologyCurrent(), c.valid);
        // In the last case the zoom is still 200, so this also shows that a build made while
        // zoomed counts as current.
        box->BuildTopo();
        EXPECT_TRUE(box->IsTopology(true)) << "built again";
    }
}

} // namespace
