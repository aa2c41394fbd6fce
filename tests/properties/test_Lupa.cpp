/*
 * Checks the screen magnifier and the window that holds it. Two tests replace the grabber with a
 * function that returns a computed check pattern or a null image, so the captured rectangle, the
 * scaling and the cross-hair can be compared pixel by pixel without a display. Another grabs the
 * real screen and is skipped unless the platform is xcb. The last one changes the settings in one
 * window, closes it and expects a second window to start with them.
 */
#include "foundation/TempTmp.h"
#include "properties/Lupa.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QElapsedTimer>
#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// A screen of 4-pixel checks: red where (x div 4 + y div 4) is even.
QImage pattern(const QRect &r)
{
    // The colour follows the absolute position r.x() + x, so grabs from different origins are
    // cut-outs of the same board and can be compared with each other.
    QImage img(r.size(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            img.setPixel(x, y, ((r.x() + x) / 4 + (r.y() + y) / 4) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    return img;
}

TEST(Loupe, ZoomSetsTheCaptureArea)
{
    TLoupe l;
    l.resize(100, 100);
    struct Case {
        double zoom;
        int captured;
        double zoomAfter;
    };
    // The captured side is 100 / zoom rounded to the nearest whole: 100 / 3 gives 33 and 100 / 8 =
    // 12.5 gives 13. Zoom 0 and -3 end up as 1, which captures the full 100.
    const Case cases[] = {{4, 25, 4}, {1, 100, 1}, {0, 100, 1}, {-3, 100, 1}, {3, 33, 3}, {8, 13, 8}};
    for (const Case &c : cases) {
        l.SetZoomLevel(c.zoom);
        EXPECT_EQ(l.CaptureWidth(), c.captured) << c.zoom;
        EXPECT_EQ(l.CaptureHeight(), c.captured) << c.zoom;
        EXPECT_EQ(l.ZoomLevel(), c.zoomAfter) << c.zoom;
    }
    l.resize(200, 120);
    l.SetZoomLevel(4);
    EXPECT_EQ(l.CaptureWidth(), 50);
    EXPECT_EQ(l.CaptureHeight(), 30);
}

TEST(Loupe, EnlargesTheAreaAroundThePointerWithACrossHair)
{
    TLoupe l;
    l.resize(100, 100);
    l.SetZoomLevel(4);
    QRect asked;
    l.Grabber = [&](const QRect &r) {
        asked = r;
        return pattern(r);
    };
    l.Capture(QPoint(500, 300));
    // 100 / 4 = 25 pixels are asked for, starting 25 / 2 = 12 before the pointer: 500 - 12 = 488
    // and 300 - 12 = 288. Both are multiples of 4, so the first check is whole.
    EXPECT_EQ(asked, QRect(488, 288, 25, 25));
    EXPECT_TRUE(l.Failure().isEmpty());
    // One screen pixel is 4 × 4 loupe pixels: a check of 4 screen pixels is 16 wide.
    const QImage &b = l.Buffer();
    const QRgb first = b.pixel(0, 0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(b.pixel(x, 0), first) << x;
    EXPECT_NE(b.pixel(16, 0), first);
    const QImage shown = l.Render();
    // The cross-hair inverts what lies below: arms to ±20, circle of radius 16.
    EXPECT_NE(shown.pixel(50 + 19, 50), b.pixel(50 + 19, 50));
    EXPECT_EQ(shown.pixel(50 + 22, 50), b.pixel(50 + 22, 50));
    EXPECT_NE(shown.pixel(50, 50 - 19), b.pixel(50, 50 - 19));
    // On row 53 the circle passes x = 50 + sqrt(256 - 9), about 65.7. Scanning 60 to 70 leaves
    // room for rounding, and three rows below the centre the horizontal arm is not counted.
    int ring = 0;
    for (int x = 60; x <= 70; ++x)
        ring += shown.pixel(x, 50 + 3) != b.pixel(x, 50 + 3);
    EXPECT_GE(ring, 1) << "the circle crosses x = 50 + 16";
    EXPECT_EQ(shown.pixel(50 + 10, 50 + 3), b.pixel(50 + 10, 50 + 3));
}

TEST(Loupe, AFailedGrabLeavesAnEmptyLoupeWithAMessage)
{
    TLoupe l;
    l.resize(100, 100);
    l.Grabber = [](const QRect &) { return QImage(); };
    l.Capture(QPoint(10, 10));
    EXPECT_FALSE(l.Failure().isEmpty());
    EXPECT_EQ(l.Buffer().pixel(30, 30), qRgb(0, 0, 0));
}

TEST(Loupe, RealScreenUnderXvfb)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "screen grabbing needs an X display";
    // A window with the check pattern at the screen's top-left corner.
    QLabel board;
    board.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    board.setPixmap(QPixmap::fromImage(pattern(QRect(0, 0, 200, 200))));
    board.setGeometry(0, 0, 200, 200);
    board.show();
    // Half a second of event handling lets the window be mapped and painted before the screen is
    // read.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    TLoupe l;
    l.resize(100, 100);
    l.SetZoomLevel(4);
    l.Capture(QPoint(100, 100));
    ASSERT_TRUE(l.Failure().isEmpty());
    // The 25 x 25 pixels around (100, 100) from (88, 88), each four times.
    const QImage expected = pattern(QRect(88, 88, 25, 25));
    int same = 0;
    // Offset 1 samples inside each 4 x 4 block instead of on its edge. More than 562 of the 625
    // samples must match.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            same += l.Buffer().pixel(x * 4 + 1, y * 4 + 1) == expected.pixel(x, y);
    EXPECT_GT(same, 25 * 25 * 9 / 10);
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        l.Render().save(QDir(dir).filePath(QStringLiteral("magnifier_xvfb.png")));
}

TEST(FLupa, KeepsItsSettings)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
    {
        TFLupa f;
        EXPECT_TRUE(f.CheckBox1->isChecked());
        EXPECT_EQ(f.SpinEdit1->value(), 4);
        EXPECT_TRUE(f.Loupe1->Active());
        EXPECT_EQ(f.Loupe1->ZoomLevel(), 4);
        f.CheckBox1->setChecked(false);
        f.SpinEdit1->setValue(7);
        EXPECT_FALSE(f.Loupe1->Active());
        EXPECT_EQ(f.Loupe1->ZoomLevel(), 7);
        // The first window is closed and destroyed before the second is built, so what g shows
        // must have been kept outside the window.
        f.close();
    }
    TFLupa g;
    EXPECT_FALSE(g.CheckBox1->isChecked());
    EXPECT_EQ(g.SpinEdit1->value(), 7);
    EXPECT_EQ(g.Loupe1->ZoomLevel(), 7);
}

} // namespace
