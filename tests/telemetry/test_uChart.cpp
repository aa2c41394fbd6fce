// The statistics chart of a signal table.

#include "telemetry/SignTable.h"
#include "telemetry/uChart.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(SignTableChart, SeriesFollowTheSlots)
{
    TSignTable t(2); // four slots
    TSignRec r;
    r.TMA = "00000000"; // home slot 0 ('0' = 48, eight of them... see HomeSlot)
    t.Add(r);
    r.TMA = "00000004";
    t.Add(r);
    TfrChart chart(&t);
    ASSERT_EQ(chart.Series1.size(), 4);
    double occupied = 0, steps = 0;
    for (int i = 0; i < 4; ++i) {
        occupied += chart.Series2.at(i);
        steps += chart.Series1.at(i);
        EXPECT_TRUE(chart.Series2.at(i) == 0 || chart.Series2.at(i) == 10);
    }
    EXPECT_EQ(occupied, 20);
    EXPECT_DOUBLE_EQ(chart.Series3, steps / 4);
    EXPECT_EQ(chart.size(), QSize(995, 414));

    // Drawn: the occupied slots' green area reaches the plot.
    QImage img(chart.size(), QImage::Format_RGB32);
    chart.render(&img);
    bool green = false;
    for (int x = 0; x < img.width() && !green; x += 3)
        for (int y = 0; y < img.height() && !green; y += 3)
            green = img.pixelColor(x, y) == QColor(0, 160, 0);
    EXPECT_TRUE(green);
}

TEST(SignTableChart, DisconnectedOrEmptyTablesShowNoPoints)
{
    TfrChart none(nullptr);
    EXPECT_TRUE(none.Series1.isEmpty());
    TSignTable empty(0);
    TfrChart zero(&empty);
    EXPECT_TRUE(zero.Series1.isEmpty());
    QImage img(zero.size(), QImage::Format_RGB32);
    zero.render(&img); // no division by zero slots
    // The command toggles one window.
    TfrChart *shown = ToggleSignTableChart(nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(ToggleSignTableChart(nullptr), nullptr);
}
