/*
 * Converts geographic outlines to map pixels and back, reads and writes them as "(lat,lon)" text,
 * joins and splits them, and spreads loops over threads. The projection is flat: a degree of
 * latitude has a fixed length, a degree of longitude shrinks with the cosine of the point's own
 * latitude, and 4000 / Scale turns lengths into pixels. The text readers exist for QStringView and
 * for bytes, and both end in readNumber. JoinGeoOutlines and SplitGeoOutline are a pair: the split
 * needs the indexes the join returned and the point counts of the rings.
 */
#include "gis/GIS_Utils.h"

#include "platform/core/AnsiText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include <sched.h>

void TGeoBounds::Add(const TGeoPoint &P)
{
    // The first point sets all four limits, because before Valid is true they hold nothing to
    // compare with.
    if (!Valid) {
        MinLat = MaxLat = P.Lat;
        MinLon = MaxLon = P.Lon;
        Valid = true;
        return;
    }
    MinLat = std::min(MinLat, P.Lat);
    MaxLat = std::max(MaxLat, P.Lat);
    MinLon = std::min(MinLon, P.Lon);
    MaxLon = std::max(MaxLon, P.Lon);
}

void TGeoBounds::Add(const TAGeoPoint &Points)
{
    for (const TGeoPoint &p : Points)
        Add(p);
}

std::uint8_t MapLevelsToByte(TMapLevels Levels)
{
    // Bit i stands for TMapLevel(i), so levels 0 and 3 give 1 + 8 = 9. ByteToMapLevels reads the
    // same bits, and the two have to change together.
    std::uint8_t b = 0;
    for (int i = 0; i < 8; ++i)
        if (Levels.contains(TMapLevel(i)))
            b |= std::uint8_t(1u << i);
    return b;
}

TMapLevels ByteToMapLevels(std::uint8_t Value)
{
    TMapLevels l;
    for (int i = 0; i < 8; ++i)
        if (Value & (1u << i))
            l << TMapLevel(i);
    return l;
}

TGeoPoint MakeGeoPoint(double Lat, double Lon, double H)
{
    return {Lat, Lon, H};
}

double MetersPerDegLon(double Lat)
{
    // At latitude 60 the cosine is 0.5, so a degree of longitude is half as long as on the
    // equator.
    return std::cos(Lat * DegToRad) * EquatorRadius * DegToRad;
}

TPoint GeoToPixel(const TGeoPoint &P, int Scale, double MinLon, double MaxLat)
{
    // At Scale 2000 this is 2 pixels per metre, so 100 metres take 200 pixels. Scale must not be
    // zero. Y is measured down from MaxLat, as pixel rows grow southwards.
    const double k = 4000.0 / Scale;
    return {RoundPixel(MetersPerDegLon(P.Lat) * (P.Lon - MinLon) * k),
            RoundPixel((MaxLat - P.Lat) * MetersPerDegLat * k)};
}

TRect PointsBounds(const TAPoint &Points)
{
    if (Points.empty())
        return {};
    // Starts from the first point and not from an empty rectangle, which would pull (0,0) into the
    // bounds. Right and Bottom are the largest coordinates themselves, not one past them.
    TRect r(Points[0].X, Points[0].Y, Points[0].X, Points[0].Y);
    for (const TPoint &p : Points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

namespace
{
// Src projected into Dst, the length of a degree of longitude at vertex i
// given by LonMetres(i, vertex); Box becomes the bounds of Dst.
template <class LonMetres>
void projectOutline(const TAGeoPoint &Src, TAPoint &Dst, int Scale, double MinLon, double MaxLat, TRect &Box,
                    LonMetres &&lonMetres)
{
    const std::size_t n = Src.size();
    // Every element is overwritten below, so a Dst used again keeps its memory but none of its old
    // points.
    Dst.resize(n);
    const double k = 4000.0 / Scale;
    const TGeoPoint *src = Src.data();
    TPoint *dst = Dst.data();
    // Opposite extremes, so that the first vertex replaces all four. With no vertices they would
    // remain, which is why Box is then set to an empty rectangle.
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        const TGeoPoint &p = src[i];
        const int x = RoundPixel(lonMetres(i, p) * (p.Lon - MinLon) * k),
                  y = RoundPixel((MaxLat - p.Lat) * MetersPerDegLat * k);
        dst[i] = {x, y};
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
    }
    Box = n ? TRect(l, t, r, b) : TRect();
}
} // namespace

void GeoToPixels(const TAGeoPoint &Src, TAPoint &Dst, int Scale, double MinLon, double MaxLat, TRect &Box)
{
    // Neighbouring vertices often share a latitude: its degree length is
    // computed once for them (the same value GeoToPixel computes).
    double lastLat = 0, metres = 0;
    projectOutline(Src, Dst, Scale, MinLon, MaxLat, Box, [&](std::size_t i, const TGeoPoint &p) {
        // The test for i == 0 is needed: lastLat starts at 0, and a first vertex on the equator
        // would otherwise take the zero in metres. The remembered value also relies on
        // projectOutline visiting the vertices in order.
        if (i == 0 || p.Lat != lastLat) {
            lastLat = p.Lat;
            metres = MetersPerDegLon(p.Lat);
        }
        return metres;
    });
}

void GeoToPixels(const TAGeoPoint &Src, TAPoint &Dst, int Scale, double MinLon, double MaxLat)
{
    TRect box;
    GeoToPixels(Src, Dst, Scale, MinLon, MaxLat, box);
}

TPoint GeoToPixel(const TGeoPoint &P, int Scale, double MinLon, double MaxLat, TLonScale &Cache)
{
    const double k = 4000.0 / Scale;
    return {RoundPixel(Cache.metresAt(P.Lat) * (P.Lon - MinLon) * k),
            RoundPixel((MaxLat - P.Lat) * MetersPerDegLat * k)};
}

void GeoToPixels(const TAGeoPoint &Src, TAPoint &Dst, int Scale, double MinLon, double MaxLat,
                 TALonScale &Cache, TRect &Box)
{
    // The cache holds one entry per vertex, matched by index. A changed number of vertices breaks
    // that match, so all entries start anew.
    if (Cache.size() != Src.size())
        Cache.assign(Src.size(), TLonScale{});
    TLonScale *cache = Cache.data();
    projectOutline(Src, Dst, Scale, MinLon, MaxLat, Box, [cache](std::size_t i, const TGeoPoint &p) {
        // The entry before this one was already brought up to date in this pass, so it can be
        // copied instead of computing a cosine. The negated equality also treats a NaN latitude as
        // not matching.
        TLonScale &c = cache[i];
        // A vertex new to the cache shares its neighbour's latitude as often
        // as not.
        if (!(c.Lat == p.Lat) && i > 0 && cache[i - 1].Lat == p.Lat)
            c = cache[i - 1];
        return c.metresAt(p.Lat);
    });
}

TGeoPoint PixelToGeo(const TPoint &Pt, int Scale, double MinLon, double MaxLat)
{
    TGeoPoint g;
    // Latitude comes first because the length of a degree of longitude depends on it. At Scale
    // 2000, a Y of 200 lies 100 metres south of MaxLat. Pixels are rounded, so a trip there and
    // back returns the point only to within about a pixel.
    g.Lat = MaxLat - double(Scale) * Pt.Y / (MetersPerDegLat * 4000.0);
    g.Lon = double(Scale) * Pt.X / (MetersPerDegLon(g.Lat) * 4000.0) + MinLon;
    return g;
}

int LonSpanToPixels(int Scale, double Lat, double DeltaLon)
{
    return RoundPixel(MetersPerDegLon(Lat) * DeltaLon * 4000.0 / Scale);
}

int LatSpanToPixels(int Scale, double DeltaLat)
{
    return RoundPixel(DeltaLat * MetersPerDegLat * 4000.0 / Scale);
}

double PixelsToLonSpan(int Pixels, int Scale, double Lat)
{
    return double(Pixels) * Scale / (MetersPerDegLon(Lat) * 4000.0);
}

double PixelsToLatSpan(int Pixels, int Scale)
{
    return double(Pixels) * Scale / (MetersPerDegLat * 4000.0);
}

double GeoDistance(const TGeoPoint &A, const TGeoPoint &B)
{
    const double dLon = std::fabs(A.Lon - B.Lon);
    // The difference in longitude is measured at both latitudes and averaged, which makes the
    // result the same for (A, B) and (B, A). The height H takes no part.
    const double x = (dLon * MetersPerDegLon(A.Lat) + dLon * MetersPerDegLon(B.Lat)) / 2;
    const double y = std::fabs(A.Lat - B.Lat) * MetersPerDegLat;
    return std::sqrt(x * x + y * y);
}

void DegToDMS(double X, int &D, int &M, double &S)
{
    // Truncation goes towards zero, so all parts carry the sign of X: 10.265625 gives 10, 15 and
    // 56.25, and -10.5 gives -10, -30 and 0.
    D = int(std::trunc(X));
    const double t = (X - D) * 60;
    M = int(std::trunc(t));
    S = (t - M) * 60;
}

static QString dmsText(double x)
{
    int d = 0, m = 0;
    double s = 0;
    DegToDMS(x, d, m, s);
    return QStringLiteral("%1°%2'%3''").arg(d).arg(m).arg(QString::number(s, 'f', 2));
}

QString GeoPointToStr(const TGeoPoint &P, bool DMS)
{
    // QString::number ignores the locale: "." always.
    if (DMS)
        return u'(' + dmsText(P.Lat) + u',' + dmsText(P.Lon) + u')';
    return u'(' + QString::number(P.Lat, 'f', 6) + u',' + QString::number(P.Lon, 'f', 6) + u')';
}

QString GeoPointsToStr(const TAGeoPoint &Points, int High, bool DMS)
{
    QString s;
    // High is the last index wanted, not a count: High 2 of five points writes three. A High past
    // the end is cut to the last point, and an empty list gives an empty text.
    const int last = std::min(High, int(Points.size()) - 1);
    s.reserve((last + 1) * 23);
    for (int i = 0; i <= last; ++i) {
        if (i > 0)
            s += u',';
        s += GeoPointToStr(Points[std::size_t(i)], DMS);
    }
    return s;
}

// A number of the form [-]digits[.digits] with at most 15 digits is an
// exact integer divided by an exact power of ten: one correctly rounded
// division gives what from_chars gives, at a fraction of its cost. Anything
// else goes to from_chars.
static bool readNumber(const char *b, const char *e, double &v)
{
    // from_chars does not accept a leading plus, so it is dropped here.
    if (b < e && *b == '+')
        ++b;
    static constexpr double Pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = b;
    const bool neg = p < e && *p == '-';
    if (neg)
        ++p;
    const char *whole = p;
    std::uint64_t m = 0; // wraps on long texts, which go the slow way
    // The unsigned difference turns characters below '0' into huge numbers, so one comparison
    // tests both ends of the digit range.
    while (p < e && unsigned(*p - '0') < 10)
        m = m * 10 + unsigned(*p++ - '0');
    const char *point = p;
    bool fast = p > whole;
    if (fast && p < e && *p == '.') {
        ++p;
        while (p < e && unsigned(*p - '0') < 10)
            m = m * 10 + unsigned(*p++ - '0');
        // The fast way wants a digit on both sides of the point; "5." and ".5" are left to
        // from_chars.
        fast = p > point + 1;
    }
    const long fraction = p > point ? long(p - point - 1) : 0;
    // For "-12.5" m is 125, with two whole digits and one in the fraction, so 125 / 10 is computed
    // and negated. The limit of 15 digits keeps m exact in a double and fraction within Pow10;
    // leading zeros count as digits too.
    if (fast && p == e && (point - whole) + fraction <= 15) {
        const double x = double(m) / Pow10[fraction];
        v = neg ? -x : x;
        return true;
    }
    const auto r = std::from_chars(b, e, v);
    // The number has to use up the whole text, and the last test turns away "inf" and "nan", which
    // from_chars accepts.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// "." as the separator whatever the locale; blanks around the number allowed
// as the text converter of the map files allows them.
static bool toNumber(QStringView s, double &v)
{
    s = s.trimmed();
    char buf[64];
    if (s.isEmpty() || s.size() >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Checked before the narrowing to char, which could otherwise turn a foreign character
        // into a digit.
        if (c > 0x7F)
            return false;
        buf[i] = char(c);
    }
    return readNumber(buf, buf + s.size(), v);
}

// The same over bytes [B, E): one above 0x7F is no part of a number
// either. A digit, sign or point at both ends is no blank: the common case
// needs no trimming.
static bool toNumber(const char *b, const char *e, double &v)
{
    auto plain = [](char c) { return unsigned(c - '0') < 10 || c == '-' || c == '.' || c == '+'; };
    if (!(b < e && plain(*b) && plain(e[-1]))) {
        const QByteArrayView t = trimmedAnsi(QByteArrayView(b, e - b));
        b = t.data();
        e = b + t.size();
    }
    // The same limit of 63 characters as in the text version, so both accept the same lengths.
    if (b == e || e - b >= 64)
        return false;
    return readNumber(b, e, v);
}

// One item "lat,lon" of bytes [B, E) without its brackets.
static bool parsePair(const char *b, const char *e, TGeoPoint &P)
{
    // Splits at the first comma. In "1,2,3" the second part is then "2,3", which is no number, so
    // the item is refused.
    const char *c = b;
    while (c < e && *c != ',')
        ++c;
    if (c == e)
        return false;
    // Clears H, which the text does not carry. P may be left half filled on failure, so the
    // callers parse into a point of their own.
    P = {};
    return toNumber(b, c, P.Lat) && toNumber(c + 1, e, P.Lon);
}

// One item "lat,lon" without its brackets.
static bool parsePair(QStringView item, TGeoPoint &P)
{
    const qsizetype c = item.indexOf(u',');
    if (c < 0)
        return false;
    P = {};
    return toNumber(item.first(c), P.Lat) && toNumber(item.sliced(c + 1), P.Lon);
}

bool StrToGeoPoint(QStringView S, TGeoPoint &P, TGeoBounds &Bounds)
{
    if (S.size() < 2 || !S.startsWith(u'(') || !S.endsWith(u')'))
        return false;
    TGeoPoint p;
    if (!parsePair(S.sliced(1, S.size() - 2), p))
        return false;
    // P and Bounds change only after the whole text has been read, so a failure leaves both as
    // they were.
    P = p;
    Bounds.Add(p);
    return true;
}

bool StrToGeoPoints(QStringView S, TAGeoPoint &Points, TGeoBounds &Bounds)
{
    // Points are added to what Points already holds, and those read before a faulty item stay
    // there and in Bounds, so a caller that gets false has to discard them itself. An empty text,
    // or one ending in "),", fails on the missing bracket.
    QStringView rest = S;
    for (;;) {
        const qsizetype p = rest.indexOf(u"),");
        QStringView item;
        bool last = false;
        if (!rest.startsWith(u'('))
            return false;
        if (p >= 0) {
            // For "(1,2),(3,4)" p is 4: the item is "1,2" and rest becomes "(3,4)", which has no
            // "),", and so is the last. The check for the opening bracket guarantees that p is at
            // least 1.
            item = rest.sliced(1, p - 1);
            rest = rest.sliced(p + 2);
        } else {
            if (rest.size() < 2 || !rest.endsWith(u')'))
                return false;
            item = rest.sliced(1, rest.size() - 2);
            last = true;
        }
        TGeoPoint g;
        if (!parsePair(item, g))
            return false;
        Points.push_back(g);
        Bounds.Add(g);
        if (last)
            return true;
    }
}

bool StrToGeoPoint(QByteArrayView S, TGeoPoint &P, TGeoBounds &Bounds)
{
    const char *b = S.data(), *e = b + S.size();
    if (e - b < 2 || *b != '(' || e[-1] != ')')
        return false;
    TGeoPoint p;
    if (!parsePair(b + 1, e - 1, p))
        return false;
    P = p;
    Bounds.Add(p);
    return true;
}

// As the text reader: items "(lat,lon)" up to the first ")," each, the last
// one up to the end.
bool StrToGeoPoints(QByteArrayView S, TAGeoPoint &Points, TGeoBounds &Bounds)
{
    const char *p = S.data(), *e = p + S.size();
    for (;;) {
        if (p == e || *p != '(')
            return false;
        const char *q = p + 1;
        // The bound q + 1 < e keeps q[1] inside the text. After the loop the same condition tells
        // that a "), " pair was found, not that the text ran out.
        while (q + 1 < e && !(q[0] == ')' && q[1] == ','))
            ++q;
        const char *b = p + 1, *end;
        bool last = false;
        if (q + 1 < e) {
            end = q;
            p = q + 2;
        } else {
            if (e - p < 2 || e[-1] != ')')
                return false;
            end = e - 1;
            last = true;
        }
        TGeoPoint g;
        if (!parsePair(b, end, g))
            return false;
        Points.push_back(g);
        Bounds.Add(g);
        if (last)
            return true;
    }
}

void AppendGeoPoints(TAGeoPoint &Dst, const TAGeoPoint &Src)
{
    // Dst and Src must be different vectors, since insert does not allow a range taken from the
    // vector itself.
    Dst.insert(Dst.end(), Src.begin(), Src.end());
}

void AppendGeoPointsRange(TAGeoPoint &Dst, const TAGeoPoint &Src, int Start, int Count)
{
    if (Start < 0 || Start >= int(Src.size()) || Count <= 0)
        return;
    // Start is already known to lie inside Src, so at least one point remains. Start 3 with Count
    // 10 on five points copies two.
    Count = std::min(Count, int(Src.size()) - Start);
    Dst.insert(Dst.end(), Src.begin() + Start, Src.begin() + Start + Count);
}

void OffsetGeoPoint(TGeoPoint &P, double DLat, double DLon, double DH)
{
    P.Lat += DLat;
    P.Lon += DLon;
    P.H += DH;
}

void OffsetGeoPoints(TAGeoPoint &Points, double DLat, double DLon, double DH)
{
    for (TGeoPoint &p : Points)
        OffsetGeoPoint(p, DLat, DLon, DH);
}

void FindNearestVertices(const TAGeoPoint &A, const TAGeoPoint &B, int &I, int &J)
{
    I = J = 0;
    if (A.empty() || B.empty())
        return;
    // Compares every vertex of A with every one of B, so the time grows with the product of their
    // sizes. Of equally near pairs the first found stays.
    double best = GeoDistance(A[0], B[0]);
    for (std::size_t i = 0; i < A.size(); ++i)
        for (std::size_t j = 0; j < B.size(); ++j) {
            const double d = GeoDistance(A[i], B[j]);
            if (d < best) {
                best = d;
                I = int(i);
                J = int(j);
            }
        }
}

void JoinGeoOutlines(TAGeoPoint &A, const TAGeoPoint &B, int *I, int *J)
{
    // Both indexes are set to 0 first, as the two early returns join nothing and add no extra
    // points.
    if (I)
        *I = 0;
    if (J)
        *J = 0;
    if (B.empty())
        return;
    if (A.empty()) {
        A = B;
        return;
    }
    int i = 0, j = 0;
    FindNearestVertices(A, B, i, j);
    if (I)
        *I = i;
    if (J)
        *J = j;
    // The new outline walks A up to vertex i, goes once round B from j back to j, and returns to A
    // at i. With four points in A, three in B, i = 1 and j = 2 this is A0 A1 B2 B0 B1 B2 A1 A2 A3.
    // Both joining vertices appear twice, hence the 2 in the size.
    TAGeoPoint r;
    r.reserve(A.size() + B.size() + 2);
    AppendGeoPointsRange(r, A, 0, i + 1);
    AppendGeoPointsRange(r, B, j, int(B.size()) - j);
    AppendGeoPointsRange(r, B, 0, j + 1);
    AppendGeoPointsRange(r, A, i, int(A.size()) - i);
    A = std::move(r);
}

bool SplitGeoOutline(const TAGeoPoint &Outline, const std::vector<int> &Counts,
                     const std::vector<TGeoRingJoin> &Joins, std::vector<TAGeoPoint> &Rings)
{
    Rings.clear();
    // Ring k was joined by Joins[k - 1], so there is one join fewer than rings.
    if (Counts.empty() || Joins.size() + 1 != Counts.size())
        return false;
    Rings.resize(Counts.size());
    TAGeoPoint r = Outline;
    // The last ring joined comes out first: r = A[0..I] B[J..] B[0..J] A[I..].
    for (std::size_t k = Counts.size() - 1; k >= 1; --k) {
        const long long b = Counts[k], i = Joins[k - 1].I, j = Joins[k - 1].J;
        // The size before this join: 9 points with a ring of 3 leave 4. The sums are signed
        // 64-bit, so wrong counts give a negative number that the next test can refuse instead of
        // a wrapped one.
        const long long a = (long long)r.size() - b - 2;
        if (b < 1 || a < 1 || i < 0 || i >= a || j < 0 || j >= b) {
            Rings.clear();
            return false;
        }
        TAGeoPoint &B = Rings[k];
        B.reserve(std::size_t(b));
        // Inside r the ring begins at i + 1 with B[j..], b - j points long, followed by B[0..j].
        // Copying the second stretch first restores the original order: with i = 1, j = 2, b = 3
        // it takes r[3..4] and then r[2].
        B.insert(B.end(), r.begin() + (i + 1 + b - j), r.begin() + (i + 1 + b));
        B.insert(B.end(), r.begin() + (i + 1), r.begin() + (i + 1 + b - j));
        TAGeoPoint A;
        A.reserve(std::size_t(a));
        A.insert(A.end(), r.begin(), r.begin() + (i + 1));
        // Skips the b + 1 points of the ring and the second copy of A[i]; in the same example it
        // goes on at r[7], which is A2.
        A.insert(A.end(), r.begin() + (i + b + 3), r.end());
        r = std::move(A);
    }
    // What remains must be exactly the first ring. Here as in the other failures Rings is emptied,
    // so the caller never gets part of a result.
    if (int(r.size()) != Counts[0]) {
        Rings.clear();
        return false;
    }
    Rings[0] = std::move(r);
    return true;
}

double GeoOutlineSizeKey(const TAGeoPoint &A)
{
    const std::size_t n = A.size();
    if (n < 2)
        return 0;
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before the subtraction keeps the unsigned index from wrapping at i = 0.
        const TGeoPoint &prev = A[(i + n - 1) % n];
        const TGeoPoint &next = A[(i + 1) % n];
        // The absolute value is taken term by term, so the direction of the outline does not
        // matter, but the result depends on its longitude: a square of one degree gives 1 at
        // longitudes 0 to 1 and 21 at 10 to 11. It is a key for comparing, not an area.
        s += std::fabs((next.Lat - prev.Lat) * A[i].Lon);
    }
    return s / 2;
}

bool SameGeoPoints(const TAGeoPoint &A, const TAGeoPoint &B, double Tol)
{
    if (A.size() != B.size())
        return false;
    // Vertices are compared in pairs by index, so the same ring started at another vertex counts
    // as different. Tol is in degrees, and H is not compared.
    for (std::size_t i = 0; i < A.size(); ++i)
        if (std::fabs(A[i].Lat - B[i].Lat) > Tol || std::fabs(A[i].Lon - B[i].Lon) > Tol)
            return false;
    return true;
}

namespace
{
// The cores this process may run on (a machine's count of cores is more than
// that when the program is pinned to some of them).
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    // Used when the affinity mask cannot be read. hardware_concurrency may return 0, hence the
    // floor of 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}
} // namespace

int MapThreadCount(int Count, int MinSlice)
{
    const int cores = usableCores();
    // Rounding down keeps slices from falling below MinSlice: 1000 items with a MinSlice of 300
    // allow three threads. A Count below MinSlice gives 0, which the next line raises to 1.
    const int byWork = MinSlice > 0 ? Count / MinSlice : Count;
    return std::max(1, std::min({MaxMapThreads, cores, byWork}));
}

void ParallelSlices(int Count, int MinSlice, const std::function<void(int, int)> &Body)
{
    const int parts = MapThreadCount(Count, MinSlice);
    if (parts <= 1) {
        if (Count > 0)
            Body(0, Count);
        return;
    }
    // Body runs on several threads at once over ranges that do not overlap, so what it writes
    // outside its range needs its own protection. It must not throw: an exception leaving a
    // std::thread, or one that destroys threads not yet joined, ends the program.
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(parts - 1));
    // The product is formed in 64 bits because Count * i may exceed int. Ten items in three parts
    // start at 0, 3 and 6 and end at 10, so no item is lost or done twice.
    auto sliceStart = [&](int i) { return int(qint64(Count) * i / parts); };
    for (int i = 1; i < parts; ++i)
        threads.emplace_back(Body, sliceStart(i), sliceStart(i + 1));
    // The calling thread does the first slice itself, which is why one thread fewer than parts is
    // started.
    Body(0, sliceStart(1));
    for (auto &t : threads)
        t.join();
}
