// The element canvas primitives, probed on QImage renders and recordings.

#include "ElementTestSupport.h"

#include <gtest/gtest.h>

TEST(VexCanvas, NestedFramesShrinkTheRectangle)
{
    CanvasImage ci(30, 30);
    // Right and bottom are exclusive, so pixel 19 is the last one inside. Each call draws a frame
    // one pixel thick and shrinks the rectangle by one on each side, which lets calls be chained
    // from the outside in.
    TRect r(0, 0, 20, 20);
    ci.canvas.FrameRectAndInflateRect(nullptr, clRed, r);
    ci.canvas.FrameRectAndInflateRect(nullptr, clBlue, r);
    ci.canvas.FrameRectAndInflateRect(nullptr, clLime, r);
    EXPECT_EQ(r, TRect(3, 3, 17, 17));
    // The brush is not put back: it keeps the colour of the last frame.
    EXPECT_EQ(ci.canvas.Brush()->Color(), clLime);
    EXPECT_EQ(ci.at(0, 0), clRed);
    EXPECT_EQ(ci.at(19, 19), clRed);
    EXPECT_EQ(ci.at(20, 20), clWhite);
    EXPECT_EQ(ci.at(1, 10), clBlue);
    EXPECT_EQ(ci.at(2, 2), clLime);
    EXPECT_EQ(ci.at(3, 3), clWhite);
}

TEST(VexCanvas, OffKnifeGeometry)
{
    TCanvasRecording rec;
    TVexCanvas c;
    c.SetRecording(&rec);
    c.Pen()->SetColor(clRed);
    c.Brush()->SetColor(clBlue);
    // Half of the width 20 gives the strip its 10 pixels, from 5 to 15, and the same 10 are the
    // pen width and the diameter of the circles, which lie one pixel in from both ends.
    c.OffKnife(TRect(0, 0, 20, 50), pp0, false);
    QStringList ops;
    for (const TCanvasOp &op : rec)
        ops << op.toString();
    EXPECT_EQ(ops, QStringList({"FillRect(5,0,15,50)", "FillRect(0,20,20,30)", "Ellipse(5,1,15,11)",
                                "Ellipse(5,39,15,49)"}));
    // The pen width stays changed after the call while both colours are restored, so a caller has
    // to set its own width again.
    EXPECT_EQ(c.Pen()->Width(), 10);
    EXPECT_EQ(c.Brush()->Color(), clBlue);
    EXPECT_EQ(c.Pen()->Color(), clRed);
}

TEST(VexCanvas, DividerLineFillsAStripOfThePenWidth)
{
    CanvasImage ci(20, 50);
    ci.canvas.Pen()->SetWidth(2);
    ci.canvas.Pen()->SetColor(clRed);
    ci.canvas.Brush()->SetColor(clYellow);
    // The strip starts at half the height, 40 / 2 = 20, and is as thick as the pen, so rows 20 and
    // 21 are filled. It takes the pen's colour, and the brush gets its own back.
    ci.canvas.DividerLine(TRect(0, 0, 10, 40), pp0, 2);
    EXPECT_EQ(ci.canvas.Brush()->Color(), clYellow);
    EXPECT_EQ(ci.at(0, 20), clRed);
    EXPECT_EQ(ci.at(9, 21), clRed);
    EXPECT_EQ(ci.at(5, 19), clWhite);
    EXPECT_EQ(ci.at(5, 22), clWhite);
    EXPECT_EQ(ci.at(10, 20), clWhite);
}

TEST(VexCanvas, TriangleWithOddPenIsOnePixelSmaller)
{
    TPoint even[3], odd[3];
    // The tip lies at half the width, 10, and half the pen width, 1, from the top, so that the
    // thick outline stays inside the rectangle.
    TVexCanvas::TrianglePoints(TRect(0, 0, 20, 20), pp0, 2, even);
    TVexCanvas::TrianglePoints(TRect(0, 0, 20, 20), pp0, 3, odd);
    EXPECT_EQ(even[0], TPoint(19, 19));
    EXPECT_EQ(odd[0], TPoint(18, 18));
    EXPECT_EQ(even[2], TPoint(10, 1));
    // With a pen of 0 there is no inset: the tip touches the right edge at half the height. It is
    // point 1 here but point 2 when pointing up.
    TVexCanvas::TrianglePoints(TRect(0, 0, 20, 10), pp90, 0, even);
    EXPECT_EQ(even[1], TPoint(20, 5)); // points right
}

TEST(VexCanvas, DashDashDotPattern)
{
    CanvasImage ci(40, 5);
    ci.canvas.Pen()->SetColor(clBlack);
    ci.canvas.MoveTo(0, 2);
    // One period is 24 pixels: 8 drawn, 2 empty, 8 drawn, 2 empty, 2 drawn, 2 empty. The pen ends
    // at the target even though the line ends in a gap.
    ci.canvas.DashDashDotTo(24, 2);
    EXPECT_EQ(ci.canvas.PenPos(), TPoint(24, 2));
    QString pattern;
    for (int x = 0; x < 26; ++x)
        pattern += ci.at(x, 2) == clBlack ? '#' : '.';
    EXPECT_EQ(pattern, QStringLiteral("########..########..##...."));
}

TEST(VexCanvas, ShortDashDashDotIsOneStroke)
{
    CanvasImage ci(10, 5);
    ci.canvas.MoveTo(0, 1);
    // 5 is less than the first dash of 8, so the dash is cut at the target, whose own pixel stays
    // empty as with a plain line.
    ci.canvas.DashDashDotTo(5, 1);
    EXPECT_EQ(ci.canvas.PenPos(), TPoint(5, 1));
    QString pattern;
    for (int x = 0; x < 7; ++x)
        pattern += ci.at(x, 1) == clBlack ? '#' : '.';
    EXPECT_EQ(pattern, QStringLiteral("#####.."));
}

TEST(VexCanvas, BevelColours)
{
    {
        TCanvasRecording rec;
        TVexCanvas c;
        c.SetRecording(&rec);
        // A spacer takes up room without being visible, so no call at all may be recorded.
        c.PaintBevel(TRect(0, 0, 10, 10), bsLowered, bsSpacer);
        EXPECT_TRUE(rec.empty());
    }
    CanvasImage ci(12, 12);
    ci.canvas.PaintBevel(TRect(0, 0, 10, 10), bsLowered, bsBox);
    // System colours have to be resolved to RGB before they can equal a pixel. The probes sit
    // halfway along the edges, as the corners belong to two edges at once.
    EXPECT_EQ(ci.at(0, 5), ColorToRGB(clBtnShadow));    // left edge
    EXPECT_EQ(ci.at(5, 0), ColorToRGB(clBtnShadow));    // top edge
    EXPECT_EQ(ci.at(9, 5), ColorToRGB(clBtnHighlight)); // right edge
}

TEST(VexCanvas, SwitchSymbolMirroredAndWithoutRod)
{
    TCanvasRecording plain, mirrored;
    for (auto *rec : {&plain, &mirrored}) {
        TVexCanvas c;
        c.SetRecording(rec);
        c.Pen()->SetWidth(2);
        // Both passes use the same arguments except the mirror flag, so a difference between the
        // recordings comes from it alone.
        c.OffOnMiddle(TRect(0, 0, 40, 20), pp0, false, rec == &mirrored, false, 0, 0);
    }
    // The pointer leads into the recording and is null when there is no such call, hence the
    // ASSERT before it is used.
    auto first = [](const TCanvasRecording &r, const char *name) -> const TCanvasOp * {
        for (const TCanvasOp &op : r)
            if (op.Name == QLatin1String(name))
                return &op;
        return nullptr;
    };
    const TCanvasOp *e1 = first(plain, "Ellipse"), *e2 = first(mirrored, "Ellipse");
    ASSERT_TRUE(e1 && e2);
    // Arguments 0 and 2 are the left and right edges: the circle moves from the left end of the 0
    // to 40 rectangle to the right one.
    EXPECT_EQ(e1->Args[0], 0);  // circle at the near end
    EXPECT_EQ(e2->Args[2], 40); // mirrored: at the far end
    int fills = 0;
    for (const TCanvasOp &op : plain)
        fills += op.Name == QLatin1String("FillRect");
    EXPECT_EQ(fills, 1); // only the contact bar: no rod, no hatch
}
