#pragma once

// Geographic coordinates of the map underlay: the map's own flat projection
// anchored at its north-west corner, distances, the coordinate texts of the
// map files and the little outline arithmetic the loader needs.

#include "editor/MyScrollBox.h"
#include "foundation/VexTypes.h"

#include <QByteArrayView>
#include <QString>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// Texts of the map messages.
namespace gistext
{
inline const QChar QUOTE{u'"'};
inline const QString CRLF = QStringLiteral("\r\n");
} // namespace gistext

struct TGeoPoint {
    double Lat = 0;
    double Lon = 0;
    double H = 0;
    friend bool operator==(const TGeoPoint &, const TGeoPoint &) = default;
};
using TAGeoPoint = std::vector<TGeoPoint>;

// Bounds of the coordinates read so far; empty until the first point.
struct TGeoBounds {
    double MinLat = 0, MaxLat = 0, MinLon = 0, MaxLon = 0;
    bool Valid = false;
    void Add(const TGeoPoint &P);
    void Add(const TAGeoPoint &Points);
};

inline constexpr double EquatorRadius = 6378137.0;
inline constexpr double MetersPerDegLat = 110946.2576173445;
inline constexpr double DegToRad = 3.14159265358979323846 / 180.0;

std::uint8_t MapLevelsToByte(TMapLevels Levels);
TMapLevels ByteToMapLevels(std::uint8_t Value);

TGeoPoint MakeGeoPoint(double Lat, double Lon, double H = 0);
double MetersPerDegLon(double Lat);
// Round to nearest, halves to even, clamped to the int range.
inline int RoundPixel(double Value)
{
    // Halves to even as nearbyint does in the default mode; below 2^51 the
    // sum with 1.5 * 2^52 rounds the same way without a library call (every
    // vertex of a map goes through here on each change of scale).
    constexpr double Shift = 6755399441055744.0; // 1.5 * 2^52
    if (std::fabs(Value) < 2147483647.0)         // false for NaN
        return int((Value + Shift) - Shift);
    if (!(Value == Value))
        return 0;
    const double r =
        std::fabs(Value) < 2251799813685248.0 /* 2^51 */ ? (Value + Shift) - Shift : std::nearbyint(Value);
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}
// The length of a degree of longitude at a vertex, kept beside the vertex:
// a change of scale takes the cosine again only where the latitude changed.
struct TLonScale {
    double Lat = std::numeric_limits<double>::quiet_NaN();
    double Metres = 0;
    double metresAt(double ALat)
    {
        if (!(ALat == Lat)) {
            Lat = ALat;
            Metres = MetersPerDegLon(ALat);
        }
        return Metres;
    }
};
using TALonScale = std::vector<TLonScale>;
TPoint GeoToPixel(const TGeoPoint &P, int Scale, double MinLon, double MaxLat);
void GeoToPixels(const TAGeoPoint &Src, TAPoint &Dst, int Scale, double MinLon, double MaxLat);
// The same, Box becoming the bounds of Dst (empty for no points).
void GeoToPixels(const TAGeoPoint &Src, TAPoint &Dst, int Scale, double MinLon, double MaxLat, TRect &Box);
// The same projection through the vertices' kept degree lengths (Cache
// follows Src in size); Box becomes the bounds of Dst, empty for no points.
TPoint GeoToPixel(const TGeoPoint &P, int Scale, double MinLon, double MaxLat, TLonScale &Cache);
void GeoToPixels(const TAGeoPoint &Src, TAPoint &Dst, int Scale, double MinLon, double MaxLat,
                 TALonScale &Cache, TRect &Box);
// The bounds of the points, corners included; empty for no points.
TRect PointsBounds(const TAPoint &Points);
TGeoPoint PixelToGeo(const TPoint &Pt, int Scale, double MinLon, double MaxLat);
int LonSpanToPixels(int Scale, double Lat, double DeltaLon);
int LatSpanToPixels(int Scale, double DeltaLat);
double PixelsToLonSpan(int Pixels, int Scale, double Lat);
double PixelsToLatSpan(int Pixels, int Scale);
double GeoDistance(const TGeoPoint &A, const TGeoPoint &B);
void DegToDMS(double X, int &D, int &M, double &S);

// "(55.750000,37.600000)", "." as separator whatever the locale.
QString GeoPointToStr(const TGeoPoint &P, bool DMS = false);
QString GeoPointsToStr(const TAGeoPoint &Points, int High, bool DMS = false);
// The readers return false on a malformed text; points read before the
// fault stay appended.
bool StrToGeoPoint(QStringView S, TGeoPoint &P, TGeoBounds &Bounds);
bool StrToGeoPoints(QStringView S, TAGeoPoint &Points, TGeoBounds &Bounds);
// The same over the bytes of a map file in its code page.
bool StrToGeoPoint(QByteArrayView S, TGeoPoint &P, TGeoBounds &Bounds);
bool StrToGeoPoints(QByteArrayView S, TAGeoPoint &Points, TGeoBounds &Bounds);

void AppendGeoPoints(TAGeoPoint &Dst, const TAGeoPoint &Src);
void AppendGeoPointsRange(TAGeoPoint &Dst, const TAGeoPoint &Src, int Start, int Count);
void OffsetGeoPoint(TGeoPoint &P, double DLat, double DLon, double DH);
void OffsetGeoPoints(TAGeoPoint &Points, double DLat, double DLon, double DH);
void FindNearestVertices(const TAGeoPoint &A, const TAGeoPoint &B, int &I, int &J);
// A becomes A[0..I] B[J..] B[0..J] A[I..] through the nearest vertices;
// I and J are given back when asked for.
void JoinGeoOutlines(TAGeoPoint &A, const TAGeoPoint &B, int *I = nullptr, int *J = nullptr);
// Where a ring was joined into an outline (I in the outline, J in the ring).
struct TGeoRingJoin {
    int I = 0, J = 0;
};
// Takes an outline joined from rings of Counts points (the joins of the
// second ring on in Joins) apart into its rings; false when the three do
// not fit one another.
bool SplitGeoOutline(const TAGeoPoint &Outline, const std::vector<int> &Counts,
                     const std::vector<TGeoRingJoin> &Joins, std::vector<TAGeoPoint> &Rings);
double GeoOutlineSizeKey(const TAGeoPoint &A);
bool SameGeoPoints(const TAGeoPoint &A, const TAGeoPoint &B, double Tol);

// Runs Body(Begin, End) over [0, Count) in slices of at least MinSlice items,
// up to MaxMapThreads of them at once (the first on the calling thread).
// Body must only touch what its own slice owns.
constexpr int MaxMapThreads = 8;
int MapThreadCount(int Count, int MinSlice);
void ParallelSlices(int Count, int MinSlice, const std::function<void(int Begin, int End)> &Body);
