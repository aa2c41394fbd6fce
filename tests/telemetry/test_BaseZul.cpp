// The hour sheet and archive readers, the server functions they use and the
// recalculation of the hour sheet, on both engines.

#include "TelemetryFixture.h"

#include "foundation/GridRoutines.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbServerFunctions.h"
#include "platform/db/OraclePackage.h"
#include "telemetry/BaseZul.h"
#include "telemetry/TmaProcedures.h"

#include <QTableWidget>

#include <cmath>

namespace
{

// Builds the same instants as qt() but as TDateTime. Rows are stored through qt() and read through
// at(), so both must keep the same year and month.
TDateTime at(int d, int h, int m = 0, int s = 0)
{
    return DateTimeFromQt(QDateTime(QDate(2026, 12, d), QTime(h, m, s)));
}

QDateTime qt(int d, int h, int m = 0, int s = 0)
{
    return QDateTime(QDate(2026, 12, d), QTime(h, m, s));
}

// Starts at row 1 because row 0 holds the titles, so a grid with only its title row gives an empty
// list.
QStringList column(const QTableWidget &g, int c)
{
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << GridCell(&g, r, c);
    return out;
}

// One recorded call. Arguments keep their order, so Args.value(0) is the address in these tests;
// value() on a list that is too short gives an invalid QVariant instead of reading past its end.
struct TCall {
    QString Name;
    QVariantList Args;
};

} // namespace

TEST(BaseZulRules, ArchiveStepsByListPosition)
{
    // Each pair is a list position and its step in minutes. Positions outside the list, 10 and -1
    // here, give 0 just as position 0 does.
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {3, 3},  {4, 5}, {5, 10},
                                         {8, 30}, {9, 60}, {10, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(BaseStepMinutes(c.first), c.second) << c.first;
}

TEST(BaseZulRules, HourDeltaOnlyTakesAPositiveStep)
{
    // An unset value, zero, a negative, NaN and text that is no number all fall back to one hour.
    EXPECT_DOUBLE_EQ(HourDeltaFrom(QVariant()), 1.0 / 24);
    EXPECT_DOUBLE_EQ(HourDeltaFrom(0.0), 1.0 / 24);
    EXPECT_DOUBLE_EQ(HourDeltaFrom(-0.5), 1.0 / 24);
    // Every ordered comparison with NaN is false, so a test for "not above zero" written as <= 0
    // would let it through.
    EXPECT_DOUBLE_EQ(HourDeltaFrom(std::nan("")), 1.0 / 24);
    EXPECT_DOUBLE_EQ(HourDeltaFrom(QStringLiteral("x")), 1.0 / 24);
    EXPECT_DOUBLE_EQ(HourDeltaFrom(1.0 / 48), 1.0 / 48);
}

TEST(BaseZulRules, DayEndOfARecalculationAfterMidnight)
{
    // The first argument is the end unless it falls on a later day than the second: 00:10 on the
    // 15th is cut back to 23:59:59 on the 14th. The tolerance of 1e-9 day is below 0.1 ms.
    EXPECT_NEAR(RecalcDayEnd(at(15, 0, 10), at(14, 23, 50)), at(14, 23, 59, 59), 1e-9);
    EXPECT_NEAR(RecalcDayEnd(at(14, 23, 55), at(14, 23, 50)), at(14, 23, 55), 1e-9);
}

TEST(BaseZulRules, QualityLettersOfTheLegend)
{
    EXPECT_EQ(QualityLetters(0), QString());
    // Letters come in ascending bit order, whatever order the bits are combined in: 16 | 1 gives Н
    // for 1 first, then К for 16.
    EXPECT_EQ(QualityLetters(1 | 2 | 16 | 32 | 64), QStringLiteral("НФКСП"));
    EXPECT_EQ(QualityLetters(4 | 8 | 128), QString()); // bits without a letter
    EXPECT_EQ(QualityLetters(16 | 1), QStringLiteral("НК"));
}

class BaseZulTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        // A skip in the base SetUp() leaves only that function, so it has to be asked for here
        // before anything else is prepared.
        TelemetryDbTest::SetUp();
        if (IsSkipped())
            return;
        RegisterTelemetryProcedures();
        grid.setColumnCount(5);
        // The readers keep row 0 and put their values below it, so the grid starts with the title
        // row alone.
        grid.setRowCount(1);
        SetGridCell(&grid, 0, 0, QStringLiteral("Дата Время"));
        // HourDelta is a global that tests change, so it is set to one hour both before and after
        // each test.
        HourDelta = 1.0 / 24;
    }
    void TearDown() override
    {
        // The fakes of recordCalls() hold the address of this fixture, which ends with the test,
        // so the procedures are registered anew here.
        RegisterTelemetryProcedures();
        HourDelta = 1.0 / 24;
        TelemetryDbTest::TearDown();
    }
    // The value and the operator number are QVariants so that a test can store NULL in either of
    // them.
    void hourRow(const QDateTime &t, const QVariant &v, qint64 q, int hand, const QVariant &tab)
    {
        run("INSERT INTO HOUR_REP (TMA, PAR_DATE_TIME, PAR_VALUE, QUALITY, F_HAND, OPERATOR_TABNUM) "
            "VALUES ('10000001', :T, :V, :Q, :H, :O)",
            {{"T", t}, {"V", v}, {"Q", q}, {"H", hand}, {"O", tab}});
    }
    // Enters a period in BASES and creates its table, numbered with two digits: 2 becomes BASE_02.
    // With create false the period is entered without a table.
    void archive(int n, const QDateTime &from, const QDateTime &to, bool create = true)
    {
        if (create)
            run(QStringLiteral(
                    "CREATE TABLE BASE_%1 (TMA VARCHAR(20), PAR_DATE_TIME TIMESTAMP, PAR_VALUE DOUBLE "
                    "PRECISION, QUALITY BIGINT)")
                    .arg(n, 2, 10, QLatin1Char('0')));
        run("INSERT INTO BASES (BASE_NUMBER, DATE_BEG, DATE_END) VALUES (:N, :B, :E)",
            {{"N", n}, {"B", from}, {"E", to}});
    }
    // The table must exist already, so archive() with the same number comes first. Both pad the
    // number alike.
    void archiveRow(int n, const QDateTime &t, double v, qint64 q = 0)
    {
        run(QStringLiteral("INSERT INTO BASE_%1 (TMA, PAR_DATE_TIME, PAR_VALUE, QUALITY) VALUES ('10000001', "
                           ":T, :V, :Q)")
                .arg(n, 2, 10, QLatin1Char('0')),
            {{"T", t}, {"V", v}, {"Q", q}});
    }
    // Fakes of the hour-sheet routines that record their calls.
    void recordCalls()
    {
        // The lambda copies the pointer in name, which stays valid after the loop because it
        // points to a string literal.
        for (const char *name : {"COUNT_INTEGRAL_TO_HOUR", "AVERAGE_TO_HOUR", "COUNT_BALANS_TO_HOUR",
                                 "AUTO_HOUR.ACCOUNT_BALANS"})
            RegisterStoredProcedure(QLatin1String(name),
                                    [this, name](TOracleSession &, const QVariantList &a) {
                                        // All fakes add to one list, so a test can compare the
                                        // order of calls across different routines.
                                        calls.push_back({QLatin1String(name), a});
                                        return QVariant(0);
                                    });
    }
    QTableWidget grid;
    std::vector<TCall> calls;
};

TEST_P(BaseZulTest, ServerFunctionsInStatements)
{
    // 115 is 1 + 2 + 16 + 32 + 64, the same bits as in the QualityLetters test, so the SQL
    // function and the C++ one must agree.
    EXPECT_EQ(text(base->ADatabase, "SELECT GETSTRQUALITY(115) FROM DUAL"), QStringLiteral("НФКСП"));
    EXPECT_EQ(text(base->ADatabase, "SELECT GETSTRQUALITY(NULL) FROM DUAL"), QString());
    // The seconds show that truncation clears them as well: 10:37:45 becomes 10:35:00 with 5
    // minutes and 10:00:00 with 60. A step of 0 leaves the time unchanged.
    run("INSERT INTO HOUR_REP (TMA, PAR_DATE_TIME) VALUES ('X', :T)", {{"T", qt(14, 10, 37, 45)}});
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText("SELECT TRUNC_MIN(PAR_DATE_TIME, 5) A, TRUNC_MIN(PAR_DATE_TIME, 60) B, "
                 "TRUNC_MIN(PAR_DATE_TIME, 0) C FROM HOUR_REP WHERE TMA = 'X'");
    q.Execute();
    EXPECT_EQ(q.FieldAsDate("A"), qt(14, 10, 35));
    EXPECT_EQ(q.FieldAsDate("B"), qt(14, 10, 0));
    EXPECT_EQ(q.FieldAsDate("C"), qt(14, 10, 37, 45));
    ReadHourDelta();
    EXPECT_NEAR(HourDelta, 1.0 / 24, 1e-12);
}

TEST_P(BaseZulTest, HourSheetRowsWithOperatorModeAndEmptyValues)
{
    run("INSERT INTO USER_PSW (TABNUM, NAME, ALLNAME) VALUES (5, 'ivanov', 'Иванов И.И.')");
    // Rows are stored out of time order, 11:00 before 10:00, so the order seen in the grid has to
    // come from the reader.
    hourRow(qt(14, 11), 12.5, 1, 1, 5);
    hourRow(qt(14, 10), QVariant(), 0, 0, QVariant());
    hourRow(qt(14, 12), 7.0, 16, 2, 99);        // an operator not in USER_PSW
    hourRow(qt(14, 14), 1.0, 0, 0, QVariant()); // after the period
    // Both ends of the period are included: the rows at 10:00 and 12:00 are shown, the one at
    // 14:00 is not.
    ReadHourSheetValues("10000001", &grid, at(14, 10), at(14, 12));
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(column(grid, 0),
              (QStringList{"14.12.2026 10:00:00", "14.12.2026 11:00:00", "14.12.2026 12:00:00"}));
    // A NULL value gives an empty cell, not a zero.
    EXPECT_EQ(column(grid, 1), (QStringList{"", "12.5", "7"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"", "Н", "К"}));
    EXPECT_EQ(column(grid, 3), (QStringList{" ", "По константе", "По графику"}));
    // Operator 99 has no entry in USER_PSW, yet his row stays and shows the same two blanks as a
    // row without an operator.
    EXPECT_EQ(column(grid, 4), (QStringList{"  ", "Иванов И.И.", "  "}));
    EXPECT_EQ(GridCell(&grid, 0, 0), QStringLiteral("Дата Время"));
    // A period without rows keeps the title row only.
    ReadHourSheetValues("10000001", &grid, at(1, 0), at(2, 0));
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST_P(BaseZulTest, ArchivesOlderFirstLastValueOfEachStepMissingTableReported)
{
    // The later archive is entered first, so the order of BASES rows cannot produce the expected
    // order of values.
    archive(2, qt(14, 12), qt(15, 0));
    archive(1, qt(14, 0), qt(14, 12));
    archive(7, qt(14, 0), qt(15, 0), false); // no such table
    archiveRow(1, qt(14, 10, 1), 1);
    archiveRow(1, qt(14, 10, 4), 2, 1);
    archiveRow(1, qt(14, 10, 6), 3);
    archiveRow(2, qt(14, 12, 30), 4);
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    // The 5 is minutes, not a list position, which would mean 10. The values at 10:01 and 10:04
    // share the step 10:00, where the last one, 2, wins with its own quality; 10:06 falls into
    // 10:05.
    ReadArchiveValues(5, "10000001", &grid, at(14, 0), at(14, 23));
    EXPECT_EQ(column(grid, 0),
              (QStringList{"14.12.2026 10:00:00", "14.12.2026 10:05:00", "14.12.2026 12:30:00"}));
    EXPECT_EQ(column(grid, 1), (QStringList{"2", "3", "4"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"Н", "", ""}));
    bool reported = false;
    // The missing table has to be named in a details dialog, while the values of the other two
    // archives are still delivered.
    for (const auto &a : answers.Asked())
        reported |= a.Kind == dkDetails && a.Text.contains("BASE_07");
    EXPECT_TRUE(reported);
    // Step 0: every stored value.
    ReadArchiveValues(0, "10000001", &grid, at(14, 0), at(14, 23));
    // The title row and all four stored values, with nothing merged.
    EXPECT_EQ(grid.rowCount(), 5);
}

TEST_P(BaseZulTest, HalfHourSheetSendsEverythingToTheAccountBalance)
{
    recordCalls();
    // A step of half an hour replaces the separate routines by a single call that takes the
    // address and the second argument unchanged.
    HourDelta = 1.0 / 48;
    RecalcHourSheet("10000001", 512, at(14, 10), at(14, 11));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Name, QStringLiteral("AUTO_HOUR.ACCOUNT_BALANS"));
    EXPECT_EQ(calls[0].Args.value(0).toString(), QStringLiteral("10000001"));
    EXPECT_EQ(calls[0].Args.value(1).toInt(), 512);
}

TEST_P(BaseZulTest, BalancesCollectedOnceInPriorityOrder)
{
    // B1 uses the parameter; the integral of B1 feeds B2; B3 uses both the
    // parameter and B1.
    auto balance = [this](const char *code, int prior, std::initializer_list<const char *> uses) {
        run("INSERT INTO BAL_FORM (BAL_CODE, PRIOR_) VALUES (:C, :P)", {{"C", code}, {"P", prior}});
        int n = 0;
        for (const char *u : uses)
            run("INSERT INTO BALANS (BAL_CODE, TMA, NUM) VALUES (:C, :T, :N)",
                {{"C", code}, {"T", u}, {"N", ++n}});
    };
    addParam("80000002", "Баланс 2", 12, 300);
    addParam("80000003", "Баланс 3", 12, 300);
    balance("80000001", 1, {"10000001"});
    balance("80000002", 3, {"60000001"});
    balance("80000003", 2, {"10000001", "80000001"});
    run("INSERT INTO INTEGRAL_TMA (TMA, I_TMA) VALUES ('60000001', '80000001')");
    // 80000003 is reached twice, directly and through 80000001, but must be listed once. 80000002
    // is reached only through the integral 60000001 and carries the WriteToEnd mark, shown as a
    // star.
    TPriorBalansList list = BalanceList("10000001");
    SortByPrior(list);
    QStringList order;
    for (const auto &e : list)
        order << e.TMA + (e.WriteToEnd ? "*" : "");
    EXPECT_EQ(order, (QStringList{"10000001", "80000001", "80000003", "80000002*"}));
    EXPECT_EQ(list[1].TMAI, QStringLiteral("60000001"));

    recordCalls();
    const TDateTime change = GetDBTime();
    // The integral of 80000001 has to be computed before 80000002, which is built on it, so the
    // calls follow the sorted list and each balance is followed by its integral.
    RecalcHourSheet("10000001", 512, at(14, 10), change);
    QStringList names;
    for (const auto &c : calls)
        names << c.Name + ":" + c.Args.value(0).toString();
    // The parameter itself has an average (fixture): only that is recomputed for it.
    EXPECT_EQ(names, (QStringList{"AVERAGE_TO_HOUR:70000001", "COUNT_BALANS_TO_HOUR:80000001",
                                  "COUNT_INTEGRAL_TO_HOUR:80000001", "COUNT_BALANS_TO_HOUR:80000003",
                                  "COUNT_BALANS_TO_HOUR:80000002"}));
}

TEST_P(BaseZulTest, AFailingRoutineIsReportedAndTheRestRuns)
{
    run("INSERT INTO BAL_FORM (BAL_CODE, PRIOR_) VALUES ('80000001', 1)");
    run("INSERT INTO BALANS (BAL_CODE, TMA, NUM) VALUES ('80000001', '10000001', 1)");
    run("INSERT INTO AVERAGE_TMA (TMA, A_TMA, DEPTH) VALUES ('70000002', '80000001', 5)");
    recordCalls();
    // Replaces one fake after recordCalls(), as the reverse order would put the recording one
    // back. This one only throws, so the failed call is absent from the recorded names.
    RegisterStoredProcedure("COUNT_BALANS_TO_HOUR", [](TOracleSession &, const QVariantList &) -> QVariant {
        throw EOracleError(20001, "ORA-20001: сбой");
    });
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    RecalcHourSheet("10000001", 512, at(14, 10), GetDBTime());
    EXPECT_TRUE(askedTexts().join("\n").contains("сбой"));
    QStringList names;
    for (const auto &c : calls)
        names << c.Name + ":" + c.Args.value(0).toString();
    // The average 70000002 depends on the balance that failed and is computed all the same.
    EXPECT_EQ(names, (QStringList{"AVERAGE_TO_HOUR:70000001", "AVERAGE_TO_HOUR:70000002"}));
}

// Runs the TEST_P cases once for each engine; the plain TEST cases above need no database and run
// once.
INSTANTIATE_TEST_SUITE_P(Engines, BaseZulTest, DBTEST_ENGINES);
