// Tracing and colouring chains, and the questions other commands ask of
// the topology.

#include "TopoTestSupport.h"

#include "elements/kinds/MultiSwitch.h"
#include "foundation/vexUtils.h"

namespace
{

// Draws small schemes in box, builds their topology and checks which elements a traced chain
// colours, along with the lookups of joins, lines and buses. ShowChain starts a chain at a point
// of an element, RefreshChain traces it again after a switch has moved, and HideChain takes the
// colours away. Elements have to be placed before BuildTopo and the questions asked after it,
// because the joins are worked out from the drawing. The helpers give the starting point and read
// back the colour, with 0 for an element outside the shown chains.
class TopoChain : public TopoFixture
{
protected:
    // A point of the element in its own coordinates, dx along its picture.
    static TPoint onPicture(const TMyComponent *e, int dx, int dy = 0)
    {
        return {e->PctLeft() + dx, e->PctTop() + dy};
    }
    static int colour(const TMyComponent *e) { return e->NTopoColor(); }
};

TEST_F(TopoChain, AnOpenBreakerStopsTheChainAndClosingItLetsItThrough)
{
    // The breaker covers x 90..110 of a line that runs on to 200, so one line lies on both sides
    // of it: before joins at 40, on the near side, and beyond at 150, past it.
    TLine *feed = hLine(1, 0, 50, 200);
    auto *k = place<TOff_Knife>(2, 90, 40, 20, 20);
    k->SetShape(ltOff_KnifeHorizontal);
    TLine *beyond = vLine(3, 150, 51, 100);
    TLine *before = vLine(4, 40, 51, 100);
    box->BuildTopo();
    ASSERT_EQ(signs(feed, k), sChain | sUpon | sBreak);

    k->SetOwnValue(1);
    topo().ShowChain(feed, onPicture(feed, 10), chpPowerTo, TopoColorChain, TopoColorBreak);
    ASSERT_TRUE(box->ChainShown());
    for (const TMyComponent *e : {(const TMyComponent *)feed, (const TMyComponent *)k,
                                  (const TMyComponent *)beyond, (const TMyComponent *)before})
        EXPECT_EQ(colour(e), TopoColorChain) << e->URI();

    k->SetOwnValue(0);
    // No start point is passed, so the refresh has to reuse the one kept from ShowChain.
    topo().RefreshChain(false);
    EXPECT_EQ(colour(k), TopoColorBreak);
    EXPECT_EQ(colour(feed), TopoColorBreak); // broken on this line
    EXPECT_EQ(colour(before), TopoColorChain);
    EXPECT_EQ(colour(beyond), 0);

    k->SetOwnValue(1);
    topo().RefreshChain(false);
    EXPECT_EQ(colour(beyond), TopoColorChain);
    EXPECT_EQ(colour(feed), TopoColorChain);

    topo().HideChain();
    EXPECT_FALSE(box->ChainShown());
    EXPECT_EQ(colour(feed), 0);
    EXPECT_EQ(colour(k), 0);
}

TEST_F(TopoChain, PowerFlowsDownThroughATransformerButNotUp)
{
    auto *t = place<TTrans_2>(1, 100, 100, 20, 40);
    t->SetVoltage(110000);
    t->SetVoltage2(10000);
    // The picture spans y 100..140; low starts at 139 and high ends at 101, so each overlaps it by
    // one unit and gets joined.
    TLine *low = vLine(2, 110, 139, 100);
    TLine *high = vLine(3, 110, 0, 101);
    low->SetVoltage(10000);
    high->SetVoltage(110000);
    box->BuildTopo();
    ASSERT_TRUE(IsPowerTransformer(t));
    ASSERT_NE(signs(low, t), -1);
    ASSERT_NE(signs(high, t), -1);

    // Starting on the 10000 side, chpPowerTo colours the transformer itself but does not go on to
    // the 110000 side.
    topo().ShowChain(low, onPicture(low, 0, 50), chpPowerTo, TopoColorChain, TopoColorBreak);
    EXPECT_EQ(colour(t), TopoColorChain);
    EXPECT_EQ(colour(high), 0);

    topo().HideChain();
    topo().ShowChain(low, onPicture(low, 0, 50), chpAll, TopoColorChain, TopoColorBreak);
    EXPECT_EQ(colour(high), TopoColorChain);
}

TEST_F(TopoChain, AClickOutsideEveryPolylineSectionStartsNoChain)
{
    TMyPoliLine *p = poly(1, {{0, 0}, {100, 0}, {100, 100}});
    box->BuildTopo();
    topo().ShowChain(p, TPoint(-50, 300), chpPowerTo, TopoColorChain, TopoColorBreak);
    EXPECT_FALSE(box->ChainShown());
    EXPECT_TRUE(topo().ShowChainList().empty());
    EXPECT_EQ(colour(p), 0);
}

TEST_F(TopoChain, ChainRecordsNameElementsByNumberAndSkipDeletedOnes)
{
    TLine *a = hLine(1, 0, 50, 100);
    TLine *b = hLine(2, 0, 200, 100);
    box->BuildTopo();
    topo().ShowChain(a, onPicture(a, 5), chpPowerTo, TopoColorChain, TopoColorBreak);
    topo().ShowChain(b, onPicture(b, 5), chpPowerTo, TopoColorChain, TopoColorBreak);
    // The copy is held by the test, so it is still there after the deletion below has hidden the
    // chains.
    const TShowChainList saved = topo().CloneChainList();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].BaseURI, 2);
    EXPECT_NE(topo().GetChainInfo(b), nullptr);
    // Deleting a numbered element drops the topology and hides the chains.
    delete a;
    EXPECT_FALSE(box->ChainShown());
    EXPECT_EQ(colour(b), 0);
    box->BuildTopo();
    topo().ShowChain(saved); // the record of the deleted element is skipped
    EXPECT_TRUE(box->ChainShown());
    EXPECT_EQ(colour(b), TopoColorChain);
    topo().RefreshChain(false);
    EXPECT_EQ(colour(b), TopoColorChain);
    // Takes off the colours while the chain stays shown, unlike HideChain, which ends both.
    topo().CanceledTopoColors();
    EXPECT_EQ(colour(b), 0);
    EXPECT_TRUE(box->ChainShown());
}

TEST_F(TopoChain, AVeryLongChainIsTracedToItsEnd)
{
    const int n = 20000;
    std::vector<TLine *> lines;
    // Each line starts where the one before ends (i = 2 covers x 20..30), so the last is reached
    // only through all the others. A trace that called itself once per element would need 20000
    // nested calls here.
    for (int i = 0; i < n; ++i)
        lines.push_back(hLine(i + 1, i * 10, 50, 10));
    box->BuildTopo();
    topo().ShowChain(lines.front(), onPicture(lines.front(), 2), chpAll, TopoColorChain, TopoColorBreak);
    EXPECT_EQ(colour(lines.back()), TopoColorChain);
}

TEST_F(TopoChain, LinesOfAnElementAndFreeLineEnds)
{
    TLine *edge = hLine(1, 0, 50, 90);
    auto *k = place<TOff_Knife>(2, 90, 40, 20, 20);
    k->SetShape(ltOff_KnifeHorizontal);
    TLine *through = vLine(3, 100, 0, 100);
    TLine *joined = hLine(4, 0, 300, 100);
    hLine(5, 100, 300, 100);
    vLine(6, 0, 250, 51);
    box->BuildTopo();

    TMyComponent *line = nullptr;
    int lineSection = -1;
    for (TFindLineFlag f : {flfUponLine, flfEdgeLine, flfAll}) {
        EXPECT_TRUE(topo().FindLine(edge, line, lineSection, f));
        EXPECT_EQ(line, edge);
        EXPECT_EQ(lineSection, 0);
    }
    EXPECT_TRUE(topo().FindLine(k, line, lineSection, flfEdgeLine));
    EXPECT_EQ(line, edge);
    EXPECT_TRUE(topo().FindLine(k, line, lineSection, flfUponLine));
    EXPECT_EQ(line, through);
    std::vector<TMyComponent *> found;
    std::vector<int> sections;
    EXPECT_EQ(topo().FindLines(k, found, sections), 2);

    TPoint fp;
    EXPECT_TRUE(topo().FreeLineEnd(edge, 0, fp));
    EXPECT_EQ(fp, TPoint(0, 50)); // the real end, not the widened area's
    // A taken end also resets fp, which still held (0;50) from the call before.
    EXPECT_FALSE(topo().FreeLineEnd(joined, 0, fp));
    EXPECT_TRUE(IsNullPoint(fp));
    EXPECT_EQ(topo().FindJoinResource(k, 0, edge, 0), FindJoin(section(k), edge, 0));
    // Join 99 and section 7 do not exist, and the breaker has the single section 0; such indexes
    // give an empty answer.
    EXPECT_EQ(topo().GetJoinResource(k, 0, 99), nullptr);
    EXPECT_EQ(topo().GetJoinCount(k, 7), 0);
    TTopoSection copy;
    EXPECT_FALSE(topo().GetTopoSection(k, 1, copy));
    EXPECT_TRUE(topo().GetTopoSection(k, 0, copy));
    EXPECT_EQ(copy.JoinCount, section(k).JoinCount);
    topo().SetUserTopoSign(k, 0, 0, true);
    EXPECT_TRUE(section(k).JoinTopoSigns[0].contains(tsUserTag));
    topo().SetUserTopoSign(k, 0, 0, false);
    topo().SetUserTopoSign(k, 0, 5, true); // out of range: nothing
    EXPECT_FALSE(section(k).JoinTopoSigns[0].contains(tsUserTag));
}

TEST_F(TopoChain, BusesAtTheEndsOfALine)
{
    struct Case {
        const char *what;
        bool throughBreaker;
    } cases[] = {{"joined directly", false}, {"through a breaker", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        box = std::make_unique<TMSB>(nullptr);
        TLine *b1 = hLine(1, 0, 0, 200, true);
        // With the breaker, the line stops at y 101 on a picture spanning 100..120 and the second
        // bus lies at 120; without it the line reaches 201, over the bus at 200.
        TLine *b2 = hLine(2, 0, c.throughBreaker ? 120 : 200, 200, true);
        TLine *line = vLine(3, 100, 1, c.throughBreaker ? 100 : 200);
        if (c.throughBreaker)
            place<TOff_Knife>(4, 90, 100, 20, 20);
        box->BuildTopo();
        // These hold nothing yet, so GetRelBus has to write all four, nulls included.
        TMyComponent *bus1, *bus2, *p1, *p2;
        topo().GetRelBus(line, bus1, bus2, p1, p2);
        EXPECT_EQ(bus1, b1);
        EXPECT_EQ(bus2, b2);
        EXPECT_EQ(p1, nullptr);
        EXPECT_EQ(p2, nullptr);
        EXPECT_EQ(topo().FindCommonResource(line, b1, -1), nullptr);
    }
}

TEST_F(TopoChain, TheBusSearchEndsOnACliqueOfCollinearLines)
{
    // Four lines lying along each other all join each other; one bus at the
    // end of the first, none further: every line is searched once.
    TLine *bus = vLine(1, 0, 0, 100, true);
    std::vector<TLine *> lines;
    // The lines cover 0..100, 10..110, 20..120 and 30..130, so even the first and last share
    // 30..100. Only the first reaches the bus at x 0.
    for (int i = 0; i < 4; ++i)
        lines.push_back(hLine(i + 2, i * 10, 50, 100));
    box->BuildTopo();
    ASSERT_EQ(signs(lines[0], lines[3]), sChain);
    TMyComponent *bus1, *bus2, *p1, *p2;
    topo().GetRelBus(lines[0], bus1, bus2, p1, p2);
    EXPECT_EQ(bus1, bus);
    EXPECT_EQ(bus2, nullptr);
}

TEST_F(TopoChain, AMultiPoleSwitchPassesOnlyItsPoleAndTheCommonOne)
{
    // Poles of a 32 x 32 switch: the common one in the middle of the left
    // side, poles 1..3 down the right side.
    TLine *feed = hLine(1, 0, 116, 100);
    auto *ms = place<TMultiSwitch>(2, 100, 100, 32, 32);
    // Slot 0 is empty so that out[p] is the line on pole p. The line on pole 2 lies at y 116,
    // level with the feed, yet must stay uncoloured when another pole is chosen.
    TLine *out[4] = {nullptr, hLine(3, 132, 102, 100), hLine(4, 132, 116, 100), hLine(5, 132, 130, 100)};
    box->BuildTopo();
    // The three poles are joined before any position is set, so the choice of pole is made while
    // tracing, not while building.
    for (int p = 1; p <= 3; ++p)
        ASSERT_NE(signs(ms, out[p]), -1) << p;
    ms->SetOwnValue(3);
    topo().ShowChain(feed, onPicture(feed, 5), chpAll, TopoColorChain, TopoColorBreak);
    EXPECT_EQ(colour(ms), TopoColorChain);
    EXPECT_EQ(colour(out[3]), TopoColorChain);
    EXPECT_EQ(colour(out[1]), 0);
    EXPECT_EQ(colour(out[2]), 0);
    ms->SetOwnValue(1);
    topo().RefreshChain(false);
    EXPECT_EQ(colour(out[1]), TopoColorChain);
    EXPECT_EQ(colour(out[3]), 0);
}

} // namespace
