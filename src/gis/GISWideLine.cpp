// Wide lines as the union of round-ended segments, row by row.

#include "gis/GISWideLine.h"

#include <algorithm>
#include <cmath>

namespace
{

// Pixel centres are sampled a hair above and left of the middle, so a centre
// lying exactly on the outline goes the way Qt's fill rule sends it.
constexpr double SampleBias = 1e-7;

struct TRowSpan {
    double Lo = HUGE_VAL, Hi = -HUGE_VAL;
    void add(double l, double h)
    {
        Lo = std::min(Lo, l);
        Hi = std::max(Hi, h);
    }
};

// One segment with round ends, radius R, rows and columns kept to Clip.
void paintCapsule(const TWideLineTarget &T, double ax, double ay, double bx, double by, double R, QRgb colour)
{
    const QRect &clip = T.Clip;
    // The rows whose sampled centres the segment's ends can reach.
    const double top = std::max(double(clip.top()), std::ceil(std::min(ay, by) - R - 0.5 + SampleBias));
    const double bottom = std::min(double(clip.bottom()), std::floor(std::max(ay, by) + R - 0.5 + SampleBias));
    const double left = std::floor(std::min(ax, bx) - R) - 1, right = std::ceil(std::max(ax, bx) + R) + 1;
    if (top > bottom || right < clip.left() || left > clip.right())
        return;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    const double rlen = R * len, r2 = R * R;
    const double idx = dx != 0 ? 1 / dx : 0, idy = dy != 0 ? 1 / dy : 0;
    for (int y = int(top), yEnd = int(bottom); y <= yEnd; ++y) {
        const double yc = y + 0.5 - SampleBias;
        TRowSpan span;
        auto end = [&](double cx, double cy) {
            const double h = r2 - (yc - cy) * (yc - cy);
            if (h >= 0) {
                const double s = std::sqrt(h);
                span.add(cx - s, cx + s);
            }
        };
        end(ax, ay);
        end(bx, by);
        // The band between the ends: 0 <= (p - a).d <= |d|^2 and
        // |(p - a) x d| <= R |d|, each a range of x on this row.
        const double ry = yc - ay;
        double lo = -HUGE_VAL, hi = HUGE_VAL;
        auto keep = [&](double k, double ik, double m, double from, double to) {
            // from <= k x + m <= to
            if (k == 0) {
                if (m < from || m > to)
                    hi = -HUGE_VAL;
                return;
            }
            double u = (from - m) * ik, v = (to - m) * ik;
            if (u > v)
                std::swap(u, v);
            lo = std::max(lo, u);
            hi = std::min(hi, v);
        };
        keep(dx, idx, ry * dy - ax * dx, 0, len2);
        keep(dy, idy, -ry * dx - ax * dy, -rlen, rlen);
        if (lo <= hi)
            span.add(lo, hi);
        if (!(span.Lo <= span.Hi))
            continue;
        const double x0 = std::max(double(clip.left()), std::ceil(span.Lo - 0.5 + SampleBias));
        const double x1 = std::min(double(clip.right()), std::floor(span.Hi - 0.5 + SampleBias));
        if (x0 > x1)
            continue;
        auto *row = reinterpret_cast<QRgb *>(T.Bits + qsizetype(y) * T.BytesPerLine);
        std::fill(row + int(x0), row + int(x1) + 1, colour);
    }
}

} // namespace

void PaintWidePolyline(const TWideLineTarget &Target, const TAPoint &Points, int Dx, int Dy, double Width,
                       QRgb Colour)
{
    if (!Target.Bits || Target.Clip.isEmpty() || !(Width > 0) || Points.size() < 2)
        return;
    const double r = Width / 2;
    const TPoint *prev = &Points.front();
    for (std::size_t i = 1; i < Points.size(); ++i) {
        const TPoint &p = Points[i];
        if (p.X == prev->X && p.Y == prev->Y)
            continue;
        paintCapsule(Target, double(prev->X) - Dx, double(prev->Y) - Dy, double(p.X) - Dx, double(p.Y) - Dy, r,
                     Colour);
        prev = &p;
    }
}
