// The circuit breaker: construction, orientation, value texts, the state
// colour rules shared by the switching elements, colour resolution, the
// drawing at two zooms and its stored properties.

#include "KindsTestSupport.h"

namespace
{

// Gives each test a fresh scheme with one breaker in it. The box owns the element, so e is a plain
// pointer that must not be used after the box is reset.
class LiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
        e = place<TLive>(box.get(), 10, 10, "L1");
    }
    // The colour list outlives a test, and ColourResolution overwrites the on colour in it. The
    // box goes first, so no element is left when the colour is put back.
    void TearDown() override
    {
        box.reset();
        ElementColorList->PutColor(ciOn, TestOn);
    }
    // Coordinates count from the element's own corner, not the scheme's: the picture starts at (4,
    // 4) although the element is placed at (10, 10).
    TColor at(int x, int y) { return probe(box.get(), e, x, y); }
    std::unique_ptr<TKindsScheme> box;
    TLive *e = nullptr;
};

} // namespace

TEST_F(LiveTest, ConstructionDefaults)
{
    // Has neither owner nor parent, so its defaults can't come from a scheme.
    TLive free(nullptr);
    expectDefaults(&free,
                   {420, "Выключатель", 25, 25, TMyKindFlags{mkfElectricChain, mkfBreaker, mkfCenterLine}, 2,
                    ltLiveHorizontal, pp0, hvHorizontal});
    EXPECT_EQ(free.Priority, 30);
    EXPECT_EQ(free.Color_Off(), clBtnFace);
    EXPECT_EQ(free.AngleRotate(), 1);
    // Starts as null and is pointed at the list of type names by GetTypeStr. The returned 1 is an
    // index into that list: entry 0 is the vertical type, and the default is horizontal.
    PArOfStr names = nullptr;
    EXPECT_EQ(free.GetTypeStr(names), 1);
    EXPECT_EQ(names->at(0), QStringLiteral("Вертикальный"));
}

// The cases run in order on one element, each starting from the state the previous one left. Four
// directions fold into two shapes: pp180 reads back as pp0 and pp270 as pp90.
TEST_F(LiveTest, ShapeFollowsDirectionAndShapeValue)
{
    struct Case {
        std::function<void()> act;
        TLiveType shape;
        TDirection dir;
    } cases[] = {
        {[&] { e->SetShapeValue(5); }, ltLiveVertical, pp90},
        {[&] { e->SetDirection(pp180); }, ltLiveHorizontal, pp0},
        {[&] { e->SetDirection(pp270); }, ltLiveVertical, pp90},
        {[&] { e->SetShapeValue(1); }, ltLiveHorizontal, pp0},
    };
    for (const Case &c : cases) {
        c.act();
        EXPECT_EQ(e->Shape(), c.shape);
        EXPECT_EQ(e->Direction(), c.dir);
        // The picture is square: never swapped.
        EXPECT_EQ(e->PctWidth(), 25);
        EXPECT_EQ(e->PctHeight(), 25);
    }
}

TEST_F(LiveTest, AnchorPointsPerOrientation)
{
    // Picture (4, 4, 29, 29): the two ends of the axis.
    EXPECT_EQ(e->GetAnchorPoint(0), TPoint(4, 16));
    // The right edge 29 lies outside the picture, so the last pixel is 28. The middle is 4 + 25 /
    // 2 = 16 in whole numbers.
    EXPECT_EQ(e->GetAnchorPoint(1), TPoint(28, 16));
    e->SetShape(ltLiveVertical);
    EXPECT_EQ(e->GetAnchorPoint(0), TPoint(16, 4));
    EXPECT_EQ(e->GetAnchorPoint(1), TPoint(16, 28));
}

// Labels need an exact match: 0.999 is not 1 and -0.6 is not -1, so both are reported as faults.
TEST_F(LiveTest, TransitionAndFaultAreNotLabelledOff)
{
    struct Case {
        double v;
        const char *label;
    } cases[] = {{1, "Включен "},
                 {0, "Отключен"},
                 {-1, "Переход"},
                 {2, "Неиспр."},
                 {-3, "Неиспр."},
                 // near the end states: drawn open, so not labelled on or off
                 {0.999, "Неиспр."},
                 {0.4, "Неиспр."},
                 {-0.6, "Неиспр."}};
    for (const Case &c : cases)
        EXPECT_EQ(e->GetValueLabel(c.v), QString::fromUtf8(c.label)) << c.v;
    // Just the beginning is compared, so the state text may go on after the label.
    e->SetOwnValue(-1);
    EXPECT_TRUE(e->GetState().startsWith(QStringLiteral("Переход")));
    // The transition is outside the range 0..1.
    EXPECT_EQ(e->OffOnState(), -2);
}

// Compares three colour rules on the same element. In the nine cases the breaker and knife rules
// agree, while the exact-on rule differs: for 2 and 0.999 it gives the off colour where they give
// the on colour, and it ignores the not-normal state.
TEST_F(LiveTest, StateColourRules)
{
    e->SetNColor7(ciNotNorm);
    struct Case {
        double v;
        bool notNorm;
        bool nc7;
        TColor breaker, knife, exactOn;
    } cases[] = {
        {1, false, true, TestOn, TestOn, TestOn},
        {0, false, true, TestOff, TestOff, TestOff},
        {-1, false, true, TestOff, TestOff, TestOff},
        {2, false, true, TestOn, TestOn, TestOff},
        {0.999, false, true, TestOn, TestOn, TestOff},
        {1, true, true, TestNotNorm, TestNotNorm, TestOn},
        {0, true, true, TestNotNorm, TestNotNorm, TestOff},
        // Without an own not-normal colour the off side keeps its colour and
        // the on side takes the on colour, which not-normal then equals.
        {0, true, false, TestOff, TestOff, TestOff},
        {1, true, false, TestOn, TestOn, TestOn},
    };
    for (const Case &c : cases) {
        // Colour, value and state are set anew for each case, so the order of the cases doesn't
        // matter. Index 0 means no not-normal colour of its own.
        e->SetNColor7(c.nc7 ? ciNotNorm : 0);
        e->SetOwnValue(c.v);
        e->SetclState(c.notNorm ? TSetCompLiveState{clsNotNorm} : TSetCompLiveState{});
        SCOPED_TRACE(QStringLiteral("v=%1 nn=%2 nc7=%3").arg(c.v).arg(c.notNorm).arg(c.nc7).toStdString());
        // Compared as names, which makes a failure readable.
        EXPECT_EQ(colorName(BreakerRuleColor(e)), colorName(c.breaker));
        EXPECT_EQ(colorName(KnifeRuleColor(e)), colorName(c.knife));
        EXPECT_EQ(colorName(ExactOnRuleColor(e)), colorName(c.exactOn));
    }
    // Blinking wins in every rule, only while visible.
    e->SetNColorB(ciBlink);
    // The changed state starts the blinking, and ticking the shared timer by hand brings the blink
    // phase without waiting.
    e->SetclState({clsVisible, clsChanged});
    BlinkTimer->Tick();
    ASSERT_TRUE(e->IsBlinking());
    EXPECT_EQ(BreakerRuleColor(e), TestBlink);
    EXPECT_EQ(KnifeRuleColor(e), TestBlink);
    EXPECT_EQ(ExactOnRuleColor(e), TestBlink);
    // An empty state set removes the visible flag along with the changed one, so the blinking has
    // to end.
    e->SetclState({});
    EXPECT_FALSE(e->IsBlinking());
}

// The blink colour is derived from the on colour. Channels of 255 drop to two thirds, 170 or AA.
// The dark colour moves halfway to white instead: 128 becomes (128 + 255) / 2 = 191 or BF, and 0
// becomes 127 or 7F.
TEST_F(LiveTest, ColourResolution)
{
    struct Case {
        TColor on, blink;
    } cases[] = {{0x0000FF, 0x0000AA}, {0x800000, 0xBF7F7F}, {0xFFFFFF, 0xAAAAAA}};
    for (const Case &c : cases) {
        ElementColorList->PutColor(ciOn, c.on);
        // The list was changed behind the element's back; this message makes it take the new
        // colour before the checks.
        e->Perform(WM_SETCOLORS);
        EXPECT_EQ(colorName(e->BlinkColor()), colorName(c.blink));
        EXPECT_EQ(e->ColorNotNorm(), c.on); // NColor7 = 0
    }
    // Off colour without an index: the element's colour on a parent, else the button face.
    e->SetNColor5(0);
    EXPECT_EQ(e->Color_Off(), e->Color());
    e->SetColor(clYellow);
    EXPECT_EQ(e->Color_Off(), clYellow);
    TLive free(nullptr);
    // An index is set first and then cleared, so the fallback is tested after a change and not
    // just as the initial state.
    free.SetNColor5(ciOff);
    free.SetNColor5(0);
    EXPECT_EQ(free.Color_Off(), clBtnFace);
}

TEST_F(LiveTest, SlotAlongTheAxisOnlyWhenExactlyOn)
{
    // Picture (4, 4)-(29, 29); slot 5 thick, 4 in from the ends.
    struct Case {
        double v;
        TLiveType shape;
        TColor body;
        bool alongX; // the slot is a horizontal bar
    } cases[] = {
        {1, ltLiveHorizontal, TestOn, true},    {0, ltLiveHorizontal, TestOff, false},
        {-1, ltLiveHorizontal, TestOff, false}, {0.999, ltLiveHorizontal, TestOn, false},
        {1, ltLiveVertical, TestOn, false},     {0, ltLiveVertical, TestOff, true},
    };
    // Four points tell the pictures apart: (6, 6) is body clear of the slot, (16, 16) lies in the
    // slot either way, (10, 16) is black for a horizontal bar and (16, 10) for a vertical one. The
    // value 0.999 shows the two rules parting: the body is in the on colour, yet the slot stays
    // across.
    for (const Case &c : cases) {
        e->SetShape(c.shape);
        e->SetOwnValue(c.v);
        SCOPED_TRACE(c.v);
        EXPECT_EQ(colorName(at(6, 6)), colorName(c.body));
        EXPECT_EQ(at(16, 16), clBlack);
        EXPECT_EQ(colorName(at(10, 16)), colorName(c.alongX ? clBlack : c.body));
        EXPECT_EQ(colorName(at(16, 10)), colorName(c.alongX ? c.body : clBlack));
    }
    // Lit top-left edge, shaded bottom-right edge of the body.
    e->SetOwnValue(0);
    // x = 4 is the first pixel column of the picture and x = 28 the last.
    EXPECT_EQ(colorName(at(4, 20)), colorName(RGBColor(127, 187, 127)));
    EXPECT_EQ(colorName(at(28, 20)), colorName(RGBColor(0, 40, 0)));
}

TEST_F(LiveTest, DrawingAtDoubleZoom)
{
    box->SetScale(200);
    // Read after the zoom is set, as the rectangle is in zoomed pixels: 25 becomes 50.
    const TRect p = e->GetPictRect();
    ASSERT_EQ(p.Width(), 50);
    const int cx = (p.Left + p.Right) / 2, cy = (p.Top + p.Bottom) / 2;
    e->SetOwnValue(1);
    // At this zoom the slot begins 8 in from the end and is 10 thick. A point 12 in is thus inside
    // a slot along that axis, and clear of one lying across, which starts about 20 in.
    EXPECT_EQ(at(p.Left + 12, cy), clBlack);
    EXPECT_EQ(at(cx, p.Top + 12), TestOn);
    e->SetOwnValue(0);
    EXPECT_EQ(at(p.Left + 12, cy), TestOff);
    EXPECT_EQ(at(cx, p.Top + 12), clBlack);
}

TEST_F(LiveTest, LeadStubsShortenTheBody)
{
    // A background other than white, so the stubs can be told from the empty space around them.
    box->SetColor(clSilver);
    e->SetLegsSize(5);
    // A stub of 5 at both ends: 25 + 2 * 5 = 35. The left side moves from 10 to 5, so the body
    // keeps its place in the scheme.
    EXPECT_EQ(e->PctWidth(), 35);
    EXPECT_EQ(e->Left(), 5);
    // Body (9, 4)-(34, 29), white stubs two pixels thick at the axis.
    EXPECT_EQ(at(10, 6), TestOff);
    EXPECT_EQ(at(6, 6), clSilver);
    EXPECT_EQ(at(6, 15), clWhite);
    EXPECT_EQ(at(6, 16), clWhite);
    EXPECT_EQ(at(6, 17), clSilver);
    // The same axis row on the far side: the right stub begins at 34, where the body ends.
    EXPECT_EQ(at(36, 15), clWhite);
}

TEST_F(LiveTest, StoredPropertiesRoundTrip)
{
    e->SetShape(ltLiveVertical);
    e->SetOwnValue(1);
    auto *b = place<TLive>(box.get(), 60, 10, "L2");
    b->SetLegsSize(3);
    b->SetOnClickName(QStringLiteral("LiveClick"));
    // Makes the handler name known for the box's class before the scheme is written and read, so
    // the stored name can be resolved.
    PublishMethod(TMSB::StaticClass(), QStringLiteral("LiveClick"));
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    // The direction isn't stored, because the shape implies it; the reader must get pp90 back from
    // the vertical shape, as checked below.
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltLiveVertical")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = ltLiveHorizontal")));
    // Two breakers but one entry: the first has no stubs, and that default is left out of the
    // stream.
    EXPECT_EQ(text.count(QStringLiteral("LegsSize")), 1);
    auto back = readScheme(first);
    auto *e2 = dynamic_cast<TLive *>(back->FindComponent(QStringLiteral("L1")));
    auto *b2 = dynamic_cast<TLive *>(back->FindComponent(QStringLiteral("L2")));
    ASSERT_TRUE(e2 && b2);
    EXPECT_EQ(e2->Shape(), ltLiveVertical);
    EXPECT_EQ(e2->Direction(), pp90);
    EXPECT_EQ(e2->OwnValue(), 1);
    EXPECT_EQ(b2->LegsSize(), 3);
    EXPECT_EQ(b2->OnClickName(), QStringLiteral("LiveClick"));
    EXPECT_EQ(b2->GetPictRect(), b->GetPictRect());
    EXPECT_EQ(b2->BoundsRect(), b->BoundsRect());
    EXPECT_EQ(writeScheme(back.get()), first);
}
