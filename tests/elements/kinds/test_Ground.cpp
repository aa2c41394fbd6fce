// The short and the long ground: construction, orientation, connection
// points (defined from the start for the short ground too), the lead width
// rule, the exact-on colours and the stored size of the short ground.

#include "KindsTestSupport.h"
#include "foundation/VexDialogs.h"

namespace
{

// Covers the short ground TGround and the long ground TKsnEarth, which share directions but differ
// in size rules and in the names of their shapes. Tests place elements in a fresh scheme and
// compare geometry and exact pixels, or write the scheme and read it back. Further down, readText
// turns hand-written object text into a scheme, so that names and bounds the program did not just
// write itself can be tested too. Shape is what the stream stores, and the direction has to be
// recovered from it on reading.
class GroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
    }
    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(GroundTest, ConstructionDefaults)
{
    TGround g(nullptr);
    TKsnEarth k(nullptr);
    expectDefaults(&g, {240, "Земля короткая", 12, 16, TMyKindFlags{mkfElectricChain, mkfGround, mkfLine90},
                        1, ltVerticalDown, pp90, hvVertical});
    expectDefaults(&k, {116, "Земля длинная", 14, 24,
                        TMyKindFlags{mkfElectricChain, mkfGround, mkfSideLine, mkfLine90}, 1,
                        OffGrndVerticalDown, pp90, hvVertical});
    // Priority depends on the static type: the short ground has its own member with 120, while the
    // same object seen as TMyCompLive shows the base member with 0. Code holding a base reference
    // therefore does not see 120.
    EXPECT_EQ(g.Priority, 120);
    EXPECT_EQ(static_cast<TMyCompLive &>(g).Priority, 0);
    EXPECT_EQ(k.Priority, 0);
    EXPECT_EQ(g.GetValueLabel(1), QStringLiteral("Вкл."));
    EXPECT_EQ(k.GetValueLabel(0), QStringLiteral("Откл."));
}

TEST_F(GroundTest, OrientationAndConnectionPoints)
{
    auto *g = place<TGround>(box.get(), 10, 10);
    auto *k = place<TKsnEarth>(box.get(), 60, 10);
    // Picture (4, 4)-(16, 20) never swapped: the point in the middle of the
    // edge away from the earth.
    struct Case {
        TDirection dir;
        TGroundType shape;
        int angle;
        TPoint anchor;
    } cases[] = {
        {pp270, ltVerticalUp, 2, {10, 19}},
        {pp0, ltHorizontalRight, 1, {4, 12}},
        {pp180, ltHorizontalLeft, 3, {15, 12}},
        {pp90, ltVerticalDown, 0, {10, 4}},
    };
    for (const Case &c : cases) {
        g->SetDirection(c.dir);
        k->SetDirection(c.dir);
        SCOPED_TRACE(int(c.dir));
        EXPECT_EQ(g->Shape(), c.shape);
        EXPECT_EQ(g->AngleRotate(), c.angle);
        EXPECT_EQ(g->GetAnchorPoint(0), c.anchor);
        // The ground has a single connection point, so index 1 already gives NullPoint.
        EXPECT_EQ(g->GetAnchorPoint(1), NullPoint);
        EXPECT_EQ(g->PctWidth(), 12);
        EXPECT_EQ(k->Direction(), c.dir);
    }
    k->SetDirection(pp270);
    // The long ground's shape follows its direction as well: pp270 corresponds to shape value 3.
    EXPECT_EQ(k->ShapeValue(), 3);
    g->SetShapeValue(9);
    EXPECT_EQ(g->Shape(), ltVerticalDown);
}

TEST_F(GroundTest, ShortGroundSymbolAndExactOnColours)
{
    auto *g = place<TGround>(box.get(), 10, 10);
    // Lead (9, 4)-(11, 8), earth symbol below from y 8.
    g->SetOwnValue(1);
    EXPECT_EQ(probe(box.get(), g, 9, 5), TestOn);
    // Two pixels to the left of the lead the background must show, which bounds the lead's width
    // from that side.
    EXPECT_EQ(probe(box.get(), g, 7, 5), clWhite);
    EXPECT_GT(countColor(box.get(), g, TRect(4, 8, 16, 20), TestOn), 20);
    // The on colour needs exactly 1. An intermediate -1 or an out-of-range 2 is drawn like 0, not
    // as some third state.
    for (double v : {0.0, -1.0, 2.0}) {
        g->SetOwnValue(v);
        EXPECT_EQ(probe(box.get(), g, 9, 5), TestOff) << v;
    }
    // Double zoom: the lead stays at the top, the earth below.
    box->SetScale(200);
    const TRect p = g->GetPictRect();
    g->SetOwnValue(1);
    // The lead of 2 by 4 pixels becomes 4 by 8, so a strip of 6 rows from the top lies wholly
    // within it and holds 4 * 6 = 24 pixels of the on colour.
    EXPECT_EQ(countColor(box.get(), g, TRect(p.Left, p.Top, p.Right, p.Top + 6), TestOn),
              4 * 6); // the lead doubles too
    EXPECT_GT(countColor(box.get(), g, TRect(p.Left, p.Top + p.Height() / 2, p.Right, p.Bottom), TestOn), 40);
}

TEST_F(GroundTest, LongGroundLeadWidth)
{
    auto *k = place<TKsnEarth>(box.get(), 10, 10);
    // The rectangles counted below are one row high (y 6 to 7), so the number of coloured pixels
    // is the width of the lead.
    k->SetOwnValue(1);
    // 14 wide: 14 - 2 * 6 = 2 pixels of lead.
    EXPECT_EQ(countColor(box.get(), k, TRect(0, 6, k->Width(), 7), TestOn), 2);
    // 4 wide: still one pixel.
    k->SetPctWidth(4);
    EXPECT_EQ(countColor(box.get(), k, TRect(0, 6, k->Width(), 7), TestOn), 1);
}

TEST_F(GroundTest, ShortGroundStoresItsSize)
{
    auto *g = place<TGround>(box.get(), 10, 10, "G1");
    // A width other than the default 12 shows that the size really comes back from the stream, not
    // from the constructor.
    g->SetGroundWidth(20);
    EXPECT_EQ(g->PctWidth(), 20);
    g->SetShape(ltHorizontalLeft);
    auto *k = place<TKsnEarth>(box.get(), 60, 10, "E1");
    k->SetDesigning(true);
    k->SetShape(OffGrndHorizontalRight);
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltHorizontalLeft")));
    // The stored word differs from the enumerator: OffGrndHorizontalRight is written as
    // ltKsnEarthHorizontalRight. Schemes on disk depend on these words.
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltKsnEarthHorizontalRight")));
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
    auto back = readScheme(first);
    auto *g2 = dynamic_cast<TGround *>(back->FindComponent(QStringLiteral("G1")));
    auto *k2 = dynamic_cast<TKsnEarth *>(back->FindComponent(QStringLiteral("E1")));
    ASSERT_TRUE(g2 && k2);
    EXPECT_EQ(g2->GetPictRect(), g->GetPictRect());
    EXPECT_EQ(g2->BoundsRect(), g->BoundsRect());
    // Direction is not in the text, so pp180 must have been derived from the stored shape.
    EXPECT_EQ(g2->Direction(), pp180);
    EXPECT_EQ(g2->GetAnchorPoint(0), g->GetAnchorPoint(0));
    // The long ground does swap its sides: 14 by 24 upright becomes 24 by 14 when horizontal,
    // unlike the short one.
    EXPECT_EQ(k2->GetPictRect(), TRect(4, 4, 28, 18));
    EXPECT_EQ(writeScheme(back.get()), first);
}

namespace
{

// Converts object text to the binary resource form and reads that as a scheme. Errors raised on
// the way are passed on to the caller, which the test of foreign shape names relies on.
std::unique_ptr<TKindsScheme> readText(const QByteArray &source)
{
    TMemoryStream text(source), res;
    ObjectTextToResource(&text, &res);
    return readScheme(res.Bytes());
}

} // namespace

TEST_F(GroundTest, LongGroundShapesUseTheirOwnNames)
{
    // Declared first so that it is in place for every read below, where an unknown word leads to a
    // question that must not wait for a user.
    TScriptedAnswerer answers;
    struct Case {
        const char *name;
        TDirection dir;
        int angle;
    } cases[] = {{"ltKsnEarthHorizontalRight", pp0, 1},
                 {"ltKsnEarthHorizontalLeft", pp180, 3},
                 {"ltKsnEarthVerticalDown", pp90, 0},
                 {"ltKsnEarthVerticalUp", pp270, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Width 22 and height 32 are the upright picture, 14 by 24, plus 4 pixels on each side.
        // The same bounds are used with the horizontal names, as only direction, angle and name
        // are checked.
        const QByteArray source =
            QByteArray("object TKindsScheme\r\n  object E1: TKsnEarth\r\n    Left = 10\r\n"
                       "    Top = 10\r\n    Width = 22\r\n    Height = 32\r\n"
                       "    Shape = ") +
            c.name + "\r\n  end\r\nend\r\n";
        // Declared outside the macro because the statement given to ASSERT_NO_THROW runs in a
        // block of its own.
        std::unique_ptr<TKindsScheme> back;
        ASSERT_NO_THROW(back = readText(source));
        auto *k = dynamic_cast<TKsnEarth *>(back->FindComponent(QStringLiteral("E1")));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Direction(), c.dir);
        EXPECT_EQ(k->AngleRotate(), c.angle);
        // Writing back must give the same word that was read, so opening and saving a scheme does
        // not rename shapes.
        EXPECT_TRUE(schemeText(writeScheme(back.get())).contains(QStringLiteral("Shape = ") + c.name));
    }
    // The disconnector's words are not the long ground's ("Игнорировать?" answered Cancel).
    EXPECT_ANY_THROW(
        readText("object TKindsScheme\r\n  object E1: TKsnEarth\r\n    Shape = OffGrndVerticalUp\r\n"
                 "  end\r\nend\r\n"));
}

TEST_F(GroundTest, StoredBoundsOfTheShortGroundWinOnOpen)
{
    TScriptedAnswerer answers;
    // Bounds equal to the picture (no border), as an installation with
    // DopLine 0 writes them.
    const QByteArray source =
        "object TKindsScheme\r\n  object G1: TGround\r\n    Left = 10\r\n    Top = 20\r\n"
        "    Width = 12\r\n    Height = 16\r\n    Shape = ltHorizontalLeft\r\n  end\r\nend\r\n";
    auto back = readText(source);
    auto *g = dynamic_cast<TGround *>(back->FindComponent(QStringLiteral("G1")));
    ASSERT_NE(g, nullptr);
    // The rectangle is the stored position plus the stored size: 10 + 12 = 22 and 20 + 16 = 36. No
    // border may be added, and the horizontal shape must not swap the sides.
    EXPECT_EQ(g->BoundsRect(), TRect(10, 20, 22, 36));
    EXPECT_EQ(g->PctWidth(), 12);
    EXPECT_EQ(g->PctHeight(), 16);
    const QByteArray first = writeScheme(back.get());
    // A further read and write must change nothing, otherwise the bounds would creep with each
    // save.
    EXPECT_EQ(writeScheme(readScheme(first).get()), first);
    // Outside reading the size is the picture's, the bounds follow it.
    g->SetGroundWidth(30);
    EXPECT_EQ(g->PctWidth(), 30);
    // Only a lower bound is checked, since a border around the picture may make the control wider
    // than 30.
    EXPECT_GE(g->Width(), 30);
}
