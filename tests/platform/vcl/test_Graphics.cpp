/*
 * Drives a canvas and checks the result, in most tests by painting on a small white image and
 * reading its pixels back. Surface holds the image and the canvas that paints on it, and its
 * readers release the canvas handle before they look at the image, so drawing and reading can
 * alternate. The other tests go without Surface: they measure text on a bare canvas, record calls
 * in place of painting, send pictures through their stream form, or ask the classes for their
 * published properties. Rectangles here leave out their right and bottom edges, so a box from 2 to
 * 8 covers pixels 2 to 7.
 */
#include "platform/vcl/Controls.h"
#include "platform/vcl/FontMap.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

namespace
{

// A white image with a canvas painting on it.
struct Surface {
    // Declared before the canvas, which holds a pointer to it: members are destroyed in reverse
    // order, so the canvas goes while its image still exists.
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    explicit Surface(int w = 40, int h = 40) : image(w, h, QImage::Format_RGB32)
    {
        // A new QImage has undefined pixels. The fill gives the known white that inkBox takes as
        // "nothing drawn", and it comes before the canvas is made on the image.
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
    }
    // Reads the image itself, not through the canvas, hence the release first. Tests go on drawing
    // after a read and count on the pen, brush and pen position being kept. The point must lie
    // inside the image, as it is passed to QImage::pixel unchecked.
    TColor at(int x, int y)
    {
        canvas->ReleaseHandle();
        const QRgb p = image.pixel(x, y);
        return RGBColor(qRed(p), qGreen(p), qBlue(p));
    }
    // Bounding box of the pixels that are not white (right/bottom exclusive).
    TRect inkBox()
    {
        canvas->ReleaseHandle();
        // Starts inside out, so that the first inked pixel sets all four edges. An image with no
        // ink returns this start value, with Left and Top above Right and Bottom, and so equals no
        // real box.
        TRect r(image.width(), image.height(), 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    // The extra 1 makes the edge exclusive: when the rightmost ink is in column 7,
                    // Right becomes 8.
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }
    // The area has to stay inside the image, since each of its pixels goes through at. A match
    // adds 1, as the comparison is a bool.
    int count(TColor c, const TRect &area)
    {
        int n = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                n += at(x, y) == c;
        return n;
    }
};

} // namespace

// The outline runs through columns 2 to 7 and rows 2 to 5, which leaves columns 3 to 6 and rows 3
// to 4 to the brush. The samples sit on both sides of each of these borders.
TEST(Graphics, RectangleKeepsRightAndBottomEdgesOutside)
{
    Surface s;
    s.canvas->Brush()->SetColor(clRed);
    s.canvas->Rectangle(2, 2, 8, 6);
    EXPECT_EQ(s.at(2, 2), clBlack);
    EXPECT_EQ(s.at(7, 5), clBlack);
    EXPECT_EQ(s.at(7, 2), clBlack);
    EXPECT_EQ(s.at(3, 3), clRed);
    EXPECT_EQ(s.at(6, 4), clRed);
    EXPECT_EQ(s.at(8, 3), clWhite);
    EXPECT_EQ(s.at(4, 6), clWhite);
    EXPECT_EQ(s.inkBox(), Rect(2, 2, 8, 6));
}

// The same call as with a pen, but the fill now ends one column and one row earlier: 5 by 3
// pixels, columns 2 to 6 and rows 2 to 4, red from the very corner.
TEST(Graphics, RectangleWithoutPenIsOnePixelSmaller)
{
    Surface s;
    s.canvas->Pen()->SetStyle(psClear);
    s.canvas->Brush()->SetColor(clRed);
    s.canvas->Rectangle(2, 2, 8, 6);
    EXPECT_EQ(s.inkBox(), Rect(2, 2, 7, 5));
    EXPECT_EQ(s.at(2, 2), clRed);
}

TEST(Graphics, FillRectAndFrameRectUseTheBrushOnly)
{
    Surface s;
    // A blue pen would show up in the count: all 6 * 4 = 24 pixels must be lime, the border
    // included.
    s.canvas->Pen()->SetColor(clBlue);
    s.canvas->Brush()->SetColor(clLime);
    s.canvas->FillRect(Rect(2, 2, 8, 6));
    EXPECT_EQ(s.inkBox(), Rect(2, 2, 8, 6));
    EXPECT_EQ(s.count(clLime, Rect(0, 0, 40, 40)), 24);

    Surface f;
    f.canvas->Brush()->SetColor(clRed);
    f.canvas->FrameRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(f.at(0, 0), clRed);
    EXPECT_EQ(f.at(19, 19), clRed);
    EXPECT_EQ(f.at(1, 1), clWhite);
    // A one-pixel frame of 20 by 20 has four sides of 20 that share four corners: 80 - 4 = 76,
    // which is 4 * 19.
    EXPECT_EQ(f.count(clRed, Rect(0, 0, 40, 40)), 4 * 19);
}

TEST(Graphics, LineToLeavesOutTheLastPixel)
{
    struct Case {
        TPoint from, to;
    };
    // Both horizontal directions, a vertical line and two slanted ones, because the pixel left out
    // is the one at the target, not the rightmost or lowest one.
    const Case cases[] = {
        {{1, 1}, {10, 1}}, {{10, 3}, {1, 3}}, {{5, 1}, {5, 12}}, {{1, 3}, {10, 8}}, {{20, 20}, {12, 30}}};
    for (const Case &c : cases) {
        Surface s;
        s.canvas->MoveTo(c.from.X, c.from.Y);
        s.canvas->LineTo(c.to.X, c.to.Y);
        EXPECT_EQ(s.at(c.from.X, c.from.Y), clBlack) << c.to.X << "," << c.to.Y;
        EXPECT_EQ(s.at(c.to.X, c.to.Y), clWhite) << c.to.X << "," << c.to.Y;
        // The pen still moves to the target although that pixel stays white, so a following LineTo
        // starts there and fills it in.
        EXPECT_EQ(s.canvas->PenPos(), c.to);
    }
    // A horizontal run of 9 pixels for a 9-pixel move.
    Surface s;
    s.canvas->MoveTo(1, 1);
    s.canvas->LineTo(10, 1);
    EXPECT_EQ(s.inkBox(), Rect(1, 1, 10, 2));
}

TEST(Graphics, ThinPenCoversTheEnlargedPixelsOnAScaledPainter)
{
    // A printer's painter enlarges the drawing: every thin outline, line and
    // dot must cover the enlarged pixels the unscaled drawing covers, not a
    // hairline of the device.
    struct Case {
        const char *name;
        std::function<void(TCanvas &)> draw;
    };
    const Case cases[] = {
        {"rectangle",
         [](TCanvas &c) {
             c.Brush()->SetColor(clRed);
             c.Rectangle(2, 3, 11, 9);
         }},
        {"rectangle in a frame",
         [](TCanvas &c) {
             c.Pen()->SetColor(clGray);
             // The second rectangle is one pixel shorter each way, so gray stays visible only in
             // column 8 and row 13. Such one-pixel edges show at once if the scaled outline is
             // shifted or has another thickness.
             c.Rectangle(4, 2, 9, 14);
             c.Pen()->SetColor(clWhite);
             c.Rectangle(4, 2, 8, 13);
             c.Brush()->SetColor(clBlack);
             c.FillRect(Rect(5, 3, 7, 12));
         }},
        {"lines",
         [](TCanvas &c) {
             c.MoveTo(1, 1);
             c.LineTo(12, 1);
             c.LineTo(12, 13);
             c.LineTo(2, 6);
             c.MoveTo(14, 14);
             c.LineTo(3, 14);
         }},
        {"dashes on a solid brush",
         [](TCanvas &c) {
             // With a solid brush the gaps between the dots are painted too, so both the dots and
             // the gaps of a slanted line have to scale.
             c.Pen()->SetStyle(psDot);
             c.Brush()->SetColor(clYellow);
             c.MoveTo(0, 4);
             c.LineTo(15, 10);
         }},
    };
    // One pixel of the 16 by 16 drawing becomes a 4 by 4 block in the 64 by 64 one. The comparison
    // divides by k to find the source: columns 8 to 11 of the big image must all equal column 2 of
    // the small one.
    constexpr int k = 4;
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        Surface one(16, 16);
        t.draw(*one.canvas);
        one.canvas->ReleaseHandle();
        QImage big(16 * k, 16 * k, QImage::Format_RGB32);
        big.fill(Qt::white);
        {
            // The scope ends the painter before the big image is read. Inside it the canvas
            // borrows the painter and gives it back with SetHandle(nullptr) while the painter is
            // still alive.
            QPainter p(&big);
            p.scale(k, k);
            TCanvas c;
            c.SetHandle(&p);
            t.draw(c);
            c.SetHandle(nullptr);
        }
        int differ = 0;
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                differ += big.pixel(x, y) != one.image.pixel(x / k, y / k);
        EXPECT_EQ(differ, 0);
    }
}

// Half of the width 5 is 2.5, so the round ends must reach at least two pixels past 10 and 20,
// unlike a thin line, which stops short of its target. Across the line the thickness is exactly 5.
TEST(Graphics, WidePenHasRoundEnds)
{
    Surface s;
    s.canvas->Pen()->SetWidth(5);
    s.canvas->MoveTo(10, 10);
    s.canvas->LineTo(20, 10);
    const TRect box = s.inkBox();
    EXPECT_LE(box.Left, 8);
    EXPECT_GE(box.Right, 22);
    EXPECT_EQ(box.Height(), 5);
}

TEST(Graphics, EllipseFitsTheRectangle)
{
    Surface s;
    s.canvas->Brush()->SetColor(clRed);
    // An odd size gives a true centre pixel at 5, 5, and the outline touches the middle of the
    // sides at 0 and 10.
    s.canvas->Ellipse(0, 0, 11, 11);
    EXPECT_EQ(s.inkBox(), Rect(0, 0, 11, 11));
    EXPECT_EQ(s.at(0, 0), clWhite); // corners stay clear
    EXPECT_EQ(s.at(10, 10), clWhite);
    EXPECT_EQ(s.at(0, 5), clBlack);
    EXPECT_EQ(s.at(10, 5), clBlack);
    EXPECT_EQ(s.at(5, 5), clRed);
}

// A dash is 18 pixels on and 6 off, so the pattern repeats after 24; a dot is 3 on and 3 off. The
// clear brush leaves the gaps white.
TEST(Graphics, DashPatternsAreTheCosmeticOnes)
{
    Surface s(60, 10);
    s.canvas->Brush()->SetStyle(bsClear);
    s.canvas->Pen()->SetStyle(psDash);
    s.canvas->MoveTo(0, 2);
    s.canvas->LineTo(60, 2);
    for (int x = 0; x < 18; ++x)
        EXPECT_EQ(s.at(x, 2), clBlack) << x;
    for (int x = 18; x < 24; ++x)
        EXPECT_EQ(s.at(x, 2), clWhite) << x;
    EXPECT_EQ(s.at(24, 2), clBlack);

    // Counted from the start point whatever the direction.
    s.canvas->MoveTo(59, 7);
    // Drawn leftwards, the pixel at x is step 59 - x: 42 is step 17, the last of the dash, 41 and
    // 36 are steps 18 and 23, the ends of the gap, and 35 is step 24, where the next dash begins.
    s.canvas->LineTo(0, 7);
    EXPECT_EQ(s.at(59, 7), clBlack);
    EXPECT_EQ(s.at(42, 7), clBlack);
    EXPECT_EQ(s.at(41, 7), clWhite);
    EXPECT_EQ(s.at(36, 7), clWhite);
    EXPECT_EQ(s.at(35, 7), clBlack);

    s.canvas->Pen()->SetStyle(psDot);
    s.canvas->MoveTo(0, 5);
    s.canvas->LineTo(12, 5);
    const TColor dots[] = {clBlack, clBlack, clBlack, clWhite, clWhite, clWhite, clBlack};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(s.at(x, 5), dots[x]) << x;
}

TEST(Graphics, DashGapsTakeTheBrushColourWhenTheBrushIsSolid)
{
    Surface s(60, 10);
    s.canvas->Brush()->SetColor(clYellow);
    s.canvas->Pen()->SetStyle(psDash);
    s.canvas->MoveTo(0, 2);
    s.canvas->LineTo(40, 2);
    EXPECT_EQ(s.at(5, 2), clBlack);
    // Pixel 20 lies in the first gap, steps 18 to 23, and so does the one sampled on the top edge
    // of the rectangle below.
    EXPECT_EQ(s.at(20, 2), clYellow);

    // The outline of a shape likewise; with a clear brush the gaps stay as they were.
    s.canvas->Rectangle(0, 4, 40, 10);
    EXPECT_EQ(s.at(5, 4), clBlack);
    EXPECT_EQ(s.at(20, 4), clYellow);
    s.canvas->Brush()->SetStyle(bsClear);
    s.canvas->Rectangle(0, 4, 40, 10);
    EXPECT_EQ(s.at(20, 4), clYellow);
    // A fresh surface is needed because on the first one the gap was yellow already. White here
    // proves that the clear brush paints nothing into it.
    Surface t(60, 10);
    t.canvas->Brush()->SetStyle(bsClear);
    t.canvas->Pen()->SetStyle(psDash);
    t.canvas->Rectangle(0, 4, 40, 10);
    EXPECT_EQ(t.at(20, 4), clWhite);
}

TEST(Graphics, ArcRunsCounterClockwiseBetweenRadials)
{
    // From the radial through the east point to the one through the north
    // point: the upper right quarter only.
    Surface s;
    // The last four numbers are two points, the start and the end, each giving a direction from
    // the centre 10, 10: 20, 10 is east and 10, 0 is north. The counted areas keep clear of the
    // axes through the centre, where the arc's ends lie.
    s.canvas->Arc(0, 0, 21, 21, 20, 10, 10, 0);
    EXPECT_GT(s.count(clBlack, Rect(11, 0, 21, 10)), 8);
    EXPECT_EQ(s.count(clBlack, Rect(0, 0, 9, 9)), 0);
    EXPECT_EQ(s.count(clBlack, Rect(0, 12, 21, 21)), 0);

    // Swapping the radials draws the other three quarters.
    Surface t;
    t.canvas->Arc(0, 0, 21, 21, 10, 0, 20, 10);
    EXPECT_LE(t.count(clBlack, Rect(12, 0, 21, 9)), 1);
    EXPECT_GT(t.count(clBlack, Rect(0, 12, 21, 21)), 8);
    EXPECT_GT(t.count(clBlack, Rect(0, 0, 9, 9)), 4);
}

TEST(Graphics, PieIsFilled)
{
    Surface s;
    s.canvas->Brush()->SetColor(clRed);
    s.canvas->Pie(0, 0, 21, 21, 20, 10, 10, 0);
    // Both samples are 4 pixels across and 4 down or up from the centre, well within the radius of
    // 10: one in the upper right quarter that is filled, the other opposite to it.
    EXPECT_EQ(s.at(14, 6), clRed);
    EXPECT_EQ(s.at(6, 14), clWhite);
}

// Uses just black and red on white, in a curve, a wide slanted line and text, the places where
// smoothing would leave blends such as pink or gray. The first pixel of another colour stops the
// test and is printed in hex.
TEST(Graphics, NothingIsAntialiased)
{
    Surface s(60, 60);
    s.canvas->Brush()->SetColor(clRed);
    s.canvas->Ellipse(3, 3, 37, 29);
    s.canvas->Pen()->SetWidth(3);
    s.canvas->MoveTo(0, 59);
    s.canvas->LineTo(59, 20);
    s.canvas->Font()->SetName(QStringLiteral("Arial"));
    s.canvas->Font()->SetSize(10);
    s.canvas->Brush()->SetStyle(bsClear);
    s.canvas->TextOut(5, 40, QStringLiteral("Шина 10 kV"));
    s.canvas->ReleaseHandle();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const TColor c = s.at(x, y);
            ASSERT_TRUE(c == clWhite || c == clBlack || c == clRed) << x << "," << y << " " << std::hex << c;
        }
}

TEST(Graphics, RotatedTextGoesUpFromTheReferencePoint)
{
    // TextOut and TextRect (clipped to the upright cell the turned text
    // covers) both honour the font's orientation.
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "TextRect" : "TextOut");
        Surface s(80, 120);
        s.canvas->Brush()->SetStyle(bsClear);
        s.canvas->Font()->SetName(QStringLiteral("Arial"));
        s.canvas->Font()->SetSize(10);
        const QString text = QStringLiteral("ABCDEF");
        // Measured before the font is turned, so cx runs along the text and cy across it. After
        // the turn they change places: were the text 50 by 16, its cell would span x 20 to 36 and
        // y 50 to 100.
        const TSize ext = s.canvas->TextExtent(text);
        // Orientation counts tenths of a degree, so 900 is a quarter turn.
        s.canvas->Font()->SetOrientation(900);
        if (clipped)
            s.canvas->TextRect(TRect(20, 100 - ext.cx - 1, 20 + ext.cy, 100), 20, 100, text);
        else
            s.canvas->TextOut(20, 100, text);
        const TRect box = s.inkBox();
        // Turned a quarter counter-clockwise: the cell lies right of X and above Y.
        EXPECT_GE(box.Left, 20);
        EXPECT_LE(box.Right, 20 + ext.cy);
        EXPECT_LE(box.Bottom, 100);
        EXPECT_GE(box.Top, 100 - ext.cx - 1);
        EXPECT_GT(box.Height(), box.Width());
        // Guards against text that is cut short: the ink must be nearly as long as the measured
        // text, also when TextRect clips it.
        EXPECT_GT(box.Height(), ext.cx - 4);
    }
}

TEST(Graphics, DrawTextTurnsLinesWithTheFont)
{
    Surface s(80, 120);
    s.canvas->Brush()->SetStyle(bsClear);
    s.canvas->Font()->SetName(QStringLiteral("Arial"));
    s.canvas->Font()->SetOrientation(900);
    TRect r(20, 100, 80, 120);
    // The text runs up from y 100 while the rectangle reaches down from there, so it is drawn
    // outside the rectangle and needs DT_NOCLIP to be seen.
    s.canvas->DrawText(QStringLiteral("MMMMMMMM"), r, DT_SINGLELINE | DT_NOCLIP);
    const TRect box = s.inkBox();
    EXPECT_GT(box.Height(), 2 * box.Width());
    EXPECT_LE(box.Bottom, 100);
    EXPECT_GE(box.Left, 20);
}

TEST(Graphics, TextOutFillsTheCellWithASolidBrushAndMovesThePen)
{
    Surface s(100, 30);
    s.canvas->Brush()->SetColor(clYellow);
    s.canvas->Font()->SetName(QStringLiteral("Courier New"));
    const TSize ext = s.canvas->TextExtent(QStringLiteral("ab"));
    s.canvas->TextOut(3, 4, QStringLiteral("ab"));
    // The fill makes the whole cell count as ink, so the box equals the measured extent and not
    // just the shapes of the letters. The pen then moves on by the width and keeps its y.
    EXPECT_EQ(s.inkBox(), Bounds(3, 4, ext.cx, ext.cy));
    EXPECT_EQ(s.canvas->PenPos(), Point(3 + ext.cx, 4));
}

TEST(Graphics, FontsMapToMetricCompatibleFamilies)
{
    EXPECT_EQ(mapFontFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    // Written in lower case to show that the lookup ignores case. A name without a mapping, as the
    // last one, comes back unchanged.
    EXPECT_EQ(mapFontFamily(QStringLiteral("times new roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(mapFontFamily(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(mapFontFamily(QStringLiteral("Tahoma")), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(mapFontFamily(QStringLiteral("Some Font")), QStringLiteral("Some Font"));

    // Size in points and Height in pixels are two views of one value, related here by 96 / 72, and
    // the height is negative: 8 points give 10.67, rounded to -11, 10 points give 13.33 and so
    // -13, and back, 16 pixels are 12 points.
    TFont f;
    EXPECT_EQ(f.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Height(), -11);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    f.SetHeight(-16);
    EXPECT_EQ(f.Size(), 12);
    EXPECT_EQ(f.qfont().pixelSize(), 16);

    // Courier New is monospaced: every character has the same whole-pixel advance.
    TCanvas c;
    c.Font()->SetName(QStringLiteral("Courier New"));
    c.Font()->SetSize(8);
    const int one = c.TextWidth(QStringLiteral("W"));
    EXPECT_GT(one, 0);
    // Fractional advances would break this: at 6.6 pixels each, ten characters take 66, while one
    // alone rounds to 7 and ten times that is 70.
    EXPECT_EQ(c.TextWidth(QStringLiteral("WiWiWiWiWi")), 10 * one);
}

TEST(Graphics, DrawTextMeasuresLines)
{
    TCanvas c;
    c.Font()->SetName(QStringLiteral("Arial"));
    const int lineHeight = c.TextHeight(QStringLiteral("Ag"));
    TRect r(10, 20, 10, 20);
    // DT_CALCRECT measures and writes the result into r, keeping its left and top. The CR LF pair
    // counts as one break, so there are two lines, and the wider one sets the right edge.
    const int h = c.DrawText(QStringLiteral("short\r\nmuch longer line"), r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(h, 2 * lineHeight);
    EXPECT_EQ(r.Bottom, 20 + 2 * lineHeight);
    EXPECT_EQ(r.Right, 10 + c.TextWidth(QStringLiteral("much longer line")));

    TRect single(0, 0, 0, 0);
    // Without DT_NOPREFIX the ampersand marks the next letter and takes no width of its own.
    c.DrawText(QStringLiteral("a&b"), single, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(single.Right, c.TextWidth(QStringLiteral("ab")));
}

TEST(Graphics, RecordingWorksWithoutAPainter)
{
    TCanvas c;
    TCanvasRecording ops;
    c.SetRecording(&ops);
    c.Pen()->SetColor(clRed);
    c.Brush()->SetStyle(bsClear);
    c.Rectangle(0, 0, 10, 10);
    c.MoveTo(1, 2);
    c.LineTo(5, 6);
    const TPoint pts[] = {{0, 0}, {4, 0}, {2, 3}};
    c.Polygon(pts);
    c.TextOut(1, 1, QStringLiteral("x"));
    // Rectangle, MoveTo, LineTo, Polygon and TextOut make the five entries. Pen and brush changes
    // add none; their values are kept in the entries drawn with them.
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].toString(), QStringLiteral("Rectangle(0,0,10,10)"));
    EXPECT_EQ(ops[0].PenColor, clRed);
    EXPECT_EQ(ops[0].BrushStyle, bsClear);
    EXPECT_EQ(ops[2].toString(), QStringLiteral("LineTo(5,6)"));
    EXPECT_EQ(ops[3].toString(), QStringLiteral("Polygon(0,0,4,0,2,3)"));
    EXPECT_EQ(ops[4].toString(), QStringLiteral("TextOut(1,1,'x')"));
    EXPECT_EQ(c.PenPos(), Point(1 + c.TextWidth(QStringLiteral("x")), 1));
}

TEST(Graphics, XorDrawingTwiceRestores)
{
    Surface s;
    s.canvas->Brush()->SetColor(clRed);
    s.canvas->FillRect(Rect(5, 5, 25, 25));
    s.canvas->ReleaseHandle();
    // Kept for comparison after an even number of XOR strokes. The handle is released before each
    // look at the image, here as below.
    const QImage before = s.image.copy();

    s.canvas->Pen()->SetMode(pmXor);
    s.canvas->Pen()->SetColor(clWhite);
    s.canvas->MoveTo(0, 0);
    s.canvas->LineTo(30, 20);
    s.canvas->ReleaseHandle();
    EXPECT_NE(s.image, before);
    EXPECT_EQ(s.at(0, 0), clBlack); // white XOR white
    // The first LineTo left the pen at 30, 20, so it has to go back for the second stroke to hit
    // the same pixels. Over the red square white turns FF0000 into 00FFFF, and the second stroke
    // turns it back.
    s.canvas->MoveTo(0, 0);
    s.canvas->LineTo(30, 20);
    s.canvas->ReleaseHandle();
    EXPECT_EQ(s.image, before);

    s.canvas->DrawFocusRect(Rect(2, 3, 30, 33));
    s.canvas->ReleaseHandle();
    EXPECT_NE(s.image, before);
    s.canvas->DrawFocusRect(Rect(2, 3, 30, 33));
    s.canvas->ReleaseHandle();
    EXPECT_EQ(s.image, before);
}

TEST(Graphics, PenModeNotInvertsTheScreen)
{
    Surface s;
    s.canvas->Pen()->SetMode(pmNot);
    s.canvas->Brush()->SetStyle(bsClear);
    s.canvas->Rectangle(0, 0, 10, 10);
    EXPECT_EQ(s.at(0, 0), clBlack);
    EXPECT_EQ(s.at(5, 5), clWhite);
}

TEST(Graphics, PixelsReadAndWrite)
{
    Surface s;
    s.canvas->SetPixels(3, 4, clBlue);
    EXPECT_EQ(s.canvas->Pixels(3, 4), clBlue);
    EXPECT_EQ(s.canvas->Pixels(4, 4), clWhite);
    // Column 400 is outside the 40-pixel image. The answer is -1, which is no RGB colour, so it
    // can't be mistaken for a pixel.
    EXPECT_EQ(s.canvas->Pixels(400, 4), TColor(-1));
}

TEST(Graphics, ClipAndSavedStates)
{
    Surface s;
    // Set before SaveDC, so the brush is still red after RestoreDC for the last fill. Point 18, 18
    // is beyond the triangle's slanted side, where x + y is 20, and stays white although the
    // filled square covers it.
    s.canvas->Brush()->SetColor(clRed);
    const int saved = s.canvas->SaveDC();
    const TPoint tri[] = {{0, 0}, {20, 0}, {0, 20}};
    s.canvas->SetClipPolygon(tri);
    s.canvas->FillRect(Rect(0, 0, 20, 20));
    s.canvas->RestoreDC(saved);
    EXPECT_EQ(s.at(2, 2), clRed);
    EXPECT_EQ(s.at(18, 18), clWhite);
    s.canvas->FillRect(Rect(30, 30, 32, 32));
    EXPECT_EQ(s.at(31, 31), clRed); // clipping is gone after RestoreDC
}

TEST(Graphics, PicturesRoundTripThroughTheirStreamForm)
{
    TPicture pic;
    TBitmap *bmp = pic.Bitmap();
    bmp->SetSize(6, 4);
    bmp->Canvas()->Brush()->SetColor(clRed);
    bmp->Canvas()->FillRect(Rect(0, 0, 3, 4));
    const QByteArray data = pic.WriteData();
    // The stream form begins with the class name behind a length byte, 8 bytes in all, and the
    // name decides which graphic ReadData makes.
    EXPECT_EQ(data.left(8), QByteArray("\x07TBitmap", 8));

    TPicture back;
    ASSERT_TRUE(back.ReadData(data));
    ASSERT_NE(dynamic_cast<TBitmap *>(back.Graphic()), nullptr);
    EXPECT_EQ(back.Width(), 6);
    EXPECT_EQ(back.Height(), 4);
    EXPECT_EQ(QColor(back.Graphic()->image().pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(back.Graphic()->image().pixel(4, 1)), QColor(Qt::white));

    // A size field beyond the data is refused, not read past the end.
    QByteArray bad = data;
    // The size sits in the four bytes after the name, 8 to 11. Setting the outer two makes it more
    // than two billion.
    bad[8] = char(0x7F);
    bad[11] = char(0x7F);
    TPicture refused;
    EXPECT_FALSE(refused.ReadData(bad));
    // The length 5 takes in TFoo and one zero, which leaves four zeros for the size, so the
    // refusal is for a class name that is not known.
    EXPECT_FALSE(refused.ReadData(QByteArray("\x05TFoo\0\0\0\0", 10)));
}

TEST(Graphics, JpegPicturesLoadFromFiles)
{
    QTemporaryDir dir;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    ASSERT_TRUE(img.save(path, "JPEG"));
    TPicture pic;
    ASSERT_TRUE(pic.LoadFromFile(path));
    EXPECT_STREQ(pic.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(pic.Width(), 8);
    const QByteArray data = pic.WriteData();
    TPicture back;
    ASSERT_TRUE(back.ReadData(data));
    // Compares the encoded bytes, not the pixels: JPEG is lossy, so colours can't be expected to
    // match exactly.
    EXPECT_EQ(back.Graphic()->SaveToBytes(), pic.Graphic()->SaveToBytes());

    Surface s;
    s.canvas->StretchDraw(Rect(0, 0, 16, 16), *pic.Graphic());
    EXPECT_EQ(s.inkBox(), Rect(0, 0, 16, 16));
    EXPECT_FALSE(pic.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp"))));
}

TEST(Graphics, TransparentBitmapLeavesItsKeyColourOut)
{
    TBitmap bmp(4, 4);
    bmp.Canvas()->Brush()->SetColor(clLime);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    bmp.Canvas()->Brush()->SetColor(clRed);
    // Red covers columns 1 and 2 of the two upper rows, so the bottom-left pixel stays lime and
    // becomes the key. Drawn at 10, 10, only the red shows, from 11, 10 to 13, 12.
    bmp.Canvas()->FillRect(Rect(1, 0, 3, 2));
    bmp.SetTransparent(true);
    EXPECT_EQ(bmp.TransparentColor(), clLime); // the bottom-left pixel
    Surface s;
    s.canvas->Draw(10, 10, bmp);
    EXPECT_EQ(s.inkBox(), Rect(11, 10, 13, 12));
}

TEST(Graphics, StreamPropertiesOfFontPenAndBrush)
{
    // The registrations run before any class is asked for its properties. The names are then
    // compared as ordered lists, so a property published at another place fails too.
    registerClassesUnit();
    registerGraphics();
    registerControls();
    auto names = [](const TMetaClass *mc) {
        QStringList out;
        for (const TPropInfo *p : mc->Properties())
            out << p->Name;
        return out;
    };
    EXPECT_EQ(names(TFont::StaticClass()), QStringList({"Charset", "Color", "Height", "Name", "Orientation",
                                                        "Pitch", "Size", "Style", "Quality"}));
    EXPECT_EQ(names(TPen::StaticClass()), QStringList({"Color", "Mode", "Style", "Width"}));

    TFont f;
    f.SetCharset(RUSSIAN_CHARSET);
    f.SetStyle({fsBold, fsUnderline});
    const TMetaClass *mc = TFont::StaticClass();
    EXPECT_TRUE(IsPropertyWritten(&f, *mc->FindProperty(QStringLiteral("Height"))));
    EXPECT_TRUE(IsPropertyWritten(&f, *mc->FindProperty(QStringLiteral("Style"))));
    // Height and Size describe the same value, so only Height is written. Orientation has not been
    // changed here and is left out as well.
    EXPECT_FALSE(IsPropertyWritten(&f, *mc->FindProperty(QStringLiteral("Size"))));
    EXPECT_FALSE(IsPropertyWritten(&f, *mc->FindProperty(QStringLiteral("Orientation"))));
    QString ident;
    EXPECT_TRUE(CharsetToIdent(f.Charset(), ident));
    EXPECT_EQ(ident, QStringLiteral("RUSSIAN_CHARSET"));
    // Setting a set from its text replaces it whole: bold and underline are gone afterwards.
    SetPropValue(&f, *mc->FindProperty(QStringLiteral("Style")), QStringLiteral("[fsItalic]"));
    EXPECT_EQ(f.Style(), TFontStyles({fsItalic}));

    // What the class library's control publishes, in its order.
    EXPECT_EQ(names(TControl::StaticClass()).mid(0, 6),
              QStringList({"Name", "Tag", "Left", "Top", "Width", "Height"}));
}

// A size a file drives past what memory can hold leaves the bitmap empty;
// a smaller one after it is made as usual.
TEST(Graphics, BitmapTooLargeForMemoryStaysEmpty)
{
    // Starts with a real 4 by 4 image, so that Empty also shows the old one was dropped when the
    // new size failed.
    TBitmap bmp(4, 4);
    bmp.SetSize(1000000, 1000000);
    EXPECT_TRUE(bmp.Empty());
    bmp.SetSize(30, 20);
    EXPECT_EQ(bmp.Width(), 30);
    EXPECT_EQ(bmp.Height(), 20);
}
