// The current value: the texts of every display mode (with the formats a
// user may type and the ones a file may hold), limit flags, the bus-label
// mode, auto-size, drawing at 100 % and 200 %, and the stream round trip.

#include "KindsTestSupport.h"

#include "foundation/vexUtils.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace
{

// A current value bound to a parameter of a given telemetry type.
class TTypedCurrent : public TCurrent
{
    VCL_DECLARE_CLASS(TTypedCurrent, TCurrent)
public:
    explicit TTypedCurrent(TComponent *owner) : TCurrent(owner) {}
    // Writes the field directly and recomputes nothing, so a test sets the value afterwards to
    // bring the limit flags up to date.
    void setTypeTMA(int t) { FTypeTMA = t; }
};
VCL_IMPLEMENT_CLASS(TTypedCurrent)

QByteArray textToScheme(const QString &text)
{
    TMemoryStream in, out;
    in.SetBytes(text.toUtf8());
    ObjectTextToResource(&in, &out);
    return out.Bytes();
}

// Fixture with a canvas and one TTypedCurrent on it, named C1. The subclass lets a test choose the
// telemetry type that decides whether limits are watched.
class CurrentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        // C1 is written under its own class name, so the reader must know this class for C1 to be
        // read back.
        RegisterClass(TTypedCurrent::StaticClass());
        box = makeBox();
        e = place<TTypedCurrent>(box.get(), 20, 20, "C1");
    }
    std::unique_ptr<TKindsScheme> box;
    // Points at the element placed on the canvas; use it only while box lives.
    TTypedCurrent *e = nullptr;
};

} // namespace

TEST_F(CurrentTest, ConstructionDefaults)
{
    TCurrent c(nullptr);
    EXPECT_EQ(c.MyTag_(), 440);
    EXPECT_EQ(c.MyKind(), 440);
    EXPECT_EQ(c.KindLabel(), QStringLiteral("Текущее значение"));
    EXPECT_TRUE(c.MyKindFlags().contains(mkfCenterLine));
    EXPECT_EQ(c.Priority, 50);
    EXPECT_EQ(c.PctWidth(), 36);
    EXPECT_EQ(c.PctHeight(), 15);
    EXPECT_EQ(c.VFormat(), QStringLiteral(" 0.##;-0.##"));
    EXPECT_EQ(c.OwnValue(), 1);
    EXPECT_EQ(c.ShownText(), QStringLiteral(" 1"));
    EXPECT_EQ(c.PictTextCnt, 1);
    EXPECT_EQ(c.MinConstrValue(), 0);
    EXPECT_EQ(c.MaxConstrValue(), 0);
    EXPECT_EQ(c.Min(), 0);
    EXPECT_EQ(c.Max(), 10);
    // The outer limits start one unit outside Min and Max, which leaves a narrow band on each side
    // for the milder alarms.
    EXPECT_EQ(c.LMin(), -1);
    EXPECT_EQ(c.HMax(), 11);
    EXPECT_TRUE(c.AutoSize());
    EXPECT_TRUE(c.ParentFontIn());
    EXPECT_EQ(c.BVShape(), bsSpacer);
    EXPECT_EQ(c.ShapeAlignment(), taCenter);
    EXPECT_EQ(c.ShapeLayout(), tlCenter);
    EXPECT_EQ(c.FrameSize(), 0);
    EXPECT_EQ(c.AngleRotate(), 0);
    TBochkaNew b(nullptr);
    EXPECT_EQ(b.MyTag_(), 440);
    EXPECT_FALSE(b.AutoSize()); // its stream default
    // TCurrent and TBochkaNew share the code 440, so the lookup by kind has to settle on TCurrent.
    EXPECT_EQ(GetClassByKind(440), TCurrent::StaticClass());
}

// RenderValue gets all it needs as arguments, so the table runs without an element. Only the last
// lines go through C1, to show that ShownText and GetValueLabel give the same results.
TEST_F(CurrentTest, TextOfEveryMode)
{
    // Day, month, hour, minute and second all differ, so two swapped parts would show in the text.
    const TDateTime dt = DateTimeFromQt(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const struct {
        TShowVal mode;
        // The meaning of the format depends on the mode: a number picture, the text itself for
        // acText, a date picture for acDT. For acBinary and acHex its length sets the digits, with
        // 8 and 4 when it is empty.
        const char *fmt;
        // acProc takes the place between the limits: 15 in 10..20 is 50 percent. acNom ignores the
        // value, so 3 with limits 0 and 110 still gives "110.0".
        double v, min, max;
        // acBinary rounds first and then keeps the low digits: 4.6 becomes 5, or 101, and two
        // digits leave "01". acHex treats the length as a minimum, so 4096 stays "1000" under
        // "00". A value too large for hex, 1e300, is shown as a plain number.
        const char *text;
    } cases[] = {
        {acNorm, " 0.##;-0.##", 7.25, 0, 10, " 7.25"},
        {acNorm, " 0.##;-0.##", 7, 0, 10, " 7"},
        {acNorm, " 0.##;-0.##", -3, 0, 10, "-3"},
        {acNorm, " 0.##;-0.##", NAN, 0, 10, "NAN"},
        {acProc, " 0.##;-0.##", 2.5, 0, 10, " 25"},
        {acProc, " 0.##;-0.##", 2.5, 5, 5, "NAN"}, // equal limits: no percentage, no failure
        {acProc, "0", 15, 10, 20, "50"},
        {acNom, "0.0", 3, 0, 110, "110.0"},
        {acText, "Шина 1 секции", 3, 0, 10, "Шина 1 секции"},
        {acBinary, "0000", 5, 0, 10, "0101"},
        {acBinary, "", 5, 0, 10, "00000101"},
        {acBinary, "00", 4.6, 0, 10, "01"},
        {acBinary, "", NAN, 0, 10, "NAN"},
        {acHex, "", 255, 0, 10, "00FF"},
        {acHex, "00", 4096, 0, 10, "1000"},
        {acHex, "", -1, 0, 10, "FFFFFFFF"},
        {acHex, "", 1e300, 0, 10, "1E300"},
        {acDT, "dd.mm.yyyy hh:nn", 0, 0, 10, "05.03.2024 14:07"},
        {acDT, "", 0, 0, 10, "05.03.2024 14:07:09"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fmt) + " " + std::to_string(c.v));
        EXPECT_EQ(
            TCurrent::RenderValue(c.mode, QString::fromUtf8(c.fmt), c.v, dt, c.min, c.max).toStdString(),
            std::string(c.text));
    }
    // The element itself: a very long bit format is cut, not looped over.
    EXPECT_EQ(TCurrent::RenderValue(acBinary, QString(100000, QLatin1Char('0')), 1, 0, 0, 0).size(), 64);
    e->SetOwnValue(7.25);
    EXPECT_EQ(e->ShownText(), QStringLiteral(" 7.25"));
    EXPECT_EQ(e->GetValueLabel(7.25), QStringLiteral(" 7.25"));
    // The label is made from the argument, not from the element's own 7.25.
    EXPECT_EQ(e->GetValueLabel(-2), QStringLiteral("-2"));
}

// A bad format is handled in two ways: the setter refuses it and keeps the old one, while one read
// from a file is kept as it stands and only the shown text falls back.
TEST_F(CurrentTest, AFormatThatCannotBeUsed)
{
    e->SetOwnValue(2.5);
    e->SetVFormat(QStringLiteral("0.0 'A"));
    EXPECT_EQ(e->VFormat(), QStringLiteral(" 0.##;-0.##"));
    EXPECT_EQ(e->ShownText(), QStringLiteral(" 2.5"));
    e->SetVFormat(QStringLiteral("0.000"));
    EXPECT_EQ(e->ShownText(), QStringLiteral("2.500"));
    // The same format from a file shows the bare number.
    const QString text =
        QStringLiteral("object TKindsScheme\n  object C2: TCurrent\n    Left = 10\n    Top = 10\n"
                       "    Width = 40\n    Height = 20\n    OwnValue = 2.5\n"
                       "    VFormat = '0.0 ''A'\n    Min = 0\n    Max = 10\n    LMin = -1\n"
                       "    HMax = 11\n  end\nend\n");
    auto back = readScheme(textToScheme(text));
    auto *c = dynamic_cast<TCurrent *>(back->FindComponent(QStringLiteral("C2")));
    ASSERT_TRUE(c);
    // The doubled quote in the scheme text stands for one quote, so this is the same unclosed
    // format that the setter refused.
    EXPECT_EQ(c->VFormat(), QStringLiteral("0.0 'A"));
    EXPECT_EQ(c->ShownText(), QStringLiteral("2.5"));
    const QByteArray once = writeScheme(back.get());
    // Saving must neither repair nor drop the bad format, so a second pass has to give the same
    // bytes.
    EXPECT_EQ(writeScheme(readScheme(once).get()), once);
}

// The limits are the defaults: -1 and 11 outside, 0 and 10 inside. So -5 gives LoLo, -0.5 gives
// Lo, 10.5 gives Hi and 12 gives HiHi. NaN counts as LoLo, and acText and acNom raise nothing.
TEST_F(CurrentTest, LimitFlags)
{
    const struct {
        int type;
        TShowVal mode;
        // In acProc the raw value is compared, not the percentage: 10.5 is only above Max, whereas
        // its 105 percent would pass HMax as well.
        double v;
        TCompLiveState flag; // clsVisible: none
    } cases[] = {
        {2, acNorm, -5, clsVisible},    {1, acNorm, -5, clsLoLoAlarm}, {1, acNorm, 12, clsHiHiAlarm},
        {1, acNorm, -0.5, clsLoAlarm},  {4, acProc, 10.5, clsHiAlarm}, {7, acHex, 5, clsVisible},
        {8, acNorm, NAN, clsLoLoAlarm}, {1, acText, -5, clsVisible},   {1, acNom, 12, clsVisible},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type * 100 + int(c.mode) * 10 + c.v);
        e->setTypeTMA(c.type);
        e->SetShowPPP(c.mode);
        e->SetOwnValue(c.v);
        // All four flags are checked because the same element is reused: a flag left from the case
        // before has to be gone.
        for (TCompLiveState f : {clsLoLoAlarm, clsLoAlarm, clsHiAlarm, clsHiHiAlarm})
            EXPECT_EQ(e->clState().contains(f), f == c.flag) << int(f);
    }
}

// Switching to acText makes the element a bus: kind, label and flags follow the mode, and going
// back to acNorm restores them. The format string is then the label itself.
TEST_F(CurrentTest, BusLabelMode)
{
    e->SetVFormat(QStringLiteral("Шина 1"));
    e->SetShowPPP(acText);
    EXPECT_EQ(e->MyKind(), 25);
    EXPECT_EQ(e->KindLabel(), QStringLiteral("Шина ТП"));
    EXPECT_TRUE(e->MyKindFlags().contains(mkfBus));
    EXPECT_TRUE(e->MyKindFlags().contains(mkfElectricChain));
    EXPECT_EQ(e->ShownText(), QStringLiteral("Шина 1"));
    e->SetShowPPP(acNorm);
    EXPECT_EQ(e->MyKind(), 440);
    EXPECT_FALSE(e->MyKindFlags().contains(mkfBus));
    EXPECT_EQ(e->KindLabel(), QStringLiteral("Текущее значение"));
}

TEST_F(CurrentTest, AutoSizeKeepsTheJustifiedEdge)
{
    e->SetOwnValue(1);
    const int left = e->Left();
    e->SetOwnValue(123456789);
    EXPECT_EQ(e->Left(), left); // left-justified and centred grow to the right
    const int w = e->PctWidth();
    // The width has to shrink again too, not only grow to the longest text so far.
    e->SetOwnValue(1);
    EXPECT_LT(e->PctWidth(), w);
    // The right edge is measured after the alignment changes, since only from here on is it the
    // fixed one.
    e->SetShapeAlignment(taRightJustify);
    const int right = e->Left() + e->Width();
    e->SetOwnValue(123456789);
    EXPECT_EQ(e->Left() + e->Width(), right);
    // The alignment decides which edge moves, not how wide the same text gets.
    EXPECT_EQ(e->PctWidth(), w);
}

TEST_F(CurrentTest, Drawing)
{
    e->SetColor(TestBlue);
    e->SetBVShape(bsBox);
    EXPECT_EQ(e->FrameSize(), 2);
    // Type 1 is one whose limits are watched; with type 2 the value 12 below would raise no alarm
    // frame.
    e->setTypeTMA(1);
    for (int scale : {100, 200}) {
        SCOPED_TRACE(scale);
        box->SetScale(scale);
        // Drops the alarm flag that the value 12 left behind in the pass at 100 %.
        e->SetclState({clsVisible});
        e->SetOwnValue(5);
        // Taken after the scale and the value are set, since both can change the picture's size.
        // The left edge stays good for the value 12 as well, because a centred text grows to the
        // right.
        const TRect p = e->GetPictRect();
        // The box in its colour inside the bevel, below the text line's ends.
        EXPECT_EQ(probe(box.get(), e, p.Left + 3 * scale / 100, p.Bottom - 3 * scale / 100), TestBlue);
        // The value text in the font colour (black) somewhere in the box.
        EXPECT_GT(countColor(box.get(), e, p, clBlack), 0);
        // A value above HMax: the red alarm frame on the picture edge.
        e->SetOwnValue(12);
        EXPECT_EQ(probe(box.get(), e, p.Left, (p.Top + p.Bottom) / 2), clRed);
    }
}

TEST_F(CurrentTest, AVerticalValueIsDrawn)
{
    e->SetBVShape(bsBox);
    e->setTypeTMA(1);
    e->SetclState({clsVisible});
    e->SetOwnValue(5);
    const int flat = countColor(box.get(), e, e->GetPictRect(), clBlack);
    // Without enough text pixels here, the comparison with half of them below would prove nothing.
    ASSERT_GT(flat, 10);
    e->SetShapeAlignPosition(apVertical);
    const TRect p = e->GetPictRect();
    ASSERT_GT(p.Height(), p.Width());
    // Turned glyphs need not cover the same number of pixels, so half of the flat count is enough.
    EXPECT_GT(countColor(box.get(), e, p, clBlack), flat / 2);
}

TEST_F(CurrentTest, TooSmallToDrawStillShowsSelection)
{
    e->SetBVShape(bsBox);
    // The change is made on a copy, so that the new font goes in through SetFontIn, which also
    // clears ParentFontIn.
    TFont f(*e->FontIn());
    f.SetSize(2);
    e->SetFontIn(&f);
    EXPECT_FALSE(e->ParentFontIn());
    // The whole control is counted, not just the picture, and only after the font change, which
    // may resize it.
    const TRect all(0, 0, e->Width(), e->Height());
    EXPECT_EQ(countColor(box.get(), e, all, clWhite), all.Width() * all.Height()); // nothing drawn
    e->SetSelect(true);
    EXPECT_LT(countColor(box.get(), e, all, clWhite), all.Width() * all.Height());
}

TEST_F(CurrentTest, EveryModeRoundTrips)
{
    // Covers mode numbers 0 to 6; 3 is acText and 6 is acDT, so those two get a label and a time
    // picture in place of a number format.
    for (int m = 0; m < 7; ++m) {
        auto *c = place<TCurrent>(box.get(), 20 + 50 * m, 60, QStringLiteral("M%1").arg(m).toLatin1());
        c->SetShowPPP(TShowVal(m));
        c->SetVFormat(m == 3 ? QStringLiteral("Шина 2")
                             : (m == 6 ? QStringLiteral("hh:nn") : QStringLiteral("0.0")));
        c->SetOwnValue(m + 0.5);
        c->SetLimitRange(QStringLiteral("0..%1").arg(m));
    }
    auto *v = place<TCurrent>(box.get(), 20, 120, "V1");
    v->SetShapeAlignPosition(apVertical);
    v->SetBVShape(bsFrame);
    v->SetShapeLayout(tlBottom);
    v->SetChange_Color(true);
    TFont f(*v->FontIn());
    f.SetSize(12);
    v->SetFontIn(&f);
    auto *b1 = place<TBochkaNew>(box.get(), 80, 120, "B1");
    b1->SetOwnValue(3);
    auto *b2 = place<TBochkaNew>(box.get(), 140, 120, "B2");
    // B2 departs from the class's stream default and B1 keeps it, so both the written and the
    // left-out AutoSize are covered.
    b2->SetAutoSize(true);
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_TRUE(text.contains(QStringLiteral("ShowPPP = acDT")));
    EXPECT_TRUE(text.contains(QStringLiteral("ShapeAlignPosition = apVertical")));
    auto back = readScheme(first);
    auto *c = dynamic_cast<TCurrent *>(back->FindComponent(QStringLiteral("M3")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ShowPPP(), acText);
    EXPECT_EQ(c->ShownText(), QStringLiteral("Шина 2"));
    auto *bb = dynamic_cast<TBochkaNew *>(back->FindComponent(QStringLiteral("B1")));
    ASSERT_TRUE(bb);
    EXPECT_FALSE(bb->AutoSize());
    auto *vv = dynamic_cast<TCurrent *>(back->FindComponent(QStringLiteral("V1")));
    ASSERT_TRUE(vv);
    EXPECT_EQ(vv->FontIn()->Size(), 12);
    // The orientation is not set by the test; it follows from ShapeAlignPosition once that is
    // read.
    EXPECT_EQ(vv->TypeHV(), hvVertical);
    EXPECT_EQ(writeScheme(back.get()), first);
    TCurrent copy(nullptr);
    copy.Assign(vv);
    EXPECT_EQ(copy.ShapeLayout(), tlBottom);
    EXPECT_EQ(copy.FontIn()->Size(), 12);
}

TEST_F(CurrentTest, LimitsSetToZeroComeBack)
{
    // Max, LMin and HMax start non-zero; Min starts at 0 and stays out of the file.
    e->SetMin(0);
    // Unlike the tank, this element accepts a Max equal to Min. A zero left out of the file would
    // come back as the starting value: 10 for Max, -1 for LMin, 11 for HMax.
    e->SetMax(0);
    e->SetLMin(0);
    e->SetHMax(0);
    const QByteArray first = writeScheme(box.get());
    // The blank before Min matters: without it the search would also match "LMin = 0", which has
    // to be in the file.
    EXPECT_FALSE(schemeText(first).contains(QStringLiteral(" Min = 0")));
    auto back = readScheme(first);
    auto *c = dynamic_cast<TCurrent *>(back->FindComponent(QStringLiteral("C1")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Min(), 0);
    EXPECT_EQ(c->Max(), 0);
    EXPECT_EQ(c->LMin(), 0);
    EXPECT_EQ(c->HMax(), 0);
    EXPECT_EQ(writeScheme(back.get()), first);
}
