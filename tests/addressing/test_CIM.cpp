/*
 * Checks how CIM codes are composed from the dictionaries, how lookups answer for absent keys, and
 * how the dictionaries are saved to a text file and loaded back. The dictionaries and their loaded
 * flag are global, so tests that need known content begin with fillSample, which replaces whatever
 * an earlier test left. The file tests add a temporary folder of their own and compare either the
 * raw bytes or the dictionaries after a load.
 */
#include "addressing/CIM.h"
#include "platform/core/AnsiText.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// A small set: station PS7, 110 kV, function group Q, breaker QF of type X.
void fillSample()
{
    ClearCIMDictionaries();
    // Add takes the name, the key and the record, whose first field repeats the key. The last
    // field here, 11, refers to the object added below.
    CIMNameCPs.Add(QStringLiteral("ПС Северная"), 7, {7, QStringLiteral("PS7"), 1, 2, 3, 11});
    CIMBaseVoltages.Add(QStringLiteral("110 кВ"), 3, {3, QStringLiteral("110"), 2, 110000});
    CIMTypeFGs.Add(QStringLiteral("Ячейка"), 4, {4, QStringLiteral("Q"), 1});
    CIMTypeEquipments.Add(QStringLiteral("Коммутационные"), 5, {5, QStringLiteral("X"), 1});
    // The 5 in the record is the key of the equipment type above, which is where the "X" in front
    // of "QF" comes from.
    CIMEquipments.Add(QStringLiteral("Выключатель"), 6,
                      {6, QStringLiteral("QF"), 1, 5, QStringLiteral("prof")});
    CIMObjects.Add(QStringLiteral("Подстанция"), 11, {11, QStringLiteral("SS"), 1});
    // Nothing was loaded from a file, so the flag is set by hand; saving refuses to write without
    // it.
    CIMDictionariesLoaded = true;
}

// One table row: the six numbers stand in the argument order of ComposeCIMCode, and 0 leaves a
// part unset.
struct ComposeCase {
    const char *what;
    int cp, voltage, fgType, fgNum, equip, equipNum;
    const char *expected;
};

TEST(CIMCode, ComposesFromTheDictionaries)
{
    fillSample();
    // Station 0 drops its part together with the dot, while a station or group type missing from
    // its dictionary leaves an empty part and keeps the dot. Numbers of 0 or below add no digits.
    // With the station as the only part set the whole code is empty, yet a lone equipment number
    // still gives "..3".
    const ComposeCase cases[] = {
        {"full code", 7, 3, 4, 2, 6, 1, "PS7.110.Q2.XQF1"},
        {"short code", 0, 3, 4, 2, 6, 1, "110.Q2.XQF1"},
        {"every classifier 0 with a station", 7, 0, 0, 0, 0, 0, ""},
        {"unknown group type, no numbers", 0, 3, 99, 0, 6, 0, "110..XQF"},
        {"negative numbers add nothing", 0, 3, 4, -1, 6, -5, "110.Q.XQF"},
        {"station missing from the dictionary", 8, 3, 4, 1, 6, 1, ".110.Q1.XQF1"},
        {"only an equipment number", 0, 0, 0, 0, 0, 3, "..3"},
    };
    for (const ComposeCase &c : cases)
        EXPECT_EQ(ComposeCIMCode(c.cp, c.voltage, c.fgType, c.fgNum, c.equip, c.equipNum),
                  QString::fromUtf8(c.expected))
            << c.what;
}

TEST(CIMCode, LookupsAnswerMinusOneWhenAbsent)
{
    fillSample();
    EXPECT_EQ(GetCIMBaseVoltage(3), 110000);
    EXPECT_EQ(GetCIMBaseVoltage(4), -1);
    EXPECT_EQ(GetCIMEquipmentType(6), 5);
    // 5 is the key of an equipment type, not of an equipment, so the lookup must not find it.
    EXPECT_EQ(GetCIMEquipmentType(5), -1);
    EXPECT_EQ(GetCIMObjectOfCP(7), 11);
    EXPECT_EQ(GetCIMObjectOfCP(1), -1);
    // Stops the test here if the list is empty, since its first entry is read next.
    ASSERT_EQ(FillCIMEquipments(5).size(), 1u);
    EXPECT_EQ(FillCIMEquipments(5)[0].Key, 6);
    // No entry of the sample refers to 12, and the answer is an empty list rather than an error.
    EXPECT_TRUE(FillCIMNameCPs(12).empty());
}

class CIMFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("CIM_Qual.dat")); }
    // A file that cannot be opened reads as empty bytes.
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toAnsi(text));
    }
};

TEST_F(CIMFile, WritesTheSectionsInTheirOrderInAnsi)
{
    fillSample();
    // Shows that an empty dictionary still gets its section header.
    CIMEquipments.Clear();
    ASSERT_TRUE(SaveCIMQualFile(path()));
    // A station line is keyed by CP instead of ID and puts its numbers before the code, unlike the
    // other sections.
    const QString expected =
        QStringLiteral("[CIM_BASEVOLTAGE]\r\nID=3; NAME='110 кВ'; CIM_CODE='110'; VOLTAGE=110000; NPP=2;\r\n"
                       "[CIM_TYPE_FG]\r\nID=4; NAME='Ячейка'; CIM_CODE='Q'; NPP=1;\r\n"
                       "[CIM_TYPE_EQUIPMENT]\r\nID=5; NAME='Коммутационные'; CIM_CODE='X'; NPP=1;\r\n"
                       "[CIM_EQUIPMENT]\r\n"
                       "[CIM_NAME_CP]\r\nCP=7; NAME='ПС Северная'; DIVISION=2; ID_CIM_RG=3; ID_CIM_OBJ=11; "
                       "CIM_CODE='PS7'; NPP=1;\r\n"
                       "[CIM_OBJECT]\r\nID=11; NAME='Подстанция'; CIM_CODE='SS'; NPP=1;\r\n");
    // Comparing bytes also covers the encoding and the \r\n line ends.
    EXPECT_EQ(bytes(), toAnsi(expected));
}

TEST_F(CIMFile, RoundTripKeepsOrderKeysNamesAndFields)
{
    fillSample();
    // Texts with inner quotes and "=" survive; a second entry keeps its place.
    CIMEquipments.Add(QStringLiteral("Разъединитель 'Р=1'"), 2, {2, QStringLiteral("Q=S"), 9, 5, QString()});
    // So do ";" inside texts, with or without a quote before it.
    CIMObjects.Add(QStringLiteral("ПС 1; ПС 2"), 12, {12, QStringLiteral("a';b"), 2});
    // This name is the very pair of characters that ends a quoted value in the file, so a reader
    // stopping at the first such pair would lose it.
    CIMObjects.Add(QStringLiteral("';"), 13, {13, QStringLiteral(";'"), 3});
    ASSERT_TRUE(SaveCIMQualFile(path()));
    // Emptied before loading, so that what is checked below can only come from the file.
    ClearCIMDictionaries();
    ASSERT_TRUE(LoadCIMQualFile(path()));
    EXPECT_TRUE(CIMDictionariesLoaded);
    ASSERT_EQ(CIMEquipments.Count(), 2);
    EXPECT_EQ(CIMEquipments[0].Name, QStringLiteral("Выключатель"));
    EXPECT_EQ(CIMEquipments[0].Rec.Profile, QStringLiteral("prof"));
    EXPECT_EQ(CIMEquipments[1].Name, QStringLiteral("Разъединитель 'Р=1'"));
    // Key 2 comes after key 6: entries keep the order in which they were added and are not sorted
    // by key.
    EXPECT_EQ(CIMEquipments[1].Key, 2);
    EXPECT_EQ(CIMEquipments[1].Rec.Code, QStringLiteral("Q=S"));
    EXPECT_EQ(CIMEquipments[1].Rec.NPP, 9);
    ASSERT_EQ(CIMNameCPs.Count(), 1);
    const TCIM_NameCP &cp = CIMNameCPs[0].Rec;
    EXPECT_EQ(cp.CP, 7);
    EXPECT_EQ(cp.Division, 2);
    EXPECT_EQ(cp.ID_CIM_RG, 3);
    EXPECT_EQ(cp.ID_CIM_OBJ, 11);
    EXPECT_EQ(CIMBaseVoltages[0].Rec.Voltage, 110000);
    // The code needs the link from equipment 6 to type 5, so the references survive the trip as
    // well.
    EXPECT_EQ(ComposeCIMCode(7, 3, 4, 2, 6, 1), QStringLiteral("PS7.110.Q2.XQF1"));
    ASSERT_EQ(CIMObjects.Count(), 3);
    EXPECT_EQ(CIMObjects[1].Name, QStringLiteral("ПС 1; ПС 2"));
    EXPECT_EQ(CIMObjects[1].Rec.Code, QStringLiteral("a';b"));
    EXPECT_EQ(CIMObjects[1].Rec.NPP, 2);
    EXPECT_EQ(CIMObjects[2].Name, QStringLiteral("';"));
    EXPECT_EQ(CIMObjects[2].Rec.Code, QStringLiteral(";'"));
    EXPECT_EQ(CIMObjects[2].Rec.NPP, 3);
}

TEST_F(CIMFile, LineBreaksInTextsStayOnTheirLine)
{
    fillSample();
    // A break would start a section header or an entry of its own when read.
    CIMTypeFGs.Add(QStringLiteral("Ячейка\r\n[CIM_OBJECT]"), 8, {8, QStringLiteral("Q\nR"), 2});
    // A lone \r counts as a break too. Each break becomes one space, and the pair \r\n also gives
    // just one.
    CIMTypeFGs.Add(QStringLiteral("Секция\rшин"), 9, {9, QStringLiteral("S"), 3});
    ASSERT_TRUE(SaveCIMQualFile(path()));
    ClearCIMDictionaries();
    ASSERT_TRUE(LoadCIMQualFile(path()));
    ASSERT_EQ(CIMTypeFGs.Count(), 3);
    EXPECT_EQ(CIMTypeFGs[1].Name, QStringLiteral("Ячейка [CIM_OBJECT]"));
    EXPECT_EQ(CIMTypeFGs[1].Rec.Code, QStringLiteral("Q R"));
    EXPECT_EQ(CIMTypeFGs[2].Name, QStringLiteral("Секция шин"));
    EXPECT_EQ(CIMTypeFGs[2].Key, 9);
    // The sections after it are all there.
    EXPECT_EQ(CIMTypeEquipments.Count(), 1);
    EXPECT_EQ(CIMEquipments.Count(), 1);
    EXPECT_EQ(CIMNameCPs.Count(), 1);
    EXPECT_EQ(CIMObjects.Count(), 1);
}

TEST_F(CIMFile, ReadsHandWrittenLines)
{
    // Entries before the first header and under an unknown one belong to no dictionary and are
    // dropped without failing the load.
    write(QStringLiteral("ID=1; NAME='before any section'; CIM_CODE='Z'; NPP=1;\r\n"
                         "[CIM_TYPE_FG]\r\n"
                         "ID=1; NAME='a;b'; CIM_CODE='C'; NPP=x;\r\n"
                         "ID=2; NAME=Plain; CIM_CODE='D'; NPP=3; EXTRA=7;\r\n"
                         "\r\n"
                         "[UNKNOWN]\r\n"
                         "ID=9; NAME='lost'; CIM_CODE='L'; NPP=1;\r\n"));
    ASSERT_TRUE(LoadCIMQualFile(path()));
    ASSERT_EQ(CIMTypeFGs.Count(), 2);
    // A quoted text keeps its ";"; a number that is none reads 0.
    EXPECT_EQ(CIMTypeFGs[0].Name, QStringLiteral("a;b"));
    EXPECT_EQ(CIMTypeFGs[0].Rec.Code, QStringLiteral("C"));
    EXPECT_EQ(CIMTypeFGs[0].Rec.NPP, 0);
    // A value without quotes loses its first and last characters.
    EXPECT_EQ(CIMTypeFGs[1].Name, QStringLiteral("lai"));
    // The unknown EXTRA field after NPP does not disturb the fields that are known.
    EXPECT_EQ(CIMTypeFGs[1].Rec.NPP, 3);
    EXPECT_EQ(CIMObjects.Count(), 0);
}

TEST_F(CIMFile, MissingFileAndIncompleteSetWriteNothing)
{
    fillSample();
    EXPECT_FALSE(LoadCIMQualFile(dir.filePath(QStringLiteral("none.dat"))));
    EXPECT_EQ(CIMBaseVoltages.Count(), 1) << "a missing file keeps the dictionaries";
    CIMDictionariesLoaded = false;
    // With the flag cleared the save is refused before a file is created, so a partial set cannot
    // replace a complete file.
    EXPECT_FALSE(SaveCIMQualFile(path()));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(CIMFile, FailedWriteKeepsTheOldFile)
{
    fillSample();
    ASSERT_TRUE(SaveCIMQualFile(path()));
    const QByteArray before = bytes();
    // Makes the new content longer than the old, so a limit of half the old size is sure to cut
    // the write short.
    CIMBaseVoltages.Add(QStringLiteral("220 кВ"), 4, {4, QStringLiteral("220"), 3, 220000});
    {
        // The disk fills up half-way through the new file.
        testsupport::FileSizeLimit full(before.size() / 2);
        EXPECT_FALSE(SaveCIMQualFile(path()));
    }
    // The limit ended with its block; the earlier file must be there byte for byte, not cut or
    // mixed with new content.
    EXPECT_EQ(bytes(), before);
}

} // namespace
