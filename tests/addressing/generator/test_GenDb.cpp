// The generator's rows from a selection, the page reads by address and the
// page saves, on both engines.

#include "../AddressingFixture.h"
#include "GenTestSupport.h"

#include "addressing/generator/GenRead.h"
#include "addressing/generator/GenSave.h"
#include "addressing/generator/GenTools.h"
#include "editor/SelComp.h"
#include "elements/kinds/MyImage.h"
#include "elements/kinds/vexText.h"

namespace
{

// Adds a selection box to the metering database. The tests put elements into the box with knife,
// build matching grid rows with rowsOf, run a page routine and then check grid, elements and
// tables. Each test gets its own box.
class GenDb : public AddressingDb
{
protected:
    void SetUp() override
    {
        AddressingDb::SetUp();
        // The base SetUp returns normally even when it skipped, so the check is repeated here
        // before the classes are registered and the box is built.
        if (IsSkipped())
            return;
        registerTopoTestClasses();
        registervexText();
        registerMyImage();
        box = std::make_unique<TMSB>(nullptr);
        box->resize(800, 600);
    }
    void TearDown() override
    {
        // The box is destroyed while the database is still up, the reverse of the order in SetUp.
        box.reset();
        AddressingDb::TearDown();
    }
    // Each call appends to the selection, so the order of the calls decides the index by which a
    // grid row later finds its element.
    TOn_Knife *knife(const QString &TMA, int X = 10)
    {
        auto *e = new TOn_Knife(box.get());
        e->SetParent(box.get());
        e->SetBounds(X, 20, 20, 20);
        e->SetTMA(TMA);
        box->ListOfSelect->AddSel(e);
        return e;
    }
    // Rows of the knives' addresses with their index in the selection.
    std::unique_ptr<QTableWidget> rowsOf(const QStringList &TMAs, int Cols = 10)
    {
        auto g = genGrid(int(TMAs.size()), Cols);
        for (int i = 0; i < TMAs.size(); ++i) {
            // Grid rows count from 1 and selection indexes from 0: the first address goes to row 1
            // with index 0 in column 3, which ties the row to the first selected element.
            SetGenCell(g.get(), 1, i + 1, TMAs.at(i));
            SetGenCell(g.get(), 3, i + 1, QString::number(i));
        }
        return g;
    }
    QString tu(const QString &TMA)
    {
        // The address is pasted into the SQL text, so pass plain addresses without quotes.
        return text(base->ADatabase, "SELECT TU FROM TMA_TU WHERE TMA='" + TMA + "'");
    }
    std::unique_ptr<TMSB> box;
};

} // namespace

TEST_P(GenDb, RowsFromASelectionOfThreeKinds)
{
    TOn_Knife *k = knife("01000001");
    // The row name comes from the second line of the hint, cut at the bar and with the double
    // space reduced to one: "Выключатель Q1".
    k->SetHint("ПС Берёзовая\r\nВыключатель  Q1|подробно");
    auto *t = new TvexText(box.get());
    t->SetParent(box.get());
    t->SetBounds(100, 40, 60, 16);
    t->SetCaption("Надпись\r\nвторая");
    box->ListOfSelect->AddSel(t);
    // The image is given no text at all, so its row is expected to show fifteen question marks as
    // the name.
    auto *p = new TMyImage(box.get());
    p->SetParent(box.get());
    p->SetBounds(200, 50, 30, 30);
    box->ListOfSelect->AddSel(p);
    TOn_Knife *plain = knife("01000002", 300);
    // This knife has a text and no hint set, and the text becomes the name.
    plain->SetText("Текст элемента");

    auto g = genGrid(1);
    // The grid starts with one row and must grow to four, one per selected element. The pair {5,
    // 7} is added to the element's left and top: the text at 100, 40 gives 105 in column 4 and 47
    // in column 5.
    FillRowsFromSelection(g.get(), box->ListOfSelect.get(), {5, 7});
    ASSERT_EQ(GenRowCount(g.get()), 4);
    EXPECT_EQ(column(g.get(), 1), QStringList({"01000001", "", "", "01000002"}));
    EXPECT_EQ(column(g.get(), 2),
              QStringList({"Выключатель Q1", "Надпись вторая", QString(15, '?'), "Текст элемента"}));
    EXPECT_EQ(column(g.get(), 3), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(GenCell(g.get(), 4, 2), "105");
    EXPECT_EQ(GenCell(g.get(), 5, 2), "47");
}

TEST_P(GenDb, ReadsByChunksAndMatchesRowsByAddress)
{
    QStringList tmas;
    for (int i = 0; i < 30; ++i) {
        const QString tma = QString("0100%1").arg(i, 4, 10, QChar('0'));
        tmas << tma;
        // Each TU is "3" followed by its own address, so a value that lands in the wrong row shows
        // at once.
        exec(base->ADatabase, "INSERT INTO TMA_TU (TMA, TU) VALUES (:T, :U)", {{"T", tma}, {"U", "3" + tma}});
    }
    // Rows 31 and 32 are the edge cases: a repeated address and one with a trailing space that is
    // not in the table.
    tmas << "01000003"
         << "01000004 ";
    auto g = rowsOf(tmas, 5);
    // The list text of thirty 8-character addresses is cut in two valid lists.
    EXPECT_GT(GetTmaList(g.get()).size(), 255);
    EXPECT_EQ(TmaChunks(GenTmaValues(g.get())).size(), 2);
    // With 3 as the last argument the TU field of the query lands in column 4, next to the index
    // in column 3, which stays as it is.
    EXPECT_EQ(FillColumnsByTma(g.get(), "SELECT TMA,TU FROM TMA_TU WHERE TMA IN (##)", 3), 2);
    EXPECT_EQ(GenCell(g.get(), 4, 1), "301000000");
    EXPECT_EQ(GenCell(g.get(), 4, 30), "301000029");
    // Two rows of one address both get it; a trailing space matches nothing.
    EXPECT_EQ(GenCell(g.get(), 4, 31), "301000003");
    EXPECT_EQ(GenCell(g.get(), 4, 32), "");

    // After a sort the values still go by address.
    ClearColumnsFrom(g.get(), 4);
    // Column 4 was emptied first, so the values checked below come from a new lookup and were not
    // carried along by the sort. The sort is descending, which moves the rows away from the order
    // of the first read.
    ASSERT_TRUE(SortGridByColumn(g.get(), 1, 1, true));
    FillColumnsByTma(g.get(), "SELECT TMA,TU FROM TMA_TU WHERE TMA IN (##)", 3);
    for (int r = 1; r <= GenRowCount(g.get()); ++r) {
        if (GenCell(g.get(), 1, r) != "01000004 ") {
            EXPECT_EQ(GenCell(g.get(), 4, r), "3" + GenCell(g.get(), 1, r));
        }
    }
}

TEST_P(GenDb, DeleteAndInsertPageWritesWholeOrNothing)
{
    // All three addresses start with a stored value, so the save has something to replace, to
    // delete and to keep.
    for (const char *t : {"01000001", "01000002", "01000003"})
        exec(base->ADatabase, "INSERT INTO TMA_TU (TMA, TU) VALUES (:T, 'old')", {{"T", t}});
    auto g = rowsOf({"01000001", "01000002", "01000003"}, 5);
    setColumn(g.get(), 4, {"new1", "", "') OR ('1'='1"});
    ASSERT_TRUE(SaveDeleteInsertPage(g.get(), gpTU));
    // The emptied cell deletes its row; a hostile text is stored as it stands.
    EXPECT_EQ(tu("01000001"), "new1");
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM TMA_TU WHERE TMA='01000002'"), 0);
    EXPECT_EQ(tu("01000003"), "') OR ('1'='1");

    // An insert failing mid-page (the address twice) keeps the stored rows.
    auto twice = rowsOf({"01000001", "01000003", "01000001"}, 5);
    // Rows 1 and 3 share an address, so the third insert fails after the old rows were deleted and
    // two new ones written. The whole page must be undone: "new1" is back and "b" from row 2 is
    // gone too. The message names row 3.
    setColumn(twice.get(), 4, {"a", "b", "c"});
    EXPECT_FALSE(SaveDeleteInsertPage(twice.get(), gpTU));
    EXPECT_EQ(tu("01000001"), "new1");
    EXPECT_EQ(tu("01000003"), "') OR ('1'='1");
    EXPECT_NE(answers.LastAsked().Text.indexOf("строку 3"), -1) << answers.LastAsked().Text.toStdString();

    // A scale that is no number is refused before anything is deleted.
    exec(base->ADatabase, "INSERT INTO RETR_TMA (TMA, R_TMA) VALUES ('01000001', 'keep')");
    auto retr = rowsOf({"01000001"}, 13);
    // Only the scale in column 8 is wrong here. "keep" surviving shows that the cells are checked
    // before the delete runs.
    setColumn(retr.get(), 4, {"03 13 00"});
    setColumn(retr.get(), 8, {"abc"});
    EXPECT_FALSE(SaveDeleteInsertPage(retr.get(), gpIndic));
    EXPECT_EQ(text(base->ADatabase, "SELECT R_TMA FROM RETR_TMA WHERE TMA='01000001'"), "keep");
    // The same grid is saved again with a valid scale: 1.5 arrives in HARD_MIN with its fraction,
    // and the scale left empty is stored as NULL, not as 0.
    setColumn(retr.get(), 8, {"1.5"});
    setColumn(retr.get(), 5, {"2"});
    ASSERT_TRUE(SaveDeleteInsertPage(retr.get(), gpIndic));
    EXPECT_EQ(text(base->ADatabase, "SELECT HARD_MIN FROM RETR_TMA WHERE TMA='01000001'"), "1.5");
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM RETR_TMA WHERE HARD_MAX IS NULL"), 1);
}

TEST_P(GenDb, AddressPageCreatesSignalsAndComputedParameters)
{
    // The highest PRIOR_ in the table is 41, so the formula created for 80000100 is expected to
    // get 42.
    exec(base->ADatabase, "INSERT INTO BAL_FORM (BAL_CODE, FORMULA, PRIOR_) VALUES ('80000099', '0', 41)");
    // A row that is on no page of this test; its name must be unchanged at the end.
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME) VALUES ('01000005', 'Другой')");
    TOn_Knife *a = knife("");
    TOn_Knife *b = knife("", 40);
    knife("", 70);
    // The three knives start without an address and take theirs from rows 1 to 3 by the index in
    // column 3.
    auto g = rowsOf({"80000100", "01000001", "01000002"});
    // The names cover what the save must convert: quotes become backquotes in the table, and a
    // line break becomes a space. The element keeps its quotes, as the check of its text shows.
    setColumn(g.get(), 2, {"Сумма 'А'", "Ток\r\nФ1", "x', NAME='взлом"});
    setColumn(g.get(), 7, {"", "5", "5"});
    setColumn(g.get(), 8, {"", "10", "10"});
    setColumn(g.get(), 9, {"0", "3", ""});
    TGenSaveContext c;
    c.Sel = box->ListOfSelect.get();
    c.Connected = true;
    // Answers are used in the order queued, so a new question in SavePageTMA needs its own answer
    // at the matching place here.
    answers.Queue(mrOk).Queue(mrNo).Queue(mrOk); // text, not the hint, the server
    ASSERT_TRUE(SavePageTMA(g.get(), c));
    EXPECT_EQ(a->TMA(), "80000100");
    EXPECT_EQ(a->Text(), "Сумма 'А'");
    EXPECT_EQ(b->TMA(), "01000001");

    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM MAIN WHERE TMA='80000100'"), "Сумма `А`");
    // count returns the number a query yields, so it also serves to read a single numeric field
    // such as PRIOR_, KIND or ID_OBJECT.
    EXPECT_EQ(count(base->ADatabase, "SELECT PRIOR_ FROM BAL_FORM WHERE BAL_CODE='80000100'"), 42);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM BALANS WHERE BAL_CODE='80000100' AND SIGN='^'"),
              1);
    // Empty codes are stored as 0, connection 0 as NULL.
    EXPECT_EQ(column(g.get(), 7).first(), "0");
    EXPECT_EQ(count(base->ADatabase, "SELECT KIND FROM MAIN WHERE TMA='80000100'"), 0);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA='80000100' AND ID_OBJECT IS NULL"),
              1);
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM MAIN WHERE TMA='01000001'"), "Ток Ф1");
    EXPECT_EQ(count(base->ADatabase, "SELECT ID_OBJECT FROM MAIN WHERE TMA='01000001'"), 3);
    // A hostile name touches its own row only.
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM MAIN WHERE TMA='01000002'"), "x`, NAME=`взлом");
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME FROM MAIN WHERE TMA='01000005'"), "Другой");
}

TEST_P(GenDb, RowWithoutElementIndexChangesNothing)
{
    TOn_Knife *a = knife("01000001");
    auto g = rowsOf({"02000001", "02000002"});
    // Row 1 has the valid index 0 and only row 2 is bad. The element of row 1 keeps its address
    // and MAIN gets no row, so every index must be checked before the first change.
    SetGenCell(g.get(), 3, 2, "новая");
    TGenSaveContext c;
    c.Sel = box->ListOfSelect.get();
    c.Connected = true;
    EXPECT_FALSE(SavePageTMA(g.get(), c));
    EXPECT_EQ(a->TMA(), "01000001");
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA LIKE '02%'"), 0);
    EXPECT_NE(answers.LastAsked().Text.indexOf("Строка 2"), -1);
}

TEST_P(GenDb, ValuesAreStoredAsIntegers)
{
    exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, SOFT_MIN) VALUES ('01000001', 'a', 2)");
    exec(base->ADatabase, "INSERT INTO SHEMA (CODE, TMA, SOFT_VAL) VALUES (0, '01000001', 7)");
    auto g = rowsOf({"01000001"}, 6);
    // Column 4 takes 1.5, and HARD_VAL reads back as 2. The 3 in column 5 goes to the SHEMA row of
    // code 0 and not to SOFT_VAL of MAIN.
    setColumn(g.get(), 4, {"1.5"});
    setColumn(g.get(), 5, {"3"});
    answers.Queue(mrOk).Queue(mrOk);
    ASSERT_TRUE(SavePageShema(g.get(), 0));
    EXPECT_EQ(count(base->ADatabase, "SELECT SOFT_VAL FROM MAIN WHERE TMA='01000001'"), 0);
    EXPECT_EQ(count(base->ADatabase, "SELECT HARD_VAL FROM MAIN WHERE TMA='01000001'"), 2);
    EXPECT_EQ(count(base->ADatabase, "SELECT SOFT_VAL FROM SHEMA WHERE TMA='01000001' AND CODE=0"), 3);
    // The seeded SHEMA row is updated in place; a second row for the address would make this 2.
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SHEMA"), 1);
}

// Runs every GenDb test once for each engine in DBTEST_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, GenDb, DBTEST_ENGINES);
