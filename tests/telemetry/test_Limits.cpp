// The limits dialog "Допуски" on both engines: loading, typing, rows, the
// criterion parameter, copying between parameters and saving.

#include "TelemetryFixture.h"

#include "foundation/GridRoutines.h"
#include "platform/db/OraclePackage.h"
#include "telemetry/Limits.h"
#include "telemetry/TmaProcedures.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

// Drives the limits dialog through its menu and key handlers and compares three things: the grid,
// the LIMIT_RANGE and DYN_LIMIT tables, and the calls to REFR_LIMITS. SetTMA loads a parameter,
// row() types into the grid, miSaveClick or FormClose writes, and stored() reads back. The fixture
// replaces the parameter picker and the refresh procedure with lambdas that record their
// arguments, so no second dialog is needed. A plain test at the end covers the grid helpers
// without a database.
class LimitsTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        if (IsSkipped())
            return;
        refreshCalls.clear();
        // Notes the arguments as "parameter/criterion" instead of refreshing anything, so a test
        // can check both whether the call was made and with what.
        RegisterStoredProcedure("REFR_LIMITS", [this](TOracleSession &, const QVariantList &p) {
            refreshCalls << p.value(0).toString() + "/" + p.value(1).toString();
            return QVariant();
        });
        dlg = std::make_unique<TfmLimits>();
        // Answers at once with 10000002 and keeps the start address it was handed. The returned
        // name is what the criterion label shows until the parameter is loaded again.
        dlg->PickParameter = [this](const QString &, const QString &start, QString &tma, QString &name) {
            pickStart = start;
            tma = "10000002";
            name = "ПС Южная Ток Б";
            return true;
        };
    }
    // The recording procedure captures this fixture and must not be called once it is gone, so the
    // telemetry procedures are registered again before the base class cleans up.
    void TearDown() override
    {
        dlg.reset();
        RegisterTelemetryProcedures();
        TelemetryDbTest::TearDown();
    }
    // Cells are joined with commas, so an empty row reads ",,,,". A typed decimal comma would look
    // like a cell border here, which is why values such as 2,5 are compared after loading them
    // back as 2.5.
    QStringList grid()
    {
        QStringList out;
        for (int r = 0; r < dlg->StringGrid1->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << GridCell(dlg->StringGrid1, r, c);
            out << cells.join(',');
        }
        return out;
    }
    // Writes cells directly and adds a row where needed. It bypasses AcceptKey, the handler that
    // checks a typed character and enables the Save button.
    void row(int r, const QStringList &cells)
    {
        if (dlg->StringGrid1->rowCount() <= r)
            dlg->StringGrid1->setRowCount(r + 1);
        for (int c = 0; c < cells.size(); ++c)
            SetGridCell(dlg->StringGrid1, r, c, cells[c]);
    }
    // Reads limits back as numbers, ordered by criterion. QString::number writes a point whatever
    // the locale, so a stored 2,5 shows up as "2.5".
    QStringList stored(const QString &tma)
    {
        QStringList out;
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText("SELECT CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM FROM LIMIT_RANGE WHERE TMA = :T "
                     "ORDER BY CRITERION");
        q.SetVariable("T", tma);
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            QStringList r;
            for (int i = 0; i < 5; ++i)
                r << QString::number(q.Field(i).AsFloat());
            out << r.join(',');
        }
        return out;
    }
    std::unique_ptr<TfmLimits> dlg;
    QStringList refreshCalls;
    QString pickStart;
};

TEST_P(LimitsTest, SaveWithCriterionAndWithout)
{
    dlg->SetTMA("10000001");
    EXPECT_EQ(grid(), QStringList{",,,,"}) << "one empty row";
    EXPECT_EQ(dlg->lbCriterion->text(), "<Не установлен>");
    row(0, {"1", "-5", "0", "90", "100"});
    row(1, {"2,5", "1", "2", "3", "4"});
    row(2, {"", "", "", "", ""});
    dlg->miCriterionClick();
    EXPECT_EQ(dlg->lbCriterion->text(), "10000002 ПС Южная Ток Б");
    ASSERT_TRUE(dlg->miSaveClick());
    EXPECT_FALSE(dlg->tbSave->isEnabled());
    EXPECT_EQ(stored("10000001"), (QStringList{"1,-5,0,90,100", "2.5,1,2,3,4"})) << "the empty row is skipped";
    EXPECT_EQ(text(base->ADatabase, "SELECT CRIT_TMA FROM DYN_LIMIT WHERE TMA = '10000001'"), "10000002");
    EXPECT_EQ(refreshCalls, QStringList{"10000001/10000002"});

    dlg->SetTMA("10000001");
    EXPECT_EQ(grid(), (QStringList{"1,-5,0,90,100", "2.5,1,2,3,4"}));
    // Just the beginning is compared, because the name now comes from the database and not from
    // the picker.
    EXPECT_TRUE(dlg->lbCriterion->text().startsWith("10000002 ПС Южная "));
    // The queued answer confirms removing the criterion. The DYN_LIMIT row disappears with the
    // following save, and REFR_LIMITS is not called, as there is no criterion to hand over.
    answers.Queue(mrYes);
    dlg->miCancCriterionClick();
    refreshCalls.clear();
    ASSERT_TRUE(dlg->miSaveClick());
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM DYN_LIMIT"), 0);
    EXPECT_TRUE(refreshCalls.isEmpty()) << "no criterion, no refresh";
}

TEST_P(LimitsTest, WrongCellIsNamedAndKept)
{
    run("INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) VALUES ('10000001', 0, 1, 2, 3, 4)");
    dlg->SetTMA("10000001");
    row(0, {"0", "1", "x'", "3", "4"});
    // row() does not pass through the key handler, so the test enables Save itself to mark the
    // grid as changed before closing.
    dlg->tbSave->setEnabled(true);
    // Yes means save, but the save fails on "x'", so FormClose returns false and the dialog stays
    // open. The last box is the cell error, with row and column counted and named as the user sees
    // them.
    answers.Queue(mrYes);
    EXPECT_FALSE(dlg->FormClose());
    EXPECT_EQ(answers.LastAsked().Text, "Строка 1, столбец \"Min Ном.\": \"x'\" не является числом!");
    EXPECT_EQ(grid(), QStringList{"0,1,x',3,4"}) << "the dialog keeps what was typed";
    EXPECT_EQ(stored("10000001"), QStringList{"0,1,2,3,4"});

    row(0, {"0", "1", "", "3", "4"});
    // No drops the changes: closing succeeds, the grid goes back to one empty row and the table
    // keeps its old values.
    answers.Queue(mrNo);
    EXPECT_TRUE(dlg->FormClose());
    EXPECT_EQ(grid(), QStringList{",,,,"});
    EXPECT_EQ(stored("10000001"), QStringList{"0,1,2,3,4"}) << "declined";
}

TEST_P(LimitsTest, NonFiniteCellsAreRefused)
{
    dlg->SetTMA("10000001");
    for (const char *bad : {"nan", "inf", "-inf", "1e3", "1,2,3"}) {
        row(0, {"0", "1", "2", "3", QString::fromLatin1(bad)});
        EXPECT_FALSE(dlg->miSaveClick()) << bad;
        EXPECT_EQ(answers.LastAsked().Text,
                  QStringLiteral("Строка 1, столбец \"Max Авар.\": \"%1\" не является числом!").arg(bad));
    }
    EXPECT_TRUE(stored("10000001").isEmpty());
}

TEST_P(LimitsTest, TypingEnterAndRows)
{
    dlg->SetTMA("10000001");
    EXPECT_FALSE(dlg->AcceptKey("a"));
    EXPECT_FALSE(dlg->AcceptKey("Ж"));
    EXPECT_FALSE(dlg->tbSave->isEnabled());
    // The apostrophe is let through but does not count as a change; a digit does both.
    EXPECT_TRUE(dlg->AcceptKey("'"));
    EXPECT_FALSE(dlg->tbSave->isEnabled());
    EXPECT_TRUE(dlg->AcceptKey("7"));
    EXPECT_TRUE(dlg->tbSave->isEnabled());

    // Columns 1 and 2 are the lower pair, 3 and 4 the upper pair. Enter copies a value into the
    // empty half of its pair and leaves a filled half alone: 80 in column 3 also lands in column
    // 4, 90 in column 4 goes back to an empty column 3, but a 70 there stays.
    const struct {
        int col;
        QStringList before;
        QString after;
    } enters[] = {
        {1, {"1", "5", "", "", ""}, "1,5,5,,"},
        {2, {"1", "5", "", "", ""}, "1,5,5,,"},
        {2, {"1", "5", "6", "", ""}, "1,5,6,,"},
        {3, {"1", "", "", "80", ""}, "1,,,80,80"},
        {4, {"1", "", "", "", "90"}, "1,,,90,90"},
        {4, {"1", "", "", "70", "90"}, "1,,,70,90"},
    };
    for (const auto &e : enters) {
        row(0, e.before);
        dlg->StringGrid1->setCurrentCell(0, e.col);
        dlg->EnterPressed();
        EXPECT_EQ(grid().value(0), e.after) << e.col;
    }
    dlg->miAddClick();
    EXPECT_EQ(dlg->StringGrid1->rowCount(), 2);
    EXPECT_EQ(dlg->StringGrid1->currentRow(), 1);
    // The three answers are used in order by the three deletions: refused with 2 rows left,
    // accepted with 1 left, then accepted on the last row, which is cleared rather than removed.
    answers.Queue(mrNo).Queue(mrYes).Queue(mrYes);
    dlg->miDelClick();
    EXPECT_EQ(dlg->StringGrid1->rowCount(), 2);
    dlg->miDelClick();
    EXPECT_EQ(dlg->StringGrid1->rowCount(), 1);
    dlg->miDelClick();
    EXPECT_EQ(grid(), QStringList{",,,,"}) << "the last row is emptied";
}

TEST_P(LimitsTest, CopyOnOneParameterPasteOnAnother)
{
    run("INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) VALUES ('10000001', 3, 1, 2, 3, 4)");
    run("INSERT INTO DYN_LIMIT (TMA, CRIT_TMA) VALUES ('10000001', '00000012')");
    dlg->SetTMA("10000001");
    dlg->miCopyAllClick();
    EXPECT_TRUE(dlg->tbPasteAll->isEnabled());
    // Another criterion chosen somewhere in between does not travel with the copy.
    dlg->SetTMA("20000001");
    dlg->miCriterionClick();
    // The picker starts from 00000012, the criterion of the parameter shown before, although none
    // was inserted for 20000001. It returns 10000002, which the paste then has to replace.
    EXPECT_EQ(pickStart, "00000012");
    dlg->miPasteAllClick();
    EXPECT_EQ(dlg->Crit_TMA(), "00000012");
    ASSERT_TRUE(dlg->miSaveClick());
    EXPECT_EQ(stored("20000001"), QStringList{"3,1,2,3,4"});
    EXPECT_EQ(text(base->ADatabase, "SELECT CRIT_TMA FROM DYN_LIMIT WHERE TMA = '20000001'"), "00000012");
}

INSTANTIATE_TEST_SUITE_P(Engines, LimitsTest, DBTEST_ENGINES);

TEST(GridRoutines, RowsCopiesAndCellText)
{
    QTableWidget a(3, 2), b;
    for (int r = 0; r < 3; ++r)
        SetGridCell(&a, r, 1, QString::number(r));
    GridCopyFrom(&b, &a);
    EXPECT_EQ(b.rowCount(), 3);
    EXPECT_EQ(GridCell(&b, 2, 1), "2");
    // Removing row 1 moves the value "2" up from row 2 to row 1.
    GridDeleteRowAt(&a, 1);
    EXPECT_EQ(a.rowCount(), 2);
    EXPECT_EQ(GridCell(&a, 1, 1), "2");
    // Two deletions on two rows leave one: the first removes a row, the second finds a single row
    // and empties it.
    GridDeleteRowAt(&a, 0);
    GridDeleteRowAt(&a, 0);
    EXPECT_EQ(a.rowCount(), 1);
    EXPECT_EQ(GridCell(&a, 0, 1), "");

    // A right-aligned text wider than its cell starts at the cell's left + 2.
    QImage img(200, 40, QImage::Format_RGB32);
    // The second member is the expected left edge of the text; -1 stands for the wide cell, where
    // the text should begin far to the right instead.
    for (const auto &c : {std::pair{QRect(10, 0, 20, 30), 10 + 2}, std::pair{QRect(10, 0, 180, 30), -1}}) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(QFont("DejaVu Sans", 10));
        GridDrawCellText(p, "Длинный текст", c.first, 1);
        p.end();
        int left = -1;
        // Scans columns from the left for the first pixel that is not white. The break leaves the
        // inner loop, and the test on left ends the outer one.
        for (int x = 0; x < img.width() && left < 0; ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y) != Qt::white) {
                    left = x;
                    break;
                }
        if (c.second > 0)
            EXPECT_NEAR(left, c.second, 2);
        else
            EXPECT_GT(left, 60) << "right-aligned in a wide cell";
        // For the narrow cell right() is 29, so column 31 is checked. Text drawn past the cell
        // border would colour it.
        for (int y = 0; y < img.height(); ++y)
            EXPECT_EQ(img.pixelColor(c.first.right() + 2, y), Qt::white) << "clipped";
    }
}
