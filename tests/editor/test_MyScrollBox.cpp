/*
 * Exercises the scroll box that paints its child controls itself and routes mouse input to them,
 * by sending synthetic events to its viewport and reading pixels back from its client image. A
 * probe control records what it is asked to do, so a test compares logged calls, paint counts and
 * repainted regions with worked coordinates. Reading the image also carries out pending painting,
 * so state such as the last painted region is checked after a pixel read. Children use the box's
 * client coordinates for their bounds and their own top left corner for mouse positions. The later
 * tests put the real element base and the registered box class through the same paths.
 */
#include "editor/MScrBx.h"
#include "editor/MyScrollBox.h"
#include "editor/TuvakShape.h"
#include "elements/model/MyControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// QString. The Qt macros open that namespace when Qt is built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

// A control that fills far beyond its bounds (the box must clip it) and
// logs what reaches it.
class Probe : public TControl
{
public:
    Probe(TComponent *owner, TColor fill, const TRect &bounds) : TControl(owner), Fill(fill)
    {
        SetBoundsRect(bounds);
    }
    TColor Fill;
    int Paints = 0;
    bool Throw = false;
    QStringList Log;

    void Paint() override
    {
        // Counted before the drawing and before the throw, so a failing paint still counts as one.
        ++Paints;
        Canvas()->Brush()->SetColor(Fill);
        Canvas()->FillRect(Rect(-100, -100, 1000, 1000));
        if (Throw)
            throw Exception(QStringLiteral("broken"));
    }

protected:
    // Entries read as button, an optional "d" for a double click, then the position within the
    // control: "down0 10,15" or "down0d 5,5". The base handler is still called here, unlike in the
    // other overrides, which only log.
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override
    {
        Log << QStringLiteral("down%1%2 %3,%4").arg(b).arg(s.contains(ssDouble) ? "d" : "").arg(x).arg(y);
        TControl::MouseDown(b, s, x, y);
    }
    void MouseMove(TShiftState, int x, int y) override { Log << QStringLiteral("move %1,%2").arg(x).arg(y); }
    void MouseUp(TMouseButton b, TShiftState, int x, int y) override
    {
        Log << QStringLiteral("up%1 %2,%3").arg(b).arg(x).arg(y);
    }
    void Click() override { Log << QStringLiteral("click"); }
    void DblClick() override { Log << QStringLiteral("dblclick"); }
    void MouseEnter() override { Log << QStringLiteral("enter"); }
    void MouseLeave() override { Log << QStringLiteral("leave"); }
};

// Gives each test a fresh, shown box with a client area of 200 by 150. The scroll bars are
// switched off because they would take room from the view, and the strips expected after scrolling
// are computed from the full size.
class BoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = std::make_unique<TMyScrollBox>(nullptr);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->resize(200, 150);
        box->show();
        QApplication::processEvents();
        box->SetColor(clWhite);
    }

    // Ownership and parentage are separate: the owner deletes the control, while the parent paints
    // it and sends it the mouse. A control added later lies above the earlier ones.
    Probe *add(TColor fill, const TRect &bounds)
    {
        auto *p = new Probe(box.get(), fill, bounds); // the box owns it
        p->SetParent(box.get());
        return p;
    }

    // Fetching the image first repaints whatever is invalid. With nothing pending, a further call
    // leaves the paint counts and the last painted region as they were, so several pixels can be
    // read before those are checked.
    TColor at(int x, int y)
    {
        const QRgb p = box->ClientImage().pixel(x, y);
        return RGBColor(qRed(p), qGreen(p), qBlue(p));
    }

    // sendEvent delivers synchronously, so the logs are complete on return. The buttons argument
    // is the state after the event: a press carries the left button, its release none.
    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons buttons = Qt::NoButton)
    {
        const QPointF pos(x, y);
        QMouseEvent ev(type, pos, box->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &ev);
    }
    void press(int x, int y) { mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton); }
    void release(int x, int y) { mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton); }
    void move(int x, int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        mouse(QEvent::MouseMove, x, y, Qt::NoButton, buttons);
    }

    std::unique_ptr<TMyScrollBox> box;
};

} // namespace

TEST_F(BoxTest, PaintsChildrenInZOrderClippedToTheirBounds)
{
    Probe *red = add(clRed, Rect(10, 10, 40, 40));
    Probe *blue = add(clBlue, Rect(30, 30, 60, 60));
    EXPECT_EQ(at(20, 20), clRed);
    EXPECT_EQ(at(35, 35), clBlue); // the later child is on top
    EXPECT_EQ(at(5, 5), clWhite);  // painting beyond the bounds is clipped
    // Right and bottom edges are exclusive: blue ends at x = 60, so 65 shows the background
    // although its fill runs on to 1000.
    EXPECT_EQ(at(65, 35), clWhite);

    red->BringToFront();
    EXPECT_EQ(at(35, 35), clRed);
    red->SendToBack();
    EXPECT_EQ(at(35, 35), clBlue);

    blue->Hide();
    EXPECT_EQ(at(35, 35), clRed);
    EXPECT_EQ(at(50, 50), clWhite);
}

TEST_F(BoxTest, RepaintsOnlyTheInvalidatedRectangle)
{
    Probe *a = add(clRed, Rect(10, 10, 40, 40));
    Probe *b = add(clBlue, Rect(100, 100, 130, 130));
    // Settles the initial painting, so that the counts taken next change only through the steps
    // below.
    box->ClientImage();
    const int aPaints = a->Paints, bPaints = b->Paints;

    a->Fill = clLime;
    a->Invalidate();
    EXPECT_EQ(at(20, 20), clLime);
    EXPECT_EQ(box->LastPaintedRegion(), QRegion(10, 10, 30, 30));
    EXPECT_EQ(a->Paints, aPaints + 1);
    EXPECT_EQ(b->Paints, bPaints);

    // Moving repaints the old and the new place only.
    a->SetBounds(50, 10, 30, 30);
    // SetBounds takes a width and a height, so the control now covers x from 50 to 80 and its old
    // place must be erased.
    EXPECT_EQ(at(20, 20), clWhite);
    EXPECT_EQ(at(60, 20), clLime);
    EXPECT_EQ(box->LastPaintedRegion(), QRegion(10, 10, 30, 30) + QRegion(50, 10, 30, 30));
    EXPECT_EQ(b->Paints, bPaints);
}

TEST_F(BoxTest, PaintFaultsStayInsideTheBox)
{
    Probe *bad = add(clRed, Rect(0, 0, 20, 20));
    Probe *good = add(clBlue, Rect(30, 0, 50, 20));
    bad->Throw = true;
    // The faulty control comes first in the painting order, so the blue one is painted only if the
    // box catches the exception and carries on with the next child.
    EXPECT_NO_THROW(box->ClientImage());
    EXPECT_EQ(at(40, 10), clBlue);
    EXPECT_EQ(good->Paints, 1);
}

TEST_F(BoxTest, MouseGoesToTheTopmostVisibleEnabledControl)
{
    Probe *under = add(clRed, Rect(10, 10, 50, 50));
    Probe *over = add(clBlue, Rect(30, 30, 70, 70));
    press(40, 45);
    release(40, 45);
    // The position is relative to the control: 40 - 30 = 10 and 45 - 30 = 15. The click is
    // reported before the button-up.
    EXPECT_EQ(over->Log, QStringList({"down0 10,15", "click", "up0 10,15"}));
    EXPECT_TRUE(under->Log.isEmpty());

    over->Log.clear();
    over->SetEnabled(false);
    press(40, 45);
    release(40, 45);
    EXPECT_TRUE(over->Log.isEmpty());
    EXPECT_EQ(under->Log, QStringList({"down0 30,35", "click", "up0 30,35"}));

    under->Log.clear();
    under->Hide();
    int boxDowns = 0;
    // With one control disabled and the other hidden, the box itself takes the press, in its own
    // client coordinates.
    box->OnMouseDown = [&](TPersistent *sender, TMouseButton, TShiftState, int x, int y) {
        EXPECT_EQ(sender, static_cast<TPersistent *>(box.get()));
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, 45);
        ++boxDowns;
    };
    press(40, 45);
    release(40, 45);
    EXPECT_EQ(boxDowns, 1);
    EXPECT_TRUE(under->Log.isEmpty());
}

TEST_F(BoxTest, CaptureKeepsTheMouseWhileTheButtonIsDown)
{
    Probe *a = add(clRed, Rect(10, 10, 30, 30));
    Probe *b = add(clBlue, Rect(100, 10, 120, 30));
    press(15, 15);
    EXPECT_EQ(box->CaptureControl(), a);
    move(105, 15, Qt::LeftButton);
    release(105, 15);
    // Moves and the release outside still reach a, in a's coordinates; no click.
    EXPECT_EQ(a->Log.filter(QStringLiteral("move")), QStringList({"move 95,5"}));
    EXPECT_TRUE(a->Log.contains(QStringLiteral("up0 95,5")));
    EXPECT_FALSE(a->Log.contains(QStringLiteral("click")));
    EXPECT_EQ(b->Log.filter(QStringLiteral("move")), QStringList());
    EXPECT_EQ(box->CaptureControl(), nullptr);

    // With the capture gone, moves go by position again: 110 - 100 = 10 and 20 - 10 = 10.
    move(110, 20);
    EXPECT_EQ(b->Log.filter(QStringLiteral("move")), QStringList({"move 10,10"}));
}

TEST_F(BoxTest, CaptureEndsWhenTheCapturingControlGoes)
{
    Probe *a = add(clRed, Rect(10, 10, 30, 30));
    press(15, 15);
    ASSERT_EQ(box->CaptureControl(), a);
    // Freed while it holds the capture: the box must forget the pointer, or the move and release
    // that follow would go to a deleted object.
    a->Free();
    EXPECT_EQ(box->CaptureControl(), nullptr);
    move(20, 20, Qt::LeftButton);
    release(20, 20);
    ASSERT_EQ(box->ControlCount(), 1); // only the rubber-band frame is left
    EXPECT_EQ(box->Controls(0), box->Shape);
}

TEST_F(BoxTest, DoubleClickAndEnterLeave)
{
    Probe *a = add(clRed, Rect(10, 10, 30, 30));
    Probe *b = add(clBlue, Rect(40, 10, 60, 30));
    move(15, 15);
    move(45, 15);
    move(100, 100);
    EXPECT_EQ(a->Log, QStringList({"enter", "move 5,5", "leave"}));
    EXPECT_EQ(b->Log, QStringList({"enter", "move 5,5", "leave"}));

    a->Log.clear();
    mouse(QEvent::MouseButtonDblClick, 15, 15, Qt::LeftButton, Qt::LeftButton);
    // Only the first two entries are compared; what may follow them is left open.
    EXPECT_EQ(a->Log.mid(0, 2), QStringList({"dblclick", "down0d 5,5"}));
}

TEST_F(BoxTest, ScrollingMovesChildrenAndRepaintsOnlyTheUncoveredStrip)
{
    Probe *a = add(clRed, Rect(50, 20, 80, 40));
    add(clBlue, Rect(400, 300, 420, 320)); // makes the scheme larger than the view
    box->ClientImage();
    // The range reaches to the far edge of the outermost child: 420 across and 320 down.
    ASSERT_EQ(box->HorzScrollBar()->Range(), 420);
    ASSERT_EQ(box->VertScrollBar()->Range(), 320);

    box->HorzScrollBar()->SetPosition(30);
    EXPECT_EQ(box->HorzScrollBar()->Position(), 30);
    EXPECT_EQ(a->Left(), 20); // client coordinates follow the scroll position
    EXPECT_EQ(box->ScrollPositions(), Point(30, 0));
    EXPECT_EQ(at(25, 25), clRed);
    // Red before the scroll, when the control covered 50 to 80; now it covers 20 to 50.
    EXPECT_EQ(at(55, 25), clWhite);
    // Scrolling by 30 shifts the existing picture left and uncovers 200 - 30 = 170 up to 200. The
    // vertical step below likewise uncovers the rows from 150 - 10 = 140.
    EXPECT_EQ(box->LastPaintedRegion(), QRegion(170, 0, 30, 150));

    box->VertScrollBar()->SetPosition(10);
    EXPECT_EQ(a->Top(), 10);
    EXPECT_EQ(at(25, 12), clRed);
    EXPECT_EQ(box->LastPaintedRegion(), QRegion(0, 140, 200, 10));
}

TEST_F(BoxTest, ScaleZoomsChildrenAroundTheViewCentre)
{
    Probe *a = add(clRed, Rect(3, 10, 6, 20));
    box->SetScale(150);
    EXPECT_EQ(box->Scale(), 150);
    // Left 3 -> 5 and right 6 -> 9 with halves away from zero.
    EXPECT_EQ(a->BoundsRect(), Rect(5, 15, 9, 30));
    // The font follows the scale: 8 at 100 % becomes 12 at 150 %.
    EXPECT_EQ(box->Font()->Size(), 12);
    box->SetScale(150); // the same value does nothing
    EXPECT_EQ(a->BoundsRect(), Rect(5, 15, 9, 30));
    box->SetScale(100);
    EXPECT_EQ(box->Font()->Size(), 8);
}

TEST_F(BoxTest, ImmediatePaintingDrawsOutsideThePaintPass)
{
    Probe *a = add(clRed, Rect(10, 10, 40, 40));
    box->ClientImage();
    const int paints = a->Paints;
    TCanvas *c = a->Canvas();
    c->Brush()->SetColor(clYellow);
    c->FillRect(Rect(0, 0, 100, 5)); // clipped to the control
    c->ReleaseHandle();
    EXPECT_EQ(at(20, 12), clYellow);
    EXPECT_EQ(at(50, 12), clWhite);
    // An unchanged count shows that the yellow came from the direct drawing and not from a
    // repaint.
    EXPECT_EQ(a->Paints, paints);

    // The box's own canvas draws XOR frames that a second call removes.
    TCanvas *bc = box->Canvas();
    bc->DrawFocusRect(Rect(60, 60, 90, 90));
    bc->ReleaseHandle();
    EXPECT_NE(at(60, 60), clWhite);
    bc->DrawFocusRect(Rect(60, 60, 90, 90));
    bc->ReleaseHandle();
    EXPECT_EQ(at(60, 60), clWhite);
}

TEST_F(BoxTest, ChildrenTakeTheBoxFontUnlessTheyHaveTheirOwn)
{
    Probe *a = add(clRed, Rect(0, 0, 10, 10));
    Probe *b = add(clRed, Rect(0, 0, 10, 10));
    b->Font()->SetName(QStringLiteral("Arial")); // b now has its own font
    EXPECT_FALSE(b->ParentFont());
    // Changing the name detached only b. It keeps size 8 below, while a follows the box to 12.
    EXPECT_EQ(a->Font()->Name(), QStringLiteral("Courier New"));
    box->Font()->SetSize(12);
    EXPECT_EQ(a->Font()->Size(), 12);
    EXPECT_TRUE(a->ParentFont());
    EXPECT_EQ(b->Font()->Size(), 8);
}

TEST_F(BoxTest, ColourAndInnerFontChangesReachEveryChild)
{
    // Counts two of the box's notifications and swallows every message that reaches
    // DefaultHandler, as the base is not called. The exact count of one also catches a
    // notification sent twice.
    struct Listener : Probe {
        using Probe::Probe;
        int colours = 0, fonts = 0;
        void DefaultHandler(TMessage &m) override
        {
            colours += m.Msg == TMyScrollBox::WM_SETCOLORS;
            fonts += m.Msg == TMyScrollBox::WM_FONTINCHANGED;
        }
    };
    auto *l = new Listener(box.get(), clRed, Rect(0, 0, 5, 5));
    l->SetParent(box.get());
    box->ColorChanged();
    box->FontIn()->SetSize(14);
    EXPECT_EQ(l->colours, 1);
    EXPECT_EQ(l->fonts, 1);
}

TEST(MSB, IsRegisteredForStreams)
{
    registerMyScrollBox();
    registerMScrBx();
    TClass cls = GetClass(QStringLiteral("TMSB"));
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->InheritsFrom(TMyScrollBox::StaticClass()));
    // Created without an owner, so the unique_ptr has to delete it.
    std::unique_ptr<TComponent> made(cls->CreateComponent(nullptr));
    EXPECT_NE(dynamic_cast<TMSB *>(made.get()), nullptr);
}

// The element base on the real box: zoom from the kept 100 % rectangle, and a
// hidden element lets the mouse through.
TEST_F(BoxTest, ElementsZoomFromTheirHundredPercentRectangle)
{
    auto *e = new TMyControl(box.get());
    e->SetParent(box.get());
    e->SetBounds(3, 10, 3, 10);
    box->SetScale(150);
    EXPECT_EQ(e->BoundsRect(), Rect(5, 15, 9, 30));
    box->SetScale(33);
    // At 33 % the edges 3, 10, 6 and 20 give 0.99, 3.3, 1.98 and 6.6, rounded to 1, 3, 2 and 7.
    // Scaling back from those rounded values would put the top at 9 and the bottom at 21, so the
    // exact result at 100 % needs the kept rectangle.
    EXPECT_EQ(e->BoundsRect(), Rect(1, 3, 2, 7));
    box->SetScale(100);
    EXPECT_EQ(e->BoundsRect(), Rect(3, 10, 6, 20));
}

TEST_F(BoxTest, HiddenElementsLetTheMouseThrough)
{
    Probe *under = add(clRed, Rect(10, 10, 50, 50));
    auto *e = new TMyControl(box.get());
    e->SetParent(box.get());
    e->SetBounds(20, 20, 20, 20);
    int clicks = 0;
    e->SetOnClick([&](TPersistent *) { ++clicks; });
    press(25, 25);
    release(25, 25);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(under->Log.isEmpty());

    // The element stays a child on top of the probe, yet the same press now reaches the probe at
    // 25 - 10 = 15.
    e->SetInvisible(true);
    press(25, 25);
    release(25, 25);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(under->Log, QStringList({"down0 15,15", "click", "up0 15,15"}));
}

TEST_F(BoxTest, PaintToDrawsAnySchemeAreaIntoAPicture)
{
    add(clRed, Rect(10, 10, 30, 30));
    add(clBlue, Rect(400, 300, 420, 320)); // outside the view
    box->ClientImage();
    // Scrolled on purpose: the area handed to PaintTo is in scheme coordinates, so blue starts at
    // 400 - 380 = 20 in the picture. If the scroll position leaked in, it would cover x from 5 to
    // 25 and miss the pixel at 25.
    box->HorzScrollBar()->SetPosition(15);
    QImage img(60, 60, QImage::Format_RGB32);
    // Starts black so that the white pixels checked below prove the background was drawn.
    img.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        box->PaintTo(p, 380, 280, 60, 60);
    }
    EXPECT_EQ(QColor(img.pixel(25, 25)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(Qt::white)); // background erased
    EXPECT_EQ(QColor(img.pixel(45, 45)), QColor(Qt::white));
}
