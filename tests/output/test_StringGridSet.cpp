/*
 * Checks the rounding and token routines behind the sheets, then the loading of day and hour
 * sheets into a grid. The sheet tests run once per database engine: SetUp logs a session on to a
 * test database and registers doubles for the two sheet functions. A test puts bar-separated
 * strings in Result, calls a loader, and then reads the cells and their qualities from the grid.
 * Asked holds the parameters of the latest call to a double, so it must be checked before the next
 * load.
 */
#include "platform/db/DbTestEngines.h"

#include "foundation/GridRoutines.h"
#include "output/StringGridSet.h"
#include "platform/db/OraclePackage.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace
{

TEST(SheetRoutines, RoundToDigitsRoundsHalvesAwayFromZero)
{
    struct Case {
        int Digits;
        double X, Want;
    };
    // 1.125 is exact in binary and so a true half, while 2.0005 is not, yet it must still round up
    // to 2.001. With 0 digits -2.5 gives -3, not the even neighbour -2.
    for (const Case &c : {Case{2, -1.125, -1.13}, Case{2, 1.125, 1.13}, Case{3, 2.0005, 2.001}, Case{0, 2.5, 3},
                          Case{0, -2.5, -3}, Case{1, 0.04, 0}, Case{3, 33.3333333, 33.333}})
        EXPECT_DOUBLE_EQ(RoundToDigits(c.Digits, c.X), c.Want) << c.X;
}

// CutToken shortens its argument: each call removes the token and the bar after it. Two adjacent
// bars give an empty token, and a rest without a bar is returned whole and leaves the string
// empty.
TEST(SheetRoutines, CutTokenTakesTheTextBeforeTheBar)
{
    QString s = QStringLiteral("Ввод 1|10.5||x");
    EXPECT_EQ(CutToken(s), QStringLiteral("Ввод 1"));
    EXPECT_EQ(CutToken(s), QStringLiteral("10.5"));
    EXPECT_EQ(CutToken(s), QString());
    EXPECT_EQ(s, QStringLiteral("x"));
    EXPECT_EQ(CutToken(s), QStringLiteral("x"));
    EXPECT_TRUE(s.isEmpty());
}

// The sheet functions of the database, doubled: they give the strings the
// test sets and remember what they were asked.
class SheetTest : public ::testing::TestWithParam<TDbEngine>
{
protected:
    // Declared before the session and therefore destroyed after it.
    std::unique_ptr<dbtest::TestDatabase> db;
    TOracleSession session;
    QTableWidget grid;
    // Static because the registered lambda captures nothing and has no fixture object to reach.
    // The value outlives a test, so each test sets Result before it loads a sheet.
    static inline QStringList Result;
    static inline QVariantList Asked;
    void SetUp() override
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<dbtest::TestDatabase>(GetParam());
        session.LogonDatabase = db->logon();
        session.LogOn();
        for (const char *name : {"RMT_QUERY.DAYSHEET", "RMT_QUERY.HOURSHEET"})
            RegisterStoredProcedure(QString::fromLatin1(name), [](TOracleSession &, const QVariantList &p) {
                Asked = p;
                return QVariant(Result);
            });
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped, so the session may not have been
        // connected.
        if (session.Connected())
            session.LogOff();
    }
    // Both ends are included: row(1, 0, 7) gives eight cells.
    QStringList row(int r, int from, int to)
    {
        QStringList out;
        for (int c = from; c <= to; ++c)
            out << GridCell(&grid, r, c);
        return out;
    }
};

TEST_P(SheetTest, DaySheetComputesDifferencesAndPercentages)
{
    // Each string is a name followed by up to three values. The last one has no bar at all and
    // must still give a row with its name.
    Result = {QStringLiteral("Ввод 1|100|150|120|"), QStringLiteral("Ввод 2|0|40|"),
              QStringLiteral("Ввод 3|10|нет|5|"), QStringLiteral("Ввод 4|x|30|"), QStringLiteral("Итог")};
    LoadDaySheet(session, 7, 2, 46000, &grid);
    EXPECT_EQ(Asked, (QVariantList{7, 46000.0, 0})); // sheet 2 is asked as 0
    // One heading row and five rows of data.
    ASSERT_EQ(grid.rowCount(), 6);
    // Columns 4 and 5 are 150 - 100 = 50 and 50 of 100 = 50 %. Columns 6 and 7 are 150 - 120 = 30
    // and 30 of 150 = 20 %.
    EXPECT_EQ(row(1, 0, 7), (QStringList{"Ввод 1", "100", "150", "120", "50", "50", "30", "20"}));
    // Two values: column 3 empty, the difference, no percentage of a zero.
    EXPECT_EQ(row(2, 0, 7), (QStringList{"Ввод 2", "0", "40", "", "40", "", "", ""}));
    // Column 2 not a number: nothing computed.
    EXPECT_EQ(row(3, 4, 7), (QStringList{"", "", "", ""}));
    // Column 1 not a number: its two columns skipped.
    EXPECT_EQ(row(4, 4, 7), (QStringList{"", "", "", ""}));
    EXPECT_EQ(row(5, 0, 1), (QStringList{"Итог", ""}));
}

TEST_P(SheetTest, DaySheetZeroKeepsTheQualityOfEveryValue)
{
    // For sheet 0 the name is followed by groups of three: address, quality, value. The third
    // address is longer than ten characters and comes back cut to 1234567890.
    Result = {QStringLiteral("Ввод|10000001|0|5|10000002|x|7|12345678901234|1024|9")};
    LoadDaySheet(session, 7, 0, 46000, &grid);
    EXPECT_EQ(row(1, 0, 4), (QStringList{"Ввод", "5", "7", "9", "2"}));
    TQualityVal q;
    ASSERT_TRUE(CellQuality(&grid, 1, 1, q));
    EXPECT_EQ(q.TMA, QStringLiteral("10000001"));
    EXPECT_EQ(q.Quality, 0);
    ASSERT_TRUE(CellQuality(&grid, 1, 2, q));
    EXPECT_EQ(q.Quality, 0); // "x" is no number
    ASSERT_TRUE(CellQuality(&grid, 1, 3, q));
    EXPECT_EQ(q.TMA, QStringLiteral("1234567890"));
    EXPECT_EQ(q.Quality, 1024);
}

TEST_P(SheetTest, HourSheetRowsRunFromMidnightToTwentyFour)
{
    // The first string is the row count, and each further one is a column. After the heading,
    // address and type come groups of row=value, quality and hand flag: 1=5.5|0|1 puts 5.5 in row
    // 1 with F_Hand set. Row 99 lies outside the 26 rows and must not enlarge the grid.
    Result = {QStringLiteral("26"), QStringLiteral("0=Ток|10000001|T|1=5.5|0|1|25=7|4096|0|99=1|0|0|"),
              QStringLiteral("0=Напряжение|30000001|T|2=8|0|0|-1=4|0|0|3=9|0|0|")};
    LoadHourSheet(session, 3, 46000, false, &grid, 1.0 / 24);
    EXPECT_EQ(Asked, (QVariantList{3, 46000}));
    ASSERT_EQ(grid.rowCount(), 26);
    EXPECT_EQ(GridCell(&grid, 0, 0), QStringLiteral("Время"));
    EXPECT_EQ(GridCell(&grid, 1, 0), QStringLiteral(" 00:00"));
    EXPECT_EQ(GridCell(&grid, 24, 0), QStringLiteral(" 23:00"));
    // Row r shows (r - 1) steps after midnight, and the last one must read 24:00 rather than wrap
    // to 00:00.
    EXPECT_EQ(GridCell(&grid, 25, 0), QStringLiteral(" 24:00"));
    EXPECT_EQ(row(0, 1, 2), (QStringList{"Ток", "Напряжение"}));
    EXPECT_EQ(GridCell(&grid, 1, 1), QStringLiteral("5.5"));
    EXPECT_EQ(GridCell(&grid, 25, 1), QStringLiteral("7"));
    EXPECT_EQ(GridCell(&grid, 2, 2), QStringLiteral("8"));
    EXPECT_EQ(GridCell(&grid, 3, 2), QString()); // after a negative row number the column ends
    TQualityVal q;
    ASSERT_TRUE(CellQuality(&grid, 0, 1, q));
    EXPECT_EQ(q.Quality, 0);
    ASSERT_TRUE(CellQuality(&grid, 0, 2, q));
    EXPECT_EQ(q.Quality, 4096); // an address not starting with 1 or 2
    ASSERT_TRUE(CellQuality(&grid, 1, 1, q));
    EXPECT_EQ(q.F_Hand, 1);
    // Row 5 is named by no group of this column, yet its cell carries a quality.
    ASSERT_TRUE(CellQuality(&grid, 5, 1, q));
    EXPECT_EQ(q.Quality, 1024);
    // Another step asks the function without the hourly flag.
    Result = {QStringLiteral("3")};
    LoadHourSheet(session, 3, 46000, true, &grid, 0.5 / 24);
    EXPECT_EQ(Asked, (QVariantList{3, 46000, false}));
    EXPECT_EQ(GridCell(&grid, 2, 0), QStringLiteral(" 00:30"));
}

TEST_P(SheetTest, HourSheetWithoutARowCountHasOneRow)
{
    // Text, a negative number and an empty string are all unusable counts. The heading row
    // remains, and the column heading is still written to it.
    for (const char *first : {"много", "-4", ""}) {
        Result = {QString::fromUtf8(first), QStringLiteral("0=Ток|10000001|T|")};
        LoadHourSheet(session, 3, 46000, false, &grid, 1.0 / 24);
        EXPECT_EQ(grid.rowCount(), 1) << first;
        EXPECT_EQ(GridCell(&grid, 0, 1), QStringLiteral("Ток"));
    }
}

TEST_P(SheetTest, MissingFunctionRaisesWithTheStatement)
{
    // This session has no logon data and is not logged on, unlike the one of the fixture.
    TOracleSession other;
    EXPECT_THROW(LoadDaySheet(other, 1, 0, 46000, &grid), EOracleError);
}

INSTANTIATE_TEST_SUITE_P(Engines, SheetTest, DBTEST_ENGINES);

} // namespace
