// Regulating and current transformers: construction, the arc side and its
// quarter, the picture turn, section and core counts, and the stream.

#include "KindsTestSupport.h"

namespace
{

// Google Test builds a new fixture for each test, so the scheme made in SetUp starts empty and no
// element or zoom carries over from one test to the next.
class TransLRCTest : public ::testing::Test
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

TEST_F(TransLRCTest, ConstructionDefaults)
{
    // Built without an owner, so the values checked are those the constructor sets, with no scheme
    // involved.
    TTrans_LR lr(nullptr);
    EXPECT_EQ(lr.MyTag_(), 165);
    EXPECT_EQ(lr.KindLabel(), QStringLiteral("ЛРТ"));
    EXPECT_EQ(lr.PctWidth(), 25);
    EXPECT_EQ(lr.PctHeight(), 30);
    EXPECT_EQ(KindFlagsToStr(lr.MyKindFlags()),
              KindFlagsToStr(TMyKindFlags{mkfElectricChain, mkfTransformer}));
    EXPECT_EQ(lr.DugaOrient(), duUp);
    EXPECT_EQ(lr.RegulOrient(), reNone);
    EXPECT_FALSE(lr.DugaNegative());
    // No connection point it does not have.
    EXPECT_EQ(lr.GetAnchorPoint(5), NullPoint);
    EXPECT_EQ(lr.GetAnchorPoint(-1), NullPoint);

    TTrans_C tc(nullptr);
    expectDefaults(&tc, {155, "Трансформатор тока", 25, 54,
                         TMyKindFlags{mkfElectricChain, mkfTransformer, mkfCenterLine, mkfLine90}, 1,
                         ltTrans_CVertical, pp90, hvVertical});
    EXPECT_EQ(tc.CircleCount(), 3);
    EXPECT_EQ(tc.SectionCount(), 1);
    EXPECT_FALSE(tc.VidRound());
    EXPECT_EQ(tc.GetAnchorPoint(1), NullPoint);
}

TEST_F(TransLRCTest, ArcSideTurnsThePictureAndSetsTheAngle)
{
    auto *t = place<TTrans_LR>(box.get(), 20, 20);
    // The order of the cases matters. A new element starts at duUp, so each step is a real change.
    // Down keeps 25 by 30, left exchanges the sides to 30 by 25, right must not exchange them
    // again, and the last step must bring 25 by 30 and angle 0 back.
    struct Case {
        TDugaOrient to;
        int w, h, angle;
    } cases[] = {{duDown, 25, 30, 2}, {duLeft, 30, 25, 1}, {duRight, 30, 25, 3}, {duUp, 25, 30, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.to));
        t->SetDugaOrient(c.to);
        EXPECT_EQ(t->PctWidth(), c.w);
        EXPECT_EQ(t->PctHeight(), c.h);
        EXPECT_EQ(t->AngleRotate(), c.angle);
    }
}

TEST_F(TransLRCTest, ArcQuarterFollowsNegativeAtBothZooms)
{
    // The arc gets a colour of its own, so the probes below cannot mistake the winding, drawn in
    // the on colour, for the arc.
    auto *t = place<TTrans_LR>(box.get(), 20, 20);
    t->SetNColor2(ciBlue);
    // Arc above the winding: right quarter, or the left one when negative.
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        box->SetScale(zoom);
        // The probe distance grows with the zoom, 2 at 100 and 4 at 200, so it covers the same
        // share of the picture both times.
        const int d = zoom / 50;
        // Set explicitly because the first zoom pass leaves the arc negative.
        t->SetDugaNegative(false);
        EXPECT_GT(colorNear(box.get(), t, 0.83, 0.17, d, TestBlue), 0);
        EXPECT_EQ(colorNear(box.get(), t, 0.17, 0.17, d, TestBlue), 0);
        t->SetDugaNegative(true);
        EXPECT_EQ(colorNear(box.get(), t, 0.83, 0.17, d, TestBlue), 0);
        EXPECT_GT(colorNear(box.get(), t, 0.17, 0.17, d, TestBlue), 0);
        // The winding in the on colour, the arrow black.
        EXPECT_GT(colorNear(box.get(), t, 0.5, 0.96, d, TestOn), 0);
        // No black before the arrow is switched on, so the black counted after SetRegulOrient can
        // only come from the arrow.
        EXPECT_EQ(countColor(box.get(), t, t->GetPictRect(), clBlack), 0);
        t->SetRegulOrient(reLeftUp);
        EXPECT_GT(countColor(box.get(), t, t->GetPictRect(), clBlack), 10);
        // Without this the second zoom pass would fail its check for no black.
        t->SetRegulOrient(reNone);
    }
}

TEST_F(TransLRCTest, SectionsGrowAboutTheCentreAndClamp)
{
    auto *t = place<TTrans_C>(box.get(), 100, 20);
    const int left = t->Left();
    // Two more sections add 50 to the width, half on each side, so the left edge moves by 25.
    // Going back to one section must restore the same edge without drift.
    t->SetSectionCount(3);
    EXPECT_EQ(t->PctWidth(), 75);
    EXPECT_EQ(t->Left(), left - 25);
    t->SetSectionCount(1);
    EXPECT_EQ(t->PctWidth(), 25);
    EXPECT_EQ(t->Left(), left);
    // The count is held to 1..5: 0 and -7 are raised to 1, 6 and 1000 are lowered to 5. The
    // closing 2 shows that a valid value is still taken after a clamped one.
    struct Case {
        int set, stored;
    } clamp[] = {{0, 1}, {-7, 1}, {5, 5}, {6, 5}, {1000, 5}, {2, 2}};
    for (const Case &c : clamp) {
        t->SetSectionCount(c.set);
        EXPECT_EQ(t->SectionCount(), c.stored) << c.set;
    }
    // Horizontal: the sections stack downwards.
    auto *h = place<TTrans_C>(box.get(), 200, 100);
    h->SetShape(ltTrans_CHorizontal);
    // Read after the shape is set, because the base values must be those of the horizontal
    // picture.
    const int top = h->Top();
    const int ph = h->PctHeight();
    h->SetSectionCount(2);
    EXPECT_EQ(h->PctHeight(), 2 * ph);
    // The division is in whole pixels, so with an odd height the larger half of the growth goes to
    // the bottom.
    EXPECT_EQ(h->Top(), top - ph / 2);
}

TEST_F(TransLRCTest, CoreCountsAndRoundWindings)
{
    TTrans_C t(nullptr);
    // Cores drawn and lines through them per circle count.
    struct Case {
        // Counts outside 1..3 are drawn as three cores, not clamped to the nearest end: 0 gives
        // three ellipses, not one. The drawing calls are recorded and counted, so the result does
        // not depend on pixels.
        int circles, ellipses, lines;
    } cases[] = {{1, 1, 1}, {2, 2, 3}, {3, 3, 3}, {0, 3, 3}, {4, 3, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.circles);
        t.SetCircleCount(c.circles);
        const TCanvasRecording rec = recordPaint(&t);
        EXPECT_EQ(countOps(rec, "Ellipse"), c.ellipses);
        EXPECT_EQ(countOps(rec, "LineTo"), c.lines);
        EXPECT_EQ(countOps(rec, "Arc"), 0);
    }
    // The loop above ends with a count of 4, so a valid one is set before the arcs are counted.
    t.SetCircleCount(3);
    t.SetSectionCount(2);
    t.SetVidRound(true);
    EXPECT_EQ(countOps(recordPaint(&t), "Ellipse"), 0);
    // Two sections of three cores with two arcs each make 12. The arcs replace the ellipses
    // entirely.
    EXPECT_EQ(countOps(recordPaint(&t), "Arc"), 2 * 3 * 2);
    t.SetSectionCount(1);
    t.SetDesigning(true);
    const TCanvasRecording rec = recordPaint(&t);
    // The horizontal shape is the vertical one mirrored: arcs run the other way.
    TCanvasRecording vert;
    for (const TCanvasOp &op : rec)
        if (op.Name == QLatin1String("Arc"))
            vert.push_back(op);
    t.SetShape(ltTrans_CHorizontal);
    TCanvasRecording horz;
    for (const TCanvasOp &op : recordPaint(&t))
        if (op.Name == QLatin1String("Arc"))
            horz.push_back(op);
    // The loop uses one index for both lists, so a difference in length has to stop the test here.
    ASSERT_EQ(horz.size(), vert.size());
    // Taken from the horizontal shape but subtracted from both recordings, so the comparison
    // relies on the two pictures sharing their top left corner.
    const TRect p = t.GetPictRect();
    for (size_t i = 0; i < vert.size(); ++i) {
        const auto &v = vert[i].Args, &h = horz[i].Args;
        // The eight arguments of Arc are the box (0 to 3), the start point (4, 5) and the end
        // point (6, 7). Mirroring about the diagonal swaps x with y and reverses the direction, so
        // the horizontal start x equals the vertical end y.
        ASSERT_EQ(v.size(), 8u);
        // Box exchanged, start and end exchanged and mirrored.
        EXPECT_EQ(h[0] - p.Left, v[1] - p.Top);
        EXPECT_EQ(h[4] - p.Left, v[7] - p.Top);
        EXPECT_EQ(h[5] - p.Top, v[6] - p.Left);
    }
}

TEST_F(TransLRCTest, VidRoundRepaints)
{
    auto *t = place<TTrans_C>(box.get(), 20, 20);
    // A deep copy, so that repainting the scheme cannot change the picture kept for comparison.
    const QImage before = box->ClientImage().copy();
    t->SetVidRound(true);
    EXPECT_NE(box->ClientImage(), before);
}

TEST_F(TransLRCTest, EveryShapeRoundTrips)
{
    int x = 8;
    int n = 0;
    // Four sides with two signs give LR1 to LR8. LR6 is the sixth combination, left and negative.
    for (TDugaOrient d : {duUp, duDown, duLeft, duRight})
        for (bool neg : {false, true}) {
            auto *t = placeDesigning<TTrans_LR>(box.get(), x, 8, QStringLiteral("LR%1").arg(++n));
            t->SetDugaOrient(d);
            t->SetDugaNegative(neg);
            // n was already raised while naming the element, so LR6 gets 6 % 3 = 0, which is the
            // reNone expected below.
            t->SetRegulOrient(TRegulOrient(n % 3));
            t->SetNColor2(ciBlue);
            t->SetVoltage2(35000);
            x += 40;
        }
    x = 8;
    // Two shapes, three circle counts and two winding forms give twelve elements. n runs on, so
    // they are named TC9 to TC20.
    for (int s = 0; s < 2; ++s)
        for (int circles : {1, 2, 3})
            for (bool round : {false, true}) {
                auto *t = placeDesigning<TTrans_C>(box.get(), x, 60, QStringLiteral("TC%1").arg(++n));
                t->SetShapeValue(s);
                t->SetCircleCount(circles);
                t->SetVidRound(round);
                // Reusing the circle count brings section counts 1 to 3 into the stream, including
                // the 3 looked for in the text.
                t->SetSectionCount(circles);
                x += 60;
            }
    auto back = expectRoundTrip(box.get());
    auto *lr = dynamic_cast<TTrans_LR *>(back->FindComponent(QStringLiteral("LR6")));
    ASSERT_TRUE(lr);
    EXPECT_EQ(lr->DugaOrient(), duLeft);
    EXPECT_TRUE(lr->DugaNegative());
    EXPECT_EQ(lr->RegulOrient(), reNone);
    EXPECT_EQ(lr->Voltage2(), 35000);
    EXPECT_EQ(lr->PctWidth(), 30); // the turned picture is not turned again
    const QString text = schemeText(writeScheme(box.get()));
    EXPECT_TRUE(text.contains(QStringLiteral("DugaOrient = duRight")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltTrans_CHorizontal")));
    EXPECT_TRUE(text.contains(QStringLiteral("VidRound = True")));
    EXPECT_TRUE(text.contains(QStringLiteral("SectionCount = 3")));
}
