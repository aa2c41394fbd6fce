// What the telemetry dialogs store survives two users, both engines and
// hostile dictionary rows: saves of one parameter follow one another, every
// text field holds its longest accepted value on each engine, list values
// keep their commas, a check never commits its caller's work, tables sized
// by their rows, album pictures read back.

#include "PassportFixture.h"

#include "foundation/CellEditors.h"
#include "foundation/GridRoutines.h"
#include "foundation/db/DBUtils.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OraclePackage.h"
#include "platform/db/StatementTrace.h"
#include "telemetry/Limits.h"
#include "telemetry/PassportContent.h"
#include "telemetry/PassportExport.h"
#include "telemetry/PassportGrid.h"
#include "telemetry/PassportPage.h"
#include "telemetry/PictureBlob.h"
#include "telemetry/PropTma.h"
#include "telemetry/TmaProcedures.h"
#include "telemetry/uBmp.h"
#include "telemetry/uPropTable.h"
#include "telemetry/uTextEdit.h"
#include "telemetry/uTitleEditTMA.h"

#include <QApplication>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <future>
#include <thread>

namespace
{

// Another user saving the same parameter at the same moment, on a session of
// its own: it locks the parameter's row as every save does, writes, and
// commits once this process waits for it (seen on PostgreSQL) or after a while.
class OtherUser
{
public:
    // Returns only when the other session has locked the row and run its statements but not yet
    // committed, so a save started next meets the lock. The lambda copies its arguments because
    // the thread goes on after the constructor has returned.
    OtherUser(TDbEngine engine, const QString &logon, const QString &tma, const QStringList &statements)
    {
        FThread = std::thread([=, this] {
            try {
                TOracleSession s;
                s.LogonDatabase = logon;
                s.LogOn();
                LockRecord(s, QStringLiteral("MAIN"), QStringLiteral("TMA"), tma);
                for (const QString &st : statements) {
                    TOracleQuery q;
                    q.Session = &s;
                    q.SetSQLText(st);
                    q.Execute();
                }
                FWritten.set_value();
                // Bounds the time the lock is held: on PostgreSQL about five seconds, 200 waits of
                // 25 ms, with an early end once some session in this database waits for a lock.
                // The other engine has no such query here and simply holds it for ten waits, about
                // 250 ms.
                for (int i = 0; i < (engine == TDbEngine::PostgreSQL ? 200 : 10); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    if (engine != TDbEngine::PostgreSQL)
                        continue;
                    TOracleQuery q;
                    q.Session = &s;
                    q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                "current_database() AND wait_event_type = 'Lock'"));
                    q.Execute();
                    if (q.Field(0).AsInteger() > 0)
                        break;
                }
                s.Commit();
                s.LogOff();
            } catch (const std::exception &e) {
                // The text is stored before the promise is fulfilled, so a constructor woken by a
                // failure already sees it through error(). Without set_value here a failed logon
                // would leave the constructor waiting forever.
                FError = ExceptionText(e);
                FWritten.set_value();
            }
        });
        FWritten.get_future().wait();
    }
    ~OtherUser() { join(); }
    void join()
    {
        // Joining twice is allowed: a test joins to be sure the commit is done, and the destructor
        // joins again for tests that left early through a failed ASSERT.
        if (FThread.joinable())
            FThread.join();
    }
    QString error() const { return FError; }

private:
    std::promise<void> FWritten;
    std::thread FThread;
    QString FError;
};

// Every statement this process sends, in order.
class Trace
{
public:
    Trace()
    {
        // StatementTrace is one hook for the whole program, so a second Trace would displace the
        // first; keep one alive at a time. Spaces and line breaks are collapsed so that a
        // statement can be matched however it was laid out.
        StatementTrace = [this](const TOracleSession *, const QString &sql) {
            FStatements << sql.simplified();
        };
    }
    ~Trace() { StatementTrace = {}; }
    void clear() { FStatements.clear(); }
    // The parameter's row was locked before the first write.
    bool lockedFirst() const
    {
        static const QRegularExpression write(QStringLiteral("^(INSERT|UPDATE|DELETE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        // The first lock or write decides. SELECT, lock, UPDATE gives true; DELETE and then lock
        // gives false; a list with neither gives false as well, so a save that never locks does
        // not pass. The lock is recognised by its exact text, which ties this to the wording of
        // LockRecord.
        for (const QString &s : FStatements) {
            if (s.contains(QLatin1String("FROM MAIN WHERE TMA = :K FOR UPDATE")))
                return true;
            if (write.match(s).hasMatch())
                return false;
        }
        return false;
    }
    QStringList statements() const { return FStatements; }

private:
    QStringList FStatements;
};

// Shown windows become active through the event loop.
bool waitActive(QWidget *w)
{
    // Gives up after 400 rounds of 5 ms, about two seconds, and reports the state instead of
    // hanging.
    for (int i = 0; i < 400 && !w->isActiveWindow(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return w->isActiveWindow();
}

QString pictureFile(const QString &dir, const QString &name, const QSize &size)
{
    // RGB32 carries no alpha, and the format follows the ending of the name: "jpg" gives JPEG, any
    // other name gives BMP.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QString path = dir + QLatin1Char('/') + name;
    img.save(path, name.endsWith(QLatin1String("jpg")) ? "JPEG" : "BMP");
    return path;
}

} // namespace

class IntegrityTest : public PassportDbTest
{
protected:
    void SetUp() override
    {
        PassportDbTest::SetUp();
        if (IsSkipped())
            return;
        RegisterTelemetryProcedures();
    }
    // The criteria stored for one parameter, in ascending order and read through the program's own
    // session, so uncommitted rows of another user don't appear.
    QStringList limits(const QString &tma)
    {
        QStringList out;
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText("SELECT CRITERION FROM LIMIT_RANGE WHERE TMA = :T ORDER BY CRITERION");
        q.SetVariable("T", tma);
        q.Execute();
        for (; !q.Eof(); q.Next())
            out << QString::number(q.Field(0).AsFloat());
        return out;
    }
};

// ---------------------------------------------------------------- saves of one parameter

TEST_P(IntegrityTest, TwoUsersSavingTheLimitsOfOneParameterLeaveOneTable)
{
    run("INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) "
        "VALUES ('10000001', 1, 0, 0, 0, 0)");
    // The dialog takes in the table while criterion 1 is its only row, before the other user
    // writes, so its own copy knows nothing of 20 and 21.
    TfmLimits dlg;
    dlg.SetTMA("10000001");
    SetGridCell(dlg.StringGrid1, 0, 0, "10");
    for (int c = 1; c < 5; ++c)
        SetGridCell(dlg.StringGrid1, 0, c, "0");
    {
        // The other user has replaced the table with 20 and 21 and not yet committed. The save has
        // to wait for the row lock and then replace what was committed meanwhile. If it didn't
        // wait, it could miss the uncommitted rows and leave 10, 20 and 21 side by side.
        OtherUser other(GetParam(), mainDb->logon(), "10000001",
                        {"DELETE FROM LIMIT_RANGE WHERE TMA = '10000001'",
                         "INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) "
                         "VALUES ('10000001', 20, 0, 0, 0, 0)",
                         "INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) "
                         "VALUES ('10000001', 21, 0, 0, 0, 0)"});
        ASSERT_TRUE(other.error().isEmpty()) << other.error().toStdString();
        ASSERT_TRUE(dlg.miSaveClick()) << askedTexts().join('|').toStdString();
        // Waits for the other session to finish, so that the rows read below are final and an
        // error in its commit step is noticed.
        other.join();
        ASSERT_TRUE(other.error().isEmpty()) << other.error().toStdString();
    }
    // The save that came second holds the table whole.
    EXPECT_EQ(limits("10000001"), QStringList{"10"});
}

TEST_P(IntegrityTest, EverySaveOfAParameterLocksItsRowBeforeWriting)
{
    Trace trace;
    struct Case {
        const char *what;
        std::function<bool()> save;
    };
    TfmLimits limitsDlg;
    // Each entry prepares its own dialog and clears the trace just before saving, so that
    // statements from loading don't count. A new kind of save for a parameter belongs in this
    // list, since the lock only works if all who write the parameter take it.
    const Case cases[] = {
        {"limits",
         [&] {
             limitsDlg.SetTMA("10000500");
             SetGridCell(limitsDlg.StringGrid1, 0, 0, "1");
             for (int c = 1; c < 5; ++c)
                 SetGridCell(limitsDlg.StringGrid1, 0, c, "0");
             trace.clear();
             return limitsDlg.miSaveClick();
         }},
        {"passport values",
         [&] {
             load();
             trace.clear();
             return SavePassportValues("10000500", grid.get(), "x");
         }},
        {"passport table",
         [&] {
             TfPropTable t;
             if (!t.OpenTable("10000500.8"))
                 return false;
             t.AddRow();
             trace.clear();
             return t.SaveTable();
         }},
        {"album",
         [&] {
             TfBMP f;
             if (!f.Load("10000500", "@"))
                 return false;
             f.AddPicture();
             f.ImportFile(pictureFile(dir.path(), "a.bmp", QSize(8, 8)));
             trace.clear();
             return f.Save();
         }},
        {"title",
         [&] {
             TfmTitleEditTMA t;
             t.SetInfo("10000500", TPassportNames());
             t.LoadTitle();
             trace.clear();
             return t.Save();
         }},
        {"property frame",
         [&] {
             TTMAProp frame;
             frame.RefreshCB();
             frame.SMPropertyClick("10000500", 7);
             // The answer has to be queued before Save, which asks the question while it runs.
             answers.Queue(mrYes); // no group ticked: every group sees it
             trace.clear();
             return frame.Save();
         }},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.save()) << c.what << ": " << askedTexts().join('|').toStdString();
        EXPECT_TRUE(trace.lockedFirst()) << c.what << ":\n" << trace.statements().join('\n').toStdString();
        // The row lock lives as long as the transaction; one left open would keep other users
        // waiting.
        EXPECT_FALSE(base->ADatabase->InTransaction()) << c.what;
    }
}

// ---------------------------------------------------------------- checks inside a transaction

TEST_P(IntegrityTest, AListValueAddedInsideACallersTransactionGoesBackWithIt)
{
    ASSERT_TRUE(load());
    QComboBox cb;
    cb.setEditable(true);
    const auto cls = RowProperty(grid.get(), rowOf(5));
    // The position in the array tells the kind of editor. Only the combo box at index 2 is given,
    // as property 5 is a list.
    std::array<QWidget *, 7> editors{nullptr, nullptr, &cb, nullptr, nullptr, nullptr, nullptr};
    // The caller's transaction has written already.
    TTuvakQuery q;
    // This write opens the transaction that the accepted list value must join. A commit inside
    // AcceptPropValue would make the new name permanent, and the rollback below could no longer
    // restore "Трансформатор Т1".
    q.SetSQLText("UPDATE MAIN SET NAME = 'Новое' WHERE TMA = '10000500'");
    q.Execute();
    ShowCellEditor("10000500", cls, editors, QRect(0, 0, 50, 20));
    cb.setEditText("В");
    answers.Queue(mrYes);
    ASSERT_TRUE(AcceptPropValue(&cb, cls));
    EXPECT_TRUE(base->ADatabase->InTransaction()) << "no commit of its own";
    FOracleBase->Rollback_();
    EXPECT_EQ(value("SELECT NAME FROM MAIN WHERE TMA = '10000500'"), "Трансформатор Т1");
    EXPECT_EQ(value("SELECT LIST FROM PRIBOR_PROPERTY WHERE ID_PRIB_PROP = 5"), "А,Б");
    // On its own the addition is a transaction of its own.
    ShowCellEditor("10000500", cls, editors, QRect(0, 0, 50, 20));
    // No transaction is open now, so the same call has to finish its own work: afterwards none may
    // remain.
    cb.setEditText("Г");
    answers.Queue(mrYes);
    ASSERT_TRUE(AcceptPropValue(&cb, cls));
    EXPECT_FALSE(base->ADatabase->InTransaction());
}

TEST_P(IntegrityTest, AFrameSaveFailingAfterThePassportLeavesNothingBehind)
{
    // A telesignal with a passport; its normal-scheme step fails after the passport step.
    run("INSERT INTO PROP_IN_PRIBOR (TMA, ID_PRIBOR_PROP, GR_KIND, PROP_VALUE, N_PP) "
        "SELECT '00000012', ID_PRIB_PROP, GR_KIND, PROP_DEF_VALUE, N_PP FROM PROP_IN_PRIBOR_DEF WHERE "
        "GR_KIND = '1'");
    TTMAProp frame;
    frame.RefreshCB();
    frame.SMPropertyClick("00000012", 7);
    frame.PassportPage->ShowPasport("00000012", 5);
    ASSERT_TRUE(frame.PassportPage->Loaded());
    frame.ENameTMA->setText("Новое имя");
    QTableWidget *g = frame.PassportPage->StringGrid1;
    int row = -1;
    // Rows without a property give a null pointer and are passed over. If property 5 is absent,
    // row stays -1 and the ASSERT below stops the test before a wrong row is edited.
    for (int r = 0; r < g->rowCount(); ++r)
        if (const auto p = RowProperty(g, r); p && p->ID == 5)
            row = r;
    ASSERT_GE(row, 0);
    auto *cb = qobject_cast<QComboBox *>(frame.PassportPage->Edit->EditRow(row));
    ASSERT_TRUE(cb);
    cb->setEditText("В");
    // Dropped only after the frame has read its data, so loading works and the failure comes in
    // the middle of Save, with the name, the passport value and the list value already due for
    // writing.
    run("DROP TABLE SHEMA");
    answers.Queue(mrYes).Queue(mrYes); // the list grows; every group sees it
    EXPECT_FALSE(frame.Save());
    // Each check covers a step that came before the failure: the name, the action journal and the
    // passport value. They pass only if the steps share one transaction that Save rolls back
    // itself.
    EXPECT_EQ(value("SELECT NAME FROM MAIN WHERE TMA = '00000012'"), "Выключатель Q1");
    EXPECT_EQ(number("SELECT COUNT(*) FROM ACTION"), 0);
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '00000012' AND ID_PRIBOR_PROP = 5"),
              "");
    EXPECT_FALSE(base->ADatabase->InTransaction());
}

// ---------------------------------------------------------------- widths on both engines

TEST_P(IntegrityTest, EveryTextFieldHoldsItsLongestAcceptedValueOnBothEngines)
{
    ASSERT_TRUE(load());
    // A Cyrillic letter takes two bytes in UTF-8, so a column measured in bytes would overflow at
    // half this length. ASCII text wouldn't show the difference.
    const QString longest(PassportValueWidth, u'ж');
    // A long text without a length of its own: the column's width, and no more.
    const auto description = RowProperty(grid.get(), rowOf(9));
    QLineEdit ed;
    // One character over the width is refused in the editor, and the same text one shorter passes;
    // together they pin the limit exactly.
    ed.setText(longest + u'ж');
    EXPECT_FALSE(AcceptPropValue(&ed, description));
    EXPECT_TRUE(answers.LastAsked().Text.contains("больше 4000 знаков"))
        << answers.LastAsked().Text.toStdString();
    ed.setText(longest);
    ASSERT_TRUE(AcceptPropValue(&ed, description));
    ASSERT_TRUE(SavePassportValues("10000500", grid.get(), QString(PassportCommentLimit, u'з')));
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 9"),
              longest);
    EXPECT_EQ(value("SELECT COMMENTS_ FROM PRIBOP_COMMENT_ WHERE TMA = '10000500'").size(),
              PassportCommentLimit);
    ASSERT_TRUE(SavePassportAsTemplate("10000500", grid.get()));
    EXPECT_EQ(value("SELECT PROP_DEF_VALUE FROM PROP_IN_PRIBOR_DEF WHERE GR_KIND = '1' AND ID_PRIB_PROP = 9"),
              longest);

    // A table cell.
    {
        TfPropTable t;
        ASSERT_TRUE(t.OpenTable("10000500.8"));
        t.AddRow();
        // The first row under the headers is stored with N_ROW = 1, and column 2 belongs to
        // property 21, as the query below expects.
        t.Cell(TfPropTable::FixedRows, 2)->CurValue = longest;
        ASSERT_TRUE(t.SaveTable()) << askedTexts().join('|').toStdString();
        EXPECT_EQ(
            value("SELECT PROP_VALUE FROM TABLE_IN_PRIBOR WHERE ID_TABLE = '10000500.8' AND N_ROW = 1 AND "
                  "ID_PROP = 21"),
            longest);
    }
    // A title value.
    run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('10000500', 4, :V)", {{"V", longest}});
    EXPECT_EQ(value("SELECT VALUE FROM PASSP_TITLE_VAR WHERE TMA = '10000500'"), longest);

    // The list grows up to its column's width.
    {
        QComboBox cb;
        cb.setEditable(true);
        const auto cls = RowProperty(grid.get(), rowOf(5));
        std::array<QWidget *, 7> editors{nullptr, nullptr, &cb, nullptr, nullptr, nullptr, nullptr};
        ShowCellEditor("10000500", cls, editors, QRect(0, 0, 50, 20));
        // The limit applies to the joined list, not to the item. "А,Б," takes 4 characters, so
        // with a width of 4000 the item may have 3996. One more is refused even though the item
        // alone would fit.
        const QString item(PassportListWidth - QStringLiteral("А,Б,").size(), u'л');
        cb.setEditText(item + u'л');
        answers.Queue(mrYes);
        EXPECT_FALSE(AcceptPropValue(&cb, cls));
        EXPECT_TRUE(answers.LastAsked().Text.contains("длиннее 4000 знаков"));
        cb.setEditText(item);
        answers.Queue(mrYes);
        ASSERT_TRUE(AcceptPropValue(&cb, cls));
        EXPECT_EQ(value("SELECT LIST FROM PRIBOR_PROPERTY WHERE ID_PRIB_PROP = 5"), "А,Б," + item);
    }

    // An album caption and comment.
    {
        TfBMP f;
        ASSERT_TRUE(f.Load("10000500", "@"));
        f.AddPicture();
        ASSERT_TRUE(f.ImportFile(pictureFile(dir.path(), "a.bmp", QSize(8, 8))));
        // The caption goes straight into the list item, so the length has to be caught by Save and
        // not by an editor.
        f.BMPList->item(0, 1)->setText(QString(AlbumCaptionWidth + 1, u'п'));
        EXPECT_FALSE(f.Save());
        EXPECT_TRUE(answers.LastAsked().Text.contains("длиннее 255 знаков"));
        f.BMPList->item(0, 1)->setText(QString(AlbumCaptionWidth, u'п'));
        ASSERT_TRUE(f.Save()) << askedTexts().join('|').toStdString();
        EXPECT_EQ(value("SELECT CAPTION FROM PRIBOR_BMP WHERE TMA = '10000500'").size(), AlbumCaptionWidth);
    }

    // Texts with no limit of their own: a journal comment naming two long
    // names, a formula of many references with its comment, the notes.
    const QString any(3 * PassportValueWidth, u'ф');
    ASSERT_TRUE(InsertActComment("10000500", any, 1, 1, QDateTime::currentDateTime(), true));
    EXPECT_EQ(value("SELECT CMNT FROM ACT_CMNT WHERE TMA = '10000500'"), any);
    run("INSERT INTO BAL_FORM (BAL_CODE, FORMULA, COMMENT_, PRIOR_) VALUES ('80000001', :F, :F, 1)",
        {{"F", any}});
    EXPECT_EQ(value("SELECT FORMULA FROM BAL_FORM WHERE BAL_CODE = '80000001'"), any);
    EXPECT_EQ(value("SELECT COMMENT_ FROM BAL_FORM WHERE BAL_CODE = '80000001'"), any);
    run("INSERT INTO PASSPORT (TMA, PASSPORT_) VALUES ('10000500', :P)", {{"P", any}});
    EXPECT_EQ(value("SELECT PASSPORT_ FROM PASSPORT WHERE TMA = '10000500'"), any);
}

TEST_P(IntegrityTest, EverySaveRefusesAValueWiderThanItsColumnBeforeWriting)
{
    // Values that did not come through an editor: a copy, an import, a
    // template another program wrote into a wider column.
    const QString wide(PassportValueWidth + 1, u'ж');
    // PostgreSQL enforces the declared width, so its template column is widened to let the
    // overlong default in. The other engine takes the same UPDATE without that.
    if (GetParam() == TDbEngine::PostgreSQL)
        run("ALTER TABLE PROP_IN_PRIBOR_DEF ALTER COLUMN PROP_DEF_VALUE TYPE VARCHAR(8000)");
    run("UPDATE PROP_IN_PRIBOR_DEF SET PROP_DEF_VALUE = :V WHERE GR_KIND = '1' AND ID_PRIB_PROP = 3",
        {{"V", wide}});
    // The field kind is the base for value fields plus a property number, here 4. The title then
    // has a property 4, which the "title value" case overfills.
    run("INSERT INTO PASSP_TITLE_FLD (NROW, NPOS, FONT_NAME, FONT_SIZE, FONT_STYLE, ALIGNMENT, KIND, TEXT) "
        "VALUES (0, 0, 'Arial', 12, 0, 0, :K, NULL)",
        {{"K", PassportTitleValueKind + 4}});
    ASSERT_TRUE(load());
    TfPropTable table;
    ASSERT_TRUE(table.OpenTable("10000500.8"));
    table.AddRow();
    TfmTitleEditTMA title;
    title.SetInfo("10000500", TPassportNames());
    title.LoadTitle();
    ASSERT_TRUE(title.Property(4));
    const std::size_t before = answers.Asked().size();
    QString why;
    struct Case {
        const char *Name;
        const char *Property;
        std::function<bool()> Save;
    } cases[] = {
        {"passport values", "Описание",
         [&] {
             RowProperty(grid.get(), rowOf(9))->CurValue = wide;
             return SavePassportValues("10000500", grid.get(), QString());
         }},
        {"values inside a caller's transaction", "Описание",
         [&] {
             try {
                 // WritePassportValues leaves the transaction to its caller and reports by
                 // exception, so the caller rolls back and keeps the message. The other entry
                 // points return false and show the message themselves.
                 WritePassportValues("10000500", grid.get(), QString());
             } catch (const std::exception &e) {
                 base->Rollback_();
                 why = ExceptionText(e);
                 return false;
             }
             return true;
         }},
        {"template", "Описание", [&] { return SavePassportAsTemplate("10000500", grid.get()); }},
        {"table cell", "Сопротивление",
         [&] {
             table.Cell(TfPropTable::FixedRows, 2)->CurValue = wide;
             return table.SaveTable();
         }},
        {"title value", "Изготовитель",
         [&] {
             title.Property(4)->CurValue = wide;
             return title.Save();
         }},
        {"subgroup template copy", "Масса",
         [&] {
             try {
                 // The subgroup copy takes its values from the template, where property 3 was made
                 // too long above, so the overlong text comes from the database and not from a
                 // grid.
                 TfmSubKind::InsertNew("00000012", "1", true);
             } catch (const std::exception &e) {
                 base->Rollback_();
                 why = ExceptionText(e);
                 return false;
             }
             return true;
         }},
    };
    Trace trace;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        why.clear();
        trace.clear();
        const std::size_t asked = answers.Asked().size();
        EXPECT_FALSE(c.Save());
        // Accepts a shown message only if exactly one was asked; otherwise why stays empty and the
        // checks on its text fail.
        if (why.isEmpty() && answers.Asked().size() == asked + 1)
            why = answers.LastAsked().Text;
        EXPECT_TRUE(why.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.Property))))
            << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("больше %1 знаков").arg(PassportValueWidth))) << why.toStdString();
        // Not just rolled back but never sent: the widths have to be checked before the first
        // write. Selects, the row lock among them, are allowed.
        for (const QString &st : trace.statements())
            EXPECT_FALSE(st.startsWith("INSERT") || st.startsWith("UPDATE") || st.startsWith("DELETE"))
                << st.toStdString();
        EXPECT_FALSE(base->ADatabase->InTransaction());
    }
    // Four of the six cases show a message; the two that throw show none.
    EXPECT_GE(answers.Asked().size(), before + 4);
    EXPECT_EQ(number("SELECT COUNT(*) FROM PROP_IN_PRIBOR WHERE TMA = '00000012'"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM TABLE_IN_PRIBOR"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM PASSP_TITLE_VAR"), 0);
    EXPECT_EQ(value("SELECT PROP_VALUE FROM PROP_IN_PRIBOR WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 9"), "");
    EXPECT_EQ(value("SELECT PROP_DEF_VALUE FROM PROP_IN_PRIBOR_DEF WHERE GR_KIND = '1' AND ID_PRIB_PROP = 9"), "");
}

TEST_P(IntegrityTest, AnExistingDatabaseIsWidenedKeepingItsRows)
{
    // A database made before the update: narrow columns with rows in them.
    dbtest::TestDatabase older(GetParam(), true);
    TOracleSession s;
    s.LogonDatabase = older.logon();
    s.LogOn();
    // Builds the schema as it stood before the update by applying only the scripts with a lower
    // number.
    for (const auto &script : SchemaScripts())
        if (script.Number < TextColumnsUpdate)
            ApplySchemaScript(s, script);
    // Commits after each statement, so the rows are permanent before the update runs.
    auto exec = [&s](const QString &sql, const QVariantMap &vars = {}) {
        TOracleQuery q;
        q.Session = &s;
        q.SetSQLText(sql);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            q.SetVariable(it.key(), it.value());
        q.Execute();
        s.Commit();
    };
    exec("INSERT INTO ACT_CMNT (TMA, CMNT) VALUES ('1', 'было')");
    exec("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('1', 4, 'было')");
    ASSERT_FALSE(UpdateRecorded(s, TextColumnsUpdate));
    // Exactly one script was missing. A script added after TextColumnsUpdate would be missing here
    // too and raise this count.
    EXPECT_EQ(ApplyMissingSchemaScripts(s), 1);
    EXPECT_TRUE(UpdateRecorded(s, TextColumnsUpdate));
    // 5000 characters are more than the passport width, so this text fits only if the comment
    // column was opened to long text.
    const QString any(5000, u'ф');
    exec("INSERT INTO ACT_CMNT (TMA, CMNT) VALUES ('2', :C)", {{"C", any}});
    exec("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('2', 4, :V)",
         {{"V", QString(PassportValueWidth, u'ф')}});
    EXPECT_EQ(text(&s, "SELECT CMNT FROM ACT_CMNT WHERE TMA = '1'"), "было");
    EXPECT_EQ(text(&s, "SELECT CMNT FROM ACT_CMNT WHERE TMA = '2'"), any);
    EXPECT_EQ(text(&s, "SELECT VALUE FROM PASSP_TITLE_VAR WHERE TMA = '1'"), "было");
    EXPECT_EQ(ApplyMissingSchemaScripts(s), 0) << "a second run changes nothing";
    s.LogOff();
}

// ---------------------------------------------------------------- list values

TEST(PropListText, ItemsWithCommasQuotesAndSpacesComeBackWhole)
{
    struct Case {
        QStringList items;
        QString text;
    };
    const Case cases[] = {
        {{"А", "Б", "В"}, "А,Б,В"},
        {{"1,5 кВ", "10 кВ", "35"}, "\"1,5 кВ\",\"10 кВ\",35"},
        {{"ТМ \"Урал\"", "x"}, "\"ТМ \"\"Урал\"\"\",x"},
        {{}, ""},
    };
    // Checked in both directions, because a list is rewritten as a whole when a value is added. An
    // item with a comma, a quote or a space is put in quotes, and a quote inside it is doubled, so
    // "10 кВ" is quoted for its space alone.
    for (const Case &c : cases) {
        EXPECT_EQ(PropListText(c.items), c.text);
        EXPECT_EQ(PropListItems(c.text), c.items) << c.text.toStdString();
    }
    // Lists stored by hand keep reading as before: plain commas, empty items skipped.
    EXPECT_EQ(PropListItems("А,,Б ,"), (QStringList{"А", "Б "}));
    // A quote that is never closed runs to the end of the text, and the item is kept instead of
    // being lost.
    EXPECT_EQ(PropListItems("\"не закрыта"), QStringList{"не закрыта"});
}

TEST_P(IntegrityTest, AListValueWithACommaIsOneItemAfterItWasAdded)
{
    ASSERT_TRUE(load());
    QComboBox cb;
    cb.setEditable(true);
    const auto cls = RowProperty(grid.get(), rowOf(5));
    std::array<QWidget *, 7> editors{nullptr, nullptr, &cb, nullptr, nullptr, nullptr, nullptr};
    ShowCellEditor("10000500", cls, editors, QRect(0, 0, 50, 20));
    cb.setEditText("1,5 кВ");
    answers.Queue(mrYes);
    ASSERT_TRUE(AcceptPropValue(&cb, cls));
    // Loaded again so that the items come from the text stored in the database and not from the
    // property object that was just changed.
    ASSERT_TRUE(load());
    const auto again = RowProperty(grid.get(), rowOf(5));
    ShowCellEditor("10000500", again, editors, QRect(0, 0, 50, 20));
    QStringList items;
    for (int i = 0; i < cb.count(); ++i)
        items << cb.itemText(i);
    // Split at the bare comma there would be four entries, with "1" and "5 кВ" apart.
    EXPECT_EQ(items, (QStringList{"1,5 кВ", "А", "Б"}));
}

// ---------------------------------------------------------------- workbook texts

TEST(WorkbookText, ValuesAndSheetNamesAreCutBetweenCharacters)
{
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // two UTF-16 units
    struct Case {
        QString text;
        int units;
        QString cut;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"ab" + clef, 3, "ab"},
        {"ab" + clef, 4, "ab" + clef},
        {clef + "x", 1, ""},
        {"x", 0, ""},
    };
    // The limit counts UTF-16 units. "ab" with the clef has four; a cut at 3 would keep half of
    // the pair, so the whole character goes and "ab" remains.
    for (const Case &c : cases)
        EXPECT_EQ(LeftWhole(c.text, c.units), c.cut) << c.units;
    // A sheet name of 31 units whose last character would be split.
    const QString name = QString(30, u'Л') + clef;
    const QString sheet = UniqueSheetName(name, {});
    EXPECT_EQ(sheet, QString(30, u'Л'));
    const QString second = UniqueSheetName(name, {sheet});
    EXPECT_EQ(second, QString(27, u'Л') + " (2)");
    for (const QChar c : second + sheet)
        EXPECT_FALSE(c.isSurrogate());
}

// ---------------------------------------------------------------- table properties

TEST_P(IntegrityTest, HostileColumnAndRowNumbersAreRefusedNamingTheTable)
{
    struct Case {
        const char *sql;
        const char *said;
    };
    const Case cases[] = {
        {"INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 4, -1, 0)",
         "номер столбца -1 вне пределов 0..255!"},
        {"INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 4, 2147483647, 0)",
         "номер столбца 2147483647 вне пределов 0..255!"},
        {"INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, 'x', "
         "2147483647)",
         "номер строки 2147483647 вне пределов 0..10000!"},
        {"INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, 'x', "
         "-3)",
         "номер строки -3 вне пределов 0..10000!"},
    };
    for (const Case &c : cases) {
        // The numbers come from the database and decide the size of the grid, so they have to be
        // checked before it is sized: 2147483647 would otherwise ask for that many columns or
        // rows.
        run(c.sql);
        TfPropTable t;
        EXPECT_FALSE(t.OpenTable("10000500.8")) << c.sql;
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Таблица \"Обмотки\" не открыта:\r\n") + c.said);
        // Takes the bad row out again, so that the next case fails for its own number and not for
        // this one.
        run("DELETE FROM TABLE_PROPS WHERE N_COL < 0 OR N_COL > 2");
        run("DELETE FROM TABLE_IN_PRIBOR WHERE N_ROW < 0 OR N_ROW > 10000");
    }
    // Only a numbering column and widths beyond the client: no division by zero.
    run("DELETE FROM TABLE_PROPS WHERE ID_TABLE_PROP = 8 AND N_COL = 2");
    run("UPDATE TABLE_PROPS SET COL_WIDTH = 0 WHERE ID_TABLE_PROP = 8");
    run("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (8, 21, 0, 0)");
    TfPropTable t;
    EXPECT_TRUE(t.OpenTable("10000500.8"));
    // Column 2 is gone and column 0 has been added, so the highest number is 1 and the grid has
    // two columns.
    EXPECT_EQ(t.PropTable->columnCount(), 2);
}

TEST_P(IntegrityTest, ATableOfManyRowsIsSizedAndNumberedOnce)
{
    // Row 6000 alone makes 6000 rows; the template row stays in its header.
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, "
        "'верх', 0)");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, "
        "'первая', 1)");
    run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, "
        "'последняя', "
        "6000)");
    TfPropTable t;
    ASSERT_TRUE(t.OpenTable("10000500.8"));
    const int fixed = TfPropTable::FixedRows;
    // Stored row n stands at grid row FixedRows + n - 1, so 6000 lands at fixed + 5999. Row 0
    // doesn't count as data: its value goes into the header.
    ASSERT_EQ(t.PropTable->rowCount(), fixed + 6000);
    EXPECT_FALSE(t.TableEmpty());
    EXPECT_EQ(t.Header(1)->CurValue, "верх");
    EXPECT_EQ(t.PropTable->item(fixed, 2)->text(), "первая");
    EXPECT_EQ(t.PropTable->item(fixed + 5999, 1)->text(), "последняя");
    EXPECT_EQ(t.Cell(fixed + 5999, 1)->OldValue, "последняя");
    EXPECT_EQ(t.PropTable->item(fixed + 5999, 0)->text(), "6000");
    EXPECT_EQ(t.PropTable->item(fixed + 2999, 1)->text(), "");
    // Rows without stored values still get their cell objects, so that editing and saving find one
    // anywhere in the grid.
    EXPECT_TRUE(t.Cell(fixed + 2999, 2));
}

// ---------------------------------------------------------------- album pictures

TEST(AlbumPictures, WhatTheImportAcceptsTheAlbumReadsBack)
{
    QTemporaryDir dir;
    // The limit belongs to the whole process. A reader that raises it for a large picture must put
    // it back, which the last line checks.
    const qint64 limitBefore = QImageReader::allocationLimit();
    // The largest square the rule accepts, and one point more.
    int side = 1;
    while (PictureSizeError(QSize(side + 1, side + 1)).isEmpty())
        ++side;
    // The search has to stop below the longest side allowed, which shows that the size in bytes,
    // not the side, sets the limit for a square.
    ASSERT_LT(side, MaxPictureSide);
    EXPECT_FALSE(PictureSizeError(QSize(5950, 5950)).isEmpty());
    QImage img;
    QString why;
    EXPECT_FALSE(ReadPictureFile(pictureFile(dir.path(), "big.jpg", QSize(side + 1, side + 1)), img, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Изображение %1×%1 точек").arg(side + 1))) << why.toStdString();

    ASSERT_TRUE(ReadPictureFile(pictureFile(dir.path(), "largest.jpg", QSize(side, side)), img, &why))
        << why.toStdString();
    const QByteArray stored = EncodeBmp(img);
    // Frees the first picture before the second is decoded, so that two of the largest size are
    // not held at once.
    img = QImage();
    EXPECT_LE(stored.size(), MaxPictureBytes);
    // The size rule works from the dimensions alone, so its forecast must match the encoded bytes
    // exactly; otherwise a picture could be accepted on import and be too large to store.
    EXPECT_EQ(stored.size(), StoredPictureBytes(QSize(side, side)));
    QImage back;
    ASSERT_TRUE(DecodePicture(stored, back, &why)) << why.toStdString();
    EXPECT_EQ(back.size(), QSize(side, side));
    EXPECT_EQ(QImageReader::allocationLimit(), limitBefore) << "the program's limit is left alone";
}

// ---------------------------------------------------------------- the long-text editor

TEST_P(IntegrityTest, TheLongTextEditorPutsItsTextIntoTheCellAndTypesIntoItsMemo)
{
    QWidget window;
    window.resize(600, 400);
    auto *g = new QTableWidget(&window);
    g->resize(600, 400);
    TPassportGridEdit edit(g);
    edit.TMA = "10000500";
    int kinds = 0;
    ASSERT_TRUE(LoadPassportGrid("10000500", 500, g, kinds, CurrentSubKind, nullptr, nullptr));
    int row = -1;
    for (int r = 0; r < g->rowCount(); ++r)
        if (const auto p = RowProperty(g, r); p && p->ID == 9)
            row = r;
    ASSERT_GE(row, 0);
    window.show();
    window.activateWindow();
    // Keyboard focus is given only within an active window, so the test can't go on until the
    // window has become active.
    ASSERT_TRUE(waitActive(&window));
    QWidget *ee = edit.EditRow(row);
    ASSERT_TRUE(ee && ee->isVisible());
    QString focusInMemo;
    // Runs in place of the user when OnEllipsis opens the editor. The dialog is shown for real
    // because the focus can be read only then; afterwards it is hidden and the window activated
    // again, so that the cell editor can go on.
    answers.QueueDialog([&](QDialog *d) {
        auto *f = qobject_cast<TfmTextEdit *>(d);
        d->show();
        d->activateWindow();
        if (waitActive(d) && QApplication::focusWidget())
            focusInMemo = QApplication::focusWidget()->objectName();
        f->Memo1->setPlainText("Особые отметки");
        d->hide();
        window.activateWindow();
        waitActive(&window);
        return mrOk;
    });
    edit.Editors->OnEllipsis();
    EXPECT_EQ(focusInMemo, "Memo1");
    // The memo text first goes to the cell editor; leaving the cell with true is what carries it
    // into the grid item and into CurValue, so both are checked.
    ASSERT_TRUE(edit.ExitCell(true));
    EXPECT_EQ(g->item(row, 2)->text(), "Особые отметки");
    EXPECT_EQ(RowProperty(g, row)->CurValue, "Особые отметки");
}

// ---------------------------------------------------------------- dates in Russian

TEST(ProgramLocale, DatesPrintInRussianWhateverTheSystemLocale)
{
    // Keeps the present default, which is shared by the whole process, so the last line can
    // restore it for the tests that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale::c()); // as under LANG=C.UTF-8
    const QDate today = QDate::currentDate();
    // The title date is spelled by a fixed numeric pattern, so it comes out the same even before
    // the locale is set; month names, checked below, need the Russian default.
    EXPECT_EQ(TitleFieldText(1, {}, {}, {}), today.toString("dd.MM.yyyy"));
    SetProgramLocale();
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), "d MMMM yyyy"), "14 декабря 2026");
    QLocale::setDefault(saved);
}

INSTANTIATE_TEST_SUITE_P(Engines, IntegrityTest, DBTEST_ENGINES);
