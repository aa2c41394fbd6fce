// Station symbols: construction, the four shapes with their angles,
// directions, mirrors and picture turns, the arrester's spark gap at any
// zoom, the leads drawn at 100 % and 200 %, and the stream.

#include "KindsTestSupport.h"

namespace
{

// Each test runs on a fresh fixture, so the box made in SetUp is its own and nothing carries over
// between tests. Elements placed in the box are held as raw pointers and never deleted here; the
// ones built with a null argument stand outside any box and live on the stack.
class StationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
    }
    std::unique_ptr<TKindsScheme> box;
};

// Expected flags shared by the three side-connected kinds, TKsn, TDgk and TRvs; the bank and the
// cable have other sets, so theirs are written out in place.
const TMyKindFlags SideFlags{mkfElectricChain, mkfSideLine, mkfLine90};

} // namespace

TEST_F(StationTest, ConstructionDefaults)
{
    // Built with nullptr, so the values checked are those the constructors give, before a box, a
    // zoom or design mode can change them.
    TBsk bsk(nullptr);
    TCabel cab(nullptr);
    TKsn ksn(nullptr);
    TDgk dgk(nullptr);
    TRvs rvs(nullptr);
    // The bank keeps its own outer size (its picture is laid out by the base).
    EXPECT_EQ(bsk.MyTag_(), 105);
    EXPECT_EQ(bsk.KindLabel(), QStringLiteral("БСК"));
    EXPECT_EQ(bsk.PctWidth(), 22);
    EXPECT_EQ(bsk.KindFlagsStr(), KindFlagsToStr(TMyKindFlags{mkfElectricChain, mkfEndLine}));
    EXPECT_EQ(bsk.Shape(), ltBskVerticalUp);
    EXPECT_EQ(bsk.Direction(), pp270);
    EXPECT_NE(bsk.GetAnchorPoint(0), NullPoint);
    expectDefaults(&cab, {60, "Кабельная воронка", 22, 22, TMyKindFlags{mkfElectricChain, mkfCenterLine}, 2,
                          ltCabelVerticalDown, pp90, hvVertical});
    expectDefaults(&ksn, {115, "КСН", 14, 50, SideFlags, 1, ltKsnVerticalDown, pp90, hvVertical});
    expectDefaults(&dgk, {110, "ДГК", 14, 50, SideFlags, 1, ltDgkVerticalDown, pp90, hvVertical});
    expectDefaults(&rvs, {135, "РВС", 14, 50, SideFlags, 1, ltRvsVerticalDown, pp90, hvVertical});
    EXPECT_FALSE(dgk.Regul());
    EXPECT_EQ(rvs.KindCond(), tkNormal);
    EXPECT_FALSE(rvs.Spark());
    for (TMyComponent *e : std::initializer_list<TMyComponent *>{&bsk, &cab, &ksn, &dgk, &rvs}) {
        // Valid indexes run from 0 to AnchorPointCount() - 1. The first index past the end and -1
        // must both give NullPoint.
        EXPECT_EQ(e->GetAnchorPoint(e->AnchorPointCount()), NullPoint) << e->ClassName().toStdString();
        EXPECT_EQ(e->GetAnchorPoint(-1), NullPoint);
    }
}

TEST_F(StationTest, ShapesAnglesAndDirections)
{
    // Shapes in the order HorizontalRight, HorizontalLeft, VerticalDown, VerticalUp.
    const TDirection dirs[] = {pp0, pp180, pp90, pp270};
    const int lineAngles[] = {1, 3, 0, 2};
    // The bank's picture is half a turn away from the others: each entry is the line angle plus 2,
    // modulo 4, so 1 becomes 3 and 3 becomes 1.
    const int bskAngles[] = {3, 1, 2, 0};
    auto *ksn = placeDesigning<TKsn>(box.get(), 10, 10, QStringLiteral("K"));
    auto *dgk = placeDesigning<TDgk>(box.get(), 80, 10, QStringLiteral("D"));
    auto *rvs = placeDesigning<TRvs>(box.get(), 150, 10, QStringLiteral("R"));
    auto *bsk = placeDesigning<TBsk>(box.get(), 220, 10, QStringLiteral("B"));
    auto *cab = placeDesigning<TCabel>(box.get(), 280, 10, QStringLiteral("C"));
    for (int s : {0, 1, 2, 3}) {
        SCOPED_TRACE(s);
        for (TMyComponent *e : std::initializer_list<TMyComponent *>{ksn, dgk, rvs}) {
            e->SetShapeValue(s);
            EXPECT_EQ(e->Direction(), dirs[s]);
            EXPECT_EQ(e->AngleRotate(), lineAngles[s]);
            // The picture turns with the orientation class.
            EXPECT_EQ(e->PctWidth(), s < 2 ? 50 : 14);
            EXPECT_EQ(e->PctHeight(), s < 2 ? 14 : 50);
            EXPECT_NE(e->GetAnchorPoint(0), NullPoint);
        }
        bsk->SetShapeValue(s);
        EXPECT_EQ(bsk->Direction(), dirs[s]);
        EXPECT_EQ(bsk->AngleRotate(), bskAngles[s]);
        // The bank's width stays 22 in every shape, unlike the long pictures above.
        EXPECT_EQ(bsk->PctWidth(), 22);
        // Cable shapes run VerticalDown, HorizontalRight, VerticalUp, HorizontalLeft.
        cab->SetDirection(dirs[s]);
        // The cable's enum order differs from that of dirs, so the loop drives it by direction and
        // looks the expected shape up here, in the order of dirs.
        const TCabelType cabShapes[] = {ltCabelHorizontalRight, ltCabelHorizontalLeft, ltCabelVerticalDown,
                                        ltCabelVerticalUp};
        EXPECT_EQ(cab->Shape(), cabShapes[s]);
        EXPECT_EQ(cab->AngleRotate(), lineAngles[s]);
    }
    // Values outside the four give the first shape.
    for (TMyComponent *e : std::initializer_list<TMyComponent *>{ksn, bsk, cab}) {
        // The loop above left these elements on shapes other than 0, so reading 0 shows that 9 was
        // replaced by the first shape and neither ignored nor cut down to the last one.
        e->SetShapeValue(9);
        EXPECT_EQ(e->ShapeValue(), 0);
    }
    // Mirrors swap within a pair only.
    rvs->SetShape(ltRvsHorizontalRight);
    // Left-right acts on the horizontal pair and leaves a vertical shape alone; top-bottom does
    // the reverse. Both kinds are tried once along their axis and once across it.
    rvs->MirrorLeftRight();
    EXPECT_EQ(rvs->Shape(), ltRvsHorizontalLeft);
    rvs->MirrorTopBottom();
    EXPECT_EQ(rvs->Shape(), ltRvsHorizontalLeft);
    cab->SetShape(ltCabelVerticalUp);
    cab->MirrorTopBottom();
    EXPECT_EQ(cab->Shape(), ltCabelVerticalDown);
    cab->MirrorLeftRight();
    EXPECT_EQ(cab->Shape(), ltCabelVerticalDown);
}

TEST_F(StationTest, SparkGapResizesAlongTheAxis)
{
    auto *r = placeDesigning<TRvs>(box.get(), 40, 40, QStringLiteral("R"));
    // Top() places the element in the box and PctTop() the picture inside the element. Their sum
    // is the picture's edge in the box, which is what must hold still even if the outer frame
    // moves.
    const int top = r->Top() + r->PctTop();
    r->SetSpark(true);
    // The growth is 17, so 50 / 4 = 12.5 has to count as 13; integer division would give 12 and a
    // height of 66.
    EXPECT_EQ(r->PctHeight(), 67); // 4 + min(14, 50 / 4)
    EXPECT_EQ(r->Top() + r->PctTop(), top);
    r->SetSpark(false);
    EXPECT_EQ(r->PctHeight(), 50);
    r->SetShape(ltRvsVerticalUp);
    r->SetSpark(true);
    EXPECT_EQ(r->PctHeight(), 67);
    // Pointing up, the picture grows at its top and the bottom stays: top - 17 + 67 is the old
    // bottom, top + 50.
    EXPECT_EQ(r->Top() + r->PctTop(), top - 17); // the line end moves
    r->SetSpark(false);
    EXPECT_EQ(r->Top() + r->PctTop(), top);
    r->SetShape(ltRvsHorizontalLeft);
    // Taken after the shape change, because turning the picture exchanges its sides and can move
    // its left edge.
    const int left = r->Left() + r->PctLeft();
    r->SetSpark(true);
    EXPECT_EQ(r->PctWidth(), 67);
    // The same rule along the other axis: the right edge stays at left + 50 while the left one
    // moves out by 17.
    EXPECT_EQ(r->Left() + r->PctLeft(), left - 17);
    r->SetSpark(false);
    EXPECT_EQ(r->PctWidth(), 50);
}

TEST_F(StationTest, SparkGapAtAnotherZoomGivesThePictureBack)
{
    auto *r = placeDesigning<TRvs>(box.get(), 40, 40, QStringLiteral("R"));
    struct Case {
        int addAt, removeAt;
    } cases[] = {{200, 100}, {150, 100}, {100, 200}, {200, 150}, {75, 100}};
    // One arrester goes through all the cases, so a pixel lost to rounding in one of them would
    // carry into the next. Each case must therefore end at exactly 14 by 50.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.addAt);
        box->SetScale(c.addAt);
        r->SetSpark(true);
        // Sizes are compared at 100 %, whatever zoom the gap was added at. Adding a plain 17 at
        // 200 % would give 100 + 17 = 117, about 58 here instead of 67.
        box->SetScale(100);
        EXPECT_EQ(r->PctHeight(), 67);
        box->SetScale(c.removeAt);
        r->SetSpark(false);
        box->SetScale(100);
        EXPECT_EQ(r->PctWidth(), 14);
        EXPECT_EQ(r->PctHeight(), 50);
    }
}

TEST_F(StationTest, LeadsAndEarthAtBothZooms)
{
    auto *k = placeDesigning<TKsn>(box.get(), 20, 20, QStringLiteral("K"));
    auto *d = placeDesigning<TDgk>(box.get(), 60, 20, QStringLiteral("D"));
    auto *r = placeDesigning<TRvs>(box.get(), 100, 20, QStringLiteral("R"));
    auto *c = placeDesigning<TCabel>(box.get(), 140, 20, QStringLiteral("C"));
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        box->SetScale(zoom);
        // Whole only for multiples of 100: a zoom of 150 added to the list would give 1 here.
        const int z = zoom / 100;
        for (TMyComponent *e : std::initializer_list<TMyComponent *>{k, d, r}) {
            SCOPED_TRACE(e->ClassName().toStdString());
            // The lead comes in at the top, the earth points down at the bottom.
            EXPECT_GT(colorNear(box.get(), e, 0.5, 0.03, z, TestOn), 0);
            // The counterpart of the check before it: at the same height but off to the left
            // nothing may be painted, so a filled picture cannot pass for a lead.
            EXPECT_EQ(colorNear(box.get(), e, 0.1, 0.03, 0, TestOn), 0);
            EXPECT_GT(colorNear(box.get(), e, 0.5, 0.78, z, TestOn), 0);
            EXPECT_EQ(colorNear(box.get(), e, 0.05, 0.97, 0, TestOn), 0);
        }
        // The cable's triangle points down: wide on top, narrow below.
        EXPECT_GT(colorNear(box.get(), c, 0.1, 0.05, z, TestOn), 0);
        // The same distance from the left edge as above, now near the bottom, where the triangle
        // has narrowed away from it.
        EXPECT_EQ(colorNear(box.get(), c, 0.1, 0.9, z, TestOn), 0);
    }
}

TEST_F(StationTest, VariantsRepaintAndDrawTheirOwnLines)
{
    auto *r = placeDesigning<TRvs>(box.get(), 20, 20, QStringLiteral("R"));
    // copy() makes a deep copy, so the kept picture cannot change when the box paints again.
    QImage last = box->ClientImage().copy();
    // The arrester starts as tkNormal, so that value comes last; in first place it would change
    // nothing and the pictures would be equal. No Invalidate is called, so the setter itself has
    // to bring about the repaint.
    for (TKindCond k : {tkRegul, tkClear, tkNormal}) {
        r->SetKindCond(k);
        const QImage now = box->ClientImage().copy();
        EXPECT_NE(now, last) << int(k);
        last = now;
    }
    // Normal: five cross lines; regulated: two arrow heads and the lines past them.
    TRvs free(nullptr);
    EXPECT_EQ(countOps(recordPaint(&free), "LineTo"), 5);
    free.SetKindCond(tkRegul);
    EXPECT_EQ(countOps(recordPaint(&free), "LineTo"), 6 + 2);
    free.SetKindCond(tkClear);
    // Only LineTo calls are counted, so 0 means no such lines, not an empty picture.
    EXPECT_EQ(countOps(recordPaint(&free), "LineTo"), 0);
    auto *d = placeDesigning<TDgk>(box.get(), 60, 20, QStringLiteral("D"));
    EXPECT_EQ(countColor(box.get(), d, d->GetPictRect(), TestOn) > 0, true);
    // Counted with Regul still off, so the rise after SetRegul(true) comes from the regulator's
    // own drawing.
    const int before = countColor(box.get(), d, d->GetPictRect(), TestOn);
    d->SetRegul(true);
    EXPECT_GT(countColor(box.get(), d, d->GetPictRect(), TestOn), before);
    TCabel small(nullptr);
    small.SetPctWidth(5);
    small.SetPctHeight(30);
    for (const TCanvasOp &op : recordPaint(&small))
        if (op.Name == QLatin1String("Polygon")) {
            EXPECT_EQ(op.PenWidth, 0);
        }
}

TEST_F(StationTest, EveryShapeRoundTrips)
{
    // One counter for all kinds and rows keeps the names unique, which the search by name at the
    // end depends on.
    int n = 0;
    for (int s = 0; s < 4; ++s) {
        // Rows are 70 apart, enough for the tallest picture, an upright arrester with its gap at
        // 67.
        const int y = 8 + 70 * s;
        placeDesigning<TBsk>(box.get(), 8, y, QStringLiteral("B%1").arg(++n))->SetShapeValue(s);
        placeDesigning<TCabel>(box.get(), 40, y, QStringLiteral("C%1").arg(++n))->SetShapeValue(s);
        placeDesigning<TKsn>(box.get(), 70, y, QStringLiteral("K%1").arg(++n))->SetShapeValue(s);
        for (bool regul : {false, true}) {
            auto *d = placeDesigning<TDgk>(box.get(), 130 + 60 * regul, y, QStringLiteral("D%1").arg(++n));
            d->SetShapeValue(s);
            d->SetRegul(regul);
        }
        for (TKindCond k : {tkNormal, tkRegul, tkClear})
            for (bool spark : {false, true}) {
                auto *r = placeDesigning<TRvs>(box.get(), 250 + 60 * (2 * int(k) + spark), y,
                                               QStringLiteral("R%1").arg(++n));
                r->SetShapeValue(s);
                r->SetKindCond(k);
                // Set after the shape, because the gap lengthens the picture along the axis it has
                // at that moment.
                r->SetSpark(spark);
            }
    }
    auto back = expectRoundTrip(box.get());
    const QString text = schemeText(writeScheme(box.get()));
    // Direction follows from Shape, so only Shape goes into the stream.
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
    EXPECT_TRUE(text.contains(QStringLiteral("KindCond = tkNormal")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltCabelHorizontalLeft")));
    EXPECT_TRUE(text.contains(QStringLiteral("Spark = True")));
    // Read with its spark, the picture is not grown again.
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto *r = dynamic_cast<TRvs *>(box->Components(i))) {
            // The stored length already includes the gap. Growing it once more would turn 67 into
            // 67 + 4 + 14 = 85.
            EXPECT_EQ(dynamic_cast<TRvs *>(back->FindComponent(r->Name()))->GetPictRect(), r->GetPictRect());
        }
}
