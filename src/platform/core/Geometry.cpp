/*
 * Computes rectangles and scaled integers without wrapping at the ends of the int range. Edges
 * move through the saturating helpers, and an empty intersection or union comes out as the
 * all-zero rectangle.
 */
#include "platform/core/Geometry.h"

#include <algorithm>
#include <limits>

bool IntersectRect(TRect &dst, const TRect &a, const TRect &b)
{
    // Built apart from dst, so dst may be the same object as a or b.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (IsRectEmpty(r)) {
        dst = TRect{};
        return false;
    }
    dst = r;
    return true;
}

bool UnionRect(TRect &dst, const TRect &a, const TRect &b)
{
    if (IsRectEmpty(a)) {
        dst = IsRectEmpty(b) ? TRect{} : b;
    } else if (IsRectEmpty(b)) {
        dst = a;
    } else {
        dst = TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                    std::max(a.Bottom, b.Bottom)};
    }
    return !IsRectEmpty(dst);
}

void OffsetRect(TRect &r, int dx, int dy)
{
    r.Left = SatAdd(r.Left, dx);
    r.Right = SatAdd(r.Right, dx);
    r.Top = SatAdd(r.Top, dy);
    r.Bottom = SatAdd(r.Bottom, dy);
}

void InflateRect(TRect &r, int dx, int dy)
{
    r.Left = SatSub(r.Left, dx);
    r.Right = SatAdd(r.Right, dx);
    r.Top = SatSub(r.Top, dy);
    r.Bottom = SatAdd(r.Bottom, dy);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * b;
    const bool negative = (p < 0) != (c < 0);
    std::int64_t ap = p < 0 ? -p : p;
    // Widened before the sign change, as the negated lowest int does not fit an int.
    std::int64_t ac = c < 0 ? -std::int64_t(c) : c;
    // Half the divisor is added to magnitudes: -7 * 1 / 2 gives (7 + 1) / 2 = 4, then -4.
    std::int64_t q = (ap + ac / 2) / ac;
    if (negative)
        q = -q;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return int(q);
}
