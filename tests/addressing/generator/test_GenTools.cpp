// Grid tools of the generator: filters, fills, sorting, names, memos and the
// Excel exchange.

#include "GenTestSupport.h"
#include "support/TestSupport.h"

#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenTools.h"
#include "platform/core/AnsiText.h"

#include <QFile>
#include <QTemporaryDir>

TEST(GenTools, TwinFiltersAndConditions)
{
    auto g = genGrid(10);
    setColumn(g.get(), 4, {"a", "b", "a", "c", "a", "d", "e", "f", "g", "h"});
    setColumn(g.get(), 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    FilterRows(g.get(), 4, "a", flKeepTwins);
    EXPECT_EQ(GenRowCount(g.get()), 3);
    EXPECT_EQ(column(g.get(), 1), QStringList({"1", "3", "5"}));
    EXPECT_EQ(column(g.get(), 0), QStringList({"  1", "  2", "  3"}));

    auto h = genGrid(4);
    setColumn(h.get(), 2, {"x01", "01x01", "a01b", "b"});
    FilterRows(h.get(), 2, {}, flKeepMatching, "01", fpEnd);
    // "01" ending the cell counts only when it is the first occurrence.
    EXPECT_EQ(column(h.get(), 2), QStringList({"x01"}));
    auto k = genGrid(4);
    setColumn(k.get(), 2, {"x01", "01x01", "a01b", "b"});
    FilterRows(k.get(), 2, "b", flRemoveTwins);
    EXPECT_EQ(column(k.get(), 2), QStringList({"x01", "01x01", "a01b"}));
}

TEST(GenTools, FillsAndReplacements)
{
    auto g = genGrid(4);
    setColumn(g.get(), 4, {"A", "", "A", "B"});
    FillColumn(g.get(), 4, "A", fmFillEmpty);
    EXPECT_EQ(column(g.get(), 4), QStringList({"A", "A", "A", "B"}));
    FillColumn(g.get(), 4, "A", fmEmptyLike);
    EXPECT_EQ(column(g.get(), 4), QStringList({"", "", "", "B"}));
    FillColumn(g.get(), 4, {}, fmReplace, "B", "Ввод");
    FillColumn(g.get(), 4, {}, fmAddText, "-1", {}, false);
    EXPECT_EQ(column(g.get(), 4), QStringList({"-1", "-1", "-1", "Ввод-1"}));
}

TEST(GenTools, SortIsStableBothWaysAndRefusesNonNumbers)
{
    auto g = genGrid(5);
    setColumn(g.get(), 4, {"b", "a", "b", "ab", "a"});
    setColumn(g.get(), 1, {"1", "2", "3", "4", "5"});
    ASSERT_TRUE(SortGridByColumn(g.get(), 4, 1, false));
    // A cell sorts before a longer one it begins; equal cells keep their order.
    EXPECT_EQ(column(g.get(), 1), QStringList({"2", "5", "4", "1", "3"}));
    ASSERT_TRUE(SortGridByColumn(g.get(), 4, 1, true));
    EXPECT_EQ(column(g.get(), 1), QStringList({"1", "3", "4", "2", "5"}));
    // The number column stays.
    EXPECT_EQ(column(g.get(), 0), QStringList({"  1", "  2", "  3", "  4", "  5"}));

    setColumn(g.get(), 5, {"10", "9", "100", "9", "1"});
    ASSERT_TRUE(SortGridByColumn(g.get(), 5, 2, false));
    EXPECT_EQ(column(g.get(), 5), QStringList({"1", "9", "9", "10", "100"}));
    const QStringList before = column(g.get(), 1);
    SetGenCell(g.get(), 5, 2, "1.5");
    QString error;
    EXPECT_FALSE(SortGridByColumn(g.get(), 5, 2, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(column(g.get(), 1), before);
}

TEST(GenTools, NamesFromFragments)
{
    EXPECT_EQ(ComposeName("Ввод # кВ", "10"), "Ввод 10 кВ");
    EXPECT_EQ(ComposeName("Т1", "Ячейка #"), "Ячейка Т1");
    EXPECT_EQ(ComposeName("ВЛ", "Ячейка 5"), "Ячейка 5 ВЛ");
    EXPECT_EQ(ComposeName("x", "a~b"), "a b");
    EXPECT_EQ(NameWithConnection("Ток #", "Ввод 1"), "Ток Ввод 1");
    EXPECT_EQ(NameWithConnection("Ток Ввод 1", "Ввод 1"), "Ток Ввод 1");

    auto g = genGrid(4);
    setColumn(g.get(), 2, {"A", " A", "A-", "A-"});
    setColumn(g.get(), 1, {"t1", "t2", "t3", "t4"});
    AlignTma(g.get());
    EXPECT_EQ(column(g.get(), 1), QStringList({"t1", "t1", "t3", "t4"}));
    EXPECT_EQ(column(g.get(), 2), QStringList({"A", "A", "A-", "A-"}));
}

TEST(GenTools, MemoFilesAreWindows1251)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Memo.tmp");
    ASSERT_TRUE(SaveMemoFile(path, {"Ввод # кВ", "Ячейка"}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), toAnsi("Ввод # кВ\r\nЯчейка\r\n"));
    EXPECT_EQ(LoadMemoFile(path), QStringList({"Ввод # кВ", "Ячейка"}));
    EXPECT_TRUE(LoadMemoFile(dir.filePath("none.tmp")).isEmpty());
}

TEST(GenExcel, ExportImportRestoresTheGrid)
{
    QTemporaryDir dir;
    auto g = genGrid(3, 6);
    SetGenCaption(g.get(), 1, " Адрес");
    setColumn(g.get(), 1, {"01000001", "01000002", "01000003"});
    setColumn(g.get(), 2, {"Ток Ф1", "Ток Ф2", "Напряжение"});
    setColumn(g.get(), 4, {"001", "002", "003"});
    const QString file = dir.filePath(ExcelFileName("ФизАдрес"));
    EXPECT_TRUE(file.endsWith("ФизАдрес.xlsx"));
    QString error;
    ASSERT_TRUE(ExportGridToXlsx(g.get(), file, &error)) << error.toStdString();

    QList<QStringList> rows;
    ASSERT_TRUE(ReadWorkbookRows(file, rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).value(1), " Адрес");

    auto back = genGrid(3, 6);
    for (int c = 0; c < 6; ++c)
        for (int r = 1; r <= 3; ++r)
            SetGenCell(back.get(), c, r, "old");
    EXPECT_EQ(ImportRowsToGrid(back.get(), rows), 0);
    EXPECT_EQ(column(back.get(), 0), QStringList({"  1", "  2", "  3"}));
    EXPECT_EQ(column(back.get(), 1), column(g.get(), 1));
    EXPECT_EQ(column(back.get(), 2), column(g.get(), 2));
    EXPECT_EQ(column(back.get(), 4), QStringList({"001", "002", "003"}));
    // Columns beyond E are not imported.
    EXPECT_EQ(column(back.get(), 5), QStringList(3, "old"));

    // A grid with fewer rows gets the rows that fit.
    auto small = genGrid(2, 6);
    EXPECT_EQ(ImportRowsToGrid(small.get(), rows), 1);
    EXPECT_EQ(column(small.get(), 1), QStringList({"01000001", "01000002"}));
}

TEST(GenExcel, OldWorkbookReads)
{
    QList<QStringList> rows;
    QString error;
    const QString file = testsupport::dataDir() + QStringLiteral("/addressing/generator.xls");
    ASSERT_TRUE(ReadWorkbookRows(file, rows, &error)) << error.toStdString();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.at(1).value(1), "01000001");
    EXPECT_EQ(rows.at(1).value(2), "Ток Ф1");
}

TEST(GenExcel, BadFilesAreNamedAndChangeNothing)
{
    QTemporaryDir dir;
    QList<QStringList> rows{{"x"}};
    QString error;
    EXPECT_FALSE(ReadWorkbookRows(dir.filePath("missing.xlsx"), rows, &error));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(error.isEmpty());

    QFile text(dir.filePath("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text");
    text.close();
    EXPECT_FALSE(ReadWorkbookRows(text.fileName(), rows, &error));
    EXPECT_EQ(error, "файл не является книгой Excel");

    // A zip that is no workbook.
    QFile zip(dir.filePath("broken.xlsx"));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write("PK\x03\x04garbage");
    zip.close();
    EXPECT_FALSE(ReadWorkbookRows(zip.fileName(), rows, &error));

    // Too many rows: only the first ones are read, and that is told.
    auto g = genGrid(30, 3);
    const QString big = dir.filePath("big.xlsx");
    ASSERT_TRUE(ExportGridToXlsx(g.get(), big, &error));
    bool truncated = false;
    ASSERT_TRUE(ReadWorkbookRows(big, rows, &error, 10, &truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(rows.size(), 10);
}

TEST(GenGrid, ColumnsBeyondThePageAreHiddenAndKeepTheirCells)
{
    QTableWidget g(1, 10 + GenHiddenColumns);
    SetGenColCount(&g, 10);
    EXPECT_TRUE(g.isColumnHidden(10));
    EXPECT_FALSE(g.isColumnHidden(9));
    SetGenCell(&g, 8, 1, "kept");
    SetGenColCount(&g, 6);
    EXPECT_TRUE(g.isColumnHidden(8));
    EXPECT_EQ(GenColCount(&g), 6);
    SetGenColCount(&g, 13);
    EXPECT_FALSE(g.isColumnHidden(12));
    EXPECT_TRUE(g.isColumnHidden(13));
    EXPECT_EQ(GenCell(&g, 8, 1), "kept");
}
