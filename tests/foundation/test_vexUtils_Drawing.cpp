/*
 * Checks the drawing helpers in two ways: by the primitives they send to a recording canvas, and
 * by the pixels they leave in an image. Recorded arguments pin down exact coordinates, while
 * pixels show symmetry, exclusive edges and the direction of text. Pixel tests destroy the canvas
 * before reading the image, so that painting has ended. The remaining tests cover helpers that
 * copy or change font, brush and bitmap settings.
 */
#include "foundation/vexUtils.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace
{

// Records the primitives one call draws.
struct Recorder {
    TCanvas canvas;
    TCanvasRecording ops;
    // The canvas writes into the sibling member through this pointer, so a Recorder must not be
    // copied or moved.
    Recorder() { canvas.SetRecording(&ops); }
    // Returns the first primitive with that name. If there is none the result is empty, which
    // shows up as a mismatch against the expected points.
    std::vector<int> argsOf(const char *name) const
    {
        for (const TCanvasOp &op : ops) {
            if (op.Name == QLatin1String(name))
                return op.Args;
        }
        return {};
    }
};

// A white image with a canvas that paints black with pen and brush.
struct Painted {
    QImage image{40, 40, QImage::Format_RGB32};
    // Held by pointer so that a test can end painting with reset() while the image lives on.
    std::unique_ptr<TCanvas> canvas;
    Painted()
    {
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetColor(clBlack);
    }
    bool dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }
};

TEST(VexDrawing, RhombusTips)
{
    // The right and bottom edges are exclusive, so a width of 10 ends at pixel 9, with middles 9 /
    // 2 = 4 and 10 / 2 = 5. The polygon has eight points, two for each tip; with an odd size the
    // two coincide. The last case mixes an even width with an odd height.
    const struct {
        int x1, y1, x2, y2;
        std::vector<int> points;
    } cases[] = {
        // Even size: two-pixel tips at 4 and 5.
        {0, 0, 10, 10, {0, 4, 4, 0, 5, 0, 9, 4, 9, 5, 5, 9, 4, 9, 0, 5}},
        // Odd size: a single tip at 4.
        {0, 0, 9, 9, {0, 4, 4, 0, 4, 0, 8, 4, 8, 4, 4, 8, 4, 8, 0, 4}},
        {10, 20, 20, 25, {10, 22, 14, 20, 15, 20, 19, 22, 19, 22, 15, 24, 14, 24, 10, 22}},
    };
    for (const auto &c : cases) {
        Recorder r;
        DrawRhombus(&r.canvas, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(r.argsOf("Polygon"), c.points) << c.x2;
        Recorder rr;
        DrawRhombusRect(&rr.canvas, Rect(c.x1, c.y1, c.x2, c.y2));
        EXPECT_EQ(rr.argsOf("Polygon"), c.points);
    }
}

TEST(VexDrawing, EvenRhombusIsSymmetric)
{
    Painted p;
    DrawRhombus(p.canvas.get(), 0, 0, 10, 10);
    p.canvas.reset();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(p.dark(x, y), p.dark(9 - x, y)) << x << "," << y;
            EXPECT_EQ(p.dark(x, y), p.dark(x, 9 - y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(p.dark(4, 0));
    EXPECT_TRUE(p.dark(5, 0));
    EXPECT_FALSE(p.dark(3, 0));
    EXPECT_FALSE(p.dark(10, 5)); // nothing at the exclusive right edge
}

TEST(VexDrawing, TrapezoidAndTriangle)
{
    // Directions 0 to 3 point the narrow side up, right, down and left. The last argument, 5,
    // shortens that side at both ends: 10..50 becomes 15..45. Unlike the rhombus, these shapes do
    // reach the coordinates 50 and 40.
    const TRect r(10, 20, 50, 40);
    const struct {
        int direction;
        std::vector<int> trapezoid, triangle;
    } cases[] = {
        {0, {10, 40, 15, 20, 45, 20, 50, 40}, {10, 40, 30, 20, 50, 40}},
        {1, {10, 40, 10, 20, 50, 25, 50, 35}, {10, 40, 10, 20, 50, 30}},
        {2, {15, 40, 10, 20, 50, 20, 45, 40}, {10, 20, 50, 20, 30, 40}},
        {3, {10, 35, 10, 25, 50, 20, 50, 40}, {10, 30, 50, 20, 50, 40}},
    };
    for (const auto &c : cases) {
        Recorder t;
        DrawTrapezoid(&t.canvas, r, c.direction, 5);
        EXPECT_EQ(t.argsOf("Polygon"), c.trapezoid) << c.direction;
        Recorder g;
        DrawTriangle(&g.canvas, r, c.direction);
        EXPECT_EQ(g.argsOf("Polygon"), c.triangle) << c.direction;
    }
    Recorder none;
    // Unknown directions draw nothing at all.
    DrawTriangle(&none.canvas, r, 7);
    DrawTrapezoid(&none.canvas, r, -1, 5);
    EXPECT_TRUE(none.ops.empty());
}

TEST(VexDrawing, WaveArcs)
{
    Recorder h;
    // Each entry lists the arc's bounding box, then its start and end points. The middle is (21 /
    // 2, 11 / 2) = (10, 5), where both halves of the wave meet.
    DrawWaveHorz(&h.canvas, Rect(0, 0, 21, 11));
    ASSERT_EQ(h.ops.size(), 2u);
    EXPECT_EQ(h.ops[0].Args, (std::vector<int>{0, 0, 10, 11, 10, 5, 0, 11}));
    EXPECT_EQ(h.ops[1].Args, (std::vector<int>{10, 0, 21, 11, 10, 5, 21, 0}));

    Recorder v;
    DrawWaveVert(&v.canvas, Rect(0, 0, 11, 21));
    ASSERT_EQ(v.ops.size(), 2u);
    EXPECT_EQ(v.ops[0].Args, (std::vector<int>{0, 10, 11, 21, 5, 10, 11, 21}));
    EXPECT_EQ(v.ops[1].Args, (std::vector<int>{0, 0, 11, 10, 5, 10, 0, 0}));

    // Negative coordinates halve to the nearest lower pixel, not to a huge value.
    Recorder n;
    DrawWaveHorz(&n.canvas, Rect(-21, -11, 0, 0));
    // Halving rounds down: -21 gives -11 and -11 gives -6, where C++ integer division would give
    // -10 and -5.
    EXPECT_EQ(n.ops[0].Args, (std::vector<int>{-21, -11, -11, 0, -11, -6, -21, 0}));
}

TEST(VexDrawing, RotatedTextLeavesTheFont)
{
    Recorder r;
    r.canvas.Font()->SetName(QStringLiteral("Arial"));
    r.canvas.Font()->SetSize(12);
    r.canvas.Font()->SetOrientation(0);
    DrawTextRotated(&r.canvas, 900, QStringLiteral("Ячейка"), Rect(0, 0, 100, 100),
                    DT_SINGLELINE | DT_NOCLIP);
    ASSERT_EQ(r.ops.size(), 1u);
    EXPECT_EQ(r.ops[0].Name, QStringLiteral("DrawText"));
    // Angles are in tenths of a degree, so 900 is a quarter turn. The font has it while the text
    // is drawn and is back at 0 after the call.
    EXPECT_EQ(r.ops[0].FontOrientation, 900);
    EXPECT_EQ(r.ops[0].Text, QStringLiteral("Ячейка"));
    EXPECT_EQ(r.canvas.Font()->Orientation(), 0);
    EXPECT_EQ(r.canvas.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(r.canvas.Font()->Size(), 12);
}

TEST(VexDrawing, RotatedTextRunsUpwards)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        canvas.Font()->SetName(QStringLiteral("Arial"));
        canvas.Font()->SetSize(10);
        canvas.Brush()->SetStyle(bsClear);
        // The rectangle starts at row 110 of 120, and DT_NOCLIP lets the text leave it. Text
        // running down would have only rows 110 to 119, so the tall extent required below also
        // shows that it runs upwards.
        DrawTextRotated(&canvas, 900, QStringLiteral("MMMMMMMM"), Rect(40, 110, 120, 120),
                        DT_SINGLELINE | DT_NOCLIP);
    }
    // The minimums start beyond the image and the maximums below it; maxX still at -1 means no
    // dark pixel was found.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    EXPECT_GT(maxY - minY, 2 * (maxX - minX)); // a vertical run of text
}

TEST(VexDrawing, CheckBox)
{
    Painted p;
    p.canvas->Pen()->SetColor(clRed);
    p.canvas->Brush()->SetColor(clBlue);
    DrawCheckBox(p.canvas.get(), Rect(2, 2, 15, 15), true);
    // The helper sets its own colours and leaves them on the canvas, so callers must set theirs
    // again afterwards.
    EXPECT_EQ(p.canvas->Pen()->Color(), clBlack);
    EXPECT_EQ(p.canvas->Brush()->Color(), clWhite);
    p.canvas.reset();
    EXPECT_TRUE(p.dark(2, 2));  // edge
    EXPECT_TRUE(p.dark(14, 8)); // right edge is the last pixel inside
    EXPECT_FALSE(p.dark(15, 8));
    EXPECT_FALSE(p.dark(12, 12)); // white inside
    // The tick: k = 4..6 from (L + 3, T + k) down to (L + 5, T + k + 2), up to (L + 9, T + k - 2).
    for (int k = 4; k <= 6; ++k) {
        // For k = 4 the stroke runs from (5, 6) down to (7, 8) and up towards (11, 4), passing (6,
        // 7) and (9, 6).
        EXPECT_TRUE(p.dark(2 + 3, 2 + k)) << k;
        EXPECT_TRUE(p.dark(2 + 4, 2 + k + 1)) << k;
        EXPECT_TRUE(p.dark(2 + 7, 2 + k)) << k;
    }
    EXPECT_FALSE(p.dark(2 + 9, 2 + 2)); // the last pixel of each stroke is not drawn

    Painted q;
    DrawCheckBox(q.canvas.get(), Rect(2, 2, 15, 15), false);
    q.canvas.reset();
    EXPECT_TRUE(q.dark(2, 2));
    // Pixel (7, 8) is where the two parts of the first stroke would meet if the box were ticked.
    EXPECT_FALSE(q.dark(2 + 5, 2 + 6));
}

TEST(VexDrawing, SetBitmapSize)
{
    TBitmap bmp(10, 20);
    EXPECT_TRUE(SetBitmapSize(&bmp, 30, 40));
    EXPECT_EQ(bmp.Width(), 30);
    EXPECT_EQ(bmp.Height(), 40);
    // A negative size is refused and the bitmap keeps its 30 by 40.
    EXPECT_FALSE(SetBitmapSize(&bmp, -1, 40));
    EXPECT_EQ(bmp.Width(), 30);
    EXPECT_EQ(bmp.Height(), 40);
    TBitmap empty;
    EXPECT_TRUE(SetBitmapSize(&empty, 5, 6));
    EXPECT_EQ(empty.Width(), 5);
    EXPECT_EQ(empty.Height(), 6);
}

TEST(VexDrawing, FontAngleIsSilent)
{
    TFont font;
    int changes = 0;
    font.OnChange = [&](TGraphicsObject *) { ++changes; };
    // The angle changes without OnChange being raised, so a listener on the font does not hear of
    // it.
    SetFontAngle(&font, 450);
    EXPECT_EQ(font.Orientation(), 450);
    SetFontAngle(&font, 450);
    EXPECT_EQ(changes, 0);
}

TEST(VexDrawing, FontAndBrushAttributesRoundTrip)
{
    TFont font;
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(14);
    font.SetPitch(fpFixed);
    font.SetColor(clMaroon);
    font.SetStyle({fsBold, fsUnderline});
    TFontAttrib a;
    GetFontAttrib(&font, a);
    EXPECT_EQ(a.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(a.Size, 14);
    TFont other;
    SetFontAttrib(&other, a);
    EXPECT_EQ(other.Name(), font.Name());
    EXPECT_EQ(other.Size(), 14);
    EXPECT_EQ(other.Pitch(), fpFixed);
    EXPECT_EQ(other.Color(), clMaroon);
    EXPECT_EQ(other.Style(), (TFontStyles{fsBold, fsUnderline}));

    TBitmap pattern(8, 8);
    TBrush brush;
    brush.SetColor(clYellow);
    brush.SetStyle(bsCross);
    brush.SetBitmap(&pattern);
    TBrushAttrib b;
    GetBrushAttrib(&brush, b);
    TBrush copy;
    SetBrushAttrib(&copy, b);
    // The attributes carry the bitmap pointer, not a copy of the picture, so the pattern has to
    // outlive both brushes.
    EXPECT_EQ(copy.Bitmap(), &pattern);
    EXPECT_EQ(copy.Color(), clYellow);
    EXPECT_EQ(copy.Style(), bsCross);
}

TEST(VexDrawing, IntToFontStyles)
{
    EXPECT_EQ(IntToFontStyles(0), TFontStyles());
    // Bits 1, 2, 4 and 8 stand for bold, italic, underline and strikeout, so 5 = 1 + 4 is bold
    // with underline. In 0x10A the 0x100 is dropped and 8 + 2 remains.
    EXPECT_EQ(IntToFontStyles(5), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(IntToFontStyles(0x10A), (TFontStyles{fsItalic, fsStrikeOut})); // only the low byte
    EXPECT_EQ(IntToFontStyles(15), (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));
}

} // namespace
