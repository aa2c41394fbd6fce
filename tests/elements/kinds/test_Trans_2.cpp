// Two- and three-winding transformers: construction, orientation and the
// picture swap, the arc that resizes the picture, mirrors, connection points
// (the third winding's included), winding colours and the stored properties.

#include "KindsTestSupport.h"

namespace
{

// Each test gets its own box. Transformers made through the helper get blue for the second winding
// and yellow for the third, while the first keeps the on colour, so a single probed pixel tells
// which winding it belongs to.
class TransTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
    }
    template <class T> T *transformer(int x, int y, const char *name = nullptr)
    {
        auto *t = place<T>(box.get(), x, y, name);
        t->SetNColor2(ciBlue);
        t->SetNColor3(ciYellow);
        return t;
    }
    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(TransTest, ConstructionDefaults)
{
    TTrans_2 t2(nullptr);
    TTrans_3 t3(nullptr);
    expectDefaults(&t2,
                   {150, "Трансформатор 2 обмотки", 25, 38, TMyKindFlags{mkfElectricChain, mkfTransformer}, 2,
                    ltTrans_2Vertical, pp90, hvVertical});
    expectDefaults(&t3,
                   {160, "Трансформатор 3 обмотки", 37, 37, TMyKindFlags{mkfElectricChain, mkfTransformer}, 3,
                    ltTrans_3HorizontalUp, pp0, hvHorizontal});
    EXPECT_EQ(t2.DugaAll(), duNone);
    EXPECT_FALSE(t2.Regul());
    EXPECT_EQ(t3.AngleRotate(), 0);
}

TEST_F(TransTest, ShapeSwapAndArcResize)
{
    auto *t = transformer<TTrans_2>(10, 40);
    // In design mode a change of shape exchanges the picture's sides, here 25 by 38 to 38 by 25.
    t->SetDesigning(true);
    t->SetShape(ltTrans_2Horizontal);
    EXPECT_EQ(t->PctWidth(), 38);
    EXPECT_EQ(t->PctHeight(), 25);
    EXPECT_EQ(t->AngleRotate(), 1);
    // pp270 also belongs to the vertical shape, and reaching it through the direction turns the
    // picture back to 25 by 38.
    t->SetDirection(pp270);
    EXPECT_EQ(t->Shape(), ltTrans_2Vertical);
    const int top = t->Top() + t->PctTop();
    t->SetDugaAll(duOne);
    EXPECT_EQ(t->PctHeight(), 43);
    // The first arc adds its 5 pixels above and the bottom stays: top - 5 + 43 is the old bottom,
    // top + 38.
    EXPECT_EQ(t->Top() + t->PctTop(), top - 5);
    t->SetDugaAll(duSecond); // 43 - 5 = 38, then 38 + 5
    EXPECT_EQ(t->PctHeight(), 43);
    // The first arc's 5 pixels are taken off the top before the second arc adds its own below, so
    // the height is the same 43 but the top edge is back in place.
    EXPECT_EQ(t->Top() + t->PctTop(), top);
    t->SetDugaAll(duNone);
    EXPECT_EQ(t->PctHeight(), 38);
    EXPECT_EQ(t->Top() + t->PctTop(), top);
    // The older Boolean only marks the arc.
    t->SetDuga(true);
    EXPECT_EQ(t->DugaAll(), duOne);
    EXPECT_EQ(t->PctHeight(), 38);
    EXPECT_FALSE(t->Duga());
}

TEST_F(TransTest, MirrorsSwapWindingsAlongTheAxis)
{
    auto *t = transformer<TTrans_2>(10, 10);
    // An arc on the first winding makes the swap visible twice: the colours change places and the
    // arc moves to the second winding.
    t->SetDugaAll(duOne);
    t->MirrorLeftRight(); // vertical: nothing
    EXPECT_EQ(t->NColor1(), ciOn);
    EXPECT_EQ(t->DugaAll(), duOne);
    t->MirrorTopBottom();
    EXPECT_EQ(t->NColor1(), ciBlue);
    EXPECT_EQ(t->NColor2(), ciOn);
    EXPECT_EQ(t->DugaAll(), duSecond);
    auto *t3 = transformer<TTrans_3>(80, 10);
    // With three windings a mirror changes the shape and not the colours. As with two, it acts
    // only along its own axis, so the left-right mirror leaves a horizontal shape alone.
    t3->MirrorTopBottom();
    EXPECT_EQ(t3->Shape(), ltTrans_3HorizontalDown);
    t3->MirrorLeftRight();
    EXPECT_EQ(t3->Shape(), ltTrans_3HorizontalDown);
    t3->SetDirection(pp90);
    t3->MirrorLeftRight();
    EXPECT_EQ(t3->Shape(), ltTrans_3VerticalLeft);
    EXPECT_EQ(t3->PctWidth(), 37);
}

TEST_F(TransTest, ConnectionPointsPerOrientation)
{
    auto *t = transformer<TTrans_2>(10, 10);
    // The picture is 25 by 38 at (4, 4): its middle column is 4 + 25 / 2 = 16, and its last row is
    // 4 + 38 - 1 = 41.
    EXPECT_EQ(t->GetAnchorPoint(0), TPoint(16, 4));
    EXPECT_EQ(t->GetAnchorPoint(1), TPoint(16, 41));
    EXPECT_EQ(t->GetAnchorPoint(2), NullPoint);
    t->SetShape(ltTrans_2Horizontal); // not designing: the picture stays
    // The connection points move to the left and right edges of the unturned picture: the middle
    // row is 4 + 38 / 2 = 23 and the last column 4 + 25 - 1 = 28.
    EXPECT_EQ(t->GetAnchorPoint(0), TPoint(4, 23));
    EXPECT_EQ(t->GetAnchorPoint(1), TPoint(28, 23));

    // Picture (4, 4)-(41, 41); the third point at the free edge of the centred winding.
    auto *t3 = transformer<TTrans_3>(80, 10);
    struct Case {
        TTrans_3Type shape;
        // p0 and p1 are the two ends of the main axis and p2 is the third winding's point. With a
        // 37-pixel square at 4, the middle is 4 + 18 = 22 and the last pixel 40.
        TPoint p0, p1, p2;
        int angle;
    } cases[] = {
        {ltTrans_3HorizontalUp, {4, 22}, {40, 22}, {22, 4}, 0},
        {ltTrans_3VerticalRight, {22, 4}, {22, 40}, {40, 22}, 3},
        {ltTrans_3VerticalLeft, {22, 4}, {22, 40}, {4, 22}, 1},
        {ltTrans_3HorizontalDown, {4, 22}, {40, 22}, {22, 40}, 2},
    };
    for (const Case &c : cases) {
        t3->SetShape(c.shape);
        SCOPED_TRACE(int(c.shape));
        EXPECT_EQ(t3->GetAnchorPoint(0), c.p0);
        EXPECT_EQ(t3->GetAnchorPoint(1), c.p1);
        EXPECT_EQ(t3->GetAnchorPoint(2), c.p2);
        EXPECT_EQ(t3->GetAnchorPoint(3), NullPoint);
        EXPECT_EQ(t3->AngleRotate(), c.angle);
        // Each point touches a winding box.
        for (const TPoint &p : {c.p0, c.p1, c.p2}) {
            bool touches = false;
            for (int w = 1; w <= 3; ++w) {
                TRect r = t3->WindingPctRect(w);
                // The points lie on the picture's edge while a winding's box may end just short of
                // it, and PtInRect does not count the right and bottom edges as inside. Two pixels
                // of slack cover both.
                InflateRect(r, 2, 2);
                touches = touches || PtInRect(r, p);
            }
            EXPECT_TRUE(touches) << p.X << "," << p.Y;
        }
    }
    // Windings are numbered from 1, so 0 and 4 are the nearest wrong numbers and must give an
    // empty rectangle.
    EXPECT_EQ(t3->WindingPctRect(0), TRect(0, 0, 0, 0));
    EXPECT_EQ(t3->WindingPctRect(4), TRect(0, 0, 0, 0));
}

TEST_F(TransTest, WindingColours)
{
    auto *t = transformer<TTrans_2>(10, 10);
    // Winding 1 on top in the on colour, winding 2 below in its own.
    EXPECT_EQ(probe(box.get(), t, 16, 5), TestOn);
    EXPECT_EQ(probe(box.get(), t, 16, 40), TestBlue);
    t->SetNColor2(ciYellow);
    EXPECT_EQ(probe(box.get(), t, 16, 40), TestYellow);
    t->SetNColor1(ciBlue);
    EXPECT_EQ(probe(box.get(), t, 16, 5), TestBlue);
    // Inverted on colour as the blink colour.
    EXPECT_EQ(t->BlinkColor(), TColor(TestBlue ^ 0xFFFFFF));

    auto *t3 = transformer<TTrans_3>(80, 10);
    // Reads the winding's box anew on each call, so the same probes work after the zoom changes.
    // Each winding is probed in the middle of one side: the top for 1, the right for 2 and the
    // left for 3.
    auto outline = [&](int w) {
        const TRect r = t3->WindingPctRect(w);
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        switch (w) {
        case 1:
            return probe(box.get(), t3, cx, r.Top);
        case 2:
            return probe(box.get(), t3, r.Right - 1, cy);
        default:
            return probe(box.get(), t3, r.Left, cy);
        }
    };
    EXPECT_EQ(outline(1), TestOn);
    EXPECT_EQ(outline(2), TestBlue);
    EXPECT_EQ(outline(3), TestYellow);
    // Double zoom.
    box->SetScale(200);
    EXPECT_EQ(outline(1), TestOn);
    EXPECT_EQ(outline(2), TestBlue);
    EXPECT_EQ(outline(3), TestYellow);
    const TRect p = t->GetPictRect();
    EXPECT_EQ(probe(box.get(), t, (p.Left + p.Right) / 2, p.Top + 2), TestBlue);
}

TEST_F(TransTest, ArcAndArrowDrawn)
{
    auto *t = transformer<TTrans_2>(10, 10);
    t->SetDugaAll(duOne);
    EXPECT_GT(countColor(box.get(), t, t->GetPictRect(), TestYellow), 10); // the arc in NColor3
    // With no black before the regulator is switched on, the black counted afterwards can only be
    // its arrow.
    EXPECT_EQ(countColor(box.get(), t, t->GetPictRect(), clBlack), 0);
    t->SetRegul(true);
    EXPECT_GT(countColor(box.get(), t, t->GetPictRect(), clBlack), 20);
}

TEST_F(TransTest, StoredPropertiesRoundTrip)
{
    auto *t = transformer<TTrans_2>(10, 10, "T2");
    t->SetDugaAll(duSecond);
    t->SetVoltage2(110000);
    auto *t3 = transformer<TTrans_3>(80, 10, "T3");
    t3->SetShape(ltTrans_3VerticalLeft);
    t3->SetVoltage3(35000);
    t3->SetRegul(true);
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
    // Only DugaAll is written. The older Boolean is still accepted on reading but never stored
    // again.
    EXPECT_FALSE(text.contains(QStringLiteral("Duga =")));
    EXPECT_TRUE(text.contains(QStringLiteral("DugaAll = duSecond")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltTrans_2Vertical")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltTrans_3VerticalLeft")));
    EXPECT_TRUE(text.contains(QStringLiteral("Voltage3 = 35000")));
    auto back = readScheme(first);
    auto *b = dynamic_cast<TTrans_2 *>(back->FindComponent(QStringLiteral("T2")));
    auto *b3 = dynamic_cast<TTrans_3 *>(back->FindComponent(QStringLiteral("T3")));
    // Checked before use, because a failed search or cast gives a null pointer.
    ASSERT_TRUE(b && b3);
    EXPECT_EQ(b->DugaAll(), duSecond);
    EXPECT_EQ(b->GetPictRect(), t->GetPictRect()); // the arc does not grow it again
    EXPECT_EQ(b->Voltage2(), 110000);
    EXPECT_EQ(b->NColor2(), ciBlue);
    EXPECT_EQ(b3->Shape(), ltTrans_3VerticalLeft);
    // Not in the stream: it is worked out from the VerticalLeft shape.
    EXPECT_EQ(b3->Direction(), pp270);
    EXPECT_EQ(b3->Voltage3(), 35000);
    EXPECT_TRUE(b3->Regul());
    EXPECT_EQ(writeScheme(back.get()), first);
}

TEST_F(TransTest, OlderBooleanArcIsReadWithoutResizing)
{
    // An element as stored with the older property. The outer size is the picture plus a margin of
    // 4 on each side: 25 + 8 = 33 and 38 + 8 = 46.
    const QString text =
        QStringLiteral("object TKindsScheme\n  object T1: TTrans_2\n    Left = 10\n    Top = 10\n"
                       "    Width = 33\n    Height = 46\n    PctLeft = 4\n    PctTop = 4\n"
                       "    PctWidth = 25\n    PctHeight = 38\n    Shape = ltTrans_2Vertical\n"
                       "    Duga = True\n  end\nend\n");
    TMemoryStream in, res;
    in.SetBytes(text.toUtf8());
    // readScheme takes the binary form, so the text is converted first.
    ObjectTextToResource(&in, &res);
    auto back = readScheme(res.Bytes());
    auto *t = dynamic_cast<TTrans_2 *>(back->FindComponent(QStringLiteral("T1")));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->DugaAll(), duOne);
    // 4 + 25 = 29 and 4 + 38 = 42: the stored size is taken as it is. Growth for the arc would
    // have made the picture 43 high.
    EXPECT_EQ(t->GetPictRect(), TRect(4, 4, 29, 42));
    const QString again = schemeText(writeScheme(back.get()));
    EXPECT_FALSE(again.contains(QStringLiteral("Duga =")));
    // Saving brings the element over to the newer property, so the arc survives under its new
    // name.
    EXPECT_TRUE(again.contains(QStringLiteral("DugaAll = duOne")));
}
