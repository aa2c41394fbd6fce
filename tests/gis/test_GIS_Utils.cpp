// The map's projection, coordinate texts and outline arithmetic.

#include "gis/GIS_Utils.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRandomGenerator>
#include <charconv>
#include <cstring>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <functional>
#include <limits>

TEST(GISProjection, PixelsOfTheMapCorner)
{
    const double maxLat = 56.0, minLon = 37.0;
    EXPECT_EQ(GeoToPixel({maxLat, minLon, 0}, 100000, minLon, maxLat), TPoint(0, 0));
    // The origin is the corner (maxLat, minLon) and Y grows southwards, so a point 0.01 degree
    // below maxLat gets a positive Y of 44 while X stays 0.
    EXPECT_EQ(GeoToPixel({maxLat - 0.01, minLon, 0}, 100000, minLon, maxLat), TPoint(0, 44));
}

TEST(GISProjection, DegreeOfLongitudeNarrowsToTheNorth)
{
    // A degree of longitude shrinks with the cosine of the latitude: cos 60 / cos 55.75 is 0.5 /
    // 0.5628, about 0.888, and so is 2226 / 2506.
    const struct {
        double Lat;
        int Pixels;
    } cases[] = {{55.75, 2506}, {60.0, 2226}};
    for (const auto &c : cases) {
        EXPECT_EQ(LonSpanToPixels(100000, c.Lat, 1.0), c.Pixels) << c.Lat;
        // The point lies one degree east of minLon, so its X has to agree with the span computed
        // for its own latitude.
        EXPECT_EQ(GeoToPixel({c.Lat, 38.0, 0}, 100000, 37.0, c.Lat).X, c.Pixels) << c.Lat;
    }
}

TEST(GISProjection, InverseAndRounding)
{
    const TGeoPoint p{55.7512, 37.6183, 0};
    for (int scale : {1000, 100000, 500000}) {
        const TGeoPoint q = PixelToGeo(GeoToPixel(p, scale, 37.0, 56.0), scale, 37.0, 56.0);
        // Rounding to a whole pixel moves a point by at most half a pixel on each axis, so the
        // tolerance is half of what one pixel spans at this scale. The 1e-12 only absorbs
        // floating-point error.
        EXPECT_LE(std::abs(q.Lat - p.Lat), PixelsToLatSpan(1, scale) / 2 + 1e-12) << scale;
        EXPECT_LE(std::abs(q.Lon - p.Lon), PixelsToLonSpan(1, scale, p.Lat) / 2 + 1e-12) << scale;
    }
    // Halves go to the even pixel.
    EXPECT_EQ(RoundPixel(2.5), 2);
    EXPECT_EQ(RoundPixel(3.5), 4);
    // Values beyond int saturate; converting such a double to int directly would be undefined
    // behaviour.
    EXPECT_EQ(RoundPixel(1e300), INT_MAX);
    // Every value rounds as the library's nearbyint does, negatives, near
    // halves and beyond the range where a double holds fractions.
    for (double v : {-2.5, -3.5, -0.5, -0.49999999999999994, 0.49999999999999994, 1.5, 1e6 + 0.5, -1e6 - 0.5,
                     2147483646.5, -2147483647.5, 2251799813685247.5, -2251799813685247.5, 4503599627370495.5,
                     1e17, -1e17, 12345.678, -98765.4321, 2147483646.9, -2147483646.9, 2147483647.0,
                     -2147483647.0, -2147483648.0})
        EXPECT_EQ(RoundPixel(v), int(std::clamp(std::nearbyint(v), double(INT_MIN), double(INT_MAX)))) << v;
    // NaN stands apart from the loop above because std::clamp passes it through, and the cast to
    // int that forms the expected value would then be undefined.
    EXPECT_EQ(RoundPixel(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Projected through the degree lengths kept per vertex, an outline lands
// where the plain projection puts it, after its latitudes or its length
// changed too; the bounds come with it.
TEST(GISProjection, KeptDegreeLengthsFollowTheOutline)
{
    TAGeoPoint pts = {{55.75, 37.6, 0}, {55.75, 37.7, 0}, {55.80, 37.7, 0}, {55.70, 37.65, 0}};
    // Lives across all the steps on purpose: each projection starts with the lengths left by the
    // previous one, so a stale entry shows as a wrong pixel.
    TALonScale kept;
    // The steps build on each other, all changing the same pts. Removing the first point, for
    // example, brings the vertex at latitude 50.0 from index 1 to index 0, where the length kept
    // so far belonged to 55.75.
    const struct {
        const char *Change;
        std::function<void()> Apply;
    } steps[] = {
        {"first", [] {}},
        {"a latitude moved", [&] { pts[1].Lat = 50.0; }},
        {"a point added",
         [&] {
             pts.push_back({60.1, 38.0, 0});
         }},
        {"the first point removed", [&] { pts.erase(pts.begin()); }},
        {"all moved north", [&] { OffsetGeoPoints(pts, 0.3, 0, 0); }},
        {"no points", [&] { pts.clear(); }},
    };
    for (const auto &s : steps) {
        s.Apply();
        // On the second scale the outline is unchanged, so lengths kept from the first pass have
        // to serve another scale too.
        for (int scale : {100000, 7000}) {
            TAPoint plain, through;
            TRect box(-1, -1, -1, -1);
            GeoToPixels(pts, plain, scale, 37.0, 61.0);
            GeoToPixels(pts, through, scale, 37.0, 61.0, kept, box);
            EXPECT_EQ(through, plain) << s.Change << ", 1:" << scale;
            // The first vertex seeds the bounds, so the default rectangle does not stretch them;
            // Right and Bottom are the largest coordinates themselves, not one past them. With no
            // points the loop never runs and box is compared with a default TRect.
            TRect bounds;
            for (std::size_t i = 0; i < plain.size(); ++i)
                bounds = i ? TRect(std::min(bounds.Left, plain[i].X), std::min(bounds.Top, plain[i].Y),
                                   std::max(bounds.Right, plain[i].X), std::max(bounds.Bottom, plain[i].Y))
                           : TRect(plain[i].X, plain[i].Y, plain[i].X, plain[i].Y);
            EXPECT_EQ(box, bounds) << s.Change << ", 1:" << scale;
        }
    }
}

TEST(GISCoordinateTexts, RoundTripUnderACommaLocale)
{
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // Where this locale is not installed, setlocale returns null and changes nothing; the Qt
    // default set next is then the only comma locale in effect.
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Russian));
    TGeoPoint p;
    TGeoBounds b;
    ASSERT_TRUE(StrToGeoPoint(u"(55.123456,37.654321)", p, b));
    EXPECT_DOUBLE_EQ(p.Lat, 55.123456);
    EXPECT_DOUBLE_EQ(p.Lon, 37.654321);
    // The text has no height, and the point must come back with 0.
    EXPECT_EQ(p.H, 0);
    EXPECT_EQ(GeoPointToStr(p), QStringLiteral("(55.123456,37.654321)"));
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(GISCoordinateTexts, ListsAppendAndExtendTheBounds)
{
    // One point is already there, so a size of 3 after reading two shows that the list is appended
    // to and not replaced.
    TAGeoPoint pts{{1, 1, 0}};
    TGeoBounds b;
    ASSERT_TRUE(StrToGeoPoints(u"(1.5,2.5),(3.5,4.5)", pts, b));
    EXPECT_EQ(pts.size(), 3u);
    TGeoBounds c;
    TAGeoPoint q;
    ASSERT_TRUE(StrToGeoPoints(u"(55.0,37.0),(56.0,36.0)", q, c));
    // A fresh TGeoBounds must add no values of its own: the limits come from the two points alone,
    // each axis separately, with MinLat from the first point and MinLon from the second.
    EXPECT_EQ(c.MinLat, 55);
    EXPECT_EQ(c.MaxLat, 56);
    EXPECT_EQ(c.MinLon, 36);
    EXPECT_EQ(c.MaxLon, 37);
    EXPECT_EQ(GeoPointsToStr(q, 1), QStringLiteral("(55.000000,37.000000),(56.000000,36.000000)"));
    // Malformed texts are refused, never half-read as other numbers.
    for (const char16_t *bad :
         {u"(55,5,37.1)", u"(55.5, 37.1),(x,1)", u"55.5,37.1", u"()", u"(1.0,nan)", u""}) {
        TAGeoPoint r;
        TGeoBounds rb;
        EXPECT_FALSE(StrToGeoPoints(bad, r, rb)) << QString::fromUtf16(bad).toStdString();
    }
    // Shared by both calls below: the first adds nothing, the second adds (1.0,2.0) before it
    // fails at x. A caller that wants all or nothing has to drop the points itself when the result
    // is false.
    TAGeoPoint r;
    TGeoBounds rb;
    EXPECT_FALSE(StrToGeoPoints(u"(55,5;37.1)", r, rb));
    EXPECT_FALSE(StrToGeoPoints(u"(1.0,2.0),(3.0,x)", r, rb));
    EXPECT_EQ(r.size(), 1u); // what was read before the fault stays
}

TEST(GISOutlines, JoinThroughTheNearestVertices)
{
    // A ring a0..a3 and a ring b0..b2 whose nearest pair is a2-b1.
    const TAGeoPoint a{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const TAGeoPoint b{{1.5, 2, 0}, {1.1, 1.1, 0}, {2, 1.5, 0}};
    TAGeoPoint j = a;
    JoinGeoOutlines(j, b);
    // The second ring is spliced in after a2: it starts at b1, wraps round to b1 again and returns
    // to a2. Both joining vertices thus appear twice, giving 4 + 3 + 2 = 9 points.
    const TAGeoPoint expected{a[0], a[1], a[2], b[1], b[2], b[0], b[1], a[2], a[3]};
    EXPECT_EQ(j, expected);
}

TEST(GISOutlines, JoinedRingsComeApartAgain)
{
    const std::vector<TAGeoPoint> rings{
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
        {{1.5, 2, 0}, {1.1, 1.1, 0}, {2, 1.5, 0}},
        {{0.5, 0.5, 0}},
        {{-1, -1, 0}, {-1, -2, 0}, {-2, -2, 0}, {-2, -1, 0}, {-1.5, -0.9, 0}}};
    TAGeoPoint outline = rings[0];
    std::vector<int> counts{int(rings[0].size())};
    std::vector<TGeoRingJoin> joins;
    // The outline grows with each pass, so ring k is joined to everything gathered before it.
    // Splitting needs the size of each ring and one join fewer than there are rings, both in
    // joining order.
    for (std::size_t k = 1; k < rings.size(); ++k) {
        TGeoRingJoin j;
        JoinGeoOutlines(outline, rings[k], &j.I, &j.J);
        joins.push_back(j);
        counts.push_back(int(rings[k].size()));
    }
    std::vector<TAGeoPoint> back;
    ASSERT_TRUE(SplitGeoOutline(outline, counts, joins, back));
    EXPECT_EQ(back, rings);
    // Counts or joins that do not fit the outline are refused, never read past it.
    const struct {
        std::vector<int> counts;
        std::vector<TGeoRingJoin> joins;
    } bad[] = {{{}, {}},
               {{4, 3}, {}},
               {{4, 3, 1, 50}, joins},
               {{4, 3, 1, 4}, joins},
               {{4, 3, 1, 5}, {{0, 0}, {0, 0}, {99, 0}}},
               {{4, 3, 1, 5}, {{0, 0}, {0, 0}, {0, -1}}}};
    // The true counts are 4, 3, 1, 5 with three joins. The cases are no rings at all, a missing
    // join, a last ring too long, one a point short, an index past the outline and a negative
    // index.
    for (const auto &c : bad)
        EXPECT_FALSE(SplitGeoOutline(outline, c.counts, c.joins, back));
}

TEST(GISOutlines, SizeKeyAndRanges)
{
    // Fewer than three points enclose no area, so their key is 0.
    EXPECT_EQ(GeoOutlineSizeKey({}), 0);
    EXPECT_EQ(GeoOutlineSizeKey({{1, 1, 0}}), 0);
    EXPECT_EQ(GeoOutlineSizeKey({{1, 1, 0}, {2, 2, 0}}), 0);
    EXPECT_GT(GeoOutlineSizeKey({{0, 1, 0}, {2, 1, 0}, {2, 3, 0}, {0, 3, 0}}),
              GeoOutlineSizeKey({{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}));
    TAGeoPoint d;
    // Both calls reach past the end of their sources; what does not exist is dropped, leaving one
    // point in all.
    AppendGeoPointsRange(d, {{1, 1, 0}, {2, 2, 0}}, 1, 5);
    AppendGeoPointsRange(d, {{1, 1, 0}}, 3, 1);
    EXPECT_EQ(d.size(), 1u);
    EXPECT_EQ(MapLevelsToByte(ByteToMapLevels(5)), 5);
    // The distance is in metres: 0.001 degree along a meridian is about 111 m.
    EXPECT_NEAR(GeoDistance({55, 37, 0}, {55.001, 37, 0}), 110.946, 0.001);
}

// Coordinates read from text and from a file's bytes are the numbers the
// standard conversion gives, to the last bit, and the same faults.
TEST(GISUtils, CoordinateNumbersReadToTheLastBit)
{
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    QRandomGenerator rnd(7);
    QStringList numbers = {QStringLiteral("55.75"), QStringLiteral("-0"),  QStringLiteral("0.000001"),
                           QStringLiteral("+37.5"), QStringLiteral("-37.5"), QStringLiteral("+-1.5"),
                           QStringLiteral("123456789012345"), QStringLiteral("1234567890123456"),
                           QStringLiteral("0.1234567890123456789"), QStringLiteral("5."), QStringLiteral(".5"),
                           QStringLiteral("1e2"), QStringLiteral("00055.100"), QStringLiteral("9007199254740993"),
                           QStringLiteral("1.7976931348623157e308")};
    for (int i = 0; i < 3000; ++i) {
        // The digit loop runs to d <= whole, which makes 1 to 9 integer digits; fraction is 0 to
        // 11, and 0 leaves out the point as well.
        const int whole = int(rnd.bounded(9)), fraction = int(rnd.bounded(12));
        QString t = rnd.bounded(2) ? QStringLiteral("-") : QString();
        for (int d = 0; d <= whole; ++d)
            t += QChar(u'0' + rnd.bounded(10));
        if (fraction) {
            t += u'.';
            for (int d = 0; d < fraction; ++d)
                t += QChar(u'0' + rnd.bounded(10));
        }
        numbers << t;
    }
    for (const QString &n : std::as_const(numbers)) {
        const std::string s = n.toStdString();
        // std::from_chars rejects a leading plus, so one is skipped here. For "+-1.5" this leaves
        // "-1.5", and the readers are expected to accept it as -1.5.
        const char *b = s.data() + (s.starts_with('+') ? 1 : 0);
        double want = 0;
        const auto r = std::from_chars(b, s.data() + s.size(), want);
        // from_chars stops quietly at the first character it cannot use, so success also requires
        // that it reached the end of the text.
        const bool ok = r.ec == std::errc() && r.ptr == s.data() + s.size();
        // The number takes the longitude's place, and no limit on degrees is expected: even
        // 1.7976931348623157e308 has to be read.
        const QString text = QStringLiteral("(1,") + n + QStringLiteral(")");
        const QByteArray bytes = text.toLatin1();
        TGeoPoint a, c;
        TGeoBounds ba, bc;
        ASSERT_EQ(StrToGeoPoint(text, a, ba), ok) << s;
        ASSERT_EQ(StrToGeoPoint(QByteArrayView(bytes), c, bc), ok) << s;
        if (ok) {
            // Comparing bytes tells -0 from 0, which == would treat as equal, and allows no
            // rounding difference.
            EXPECT_EQ(std::memcmp(&a.Lon, &want, sizeof want), 0) << s;
            EXPECT_EQ(std::memcmp(&c.Lon, &want, sizeof want), 0) << s;
        }
    }
}
