/*
 * Drives TShapeCanvas by sending it Qt mouse and key events or calling its methods, then compares
 * the shapes, the selection and the rendered pixels. Points are written in picture coordinates and
 * the mouse helper adds the ruler offset, while the shape numbers given by MultiSel and Current
 * start from 1. Most tests share a fixture in which the canvas works on a picture through a
 * pointer, so a test may change either side. The last test renders equal pictures with and without
 * the layer cache and requires the same image after each change.
 */
#include "foundation/VexDialogs.h"
#include "platform/vcl/Graphics.h"
#include "properties/ShapeCanvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>

#include <gtest/gtest.h>

namespace
{

constexpr int R = TShapeCanvas::RulerSize;

// Sends one left-button event at a picture point. sendEvent is synchronous, so the canvas has
// handled it when this returns. A move carries no held button, even between press and release, so
// the drag tests rely on the canvas remembering the press itself.
void mouse(QWidget *w, QEvent::Type type, TPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPointF local(p.X + R, p.Y + R);
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b, mods);
    QApplication::sendEvent(w, &e);
}

void click(QWidget *w, TPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, p, mods);
    mouse(w, QEvent::MouseButtonRelease, p, mods);
}

// Returns whether the canvas consumed the key: a QKeyEvent starts accepted, and the default
// QWidget handler ignores it. nativeKey travels as the native virtual key, which is what can tell
// the two Shift keys apart.
bool key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 nativeKey = 0)
{
    QKeyEvent e(QEvent::KeyPress, k, mods, 0, nativeKey, 0);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// Expects l <= r and t <= b, as PtA becomes the top left corner and PtB the bottom right one; the
// other fields keep their defaults.
TLigne rect(int l, int t, int r, int b)
{
    TLigne s;
    s.TypeFigure = Rect_;
    s.PtA = {l, t};
    s.PtB = {r, b};
    return s;
}

class ShapeCanvasTest : public ::testing::Test
{
protected:
    // Declared before the canvas, which keeps a pointer to it, and therefore destroyed after it.
    TShapePicture pic;
    TShapeCanvas canvas{&pic};
    TScriptedAnswerer answers;
};

TEST_F(ShapeCanvasTest, NewRectangleIsCentredOnTheSnappedPointer)
{
    canvas.SetTool(tlRect);
    mouse(&canvas, QEvent::MouseMove, {47, 52});
    click(&canvas, {47, 52});
    ASSERT_EQ(canvas.Shapes().size(), 1u);
    // The pointer (47, 52) snaps to (40, 60), the nearest multiples of 20, and the new 60 by 60
    // box reaches 30 to each side of that point.
    EXPECT_EQ(canvas.Shapes()[0].PtA, TPoint(10, 30));
    EXPECT_EQ(canvas.Shapes()[0].PtB, TPoint(70, 90));
    EXPECT_EQ(canvas.Tool(), tlNone) << "the rectangle tool is released on mouse up";
}

TEST_F(ShapeCanvasTest, CtrlSelectionDeletesExactlyTheChosenShapes)
{
    for (int i = 0; i < 6; ++i)
        canvas.Shapes().push_back(rect(i * 100, 0, i * 100 + 50, 50));
    click(&canvas, {4 * 100 + 25, 25}, Qt::ControlModifier);
    click(&canvas, {1 * 100 + 25, 25}, Qt::ControlModifier);
    // Numbers start from 1 and keep the order of the clicks: index 4 gives 5, index 1 gives 2.
    EXPECT_EQ(canvas.MultiSel(), (std::vector<int>{5, 2}));
    EXPECT_TRUE(key(&canvas, Qt::Key_Delete));
    ASSERT_EQ(canvas.Shapes().size(), 4u);
    // The shapes at 400 and 100 are gone. Erasing by number shifts all later shapes down, so a
    // deletion that ignored this could remove a wrong neighbour.
    const int lefts[] = {0, 200, 300, 500};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(canvas.Shapes()[std::size_t(i)].PtA.X, lefts[i]);
    EXPECT_TRUE(canvas.MultiSel().empty());
}

TEST_F(ShapeCanvasTest, CtrlClickOnASelectedShapeDropsIt)
{
    canvas.Shapes() = {rect(0, 0, 50, 50), rect(100, 0, 150, 50)};
    click(&canvas, {25, 25}, Qt::ControlModifier);
    click(&canvas, {125, 25}, Qt::ControlModifier);
    click(&canvas, {25, 25}, Qt::ControlModifier);
    EXPECT_EQ(canvas.MultiSel(), (std::vector<int>{2}));
    // Current is 0 when no single shape is current, although shape 2 is still in the multiple
    // selection.
    EXPECT_EQ(canvas.Current(), 0);
}

TEST_F(ShapeCanvasTest, SelectionGrowsPastTheOldLimits)
{
    for (int i = 0; i < 130; ++i)
        canvas.Shapes().push_back(rect(i, 0, i + 5, 5));
    canvas.SelectAll();
    EXPECT_EQ(canvas.MultiSel().size(), 130u);
    canvas.CopyObj();
    canvas.PasteObj(0, 0);
    EXPECT_EQ(canvas.Shapes().size(), 260u);
    // Still 130 and not 260: the pasted copies are not added on top of the old selection.
    EXPECT_EQ(canvas.MultiSel().size(), 130u);
}

TEST_F(ShapeCanvasTest, DuplicateAddsAShiftedSelectedCopy)
{
    canvas.Shapes() = {rect(10, 10, 50, 50)};
    click(&canvas, {30, 30});
    ASSERT_EQ(canvas.Current(), 1);
    canvas.Duplicate();
    ASSERT_EQ(canvas.Shapes().size(), 2u);
    // The copy is moved by 20 in both directions, and the selection passes from shape 1 to the
    // copy, number 2.
    EXPECT_EQ(canvas.Shapes()[1].PtA, TPoint(30, 30));
    EXPECT_EQ(canvas.Shapes()[1].PtB, TPoint(70, 70));
    EXPECT_EQ(canvas.MultiSel(), (std::vector<int>{2}));
}

TEST_F(ShapeCanvasTest, SortPutsTheLargeShapeBehind)
{
    TLigne circle = rect(40, 40, 50, 50);
    circle.TypeFigure = Eclipse_;
    canvas.Shapes() = {circle, rect(0, 0, 200, 200)};
    canvas.SortBySize();
    // Later shapes are painted over earlier ones, so the 200 by 200 rectangle must come first or
    // it would cover the small circle.
    EXPECT_EQ(canvas.Shapes()[0].TypeFigure, Rect_);
    EXPECT_EQ(canvas.Shapes()[1].TypeFigure, Eclipse_);
}

TEST_F(ShapeCanvasTest, RightShiftRemovesVerticesDownToThree)
{
    TLigne poly;
    poly.TypeFigure = Polygon_;
    poly.Coordinates = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    canvas.Shapes() = {poly};
    // Qt::Key_Shift is the same for both sides and a mouse event carries just ShiftModifier. The
    // canvas therefore has to take the side from the native key here and remember it for the
    // clicks that follow.
    key(&canvas, Qt::Key_Shift, Qt::ShiftModifier, 0xffe2);
    EXPECT_EQ(canvas.ShiftSide(), shRight);
    click(&canvas, {100, 100}, Qt::ShiftModifier);
    EXPECT_EQ(canvas.Shapes()[0].CorLen(), 3);
    click(&canvas, {150, 50}, Qt::ShiftModifier);
    // Three vertices are the least a polygon may have, so this second click removes nothing.
    EXPECT_EQ(canvas.Shapes()[0].CorLen(), 3);
    key(&canvas, Qt::Key_Shift, Qt::ShiftModifier, 0xffe1);
    EXPECT_EQ(canvas.ShiftSide(), shLeft);
    click(&canvas, {150, 50}, Qt::ShiftModifier);
    EXPECT_EQ(canvas.Shapes()[0].CorLen(), 4) << "the left Shift adds a vertex";
}

TEST_F(ShapeCanvasTest, BoxCornerCannotPassTheOtherOneButLineEndsCross)
{
    // With snapping off the dragged points land exactly where the pointer is, which the
    // comparisons below need.
    canvas.Snap = false;
    TLigne line;
    line.PtA = {300, 300};
    line.PtB = {400, 300};
    canvas.Shapes() = {rect(10, 10, 50, 50), line};
    mouse(&canvas, QEvent::MouseButtonPress, {10, 10});
    mouse(&canvas, QEvent::MouseMove, {60, 60});
    mouse(&canvas, QEvent::MouseButtonRelease, {60, 60});
    // The corner was dragged to (60, 60), past the opposite one at (50, 50), so the move is
    // refused and PtA keeps its old value.
    EXPECT_EQ(canvas.Shapes()[0].PtA, TPoint(10, 10));
    mouse(&canvas, QEvent::MouseButtonPress, {300, 300});
    mouse(&canvas, QEvent::MouseMove, {450, 300});
    mouse(&canvas, QEvent::MouseButtonRelease, {450, 300});
    // A line has no left or right end to preserve, so its start may pass 400 and stop at 450.
    EXPECT_EQ(canvas.Shapes()[1].PtA, TPoint(450, 300));
}

TEST_F(ShapeCanvasTest, CanvasConsumesCtrlKeysOnShapes)
{
    canvas.Shapes() = {rect(10, 10, 50, 50)};
    // The order matters: Ctrl+A supplies the selection that Ctrl+X cuts, and the cut supplies what
    // Ctrl+V brings back.
    EXPECT_TRUE(key(&canvas, Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(canvas.MultiSel().size(), 1u);
    EXPECT_TRUE(key(&canvas, Qt::Key_X, Qt::ControlModifier));
    EXPECT_TRUE(canvas.Shapes().empty());
    EXPECT_TRUE(key(&canvas, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(canvas.Shapes().size(), 1u);
}

TEST_F(ShapeCanvasTest, DeletingWithoutSelectionWarns)
{
    // The warning is answered from this queue, so it does not wait for a user.
    answers.Queue(mrOk);
    canvas.DeleteSelected();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Невозможно удалить фигуру!"));
    EXPECT_EQ(answers.LastAsked().Caption, QStringLiteral("Фигура не выделена!"));
}

// The mask drops the byte above the three colour channels, so the result compares directly with
// constants such as clWhite.
TColor pixel(const QImage &img, int x, int y)
{
    return fromQColor(img.pixelColor(x, y)) & 0xFFFFFF;
}

TEST_F(ShapeCanvasTest, ThickDashedLineIsDashedAcrossItsWidth)
{
    pic.GridStep = 1000; // no grid lines in the probes
    TLigne l;
    l.PtA = {10, 50};
    l.PtB = {190, 50};
    l.LineStyle = 1;
    l.LineWidth = 4;
    canvas.Shapes() = {l};
    const QImage img = canvas.Render();
    // Each row has 180 probed pixels. More than 40 black ones show that the stroke reaches the
    // row, fewer than 170 that the gaps do too; a thin dashed line or a solid thick one would fail
    // in some row.
    for (int y = 50; y <= 54; ++y) {
        int black = 0;
        for (int x = 10; x < 190; ++x)
            black += pixel(img, x, y) == clBlack;
        EXPECT_GT(black, 40) << y;
        EXPECT_LT(black, 170) << y << ": gaps of the dashes";
    }
    EXPECT_EQ(pixel(img, 100, 56), clWhite);
}

TEST_F(ShapeCanvasTest, RadialFiguresFillTheirPart)
{
    struct Case {
        TTypeFigure type;
        TColor inTriangle, inSegment, outside;
    };
    const Case cases[] = {{Arc_, clWhite, clWhite, clWhite},
                          {Chord_, clWhite, clBlack, clWhite},
                          {Pie_, clBlack, clBlack, clWhite}};
    pic.GridStep = 1000;
    for (const Case &c : cases) {
        TLigne s = rect(0, 0, 100, 100);
        s.TypeFigure = c.type;
        // The circle has its centre at (50, 50) and radius 50, and the two points bound its upper
        // right quarter.
        s.PtC = {100, 50};
        s.PtD = {50, 0};
        canvas.Shapes() = {s};
        const QImage img = canvas.Render();
        // Relative to the centre, (70, 30) is 20 right and 20 up; 20 + 20 is below 50, so it lies
        // on the centre's side of the chord. For (80, 22) the sum is 30 + 28 = 58 and the distance
        // about 41, so it lies between chord and arc. The point (25, 75) is inside the circle but
        // in the opposite quarter.
        EXPECT_EQ(pixel(img, 70, 30), c.inTriangle) << c.type;
        EXPECT_EQ(pixel(img, 80, 22), c.inSegment) << c.type;
        EXPECT_EQ(pixel(img, 25, 75), c.outside) << c.type;
    }
}

TEST_F(ShapeCanvasTest, NotXorPenInvertsWhatLiesBelow)
{
    pic.GridStep = 1000;
    TLigne back = rect(0, 0, 100, 100);
    TLigne line;
    // The line starts over the black rectangle and runs on over the white background, so one
    // render shows both results. With a black pen, NOT (below XOR 0) is the plain inverse of what
    // lies below.
    line.PtA = {0, 50};
    line.PtB = {200, 50};
    line.LineMode = 15;
    line.LineWidth = 1;
    canvas.Shapes() = {back, line};
    const QImage img = canvas.Render();
    EXPECT_EQ(pixel(img, 50, 50), clWhite) << "black below";
    EXPECT_EQ(pixel(img, 150, 50), clBlack) << "white below";
    EXPECT_EQ(pixel(img, 50, 40), clBlack);
}

TEST_F(ShapeCanvasTest, SymbolicColoursAndWidthsResolve)
{
    canvas.SymColors = {clRed, clGreen, clBlue, clYellow};
    // The codes do not map straight to the array: -1 to -3 take its first three entries, -4 is
    // white, and -5 takes the fourth. A value that is not negative passes through unchanged.
    const std::pair<int, TColor> colours[] = {{-1, clRed}, {-2, clGreen}, {-3, clBlue}, {-4, clWhite}, {-5, clYellow}, {77, 77}};
    for (const auto &c : colours)
        EXPECT_EQ(canvas.SetColor(c.first), c.second) << c.first;
    const std::pair<int, int> widths[] = {{-1, 10}, {-2, 15}, {-3, 20}, {4, 4}};
    for (const auto &w : widths)
        EXPECT_EQ(canvas.SetWidth(w.first), w.second) << w.first;
}


// Every figure, pen style, brush style and symbolic colour on every layer,
// wide and thin pens, a raster pen mode on some layers.
TShapePicture layeredPicture(bool RasterAbove)
{
    TShapePicture p;
    // Forty is 8 times 5, so over i each of the 8 figure values meets each of the 5 pen styles
    // exactly once on every layer.
    for (int iL = 0; iL < LayerCount; ++iL)
        for (int i = 0; i < 40; ++i) {
            TLigne l;
            l.TypeFigure = TTypeFigure(i % 8);
            // The two strides scatter the shapes, and the small shift per layer makes layers
            // overlap without coinciding, so a wrong painting order would change pixels.
            const int x = (i * 37 + iL * 11) % 900, y = (i * 53 + iL * 7) % 900;
            l.PtA = {x, y};
            l.PtB = {x + 60, y + 40};
            l.PtC = {x + 60, y + 20};
            l.PtD = {x + 30, y};
            // Gives -1 to -5, so every pen colour is symbolic and depends on SetColor.
            l.LineColor = -(i % 5) - 1;
            l.LineBrushColor = i % 2 ? -2 : clRed;
            // Shapes whose i is not a multiple of 3 use the symbolic width -1; multiples of 12 get
            // 3 and the remaining ones 1.
            l.LineWidth = i % 3 ? -1 : i % 4 ? 1 : 3;
            l.LineStyle = std::uint8_t(i % 5);
            l.LineBrushStyle = std::uint8_t(i % 8);
            // An XOR pen depends on the pixels under it, so such a layer cannot be painted apart
            // and laid over the others. It is set on layers 1, 4 and so on, for every seventh
            // shape.
            if (RasterAbove && iL % 3 == 1 && i % 7 == 0)
                l.LineMode = std::uint8_t(pmXor);
            if (l.TypeFigure == Polygon_ || l.TypeFigure == Polyline_)
                l.Coordinates = {{x, y}, {x + 50, y + 10}, {x + 30, y + 60}, {x, y + 40}};
            p.Layer(iL).Shapes.push_back(l);
        }
    return p;
}

TEST(ShapeCanvasLayerCache, RepaintsGiveTheSamePixelsAsPaintingEveryLayer)
{
    for (bool raster : {false, true}) {
        TShapePicture pic = layeredPicture(raster);
        // Each canvas gets its own copy, so an edit has to be made in both, which is the task of
        // the lambda named both.
        TShapePicture same = pic;
        TShapeCanvas cached(&pic), live(&same);
        live.SetLayerCache(false);
        auto expectSame = [&](const char *step) {
            EXPECT_TRUE(cached.Render() == live.Render()) << step << (raster ? " with raster pens" : "");
        };
        auto both = [&](const std::function<void(TShapeCanvas &, TShapePicture &)> &Change) {
            Change(cached, pic);
            Change(live, same);
        };
        both([](TShapeCanvas &c, TShapePicture &) {
            c.ValueCount = 5;
            c.CurLayer = 3;
            c.SymColors = {clRed, clGreen, clBlue, clYellow};
        });
        expectSame("first paint");
        // Nothing has changed since the first paint, so this render can be served from what the
        // cache kept.
        expectSame("repaint");
        // The point is (70, 41), inside the box of shape 0 of layer 3, which spans (33, 21) to
        // (93, 61).
        both([](TShapeCanvas &c, TShapePicture &) { c.MouseDown({37 + 11 * 3, 7 * 3 + 20}, false); });
        expectSame("a shape of the current layer selected");
        // The picture is edited behind the canvas's back, with no call to announce it; the cached
        // canvas must notice the difference at the next Render.
        both([](TShapeCanvas &, TShapePicture &p) { p.Layer(LayerBegin).Shapes[2].PtB.X += 30; });
        expectSame("a shape below moved");
        both([](TShapeCanvas &, TShapePicture &p) { p.Layer(LayerEnd).Shapes.pop_back(); });
        expectSame("a shape above deleted");
        // Entry 1 is the colour behind code -2, used by the brush of every odd shape and by some
        // pens, so layers change although their shapes do not.
        both([](TShapeCanvas &c, TShapePicture &) { c.SymColors[1] = clFuchsia; });
        expectSame("a symbolic colour changed");
        both([](TShapeCanvas &, TShapePicture &p) { p.Line1 = 4; });
        expectSame("the first width changed");
        // Hides layers 1 and 4; the next step then makes the hidden layer 4 current.
        both([](TShapeCanvas &c, TShapePicture &) { c.LayerShown = {true, false, true, true, false}; });
        expectSame("layers hidden");
        both([](TShapeCanvas &c, TShapePicture &) { c.CurLayer = 4; });
        expectSame("another current layer (hidden)");
        // With the first layer current there is nothing below it, so all other layers lie above.
        both([](TShapeCanvas &c, TShapePicture &) { c.CurLayer = LayerBegin; });
        expectSame("the first layer current");
        // Size, grid and number of layers change together, so images kept at the old width must
        // not be reused.
        both([](TShapeCanvas &c, TShapePicture &p) {
            p.Width = 600;
            p.GridStep = 15;
            c.ValueCount = MaxValueLayers;
        });
        expectSame("size, grid and value count changed");
    }
}

} // namespace
