/*
 * Exercises the loading of the six CIM classifier tables into the global dictionaries, once per
 * database engine. The fixture fills the tables; each test then calls LoadCIMDictionaries and
 * compares the dictionaries, the CIMDictionariesLoaded flag and the messages recorded in answers.
 * The dictionaries outlive a test, so the fixture empties them on the way out. Two tests also pass
 * the data through a local file, which may be written only after a complete load.
 */
#include "addressing/CIM.h"
#include "foundation/db/FoundationDbFixture.h"

#include <QFile>

#include <vector>

namespace
{

class CIMDb : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        // A skip raised inside start() ends only that function, so SetUp has to leave on its own
        // before it touches base.
        if (IsSkipped())
            return;
        connectAll();
        TOracleSession *s = base->ADatabase;
        // Inserted out of order: the loads sort by NPP (power objects by kind and name).
        exec(s, "INSERT INTO CIM_BASEVOLTAGE (ID, NAME, CIM_CODE, NPP, VOLTAGE) VALUES (4, '220 кВ', '220', "
                "2, 220)");
        // 6.3005 kV is 6300.5 V, exactly half way, so the expected 6301 shows which way the load
        // rounds.
        exec(s, "INSERT INTO CIM_BASEVOLTAGE (ID, NAME, CIM_CODE, NPP, VOLTAGE) VALUES (3, '6,3 кВ', '6', 1, "
                "6.3005)");
        // ID_TE 5 points at the CIM_TYPE_EQUIPMENT row inserted next, whose code X ends up in
        // front of QF in a composed code.
        exec(s, "INSERT INTO CIM_EQUIPMENT (ID, NAME, CIM_CODE, NPP, ID_TE, CIM_PROFILE) VALUES (6, "
                "'Выключатель', 'QF', 1, 5, 'prof')");
        exec(s, "INSERT INTO CIM_TYPE_EQUIPMENT VALUES (5, 'Коммутационные', 'X', 1)");
        exec(s, "INSERT INTO CIM_TYPE_FG VALUES (4, 'Ячейка', 'Q', 1)");
        exec(s, "INSERT INTO CIM_OBJECT VALUES (11, 'Подстанция', 'SS', 1)");
        exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION, ID_CIM_RG, ID_CIM_OBJ, CIM_CODE) VALUES "
                "(8, 'ПС Южная', 1, 2, 11, 'PS8')");
        exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION, ID_CIM_RG, ID_CIM_OBJ, CIM_CODE) VALUES "
                "(7, 'ПС Северная', 1, 2, 11, 'PS7')");
        // Object 10 sorts before object 11, so this last inserted row must load first; within
        // object 11 the names put 7 before 8, giving the order 9, 7, 8.
        exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION, ID_CIM_RG, ID_CIM_OBJ, CIM_CODE) VALUES "
                "(9, 'ПС Альфа', 1, 2, 10, 'PS9')");
    }
    void TearDown() override
    {
        // The dictionaries are global: without this, rows of one test would still be there when
        // the next begins.
        ClearCIMDictionaries();
        FoundationDbTest::TearDown();
    }
};

TEST_P(CIMDb, LoadsAllSixInTheirOrderAndRefreshesTheLocalFile)
{
    ASSERT_TRUE(LoadCIMDictionaries());
    EXPECT_TRUE(CIMDictionariesLoaded);
    ASSERT_EQ(CIMBaseVoltages.Count(), 2);
    EXPECT_EQ(CIMBaseVoltages[0].Key, 3);
    EXPECT_EQ(CIMBaseVoltages[0].Rec.Voltage, 6301) << "kilovolts x 1000, rounded half away";
    EXPECT_EQ(CIMBaseVoltages[1].Rec.Voltage, 220000);
    ASSERT_EQ(CIMNameCPs.Count(), 3);
    EXPECT_EQ(CIMNameCPs[0].Key, 9);
    EXPECT_EQ(CIMNameCPs[1].Name, QStringLiteral("ПС Северная"));
    // The inserts give CIM_NAME_CP no NPP, so these numbers can come only from the load itself.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CIMNameCPs[i].Rec.NPP, i + 1) << "numbered in row order";
    // Control point 7 gives PS7, voltage row 4 gives 220, type row 4 with number 2 gives Q2, and
    // equipment 6 gives X from its type, then QF and the number 1.
    EXPECT_EQ(ComposeCIMCode(7, 4, 4, 2, 6, 1), QStringLiteral("PS7.220.Q2.XQF1"));

    const QString file = dir.filePath(QStringLiteral("CIM_Qual.dat"));
    ASSERT_TRUE(SaveCIMQualFile(file));
    // Emptied first, so that the values checked below can come only from the file.
    ClearCIMDictionaries();
    ASSERT_TRUE(LoadCIMQualFile(file));
    EXPECT_EQ(CIMNameCPs[2].Rec.NPP, 3);
    EXPECT_EQ(CIMEquipments[0].Rec.Profile, QStringLiteral("prof"));
}

TEST_P(CIMDb, InterruptedLoadLeavesTheLocalFileAsItWas)
{
    ASSERT_TRUE(LoadCIMDictionaries());
    const QString file = dir.filePath(QStringLiteral("CIM_Qual.dat"));
    ASSERT_TRUE(SaveCIMQualFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The control points are read before this table, so the load breaks off half way, with some
    // dictionaries filled and others empty.
    exec(base->ADatabase, "DROP TABLE CIM_OBJECT");
    EXPECT_FALSE(LoadCIMDictionaries());
    EXPECT_FALSE(CIMDictionariesLoaded);
    EXPECT_EQ(CIMNameCPs.Count(), 3) << "what was read before the failure stays";
    EXPECT_EQ(CIMObjects.Count(), 0);
    EXPECT_FALSE(answers.Asked().empty()) << "the failure is reported";
    // Saving is refused while the dictionaries are incomplete; the byte comparison below proves
    // that the earlier good copy was not touched.
    EXPECT_FALSE(SaveCIMQualFile(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A later complete load starts from empty dictionaries.
    exec(base->ADatabase,
         "CREATE TABLE CIM_OBJECT (ID INTEGER, NAME VARCHAR(100), CIM_CODE VARCHAR(20), NPP INTEGER)");
    // The recreated table has no rows, and that still counts as a complete load. A load that added
    // to the three control points kept from the failure would show six below.
    ASSERT_TRUE(LoadCIMDictionaries());
    EXPECT_EQ(CIMNameCPs.Count(), 3);
}

TEST_P(CIMDb, ARowThatCannotBeReadEndsTheLoadReported)
{
    // Statements spoil the database for one case and Restore mends it for the next. 10000000 kV
    // would be 10000000000 V, far above the 2147483647 of a 32-bit integer. The second case lacks
    // the CIM_PROFILE column; it is the last one, so it restores nothing.
    struct Case {
        const char *What;
        std::vector<const char *> Statements, Restore;
    } cases[] = {
        {"a voltage beyond the integer volts",
         {"UPDATE CIM_BASEVOLTAGE SET VOLTAGE = 10000000 WHERE ID = 4"},
         {"UPDATE CIM_BASEVOLTAGE SET VOLTAGE = 220 WHERE ID = 4"}},
        {"a table of an older layout",
         {"DROP TABLE CIM_EQUIPMENT",
          "CREATE TABLE CIM_EQUIPMENT (ID INTEGER, NAME VARCHAR(100), CIM_CODE VARCHAR(20), NPP INTEGER, "
          "ID_TE INTEGER)",
          "INSERT INTO CIM_EQUIPMENT (ID, NAME, CIM_CODE, NPP, ID_TE) VALUES (6, 'Выключатель', 'QF', 1, 5)"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // A good load comes first, so the flag is true beforehand and its fall is due to the
        // case's statements.
        ASSERT_TRUE(LoadCIMDictionaries());
        for (const char *sql : c.Statements)
            exec(base->ADatabase, sql);
        const std::size_t asked = answers.Asked().size();
        bool loaded = true;
        EXPECT_NO_THROW(loaded = LoadCIMDictionaries());
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(CIMDictionariesLoaded);
        ASSERT_EQ(answers.Asked().size(), asked + 1) << "reported once";
        EXPECT_TRUE(answers.Asked().back().Details.contains(QStringLiteral("CIM_"))) << "with its statement";
        // An overflowed voltage must not stay behind as a zero or negative number.
        for (const auto &v : CIMBaseVoltages)
            EXPECT_GT(v.Rec.Voltage, 0);
        for (const char *sql : c.Restore)
            exec(base->ADatabase, sql);
    }
}

TEST_P(CIMDb, ADatabaseWithoutTheClassifierTablesLoadsNothingAndSaysNothing)
{
    // The update that makes them was declined: every connection stays quiet.
    exec(base->ADatabase, "DROP TABLE CIM_BASEVOLTAGE");
    const std::size_t asked = answers.Asked().size();
    // Two calls stand for two connections: each returns false without a message, unlike the
    // missing CIM_OBJECT above, which is reported.
    for (int connection = 0; connection < 2; ++connection)
        EXPECT_FALSE(LoadCIMDictionaries());
    EXPECT_EQ(answers.Asked().size(), asked);
    EXPECT_FALSE(CIMDictionariesLoaded);
}

INSTANTIATE_TEST_SUITE_P(Engines, CIMDb, DBTEST_ENGINES);

} // namespace
