#include "foundation/BtnStringGrid.h"
#include "foundation/GridRoutines.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace
{

// Three shown columns and a hidden fourth holding data of the dialog.
std::unique_ptr<QTableWidget> gridWithHiddenColumn()
{
    auto g = std::make_unique<QTableWidget>(2, 4);
    g->setColumnHidden(3, true);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            SetGridCell(g.get(), r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    return g;
}

} // namespace

TEST(GridRoutines, HiddenCellsTravelThroughCopyAndPaste)
{
    auto g = gridWithHiddenColumn();
    g->setCurrentCell(1, 0);
    const QString line = GridRowText(g.get(), 1);
    EXPECT_EQ(line, "|r1c0|r1c1|r1c2|r1c3|\r\n");

    auto target = std::make_unique<QTableWidget>(1, 4);
    target->setColumnHidden(3, true);
    target->setCurrentCell(0, 0);
    // A copied header line ("Название") and a line without bars are skipped.
    EXPECT_EQ(GridPasteText(target.get(), "|№|Название|x|\r\n" + line + "no bars\r\n"), 1);
    ASSERT_EQ(target->rowCount(), 2);
    EXPECT_EQ(GridCell(target.get(), 0, 3), "r1c3");
    EXPECT_EQ(GridCell(target.get(), 0, 1), "r1c1");
}

TEST(GridRoutines, OnlyDataRowIsEmptiedNotRemoved)
{
    auto g = gridWithHiddenColumn();
    g->setCurrentCell(0, 1);
    GridRemoveCurrentRow(g.get());
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(GridCell(g.get(), 0, 0), "r1c0");
    g->setCurrentCell(0, 1);
    GridRemoveCurrentRow(g.get());
    EXPECT_EQ(g->rowCount(), 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(GridCell(g.get(), 0, c).isEmpty());

    GridInsertEmptyRow(g.get());
    GridNumberRows(g.get());
    EXPECT_EQ(GridCell(g.get(), 1, 0), "  2");
}

TEST(GridRoutines, SortsKeysAsNumbersOrTexts)
{
    auto keys = [](const TMySortArray &a) {
        QStringList k;
        for (const TMySort &s : a)
            k << s.Kod_ + "=" + s.Str_;
        return k.join(' ');
    };
    const TMySortArray input{{"10", "a"}, {"9", "b"}, {"100", "c"}};
    TMySortArray a = input;
    SortMySortArray(a, 2, 0);
    EXPECT_EQ(keys(a), "9=b 10=a 100=c");
    a = input;
    SortMySortArray(a, 1, 0);
    EXPECT_EQ(keys(a), "10=a 100=c 9=b");
    SortMySortArray(a, 1, 1);
    EXPECT_EQ(keys(a), "9=b 100=c 10=a");
    // A key that is no integer leaves the array as it was.
    a = {{"1", "x"}, {"1.5", "y"}};
    EXPECT_THROW(SortMySortArray(a, 2, 0), std::invalid_argument);
    EXPECT_EQ(keys(a), "1=x 1.5=y");
}

namespace
{

void mouse(QWidget *W, QEvent::Type Type, const QPoint &P, Qt::MouseButtons Buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(Type, P, W->mapToGlobal(P), button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

} // namespace

TEST(BtnStringGrid, HeaderClicksOnlyWhenReleasedOverIt)
{
    TBtnStringGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    g.resize(300, 120);
    g.show();
    QList<int> clicks;
    QObject::connect(&g, &TBtnStringGrid::FixedCellClick, [&clicks](int c, int) { clicks << c; });
    QHeaderView *h = g.horizontalHeader();
    QWidget *v = h->viewport();
    const QPoint first(h->sectionViewportPosition(0) + h->sectionSize(0) / 2, h->height() / 2);
    const QPoint second(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2);
    auto click = [&](const QPoint &p) {
        mouse(v, QEvent::MouseButtonPress, p);
        mouse(v, QEvent::MouseButtonRelease, p, Qt::NoButton);
    };

    // Without FixedButtons a header is no button.
    click(first);
    EXPECT_TRUE(clicks.isEmpty());

    g.SetFixedButtons(true);
    mouse(v, QEvent::MouseButtonPress, first);
    EXPECT_TRUE(g.ButtonHeader()->Sunk());
    mouse(v, QEvent::MouseMove, second);
    EXPECT_FALSE(g.ButtonHeader()->Sunk());
    mouse(v, QEvent::MouseButtonRelease, second, Qt::NoButton);
    EXPECT_TRUE(clicks.isEmpty());

    // Moving back over it before the release clicks.
    mouse(v, QEvent::MouseButtonPress, first);
    mouse(v, QEvent::MouseMove, second);
    mouse(v, QEvent::MouseMove, first);
    mouse(v, QEvent::MouseButtonRelease, first, Qt::NoButton);
    EXPECT_EQ(clicks, QList<int>{0});

    // A refused press leaves the header raised.
    g.OnCheckButton = [](int) { return false; };
    mouse(v, QEvent::MouseButtonPress, first);
    EXPECT_FALSE(g.ButtonHeader()->Sunk());
    mouse(v, QEvent::MouseButtonRelease, first, Qt::NoButton);
    EXPECT_EQ(clicks.size(), 1);
}
