// Valves: construction, the type table, the actuator group's rescale,
// labels that agree with the body colour, the body and its additions at
// 100 % and 200 %, and the stream.

#include "KindsTestSupport.h"

namespace
{

// Drives the valve element TGate through its setters and checks what follows: kind number, label,
// picture size, drawn colours and streamed text. SetUp gives each test a fresh scheme in box, and
// most tests place a valve there, change its type, shape or value, then count pixels of a colour
// in the drawn picture. Type and size are linked, since entering or leaving the actuator group
// rescales the picture, so the order of SetGateType calls matters. The last test fills a grid with
// shapes and types and sends it through the stream.
class GateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration comes before the scheme is made and runs again for every test in the
        // process, so it has to tolerate repeated calls.
        registerKindsForTests();
        box = makeBox();
    }
    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(GateTest, ConstructionDefaults)
{
    TGate g(nullptr);
    // The tag and the kind are separate numbers: the tag is 410 while the kind follows the gate
    // type, here 411 for gtVentil.
    EXPECT_EQ(g.MyTag_(), 410);
    EXPECT_EQ(g.MyKind(), 411);
    EXPECT_EQ(g.KindLabel(), QStringLiteral("Вентиль"));
    EXPECT_EQ(g.PctWidth(), 26);
    EXPECT_EQ(g.PctHeight(), 14);
    EXPECT_EQ(g.KindFlagsStr(), KindFlagsToStr(TMyKindFlags{mkfHydroChain, mkfBreaker, mkfCenterLine}));
    EXPECT_EQ(g.TypeHV(), hvHorizontal);
    EXPECT_NE(g.GetAnchorPoint(1), NullPoint);
    EXPECT_EQ(g.GateType(), gtVentil);
    EXPECT_EQ(g.MinConstrValue(), -1);
    EXPECT_EQ(g.MaxConstrValue(), 1);
    EXPECT_EQ(g.Color_Off(), clBtnFace);
    // Index 1 still gives a real point and index 2 gives NullPoint, so callers can detect the end
    // of the points by that value.
    EXPECT_EQ(g.GetAnchorPoint(2), NullPoint);
}

TEST_F(GateTest, TypeTableAndActuatorRescale)
{
    auto *g = place<TGate>(box.get(), 60, 60);
    struct Case {
        TGateType type;
        int kind;
        const char *caption;
        int h; // picture height after the change from the row before
    } cases[] = {{gtGate, 410, "Задвижка", 14},
                 {gtGateE, 412, "Задвижка с эл.приводом", 23},
                 {gtCtrlValve, 414, "Регул. Клапан", 23},
                 {gtBackValve, 413, "Обратный Клапан", 14},
                 {gtSafetyValve, 415, "Предохр. Клапан", 14},
                 {gtBallValve, 416, "Кран Шаровый", 14},
                 {gtDiscValve, 417, "Кран Дисковый", 14},
                 {gtThrottle, 418, "Клапан Дроссельный", 14},
                 {gtPressCtrl, 419, "Регулятор Давления", 23},
                 {gtVentil, 411, "Вентиль", 14}};
    // Top() plus PctTop() is the picture's position in the scheme, so the check holds however the
    // change is split between the control's bounds and the offset inside it.
    int top = g->Top() + g->PctTop();
    int h = g->PctHeight();
    // The rows form a chain on one valve. Going from 14 to 23 moves the top up by 9 / 2 = 4, and
    // going back gives -9 / 2 = -4, so it returns exactly. gtGateE to gtCtrlValve stays at 23: a
    // change inside the actuator group must not grow the picture again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        g->SetGateType(c.type);
        EXPECT_EQ(g->MyKind(), c.kind);
        EXPECT_EQ(g->KindLabel(), QString::fromUtf8(c.caption));
        EXPECT_EQ(g->PctHeight(), c.h);
        EXPECT_EQ(g->PctWidth(), 26);
        // The body keeps its centre: half the growth, truncated.
        top -= (c.h - h) / 2;
        EXPECT_EQ(g->Top() + g->PctTop(), top);
        h = c.h;
    }
    // Vertical: the width grows by half.
    g->SetShape(ltGateVertical);
    const int w = g->PctWidth(), left = g->Left() + g->PctLeft();
    g->SetGateType(gtGateE);
    EXPECT_EQ(g->PctWidth(), MulDiv(w, 3, 2));
    // The centre rule again, now along the width: the left edge moves out by half of the growth.
    EXPECT_EQ(g->Left() + g->PctLeft(), left - (MulDiv(w, 3, 2) - w) / 2);
    g->SetGateType(gtGate);
    // Leaving the group must restore the exact width, otherwise repeated type changes would make
    // the valve drift in size.
    EXPECT_EQ(g->PctWidth(), w);
}

TEST_F(GateTest, LabelAgreesWithTheBody)
{
    auto *g = place<TGate>(box.get(), 60, 60);
    // The middle colour and the element's own colour differ on purpose, so the checks can tell
    // which of the two painted a wing.
    g->SetNColorMid(ciBlue);
    g->SetColor(TestYellow);
    // Only the exact values 0, 1 and -1 have a state of their own here. 0.5 and -0.4 are not
    // rounded to a neighbour; like 2 they give the fault label and the element's own colour.
    struct Case {
        double value;
        const char *label;
        TColor body;
    } cases[] = {{0, "Закр.", TestOff},        {1, "Откр.", TestOn},       {-1, "Пром.", TestYellow},
                 {0.5, "Неиспр.", TestYellow}, {2, "Неиспр.", TestYellow}, {-0.4, "Неиспр.", TestYellow}};
    for (int zoom : {100, 200}) {
        box->SetScale(zoom);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.value);
            g->SetOwnValue(c.value);
            EXPECT_EQ(g->GetValueLabel(c.value), QString::fromUtf8(c.label));
            // A point inside the left wing.
            EXPECT_GT(colorNear(box.get(), g, 0.12, 0.3, 0, c.body), 0);
        }
    }
    // Intermediate: the lower halves of the wings in the middle colour.
    box->SetScale(100);
    g->SetOwnValue(-1);
    EXPECT_GT(colorNear(box.get(), g, 0.15, 0.7, 1, TestBlue), 0);
    // The upper half must stay free of blue, which shows that the middle colour fills just a part
    // of the wing.
    EXPECT_EQ(colorNear(box.get(), g, 0.15, 0.3, 1, TestBlue), 0);
}

TEST_F(GateTest, TypeAdditionsAtBothZooms)
{
    auto *g = place<TGate>(box.get(), 60, 60);
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        box->SetScale(zoom);
        g->SetGateType(gtVentil);
        // The plain valve has no black pixel at all, so black found after a type change belongs to
        // that type's addition.
        EXPECT_EQ(countColor(box.get(), g, g->GetPictRect(), clBlack), 0);
        g->SetGateType(gtGate);
        EXPECT_GT(colorNear(box.get(), g, 0.5, 0.05, 0, clBlack), 0); // the stem across
        g->SetGateType(gtBackValve);
        EXPECT_GT(colorNear(box.get(), g, 0.2, 0.5, 1, clBlack), 0);
        EXPECT_EQ(colorNear(box.get(), g, 0.8, 0.5, 1, clBlack), 0);
        // Negative mirrors the mark of the back valve: black moves from the left side (0.2) to the
        // right side (0.8).
        g->SetNegative(true);
        EXPECT_EQ(colorNear(box.get(), g, 0.2, 0.5, 1, clBlack), 0);
        EXPECT_GT(colorNear(box.get(), g, 0.8, 0.5, 1, clBlack), 0);
        // Reset before the loop, so the remaining types are drawn unmirrored.
        g->SetNegative(false);
        for (TGateType t :
             {gtGateE, gtCtrlValve, gtSafetyValve, gtBallValve, gtDiscValve, gtThrottle, gtPressCtrl}) {
            g->SetGateType(t);
            EXPECT_GT(countColor(box.get(), g, g->GetPictRect(), clBlack), 3) << int(t);
        }
        // Back to the plain valve, so the next zoom starts from the same picture.
        g->SetGateType(gtVentil);
    }
}

TEST_F(GateTest, EveryShapeAndTypeRoundTrips)
{
    int n = 0;
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 10; ++t) {
            auto *g =
                placeDesigning<TGate>(box.get(), 8 + 36 * t, 8 + 60 * s, QStringLiteral("G%1").arg(++n));
            // Shape and type are both set before the stream is written, so half of the actuator
            // types are stored with a vertical, already grown picture.
            g->SetShapeValue(s);
            g->SetGateType(TGateType(t));
            g->SetNegative(t % 2 == 1);
            // Gives -1, 0, 1 in turn as t runs, so the three regular states are all stored.
            g->SetOwnValue(t % 3 - 1);
            g->SetNColorMid(ciBlue);
        }
    auto back = expectRoundTrip(box.get());
    // Names count from 1 with ten types per shape, so G13 is s = 1, t = 2: a vertical gtGateE. Its
    // width is 26 * 3 / 2 = 39, and growing again on reading would exceed that.
    auto *g = dynamic_cast<TGate *>(back->FindComponent(QStringLiteral("G13")));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GateType(), gtGateE);
    EXPECT_EQ(g->Shape(), ltGateVertical);
    EXPECT_EQ(g->PctWidth(), MulDiv(26, 3, 2)); // grown once, not again on reading
    const QString text = schemeText(writeScheme(box.get()));
    EXPECT_TRUE(text.contains(QStringLiteral("GateType = gtPressCtrl")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltGateHorizontal")));
    EXPECT_TRUE(text.contains(QStringLiteral("NColorMid = 4")));
    // The orientation is stored as Shape alone; a Direction entry beside it would state the same
    // thing twice.
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
}
