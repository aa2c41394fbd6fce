// Straight lines: shape and kind, direction, stored properties, zoom and the
// state colours on a render.

#include "LinesTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Checks straight line elements by setting properties on a TLine and reading back what follows
// from them: kind, caption, flags, direction and value. The same properties are then written to a
// stream and read again, copied to another line, and zoomed out and back. The painting tests put a
// line into a scroll box and compare single pixels of the box's image. Shape is the central
// property, since it decides both line or bus and horizontal or vertical. This fixture registers
// the line classes before every test, and the painting fixture builds on it.
class LineTest : public ::testing::Test
{
protected:
    void SetUp() override { registerLinesForTests(); }
};

} // namespace

TEST_F(LineTest, NewLineIsHorizontalBusOfUnknownState)
{
    TLine l(nullptr);
    EXPECT_EQ(l.Shape(), ltHorizontalB);
    EXPECT_EQ(l.MyKind(), 21);
    EXPECT_EQ(l.MyTag_(), 20);
    EXPECT_EQ(l.KindLabel(), QStringLiteral("Прямая Шина"));
    EXPECT_TRUE(l.MyKindFlags().contains(mkfBus));
    EXPECT_FALSE(l.MyKindFlags().contains(mkfLine));
    EXPECT_TRUE(l.MyKindFlags().contains(mkfElectricChain));
    EXPECT_TRUE(l.MyKindFlags().contains(mkfHydroChain));
    // Picture and bounds start at the same size, so a new line has no margin around its picture.
    EXPECT_EQ(l.PctWidth(), 50);
    EXPECT_EQ(l.PctHeight(), 5);
    EXPECT_EQ(l.Width(), 50);
    EXPECT_EQ(l.Height(), 5);
    EXPECT_EQ(l.CommunState(), csUnknown);
    // The unknown state's value, -2, lies below the range of -1 to 1 given by the next two limits,
    // which covers the three known states.
    EXPECT_EQ(l.OwnValue(), -2);
    EXPECT_EQ(l.MinConstrValue(), -1);
    EXPECT_EQ(l.MaxConstrValue(), 1);
    EXPECT_EQ(l.StyleLineExt(), lsSolid);
    EXPECT_EQ(l.TypeHV(), hvHorizontal);
    EXPECT_EQ(l.AngleRotate(), 0);
}

TEST_F(LineTest, ShapeDecidesKindCaptionFlagsAndDirection)
{
    // A shape joins two separate choices: A or B selects line (kind 20) or bus (kind 21), and
    // horizontal or vertical selects the direction. The angle is 1, not 90, for a vertical shape.
    struct Case {
        TLineType shape;
        int kind;
        const char *caption;
        TMyKindFlag flag;
        TDirection dir;
        ThvType hv;
        int angle;
    } cases[] = {
        {ltHorizontalA, 20, "Прямая Линия", mkfLine, pp0, hvHorizontal, 0},
        {ltHorizontalB, 21, "Прямая Шина", mkfBus, pp0, hvHorizontal, 0},
        {ltVerticalA, 20, "Прямая Линия", mkfLine, pp90, hvVertical, 1},
        {ltVerticalB, 21, "Прямая Шина", mkfBus, pp90, hvVertical, 1},
    };
    for (const Case &c : cases) {
        TLine l(nullptr);
        l.SetShape(c.shape);
        EXPECT_EQ(l.MyKind(), c.kind) << c.shape;
        EXPECT_EQ(l.KindLabel(), QString::fromUtf8(c.caption)) << c.shape;
        EXPECT_TRUE(l.MyKindFlags().contains(c.flag)) << c.shape;
        // The two flags exclude each other. A new line starts as a bus, so a setter that only
        // added mkfLine would leave both set and fail here.
        EXPECT_FALSE(l.MyKindFlags().contains(c.flag == mkfLine ? mkfBus : mkfLine)) << c.shape;
        EXPECT_EQ(l.Direction(), c.dir) << c.shape;
        EXPECT_EQ(l.TypeHV(), c.hv) << c.shape;
        EXPECT_EQ(l.AngleRotate(), c.angle) << c.shape;
        // Turning never resizes: whoever turns a line sets its size.
        EXPECT_EQ(l.PctWidth(), 50) << c.shape;
        EXPECT_EQ(l.PctHeight(), 5) << c.shape;
    }
}

TEST_F(LineTest, DirectionTurnsTheShapeAndStoresOnlyQuarterTurns)
{
    struct Case {
        TLineType from;
        TDirection dir;
        TLineType to;
        TDirection stored;
    } cases[] = {
        {ltHorizontalA, pp270, ltVerticalA, pp90},  {ltHorizontalB, pp90, ltVerticalB, pp90},
        {ltVerticalA, pp180, ltHorizontalA, pp0},   {ltVerticalB, pp0, ltHorizontalB, pp0},
        {ltHorizontalA, pp180, ltHorizontalA, pp0},
    };
    for (const Case &c : cases) {
        TLine l(nullptr);
        l.SetShape(c.from);
        // A straight line looks the same after a half turn, so pp270 is stored as pp90 and pp180
        // as pp0. Turning keeps the other half of the shape: a bus stays a bus.
        l.SetDirection(c.dir);
        EXPECT_EQ(l.Shape(), c.to) << c.from << " " << c.dir;
        EXPECT_EQ(l.Direction(), c.stored) << c.from << " " << c.dir;
    }
}

TEST_F(LineTest, ShapeValueOutOfRangeBecomesHorizontalLine)
{
    TLine l(nullptr);
    // Values outside 0 to 3 fall back to ltHorizontalA, not to the ltHorizontalB a new line has.
    // The valid 3 in between makes sure that -1 really changes the shape again.
    l.SetShapeValue(7);
    EXPECT_EQ(l.Shape(), ltHorizontalA);
    l.SetShapeValue(3);
    EXPECT_EQ(l.Shape(), ltVerticalB);
    l.SetShapeValue(-1);
    EXPECT_EQ(l.Shape(), ltHorizontalA);
    PArOfStr names = nullptr;
    // The returned 3 is itself a valid index into the names, so it must not be taken for their
    // number.
    EXPECT_EQ(l.GetTypeStr(names), 3);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->at(3), QStringLiteral("Вертикальная шина"));
}

TEST_F(LineTest, StateValueAndLabels)
{
    TLine l(nullptr);
    // Mind the state names: csClosed is the de-energised line with value 0, and csOpened the live
    // one with value 1. State and value are two views of one setting, so setting the state changes
    // the value and the reverse.
    struct Case {
        TCommunState state;
        double value;
        const char *label;
    } cases[] = {{csClosed, 0, "Обесточена"},
                 {csOpened, 1, "Под напряжением"},
                 {csPowered, -1, "В статике"},
                 {csUnknown, -2, "Неизвестно"}};
    for (const Case &c : cases) {
        l.SetCommunState(c.state);
        EXPECT_EQ(l.OwnValue(), c.value);
        EXPECT_EQ(l.CommunState(), c.state);
        EXPECT_EQ(l.GetValueLabel(l.OwnValue()), QString::fromUtf8(c.label));
    }
    // A value that belongs to no state is not refused; it makes the state unknown.
    l.SetOwnValue(7);
    EXPECT_EQ(l.CommunState(), csUnknown);
}

TEST_F(LineTest, StoredPropertiesAndRoundTrip)
{
    TLinesTestRoot root(nullptr);
    root.SetName(QStringLiteral("Root"));
    // Owned by root, which frees it and writes it out as its child.
    auto *l = new TLine(&root);
    l->SetName(QStringLiteral("L1"));
    QString text = textOf(writeRoot(&root));
    // Shape and line style are written even when they still have their initial values, while the
    // state is left out as long as it is unknown.
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltHorizontalB"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("StyleLineExt = lsSolid"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("CommunState"))) << qPrintable(text);
    // Value and direction follow from the state and the shape, so storing them too would keep the
    // same fact twice.
    EXPECT_FALSE(text.contains(QStringLiteral("OwnValue"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Direction"))) << qPrintable(text);
    // The equals sign matters: without it the search would also match StyleLineExt.
    EXPECT_FALSE(text.contains(QStringLiteral("StyleLine ="))) << qPrintable(text);

    l->SetShape(ltVerticalA);
    l->SetCommunState(csPowered);
    l->SetStyleLineExt(lsDashDashDot);
    l->SetNColorMid(3);
    const QByteArray bytes = writeRoot(&root);
    text = textOf(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("CommunState = csPowered"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("NColorMid = 3"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("OwnValue"))) << qPrintable(text);

    auto back = readRoot(bytes);
    ASSERT_EQ(back->ComponentCount(), 1);
    auto *r = dynamic_cast<TLine *>(back->Components(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Shape(), ltVerticalA);
    // The line is created as a bus, so kind and caption are right only if reading the shape
    // updates them as well.
    EXPECT_EQ(r->MyKind(), 20);
    EXPECT_EQ(r->KindLabel(), QStringLiteral("Прямая Линия"));
    EXPECT_EQ(r->CommunState(), csPowered);
    EXPECT_EQ(r->StyleLineExt(), lsDashDashDot);
    EXPECT_EQ(r->NColorMid(), 3);
    EXPECT_EQ(r->BoundsRect(), l->BoundsRect());
    // Writing the loaded copy again must give identical bytes, which also covers the stored
    // properties not compared one by one above.
    EXPECT_EQ(writeRoot(back.get()), bytes);
}

TEST_F(LineTest, AssignCopiesShapeKindAndStyle)
{
    TLine a(nullptr), b(nullptr);
    a.SetShape(ltVerticalA);
    a.SetStyleLineExt(lsDot);
    a.SetCommunState(csClosed);
    // b is still a bus at this point, so the copy has to remove the bus flag as well as add the
    // line flag.
    b.Assign(&a);
    EXPECT_EQ(b.Shape(), ltVerticalA);
    EXPECT_EQ(b.KindLabel(), QStringLiteral("Прямая Линия"));
    EXPECT_TRUE(b.MyKindFlags().contains(mkfLine));
    EXPECT_FALSE(b.MyKindFlags().contains(mkfBus));
    EXPECT_EQ(b.StyleLineExt(), lsDot);
    EXPECT_EQ(b.CommunState(), csClosed);
}

TEST_F(LineTest, ThinLineNeverVanishesWhenZoomedOut)
{
    // The box zooms each element by ChangeScale(new, old).
    for (bool vertical : {false, true}) {
        TLine l(nullptr);
        if (vertical) {
            l.SetShape(ltVerticalA);
            l.UpdatePictBounds(0, 0, 1, 60);
            l.SetBounds(31, 20, 1, 60);
        } else {
            l.UpdatePictBounds(0, 0, 60, 1);
            l.SetBounds(20, 31, 60, 1);
        }
        // At 33 % a thickness of 1 would round to 0 and the line would disappear, so the picture
        // is held at 1.
        l.ChangeScale(33, 100);
        // Both edges are scaled and then subtracted: 32 gives 11 and 31 gives 10, so the bounds
        // are 11 - 10 + 1 = 2 pixels across.
        const int across = MulDiv(31 + 1, 33, 100) - MulDiv(31, 33, 100) + 1; // one pixel more
        if (vertical) {
            EXPECT_EQ(l.PctWidth(), 1);
            EXPECT_EQ(l.Width(), across);
        } else {
            EXPECT_EQ(l.PctHeight(), 1);
            EXPECT_EQ(l.Height(), across);
        }
        // At 50 % the picture keeps its one pixel without growing the bounds.
        l.ChangeScale(50, 33);
        EXPECT_EQ(vertical ? l.PctWidth() : l.PctHeight(), 1);
        // Back at 100 % the bounds must match the start exactly. Scaling the 2 pixels from 33 %
        // back up would give 6, so the rounded sizes alone are not enough to zoom from.
        l.ChangeScale(100, 50);
        EXPECT_EQ(l.BoundsRect(), vertical ? Bounds(31, 20, 1, 60) : Bounds(20, 31, 60, 1));
    }
}

namespace
{

// Adds a box with one 80 by 6 line at (10, 20) whose picture fills its bounds, so that tests can
// read the drawn colours.
class LinePaintTest : public LineTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base version, so without the call the line classes would not
        // be registered.
        LineTest::SetUp();
        box = makeBox();
        l = new TLine(box.get());
        setStateColors(l);
        // Owner and parent are separate: the owner frees the line, the parent is the control it is
        // shown in.
        l->SetParent(box.get());
        l->UpdatePictBounds(0, 0, 80, 6);
        l->SetBounds(10, 20, 80, 6);
    }
    // Takes coordinates relative to the line's top left corner. The offsets 10 and 20 must match
    // the position set in SetUp, so a test that moves the line cannot use this as it is.
    TColor at(int x, int y) { return pixelAt(box->ClientImage(), 10 + x, 20 + y); }
    std::unique_ptr<TMyScrollBox> box;
    TLine *l = nullptr;
};

} // namespace

TEST_F(LinePaintTest, StateColours)
{
    // Samples the middle and two opposite corners, (0, 0) and (79, 5) being the first and last
    // pixel of an 80 by 6 picture, so the colour has to reach the edges.
    for (const StateColourCase &c : StateColourCases) {
        l->SetCommunState(c.state);
        EXPECT_EQ(colorName(at(40, 3)), colorName(c.color)) << c.state;
        EXPECT_EQ(colorName(at(0, 0)), colorName(c.color)) << c.state;
        EXPECT_EQ(colorName(at(79, 5)), colorName(c.color)) << c.state;
    }
    // Nothing outside the picture.
    EXPECT_EQ(pixelAt(box->ClientImage(), 10 + 40, 20 + 6), clWhite);
}

TEST_F(LinePaintTest, SearchFrameAroundThePicture)
{
    l->SetBounds(10, 20, 80, 6);
    // The picture now takes up rows 4 and 5 only, so row 1 stays white until the frame is drawn
    // there. The frame must not cover those two picture rows.
    l->UpdatePictBounds(4, 4, 72, 2);
    l->SetCommunState(csOpened);
    l->Invalidate();
    EXPECT_EQ(at(40, 1), clWhite);
    l->SetSelectTMA(true);
    EXPECT_EQ(at(40, 1), clBlack); // a frame of ElementBorderWidth around the picture
    EXPECT_EQ(at(40, 4), RGBColor(255, 0, 0));
    EXPECT_EQ(at(40, 5), RGBColor(255, 0, 0));
}

TEST_F(LinePaintTest, DashStylesDrawEveryRowAndClearDrawsNothing)
{
    l->SetCommunState(csClosed);
    const TColor green = RGBColor(0, 255, 0);
    for (TLineStyle style : {lsDash, lsDashDashDot}) {
        l->SetStyleLineExt(style);
        // Every row needs both coloured pixels and gaps; a pattern drawn along one row only would
        // leave the others empty.
        for (int y = 0; y < 6; ++y) {
            int on = 0, off = 0;
            for (int x = 0; x < 80; ++x)
                (at(x, y) == green ? on : off) += 1;
            EXPECT_GT(on, 0) << style << " row " << y;
            EXPECT_GT(off, 0) << style << " row " << y; // gaps of the pattern
        }
    }
    l->SetStyleLineExt(lsClear);
    for (int x = 0; x < 80; x += 7)
        EXPECT_EQ(at(x, 3), clWhite) << x;
}

TEST_F(LinePaintTest, VerticalDashedLineDrawsEveryColumn)
{
    l->SetShape(ltVerticalB);
    // Changing the shape does not resize the line, so width and height are swapped by hand for
    // picture and bounds.
    l->UpdatePictBounds(0, 0, 6, 80);
    l->SetBounds(10, 20, 6, 80);
    l->SetCommunState(csOpened);
    l->SetStyleLineExt(lsDash);
    for (int x = 0; x < 6; ++x) {
        int on = 0;
        for (int y = 0; y < 80; ++y)
            on += at(x, y) == RGBColor(255, 0, 0);
        // Loose limits: each column must be clearly drawn yet keep some gaps, without fixing the
        // length of a dash.
        EXPECT_GT(on, 20) << x;
        EXPECT_LT(on, 80) << x;
    }
}
