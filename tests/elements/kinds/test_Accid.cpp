// The alarm elements: defaults, value texts that agree with the drawing,
// the square single-letter text alarm, the signal alarm's push button and
// hand-entry colour, lamp drawing at 100 % and 200 %, and the round trip.

#include "KindsTestSupport.h"

namespace
{

// The signal alarm with its mouse handlers in reach.
class TPushAccid : public TSSAccid
{
    VCL_DECLARE_CLASS(TPushAccid, TSSAccid)
public:
    explicit TPushAccid(TComponent *owner) : TSSAccid(owner) {}
    using TSSAccid::MouseDown;
    using TSSAccid::MouseMove;
    using TSSAccid::MouseUp;
};
VCL_IMPLEMENT_CLASS(TPushAccid)

class AccidTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Refills the shared colour list, so that the colour indexes mean the same colours in
        // every test; it has to come before any element is painted by index.
        registerKindsForTests();
        RegisterClass(TPushAccid::StaticClass());
        box = makeBox();
    }
    TColor centre(TMyComponent *e)
    {
        // These are element coordinates. probe adds the element's position and asks the box for
        // its image on each call, so the helper can be used again after every change of value or
        // zoom.
        const TRect p = e->GetPictRect();
        return probe(box.get(), e, (p.Left + p.Right) / 2, (p.Top + p.Bottom) / 2);
    }
    // The first colour other than the box's down / up the middle column of the picture.
    TColor firstFromTop(TMyComponent *e)
    {
        // Pixels in the box's colour count as background, so a ring of that same colour would be
        // passed over. The box's colour also comes back when nothing else is found.
        const TRect p = e->GetPictRect();
        for (int y = p.Top; y < p.Bottom; ++y)
            if (TColor c = probe(box.get(), e, (p.Left + p.Right) / 2, y); c != box->Color())
                return c;
        return box->Color();
    }
    TColor firstFromBottom(TMyComponent *e)
    {
        const TRect p = e->GetPictRect();
        // Bottom is exclusive, so the lowest picture row is Bottom - 1.
        for (int y = p.Bottom - 1; y >= p.Top; --y)
            if (TColor c = probe(box.get(), e, (p.Left + p.Right) / 2, y); c != box->Color())
                return c;
        return box->Color();
    }
    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(AccidTest, ConstructionDefaults)
{
    TSAccid s(nullptr);
    EXPECT_EQ(s.MyTag_(), 600);
    EXPECT_EQ(s.KindLabel(), QStringLiteral("Текстовая авария"));
    EXPECT_EQ(s.Priority, 80);
    EXPECT_EQ(s.PctWidth(), 20);
    EXPECT_EQ(s.PctHeight(), 20);
    EXPECT_EQ(s.BVShape(), bsFrame);
    EXPECT_EQ(s.BVStyle(), bsRaised);
    EXPECT_EQ(s.FrameSize(), 3);
    EXPECT_EQ(s.Caption(), QStringLiteral("A"));
    // Looks like the caption above but is another letter: the caption is a Latin A, the shown text
    // a Cyrillic one.
    EXPECT_EQ(s.ShownText(), QStringLiteral("А"));
    EXPECT_EQ(s.Color_ON(), TColor(0x0000FF));
    TBAccid b(nullptr);
    EXPECT_EQ(b.MyTag_(), 610);
    EXPECT_EQ(b.KindLabel(), QStringLiteral("Графическая авария"));
    EXPECT_EQ(b.Priority, 90);
    EXPECT_EQ(b.PctWidth(), 15);
    EXPECT_EQ(b.BorderN(), 1);
    EXPECT_EQ(b.Bord1Color(), clWhite);
    EXPECT_EQ(b.Bord2Color(), clGray);
    EXPECT_EQ(b.Bord3Color(), clSilver);
    EXPECT_EQ(b.Bord4Color(), TColor(0));
    EXPECT_TRUE(b.MyControlStyle().contains(mcsNoColor));
    EXPECT_TRUE(b.MyControlStyle().contains(mcsNoShape));
    TSSAccid ss(nullptr);
    EXPECT_EQ(ss.MyTag_(), 615);
    EXPECT_EQ(ss.KindLabel(), QStringLiteral("Сигнальная авария"));
    EXPECT_EQ(ss.Priority, 95);
    EXPECT_EQ(ss.Color_Off(), TColor(0x008000));
    EXPECT_EQ(ss.Color_Ctrl(), clYellow);
    EXPECT_EQ(ss.ControlStyle(), (TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks}));
    for (int k : {600, 610, 615})
        EXPECT_NE(GetClassByKind(k), nullptr) << k;
}

TEST_F(AccidTest, ValueTextsAgreeWithTheDrawing)
{
    // Fractions matter here: 0.3 already reads as active, where rounding to the nearest whole
    // number would give 0 and "Нет". 1.4 is still active, while 2 and -1 are unknown.
    const struct {
        double v;
        const char *label;
    } cases[] = {{0, "Нет"}, {1, "Актив."}, {0.3, "Актив."}, {1.4, "Актив."}, {-1, "Неизв."}, {2, "Неизв."}};
    TSAccid s(nullptr);
    TBAccid b(nullptr);
    TSSAccid ss(nullptr);
    for (const auto &c : cases) {
        for (TMyCompLive *e : {static_cast<TMyCompLive *>(&s), static_cast<TMyCompLive *>(&b),
                               static_cast<TMyCompLive *>(&ss)})
            EXPECT_EQ(e->GetValueLabel(c.v), QString::fromUtf8(c.label)) << c.v;
    }
}

TEST_F(AccidTest, SingleLetterMeasuresAsASquare)
{
    TSAccid s(nullptr);
    TTxtParam p;
    p.Font = s.FontIn();
    p.przTextCaption = tcCaption;
    p.TxtCnt = 1;
    TRect r;
    // Only the text changes between the two measurements, so the square comes from the single
    // letter and not from the font or the other parameters.
    p.Text = QStringLiteral("A");
    s.CalcTextRect(p, r);
    EXPECT_EQ(r.Width(), r.Height());
    p.Text = QStringLiteral("АВАРИЯ");
    s.CalcTextRect(p, r);
    EXPECT_GT(r.Width(), r.Height());
}

TEST_F(AccidTest, TextAlarmDrawing)
{
    auto *s = place<TSAccid>(box.get(), 20, 20, "S1");
    s->SetColor(TestBlue);
    for (int scale : {100, 200}) {
        SCOPED_TRACE(scale);
        box->SetScale(scale);
        // Read again after each SetScale, because the picture grows with the zoom. The frame of 3
        // is taken off in the same proportion, 3 pixels at 100 % and 6 at 200 %, so that its edge
        // colours do not enter the count of white text pixels.
        const TRect p = s->GetPictRect();
        const TRect inner(p.Left + 3 * scale / 100, p.Top + 3 * scale / 100, p.Right - 3 * scale / 100,
                          p.Bottom - 3 * scale / 100);
        s->SetOwnValue(0);
        EXPECT_EQ(probe(box.get(), s, inner.Left, inner.Top), TestBlue);
        EXPECT_EQ(countColor(box.get(), s, inner, clWhite), 0);
        s->SetOwnValue(1); // white text on red
        EXPECT_EQ(probe(box.get(), s, inner.Left, inner.Top), TColor(0x0000FF));
        EXPECT_GT(countColor(box.get(), s, inner, clWhite), 0);
    }
}

TEST_F(AccidTest, LampsAndTheirColours)
{
    auto *b = place<TBAccid>(box.get(), 20, 20, "B1");
    b->SetOwnValue(1);
    // place has set NColor1 to ciOn, which is 0, and index 0 counts as no colour of its own: the
    // lamp shows the full red 0x0000FF and not TestOn, 0x0000C8.
    EXPECT_EQ(centre(b), TColor(0x0000FF)); // red without an own on colour index
    b->SetNColor1(ciBlue);
    // The ring's light side is white like the box made by makeBox, and firstFromTop skips the
    // box's colour. On a yellow box the white can be found.
    box->SetColor(TestYellow);
    for (int scale : {100, 200}) {
        SCOPED_TRACE(scale);
        box->SetScale(scale);
        b->SetOwnValue(1);
        EXPECT_EQ(centre(b), TestBlue);
        // Raised outer ring: light at the upper-left, dark at the lower-right.
        EXPECT_EQ(firstFromTop(b), clWhite);
        EXPECT_EQ(firstFromBottom(b), clGray);
        b->SetOwnValue(0);
        EXPECT_EQ(centre(b), TestOff);
    }
    box->SetScale(100);
    // With no own off colour the quiet lamp follows the element's colour.
    b->SetNColor5(0);
    b->SetColor(TestYellow);
    EXPECT_EQ(centre(b), TestYellow);

    auto *ss = place<TSSAccid>(box.get(), 60, 20, "SS1");
    ss->SetNColor1(ciBlue);
    ss->SetNColor5(0);
    ss->SetOwnValue(0);
    // Unlike the lamp above, which falls back to the element's colour, the signal alarm without an
    // off index shows its own Color_Off.
    EXPECT_EQ(centre(ss), TColor(0x008000));
    ss->SetNColor6(ciBlue);
    // The value is still 0, so the hand state takes precedence over the off colour. NColor6 picks
    // the colour, and index 0 falls back to Color_Ctrl, yellow by default.
    ss->SetclState({clsVisible, clsHand});
    EXPECT_EQ(centre(ss), TestBlue);
    ss->SetNColor6(0);
    EXPECT_EQ(centre(ss), clYellow);
}

TEST_F(AccidTest, SignalAlarmClicksOnceWhenReleasedInside)
{
    auto *ss = place<TPushAccid>(box.get(), 20, 20, "P1");
    ss->SetclState({clsVisible});
    int clicks = 0;
    ss->SetOnClick([&clicks](TPersistent *) { ++clicks; });
    const TPoint in(5, 5), out(ss->Width() + 10, 5);
    // First press: dragging out releases the button picture at once, and letting go outside gives
    // no click.
    ss->MouseDown(mbLeft, {}, in.X, in.Y);
    EXPECT_EQ(ss->State(), bsDown);
    ss->MouseMove({}, out.X, out.Y);
    EXPECT_EQ(ss->State(), bsUp);
    ss->MouseUp(mbLeft, {}, out.X, out.Y);
    EXPECT_EQ(clicks, 0);
    // Second press: the pointer leaves and returns while the button is held, which presses the
    // picture again. Only the release inside counts, so the total is one click for both presses.
    ss->MouseDown(mbLeft, {}, in.X, in.Y);
    ss->MouseMove({}, out.X, out.Y);
    ss->MouseMove({}, in.X, in.Y);
    EXPECT_EQ(ss->State(), bsDown);
    ss->MouseUp(mbLeft, {}, in.X, in.Y);
    EXPECT_EQ(ss->State(), bsUp);
    EXPECT_EQ(clicks, 1);
}

TEST_F(AccidTest, RoundTrip)
{
    auto *s = place<TSAccid>(box.get(), 20, 20, "S1");
    s->SetCaption(QStringLiteral("АВ"));
    auto *s0 = place<TSAccid>(box.get(), 60, 20, "S0");
    s0->SetBVShape(bsSpacer);
    // Zero differs from the construction value, so it has to be written: an element rebuilt from a
    // stream without it would keep 3.
    s0->SetFrameSize(0);
    s0->SetCaption(QStringLiteral("Б"));
    auto *b = place<TBAccid>(box.get(), 100, 20, "B1");
    b->SetOwnValue(1);
    auto *ss = place<TSSAccid>(box.get(), 140, 20, "SS1");
    ss->SetNColor6(ciYellow);
    const QByteArray first = writeScheme(box.get());
    auto back = readScheme(first);
    // The elements are found by the names given to place and belong to back, so these pointers are
    // valid only as long as back lives.
    auto *t = dynamic_cast<TSAccid *>(back->FindComponent(QStringLiteral("S1")));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Caption(), QStringLiteral("АВ"));
    EXPECT_EQ(t->ShownText(), QStringLiteral("АВ"));
    auto *t0 = dynamic_cast<TSAccid *>(back->FindComponent(QStringLiteral("S0")));
    ASSERT_TRUE(t0);
    EXPECT_EQ(t0->FrameSize(), 0); // not the construction value 3
    EXPECT_EQ(t0->Caption(), QStringLiteral("Б"));
    auto *u = dynamic_cast<TSSAccid *>(back->FindComponent(QStringLiteral("SS1")));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->NColor6(), int(ciYellow));
    // Equal bytes alone would not reveal a property missing from both writes, which is why the
    // values are also checked one by one above.
    EXPECT_EQ(writeScheme(back.get()), first);
    TSSAccid copy(nullptr);
    // Assign copies without the stream, so it has to carry NColor6 over by itself.
    copy.Assign(u);
    EXPECT_EQ(copy.NColor6(), int(ciYellow));
}
