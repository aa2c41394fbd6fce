// The withdrawable truck and the fuse: orientation tables, the chevron
// geometry with its cross form, the fuse outline, drawings at 100 % and
// 200 %, and the stream round trip of every shape.

#include "KindsTestSupport.h"

namespace
{

// TelegaCross is a global that changes how an open truck is drawn. It is cleared before and after
// each test, so a test that sets it cannot affect a later one, even when it stops early at a
// failed ASSERT.
class TelegaPrezTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        TelegaCross = false;
        box = makeBox();
    }
    void TearDown() override { TelegaCross = false; }
    std::unique_ptr<TKindsScheme> box;
};

// Every pixel of colour c in the element, as a set of points.
std::vector<TPoint> pixelsOf(TMyScrollBox *box, TMyControl *e, TColor c)
{
    // Points are relative to the element and collected row by row, so two results compare equal
    // exactly when the same pixels have the colour asked for.
    std::vector<TPoint> r;
    const QImage img = box->ClientImage();
    for (int y = 0; y < e->Height(); ++y)
        for (int x = 0; x < e->Width(); ++x)
            if (pixelAt(img, e->Left() + x, e->Top() + y) == c)
                r.push_back({x, y});
    return r;
}

} // namespace

TEST_F(TelegaPrezTest, ConstructionDefaults)
{
    TTelega t(nullptr);
    expectDefaults(&t,
                   {70, "Выкатная тележка", 12, 12, TMyKindFlags{mkfElectricChain, mkfBreaker, mkfCenterLine},
                    2, ltTelegaVerticalUp, pp270, hvVertical});
    EXPECT_EQ(t.Priority, 115);
    EXPECT_FALSE(t.Doubles());
    EXPECT_EQ(t.GetValueLabel(-2), QStringLiteral("Неиспр."));
    TPrez p(nullptr);
    expectDefaults(&p, {120, "Предохранитель", 8, 20, TMyKindFlags{mkfElectricChain, mkfCenterLine}, 2,
                        ltPrezVertical, pp90, hvVertical});
    EXPECT_EQ(p.GetAnchorPoint(2), NullPoint);
}

TEST_F(TelegaPrezTest, OrientationTables)
{
    TTelega t(nullptr);
    // The angle falls by one for each quarter turn of the direction: 3 - direction / 90, so 180
    // degrees gives 1.
    const struct {
        TDirection d;
        TTelegaType s;
        int angle;
        ThvType hv;
    } truck[] = {{pp0, ltTelegaHorizontalRight, 3, hvHorizontal},
                 {pp90, ltTelegaVerticalDown, 2, hvVertical},
                 {pp180, ltTelegaHorizontalLeft, 1, hvHorizontal},
                 {pp270, ltTelegaVerticalUp, 0, hvVertical}};
    for (const auto &c : truck) {
        t.SetDirection(c.d);
        EXPECT_EQ(t.Shape(), c.s);
        EXPECT_EQ(t.AngleRotate(), c.angle);
        EXPECT_EQ(t.TypeHV(), c.hv);
        EXPECT_EQ(t.PctWidth(), 12); // square, never exchanged
    }
    // The table leaves the truck on VerticalUp, the last shape, so landing on HorizontalRight
    // shows that a value out of range selects the first shape, and that the direction follows.
    t.SetShapeValue(9);
    EXPECT_EQ(t.Shape(), ltTelegaHorizontalRight);
    EXPECT_EQ(t.Direction(), pp0);
    PArOfStr names = nullptr;
    // The result is the highest index, not the number of names: 3 for the truck's four shapes and
    // 1 for the fuse's two. The names come back through the argument.
    EXPECT_EQ(t.GetTypeStr(names), 3);
    EXPECT_EQ(names->at(3), QStringLiteral("Вертикальный Вверх"));

    TPrez p(nullptr);
    EXPECT_EQ(p.GetTypeStr(names), 1);
    EXPECT_EQ(names->at(0), QStringLiteral("Горизонтальный"));
    // The fuse has no front, so opposite directions share a shape: pp180 gives the horizontal one
    // and pp270 the vertical one.
    p.SetDirection(pp180);
    EXPECT_EQ(p.Shape(), ltPrezHorizontal);
    EXPECT_EQ(p.AngleRotate(), 0);
    p.SetDirection(pp270);
    EXPECT_EQ(p.Shape(), ltPrezVertical);
    p.SetShapeValue(5);
    EXPECT_EQ(p.Shape(), ltPrezHorizontal);
}

TEST_F(TelegaPrezTest, ChevronGeometry)
{
    // The 12 x 12 truck: p 2, inner box (1, 1)-(10, 10), k 4, moved by 4.
    const struct {
        TTelegaType s;
        bool cross;
        // f is the front chevron and g the rear one, each a line through four points. For
        // VerticalUp, f climbs from (1, 5) by 4 to (5, 1), runs to (6, 1) and falls to (10, 5); g
        // is f moved down by 4. The tip has two points because the box is ten pixels wide and has
        // no single middle column. With the cross, f is turned over so that it meets g at (5, 5)
        // and (6, 5), while g stays as it was.
        TPoint f[4], g[4];
    } cases[] = {
        {ltTelegaVerticalUp, false, {{1, 5}, {5, 1}, {6, 1}, {10, 5}}, {{1, 9}, {5, 5}, {6, 5}, {10, 9}}},
        {ltTelegaVerticalUp, true, {{1, 1}, {5, 5}, {6, 5}, {10, 1}}, {{1, 9}, {5, 5}, {6, 5}, {10, 9}}},
        {ltTelegaVerticalDown, false, {{1, 6}, {5, 10}, {6, 10}, {10, 6}}, {{1, 2}, {5, 6}, {6, 6}, {10, 2}}},
        {ltTelegaHorizontalRight,
         false,
         {{6, 1}, {10, 5}, {10, 6}, {6, 10}},
         {{2, 1}, {6, 5}, {6, 6}, {2, 10}}},
        {ltTelegaHorizontalLeft, true, {{1, 1}, {5, 5}, {5, 6}, {1, 10}}, {{9, 1}, {5, 5}, {5, 6}, {9, 10}}},
    };
    for (const auto &c : cases) {
        // Twice the shape plus the cross flag gives each case its own number in a failure message.
        SCOPED_TRACE(int(c.s) * 2 + c.cross);
        TPoint F[4], G[4];
        // The points are computed from the box alone, without an element; the corner (10, 10) is
        // itself part of the box.
        TTelega::Chevrons(c.s, 1, 1, 10, 10, c.cross, F, G);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(F[i], c.f[i]) << i;
            EXPECT_EQ(G[i], c.g[i]) << i;
        }
    }
}

TEST_F(TelegaPrezTest, TruckDrawing)
{
    auto *t = place<TTelega>(box.get(), 20, 20, "T1");
    const TRect p = t->GetPictRect();
    for (int scale : {100, 200}) {
        SCOPED_TRACE(scale);
        box->SetScale(scale);
        const TRect q = t->GetPictRect();
        t->SetOwnValue(1);
        // A VerticalUp truck points up: its front chevron's tip is at the top
        // middle; doubling adds the pair pointing down, tip at the bottom middle.
        const int k = scale / 100, mid = q.Left + q.Width() / 2;
        // At 100 % the picture is 12 wide and mid is Left + 6, so the strip covers columns 5 and
        // 6, where the tip lies, over three rows. At 200 % all of it doubles.
        const TRect topTip(mid - k, q.Top, mid + k, q.Top + 3 * k);
        const TRect bottomTip(mid - k, q.Bottom - 3 * k, mid + k, q.Bottom);
        EXPECT_GT(countColor(box.get(), t, topTip, TestOn), 0);
        // A single truck's rear chevron reaches the bottom only at its sides, so the middle stays
        // empty until the second pair is added.
        EXPECT_EQ(countColor(box.get(), t, bottomTip, TestOn), 0);
        t->SetDoubles(true);
        EXPECT_GT(countColor(box.get(), t, bottomTip, TestOn), 0);
        // Back to a single truck, so that the next zoom starts from the same drawing.
        t->SetDoubles(false);
    }
    box->SetScale(100);
    (void)p;
    // Without the cross option an open truck is the closed one in the off colour.
    t->SetOwnValue(1);
    // The closed truck's pixels serve as the reference for the three comparisons that follow.
    const auto on = pixelsOf(box.get(), t, TestOn);
    t->SetOwnValue(0);
    EXPECT_EQ(pixelsOf(box.get(), t, TestOff), on);
    // With it the front chevron turns into a cross; closed stays as it was.
    TelegaCross = true;
    // Setting the global tells no element about it, so the repaint has to be asked for by hand.
    t->Invalidate();
    EXPECT_NE(pixelsOf(box.get(), t, TestOff), on);
    t->SetOwnValue(1);
    EXPECT_EQ(pixelsOf(box.get(), t, TestOn), on);
}

TEST_F(TelegaPrezTest, FuseDrawingAndTurn)
{
    auto *f = place<TPrez>(box.get(), 20, 20, "F1");
    // 8 x 20: a one-pixel outline on the picture edge, nothing inside.
    const TRect p = f->GetPictRect();
    EXPECT_EQ(probe(box.get(), f, p.Left, p.Top + 10), TestOn);
    // Right is the first column past the picture, so its last painted column is Right - 1.
    EXPECT_EQ(probe(box.get(), f, p.Right - 1, p.Top + 10), TestOn);
    EXPECT_EQ(probe(box.get(), f, p.Left + 1, p.Top + 10), clWhite);
    box->SetScale(200);
    // 16 x 40: pen Round(16 / 9) = 2, deflated by 1.
    const TRect q = f->GetPictRect();
    EXPECT_EQ(q.Width(), 16);
    EXPECT_EQ(probe(box.get(), f, q.Left, q.Top + 20), TestOn);
    // The two-pixel pen fills columns 0 and 1, and column 2 is already background. Moving the
    // outline in by 1 keeps the wider pen inside the picture.
    EXPECT_EQ(probe(box.get(), f, q.Left + 1, q.Top + 20), TestOn);
    EXPECT_EQ(probe(box.get(), f, q.Left + 2, q.Top + 20), clWhite);
    box->SetScale(100);
    // The picture's sides are exchanged by a shape change only in design mode; the element was
    // placed without it.
    f->SetDesigning(true);
    f->SetShape(ltPrezHorizontal);
    EXPECT_EQ(f->PctWidth(), 20);
    EXPECT_EQ(f->PctHeight(), 8);
    EXPECT_EQ(f->Direction(), pp0);
}

TEST_F(TelegaPrezTest, EveryShapeRoundTrips)
{
    for (int s = 0; s < 4; ++s) {
        // The temporary array from toLatin1() lives until the end of the whole statement, so the
        // name is still valid while place uses it.
        auto *t = place<TTelega>(box.get(), 20 + 20 * s, 20, QStringLiteral("T%1").arg(s).toLatin1());
        t->SetShape(TTelegaType(s));
        // Shapes 0 and 2 are doubled and shape 1 is open, so the file holds both values of each
        // property. T2, read back below, is a doubled one.
        t->SetDoubles(s % 2 == 0);
        t->SetOwnValue(s == 1 ? 0 : 1);
    }
    for (int s = 0; s < 2; ++s) {
        auto *f = place<TPrez>(box.get(), 20 + 30 * s, 60, QStringLiteral("F%1").arg(s).toLatin1());
        f->SetDesigning(true);
        f->SetShape(TPrezType(s));
        f->SetLegsSize(s * 3);
    }
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    for (const char *m : {"ltTelegaHorizontalRight", "ltTelegaHorizontalLeft", "ltTelegaVerticalDown",
                          "ltTelegaVerticalUp", "ltPrezHorizontal", "ltPrezVertical"})
        EXPECT_TRUE(text.contains(QStringLiteral("Shape = ") + QLatin1String(m))) << m;
    // False is the default and is written all the same.
    EXPECT_TRUE(text.contains(QStringLiteral("Doubles = False")));
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
    auto back = readScheme(first);
    auto *t = dynamic_cast<TTelega *>(back->FindComponent(QStringLiteral("T2")));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Shape(), ltTelegaVerticalDown);
    // The stream holds no direction, so this value has to come from the shape that was read.
    EXPECT_EQ(t->Direction(), pp90);
    EXPECT_TRUE(t->Doubles());
    auto *f = dynamic_cast<TPrez *>(back->FindComponent(QStringLiteral("F0")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Shape(), ltPrezHorizontal);
    // 20 is the width after the turn. It is stored as such and must not be exchanged again when
    // the shape is read.
    EXPECT_EQ(f->PctWidth(), 20);
    EXPECT_EQ(writeScheme(back.get()), first);
    // Assign copies shape and doubling.
    TTelega copy(nullptr);
    copy.Assign(t);
    EXPECT_EQ(copy.Shape(), ltTelegaVerticalDown);
    EXPECT_TRUE(copy.Doubles());
}
