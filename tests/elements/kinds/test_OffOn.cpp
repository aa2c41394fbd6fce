// The switching device: the six types with their captions and sub-kind
// codes, the mirror rules, the two drawings at 100 % and 200 %, a stored pen
// width that painting never touches, and the stream round trip of every type
// and orientation.

#include "KindsTestSupport.h"

namespace
{

// Most tests work on the one device S1 and change its type, direction or value in place, so each
// step starts from the state the step before it left. Tests that need untouched settings build
// their own TOffOn.
class OffOnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
        e = place<TOffOn>(box.get(), 10, 10, "S1");
    }
    // Pixels of colour c in the column x of the element, over its whole height.
    int columnCount(int x, TColor c) { return countColor(box.get(), e, TRect(x, 0, x + 1, e->Height()), c); }
    std::unique_ptr<TKindsScheme> box;
    TOffOn *e = nullptr;
};

} // namespace

// The device is built without an owner or parent, so these values come from the constructor alone
// and not from being placed in a scheme.
TEST_F(OffOnTest, ConstructionDefaults)
{
    TOffOn s(nullptr);
    expectDefaults(&s, {232, "Разъединитель (рубильник)", 20, 14,
                        TMyKindFlags{mkfElectricChain, mkfBreaker, mkfCenterLine}, 2, 0, pp0, hvHorizontal});
    EXPECT_EQ(s.Priority, 112);
    EXPECT_EQ(s.PenWidth(), 0);
    EXPECT_FALSE(s.Negative());
    EXPECT_FALSE(s.Regul());
    EXPECT_EQ(s.OnOffType(), otOffOn);
    EXPECT_EQ(s.ArrOfPoint().size(), 12u);
    EXPECT_EQ(s.GetValueLabel(0), QStringLiteral("Откл."));
    EXPECT_EQ(s.GetValueLabel(1), QStringLiteral("Вкл."));
    EXPECT_EQ(s.GetAnchorPoint(2), NullPoint);
}

// MyKind follows the type while MyTag_ stays at 232 throughout. The default type comes last, so
// the test also covers the way back to it from another type. Code 235 is not in the list: the
// multi-pole switch has it as its tag.
TEST_F(OffOnTest, TypeSetsCaptionAndSubKind)
{
    const struct {
        TOffOnType t;
        const char *caption;
        int kind;
    } cases[] = {{otAutomat, "Автомат", 233},           {otContact, "Контактор", 234},
                 {otSeparator, "Отделитель", 236},      {otSeparator2, "Короткозамыкатель", 237},
                 {otUOff, "Выключатель нагрузки", 238}, {otOffOn, "Разъединитель (рубильник)", 232}};
    for (const auto &c : cases) {
        e->SetOnOffType(c.t);
        EXPECT_EQ(e->KindLabel(), QString::fromUtf8(c.caption));
        EXPECT_EQ(e->MyKind(), c.kind);
        EXPECT_EQ(e->MyTag_(), 232);
    }
}

// A mirror that reverses the device's direction turns it by half a turn: left-right swaps pp90 and
// pp270, top-bottom swaps pp0 and pp180. For otAutomat and otContact that turn also flips
// Negative, for otOffOn it does not. A mirror across the other axis keeps the direction and flips
// Negative, as with otOffOn at pp0 mirrored left-right.
TEST_F(OffOnTest, MirrorRules)
{
    const struct {
        TOffOnType t;
        TDirection d;
        bool leftRight;
        TDirection after;
        bool negative;
    } cases[] = {
        {otAutomat, pp0, true, pp0, true},    {otAutomat, pp90, true, pp270, true},
        {otOffOn, pp90, true, pp270, false},  {otOffOn, pp270, true, pp90, false},
        {otOffOn, pp0, true, pp0, true},      {otOffOn, pp0, false, pp180, false},
        {otOffOn, pp180, false, pp0, false},  {otContact, pp0, false, pp180, true},
        {otContact, pp90, false, pp90, true}, {otUOff, pp90, false, pp90, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.t) * 10 + int(c.d));
        e->SetOnOffType(c.t);
        e->SetDirection(c.d);
        // The device is reused for all cases, so Negative is cleared each time; a true afterwards
        // then means that this one mirror flipped it.
        e->SetNegative(false);
        if (c.leftRight)
            e->MirrorLeftRight();
        else
            e->MirrorTopBottom();
        EXPECT_EQ(e->Direction(), c.after);
        EXPECT_EQ(e->Negative(), c.negative);
    }
    // The angle counts against the direction as (4 - d) % 4: pp90 gives 3, pp180 gives 2 and pp270
    // gives 1.
    const int angles[4] = {0, 3, 2, 1};
    for (int d = 0; d < 4; ++d) {
        e->SetDirection(TDirection(d));
        EXPECT_EQ(e->AngleRotate(), angles[d]);
    }
}

// Taking the client image makes the box paint. The width is checked after a paint at 200 % with 0
// stored and after one at 100 % with 5 stored. The scaled pen must stay local to the painting,
// because PenWidth is a streamed property and a changed value would end up in the saved scheme.
TEST_F(OffOnTest, PenWidthIsStoredAndNeverWrittenByPaint)
{
    e->SetPenWidth(-3);
    // A negative width is raised to 0 and not refused.
    EXPECT_EQ(e->PenWidth(), 0);
    e->SetOnOffType(otAutomat);
    box->SetScale(200);
    (void)box->ClientImage();
    EXPECT_EQ(e->PenWidth(), 0);
    e->SetPenWidth(5);
    box->SetScale(100);
    (void)box->ClientImage();
    EXPECT_EQ(e->PenWidth(), 5);
}

TEST_F(OffOnTest, LineDrawingScalesItsPens)
{
    // Horizontal automatic breaker: the first lead runs along the axis left of
    // the blade; its thickness is the pen, 2 at 100 % and 4 at 200 %.
    e->SetOnOffType(otAutomat);
    e->SetOwnValue(1);
    for (int scale : {100, 200}) {
        box->SetScale(scale);
        SCOPED_TRACE(scale);
        const int k = scale / 100;
        // The middle of the 20 wide picture, scaled: 10 pixels from its left edge at 100 % and 20
        // at 200 %. The offsets below are multiplied by k for the same reason.
        const int cx = e->PctLeft() + MulDiv(10, scale, 100);
        EXPECT_EQ(columnCount(cx - 8 * k, TestOn), 2 * k);
        // The bar along the blade is twice as thick: a column through it holds
        // more on-coloured pixels than the lead.
        int widest = 0;
        // The test does not fix the column in which the bar is thickest, so it scans five units to
        // each side of the centre and keeps the largest count. At least 4 pixels are needed at 100
        // % and 8 at 200 %.
        for (int x = cx - 5 * k; x < cx + 5 * k; ++x)
            widest = std::max(widest, columnCount(x, TestOn));
        EXPECT_GE(widest, 4 * k);
    }
    // Open: the blade is raised to the upper picture edge, in the off colour.
    box->SetScale(100);
    e->SetOwnValue(0);
    EXPECT_GT(countColor(box.get(), e, TRect(e->PctLeft(), e->PctTop(), e->PctLeft() + 20, e->PctTop() + 2),
                         TestOff),
              0);
    // The whole element is counted, so no part of the drawing may keep the on colour once the
    // value is 0.
    EXPECT_EQ(countColor(box.get(), e, TRect(0, 0, e->Width(), e->Height()), TestOn), 0);
    // The fixed contact stands right of the centre; Negative mirrors it to the left.
    const int cx = e->PctLeft() + 10, cy = e->PctTop() + 7;
    // Both boxes are 3 x 2 pixels, as the right and bottom edges are not included, and they lie
    // mirrored about cx. With 6 pixels at most in each, the extra 2 demands a clear difference, so
    // a stray pixel of the blade cannot decide the result.
    const TRect left(cx - 7, cy - 3, cx - 4, cy - 1), right(cx + 4, cy - 3, cx + 7, cy - 1);
    EXPECT_GT(countColor(box.get(), e, right, TestOff), countColor(box.get(), e, left, TestOff) + 2);
    e->SetNegative(true);
    EXPECT_GT(countColor(box.get(), e, left, TestOff), countColor(box.get(), e, right, TestOff) + 2);
}

// Each state has to paint the whole device in its own colour. Counting over the full element
// catches a single part left in the other state's colour, at both scales.
TEST_F(OffOnTest, KnifeTypesTakeTheKnifeColour)
{
    for (TOffOnType t : {otOffOn, otSeparator, otSeparator2, otUOff}) {
        SCOPED_TRACE(int(t));
        e->SetOnOffType(t);
        for (int scale : {100, 200}) {
            box->SetScale(scale);
            e->SetOwnValue(1);
            const TRect all(0, 0, e->Width(), e->Height());
            EXPECT_GT(countColor(box.get(), e, all, TestOn), 0);
            EXPECT_EQ(countColor(box.get(), e, all, TestOff), 0);
            e->SetOwnValue(0);
            EXPECT_GT(countColor(box.get(), e, all, TestOff), 0);
            EXPECT_EQ(countColor(box.get(), e, all, TestOn), 0);
        }
        box->SetScale(100);
    }
}

TEST_F(OffOnTest, EveryTypeAndOrientationRoundTrips)
{
    int n = 0;
    for (int t = 0; t < 6; ++t)
        for (int d = 0; d < 4; ++d) {
            auto *s =
                place<TOffOn>(box.get(), 40 + 30 * d, 40 + 30 * t, QStringLiteral("T%1").arg(n++).toLatin1());
            // n counts through the four directions inside each type, so the number in the name is
            // 4 * t + d.
            s->SetOnOffType(TOffOnType(t));
            s->SetDirection(TDirection(d));
            // The settings vary with d and t so that neighbours differ: Negative is on for odd d,
            // the value is 0 only for pp180, and Regul is on for one device alone, T3.
            s->SetNegative(d % 2 == 1);
            s->SetRegul(t == 0 && d == 3);
            s->SetPenWidth(d);
            s->SetOwnValue(d == 2 ? 0 : 1);
        }
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    for (const char *m : {"otOffOn", "otAutomat", "otContact", "otSeparator", "otSeparator2", "otUOff"})
        EXPECT_TRUE(text.contains(QStringLiteral("OnOffType = ") + QLatin1String(m))) << m;
    EXPECT_TRUE(text.contains(QStringLiteral("Direction = pp270")));
    auto back = readScheme(first);
    // 23 = 4 * 5 + 3, the last device: type 5 is otUOff and direction 3 is pp270, which gives
    // Negative on and a pen width of 3.
    auto *t = dynamic_cast<TOffOn *>(back->FindComponent(QStringLiteral("T23")));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->OnOffType(), otUOff);
    EXPECT_EQ(t->Direction(), pp270);
    EXPECT_TRUE(t->Negative());
    EXPECT_EQ(t->PenWidth(), 3);
    EXPECT_EQ(t->KindLabel(), QStringLiteral("Выключатель нагрузки"));
    // The device above is checked property by property; this comparison covers all 24, because any
    // streamed value lost or changed in reading would alter the second output.
    EXPECT_EQ(writeScheme(back.get()), first);
}

// Every setting is moved away from its default first, so a property that Assign left out would
// show up in the copy as the default. MyKind is not set here: 234 has to follow from the copied
// type.
TEST_F(OffOnTest, AssignCopiesTheDevice)
{
    e->SetOnOffType(otContact);
    e->SetDirection(pp180);
    e->SetNegative(true);
    e->SetPenWidth(4);
    e->SetRegul(true);
    TOffOn copy(nullptr);
    copy.Assign(e);
    EXPECT_EQ(copy.OnOffType(), otContact);
    EXPECT_EQ(copy.Direction(), pp180);
    EXPECT_TRUE(copy.Negative());
    EXPECT_EQ(copy.PenWidth(), 4);
    EXPECT_TRUE(copy.Regul());
    EXPECT_EQ(copy.MyKind(), 234);
}
