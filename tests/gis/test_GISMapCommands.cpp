/*
 * Checks the map commands that work without a dialog: the hint text under the pointer, the removal
 * of labels that say nothing, the choice of map files and the level menu item for a mask. The
 * first two write small ANSI map files, open them as a map and ask the command about it, so they
 * need the kinds the fixture loads beforehand. The last two work on plain values and use no
 * fixture.
 */
#include "GISTestSupport.h"

#include "gis/GISMapCommands.h"
#include "platform/core/AnsiText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gistest;

namespace
{

// Map files are ANSI text.
void ansiMap(const QString &name, const char *utf8)
{
    // The literals are UTF-8 in the source, so they pass through QString to be encoded as ANSI.
    writeMap(name, toAnsi(QString::fromUtf8(utf8)));
}

// Loads one kind of each draw kind, with names of its own, since the hint begins with the kind's
// name.
class GISMapCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(QDir::current().filePath(QStringLiteral("GISMap.goi")),
                  toAnsi(QStringLiteral(".POLYGON\r\n0x05 (200,200,200) Дом\r\n.POLYLINE\r\n0x0A (255,0,0; W=3) K\r\n"
                  ".POINT\r\n0x2F00 (0,0,255; W=12) Камера\r\n")));
        LoadGISObjKinds(QDir::current().filePath(QStringLiteral("GISMap.goi")));
    }
};

TEST_F(GISMapCommands, HintNamesTheObjectAndThePosition)
{
    ansiMap(QStringLiteral("hint.mp"),
             "[POLYLINE]\r\nType=0x0A\r\nData0=(55.750000,37.600000),(55.750000,37.610000)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F00\r\nLabel=ТК-5\r\nStreetDesc=Мира\r\nHouseNumber=7\r\n"
             "Data0=(55.740000,37.605000)\r\n[END]\r\n"
             "[POLYGON]\r\nType=0x05\r\nLabel=Школа\r\nStreetDesc=Ленина\r\n"
             "Data0=(55.745000,37.600000),(55.745000,37.603000),(55.742000,37.603000),(55.742000,37.600000)\r\n"
             "[END]\r\n");
    auto m = openMap(QStringLiteral("hint"));
    m->SetScale(10000);
    // The pointer position is computed from the coordinates at the map's own scale and corner, so
    // it must be taken after SetScale.
    const TPoint line = GeoToPixel({55.75, 37.60, 0}, m->Scale(), m->MinLon(), m->MaxLat());
    // A bar parts the object's description from the position. The line has neither label nor
    // street, so the kind's name is followed by <б/н>.
    EXPECT_EQ(GISMapHintAt(*m, line.X, line.Y), QStringLiteral("K\r\n<б/н>|<55.750000 : 37.600000> K"));
    const TPoint poi = GeoToPixel({55.74, 37.605, 0}, m->Scale(), m->MinLon(), m->MaxLat());
    EXPECT_TRUE(GISMapHintAt(*m, poi.X, poi.Y).startsWith(QStringLiteral("Камера\r\n\"ТК-5\"\r\nМира, 7|<")))
        << GISMapHintAt(*m, poi.X, poi.Y).toStdString();
    // A polygon without a house number gives its label after the street.
    const TPoint school = GeoToPixel({55.7435, 37.6015, 0}, m->Scale(), m->MinLon(), m->MaxLat());
    EXPECT_TRUE(GISMapHintAt(*m, school.X, school.Y).startsWith(QStringLiteral("Дом\r\n\"Школа\"\r\nЛенина, Школа|")))
        << GISMapHintAt(*m, school.X, school.Y).toStdString();
    // Nothing under the pointer: the position only.
    EXPECT_TRUE(GISMapHintAt(*m, line.X + 400, line.Y + 400).startsWith(QStringLiteral("|<")));
}

TEST_F(GISMapCommands, OnlyTheExactUninformativeLabelsGo)
{
    ansiMap(QStringLiteral("a.mp"), "[POLYLINE]\r\nType=0x0A\r\nLabel=МАГИСТРАЛЬ\r\nData0=(55.75,37.6),(55.76,37.6)\r\n[END]\r\n"
                                     "[POLYLINE]\r\nType=0x0A\r\nLabel=магистраль\r\nData0=(55.75,37.6),(55.76,37.6)\r\n[END]\r\n");
    ansiMap(QStringLiteral("b.mp"), "[POLYLINE]\r\nType=0x0A\r\nLabel=Теплотрасса 5\r\nData0=(55.75,37.6),(55.76,37.6)\r\n[END]\r\n"
                                     "[POLYLINE]\r\nType=0x0A\r\nLabel=РАСПРЕДЕЛИТ.\r\nData0=(55.75,37.6),(55.76,37.6)\r\n[END]\r\n");
    auto m = openMap(QStringLiteral("a+b"));
    ASSERT_EQ(m->PolylineCount(), 4);
    // One label goes from each file. The match is exact in case and length, so "магистраль" and
    // "Теплотрасса 5" stay.
    EXPECT_EQ(RemoveUninformativeLabels(*m), 2);
    QStringList labels;
    for (int i = 0; i < m->PolylineCount(); ++i)
        labels << m->GetPolyline(i)->MyLabel;
    // Sorted so that the order of lines in the map does not matter. Empty texts come first, and
    // capital letters stand before small ones.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"", "", "Теплотрасса 5", "магистраль"}));
    // A removal marks its file as changed, and here both files lost a label.
    EXPECT_EQ(m->GetFileTag(0), 1);
    EXPECT_EQ(m->GetFileTag(1), 1);
}

TEST(GISMapFiles, ChosenFilesMustLieInTheMapFolder)
{
    QTemporaryDir d;
    const QString folder = d.filePath("MAP");
    QStringList names;
    QString message;
    // Paths are compared after cleaning, so a way out of the folder and back in through ".." is
    // accepted.
    EXPECT_TRUE(MapFileNamesInFolder({folder + "/город.mp", folder + "/../MAP/пригород.mp"}, folder, names, message));
    EXPECT_EQ(names, (QStringList{"город.mp", "пригород.mp"}));
    // One file from elsewhere refuses the whole choice: the names gathered so far are emptied and
    // the message gives the folder.
    EXPECT_FALSE(MapFileNamesInFolder({folder + "/город.mp", d.filePath("чужой.mp")}, folder, names, message));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QDir::cleanPath(folder)))) << message.toStdString();
}

TEST(GISMapLevels, MaskGivesItsItem)
{
    // A single level has its own item, and so has the pair 8 + 16 = 24. Other masks, such as 1 + 2
    // = 3 or the empty mask, fall to item 255.
    const int cases[][2] = {{1, 1}, {2, 2}, {4, 4}, {24, 24}, {8, 8}, {16, 16}, {3, 255}, {255, 255}, {0, 255}};
    for (const auto &c : cases)
        EXPECT_EQ(MapLevelItemTag(c[0]), c[1]) << c[0];
}

} // namespace
