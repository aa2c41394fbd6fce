// Rectangle arithmetic at the ends of the int range: values from files may
// sit there, and a rectangle built from them must stay ordered instead of
// wrapping around (signed overflow).

#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int Max = std::numeric_limits<int>::max();
constexpr int Min = std::numeric_limits<int>::min();
} // namespace

TEST(Geometry, BoundsWidthAndHeightHoldAtTheEnds)
{
    struct Case {
        int l, t, w, h;
        TRect expected;
        int width, height;
    } cases[] = {
        {10, 20, 30, 40, {10, 20, 40, 60}, 30, 40},
        {Max, Max, Max, Max, {Max, Max, Max, Max}, 0, 0},
        {Min, Min, Min, Min, {Min, Min, Min, Min}, 0, 0},
        {Min, Min, Max, Max, {Min, Min, -1, -1}, Max, Max},
        {Max - 5, 0, 100, 0, {Max - 5, 0, Max, 0}, 5, 0},
        {-5, Min + 5, Min, -100, {-5, Min + 5, Min, Min}, Min + 5, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.l << " " << c.t << " " << c.w << " " << c.h);
        const TRect r = Bounds(c.l, c.t, c.w, c.h);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Height(), c.height);
    }
    // A width wider than the int range is held at its end.
    EXPECT_EQ(TRect(Min, 0, Max, 0).Width(), Max);
    EXPECT_EQ(TRect(Max, 0, Min, 0).Width(), Min);
}

TEST(Geometry, OffsetAndInflateHoldAtTheEnds)
{
    TRect r(Max - 10, Min + 10, Max - 1, Min + 20);
    OffsetRect(r, 100, -100);
    EXPECT_EQ(r, TRect(Max, Min, Max, Min));
    r = TRect(0, 0, 10, 10);
    OffsetRect(r, -3, 4);
    EXPECT_EQ(r, TRect(-3, 4, 7, 14));

    r = TRect(Min + 1, Min + 1, Max - 1, Max - 1);
    InflateRect(r, 5, 5);
    EXPECT_EQ(r, TRect(Min, Min, Max, Max));
    InflateRect(r, Min, Min); // deflating by the most negative int
    EXPECT_EQ(r, TRect(0, 0, -1, -1));
    r = TRect(0, 0, 10, 10);
    InflateRect(r, 2, -1);
    EXPECT_EQ(r, TRect(-2, 1, 12, 9));
}

TEST(Geometry, IntersectAndUnionOfRectanglesAtTheEnds)
{
    TRect d;
    EXPECT_TRUE(IntersectRect(d, Bounds(Max - 10, 0, Max, 10), Bounds(Max - 20, 0, 15, 10)));
    EXPECT_EQ(d, TRect(Max - 10, 0, Max - 5, 10));
    EXPECT_TRUE(UnionRect(d, TRect(Min, Min, 0, 0), TRect(0, 0, Max, Max)));
    EXPECT_EQ(d, TRect(Min, Min, Max, Max));
    EXPECT_EQ(d.Width(), Max);
}
