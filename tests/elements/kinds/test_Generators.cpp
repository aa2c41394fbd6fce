// Generator and reactors: construction, state colours, pen widths, shapes
// and angles, the split reactor's connection points, and the stream.

#include "KindsTestSupport.h"

namespace
{

// Checks the generator TGen1, the reactor TGen2 and the split reactor TActivator, which share the
// base TGenerator and its Active state. Tests either build elements without a scheme, for defaults
// and connection points, or place them in the fresh scheme from SetUp, where drawn colours can be
// counted. Shape, direction and angle are tied together, so the tests set one and read the others.
// The final test stores the three kinds and looks at which properties reach the text form.
class GeneratorTest : public ::testing::Test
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

TEST_F(GeneratorTest, ConstructionDefaults)
{
    TGen1 g(nullptr);
    TGen2 r(nullptr);
    TActivator a(nullptr);
    EXPECT_EQ(g.MyTag_(), 40);
    EXPECT_EQ(g.KindLabel(), QStringLiteral("Генератор"));
    EXPECT_EQ(g.GetPictRect().Width(), 30);
    EXPECT_EQ(g.GetPictRect().Height(), 30);
    EXPECT_EQ(g.KindFlagsStr(), KindFlagsToStr(TMyKindFlags{mkfElectricChain, mkfGenerator, mkfEndLine}));
    EXPECT_EQ(g.AngleRotate(), 0);
    expectDefaults(&r, {50, "Реактор", 30, 30, TMyKindFlags{mkfElectricChain, mkfCenterLine}, 2, gtVRT, pp0,
                        hvVertical});
    expectDefaults(&a, {55, "Сдвоенный реактор", 30, 30, TMyKindFlags{mkfElectricChain, mkfCenterLine}, 3,
                        atHT, pp0, hvHorizontal});
    // Going through the base pointer checks the shared state: a new element is active, and its own
    // value agrees with that as 1.
    for (TGenerator *e : std::initializer_list<TGenerator *>{&g, &r, &a}) {
        EXPECT_TRUE(e->Active());
        EXPECT_EQ(e->OwnValue(), 1);
    }
    TGenerator base(nullptr);
    EXPECT_TRUE(base.Active()); // the stored default
}

TEST_F(GeneratorTest, GeneratorPenWidthHasNoLowerLimit)
{
    // In these rows the smaller side holds the width down: 8x30 gives 0 although the other side is
    // 30, and 40x56 gives 2 where 56x56 gives 4. The zeros are expected results, so raising them
    // to 1 would change the rule.
    struct Case {
        int w, h, pen;
    } cases[] = {{30, 30, 2}, {8, 30, 0}, {7, 7, 0}, {9, 40, 1}, {24, 24, 2}, {40, 56, 2}, {56, 56, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(Gen1PenWidth(c.w, c.h), c.pen) << c.w << "x" << c.h;
}

TEST_F(GeneratorTest, StateColourAtBothZooms)
{
    auto *g = place<TGen1>(box.get(), 20, 20);
    auto *r = place<TGen2>(box.get(), 80, 20);
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        box->SetScale(zoom);
        // Both elements are switched on again at the start of each zoom, because the previous pass
        // leaves them off.
        g->SetActive(true);
        r->SetActive(true);
        // The circle's left edge, and the reactor's lead at the bottom.
        EXPECT_GT(colorNear(box.get(), g, 0.03, 0.5, 2, TestOn), 0);
        EXPECT_GT(colorNear(box.get(), r, 0.5, 0.97, 2, TestOn), 0);
        g->SetActive(false);
        r->SetActive(false);
        // Two checks are needed after switching off: the on colour must be gone and the off colour
        // must have taken its place.
        EXPECT_EQ(colorNear(box.get(), g, 0.03, 0.5, 2, TestOn), 0);
        EXPECT_GT(colorNear(box.get(), g, 0.03, 0.5, 2, TestOff), 0);
        EXPECT_GT(colorNear(box.get(), r, 0.5, 0.97, 2, TestOff), 0);
        // Not normal without an own colour index keeps the on/off rule.
        g->SetclState(TSetCompLiveState{clsNotNorm});
        EXPECT_GT(colorNear(box.get(), g, 0.03, 0.5, 2, TestOff), 0);
        // The state is cleared so the next zoom does not start with a generator marked as not
        // normal.
        g->SetclState(TSetCompLiveState{});
    }
}

TEST_F(GeneratorTest, ReactorShapesKeepTheSize)
{
    auto *r = placeDesigning<TGen2>(box.get(), 20, 20, QStringLiteral("R"));
    // The angle repeats after four shapes; what separates the two halves is TypeHV, vertical for 0
    // to 3 and horizontal for 4 to 7.
    const int angles[] = {1, 0, 3, 2, 1, 0, 3, 2};
    for (int s = 0; s < 8; ++s) {
        r->SetShapeValue(s);
        EXPECT_EQ(r->Shape(), TGen2Type(s));
        EXPECT_EQ(r->AngleRotate(), angles[s]) << s;
        EXPECT_EQ(r->TypeHV(), s < 4 ? hvVertical : hvHorizontal);
        // The size is checked after every change because turning between vertical and horizontal
        // must not swap or rescale the sides.
        EXPECT_EQ(r->PctWidth(), 30);
        EXPECT_EQ(r->PctHeight(), 30);
    }
    // The loop leaves shape 7, which is horizontal, so ending at gtVRT shows that an out-of-range
    // value falls back to the default instead of keeping the last shape.
    r->SetShapeValue(8);
    EXPECT_EQ(r->Shape(), gtVRT);
    // The open quarter: for gtVRT the upper right stays empty, the lower left is drawn.
    EXPECT_EQ(colorNear(box.get(), r, 0.85, 0.15, 1, TestOn), 0);
    EXPECT_GT(colorNear(box.get(), r, 0.15, 0.85, 2, TestOn), 0);
    // gtVLB turns the picture round: the empty and the drawn quarter trade places.
    r->SetShape(gtVLB);
    EXPECT_EQ(colorNear(box.get(), r, 0.15, 0.85, 1, TestOn), 0);
    EXPECT_GT(colorNear(box.get(), r, 0.85, 0.15, 2, TestOn), 0);
}

TEST_F(GeneratorTest, SplitReactorConnectionPoints)
{
    TActivator a(nullptr);
    const TRect p = a.GetPictRect();
    // Points are pixels inside the picture, so the far edge is W - 1 or H - 1. With a 30 by 30
    // picture, atHT gives its three points at offsets (15, 0), (0, 15) and (29, 15).
    const int X0 = p.Left, Y0 = p.Top, W = p.Width(), H = p.Height();
    struct Case {
        TActivatorType shape;
        TPoint p0, p1, p2;
        int angle;
        TDirection dir;
    } cases[] = {
        {atHT, {X0 + W / 2, Y0}, {X0, Y0 + H / 2}, {X0 + W - 1, Y0 + H / 2}, 2, pp0},
        {atHB, {X0 + W / 2, Y0 + H - 1}, {X0, Y0 + H / 2}, {X0 + W - 1, Y0 + H / 2}, 0, pp180},
        {atVL, {X0, Y0 + H / 2}, {X0 + W / 2, Y0}, {X0 + W / 2, Y0 + H - 1}, 3, pp270},
        {atVR, {X0 + W - 1, Y0 + H / 2}, {X0 + W / 2, Y0}, {X0 + W / 2, Y0 + H - 1}, 1, pp90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.shape));
        // Starts from another shape than the expected one, so SetDirection has to do the change
        // itself. For atHT the starting shape is atHB, for the others atHT.
        a.SetShape(atHT == c.shape ? atHB : atHT);
        a.SetDirection(c.dir);
        EXPECT_EQ(a.Shape(), c.shape);
        EXPECT_EQ(a.GetAnchorPoint(0), c.p0);
        EXPECT_EQ(a.GetAnchorPoint(1), c.p1);
        EXPECT_EQ(a.GetAnchorPoint(2), c.p2);
        EXPECT_EQ(a.AngleRotate(), c.angle);
        // Valid indices are 0 to 2; the values just outside on both sides, and one far outside,
        // must give NullPoint.
        for (int bad : {-1, 3, 100})
            EXPECT_EQ(a.GetAnchorPoint(bad), NullPoint) << bad;
    }
    // The table ends at atVR, so atHT here comes from the fallback for an out-of-range shape.
    a.SetShapeValue(7);
    EXPECT_EQ(a.Shape(), atHT);
}

TEST_F(GeneratorTest, EveryShapeRoundTrips)
{
    // One counter runs through the three loops and keeps the names unique: G1 and G2, then R3 to
    // R10, then A11 to A14. G2 is the inactive generator looked up below.
    int n = 0;
    for (bool active : {true, false}) {
        ++n;
        auto *g = placeDesigning<TGen1>(box.get(), 8 + 40 * n, 8, QStringLiteral("G%1").arg(n));
        g->SetActive(active);
    }
    for (int s = 0; s < 8; ++s) {
        auto *r = placeDesigning<TGen2>(box.get(), 8 + 40 * s, 60, QStringLiteral("R%1").arg(++n));
        r->SetShapeValue(s);
        r->SetActive(s % 2 == 0);
    }
    for (int s = 0; s < 4; ++s) {
        auto *a = placeDesigning<TActivator>(box.get(), 8 + 40 * s, 110, QStringLiteral("A%1").arg(++n));
        a->SetShapeValue(s);
    }
    auto back = expectRoundTrip(box.get());
    auto *g = dynamic_cast<TGen1 *>(back->FindComponent(QStringLiteral("G2")));
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->Active());
    const QString text = schemeText(writeScheme(box.get()));
    EXPECT_FALSE(text.contains(QStringLiteral("OwnValue")));
    // One inactive generator plus the four reactors with odd s (1, 3, 5, 7). The state travels as
    // Active, and OwnValue must not appear beside it.
    EXPECT_EQ(text.count(QStringLiteral("Active = False")), 1 + 4);
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = gtHLB")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = atVR")));
}
