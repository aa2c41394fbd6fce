/*
 * Exercises controls through a parent that logs what its children report and a child that logs the
 * messages no handler took. Where setup would fill a log, the test clears it first, so that only
 * the step being checked is left to compare. The cases go from z-order, invalidation and inherited
 * font and colour to message dispatch, event slots, scaling and screen coordinates, and end with
 * freeing many controls in one call.
 */
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// A container that records what its children ask of it.
class Recorder : public TWinControl
{
public:
    Recorder() : TWinControl(nullptr) {}
    std::vector<TRect> Invalidated;
    std::vector<std::pair<TControl *, bool>> Changes;
    // Only logs the area, in the container's coordinates; the base class is not called.
    void InvalidateRect(const TRect &R, bool) override { Invalidated.push_back(R); }

protected:
    void Dispatch(TMessage &m) override
    {
        // WParam carries the control, and LParam is nonzero for an insertion and zero for a
        // removal. A removed child may be under destruction, so its pointer is stored for
        // comparison and not followed.
        if (m.Msg == CM_CONTROLCHANGE)
            Changes.emplace_back(reinterpret_cast<TControl *>(m.WParam), m.LParam != 0);
        TWinControl::Dispatch(m);
    }
};

class Child : public TControl
{
public:
    using TControl::TControl;
    std::vector<unsigned> Unknown;
    int Answer = 0;
    // Answer becomes the result of a message that reaches this handler; 0 counts as no answer, so
    // a broadcast goes on to the next child.
    void DefaultHandler(TMessage &m) override
    {
        Unknown.push_back(m.Msg);
        m.Result = Answer;
    }
};

} // namespace

TEST(Controls, InsertionRemovalAndZOrder)
{
    Recorder box;
    auto a = std::make_unique<Child>(nullptr);
    auto b = std::make_unique<Child>(nullptr);
    // The two squares overlap from 5 to 10 in both directions, so (7, 7) lies in both and the hit
    // shows which one is on top.
    a->SetBounds(0, 0, 10, 10);
    b->SetBounds(5, 5, 10, 10);
    a->SetParent(&box);
    b->SetParent(&box);
    ASSERT_EQ(box.ControlCount(), 2);
    EXPECT_EQ(box.Controls(1), b.get());
    EXPECT_EQ(box.Changes, (std::vector<std::pair<TControl *, bool>>{{a.get(), true}, {b.get(), true}}));

    EXPECT_EQ(box.ControlAtPos(Point(7, 7)), b.get());
    a->BringToFront();
    EXPECT_EQ(box.ControlAtPos(Point(7, 7)), a.get());
    a->SetEnabled(false);
    EXPECT_EQ(box.ControlAtPos(Point(7, 7)), b.get());
    EXPECT_EQ(box.ControlAtPos(Point(7, 7), true), a.get());
    EXPECT_EQ(box.ControlAtPos(Point(15, 15)), nullptr); // right and bottom edges are outside

    box.Changes.clear();
    b.reset(); // a destroyed child leaves the list
    EXPECT_EQ(box.ControlCount(), 1);
    ASSERT_EQ(box.Changes.size(), 1u);
    EXPECT_FALSE(box.Changes[0].second);
}

TEST(Controls, BoundsChangesInvalidateTheOldAndNewArea)
{
    Recorder box;
    Child c(nullptr);
    c.SetParent(&box);
    c.SetBounds(1, 2, 3, 4);
    box.Invalidated.clear();
    c.SetBounds(10, 20, 3, 4);
    // SetBounds takes sizes and Rect takes edges: left 1 plus width 3 gives right 4, and top 2
    // plus height 4 gives bottom 6.
    EXPECT_EQ(box.Invalidated, (std::vector<TRect>{Rect(1, 2, 4, 6), Rect(10, 20, 13, 24)}));
    box.Invalidated.clear();
    c.SetBounds(10, 20, 3, 4); // unchanged: nothing
    c.Hide();
    c.Invalidate(); // hidden: nothing more
    // The single entry comes from Hide, which invalidates the area the control leaves.
    EXPECT_EQ(box.Invalidated, (std::vector<TRect>{Rect(10, 20, 13, 24)}));
}

TEST(Controls, ParentFontAndColourFollowTheContainer)
{
    Recorder box;
    box.Font()->SetName(QStringLiteral("Arial"));
    box.SetColor(clYellow);
    Child a(nullptr), b(nullptr);
    a.SetParent(&box);
    b.SetParent(&box);
    EXPECT_EQ(a.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(a.Color(), clYellow);
    // Setting the colour it already shows leaves a child following its parent.
    a.SetColor(clYellow);
    EXPECT_TRUE(a.ParentColor());
    b.SetColor(clRed);
    // Changing one attribute detaches the whole font, so the later size change in box does not
    // reach b.
    b.Font()->SetSize(14);
    EXPECT_FALSE(b.ParentColor());
    EXPECT_FALSE(b.ParentFont());

    box.Font()->SetSize(10);
    box.SetColor(clAqua);
    EXPECT_EQ(a.Font()->Size(), 10);
    EXPECT_EQ(a.Color(), clAqua);
    EXPECT_TRUE(a.ParentFont());
    EXPECT_EQ(b.Font()->Size(), 14);
    EXPECT_EQ(b.Color(), clRed);
}

TEST(Controls, MessagesReachTheirHandlers)
{
    Recorder box;
    Child a(nullptr), b(nullptr);
    a.SetParent(&box);
    b.SetParent(&box);
    TShiftState seen;
    int x = 0, y = 0, clicks = 0;
    a.OnMouseDown = [&](TPersistent *, TMouseButton, TShiftState s, int X, int Y) {
        seen = s;
        x = X;
        y = Y;
    };
    a.OnClick = [&](TPersistent *) { ++clicks; };
    a.SetBounds(0, 0, 10, 10);
    // Perform goes straight to the control without a hit test, so the position may lie outside its
    // bounds. The values -3 and 70000 show that coordinates keep their sign and are not cut to 16
    // bits, which end at 65535.
    a.Perform(WM_LBUTTONDOWN, std::intptr_t(TShiftState{ssLeft, ssShift}.toInt()), mouseParam(-3, 70000));
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 70000);
    EXPECT_TRUE(seen.contains(ssShift));
    EXPECT_EQ(box.CaptureControl(), &a);
    a.Perform(WM_LBUTTONUP, 0, mouseParam(4, 4));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.CaptureControl(), nullptr);

    // Unknown messages go to the default handler; a broadcast stops at the
    // first child that answers.
    a.Answer = 7;
    TMessage m;
    m.Msg = WM_USER + 104;
    // Child a was inserted first, so it answers before b is asked.
    box.Broadcast(m);
    EXPECT_EQ(m.Result, 7);
    EXPECT_EQ(a.Unknown.back(), WM_USER + 104);
    // Calling back() on an empty vector is undefined, so emptiness has to be tested first.
    EXPECT_TRUE(b.Unknown.empty() || b.Unknown.back() != WM_USER + 104);
}

TEST(Controls, HandlerThatClearsItsOwnSlotFinishes)
{
    // A drag's mouse-up handler takes itself and its partner away while it
    // runs; what it captured stays alive until it returns.
    Child c(nullptr);
    QString seen;
    const QString captured = QStringLiteral("line 7 dropped at (10, 20)");
    c.OnMouseUp = [&c, &seen, captured](TPersistent *, TMouseButton, TShiftState, int, int) {
        // Clearing the slot would destroy the running lambda, with its captured string and
        // references, if the call did not keep it alive. The lines after this one still read from
        // it.
        c.OnMouseUp = nullptr;
        c.OnMouseMove = nullptr;
        seen = captured;
    };
    c.OnMouseMove = [](TPersistent *, TShiftState, int, int) {};
    c.Perform(WM_LBUTTONUP, 0, mouseParam(1, 1));
    EXPECT_EQ(seen, captured);
    EXPECT_FALSE(c.OnMouseUp);
    EXPECT_FALSE(c.OnMouseMove);
}

TEST(Controls, EventSlotsCopyAsValues)
{
    Child a(nullptr), b(nullptr);
    int first = 0, second = 0;
    a.OnClick = [&](TPersistent *) { ++first; };
    // The copy is independent: giving a another handler leaves b with the first one.
    b.OnClick = a.OnClick;
    a.OnClick = [&](TPersistent *) { ++second; };
    b.OnClick(&b);
    a.OnClick(&a);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    a.OnClick = TNotifyEvent(); // an empty handler leaves the slot empty
    EXPECT_FALSE(a.OnClick);
    EXPECT_TRUE(a.OnClick == nullptr);
    const TNotifyEvent back = b.OnClick;
    back(&b);
    EXPECT_EQ(first, 2);
}

TEST(Controls, ScalingUsesTheScalingFlagsWhileLoading)
{
    Child c(nullptr);
    c.SetBounds(3, 10, 3, 10);
    c.ChangeScale(150, 100);
    // Edges are scaled, not sizes: left 3 * 1.5 = 4.5 rounds to 5 and right 6 * 1.5 = 9, so the
    // width becomes 4. Scaling the width of 3 by itself would give 4.5.
    EXPECT_EQ(c.BoundsRect(), Rect(5, 15, 9, 30));

    Child fixed(nullptr);
    fixed.SetBounds(10, 10, 10, 10);
    fixed.SetControlStyle(fixed.ControlStyle() + TControlStyle{csFixedWidth});
    fixed.ChangeScale(200, 100);
    // The left edge doubles to 20 but the fixed width stays 10, so right is 30; the height doubles
    // to 20 and runs from 20 to 40.
    EXPECT_EQ(fixed.BoundsRect(), Rect(20, 20, 30, 40));
}

TEST(Controls, ScreenCoordinatesNeedAParent)
{
    Child c(nullptr);
    c.SetName(QStringLiteral("Lonely"));
    try {
        c.ClientOrigin();
        FAIL() << "no exception";
    } catch (const EInvalidOperation &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Control 'Lonely' has no parent window"));
    }
    Recorder box;
    box.SetBounds(100, 50, 300, 300);
    c.SetParent(&box);
    c.SetBounds(5, 6, 10, 10);
    // The origins add up: 100 + 5 + 1 = 106 and 50 + 6 + 1 = 57.
    EXPECT_EQ(c.ClientToScreen(Point(1, 1)), Point(106, 57));
    EXPECT_EQ(c.ScreenToClient(Point(106, 57)), Point(1, 1));
}

// Many children freed at once: those that stay keep their z-order and their
// order among the owner's components, names and guards follow, the parent
// hears of each in the order given, and a list with an unowned control
// frees none.
TEST(Controls, FreeingManyKeepsTheOrderOfTheRest)
{
    Recorder box, other;
    std::vector<Child *> kids;
    for (int i = 0; i < 60; ++i) {
        auto *c = new Child(&box);
        c->SetName(QStringLiteral("K%1").arg(i));
        // All 60 are owned by box, but the six whose number ends in 9 have other as their parent,
        // so ownership and parentage are checked separately.
        c->SetParent(i % 10 == 9 ? &other : &box);
        kids.push_back(c);
    }
    // A z-order unlike the creation order.
    for (int i = 0; i < 60; i += 7)
        if (kids[std::size_t(i)]->Parent() == &box)
            box.SetControlIndex(kids[std::size_t(i)], 0);
    std::vector<TControl *> leaving, zStay, otherStay;
    std::vector<TComponent *> ownStay;
    std::vector<TGuard<TControl>> gone;
    for (int i = 59; i >= 0; --i) // last first, then a repeat and a null
        if (i % 3 == 0)
            leaving.push_back(kids[std::size_t(i)]);
    leaving.push_back(kids[3]);
    leaving.push_back(nullptr);
    for (TControl *c : leaving)
        if (c)
            gone.emplace_back(c);
    auto leaves = [&](const TComponent *c) { return std::find(leaving.begin(), leaving.end(), c) != leaving.end(); };
    // The expected orders are taken from the live lists before anything is freed.
    for (TControl *c : box.ControlList())
        if (!leaves(c))
            zStay.push_back(c);
    for (TControl *c : other.ControlList())
        if (!leaves(c))
            otherStay.push_back(c);
    for (int i = 0; i < box.ComponentCount(); ++i)
        if (!leaves(box.Components(i)))
            ownStay.push_back(box.Components(i));

    Child loose(nullptr);
    std::vector<TControl *> withLoose = leaving;
    // Five controls that could be freed stand before loose, so the counts of 60 below show that
    // the list is checked before the first one goes.
    withLoose.insert(withLoose.begin() + 5, &loose);
    EXPECT_THROW(FreeControls(withLoose), EInvalidOperation);
    EXPECT_EQ(box.ComponentCount(), 60);
    EXPECT_EQ(box.ControlCount() + other.ControlCount(), 60);

    box.Changes.clear();
    FreeControls(leaving);
    EXPECT_EQ(box.ControlList(), zStay);
    EXPECT_EQ(other.ControlList(), otherStay);
    std::vector<TComponent *> own;
    for (int i = 0; i < box.ComponentCount(); ++i)
        own.push_back(box.Components(i));
    EXPECT_EQ(own, ownStay);
    for (const TGuard<TControl> &g : gone)
        EXPECT_FALSE(g);
    EXPECT_EQ(box.FindComponent(QStringLiteral("K3")), nullptr);
    EXPECT_EQ(box.FindComponent(QStringLiteral("K4")), kids[4]);
    std::vector<std::pair<TControl *, bool>> heard;
    // Twenty controls leave, but K9 and K39 report to other, so box hears 18 removals. K3 is heard
    // once despite its repeat in the list. The pointers are compared and not followed, as the
    // objects are gone.
    for (int i = 59; i >= 0; --i)
        if (i % 3 == 0 && i % 10 != 9)
            heard.emplace_back(kids[std::size_t(i)], false);
    EXPECT_EQ(box.Changes, heard);
    // The rest still leave one by one.
    kids[4]->Free();
    EXPECT_EQ(box.FindComponent(QStringLiteral("K4")), nullptr);
    EXPECT_EQ(box.ControlCount(), int(zStay.size()) - 1);
}
