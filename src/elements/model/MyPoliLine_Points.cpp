// Polyline points: editing, sections, hit test and merging.

#include "elements/model/MyPoliLine.h"

#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- point list

void TMyPoliLine::SetCount(int N)
{
    if (N < 0 || N == FCount)
        return;
    // The three arrays are resized together because the rest of the class indexes points, tags and
    // 100 % points with the same number, bounded by FCount.
    FAPoint.resize(std::size_t(N));
    FAPointTag.resize(std::size_t(N), ptOrdinar);
    FAPointInit.resize(std::size_t(N));
    FCount = N;
}

// Like InsertPoint, this changes the data without laying out or repainting, so the caller must
// finish with FitPoint or SetRect.
void TMyPoliLine::AppendPoint(const TPoint &P, TPointTag Tag)
{
    InsertPoint(FCount, P, Tag);
}

void TMyPoliLine::InsertPoint(int Index, const TPoint &P, TPointTag Tag)
{
    // An index out of range is pulled to the nearer end rather than refused: with 3 points, -2
    // inserts at the front and 9 appends.
    Index = std::clamp(Index, 0, FCount);
    FAPoint.insert(FAPoint.begin() + Index, P);
    FAPointTag.insert(FAPointTag.begin() + Index, Tag);
    // FAPoint has already grown here and FAPointInit may be shorter than it, so the position is
    // limited to the latter's own size; the resize below then brings both to equal length.
    FAPointInit.insert(
        FAPointInit.begin() + std::min<std::ptrdiff_t>(Index, std::ptrdiff_t(FAPointInit.size())), P);
    FAPointInit.resize(FAPoint.size());
    ++FCount;
    if (Tag == ptCrossArc)
        ++FCrossArc;
}

void TMyPoliLine::FitPoint(const TPoint &P)
{
    // The point must lie inside the picture with half a line width to spare. With FPctLeft 0,
    // FPctWidth 50 and FSize05 2, X from 2 to 48 keeps the present bounds; anything else needs the
    // full layout.
    if (P.X < FPctLeft + FSize05 || P.X + FSize05 > FPctLeft + FPctWidth || P.Y < FPctTop + FSize05 ||
        P.Y + FSize05 > FPctTop + FPctHeight) {
        SetRect();
        return;
    }
    // The bounds stay, but the 100 % points must learn the new one.
    saveInitIfPlaced();
    Invalidate();
}

void TMyPoliLine::Add(const TPoint &APoint, TPointTag PointTag)
{
    AppendPoint(APoint, PointTag);
    FitPoint(APoint);
}

void TMyPoliLine::Insert(int Index, const TPoint &Point, TPointTag PointTag)
{
    InsertPoint(Index, Point, PointTag);
    FitPoint(Point);
}

void TMyPoliLine::Delete(int Index)
{
    if (Index < 0 || Index >= FCount)
        return;
    // The tag has to be read before the erase below, otherwise the count would follow the tag of
    // the next point.
    if (FAPointTag[std::size_t(Index)] == ptCrossArc)
        --FCrossArc;
    FAPoint.erase(FAPoint.begin() + Index);
    FAPointTag.erase(FAPointTag.begin() + Index);
    if (Index < int(FAPointInit.size()))
        FAPointInit.erase(FAPointInit.begin() + Index);
    FAPointInit.resize(FAPoint.size());
    --FCount;
    SetRect();
}

void TMyPoliLine::Clear()
{
    FAPoint.clear();
    FAPointTag.clear();
    FAPointInit.clear();
    FCount = 0;
    FCrossArc = 0;
    SetRect();
}

int TMyPoliLine::clampIndex(int Index) const
{
    // The inner max keeps the upper limit from falling below the lower one on an empty list, which
    // std::clamp does not allow. The 0 returned then is no valid index, so callers test FCount
    // first.
    return std::clamp(Index, 0, std::max(0, FCount - 1));
}

TPoint TMyPoliLine::GetAPoint(int Index) const
{
    if (FCount == 0)
        return NullPoint;
    return FAPoint[std::size_t(clampIndex(Index))];
}

void TMyPoliLine::SetAPoint(int Index, const TPoint &Value)
{
    if (FCount == 0)
        return;
    TPoint &p = FAPoint[std::size_t(clampIndex(Index))];
    if (p == Value)
        return;
    p = Value;
    SetRect();
}

TPointTag TMyPoliLine::GetAPointTag(int Index) const
{
    if (FCount == 0)
        return ptOrdinar;
    return FAPointTag[std::size_t(clampIndex(Index))];
}

void TMyPoliLine::SetAPointTag(int Index, TPointTag Value)
{
    if (FCount == 0)
        return;
    TPointTag &t = FAPointTag[std::size_t(clampIndex(Index))];
    // Leaving on an unchanged tag is what makes the step of one below correct: with two tag
    // values, a change either adds a crossing point or removes one.
    if (t == Value)
        return;
    // The crossing-arc count always agrees with the tags.
    FCrossArc += Value == ptCrossArc ? 1 : -1;
    t = Value;
}

// ---------------------------------------------------------------- sections

TPoint TMyPoliLine::GetOrdinarPoint(int Index) const
{
    // Index counts ordinary points, skipping those of a hop. With the tags ordinary, cross, cross,
    // ordinary, index 1 gives the stored point 3. Without hops both numberings agree and the
    // search is skipped.
    if (FCrossArc == 0)
        return GetAPoint(Index);
    if (FCount == 0)
        return NullPoint;
    if (Index <= 0)
        return FAPoint[0];
    int k = 0;
    for (int i = 0; i < FCount; ++i) {
        if (FAPointTag[std::size_t(i)] != ptOrdinar)
            continue;
        if (k == Index)
            return FAPoint[std::size_t(i)];
        ++k;
    }
    // An index past the last ordinary point ends at the last stored point, much as GetAPoint
    // clamps.
    return FAPoint[std::size_t(FCount - 1)];
}

int TMyPoliLine::SectionCount() const
{
    // An empty line gives -1 here, and the range tests of the section methods then reject any
    // index. The closing edge of a polygon is not counted as a section.
    if (FCrossArc == 0)
        return FCount - 1;
    int n = 0;
    // Counting starts at 1 because a section is counted at its end point; a hop between two
    // ordinary points therefore stays part of one section.
    for (int i = 1; i < FCount; ++i)
        if (FAPointTag[std::size_t(i)] == ptOrdinar)
            ++n;
    return n;
}

TRect TMyPoliLine::GetSectBoundsRect(int Index) const
{
    if (Index < 0 || Index >= SectionCount())
        return TRect(0, 0, 0, 0);
    const TPoint A = GetOrdinarPoint(Index), B = GetOrdinarPoint(Index + 1);
    TRect r;
    // A straight section would have a rectangle without thickness, so it is widened across its
    // direction: (10,20) to (50,20) with FSize05 2 gives 10,18,50,22. Left and Top are added
    // afterwards, since points are stored relative to the element.
    if (A.Y == B.Y)
        r = TRect(std::min(A.X, B.X), A.Y - FSize05, std::max(A.X, B.X), B.Y + FSize05);
    else if (A.X == B.X)
        r = TRect(A.X - FSize05, std::min(A.Y, B.Y), B.X + FSize05, std::max(A.Y, B.Y));
    else
        r = TRect(std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y));
    OffsetRect(r, Left(), Top());
    return r;
}

TSectOrient TMyPoliLine::GetSectOrient(int Index) const
{
    if (Index < 0 || Index >= SectionCount())
        return soMissing;
    const TPoint A = GetOrdinarPoint(Index), B = GetOrdinarPoint(Index + 1);
    // Coincident points must be tested first, because they would also pass the horizontal test.
    if (A == B)
        return soPoint;
    if (A.Y == B.Y)
        return soHorz;
    if (A.X == B.X)
        return soVert;
    return soDiagonal;
}

int TMyPoliLine::EqualsCount(int PointNo) const
{
    if (PointNo < 0 || PointNo >= FCount)
        return 0;
    const TPoint p = FAPoint[std::size_t(PointNo)];
    // The point itself is included, so a valid index gives at least 1, and more than 1 means
    // duplicates.
    return int(std::count(FAPoint.begin(), FAPoint.end(), p));
}

int TMyPoliLine::NextEqual(int PointNo) const
{
    if (PointNo < 0 || PointNo >= FCount)
        return -1;
    const TPoint p = FAPoint[std::size_t(PointNo)];
    for (int i = PointNo + 1; i < FCount; ++i)
        if (FAPoint[std::size_t(i)] == p)
            return i;
    return -1;
}

// ---------------------------------------------------------------- hit test

int PolygonHitEdge(const TPoint &P, const TAPoint &Points)
{
    const int n = int(Points.size());
    if (n < 2)
        return -1;
    // Two things are gathered in one pass: the edge with the smallest distance measure, and how
    // many edges a ray from P to the right crosses. An odd number means P is inside. For the
    // square (0,0), (10,0), (10,10), (0,10) and P (4,3), one edge is crossed and edge 0, at
    // distance 3, is returned.
    auto dist = [](double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); };
    int best = -1;
    double bestH = 0;
    int crossings = 0;
    for (int k = 0; k < n; ++k) {
        const TPoint &a = Points[std::size_t(k)];
        const TPoint &b = Points[std::size_t((k + 1) % n)];
        const double d1 = dist(P.X, P.Y, a.X, a.Y), d2 = dist(P.X, P.Y, b.X, b.Y);
        const double e = dist(a.X, a.Y, b.X, b.Y);
        double h;
        if (e > d1 && e > d2) {
            // x is the distance from b to the foot of the perpendicular, by the law of cosines.
            // For a (0,0), b (10,0), P (4,3) it is (100 + 45 - 25) / 20 = 6, and h is the root of
            // 45 - 36, which is 3. The condition above also keeps a zero e out of the division.
            const double x = (e * e + d2 * d2 - d1 * d1) / (2 * e);
            h = std::sqrt(std::max(0.0, d2 * d2 - x * x));
        } else {
            h = std::max(d1, d2);
        }
        if (best < 0 || h < bestH) {
            best = k;
            bestH = h;
        }
        if (a.Y == b.Y)
            continue;
        const int lowY = std::min(a.Y, b.Y), highY = std::max(a.Y, b.Y);
        const int minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
        // The lower end is excluded and the upper included, so a ray through a corner shared by a
        // rising pair of edges counts it once, not twice.
        if (!(lowY < P.Y && highY >= P.Y && maxX > P.X))
            continue;
        if (minX >= P.X) {
            ++crossings;
            continue;
        }
        const double t = double(P.Y - a.Y) / double(b.Y - a.Y);
        if (t >= 0 && t <= 1 && P.X <= a.X + t * (b.X - a.X))
            ++crossings;
    }
    return crossings % 2 == 1 ? best : -1;
}

void TMyPoliLine::IsMyLine(const TPoint &Point)
{
    FLineNo = -1;
    const int h = FSize / 2;
    const double reach = FSize / 2.0 + 4;
    for (int i = 0; i + 1 < FCount; ++i) {
        const TPoint a = FAPoint[std::size_t(i)], b = FAPoint[std::size_t(i) + 1];
        const double x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
        const double L = std::hypot(x2 - x1, y2 - y1);
        // This is the distance from the line multiplied by L, so it is compared with L * reach and
        // no division by a zero length can occur. The box test then confines the hit to the
        // segment, as the line itself is endless.
        const double cross = std::abs((y2 - y1) * (Point.X - x1) + (x1 - x2) * (Point.Y - y1));
        if (cross <= L * reach && std::min(a.X, b.X) - h <= Point.X && Point.X <= std::max(a.X, b.X) + h &&
            std::min(a.Y, b.Y) - h <= Point.Y && Point.Y <= std::max(a.Y, b.Y) + h) {
            FLineNo = i;
            return;
        }
    }
    // Reached when no segment was hit: a click inside a closed shape selects its nearest edge,
    // which may be the closing one, numbered FCount - 1.
    if (FPolygon_)
        FLineNo = PolygonHitEdge(Point, FAPoint);
}

void TMyPoliLine::CMHitTest(TMessage &Message)
{
    if (CreateFlag) {
        FLineNo = 0;
    } else {
        TMyCompLive::CMHitTest(Message);
        IsMyLine(TPoint(mouseX(Message.LParam), mouseY(Message.LParam)));
    }
    // A miss leaves FLineNo at -1 and so gives 0; a hit gives the segment number plus 1. This
    // replaces the result of the inherited handler.
    Message.Result = FLineNo + 1;
}

TFindPointRec TMyPoliLine::FindPoint(int X, int Y) const
{
    TFindPointRec r;
    r.PointNo = FLineNo;
    if (FLineNo < 0 || FLineNo + 1 >= FCount)
        return r;
    const TPoint a = FAPoint[std::size_t(FLineNo)], b = FAPoint[std::size_t(FLineNo) + 1];
    const double d1 = std::hypot(double(X - a.X), double(Y - a.Y));
    const double d2 = std::hypot(double(X - b.X), double(Y - b.Y));
    // Both ends under the mouse (a segment of zero length): a grab at the point.
    if (d1 + d2 == 0)
        return r;
    const int k = RoundHalfEven(std::max(d1, d2) / 1000) + 1;
    // Percent is measured from the nearer end, negative when that is the far point. On a segment
    // (0,0) to (100,0), X 80 gives PointNo FLineNo + 1 and Percent -20. The factor k is 1 until
    // the farther end is more than 500 away.
    if (d1 <= d2) {
        r.Percent = RoundHalfEven(d1 * 100 / (d1 + d2)) * k;
    } else {
        r.PointNo = FLineNo + 1;
        r.Percent = -RoundHalfEven(d2 * 100 / (d1 + d2)) * k;
    }
    return r;
}

// ---------------------------------------------------------------- merging

bool TMyPoliLine::MergeWith(const TMyPoliLine *APolyline)
{
    if (!APolyline || APolyline == this || FCount == 0 || APolyline->FCount == 0)
        return false;
    auto touch = [](const TPoint &a, const TPoint &b) {
        return std::abs(a.X - b.X) <= 4 && std::abs(a.Y - b.Y) <= 4;
    };
    // Points are relative to their own element, so ends are compared after adding each element's
    // position, while dx and dy carry the other line's points into this one's coordinates.
    const TPoint own(Left(), Top()), other(APolyline->Left(), APolyline->Top());
    auto scheme = [](const TPoint &p, const TPoint &o) { return TPoint(p.X + o.X, p.Y + o.Y); };
    const TPoint thisFirst = scheme(FAPoint.front(), own), thisLast = scheme(FAPoint.back(), own);
    const TPoint otherFirst = scheme(APolyline->FAPoint.front(), other);
    const TPoint otherLast = scheme(APolyline->FAPoint.back(), other);
    const int dx = other.X - own.X, dy = other.Y - own.Y;
    const int n = APolyline->FCount;
    auto converted = [&](int i) {
        const TPoint &p = APolyline->FAPoint[std::size_t(i)];
        return TPoint(p.X + dx, p.Y + dy);
    };
    // The touching point of the other line is left out, as this line already has its own. If this
    // is A B, the other C D E, and C touches A, inserting D and then E at the front gives E D A B.
    if (touch(thisFirst, otherFirst)) {
        for (int i = 1; i < n; ++i)
            InsertPoint(0, converted(i), ptOrdinar);
    } else if (touch(thisFirst, otherLast)) {
        for (int i = n - 2; i >= 0; --i)
            InsertPoint(0, converted(i), ptOrdinar);
    } else if (touch(thisLast, otherFirst)) {
        for (int i = 1; i < n; ++i)
            AppendPoint(converted(i), ptOrdinar);
    } else if (touch(thisLast, otherLast)) {
        for (int i = n - 2; i >= 0; --i)
            AppendPoint(converted(i), ptOrdinar);
    } else {
        return false;
    }
    // Layout waits until all points are in, because dx and dy were taken from the bounds before
    // the merge.
    SetRect();
    return true;
}
