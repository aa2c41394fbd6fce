// Connection points: shape and direction, stored properties, the dot and
// the block on a render.

#include "LinesTestSupport.h"
#include "elements/model/Sys_Obj_Utl.h"

#include <gtest/gtest.h>

namespace
{

class MyPointTest : public ::testing::Test
{
protected:
    void SetUp() override { registerLinesForTests(); }
};

} // namespace

TEST_F(MyPointTest, NewPointIsAHorizontalBusPoint)
{
    TMyPoint p(nullptr);
    EXPECT_EQ(p.MyKind(), 30);
    EXPECT_EQ(p.KindLabel(), QStringLiteral("Точка"));
    EXPECT_EQ(p.Shape(), ptHPointB);
    EXPECT_EQ(p.Width(), 6);
    EXPECT_EQ(p.Height(), 5);
    EXPECT_EQ(p.PctWidth(), 6);
    EXPECT_EQ(p.PctHeight(), 5);
    EXPECT_EQ(p.AnchorPointCount(), 1);
    for (TMyKindFlag f : {mkfElectricChain, mkfHydroChain, mkfCenterLine})
        EXPECT_TRUE(p.MyKindFlags().contains(f)) << f;
    EXPECT_EQ(p.Direction(), pp0);
}

TEST_F(MyPointTest, ShapesAndDirections)
{
    // Each row turns one shape and expects the shape letter A or B to survive while H or V follows
    // the direction. Opposite directions fold together: ptHPointB turned to pp270 becomes
    // ptVPointB with pp90 stored and angle 1, and pp180 is stored as pp0.
    struct Case {
        TMyPointType from;
        TDirection dir;
        TMyPointType to;
        TDirection stored;
        int angle;
    } cases[] = {
        {ptHPointA, pp90, ptVPointA, pp90, 1}, {ptHPointB, pp270, ptVPointB, pp90, 1},
        {ptVPointA, pp0, ptHPointA, pp0, 0},   {ptVPointB, pp180, ptHPointB, pp0, 0},
        {ptHPointA, pp180, ptHPointA, pp0, 0},
    };
    for (const Case &c : cases) {
        TMyPoint p(nullptr);
        p.SetShape(c.from);
        p.SetDirection(c.dir);
        EXPECT_EQ(p.Shape(), c.to) << c.from << " " << c.dir;
        EXPECT_EQ(p.Direction(), c.stored) << c.from << " " << c.dir;
        EXPECT_EQ(p.AngleRotate(), c.angle) << c.from << " " << c.dir;
        EXPECT_EQ(p.Width(), 6);
        EXPECT_EQ(p.Height(), 5);
    }
    TMyPoint p(nullptr);
    p.SetShape(ptVPointB);
    EXPECT_EQ(p.Direction(), pp90);
    EXPECT_EQ(p.TypeHV(), hvVertical);
    // A number outside the known shapes is accepted and falls back to ptHPointA, so a bad value
    // cannot leave the point without a shape.
    p.SetShapeValue(9);
    EXPECT_EQ(p.Shape(), ptHPointA);
    PArOfStr names = nullptr;
    EXPECT_EQ(p.GetTypeStr(names), 3);
    // GetTypeStr hands back its list through the pointer, which must be checked before the entry
    // is read.
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->at(2), QStringLiteral("Точка на верт.линии"));
    TMyPoint q(nullptr);
    q.Assign(&p);
    EXPECT_EQ(q.Shape(), ptHPointA);
}

TEST_F(MyPointTest, ShapeIsAlwaysStored)
{
    TLinesTestRoot root(nullptr);
    auto *p = new TMyPoint(&root);
    const QByteArray bytes = writeRoot(&root);
    const QString text = textOf(bytes);
    // The shape is written even on an untouched point, while the direction is never stored in this
    // text. It is worked out again from the shape: ptVPointA comes back with pp90.
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ptHPointB"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Direction"))) << qPrintable(text);
    p->SetShape(ptVPointA);
    auto back = readRoot(writeRoot(&root));
    auto *r = dynamic_cast<TMyPoint *>(back->Components(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Shape(), ptVPointA);
    EXPECT_EQ(r->Direction(), pp90);
}

TEST_F(MyPointTest, BusPointIsABlockAndLinePointADot)
{
    auto box = makeBox();
    auto *p = new TMyPoint(box.get());
    setStateColors(p);
    p->SetParent(box.get());
    p->SetColor(clYellow);
    p->UpdatePictBounds(0, 0, 20, 20);
    p->SetBounds(50, 50, 20, 20);
    const TColor red = RGBColor(255, 0, 0);
    // Offsets are relative to the point's bounds, so at(19, 19) is box pixel (69, 69), the last
    // one inside the 20 by 20 square.
    auto at = [&](int x, int y) { return pixelAt(box->ClientImage(), 50 + x, 50 + y); };
    // Block: red frame, yellow inside, corners included.
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(19, 19), red);
    EXPECT_EQ(at(10, 10), clYellow);
    // Dot: corners stay empty.
    p->SetShape(ptHPointA);
    EXPECT_EQ(at(0, 0), clWhite);
    EXPECT_EQ(at(10, 10), clYellow);
    // The middle of the top edge lies on the dot's outline, which tells a round dot from one that
    // merely shrank.
    EXPECT_EQ(at(10, 0), red);
}

TEST_F(MyPointTest, PaletteCodesGiveTheLineClasses)
{
    // The codes are the same numbers MyKind returns for a new element, such as 15 for a polyline
    // and 30 for a point.
    EXPECT_EQ(GetClassByKind(15), TMyPoliLine::StaticClass());
    EXPECT_EQ(GetClassByKind(20), TLine::StaticClass());
    EXPECT_EQ(GetClassByKind(30), TMyPoint::StaticClass());
}
