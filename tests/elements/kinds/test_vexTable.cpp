// The table element: its size and title, the grid window kept under the
// title (moving, scrolling, hiding), the editing states, fitting, the cells
// in the scheme stream and hostile grid counts.

#include "KindsTestSupport.h"

#include "elements/kinds/vexTable.h"

#include <QLineEdit>
#include <QTableWidget>

namespace
{

// Each test gets its own scheme. The table has a registration call of its own, made next to the
// common one before the scheme is built.
class vexTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        registervexTable();
        box = makeBox();
    }
    // Places a table at (20, 30) in its default size. SetParent is the step that gives the grid a
    // real window; until then Widget() is null. The default name is the one the round trip tests
    // search for.
    TvexTable *place(const char *name = "Tab1")
    {
        auto *t = new TvexTable(box.get());
        t->SetName(QString::fromLatin1(name));
        t->SetParent(box.get());
        t->SetBounds(20, 30, t->Width(), t->Height());
        return t;
    }
    std::unique_ptr<TKindsScheme> box;
};

// The bounds the grid itself holds, not those of the Qt widget, so that a test can compare the
// two.
QRect gridRectOf(const TvexTable *t)
{
    const TvexTableGrid *g = t->Grid();
    return QRect(g->Left(), g->Top(), g->Width(), g->Height());
}

} // namespace

TEST_F(vexTableTest, NewTableAndItsGridWindow)
{
    TvexTable free(nullptr);
    EXPECT_EQ(free.MyTag_(), 90);
    EXPECT_EQ(free.KindLabel(), QStringLiteral("Таблица"));
    EXPECT_EQ(free.Width(), 320);
    EXPECT_EQ(free.Height(), 138);
    EXPECT_EQ(free.TitleHeight(), 18);
    EXPECT_EQ(free.TitleColor(), clActiveCaption);
    EXPECT_EQ(free.Grid()->ColCount(), 5);
    EXPECT_EQ(free.Grid()->RowCount(), 5);
    EXPECT_EQ(free.Grid()->FixedColCount(), 1);
    EXPECT_EQ(free.Grid()->Widget(), nullptr); // no window before a canvas

    TvexTable *t = place();
    QTableWidget *w = t->Grid()->Widget();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->parentWidget(), box->viewport());
    // The grid fills what the title leaves: top 30 + 18 = 48 and height 138 - 18 = 120, over the
    // full width.
    EXPECT_EQ(w->geometry(), QRect(20, 48, 320, 120));
    // Moving, scrolling and zooming carry the window along.
    t->SetBounds(50, 60, 320, 138);
    EXPECT_EQ(w->geometry(), QRect(50, 78, 320, 120));
    // The scroll shifts the window from (50, 78) to (40, 58), and the grid's own bounds have to
    // follow it.
    box->ScrollChildren(-10, -20);
    EXPECT_EQ(w->geometry(), QRect(40, 58, 320, 120));
    EXPECT_EQ(gridRectOf(t), w->geometry());
    // A table on a hidden layer hides its window.
    EXPECT_TRUE(w->isVisibleTo(box->viewport()));
    // isVisibleTo asks whether the window would show if the viewport did, so these checks do not
    // need the scheme to be on screen.
    t->SetInvisible(true);
    EXPECT_FALSE(w->isVisibleTo(box->viewport()));
    t->SetInvisible(false);
    EXPECT_TRUE(w->isVisibleTo(box->viewport()));
}

TEST_F(vexTableTest, ALongCellTextIsCentredAndClippedNotElided)
{
    TvexTable *t = place();
    TvexTableGrid *g = t->Grid();
    g->SetTextAlignment(taCenter);
    // A column of 30 pixels is far too narrow for the run of wide letters put into it.
    g->SetColWidths(1, 30);
    g->SetCells(1, 1, QStringLiteral("ШШШШШШШШШШШШШШ"));
    QTableWidget *w = g->Widget();
    ASSERT_TRUE(w);
    // visualRect gives viewport coordinates, which are also the pixel coordinates of the image
    // grabbed from the viewport.
    const QRect cell = w->visualRect(w->model()->index(1, 1));
    const QImage img = w->viewport()->grab().toImage();
    // Wider than its cell, the text runs over both edges into the clip:
    // ink in the first and last columns, where an elided text leaves a margin.
    auto inkAt = [&](int x) {
        // Counts the dark pixels of one pixel column over the height of the cell.
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    // Two neighbouring columns are added up at each edge, so a thin gap in or between letters does
    // not fail the test.
    EXPECT_GT(inkAt(cell.left()) + inkAt(cell.left() + 1), 0);
    EXPECT_GT(inkAt(cell.right() - 1) + inkAt(cell.right() - 2), 0);
}

TEST_F(vexTableTest, TitleHeightAndFitting)
{
    TvexTable *t = place();
    const int h = t->Height();
    const QRect before = gridRectOf(t);
    // Raising the title from 18 to 30 leaves the table's height alone: the grid starts 12 pixels
    // lower and loses the same 12 in height.
    t->SetTitleHeight(30);
    EXPECT_EQ(t->Height(), h);
    EXPECT_EQ(gridRectOf(t).top(), before.top() + 12);
    EXPECT_EQ(gridRectOf(t).height(), before.height() - 12);

    TvexTableGrid *g = t->Grid();
    g->SetColCount(3);
    g->SetRowCount(2);
    // A cell measures 64 by 24 plus one grid line each way. With a line of 3, three columns take 3
    // * 67 = 201 and two rows 2 * 27 = 54; the table then adds the title of 30 and becomes 84
    // high.
    const struct {
        int lineWidth;
        int width, height;
    } cases[] = {{1, 3 * 65, 2 * 25}, {0, 3 * 64, 2 * 24}, {3, 3 * 67, 2 * 27}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lineWidth);
        g->SetGridLineWidth(c.lineWidth);
        t->AdjustBounds();
        EXPECT_EQ(g->Width(), c.width);
        EXPECT_EQ(g->Height(), c.height);
        EXPECT_EQ(t->Width(), c.width);
        EXPECT_EQ(t->Height(), c.height + 30);
    }
}

TEST_F(vexTableTest, EditingStatesKeepFixedCounts)
{
    TvexTable *t = place();
    TvexTableGrid *g = t->Grid();
    // Two differs from the default of one, so a state that restored the default instead of the
    // kept count would be noticed.
    g->SetFixedColCount(2);
    // FixedCols and FixedRows are what the grid shows in a state, while FixedColCount and
    // FixedRowCount are what it keeps. Row sizing shows one fixed column although two are kept,
    // and editing shows none. tgsPassive comes last to prove that 2 and 1 return after the other
    // states changed them.
    const struct {
        TTableGridState state;
        int fixedCols, fixedRows;
        bool edit, colSize, rowSize;
    } cases[] = {
        {tgsColSizing, 0, 1, false, true, false},
        {tgsEditing, 0, 0, true, false, false},
        {tgsRowSizing, 1, 0, false, false, true},
        {tgsPassive, 2, 1, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.state));
        t->SetGridState(c.state);
        EXPECT_EQ(g->FixedCols(), c.fixedCols);
        EXPECT_EQ(g->FixedRows(), c.fixedRows);
        EXPECT_EQ(g->EditingOptions(), c.edit);
        EXPECT_EQ(g->ColSizingOption(), c.colSize);
        EXPECT_EQ(g->RowSizingOption(), c.rowSize);
        // The kept counts read through all the while.
        EXPECT_EQ(g->FixedColCount(), 2);
        EXPECT_EQ(g->FixedRowCount(), 1);
    }
}

TEST_F(vexTableTest, TwoByThreeRoundTripColumnByColumn)
{
    TvexTable *t = place();
    t->SetTitle(QStringLiteral("Нагрузки"));
    TvexTableGrid *g = t->Grid();
    // Unequal counts and a different text in each cell make any exchange of column and row
    // visible. The array is indexed column first, as SetCells is.
    g->SetColCount(2);
    g->SetRowCount(3);
    const QString texts[2][3] = {
        {QStringLiteral("ячейка-00"), QStringLiteral("ячейка-01"), QStringLiteral("ячейка-02")},
        {QStringLiteral("ячейка-10"), QStringLiteral("ячейка-11"), QStringLiteral("ячейка-12")}};
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r)
            g->SetCells(c, r, texts[c][r]);
    g->SetColWidths(1, 90);
    const QByteArray bytes = writeScheme(box.get());
    // Column by column: all rows of column 0 first.
    const QByteArray u = bytes;
    // Written row by row, the text of column 1, row 0 would come before that of column 0, row 2.
    EXPECT_LT(u.indexOf(QStringLiteral("ячейка-02").toUtf8()),
              u.indexOf(QStringLiteral("ячейка-10").toUtf8()));

    auto back = readScheme(bytes);
    auto *r = dynamic_cast<TvexTable *>(back->FindComponent(QStringLiteral("Tab1")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Title(), QStringLiteral("Нагрузки"));
    EXPECT_EQ(r->Grid()->ColCount(), 2);
    EXPECT_EQ(r->Grid()->RowCount(), 3);
    EXPECT_EQ(r->Grid()->ColWidths(1), 90);
    for (int c = 0; c < 2; ++c)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(r->Grid()->Cells(c, row), texts[c][row]) << c << "," << row;
    // After reading, the grid must sit directly under the title again.
    EXPECT_EQ(gridRectOf(r).top(), r->Top() + r->TitleHeight());

    // The text form carries the nested grid and its cells both ways.
    TMemoryStream in, text, res;
    in.SetBytes(bytes);
    ObjectResourceToText(&in, &text);
    const QString form = QString::fromUtf8(text.Bytes());
    EXPECT_TRUE(form.contains(QStringLiteral("object TvexTableGrid"))) << form.toStdString();
    // Writing left the position at the end of the text, so it has to go back before the text is
    // parsed.
    text.SetPosition(0);
    ObjectTextToResource(&text, &res);
    auto again = readScheme(res.Bytes());
    auto *r2 = dynamic_cast<TvexTable *>(again->FindComponent(QStringLiteral("Tab1")));
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->Grid()->Cells(1, 2), texts[1][2]);
    // The strictest check: binary to text, back to binary, read and written again must give the
    // very same bytes.
    EXPECT_EQ(writeScheme(again.get()), bytes);
}

TEST_F(vexTableTest, SavingCommitsTheOpenEditorAndEndsEditing)
{
    TvexTable *t = place();
    t->SetGridState(tgsEditing);
    QTableWidget *w = t->Grid()->Widget();
    ASSERT_TRUE(w);
    // Qt takes row and column, the grid column and row, so item(2, 1) here is Cells(1, 2) below.
    w->editItem(w->item(2, 1));
    auto editors = w->viewport()->findChildren<QLineEdit *>();
    ASSERT_FALSE(editors.isEmpty());
    // The text is typed but not confirmed, so the cell can get it only when the save closes the
    // editor.
    editors.first()->setText(QStringLiteral("набрано"));
    const QByteArray bytes = writeScheme(box.get());
    EXPECT_EQ(t->GridState(), tgsPassive);
    EXPECT_EQ(t->Grid()->Cells(1, 2), QStringLiteral("набрано"));
    auto back = readScheme(bytes);
    auto *r = dynamic_cast<TvexTable *>(back->FindComponent(QStringLiteral("Tab1")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Grid()->Cells(1, 2), QStringLiteral("набрано"));
}

TEST_F(vexTableTest, GridCountsAreCappedBeforeAllocation)
{
    TvexTableGrid g(nullptr);
    // Too many columns are cut to MaxGridCount, and a negative row count is raised to one.
    g.SetColCount(5000000);
    g.SetRowCount(-3);
    EXPECT_EQ(g.ColCount(), MaxGridCount);
    EXPECT_EQ(g.RowCount(), 1);

    // A stream claiming huge counts: capped, and the cell list that no
    // longer matches is a read error, not a crash.
    TvexTable *t = place();
    t->Grid()->SetColCount(2);
    t->Grid()->SetRowCount(2);
    TMemoryStream s;
    s.WriteComponent(t);
    QByteArray bytes = s.Bytes();
    // In the stream a property name follows its length byte, here 8. The literal is split because
    // C is a hex digit and would otherwise be read as part of the \x08 escape.
    const QByteArray key = QByteArray("\x08"
                                      "ColCount",
                                      9);
    const qsizetype at = bytes.indexOf(key);
    // A missing key gives -1, and the patch would then hit the wrong bytes. The new value is
    // stored low byte first, 00 94 35 77 for 0x77359400, and its length is passed explicitly
    // because a zero byte would end a C string.
    ASSERT_GE(at, 0);
    // ColCount = 2 (vaInt8) becomes ColCount = 2000000000 (vaInt32).
    bytes.replace(at + key.size(), 2, QByteArray("\x04\x00\x94\x35\x77", 5));
    TMemoryStream in;
    in.SetBytes(bytes);
    TvexTable copy(nullptr);
    try {
        in.ReadComponent(&copy);
        EXPECT_LE(copy.Grid()->ColCount(), MaxGridCount);
    } catch (const EReadError &) {
        SUCCEED();
    }
    // Checked again outside the try block, because the limit must also hold when reading broke off
    // with an error.
    EXPECT_LE(copy.Grid()->ColCount(), MaxGridCount);
}
