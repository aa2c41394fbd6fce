// Geometry: points, rectangles, hit tests, points along lines, colours.

#include "foundation/vexUtils.h"
#include "platform/vcl/Controls.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

using i64 = std::int64_t;

// Both tests are strict, so a zero on either side gives false: a corner lying exactly on the line
// counts as being on neither side of it.
bool oppositeSigns(i64 a, i64 b)
{
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

// Nearest integer with halves toward zero: 2.5 -> 2, -2.5 -> -2.
int roundHalfTowardZero(double x)
{
    const double t = std::trunc(x);
    const double f = x - t;
    if (f > 0.5)
        return int(t) + 1;
    if (f < -0.5)
        return int(t) - 1;
    return int(t);
}

// Length of a segment: axis-parallel ones exactly.
double segmentLength(const TPoint &a, const TPoint &b)
{
    // With equal X the length is the plain difference in Y, free of the square root, so
    // PolylinePointAt adds up exact lengths for horizontal and vertical runs.
    if (a.X == b.X)
        return std::fabs(double(b.Y) - a.Y);
    if (a.Y == b.Y)
        return std::fabs(double(b.X) - a.X);
    return PointDistance(a, b);
}

// The crossing of the infinite lines through e1 e2 and s1 s2, if they are not parallel.
bool lineCrossing(const TPoint &e1, const TPoint &e2, const TPoint &s1, const TPoint &s2, TPoint &x)
{
    // The cross product of the two directions. It is zero for parallel lines and also when either
    // pair is one repeated point, and x is then left untouched. For (0,0)-(10,0) and (5,-5)-(5,5),
    // d = 100, a = 0 and b = 50, which gives the crossing (5,0).
    const double d = double(e1.X - e2.X) * (s1.Y - s2.Y) - double(e1.Y - e2.Y) * (s1.X - s2.X);
    if (d == 0)
        return false;
    const double a = double(e1.X) * e2.Y - double(e1.Y) * e2.X;
    const double b = double(s1.X) * s2.Y - double(s1.Y) * s2.X;
    // Narrowing to float before rounding absorbs tiny errors of the division: a quotient of
    // 2.4999999999 becomes 2.5 and then rounds to 3, as the exact half would.
    const float px = float((a * (s1.X - s2.X) - double(e1.X - e2.X) * b) / d);
    const float py = float((a * (s1.Y - s2.Y) - double(e1.Y - e2.Y) * b) / d);
    x = TPoint(RoundHalfAway(px), RoundHalfAway(py));
    return true;
}

} // namespace

// ---------------------------------------------------------------- points and rectangles

void OffsetPoint(TPoint &P, int DX, int DY)
{
    if (DX == 0 && DY == 0)
        return;
    P.X += DX;
    P.Y += DY;
}

void OffsetPoints(TAPoint &Points, int DX, int DY)
{
    if (DX == 0 && DY == 0)
        return;
    for (TPoint &p : Points) {
        p.X += DX;
        p.Y += DY;
    }
}

double PointDistance(const TPoint &A, const TPoint &B)
{
    // The operands are widened to double before the subtraction, so points far apart do not
    // overflow an int.
    return std::hypot(double(B.X) - A.X, double(B.Y) - A.Y);
}

bool PointsNear(const TPoint &A, const TPoint &B, int Tol)
{
    if (Tol == 0)
        return A == B;
    // The tolerance is a square, not a circle: with Tol 3 a point shifted by (3,3) is still near.
    // A negative Tol matches nothing, not even equal points.
    return std::llabs(i64(A.X) - B.X) <= Tol && std::llabs(i64(A.Y) - B.Y) <= Tol;
}

TPoint MidPoint(const TPoint &A, const TPoint &B)
{
    // The sum is taken in 64 bits so it cannot overflow, and the division drops the fraction
    // toward zero: 0 and 3 give 1, 0 and -3 give -1.
    return {int((i64(A.X) + B.X) / 2), int((i64(A.Y) + B.Y) / 2)};
}

TPoint RectCenter(const TRect &R)
{
    return {int((i64(R.Left) + R.Right) / 2), int((i64(R.Top) + R.Bottom) / 2)};
}

TPoint RectSize(const TRect &R)
{
    return {R.Right - R.Left, R.Bottom - R.Top};
}
// In a bounds value, Right and Bottom hold the width and height instead of coordinates.
// RectToBounds is the inverse, so the two forms share one type and must not be mixed up.
TRect BoundsToRect(const TRect &B)
{
    return {B.Left, B.Top, B.Left + B.Right, B.Top + B.Bottom};
}
TRect RectToBounds(const TRect &R)
{
    return {R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top};
}

bool PointInRectIncl(const TRect &R, const TPoint &P)
{
    // All four edges belong to the rectangle here. If Left exceeds Right or Top exceeds Bottom, no
    // point is inside.
    return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}

bool RectInRect(const TRect &Inner, const TRect &Outer)
{
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

TRect ControlScreenRect(const TControl *Control)
{
    const TPoint o = Control->ClientOrigin();
    return Bounds(o.X, o.Y, Control->Width(), Control->Height());
}

TRect ControlScreenRect(const QWidget *Control)
{
    const QPoint o = Control->mapToGlobal(QPoint(0, 0));
    return Bounds(o.x(), o.y(), Control->width(), Control->height());
}

// ---------------------------------------------------------------- hit tests

bool PointOnSegment(const TPoint &P, const TPoint &A, const TPoint &B, int Tol)
{
    // Rejects whatever lies outside the box of the segment grown by Tol on each side. This also
    // limits the later test, which measures against the infinite line, to the stretch between A
    // and B.
    if (i64(P.X) < i64(std::min(A.X, B.X)) - Tol || i64(P.X) > i64(std::max(A.X, B.X)) + Tol ||
        i64(P.Y) < i64(std::min(A.Y, B.Y)) - Tol || i64(P.Y) > i64(std::max(A.Y, B.Y)) + Tol)
        return false;
    // For a vertical segment, or when A equals B, the box test was the whole answer. Returning
    // here also keeps the slope below from dividing by zero.
    if (A.X == B.X)
        return true;
    const double k = (double(B.Y) - A.Y) / (double(B.X) - A.X);
    const double d = double(P.Y) - RoundHalfAway((double(P.X) - A.X) * k) - A.Y;
    // d is a vertical offset, so the allowance grows with the slope to cover a sideways miss of
    // Tol as well. For (0,0)-(10,30), P = (5,18) and Tol 1, the slope is 3, the line passes at 15,
    // d is 3 and the allowance is 4: a hit.
    return std::fabs(d) <= (std::fabs(k) + 1) * Tol;
}

bool PointOnPolyline(const TPoint &P, const TAPoint &Points, int High, int Tol)
{
    // High is the index of the last point to use, cut to the array. With fewer than two usable
    // points the loop does not run and the answer is false. The last point is not joined to the
    // first.
    const int last = std::min(High, int(Points.size()) - 1);
    for (int i = 0; i < last; ++i) {
        if (PointOnSegment(P, Points[std::size_t(i)], Points[std::size_t(i) + 1], Tol))
            return true;
    }
    return false;
}

bool PointInPolygon(const TPoint &P, const TAPoint &Points, int High)
{
    // Here n is a count of vertices, while High is an index. The modulo below joins the last
    // vertex to the first, so the polygon need not repeat its starting point.
    const int n = std::min(High, int(Points.size()) - 1) + 1;
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        const TPoint &a = Points[std::size_t(i)];
        const TPoint &b = Points[std::size_t((i + 1) % n)];
        if (a.Y == b.Y)
            continue;
        // The lower Y is excluded and the higher one included, so a vertex shared by two edges
        // going on in the same direction is counted once. Counting it twice would flip the result
        // back.
        if (!(std::min(a.Y, b.Y) < P.Y && P.Y <= std::max(a.Y, b.Y)))
            continue;
        if (!(P.X < std::max(a.X, b.X)))
            continue;
        // The ray runs from P toward greater X. If P is not to the right of either end, it surely
        // meets the edge; only a P between the two ends needs the interpolated X.
        bool count = P.X <= std::min(a.X, b.X);
        if (!count) {
            const double t = (double(P.Y) - a.Y) / (double(b.Y) - a.Y);
            count = P.X <= a.X + t * (double(b.X) - a.X);
        }
        // Even-odd rule: an odd number of edges crossed means inside. In the square (0,0)-(10,10),
        // the point (5,5) crosses just the right edge.
        if (count)
            inside = !inside;
    }
    return inside;
}

bool SegmentIntersectsRect(const TRect &R, const TPoint &P1, const TPoint &P2)
{
    if (PtInRect(R, P1) || PtInRect(R, P2))
        return true;
    // The corner signs further down belong to an infinite line. This check of the extents drops
    // segments that end before they reach the rectangle.
    if (std::max(P1.X, P2.X) < R.Left || std::min(P1.X, P2.X) > R.Right || std::max(P1.Y, P2.Y) < R.Top ||
        std::min(P1.Y, P2.Y) > R.Bottom)
        return false;
    // a*x + b*y + c is zero on the line through P1 and P2, and its sign tells the side. The terms
    // multiply coordinates, hence the 64-bit type. Two neighbouring corners with opposite signs
    // mean the line passes through the side between them.
    const i64 a = i64(P2.Y) - P1.Y;
    const i64 b = i64(P1.X) - P2.X;
    const i64 c = (i64(P2.X) - P1.X) * P1.Y - (i64(P2.Y) - P1.Y) * P1.X;
    const auto f = [&](i64 x, i64 y) { return a * x + b * y + c; };
    const i64 tl = f(R.Left, R.Top);
    const i64 tr = f(R.Right, R.Top);
    const i64 br = f(R.Right, R.Bottom);
    const i64 bl = f(R.Left, R.Bottom);
    return oppositeSigns(tl, tr) || oppositeSigns(tr, br) || oppositeSigns(br, bl) || oppositeSigns(bl, tl);
}

bool SegmentHitRect(TRect &Hit, const TRect &R, const TPoint &P1, const TPoint &P2)
{
    // An end inside R wins over a mere crossing, and P1 wins over P2. Hit is then a small box
    // reaching 2 units each way from that end; for a segment that only passes through, it is the
    // whole of R. On false, Hit is not written.
    if (PtInRect(R, P1)) {
        Hit = Rect(P1.X - 2, P1.Y - 2, P1.X + 2, P1.Y + 2);
        return true;
    }
    if (PtInRect(R, P2)) {
        Hit = Rect(P2.X - 2, P2.Y - 2, P2.X + 2, P2.Y + 2);
        return true;
    }
    if (!SegmentIntersectsRect(R, P1, P2))
        return false;
    Hit = R;
    return true;
}

bool SegmentRectCrossings(TPoint &A, TPoint &B, const TRect &R, const TPoint &P1, const TPoint &P2)
{
    const TPoint tl(R.Left, R.Top), tr(R.Right, R.Top), bl(R.Left, R.Bottom), br(R.Right, R.Bottom);
    // The sides are tried as top, bottom, left, right, and this order decides what goes into A and
    // B, not the distance from P1. A segment that just cuts past the top left corner meets two
    // sides there, so A and B are the same point.
    const TPoint edges[4][2] = {{tl, tr}, {bl, br}, {tl, bl}, {tr, br}};
    A = NullPoint;
    B = NullPoint;
    int found = 0;
    for (const auto &e : edges) {
        TPoint x;
        if (!lineCrossing(e[0], e[1], P1, P2, x))
            continue;
        // lineCrossing works on infinite lines, so its point must also lie on the side and on the
        // segment itself.
        if (!PointOnSegment(x, e[0], e[1], 0) || !PointOnSegment(x, P1, P2, 0))
            continue;
        (found == 0 ? A : B) = x;
        if (++found == 2)
            break;
    }
    return found > 0;
}

bool SegmentIntersectsCircle(const TRect &R, const TPoint &P1, const TPoint &P2)
{
    const double cx = (double(R.Left) + R.Right) / 2;
    const double cy = (double(R.Top) + R.Bottom) / 2;
    const double radius = std::min(double(R.Right) - R.Left, double(R.Bottom) - R.Top) / 2;
    const double dx = double(P2.X) - P1.X;
    const double dy = double(P2.Y) - P1.Y;
    const double len2 = dx * dx + dy * dy;
    // t is the position of the segment's nearest point to the centre, held between the two ends.
    // When P1 equals P2 it stays 0 and the division is skipped.
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((cx - P1.X) * dx + (cy - P1.Y) * dy) / len2, 0.0, 1.0);
    const double nx = P1.X + t * dx - cx;
    const double ny = P1.Y + t * dy - cy;
    // The circle is the one inscribed in R along its shorter dimension. Touching does not count:
    // for R (0,0)-(10,10) the segment (0,0)-(10,0) comes within exactly 5 of the centre and gives
    // false. A segment wholly inside the circle does count.
    return std::hypot(nx, ny) < radius;
}

// ---------------------------------------------------------------- points along lines

TPoint PolylinePointAt(const TAPoint &Points, double Fraction)
{
    if (Points.empty())
        return NullPoint;
    if (Fraction <= 0)
        return Points.front();
    if (Fraction >= 1)
        return Points.back();
    double total = 0;
    for (std::size_t i = 0; i + 1 < Points.size(); ++i)
        total += segmentLength(Points[i], Points[i + 1]);
    // The first pass measured the line; the second walks it until h is used up. For (0,0), (10,0),
    // (10,30) and 0.5, h is 20: the first leg takes 10, and the remaining 10 on the second leg
    // lead to (10,10).
    const double h = Fraction * total;
    double run = 0;
    for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
        const TPoint &s = Points[i];
        const TPoint &e = Points[i + 1];
        const double len = segmentLength(s, e);
        if (run + len < h) {
            run += len;
            continue;
        }
        const double rest = h - run;
        // Axis-parallel legs step by the rounded rest in the direction of travel. They also catch
        // a leg of zero length, so the division by len below is not reached with 0.
        if (s.X == e.X)
            return {s.X, s.Y + (e.Y >= s.Y ? RoundHalfAway(rest) : -RoundHalfAway(rest))};
        if (s.Y == e.Y)
            return {s.X + (e.X >= s.X ? RoundHalfAway(rest) : -RoundHalfAway(rest)), s.Y};
        return {s.X + RoundHalfAway(rest * (double(e.X) - s.X) / len),
                s.Y + RoundHalfAway(rest * (double(e.Y) - s.Y) / len)};
    }
    return Points.back();
}

TPoint PolylineMidPoint(const TAPoint &Points)
{
    return PolylinePointAt(Points, 0.5);
}

TPoint PolygonCenter(const TAPoint &Points)
{
    if (Points.empty())
        return NullPoint;
    std::size_t n = Points.size();
    // A closing point equal to the first is left out, or it would weigh double: the square
    // (0,0)-(10,10) with its start repeated would give (4,4) instead of (5,5). The result is the
    // mean of the vertices, not the centre of the area.
    if (n > 1 && Points.back() == Points.front())
        --n;
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sx += Points[i].X;
        sy += Points[i].Y;
    }
    return {RoundHalfAway(sx / double(n)), RoundHalfAway(sy / double(n))};
}

void BuildArcPoints(const TArcSegment &Seg, int R, int Count, TArcPoints &Points)
{
    Points.clear();
    // The array was cleared first, so unusable arguments give an empty result. The lower limit on
    // Count also keeps the divisor Count - 1 above zero.
    if (Count < 3 || R < 0)
        return;
    const int dx = Seg.E.X - Seg.S.X;
    const int dy = Seg.E.Y - Seg.S.Y;
    double angle = 0;
    // For a horizontal chord the angle is 0 in both directions, and the sign flip of c in the loop
    // handles E lying left of S. With S (0,0), E (10,0), C (5,0), R 5 and Count 3 the points are
    // (0,0), (5,-5), (10,0).
    if (dy == 0)
        angle = 0;
    else if (dx == 0)
        angle = -std::numbers::pi / 2;
    else
        angle = std::atan2(double(dy), double(dx));
    double r = R;
    if (angle >= 0)
        r = -r;
    Points.reserve(std::size_t(Count));
    for (int i = 0; i < Count; ++i) {
        const double theta = angle + i * std::numbers::pi / (Count - 1);
        double c = std::cos(theta);
        double s = std::sin(theta);
        if (dx < 0)
            c = -c;
        if (dy < 0)
            s = -s;
        Points.emplace_back(roundHalfTowardZero(Seg.C.X + r * c), roundHalfTowardZero(Seg.C.Y + r * s));
    }
}

void BowTiePoints(const TPoint &P1, const TPoint &P2, int Len, double Angle, TAPoint &Points)
{
    // Equal points give no direction and a distance of zero to divide by, so the result is a
    // single point, not the five that BowTieOutline gives.
    if (P1 == P2) {
        Points.assign(1, P1);
        return;
    }
    const double f = Len / PointDistance(P1, P2);
    // Half of the P1-P2 vector scaled to length Len. For (0,0)-(100,0) and Len 20, g is 10, and
    // the tie runs from (40,0) to (60,0) around the middle.
    const int g = RoundHalfAway((double(P2.X) - P1.X) * f / 2);
    const int h = RoundHalfAway((double(P2.Y) - P1.Y) * f / 2);
    const TPoint m = MidPoint(P1, P2);
    BowTieOutline(TPoint(m.X - g, m.Y - h), TPoint(m.X + g, m.Y + h), Points, Angle);
}

void BowTieOutline(const TPoint &A, const TPoint &B, TAPoint &Points, double Angle)
{
    if (Angle >= std::numbers::pi / 2) {
        Points = {A, A, B, B, A};
        return;
    }
    const double c = std::cos(Angle);
    // The length of a slanted leg whose projection on AB is as long as AB, so the legs from A end
    // level with B and those from B end level with A.
    const double side = c != 0 ? PointDistance(A, B) / c : 0;
    double phi = 0;
    if (A != B) {
        // Y grows downward on the screen, so it is negated here and the sines are subtracted from
        // A.Y below. Both signs have to change together.
        phi = std::atan2(-(double(B.Y) - A.Y), double(B.X) - A.X);
        if (phi < 0)
            phi += 2 * std::numbers::pi;
    }
    const double up = phi + Angle;
    const double down = phi - Angle;
    const TPoint p0(RoundHalfAway(A.X + side * std::cos(up)), RoundHalfAway(A.Y - side * std::sin(up)));
    const TPoint p1(RoundHalfAway(A.X + side * std::cos(down)), RoundHalfAway(A.Y - side * std::sin(down)));
    const TPoint p2(RoundHalfAway(B.X - side * std::cos(down)), RoundHalfAway(B.Y + side * std::sin(down)));
    const TPoint p3(RoundHalfAway(B.X - side * std::cos(up)), RoundHalfAway(B.Y + side * std::sin(up)));
    // The order makes the outline cross itself in the middle. For A (0,0), B (20,0) and an angle
    // of pi/4 it runs (20,-20), (20,20), (0,-20), (0,20) and back to the start.
    Points = {p0, p1, p2, p3, p0};
}

// ---------------------------------------------------------------- colours

void ColorToRGBBytes(TColor Color, std::uint8_t &R, std::uint8_t &G, std::uint8_t &B)
{
    // Negative values are not direct colours and are resolved through ColorToRGB first. Red sits
    // in the lowest byte, then green, then blue.
    const TColor c = Color < 0 ? ColorToRGB(Color) : Color;
    R = std::uint8_t(c & 0xFF);
    G = std::uint8_t((c >> 8) & 0xFF);
    B = std::uint8_t((c >> 16) & 0xFF);
}

TColor MakeRGB(int R, int G, int B)
{
    // Components are cut to 8 bits, not clamped: 256 becomes 0. The top byte stays zero, so the
    // result is not negative and ColorToRGBBytes reads it back directly.
    return TColor((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}
