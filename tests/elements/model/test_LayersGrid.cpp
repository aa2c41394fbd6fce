// Layer list, its Layers.ini stream and the flag test elements apply.

#include "elements/model/LayersGrid.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

// Checks the layer list in three stages: as a plain list of names with flag numbers, as text
// written to and read from bytes and a file, and as the content of grids. In the flags, bit 1
// means visible and bit 2 sensitive, and the grid keeps the same number as the object of each
// item. Grid rows count the caption row, so grid row 1 shows item 0, while model rows and list
// indexes start at 0. Each test builds its own list or grid, and the mouse test reaches its cells
// through clickCell.
TEST(LayersGrid, TestLayerFlagTable)
{
    // Layers are counted from 1 in TestLayerFlag, so layer 1 is item 0 (A, flags 3) and layer 2 is
    // item 1 (B, flags 2). For layer 2 with mask 1 the result is 2 & 1 = 0, hence false.
    TLayersList two;
    two.AddFlags(QStringLiteral("A"), 3);
    two.AddFlags(QStringLiteral("B"), 2);
    TLayersList empty;
    struct Case {
        // May be null: layer 0 still passes then, and layer 1 fails instead of crashing.
        const TStringList *list;
        int layer, mask;
        bool expected;
    } cases[] = {
        {&empty, 0, 1, true}, // layer 0 always passes, even without layers
        {nullptr, 0, 2, true}, {&two, 1, 1, true},
        {&two, 1, 2, true},    {&two, 2, 1, false}, // B is not visible
        {&two, 2, 2, true},                         // but sensitive
        {&two, 3, 1, false},                        // beyond the list
        {&two, -1, 1, false},  {nullptr, 1, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TestLayerFlag(c.list, c.layer, c.mask), c.expected) << c.layer << " mask " << c.mask;
}

TEST(LayersGrid, FlagBitsKeepTheOthersAndCheckTheIndex)
{
    TLayersList l;
    // 8 stands for a bit neither setter owns. The flags go 11, then 9 without sensitivity, then 8
    // without visibility, so each setter may touch its own bit only.
    l.AddFlags(QStringLiteral("A"), 3 | 8);
    l.SetSensitivity(0, false);
    EXPECT_EQ(l.Flags(0), 1 | 8);
    EXPECT_TRUE(l.GetVisibility(0));
    EXPECT_FALSE(l.GetSensitivity(0));
    l.SetVisibility(0, false);
    EXPECT_EQ(l.Flags(0), 8);
    l.AddFlags(QStringLiteral("B"), 0);
    l.AddFlags(QStringLiteral("C"), 0);
    try {
        // Three layers exist by now, so the valid indexes are 0 to 2. An index outside them has to
        // throw rather than be ignored or extend the list.
        l.SetVisibility(5, true);
        FAIL() << "no error";
    } catch (const EListError &e) {
        // The string list's own index error, naming the index.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(5)"))) << e.Message().toStdString();
    }
}

TEST(LayersGrid, StreamIsTwoCrLfLinesPerLayerInAnsi)
{
    TLayersList l;
    l.AddFlags(QStringLiteral("A"), 3);
    l.AddFlags(QStringLiteral("Слой Б"), 2);
    const QByteArray bytes = l.SaveToBytes();
    QByteArray expected("A\r\n3\r\n");
    // The explicit length 6 is one byte for each character of the name in Windows-1251; UTF-8
    // would need 11 bytes.
    expected += QByteArray("\xD1\xEB\xEE\xE9 \xC1", 6) + "\r\n2\r\n";
    EXPECT_EQ(bytes, expected);

    TLayersList back;
    back.AddFlags(QStringLiteral("old"), 1); // cleared by reading
    QBuffer buf;
    // The data goes in before the buffer is opened, because QBuffer ignores setData while it is
    // open.
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    back.LoadFromStream(buf);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Strings(1), QStringLiteral("Слой Б"));
    EXPECT_EQ(back.Flags(0), 3);
    EXPECT_EQ(back.Flags(1), 2);
}

TEST(LayersGrid, ReadingAcceptsAnyLineEndStopsAtNulAndDefaultsMissingFlags)
{
    TLayersList l;
    // Read as the lines A, 3, B, x, C, which pair up as A/3, B/x and C with nothing. If CR LF
    // counted as two line ends, an empty line would slip in and shift names into the place of
    // flags.
    static const char mixed[] = "A\n3\rB\r\nx\r\nC";
    l.LoadFromBytes(QByteArray(mixed, sizeof mixed - 1));
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Flags(0), 3);
    EXPECT_EQ(l.Flags(1), 0); // not a number
    EXPECT_EQ(l.Strings(2), QStringLiteral("C"));
    EXPECT_EQ(l.Flags(2), 0); // no flag line

    // sizeof keeps the bytes after the embedded NUL; built from the pointer alone, the array would
    // end there and the test would prove nothing. Reading stops at the NUL, so B is not loaded,
    // and the three layers from before are gone.
    static const char withNul[] = "A\r\n1\r\n\0B\r\n3\r\n";
    l.LoadFromBytes(QByteArray(withNul, sizeof withNul - 1));
    EXPECT_EQ(l.Count(), 1);
}

TEST(LayersGrid, FileRoundTrip)
{
    // Declared first, so the directory is removed last, after the file objects that point into it.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Layers.ini"));
    THeldFile file(name);
    TLayersList l;
    l.AddFlags(QStringLiteral("Оборудование"), 3);
    l.AddFlags(QStringLiteral("Надписи"), 1);
    ASSERT_TRUE(l.SaveToFile(file));
    TLayersList back;
    ASSERT_TRUE(back.LoadFromFile(file));
    EXPECT_EQ(back.toStringList(), l.toStringList());
    EXPECT_EQ(back.Flags(1), 1);
    // Loading a missing file returns false and must leave the list as it was, so the two layers
    // read before are still there.
    THeldFile none(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(back.LoadFromFile(none));
    EXPECT_EQ(back.Count(), 2);
}

// ---------------------------------------------------------------- grids

#include <QApplication>
#include <QMouseEvent>

namespace
{

// Clicks the middle of a cell; dataRow is a model row, without the caption row. Rectangle and
// events both use viewport coordinates, and sendEvent delivers at once, so the grid's handlers
// have run on return. The grid must have been laid out, or the cell has no usable rectangle.
void clickCell(TStringsGrid &g, int col, int dataRow)
{
    const QRect r = g.visualRect(g.model()->index(dataRow, col));
    const QPointF pos = r.center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, g.viewport()->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, g.viewport()->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &release);
}

} // namespace

TEST(LayersGridWidget, StartsWithPlaceholdersAndCaptions)
{
    TLayersGrid g;
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.Items()->Count(), 4);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Captions(), QStringList({"Код", "Наименование", "В", "Ч"}));
    EXPECT_EQ(g.Hints().value(3), QStringLiteral("Чувствительность"));
    // CellText takes the column first. Row 2 is item 1, so the code column shows its number with a
    // dot and the name column its placeholder name.
    EXPECT_EQ(g.CellText(0, 2), QStringLiteral("2."));
    EXPECT_EQ(g.CellText(1, 2), QStringLiteral("2"));
}

TEST(LayersGridWidget, SelectingAFlagCellTogglesItAndKeepsTheCurrentCell)
{
    TLayersGrid g;
    g.resize(300, 200);
    g.show();
    TLayersList layers;
    layers.AddFlags(QStringLiteral("A"), 3);
    layers.AddFlags(QStringLiteral("B"), 3);
    g.SetItems(layers);
    ASSERT_EQ(g.RowCount(), 3);
    // The clicks below land on other cells, and the current cell has to be back here after the
    // first of them.
    g.SetCurrent(1, 1);
    QList<std::pair<int, bool>> visible, sensible;
    // The handlers receive the layer number counted from 1 and the new state, so a click on data
    // row 1 reports layer 2.
    g.OnVisibleClick = [&](int i, bool v) { visible << std::make_pair(i, v); };
    g.OnSensibleClick = [&](int i, bool v) { sensible << std::make_pair(i, v); };

    clickCell(g, 2, 1); // "В" of the second layer
    EXPECT_EQ(ObjToInt(g.Items()->Objects(1)), 2);
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible[0], std::make_pair(2, false));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.CellText(2, 2), QStringLiteral("-"));

    clickCell(g, 3, 0);
    EXPECT_EQ(ObjToInt(g.Items()->Objects(0)), 1);
    ASSERT_EQ(sensible.size(), 1);
    EXPECT_EQ(sensible[0], std::make_pair(1, false));
}

TEST(LayersGridWidget, GridKeepsOneDataRow)
{
    TStringsGrid g;
    int clicks = 0;
    // Clearing the list and adding the first item must raise this once in total, not once per
    // change.
    g.OnClick = [&] { ++clicks; };
    g.Items()->Clear();
    EXPECT_EQ(g.RowCount(), 2); // one empty data row stays
    g.Items()->Add(QStringLiteral("x"));
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(clicks, 1);
    g.Items()->Add(QStringLiteral("y"));
    EXPECT_EQ(g.RowCount(), 3);
    g.Items()->Delete(0);
    EXPECT_EQ(g.RowCount(), 2);
    // With the last item gone the row count stays 2, so it cannot be used to tell how many items
    // there are.
    g.Items()->Delete(0);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Items()->Count(), 0);
}

TEST(LayersGridWidget, MovingARowCarriesItsFlags)
{
    TStringsGrid g;
    g.Items()->Clear();
    // Flags 10, 11 and 12 mark the items, so a move that carried only the names would be noticed.
    for (int n = 0; n < 3; ++n)
        g.Items()->AddObject(QStringLiteral("L%1").arg(n), IntToObj(n + 10));
    g.MoveRow(1, 3); // grid rows: data row 0 to data row 2
    EXPECT_EQ(g.Items()->toStringList(),
              (QStringList{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L0")}));
    EXPECT_EQ(ObjToInt(g.Items()->Objects(2)), 10);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.CellText(1, 3), QStringLiteral("L0"));
    g.MoveRow(0, 2); // the caption row does not move
    // The grid has rows 0 to 3, so a target of 9 is refused and the order stays.
    g.MoveRow(1, 9);
    EXPECT_EQ(g.Items()->Strings(0), QStringLiteral("L1"));
    int moved = 0;
    // Once a handler is set, the grid only reports the move and leaves the list untouched.
    g.OnRowMoved = [&](int, int) { ++moved; };
    g.MoveRow(1, 2); // the handler decides
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(g.Items()->Strings(0), QStringLiteral("L1"));
}

TEST(LayersGridWidget, EditsOnlyTheNameColumn)
{
    TStringsGrid g;
    int edits = 0;
    g.OnSetEditText = [&](int, int, const QString &) { ++edits; };
    // The column comes first, so these two calls aim at columns 2 and 0. They must neither change
    // the name nor reach the handler.
    g.SetEditText(2, 1, QStringLiteral("zzz"));
    g.SetEditText(0, 1, QStringLiteral("zzz"));
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(g.Items()->Strings(0), QStringLiteral("1"));
    g.SetEditText(1, 1, QStringLiteral("Имя"));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(g.Items()->Strings(0), QStringLiteral("Имя"));
}

TEST(LayersGridWidget, CellTextPlacement)
{
    TCanvas c;
    TCanvasRecording rec;
    c.SetRecording(&rec);
    const TSize ext = c.TextExtent(QStringLiteral("Abc"));
    // Emptied after measuring, so that rec[0] is the first cell drawn.
    rec.clear();
    // Leaves 40 spare pixels across and 10 down. The text therefore sits 5 below the top, and
    // centred it starts at 10 + 20 = 30 whatever its width.
    const TRect wide(10, 20, 10 + ext.cx + 40, 20 + ext.cy + 10);
    TStringsGrid::DrawTextCell(&c, QStringLiteral("Abc"), wide, taRightJustify);
    TStringsGrid::DrawTextCell(&c, QStringLiteral("Abc"), wide, taCenter);
    // One spare pixel is less than the margin of 2, so right alignment gives way to left: 10 + 2 =
    // 12.
    const TRect narrow(10, 20, 10 + ext.cx + 1, 20 + ext.cy);
    TStringsGrid::DrawTextCell(&c, QStringLiteral("Abc"), narrow, taRightJustify);
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[0].Args[4], wide.Right - ext.cx - 2);
    EXPECT_EQ(rec[0].Args[5], 20 + 5);
    EXPECT_EQ(rec[1].Args[4], (wide.Left + wide.Right - ext.cx) / 2);
    EXPECT_EQ(rec[2].Args[4], 12); // too narrow: left-aligned
    EXPECT_EQ(rec[2].Args[5], 22); // not nearer than 2 to the top
}
