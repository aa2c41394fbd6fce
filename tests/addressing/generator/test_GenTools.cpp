// Grid tools of the generator: filters, fills, sorting, names, memos and the
// Excel exchange.

#include "GenTestSupport.h"
#include "support/TestSupport.h"

#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenTools.h"
#include "foundation/ZipParts.h"
#include "platform/core/AnsiText.h"
#include "platform/core/HeldFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <sys/resource.h>

namespace
{

// A workbook whose sheet is Head, then Body repeated until Size bytes, then
// Tail: small on disk, as large as asked once inflated.
void writeInflatingWorkbook(const QString &Path, const QByteArray &Head, const QByteArray &Body,
                            const QByteArray &Tail, qint64 Size)
{
    // Builds the sheet from one repeated block, so the test never holds the full size in memory. A
    // failed ASSERT leaves only this function and the calling test goes on.
    QuaZip zip(Path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    QuaZipFile f(&zip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml"))));
    f.write(Head);
    QByteArray block;
    // The block ends on a whole Body, so no element is cut in half: a 49-byte row repeats 21400
    // times and gives 1048600 bytes.
    while (block.size() < 1024 * 1024)
        block += Body;
    // Whole blocks are written, so the sheet may exceed Size by less than one block.
    for (qint64 written = 0; written < Size; written += block.size())
        ASSERT_EQ(f.write(block), block.size());
    f.write(Tail);
    f.close();
    zip.close();
    ASSERT_EQ(zip.getZipError(), 0);
}

// The highest resident size of the process so far, in KiB on Linux. It never falls, so the
// difference of two calls shows only growth beyond earlier peaks.
qint64 peakMemoryKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

TEST(GenTools, TwinFiltersAndConditions)
{
    auto g = genGrid(10);
    setColumn(g.get(), 4, {"a", "b", "a", "c", "a", "d", "e", "f", "g", "h"});
    setColumn(g.get(), 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    // Keeps the rows whose column 4 equals "a", which are rows 1, 3 and 5. Column 1 holds the old
    // row numbers and proves which rows stayed, while column 0 is numbered anew.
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
    // Twins are compared by the whole cell: "b" goes, but "a01b", which merely contains it, stays.
    FilterRows(k.get(), 2, "b", flRemoveTwins);
    EXPECT_EQ(column(k.get(), 2), QStringList({"x01", "01x01", "a01b"}));
}

TEST(GenTools, FillsAndReplacements)
{
    auto g = genGrid(4);
    setColumn(g.get(), 4, {"A", "", "A", "B"});
    // The calls build on each other: the empty cell becomes "A", then all cells equal to "A" are
    // emptied, then "B" is replaced, and last "-1" is added to every cell, empty ones included.
    FillColumn(g.get(), 4, "A", fmFillEmpty);
    EXPECT_EQ(column(g.get(), 4), QStringList({"A", "A", "A", "B"}));
    FillColumn(g.get(), 4, "A", fmEmptyLike);
    EXPECT_EQ(column(g.get(), 4), QStringList({"", "", "", "B"}));
    FillColumn(g.get(), 4, {}, fmReplace, "B", "Ввод");
    // The closing false puts the text at the end of the cell: "Ввод" becomes "Ввод-1".
    FillColumn(g.get(), 4, {}, fmAddText, "-1", {}, false);
    EXPECT_EQ(column(g.get(), 4), QStringList({"-1", "-1", "-1", "Ввод-1"}));
}

TEST(GenTools, SortIsStableBothWaysAndRefusesNonNumbers)
{
    auto g = genGrid(5);
    setColumn(g.get(), 4, {"b", "a", "b", "ab", "a"});
    // Column 1 records the original row order, so the checks can tell equal cells apart.
    setColumn(g.get(), 1, {"1", "2", "3", "4", "5"});
    ASSERT_TRUE(SortGridByColumn(g.get(), 4, 1, false));
    // A cell sorts before a longer one it begins; equal cells keep their order.
    EXPECT_EQ(column(g.get(), 1), QStringList({"2", "5", "4", "1", "3"}));
    // Descending is not the ascending result reversed: the two "b" rows still come as 1, 3 and the
    // two "a" rows as 2, 5.
    ASSERT_TRUE(SortGridByColumn(g.get(), 4, 1, true));
    EXPECT_EQ(column(g.get(), 1), QStringList({"1", "3", "4", "2", "5"}));
    // The number column stays.
    EXPECT_EQ(column(g.get(), 0), QStringList({"  1", "  2", "  3", "  4", "  5"}));

    setColumn(g.get(), 5, {"10", "9", "100", "9", "1"});
    // Mode 2 compares numbers. As text, mode 1, the order would be 1, 10, 100, 9, 9.
    ASSERT_TRUE(SortGridByColumn(g.get(), 5, 2, false));
    EXPECT_EQ(column(g.get(), 5), QStringList({"1", "9", "9", "10", "100"}));
    const QStringList before = column(g.get(), 1);
    // A single cell that is no whole number refuses the sort; column 1 shows that no row has moved
    // by then.
    SetGenCell(g.get(), 5, 2, "1.5");
    QString error;
    EXPECT_FALSE(SortGridByColumn(g.get(), 5, 2, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(column(g.get(), 1), before);
}

TEST(GenTools, NamesFromFragments)
{
    // A "#" in either fragment is the place for the other one. With no "#" the second fragment
    // goes first, and with a "~" in it the first is dropped and the "~" becomes a space.
    EXPECT_EQ(ComposeName("Ввод # кВ", "10"), "Ввод 10 кВ");
    EXPECT_EQ(ComposeName("Т1", "Ячейка #"), "Ячейка Т1");
    EXPECT_EQ(ComposeName("ВЛ", "Ячейка 5"), "Ячейка 5 ВЛ");
    EXPECT_EQ(ComposeName("x", "a~b"), "a b");
    EXPECT_EQ(NameWithConnection("Ток #", "Ввод 1"), "Ток Ввод 1");
    // A name that already contains the connection is left alone, so applying it twice does not
    // double it.
    EXPECT_EQ(NameWithConnection("Ток Ввод 1", "Ввод 1"), "Ток Ввод 1");

    auto g = genGrid(4);
    setColumn(g.get(), 2, {"A", " A", "A-", "A-"});
    setColumn(g.get(), 1, {"t1", "t2", "t3", "t4"});
    // " A" counts as "A" after trimming and takes t1 from the row above. The two "A-" rows have
    // equal names too, yet each keeps its own TMA.
    AlignTma(g.get());
    EXPECT_EQ(column(g.get(), 1), QStringList({"t1", "t1", "t3", "t4"}));
    EXPECT_EQ(column(g.get(), 2), QStringList({"A", "A", "A-", "A-"}));
}

TEST(GenTools, AlignTmaNeverBlanksAGroupsTmas)
{
    auto g = genGrid(5);
    setColumn(g.get(), 2, {"A", "A", "A", "B", "B"});
    setColumn(g.get(), 1, {"", "t2", "t3", "t4", ""});
    // Row 3 gives up t3 for t2 and row 5 receives t4, while row 1, above the first TMA of its
    // group, stays empty.
    AlignTma(g.get());
    // The first row has no TMA: the group takes the first one it has.
    EXPECT_EQ(column(g.get(), 1), QStringList({"", "t2", "t2", "t4", "t4"}));
}

TEST(GenTools, MemoFilesAreWindows1251)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Memo.tmp");
    THeldFile memo(path);
    ASSERT_TRUE(SaveMemoFile(memo, {"Ввод # кВ", "Ячейка"}));
    // The bytes are read past the memo routines, so an encoding mistake made alike in saving and
    // loading would still show.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every line ends in CR LF, the last one as well, and loading must not turn that into an extra
    // empty line.
    EXPECT_EQ(f.readAll(), toAnsi("Ввод # кВ\r\nЯчейка\r\n"));
    EXPECT_EQ(LoadMemoFile(memo), QStringList({"Ввод # кВ", "Ячейка"}));
    // A file that does not exist loads as an empty list.
    THeldFile none(dir.filePath("none.tmp"));
    EXPECT_TRUE(LoadMemoFile(none).isEmpty());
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
    // Three data rows and the caption row, which comes first, so data row r of the grid is
    // rows.at(r).
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).value(1), " Адрес");

    auto back = genGrid(3, 6);
    // Every cell is filled beforehand, so one the import does not write is recognised by "old".
    for (int c = 0; c < 6; ++c)
        for (int r = 1; r <= 3; ++r)
            SetGenCell(back.get(), c, r, "old");
    // The result is the number of data rows that found no place: 0 here, and 1 for the two-row
    // grid below.
    EXPECT_EQ(ImportRowsToGrid(back.get(), rows), 0);
    EXPECT_EQ(column(back.get(), 0), QStringList({"  1", "  2", "  3"}));
    EXPECT_EQ(column(back.get(), 1), column(g.get(), 1));
    EXPECT_EQ(column(back.get(), 2), column(g.get(), 2));
    // The leading zeros survive only if the cells are written and read as text; as numbers they
    // would come back as 1, 2, 3.
    EXPECT_EQ(column(back.get(), 4), QStringList({"001", "002", "003"}));
    // Columns beyond E are not imported.
    EXPECT_EQ(column(back.get(), 5), QStringList(3, "old"));

    // A grid with fewer rows gets the rows that fit.
    auto small = genGrid(2, 6);
    EXPECT_EQ(ImportRowsToGrid(small.get(), rows), 1);
    EXPECT_EQ(column(small.get(), 1), QStringList({"01000001", "01000002"}));
}

TEST(GenExcel, ControlCharactersGiveAWorkbookOtherProgramsRead)
{
    QString hostile;
    // XML 1.0 allows only tab, line feed and carriage return below 0x20. The other control
    // characters, 0xFFFE and a lone surrogate such as 0xD800 must be dropped on export, or the
    // sheet is not well-formed.
    for (char16_t c = 1; c < 0x20; ++c)
        hostile += QChar(c);
    hostile += QChar(0xFFFE);
    hostile += QChar(0xD800);
    const QString cell = QStringLiteral("Ток") + hostile + QStringLiteral("<&>\"'");
    QTemporaryDir dir;
    auto g = genGrid(2, 6);
    SetGenCaption(g.get(), 2, QStringLiteral("Имя") + hostile);
    setColumn(g.get(), 2, {cell, QStringLiteral("\x1B[0m")});
    const QString file = dir.filePath(ExcelFileName("Управляющие"));
    QString error;
    ASSERT_TRUE(ExportGridToXlsx(g.get(), file, &error)) << error.toStdString();

    QList<QStringList> rows;
    ASSERT_TRUE(ReadWorkbookRows(file, rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 3);
    const QString kept = QStringLiteral("\t\n\r");
    EXPECT_EQ(rows.at(0).value(2), QStringLiteral("Имя") + kept);
    EXPECT_EQ(rows.at(1).value(2), QStringLiteral("Ток") + kept + QStringLiteral("<&>\"'"));
    EXPECT_EQ(rows.at(2).value(2), QStringLiteral("[0m"));

    // The round trip is already checked at this point; what follows asks a second parser, since
    // the own reader could accept a sheet that others reject.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QByteArray sheet;
    ASSERT_TRUE(ReadZipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"), sheet));
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    lint.write(sheet);
    // With "-" xmllint reads standard input to its end, so without closing the channel it would
    // wait until the timeout.
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();
}

TEST(GenExcel, ExportNamesLoseEveryTrailingExtensionButKeepTheirFolders)
{
    // Only the last part of the path loses extensions, in any letter case and as often as they
    // repeat: "a.XLS.Xlsx.xls" is cut three times to "a". In "a.xls.b" the ".xls" is not at the
    // end and stays.
    struct Case {
        const char *In, *Out;
    } cases[] = {
        {"/tmp/книги.xls/ФизАдрес", "/tmp/книги.xls/ФизАдрес.xlsx"},
        {"/tmp/a.xlsx/b.XLS", "/tmp/a.xlsx/b.xlsx"},
        {"b.xlsx", "b.xlsx"},
        {"b", "b.xlsx"},
        {"a.xls.xls", "a.xlsx"},
        {"a.xlsx.xls", "a.xlsx"},
        {"/tmp/a.XLS.Xlsx.xls", "/tmp/a.xlsx"},
        {"/tmp/x.xls/a.xls.xls", "/tmp/x.xls/a.xlsx"},
        {"a.xls.b", "a.xls.b.xlsx"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExcelFileName(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

// Far below the 2 GiB a whole read would take; the address sanitizer holds
// freed blocks back and adds its shadow, so its build gets more room.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 InflateMemoryBoundKiB = 1024 * 1024;
#else
constexpr qint64 InflateMemoryBoundKiB = 512 * 1024;
#endif

TEST(GenExcel, AnInflatingSheetIsReadToTheRowLimitOrRefused)
{
    QTemporaryDir dir;
    const QByteArray head =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>";
    // Rows far beyond the limit: read up to it, the rest never inflated.
    const QString rowsFile = dir.filePath(QStringLiteral("rows.xlsx"));
    writeInflatingWorkbook(rowsFile, head, "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>",
                           "</sheetData></worksheet>", 512LL * 1024 * 1024);
    QList<QStringList> rows;
    QString error;
    bool truncated = false;
    // The limit of 1000 ends the read early, which still counts as success; truncated is the
    // caller's only sign that rows are left.
    ASSERT_TRUE(ReadWorkbookRows(rowsFile, rows, &error, 1000, &truncated)) << error.toStdString();
    EXPECT_TRUE(truncated);
    EXPECT_EQ(rows.size(), 1000);

    // One cell of 2 GiB: refused with a message, within a memory bound.
    const QString cellFile = dir.filePath(QStringLiteral("cell.xlsx"));
    writeInflatingWorkbook(cellFile, head + "<row><c t=\"inlineStr\"><is><t>", "aaaaaaaaaaaaaaaa",
                           "</t></is></c></row></sheetData></worksheet>", 2048LL * 1024 * 1024);
    // Taken after both files are written and the first one is read, so their peaks are already in
    // the baseline.
    const qint64 before = peakMemoryKiB();
    EXPECT_FALSE(ReadWorkbookRows(cellFile, rows, &error));
    // The list still held the 1000 rows of the first read; a refused read must empty it.
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("xl/worksheets/sheet1.xml"))) << error.toStdString();
    EXPECT_LT(peakMemoryKiB() - before, InflateMemoryBoundKiB) << "KiB more than before";
}

TEST(GenExcel, OldWorkbookReads)
{
    QList<QStringList> rows;
    QString error;
    // The binary .xls format goes through the same ReadWorkbookRows and gives the same layout,
    // with the first data row at index 1.
    const QString file = testsupport::dataDir() + QStringLiteral("/addressing/generator.xls");
    ASSERT_TRUE(ReadWorkbookRows(file, rows, &error)) << error.toStdString();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.at(1).value(1), "01000001");
    EXPECT_EQ(rows.at(1).value(2), "Ток Ф1");
}

TEST(GenExcel, BadFilesAreNamedAndChangeNothing)
{
    QTemporaryDir dir;
    // Starts with one row so that the check below can tell an emptied list from one never touched.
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
    // The first four bytes are the zip signature, so this file gets further than the plain text
    // above and has to fail on its content.
    zip.write("PK\x03\x04garbage");
    zip.close();
    EXPECT_FALSE(ReadWorkbookRows(zip.fileName(), rows, &error));

    // Too many rows: only the first ones are read, and that is told.
    auto g = genGrid(30, 3);
    const QString big = dir.filePath("big.xlsx");
    ASSERT_TRUE(ExportGridToXlsx(g.get(), big, &error));
    bool truncated = false;
    // The file has 31 rows with the caption, which counts towards the limit: the ten rows read are
    // the caption and nine data rows.
    ASSERT_TRUE(ReadWorkbookRows(big, rows, &error, 10, &truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(rows.size(), 10);
}

TEST(GenGrid, ColumnsBeyondThePageAreHiddenAndKeepTheirCells)
{
    // Built directly and not by genGrid, so no column is hidden until SetGenColCount does it.
    QTableWidget g(1, 10 + GenHiddenColumns);
    SetGenColCount(&g, 10);
    EXPECT_TRUE(g.isColumnHidden(10));
    EXPECT_FALSE(g.isColumnHidden(9));
    SetGenCell(&g, 8, 1, "kept");
    SetGenColCount(&g, 6);
    EXPECT_TRUE(g.isColumnHidden(8));
    EXPECT_EQ(GenColCount(&g), 6);
    // Widening the page shows column 8 again, and its cell has kept the text through the narrower
    // page of 6 columns.
    SetGenColCount(&g, 13);
    EXPECT_FALSE(g.isColumnHidden(12));
    EXPECT_TRUE(g.isColumnHidden(13));
    EXPECT_EQ(GenCell(&g, 8, 1), "kept");
}
