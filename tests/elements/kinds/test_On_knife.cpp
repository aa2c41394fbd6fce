// The opening blades: construction, orientation, the body colour by state,
// the bevel and blade settings, and the stored properties.

#include "KindsTestSupport.h"

namespace
{

class OnKnifeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
        e = place<TOn_Knife>(box.get(), 10, 10, "N1");
    }
    TColor at(int x, int y) { return probe(box.get(), e, x, y); }
    std::unique_ptr<TKindsScheme> box;
    TOn_Knife *e = nullptr;
};

} // namespace

TEST_F(OnKnifeTest, ConstructionDefaults)
{
    TOn_Knife k(nullptr);
    expectDefaults(&k, {220, "Размыкающие ножи", 22, 22,
                        TMyKindFlags{mkfElectricChain, mkfBreaker, mkfCenterLine}, 2, ltVertical, pp90,
                        hvVertical});
    EXPECT_EQ(k.Priority, 100);
    EXPECT_EQ(k.Color(), clLime);
    EXPECT_EQ(k.BorderN(), 0);
    EXPECT_EQ(k.WidthLen(), 0);
    EXPECT_EQ(k.GetValueLabel(1), QStringLiteral("Замкнуты"));
    EXPECT_EQ(k.GetValueLabel(-1), QStringLiteral("Разомкнуты"));
    k.SetBorderN(-1);
    k.SetWidthLen(-1);
    EXPECT_EQ(k.BorderN(), 0);
    EXPECT_EQ(k.WidthLen(), 0);
    k.SetDirection(pp0);
    EXPECT_EQ(k.Shape(), ltHorizontal);
    EXPECT_EQ(k.PctWidth(), 22);
    EXPECT_EQ(k.GetAnchorPoint(0), TPoint(0, 11)); // the picture of a new element is at (0, 0)
}

TEST_F(OnKnifeTest, BodyColourByState)
{
    // Body (4, 4)-(26, 26); the upper crossbar at y 11..13, the stem at x 13..16.
    struct Case {
        double v;
        TSetCompLiveState s;
        int nc7;
        TColor body;
    } cases[] = {
        {1, {}, 0, clLime},
        {0, {}, 0, clSilver},
        {2, {}, 0, clSilver},
        {1, {clsNotNorm}, 0, clLime},
        {1, {clsNotNorm}, ciNotNorm, TestNotNorm},
        {1, {clsVisible, clsChanged}, 0, clLime}, // no blinking
    };
    for (const Case &c : cases) {
        e->SetNColor7(c.nc7);
        e->SetclState(c.s);
        e->SetOwnValue(c.v);
        if (c.s.contains(clsChanged))
            BlinkTimer->Tick();
        SCOPED_TRACE(c.v);
        EXPECT_EQ(colorName(at(6, 6)), colorName(c.body));
        EXPECT_EQ(at(6, 12), clBlack);
        EXPECT_EQ(at(14, 6), clBlack);
        e->SetclState({});
    }
}

TEST_F(OnKnifeTest, BevelAndFlatBlades)
{
    e->SetOwnValue(1);
    e->SetBorderN(2);
    // Raised frame: white top and left, grey right and bottom.
    EXPECT_EQ(at(4, 10), clWhite);
    EXPECT_EQ(at(25, 10), clGray);
    EXPECT_EQ(at(10, 25), clGray);
    // Body within the frame; bevelled crossbars start with a white edge.
    const int whiteInBars = countColor(box.get(), e, TRect(7, 6, 24, 24), clWhite);
    EXPECT_GT(whiteInBars, 0);
    e->SetWidthLen(3);
    // Flat blades: no white inside the body any more but the stems' left edges.
    EXPECT_LT(countColor(box.get(), e, TRect(7, 6, 24, 24), clWhite), whiteInBars);
    // Double zoom keeps the frame and the body colour.
    box->SetScale(200);
    const TRect p = e->GetPictRect();
    EXPECT_EQ(at(p.Left, p.Top + 20), clWhite);
    EXPECT_EQ(at(p.Left + 6, p.Top + 6), clLime);
}

TEST_F(OnKnifeTest, StoredPropertiesRoundTrip)
{
    e->SetBorderN(2);
    e->SetShape(ltHorizontal);
    auto *f = place<TOn_Knife>(box.get(), 60, 10, "N2");
    f->SetWidthLen(4);
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_FALSE(text.contains(QStringLiteral("NColor1")));
    EXPECT_EQ(text.count(QStringLiteral("BorderN")), 1);
    EXPECT_EQ(text.count(QStringLiteral("WidthLen")), 1);
    auto back = readScheme(first);
    auto *e2 = dynamic_cast<TOn_Knife *>(back->FindComponent(QStringLiteral("N1")));
    auto *f2 = dynamic_cast<TOn_Knife *>(back->FindComponent(QStringLiteral("N2")));
    ASSERT_TRUE(e2 && f2);
    EXPECT_EQ(e2->BorderN(), 2);
    EXPECT_EQ(e2->Shape(), ltHorizontal);
    EXPECT_EQ(f2->WidthLen(), 4);
    EXPECT_EQ(e2->Color(), clLime);
    EXPECT_EQ(writeScheme(back.get()), first);
}

TEST_F(OnKnifeTest, AHugeBevelFromAFilePaintsABoundedNumberOfPrimitives)
{
    for (int depth : {5, 11, 12, 1000, 2000000000}) {
        SCOPED_TRACE(depth);
        e->SetBorderN(depth);
        TCanvasRecording rec;
        e->DrawCanvas()->SetRecording(&rec);
        box->Invalidate();
        (void)box->ClientImage();
        e->DrawCanvas()->SetRecording(nullptr);
        int rects = 0;
        for (const TCanvasOp &op : rec)
            rects += op.Name == QLatin1String("Rectangle");
        // Two per bevel ring of the 22-pixel box, rings of the blades and the body.
        EXPECT_GT(rects, 0);
        EXPECT_LT(rects, 100);
    }
}

// Declared True, created False (lime): the flag is written either way, so
// "ParentColor = False" stays in the record and True reads back.
TEST_F(OnKnifeTest, ParentColorIsWrittenEitherWayAndReadsBack)
{
    const QByteArray created = writeScheme(box.get());
    EXPECT_TRUE(schemeText(created).contains(QStringLiteral("ParentColor = False")));
    EXPECT_EQ(writeScheme(readScheme(created).get()), created);
    e->SetParentColor(true);
    const QByteArray following = writeScheme(box.get());
    EXPECT_TRUE(schemeText(following).contains(QStringLiteral("ParentColor = True")));
    auto back = readScheme(following);
    auto *k = dynamic_cast<TOn_Knife *>(back->FindComponent(QStringLiteral("N1")));
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->ParentColor());
}
