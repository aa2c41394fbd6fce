// Printing to a PDF file from every place that prints: the document takes
// the chosen name whole or not at all, and one the disk could not take is
// told as a print the printer did not finish.

#include "OutputTestSupport.h"
#include "support/TestSupport.h"

#include "output/JvGridPrinter.h"
#include "output/Print_preview.h"
#include "output/ReportForm.h"
#include "output/SchemePrint.h"

#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QTableWidget>

using namespace outputtest;

namespace
{

const QByteArray kEarlier = "%PDF-1.4 the earlier document of that name\n%%EOF\n";

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct PrinterFileJobTest : PrintFixture {
    QTableWidget grid;
    TjvGridPrinter gridPrinter;
    std::unique_ptr<TjvGridPreviewF> gridForm;
    std::unique_ptr<TReportForm> report;
    std::unique_ptr<TPrintout> printout;

    void SetUp() override
    {
        PrintFixture::SetUp();
        add(clRed, Rect(0, 0, 200, 100));
        grid.setColumnCount(2);
        grid.setRowCount(4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        gridPrinter.Grid = &grid;
        gridForm = std::make_unique<TjvGridPreviewF>(&gridPrinter);
        report = std::make_unique<TReportForm>();
        report->StringGridPrint(&grid, QStringLiteral("Ток"), QStringLiteral("Иванов"), 2);
        printout = std::make_unique<TPrintout>();
        printout->form()->show();
        QApplication::processEvents();
        printout->ClearPrintBuff();
        printout->AddSplitters(1, 1);
        auto pic = std::make_shared<QPicture>();
        QPainter p(pic.get());
        p.fillRect(0, 0, 200, 100, Qt::blue);
        p.end();
        pic->setBoundingRect(QRect(0, 0, 200, 100));
        printout->add_metafile(1, pic, 0, 0);
        printout->DisplayPage(1);
    }
    void TearDown() override
    {
        printout.reset();
        report.reset();
        gridForm.reset();
        PrintFixture::TearDown();
    }
    // Whether the job was told as unfinished.
    bool toldUnfinished(std::size_t Before) const
    {
        for (std::size_t i = Before; i < answers.Asked().size(); ++i)
            if (answers.Asked()[i].DlgType == mtError &&
                answers.Asked()[i].Text.contains(QStringLiteral("Принтер не завершил печать")))
                return true;
        return false;
    }
    QStringList filesBeside() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

struct PrintPath {
    const char *Name;
    // Prints to the program printer; false when the job said it failed.
    std::function<bool(PrinterFileJobTest &)> Print;
};

const PrintPath kPaths[] = {
    {"scheme",
     [](PrinterFileJobTest &t) {
         const std::size_t before = t.answers.Asked().size();
         t.answerDialog();
         t.answers.Queue(mrOk); // the sheet counts
         PrintMnemo(t.box.get(), QStringLiteral("EditMnemo"), QString());
         return !t.toldUnfinished(before);
     }},
    {"grid printer",
     [](PrinterFileJobTest &t) {
         const std::size_t before = t.answers.Asked().size();
         t.gridForm->Print();
         return !t.toldUnfinished(before);
     }},
    {"report form", [](PrinterFileJobTest &t) { return t.report->PrintReport(); }},
    {"preview's general view",
     [](PrinterFileJobTest &t) {
         const std::size_t before = t.answers.Asked().size();
         t.printout->form()->PrintCommonView();
         return !t.toldUnfinished(before);
     }},
};

} // namespace

TEST_F(PrinterFileJobTest, WhilePagesAreDrawnTheNameHoldsTheEarlierFile)
{
    {
        QFile f(pdf());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kEarlier);
    }
    // What a kill in the middle of the job would leave under the name.
    QByteArray seen;
    Probe *probe = add(clBlue, Rect(0, 0, 50, 50));
    probe->OnPaint = [&] { seen = readBytes(pdf()); }; // the last paint is the sheet's
    EXPECT_TRUE(kPaths[0].Print(*this));
    EXPECT_EQ(seen, kEarlier);
    EXPECT_TRUE(readBytes(pdf()).startsWith("%PDF-"));
}

TEST_F(PrinterFileJobTest, ADocumentTakesItsNameWholeOrLeavesTheEarlierFile)
{
    for (const PrintPath &path : kPaths) {
        SCOPED_TRACE(path.Name);
        {
            QFile f(pdf());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kEarlier);
        }
        const QStringList beside = filesBeside();
        // A good print replaces the earlier file with the whole document.
        EXPECT_TRUE(path.Print(*this));
        const QByteArray printed = readBytes(pdf());
        EXPECT_TRUE(printed.startsWith("%PDF-"));
        EXPECT_GE(pdfPages(pdf()), 1);
        EXPECT_EQ(ProgramPrinter().outputFileName(), pdf()); // the user's choice stays
        EXPECT_EQ(filesBeside(), beside) << "nothing is left beside the document";
        // A disk that takes only part of the next one: told, and the
        // document printed before stays whole.
        bool finished = true;
        {
            testsupport::FileSizeLimit full(1000);
            finished = path.Print(*this);
        }
        EXPECT_FALSE(finished);
        EXPECT_EQ(readBytes(pdf()), printed);
        EXPECT_EQ(ProgramPrinter().outputFileName(), pdf());
        EXPECT_EQ(filesBeside(), beside);
    }
}
