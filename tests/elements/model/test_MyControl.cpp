// The element base: defaults, addresses, kind flags, outline transforms,
// layers, zoom and the status text.

#include "ElementTestSupport.h"

#include "foundation/VexDialogs.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

namespace
{

// Fills its whole client area with one colour, so a single pixel tells whether it was painted and
// which element lies there. The error is thrown after the fill, which lets a test see what remains
// of a broken paint.
class TProbeControl : public TMyControl
{
public:
    explicit TProbeControl(TComponent *owner) : TMyControl(owner) { FKindLabel = QStringLiteral("Проба"); }
    TColor Fill = clRed;
    bool Throw = false;
    int Paints = 0;
    void Paint() override
    {
        ++Paints;
        DrawCanvas()->Brush()->SetColor(Fill);
        DrawCanvas()->FillRect(ClientRect());
        if (Throw)
            throw Exception(QStringLiteral("broken symbol"));
    }
};

class MyControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerElementModel();
        box = makeBox();
    }
    // Places an element given in box coordinates. The box owns it, so tests keep the pointer
    // without deleting it. Level 0, the default, is not governed by the layer list.
    TProbeControl *add(const TRect &r, int level = 0)
    {
        auto *c = new TProbeControl(box.get());
        c->SetMyLevel(level);
        c->SetBoundsRect(r);
        c->SetParent(box.get());
        return c;
    }
    // Sends real Qt events to the viewport, so the box itself decides which element is hit;
    // calling an element directly would skip the hiding and sensitivity under test. On release the
    // button is named as the cause but no longer counted as held.
    void press(int x, int y)
    {
        const QPointF pos(x, y);
        QMouseEvent down(QEvent::MouseButtonPress, pos, box->viewport()->mapToGlobal(pos), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, pos, box->viewport()->mapToGlobal(pos), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &up);
    }
    TColor at(int x, int y) { return pixelAt(box->ClientImage(), x, y); }
    std::unique_ptr<TMyScrollBox> box;
};

} // namespace

TEST_F(MyControlTest, NewElementDefaults)
{
    // Without owner or parent nothing can be inherited, so the values below come from the
    // constructor alone.
    TProbeControl c(nullptr);
    EXPECT_EQ(c.TypeTMA(), -1);
    EXPECT_EQ(c.MyLevel(), 4);
    EXPECT_TRUE(c.Transparent());
    EXPECT_EQ(c.Cursor(), 999);
    EXPECT_EQ(c.Direction(), pp0);
    EXPECT_EQ(c.Koeff(), TPoint(0, 1));
    EXPECT_TRUE(c.MyControlStyle().contains(mcsEditor));
    EXPECT_TRUE(c.ParentFont());
    EXPECT_EQ(c.Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(c.Font()->Size(), 8);
    EXPECT_TRUE(c.Font()->Style().contains(fsBold));
    EXPECT_EQ(int(c.Font()->Charset()), 204);
}

TEST_F(MyControlTest, RarelyUsedTextsSetReadAndClear)
{
    using Getter = const QString &(TMyControl::*)() const;
    using Setter = void (TMyControl::*)(const QString &);
    // One row per text, with pointers to its getter and setter, so that each goes through the same
    // steps. A new text of this kind only needs a row.
    const struct {
        const char *Name;
        Getter Get;
        Setter Set;
    } cases[] = {
        {"GroupsID", &TMyControl::GroupsID, &TMyControl::SetGroupsID},
        {"KadrGo", &TMyControl::KadrGo, &TMyControl::SetKadrGo},
        {"KadrInstr", &TMyControl::KadrInstr, &TMyControl::SetKadrInstr},
        {"KadrExeFile", &TMyControl::KadrExeFile, &TMyControl::SetKadrExeFile},
        {"KadrOutForm", &TMyControl::KadrOutForm, &TMyControl::SetKadrOutForm},
        {"MyHint", &TMyControl::MyHint, &TMyControl::SetMyHint},
        {"ProgTU", &TMyControl::ProgTU, &TMyControl::SetProgTU},
        {"ReportEXCEL", &TMyControl::ReportEXCEL, &TMyControl::SetReportEXCEL},
        {"SID", &TMyControl::SID, &TMyControl::SetSID},
        {"OnMouseDown", &TMyControl::OnMouseDownName, &TMyControl::SetOnMouseDownName},
        {"OnMouseLeave", &TMyControl::OnMouseLeaveName, &TMyControl::SetOnMouseLeaveName},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.Name);
        TProbeControl c(nullptr), other(nullptr);
        EXPECT_TRUE((c.*t.Get)().isEmpty());
        (c.*t.Set)(QString());
        EXPECT_TRUE((c.*t.Get)().isEmpty());
        other.SetKadrX(5); // another text in use does not leak into this one
        EXPECT_TRUE((other.*t.Get)().isEmpty());
        (c.*t.Set)(QStringLiteral("Схема 2"));
        EXPECT_EQ((c.*t.Get)(), QStringLiteral("Схема 2"));
        EXPECT_TRUE((other.*t.Get)().isEmpty());
        (c.*t.Set)(QString());
        EXPECT_TRUE((c.*t.Get)().isEmpty());
    }
    TProbeControl c(nullptr);
    // Setting one coordinate leaves the other at 0, and negative values are kept.
    c.SetKadrY(-3);
    EXPECT_EQ(c.KadrX(), 0);
    EXPECT_EQ(c.KadrY(), -3);
    c.SetKadrY(0);
    EXPECT_EQ(c.KadrY(), 0);
}

TEST(MyControlTypes, KindFlagsTexts)
{
    EXPECT_EQ(KindFlagsToStr({}), QString());
    // The result does not follow the order in which the flags are given: ground comes first here
    // but last in the text.
    EXPECT_EQ(KindFlagsToStr({mkfGround, mkfGenerator}), QStringLiteral("Генератор, Земля"));
    EXPECT_EQ(KindFlagsToStr({mkfLive, mkfVerticalDown}),
              QStringLiteral("'Живой', Вертикальный вниз при 0°"));
    // Only the low 16 bits are flags. 0x10000 is bit 16 and is ignored, and for the same reason
    // -1, with all bits set, comes back as 0xFFFF.
    EXPECT_EQ(KindFlagsIntToStr(0x10000 | (1 << mkfBus)), QStringLiteral("Шина"));
    EXPECT_EQ(KindFlagsToInt(IntToKindFlags(-1)), 0xFFFF);
}

TEST_F(MyControlTest, AddressTypeAndExtendedAddress)
{
    TProbeControl c(nullptr);
    c.SetTMA(QStringLiteral("12345678"));
    EXPECT_EQ(c.TypeTMA(), 1);
    // The sub-address is appended with at least two digits: 5 gives 05, while 123 is neither
    // padded nor cut.
    c.SetSubTMA(5);
    EXPECT_EQ(c.ExtTMA(), QStringLiteral("1234567805"));
    c.SetSubTMA(123);
    EXPECT_EQ(c.ExtTMA(), QStringLiteral("12345678123"));
    // The text is stored before its first character is converted to the type. When that conversion
    // throws, the new address is therefore already in place, while the type is still that of the
    // former one.
    EXPECT_THROW(c.SetTMA(QStringLiteral("A2345678")), EConvertError);
    EXPECT_EQ(c.TMA(), QStringLiteral("A2345678"));
    EXPECT_EQ(c.TypeTMA(), 1); // kept
    // With no address the extended one is empty too, although the sub-address is still 123.
    c.SetTMA(QString());
    EXPECT_EQ(c.TypeTMA(), -1);
    EXPECT_EQ(c.ExtTMA(), QString());
}

TEST_F(MyControlTest, TransformPointsTurnsByDirection)
{
    TProbeControl c(nullptr);
    struct Case {
        TDirection d;
        TPoint expected;
    } cases[] = {{pp0, {12, 10}}, {pp90, {10, 12}}, {pp180, {8, 10}}, {pp270, {10, 8}}};
    // The point lies 2 to the right of the origin, which is then shifted to (10, 10). As y grows
    // downwards, the turns run clockwise on the screen: 90 degrees gives (10, 12), below the
    // centre.
    for (const Case &k : cases) {
        c.SetDirectionKoeff(k.d);
        // The target gets its size beforehand, because TransformPoints does not enlarge it.
        TArrOfPoint src{{2, 0}}, dst(1);
        c.TransformPoints(dst, src, false, {10, 10});
        EXPECT_EQ(dst[0], k.expected) << k.d;
    }
    c.SetDirectionKoeff(pp0);
    TArrOfPoint pts{{2, 1}};
    // Source and target are the same array here, so each point has to be read in full before it is
    // overwritten. The flag mirrors x, turning (2, 1) into (-2, 1).
    c.TransformPoints(pts, pts, true, {0, 0});
    EXPECT_EQ(pts[0], TPoint(-2, 1));
    TArrOfPoint small;
    c.TransformPoints(small, pts, false, {0, 0}); // too short: untouched
    EXPECT_TRUE(small.empty());
}

TEST_F(MyControlTest, OutlineIndexError)
{
    TProbeControl c(nullptr);
    // Three points make 0 to 2 the valid indexes; 3 is the first one outside, and the message must
    // name both the range and the index.
    c.ArrOfPoint().resize(3);
    c.SetArrOfPoint(2, {4, 5});
    EXPECT_EQ(c.GetArrOfPoint(2), TPoint(4, 5));
    try {
        c.GetArrOfPoint(3);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка в индексе массива FArrOfPoint[0..2]=3"));
    }
}

TEST_F(MyControlTest, LayerHidingAndSensitivity)
{
    TLayersList layers;
    // Bit 1 means visible and bit 2 sensitive to the mouse, so 3 is both and 0 neither. An element
    // belongs to the layer whose name is its level.
    layers.AddFlags(QStringLiteral("1"), 3);
    layers.AddFlags(QStringLiteral("2"), 0);
    layers.AddFlags(QStringLiteral("3"), 1); // visible, not sensitive
    TProbeControl *hidden = add(Rect(10, 10, 40, 40), 2);
    TProbeControl *blind = add(Rect(60, 10, 90, 40), 3);
    TProbeControl *always = add(Rect(110, 10, 140, 40), 0);
    hidden->Fill = clBlue;
    int clicks = 0;
    hidden->SetOnMouseDown([&](TPersistent *, TMouseButton, TShiftState, int, int) { ++clicks; });
    QList<TPersistent *> boxSenders;
    QList<TPoint> boxPoints;
    // Records who sent the event and where, since a press on an insensitive element is passed on
    // to the box.
    box->OnMouseDown = [&](TPersistent *s, TMouseButton, TShiftState, int x, int y) {
        boxSenders << s;
        boxPoints << TPoint(x, y);
    };
    for (TControl *c : box->ControlList())
        if (auto *e = dynamic_cast<TMyControl *>(c)) // the box's rubber-band frame is no element
            e->SetVisSend(&layers);

    EXPECT_TRUE(hidden->Invisible());
    EXPECT_FALSE(blind->Invisible());
    EXPECT_TRUE(blind->MyControlStyle().contains(mcsWithoutMouse));
    EXPECT_FALSE(always->Invisible());
    EXPECT_FALSE(always->MyControlStyle().contains(mcsWithoutMouse));

    EXPECT_EQ(at(20, 20), clWhite); // a hidden element does not paint
    EXPECT_EQ(at(70, 20), clRed);
    EXPECT_EQ(at(120, 20), clRed);

    // The element is hidden by its layer, so its own handler must stay silent.
    press(20, 20);
    EXPECT_EQ(clicks, 0);
    // The element starts at (60, 10), so its own coordinates would be (5, 5); the box must get
    // (65, 15). Only the last record is checked, as the press before may have reached the box as
    // well.
    press(65, 15); // reaches the box with the element as sender, in box coordinates
    ASSERT_FALSE(boxSenders.isEmpty());
    EXPECT_EQ(boxSenders.last(), blind);
    EXPECT_EQ(boxPoints.last(), TPoint(65, 15));

    // SetFlags takes a position counted from 0, so 1 is the layer named 2. Elements do not follow
    // the list by themselves: SetVisSend has to run again for the change to show.
    layers.SetFlags(1, 3);
    for (TControl *c : box->ControlList())
        if (auto *e = dynamic_cast<TMyControl *>(c)) // the box's rubber-band frame is no element
            e->SetVisSend(&layers);
    EXPECT_EQ(at(20, 20), clBlue);
    press(20, 20);
    EXPECT_EQ(clicks, 1); // the handler came back
}

TEST_F(MyControlTest, HandlersTakenFromAHiddenElementSurviveHidingTheNewOne)
{
    // A merged or converted line takes the handlers of the one it replaces,
    // which may be hidden by its layer at that moment.
    TProbeControl *old = add(Rect(10, 10, 40, 40), 0);
    TProbeControl *merged = add(Rect(60, 10, 90, 40), 0);
    int clicks = 0;
    old->SetOnMouseDown([&](TPersistent *, TMouseButton, TShiftState, int, int) { ++clicks; });
    // Hiding takes the handlers out of force, so the next call must find them where they were put
    // aside.
    old->SetInvisible(true);
    merged->TakeMouseHandlersFrom(old);
    // Hiding and showing the new element replaces the handlers in force by those put aside. A
    // handler copied only into force, or only aside, could be lost in this cycle.
    merged->SetInvisible(true);
    merged->SetInvisible(false);
    press(70, 20);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MyControlTest, HandlersAssignedDirectlyComeBackWhenShownAgain)
{
    // Hiding takes every handler in force, however it was set; showing
    // gives the same back, so the element is selected and moved again.
    TProbeControl *c = add(Rect(10, 10, 40, 40), 0);
    int downs = 0, ups = 0;
    // Assigned to the members directly and not through SetOnMouseDown, so the element learns of
    // them only when it is hidden.
    c->OnMouseDown = [&](TPersistent *, TMouseButton, TShiftState, int, int) { ++downs; };
    c->OnMouseUp = [&](TPersistent *, TMouseButton, TShiftState, int, int) { ++ups; };
    c->SetInvisible(true);
    press(20, 20);
    EXPECT_EQ(downs, 0);
    c->SetInvisible(false);
    press(20, 20);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(MyControlTest, HandlersSetOrClearedWhileHiddenTakeEffectOnShowing)
{
    TProbeControl *c = add(Rect(10, 10, 40, 40), 0);
    TProbeControl *other = add(Rect(60, 10, 90, 40), 0);
    int downs = 0, otherDowns = 0;
    // Hidden before it has a handler: the one set next must wait and take effect on showing, not
    // at once.
    c->SetInvisible(true);
    c->SetOnMouseDown([&](TPersistent *, TMouseButton, TShiftState, int, int) { ++downs; });
    press(20, 20);
    EXPECT_EQ(downs, 0);
    c->SetInvisible(false);
    press(20, 20);
    EXPECT_EQ(downs, 1);

    // A visible element's handlers in force pass to another one.
    other->TakeMouseHandlersFrom(c);
    c->SetInvisible(true);
    // Clearing while hidden must also drop what was put aside, or showing would bring the old
    // handler back.
    c->SetOnMouseDown(nullptr);
    c->SetInvisible(false);
    // The first press hits the cleared element and counts nothing; the second hits the one that
    // took the handler and brings the count from 1 to 2.
    press(20, 20);
    press(70, 20);
    EXPECT_EQ(downs, 2);
    // Replaces the handler by direct assignment, so the transfer below has to take what is in
    // force and not the earlier one.
    other->OnMouseDown = [&](TPersistent *, TMouseButton, TShiftState, int, int) { ++otherDowns; };
    press(20, 20);
    EXPECT_EQ(downs, 2);
    c->TakeMouseHandlersFrom(other);
    press(20, 20);
    EXPECT_EQ(otherDowns, 1);
}

TEST_F(MyControlTest, OpaqueStateSurvivesHidingForStorage)
{
    TProbeControl *c = add(Rect(10, 10, 40, 40), 2);
    // Opaque is the value to watch, because hiding changes it; a transparent element would look
    // the same before and after.
    c->SetTransparent(false);
    c->SetInvisible(true);
    EXPECT_TRUE(c->Transparent());        // hidden elements never cover others
    EXPECT_FALSE(c->StoredTransparent()); // but the scheme keeps it opaque
    c->SetInvisible(false);
    EXPECT_FALSE(c->Transparent());
}

TEST_F(MyControlTest, ZoomRoundsAndReturnsExactly)
{
    TProbeControl *c = add(Bounds(101, 53, 37, 23));
    box->SetScale(150);
    // The edges are scaled and the size is their difference: right is 138 * 1.5 = 207, and 207 -
    // 152 = 55, where scaling the width by itself would give 55.5. Elements that touch at 100
    // percent thus still touch when zoomed.
    EXPECT_EQ(c->BoundsRect(), Bounds(152, 80, 55, 34)); // 151.5 and 79.5 round away from zero
    box->SetScale(33);
    // Right is 138 * 0.33 = 45.54, rounded to 46, and 46 - 33 = 13. The width alone would give 12.
    EXPECT_EQ(c->BoundsRect(), Bounds(33, 17, 13, 8));
    // Exact only because each scale is worked out from the kept 100 percent rectangle; going back
    // from 33 percent would carry its rounding along.
    box->SetScale(100);
    EXPECT_EQ(c->BoundsRect(), Bounds(101, 53, 37, 23));
    box->SetScale(150);
    box->SetScale(100);
    EXPECT_EQ(c->BoundsRect(), Bounds(101, 53, 37, 23));
    EXPECT_EQ(c->ReadInitValues(), Bounds(101, 53, 37, 23));
}

TEST_F(MyControlTest, MovingAtAZoomKeepsThe100PercentRectangle)
{
    TProbeControl *c = add(Bounds(100, 50, 40, 20));
    box->SetScale(150);
    // At 150 percent the given rectangle is divided by 1.5 to renew the kept one: 300 becomes 200
    // and 60 becomes 40. Without this the next zoom would put the element back where it was.
    c->SetBounds(300, 150, 60, 30);
    EXPECT_EQ(c->ReadInitValues(), Bounds(200, 100, 40, 20));
    box->SetScale(100);
    EXPECT_EQ(c->BoundsRect(), Bounds(200, 100, 40, 20));
}

TEST_F(MyControlTest, StatusTextInPixelsAndMillimetres)
{
    TProbeControl *c = add(Bounds(100, 40, 20, 14), 4);
    c->SetTMA(QStringLiteral("01234567"));
    EXPECT_EQ(c->StatusHintAt({110, 47}),
              QStringLiteral("|<px:110,47> \"Проба\",С:4,<px:100,40,20,14>,A:01234567"));
    // The unit is a global setting, so it is saved here and put back at the end for the tests that
    // follow.
    const TCoordUnit keep = CurCoordUnit;
    CurCoordUnit = cuMetric;
    // The numbers fit a quarter of a millimetre per pixel, rounded: 110 gives 27.5 and so 28, and
    // 14 gives 3.5 and so 4.
    EXPECT_EQ(c->StatusHintAt({110, 47}),
              QStringLiteral("|<мм:28,12> \"Проба\",С:4,<мм:25,10,5,4>,A:01234567"));
    CurCoordUnit = keep;
}

TEST_F(MyControlTest, HintsSplitAtLineBreakAndBar)
{
    TProbeControl c(nullptr);
    // The line break parts the first hint from the second, and the text after the bar belongs to
    // neither.
    c.SetMyHint(QStringLiteral("Первая\r\nВторая|статус"));
    EXPECT_TRUE(c.ShowHint());
    EXPECT_EQ(c.GetFirstHint(), QStringLiteral("Первая"));
    EXPECT_EQ(c.GetSecondHint(), QStringLiteral("Вторая"));
    // A single line counts as the second hint and leaves the first empty. ShowHint follows the
    // text and goes off when it is cleared.
    c.SetHint(QStringLiteral("Одна"));
    EXPECT_EQ(c.GetFirstHint(), QString());
    EXPECT_EQ(c.GetSecondHint(), QStringLiteral("Одна"));
    c.SetHint(QString());
    EXPECT_FALSE(c.ShowHint());
}

TEST_F(MyControlTest, PaintErrorIsLoggedNotShown)
{
    TScriptedAnswerer answerer; // any question would be recorded here
    TProbeControl *c = add(Bounds(10, 10, 30, 30));
    c->Throw = true;
    // The element must catch its own exception: one that escaped from painting would also stop the
    // elements drawn after it.
    EXPECT_NO_THROW(box->ClientImage());
    EXPECT_GE(c->Paints, 1);
    EXPECT_EQ(TMyControl::LastPaintError(), QStringLiteral("broken symbol"));
    EXPECT_EQ(at(20, 20), clRed); // what was drawn before the error stays
    EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(MyControlTest, SelectionFrameIsDashedAndSkippedForTheWebPicture)
{
    TProbeControl *c = add(Bounds(10, 10, 40, 30));
    TCanvasRecording rec;
    // Recording the calls shows the pen and brush in use, which pixels would not. PaintSelection
    // is called directly because the probe's Paint does not do it.
    c->DrawCanvas()->SetRecording(&rec);
    c->SetSelect(true);
    c->PaintSelection();
    ASSERT_EQ(rec.size(), 1u);
    // One pixel in from each side of the 40 by 30 element.
    EXPECT_EQ(rec[0].toString(), QStringLiteral("Rectangle(1,1,39,29)"));
    EXPECT_EQ(rec[0].PenStyle, psDash);
    EXPECT_EQ(rec[0].PenMode, pmNotMerge);
    EXPECT_EQ(rec[0].BrushStyle, bsClear);
    EXPECT_EQ(c->DrawCanvas()->Pen()->Mode(), pmCopy); // put back
    rec.clear();
    c->SetWebPainting(true);
    c->PaintSelection();
    EXPECT_TRUE(rec.empty());
    // The element outlives the local recording, so its canvas must let go of it before the test
    // ends.
    c->DrawCanvas()->SetRecording(nullptr);
}

TEST_F(MyControlTest, ElementWithoutParentHasNoOrigin)
{
    TProbeControl c(nullptr);
    // The name is set because the error text quotes it.
    c.SetName(QStringLiteral("K1"));
    try {
        c.ClientOrigin();
        FAIL();
    } catch (const EInvalidOperation &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Control 'K1' has no parent window"));
    }
}

TEST_F(MyControlTest, BoxDrawnElementOffsetsElementCoordinates)
{
    auto *c = new TProbeControl(box.get());
    // The style must be in place before SetParent, which decides by it whether the element becomes
    // a child control or is only drawn by the box.
    c->SetMyControlStyle(c->MyControlStyle() + TMyControlStyle{mcsNoParent});
    c->SetBoundsRect(Bounds(50, 60, 10, 10));
    c->SetParent(box.get());
    EXPECT_EQ(c->AssignedParent(), box.get());
    EXPECT_EQ(box->IndexOfControl(c), -1); // not a child control
    EXPECT_EQ(c->GetDrawLeft(), 50);
    TVexCanvas *bc = c->DrawCanvas();
    ASSERT_TRUE(bc);
    TCanvasRecording rec;
    bc->SetRecording(&rec);
    // Given in element coordinates; the element's origin (50, 60) is added, so (1, 2) becomes (51,
    // 62). Without that the drawing would land in the corner of the box.
    bc->DrawRectangle(c, 1, 2, 5, 6);
    bc->SetRecording(nullptr);
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].toString(), QStringLiteral("Rectangle(51,62,55,66)"));
}
