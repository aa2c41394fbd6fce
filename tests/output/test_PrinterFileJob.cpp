// Printing to a PDF file from every place that prints: the document takes
// the chosen name whole or not at all, on a PDF printer and on a system
// printer given a file name alike, and one the disk could not take is told
// as a print the printer did not finish; the next job works again. A job to
// a print queue reaches it whole or is told. The program has a print queue of
// its own where one can be made.

#include "OutputTestSupport.h"
#include "support/FolderCalls.h"
#include "support/MouseInput.h"
#include "support/OwnTempFiles.h"
#include "support/PrintQueue.h"
#include "support/TestSupport.h"

#include "output/JvGridPrinter.h"
#include "output/Print_preview.h"
#include "output/ReportForm.h"
#include "output/SchemePrint.h"

#include "platform/core/Exception.h"
#include "platform/core/OwnTempFile.h"
#include "platform/core/WholeFile.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>

#include <cerrno>
#include <climits>

using namespace outputtest;

const testsupport::PrintQueue *const gQueue = testsupport::PrintQueue::Install();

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

// A good print replaces the earlier file with the whole document; one the
// disk takes only part of is told, and the document printed before stays.
void expectWholeOrNothing(PrinterFileJobTest &t, const PrintPath &Path)
{
    {
        QFile f(t.pdf());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kEarlier);
    }
    const QStringList beside = t.filesBeside();
    EXPECT_TRUE(Path.Print(t));
    const QByteArray printed = readBytes(t.pdf());
    EXPECT_TRUE(printed.startsWith("%PDF-"));
    EXPECT_GE(pdfPages(t.pdf()), 1);
    EXPECT_EQ(ProgramPrinter().outputFileName(), t.pdf()); // the user's choice stays
    EXPECT_EQ(t.filesBeside(), beside) << "nothing is left beside the document";
    bool finished = true;
    {
        testsupport::FileSizeLimit full(1000);
        finished = Path.Print(t);
    }
    EXPECT_FALSE(finished);
    EXPECT_EQ(readBytes(t.pdf()), printed);
    EXPECT_EQ(ProgramPrinter().outputFileName(), t.pdf());
    EXPECT_EQ(t.filesBeside(), beside);
}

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
        expectWholeOrNothing(*this, path);
    }
}

TEST_F(PrinterFileJobTest, ASystemPrinterGivenAFileNameWritesItWholeOrLeavesTheEarlierFile)
{
    if (gQueue->Name().isEmpty())
        GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
    // The print dialog takes the system's printer and keeps the file chosen
    // before; its engine would write that file itself.
    {
        QPrintDialog dialog(&ProgramPrinter());
    }
    ASSERT_EQ(ProgramPrinter().outputFormat(), QPrinter::NativeFormat);
    ASSERT_EQ(ProgramPrinter().printerName(), gQueue->Name());
    ASSERT_EQ(ProgramPrinter().outputFileName(), pdf());
    for (const PrintPath &path : kPaths) {
        SCOPED_TRACE(path.Name);
        expectWholeOrNothing(*this, path);
        EXPECT_EQ(ProgramPrinter().outputFormat(), QPrinter::NativeFormat);
        EXPECT_EQ(ProgramPrinter().printerName(), gQueue->Name());
    }
}

TEST_F(PrinterFileJobTest, TheDocumentIsWrittenBesideTheChosenFileNotInTheTemporaryFolder)
{
    {
        QFile f(pdf());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kEarlier);
    }
    const QStringList beside = filesBeside();
    // What lies beside the chosen file while the scheme's sheets are drawn.
    QSet<QString> spools;
    Probe *probe = add(clBlue, Rect(0, 0, 50, 50));
    probe->OnPaint = [&] {
        for (const QString &f : filesBeside())
            if (!beside.contains(f))
                spools.insert(f);
    };
    // A temporary folder that cannot take the document.
    const testsupport::EnvVar tmp("TMPDIR", dir.filePath(QStringLiteral("no such folder")).toLocal8Bit());
    for (const PrintPath &path : kPaths) {
        SCOPED_TRACE(path.Name);
        QFile::remove(pdf());
        EXPECT_TRUE(path.Print(*this));
        EXPECT_GE(pdfPages(pdf()), 1);
        EXPECT_EQ(filesBeside(), beside) << "the spool goes with the job";
    }
    EXPECT_EQ(spools.size(), 1);
    for (const QString &f : spools)
        EXPECT_TRUE(f.startsWith(QStringLiteral(".out.pdf."))) << f.toStdString();
}

// Someone else who may write in the folder puts a link to another file in
// place of the job's fresh spool: the engine writes the spool the job made,
// the document reaches the chosen file whole, and the link's target is as
// it was.
TEST_F(PrinterFileJobTest, ALinkPutInPlaceOfTheSpoolLeadsTheDocumentNowhereElse)
{
    const QString victim = dir.filePath(QStringLiteral("private.pdf"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kEarlier);
    }
    for (const PrintPath &path : kPaths) {
        SCOPED_TRACE(path.Name);
        QFile::remove(pdf());
        {
            testsupport::TempSwap swap(victim);
            EXPECT_TRUE(path.Print(*this));
            ASSERT_TRUE(testsupport::TempSwap::Swapped());
        }
        EXPECT_EQ(readBytes(victim), kEarlier);
        EXPECT_GE(pdfPages(pdf()), 1);
        EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("out.pdf"), QStringLiteral("private.pdf")}));
    }
}

// On a share a spool may stay busy for a moment after a good job (another
// handle on the server still has it): the job tries again and leaves
// nothing; one that will not go is told, and the next job takes it.
TEST_F(PrinterFileJobTest, ASpoolThatWouldNotGoIsRemovedOnASecondTryOrTold)
{
    const PrintPath &report = kPaths[2];
    ASSERT_TRUE(report.Print(*this));
    const QStringList beside = filesBeside();
    const struct {
        const char *what;
        int failures;
        bool told;
    } cases[] = {{"busy once", 1, false}, {"busy throughout", INT_MAX, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = answers.Asked().size();
        {
            testsupport::RemovalFailure busy(c.failures);
            EXPECT_TRUE(report.Print(*this));
            ASSERT_GE(testsupport::RemovalFailure::Failed(), 1);
        }
        EXPECT_GE(pdfPages(pdf()), 1);
        QStringList told;
        for (std::size_t i = before; i < answers.Asked().size(); ++i)
            told << answers.Asked()[i].Text;
        if (c.told) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(
                told.first().startsWith(QStringLiteral("Временный файл печати \"%1")
                                            .arg(QDir::toNativeSeparators(dir.filePath(".out.pdf.")))))
                << told.first().toStdString();
            EXPECT_TRUE(told.first().endsWith(systemErrorText(EBUSY))) << told.first().toStdString();
            EXPECT_EQ(answers.Asked().back().DlgType, mtWarning);
            EXPECT_NE(filesBeside(), beside);
            EXPECT_TRUE(report.Print(*this));
        } else {
            EXPECT_EQ(told.join(u'\n').toStdString(), "");
        }
        EXPECT_EQ(filesBeside(), beside) << "nothing is left beside the document";
    }
}

namespace
{

// Pages of text on the program printer in one file job; what the job said
// when it failed, else empty.
QString printPages(int Pages)
{
    QPrinter &printer = ProgramPrinter();
    try {
        TPrinterFileJob job(printer);
        QPainter p;
        if (!p.begin(&printer))
            throw Exception(QStringLiteral("Принтер не начал печать"));
        for (int page = 0; page < Pages; ++page) {
            if (page > 0)
                printer.newPage();
            for (int line = 0; line < 40; ++line)
                p.drawText(20, 20 + 12 * line,
                           QStringLiteral("Лист %1, строка %2").arg(page + 1).arg(line + 1));
        }
        job.Finish(p.end());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// What the user set on the printer, one "name=value" a setting.
QStringList settingsOf(QPrinter &p)
{
    const QPageLayout l = p.pageLayout();
    const QMarginsF m = l.margins(QPageLayout::Millimeter);
    // The system printer's own options, as its print dialog sets them.
    const QVariant options = p.printEngine()->property(QPrintEngine::PrintEnginePropertyKey(0xfe00));
    return {QStringLiteral("format=%1").arg(p.outputFormat()),
            QStringLiteral("printer=") + p.printerName(),
            QStringLiteral("file=") + p.outputFileName(),
            QStringLiteral("paper=") + l.pageSize().key(),
            QStringLiteral("orientation=%1").arg(l.orientation()),
            QStringLiteral("margins=%1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()),
            QStringLiteral("copies=%1").arg(p.copyCount()),
            QStringLiteral("collate=%1").arg(p.collateCopies()),
            QStringLiteral("colour=%1").arg(p.colorMode()),
            QStringLiteral("duplex=%1").arg(p.duplex()),
            QStringLiteral("resolution=%1").arg(p.resolution()),
            QStringLiteral("full page=%1").arg(p.fullPage()),
            QStringLiteral("page order=%1").arg(p.pageOrder()),
            QStringLiteral("document=") + p.docName(),
            QStringLiteral("creator=") + p.creator(),
            QStringLiteral("pdf version=%1").arg(p.pdfVersion()),
            QStringLiteral("options=") + options.toStringList().join(u',')};
}

} // namespace

// A PDF printer, or a system printer given a file name (true).
struct FailedJobTest : PrinterFileJobTest, ::testing::WithParamInterface<bool> {
};

TEST_P(FailedJobTest, AfterAFailedJobTheNextOneWorksWithTheSettingsKept)
{
    QPrinter &p = ProgramPrinter();
    if (GetParam()) {
        if (gQueue->Name().isEmpty())
            GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
        p.setPrinterName(gQueue->Name()); // keeps the file, as the print dialog does
        ASSERT_EQ(p.outputFormat(), QPrinter::NativeFormat);
        p.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00),
                                     QStringList{QStringLiteral("number-up"), QStringLiteral("2")});
    }
    p.setPageSize(QPageSize(QPageSize::A5));
    p.setPageOrientation(QPageLayout::Landscape);
    p.setPageMargins(QMarginsF(7, 8, 9, 10), QPageLayout::Millimeter);
    p.setCopyCount(2);
    p.setCollateCopies(true);
    p.setColorMode(QPrinter::GrayScale);
    p.setDuplex(QPrinter::DuplexLongSide);
    p.setResolution(150);
    p.setFullPage(true);
    p.setPageOrder(QPrinter::LastPageFirst);
    p.setDocName(QStringLiteral("Схема"));
    p.setCreator(QStringLiteral("Редактор мнемосхем"));
    const QStringList settings = settingsOf(p);
    ASSERT_EQ(printPages(2), QString());
    const QByteArray printed = readBytes(pdf());
    // The disk fills up while the pages are written.
    QString failure;
    {
        testsupport::FileSizeLimit full(20000);
        failure = printPages(40);
    }
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Принтер не завершил печать"))) << failure.toStdString();
    EXPECT_EQ(readBytes(pdf()), printed);
    EXPECT_EQ(settingsOf(p), settings);
    // Room again: the next job prints, and so does the one after it.
    for (int job = 0; job < 2; ++job) {
        EXPECT_EQ(printPages(40), QString());
        EXPECT_TRUE(readBytes(pdf()).startsWith("%PDF-"));
        EXPECT_GE(pdfPages(pdf()), 40);
    }
    EXPECT_EQ(settingsOf(p), settings);
}

INSTANTIATE_TEST_SUITE_P(Printers, FailedJobTest, ::testing::Bool(), [](const auto &Info) {
    return std::string(Info.param ? "SystemPrinterWithAFile" : "PdfPrinter");
});

namespace
{

// A print dialog that the user answers with a click on its OK button.
TModalResult clickOk(QDialog *Dialog)
{
    Dialog->show();
    QApplication::processEvents();
    QPushButton *ok = nullptr;
    for (QDialogButtonBox *box : Dialog->findChildren<QDialogButtonBox *>())
        if (box->window() == Dialog && box->isVisible())
            ok = box->button(QDialogButtonBox::Ok);
    if (ok)
        testsupport::ClickAt(ok, ok->rect().center());
    Dialog->hide();
    return Dialog->result() == QDialog::Accepted ? mrOk : mrCancel;
}

// The program printer on the test's own queue, as the print dialog leaves it
// for a system printer.
struct QueueJobTest : PrinterFileJobTest {
    bool queueChanged = false; // removed or refusing: made again at the end

    void SetUp() override
    {
        PrinterFileJobTest::SetUp();
        if (gQueue->Name().isEmpty())
            GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
        QPrinter &p = ProgramPrinter();
        p.setPrinterName(gQueue->Name());
        p.setOutputFileName(QString());
        p.setCopyCount(1);
    }
    void TearDown() override
    {
        if (queueChanged) {
            EXPECT_EQ(gQueue->Restore(), QString());
        }
        PrinterFileJobTest::TearDown();
    }
    // The error boxes shown since Before, one after the other.
    QString said(std::size_t Before) const
    {
        QStringList texts;
        for (std::size_t i = Before; i < answers.Asked().size(); ++i)
            if (answers.Asked()[i].DlgType == mtError)
                texts << answers.Asked()[i].Text;
        return texts.join(u'\n');
    }
    void expectOnTheQueue() const
    {
        EXPECT_EQ(ProgramPrinter().outputFormat(), QPrinter::NativeFormat);
        EXPECT_EQ(ProgramPrinter().printerName(), gQueue->Name());
        EXPECT_EQ(ProgramPrinter().outputFileName(), QString());
    }
    QString failedText() const
    {
        return QStringLiteral("Печать на принтер \"%1\" не выполнена:\r\n").arg(gQueue->Name());
    }
};

struct QueuePath {
    const char *Name;
    // Prints as the user does; what the job said.
    std::function<QString(QueueJobTest &)> Print;
};

const QueuePath kQueuePaths[] = {
    {"scheme",
     [](QueueJobTest &t) {
         const std::size_t before = t.answers.Asked().size();
         t.answers.QueueDialog(clickOk);
         t.answers.Queue(mrOk); // the sheet counts
         PrintMnemo(t.box.get(), QStringLiteral("EditMnemo"), QString());
         return t.said(before);
     }},
    {"grid printer",
     [](QueueJobTest &t) {
         const std::size_t before = t.answers.Asked().size();
         t.answers.QueueDialog(clickOk);
         t.gridForm->show();
         testsupport::ClickAt(t.gridForm->btnprint, t.gridForm->btnprint->rect().center());
         return t.said(before);
     }},
    {"preview's general view",
     [](QueueJobTest &t) {
         const std::size_t before = t.answers.Asked().size();
         QPushButton *b = t.printout->form()->bbCommonViewPrint;
         testsupport::ClickAt(b, b->rect().center());
         return t.said(before);
     }},
};

const QueuePath &previewPath = kQueuePaths[2];

// The document the queue took last is a whole one with pages.
void expectTaken(const QStringList &Before)
{
    const QStringList documents = gQueue->Documents();
    ASSERT_EQ(documents.mid(0, Before.size()), Before);
    ASSERT_EQ(documents.size(), Before.size() + 1) << "one job reached the queue";
    EXPECT_GE(pdfPages(documents.last()), 1);
}

} // namespace

TEST_F(QueueJobTest, AJobTheTemporaryFolderCouldNotTakeWholeIsToldAndWithRoomAgainReachesTheQueue)
{
    for (const QueuePath &path : kQueuePaths) {
        SCOPED_TRACE(path.Name);
        const QStringList before = gQueue->Documents();
        QString failure;
        {
            testsupport::FileSizeLimit full(1000);
            failure = path.Print(*this);
        }
        EXPECT_TRUE(failure.startsWith(failedText())) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("Принтер не завершил печать"))) << failure.toStdString();
        EXPECT_EQ(gQueue->Documents(), before) << "no part of the document reached the queue";
        expectOnTheQueue();
        EXPECT_EQ(path.Print(*this), QString());
        expectTaken(before);
        expectOnTheQueue();
    }
}

TEST_F(QueueJobTest, APrinterWhoseQueueHasGoneKeepsItAndEachJobSaysTheQueueIsMissing)
{
    ASSERT_EQ(gQueue->Remove(), QString());
    queueChanged = true;
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE(job);
        const QString failure = previewPath.Print(*this);
        EXPECT_TRUE(failure.startsWith(failedText())) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("Принтер не найден в системе печати")))
            << failure.toStdString();
        expectOnTheQueue();
    }
    ASSERT_EQ(gQueue->Restore(), QString());
    queueChanged = false;
    const QStringList before = gQueue->Documents();
    EXPECT_EQ(previewPath.Print(*this), QString());
    expectTaken(before);
}

TEST_F(QueueJobTest, AJobTheSchedulerRefusesIsToldAndLeavesNoJobInTheQueue)
{
    using Refusal = testsupport::PrintQueue::Refusal;
    for (const Refusal refusal : {Refusal::Jobs, Refusal::Documents}) {
        SCOPED_TRACE(refusal == Refusal::Jobs ? "the queue accepts no jobs" : "the queue takes no PDF");
        const QList<testsupport::PrintQueue::Job> earlier = gQueue->Jobs();
        const int lastEarlier = earlier.isEmpty() ? 0 : earlier.last().Id;
        ASSERT_EQ(gQueue->Refuse(refusal), QString());
        queueChanged = true;
        for (const QueuePath &path : kQueuePaths) {
            SCOPED_TRACE(path.Name);
            const QString failure = path.Print(*this);
            EXPECT_TRUE(failure.startsWith(failedText())) << failure.toStdString();
            EXPECT_TRUE(failure.contains(QStringLiteral("Очередь печати не приняла документ: ")))
                << failure.toStdString();
            expectOnTheQueue();
        }
        // A queue that takes no PDF makes each job before it turns the
        // document away; the job is cancelled, not left waiting there.
        int made = 0;
        for (const testsupport::PrintQueue::Job &job : gQueue->Jobs()) {
            if (job.Id <= lastEarlier)
                continue;
            ++made;
            EXPECT_TRUE(job.Ended) << "job " << job.Id << " is left in the queue";
        }
        EXPECT_EQ(made, refusal == Refusal::Jobs ? 0 : int(std::size(kQueuePaths)));
        ASSERT_EQ(gQueue->Restore(), QString());
        queueChanged = false;
    }
    const QStringList before = gQueue->Documents();
    EXPECT_EQ(previewPath.Print(*this), QString());
    expectTaken(before);
}

// The preview's general view is a job of its own, not one named after what
// the printer printed last.
const QString kGridTitle = QStringLiteral("Формирование и печать отчета");
const QString kPreviewTitle = QStringLiteral("Предпросмотр печати");

TEST_F(PrinterFileJobTest, ThePreviewsGeneralViewAfterAGridPrintCarriesItsOwnTitle)
{
    gridPrinter.PrintOptions.JobTitle = kGridTitle;
    ASSERT_TRUE(kPaths[1].Print(*this));
    ASSERT_EQ(pdfTitle(pdf()), kGridTitle);
    QPushButton *b = printout->form()->bbCommonViewPrint;
    testsupport::ClickAt(b, b->rect().center());
    EXPECT_EQ(pdfTitle(pdf()), kPreviewTitle);
}

TEST_F(QueueJobTest, ThePreviewsGeneralViewAfterAGridPrintReachesTheQueueUnderItsOwnTitle)
{
    gridPrinter.PrintOptions.JobTitle = kGridTitle;
    ASSERT_EQ(kQueuePaths[1].Print(*this), QString());
    ASSERT_EQ(previewPath.Print(*this), QString());
    const QList<testsupport::PrintQueue::Job> jobs = gQueue->Jobs();
    ASSERT_GE(jobs.size(), 2);
    EXPECT_EQ(jobs[jobs.size() - 2].Title, kGridTitle);
    EXPECT_EQ(jobs.last().Title, kPreviewTitle);
    ASSERT_FALSE(gQueue->Documents().isEmpty());
    EXPECT_EQ(pdfTitle(gQueue->Documents().last()), kPreviewTitle);
}

// Where a job's spool lies: beside the chosen file, or for a queue in the
// temporary folder.
struct SpoolFolder {
    const char *Name;
    bool Queue;
};

TEST_F(PrinterFileJobTest, AJobRemovesTheProgramsLeftSpoolsOfEndedJobsOnly)
{
    QTemporaryDir tmp;
    const testsupport::EnvVar tmpdir("TMPDIR", tmp.path().toLocal8Bit());
    const qint64 endedPid = testsupport::endedProcessId();
    for (const SpoolFolder &folder : {SpoolFolder{"file", false}, SpoolFolder{"queue", true}}) {
        SCOPED_TRACE(folder.Name);
        if (folder.Queue) {
            if (gQueue->Name().isEmpty())
                continue; // no queue to print on
            ProgramPrinter().setPrinterName(gQueue->Name());
            ProgramPrinter().setOutputFileName(QString());
        }
        const QDir dir(folder.Queue ? tmp.path() : QFileInfo(pdf()).path());
        const QString name =
            folder.Queue ? QStringLiteral("mnemoedit-print.pdf") : QFileInfo(pdf()).fileName();
        // What killed jobs to this file and to another one in the folder, the
        // user, a job on another machine sharing the folder and a job still
        // running left there.
        const QStringList left{
            testsupport::ownLeftoverName(dir.filePath(name), endedPid),
            testsupport::ownLeftoverName(dir.filePath(QStringLiteral("other.pdf")), endedPid)};
        const QString users = dir.filePath(QLatin1Char('.') + name + QStringLiteral(".abc123"));
        const QString elsewhere = testsupport::ownLeftoverName(dir.filePath(name), endedPid, "0badf00d",
                                                               QStringLiteral("0123456789ab"));
        for (const QString &f : left + QStringList{users, elsewhere}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
        }
        TOwnTempHold running;
        ASSERT_TRUE(running.Create(dir.filePath(name)));
        const QStringList kept{QFileInfo(users).fileName(), QFileInfo(elsewhere).fileName(),
                               QFileInfo(running.Name()).fileName()};
        // While the pages are drawn the job's spool lies there, as one of the
        // program's own, with no lock on it: a share with mandatory locks
        // (SMB) would refuse the print engine, which opens it again.
        QStringList spools, locked;
        Probe *probe = add(clBlue, Rect(0, 0, 50, 50));
        probe->OnPaint = [&] {
            for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden))
                if (f.startsWith(QLatin1Char('.')) && !kept.contains(f) && !left.contains(dir.filePath(f))) {
                    spools << f;
                    if (!testsupport::lockOn(dir.filePath(f)).isEmpty())
                        locked << f;
                }
        };
        EXPECT_TRUE(kPaths[0].Print(*this));
        probe->OnPaint = nullptr;
        EXPECT_TRUE(locked.isEmpty()) << locked.join(u' ').toStdString();
        for (const QString &f : left)
            EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
        EXPECT_TRUE(QFile::exists(users));
        EXPECT_TRUE(QFile::exists(elsewhere));
        EXPECT_TRUE(QFile::exists(running.Name()));
        QStringList hidden = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)
                                 .filter(QRegularExpression(QStringLiteral("^\\.")));
        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(hidden, expected) << "the job's spool went with it";
        ASSERT_FALSE(spools.isEmpty());
        EXPECT_TRUE(spools.first().startsWith(QStringLiteral(".%1.~mnemoedit.%2.%3.")
                                                  .arg(name, ownMachineMark())
                                                  .arg(QCoreApplication::applicationPid())))
            << spools.first().toStdString();
        QFile::remove(users);
        QFile::remove(elsewhere);
    }
}

// A job whose spool cannot be made (the chosen file's folder is not there)
// does not begin, and says why.
TEST_F(PrinterFileJobTest, AJobWithoutASpoolSaysWhyItDidNotBegin)
{
    const QString away = dir.filePath(QStringLiteral("no such folder/out.pdf"));
    const QString told = QStringLiteral("Принтер не начал печать\r\n") + systemErrorText(ENOENT);
    for (const PrintPath &path : kPaths) {
        if (QLatin1String(path.Name) == QLatin1String("report form"))
            continue; // it tells its caller only
        SCOPED_TRACE(path.Name);
        ProgramPrinter().setOutputFileName(away);
        const std::size_t before = answers.Asked().size();
        path.Print(*this);
        QStringList said;
        for (std::size_t i = before; i < answers.Asked().size(); ++i)
            if (answers.Asked()[i].DlgType == mtError)
                said << answers.Asked()[i].Text;
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.first().endsWith(told)) << said.first().toStdString();
        EXPECT_EQ(ProgramPrinter().outputFileName(), away) << "the choice stays";
    }
}
