/*
 * Checks the rules that tie map objects to element classes, addresses and district data. Single
 * rows are parsed straight from a table of cases, while the file tests write a small file into a
 * temporary folder and load it. The loaders fill global tables that the lookups then read, so each
 * test loads its own data before it looks anything up. Nothing empties those tables between tests.
 */
#include "gis/GISCompInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// For a row that must fail, just Ok and Key are compared. The other fields are fillers.
struct CompInfoCase {
    const char *Line;
    bool Ok;
    const char *Key;
    const char *Class;
    int On, Off, Mid;
    const char *Prefix;
    int Kind;
};

class CompInfoLine : public ::testing::TestWithParam<CompInfoCase>
{
};

TEST_P(CompInfoLine, SplitsClassColoursPrefixAndKind)
{
    const CompInfoCase &c = GetParam();
    QString key, fault;
    TCompInfo row;
    EXPECT_EQ(ParseCompInfo(QString::fromUtf8(c.Line), key, row, fault), c.Ok) << fault.toStdString();
    // Checked before the early return, so a row that fails must still give its key.
    EXPECT_EQ(key, QString::fromUtf8(c.Key));
    if (!c.Ok) {
        // The fault names the row.
        EXPECT_TRUE(fault.contains(key)) << fault.toStdString();
        return;
    }
    EXPECT_EQ(row.ClassName, QString::fromUtf8(c.Class));
    EXPECT_EQ(row.Color_ON, c.On);
    EXPECT_EQ(row.Color_OFF, c.Off);
    EXPECT_EQ(row.Color_MID, c.Mid);
    EXPECT_EQ(row.TMA_Pref, QString::fromUtf8(c.Prefix));
    EXPECT_EQ(row.Kind, c.Kind);
}

// A third colour that is absent or empty, as after the comma in "1,2,", reads as -1, but one that
// is not a number fails the row. Spaces around any part are dropped. A single colour is too few.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompInfoLine,
    ::testing::Values(CompInfoCase{"C-20=TGISPipe;12,13;04,7", true, "C-20", "TGISPipe", 12, 13, -1, "04", 7},
                      CompInfoCase{" N-12032 = TGISValve ; 1, 2, 3 ; 05,9 ", true, "N-12032", "TGISValve", 1, 2, 3,
                                   "05", 9},
                      CompInfoCase{"N-1=TGISCamera;1,2,;07,0", true, "N-1", "TGISCamera", 1, 2, -1, "07", 0},
                      CompInfoCase{"C-3=TGISPipe;x,13;04,7", false, "C-3", "", 0, 0, 0, "", 0},
                      CompInfoCase{"C-4=TGISPipe;12,13,zz;04,7", false, "C-4", "", 0, 0, 0, "", 0},
                      CompInfoCase{"C-5=TGISPipe;12,13;04,семь", false, "C-5", "", 0, 0, 0, "", 0},
                      CompInfoCase{"C-6=TGISPipe;12;04,7", false, "C-6", "", 0, 0, 0, "", 0}));

// The file is closed on return and goes away with the folder, so the folder object must outlive
// the load.
QString writeTemp(QTemporaryDir &d, const QString &name, const QByteArray &text)
{
    QFile f(d.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

TEST(CompInfoFile, MalformedRowIsSkippedTheOthersStay)
{
    QTemporaryDir d;
    LoadCompInfo(writeTemp(d, "GISComp.ini",
                           "[COMP_INFO]\r\nC-20=TGISPipe;12,13;04,7\r\nN-7=TGISValve;1,x;05,9\r\n"
                           "n-8=TGISCamera;3,4;06,2\r\n"));
    ASSERT_NE(FindCompInfo(ctCommun, 20), nullptr);
    EXPECT_EQ(FindCompInfo(ctNode, 7), nullptr);
    // Keys are compared without regard to case.
    ASSERT_NE(FindCompInfo(ctNode, 8), nullptr);
    EXPECT_EQ(FindCompInfo(ctNode, 8)->ClassName, "TGISCamera");
    // A communication key does not serve a node of the same code.
    EXPECT_EQ(FindCompInfo(ctNode, 20), nullptr);
    // The bad row leaves one message and does not stop the row after it from loading.
    ASSERT_EQ(GISCompInfoFaults.size(), 1);
    EXPECT_TRUE(GISCompInfoFaults[0].contains("N-7"));
    // A missing file leaves the table empty, so loading replaces the old rows instead of adding to
    // them.
    LoadCompInfo(d.filePath("missing.ini"));
    EXPECT_TRUE(GISCompInfo.empty());
}

TEST(MapElementAddress, PrefixAndSixDigitsMakeEightCharacters)
{
    EXPECT_EQ(MapElementTMA("04", 15), "04000015");
    // The largest number that fits six digits. One more gives nine characters with the prefix, and
    // a prefix of one character gives seven.
    EXPECT_EQ(MapElementTMA("04", 999999), "04999999");
    // Any other length is no address.
    EXPECT_EQ(MapElementTMA("04", 1000000), "");
    EXPECT_EQ(MapElementTMA("4", 15), "");
    EXPECT_EQ(MapElementTMA("004", 15), "");
    EXPECT_EQ(MapElementTMA("04", -1), "");
}

TEST(DistrictData, SectionsByPositionMissingGivesZero)
{
    QTemporaryDir d;
    // Section 2 has no Division and section 3 is missing altogether. Both read as zero.
    const QString f = writeTemp(d, "Districts.ini", "[1]\r\nDivision=3\r\nCP=5\r\n[2]\r\nCP=7\r\n");
    LoadDistrictData(f, 3);
    // The size comes from the count passed in, not from the sections found.
    ASSERT_EQ(GISDistrictData.size(), 3u);
    EXPECT_EQ(DistrictDataOf(1)->Division, 3);
    EXPECT_EQ(DistrictDataOf(1)->CP, 5);
    EXPECT_EQ(DistrictDataOf(2)->Division, 0);
    EXPECT_EQ(DistrictDataOf(2)->CP, 7);
    EXPECT_EQ(DistrictDataOf(3)->CP, 0);
    // Districts count from 1, so 0 and 4 are just outside the three loaded, and both give null.
    EXPECT_EQ(DistrictDataOf(0), nullptr);
    EXPECT_EQ(DistrictDataOf(4), nullptr);
    // Loading again shrinks the list from three to two and clears the CP of 7 left by the first
    // load.
    LoadDistrictData(d.filePath("none.ini"), 2);
    ASSERT_EQ(GISDistrictData.size(), 2u);
    EXPECT_EQ(DistrictDataOf(2)->CP, 0);
}

} // namespace
