/*
 * Checks the plot in two layers: the functions that pick an axis step and its grid lines, then
 * TGrid itself, judged by the pixels it leaves in an image and by the text of a printed PDF.
 * PlotTest keeps all lines in one flat array with a count for each, and render clears the plot
 * before drawing it. Printing takes its settings from a section of Temp.tmp, so a test writes
 * Print_Color there before it calls PrintGraph.
 */
#include "GraphTestSupport.h"
#include "OutputTestSupport.h"

#include "output/Grid.h"
#include "platform/core/IniFile.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace graphtest;

namespace
{

// Times are fractions of a day, so one hour is 1/24 and one minute is 1/1440.
constexpr double Hour = 1.0 / 24, Minute = Hour / 60;

TEST(GridStep, DecimalAndTimeRulesPickRoundSteps)
{
    struct Case {
        double Min, Max;
        int Num;
        bool Time;
        double Step;
        std::vector<double> Lines;
    };
    // The step is the even share rounded up to a round value: 10 / 3 = 3.33 becomes 5, and two
    // hours in 7 parts, 17.1 minutes, become 24 minutes. Three days in 10 parts, 7.2 hours, become
    // 10 hours. The expected lines leave out both ends of the range, so 0..100 by 25 gives 25, 50
    // and 75.
    const Case cases[] = {
        {0, 10, 3, false, 5, {5}},
        {-1, 1, 2, false, 1, {0}},
        {0, 100, 4, false, 25, {25, 50, 75}},
        {0, 2 * Hour, 7, true, 24 * Minute, {24 * Minute, 48 * Minute, 72 * Minute, 96 * Minute}},
        {0, 3, 10, true, 10 * Hour, {}},
        {0, 30, 10, true, 3, {3, 6, 9, 12, 15, 18, 21, 24, 27}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " / " << c.Num);
        TAxisStep s;
        ASSERT_TRUE(AxisStep(c.Min, c.Max, c.Num, c.Time, s));
        EXPECT_NEAR(s.Step, c.Step, 1e-12);
        // An empty list means the lines are not checked, not that none are expected: three days at
        // 10 hours would have some.
        if (!c.Lines.empty()) {
            const std::vector<double> lines = GridLineValues(c.Min, c.Max, s.Step);
            // The sizes must match before the loop indexes both lists.
            ASSERT_EQ(lines.size(), c.Lines.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                EXPECT_NEAR(lines[i], c.Lines[i], 1e-9);
        }
    }
}

TEST(GridStep, EmptyOrBrokenRangesGiveNoStep)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double Min, Max;
        int Num;
    };
    // Covers an empty range, a reversed one, no divisions, negative divisions, NaN, and one or two
    // infinite ends. Both the decimal and the time rule must refuse each of them.
    for (const Case &c : {Case{5, 5, 4}, Case{10, 0, 4}, Case{0, 10, 0}, Case{0, 10, -3}, Case{nan, 1, 4},
                          Case{0, inf, 4}, Case{-inf, inf, 4}}) {
        TAxisStep s;
        EXPECT_FALSE(AxisStep(c.Min, c.Max, c.Num, false, s)) << c.Min << ".." << c.Max;
        EXPECT_FALSE(AxisStep(c.Min, c.Max, c.Num, true, s)) << c.Min << ".." << c.Max;
    }
    TAxisStep s;
    EXPECT_FALSE(DecimalStep(-2.5, s)); // once looped for ever
    EXPECT_FALSE(DecimalStep(0, s));
    // Steps of -1 from 0 would never reach 10, so a negative step has to give an empty list.
    EXPECT_TRUE(GridLineValues(0, 10, -1).empty());
}

// A plot of 201 by 101 pixels over 0..10 both ways, so y = 5 falls on row 50. Pixel rows count
// from the top and values from the bottom, hence the "100 -" in the tests.
struct PlotTest : GraphFixture {
    TGrid grid;
    void SetUp() override
    {
        GraphFixture::SetUp();
        grid.resize(201, 101);
        // No divisions, so the pixel checks meet only the data lines unless a test asks for a
        // grid.
        grid.NumX = grid.NumY = 0;
        grid.MinX = 0, grid.MaxX = 10, grid.MinY = 0, grid.MaxY = 10;
        grid.Color = clWhite;
    }
    void lines(const std::vector<std::vector<TDoublePoint>> &l)
    {
        grid.DataXY.clear();
        // Counts left from an earlier call would otherwise claim points that are no longer there.
        // Lines of 5 and 3 points give the counts 5, 3, 0 and so on, and the second line begins at
        // index 5 of DataXY.
        grid.DeltaPoints.fill(0);
        for (std::size_t k = 0; k < l.size(); ++k) {
            grid.DeltaPoints[k] = int(l[k].size());
            grid.DataXY.insert(grid.DataXY.end(), l[k].begin(), l[k].end());
        }
    }
    QImage render()
    {
        QImage img(grid.size(), QImage::Format_RGB32);
        // Gray differs from the white background, so a spot that ClearGrid does not paint shows up
        // in the checks.
        img.fill(Qt::gray);
        QPainter p(&img);
        grid.ClearGrid(p);
        grid.ShowGraph(p);
        return img;
    }
};

TEST_F(PlotTest, ClipSegmentKeepsThePartInsideInTheSegmentsDirection)
{
    struct Case {
        const char *What;
        double X1, Y1, X2, Y2;
        bool Visible;
        double CX1, CY1, CX2, CY2;
    };
    // The cut ends keep the order of the segment: going from x = 15 to -5 gives 10 first, then 0.
    // The corner case runs at 45 degrees and has y = 11 where it crosses x = 0, already above the
    // range, so no part of it is visible although its bounding box overlaps the plot.
    const Case cases[] = {
        {"inside", 1, 1, 9, 9, true, 1, 1, 9, 9},
        {"inside to outside", 5, 5, 15, 5, true, 5, 5, 10, 5},
        {"outside to inside", 5, 15, 5, 5, true, 5, 10, 5, 5},
        {"across the whole range", -5, 5, 15, 5, true, 0, 5, 10, 5},
        {"across backwards", 15, 5, -5, 5, true, 10, 5, 0, 5},
        {"diagonal across", -5, -5, 15, 15, true, 0, 0, 10, 10},
        {"beyond one side", 11, 1, 12, 9, false, 0, 0, 0, 0},
        {"below", 1, -2, 9, -1, false, 0, 0, 0, 0},
        {"passes by a corner", -2, 9, 1, 12, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        double x1 = c.X1, y1 = c.Y1, x2 = c.X2, y2 = c.Y2;
        const bool visible = grid.ClipSegment(x1, y1, x2, y2);
        EXPECT_EQ(visible, c.Visible) << c.What;
        // The ends are compared only for a visible segment; the zeros in the other cases are just
        // fillers.
        if (visible && c.Visible) {
            EXPECT_DOUBLE_EQ(x1, c.CX1) << c.What;
            EXPECT_DOUBLE_EQ(y1, c.CY1) << c.What;
            EXPECT_DOUBLE_EQ(x2, c.CX2) << c.What;
            EXPECT_DOUBLE_EQ(y2, c.CY2) << c.What;
        }
    }
}

TEST_F(PlotTest, DeltaPointsSplitTheDataIntoLines)
{
    lines({{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{1, 8}, {5, 8}, {9, 8}}});
    grid.ColorLine[0] = clRed;
    grid.ColorLine[1] = clBlue;
    grid.AproxOk = true;
    std::vector<int> drawn;
    // The callback receives the index of the line, counted from 0, and so records the drawing
    // order.
    grid.OnLineDrawing = [&](int k) { drawn.push_back(k); };
    const QImage img = render();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    // Line 2 starts at point 5: its horizontal run at y = 8.
    const int y8 = 100 - NearestInt(8 * grid.ScaleY);
    // Column 100 is the middle of the plot, well within the run from x = 1 to 9.
    EXPECT_EQ(img.pixelColor(100, y8), QColor(Qt::blue));
    const int x3 = NearestInt(3 * grid.ScaleX), y3 = 100 - NearestInt(3 * grid.ScaleY);
    EXPECT_EQ(img.pixelColor(x3, y3), QColor(Qt::red));
    // The diagonal ends at point 4: nothing of line 1 right of x = 5.
    for (int x = NearestInt(5 * grid.ScaleX) + 2; x < 200; ++x)
        EXPECT_NE(img.pixelColor(x, 100 - NearestInt(6 * grid.ScaleY)), QColor(Qt::red)) << x;
}

TEST_F(PlotTest, EndLineRunsOnOnlyFromALastPointStrictlyInside)
{
    struct Case {
        const char *What;
        double LastY;
        bool Extended;
    };
    for (const Case &c : {Case{"inside", 5, true}, Case{"on the top edge", 10, false}, Case{"above", 12, false}}) {
        // The data stops at x = 4, far left of column 190, so red at that column can come only
        // from the extension.
        lines({{{1, c.LastY}, {4, c.LastY}}});
        grid.EndLine[0] = true;
        grid.ColorLine[0] = clRed;
        const QImage img = render();
        // A value above the range is looked for on the top row: 12 is taken as 10, which is where
        // an extension would show if it were clamped to the edge.
        const int y = 100 - NearestInt(std::min(c.LastY, 10.0) * grid.ScaleY);
        EXPECT_EQ(img.pixelColor(190, y) == QColor(Qt::red), c.Extended) << c.What;
    }
}

TEST_F(PlotTest, EmptyRangeDrawsNoGridAndReturns)
{
    // A grid is asked for here in black, so a grid line drawn for the empty or the reversed range
    // would spoil the white inside of the frame.
    grid.NumX = grid.NumY = 5;
    grid.ColorGrid = clBlack;
    for (auto [minY, maxY] : {std::pair{5.0, 5.0}, std::pair{10.0, 0.0}}) {
        grid.MinY = minY;
        grid.MaxY = maxY;
        lines({{{1, 1}, {9, 9}}});
        const QImage img = render();
        // Background only inside the frame.
        for (int x = 2; x < 199; x += 7)
            for (int y = 2; y < 99; y += 7)
                ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
}

TEST_F(PlotTest, BrokenDataNeitherCrashesNorStopsTheNextLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The first line mixes NaN, infinities and a value near the largest double with ordinary
    // points. The second is a plain horizontal at y = 5, which shows that drawing went on after
    // the broken one.
    lines({{{1, nan}, {nan, 2}, {inf, 3}, {3, -inf}, {9, 9}, {2, 2}, {1e308, 1e308}}, {{0, 5}, {10, 5}}});
    grid.ColorLine[1] = clBlue;
    grid.AproxLine = {2, 1};
    const QImage img = render();
    EXPECT_EQ(img.pixelColor(100, 50), QColor(Qt::blue));
    // Printed the same way: the second line is still there.
    TIniFile(QStringLiteral("Temp.tmp")).WriteBool(QStringLiteral("B"), QStringLiteral("Print_Color"), true);
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The painter's scope ends before the page is read back.
        QPainter p(&page);
        // Printed at 0,0 in the widget's own size, so the same pixel can be checked on the page as
        // on the screen.
        grid.PrintGraph(p, 0, 0, 201, 101, QStringLiteral("B"));
    }
    EXPECT_EQ(page.pixelColor(100, 50), QColor(Qt::blue));
}

TEST_F(PlotTest, PrintNamesTheLinesOnlyInBlackAndWhite)
{
    lines({{{1, 2}, {9, 2}}, {{1, 7}, {9, 7}}});
    grid.NameLine[0] = QStringLiteral("Ток");
    grid.NameLine[1] = QStringLiteral("Напряжение");
    for (bool colour : {false, true}) {
        // Written before the print, because PrintGraph looks up its settings in the section whose
        // name it is given.
        TIniFile(QStringLiteral("Temp.tmp")).WriteBool(QStringLiteral("G"), QStringLiteral("Print_Color"), colour);
        const QString pdf = dir.filePath(QStringLiteral("g%1.pdf").arg(colour));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(100);
        {
            // The painter has to end before the PDF is read, as the file is completed only then.
            QPainter p(&printer);
            p.setFont(QFont(QStringLiteral("Liberation Sans"), 10));
            grid.PrintGraph(p, 50, 50, 600, 400, QStringLiteral("G"));
        }
        const QString text = outputtest::pdfText(pdf, 1);
        EXPECT_EQ(text.contains(QStringLiteral("Ток")), !colour) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Напряжение")), !colour);
    }
    // The first print wrote the keys with their defaults.
    EXPECT_EQ(TIniFile(QStringLiteral("Temp.tmp")).ReadInteger(QStringLiteral("G"), QStringLiteral("Pen_Width10"), 0),
              2);
}

} // namespace
