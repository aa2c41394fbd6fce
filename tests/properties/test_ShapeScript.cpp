/*
 * Checks how drawing scripts are read into shapes and written back as text. The reading tests hand
 * a fresh TShapePicture one statement through Painter, one layer's script through PaintStr or a
 * list of texts through ReadTexts, then look at the shapes, the attributes left in Reader and the
 * refused text in BadStatements. Reader carries pen and brush settings from statement to
 * statement, so their order matters. The way back is ShapesToText for one layer or TranslateLines
 * for a picture, whose texts StoredScript and PreviewScript join under a header.
 */
#include "properties/ShapeScript.h"

#include <gtest/gtest.h>

namespace
{

// Fields not set here keep TLigne's defaults, and the expected texts rely on them, as with
// Pen.Mode=4 and Pen.Width=-1.
TLigne shape(TTypeFigure type, TPoint a, TPoint b)
{
    TLigne l;
    l.TypeFigure = type;
    l.PtA = a;
    l.PtB = b;
    return l;
}

TEST(ShapeScript, TwoShapeExampleIsWrittenExactly)
{
    TLigne line = shape(Line_, {10, 90}, {90, 10});
    line.LineColor = -1;
    line.LineBrushStyle = 1;
    TLigne rect = shape(Rect_, {20, 20}, {80, 80});
    rect.LineColor = 255;
    // The first shape writes all six attributes, a later one only those that differ from the shape
    // before. Here the colour goes from -1 to 255 and the brush style from 1 back to 0, so just
    // these two precede Rectangle.
    EXPECT_EQ(ShapesToText({line, rect}),
              QStringLiteral("Pen.Color=-1 | Pen.Style=0 | Pen.Mode=4 | Pen.Width=-1 | Brush.Color=0 | "
                             "Brush.Style=1 | MoveTo(10;90) | LineTo(90;10) | Pen.Color=255 | Brush.Style=0 | "
                             "Rectangle(20;20;80;80) | "));
    EXPECT_EQ(ShapesToText({}), QString());
}

TEST(ShapeScript, StatementsReadAsTheReaderRuleSays)
{
    struct Case {
        const char *statement;
        int penWidth, penColor;
    };
    // Halves round away from zero: 2,5 gives 3 and -2,5 gives -3. A width of -1 and a colour of 0
    // are the untouched defaults, so the Pen.Colour row shows an unknown name being passed over
    // without a report.
    const Case cases[] = {
        {"Pen.Width=1,5", 2, 0},     {"Pen.Width=1.5", 2, 0},        {"Pen.Width=2,5", 3, 0},
        {"Pen.Width=-2,5", -3, 0},   {"Pen.Color=$FF", -1, 255},     {"pen.color = -2", -1, -2},
        {"Pen.Colour=-2", -1, 0},    {"Pen.Width=", 0, 0},          {"Pen.Color=$ZZ", -1, 0},
    };
    for (const Case &c : cases) {
        TShapePicture p;
        p.Painter(0, QString::fromUtf8(c.statement));
        EXPECT_EQ(p.Reader.PenWidth, c.penWidth) << c.statement;
        EXPECT_EQ(p.Reader.PenColor, c.penColor) << c.statement;
        EXPECT_TRUE(p.BadStatements.isEmpty()) << c.statement;
    }
}

TEST(ShapeScript, NumbersThatDoNotReadSkipTheirStatement)
{
    TShapePicture p;
    p.PaintStr(0, QStringLiteral("Pen.Width=abc | Rectangle(1;x;3;4) | Ellipse(1; ;3;4) | Ellipse(1;;3;4) | "
                                 "Pen.Color=1e999"));
    // A refused statement is kept whole, in script order. A blank argument is refused although an
    // empty one is not, and 1e999 lies beyond the range of a double.
    EXPECT_EQ(p.BadStatements, (QStringList{QStringLiteral("Pen.Width=abc"), QStringLiteral("Rectangle(1;x;3;4)"),
                                            QStringLiteral("Ellipse(1; ;3;4)"), QStringLiteral("Pen.Color=1e999")}));
    ASSERT_EQ(p.Layer(0).Shapes.size(), 1u) << "an empty argument reads as 0";
    EXPECT_EQ(p.Layer(0).Shapes[0].PtA, TPoint(1, 0));
    EXPECT_EQ(p.Reader, TShapeAttrs());
}

TEST(ShapeScript, FiguresReadIntoShapes)
{
    TShapePicture p;
    // The second LineTo moves the end of the line already begun, so the first three statements
    // give one shape. Ellipse uses the first four of its six numbers, and a line break parts
    // statements as the bar does.
    p.PaintStr(0, QStringLiteral("MoveTo(0;0) | LineTo(10;10) | LineTo(20;0) | Polygon(1;2;3;4;5;6) | "
                                 "Ellipse(1;2;3;4;5;6)\r\nRectangle(5;5;9;9) | LineTo(7;7) | LineTo(8;1)"));
    const TShapeArray &s = p.Layer(0).Shapes;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].TypeFigure, Line_);
    EXPECT_EQ(s[0].PtA, TPoint(0, 0));
    EXPECT_EQ(s[0].PtB, TPoint(20, 0));
    EXPECT_EQ(s[1].TypeFigure, Polygon_);
    EXPECT_EQ(s[1].Coordinates, (std::vector<TPoint>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(s[2].TypeFigure, Eclipse_);
    EXPECT_EQ(s[2].PtB, TPoint(3, 4));
    EXPECT_EQ(s[3].TypeFigure, Rect_) << "a LineTo after a figure keeps the figure";
    EXPECT_EQ(s[4].TypeFigure, Line_);
    EXPECT_EQ(s[4].PtA, TPoint(20, 0)) << "the line starts where the pen stands";
    EXPECT_EQ(s[4].PtB, TPoint(8, 1));
}

TEST(ShapeScript, LineTakesTheReadersBrush)
{
    TShapePicture p;
    // The brush colour changes between MoveTo and LineTo to show that the line takes the value in
    // force at LineTo, 88 and not 77.
    p.PaintStr(0, QStringLiteral("Brush.Color=77 | Brush.Style=1 | MoveTo(1;1) | Brush.Color=88 | LineTo(5;5)"));
    ASSERT_EQ(p.Layer(0).Shapes.size(), 1u);
    EXPECT_EQ(p.Layer(0).Shapes[0].LineBrushColor, 88);
    EXPECT_EQ(p.Layer(0).Shapes[0].LineBrushStyle, 1);
    const QString once = ShapesToText(p.Layer(0).Shapes);
    TShapePicture q;
    q.PaintStr(0, once);
    EXPECT_EQ(ShapesToText(q.Layer(0).Shapes), once);
}

TEST(ShapeScript, ReadingTwiceStartsFromTheSameAttributes)
{
    TShapePicture p;
    p.ReadTexts({QStringLiteral("Pen.Color=255 | Pen.Mode=14 | Brush.Style=1"), QString()}, 0);
    // Makes sure the first reading did leave changed attributes behind, or the checks after the
    // second would prove nothing.
    EXPECT_NE(p.Reader, TShapeAttrs());
    p.ReadTexts({QStringLiteral("Rectangle(0;0;5;5)"), QString()}, 0);
    ASSERT_EQ(p.Layer(0).Shapes.size(), 1u);
    EXPECT_EQ(p.Layer(0).Shapes[0].LineColor, 0);
    EXPECT_EQ(p.Layer(0).Shapes[0].LineMode, 4);
    EXPECT_EQ(p.Layer(0).Shapes[0].LineWidth, -1);
    EXPECT_EQ(p.Layer(0).Shapes[0].LineBrushStyle, 0);
}

TEST(ShapeScript, StoredScriptOfRangeZeroIsTheBeginTextOnly)
{
    TShapePicture p;
    // A range of 0 to 0 is stored as (0,-1), and the end text is dropped.
    EXPECT_EQ(StoredScript(0, 0, 20, p.TranslateLines(0)),
              QStringLiteral("ConstrValRange=(0,-1); Grid=20##Height=1000 | Width=1000 | Line1=10 | Line2=15 | "
                             "Line3=20 | "));
    // The list holds begin, end, then the values, but the script puts the end text last.
    EXPECT_EQ(StoredScript(-1, 0, 5, {"b", "e", "v0", "v1"}), QStringLiteral("ConstrValRange=(-1,0); Grid=5##b~~v0~~v1~~e"));
    EXPECT_EQ(PreviewScript(-1, 0, {"b", "e", "v0", "v1"}), QStringLiteral("ConstrValRange=(-1,0)##b~~v0~~v1~~e"));
    EXPECT_EQ(PreviewScript(0, 0, {"b", "e"}), QStringLiteral("ConstrValRange=(0,0)##b~~e"));
}

TEST(ShapeScript, ElementPartsMapToWindowTexts)
{
    // The reverse of that order: the last part moves to second place, and no parts at all still
    // give one empty text.
    EXPECT_EQ(PartsToTexts({"b", "v0", "v1", "e"}), (QStringList{"b", "e", "v0", "v1"}));
    EXPECT_EQ(PartsToTexts({"b"}), (QStringList{"b"}));
    EXPECT_EQ(PartsToTexts({}), (QStringList{""}));
}

TEST(ShapeScript, ValueCountOfRanges)
{
    // Both ends count, so -10..10 gives 21; a reversed range gives 0, and so does 0..0 although
    // 3..3 gives 1.
    const int cases[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2}, {-10, 10, 21}, {3, 3, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(ValueCountOf(c[0], c[1]), c[2]) << c[0] << ".." << c[1];
}

// Every figure, a polygon far beyond the old 101 points, more shapes than the
// old 100 per layer, and text statements that the shapes cannot hold.
TEST(ShapeScript, WriteReadWriteIsStable)
{
    TShapePicture p;
    p.Height = 400;
    p.Width = 300;
    p.Line2 = 7;
    const TTypeFigure types[] = {Line_, Rect_, Eclipse_, Arc_, Chord_, Pie_, Polygon_, Polyline_};
    int n = 0;
    for (TTypeFigure t : types) {
        TLigne l = shape(t, {n, n + 1}, {n + 40, n + 50});
        l.PtC = {n + 3, n + 4};
        l.PtD = {n + 5, n + 6};
        l.LineColor = n % 3 ? -(n % 6) : 0x123456;
        l.LineStyle = std::uint8_t(n % 7);
        l.LineMode = std::uint8_t(n % 16);
        l.LineWidth = n % 2 ? -2 : 3;
        l.LineBrushColor = -4;
        l.LineBrushStyle = std::uint8_t(n % 8);
        if (t == Polygon_ || t == Polyline_) {
            // A polygon or polyline is written by its coordinates alone, so corner points set here
            // would not come back and the comparison would fail.
            l.PtA = l.PtB = l.PtC = l.PtD = TPoint();
            for (int i = 0; i < 150; ++i)
                l.Coordinates.push_back({i, -i});
        }
        // Only arcs, chords and pies carry the third and fourth points through the script.
        if (t != Arc_ && t != Chord_ && t != Pie_)
            l.PtC = l.PtD = TPoint();
        p.Layer(0).Shapes.push_back(l);
        ++n;
    }
    for (int i = 0; i < 120; ++i)
        p.Layer(2).Shapes.push_back(shape(Rect_, {i, i}, {i + 1, i + 1}));
    p.Layer(0).Keep(QStringLiteral("TextOut(1;2;\"Ток\")"));
    const QStringList once = p.TranslateLines(2);
    TShapePicture q;
    q.ReadTexts(once, 2);
    EXPECT_EQ(q.Height, 400);
    EXPECT_EQ(q.Line2, 7);
    ASSERT_EQ(q.Layer(0).Shapes.size(), p.Layer(0).Shapes.size());
    for (std::size_t i = 0; i < p.Layer(0).Shapes.size(); ++i)
        EXPECT_EQ(q.Layer(0).Shapes[i], p.Layer(0).Shapes[i]) << i;
    EXPECT_EQ(q.Layer(2).Shapes.size(), 120u);
    EXPECT_EQ(q.TranslateLines(2), once);
    EXPECT_TRUE(once[0].contains(QStringLiteral("TextOut(1;2;\"Ток\") | ")));
}

} // namespace
