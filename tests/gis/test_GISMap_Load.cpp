// Map objects read from Polish-format files: records, places, districts,
// control objects, the loading log and the write-back of one file.

#include "GISTestSupport.h"
#include "gis/MPFile.h"

#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/core/WholeFile.h"
#include "support/ReadFailure.h"
#include "support/StatFailure.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

using namespace gistest;

namespace
{

// Shared by the tests that open "city". It gives 1 polygon, 2 polylines (one of them headed
// [RNG40]) and 3 points, and SaveObjectsChangesOneLabelOnly spells out how its first records are
// written back, so a change here must be carried into those expectations. Keys are in mixed case
// on purpose: saving turns them into capitals.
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

// The log is looked for in the current directory, not in the map directory. It is decoded from the
// ANSI code page and cut at CRLF, so the returned lines carry no line ends and can be compared
// whole.
QStringList logLines()
{
    return fromAnsi(readFile(QDir::current().filePath(QStringLiteral("GISMapOpen.log"))))
        .split(QStringLiteral("\r\n"));
}

} // namespace

// GoogleTest builds a new fixture for each test, so the list of questions held by the answerer
// starts afresh every time, and a test can count the dialogs it caused itself.
class GISMapLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kinds have to be in place before a map is opened: the tests expect "camera" to be
        // found by name as 0x2F10 and objects to pick up the draw settings of their kind.
        loadKinds();
        // Loading faults raise dialogs. A standing mrOk lets every test run on without scripting
        // its own answers, and the questions can still be read afterwards from the answerer.
        answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    }
    TScriptedAnswerer answers;
};

// Walks through what one load leaves behind: the place lists, the current district, the object
// numbers, the kinds and the per-kind counters. It ends with Close, because part of that state
// lives outside the map.
TEST_F(GISMapLoad, RecordsPlacesAndDistricts)
{
    writeMap(QStringLiteral("city.mp"), City);
    auto m = openMap(QStringLiteral("city"));
    ASSERT_EQ(m->PolygonCount(), 1);
    ASSERT_EQ(m->PolylineCount(), 2);
    ASSERT_EQ(m->PointCount(), 3);
    // Places are numbered from 1 in the file and from 0 here: Country1 is GetCountry(0). The text
    // after "~[0x1d]" is split off as the abbreviation, so "Russia~[0x1d]RUS" gives "Russia" and
    // "RUS".
    EXPECT_EQ(m->GetCountry(0), QStringLiteral("Russia"));
    EXPECT_EQ(m->GetCountryAbbr(0), QStringLiteral("RUS"));
    QString country, region;
    EXPECT_EQ(m->GetRegion(0), QStringLiteral("Moscow region"));
    // Districts keep the number of the file, unlike countries and regions: NUM=2 is read back as
    // 2, not 1. The valid range is 1 to DistrictCount(), so 0 and DistrictCount() + 1 both answer
    // clNone.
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
    // The same kind of key counts here because Number=7 stands after Type in this record. The
    // number also enters the map's lookup, which is why ObjectByNum(7) finds this very object.
    EXPECT_EQ(m->GetPolyline(0)->ObjNum, 7);
    EXPECT_EQ(m->ObjectByNum(7), m->GetPolyline(0));
    // KIND=camera by name; an unknown name gives 0x8000; no TYPE: the default row.
    EXPECT_EQ(m->GetPoint(0)->Kind, 0x2F10);
    EXPECT_EQ(m->GetPoint(1)->Kind, 0x8000);
    ASSERT_NE(m->GetPoint(2)->lpDrawSet, nullptr);
    EXPECT_EQ(m->GetPoint(2)->lpDrawSet->Color, 0x00FFFF);
    // The common index runs through polygons first, then polylines, then points. With one polygon,
    // index 1 is the first polyline; the index ObjectCount() is one past the end and gives null.
    EXPECT_EQ(m->GetObject(m->PolygonCount()), m->GetPolyline(0));
    EXPECT_EQ(m->GetObject(m->ObjectCount()), nullptr);
    // ObjCount sits in the kind row, which is shared by all maps and outlives each of them. Close
    // must give back the two pipes counted here, or the next map loaded would start its count at
    // 2.
    EXPECT_EQ(GetPolylineKindInfo(0x0A)->ObjCount, 2);
    m->Close();
    EXPECT_EQ(m->DistrictCount(), 0);
    EXPECT_EQ(GetPolylineKindInfo(0x0A)->ObjCount, 0);
}

// A loaded map is projected once without kept degree lengths; rescaled
// (where they are kept) and back, every outline lands where it was.
TEST_F(GISMapLoad, OutlinesProjectedAtLoadingAreWhereARescaleBringsThemBack)
{
    writeMap(QStringLiteral("city.mp"), City);
    auto m = openMap(QStringLiteral("city"));
    ASSERT_GT(m->PolygonCount() + m->PolylineCount(), 0);
    // Takes copies of the projected points and their boxes, polygons first and then polylines. The
    // lists must be copies: SetScale projects the objects anew, and a reference would compare the
    // new state with itself.
    auto outlines = [&] {
        std::vector<std::pair<TAPoint, TRect>> all;
        for (int i = 0; i < m->PolygonCount(); ++i)
            all.emplace_back(m->GetPolygon(i)->Points, m->GetPolygon(i)->PointsBox);
        for (int i = 0; i < m->PolylineCount(); ++i)
            all.emplace_back(m->GetPolyline(i)->Points, m->GetPolyline(i)->PointsBox);
        return all;
    };
    const auto loaded = outlines();
    for (const auto &[points, box] : loaded) {
        ASSERT_FALSE(points.empty());
        // The box is stored beside the points, so it has to be brought up to date whenever they
        // are projected. Here it is checked against bounds worked out from the points themselves.
        EXPECT_EQ(box, PointsBounds(points));
    }
    // Projects the second polyline separately from its geographic points, with the map's scale and
    // its western and northern edges as origin. Equality shows that loading gives the same pixels
    // as the plain projection, not merely similar ones.
    TAPoint plain;
    GeoToPixels(m->GetPolyline(1)->GeoPoints, plain, m->Scale(), m->MinLon(), m->MaxLat());
    EXPECT_EQ(m->GetPolyline(1)->Points, plain);
    // The scale is kept and set again as it was, not multiplied back: integer division drops the
    // remainder, so 100 / 7 is 14 and 14 * 7 only 98. The outlines could then not match exactly.
    const int scale = m->Scale();
    m->SetScale(scale / 7);
    EXPECT_NE(outlines(), loaded);
    m->SetScale(scale);
    EXPECT_EQ(outlines(), loaded);
}

// The triangles span 0.1, 0.01 and 1 degree, in that order in the file. After loading the 1 degree
// one comes first and the small pair of rings last, so an index into the polygons says nothing
// about the place of a record in the file.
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
    // DrawIdx is the position after sorting. It has to be given out once the order is settled, or
    // it would still hold the order of the file.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->GetPolygon(i)->DrawIdx, i);
    // Only the 1 degree triangle has a vertex at latitude 56, so this tells that it moved from
    // third place to first.
    EXPECT_EQ(m->GetPolygon(0)->GeoPoints[1].Lat, 56.0);
    const TGIS_POLYGON *joined = m->GetPolygon(2);
    // Two rings of 3 points become one outline of 8. The path leaves the first ring at a vertex,
    // runs round the second and comes back, which repeats one vertex of each ring: 3 + 3 + 2.
    EXPECT_EQ(joined->GeoPoints.size(), 8u);
    // Levels are a set, so the repeated ml0 and the one from byte 1 add nothing: the value
    // expected is {ml0, ml1}, one level for each of DATA0 and DATA1.
    EXPECT_EQ(joined->Levels, (TMapLevels{ml0, ml1, ml0} + ByteToMapLevels(1)));
}

// The seven points keep the order of the file, so GetPoint(0) is number 3, GetPoint(1) its owner
// 5, GetPoint(2) and GetPoint(3) the pair 10 and 11 on one spot, GetPoint(4) the far number, and
// the last two share number 7.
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
    // The second argument is true in each test here that goes on to read the log or the dialogs
    // that were asked.
    auto m = openMap(QStringLiteral("ctl.mp"), true);
    // The child came before its owner.
    PGIS_CONTROL owner = m->ControlByNum(5);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(owner->APChilds.size(), 1u);
    EXPECT_EQ(owner->APChilds[0], m->GetPoint(0));
    EXPECT_EQ(m->ControlByNum(3)->lpParent, m->GetPoint(1));
    // Neighbouring numbers on one spot are pulled apart by half the symbol.
    EXPECT_EQ(m->GetPoint(3)->DrawOffset, TPoint(4, 4));
    // The lower number moves by -4 and the higher by +4 in both directions. The valve symbol is 8
    // in size, as the set=0/16711680/8 entries further down show, and half of it is 4.
    EXPECT_EQ(m->GetPoint(2)->DrawOffset, TPoint(-4, -4));
    // A far number takes one entry, not a table of its size.
    EXPECT_EQ(m->ObjectByNum(2000000000), m->GetPoint(4));
    // MaxControlIdx is the highest number in use, not a count. The numbers below it may have no
    // entry, as 1999999999 shows, so code that walks up to it must expect null and may face two
    // billion steps.
    EXPECT_EQ(m->MaxControlIdx(), 2000000000);
    EXPECT_EQ(m->ControlByNum(1999999999), nullptr);
    // The later duplicate takes the entry; the log names both.
    EXPECT_EQ(m->ObjectByNum(7), m->GetPoint(6));
    // logLines cuts at CRLF; joining with a plain line feed makes one text again, so that a
    // message of several lines can be looked for as a whole.
    const QString log = logLines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("  Дублирование номера объекта 7\n"
                                            "    Загруженный объект: Valve \"First\"\n"
                                            "    из файла \"") +
                             QDir(mapDir()).filePath(QStringLiteral("ctl.mp")) +
                             QStringLiteral("\"\n    Загружамый объект: Valve \"Second\"")))
        << log.toStdString();
    // Point 3 lies on the very same coordinates as this one, yet it does not count as similar, and
    // neither does the point itself.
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
    // The count is asserted, not just expected, since the lines below index into the list and
    // would read past its end if it were shorter.
    ASSERT_EQ(m->LoadFaults().size(), 4u);
    EXPECT_EQ(m->LoadFaults()[0].Line, 2);
    EXPECT_EQ(m->LoadFaults()[2].Line, 10);
    // The reported text has its key in capitals, while the value stands as in the file. Someone
    // searching the file for this line should therefore search without regard to case.
    EXPECT_EQ(m->LoadFaults()[2].Text, QStringLiteral("DATA0=(55,5,37.1),(55.2,37.2)"));
    // What was read goes on: the polygon keeps its good ring, the point its place.
    ASSERT_EQ(m->PolygonCount(), 1);
    // DATA0 is dropped as a whole, including its readable second point (55.2,37.2). The three
    // points that remain are those of DATA1.
    EXPECT_EQ(m->GetPolygon(0)->GeoPoints.size(), 3u);
    ASSERT_EQ(m->PointCount(), 1);
    EXPECT_EQ(m->GetRegion(0), QStringLiteral("R"));
    // The user is told of faults in a dialog that gives the name of the file and the line, which
    // lets the faulty line be found in a text editor.
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("\"bad.mp\", строка 10")));
}

// Names are separated by "+". Four are given and only the last can be loaded, so each failure has
// to be reported and passed over without ending the whole load.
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
    // "missing" and "../outside" bring one message each, and notes.txt brings two: first that its
    // format is not supported, then that it could not be opened. That makes 1 + 2 + 1 = 4, and the
    // good file adds none.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("Не найден файл карты \"") + missing + QStringLiteral("\"!"));
    EXPECT_EQ(texts[1], QStringLiteral("Формат файлов '.txt' не поддерживается.\r\n(файл '") + notes +
                            QStringLiteral("')"));
    EXPECT_EQ(texts[2], QStringLiteral("Ошибка открытия файла \"") + notes + QStringLiteral("\"!"));
    EXPECT_TRUE(texts[3].contains(QStringLiteral("../outside")));
    const QStringList log = logLines();
    // A file is logged once when its loading starts and once more when it is done. Two starts
    // against one finish show that a failed file leaves a start line without its closing line.
    EXPECT_EQ(log.filter(QStringLiteral("Загружаю файл карты")).size(), 2);
    EXPECT_EQ(log.filter(QStringLiteral("Загружен за ")).size(), 1);
    // An empty list of names is a mistake of the caller and not a faulty file, so it is thrown and
    // not asked about in a dialog.
    EXPECT_THROW(openMap(QString()), std::exception);
}

// Two files make up one map, and the statistics cover both together. The twelve pipes give a
// number of two digits, which shows whether the columns still line up.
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
    // The heading is 25 blanks, 10 letters and 37 blanks, 72 characters in all, the same width as
    // the row of asterisks above it. indexOf compares whole lines, so the blanks at the end count
    // too.
    const int head = int(log.indexOf(QString(25, u' ') + QStringLiteral("СТАТИСТИКА") + QString(37, u' ')));
    ASSERT_GT(head, 0);
    EXPECT_EQ(log[head - 1], QString(72, u'*'));
    EXPECT_EQ(log[head - 2], QString());
    // The name is filled up with dots to 50 characters: 9 for "Main pipe" and 41 dots. The code
    // stands before it, as four hexadecimal digits and as a decimal number set to the right in
    // five places.
    EXPECT_TRUE(log.contains(QStringLiteral("  0x000A (   10)  Main pipe") + QString(41, u'.') +
                             QStringLiteral(" 12")));
    EXPECT_TRUE(log.contains(QStringLiteral("Полилинии: всего 12")));
    // "tank" is not a known kind name, so the point is counted under 0x8000. Unknown kinds thus
    // show up in the log instead of vanishing from it. contains matches a whole line, while filter
    // matches a part of one.
    EXPECT_TRUE(log.contains(QStringLiteral("0x8000 (32768)(1)")));
    EXPECT_EQ(log.filter(QStringLiteral("Загружаю файл карты")).size(), 2);
}

// Saving rewrites the whole file from its records, so a change of one label also changes the look
// of the rest: keys go into capitals, headers into their usual form and coordinates to six
// decimals. The values must stay the same.
TEST_F(GISMapLoad, SaveObjectsChangesOneLabelOnly)
{
    const QString path = writeMap(QStringLiteral("city.mp"), City);
    auto m = openMap(QStringLiteral("city"));
    m->GetPolyline(0)->MyLabel = QStringLiteral("Магистраль 1");
    // The argument is the index of the file within the map, the same one GetFileName takes. An
    // empty string means success; any other is the message for the user.
    ASSERT_EQ(m->SaveObjects(0), QString());
    const QByteArray saved = readFile(path);
    // The text runs up to the edited polyline and is compared as a prefix. [RNG40] is written as
    // [POLYLINE], the new label takes the place of the old one between TYPE and NUMBER, and
    // comments ahead of a record stay with it.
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
    // Text after the last record belongs to no record and is not carried into the new file.
    EXPECT_FALSE(saved.contains("trailing comment"));
    // The backup has a "~" put before the extension and holds the bytes from before the save, down
    // to the mixed case of the keys.
    EXPECT_EQ(readFile(QDir(mapDir()).filePath(QStringLiteral("city.~mp"))), City);
    // The saved file loads to the same objects.
    auto again = openMap(QStringLiteral("city"));
    EXPECT_EQ(again->ObjectCount(), m->ObjectCount());
    // The points can be compared exactly, because the coordinates in the file have no more than
    // six decimals and so lose nothing when they are written.
    EXPECT_EQ(again->GetPolyline(0)->GeoPoints, m->GetPolyline(0)->GeoPoints);
    // A polyline of two DATA lines keeps its four points, not eight.
    EXPECT_EQ(again->GetPolyline(1)->GeoPoints, m->GetPolyline(1)->GeoPoints);
    EXPECT_EQ(again->ObjectByNum(7)->MyLabel, QStringLiteral("Магистраль 1"));
}

// A map file that cannot be looked at (a share) is loaded and saved like any
// other; what keeps one from being saved is said as it is: a file that is
// not there, or one that is there and cannot be read, with the reason.
TEST_F(GISMapLoad, AMapFileThatCannotBeLookedAtIsLoadedAndSavedAndAFailedSaveSaysWhy)
{
    const QString path = writeMap(QStringLiteral("city.mp"), City);
    const QString backup = QDir(mapDir()).filePath(QStringLiteral("city.~mp"));
    // No backup may be lying there beforehand, or the comparison further down could pass on a copy
    // that an earlier save left.
    QFile::remove(backup);
    {
        // The failure lasts until the end of this block and covers both the load and the save. The
        // results are read only after it is over, so that the checks themselves do not meet it.
        testsupport::StatFailure look(path);
        auto m = openMap(QStringLiteral("city"));
        ASSERT_NE(m->ObjectByNum(7), nullptr) << "not loaded";
        m->ObjectByNum(7)->MyLabel = QStringLiteral("Магистраль 1");
        EXPECT_EQ(m->SaveObjects(0), QString());
    }
    EXPECT_TRUE(readFile(path).contains("LABEL=" + toAnsi(QStringLiteral("Магистраль 1")) + "\r\n"));
    EXPECT_EQ(readFile(backup), City);

    auto m = openMap(QStringLiteral("city"));
    const QString name = m->GetFileName(0);
    // Taken before the save that is going to fail: a save that cannot read its source must leave
    // the file as it was, byte for byte.
    const QByteArray saved = readFile(path);
    {
        // Here opening the file fails, with EACCES as the reason. The message has to carry the
        // system's own wording for it on a second line, so a file without read rights is not
        // reported as missing.
        testsupport::ReadFailure failing(path, testsupport::ReadFailure::Open, EACCES);
        EXPECT_EQ(m->SaveObjects(0), QStringLiteral("Ошибка чтения файла \"") + name +
                                         QStringLiteral("\"\r\n") +
                                         QString::fromLocal8Bit(std::strerror(EACCES)));
    }
    EXPECT_EQ(readFile(path), saved);
    ASSERT_TRUE(QFile::remove(path));
    // With the file gone the message changes to "not found", and the save must not create a new
    // one: there are no records left to build it from.
    EXPECT_EQ(m->SaveObjects(0), QStringLiteral("Не найден файл карты <%1>").arg(name));
    EXPECT_FALSE(QFile::exists(path));
}

// The reader takes nothing from a faulty line, but the line still belongs to the user. If saving
// wrote only what was understood, those lines would be lost for good on the first save.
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
    // Latitude 95 and longitude -181 must not widen the bounds of the map, since the projection
    // takes its origin from them.
    EXPECT_FALSE(m->HasBounds() && (m->MaxLat() > 90 || m->MinLon() < -180));
    ASSERT_EQ(m->SaveObjects(0), QString());
    const QByteArray saved = readFile(path);
    // Faulty lines come back with only their key put into capitals. The last two are good lines
    // and show the difference: their coordinates are written anew with six decimals.
    for (const char *line : {"DATA1=(55,5,37.1),(55.2,37.2)\r\n", "DATA0=(55.2,37.2),(55.3\r\n",
                             "DATA0=(55.1;37.1)\r\n", "DATA0=(95.0,37.1)\r\n", "DATA0=(55.0,-181.0)\r\n",
                             "DATAX=(55.3,37.3),(55.4,37.4)\r\n",
                             "DATA0=(55.000000,37.000000),(55.000000,37.100000),(55.100000,37.100000)\r\n",
                             "DATA1=(55.300000,37.300000),(55.400000,37.400000)\r\n"})
        EXPECT_TRUE(saved.contains(line)) << line << "\n" << saved.toStdString();
    // Saved and read again: the same lines, the same faults.
    auto again = openMap(QStringLiteral("faults"));
    // The second round must change nothing: the same faults are found and the second save gives
    // the same bytes, so repeated saving does not wear the file down.
    EXPECT_EQ(again->LoadFaults().size(), m->LoadFaults().size());
    ASSERT_EQ(again->SaveObjects(0), QString());
    EXPECT_EQ(readFile(path), saved);
}

// The text is built together with the line numbers expected from it, so the count of the reader is
// checked over some 870 lines and not just near the top.
TEST_F(GISMapLoad, FaultsAreReportedWithTheirLineNumbers)
{
    QByteArray text = "; header\r\n";
    std::vector<int> expected;
    int line = 1;
    for (int i = 0; i < 200; ++i) {
        text += "[POI]\r\nType=0x2F00\r\n";
        line += 2;
        // Only every third record has the extra line, so records are 4 or 5 lines long and a
        // reader that counted by a fixed length would drift.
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
}

TEST_F(GISMapLoad, CorrectedMapSavedAndReloadedStaysWhereItWas)
{
    const QString path = writeMap(QStringLiteral("moved.mp"),
                                  "[POLYGON]\r\nType=0x05\r\nData0=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\n[END]\r\n"
                                  "[POLYLINE]\r\nType=0x0A\r\nData0=(55.2,37.2),(55.3,37.3)\r\n[END]\r\n"
                                  "[POI]\r\nType=0x2F00\r\nData0=(55.1,37.1)\r\n[END]\r\n");
    // The corrections are global and would otherwise pass from one test to the next, so they are
    // cleared at the start and again at the end.
    GISMapCorrect.Clear();
    // This first load only serves to learn the file name under which the correction is kept. The
    // correction takes effect on the next load, a few lines down.
    auto m = openMap(QStringLiteral("moved"));
    const QString name = m->GetFileName(0);
    GISMapCorrect.PutCorrect(name, TGeoPoint{0.001, 0.002, 0});
    m = openMap(QStringLiteral("moved"));
    // These are copies, because m is replaced in every cycle below. All cycles are compared with
    // this first corrected load, so even a small drift would add up and show.
    const TGeoPoint p0 = m->GetPoint(0)->GeoPoint;
    const TAGeoPoint outline = m->GetPolygon(0)->GeoPoints, line = m->GetPolyline(0)->GeoPoints;
    EXPECT_NEAR(p0.Lat, 55.101, 1e-9);
    // The first save writes the shifted coordinates into the file. If the correction then stayed
    // in force, the next load would shift them again, by 0.001 degrees of latitude, which is about
    // 111 m.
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
    // Latitude 55.1 plus 0.001 and longitude 37.1 plus 0.002 now stand in the file itself, so the
    // stored correction has to be zero for the map to keep its place.
    const TGeoPoint d = GISMapCorrect.GetCorrect(name);
    EXPECT_EQ(d.Lat, 0);
    EXPECT_EQ(d.Lon, 0);
    GISMapCorrect.Clear();
}

// The loaded outline is a single path through all rings, with bridge points that are not in the
// file. Saving has to cut it up into the lines it came from; writing the path as it is would add
// points with every cycle.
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
    // The rings have 4, 3 and 5 points, and each ring joined to the outline adds 2: 4 + 3 + 2 + 5
    // + 2 = 16.
    EXPECT_EQ(outline.size(), 4u + 3 + 2 + 5 + 2);
    QByteArray first;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(m->SaveObjects(0), QString());
        const QByteArray saved = readFile(path);
        if (cycle == 0) {
            first = saved;
            // The second ring comes back with its own three points in their order and under DATA0
            // again. Two lines with the same key must not be merged into one.
            EXPECT_TRUE(saved.contains("DATA0=(55.020000,37.020000),(55.020000,37.030000),(55.030000,37.030000)\r\n"))
                << saved.toStdString();
        }
        EXPECT_EQ(saved, first);
        m = openMap(QStringLiteral("holes"));
        EXPECT_EQ(m->GetPolygon(0)->GeoPoints, outline);
    }
}

// Reads one record and writes it again, wholly in memory. The cases show what the writer makes
// regular (headers, keys, blanks around values, line ends) and what it leaves alone, such as
// comments and lines without "=".
TEST(GISMPFile, RecordsAreWrittenUnderTheirHeaders)
{
    // RNG40, RNG80 and RNG20 are written as POLYLINE, POLYGON and POI. A district number is cut to
    // three digits, so 12345 becomes 123, and "x = 1 " becomes "X=1". Line ends come out as CRLF
    // even where the input had a bare line feed.
    const struct {
        const char *In;
        const char *Out;
    } cases[] = {
        {"[RNG40]\r\nType=0x0A\r\n[END]\r\n", "[POLYLINE]\r\nTYPE=0x0A\r\n[END]\r\n"},
        {"[RNG80]\r\nType=1\r\n[END]\r\n", "[POLYGON]\r\nTYPE=1\r\n[END]\r\n"},
        {"[RNG20]\r\nType=1\r\n[END]\r\n", "[POI]\r\nTYPE=1\r\n[END]\r\n"},
        {".DISTRICT_004\r\n", ".DISTRICT_004\r\n"},
        {"; c\r\n[FOO]\r\nx = 1 \r\nbare\r\n[END-FOO]\r\n", "; c\r\n[FOO]\r\nX=1\r\nbare\r\n[END-FOO]\r\n"},
        // Blanks of the code page, keys in Russian, any case of headers.
        {"; \xEA\r\n[poi]\n\tLabel = \xA0\xC4\xEE\xEC\xA0 \n\xEC\xE5\xF2\xEA\xE0=x\n[end]\n",
         "; \xEA\r\n[POI]\r\nLABEL=\xC4\xEE\xEC\r\n\xCC\xC5\xD2\xCA\xC0=x\r\n[END]\r\n"},
        {"\r\n.district_12345\r\n", "\r\n.DISTRICT_123\r\n"},
        {"[POI] \r\nType=1\r\n[END]\r\n", "[POI]\r\nTYPE=1\r\n[END]\r\n"},
    };
    for (const auto &c : cases) {
        TMPFile F;
        F.Data = c.In;
        // Both flags are set by hand so that the record functions work on Data and Out without a
        // file on disk.
        F.InOpen = F.OutOpen = true;
        // With false, lines outside of records are kept and not passed over. The cases with a
        // leading comment or blank line need that, as those lines must appear in the output.
        ASSERT_TRUE(ReadMPRecord(F, false)) << c.In;
        WriteMPRecord(F);
        EXPECT_EQ(F.Out, QByteArray(c.Out)) << c.In;
    }
}

namespace
{

// A record as plain values, detached from the file it was read from, so that two whole readings
// can be set side by side. The defaulted comparison takes in every field, the position and line
// numbers included.
struct ReadRecord {
    int Pos = 0;
    TFMP_PartKind Kind = mpkUndefined;
    QStringList Keys, Others;
    QList<QByteArray> Values;
    QList<int> Lines;
    bool operator==(const ReadRecord &) const = default;
};

ReadRecord readRecord(TMPFile &F)
{
    ReadRecord r{F.RecordPos, F.PartKind, F.Keys, F.Others, {}, {}};
    for (qsizetype i = 0; i < F.Keys.size(); ++i) {
        // The bytes are copied out, because F.Data holds only a piece of a large file and is
        // filled anew as reading goes on. The lists of values and lines run parallel to Keys.
        r.Values << MPValueBytes(F, i).toByteArray();
        r.Lines << MPLineNumber(F, i);
    }
    return r;
}

std::vector<ReadRecord> readAllRecords(TMPFile &F, bool SkipLoose)
{
    std::vector<ReadRecord> all;
    while (ReadMPRecord(F, SkipLoose))
        all.push_back(readRecord(F));
    return all;
}

} // namespace

// The file is read in pieces: records across the pieces' edges, a line
// longer than the largest piece, lone CRs and a last line without its end
// read as from the whole file in memory; a record looked up again by its
// position reads the same.
TEST(GISMPFile, PiecesReadAsTheWholeFile)
{
    // The text mixes what could break at the edge of a piece: comments with a lone CR inside,
    // records ending in a bare line feed, and six polylines whose single DATA line has 100000
    // points and takes more than a megabyte.
    QByteArray text = "; head\r\n\r\n";
    for (int i = 0; i < 3000; ++i) {
        text += i % 7 == 0 ? "; note \r " + QByteArray::number(i) + "\r\n" : QByteArray();
        text += i % 500 == 250 ? "[POLYLINE]\nType=0x0A\nData0=" : "[POI]\r\nType=0x2F00\r\nLabel=\xCA" + QByteArray::number(i) + "\r\nData0=";
        if (i % 500 == 250)
            for (int v = 0; v < 100000; ++v)
                text += (v ? ",(" : "(") + QByteArray::number(55 + v % 90 / 100.0) + ",37.5)";
        else
            text += "(55.1,37.1)";
        text += i % 11 == 0 ? "\n[END]\n" : "\r\n[END]\r\n";
        if (i % 100 == 0)
            text += ".DISTRICT_" + QByteArray::number(i % 999) + "\r\n";
    }
    text += "[POI]\r\nType=1";
    // Makes sure that the text is well above the 4 MiB allowed for the buffer further down; with a
    // short text that check would prove nothing.
    ASSERT_GT(text.size(), 6 << 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pieces.mp"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip);
        TMPFile whole;
        // The reference reading has the whole text in Data from the start, so no edge of a piece
        // can affect it. The reading from disk has to give the same records in the same order.
        whole.Data = text;
        whole.InOpen = true;
        const auto expected = readAllRecords(whole, skip);
        TMPFile F;
        ASSERT_TRUE(OpenMPFile(F, path, 2));
        const auto got = readAllRecords(F, skip);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(got[i] == expected[i]) << i << " at " << expected[i].Pos;
        EXPECT_LT(F.Data.capacity(), 4 << 20); // the pieces, not the file
        EXPECT_EQ(expected[0].Lines, (QList<int>{5, 6, 7}));
        EXPECT_EQ(expected[1].Lines, QList<int>{9});
        // The order jumps forwards and backwards, from the last record straight to the first, so a
        // piece already in memory cannot be relied on.
        for (std::size_t i : {std::size_t(2500), std::size_t(7), got.size() - 1, std::size_t(0), std::size_t(251)}) {
            SeekMPFile(F, got[i].Pos);
            ASSERT_TRUE(ReadMPRecord(F, skip));
            // The fields are compared one by one and not with ==, since a jump skips the counting
            // of line ends and the line numbers come back as 0.
            ReadRecord again = readRecord(F);
            EXPECT_EQ(again.Values, got[i].Values) << i;
            EXPECT_EQ(again.Keys, got[i].Keys) << i;
            EXPECT_EQ(again.Lines, QList<int>(got[i].Lines.size(), 0)) << i; // unknown after a seek
        }
    }
}

// Record headers and keys are matched on the file's bytes: no letter of its
// code page above ASCII has an ASCII capital or folds to an ASCII letter.
TEST(GISMPFile, CodePageLettersStayOutsideAscii)
{
    // Goes through the upper half of the code page byte by byte. Unicode does have letters that
    // fold into ASCII, for example the Kelvin sign, which becomes a plain k; one of those in the
    // page would make matching by bytes differ from matching by text.
    for (int b = 0x80; b < 0x100; ++b) {
        const QString c = fromAnsi(QByteArray(1, char(b)));
        // A change of case can turn one character into several, so every character of the result
        // is looked at and not only the first.
        for (const QString &t : {c.toUpper(), c.toLower(), c.toCaseFolded()})
            for (QChar u : t)
                EXPECT_GE(u.unicode(), 0x80) << b;
    }
}

namespace
{

QString num(double d)
{
    // 17 significant digits are enough to tell any two doubles apart, so equal text means equal
    // values. That is why 37.6 appears below as 37.600000000000001.
    return QString::number(d, 'g', 17);
}

QString geoText(const TAGeoPoint &g)
{
    QStringList l;
    for (const TGeoPoint &p : g)
        l << num(p.Lat) + u' ' + num(p.Lon) + u' ' + num(p.H);
    return l.join(u';');
}

template <class T> QString listText(const std::vector<T> &v)
{
    QStringList l;
    for (const T &x : v)
        l << QString::number(x);
    return l.join(u',');
}

// The points of each DATA line: an object of one line keeps no list, its
// line brought them all.
QString countsText(const std::vector<int> &Counts, const TAGeoPoint &Points)
{
    // An outline of one line with 3 points gives "3" although its list is empty, and two lines
    // give "3,3". An object without points gives an empty text, which keeps it apart from both.
    return Counts.empty() && !Points.empty() ? QString::number(Points.size()) : listText(Counts);
}

// Everything a load leaves in the map, one line per object or list.
QString mapText(const TGISMap &m)
{
    // The objects come in the order of the common index, not of the file, so the output also pins
    // down how they were sorted. Adding a field here means changing every expected text below.
    QStringList out;
    for (int i = 0; i < m.ObjectCount(); ++i) {
        const TGIS_OBJECT *o = m.GetObject(i);
        // Label and street go in together in one arg call, as the last two. Texts put in one after
        // the other would be searched again for place marks, and a label containing "%9" would
        // then be damaged.
        QString s = QStringLiteral("%1 kind=%2 idx=%3 num=%4 own=%5 file=%6@%7 label=[%8] street=[%9]")
                        .arg(int(o->DrawKind))
                        .arg(o->Kind)
                        .arg(o->DrawIdx)
                        .arg(o->ObjNum)
                        .arg(o->OwnNum)
                        .arg(o->FileIdx)
                        .arg(o->FilePos)
                        .arg(o->MyLabel, o->StreetDesc);
        // The levels are shown as one byte with a bit for each: DATA0 and DATA2 give 1 + 4 = 5.
        // Objects without a known kind show 255, which is all eight bits.
        s += QStringLiteral(" city=%1 district=%2 levels=%3 offset=%4,%5")
                 .arg(o->CityIdx)
                 .arg(o->DistrictNum)
                 .arg(MapLevelsToByte(o->Levels))
                 .arg(o->DrawOffset.X)
                 .arg(o->DrawOffset.Y);
        if (o->lpDrawSet)
            s += QStringLiteral(" set=%1/%2/%3")
                     .arg(int(o->lpDrawSet->Shape))
                     .arg(o->lpDrawSet->Color)
                     .arg(o->lpDrawSet->Size);
        if (auto *p = dynamic_cast<const TGIS_POLYGON *>(o)) {
            QStringList joins;
            for (const TGeoRingJoin &j : p->RingJoins)
                joins << QStringLiteral("%1/%2").arg(j.I).arg(j.J);
            s += QStringLiteral(" house=[%1] counts=%2 joins=%3 pts=%4")
                     .arg(p->HouseNumber, countsText(p->DataCounts, p->GeoPoints), joins.join(u','), geoText(p->GeoPoints));
        } else if (auto *l = dynamic_cast<const TGIS_POLYLINE *>(o)) {
            s += QStringLiteral(" road=%1 counts=%2 pts=%3")
                     .arg(l->RoadID)
                     .arg(countsText(l->DataCounts, l->GeoPoints), geoText(l->GeoPoints));
        } else if (auto *pt = dynamic_cast<const TGIS_POINT *>(o)) {
            s += QStringLiteral(" house=[%1] pt=%2").arg(pt->HouseNumber, geoText({pt->GeoPoint}));
        }
        if (o->ObjNum >= 0) {
            // entry=0 marks an object whose number leads to another object or to nothing. The
            // number 2147483647 is such a case: the object keeps it but gets no entry, hence
            // children=-1. A missing parent is -2, so that it cannot be mistaken for the -1 of an
            // object without a number.
            const PGIS_CONTROL c = m.ControlByNum(o->ObjNum);
            s += QStringLiteral(" entry=%1 parent=%2 children=%3")
                     .arg(c && c->lpObject == o)
                     .arg(c && c->lpParent ? c->lpParent->ObjNum : -2)
                     .arg(c ? int(c->APChilds.size()) : -1);
        }
        out << s;
    }
    for (int i = 0; i < m.CountryCount(); ++i)
        out << QStringLiteral("country %1 [%2] [%3]").arg(i).arg(m.GetCountry(i), m.GetCountryAbbr(i));
    for (int i = 0; i < m.RegionCount(); ++i)
        out << QStringLiteral("region %1 [%2]").arg(i).arg(m.GetRegion(i));
    for (int i = 0; i < m.CityCount(); ++i) {
        QString country, region;
        m.GetCityLocation(i, country, region);
        out << QStringLiteral("city %1 [%2] in [%3] [%4]").arg(i).arg(m.GetCity(i), region, country);
    }
    // Districts run from 1 up to and including the count, while the three lists above run from 0.
    for (int i = 1; i <= m.DistrictCount(); ++i)
        out << QStringLiteral("district %1 [%2] %3").arg(i).arg(m.GetDistrictName(i)).arg(m.GetDistrictColor(i));
    out << QStringLiteral("controls %1").arg(m.MaxControlIdx());
    if (m.HasBounds())
        out << QStringLiteral("bounds %1 %2 %3 %4")
                   .arg(num(m.MinLat()), num(m.MaxLat()), num(m.MinLon()), num(m.MaxLon()));
    for (const TGISLoadFault &f : m.LoadFaults())
        out << QStringLiteral("fault %1 [%2]").arg(f.Line).arg(f.Text);
    // The counters belong to the shared kind rows, so they are asked for by code. Only these six
    // codes are shown, and an object of another kind, such as 0x1234, leaves no count line.
    const std::pair<TGISObjDrawKind, int> kinds[] = {{dkPolygon, 0x05},    {dkPolygon, 0x07}, {dkPolyline, 0x0A},
                                                     {dkPoint, 0x2F00}, {dkPoint, 0x2F01}, {dkPoint, 0x2F10}};
    for (const auto &[dk, code] : kinds)
        if (PGIS_ObjKindInfo k = GetKindInfo(dk, code); k && k->ObjCount)
            out << QStringLiteral("count %1 %2").arg(code).arg(k->ObjCount);
    return out.join(u'\n');
}

} // namespace

// The whole loaded map of files with comments, Russian names in the file's
// code page, odd spacing and line ends, and hostile numbers.
TEST_F(GISMapLoad, LoadedMapHoldsExactlyWhatTheFileSays)
{
    using namespace std::literals;
    // The length is given because the text has a zero byte in it; without it the array would end
    // after "Label=A". The count is 6 for "Label=", 3 for the value and 2 for the line end.
    const QByteArray nul("Label=A\0B\r\n", 11);
    // The second case shows what loads nothing: the "[POI] " header with a blank after it, the
    // unknown [FOO], a key in Russian, a line without a key. In the third, DATA9 and DATA-1 bring
    // points while the levels byte stays 1, latitude 90 is accepted and 90.5 is a fault, and a
    // last record without an end is dropped. In the fourth, [ENDING] closes a record just as [END]
    // does.
    const struct {
        const char *Name;
        QByteArray Text;
        // A view with its length, made by the sv suffix, because one expected label contains a
        // zero byte. A plain C string would stop there and leave the rest of that case unchecked.
        std::string_view Expected;
    } cases[] = {
        {"comments and Russian names",
         toAnsi(QStringLiteral("; Карта района\r\n;comment with [brackets] inside\r\n\r\n"
                               "[COUNTRIES]\r\nCountry1=Россия~[0x1d]RU\r\n[END-COUNTRIES]\r\n"
                               "[REGIONS]\r\nRegion1=Московская область\r\nCountryIdx1=1\r\n[END-REGIONS]\r\n"
                               "[CITIES]\r\nCity1=Москва\r\nRegionIdx1=1\r\n[END-CITIES]\r\n"
                               "[DISTRICT]\r\nNUM=1\r\nNAME=Северный\r\nCOLOR=0x00FF00\r\n[END-DISTRICT]\r\n"
                               "; дом\r\n[POLYGON]\r\nType=0x05\r\nLabel=Дом 5\r\nStreetDesc=улица Ленина\r\n"
                               "HouseNumber=5а\r\nCityIdx=1\r\nData0=(55.75,37.60),(55.75,37.62),(55.74,37.62)\r\n"
                               "[END]\r\n"
                               "[POLYLINE]\r\nType=0x0A\r\nLabel=Магистраль №2\r\nNumber=12\r\nRoadID=44\r\n"
                               "Data0=(55.7,37.6),(55.71,37.61)\r\nData2=(55.72,37.62)\r\n[END]\r\n"
                               "[POI]\r\nType=0x2F01\r\nNum=3\r\nOwner=12\r\nLabel=Задвижка\r\n"
                               "Data0=(55.705,37.605)\r\n[END]\r\n; конец\r\n")),
         "1 kind=5 idx=0 num=-1 own=-1 file=0@294 label=[Дом 5] street=[улица Ленина] city=1 district=1 levels=1 offset=0,0 set=0/13158600/1 house=[5а] counts=3 joins= pts=55.75 37.600000000000001 0;55.75 37.619999999999997 0;55.740000000000002 37.619999999999997 0\n"
         "2 kind=10 idx=0 num=12 own=-1 file=0@444 label=[Магистраль №2] street=[] city=-1 district=1 levels=5 offset=0,0 set=0/255/3 road=44 counts=2,1 pts=55.700000000000003 37.600000000000001 0;55.710000000000001 37.609999999999999 0;55.719999999999999 37.619999999999997 0 entry=1 parent=-2 children=1\n"
         "3 kind=12033 idx=0 num=3 own=12 file=0@571 label=[Задвижка] street=[] city=-1 district=1 levels=1 offset=0,0 set=0/16711680/8 house=[] pt=55.704999999999998 37.604999999999997 0 entry=1 parent=12 children=0\n"
         "country 0 [Россия] [RU]\n"
         "region 0 [Московская область]\n"
         "city 0 [Москва] in [Московская область] [Россия]\n"
         "district 1 [Северный] 65280\n"
         "controls 12\n"
         "bounds 55.700000000000003 55.75 37.600000000000001 37.619999999999997\n"
         "count 5 1\n"
         "count 10 1\n"
         "count 12033 1"sv},
        {"odd case, spacing and line ends",
         "[polygon]\n type = 0x07 \n\tLabel\t=\t Park \xA0\n"
         "data0 = ( 55.1 , 37.1 ),(55.2,37.2),(55.2,37.1)\n"
         "DaTa1=(55.15,37.15),(55.16,37.16),(55.16,37.15)\r\n" +
             toAnsi(QStringLiteral("Метка=не ключ\nтип=0x07\n")) +
             "=value without key\nbare line\n[end]\n"
             "[POI] \nType=0x2F00\nData0=(1,1)\n[END]\n"
             "[FOO]\nType=0x2F00\n[END-FOO]\n"
             "[Poi]\r\nType=0x2F00\r\n" +
             nul + "Data0=(55.3,37.3)\r\r\nStreetDesc=a\rb\r\n[END]",
         "1 kind=7 idx=0 num=-1 own=-1 file=0@0 label=[Park] street=[] city=-1 district=-1 levels=3 offset=0,0 set=0/32768/1 house=[] counts=3,3 joins=1/1 pts=55.100000000000001 37.100000000000001 0;55.200000000000003 37.200000000000003 0;55.159999999999997 37.159999999999997 0;55.159999999999997 37.149999999999999 0;55.149999999999999 37.149999999999999 0;55.159999999999997 37.159999999999997 0;55.200000000000003 37.200000000000003 0;55.200000000000003 37.100000000000001 0\n"
         "3 kind=12032 idx=0 num=-1 own=-1 file=0@196 label=[A\0B] street=[a\rb] city=-1 district=-1 levels=1 offset=0,0 set=2/-1/12 house=[] pt=55.299999999999997 37.299999999999997 0\n"
         "controls -1\n"
         "bounds 55.100000000000001 55.299999999999997 37.100000000000001 37.299999999999997\n"
         "count 7 1\n"
         "count 12032 1"sv},
        {"hostile numbers",
         "[COUNTRIES]\r\nCountry0=Zero\r\nCountry100001=Far\r\nCountry2=Two~no bracket\r\nCountryX=x\r\n"
         "[END-COUNTRIES]\r\n"
         "[CITIES]\r\nRegionIdx5=1\r\nCity1=Town\r\nRegionIdx1=x\r\n[END-CITIES]\r\n"
         "[DISTRICT]\r\nNUM=99999999\r\nNAME=Huge\r\nNUM=0\r\nCOLOR=1\r\nNUM=2\r\nCOLOR=0x7FFFFFFF\r\n"
         "[END-DISTRICT]\r\n"
         ".DISTRICT_7\r\n.district_12345\r\n"
         "[POLYGON]\r\nType=0x1FFFFFFFF\r\nType=0x05\r\nCityIdx=99999999999\r\nDistrictNum=-7\r\n"
         "Data9=(55.0,37.0),(55.0,37.1),(55.1,37.1)\r\nData-1=(55.0,37.0)\r\nData=(55,37)\r\n"
         "Data0=(nan,37.0)\r\nData0=(55.0,inf)\r\nData0=(1e999,37)\r\nData0=(55.0,37.0),\r\nData0=()\r\n"
         "Data0=(55.0 37.0)\r\nData0=(0x10,37)\r\nData0=(+55.05,37.05),(5.5e1,3.7e1)\r\n[END]\r\n"
         "[POI]\r\nType=0x2F01\r\nNum=2147483647\r\nOwner=2147483648\r\nData0=(55.5,37.5),(55.6,37.6)\r\n"
         "Data0=(55.5,37.5)\r\n[END]\r\n"
         "[POI]\r\nType=0x2F01\r\nNum=-1\r\nOwner=-3\r\nData0=(55.55,37.55)\r\n[END]\r\n"
         "[POLYLINE]\r\nType=0x0A\r\nNumber=0x10\r\nData0=(-90,-180),(90,180)\r\nData1=(90.5,1)\r\n[END]\r\n"
         "[POLYLINE]\r\nType=0x0A\r\nData0=(55.1,37.1)\r\n",
         "1 kind=5 idx=0 num=-1 own=-1 file=0@289 label=[] street=[] city=-1 district=-7 levels=1 offset=0,0 set=0/13158600/1 house=[] counts=3,1,2 joins=0/0,0/1 pts=55 37 0;55 37 0;55.049999999999997 37.049999999999997 0;55 37 0;55 37 0;55 37 0;55 37 0;55 37 0;55 37.100000000000001 0;55.100000000000001 37.100000000000001 0\n"
         "2 kind=10 idx=0 num=16 own=-1 file=0@783 label=[] street=[] city=-1 district=123 levels=1 offset=0,0 set=0/255/3 road=-1 counts=2 pts=-90 -180 0;90 180 0 entry=1 parent=-2 children=0\n"
         "3 kind=12033 idx=0 num=2147483647 own=-1 file=0@606 label=[] street=[] city=-1 district=123 levels=1 offset=0,0 set=0/16711680/8 house=[] pt=55.5 37.5 0 entry=0 parent=-2 children=-1\n"
         "3 kind=12033 idx=1 num=-1 own=-1 file=0@717 label=[] street=[] city=-1 district=123 levels=1 offset=0,0 set=0/16711680/8 house=[] pt=55.549999999999997 37.549999999999997 0\n"
         "country 0 [] []\n"
         "country 1 [Two] []\n"
         "city 0 [Town] in [] []\n"
         "district 1 [] 0\n"
         "district 2 [] 2147483647\n"
         "controls 16\n"
         "bounds -90 90 -180 180\n"
         "fault 2 [COUNTRY0=Zero]\n"
         "fault 3 [COUNTRY100001=Far]\n"
         "fault 5 [COUNTRYX=x]\n"
         "fault 8 [REGIONIDX5=1]\n"
         "fault 10 [REGIONIDX1=x]\n"
         "fault 13 [NUM=99999999]\n"
         "fault 14 [NAME=Huge]\n"
         "fault 15 [NUM=0]\n"
         "fault 16 [COLOR=1]\n"
         "fault 23 [TYPE=0x1FFFFFFFF]\n"
         "fault 25 [CITYIDX=99999999999]\n"
         "fault 29 [DATA=(55,37)]\n"
         "fault 30 [DATA0=(nan,37.0)]\n"
         "fault 31 [DATA0=(55.0,inf)]\n"
         "fault 32 [DATA0=(1e999,37)]\n"
         "fault 33 [DATA0=(55.0,37.0),]\n"
         "fault 34 [DATA0=()]\n"
         "fault 35 [DATA0=(55.0 37.0)]\n"
         "fault 36 [DATA0=(0x10,37)]\n"
         "fault 42 [OWNER=2147483648]\n"
         "fault 43 [DATA0=(55.5,37.5),(55.6,37.6)]\n"
         "fault 48 [NUM=-1]\n"
         "fault 49 [OWNER=-3]\n"
         "fault 56 [DATA1=(90.5,1)]\n"
         "count 5 1\n"
         "count 10 1\n"
         "count 12033 2"sv},
        {"type names, unknown codes and no type",
         "[POI]\r\nKIND=CAMERA\r\nData0=(55.1,37.1)\r\n[END]\r\n"
         "[POI]\r\nType=0x1234\r\nData0=(55.2,37.2)\r\n[END]\r\n"
         "[POLYLINE]\r\nLabel=untyped\r\nData0=(55.3,37.3),(55.4,37.4)\r\n[END]\r\n"
         "[RNG80]\r\nType=5\r\nData0=(55.0,37.0),(55.0,37.1)\r\n[END-RNG80]\r\n"
         "[RNG10]\r\nType=0x2F00\r\nData0=(55.6,37.6)\r\n[ENDING]\r\n",
         "1 kind=5 idx=0 num=-1 own=-1 file=0@157 label=[] street=[] city=-1 district=-1 levels=1 offset=0,0 set=0/13158600/1 house=[] counts=2 joins= pts=55 37 0;55 37.100000000000001 0\n"
         "2 kind=0 idx=0 num=-1 own=-1 file=0@92 label=[untyped] street=[] city=-1 district=-1 levels=255 offset=0,0 set=0/8421504/1 road=-1 counts=2 pts=55.299999999999997 37.299999999999997 0;55.399999999999999 37.399999999999999 0\n"
         "3 kind=12048 idx=0 num=-1 own=-1 file=0@0 label=[] street=[] city=-1 district=-1 levels=1 offset=0,0 set=0/65280/8 house=[] pt=55.100000000000001 37.100000000000001 0\n"
         "3 kind=4660 idx=1 num=-1 own=-1 file=0@46 label=[] street=[] city=-1 district=-1 levels=255 offset=0,0 set=0/65535/8 house=[] pt=55.200000000000003 37.200000000000003 0\n"
         "3 kind=12032 idx=2 num=-1 own=-1 file=0@218 label=[] street=[] city=-1 district=-1 levels=1 offset=0,0 set=2/-1/12 house=[] pt=55.600000000000001 37.600000000000001 0\n"
         "controls -1\n"
         "bounds 55 55.600000000000001 37 37.600000000000001\n"
         "count 5 1\n"
         "count 12032 1\n"
         "count 12048 1"sv},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case overwrites the same file and opens it as a new map. The expected counts start
        // at 1 again in each case, so a map that did not give back its counts at the end of its
        // turn would show up in the next one.
        writeMap(QStringLiteral("exact.mp"), c.Text);
        auto m = openMap(QStringLiteral("exact"));
        EXPECT_EQ(mapText(*m).toStdString(), c.Expected);
    }
}
