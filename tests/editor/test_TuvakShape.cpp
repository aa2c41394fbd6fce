/*
 * Checks the frame that a scheme box keeps in its Shape member, and the box's lookup of elements
 * by TMA. The fixture makes a fresh 300 x 200 box for each test. Painting is judged by the calls
 * recorded from the frame's canvas, not by pixels, and mouse input goes as window messages
 * straight to the frame, so the box itself need not be shown.
 */
#include "editor/MScrBx.h"
#include "editor/MyScrollBox.h"
#include "editor/SchemeClasses.h"
#include "editor/TuvakShape.h"
#include "elements/kinds/Live.h"
#include "elements/model/Line.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyControl_Stream.h"

#include <gtest/gtest.h>

namespace
{

class TuvakShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerSchemeClasses();
        box = std::make_unique<TMSB>(nullptr);
        box->resize(300, 200);
    }
    std::unique_ptr<TMSB> box;
};

struct Seen {
    TPersistent *Sender = nullptr;
    QString What;
    int X = 0, Y = 0;
};

} // namespace

TEST_F(TuvakShapeTest, TheBoxKeepsAHiddenFrameThatIsNoPartOfTheScheme)
{
    TTuvakShape *s = box->Shape;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Parent(), box.get());
    EXPECT_FALSE(s->Visible());
    EXPECT_EQ(s->BoundsRect(), Rect(0, 0, 0, 0));
    EXPECT_EQ(s->Pen()->Width(), 4);
    EXPECT_EQ(s->Pen()->Color(), clWhite);
    EXPECT_EQ(s->Pen()->Mode(), pmMaskPenNot);
    EXPECT_EQ(s->Brush()->Style(), bsClear);
    // The box is the frame's parent but does not list it as a component, so a walk over the
    // components does not meet it.
    EXPECT_EQ(box->ComponentCount(), 0);
    EXPECT_NE(GetClass(QStringLiteral("TTuvakShape")), nullptr);

    // A frame of its own is made with the narrower pen.
    TTuvakShape plain(nullptr);
    EXPECT_EQ(plain.Pen()->Width(), 2);
    EXPECT_FALSE(plain.Visible());

    // The scheme stream and the zoom leave the frame alone.
    auto *l = new TLine(box.get());
    l->SetName(QStringLiteral("Line1"));
    l->SetParent(box.get());
    l->SetBounds(10, 10, 40, 9);
    s->SetBounds(20, 30, 60, 40);
    s->Show();
    TMyMemoryStream out;
    out.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
    EXPECT_FALSE(out.Bytes().contains("TTuvakShape"));
    // Without this check an empty stream would also pass for one that leaves the frame out.
    EXPECT_TRUE(out.Bytes().contains("Line1"));
    box->SetScale(200);
    // 20 + 60 and 30 + 40 give the edges 80 and 70; a frame that followed the zoom would be at
    // Rect(40, 60, 160, 140).
    EXPECT_EQ(s->BoundsRect(), Rect(20, 30, 80, 70));
    EXPECT_EQ(box->Scale(), 200);
}

TEST_F(TuvakShapeTest, TheFrameIsDrawnInsideItsBoundsWhateverThePen)
{
    TTuvakShape *s = box->Shape;
    s->SetBounds(0, 0, 100, 50);
    struct Case {
        int Pen;
        TRect Drawn;
    };
    // Left is pen / 2 and right is left + 100 - pen + 1: pen 4 gives 2 and 99, pen 2 gives 1 and
    // 100. Pen 0 would reach 101 that way, but is expected to draw like pen 1.
    for (const Case &c : {Case{4, Rect(2, 2, 99, 49)}, Case{2, Rect(1, 1, 100, 50)},
                          Case{1, Rect(0, 0, 100, 50)}, Case{0, Rect(0, 0, 100, 50)}}) {
        s->Pen()->SetWidth(c.Pen);
        TCanvasRecording rec;
        s->Canvas()->SetRecording(&rec);
        s->Paint();
        // Detached before the assertion, which may leave the test early: rec dies with this pass,
        // while the canvas lives on with the frame.
        s->Canvas()->SetRecording(nullptr);
        ASSERT_EQ(rec.size(), 1u) << c.Pen;
        EXPECT_EQ(rec[0].Name, QStringLiteral("Rectangle"));
        EXPECT_EQ(rec[0].Args, (std::vector<int>{c.Drawn.Left, c.Drawn.Top, c.Drawn.Right, c.Drawn.Bottom}))
            << c.Pen;
        EXPECT_EQ(rec[0].PenMode, pmMaskPenNot);
        EXPECT_EQ(rec[0].BrushStyle, bsClear);
    }
}

TEST_F(TuvakShapeTest, MouseOnTheFrameGoesToTheBoxHandlersInBoxCoordinates)
{
    TTuvakShape *s = box->Shape;
    s->SetBounds(30, 40, 100, 50);
    s->Show();
    int own = 0;
    // Must stay uncalled, both with and without handlers on the box.
    s->OnMouseDown = [&](TPersistent *, TMouseButton, TShiftState, int, int) { ++own; };

    // Without handlers on the box nothing happens.
    s->Perform(WM_LBUTTONDOWN, 0, mouseParam(5, 6));
    s->Perform(WM_MOUSEMOVE, 0, mouseParam(5, 6));
    s->Perform(WM_LBUTTONUP, 0, mouseParam(5, 6));
    EXPECT_EQ(own, 0);

    std::vector<Seen> seen;
    box->OnMouseDown = [&](TPersistent *S, TMouseButton, TShiftState, int X, int Y) {
        seen.push_back({S, QStringLiteral("down"), X, Y});
    };
    box->OnMouseMove = [&](TPersistent *S, TShiftState, int X, int Y) {
        seen.push_back({S, QStringLiteral("move"), X, Y});
    };
    box->OnMouseUp = [&](TPersistent *S, TMouseButton, TShiftState, int X, int Y) {
        seen.push_back({S, QStringLiteral("up"), X, Y});
    };
    s->Perform(WM_LBUTTONDOWN, 0, mouseParam(5, 6));
    s->Perform(WM_MOUSEMOVE, 0, mouseParam(-3, 70));
    s->Perform(WM_LBUTTONUP, 0, mouseParam(99, 0));
    ASSERT_EQ(seen.size(), 3u);
    // Each point is shifted by the frame's position (30, 40), so (5, 6) becomes (35, 46). The move
    // to (-3, 70) lies outside the 100 x 50 frame and is still passed on. The sender is the frame,
    // not the box.
    const Seen want[] = {{s, QStringLiteral("down"), 35, 46},
                         {s, QStringLiteral("move"), 27, 110},
                         {s, QStringLiteral("up"), 129, 40}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].Sender, want[i].Sender) << i;
        EXPECT_EQ(seen[i].What, want[i].What) << i;
        EXPECT_EQ(seen[i].X, want[i].X) << i;
        EXPECT_EQ(seen[i].Y, want[i].Y) << i;
    }
    EXPECT_EQ(own, 0);
}

TEST_F(TuvakShapeTest, FindMyCompGivesTheFirstElementWithTheTMA)
{
    auto add = [&](const QString &tma) {
        auto *l = new TLive(box.get());
        l->SetParent(box.get());
        l->SetTMA(tma);
        return l;
    };
    TLive *a = add(QStringLiteral("10000001"));
    TLive *b = add(QStringLiteral("10000002"));
    // Repeats the first TMA, so the search has to return a and not this later element.
    add(QStringLiteral("10000001"));
    ASSERT_FALSE(a->TMA().isEmpty());
    ASSERT_NE(a->TMA(), b->TMA());
    EXPECT_EQ(box->FindMyComp(a->TMA()), a);
    EXPECT_EQ(box->FindMyComp(b->TMA()), b);
    EXPECT_EQ(box->FindMyComp(QStringLiteral("10000003")), nullptr);
}
