// The tank: construction, the level rows, the range order (also when read
// back), the value format, the inner font and the stream.

#include "KindsTestSupport.h"

namespace
{

// Fixture for the tank: each test gets a fresh canvas in box. Where only values, limits or texts
// are checked, a test builds a TBochka with no owner instead.
class BochkaTest : public ::testing::Test
{
protected:
    // The kinds are registered before any scheme is read, since the reader finds classes by their
    // names. This runs ahead of each test, so the registration has to bear being repeated.
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
    }
    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(BochkaTest, ConstructionDefaults)
{
    TBochka t(nullptr);
    EXPECT_EQ(t.MyTag_(), 430);
    EXPECT_EQ(t.KindLabel(), QStringLiteral("Резервуар"));
    EXPECT_EQ(t.GetPictRect().Width(), 57);
    EXPECT_EQ(t.GetPictRect().Height(), 57);
    EXPECT_EQ(t.Min(), 0);
    EXPECT_EQ(t.Max(), 10);
    EXPECT_EQ(t.VFormat(), QStringLiteral(" 0.##;-0.##"));
    EXPECT_TRUE(t.ParentFontIn());
    EXPECT_EQ(t.Priority, 40);
    EXPECT_EQ(t.GetAnchorPoint(0), NullPoint);
    // The label has no leading blank, although the format puts one before a positive number:
    // ValueText gives " 2.5" for this same value.
    EXPECT_EQ(t.GetValueLabel(2.5), QStringLiteral("2.5"));
}

// The row count is the value's share of the range times the height, rounded to the nearest row and
// held within 0 and 53. In 0..10 the value 7.125 gives 37.76, so 38 rows, while 5 gives 26.5 and
// that tie goes to 26. The text is not held to the range: 11 fills the tank and still reads " 11".
TEST_F(BochkaTest, LevelRowsAndText)
{
    TBochka t(nullptr);
    struct Case {
        double value;
        int rows;
        // A null text skips the text check, so the two huge values test only that the row count
        // stays within its bounds.
        const char *text;
    } cases[] = {{5, 26, " 5"},        {10, 53, " 10"},      {11, 53, " 11"},
                 {-1, 0, "-1"},        {0, 0, " 0"},         {2.5, 13, " 2.5"},
                 {7.125, 38, " 7.13"}, {1e300, 53, nullptr}, {-1e300, 0, nullptr}};
    for (const Case &c : cases) {
        t.SetOwnValue(c.value);
        EXPECT_EQ(t.LevelRows(53), c.rows) << c.value;
        if (c.text) {
            EXPECT_EQ(t.ValueText(), QString::fromUtf8(c.text)) << c.value;
        }
    }
    // NaN compares false with both limits, so a plain clamp would let it through to the rounding;
    // it has to count as empty.
    t.SetOwnValue(std::nan(""));
    EXPECT_EQ(t.LevelRows(53), 0);
}

TEST_F(BochkaTest, RangeOrderWhenSetAndWhenRead)
{
    TBochka t(nullptr);
    t.SetMin(20); // above Max: ignored
    EXPECT_EQ(t.Min(), 0);
    t.SetMax(0); // not above Min: ignored
    EXPECT_EQ(t.Max(), 10);
    // Max must be raised first: with Max still at 10, a Min of 20 would be ignored like the one
    // above.
    t.SetMax(30);
    t.SetMin(20);
    EXPECT_EQ(t.Min(), 20);
    EXPECT_EQ(t.Max(), 30);

    // Read back in stream order (Min before Max) the range is kept.
    auto *b = place<TBochka>(box.get(), 20, 20, "Tank");
    b->SetMax(30);
    b->SetMin(20);
    // Min = 20 arrives while the new tank's Max is still 10. The refusal that SetMin shows above
    // must not act during reading, or Min would come back as 0.
    auto back = readScheme(writeScheme(box.get()));
    auto *r = dynamic_cast<TBochka *>(back->FindComponent(QStringLiteral("Tank")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Min(), 20);
    EXPECT_EQ(r->Max(), 30);
    // Assign copies the range.
    TBochka copy(nullptr);
    // The copy starts at 0..10 too, so taking over Min 20 depends on the same order.
    copy.Assign(r);
    EXPECT_EQ(copy.Min(), 20);
    EXPECT_EQ(copy.Max(), 30);
}

TEST_F(BochkaTest, RangeFromAFileUpsideDownOrEmpty)
{
    // The setters refuse such ranges, so they are brought in as scheme text, turned into the
    // binary form that readScheme takes.
    auto read = [](const char *min, const char *max) {
        const QString text =
            QStringLiteral("object TKindsScheme\n  object T1: TBochka\n    Left = 10\n    Top = 10\n"
                           "    Width = 65\n    Height = 65\n    Min = %1\n    Max = %2\n"
                           "    OwnValue = 5\n  end\nend\n")
                .arg(QLatin1String(min), QLatin1String(max));
        TMemoryStream in, res;
        in.SetBytes(text.toUtf8());
        ObjectTextToResource(&in, &res);
        return readScheme(res.Bytes());
    };
    auto a = read("30", "20");
    auto *t = dynamic_cast<TBochka *>(a->FindComponent(QStringLiteral("T1")));
    ASSERT_TRUE(t);
    // Limits given upside down are swapped, not reset to the defaults.
    EXPECT_EQ(t->Min(), 20);
    EXPECT_EQ(t->Max(), 30);
    auto b = read("5", "5");
    t = dynamic_cast<TBochka *>(b->FindComponent(QStringLiteral("T1")));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->LevelRows(53), 0); // no division by an empty range
    t->SetOwnValue(6);
    // With both limits at 5 the range acts as a step: 5 is empty, anything above is full.
    EXPECT_EQ(t->LevelRows(53), 53);
    (void)recordPaint(t);
}

TEST_F(BochkaTest, ValueFormat)
{
    TBochka t(nullptr);
    t.SetOwnValue(-3.14159);
    // The second section of the default format, "-0.##", serves negative numbers.
    EXPECT_EQ(t.ValueText(), QStringLiteral("-3.14"));
    t.SetVFormat(QStringLiteral("0.000 'м'"));
    // With a single section the minus sign is added by the formatting itself, and the quoted part
    // is printed literally.
    EXPECT_EQ(t.ValueText(), QStringLiteral("-3.142 м"));
    // A picture the formatting cannot use is refused silently.
    t.SetVFormat(QStringLiteral("0.0 'open"));
    EXPECT_EQ(t.VFormat(), QStringLiteral("0.000 'м'"));
}

TEST_F(BochkaTest, FillAndTextAtBothZooms)
{
    auto *t = place<TBochka>(box.get(), 20, 20, "Tank");
    t->FontIn()->SetColor(clBlack);
    t->SetOwnValue(5);
    // The sample points are fractions of the picture, so the same ones serve both zooms.
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        box->SetScale(zoom);
        // Lower half filled, upper half white.
        EXPECT_GT(colorNear(box.get(), t, 0.1, 0.9, 1, TestOn), 0);
        EXPECT_EQ(colorNear(box.get(), t, 0.1, 0.9, 1, clWhite), 0);
        EXPECT_GT(colorNear(box.get(), t, 0.1, 0.2, 1, clWhite), 0);
        // The text reads black over white and in the on colour XOR white over the fill.
        EXPECT_GT(countColor(box.get(), t, t->GetPictRect(), clBlack), 3);
    }
    // Above Max the fill stops at the top edge, so even a point near the top has no white left.
    t->SetOwnValue(20);
    box->SetScale(100);
    EXPECT_EQ(colorNear(box.get(), t, 0.1, 0.1, 1, clWhite), 0);
}

TEST_F(BochkaTest, InnerFontIsStoredOnlyWhenOwn)
{
    auto *t = place<TBochka>(box.get(), 20, 20, "Tank");
    // Cutting at the tank's own entry keeps properties written before it, such as those of the
    // canvas, from matching.
    auto tankText = [&] {
        const QString all = schemeText(writeScheme(box.get()));
        return all.mid(all.indexOf(QStringLiteral("object Tank")));
    };
    QString text = tankText();
    EXPECT_FALSE(text.contains(QStringLiteral("FontIn")));
    // A zero number is the stream's own default: only Max is written.
    EXPECT_FALSE(text.contains(QStringLiteral("Min = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Max = 10")));
    EXPECT_FALSE(text.contains(QStringLiteral("VFormat")));
    // Changing the inner font is enough to clear ParentFontIn; no separate call is needed.
    t->FontIn()->SetSize(14);
    EXPECT_FALSE(t->ParentFontIn());
    t->SetVFormat(QStringLiteral("0.0"));
    text = tankText();
    EXPECT_TRUE(text.contains(QStringLiteral("FontIn.Height")) ||
                text.contains(QStringLiteral("FontIn.Size")));
    EXPECT_TRUE(text.contains(QStringLiteral("ParentFontIn = False")));
    EXPECT_TRUE(text.contains(QStringLiteral("VFormat = '0.0'")));
    // Back to the canvas font.
    box->FontIn()->SetSize(9);
    // The own size 14 is given up for the canvas size set just before.
    t->SetParentFontIn(true);
    EXPECT_TRUE(t->ParentFontIn());
    EXPECT_EQ(t->FontIn()->Size(), 9);
}

TEST_F(BochkaTest, EveryStateRoundTrips)
{
    int n = 0;
    for (double v : {0.0, 2.5, 5.0, 10.0, 12.0, -3.0}) {
        auto *t = placeDesigning<TBochka>(box.get(), 8 + 70 * n, 8, QStringLiteral("T%1").arg(n + 1));
        t->SetOwnValue(v);
        // Every second tank gets -5..100, so the last one's -3 lies inside its range, while 12
        // stays above its 0..10.
        if (n % 2 == 1) {
            t->SetMax(100);
            t->SetMin(-5);
        }
        if (n == 3)
            t->FontIn()->SetSize(12);
        if (n == 4)
            t->SetVFormat(QStringLiteral("0.00"));
        ++n;
    }
    auto back = expectRoundTrip(box.get());
    // T4 is the tank with n = 3, which has both the wider range and a font of its own.
    auto *t = dynamic_cast<TBochka *>(back->FindComponent(QStringLiteral("T4")));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->ParentFontIn());
    EXPECT_EQ(t->FontIn()->Size(), 12);
    EXPECT_EQ(t->Min(), -5);
    EXPECT_EQ(t->Max(), 100);
}
