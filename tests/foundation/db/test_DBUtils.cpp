/*
 * Tests the database helpers that build SQL from table and column names, write the journal and
 * hand out new numbers and codes. Each test runs per engine on connected sessions, prepares rows
 * with the fixture's exec, calls a helper and checks both its return value and what the tables
 * then hold. The numbering test relies on an extra table, TEST_NUMBERED, whose script is
 * registered before the fixture starts.
 */
#include "FoundationDbFixture.h"

#include "foundation/StringList.h"
#include "foundation/db/DBUtils.h"

#include <QComboBox>

namespace
{

// A table of the kind later subsystems add: numbered rows with a change time.
void registerNumberedTable()
{
    // SetUp runs for each test and engine, but the script goes into a list that outlives them, so
    // it is registered once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    TSchemaScript s;
    s.Number = 130;
    s.Records = {130};
    s.Statements = {
        "CREATE TABLE TEST_NUMBERED (ID INTEGER NOT NULL PRIMARY KEY, NUM INTEGER, MNM_NAME VARCHAR(60), "
        "TIME_ TIMESTAMP)",
        "CREATE SEQUENCE S_TEST_NUMBERED"};
    RegisterSchemaScript(s);
}

class DBUtilsTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        // Has to come before start() and connectAll(), since no test creates TEST_NUMBERED itself.
        registerNumberedTable();
        start();
        // A skip raised inside start() returns only from start(), so SetUp has to look for it
        // before connecting.
        if (IsSkipped())
            return;
        connectAll();
    }
};

TEST_P(DBUtilsTest, FillStringsFromTable)
{
    exec(base->ADatabase, "INSERT INTO USER_PSW (TABNUM, NAME) VALUES (7, 'Петров')");
    exec(base->ADatabase, "INSERT INTO USER_PSW (TABNUM, NAME) VALUES (3, 'Иванов')");
    TStringList list;
    // This line must be gone after the fill: two rows give a count of 2, not 3.
    list.Add("old");
    TTuvakDataSet ds;
    // The rows went in as 7, 3 and come back ordered by name, so number 3 is first. The number
    // travels as the line's object.
    ASSERT_TRUE(FillStringsFromTable(list, &ds, "USER_PSW", "NAME", "TABNUM", "", "NAME", "", false));
    EXPECT_EQ(ds.SQL, (QStringList{"SELECT NAME, TABNUM FROM USER_PSW", "ORDER BY NAME"}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "Иванов");
    EXPECT_EQ(ObjToInt(list.Objects(0)), 3);
    EXPECT_EQ(ObjToInt(list.Objects(1)), 7);
    // The filter leaves only number 7. The heading line is put in front with a null object, so the
    // count is again 2: one heading and one row.
    ASSERT_TRUE(
        FillStringsFromTable(list, &ds, "USER_PSW", "NAME", "TABNUM", "TABNUM > 5", "NAME", "(все)", true));
    EXPECT_EQ(ds.SQL, (QStringList{"SELECT DISTINCT NAME, TABNUM FROM USER_PSW", "WHERE TABNUM > 5",
                                   "ORDER BY NAME"}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "(все)");
    EXPECT_EQ(list.Objects(0), nullptr);
    // With DISTINCT, a sort column has to be in the select list as well, so ALLNAME is appended to
    // the two columns asked for.
    ASSERT_TRUE(FillStringsFromTable(list, &ds, "USER_PSW", "NAME", "TABNUM", "", "ALLNAME", "", true));
    EXPECT_EQ(ds.SQL[0], "SELECT DISTINCT NAME, TABNUM, ALLNAME FROM USER_PSW");
    QComboBox combo;
    ASSERT_TRUE(FillComboFromTable(&combo, nullptr, "USER_PSW", "NAME", "TABNUM", "", "NAME", "", false));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemData(1).toInt(), 7);
    // Names outside the structure's tables never reach the server.
    EXPECT_FALSE(
        FillStringsFromTable(list, nullptr, "USER_PSW; DROP TABLE MAP", "NAME", "TABNUM", "", "", "", false));
    EXPECT_FALSE(
        FillStringsFromTable(list, nullptr, "USER_PSW", "NAME FROM MAP --", "TABNUM", "", "", "", false));
    // A refused call leaves the list empty rather than holding the previous result.
    EXPECT_EQ(list.Count(), 0);
}

TEST_P(DBUtilsTest, TablesAndColumns)
{
    EXPECT_TRUE(TableExists("SCRIPT_HISTORY"));
    EXPECT_FALSE(TableExists("NO_SUCH"));
    // Pasted into a condition, this name would make it true for every row; as a plain value it
    // matches no table.
    EXPECT_FALSE(TableExists("X' OR '1'='1"));
    EXPECT_EQ(GetColumnWidth("user_psw", "name"), 60);
    EXPECT_EQ(GetColumnWidth("USER_PSW", "NOPE"), 0);
    // An empty list admits the number. Otherwise it is sought together with its brackets, so 5 is
    // not found in [15].
    EXPECT_TRUE(InTagList("5", ""));
    EXPECT_TRUE(InTagList("5", "[1][5]"));
    EXPECT_FALSE(InTagList("5", "[15]"));
}

TEST_P(DBUtilsTest, Journal)
{
    const QDateTime t(QDate(2025, 1, 2), QTime(3, 4, 5));
    InsertAction("01001001", 1.5, 2, 3, 42, t);
    InsertActComment("01001001", "Комментарий с 'кавычкой'", 7, 1, t);
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText("SELECT * FROM ACTION");
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldAsString("TMA"), "01001001");
    EXPECT_DOUBLE_EQ(q.FieldAsFloat("PAR_VALUE"), 1.5);
    EXPECT_EQ(q.FieldAsInteger("TABNUM"), 42);
    EXPECT_EQ(q.FieldAsDate("PAR_DATE_TIME"), t);
    EXPECT_EQ(text(base->ADatabase, "SELECT CMNT FROM ACT_CMNT"), "Комментарий с 'кавычкой'");
    // The journal helpers leave no open transaction behind, so the caller has nothing to commit.
    EXPECT_FALSE(base->ADatabase->InTransaction());
}

TEST_P(DBUtilsTest, TouchAndOnLineReturn)
{
    exec(base->ADatabase, "INSERT INTO TEST_NUMBERED (ID, NUM) VALUES (1, 1)");
    EXPECT_TRUE(TouchTableTime("TEST_NUMBERED"));
    EXPECT_FALSE(text(base->ADatabase, "SELECT TIME_ FROM TEST_NUMBERED").isEmpty());
    EXPECT_FALSE(TouchTableTime("TEST_NUMBERED SET ID=0 --"));
    exec(base->ADatabase, "INSERT INTO ON_LINE (GATE_ID, RETURN_) VALUES ('G1', NULL)");
    exec(base->ADatabase,
         "INSERT INTO ON_LINE (GATE_ID, RETURN_) VALUES ('G2', '123456789012345678901234567890')");
    // Each value is appended after a comma, and NULL counts as empty: G1 goes from NULL to ",5"
    // and then to ",5,6', RETURN_='x", quotes included. G2 already holds 30 characters and keeps
    // them unchanged, yet the call still returns true.
    EXPECT_TRUE(AddOnLineReturn("5", "G1"));
    EXPECT_TRUE(AddOnLineReturn("6', RETURN_='x", "G1"));
    EXPECT_TRUE(AddOnLineReturn("7", "G2"));
    EXPECT_EQ(text(base->ADatabase, "SELECT RETURN_ FROM ON_LINE WHERE GATE_ID='G1'"), ",5,6', RETURN_='x");
    EXPECT_EQ(text(base->ADatabase, "SELECT RETURN_ FROM ON_LINE WHERE GATE_ID='G2'"),
              "123456789012345678901234567890");
    // With no gate given, G2 is extended too, although the call that named it left it alone.
    EXPECT_TRUE(AddOnLineReturn("8", ""));
    EXPECT_TRUE(text(base->ADatabase, "SELECT RETURN_ FROM ON_LINE WHERE GATE_ID='G2'").endsWith(",8"));
}

TEST_P(DBUtilsTest, NumberedRowsComeFromTheSequence)
{
    // MAX over an empty table gives one row holding NULL, which leads to 1. The plain select gives
    // no row at all, which leads to 0. Neither shows a message, while a failing query returns -1.
    EXPECT_EQ(NextIdBySQL("SELECT MAX(ID) ID FROM TEST_NUMBERED"), 1);
    EXPECT_EQ(NextIdBySQL("SELECT ID FROM TEST_NUMBERED"), 0);
    EXPECT_EQ(answers.Asked().size(), 0u);
    EXPECT_EQ(NextIdBySQL("SELECT MAX(ID) ID FROM NOPE"), -1);
    EXPECT_EQ(InsertNumberedRow("TEST_NUMBERED"), 1);
    // The table name is accepted in either letter case, and both spellings draw on the same
    // sequence.
    EXPECT_EQ(InsertNumberedRow("test_numbered"), 2);
    EXPECT_EQ(text(base->ADatabase, "SELECT MNM_NAME FROM TEST_NUMBERED WHERE ID = 1"), "< Новый 1 >");
    EXPECT_EQ(count(base->ADatabase, "SELECT NUM FROM TEST_NUMBERED WHERE ID = 2"), 2);
    // A table without its sequence inserts nothing.
    EXPECT_EQ(InsertNumberedRow("MAP"), -1);
    EXPECT_EQ(InsertNumberedRow("NO_TABLE"), -1);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM TEST_NUMBERED"), 2);
    // Writing off: nothing is inserted and no number reported.
    DBWriteEnabled = false;
    EXPECT_EQ(InsertNumberedRow("TEST_NUMBERED"), -1);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM TEST_NUMBERED"), 2);
}

TEST_P(DBUtilsTest, NewTmaCodes)
{
    // Prefix "10", control point 1: codes "10001nnn".
    for (const char *tma : {"10001000", "10001001", "10001005", "20001003"})
        exec(base->ADatabase, "INSERT INTO MAIN (TMA) VALUES (:T)", {{"T", tma}});
    // Control points numbered as text: the CP part has three digits.
    CPIsNumber = false;
    // Both start at 1 so that the defaults are seen to be written: with no LEGAL_TMA row the call
    // returns false but still sets 0 to 999.
    int min = 1, max = 1;
    EXPECT_FALSE(GetLegalTmaRange(1, 1, min, max));
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 999);
    QString code;
    // With false the first free number is taken: 000 and 001 are used, 002 is excluded by the
    // list, so 003 results.
    NewTmaCode("10", 1, "'10001002'", code, 0, false);
    EXPECT_EQ(code, "10001003");
    // With true the count goes on from the highest number in use, 005 to 006, passing over the
    // gaps. A start of 500 lifts the result to 500, and a control point without codes begins at
    // 000.
    NewTmaCode("10", 1, "", code, 0, true);
    EXPECT_EQ(code, "10001006");
    NewTmaCode("10", 1, "", code, 500, true);
    EXPECT_EQ(code, "10001500");
    NewTmaCode("10", 2, "", code, 0, true);
    EXPECT_EQ(code, "10002000");
    // The range now holds just 005, which is taken, so both ways of searching give an empty code.
    exec(base->ADatabase, "INSERT INTO LEGAL_TMA (CP, TYPE, RANGE_MIN, RANGE_MAX) VALUES (1, 1, 5, 5)");
    EXPECT_TRUE(GetLegalTmaRange(1, 1, min, max));
    EXPECT_EQ(min, 5);
    NewTmaCode("10", 1, "", code, 0, false);
    EXPECT_EQ(code, "");
    NewTmaCode("10", 1, "", code, 0, true);
    EXPECT_EQ(code, "");
    // In the range 1 to 3 number 001 is taken, so 002 is next. A reversed range such as 4 to 2
    // gives an empty code.
    exec(base->ADatabase, "UPDATE LEGAL_TMA SET RANGE_MIN = 1, RANGE_MAX = 3");
    NewTmaCode("10", 1, "", code, 0, false);
    EXPECT_EQ(code, "10001002");
    exec(base->ADatabase, "UPDATE LEGAL_TMA SET RANGE_MIN = 4, RANGE_MAX = 2");
    NewTmaCode("10", 1, "", code, 0, false);
    EXPECT_EQ(code, "");
    CPIsNumber = true;
    NewTmaCode("30", 0, "", code, 0, false);
    EXPECT_EQ(code, "30000000");
    // The switch is global and outlives this test, so it is put back.
    CPIsNumber = false;
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DBUtilsTest, DBTEST_ENGINES);

} // namespace
