// Live elements: value texts, state flags, blinking through the shared
// timer (driven by hand), state signs and colours on a render.

#include "ElementTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// A live kind in miniature: the picture in the state colour, then the signs.
class TLiveProbe : public TMyCompLive
{
public:
    // The picture starts 4 pixels inside the element, which is the 4 that the probe coordinates in
    // the tests below keep adding.
    explicit TLiveProbe(TComponent *owner) : TMyCompLive(owner) { SetPictBounds(4, 4, 40, 40); }
    int Paints = 0;
    // Fill first, then the signs, then the selection: each step draws over the one before, so a
    // different order would hide the sign pixels that the tests probe.
    void Paint() override
    {
        ++Paints;
        TVexCanvas *c = DrawCanvas();
        // The blink colour wins over the state colour. A state other than 1, so the transition and
        // fault values too, takes the off colour.
        TColor col = IsBlinking() ? BlinkColor() : (OffOnState() == 1 ? Color_ON() : Color_Off());
        SetBrushColor(c, col);
        c->FillRect(GetPictRect());
        const TRect b = GetPictRect();
        PaintState(TRect(b.Left, b.Top, b.Width(), b.Height()));
        PaintSelection();
    }
};

class LiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerElementModel();
        // The list is global, so it is emptied first. The two entries then get indexes 0 and 1,
        // which SetNColor1 and SetNColor5 below use for the on and off colours.
        ElementColorList->Clear();
        ElementColorList->AddColor(QStringLiteral("10 кВ"), RGBColor(200, 0, 0));
        ElementColorList->AddColor(QStringLiteral("отключено"), RGBColor(0, 120, 0));
        // The timer is shared between tests; an element left in it would spoil the counts checked
        // later.
        ASSERT_EQ(BlinkTimer->Count(), 0);
        box = makeBox();
        e = new TLiveProbe(box.get());
        e->SetNColor1(0);
        e->SetNColor5(1);
        e->Perform(WM_SETCOLORS);
        e->SetBounds(10, 10, e->Width(), e->Height());
        e->SetParent(box.get());
    }
    void TearDown() override
    {
        // The box owns the probe and destroys it here, so e must not be used or deleted
        // afterwards.
        box.reset();
        EXPECT_EQ(BlinkTimer->Count(), 0); // destroyed elements leave the timer
    }
    // 10 is the element's place in the box, 4 the picture's margin and 20 the way into the
    // picture: pixel (34, 34), clear of the frames and corner signs.
    TColor pict() { return pixelAt(box->ClientImage(), 10 + 4 + 20, 10 + 4 + 20); }
    TColor at(int x, int y) { return pixelAt(box->ClientImage(), 10 + x, 10 + y); }
    std::unique_ptr<TMyScrollBox> box;
    TLiveProbe *e = nullptr;
};

} // namespace

TEST_F(LiveTest, ValueTextsAndStates)
{
    // The labels follow rounding half away from zero: 0.4 counts as 0, 0.5 as 1 and -0.5 as -1.
    struct Case {
        double v;
        const char *label;
    } cases[] = {{0.4, "Откл."}, {0.5, "Вкл."}, {-1, "Переход"}, {2, "Неиспр."}, {-0.5, "Переход"}};
    for (const Case &c : cases)
        EXPECT_EQ(e->GetValueLabel(c.v), QString::fromUtf8(c.label)) << c.v;
    // 1.5 counts as 2, the fault value, which OffOnState reports as -2.
    e->SetOwnValue(1.5);
    EXPECT_EQ(e->OffOnState(), -2);
    e->SetOwnValue(1);
    EXPECT_EQ(e->OffOnState(), 1);
    e->SetclState({clsChanged, clsHand, clsHandGraph, clsHiHiAlarm, clsLoAlarm, clsTSMaxOne, clsRegl});
    EXPECT_EQ(e->GetState(), QStringLiteral("Вкл. НКвт. Ручн. ВДоп. > Доп.Знач. Регл."));
    e->SetclState({});
}

TEST_F(LiveTest, StateColoursOnAndOff)
{
    e->SetOwnValue(1);
    EXPECT_EQ(pict(), RGBColor(200, 0, 0));
    e->SetOwnValue(0);
    EXPECT_EQ(pict(), RGBColor(0, 120, 0));
}

TEST_F(LiveTest, BlinksInStepWhileAwaitingAcknowledgement)
{
    // A second element shows that the phase belongs to the timer: both must change on the same
    // tick, although they joined separately.
    auto *other = new TLiveProbe(box.get());
    other->SetBounds(200, 10, other->Width(), other->Height());
    other->SetParent(box.get());
    e->SetOwnValue(1);
    e->SetclState({clsVisible, clsChanged});
    EXPECT_TRUE(BlinkTimer->Enabled());
    EXPECT_EQ(BlinkTimer->Interval(), 1000);
    other->SetclState({clsVisible, clsChanged});
    EXPECT_EQ(BlinkTimer->Count(), 2);
    EXPECT_EQ(pict(), RGBColor(200, 0, 0)); // no blink before the first tick

    // Tick is called directly, so the test does not wait out the 1000 ms interval. The first tick
    // turns the phase on, the second off and the third on again.
    BlinkTimer->Tick();
    EXPECT_TRUE(BlinkTimer->Blink());
    EXPECT_TRUE(e->IsBlinking());
    EXPECT_TRUE(other->IsBlinking());
    EXPECT_EQ(pict(), TMyControlComp::DeriveBlinkColor(RGBColor(200, 0, 0)));
    BlinkTimer->Tick();
    EXPECT_FALSE(e->IsBlinking());
    EXPECT_EQ(pict(), RGBColor(200, 0, 0));

    BlinkTimer->Tick();          // "on" phase
    e->SetclState({clsVisible}); // acknowledged while on: back to off once
    EXPECT_FALSE(e->BlinkPhase());
    EXPECT_EQ(pict(), RGBColor(200, 0, 0));
    // The other element still waits for acknowledgement, so one leaving must not stop the timer.
    EXPECT_TRUE(BlinkTimer->Enabled());
    other->SetclState({clsVisible});
    EXPECT_FALSE(BlinkTimer->Enabled()); // the last one stops it and resets the phase
    EXPECT_FALSE(BlinkTimer->Blink());
}

TEST_F(LiveTest, TimerAddsWithoutLookupAndRemovesFirstOccurrence)
{
    // A separate timer keeps the shared one empty for the check in TearDown.
    TVexTimer t;
    TLiveProbe a(nullptr), b(nullptr);
    EXPECT_EQ(t.Add(&a), 0);
    EXPECT_EQ(t.Add(&b), 1);
    EXPECT_TRUE(t.Enabled());
    // Remove returns the index the element had, or -1 when it is not in the list, so a repeated
    // call does no harm.
    EXPECT_EQ(t.Remove(&b), 1);
    EXPECT_EQ(t.Remove(&b), -1);
    t.Tick();
    EXPECT_TRUE(a.BlinkPhase());
    EXPECT_EQ(t.Remove(&a), 0);
    // The tick above left the phase on; emptying the list both stops the timer and turns the phase
    // off.
    EXPECT_FALSE(t.Enabled());
    EXPECT_FALSE(t.Blink());
}

TEST_F(LiveTest, StatusSignalLimitFlags)
{
    e->SetTMA(QStringLiteral("01234567"));
    // Signs are drawn only with the visible flag, so it has to be set before the triangle can be
    // probed.
    e->SetclState({clsVisible});
    e->SetOwnValue(2);
    EXPECT_TRUE(e->clState().contains(clsTSMaxOne));
    EXPECT_EQ(at(4 + 2, 4 + 2), clRed); // red triangle top left
    // 0.5 lies between 0 and 1, so neither limit is passed and the flag set by the value 2 goes
    // away again.
    e->SetOwnValue(0.5);
    EXPECT_FALSE(e->clState().contains(clsTSMaxOne));
    e->SetOwnValue(-1);
    EXPECT_TRUE(e->clState().contains(clsTSMinZero));
    EXPECT_EQ(at(4 + 2, 4 + 2), clBlack);
}

TEST_F(LiveTest, AlarmFramesAndHandSigns)
{
    e->SetOwnValue(1);
    e->SetclState({clsVisible, clsRegl, clsHiHiAlarm, clsHand});
    // Each frame is two pixels thick: columns 0 and 1 are regulation, 2 and 3 alarm, and 4 is
    // already the fill. Row 30 keeps clear of the corner signs.
    EXPECT_EQ(at(4 + 0, 4 + 30), clBlack); // regulation frame outermost
    EXPECT_EQ(at(4 + 1, 4 + 30), clBlack);
    EXPECT_EQ(at(4 + 2, 4 + 30), clRed); // alarm frame inside it
    EXPECT_EQ(at(4 + 3, 4 + 30), clRed);
    EXPECT_EQ(at(4 + 4, 4 + 30), RGBColor(200, 0, 0));
    EXPECT_EQ(at(4 + 8, 4 + 8), clAqua);    // manual entry corner
    e->SetclState({clsRegl, clsHiHiAlarm}); // not visible: no signs
    EXPECT_EQ(at(4 + 0, 4 + 30), RGBColor(200, 0, 0));
}

TEST_F(LiveTest, NotifyLiveRepaintsOnceAndOnlyOnChange)
{
    e->NotifyLive(1, 45000.5, {clsVisible});
    EXPECT_EQ(e->OwnValue(), 1);
    EXPECT_EQ(e->OwnDT(), 45000.5);
    // Rendering here uses up the pending repaint, so the counter taken next is a true starting
    // point.
    box->ClientImage();
    const int paints = e->Paints;
    e->NotifyLive(1, 45000.5, {clsVisible});
    box->ClientImage();
    EXPECT_EQ(e->Paints, paints);
    // Value, time and flags change together in one call, yet must cost one repaint, not three.
    e->NotifyLive(0, 45000.6, {clsVisible, clsNotReal});
    box->ClientImage();
    EXPECT_EQ(e->Paints, paints + 1);
}

TEST_F(LiveTest, AddressDecidesTheLiveFlag)
{
    e->SetTMA(QStringLiteral("51234567"));
    EXPECT_FALSE(e->MyKindFlags().contains(mkfLive));
    // An address of the wrong length is dropped without an error and the former one stays.
    e->SetTMA(QStringLiteral("123"));
    EXPECT_EQ(e->TMA(), QStringLiteral("51234567"));
    e->SetTMA(QString());
    EXPECT_TRUE(e->MyKindFlags().contains(mkfLive));
}

TEST_F(LiveTest, ClickNeedsTheVisibleFlag)
{
    int clicks = 0;
    e->SetOnClick([&](TPersistent *) { ++clicks; });
    // SetUp gives no state flags, so this first press and release must be ignored.
    e->Perform(WM_LBUTTONDOWN, 0, mouseParam(20, 20));
    e->Perform(WM_LBUTTONUP, 0, mouseParam(20, 20));
    EXPECT_EQ(clicks, 0);
    e->SetclState({clsVisible});
    e->Perform(WM_LBUTTONDOWN, 0, mouseParam(20, 20));
    e->Perform(WM_LBUTTONUP, 0, mouseParam(20, 20));
    EXPECT_EQ(clicks, 1);
}

TEST_F(LiveTest, GeneratorStoresActive)
{
    TGenerator g(nullptr);
    g.SetOwnValue(1);
    EXPECT_TRUE(g.Active());
    g.SetActive(false);
    EXPECT_EQ(g.OwnValue(), 0);
    const TPropInfo *own = TGenerator::StaticClass()->FindProperty(QStringLiteral("OwnValue"));
    const TPropInfo *active = TGenerator::StaticClass()->FindProperty(QStringLiteral("Active"));
    ASSERT_TRUE(own && active);
    // Back to 1, the active state: OwnValue is not written even now, and Active is written only
    // when false, so the stored state travels through Active alone.
    g.SetOwnValue(1);
    EXPECT_FALSE(IsPropertyWritten(&g, *own));
    EXPECT_FALSE(IsPropertyWritten(&g, *active));
    g.SetActive(false);
    EXPECT_TRUE(IsPropertyWritten(&g, *active));
}
