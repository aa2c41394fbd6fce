/*
 * Exercises named timing counters under a hand-set clock, and the window that shows their report.
 * S_First opens a period, S_Begin and S_End time a slot of StatRecord within it, and S_Quit closes
 * the period and fills FBase with the lines that StatReportLines builds. S_Work holds the depth of
 * open periods. All of this is global state, so the fixture resets it around each of its tests and
 * points TempTmpFileName into a temporary directory.
 */
#include "foundation/BaseOfEd.h"

#include "foundation/TempTmp.h"
#include "platform/vcl/FontMap.h"

#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The clock and the slot sums count in days, so one millisecond is 1/86400000 of a day.
constexpr double MSec = 1.0 / 86400000.0;

// A hand-driven clock; the counters start from a clean state.
class TimingCounters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedTempTmp = TempTmpFileName;
        TempTmpFileName = dir.filePath("Temp.tmp");
        // S_First clears the slots only when no period is open, so the depth must be zero before
        // the call. It then opens a period itself, hence the second reset.
        S_Work = 0;
        S_First(); // clears every slot
        S_Work = 0;
        now = 0.5; // noon
        StatClock = [this] { return now; };
    }
    void TearDown() override
    {
        // The lambda captures this fixture, so it must be dropped before the fixture is destroyed.
        StatClock = nullptr;
        S_Work = 0;
        FreeFBase();
        TempTmpFileName = savedTempTmp;
    }

    QTemporaryDir dir;
    QString savedTempTmp;
    double now = 0;
};

} // namespace

TEST_F(TimingCounters, OutsideAPeriodNothingHappens)
{
    EXPECT_EQ(S_Begin("miFOpenLoc", -1), -1);
    EXPECT_EQ(S_Begin("", 3), -1);
    now += 1000 * MSec;
    S_End("miFOpenLoc", -1);
    S_End("", 3);
    S_Quit();
    EXPECT_EQ(S_Work, 0);
    for (const TStatRecord &r : StatRecord) {
        EXPECT_TRUE(r.S_Name.isEmpty());
        EXPECT_EQ(r.S_Num, 0);
        EXPECT_EQ(r.S_Time, 0);
    }
    EXPECT_TRUE(StatReportLines().isEmpty());
}

TEST_F(TimingCounters, RunsOfOneNameAreCountedAndSummed)
{
    S_First();
    int i = S_Begin("Взять из..", -1);
    EXPECT_EQ(i, 0);
    // SaveToSrv runs across both rounds of the other counter: 1500 + 1505 ms gives 3005 ms for
    // each, but with counts of 1 and 2.
    EXPECT_EQ(S_Begin("SaveToSrv", -1), 1);
    now += 1500 * MSec;
    S_End("", i);
    EXPECT_EQ(S_Begin("Взять из..", -1), 0);
    now += 1505 * MSec;
    S_End("Взять из..", -1); // by name
    S_End("SaveToSrv", 1);
    S_End("нет такого", -1); // unknown name: nothing
    S_Quit();
    EXPECT_EQ(S_Work, 0);

    const QStringList expected = {
        QStringLiteral("Взять из..                     | 00002 | 00:00:03.005"),
        QStringLiteral("SaveToSrv                      | 00001 | 00:00:03.005"),
    };
    EXPECT_EQ(StatReportLines(), expected);
    ASSERT_NE(FBase, nullptr) << "the report goes to the timing window";
    ASSERT_EQ(FBase->lbStat->count(), 2);
    EXPECT_EQ(FBase->lbStat->item(0)->text(), expected[0]);
    EXPECT_EQ(FBase->lbStat->item(1)->text(), expected[1]);

    // The next period starts from nothing.
    S_First();
    EXPECT_TRUE(StatReportLines().isEmpty());
    EXPECT_EQ(StatRecord[0].S_Num, 0);
}

TEST_F(TimingCounters, ReportLineFormat)
{
    struct Case {
        QString name;
        int num;
        qint64 ms;
        QString line;
    };
    // The cases reach the edges of the format: a count above five digits and a name of 32
    // characters are not cut, and the hours wrap at a day, so 25 hours print as 01:00:00.000.
    const Case cases[] = {
        {"    Add_Hint", 7, 45, "    Add_Hint                   | 00007 | 00:00:00.045"},
        {"UpdateMapSrv", 123456, (3600 + 2 * 60 + 3) * 1000 + 120,
         "UpdateMapSrv                   | 123456 | 01:02:03.120"},
        {QString(32, 'x'), 0, 0, QString(32, 'x') + " | 00000 | 00:00:00.000"},
        {"SaveMapImgSrv", 1, 25 * 3600 * 1000, "SaveMapImgSrv                  | 00001 | 01:00:00.000"},
    };
    for (const Case &c : cases) {
        // Slot 0 is overwritten for each case and slot 1 has no name, so the report is a single
        // line.
        StatRecord[0].S_Name = c.name;
        StatRecord[0].S_Num = c.num;
        StatRecord[0].S_Time = c.ms * MSec;
        EXPECT_EQ(StatReportLines(), QStringList{c.line});
    }
}

TEST_F(TimingCounters, CountersByIndexAreTimedButNotListed)
{
    S_First();
    EXPECT_EQ(S_Begin("a", -1), 0);
    EXPECT_EQ(S_Begin("zzz", 5), 5) << "a slot index wins over the name";
    EXPECT_TRUE(StatRecord[5].S_Name.isEmpty());
    now += 20 * MSec;
    S_End("", 5);
    S_End("", 0);
    EXPECT_EQ(StatRecord[5].S_Num, 1);
    // Adding to 0.5 and subtracting again loses low bits; 1e-12 of a day is about 86 ns.
    EXPECT_NEAR(StatRecord[5].S_Time, 20 * MSec, 1e-12);

    // A slot past the first free one is never listed.
    StatRecord[7].S_Name = "hidden";
    // The new name takes slot 1, the first one without a name. The listing then ends at the
    // unnamed slot 2, so neither slot 5 nor slot 7 appears.
    EXPECT_EQ(S_Begin("b", -1), 1);
    S_End("b", 1);
    S_Quit();
    ASSERT_EQ(StatReportLines().size(), 2);
    EXPECT_TRUE(StatReportLines()[0].startsWith("a "));
    EXPECT_TRUE(StatReportLines()[1].startsWith("b "));

    // Out-of-range slots given to S_End do nothing.
    S_First();
    S_End("", 201);
    S_End("", -1);
    S_Quit();
}

TEST_F(TimingCounters, NameBeyondTheLastSlotIsNotTimed)
{
    S_First();
    for (int i = 0; i < StatRecordCount; ++i)
        ASSERT_EQ(S_Begin(QString("n%1").arg(i), -1), i);
    EXPECT_EQ(S_Begin("extra", -1), -1);
    now += 5 * MSec;
    S_End("extra", -1);
    // Runs are counted by S_End, so counters that were begun but not ended stay at 0.
    for (const TStatRecord &r : StatRecord)
        EXPECT_EQ(r.S_Num, 0);
    // A full table refuses new names but still finds those it holds.
    EXPECT_EQ(S_Begin("n200", -1), 200);
    S_End("n200", -1);
    EXPECT_EQ(StatRecord[200].S_Num, 1);
    S_Quit();
    EXPECT_EQ(StatReportLines().size(), StatRecordCount);
}

TEST_F(TimingCounters, PeriodsNest)
{
    S_First();
    S_Begin("outer", -1);
    S_First(); // inner: counts only
    EXPECT_EQ(StatRecord[0].S_Name, "outer");
    now += 10 * MSec;
    S_End("outer", -1);
    // Closing the inner period already writes the report, although the depth drops from 2 to 1 and
    // not to 0.
    S_Quit();
    EXPECT_EQ(S_Work, 1) << "the outer period stays open";
    ASSERT_NE(FBase, nullptr);
    ASSERT_EQ(FBase->lbStat->count(), 1);
    EXPECT_EQ(FBase->lbStat->item(0)->text(), "outer                          | 00001 | 00:00:00.010");

    S_Begin("more", -1);
    S_End("more", -1);
    S_Quit();
    EXPECT_EQ(S_Work, 0);
    // Two rows, not three: the list is refilled rather than appended to.
    EXPECT_EQ(FBase->lbStat->count(), 2);
    S_Quit();
    EXPECT_EQ(S_Work, 0);
}

TEST_F(TimingCounters, RealClockGivesNonNegativeSums)
{
    StatClock = nullptr;
    const double t0 = StatTimeOfDay();
    EXPECT_GE(t0, 0.0);
    EXPECT_LT(t0, 1.0 + 1.0 / 24);
    S_First();
    double sum = 0;
    for (int run = 0; run < 3; ++run) {
        const int i = S_Begin("real", -1);
        const double before = StatRecord[i].S_Time;
        S_End("", i);
        EXPECT_GE(StatRecord[i].S_Time, before);
        sum = StatRecord[i].S_Time;
    }
    EXPECT_GE(sum, 0.0);
    EXPECT_EQ(StatRecord[0].S_Num, 3);
    EXPECT_GE(StatTimeOfDay(), t0);
    S_Quit();
}

TEST_F(TimingCounters, WindowKeepsItsBoundsAndUsesAFixedFont)
{
    TFBase *form = EnsureFBase();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(EnsureFBase(), form);
    EXPECT_EQ(form->windowTitle(), "FBase");
    EXPECT_TRUE(form->isWindow());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->lbStat->font().family(), mapFontFamily("Courier New Cyr"));
    EXPECT_TRUE(QFontInfo(form->lbStat->font()).fixedPitch());

    // The bounds must outlive the window object: it is destroyed next, and a new one has to come
    // up at the same place.
    form->setGeometry(50, 60, 300, 200);
    FreeFBase();
    EXPECT_EQ(FBase, nullptr);

    form = EnsureFBase();
    EXPECT_EQ(form->geometry(), QRect(50, 60, 300, 200));

    // Owned by a window: dies with it and clears the global.
    FreeFBase();
    {
        QWidget owner;
        TFBase *owned = EnsureFBase(&owner);
        EXPECT_EQ(owned->parent(), &owner);
        EXPECT_TRUE(owned->isWindow());
    }
    EXPECT_EQ(FBase, nullptr);
}

// Left alive at the end: the application's exit frees it.
TEST(TimingWindow, SurvivesUntilTheApplicationEnds)
{
    static QTemporaryDir stateDir; // outlives the application
    TempTmpFileName = stateDir.filePath("Temp.tmp");
    EXPECT_NE(EnsureFBase(), nullptr);
}
