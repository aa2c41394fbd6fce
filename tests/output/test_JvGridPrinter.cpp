/*
 * Prints a string table through the preview form into a PDF and reads the pages back as text. The
 * fixture fills the table, hands it to the printer and then builds the form on that printer; tests
 * change the table or the print options before they call printed. Other tests use the form
 * directly, for its page count, its preview image, and the dialog that stands between the print
 * button and the output.
 */
#include "OutputTestSupport.h"

#include "foundation/VexDialogs.h"
#include "output/JvGridPrinter.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>

using namespace outputtest;

namespace
{

// A table of 8 columns of 150 pixels and 80 rows: two column groups on A4
// portrait at 100 dpi, each of several pages.
struct GridPrinterTest : PrintFixture {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // form goes before the printer it was given, and the printer before its table.
    QTableWidget grid;
    TjvGridPrinter printer;
    std::unique_ptr<TjvGridPreviewF> form;
    void SetUp() override
    {
        PrintFixture::SetUp();
        grid.setObjectName(QStringLiteral("StringGrid1"));
        grid.setColumnCount(8);
        grid.setRowCount(80);
        // Eight columns of 150 make 1200 pixels, while A4 portrait is about 827 wide at 100 dpi,
        // hence the two groups. Row 0 holds the headings, and the table owns the items.
        for (int c = 0; c < 8; ++c) {
            grid.setColumnWidth(c, 150);
            grid.setItem(0, c, new QTableWidgetItem(QStringLiteral("Кол%1").arg(c)));
        }
        // Each cell names its own row and column, so a test can tell from the page text which
        // cells were printed. The last row is r79.
        for (int r = 1; r < 80; ++r)
            for (int c = 0; c < 8; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        printer.Grid = &grid;
        form = std::make_unique<TjvGridPreviewF>(&printer);
    }
    // Every page's text.
    QStringList printed()
    {
        form->Print();
        QStringList pages;
        // PDF pages count from 1, the returned list from 0.
        for (int p = 1; p <= pdfPages(pdf()); ++p)
            pages << pdfText(pdf(), p);
        return pages;
    }
};

} // namespace

TEST_F(GridPrinterTest, WideTableGoesOutInColumnGroupsWithTheirPageNumbers)
{
    const QStringList pages = printed();
    const int count = form->PageCount();
    ASSERT_EQ(pages.size(), count);
    // Two column groups of at least two pages each.
    ASSERT_GE(count, 4);
    // The first number is the page within the group and the second the group, so the second sheet
    // is 2-1, still in group 1.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Стр. 1-1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Стр. 2-1")));
    // Each group after all rows of the previous one: the last row ends group 1.
    int groupOneEnd = -1;
    // The end of the first group is found by its last row, so the test does not depend on how many
    // rows fit on a page.
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].contains(QStringLiteral("r79c0")))
            groupOneEnd = i;
    // Fails both when the row was not found, -1, and when the whole group fitted on the first
    // page.
    ASSERT_GT(groupOneEnd, 0);
    for (int i = groupOneEnd + 1; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QStringLiteral("Стр\\. \\d+-2"))));
        // The headings are repeated on each page of the second group, but only for the columns of
        // that group.
        EXPECT_FALSE(pages[i].contains(QStringLiteral("Кол0")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Кол7")));
    }
}

TEST_F(GridPrinterTest, UntickedColumnIsLeftOut)
{
    QListWidget columns;
    for (int c = 0; c < 8; ++c) {
        auto *i = new QListWidgetItem(QString::number(c), &columns);
        // Only the item at index 1 is unticked; the position in the list stands for the column
        // number.
        i->setCheckState(c == 1 ? Qt::Unchecked : Qt::Checked);
    }
    printer.PrnCol = &columns;
    const QStringList pages = printed();
    ASSERT_FALSE(pages.isEmpty());
    for (const QString &p : pages) {
        // With columns 0 to 7 no other heading begins with this text, so a plain search is enough.
        EXPECT_FALSE(p.contains(QStringLiteral("Кол1")));
        EXPECT_FALSE(p.contains(QStringLiteral("r1c1")));
    }
    // The next column takes the unticked one's place: right after the first.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Кол0\\s+Кол2"))));
}

TEST_F(GridPrinterTest, PreviewStopsAtItsPage)
{
    const int count = form->PageCount();
    // More than three pages are needed, or stopping at page 3 would prove nothing.
    ASSERT_GT(count, 3);
    printer.PrintOptions.PreviewPage = 3;
    // Rows 1 to 79 are all asked for, so the result 3 comes from PreviewPage and not from the end
    // of the table.
    EXPECT_EQ(form->DrawToCanvas(nullptr, pmPreview, 1, 79), 3);
    EXPECT_FALSE(form->PrintImage().isNull());
}

TEST_F(GridPrinterTest, FooterPartsGoLeftCentreAndRight)
{
    // Two columns and three rows fit on a single page, which leaves one footer to look at.
    grid.setColumnCount(2);
    grid.setRowCount(3);
    // The bars part the footer into left, centre and right; the words date and page are replaced
    // by their values.
    printer.PrintOptions.PageFooter = QStringLiteral("итог|date|page");
    printer.PrintOptions.DateFormat = QStringLiteral("dd.mm.yyyy");
    const QStringList pages = printed();
    ASSERT_EQ(pages.size(), 1);
    // The footer is the page's last line of text.
    QString footer;
    // Each line with text overwrites the one before, so the last one remains.
    for (const QString &line : pages[0].split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            footer = line;
    const int left = int(footer.indexOf(QStringLiteral("итог")));
    // Only the shape of the date is matched, so the test gives the same result on any day.
    const int date = int(footer.indexOf(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}"))));
    const int page = int(footer.indexOf(QStringLiteral("Стр. 1")));
    ASSERT_GE(left, 0);
    ASSERT_GT(date, left);
    ASSERT_GT(page, date);
    // The blanks and page text appended to the footer stay in the third part.
    EXPECT_EQ(footer.count(QStringLiteral("Стр. 1")), 2);
    // With a single column group the page number carries no group part.
    EXPECT_FALSE(footer.contains(QStringLiteral("Стр. 1-")));
}

TEST_F(GridPrinterTest, MissingLogoAndNoPrinter)
{
    grid.setColumnCount(2);
    grid.setRowCount(3);
    // A logo file that does not exist must not stop the print: the one page still comes out.
    printer.PrintOptions.Logo = dir.filePath(QStringLiteral("нет.bmp"));
    EXPECT_EQ(printed().size(), 1);
    // The message can be checked only on a machine without printers. The output file name is
    // emptied as well, so that there is no PDF to print to instead.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ProgramPrinter().setOutputFileName(QString());
        form->Print();
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Не установлен принтер"));
    }
    printer.Grid = nullptr;
    EXPECT_FALSE(printer.Preview());
}

// The preview speaks Russian, opens large with the page shown across its
// width, and asks for the printer before it prints.
TEST_F(GridPrinterTest, PreviewOpensReadableAndAsksBeforePrinting)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Предварительный просмотр"));
    for (QPushButton *b : {form->btnprint, form->btnshow, form->btnsetup, form->btnfull}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // Ё and ё are listed apart because they lie outside the А-я range.
        EXPECT_TRUE(b->text().contains(QRegularExpression(QStringLiteral("^[А-Яа-яЁё .]+$"))))
            << b->text().toStdString();
    }
    // Placed as every modal form is before it opens.
    placeDialog(form.get());
    EXPECT_GE(form->width(), 800);
    EXPECT_GE(form->height(), 600);
    form->show();
    // The form must have handled its show and resize events before the pixmap is measured against
    // the viewport.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(form->lblpages->text().startsWith(QStringLiteral("из ")));
    const QPixmap shown = form->PreviewImage->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), form->ScrollBox1->viewport()->width()) << "the page across the window";
    // A cancelled print dialog prints nothing.
    QFile::remove(pdf());
    QString asked;
    // The answer is queued before the click, since the dialog opens while the click is being
    // handled. It also notes the class of the dialog, to show that the print dialog was the one
    // asked.
    answers.QueueDialog([&asked](QDialog *d) {
        asked = QString::fromLatin1(d->metaObject()->className());
        return mrCancel;
    });
    form->btnprint->click();
    EXPECT_TRUE(asked.contains(QStringLiteral("PrintDialog"))) << asked.toStdString();
    EXPECT_FALSE(QFile::exists(pdf()));
    // The same click with an accepted dialog must write the file, so its absence above was due to
    // the cancel.
    answers.QueueDialog([](QDialog *) { return mrOk; });
    form->btnprint->click();
    EXPECT_TRUE(QFile::exists(pdf()));
    form->hide();
}
