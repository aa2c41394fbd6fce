// The street lookup on both engines: searching with bound values, choosing,
// inserting a new name and the link query of the inter-scheme links.

#include "FoundationDbFixture.h"

#include "foundation/db/SelBase.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"

#include "support/KeyInput.h"
#include "support/MouseInput.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

#include <functional>

namespace
{

// Each test starts with three streets whose keys 3, 5 and 7 rise in the same order as their names,
// so grid rows 0, 1 and 2 stand for them. The two counters record the lookup's events, which lets
// a test tell an inserted name from a mere choice.
class SelBaseTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        // A skip raised inside start() leaves only that function, so SetUp has to look for it and
        // stop before it touches a database.
        if (IsSkipped())
            return;
        connectAll();
        TOracleSession *s = base->ADatabase;
        for (const auto &[id, name] : std::vector<std::pair<int, QString>>{
                 {3, QStringLiteral("Ааа Садовая")}, {5, QStringLiteral("Ленина")}, {7, QStringLiteral("О'Брайена")}})
            exec(s, QStringLiteral("INSERT INTO STREET (STREETID, NAME) VALUES (:ID, :NAME)"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), name}});
        sel = std::make_unique<TSelBase>();
        sel->OnNewRec = [this](TSelBase *) { ++newRecs; };
        sel->OnSelRec = [this](TSelBase *) { ++selRecs; };
    }
    void TearDown() override
    {
        // The lookup goes before the base fixture is taken down, so the control doesn't outlast
        // the connections it searches through.
        sel.reset();
        FoundationDbTest::TearDown();
    }
    // Rows are returned in grid order, so comparing with a list checks the sorting as well as the
    // content.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < sel->DBGrid()->rowCount(); ++r)
            out << sel->DBGrid()->item(r, 0)->text();
        return out;
    }
    std::unique_ptr<TSelBase> sel;
    int newRecs = 0, selRecs = 0;
};

} // namespace

// Setting the text is enough to run the search. The statement and its bound values are then read
// back from the lookup, so the test sees what was sent as well as what was found.
TEST_P(SelBaseTest, TypingSearchesInUpperCaseWithTheValueBound)
{
    struct Case {
        const char *Typed, *Pattern;
        QStringList Rows;
    };
    // The typed text is trimmed, put in upper case and wrapped in percent signs, and a quote
    // becomes an underscore, which LIKE matches with any one character. The second case is typed
    // in Latin letters and finds nothing; the third has the Cyrillic letters and finds the street.
    const Case cases[] = {
        {"ленин", "%ЛЕНИН%", {QStringLiteral("Ленина")}},
        {" o'b ", "%O_B%", {}},
        {"о'б", "%О_Б%", {QStringLiteral("О'Брайена")}},
        {"'); DROP TABLE STREET; --", "%_); DROP TABLE STREET; --%", {}},
    };
    for (const Case &c : cases) {
        sel->Edit1->setText(QString::fromUtf8(c.Typed));
        EXPECT_EQ(sel->LastVariables().value(QStringLiteral("PATTERN")).toString(), QString::fromUtf8(c.Pattern));
        // The typed text may travel only as a bound value, so it must not appear anywhere in the
        // statement.
        EXPECT_FALSE(sel->LastSQL().contains(QString::fromUtf8(c.Typed).trimmed()));
        EXPECT_EQ(listed(), c.Rows) << c.Typed;
    }
    // The last case typed a DROP TABLE; three rows still there show that it was treated as text to
    // look for.
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM STREET")), 3);
    EXPECT_EQ(SelBaseSearchPattern(QStringLiteral("o'b")), QStringLiteral("%O_B%"));
}

// Two searches followed by one Accept must raise the selection event once, since typing alone
// chooses nothing.
TEST_P(SelBaseTest, ChoosingTakesTheRowAndItsKey)
{
    sel->Edit1->setText(QStringLiteral("а"));
    // The lookup has not been shown yet, so isVisible() would be false for its child;
    // isVisibleTo() asks whether the list would appear together with its parent.
    EXPECT_TRUE(sel->DBGrid()->isVisibleTo(sel.get()));
    // With the variable unset or empty this block is skipped, and the checks below don't depend on
    // the picture.
    if (const QString dir = qEnvironmentVariable("MNEMO_SHOTS"); !dir.isEmpty()) {
        sel->resize(220, 160);
        sel->show();
        sel->grab().save(QDir(dir).filePath(QStringLiteral("lookup.png")));
    }
    sel->Edit1->setText(QStringLiteral("лен"));
    sel->Accept();
    EXPECT_EQ(sel->Text(), QStringLiteral("Ленина"));
    EXPECT_EQ(sel->ValID(), 5);
    EXPECT_EQ(selRecs, 1);
    // Opening the list drops the typed filter: all three streets are back, and the chosen one,
    // second by name, is at row 1.
    sel->DropDown();
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(sel->DBGrid()->currentRow(), 1) << "the chosen row is current";
}

// The row the user clicks, or reaches with the arrows and takes with Enter,
// is the one chosen, whatever hiding the list does to its current row.
TEST_P(SelBaseTest, TheRowClickedOrEnteredInTheListIsTheOneChosen)
{
    sel->resize(300, 200);
    sel->show();
    // A widget has keyboard focus only in the active window, and the loop below asserts that the
    // list has it.
    QApplication::setActiveWindow(sel.get());
    QTableWidget *grid = sel->DBGrid();
    struct Case {
        const char *Name;
        int Row;
        std::function<void()> Choose;
    };
    // Mouse events of an item view arrive at its viewport, and visualRect() is given in viewport
    // coordinates, so the centre of the cell can be used as it is.
    const auto click = [grid](int row) {
        testsupport::ClickAt(grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center());
    };
    // The cases share one control and run in order, so each starts from the choice made before it.
    // The last one has to get from row 2 back to row 0.
    const Case cases[] = {
        {"the last row clicked", 2, [&] { click(2); }},
        {"the middle row clicked", 1, [&] { click(1); }},
        {"down twice and Enter", 2,
         [&] {
             testsupport::TypeKey(grid, Qt::Key_Home);
             testsupport::TypeKey(grid, Qt::Key_Down);
             testsupport::TypeKey(grid, Qt::Key_Down);
             testsupport::TypeKey(grid, Qt::Key_Return);
         }},
        {"the first row clicked", 0, [&] { click(0); }},
    };
    // Indexed by grid row: choosing row 2 must give key 7.
    const int keys[] = {3, 5, 7};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Choosing hides the list, so it is opened again for each case.
        sel->DropDown();
        ASSERT_EQ(listed().size(), 3);
        ASSERT_TRUE(grid->hasFocus());
        c.Choose();
        EXPECT_FALSE(grid->isVisible());
        EXPECT_EQ(sel->ValID(), keys[c.Row]);
        // The grid is read after it was hidden, so this relies on the rows staying in it.
        EXPECT_EQ(sel->Text(), grid->item(c.Row, 0)->text());
    }
}

// The filter leaves out key 3, whose name also contains the typed word. If the new row were looked
// up by a name pattern, that street could be taken for it; the key must be 8, one above the
// highest key 7.
TEST_P(SelBaseTest, NewNameIsInsertedBoundAndKnownByItsOwnKey)
{
    // A filter hides the street whose name would come first in a search by name.
    sel->SetWhereStr(QStringLiteral("STREETID > 4"));
    answers.Queue(mrYes);
    sel->Edit1->setText(QStringLiteral("Садовая"));
    // A precondition: with a match in the list, Accept would have a row to choose and might not
    // offer a new name.
    ASSERT_TRUE(listed().isEmpty());
    sel->Accept();
    const int id = count(base->ADatabase, QStringLiteral("SELECT STREETID FROM STREET WHERE NAME = 'Садовая'"));
    EXPECT_EQ(id, 8) << "the next key after the highest";
    EXPECT_EQ(sel->ValID(), id);
    EXPECT_EQ(newRecs, 1);
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("Вы действительно хотите создать новый?")));

    answers.Queue(mrYes);
    // The filter is lifted before the second name, which contains a quote. Reading it back by the
    // key the lookup reports proves both the key and the stored text.
    sel->SetWhereStr(QString());
    sel->Edit1->setText(QStringLiteral("д'Артаньяна"));
    sel->Accept();
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT NAME FROM STREET WHERE STREETID = ") +
                                        QString::number(sel->ValID())),
              QStringLiteral("д'Артаньяна"));
}

// Three ways to end without a new row: inserting is switched off, the user says no, or the
// database is not writable.
TEST_P(SelBaseTest, RefusedOrFailedInsertLeavesNoKeyAndNoNewRowEvent)
{
    struct Case {
        bool Insert, Writable;
        std::vector<TModalResult> Answers;
        const char *LastBox;
    };
    // In the last case the first answer agrees to create the name and the second closes the box
    // that refuses it. The other two cases show one box each.
    const Case cases[] = {
        {false, true, {mrYes}, "Cоздание нового запрещено"},
        {true, true, {mrNo}, "Вы действительно хотите создать новый?"},
        {true, false, {mrYes, mrYes}, "В Данном режиме Вставка невозможна!"},
    };
    for (const Case &c : cases) {
        sel->SetInsert(c.Insert);
        DBWriteEnabled = c.Writable;
        for (TModalResult a : c.Answers)
            answers.Queue(a);
        sel->Edit1->setText(QStringLiteral("Несуществующая"));
        sel->Accept();
        EXPECT_EQ(sel->ValID(), -1) << c.LastBox;
        // No answer left over means that at least as many boxes appeared as the case expects.
        EXPECT_EQ(answers.Pending(), 0) << c.LastBox;
        EXPECT_TRUE(answers.Asked().back().Text.contains(QString::fromUtf8(c.LastBox))) << c.LastBox;
    }
    EXPECT_EQ(newRecs, 0);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM STREET")), 3);
}

TEST_P(SelBaseTest, KeyAndWhereValueSetters)
{
    sel->SetValID(5);
    EXPECT_EQ(sel->Text(), QStringLiteral("Ленина"));
    sel->SetValID(99);
    EXPECT_TRUE(sel->Text().isEmpty());
    sel->SetValID(7);
    sel->SetWhereVal(QStringLiteral("1"));
    // Changing the filter value drops the choice made before it: key 7 gives way to -1, the value
    // for no choice.
    EXPECT_EQ(sel->ValID(), -1);
    EXPECT_TRUE(sel->Text().isEmpty());
    // A table outside the structure is never put into a statement.
    sel->SetTable(QStringLiteral("STREET; DELETE FROM MAP"));
    // Key 5 exists in STREET and gave a name above, so the empty text comes from the refused table
    // name and not from a missing row.
    sel->SetValID(5);
    EXPECT_TRUE(sel->Text().isEmpty());
}

// A view of the structure is looked up like a table, but a typed name is
// never written through it (PostgreSQL would pass it on to the table).
TEST_P(SelBaseTest, AViewIsLookedUpButNeverWrittenTo)
{
    TOracleSession *s = base->ADatabase;
    exec(s, QStringLiteral("INSERT INTO CIM_NAME_CP (CP, NAME) VALUES (12, 'ПС Южная')"));
    // Source, key column and name column have to be changed together, as the view has neither
    // STREETID nor the street's key range.
    sel->SetTable(QStringLiteral("NAME_CP"));
    sel->SetFildID(QStringLiteral("CP"));
    sel->SetFildName(QStringLiteral("NAME"));
    sel->SetValID(12);
    EXPECT_EQ(sel->Text(), QStringLiteral("ПС Южная"));
    sel->DropDown();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("ПС Южная")});

    // The first answer accepts creating the name, the second closes the refusal that follows.
    answers.Queue(mrYes);
    answers.Queue(mrYes);
    sel->Edit1->setText(QStringLiteral("ПС Новая"));
    sel->Accept();
    EXPECT_EQ(sel->ValID(), -1);
    EXPECT_TRUE(answers.Asked().back().Text.contains(QStringLiteral("В Данном режиме Вставка невозможна!")));
    EXPECT_EQ(newRecs, 0);
    // Counted in the table behind the view, where a row written through the view would land.
    EXPECT_EQ(count(s, QStringLiteral("SELECT COUNT(*) FROM CIM_NAME_CP")), 1);
    // The view name is recognised in lower case and with blanks around it. The table and view
    // checks exclude each other here.
    EXPECT_TRUE(IsSchemaView(QStringLiteral(" name_cp ")));
    EXPECT_FALSE(IsSchemaView(QStringLiteral("CIM_NAME_CP")));
    EXPECT_FALSE(IsSchemaTable(QStringLiteral("NAME_CP")));
}

// The query wants addresses of scheme 1 whose CP also occurs in scheme 2.
TEST_P(SelBaseTest, LinkQueryReadsTheAddressesBothSchemesShare)
{
    TOracleSession *s = base->ADatabase;
    struct Row {
        const char *TMA;
        int CP, Scheme;
        const char *TMA2;
    };
    // CP 1 is in both schemes, CP 2 only in scheme 1 and CP 3 only in scheme 2. Asking for A=1 and
    // B=2 therefore leaves a single row, 1100100100.
    const Row rows[] = {{"11001001", 1, 1, "1100100100"}, {"11001002", 1, 2, "1100100200"},
                        {"11002001", 2, 1, "1100200100"}, {"11003001", 3, 2, "1100300100"}};
    for (const Row &r : rows) {
        // The MNEMO rows carry no CP of their own, so the address has to be in MAIN for the views
        // to supply one.
        exec(s, QStringLiteral("INSERT INTO MAIN (TMA, CP) VALUES (:TMA, :CP)"),
             {{QStringLiteral("TMA"), QString::fromLatin1(r.TMA)}, {QStringLiteral("CP"), r.CP}});
        exec(s, QStringLiteral("INSERT INTO MNEMO (IDMNEMO, TMA1, TMA2) VALUES (:ID, :TMA, :TMA2)"),
             {{QStringLiteral("ID"), r.Scheme},
              {QStringLiteral("TMA"), QString::fromLatin1(r.TMA)},
              {QStringLiteral("TMA2"), QString::fromLatin1(r.TMA2)}});
    }
    TTuvakDataSet q;
    q.SetSQLText(QStringLiteral("SELECT TMA2 FROM MNEMO_V\r\nWHERE IDMNEMO=:A\r\nAND CP IN\r\n"
                                "(SELECT CP FROM CP_MNM_LOCAL_V WHERE IDMNEMO=:B)\r\nORDER BY CP, TMA2"));
    q.SetVariable(QStringLiteral("A"), 1);
    q.SetVariable(QStringLiteral("B"), 2);
    ASSERT_TRUE(q.TuvakOpen());
    QStringList got;
    for (; !q.Eof(); q.Next())
        got << q.FieldAsString(QStringLiteral("TMA2"));
    EXPECT_EQ(got, QStringList{QStringLiteral("1100100100")});
    EXPECT_TRUE(UpdateRecorded(*s, LinksTablesUpdate));
}

// The TEST_P bodies are only patterns until this line creates a run of them for each engine in the
// list.
INSTANTIATE_TEST_SUITE_P(Engines, SelBaseTest, DBTEST_ENGINES);
