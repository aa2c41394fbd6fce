// Wide map lines painted straight into pixels: the shape Qt's round-joined
// stroke gives, kept to the clip, safe on any width or coordinate.

#include "gis/GISWideLine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <cstdint>

namespace
{

constexpr QRgb Paper = 0xFFFFFFFF, Ink = 0xFF1020A0;

TWideLineTarget whole(QImage &img)
{
    return {img.bits(), img.bytesPerLine(), img.rect()};
}

QImage paper(int w = 160, int h = 160)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Paper);
    return img;
}

// Every inked pixel of a is inked in b.
bool within(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != Paper && b.pixel(x, y) == Paper)
                return false;
    return true;
}

int inked(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != Paper;
    return n;
}

// Random walks with long and short steps, turns of every angle and points
// repeated.
std::vector<TAPoint> walks(int count)
{
    std::uint32_t seed = 11;
    auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    std::vector<TAPoint> r;
    for (int k = 0; k < count; ++k) {
        TAPoint pts;
        int x = 40 + rnd(80), y = 40 + rnd(80);
        const int n = 2 + rnd(12), step = k % 3 ? 25 : 6;
        for (int i = 0; i < n; ++i) {
            pts.push_back({x, y});
            if (rnd(6))
                x += rnd(2 * step + 1) - step, y += rnd(2 * step + 1) - step;
        }
        r.push_back(pts);
    }
    return r;
}

} // namespace

// Pixels whose centres lie on the outline may go either way; all others
// are the ones Qt's round-capped, round-joined pen fills.
TEST(GISWideLine, LiesBetweenQtStrokesOfNearWidths)
{
    const std::vector<TAPoint> lines = walks(60);
    for (int width : {2, 3, 4, 5, 7, 12}) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            QImage qt = paper(), thinner = paper(), wider = paper(), exact = paper();
            {
                QPainter qp(&qt);
                qp.setPen(QPen(QColor::fromRgb(Ink), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                QPolygon q;
                for (const TPoint &p : lines[k])
                    q << QPoint(p.X + 7, p.Y + 5);
                qp.drawPolyline(q);
            }
            PaintWidePolyline(whole(thinner), lines[k], -7, -5, width - 0.02, Ink);
            PaintWidePolyline(whole(wider), lines[k], -7, -5, width + 0.02, Ink);
            PaintWidePolyline(whole(exact), lines[k], -7, -5, width, Ink);
            ASSERT_TRUE(within(thinner, qt)) << "width " << width << ", line " << k;
            ASSERT_TRUE(within(qt, wider)) << "width " << width << ", line " << k;
            ASSERT_TRUE(within(thinner, exact) && within(exact, wider));
        }
    }
}

TEST(GISWideLine, ChangesOnlyItsClip)
{
    const std::vector<TAPoint> lines = walks(20);
    const QRect clip(30, 45, 70, 50);
    for (int width : {3, 9}) {
        QImage free = paper(), kept = paper();
        TWideLineTarget t = whole(kept);
        t.Clip = clip;
        for (const TAPoint &l : lines) {
            PaintWidePolyline(whole(free), l, 0, 0, width, Ink);
            PaintWidePolyline(t, l, 0, 0, width, Ink);
        }
        int inside = 0;
        for (int y = 0; y < free.height(); ++y)
            for (int x = 0; x < free.width(); ++x) {
                const bool in = clip.contains(x, y);
                ASSERT_EQ(kept.pixel(x, y), in ? free.pixel(x, y) : Paper) << x << "," << y;
                inside += in && free.pixel(x, y) != Paper;
            }
        EXPECT_GT(inside, 200);
    }
}

// Widths and coordinates from a kinds file or a projection far off the
// frame: the work stays within the clip and the line still shows where it
// crosses it.
TEST(GISWideLine, HostileWidthsAndCoordinates)
{
    struct Case {
        const char *what;
        TAPoint points;
        double width;
        int expectInked; // -1: some
    };
    const Case cases[] = {
        {"never moves", {{50, 50}, {50, 50}, {50, 50}}, 7, 0},
        {"one point", {{50, 50}}, 7, 0},
        {"no points", {}, 7, 0},
        {"zero width", {{10, 10}, {100, 100}}, 0, 0},
        {"negative width", {{10, 10}, {100, 100}}, -5, 0},
        {"width beyond any frame", {{-1000, 20}, {1000, 20}}, 1e9, 40 * 30},
        {"ends at the int limits", {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}, 3, -1},
        {"far outside", {{INT_MIN, INT_MIN}, {INT_MIN + 5, INT_MAX}}, 3, 0},
    };
    for (const Case &c : cases) {
        QImage img = paper(120, 100);
        TWideLineTarget t = whole(img);
        t.Clip = QRect(40, 30, 40, 30);
        PaintWidePolyline(t, c.points, 0, 0, c.width, Ink);
        int outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                outside += !t.Clip.contains(x, y) && img.pixel(x, y) != Paper;
        EXPECT_EQ(outside, 0) << c.what;
        if (c.expectInked >= 0)
            EXPECT_EQ(inked(img), c.expectInked) << c.what;
        else
            EXPECT_GT(inked(img), 30) << c.what;
    }
}
