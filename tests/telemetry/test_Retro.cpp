// The retrospective frame: its time column, the quick 25 minutes, the end
// pulled back to the server clock and the loading in batches, on both engines.

#include "TelemetryFixture.h"

#include "foundation/GridRoutines.h"
#include "foundation/vexUtils.h"
#include "platform/db/OraclePackage.h"
#include "telemetry/BaseZul.h"
#include "telemetry/Retro.h"
#include "telemetry/TmaProcedures.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>

namespace
{

TDateTime at(int d, int h, int m = 0)
{
    return DateTimeFromQt(QDateTime(QDate(2026, 12, d), QTime(h, m)));
}

} // namespace

class RetroTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        if (IsSkipped())
            return;
        // The lambda reads server when the frame asks for the time, so a test can move the clock
        // after SetUp. Both hooks are in place before the frame is built.
        TFrRetro::ServerClock() = [this] { return server; };
        RegisterStoredProcedure("RMT_QUERY.RETRO", [this](TOracleSession &, const QVariantList &a) {
            batches.push_back(a);
            // Two parameters: a title row on the first batch, then one value per step.
            QStringList out;
            // One string per parameter, its fields ended by "|". Five arguments mean the first
            // batch and put a title in front; four give values alone. The values are p * 100 + i,
            // so 0, 1, 2 belong to the first parameter and 100, 101, 102 to the second, and a cell
            // shows which column and step it came from.
            for (int p = 0; p < 2; ++p) {
                QString s = a.size() > 4 ? QStringLiteral("Параметр %1|").arg(p + 1) : QString();
                for (int i = 0; i < 3; ++i)
                    s += QString::number(p * 100 + i) + "|";
                out << s + "\r\n";
            }
            return QVariant(out);
        });
        frame = std::make_unique<TFrRetro>();
    }
    void TearDown() override
    {
        // The frame goes first, while its clock and procedure still exist. Both hooks captured
        // this fixture, so they have to be replaced before it is destroyed. After a skipped SetUp
        // the pointer is null and reset does nothing.
        frame.reset();
        TFrRetro::ServerClock() = [] { return GetDBTime(); };
        RegisterTelemetryProcedures();
        TelemetryDbTest::TearDown();
    }
    void period(TDateTime from, TDateTime to, int interval)
    {
        const QDateTime f = DateTimeToQt(from), t = DateTimeToQt(to);
        frame->DPFrom->setDate(f.date());
        frame->TPFrom->setTime(f.time());
        frame->DPTo->setDate(t.date());
        frame->TPTo->setTime(t.time());
        // The interval is a position in the combo box, not a number of minutes: 8 gives hourly
        // steps and 0 gives one-minute steps.
        frame->CBInterval->setCurrentIndex(interval);
    }
    QStringList times() const
    {
        QStringList out;
        for (int r = 1; r < frame->SGRetro->rowCount(); ++r)
            out << GridCell(frame->SGRetro, r, 0);
        return out;
    }
    TDateTime server = at(16, 0);
    std::vector<QVariantList> batches;
    std::unique_ptr<TFrRetro> frame;
};

TEST_P(RetroTest, ADayEndRowClosesTheFirstDay)
{
    // Five hourly times lie between 22:00 and 02:00, but six rows are expected: midnight is listed
    // twice, as 24:00 of the 14th and as 00:00 of the 15th.
    period(at(14, 22), at(15, 2), 8);
    frame->SetId(9);
    EXPECT_EQ(times(), (QStringList{"14.12.26 22:00", "14.12.26 23:00", "14.12.26 24:00", "15.12.26 00:00",
                                    "15.12.26 01:00", "15.12.26 02:00"}));
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].value(0).toInt(), 9);
    EXPECT_EQ(batches[0].value(3).toInt(), 60);
    EXPECT_EQ(batches[0].value(4).toString(), QStringLiteral("T"));
    EXPECT_EQ(frame->SGRetro->columnCount(), 3);
    EXPECT_EQ(GridCell(frame->SGRetro, 0, 1), QStringLiteral("Параметр 1"));
    EXPECT_EQ(GridCell(frame->SGRetro, 1, 2), QStringLiteral("100"));
    EXPECT_EQ(frame->FrD, 1);
    // The titles are fitted: no narrower than 40, the title row as high as its lines.
    const QFontMetrics fm(frame->SGRetro->font());
    QString lines;
    const int n = WrapTextToWidth(QStringLiteral("Параметр 1"), frame->SGRetro->columnWidth(1), fm, 5, lines);
    EXPECT_GE(frame->SGRetro->columnWidth(1), 40);
    ASSERT_GT(n, 0);
    EXPECT_LE(n, 3);
    // With a font height of 16, one line gives 16 + 8 = 24 and two lines give 2 * 16 + 10 = 42.
    EXPECT_EQ(frame->SGRetro->rowHeight(0), n == 1 ? fm.height() + fm.height() / 2 : n * fm.height() + 10);
}

TEST_P(RetroTest, QuickLookIsTheLastTwentyFiveMinutesAtOneMinute)
{
    server = at(14, 10, 30);
    // An hourly period two weeks earlier; with the button down it must be ignored in favour of the
    // clock.
    period(at(1, 0), at(2, 0), 8);
    frame->sb25min->setChecked(true);
    frame->sb25minClick();
    EXPECT_EQ(frame->sb25min->toolTip(), QStringLiteral("Смотреть данные за последние 25 мин."));
    frame->SBFNDNowClick();
    EXPECT_EQ(frame->Interval, 1);
    // The times are compared as fractions of a day, so 1e-7 allows about 9 milliseconds.
    EXPECT_NEAR(frame->DateBegin, at(14, 10, 5), 1e-7);
    EXPECT_NEAR(frame->DateEnd, at(14, 10, 30), 1e-7);
    EXPECT_EQ(times().first(), QStringLiteral("14.12.26 10:05"));
}

TEST_P(RetroTest, AnEndInTheFutureIsPulledBack)
{
    server = at(14, 10, 30);
    period(at(14, 6), at(20, 0), 8);
    frame->SBFNDNowClick();
    // The end lands on 10:00 and not on the clock's 10:30, because the hourly steps start at 06:00
    // and the last whole one before the clock is 10:00.
    EXPECT_NEAR(frame->DateEnd, at(14, 10), 1e-7);
    EXPECT_EQ(frame->DPTo->date(), QDate(2026, 12, 14));
    EXPECT_EQ(times().last(), QStringLiteral("14.12.26 10:00"));
}

TEST_P(RetroTest, TwentySevenRowsThenTwentyFiveMorePerPageDown)
{
    period(at(14, 10), at(14, 11, 39), 0); // 100 one-minute steps
    frame->SBFNDNowClick();
    // 100 steps and the title row. Row r shows 10:00 plus r - 1 minutes, which is why row 51 is
    // 10:50 and row 100 is 11:39.
    EXPECT_EQ(frame->RowCount_, 101);
    EXPECT_EQ(frame->SGRetro->rowCount(), 27);
    frame->SGRetro->setCurrentCell(26, 0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the second batch can be counted at once.
    // The current cell was put on the last loaded row first.
    QApplication::sendEvent(frame->SGRetro, &down);
    EXPECT_EQ(frame->SGRetro->rowCount(), 52);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].size(), 4) << "later batches ask without titles";
    EXPECT_EQ(GridCell(frame->SGRetro, 51, 0), QStringLiteral("14.12.26 10:50"));
    // Expanded: every row at once and no batches by key.
    frame->SBMax->setChecked(true);
    frame->SBFNDNowClick();
    EXPECT_EQ(frame->SGRetro->rowCount(), 101);
    QTableWidget copy;
    frame->UpdateSGPrint(&copy, 0);
    EXPECT_EQ(copy.rowCount(), 101);
    EXPECT_EQ(GridCell(&copy, 100, 0), QStringLiteral("14.12.26 11:39"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RetroTest, DBTEST_ENGINES);
