#pragma once

// Integer geometry with the semantics of the Windows types the schemes were
// drawn with: a rectangle's right and bottom edges lie outside it.

#include <cstdint>
#include <limits>

// a + b held to the int range: coordinates from files may sit near its ends,
// and a rectangle built from them must not wrap around.
constexpr int SatAdd(int a, int b)
{
    const std::int64_t s = std::int64_t(a) + b;
    return s > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
           : s < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                 : int(s);
}
constexpr int SatSub(int a, int b)
{
    const std::int64_t s = std::int64_t(a) - b;
    return s > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
           : s < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                 : int(s);
}

struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const TSize &, const TSize &) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr int Width() const { return SatSub(Right, Left); }
    constexpr int Height() const { return SatSub(Bottom, Top); }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
constexpr TRect Bounds(int l, int t, int w, int h) { return {l, t, SatAdd(l, w), SatAdd(t, h)}; }

// Inside when Left <= X < Right and Top <= Y < Bottom.
constexpr bool PtInRect(const TRect &r, const TPoint &p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

constexpr bool IsRectEmpty(const TRect &r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Intersection; returns false and an empty rectangle when they do not overlap.
bool IntersectRect(TRect &dst, const TRect &a, const TRect &b);
// Smallest rectangle holding both; an empty operand is ignored.
bool UnionRect(TRect &dst, const TRect &a, const TRect &b);
// Both held to the int range at its ends.
void OffsetRect(TRect &r, int dx, int dy);
void InflateRect(TRect &r, int dx, int dy);

// a * b / c with a 64-bit intermediate, rounded half away from zero;
// -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);
