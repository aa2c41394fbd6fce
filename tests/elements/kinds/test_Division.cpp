// Line-section marks and their base, the capacitor bank: kind, shape and
// direction, the feeding-point flag, stored properties and the symbol.

#include "../model/ElementTestSupport.h"
#include "elements/kinds/Bsk.h"
#include "elements/kinds/Division.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "platform/vcl/Streaming.h"

#include <gtest/gtest.h>

namespace
{

// Fixture that only registers classes; the tests build their own elements, and the drawing test
// its own canvas.
class DivisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerElementModel();
        registerBsk();
        registerDivision();
    }
};

} // namespace

TEST_F(DivisionTest, NewMarkAndNewBank)
{
    TDivision d(nullptr);
    EXPECT_EQ(d.MyKind(), 80);
    EXPECT_EQ(d.KindLabel(), QStringLiteral("Раздел линии"));
    EXPECT_EQ(d.Shape(), ltBskVerticalDown);
    EXPECT_EQ(d.Direction(), pp90);
    // The angle counts quarter turns anticlockwise from pointing up: up 0, left 1, down 2, right
    // 3. The mark starts pointing down, the bank up.
    EXPECT_EQ(d.AngleRotate(), 2);
    EXPECT_EQ(d.Width(), 22);
    EXPECT_EQ(d.Height(), 22);
    EXPECT_TRUE(d.MyKindFlags().contains(mkfEndLine));
    EXPECT_FALSE(d.PowerPoint());

    TBsk b(nullptr);
    EXPECT_EQ(b.MyKind(), 105);
    EXPECT_EQ(b.KindLabel(), QStringLiteral("БСК"));
    EXPECT_EQ(b.Shape(), ltBskVerticalUp);
    EXPECT_EQ(b.Direction(), pp270);
    EXPECT_EQ(b.AnchorPointCount(), 1);
}

TEST_F(DivisionTest, PaletteCodesGiveTheClasses)
{
    EXPECT_EQ(GetClassByKind(80), TDivision::StaticClass());
    EXPECT_EQ(GetClassByKind(105), TBsk::StaticClass());
}

// The flag has to leave the kind flags again when the property is cleared, not only be added.
TEST_F(DivisionTest, PowerPointIsAGeneratorFlag)
{
    TDivision d(nullptr);
    d.SetPowerPoint(true);
    EXPECT_TRUE(d.MyKindFlags().contains(mkfGenerator));
    d.SetPowerPoint(false);
    EXPECT_FALSE(d.MyKindFlags().contains(mkfGenerator));
}

// Shape, direction, angle and orientation are four views of one state: setting the direction must
// move the other three along.
TEST_F(DivisionTest, ShapeDirectionAndMirrors)
{
    struct Case {
        TDirection dir;
        TBskType shape;
        int angle;
        ThvType hv;
    } cases[] = {{pp0, ltBskHorizontalRight, 3, hvHorizontal},
                 {pp180, ltBskHorizontalLeft, 1, hvHorizontal},
                 {pp270, ltBskVerticalUp, 0, hvVertical},
                 {pp90, ltBskVerticalDown, 2, hvVertical}};
    TDivision d(nullptr);
    for (const Case &c : cases) {
        d.SetDirection(c.dir);
        EXPECT_EQ(d.Shape(), c.shape) << c.dir;
        EXPECT_EQ(d.Direction(), c.dir) << c.dir;
        EXPECT_EQ(d.AngleRotate(), c.angle) << c.dir;
        EXPECT_EQ(d.TypeHV(), c.hv) << c.dir;
    }
    // The loop ended with pp90, pointing down, so this mirror turns the mark up. The left-right
    // mirror then has nothing to change on a vertical shape.
    d.MirrorTopBottom();
    EXPECT_EQ(d.Shape(), ltBskVerticalUp);
    d.MirrorLeftRight();
    EXPECT_EQ(d.Shape(), ltBskVerticalUp);
    d.SetShape(ltBskHorizontalLeft);
    d.MirrorLeftRight();
    EXPECT_EQ(d.Shape(), ltBskHorizontalRight);
    // A number outside the shapes is ignored, and the last shape stays.
    d.SetShapeValue(8);
    EXPECT_EQ(d.Shape(), ltBskHorizontalRight);
    TDivision copy(nullptr);
    d.SetShape(ltBskVerticalUp);
    copy.Assign(&d);
    EXPECT_EQ(copy.Shape(), ltBskVerticalUp);
}

// Shape is written and Direction is not, since it can be worked out from the shape: a mark saved
// as horizontal left must report pp180 after reading.
TEST_F(DivisionTest, StoredPropertiesRoundTrip)
{
    TDivision d(nullptr);
    d.SetShape(ltBskHorizontalLeft);
    TMemoryStream s;
    s.WriteComponent(&d);
    const QString text = QString::fromLatin1(ObjectBinaryToText(s.Bytes()));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltBskHorizontalLeft"))) << qPrintable(text);
    // False is written out too, so PowerPoint does not rely on a default being left out.
    EXPECT_TRUE(text.contains(QStringLiteral("PowerPoint = False"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Direction"))) << qPrintable(text);
    d.SetPowerPoint(true);
    TMemoryStream s2;
    s2.WriteComponent(&d);
    // Writing leaves the position at the end, so it goes back to the start before reading. The
    // first stream needs no such step, as its bytes are taken whole.
    s2.SetPosition(0);
    TDivision back(nullptr);
    s2.ReadComponent(&back);
    EXPECT_EQ(back.Shape(), ltBskHorizontalLeft);
    EXPECT_EQ(back.Direction(), pp180);
    EXPECT_TRUE(back.PowerPoint());
    // Reading has to set the kind flag along with the property, as SetPowerPoint does.
    EXPECT_TRUE(back.MyKindFlags().contains(mkfGenerator));
}

TEST_F(DivisionTest, MarkIsATriangleInTheOnColour)
{
    // The colour list is shared by all elements, so it is cleared first to make red the entry with
    // index 0.
    ElementColorList->Clear();
    ElementColorList->AddColor(QStringLiteral("10 кВ"), RGBColor(255, 0, 0));
    auto box = makeBox();
    auto *d = new TDivision(box.get());
    d->SetNColor1(0);
    // Has the element take its colours from the list before it is drawn.
    d->Perform(WM_SETCOLORS);
    d->SetParent(box.get());
    d->UpdatePictBounds(0, 0, 40, 40);
    d->SetBounds(100, 100, 40, 40);
    // Points are given relative to the mark; the added 100 is its place on the canvas set by
    // SetBounds.
    auto at = [&](int x, int y) { return pixelAt(box->ClientImage(), 100 + x, 100 + y); };
    const TColor red = RGBColor(255, 0, 0);
    // Pointing down: the top edge is wide, the bottom corners are empty.
    EXPECT_EQ(colorName(at(20, 3)), colorName(red));
    EXPECT_EQ(colorName(at(20, 30)), colorName(red));
    EXPECT_EQ(at(2, 37), clWhite);
    EXPECT_EQ(at(37, 37), clWhite);
    d->SetShape(ltBskVerticalUp);
    // Turned up, the wide edge is at the bottom and the empty corners are at the top.
    EXPECT_EQ(colorName(at(20, 36)), colorName(red));
    EXPECT_EQ(at(2, 2), clWhite);
}
