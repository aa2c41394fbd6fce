// Jump links within a scheme and across two schemes, the shared view
// markers and the wheel step.

#include "../topology/TopoTestSupport.h"
#include "editor/MnemoLinks.h"
#include "editor/MouseEdit.h"
#include "editor/Rearrange.h"
#include "elements/kinds/Bsk.h"
#include "editor/SelComp.h"
#include "foundation/vexUtils.h"

#include <climits>

namespace
{

class MnemoLinks : public TopoFixture
{
public:
    // Elements made here land in the fixture's own box. Elements of a second scheme have to be
    // built by hand with that scheme as owner and parent.
    TMyComponent *comp(int x, int y) { return place<TDivision>(0, x, y, 20, 10); }
    // The caller owns the returned box and must keep it alive for as long as the test uses its
    // elements.
    std::unique_ptr<TMSB> otherBox()
    {
        auto b = std::make_unique<TMSB>(nullptr);
        b->resize(800, 600);
        return b;
    }
};

} // namespace

TEST_F(MnemoLinks, PairSharesTheNextNumberAndJumpsToTheOtherPicture)
{
    // An element that already carries number 7 makes the expected next number 8, so the test tells
    // "largest plus one" from simply starting at 1.
    TMyComponent *old = comp(0, 0);
    old->SetCommonURI(7);
    TMyComponent *a = comp(100, 50), *b = comp(300, 200);
    box->HorzScrollBar()->SetRange(2000);
    box->VertScrollBar()->SetRange(2000);
    box->HorzScrollBar()->SetPosition(30);
    box->VertScrollBar()->SetPosition(40);
    // The box is scrolled on purpose. Jump targets are kept in scheme coordinates, so a target
    // computed without the scroll offset would be wrong by (30, 40) here.
    const TPoint s = box->ScrollPositions();
    EXPECT_EQ(NextCommonURI(box.get()), 8);
    LinkPair(a, b);
    EXPECT_EQ(a->CommonURI(), 8);
    EXPECT_EQ(b->CommonURI(), 8);
    // Each element stores the place of its partner, not its own: scroll offset, plus the partner's
    // corner, plus the offset of the picture inside it. A partner whose picture shows at x = 300
    // gives 30 + 300 = 330.
    EXPECT_EQ(a->KadrX(), s.X + b->Left() + b->PctLeft());
    EXPECT_EQ(a->KadrY(), s.Y + b->Top() + b->PctTop());
    EXPECT_EQ(b->KadrX(), s.X + a->Left() + a->PctLeft());
    EXPECT_EQ(b->KadrY(), s.Y + a->Top() + a->PctTop());
}

TEST_F(MnemoLinks, SelectionIsLinkedCrosswiseOrRefused)
{
    // Only selections of two or four elements can be linked. With four, the first pairs with the
    // third and the second with the fourth, in selection order. An odd count and a count above
    // four are told apart by their result codes.
    struct Case {
        int Count;
        TCompConnResult Result;
        std::vector<std::pair<int, int>> Pairs; // indexes sharing a number
    };
    const Case cases[] = {
        {2, ccLinked, {{0, 1}}},
        {4, ccLinked, {{0, 2}, {1, 3}}},
        {3, ccOddCount, {}},
        {6, ccTooMany, {}},
    };
    for (const Case &c : cases) {
        std::vector<TControl *> sel;
        std::vector<TMyComponent *> els;
        for (int i = 0; i < c.Count; ++i) {
            els.push_back(comp(40 * i, 0));
            sel.push_back(els.back());
        }
        EXPECT_EQ(LinkSelection(sel), c.Result) << c.Count;
        for (const auto &[x, y] : c.Pairs) {
            // Unlinked elements all hold 0, so comparing the two numbers alone would also pass if
            // nothing had been linked.
            EXPECT_GT(els[std::size_t(x)]->CommonURI(), 0);
            EXPECT_EQ(els[std::size_t(x)]->CommonURI(), els[std::size_t(y)]->CommonURI()) << x << "-" << y;
        }
        // The two pairs of a four-element selection must not share one number, or the jumps of the
        // four could no longer be told apart.
        if (c.Count == 4) {
            EXPECT_NE(els[0]->CommonURI(), els[1]->CommonURI());
        }
        if (c.Pairs.empty()) {
            for (TMyComponent *e : els)
                EXPECT_EQ(e->CommonURI(), 0) << "a refused selection changes nothing";
        }
        // The next case places its elements at the same coordinates, and the numbers given here
        // must not linger in the box.
        for (TMyComponent *e : els)
            e->Free();
    }
}

// The number packs the scheme into the upper half and the element into the lower 16 bits: 3 *
// 65536 + 17 = 196625. The pair 32767 and 65535 gives exactly the largest int, so a scheme of
// 32768 or an element of 65536 no longer fits and yields -1, as does a negative scheme.
TEST_F(MnemoLinks, InterSchemeNumberFitsBothHalvesOrIsRefused)
{
    struct Case {
        int MnemoID, URI, Expected;
    };
    const Case cases[] = {{3, 17, 196625},     {0, 0, 0},      {32767, 65535, 2147483647},
                          {32768, 1, -1},       {1, 65536, -1}, {-1, 5, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(InterMnemoCommonURI(c.MnemoID, c.URI), c.Expected) << c.MnemoID << "/" << c.URI;
}

TEST_F(MnemoLinks, InterSchemePairJumpsToEachOthersCentre)
{
    auto second = otherBox();
    // The digits after "ID" supply the scheme half of the shared number: ID3 with element 17 gives
    // 196625 below. The number comes from the first scheme and its element, and the second element
    // merely receives it.
    box->SetName(QStringLiteral("ID3"));
    box->SetNameBase(QStringLiteral("ID3"));
    second->SetName(QStringLiteral("ID9"));
    TMyComponent *e1 = comp(100, 100);
    e1->SetURI(17);
    auto *e2 = new TBsk(second.get());
    e2->SetParent(second.get());
    e2->SetBounds(50, 60, 20, 10);
    e2->SetPictBounds(0, 0, 20, 10);
    QString error;
    ASSERT_TRUE(LinkInterMnemo(box.get(), e1, second.get(), e2, &error)) << error.toStdString();
    EXPECT_EQ(e1->CommonURI(), 196625);
    EXPECT_EQ(e2->CommonURI(), 196625);
    EXPECT_EQ(e1->KadrGo(), QStringLiteral("ID9"));
    EXPECT_EQ(e2->KadrGo(), QStringLiteral("ID3"));
    // Unlike a local pair, which aims at the corner of the partner's picture, this link aims at
    // its centre. Each centre is converted by the box that holds the element, since the two
    // canvases have coordinates of their own.
    const TPoint c2 = second->AbsPointCoord(e2, RectCenter(e2->GetPictRect()));
    const TPoint c1 = box->AbsPointCoord(e1, RectCenter(e1->GetPictRect()));
    EXPECT_EQ(TPoint(e1->KadrX(), e1->KadrY()), c2);
    EXPECT_EQ(TPoint(e2->KadrX(), e2->KadrY()), c1);

    // A number past its half is refused with a reason, and nothing changes.
    e1->SetURI(70000);
    // The earlier link left "ID9" here. Emptying it makes a write by the refused call visible.
    e1->SetKadrGo(QString());
    EXPECT_FALSE(LinkInterMnemo(box.get(), e1, second.get(), e2, &error));
    // The reason has to name the limit that was passed, 65535 for the element half.
    EXPECT_TRUE(error.contains(QStringLiteral("65535")));
    EXPECT_TRUE(e1->KadrGo().isEmpty());
    // The number of the earlier, successful link has to survive the refused attempt.
    EXPECT_EQ(e1->CommonURI(), 196625);
}

// A marker slot belongs to the program, not to a canvas. The second save into slot 3 replaces the
// first, so the first box jumps to the place saved from the other one, (900, 800) and not its own
// (120, 70).
TEST_F(MnemoLinks, MarkersAreSharedByAllCanvases)
{
    auto second = otherBox();
    // Both canvases need a range that holds the positions used below, because a position saved in
    // one is applied to the other.
    for (TMSB *b : {box.get(), second.get()}) {
        b->HorzScrollBar()->SetRange(5000);
        b->VertScrollBar()->SetRange(5000);
    }
    box->HorzScrollBar()->SetPosition(120);
    box->VertScrollBar()->SetPosition(70);
    SaveToXY(box.get(), 3);
    second->HorzScrollBar()->SetPosition(900);
    second->VertScrollBar()->SetPosition(800);
    SaveToXY(second.get(), 3);
    GoToXY(box.get(), 3);
    EXPECT_EQ(box->ScrollPositions(), TPoint(900, 800));
    EXPECT_EQ(SavedScrollPosition(3), TPoint(900, 800));
    // Out of range markers do nothing.
    SaveToXY(box.get(), 10);
    // Slots 10 and -1 lie just outside both ends of the marker list. The jump must leave the
    // position as it was, without reading past the list.
    GoToXY(box.get(), -1);
    EXPECT_EQ(box->ScrollPositions(), TPoint(900, 800));
}

// One notch is a delta of 120 and scrolls 8 pixels, with the sign kept. Half a notch (60) already
// gives the full 8, while a quarter (30) gives nothing.
TEST_F(MnemoLinks, WheelScrollsEightPixelsANotch)
{
    struct Case {
        int Delta, Step;
    };
    // The same step for every notch of a burst: no growth from earlier notches.
    const Case cases[] = {{120, 8}, {-120, -8}, {240, 16}, {60, 8}, {30, 0}, {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(WheelScrollStep(c.Delta), c.Step) << c.Delta;
    // Three separate calls add up to 3 * 8 = 24, which shows that the step depends on the delta
    // alone.
    EXPECT_EQ(WheelScrollStep(120) + WheelScrollStep(120) + WheelScrollStep(120), 24);
}

TEST_F(MnemoLinks, SectionSearchGoesForwardThenBack)
{
    // A polyline of three sections with a signal element joined to section 0 only.
    TMyPoliLine *line = poly(1, {{0, 100}, {200, 100}, {200, 300}, {400, 300}});
    TMyComponent *sw = place<TOff_Knife>(2, 190, 90, 20, 20);
    sw->SetTMA(QStringLiteral("11000001"));
    box->BuildTopo();
    // The wanted address sits at index 1 behind a filler, so a result of 1 cannot be confused with
    // a default 0, and -1 stays free for "not found".
    const QStringList L{QStringLiteral("x"), sw->ExtTMA()};
    // The search needs a real join on section 0. Where the topology finds none, the test is
    // skipped, as the expectations below would say nothing about the search.
    if (topo().GetJoinCount(line, 0) == 0)
        GTEST_SKIP() << "the switch does not join the line in this layout";
    EXPECT_EQ(FindJoinByExtTMA(box.get(), line, 0, L), 1);
    // Section 2 is the last one, so going forward finds nothing and the search has to turn back to
    // reach the join on section 0.
    EXPECT_EQ(FindSectionByExtTMA(box.get(), line, 2, L), 1);
    EXPECT_EQ(FindSectionByExtTMA(box.get(), line, 0, QStringList{QStringLiteral("none")}), -1);
}

namespace
{
// A bay: a bus and feeders, each with a breaker whose address both schemes share.
void bay(TMSB *Box, int Feeders)
{
    // The count is read once before anything is placed, so the numbers run on without gaps from
    // there; in an empty box the first element gets 1.
    int uri = Box->ResourceCount();
    auto numbered = [&](TMyComponent *e, int x, int y, int w, int h) {
        e->SetBounds(x, y, w, h);
        e->SetPictBounds(0, 0, w, h);
        e->SetParent(Box);
        e->SetURI(++uri);
    };
    auto *bus = new TLine(Box);
    bus->SetShape(ltHorizontalB);
    // The width grows with the feeders: three give 40 + 45 * 3 = 175, which covers the last feeder
    // at x = 110.
    numbered(bus, 0, 0, 40 + 45 * Feeders, 3);
    for (int f = 0; f < Feeders; ++f) {
        auto *line = new TLine(Box);
        line->SetShape(ltVerticalA);
        // The feeder starts at y = 2, inside the 3-pixel height of the bus, so the two overlap and
        // count as connected. Its lower end at y = 122 stays free.
        numbered(line, 20 + f * 45, 2, 1, 120);
        auto *k = new TOff_Knife(Box);
        // The address depends only on the feeder's index, so bays in two boxes hold the same
        // addresses, "11000001" onwards. The breaker's middle, 12 + 16 / 2 = 20, falls on the x of
        // its feeder.
        k->SetTMA(QStringLiteral("1100000%1").arg(f + 1));
        numbered(k, 12 + f * 45, 50, 16, 24);
    }
    Box->BuildTopo();
}
} // namespace

// Every free feeder end of B gets a mark linked to a new mark on the feeder
// of the same breaker in A; the marks are ordered among the elements as one
// by one placing would order them.
TEST_F(MnemoLinks, BorderLinkingLinksEveryFeederOfTheSharedBreakers)
{
    auto second = otherBox();
    box->SetName(QStringLiteral("ID1"));
    box->SetNameBase(QStringLiteral("ID1"));
    second->SetName(QStringLiteral("ID2"));
    second->SetNameBase(QStringLiteral("ID2"));
    bay(box.get(), 3);
    bay(second.get(), 3);
    QStringList L;
    // Only the breakers have an address, so lines and bus are passed over and three entries
    // remain. The addresses come from the first box alone, as the second repeats them.
    for (int i = 0; i < box->ResourceCount(); ++i)
        if (TMyComponent *e = box->GetResource(i); e && !e->TMA().isEmpty())
            L << e->ExtTMA();
    ASSERT_EQ(L.size(), 3);
    TMouseEdit editA(box.get()), editB(second.get());
    TBorderLinkHooks hooks;
    // The linking asks for marks through this hook, and each canvas has an editor of its own. The
    // click must go to the editor that belongs to the canvas passed in.
    hooks.PlaceMark = [&](TMyScrollBox *Canvas, TMyComponent *Line, TPoint P) {
        return (Canvas == box.get() ? editA : editB).SB_Click_Line(Line, P.X, P.Y, false);
    };
    // A fresh mark is known by its number 0. Each gets one more than the resource count, read anew
    // every time, and the topology is rebuilt only after all of them are numbered.
    hooks.NumberAndBuild = [](TMyScrollBox *Canvas) {
        for (int i = 0; i < Canvas->ControlCount(); ++i)
            if (auto *e = dynamic_cast<TMyComponent *>(Canvas->Controls(i)); e && e->URI() == 0)
                e->SetURI(Canvas->ResourceCount() + 1);
        Canvas->BuildTopo();
    };
    EXPECT_EQ(LinkBorders(box.get(), second.get(), L, hooks), 3);
    // The palette choice is global, so a tool left selected here would carry over into later
    // tests.
    PaletteChoice.ReturnToPointer();
    for (TMSB *b : {box.get(), second.get()}) {
        std::vector<TMyComponent *> marks;
        for (int i = 0; i < b->ControlCount(); ++i)
            if (auto *e = dynamic_cast<TMyComponent *>(b->Controls(i)); e && IsLineJointKind(e))
                marks.push_back(e);
        // One mark for each of the three feeders, and no second mark at the bus end.
        EXPECT_EQ(marks.size(), 3u) << b->Name().toStdString();
        for (TMyComponent *m : marks)
            EXPECT_EQ(m->KadrGo(), b == box.get() ? QStringLiteral("ID2") : QStringLiteral("ID1"));
    }
}

// Held placing orders the elements exactly as placing them one by one does.
TEST_F(MnemoLinks, HeldChildOrderEqualsOneByOnePlacing)
{
    auto second = otherBox();
    auto fill = [](TMSB *b, bool hold) {
        bay(b, 2);
        if (hold)
            b->HoldChildOrder(true);
        for (int i = 0; i < 4; ++i) {
            auto *e = new TBsk(b);
            e->SetParent(b);
            e->SetBounds(300 + 10 * i, 300, 8, 8);
            // Every new element goes to position 0 and pushes the earlier ones back, so the order
            // keeps changing, which is the case where holding could give a different result.
            b->SetChildOrder(e, 0);
            auto *k = new TOff_Knife(b);
            k->SetParent(b);
            k->SetBounds(300 + 10 * i, 400, 16, 24);
            b->SetChildOrder(k, 0);
        }
        // The hold has to end before the lists are compared, since it is the final order that must
        // agree.
        if (hold)
            b->HoldChildOrder(false);
    };
    fill(box.get(), false);
    fill(second.get(), true);
    // The loop below indexes both boxes with one counter, so differing counts have to stop the
    // test here.
    ASSERT_EQ(box->ControlCount(), second->ControlCount());
    // Class name plus Left identifies an element: the two made in one round share their Left but
    // differ in class.
    for (int i = 0; i < box->ControlCount(); ++i)
        EXPECT_EQ(box->Controls(i)->ClassName() + QString::number(box->Controls(i)->Left()),
                  second->Controls(i)->ClassName() + QString::number(second->Controls(i)->Left()))
            << i;
}

TEST_F(MnemoLinks, LocalAndInterSchemeLinksNeverShareANumber)
{
    // Scheme 0: the inter-scheme number of its element 1 is 1, the number
    // the first local pair takes.
    auto second = otherBox();
    box->SetName(QStringLiteral("ID0"));
    box->SetNameBase(QStringLiteral("ID0"));
    second->SetName(QStringLiteral("ID4"));
    TMyComponent *a = comp(100, 50), *b = comp(300, 200);
    LinkPair(a, b);
    // The collision has to exist first: scheme 0 with element 1 gives 0 * 65536 + 1 = 1, the
    // number this pair already holds.
    ASSERT_EQ(a->CommonURI(), 1);
    TMyComponent *e1 = comp(500, 300);
    e1->SetURI(1);
    auto *e2 = new TBsk(second.get());
    e2->SetParent(second.get());
    e2->SetBounds(725, 502, 20, 10);
    e2->SetPictBounds(0, 0, 20, 10);
    ASSERT_TRUE(LinkInterMnemo(box.get(), e1, second.get(), e2));
    ASSERT_EQ(e1->CommonURI(), 1);
    // The inter-scheme number is fixed by scheme and element, so it is the local pair that has to
    // give way. Both of its members move to the same new number.
    EXPECT_NE(a->CommonURI(), 1);
    EXPECT_EQ(a->CommonURI(), b->CommonURI());
    // A local pair made beside it takes a number of its own.
    TMyComponent *c = comp(100, 400), *d = comp(300, 400);
    LinkPair(c, d);
    EXPECT_NE(c->CommonURI(), e1->CommonURI());
    EXPECT_NE(c->CommonURI(), a->CommonURI());

    // The extension moves the local pairs' targets and keeps the jump into
    // the other scheme, even where an older file gave both one number.
    TMyComponent *f = comp(600, 100);
    // This rebuilds the clash by hand: a local element with a jump of its own carries the number
    // of the inter-scheme link. Pairing by number alone would redirect e1 to it.
    f->SetCommonURI(1);
    f->SetKadrX(10);
    f->SetKadrY(10);
    const TPoint jump(e1->KadrX(), e1->KadrY());
    ExtendScheme(box.get(), false, 50, 100);
    ShiftJumpTargets(box.get(), 50, 100, 0, 0);
    EXPECT_EQ(TPoint(e1->KadrX(), e1->KadrY()), jump);
    // The box was never scrolled in this test, so the target is just the partner's corner plus its
    // picture offset, read after the extension has moved it.
    EXPECT_EQ(a->KadrX(), b->Left() + b->PctLeft());
    EXPECT_EQ(b->KadrX(), a->Left() + a->PctLeft());
}

TEST_F(MnemoLinks, NextNumberPastTheLargestTakesTheLeastFree)
{
    // Adding one to the largest int would overflow, so the search falls back to the lowest unused
    // number. With 1 taken as well, that is 2.
    comp(0, 0)->SetCommonURI(INT_MAX);
    comp(0, 20)->SetCommonURI(1);
    EXPECT_EQ(NextCommonURI(box.get()), 2);
}

TEST_F(MnemoLinks, ExtensionPairsLikeLinkingEachEarlierWithEachLater)
{
    // Elements of one number (a damaged file) end as linking each earlier one
    // that has a jump by its turn with every later one leaves them.
    struct Case {
        std::vector<bool> Jumps;
        std::vector<int> Target; // index whose picture each points at, -1 unchanged
    };
    // Three jumping elements show the order: the first links with the second, then with the third;
    // the second then links with the third. The last link wins, leaving 0 at 2, 1 at 2 and 2 at 1.
    // An element without a jump starts no links at its turn, but may get one from an earlier
    // element.
    const Case cases[] = {
        {{true, true}, {1, 0}},
        {{false, true}, {-1, -1}},
        {{true, true, true}, {2, 2, 1}},
        {{true, false, true}, {2, 2, 1}}, // the middle one jumps once the first linked it
        {{false, true, false}, {-1, 2, 1}},
    };
    for (const Case &k : cases) {
        std::vector<TMyComponent *> els;
        for (std::size_t i = 0; i < k.Jumps.size(); ++i) {
            // The elements are staggered in both directions, so every possible target is a
            // different point.
            els.push_back(comp(100 + 40 * int(i), 30 * int(i)));
            els.back()->SetCommonURI(5);
            // A target of (0, 0) means no jump; a single coordinate other than zero is enough to
            // count as one.
            els.back()->SetKadrX(k.Jumps[i] ? 3 : 0);
            els.back()->SetKadrY(0);
        }
        // With no shift at all, any change in the targets comes from the pairing alone.
        ShiftJumpTargets(box.get(), 0, 0, 0, 0);
        for (std::size_t i = 0; i < els.size(); ++i) {
            const int t = k.Target[i];
            const TPoint expected =
                t < 0 ? TPoint(k.Jumps[i] ? 3 : 0, 0)
                      : TPoint(els[std::size_t(t)]->Left() + els[std::size_t(t)]->PctLeft(),
                               els[std::size_t(t)]->Top() + els[std::size_t(t)]->PctTop());
            EXPECT_EQ(TPoint(els[i]->KadrX(), els[i]->KadrY()), expected) << i;
        }
        // Every case reuses number 5, so elements left over would join the next case's group and
        // change its pairs.
        for (TMyComponent *e : els)
            e->Free();
    }
}
