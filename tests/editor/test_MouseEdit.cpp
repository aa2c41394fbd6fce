/*
 * Drives the mouse editor of the scheme canvas with synthetic events and checks what it does to
 * elements, selection, palette choice and edit records. The fixture builds a shown canvas with an
 * editor attached; its helpers place elements of known size, and presses, moves and releases go
 * straight to the viewport. Completed edits come back through a callback into a list, so a test
 * can check both the new geometry and what was recorded. The palette choice, class registry and
 * colour list are global, so they have to be put back after use. A derived fixture adds a small
 * connected network for the topology view.
 */
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SchemeClasses.h"
#include "editor/SelComp.h"
#include "editor/TuvakShape.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/MyImage.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Any.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "foundation/vexUtils.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace
{

// A breaker whose constructor leaves its picture at (0, 0) and its bounds at
// values of its own; it stands in for the breaker class of the kind table.
class TZeroPictLive : public TLive
{
    VCL_DECLARE_CLASS(TZeroPictLive, TLive)
public:
    explicit TZeroPictLive(TComponent *AOwner) : TLive(AOwner)
    {
        // Neither rectangle matches what placing should produce: the picture lacks the margin, and
        // 31 x 27 is not 25 plus two margins. Values taken over from the constructor therefore
        // show up in the checks.
        SetPictBounds(0, 0, 25, 25);
        SetBounds(0, 0, 31, 27);
    }
};
const TMetaClass *TZeroPictLive::StaticClass()
{
    // The metaclass carries the name "TLive", so registering it makes lookups of that name create
    // this class instead. The factory is set on the same static object at each call, which changes
    // nothing after the first.
    static TMetaClass m("TLive", TLive::StaticClass());
    m.componentFactory = vcl_detail::componentFactoryFor<TZeroPictLive>();
    return &m;
}

class MouseEditTest : public ::testing::Test
{
protected:
    // The classes are registered once for the whole suite. A test that registers another class
    // under the same name has to restore the original itself.
    static void SetUpTestSuite() { registerSchemeClasses(); }
    void SetUp() override
    {
        BuildElementMaps();
        box = std::make_unique<TMSB>(nullptr);
        // Scroll bars would take room from the viewport, and automatic scrolling could move the
        // content, while the tests rely on element coordinates being equal to viewport
        // coordinates.
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->SetAutoScroll(false);
        box->resize(600, 400);
        box->show();
        // Showing the window queues layout work. Running the event loop once settles the geometry
        // before any mouse position is mapped.
        QApplication::processEvents();
        // The editor works on the box through a raw pointer and must therefore be created after it
        // and destroyed before it.
        ed = std::make_unique<TMouseEdit>(box.get());
        ed->InstallAll();
        ed->OnEdit = [this](const TEditRecord &r) { records.push_back(r); };
        // The palette choice outlives each test. It is cleared here and again in TearDown, which
        // also drops callbacks that captured a test's local variables.
        PaletteChoice = TPaletteChoice();
    }
    void TearDown() override
    {
        // The editor goes first, while the canvas whose handlers it has to remove still exists.
        ed.reset();
        box.reset();
        PaletteChoice = TPaletteChoice();
        finalizeSys_Obj_Utl();
    }

    // The event is delivered synchronously, so its effects can be checked as soon as this returns.
    // Qt separates the button that caused an event from those held during it: a move names no
    // cause but a held button, and a release names the button as cause but no longer as held.
    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods)
    {
        const QPointF pos(x, y);
        QMouseEvent ev(type, pos, box->viewport()->mapToGlobal(pos), button, buttons, mods);
        QApplication::sendEvent(box->viewport(), &ev);
    }
    void press(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, m);
    }
    void release(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, m);
    }
    // Two moves, one halfway and one at the end, make the editor see a drag in progress and not a
    // single jump. The expected results must not depend on the point in between.
    void drag(int x0, int y0, int x1, int y1, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(x0, y0, m);
        mouse(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, Qt::NoButton, Qt::LeftButton, m);
        mouse(QEvent::MouseMove, x1, y1, Qt::NoButton, Qt::LeftButton, m);
        release(x1, y1, m);
    }
    void click(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(x, y, m);
        release(x, y, m);
    }

    // A breaker with its picture (25 x 25) at (L + 4, T + 4).
    TLive *breaker(int L, int T)
    {
        // Bounds of 33 are the 25-pixel picture plus a 4-pixel margin on both sides. The handlers
        // are installed by hand, because the element is created after the editor was set up.
        auto *b = new TLive(box.get());
        b->SetPictBounds(ElementBorderWidth, ElementBorderWidth, 25, 25);
        b->SetBounds(L, T, 33, 33);
        b->SetParent(box.get());
        ed->InstallHandlers(b);
        return b;
    }
    // W is the width of the picture. The element adds the margin of 4 on each side, so it is W + 8
    // wide and 5 + 8 = 13 high.
    TLine *hline(int L, int T, int W)
    {
        auto *l = new TLine(box.get());
        l->SetShape(ltHorizontalA);
        l->SetPictBounds(ElementBorderWidth, ElementBorderWidth, W, 5);
        l->SetBounds(L, T, W + 8, 13);
        l->SetParent(box.get());
        ed->InstallHandlers(l);
        return l;
    }
    // Points are given relative to (L, T) and converted to the polyline's own coordinates when
    // added. SetRect must follow the last point, as it fits the bounds to all of them; after that
    // Left and Top may differ from L and T, so tests read them back.
    TMyPoliLine *poly(int L, int T, std::vector<TPoint> pts)
    {
        auto *p = new TMyPoliLine(box.get());
        p->SetParent(box.get());
        p->SetBounds(L, T, p->Width(), p->Height());
        for (const TPoint &pt : pts)
            p->Add(TPoint(L + pt.X - p->Left(), T + pt.Y - p->Top()));
        p->SetRect();
        ed->InstallHandlers(p);
        return p;
    }
    // Client point of element point (x, y).
    static TPoint at(const TControl *c, int x, int y) { return TPoint(c->Left() + x, c->Top() + y); }

    std::unique_ptr<TMSB> box;
    std::unique_ptr<TMouseEdit> ed;
    std::vector<TEditRecord> records;
    TScriptedAnswerer answers;
};

} // namespace

TEST(GridSnap, NextGridLinePlusOneAndIdempotent)
{
    // Results lie one pixel past a multiple of the grid: 13 goes to 16 + 1 = 17 and 10 goes back
    // to 8 + 1 = 9. Snapped values such as 17, 9 and -7 stay where they are, and a grid of 0
    // leaves the value alone.
    struct Case {
        int value, grid, snapped;
    } cases[] = {{13, 8, 17}, {17, 8, 17}, {16, 8, 17}, {9, 8, 9},
                 {10, 8, 9},  {-6, 8, -7}, {-7, 8, -7}, {5, 0, 5}};
    for (const Case &c : cases)
        EXPECT_EQ(SnapToGridPlusOne(c.value, c.grid), c.snapped) << c.value;
    // Element drag: the reference point goes to the nearest grid line.
    for (int r : {36, 39, 40, 41, 43})
        EXPECT_EQ(r + TMouseEdit::SnapOffset(r, 8, 0), 40) << r;
    EXPECT_EQ(41 + TMouseEdit::SnapOffset(41, 8, 1), 41); // a snapped polyline stays
}

TEST(StatusCoords, PixelsAndMillimetres)
{
    CurCoordUnit = cuMetric;
    // The comma separates the two coordinates and is no decimal sign: 10 pixels show as 3 and 6
    // pixels as 2, both in whole millimetres.
    EXPECT_EQ(StatusCoordText(10, 6), QStringLiteral("<мм:3,2>"));
    CurCoordUnit = cuPixels;
    EXPECT_EQ(StatusCoordText(10, 6), QStringLiteral("<px:10,6>"));
}

TEST_F(MouseEditTest, SelectionListsAnElementOnceAndForgetsRemovedOnes)
{
    TLive *a = breaker(10, 10), *b = breaker(100, 10);
    TListOfSelect &sel = *box->ListOfSelect;
    // All measures of an empty list must be zero. Summing them checks the six in one line.
    EXPECT_EQ(sel.Left() + sel.Top() + sel.Width() + sel.Height() + sel.PctLeft() + sel.PctTop(), 0);
    sel.TopSel(); // nothing on an empty list
    EXPECT_EQ(sel.AddSel(a), 1);
    // The calls return the resulting count, so adding the same element again, by either method,
    // still gives 1.
    EXPECT_EQ(sel.AddSel(a), 1);
    EXPECT_EQ(sel.SetSel(a, true), 1);
    EXPECT_EQ(sel.SetSel(b, true), 2);
    // The width spans from the left edge of the first to the right edge of the last: 100 + 33 - 10
    // = 123. The picture's left is 10 plus the margin of 4.
    EXPECT_EQ(sel.Width(), 123);
    EXPECT_EQ(sel.PctLeft(), 14);
    b->SetTop(50);
    sel.VertCenterSel(); // the first stays, the others follow it
    EXPECT_EQ(a->Top(), 10);
    EXPECT_EQ(b->Top(), 10);
    // Deleting an element has to take it out of the list, which would otherwise hold a dangling
    // pointer.
    delete b;
    EXPECT_EQ(sel.Count(), 1);
    EXPECT_EQ(sel.RemoveSel(a), 0);
}

// The point (25, 25) lies inside the breaker, which covers 10 to 43 both ways. A plain click must
// leave an existing selection alone, too.
TEST_F(MouseEditTest, CtrlClickTogglesAndPlainClickDoesNotSelect)
{
    TLive *a = breaker(10, 10);
    click(25, 25, Qt::ControlModifier);
    EXPECT_TRUE(a->Select());
    EXPECT_EQ(box->ListOfSelect->Count(), 1);
    click(25, 25);
    EXPECT_TRUE(a->Select());
    EXPECT_TRUE(records.empty()); // a click moves nothing
    click(25, 25, Qt::ControlModifier);
    EXPECT_FALSE(a->Select());
    EXPECT_EQ(box->ListOfSelect->Count(), 0);
}

TEST_F(MouseEditTest, RubberBandTogglesWhatLiesWhollyInside)
{
    // The band runs from 40 to 200 across. The first two breakers fit inside it, while the third
    // spans 180 to 213 and sticks out. The fourth fits but is invisible, so it must not be taken.
    TLive *a = breaker(50, 50), *b = breaker(120, 50), *crossing = breaker(180, 50),
          *hidden = breaker(90, 100);
    hidden->SetInvisible(true);
    a->SetSelect(true);
    box->ListOfSelect->AddSel(a);
    // Starting at -1 shows whether the callback ran at all, since 0 would be a possible count.
    int actions = -1;
    ed->OnSelectAction = [&](int n) { actions = n; };
    // Up and to the left from the press point.
    drag(200, 160, 40, 40);
    // This one was selected beforehand, so the band switches it off while the other is switched
    // on, leaving one in the list.
    EXPECT_FALSE(a->Select());
    EXPECT_TRUE(b->Select());
    EXPECT_FALSE(crossing->Select());
    EXPECT_FALSE(hidden->Select());
    EXPECT_EQ(box->ListOfSelect->Count(), 1);
    EXPECT_EQ(actions, 1);
    // The gesture has to clean up after itself: the band is hidden and the mouse capture given up.
    EXPECT_FALSE(box->Shape->Visible());
    EXPECT_FALSE(box->Capture);
}

TEST_F(MouseEditTest, MoveSnapsToTheGridAndStaysThere)
{
    box->SetShowGrid(true);
    // Frame 33 x 33 at (16, 16): its centre reference lands on x = 40.
    TLive *a = breaker(16, 16);
    drag(30, 30, 37, 30);
    ASSERT_EQ(records.size(), 1u);
    const int left = a->Left();
    // The point that snaps is the centre of the frame, 33 / 2 rounded up to 17, and it belongs one
    // pixel past a grid line. A Left of 24 fits: 24 + 17 - 1 = 40, a multiple of 8.
    EXPECT_EQ((left + RoundHalfAway(33 / 2.0) - 1) % 8, 0);
    // Already in place: the smallest drag keeps it there and records nothing.
    records.clear();
    // A one-pixel drag snaps back to the same place. Without a net change there must be no record,
    // or undo would gain an empty step.
    drag(left + 14, 30, left + 15, 30);
    EXPECT_EQ(a->Left(), left);
    EXPECT_TRUE(records.empty());
    // With Shift the element follows the pointer exactly.
    drag(left + 14, 30, left + 17, 30, Qt::ShiftModifier);
    EXPECT_EQ(a->Left(), left + 3);
    ASSERT_EQ(records.size(), 1u);
    // The record holds differences, in the order left, top, width, height.
    EXPECT_EQ(records[0].Offsets, TRect(3, 0, 0, 0));
}

TEST_F(MouseEditTest, GroupMoveMakesOneRecordForTheSelection)
{
    ed->AllMove = true;
    // The drag starts on the first breaker only; the second has to follow because it is selected.
    // The grid is not turned on, so both move by exactly (10, 20).
    TLive *a = breaker(20, 20), *b = breaker(120, 20);
    for (TLive *e : {a, b}) {
        e->SetSelect(true);
        box->ListOfSelect->AddSel(e);
    }
    drag(35, 35, 45, 55);
    // One gesture makes one record listing both elements, so the whole move can be undone
    // together.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Offsets, TRect(10, 20, 0, 0));
    EXPECT_EQ(records[0].Controls.size(), 2u);
    EXPECT_EQ(a->Left(), 30);
    EXPECT_EQ(b->Left(), 130);
    EXPECT_EQ(b->Top(), 40);
}

TEST_F(MouseEditTest, LineEndResizeKeepsTenPixels)
{
    TLine *l = hline(20, 100, 100);
    // Near the right end of the picture.
    const TPoint end = at(l, 4 + 97, 6);
    drag(end.X, end.Y, end.X + 30, end.Y);
    EXPECT_EQ(l->PctWidth(), 130);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Offsets, TRect(0, 0, 30, 0));
    const TPoint end2 = at(l, 4 + 127, 6);
    drag(end2.X, end2.Y, end2.X - 300, end2.Y);
    // Pulling back by 300 would turn the line inside out. The element stops at 10 pixels overall,
    // which leaves 10 - 2 * 4 = 2 for the picture.
    EXPECT_EQ(l->PctWidth(), 10 - 2 * ElementBorderWidth);
}

TEST_F(MouseEditTest, PolylinePointsWithTheMouse)
{
    TMyPoliLine *p = poly(100, 100, {TPoint(0, 0), TPoint(100, 0), TPoint(100, 80)});
    // The position is worked out anew at each call, because an edit can move the polyline's corner
    // and with it the offsets of all its points.
    auto pt = [p](int i) { return TPoint(p->Left() + p->GetAPoint(i).X, p->Top() + p->GetAPoint(i).Y); };
    // Shift+click far from a vertex inserts one there, before the nearer end.
    const TPoint a = pt(0), b = pt(1);
    EXPECT_EQ(a, TPoint(100, 100));
    // The click is 70 from the first vertex and 30 from the second, far enough from both to
    // insert. The new vertex takes index 1 and the nearer old one moves to 2.
    click(a.X + 70, a.Y, Qt::ShiftModifier);
    ASSERT_EQ(p->Count(), 4);
    EXPECT_EQ(pt(1), TPoint(a.X + 70, a.Y));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Kind, edInsPoint);
    EXPECT_EQ(records[0].Index, 1);
    // Shift+click on a vertex deletes it.
    click(a.X + 70, a.Y, Qt::ShiftModifier);
    EXPECT_EQ(p->Count(), 3);
    EXPECT_EQ(records.back().Kind, edDelPoint);
    EXPECT_EQ(pt(1), b);
    // Dragging a vertex moves it.
    drag(b.X, b.Y, b.X + 20, b.Y + 30);
    EXPECT_EQ(records.back().Kind, edMovePoint);
    EXPECT_EQ(pt(1), TPoint(b.X + 20, b.Y + 30));
    // Moving one vertex must leave the others at their place on the canvas, even though their
    // stored offsets may change.
    EXPECT_EQ(pt(0), a);
    EXPECT_EQ(p->Count(), 3);
}

TEST_F(MouseEditTest, TwoPointPolylineKeepsItsPoints)
{
    TMyPoliLine *p = poly(100, 100, {TPoint(0, 0), TPoint(100, 0)});
    const TPoint v(p->Left() + p->GetAPoint(0).X, p->Top() + p->GetAPoint(0).Y);
    // A polyline needs two points to exist, so the delete is refused and leaves no record.
    click(v.X, v.Y, Qt::ShiftModifier);
    EXPECT_EQ(p->Count(), 2);
    EXPECT_TRUE(records.empty());
}

TEST_F(MouseEditTest, PlacingFromThePaletteOnTheCanvas)
{
    bool back = false;
    PaletteChoice.tbElement = 420;
    PaletteChoice.OnReturnToPointer = [&] { back = true; };
    click(200, 150);
    // The cast resets the pointer for each control that is something else, so it stays null when
    // no breaker is found and the assertion below catches that.
    TLive *b = nullptr;
    for (TControl *c : box->ControlList())
        if ((b = dynamic_cast<TLive *>(c)))
            break;
    ASSERT_NE(b, nullptr);
    // On empty canvas the corner of the element, margin included, goes to the click. On a line it
    // is the picture that starts there.
    EXPECT_EQ(b->Left(), 200);
    EXPECT_EQ(b->Top(), 150);
    EXPECT_EQ(b->PctLeft(), ElementBorderWidth);
    EXPECT_EQ(b->PctTop(), ElementBorderWidth);
    EXPECT_EQ(b->Width(), b->PctWidth() + 2 * ElementBorderWidth);
    EXPECT_TRUE(back);
    // Placing without Shift uses the tool up: the choice falls back to 0, the pointer, and the
    // callback lets the palette follow.
    EXPECT_EQ(PaletteChoice.tbElement, 0);
    EXPECT_TRUE(records.empty()); // placing records nothing
    // With Shift the tool stays for the next element.
    PaletteChoice.tbElement = 420;
    click(300, 150, Qt::ShiftModifier);
    EXPECT_EQ(PaletteChoice.tbElement, 420);
    // A kind without a class places nothing.
    PaletteChoice.tbElement = 245;
    // The count is taken just before the click, so the check does not depend on how many elements
    // were placed earlier.
    const int n = box->ControlCount();
    click(400, 50);
    EXPECT_EQ(box->ControlCount(), n);
}

TEST_F(MouseEditTest, PlacingOnALineCentresOnItsBand)
{
    TLine *l = hline(50, 200, 200);
    PaletteChoice.tbElement = 420;
    // The line's picture is 5 high and starts at 4, so y = 6 falls on the band itself and the
    // click counts as one on the line.
    const TPoint p = at(l, 4 + 60, 6);
    click(p.X, p.Y);
    TLive *b = nullptr;
    for (TControl *c : box->ControlList())
        if ((b = dynamic_cast<TLive *>(c)))
            break;
    ASSERT_NE(b, nullptr);
    // The new element takes its direction and its level from the line under it.
    EXPECT_EQ(b->TypeHV(), hvHorizontal);
    const TRect pic = b->GetPictBoundsRect();
    const TRect band = l->GetPictBoundsRect();
    // Picture left at the click, centred across the band.
    EXPECT_EQ(pic.Left, p.X);
    EXPECT_EQ(pic.Top + pic.Height() / 2, band.Top + band.Height() / 2);
    EXPECT_EQ(b->MyLevel(), l->MyLevel());
    EXPECT_EQ(PaletteChoice.tbElement, 0);
}

TEST_F(MouseEditTest, PolylineToolDrawsAndPlaces)
{
    PaletteChoice.tbElement = 15;
    // Clicks with Shift add points and keep the drawing open; the click without it adds the last
    // point and creates the polyline. Three clicks therefore give three points.
    click(100, 100, Qt::ShiftModifier);
    click(200, 100, Qt::ShiftModifier);
    click(200, 180);
    TMyPoliLine *p = nullptr;
    for (TControl *c : box->ControlList())
        if ((p = dynamic_cast<TMyPoliLine *>(c)))
            break;
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 3);
    EXPECT_EQ(TPoint(p->Left() + p->GetAPoint(0).X, p->Top() + p->GetAPoint(0).Y), TPoint(100, 100));
    EXPECT_EQ(TPoint(p->Left() + p->GetAPoint(2).X, p->Top() + p->GetAPoint(2).Y), TPoint(200, 180));
    EXPECT_EQ(PaletteChoice.tbElement, 0);
    // The points collected while drawing must be dropped, or the next polyline would begin with
    // them.
    EXPECT_TRUE(box->DrawPoints.empty());
}

TEST_F(MouseEditTest, DoubleClickCyclesALiveElement)
{
    TLive *a = breaker(10, 10);
    a->SetOwnValue(0);
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        ed->CompDblClick(a);
        seen.push_back(a->OwnValue());
    }
    // Starting from 0, every double click flips the state between 1 and 0.
    EXPECT_EQ(seen, (std::vector<double>{1, 0, 1}));
}

TEST_F(MouseEditTest, RightButtonOpensTheDialogOfTheKind)
{
    TLive *a = breaker(10, 10);
    int opened = 0;
    // The handler counts only calls for this very breaker, so an opening for another element would
    // leave the count at 0.
    RegisterEditorClass(420, [&](TMyControl *e, QWidget *) { opened += e == a; });
    mouse(QEvent::MouseButtonPress, 25, 25, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonRelease, 25, 25, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(opened, 1);
    // The registry is global and the handler captured local variables, so it is cleared before
    // they go out of scope.
    RegisterEditorClass(420, {});
}

namespace
{

// The constructor's bounds are not the placing's: on the empty canvas and on
// a line the picture lands at its place, grown by the margin.
TEST_F(MouseEditTest, PlacedBoundsComeFromThePictureNotTheConstructor)
{
    RegisterClass(TZeroPictLive::StaticClass());
    struct Case {
        const char *where;
        bool onLine;
    } cases[] = {{"canvas", false}, {"line", true}};
    for (const Case &c : cases) {
        PaletteChoice.tbElement = 420;
        TLine *l = c.onLine ? hline(50, 200, 200) : nullptr;
        const TPoint p = l ? at(l, 4 + 60, 6) : TPoint(200, 150);
        click(p.X, p.Y);
        TZeroPictLive *b = nullptr;
        for (TControl *ctl : box->ControlList())
            if (auto *z = dynamic_cast<TZeroPictLive *>(ctl))
                b = z;
        ASSERT_NE(b, nullptr) << c.where;
        const int D = ElementBorderWidth;
        // The picture has moved from the constructor's (0, 0) to the margin, while its size of 25
        // x 25 is kept. Width and height must then be 25 plus two margins.
        EXPECT_EQ(TRect(b->PctLeft(), b->PctTop(), b->PctWidth(), b->PctHeight()), TRect(D, D, 25, 25))
            << c.where;
        EXPECT_EQ(b->Width(), 25 + 2 * D) << c.where;
        EXPECT_EQ(b->Height(), 25 + 2 * D) << c.where;
        if (!l) {
            EXPECT_EQ(TPoint(b->Left(), b->Top()), TPoint(200, 150));
        } else {
            // Centred across the band of the line.
            const TRect band = l->GetPictBoundsRect(), pic = b->GetPictBoundsRect();
            EXPECT_EQ(pic.Left, p.X);
            EXPECT_EQ(pic.Top + pic.Height() / 2, band.Top + band.Height() / 2);
        }
        // Both go before the next case, so its search finds only the element it placed itself.
        delete b;
        delete l;
    }
    RegisterClass(TLive::StaticClass());
}

TEST_F(MouseEditTest, NewElementsTakeTheStoredTemplateOfTheirKind)
{
    // The template carries a hint that should be copied, and picture bounds without the margin
    // that should be corrected, so the test can tell which parts of it are taken over.
    TLive tmpl(nullptr);
    tmpl.SetMyHint(QStringLiteral("Ввод 10 кВ"));
    tmpl.SetPictBounds(0, 0, 25, 25); // a template from an older file
    QStringList asked;
    // The key joins the class name and the kind number. Null means that no template is stored for
    // the kind.
    ed->TemplateFor = [&](const QString &key) -> TComponent * {
        asked << key;
        return key == QStringLiteral("TLive.420") ? &tmpl : nullptr;
    };
    PaletteChoice.tbElement = 420;
    click(200, 150);
    TLine *l = hline(50, 300, 200);
    PaletteChoice.tbElement = 420;
    const TPoint p = at(l, 4 + 60, 6);
    click(p.X, p.Y);
    std::vector<TLive *> placed;
    for (TControl *c : box->ControlList())
        if (auto *b = dynamic_cast<TLive *>(c))
            placed.push_back(b);
    ASSERT_EQ(placed.size(), 2u);
    // The template is asked for once per placing, both on empty canvas and on a line.
    EXPECT_EQ(asked, QStringList({QStringLiteral("TLive.420"), QStringLiteral("TLive.420")}));
    for (TLive *b : placed) {
        EXPECT_EQ(b->MyHint(), QStringLiteral("Ввод 10 кВ"));
        EXPECT_EQ(b->PctLeft(), ElementBorderWidth);
        EXPECT_EQ(b->Width(), 25 + 2 * ElementBorderWidth);
    }
    // The place is the click's, not the template's.
    EXPECT_EQ(TPoint(placed[0]->Left(), placed[0]->Top()), TPoint(200, 150));
    EXPECT_EQ(placed[1]->GetPictBoundsRect().Left, p.X);
}

TEST_F(MouseEditTest, APicturePlacesOnlyWithAReadableFile)
{
    // The first case would load successfully, so the empty file name alone must stop the placing.
    // The second has a name but fails to load, and the third passes both steps.
    struct Case {
        QString file;
        bool loads;
        bool placed;
    } cases[] = {{QString(), true, false}, // dialog cancelled
                 {QStringLiteral("/tmp/x/насос.bmp"), false, false},
                 {QStringLiteral("/tmp/x/насос.bmp"), true, true}};
    for (const Case &c : cases) {
        QString loaded;
        ed->ChoosePicture = [&] { return c.file; };
        ed->LoadPicture = [&](TMyControl *, const QString &f) {
            loaded = f;
            return c.loads;
        };
        PaletteChoice.tbElement = 10;
        const int before = box->ControlCount();
        click(100, 100);
        // A failed load must not leave an empty picture element behind, so the count of controls
        // is compared and not just the loaded name.
        EXPECT_EQ(box->ControlCount(), before + (c.placed ? 1 : 0)) << c.file.toStdString();
        EXPECT_EQ(loaded, c.file);
        // The tool is given back in all three cases, also when nothing was placed.
        EXPECT_EQ(PaletteChoice.tbElement, 0);
    }
}

TEST_F(MouseEditTest, EachGestureShowsItsCursorAndReturnsToTheDefault)
{
    TLive *a = breaker(20, 20);
    TLine *l = hline(20, 200, 100);
    TMyPoliLine *p = poly(300, 100, {TPoint(0, 0), TPoint(100, 0), TPoint(100, 80)});
    // The start points are worked out before the loop, and each case grabs a different object, so
    // the one-pixel move of one case cannot spoil the next.
    const TPoint vertex(p->Left() + p->GetAPoint(1).X, p->Top() + p->GetAPoint(1).Y);
    const TPoint lineEnd = at(l, 4 + 97, 6);
    struct Case {
        const char *what;
        TPoint from;
        bool panning;
        int cursor;
    } cases[] = {{"move", TPoint(a->Left() + 15, a->Top() + 15), false, crDrag},
                 {"line end", lineEnd, false, crSizeAll},
                 {"vertex", vertex, false, crSizeAll},
                 {"panning", TPoint(500, 350), true, crPanning}};
    for (const Case &c : cases) {
        // With this flag set a press on empty canvas pans the view; without it the same press
        // would start something else.
        ed->Move = c.panning;
        press(c.from.X, c.from.Y);
        EXPECT_EQ(box->GestureCursor(), c.cursor) << c.what;
        // The gesture's cursor is set for the whole application, so it holds while the pointer
        // leaves the element. One left behind after the release would stay for good, which the
        // null check below rules out.
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, true) << c.what;
        mouse(QEvent::MouseMove, c.from.X + 1, c.from.Y, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        release(c.from.X + 1, c.from.Y);
        EXPECT_EQ(box->GestureCursor(), crDefault) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    }
    EXPECT_EQ(CursorForId(crPanning).shape(), Qt::ClosedHandCursor);
}

TEST_F(MouseEditTest, RightButtonWithTheNewEditorSelectsAndOpensTheInspector)
{
    TLive *a = breaker(10, 10);
    ed->EditComp = true;
    TMyControl *inspected = nullptr;
    int count = -1;
    ed->OnGroupInspector = [&](TMyControl *e) { inspected = e; };
    ed->OnSelectAction = [&](int n) { count = n; };
    // The press alone has to do the work, as no release is sent. With the new editor on, it
    // selects the element and opens the inspector for it.
    mouse(QEvent::MouseButtonPress, 25, 25, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(a->Select());
    EXPECT_EQ(inspected, a);
    EXPECT_EQ(count, 1);
}

// A horizontal bus fed to a vertical line: a chain to show and select.
class MouseEditTopoTest : public MouseEditTest
{
protected:
    void SetUp() override
    {
        // The base part comes first, because it creates the canvas and the editor used below.
        MouseEditTest::SetUp();
        bus = hline(50, 100, 300);
        bus->SetShape(ltHorizontalB);
        bus->SetURI(1);
        feeder = new TLine(box.get());
        feeder->SetShape(ltVerticalA);
        feeder->SetPictBounds(ElementBorderWidth, ElementBorderWidth, 5, 150);
        // The feeder's picture starts at y = 104 + 4 = 108, inside the bus picture, which covers
        // 104 to 109. This overlap is what connects the two.
        feeder->SetBounds(bus->Left() + 100, bus->Top() + 4, 13, 158);
        feeder->SetParent(box.get());
        feeder->SetURI(2);
        ed->InstallHandlers(feeder);
        other = breaker(500, 300);
        // The topology is built once all elements have their place and number. A test that adds or
        // changes an element has to build it again.
        box->BuildTopo();
        ed->ViewTopo = true;
        ed->TopoColoring = true;
    }
    TLine *bus = nullptr, *feeder = nullptr;
    TLive *other = nullptr;
};

TEST_F(MouseEditTopoTest, ClicksShowHideAndSelectTheChain)
{
    ASSERT_FALSE(box->Topology()->Empty());
    ed->SelectTopo = true;
    const TPoint onBus = at(bus, 4 + 20, 6);
    const TRect busBefore = bus->BoundsRect();
    click(onBus.X, onBus.Y);
    ASSERT_TRUE(box->ChainShown());
    // Only the bus was clicked; the feeder is coloured and selected because it belongs to the same
    // chain. The separate breaker stays out.
    EXPECT_EQ(bus->NTopoColor(), TopoColorChain);
    EXPECT_EQ(feeder->NTopoColor(), TopoColorChain);
    EXPECT_TRUE(bus->Select());
    EXPECT_TRUE(feeder->Select());
    EXPECT_FALSE(other->Select());
    EXPECT_EQ(bus->BoundsRect(), busBefore); // nothing is dragged in the view
    EXPECT_TRUE(records.empty());
    // The right button unselects and hides the chain.
    mouse(QEvent::MouseButtonPress, onBus.X, onBus.Y, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonRelease, onBus.X, onBus.Y, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(box->ChainShown());
    EXPECT_EQ(bus->NTopoColor(), 0);
    EXPECT_FALSE(bus->Select());
    EXPECT_EQ(box->ListOfSelect->Count(), 0);
    // Ctrl+Alt on a bus traces from the bus at the pressed element point.
    TMyComponent *traced = nullptr;
    TPoint tracedAt;
    ed->OnTraceBusToBus = [&](TMyComponent *b, TPoint pt) {
        traced = b;
        tracedAt = pt;
    };
    click(onBus.X, onBus.Y, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(traced, bus);
    // The point is passed in element coordinates, (24, 6), and not as the canvas position of the
    // click.
    EXPECT_EQ(tracedAt, TPoint(4 + 20, 6));
    EXPECT_FALSE(box->ChainShown());
    // Another view than the bus colouring: a left press does nothing at all.
    ed->TopoColoring = false;
    click(onBus.X, onBus.Y);
    EXPECT_FALSE(box->ChainShown());
    EXPECT_EQ(bus->BoundsRect(), busBefore);
}

TEST_F(MouseEditTopoTest, CtrlClickAddsAChainToTheShownOnes)
{
    // This line touches nothing else and so forms a chain of its own. It lies below the 400-pixel
    // viewport, which does not matter, because the events are sent straight to the viewport
    // widget.
    TLine *apart = hline(50, 400, 200);
    apart->SetURI(3);
    box->BuildTopo();
    ed->SelectTopo = true;
    const TPoint onBus = at(bus, 4 + 20, 6), onApart = at(apart, 4 + 20, 6);
    click(onBus.X, onBus.Y);
    ASSERT_EQ(bus->NTopoColor(), TopoColorChain);
    click(onApart.X, onApart.Y, Qt::ControlModifier);
    EXPECT_EQ(bus->NTopoColor(), TopoColorChain);
    EXPECT_EQ(feeder->NTopoColor(), TopoColorChain);
    EXPECT_EQ(apart->NTopoColor(), TopoColorChain);
    EXPECT_EQ(box->Topology()->ShowChainList().size(), 2u);
    EXPECT_TRUE(bus->Select());
    EXPECT_TRUE(apart->Select());
    // Without Ctrl the shown chains make way for the new one.
    click(onApart.X, onApart.Y);
    // The earlier chain loses its selection along with its colour, so the two never disagree.
    EXPECT_EQ(bus->NTopoColor(), 0);
    EXPECT_FALSE(bus->Select());
    EXPECT_EQ(apart->NTopoColor(), TopoColorChain);
    EXPECT_EQ(box->Topology()->ShowChainList().size(), 1u);
}

TEST_F(MouseEditTopoTest, ContainerFrameMarksWhereTheLinesCrossIt)
{
    // A knife on a line: the line runs out through the left and right edges.
    bus->SetShape(ltHorizontalA);
    auto *b = new TOff_Knife(box.get());
    b->SetParent(box.get());
    b->SetShape(ltOff_KnifeHorizontal);
    b->SetPictBounds(ElementBorderWidth, ElementBorderWidth, 20, 20);
    // The knife's picture covers y 97 to 117 and so lies across the line's band at 104 to 109. The
    // line runs from 54 to 354 and sticks out on both sides.
    b->SetBounds(250, 97 - ElementBorderWidth, 20 + 2 * ElementBorderWidth, 20 + 2 * ElementBorderWidth);
    b->SetURI(3);
    box->BuildTopo();
    TListOfSelect &sel = *box->ListOfSelect;
    b->SetSelect(true);
    sel.AddSel(b);
    sel.SetAsContainer(true);
    const TRect frame = sel.Shape()->BoundsRect();
    // The frame stands 10 pixels off the element on every side, here 240 to 288 across.
    EXPECT_EQ(frame,
              TRect(b->Left() - 10, b->Top() - 10, b->Left() + b->Width() + 10, b->Top() + b->Height() + 10));
    EXPECT_EQ(sel.Shape()->Parent(), box.get());
    ASSERT_EQ(sel.ContLineTopo().size(), 2u);
    const TRect band = bus->GetPictBoundsRect();
    // Edge 0 is the left one and edge 2 the right one, and the crossings come in that order.
    const int edges[] = {0, 2};
    for (std::size_t i = 0; i < 2; ++i) {
        const TContLineRec &r = sel.ContLineTopo()[i];
        EXPECT_EQ(r.Line, bus);
        EXPECT_EQ(r.Edge, edges[i]);
        // Crossings are stored relative to the frame, so its top is subtracted from the band. The
        // one on the right edge starts at the frame's last pixel column, its width minus one.
        EXPECT_EQ(r.Rect.Top, band.Top - frame.Top);
        EXPECT_EQ(r.Rect.Bottom, band.Bottom - frame.Top);
        EXPECT_EQ(r.Rect.Left, i == 0 ? 0 : frame.Width() - 1);
    }
    // The frame paints a sign around each crossing.
    const QImage &img = box->ClientImage();
    const TRect &left = sel.ContLineTopo()[0].Rect;
    // The pixel lies just beside the crossing, where the sign is drawn; the point (5, 5) supplies
    // the plain background to compare with.
    EXPECT_NE(img.pixelColor(frame.Left + left.Right + 4 - 1, frame.Top + left.Top - 4),
              img.pixelColor(5, 5));
    // Leaving container mode drops them; without a valid topology there are none.
    sel.SetAsContainer(false);
    EXPECT_TRUE(sel.ContLineTopo().empty());
    box->DropTopology();
    sel.SetAsContainer(true);
    // Without a topology the crossings cannot be found, but the frame itself depends only on the
    // selection and has to stay the same.
    EXPECT_TRUE(sel.ContLineTopo().empty());
    EXPECT_EQ(sel.Shape()->BoundsRect(), frame);
}

TEST_F(MouseEditTest, ZoomPulsesTheRefresherAndAColourChangeRebuildsTheGrid)
{
    int pulses = 0;
    box->OnScaleChanged = [&] { ++pulses; };
    box->SetScale(150);
    box->SetScale(150);
    box->SetScale(100);
    // Setting 150 a second time changes nothing and must not pulse, so three calls give two
    // pulses.
    EXPECT_EQ(pulses, 2);

    box->SetShowGrid(true);
    box->SetColor(TColor(0x00FF0000)); // blue
    ASSERT_FALSE(box->Grid()->Bitmap().isNull());
    // A pixel between the grid lines shows the new background.
    EXPECT_EQ(box->Grid()->Bitmap().pixelColor(4, 4), QColor(0, 0, 255));
    EXPECT_EQ(box->VexCanvas()->Brush()->Color(), TColor(0x00FF0000));
}

TEST_F(MouseEditTest, ColourListChangesReachTheElements)
{
    TColorList colours;
    const int index = colours.AddColor(QStringLiteral("110 кВ"), clBlue);
    // The global list is pointed at a local one for the length of the test and has to be put back
    // before that is destroyed.
    TColorList *saved = ElementColorList;
    ElementColorList = &colours;
    TLine *a = hline(10, 10, 100);
    // The line refers to the colour by its index in the list. That is why a changed entry can
    // reach it without touching the line itself.
    a->SetNColor1(index);
    EXPECT_EQ(a->Color_ON(), clBlue);
    colours.PutColor(index, clRed);
    box->ColorChanged();
    EXPECT_EQ(a->Color_ON(), clRed);
    ElementColorList = saved;
}

} // namespace

// The editing gives the canvas and every element handlers that call into it:
// when it goes, none stays behind, on shown and layer-hidden elements alike,
// also in the middle of a drag.
TEST_F(MouseEditTest, HandlersGoWithTheEditing)
{
    TLive *shown = breaker(16, 16);
    // A hidden element has its handlers set aside, so clearing only the active ones would miss
    // them. They would come back once it is shown again.
    TLive *hidden = breaker(100, 16);
    hidden->SetInvisible(true);
    press(30, 30); // a drag begins: the element takes move and release handlers
    ASSERT_TRUE(bool(shown->OnMouseDown));
    ASSERT_TRUE(bool(shown->OnMouseUp));
    ASSERT_TRUE(bool(box->OnSelectAction));

    // The editor is destroyed while the button is still down, when the temporary move and release
    // handlers are installed as well.
    ed.reset();
    for (TLive *e : {shown, hidden}) {
        e->SetInvisible(false); // a hidden element gets its kept handlers back
        EXPECT_FALSE(bool(e->OnMouseDown));
        EXPECT_FALSE(bool(e->OnDblClick));
        EXPECT_FALSE(bool(e->OnMouseMove));
        EXPECT_FALSE(bool(e->OnMouseUp));
    }
    EXPECT_FALSE(bool(box->OnMouseDown));
    EXPECT_FALSE(bool(box->OnSelectAction));
    EXPECT_FALSE(bool(box->OnPlacePolyline));
    EXPECT_FALSE(bool(box->OnVertexMoved));
    // The unfinished drag, a click on the second breaker and one on empty canvas are played
    // without an editor. Nothing is asserted: a handler left behind would call into the destroyed
    // object here.
    release(30, 30);
    click(130, 30);
    click(300, 300);
}
