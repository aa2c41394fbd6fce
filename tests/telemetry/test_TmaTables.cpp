// The structure update of the telemetry definition tables on both engines.

#include "platform/db/DbTestEngines.h"

#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OraclePackage.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/TmaProcedures.h"

// Runs its tests on the engine given as the parameter. gtest builds a new fixture for each test,
// so the database object and the session are not carried over from one test to the next.
class TmaTablesTest : public ::testing::TestWithParam<TDbEngine>
{
protected:
    void SetUp() override
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<dbtest::TestDatabase>(GetParam(), true);
        session.LogonDatabase = db->logon();
        session.CreateMissing = false;
        session.LogOn();
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp skipped the test or stopped before LogOn, so the
        // session may not be open here.
        if (session.Connected())
            session.LogOff();
    }
    void exec(const QString &sql)
    {
        TOracleQuery q;
        q.Session = &session;
        q.SetSQLText(sql);
        q.Execute();
        session.Commit();
    }
    std::unique_ptr<dbtest::TestDatabase> db;
    // Declared after db and so destroyed before it: the session object is gone by the time the
    // database object goes.
    TOracleSession session;
};

TEST_P(TmaTablesTest, ANewDatabaseGetsEveryTable)
{
    ApplyMissingSchemaScripts(session);
    EXPECT_TRUE(UpdateRecorded(session, TelemetryTablesUpdate));
    for (const char *t : {"TAG_KIND", "NAME_KND", "NAME_DIVISION", "TMA_TU", "KVIT_OUT", "TRANS", "BAL_FORM",
                          "BALANS", "PRIBOR_SUB_KIND", "NAME_TRANSP", "NAME_TYPE", "COLORS", "NAME_CP"})
        EXPECT_TRUE(EngineTableExists(session, t)) << t;
    for (const char *c : {"QUALITY", "NUM_BUS", "REAL_INTERVAL", "ID_ACCESS_GR"})
        EXPECT_TRUE(ColumnExists(session, "MAIN", c)) << c;
    // The picker's control points are the signal table's.
    exec("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (7, 'ПС Северная', 2)");
    // The row went into CIM_NAME_CP alone. The join returns it only if NAME_CP and CIM_NAME_CP_V
    // both show control point 7.
    TOracleQuery q;
    q.Session = &session;
    q.SetSQLText("SELECT NAME_CP.NAME A, CIM_NAME_CP_V.NAME B FROM NAME_CP JOIN CIM_NAME_CP_V ON "
                 "NAME_CP.CP = CIM_NAME_CP_V.CP");
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldAsString("A"), q.FieldAsString("B"));
}

TEST_P(TmaTablesTest, ADispatchDatabaseOnlyRecordsTheUpdate)
{
    // Stops short of the telemetry update, so that the tables made by hand below are there before
    // it runs.
    for (const auto &s : SchemaScripts())
        if (s.Number < TelemetryTablesUpdate)
            ApplySchemaScript(session, s);
    // The dispatch system's own control point table and columns.
    exec("CREATE TABLE NAME_CP (CP INTEGER, NAME VARCHAR(100), DIVISION INTEGER)");
    exec("ALTER TABLE MAIN ADD COLUMN QUALITY INTEGER");
    exec("CREATE TABLE TAG_KIND (TAG INTEGER NOT NULL, KIND INTEGER NOT NULL)");
    exec("INSERT INTO TAG_KIND (TAG, KIND) VALUES (1, 5)");
    const TSchemaScript *script = SchemaScriptFor(TelemetryTablesUpdate);
    ASSERT_NE(script, nullptr);
    // The statements are worked out against the open session, so they are asked for after the
    // hand-made tables exist and before the script runs.
    const QStringList statements = SchemaStatements(*script, session);
    for (const QString &st : statements) {
        // The statement that must be missing depends on the engine: the NAME_CP view on
        // PostgreSQL, the QUALITY column on SQLite. The other pairings are not checked.
        EXPECT_FALSE(st.contains("VIEW NAME_CP", Qt::CaseInsensitive) &&
                     GetParam() == TDbEngine::PostgreSQL)
            << st.toStdString();
        EXPECT_FALSE(st.contains(" QUALITY ", Qt::CaseInsensitive) && GetParam() == TDbEngine::SQLite)
            << st.toStdString();
    }
    ApplySchemaScript(session, *script);
    EXPECT_TRUE(UpdateRecorded(session, TelemetryTablesUpdate));
    exec("INSERT INTO NAME_CP (CP, NAME, DIVISION) VALUES (1, 'КП', 1)");
    TOracleQuery q;
    q.Session = &session;
    q.SetSQLText("SELECT COUNT(*) FROM TAG_KIND");
    q.Execute();
    EXPECT_EQ(q.Field(0).AsInteger(), 1) << "rows of an existing table stay";
}

// Needs no database, so it is a plain TEST that runs once and not per engine.
TEST(TmaProcedures, TheServersProceduresAreRegistered)
{
    RegisterTelemetryProcedures();
    for (const char *p : {"REFRESH_TMA", "REFR_SW_LOCK", "REFR_LIMITS"})
        EXPECT_TRUE(StoredProcedureExists(p)) << p;
}

INSTANTIATE_TEST_SUITE_P(Engines, TmaTablesTest, DBTEST_ENGINES);
