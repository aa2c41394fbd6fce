/*
 * Checks the geometry and colour helpers with small integer cases whose results can be worked out
 * by hand. What matters most are the borders: which edges belong to a rectangle, which way halves
 * round, and what degenerate lines give. Many tests keep their cases in a table and loop over it,
 * streaming the points into the message so that a failing row can be recognised. Where a helper
 * fills an output argument, the test may preset it or reuse it between calls to show whether the
 * call replaces it.
 */
#include "foundation/vexUtils.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <numbers>

// Lets the tables below put coordinates into their failure messages. Both operators are static, so
// they stay private to this translation unit.
static std::ostream &operator<<(std::ostream &os, const TPoint &p)
{
    return os << "(" << p.X << "," << p.Y << ")";
}
static std::ostream &operator<<(std::ostream &os, const TRect &r)
{
    return os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

namespace
{

TEST(VexGeometryPoints, ArithmeticAndHalves)
{
    EXPECT_EQ(PointAdd({1, 2}, {3, 4}), TPoint(4, 6));
    EXPECT_EQ(PointSub({1, 2}, {3, 4}), TPoint(-2, -2));
    EXPECT_EQ(PointOffset({1, 2}, 5, -5), TPoint(6, -3));
    TPoint p{1, 1};
    // Changes its argument in place, as OffsetPoints does for an array, while PointOffset above
    // returns a new point.
    OffsetPoint(p, 2, 3);
    EXPECT_EQ(p, TPoint(3, 4));
    TAPoint pts{{0, 0}, {1, 1}};
    OffsetPoints(pts, -1, 2);
    EXPECT_EQ(pts, (TAPoint{{-1, 2}, {0, 3}}));
    EXPECT_DOUBLE_EQ(PointDistance({0, 0}, {3, 4}), 5.0);
    EXPECT_TRUE(PointsNear({5, 5}, {5, 5}, 0));
    EXPECT_FALSE(PointsNear({5, 5}, {6, 5}, 0));
    // The tolerance holds for each axis separately and includes its limit: (7,3) is 2 away on both
    // axes and counts, although the straight distance is about 2.83.
    EXPECT_TRUE(PointsNear({5, 5}, {7, 3}, 2));
    EXPECT_FALSE(PointsNear({5, 5}, {8, 5}, 2));
    // The null marker is a value of its own, so the origin remains an ordinary point.
    EXPECT_TRUE(IsNullPoint(NullPoint));
    EXPECT_FALSE(IsNullPoint({0, 0}));
    // Halves truncate toward zero.
    EXPECT_EQ(MidPoint({0, 0}, {5, -5}), TPoint(2, -2));
    // The sums -3 and 3 halve to -1.5 and 1.5, which become -1 and 1.
    EXPECT_EQ(MidPoint({-3, 0}, {0, 3}), TPoint(-1, 1));
    EXPECT_EQ(RectCenter(Rect(0, 0, 5, 7)), TPoint(2, 3));
    // The halves -2.5 and -3.5 give -2 and -3; rounding down, as an arithmetic shift does, would
    // give -3 and -4.
    EXPECT_EQ(RectCenter(Rect(-5, -7, 0, 0)), TPoint(-2, -3));
}

TEST(VexGeometryRects, SizesBoundsAndContainment)
{
    EXPECT_EQ(RectSize(Rect(2, 3, 12, 8)), TPoint(10, 5));
    // Here a TRect carries left, top, width and height: (2,3) with size 10 by 5 ends at (12,8).
    // RectToBounds is the inverse.
    EXPECT_EQ(BoundsToRect(TRect(2, 3, 10, 5)), Rect(2, 3, 12, 8));
    EXPECT_EQ(RectToBounds(Rect(2, 3, 12, 8)), TRect(2, 3, 10, 5));
    const TRect r(0, 0, 10, 10);
    // The right and bottom edges belong to the rectangle in this test, unlike in
    // SegmentIntersectsRect further down.
    EXPECT_TRUE(PointInRectIncl(r, {10, 10}));
    EXPECT_TRUE(PointInRectIncl(r, {0, 0}));
    EXPECT_FALSE(PointInRectIncl(r, {11, 5}));
    // A rectangle lies inside itself, so shared edges do not count as sticking out.
    EXPECT_TRUE(RectInRect(Rect(0, 0, 10, 10), r));
    EXPECT_TRUE(RectInRect(Rect(2, 2, 3, 3), r));
    EXPECT_FALSE(RectInRect(Rect(-1, 2, 3, 3), r));
}

TEST(VexGeometryRects, ControlScreenRectOfWidget)
{
    QWidget w;
    w.setGeometry(40, 50, 120, 80);
    const TRect r = ControlScreenRect(&w);
    // The expected origin is asked of the widget and not taken as (40,50), so the check holds
    // wherever the platform places the window.
    const QPoint o = w.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(r, Bounds(o.x(), o.y(), 120, 80));
}

// One point p tested against the segment from a to b, with the tolerance and the expected answer.
struct SegCase {
    TPoint p, a, b;
    int tol;
    bool expected;
};

TEST(VexGeometryHitTests, PointOnSegment)
{
    // With tolerance 0 the point must sit on the line's rounded Y. A tolerance of 1 is more than a
    // Y gap of 1: (5,7) counts against the diagonal, which passes X 5 at Y 5. The box around the
    // segment, widened by the tolerance, still limits the ends, so (11,11) needs a tolerance of 1.
    const SegCase cases[] = {
        {{5, 5}, {0, 0}, {10, 10}, 0, true},
        {{5, 6}, {0, 0}, {10, 10}, 0, false},
        {{5, 6}, {0, 0}, {10, 10}, 1, true},
        {{0, 7}, {0, 0}, {0, 10}, 0, true},
        {{2, 7}, {0, 0}, {0, 10}, 1, false},
        {{1, 7}, {0, 0}, {0, 10}, 1, true}, // vertical: the box decides
        {{0, 11}, {0, 0}, {0, 10}, 0, false},
        {{11, 11}, {0, 0}, {10, 10}, 0, false}, // beyond the end
        {{11, 11}, {0, 0}, {10, 10}, 1, true},
        {{3, 1}, {0, 0}, {10, 5}, 0, false}, // 3 * 0.5 = 1.5 rounds to 2
        {{3, 2}, {0, 0}, {10, 5}, 0, true},
        {{5, 3}, {0, 0}, {10, 5}, 0, true}, // 2.5 rounds to 3
        {{5, 2}, {0, 0}, {10, 5}, 0, false},
        {{5, 7}, {10, 10}, {0, 0}, 1, true}, // reversed ends
        {{7, 0}, {0, 0}, {10, 0}, 0, true},  // horizontal
        {{7, 1}, {0, 0}, {10, 0}, 0, false},
    };
    for (const SegCase &c : cases)
        EXPECT_EQ(PointOnSegment(c.p, c.a, c.b, c.tol), c.expected)
            << c.p << " on " << c.a << c.b << " tol " << c.tol;
}

TEST(VexGeometryHitTests, PointOnPolyline)
{
    // The third argument is the index of the last point used, not a count: 3 gives three segments
    // here. The point (15,10) lies on the last of them, so it is lost with 2, and with 0 no
    // segment is left, not even for a point equal to pts[0].
    const TAPoint pts{{0, 0}, {10, 0}, {10, 10}, {20, 10}};
    EXPECT_TRUE(PointOnPolyline({5, 0}, pts, 3, 0));
    EXPECT_TRUE(PointOnPolyline({15, 10}, pts, 3, 0));
    EXPECT_FALSE(PointOnPolyline({15, 10}, pts, 2, 0)); // High limits the segments
    EXPECT_FALSE(PointOnPolyline({5, 5}, pts, 3, 1));
    EXPECT_FALSE(PointOnPolyline({0, 0}, pts, 0, 0));
    EXPECT_TRUE(PointOnPolyline({15, 10}, pts, 99, 0)); // never beyond the array
}

TEST(VexGeometryHitTests, PointInPolygon)
{
    // The first point is not repeated at the end; the closing edge is implied.
    const TAPoint square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const TAPoint triangle{{0, 0}, {20, 0}, {0, 20}};
    // A U shape with a notch between X 10 and 20 from Y 10 on: (15,20) lies in the notch and is
    // outside, (15,5) lies in the bar that joins the arms.
    const TAPoint concave{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    const struct {
        const TAPoint *poly;
        TPoint p;
        bool inside;
    } cases[] = {
        {&square, {5, 5}, true},    {&square, {15, 5}, false}, {&square, {5, -1}, false},
        {&square, {-3, 5}, false},  {&triangle, {5, 5}, true}, {&triangle, {12, 12}, false},
        {&triangle, {9, 10}, true}, {&concave, {5, 20}, true}, {&concave, {15, 20}, false},
        {&concave, {25, 20}, true}, {&concave, {15, 5}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointInPolygon(c.p, *c.poly, int(c.poly->size()) - 1), c.inside) << c.p;
    // High picks the points that make the polygon.
    const TAPoint withExtra{{0, 0}, {10, 0}, {0, 10}, {100, 100}};
    // Index 2 keeps the first three points, a triangle; the point (100,100) takes no part.
    EXPECT_TRUE(PointInPolygon({2, 2}, withExtra, 2));
    EXPECT_FALSE(PointInPolygon({50, 40}, withExtra, 2));
}

TEST(VexGeometryHitTests, SegmentIntersectsRectAndHit)
{
    const TRect r(10, 10, 20, 20);
    // With both ends outside, a crossing reports the whole rectangle. With an end inside, it
    // reports a box of 2 units to each side of that end, not clipped: (12,19) gives a bottom of 21
    // although r ends at 20.
    const struct {
        TPoint p1, p2;
        bool hits;
        TRect hit;
    } cases[] = {
        {{0, 15}, {30, 15}, true, r},                       // through, both ends outside
        {{0, 30}, {16, 0}, true, r},                        // enters by the left edge
        {{0, 21}, {21, 0}, true, r},                        // cuts the top-left corner
        {{5, 30}, {30, 5}, true, r},                        // cuts the bottom-right corner
        {{0, 20}, {20, 0}, false, {}},                      // only touches the top-left corner
        {{0, 15}, {15, 0}, false, {}},                      // box overlaps, passes beside
        {{0, 5}, {30, 12}, false, {}},                      // passes above the top-right corner
        {{25, 0}, {25, 30}, false, {}},                     // box beside
        {{15, 15}, {100, 100}, true, Rect(13, 13, 17, 17)}, // P1 inside
        {{100, 100}, {12, 19}, true, Rect(10, 17, 14, 21)}, // P2 inside
        {{20, 20}, {30, 30}, false, {}}, // right/bottom edges lie outside, line only touches the corner
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SegmentIntersectsRect(r, c.p1, c.p2), c.hits) << c.p1 << c.p2;
        // Preset to a value no hit produces, so a miss has to leave the output untouched. Both
        // functions must also agree on each row.
        TRect hit(-1, -1, -1, -1);
        EXPECT_EQ(SegmentHitRect(hit, r, c.p1, c.p2), c.hits) << c.p1 << c.p2;
        EXPECT_EQ(hit, c.hits ? c.hit : TRect(-1, -1, -1, -1)) << c.p1 << c.p2;
    }
}

TEST(VexGeometryHitTests, SegmentRectCrossings)
{
    const TRect r(0, 0, 10, 10);
    // Edges are tried as top, bottom, left, right, and the first two crossings fill a and b. For
    // (-5,20) to (20,-5), where X + Y is 15, the bottom gives (5,10) and the right edge (10,5),
    // while the top would need X 15 and the left Y 15, both beyond the edges.
    const struct {
        TPoint p1, p2;
        bool found;
        TPoint a, b;
    } cases[] = {
        {{5, 5}, {20, 5}, true, {10, 5}, NullPoint},     // from the middle to the right
        {{-5, 5}, {20, 5}, true, {0, 5}, {10, 5}},       // left edge found before right
        {{5, -5}, {5, 20}, true, {5, 0}, {5, 10}},       // top before bottom
        {{2, 2}, {8, 8}, false, NullPoint, NullPoint},   // wholly inside
        {{-5, 20}, {20, -5}, true, {5, 10}, {10, 5}},    // top misses (x=15), bottom, then right; left misses
        {{20, 0}, {30, 0}, false, NullPoint, NullPoint}, // on the top line but beyond the edge
        {{-10, -10}, {20, 20}, true, {0, 0}, {10, 10}},  // through corners: top, then bottom
    };
    for (const auto &c : cases) {
        // Preset to another point, so the NullPoint rows show that the call resets both outputs,
        // even when it returns false.
        TPoint a(1, 1), b(1, 1);
        EXPECT_EQ(SegmentRectCrossings(a, b, r, c.p1, c.p2), c.found) << c.p1 << c.p2;
        EXPECT_EQ(a, c.a) << c.p1 << c.p2;
        EXPECT_EQ(b, c.b) << c.p1 << c.p2;
    }
}

TEST(VexGeometryHitTests, SegmentIntersectsCircle)
{
    const TRect r(0, 0, 20, 10); // centre (10, 5), radius 5
    EXPECT_TRUE(SegmentIntersectsCircle(r, {0, 5}, {20, 5}));
    // A segment of zero length is treated as a point, here the centre itself.
    EXPECT_TRUE(SegmentIntersectsCircle(r, {10, 5}, {10, 5}));
    EXPECT_FALSE(SegmentIntersectsCircle(r, {0, 0}, {20, 0})); // exactly the radius away: not nearer
    EXPECT_TRUE(SegmentIntersectsCircle(r, {0, 1}, {20, 1}));
    EXPECT_FALSE(SegmentIntersectsCircle(r, {0, 5}, {4, 5}));    // ends before the circle
    // The segment cuts through the box, but its line, where X + Y is 27, passes about 8.5 from the
    // centre, well beyond the radius of 5.
    EXPECT_FALSE(SegmentIntersectsCircle(r, {16, 11}, {25, 2})); // near the box corner only
}

TEST(VexGeometryAlongLines, PolylinePointAt)
{
    // The fraction is measured along the whole length, here 20: 0.75 is 15 units, the first leg of
    // 10 and 5 down the second. A fraction below 0 is held at the start.
    const TAPoint pl{{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(PolylinePointAt(pl, 0.5), TPoint(10, 0));
    EXPECT_EQ(PolylinePointAt(pl, 0.75), TPoint(10, 5));
    EXPECT_EQ(PolylinePointAt(pl, 0.0), TPoint(0, 0));
    EXPECT_EQ(PolylinePointAt(pl, -1.0), TPoint(0, 0));
    EXPECT_EQ(PolylinePointAt(pl, 1.0), TPoint(10, 10));
    EXPECT_EQ(PolylinePointAt(pl, 0.125), TPoint(3, 0)); // 2.5 away from zero
    const TAPoint back{{10, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(PolylinePointAt(back, 0.25), TPoint(10, 5));
    // The distance along the leg is rounded, not the final coordinate: rounding 10 - 7.5 = 2.5
    // itself would give 3.
    EXPECT_EQ(PolylinePointAt(back, 0.875), TPoint(2, 0)); // 7.5 toward X 0 -> 10 - 8
    const TAPoint diag{{0, 0}, {30, 40}};
    EXPECT_EQ(PolylineMidPoint(diag), TPoint(15, 20));
    EXPECT_EQ(PolylinePointAt(diag, 0.1), TPoint(3, 4));
    EXPECT_EQ(PolylinePointAt(TAPoint{{4, 4}}, 0.5), TPoint(4, 4));
    // A line of zero length offers nothing to divide by and must still give its point.
    EXPECT_EQ(PolylinePointAt(TAPoint{{4, 4}, {4, 4}}, 0.5), TPoint(4, 4));
}

TEST(VexGeometryAlongLines, PolygonCenter)
{
    // The repeated closing point must not add weight: averaging all five points would give 20 / 5
    // = 4, not 5.
    EXPECT_EQ(PolygonCenter({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), TPoint(5, 5));
    EXPECT_EQ(PolygonCenter({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), TPoint(5, 5));
    EXPECT_EQ(PolygonCenter({{0, 0}, {5, 0}, {0, 0}}), TPoint(3, 0)); // 2.5 rounds away from zero
    EXPECT_EQ(PolygonCenter({{7, -3}}), TPoint(7, -3));
    EXPECT_EQ(PolygonCenter({{7, -3}, {7, -3}}), TPoint(7, -3));
}

TEST(VexGeometryAlongLines, BuildArcPointsOfTheCrossingCommand)
{
    // Starts with a stray point to show that the result replaces the old contents and is not
    // appended.
    TArcPoints pts{{1, 1}};
    // Horizontal line to the right, hop centred on (50, 20): a half circle above.
    BuildArcPoints({{0, 20}, {100, 20}, {50, 20}}, 5, 6, pts);
    // Six points split the half circle into steps of 36 degrees. The second lies at 50 - 5 * cos
    // 36 = 45.96 and 20 - 5 * sin 36 = 17.06, which round to (46,17). Y grows downwards, so
    // smaller values are above the line.
    const TArcPoints expected{{45, 20}, {46, 17}, {48, 15}, {52, 15}, {54, 17}, {55, 20}};
    EXPECT_EQ(pts, expected);
    // Leftwards: mirrored, still from the start side.
    BuildArcPoints({{100, 20}, {0, 20}, {50, 20}}, 5, 6, pts);
    const TArcPoints leftwards{{55, 20}, {54, 17}, {52, 15}, {48, 15}, {46, 17}, {45, 20}};
    EXPECT_EQ(pts, leftwards);
    // Vertical, downwards.
    BuildArcPoints({{10, 0}, {10, 100}, {10, 50}}, 5, 3, pts);
    // Three points are the start, the top of the hop and the end. Going down, the hop swings
    // towards larger X.
    const TArcPoints down{{10, 45}, {15, 50}, {10, 55}};
    EXPECT_EQ(pts, down);
    BuildArcPoints({{0, 20}, {100, 20}, {50, 20}}, 5, 2, pts);
    // Two points cannot show a hop, and a negative radius below has no circle; both empty the list
    // and do not keep the previous arc.
    EXPECT_TRUE(pts.empty());
    BuildArcPoints({{0, 20}, {100, 20}, {50, 20}}, -1, 6, pts);
    EXPECT_TRUE(pts.empty());
}

TEST(VexGeometryAlongLines, BowTie)
{
    TAPoint pts;
    BowTiePoints({0, 0}, {0, 0}, 10, 0.5, pts);
    // Equal ends give no direction, so only the point itself remains.
    EXPECT_EQ(pts, (TAPoint{{0, 0}}));
    // Horizontal valve of length 20 centred in a 40 wide line, 45 degrees.
    BowTiePoints({0, 0}, {40, 0}, 20, std::numbers::pi / 4, pts);
    ASSERT_EQ(pts.size(), 5u);
    // The length of 20 centred on X 20 spans 10 to 30, and each end reaches 20 * tan 45 = 20 to
    // either side. The order of the corners makes the sides cross in the middle, and the first
    // point is repeated to close the outline.
    EXPECT_EQ(pts, (TAPoint{{30, -20}, {30, 20}, {10, -20}, {10, 20}, {30, -20}}));
    BowTiePoints({0, 0}, {40, 0}, 20, std::numbers::pi / 2, pts);
    // At a right angle the tangent is no use, and the expected outline is flat: the corners of
    // each end coincide on the line.
    EXPECT_EQ(pts, (TAPoint{{10, 0}, {10, 0}, {30, 0}, {30, 0}, {10, 0}}));
    // Vertical: the ends lie across the line.
    BowTieOutline({0, 0}, {0, 10}, pts, std::atan(0.5));
    // No length is passed here, so the outline spans the full line of 10; the half width is 10 *
    // 0.5 = 5.
    EXPECT_EQ(pts, (TAPoint{{5, 10}, {-5, 10}, {5, 0}, {-5, 0}, {5, 10}}));
}

TEST(VexGeometryColours, BytesAndMakeRGB)
{
    EXPECT_EQ(MakeRGB(255, 0, 0), 255);
    // Red is the lowest byte and blue the third, so 1, 2, 3 reads as 0x030201 in hexadecimal.
    EXPECT_EQ(MakeRGB(1, 2, 3), 0x030201);
    // Components are cut to their low byte: 257 becomes 1 and does not spill into green.
    EXPECT_EQ(MakeRGB(256 + 1, 0, 0), 1);
    std::uint8_t r = 0, g = 0, b = 0;
    ColorToRGBBytes(0x00123456, r, g, b);
    EXPECT_EQ(r, 0x56);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x12);
    // A system colour has to be resolved before it is split, so the bytes are compared with those
    // of the resolved colour and not with fixed numbers.
    const TColor window = ColorToRGB(clWindow);
    ColorToRGBBytes(clWindow, r, g, b);
    EXPECT_EQ(r, GetRValue(window));
    EXPECT_EQ(g, GetGValue(window));
    EXPECT_EQ(b, GetBValue(window));
    ColorToRGBBytes(clNone, r, g, b); // not a system colour: its own bytes
    EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(b, 0xFF);
}

} // namespace
