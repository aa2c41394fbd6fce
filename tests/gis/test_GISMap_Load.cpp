// Map objects read from Polish-format files: records, places, districts,
// control objects, the loading log and the write-back of one file.

#include "GISTestSupport.h"
#include "gis/MPFile.h"

#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"

#include <gtest/gtest.h>

using namespace gistest;

namespace
{

const QByteArray City = "; city map\r\n"
                        "[IMG ID]\r\n"
                        "Name=City\r\n"
                        "[END-IMG ID]\r\n"
                        "[COUNTRIES]\r\n"
                        "Country1=Russia~[0x1d]RUS\r\n"
                        "[END-COUNTRIES]\r\n"
                        "[REGIONS]\r\n"
                        "Region1=Moscow region\r\n"
                        "CountryIdx1=1\r\n"
                        "[END-REGIONS]\r\n"
                        "[DISTRICT]\r\n"
                        "NUM=2\r\n"
                        "NAME=North\r\n"
                        "COLOR=255\r\n"
                        "[END-DISTRICT]\r\n"
                        ".DISTRICT_004\r\n"
                        "; a park\r\n"
                        "[POLYGON]\r\n"
                        "Type=0x07\r\n"
                        "Label=Park\r\n"
                        "Data0=(55.75,37.60),(55.75,37.62),(55.74,37.62),(55.74,37.60)\r\n"
                        "[END]\r\n"
                        "[RNG40]\r\n"
                        "Type=0x0A\r\n"
                        "Label=Main pipe 1\r\n"
                        "Number=7\r\n"
                        "Data0=(55.745,37.60),(55.745,37.62)\r\n"
                        "[END]\r\n"
                        "[POLYLINE]\r\n"
                        "Number=9\r\n"
                        "Type=0x0A\r\n"
                        "Label=Main pipe 2\r\n"
                        "Data0=(55.746,37.60),(55.746,37.61)\r\n"
                        "Data1=(55.746,37.61),(55.747,37.62)\r\n"
                        "[END]\r\n"
                        "[POI]\r\n"
                        "Kind=camera\r\n"
                        "Data0=(55.748,37.61)\r\n"
                        "[END]\r\n"
                        "[POI]\r\n"
                        "Kind=tank\r\n"
                        "Data0=(55.749,37.61)\r\n"
                        "[END]\r\n"
                        "[POI]\r\n"
                        "Data0=(55.7485,37.611)\r\n"
                        "[END]\r\n"
                        "; trailing comment\r\n";

QStringList logLines()
{
    return fromAnsi(readFile(QDir::current().filePath(QStringLiteral("GISMapOpen.log"))))
        .split(QStringLiteral("\r\n"));
}

} // namespace

class GISMapLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadKinds();
        answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    }
    TScriptedAnswerer answers;
};

TEST_F(GISMapLoad, RecordsPlacesAndDistricts)
{
    writeMap(QStringLiteral("city.mp"), City);
    auto m = openMap(QStringLiteral("city"));
    ASSERT_EQ(m->PolygonCount(), 1);
    ASSERT_EQ(m->PolylineCount(), 2);
    ASSERT_EQ(m->PointCount(), 3);
    EXPECT_EQ(m->GetCountry(0), QStringLiteral("Russia"));
    EXPECT_EQ(m->GetCountryAbbr(0), QStringLiteral("RUS"));
    QString country, region;
    EXPECT_EQ(m->GetRegion(0), QStringLiteral("Moscow region"));
    EXPECT_EQ(m->GetDistrictName(2), QStringLiteral("North"));
    EXPECT_EQ(m->GetDistrictColor(2), 255);
    EXPECT_EQ(m->GetDistrictColor(0), clNone);
    EXPECT_EQ(m->GetDistrictColor(m->DistrictCount() + 1), clNone);
    // .DISTRICT_004 makes district 4 current for what follows.
    EXPECT_EQ(m->GetPolygon(0)->DistrictNum, 4);
    // [RNG40] is a polyline; two DATA lines give levels {0, 1} and one line.
    const TGIS_POLYLINE *second = m->GetPolyline(1);
    EXPECT_EQ(second->Levels, (TMapLevels{ml0, ml1}));
    EXPECT_EQ(second->GeoPoints.size(), 4u);
    // A key before TYPE is not the kind's number key.
    EXPECT_EQ(second->ObjNum, -1);
    EXPECT_EQ(m->GetPolyline(0)->ObjNum, 7);
    EXPECT_EQ(m->ObjectByNum(7), m->GetPolyline(0));
    // KIND=camera by name; an unknown name gives 0x8000; no TYPE: the default row.
    EXPECT_EQ(m->GetPoint(0)->Kind, 0x2F10);
    EXPECT_EQ(m->GetPoint(1)->Kind, 0x8000);
    ASSERT_NE(m->GetPoint(2)->lpDrawSet, nullptr);
    EXPECT_EQ(m->GetPoint(2)->lpDrawSet->Color, 0x00FFFF);
    EXPECT_EQ(m->GetObject(m->PolygonCount()), m->GetPolyline(0));
    EXPECT_EQ(m->GetObject(m->ObjectCount()), nullptr);
    EXPECT_EQ(GetPolylineKindInfo(0x0A)->ObjCount, 2);
    m->Close();
    EXPECT_EQ(m->DistrictCount(), 0);
    EXPECT_EQ(GetPolylineKindInfo(0x0A)->ObjCount, 0);
}

TEST_F(GISMapLoad, PolygonRingsJoinAndTheLargestComesFirst)
{
    writeMap(QStringLiteral("rings.mp"), "[POLYGON]\r\nType=0x05\r\n"
                                         "Data0=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\n[END]\r\n"
                                         "[POLYGON]\r\nType=0x05\r\n"
                                         "Data0=(55.0,37.0),(55.0,37.01),(55.01,37.01)\r\n"
                                         "Data1=(55.02,37.02),(55.02,37.03),(55.03,37.03)\r\n[END]\r\n"
                                         "[POLYGON]\r\nType=0x05\r\n"
                                         "Data0=(55.0,37.0),(56.0,37.0),(56.0,38.0)\r\n[END]\r\n"
                                         "[POLYGON]\r\nType=0x05\r\nData0=(1.0,1.0)\r\n");
    auto m = openMap(QStringLiteral("rings.mp"));
    ASSERT_EQ(m->PolygonCount(), 3); // the last record has no end line
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->GetPolygon(i)->DrawIdx, i);
    EXPECT_EQ(m->GetPolygon(0)->GeoPoints[1].Lat, 56.0);
    const TGIS_POLYGON *joined = m->GetPolygon(2);
    EXPECT_EQ(joined->GeoPoints.size(), 8u);
    EXPECT_EQ(joined->Levels, (TMapLevels{ml0, ml1, ml0} + ByteToMapLevels(1)));
}

TEST_F(GISMapLoad, ControlObjects)
{
    writeMap(QStringLiteral("ctl.mp"),
             "[POI]\r\nType=0x2F01\r\nNum=3\r\nOwner=5\r\nData0=(55.1,37.1)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=5\r\nData0=(55.2,37.2)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=10\r\nLabel=A\r\nData0=(55.3,37.3)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=11\r\nData0=(55.3,37.3)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=2000000000\r\nData0=(55.4,37.4)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=7\r\nLabel=First\r\nData0=(55.5,37.5)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=7\r\nLabel=Second\r\nData0=(55.6,37.6)\r\n[END]\r\n");
    auto m = openMap(QStringLiteral("ctl.mp"), true);
    // The child came before its owner.
    PGIS_CONTROL owner = m->ControlByNum(5);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(owner->APChilds.size(), 1u);
    EXPECT_EQ(owner->APChilds[0], m->GetPoint(0));
    EXPECT_EQ(m->ControlByNum(3)->lpParent, m->GetPoint(1));
    // Neighbouring numbers on one spot are pulled apart by half the symbol.
    EXPECT_EQ(m->GetPoint(3)->DrawOffset, TPoint(4, 4));
    EXPECT_EQ(m->GetPoint(2)->DrawOffset, TPoint(-4, -4));
    // A far number takes one entry, not a table of its size.
    EXPECT_EQ(m->ObjectByNum(2000000000), m->GetPoint(4));
    EXPECT_EQ(m->MaxControlIdx(), 2000000000);
    EXPECT_EQ(m->ControlByNum(1999999999), nullptr);
    // The later duplicate takes the entry; the log names both.
    EXPECT_EQ(m->ObjectByNum(7), m->GetPoint(6));
    const QString log = logLines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("  Дублирование номера объекта 7\n"
                                            "    Загруженный объект: Valve \"First\"\n"
                                            "    из файла \"") +
                             QDir(mapDir()).filePath(QStringLiteral("ctl.mp")) +
                             QStringLiteral("\"\n    Загружамый объект: Valve \"Second\"")))
        << log.toStdString();
    const TGIS_POINT *p = m->GetPoint(2);
    EXPECT_EQ(m->FindSimilarObject(p, TMapLevels{ml0}), nullptr);
}

TEST_F(GISMapLoad, MissingReferencesAndBadNumbersAreLoggedAndSkipped)
{
    writeMap(QStringLiteral("bad.mp"), "[REGIONS]\r\nCountryIdx4=1\r\nRegion1=R\r\n[END-REGIONS]\r\n"
                                       "[DISTRICT]\r\nNAME=Nowhere\r\n[END-DISTRICT]\r\n"
                                       "[POLYGON]\r\nType=0x05\r\nData0=(55,5,37.1),(55.2,37.2)\r\n"
                                       "Data1=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\n[END]\r\n"
                                       "[POI]\r\nType=0x2F00\r\nCityIdx=x\r\nData0=(55.1,37.1)\r\n[END]\r\n");
    auto m = openMap(QStringLiteral("bad.mp"), true);
    ASSERT_EQ(m->LoadFaults().size(), 4u);
    EXPECT_EQ(m->LoadFaults()[0].Line, 2);
    EXPECT_EQ(m->LoadFaults()[2].Line, 10);
    EXPECT_EQ(m->LoadFaults()[2].Text, QStringLiteral("DATA0=(55,5,37.1),(55.2,37.2)"));
    // What was read goes on: the polygon keeps its good ring, the point its place.
    ASSERT_EQ(m->PolygonCount(), 1);
    EXPECT_EQ(m->GetPolygon(0)->GeoPoints.size(), 3u);
    ASSERT_EQ(m->PointCount(), 1);
    EXPECT_EQ(m->GetRegion(0), QStringLiteral("R"));
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("\"bad.mp\", строка 10")));
}

TEST_F(GISMapLoad, FilesThatCannotBeReadAreReportedAndTheNextLoads)
{
    writeMap(QStringLiteral("good.mp"), "[POI]\r\nType=0x2F00\r\nData0=(55.1,37.1)\r\n[END]\r\n");
    writeMap(QStringLiteral("notes.txt"), "x");
    auto m = openMap(QStringLiteral("missing+notes.txt+../outside+good"), true);
    EXPECT_EQ(m->PointCount(), 1);
    QStringList texts;
    for (const TDialogQuestion &q : answers.Asked())
        texts << q.Text;
    const QString missing = QDir(mapDir()).filePath(QStringLiteral("missing.mp"));
    const QString notes = QDir(mapDir()).filePath(QStringLiteral("notes.txt"));
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("Не найден файл карты \"") + missing + QStringLiteral("\"!"));
    EXPECT_EQ(texts[1], QStringLiteral("Формат файлов '.txt' не поддерживается.\r\n(файл '") + notes +
                            QStringLiteral("')"));
    EXPECT_EQ(texts[2], QStringLiteral("Ошибка открытия файла \"") + notes + QStringLiteral("\"!"));
    EXPECT_TRUE(texts[3].contains(QStringLiteral("../outside")));
    const QStringList log = logLines();
    EXPECT_EQ(log.filter(QStringLiteral("Загружаю файл карты")).size(), 2);
    EXPECT_EQ(log.filter(QStringLiteral("Загружен за ")).size(), 1);
    EXPECT_THROW(openMap(QString()), std::exception);
}

TEST_F(GISMapLoad, StatisticsOfTheLog)
{
    QByteArray pipes;
    for (int i = 0; i < 12; ++i)
        pipes += "[POLYLINE]\r\nType=0x0A\r\nData0=(55.1,37.1),(55.2,37.2)\r\n[END]\r\n";
    pipes += "[POI]\r\nKind=tank\r\nData0=(55.1,37.1)\r\n[END]\r\n";
    writeMap(QStringLiteral("a.mp"), pipes);
    writeMap(QStringLiteral("b.mp"),
             "[POLYGON]\r\nType=0x05\r\nData0=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\n[END]\r\n");
    auto m = openMap(QStringLiteral("a+b"), true);
    const QStringList log = logLines();
    const int head = int(log.indexOf(QString(25, u' ') + QStringLiteral("СТАТИСТИКА") + QString(37, u' ')));
    ASSERT_GT(head, 0);
    EXPECT_EQ(log[head - 1], QString(72, u'*'));
    EXPECT_EQ(log[head - 2], QString());
    EXPECT_TRUE(log.contains(QStringLiteral("  0x000A (   10)  Main pipe") + QString(41, u'.') +
                             QStringLiteral(" 12")));
    EXPECT_TRUE(log.contains(QStringLiteral("Полилинии: всего 12")));
    EXPECT_TRUE(log.contains(QStringLiteral("0x8000 (32768)(1)")));
    EXPECT_EQ(log.filter(QStringLiteral("Загружаю файл карты")).size(), 2);
}

TEST_F(GISMapLoad, SaveObjectsChangesOneLabelOnly)
{
    const QString path = writeMap(QStringLiteral("city.mp"), City);
    auto m = openMap(QStringLiteral("city"));
    m->GetPolyline(0)->MyLabel = QStringLiteral("Магистраль 1");
    ASSERT_EQ(m->SaveObjects(0), QString());
    const QByteArray saved = readFile(path);
    QByteArray expected =
        "; city map\r\n[IMG ID]\r\nNAME=City\r\n[END-IMG ID]\r\n"
        "[COUNTRIES]\r\nCOUNTRY1=Russia~[0x1d]RUS\r\n[END-COUNTRIES]\r\n"
        "[REGIONS]\r\nREGION1=Moscow region\r\nCOUNTRYIDX1=1\r\n[END-REGIONS]\r\n"
        "[DISTRICT]\r\nNUM=2\r\nNAME=North\r\nCOLOR=255\r\n[END-DISTRICT]\r\n"
        ".DISTRICT_004\r\n"
        "; a park\r\n[POLYGON]\r\nTYPE=0x07\r\nLABEL=Park\r\n"
        "DATA0=(55.750000,37.600000),(55.750000,37.620000),(55.740000,37.620000),(55.740000,37.600000)\r\n"
        "[END]\r\n"
        "[POLYLINE]\r\nTYPE=0x0A\r\nLABEL=" +
        toAnsi(QStringLiteral("Магистраль 1")) +
        "\r\nNUMBER=7\r\nDATA0=(55.745000,37.600000),(55.745000,37.620000)\r\n[END]\r\n";
    EXPECT_TRUE(saved.startsWith(expected)) << saved.toStdString();
    EXPECT_FALSE(saved.contains("trailing comment"));
    EXPECT_EQ(readFile(QDir(mapDir()).filePath(QStringLiteral("city.~mp"))), City);
    // The saved file loads to the same objects.
    auto again = openMap(QStringLiteral("city"));
    EXPECT_EQ(again->ObjectCount(), m->ObjectCount());
    EXPECT_EQ(again->GetPolyline(0)->GeoPoints, m->GetPolyline(0)->GeoPoints);
    // A polyline of two DATA lines keeps its four points, not eight.
    EXPECT_EQ(again->GetPolyline(1)->GeoPoints, m->GetPolyline(1)->GeoPoints);
    EXPECT_EQ(again->ObjectByNum(7)->MyLabel, QStringLiteral("Магистраль 1"));
}

TEST_F(GISMapLoad, LinesTheReaderPassedOverAreWrittenBackAsRead)
{
    const QString path =
        writeMap(QStringLiteral("faults.mp"),
                 "[POLYGON]\r\nType=0x05\r\nData0=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\n"
                 "Data1=(55,5,37.1),(55.2,37.2)\r\n[END]\r\n"
                 "[POLYLINE]\r\nType=0x0A\r\nData0=(55.2,37.2),(55.3\r\nData1=(55.3,37.3),(55.4,37.4)\r\n[END]\r\n"
                 "[POI]\r\nType=0x2F00\r\nData0=(55.1;37.1)\r\n[END]\r\n"
                 "[POI]\r\nType=0x2F00\r\nData0=(95.0,37.1)\r\n[END]\r\n"
                 "[POI]\r\nType=0x2F00\r\nData0=(55.0,-181.0)\r\n[END]\r\n"
                 "[POLYLINE]\r\nType=0x0A\r\nDataX=(55.3,37.3),(55.4,37.4)\r\n[END]\r\n");
    auto m = openMap(QStringLiteral("faults"));
    // Points off the globe are faults of the file like unreadable ones.
    std::vector<int> lines;
    for (const TGISLoadFault &f : m->LoadFaults())
        lines.push_back(f.Line);
    EXPECT_EQ(lines, (std::vector<int>{4, 8, 13, 17, 21, 25}));
    EXPECT_FALSE(m->HasBounds() && (m->MaxLat() > 90 || m->MinLon() < -180));
    ASSERT_EQ(m->SaveObjects(0), QString());
    const QByteArray saved = readFile(path);
    for (const char *line : {"DATA1=(55,5,37.1),(55.2,37.2)\r\n", "DATA0=(55.2,37.2),(55.3\r\n",
                             "DATA0=(55.1;37.1)\r\n", "DATA0=(95.0,37.1)\r\n", "DATA0=(55.0,-181.0)\r\n",
                             "DATAX=(55.3,37.3),(55.4,37.4)\r\n",
                             "DATA0=(55.000000,37.000000),(55.000000,37.100000),(55.100000,37.100000)\r\n",
                             "DATA1=(55.300000,37.300000),(55.400000,37.400000)\r\n"})
        EXPECT_TRUE(saved.contains(line)) << line << "\n" << saved.toStdString();
    // Saved and read again: the same lines, the same faults.
    auto again = openMap(QStringLiteral("faults"));
    EXPECT_EQ(again->LoadFaults().size(), m->LoadFaults().size());
    ASSERT_EQ(again->SaveObjects(0), QString());
    EXPECT_EQ(readFile(path), saved);
}

TEST_F(GISMapLoad, FaultsAreReportedWithTheirLineNumbers)
{
    QByteArray text = "; header\r\n";
    std::vector<int> expected;
    int line = 1;
    for (int i = 0; i < 200; ++i) {
        text += "[POI]\r\nType=0x2F00\r\n";
        line += 2;
        if (i % 3 == 0) {
            text += "CityIdx=x" + QByteArray::number(i) + "\r\n";
            expected.push_back(++line);
        }
        text += "Data0=(55.1,37.1)\r\n[END]\r\n";
        line += 2;
    }
    writeMap(QStringLiteral("many.mp"), text);
    auto m = openMap(QStringLiteral("many"));
    std::vector<int> lines;
    for (const TGISLoadFault &f : m->LoadFaults())
        lines.push_back(f.Line);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(m->LoadFaults()[1].Text, QStringLiteral("CITYIDX=x3"));
    // Positions asked out of order are counted right too.
    TMPFile F;
    F.Data = "a\nb\r\nc\n\nd";
    F.InOpen = true;
    const struct {
        qsizetype Pos;
        int Line;
    } cases[] = {{9, 5}, {2, 2}, {0, 1}, {7, 4}, {8, 5}, {5, 3}, {100, 5}, {-3, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(MPLineNumber(F, c.Pos), c.Line) << c.Pos;
}

TEST_F(GISMapLoad, CorrectedMapSavedAndReloadedStaysWhereItWas)
{
    const QString path = writeMap(QStringLiteral("moved.mp"),
                                  "[POLYGON]\r\nType=0x05\r\nData0=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\n[END]\r\n"
                                  "[POLYLINE]\r\nType=0x0A\r\nData0=(55.2,37.2),(55.3,37.3)\r\n[END]\r\n"
                                  "[POI]\r\nType=0x2F00\r\nData0=(55.1,37.1)\r\n[END]\r\n");
    GISMapCorrect.Clear();
    auto m = openMap(QStringLiteral("moved"));
    const QString name = m->GetFileName(0);
    GISMapCorrect.PutCorrect(name, TGeoPoint{0.001, 0.002, 0});
    m = openMap(QStringLiteral("moved"));
    const TGeoPoint p0 = m->GetPoint(0)->GeoPoint;
    const TAGeoPoint outline = m->GetPolygon(0)->GeoPoints, line = m->GetPolyline(0)->GeoPoints;
    EXPECT_NEAR(p0.Lat, 55.101, 1e-9);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(m->SaveObjects(0), QString());
        m = openMap(QStringLiteral("moved"));
        EXPECT_LT(GeoDistance(m->GetPoint(0)->GeoPoint, p0), 0.1);
        for (std::size_t i = 0; i < outline.size(); ++i)
            EXPECT_LT(GeoDistance(m->GetPolygon(0)->GeoPoints[i], outline[i]), 0.1);
        for (std::size_t i = 0; i < line.size(); ++i)
            EXPECT_LT(GeoDistance(m->GetPolyline(0)->GeoPoints[i], line[i]), 0.1);
    }
    // The file carries the move now; its offset is spent.
    EXPECT_TRUE(readFile(path).contains("DATA0=(55.101000,37.102000)"));
    const TGeoPoint d = GISMapCorrect.GetCorrect(name);
    EXPECT_EQ(d.Lat, 0);
    EXPECT_EQ(d.Lon, 0);
    GISMapCorrect.Clear();
}

TEST_F(GISMapLoad, PolygonRingsSurviveSaveAndReloadCycles)
{
    const QString path =
        writeMap(QStringLiteral("holes.mp"),
                 "[POLYGON]\r\nType=0x05\r\n"
                 "Data0=(55.0,37.0),(55.0,37.1),(55.1,37.1),(55.1,37.0)\r\n"
                 "Data0=(55.02,37.02),(55.02,37.03),(55.03,37.03)\r\n"
                 "Data1=(55.07,37.07),(55.07,37.08),(55.08,37.08),(55.08,37.07),(55.075,37.065)\r\n[END]\r\n");
    auto m = openMap(QStringLiteral("holes"));
    ASSERT_EQ(m->PolygonCount(), 1);
    const TAGeoPoint outline = m->GetPolygon(0)->GeoPoints;
    EXPECT_EQ(outline.size(), 4u + 3 + 2 + 5 + 2);
    QByteArray first;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(m->SaveObjects(0), QString());
        const QByteArray saved = readFile(path);
        if (cycle == 0) {
            first = saved;
            EXPECT_TRUE(saved.contains("DATA0=(55.020000,37.020000),(55.020000,37.030000),(55.030000,37.030000)\r\n"))
                << saved.toStdString();
        }
        EXPECT_EQ(saved, first);
        m = openMap(QStringLiteral("holes"));
        EXPECT_EQ(m->GetPolygon(0)->GeoPoints, outline);
    }
}

TEST(GISMPFile, RecordsAreWrittenUnderTheirHeaders)
{
    const struct {
        const char *In;
        const char *Out;
    } cases[] = {
        {"[RNG40]\r\nType=0x0A\r\n[END]\r\n", "[POLYLINE]\r\nTYPE=0x0A\r\n[END]\r\n"},
        {"[RNG80]\r\nType=1\r\n[END]\r\n", "[POLYGON]\r\nTYPE=1\r\n[END]\r\n"},
        {"[RNG20]\r\nType=1\r\n[END]\r\n", "[POI]\r\nTYPE=1\r\n[END]\r\n"},
        {".DISTRICT_004\r\n", ".DISTRICT_004\r\n"},
        {"; c\r\n[FOO]\r\nx = 1 \r\nbare\r\n[END-FOO]\r\n", "; c\r\n[FOO]\r\nX=1\r\nbare\r\n[END-FOO]\r\n"},
    };
    for (const auto &c : cases) {
        TMPFile F;
        F.Data = c.In;
        F.InOpen = F.OutOpen = true;
        ASSERT_TRUE(ReadMPRecord(F, false)) << c.In;
        WriteMPRecord(F);
        EXPECT_EQ(F.Out, QByteArray(c.Out)) << c.In;
    }
}
