/*
 * Drives the graph widget through its setters and through mouse events, then checks the labels it
 * laid out, its ranges and its status bar. Ranges, divisions and names are set first; a paint or a
 * label layout then brings the scales and labels up to date, and only after that can pixels be
 * turned into values. The setters keep the minimum below the maximum, so the order in which a test
 * writes the two ends matters. Printing goes through the same label list, which is how legend and
 * colours are checked on paper.
 */
#include "GraphTestSupport.h"

#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"

#include <QImage>
#include <QPainter>
#include <QStatusBar>

using namespace graphtest;

namespace
{

// Labels of the last layout that are not captions or legend rows.
QStringList axisTexts(const std::vector<TMyGraph::TLabel> &labels)
{
    QStringList out;
    // Nothing is filtered here. The tests that use this rely on the fixture, which empties the
    // captions and the line's name, so that only axis labels remain.
    for (const auto &l : labels)
        out << l.Text;
    return out;
}

struct MyGraphTest : GraphFixture {
    void SetUp() override
    {
        GraphFixture::SetUp();
        graph->SetCaptionTop(QString());
        graph->SetCaptionBottom(QString());
        graph->SetCaptionLeft(QString());
        // One line with points but, after the next statement, without a name, so it adds no row to
        // the legend.
        setLines({{{0, 0}, {1, 1}}});
        graph->XYGrid->NameLine[0].clear();
    }
};

TEST_F(MyGraphTest, ValueAxisLabelsTakeRoundStepsAndTheirDecimals)
{
    struct Case {
        double Min, Max;
        int Num;
        QStringList Labels;
        int Dec;
    };
    // The labels include both ends of the axis, and all share the decimals the step needs: 1 / 5 =
    // 0.2 is rounded up to 0.25 and gives two, 10 / 4 = 2.5 gives one, so even zero is written
    // 0.0.
    const Case cases[] = {
        {0, 100, 4, {"0", "25", "50", "75", "100"}, 0},
        {0, 1, 5, {"0.00", "0.25", "0.50", "0.75", "1.00"}, 2},
        {0, 10, 4, {"0.0", "2.5", "5.0", "7.5", "10.0"}, 1},
        {-1, 1, 2, {"-1", "0", "1"}, 0},
    };
    // No divisions along x, or its labels would mix with those of the value axis.
    graph->SetNumX(0);
    for (const Case &c : cases) {
        // The minimum is first moved far down so that any new maximum is accepted as it is; the
        // real minimum follows.
        graph->SetMinY(-1e9);
        graph->SetMaxY(c.Max);
        graph->SetMinY(c.Min);
        graph->SetNumY(c.Num);
        EXPECT_EQ(axisTexts(labels()), c.Labels) << c.Min << ".." << c.Max;
        EXPECT_EQ(graph->DecY(), c.Dec);
    }
}

TEST_F(MyGraphTest, NoDivisionsDrawNoLabelsAndTheCaptionSitsOnTheAxis)
{
    graph->SetNumX(0);
    graph->SetNumY(0);
    graph->SetCaptionBottom(QStringLiteral("Время"));
    const auto l = labels();
    // With no divisions on either axis the caption is the only label left.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].Rect.top(), graph->height() - graph->L_B1 - 1);
}

TEST_F(MyGraphTest, TimeAxisLabelsHoursAndDateRows)
{
    struct Case {
        const char *What;
        double Min, Max;
        int Num;
        bool Week;
        QStringList Labels;
    };
    const double jan1 = 45292; // 2024-01-01, a Monday
    // One day in 5 parts is 4.8 hours and becomes steps of 5 hours. The 30 after the first 0 is
    // the day of the month, as day 0 is 30 December 1899. Over two days the step is a whole day,
    // and each tick gives day, month and year from top to bottom; Week_ puts the weekday in place
    // of the month.
    const Case cases[] = {
        {"one day", 0, 1, 5, false, {"0", "30", "5", "10", "15", "20"}},
        {"two days", jan1, jan1 + 2, 2, false, {"01", "01", "24", "02", "01", "24", "03", "01", "24"}},
        {"week days", jan1, jan1 + 2, 2, true, {"01", "Пн", "24", "02", "Вт", "24", "03", "Ср", "24"}},
    };
    graph->SetNumY(0);
    graph->SetTimeOk(true);
    graph->Date_ = true;
    for (const Case &c : cases) {
        // The maximum goes up first: the new minimum, 45292, lies far above the old maximum of 1
        // and would not be taken as it is.
        graph->SetMaxX(1e9);
        graph->SetMinX(c.Min);
        graph->SetMaxX(c.Max);
        graph->SetNumX(c.Num);
        graph->Week_ = c.Week;
        EXPECT_EQ(axisTexts(labels()), c.Labels) << c.What;
    }
}

TEST_F(MyGraphTest, LegendListsNamedLinesWithPointsInOrder)
{
    setLines({{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}, {{0, 0.5}, {1, 0.5}}});
    TGrid *g = graph->XYGrid;
    // The second line has points but no name and must be skipped, and the third then follows the
    // first directly.
    g->NameLine = {QStringLiteral("Ток"), QString(), QStringLiteral("Мощность")};
    g->ColorLine[0] = clRed;
    g->ColorLine[2] = clGreen;
    graph->SetNumX(0);
    graph->SetNumY(0);
    const auto l = labels();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].Text, QStringLiteral("Ток"));
    EXPECT_EQ(l[0].Color, toQColor(clRed));
    EXPECT_EQ(l[1].Text, QStringLiteral("Мощность"));
    EXPECT_EQ(l[1].Color, toQColor(clGreen));
    EXPECT_GT(l[1].Rect.top(), l[0].Rect.top());
}

TEST_F(MyGraphTest, RangeWriteRulesKeepRangesOpen)
{
    graph->SetMinY(5);
    // A maximum that is not above the minimum becomes the minimum plus one, here 5 + 1 = 6. The
    // other way round, a minimum of 6 under that maximum becomes 6 - 1 = 5, so the range never
    // closes.
    graph->SetMaxY(5);
    EXPECT_EQ(graph->MaxY(), 6);
    graph->SetMinY(6);
    EXPECT_EQ(graph->MinY(), 5);
    // Widths below 1 are raised to 1, and others are kept.
    for (auto [set, want] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{4, 4}}) {
        graph->SetPenWidth(set);
        EXPECT_EQ(graph->PenWidth(), want) << set;
    }
    // A negative count loses its sign.
    graph->SetNumX(-2);
    EXPECT_EQ(graph->NumX(), 2);
}

TEST_F(MyGraphTest, TimeTextsSetTheRangeOnlyWhenTheyAreTimes)
{
    graph->SetTimeMin(QStringLiteral("06:00:00"));
    EXPECT_EQ(graph->MinX(), -1); // not a time axis yet
    graph->SetTimeOk(true);
    graph->SetMaxX(1);
    struct Case {
        const char *Min;
        double WantMin;
        QString WantText;
    };
    // The order counts: the bad texts come after a good one, so they must leave both 0.25, which
    // is 6 / 24, and its text in place. The last case shows that a new time is taken again, and
    // that its text is kept as typed, without added seconds.
    for (const Case &c : {Case{"06:00:00", 0.25, "06:00:00"}, Case{"ab:cd", 0.25, "06:00:00"}, Case{"", 0.25, "06:00:00"},
                          Case{"25:99", 0.25, "06:00:00"}, Case{"12:00", 0.5, "12:00"}}) {
        EXPECT_NO_THROW(graph->SetTimeMin(QString::fromUtf8(c.Min)));
        EXPECT_DOUBLE_EQ(graph->MinX(), c.WantMin) << c.Min;
        EXPECT_EQ(graph->TimeMin(), c.WantText) << c.Min;
    }
    // 24:00:00 is accepted as the end of the day, 1.0, although a clock time stops short of it.
    graph->SetTimeMax(QStringLiteral("24:00:00"));
    EXPECT_EQ(graph->MaxX(), 1.0);
    // 11:00 is 0.458 and the minimum is now 0.5, so it is refused and the maximum stays.
    graph->SetTimeMax(QStringLiteral("11:00")); // not above the minimum
    EXPECT_EQ(graph->MaxX(), 1.0);
    graph->SetTimeMax(QStringLiteral("xx"));
    // Neither refused text has replaced the last good one.
    EXPECT_EQ(graph->TimeMax(), QStringLiteral("24:00:00"));
}

struct ZoomTest : MyGraphTest {
    void SetUp() override
    {
        MyGraphTest::SetUp();
        graph->SetMinX(0);
        graph->SetMaxX(100);
        graph->SetMinY(0);
        graph->SetMaxY(100);
        // ScaleX and ScaleY follow the new range only once the graph has been painted, and the
        // tests read them straight away.
        paint();
    }
};

TEST_F(ZoomTest, CtrlDragRightAndDownZoomsIntoTheBand)
{
    TGrid *g = graph->XYGrid;
    // Taken at the range 0..100. Each case goes back to that range and paints before its drag, so
    // these scales hold for all of them.
    const double sx = g->ScaleX, sy = g->ScaleY;
    const int h = g->height();
    struct Case {
        const char *What;
        QPoint From, To;
        Qt::KeyboardModifiers Mods;
        bool Zoomed;
    };
    const Case cases[] = {
        {"plain drag", {20, 20}, {120, 100}, Qt::NoModifier, false},
        {"shift drag", {20, 20}, {120, 100}, Qt::ShiftModifier, false},
        {"ctrl drag", {20, 20}, {120, 100}, Qt::ControlModifier, true},
    };
    for (const Case &c : cases) {
        graph->SetMinX(0), graph->SetMaxX(100), graph->SetMinY(0), graph->SetMaxY(100);
        paint();
        drag(c.From, c.To, c.Mods);
        paint();
        // Without Ctrl the drag must leave the range alone.
        if (!c.Zoomed) {
            EXPECT_EQ(graph->MinX(), 0) << c.What;
            EXPECT_EQ(graph->MaxX(), 100) << c.What;
            EXPECT_EQ(graph->MaxY(), 100) << c.What;
            continue;
        }
        // Both minimums are 0, so a distance in pixels divided by the scale is the value itself.
        // Rows count downwards, so the upper end of the band, row 20, gives the maximum and the
        // lower one, row 100, the minimum.
        EXPECT_NEAR(graph->MinX(), 20 / sx, 1e-9);
        EXPECT_NEAR(graph->MaxX(), 120 / sx, 1e-9);
        EXPECT_NEAR(graph->MaxY(), (h - 20) / sy, 1e-9);
        EXPECT_NEAR(graph->MinY(), (h - 100) / sy, 1e-9);
    }
    // The readout shown while a band is dragged is gone once the button is released.
    EXPECT_TRUE(graph->StatBar->currentMessage().isEmpty());
}

TEST_F(ZoomTest, ZoomNarrowerThanFiveSecondsLeavesTheAxis)
{
    graph->SetTimeOk(true);
    graph->SetMinX(0);
    graph->SetMaxX(1.0 / 1440); // one minute over the width
    paint();
    // Two pixels across at one minute for the whole width are 120 / width seconds, below five on
    // any plot wider than 24 pixels. The band is 90 pixels high, so the value axis is still free
    // to zoom.
    drag({10, 10}, {12, 100}, Qt::ControlModifier);
    paint();
    EXPECT_EQ(graph->MinX(), 0);
    EXPECT_EQ(graph->MaxX(), 1.0 / 1440);
    EXPECT_LT(graph->MaxY(), 100); // the value axis still zoomed
}

TEST_F(MyGraphTest, StatusBarReadsTheValuesUnderTheMouse)
{
    paint();
    TGrid *g = graph->XYGrid;
    // One unit per pixel.
    graph->SetMinX(0), graph->SetMaxX(g->width() - 1), graph->SetMinY(0), graph->SetMaxY(g->height() - 1);
    // The new range reaches the scale only with this paint; the mouse position is read against it.
    paint();
    // Fifty pixels up from the bottom row, which at one unit per pixel is the value 50.
    const int x = 25, y = g->height() - 1 - 50;
    mouse(QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(graph->StatBar->currentMessage(), QStringLiteral(" ( 25.00 / 50.00 ) "));
    // After this click the values under the mouse also go to the tooltip, on two lines.
    graph->HintClick();
    mouse(QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(g->toolTip(), QStringLiteral(" 25.00 \n 50.00"));
}

TEST_F(MyGraphTest, PrintHasALegendOnlyInColourWithWhitePrintedAqua)
{
    setLines({{{-1, 0}, {1, 0.5}}, {{-1, -0.5}, {1, 0}}});
    graph->XYGrid->NameLine = {QStringLiteral("Белая"), QStringLiteral("Синяя")};
    graph->XYGrid->ColorLine = {clWhite, clBlue};
    for (bool colour : {false, true}) {
        // The print reads its colour setting from the section named in the PrintToCanvas call, so
        // it is written before each print.
        TIniFile(QStringLiteral("Temp.tmp")).WriteBool(QStringLiteral("P"), QStringLiteral("Print_Color"), colour);
        QImage img(800, 600, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        graph->PrintToCanvas(p, 0, 0, 800, 600, QStringLiteral("P"));
        QStringList legend;
        QColor white;
        // LastLabels holds what the print has just laid out. Axis labels are in it too, so only
        // the two names are picked.
        for (const auto &l : graph->LastLabels)
            if (l.Text == QStringLiteral("Белая") || l.Text == QStringLiteral("Синяя")) {
                legend << l.Text;
                if (l.Text == QStringLiteral("Белая"))
                    white = l.Color;
            }
        EXPECT_EQ(legend.size(), colour ? 2 : 0);
        if (colour) {
            // White would not show on paper, so the line and its legend row change to aqua.
            EXPECT_EQ(white, toQColor(clAqua));
        }
    }
}

// A graph as the parameter window shows it: ten lines, one value axis per
// line, date rows, a legend and a zoom band being dragged.
TEST_F(MyGraphTest, TenLineGraphScreenshot)
{
    graph->resize(1000, 560);
    graph->SetCaptionTop(QStringLiteral("Параметр 110 кВ"));
    graph->SetCaptionBottom(QStringLiteral("Время"));
    graph->SetCaptionLeft(QStringLiteral("Значение"));
    graph->SetTimeOk(true);
    graph->Date_ = true;
    graph->Graf_Type = 3;
    graph->SetNumX(8);
    graph->SetNumY(4);
    graph->SetMinY(0);
    graph->SetMaxY(100);
    const double day = 45726; // 2025-03-10
    // The axis runs from noon of the first day to the midnight that ends the second, a day and a
    // half.
    graph->SetMinX(day + 0.5);
    graph->SetMaxX(day + 2);
    std::vector<std::vector<TDoublePoint>> lines(10);
    const TColor colours[10] = {clRed, clBlue, clGreen, clMaroon, clNavy, clPurple, clTeal, clOlive, clFuchsia, clBlack};
    for (int k = 0; k < 10; ++k) {
        // There are 301 points, 1.5 / 300 = 0.005 of a day or 7.2 minutes apart. Each curve swings
        // around (k + 1) * 10, by 20 for odd k and by 10 for even, so the last one goes past the
        // top of the range, 100.
        for (int i = 0; i <= 300; ++i)
            lines[std::size_t(k)].push_back(
                {day + 0.5 + i * 1.5 / 300, (k + 1) * 10 + 20 * std::sin(i / 20.0 + k) * (k % 2 ? 1 : 0.5)});
        graph->XYGrid->ColorLine[std::size_t(k)] = colours[k];
        graph->XYGrid->NameLine[std::size_t(k)] = QStringLiteral("Линия %1").arg(k + 1);
        graph->Val_Min[std::size_t(k)] = 0;
        // Each line gets its own axis end, 100 to 1000, so the text 1000 can belong only to the
        // tenth.
        graph->Val_Max[std::size_t(k)] = 100 * (k + 1);
    }
    setLines(lines);
    graph->XYGrid->AproxLine.fill(2);
    // Makes room below for the ten lines, 16 pixels for each.
    graph->resize(1000, 560 + 10 * 16);
    paint();
    mouse(QEvent::MouseButtonPress, {200, 80}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    // The button is not released, so the band and its readout are still there when the picture is
    // taken.
    mouse(QEvent::MouseMove, {420, 260}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    const QImage img = paint();
    EXPECT_FALSE(graph->StatBar->currentMessage().isEmpty());
    const QString shot = screenshotPath(QStringLiteral("graph-ten-lines.png"));
    // An empty path means no picture is wanted; the checks run either way.
    if (!shot.isEmpty())
        img.save(shot);
    // The tenth axis is labelled in its line's colour.
    bool tenth = false;
    for (const auto &l : graph->LastLabels)
        tenth = tenth || (l.Text == QStringLiteral("1000") && l.Color == toQColor(clBlack));
    EXPECT_TRUE(tenth);
}

} // namespace
