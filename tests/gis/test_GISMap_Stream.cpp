// The binary map stream: its layout, the round trip, hostile streams, and the
// server save that stores it in MAPGIS on both engines.

#include "GISTestSupport.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "foundation/db/FoundationDbFixture.h"
#include "foundation/vexClasses.h"
#include "gis/GISInstall.h"
#include "platform/core/AnsiText.h"
#include "platform/db/DbHelpers.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace gistest;

namespace
{

const QByteArray Small = "[POLYGON]\r\nType=0x05\r\nLabel=A\r\nHouseNumber=1\r\n"
                         "Data0=(55.0,37.0),(55.0,37.1),(55.1,37.1),(55.1,37.0)\r\n[END]\r\n";

// The indexes in the keys count from 1 and the map's from 0: Country3 is read back as
// GetCountry(2), City1 as city 0. City1 points to region 2 and region 2 to country 3, so one city
// tests the whole chain. The POI's Owner=12 refers to the polyline with Number=12.
const QByteArray Town =
    toAnsi(QStringLiteral("[COUNTRIES]\r\nCountry3=Россия~[0x1d]RU\r\n[END-COUNTRIES]\r\n"
                          "[REGIONS]\r\nRegion2=Область\r\nCountryIdx2=3\r\n[END-REGIONS]\r\n"
                          "[CITIES]\r\nCity1=Город\r\nRegionIdx1=2\r\n[END-CITIES]\r\n"
                          "[DISTRICT]\r\nNUM=2\r\nNAME=Север\r\nCOLOR=255\r\n[END-DISTRICT]\r\n"
                          "[POLYGON]\r\nType=0x07\r\nLabel=Парк\r\nStreetDesc=Ленина\r\nHouseNumber=5а\r\n"
                          "CityIdx=1\r\nData0=(55.75,37.60),(55.75,37.62),(55.74,37.62)\r\n[END]\r\n"
                          "[POLYLINE]\r\nType=0x0A\r\nNumber=12\r\nRoadID=4\r\nLabel=Труба\r\n"
                          "Data1=(55.745,37.60),(55.745,37.62)\r\n[END]\r\n"
                          "[POI]\r\nType=0x2F01\r\nNum=13\r\nOwner=12\r\nData0=(55.748,37.61)\r\n[END]\r\n"));

QByteArray streamOf(TGISMap &m)
{
    TGISMapStream s;
    m.SaveMapToStream(&s);
    return s.Bytes();
}

} // namespace

class GISMapStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadKinds();
        answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    }
    TScriptedAnswerer answers;
};

// Pins the byte layout with the smallest useful map, so a change to the stream format fails here
// with the offset that moved.
TEST_F(GISMapStream, OnePolygonMakesTheDocumentedLayout)
{
    writeMap(QStringLiteral("small.mp"), Small);
    auto m = openMap(QStringLiteral("small"));
    const QByteArray b = streamOf(*m);
    // A 64-byte header, one 48-byte polygon record, the two text bytes "A" and "1", then four
    // points of 24 bytes: 64 + 48 + 2 + 96 = 210. The check is an ASSERT because the reads below
    // take fixed offsets and would run past a shorter array.
    ASSERT_EQ(b.size(), 64 + 48 + 2 + 4 * 24);
    auto i32 = [&](int at) { return qFromLittleEndian<qint32>(b.constData() + at); };
    EXPECT_EQ(i32(48), 1);      // polygons
    EXPECT_EQ(i32(64 + 0), 5);  // kind
    EXPECT_EQ(i32(64 + 20), 1); // label length
    EXPECT_EQ(i32(64 + 40), 1); // house number length
    EXPECT_EQ(i32(64 + 44), 4); // points
    // The texts stand behind the record without separators or terminators; only the lengths at 20
    // and 40 tell where the label ends and the house number begins.
    EXPECT_EQ(b.mid(64 + 48, 2), QByteArray("A1"));
    // A map without objects writes no bytes at all, not a header with zero counts.
    TGISMap empty(nullptr);
    EXPECT_TRUE(streamOf(empty).isEmpty());
}

TEST_F(GISMapStream, WriteReadWriteGivesTheSameBytes)
{
    writeMap(QStringLiteral("town.mp"), Town);
    auto m = openMap(QStringLiteral("town"));
    const QByteArray first = streamOf(*m);
    // Taken before Close, because the values are compared with the second map after the first one
    // has let go of its objects.
    const double minLat = m->MinLat();
    const TAPoint points = m->GetPolygon(0)->Points;
    m->Close();
    TGISMap back(nullptr);
    TGISMapStream s;
    s.SetBytes(first);
    ASSERT_TRUE(back.LoadMapFromStream(&s));
    EXPECT_EQ(streamOf(back), first);
    // Places come back at their own positions.
    EXPECT_EQ(back.GetCountry(2), QStringLiteral("Россия"));
    // Country3 is the sole country, so positions 0 and 1 are gaps. The gaps must survive the
    // stream, or every index stored in regions and cities would point to another place.
    EXPECT_EQ(back.GetCountry(0), QString());
    EXPECT_EQ(back.GetCountryAbbr(2), QStringLiteral("RU"));
    QString country, region;
    back.GetCityLocation(0, country, region);
    EXPECT_EQ(region, QStringLiteral("Область"));
    EXPECT_EQ(country, QStringLiteral("Россия"));
    EXPECT_EQ(back.GetDistrictColor(2), 255);
    EXPECT_EQ(back.GetPolygon(0)->HouseNumber, QStringLiteral("5а"));
    EXPECT_EQ(back.GetPolyline(0)->RoadID, 4);
    // The owner has to be the polyline object of the new map, compared by address, so the link is
    // made again on loading and not just kept as the number 12.
    EXPECT_EQ(back.ControlByNum(13)->lpParent, back.GetPolyline(0));
    // The kinds table is shared by the maps. With the first map closed, only the pipe of the
    // second one may be counted; a count left behind by Close would give 2.
    EXPECT_EQ(GetPolylineKindInfo(0x0A)->ObjCount, 1);
    EXPECT_EQ(back.MinLat(), minLat);
    EXPECT_EQ(back.GetPolygon(0)->Points, points);
}

TEST_F(GISMapStream, TruncatedAndHostileStreamsLoadNothing)
{
    writeMap(QStringLiteral("town.mp"), Town);
    auto m = openMap(QStringLiteral("town"));
    const QByteArray good = streamOf(*m);
    TGISMap back(nullptr);
    // Tries every proper prefix, from no bytes up to one byte short. Zero bytes are refused too,
    // although that is what an empty map writes. The same map object is used throughout, so
    // anything left by one failed load would show up at IsEmpty.
    for (qsizetype n = 0; n < good.size(); ++n) {
        TGISMapStream s;
        s.SetBytes(good.left(n));
        EXPECT_FALSE(back.LoadMapFromStream(&s)) << n;
        EXPECT_TRUE(back.IsEmpty()) << n;
    }
    // Counts and lengths far beyond the bytes there are.
    const struct {
        int At;
        qint32 Value;
    } hostile[] = {{32, 0x7FFFFFFF}, {48, 0x7FFFFFFF}, {56, -1},
                   {60, -5},         {64, 0x7FFFFFF0}, {68, 0x7FFFFFFF}};
    for (const auto &h : hostile) {
        // A fresh copy for each case, so exactly one field is wrong at a time and the failure
        // belongs to the offset printed.
        QByteArray b = good;
        qToLittleEndian<qint32>(h.Value, b.data() + h.At);
        TGISMapStream s;
        s.SetBytes(b);
        EXPECT_FALSE(back.LoadMapFromStream(&s)) << h.At;
        EXPECT_TRUE(back.IsEmpty()) << h.At;
    }
}

TEST_F(GISMapStream, OffsetsMoveTheirFileOnce)
{
    writeMap(QStringLiteral("small.mp"), Small);
    auto m = openMap(QStringLiteral("small"));
    const TGeoPoint before = m->GetPolygon(0)->GeoPoints[0];
    // In degrees: 0.001 of latitude is about 111 metres, the distance expected below.
    const double north = 0.001;
    m->CorrectCoord({{north, 0, 0}});
    const TGeoPoint after = m->GetPolygon(0)->GeoPoints[0];
    EXPECT_NEAR(GeoDistance(before, after), 110.946, 0.001);
    // A zero offset does not bring the point back to where the file has it: offsets are applied to
    // the present coordinates.
    m->CorrectCoord({{0, 0, 0}});
    EXPECT_EQ(m->GetPolygon(0)->GeoPoints[0], after);
    // A stored offset is applied when the file loads.
    GISMapCorrect.Clear();
    // The key is the upper-case file name. The expected latitude is the file's value plus one
    // offset, so applying the stored offset twice while loading would fail.
    GISMapCorrect.PutCorrect(m->GetFileName(0).toUpper(), {north, 0, 0});
    auto moved = openMap(QStringLiteral("small"));
    EXPECT_NEAR(moved->GetPolygon(0)->GeoPoints[0].Lat, before.Lat + north, 1e-12);
    // The offsets are global; left in place they would move the maps of later tests that open a
    // file of this name.
    GISMapCorrect.Clear();
}

class GISMapServerSave : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        registerMScrBx();
        start();
        connectAll();
        // Emptied before initializeGIS, so hooks left by an earlier test cannot stand in for those
        // this set-up installs.
        SrvHooks() = TSrvHooks();
        loadKinds();
        initializeGIS();
    }
    // The hooks and the underlay factory are process-wide and would otherwise stay set for the
    // tests that follow.
    void TearDown() override
    {
        SrvHooks() = TSrvHooks();
        MapUnderlayFactory = nullptr;
        FoundationDbTest::TearDown();
    }
};

TEST_P(GISMapServerSave, TheMapStreamIsStoredUnderTheSchemeId)
{
    writeMap(QStringLiteral("town.mp"), Town);
    MapDir = mapDir();
    TMSB box(nullptr);
    box.SetGISMapFileName(QStringLiteral("town"));
    box.SetUseGISMap(true);
    box.GISMapOpen(false);
    TGISMap *m = CanvasGISMap(&box);
    ASSERT_NE(m, nullptr);
    // One polygon, one polyline and one POI; the places and the district are not counted as
    // objects.
    ASSERT_EQ(m->ObjectCount(), 3);
    EXPECT_TRUE(SrvHooks().UsesGISMap(&box));
    EXPECT_EQ(SrvHooks().GISMapFiles(&box), QStringList{QDir(mapDir()).filePath(QStringLiteral("town.mp"))});
    // Scheme id 41 becomes the key "ID41" that the query below looks for.
    ASSERT_TRUE(SaveGISContextSrv(base->ADatabase, 41, &box));
    base->ADatabase->Commit();
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText(QStringLiteral("SELECT FCOD FROM MAPGIS WHERE FNAME=:aNAME"));
    q.SetVariable(QStringLiteral("aNAME"), QStringLiteral("ID41"));
    q.Execute();
    ASSERT_FALSE(q.Eof());
    const QByteArray stored = q.FieldAsBLOB(QStringLiteral("FCOD"));
    // The column holds the stream's bytes as they are, with nothing wrapped around them, so they
    // can be handed straight to LoadMapFromStream.
    EXPECT_EQ(stored, streamOf(*m));
    TGISMap back(nullptr);
    TGISMapStream s;
    s.SetBytes(stored);
    ASSERT_TRUE(back.LoadMapFromStream(&s));
    EXPECT_EQ(back.ObjectCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, GISMapServerSave, DBTEST_ENGINES);
