/*
 * Drives the print and page-setup commands of the editor window against the one printer the
 * program shares, which the fixture turns into a PDF writer. Printing goes through scripted
 * dialogs, and its result is read back as text with the external pdftotext tool, which has to be
 * on the search path. Page setup is checked for the settings object that the window keeps between
 * calls.
 */
#include "WindowTestSupport.h"

#include "editor/MScrBx.h"
#include "foundation/vexClasses.h"
#include "output/Printer_Set.h"
#include "output/Printers.h"

#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>

namespace
{

struct PrintCommandTest : OneWindowTest {
    QString pdf;
    void SetUp() override
    {
        OneWindowTest::SetUp();
        pdf = cwd.filePath(QStringLiteral("out.pdf"));
        // The print dialog, made once, puts the printer on a system queue
        // where there is one: the test's PDF is chosen after it.
        Printer_Set();
        QPrinter &p = ProgramPrinter();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(100);
        p.setPrintRange(QPrinter::AllPages);
        p.setCopyCount(1);
    }
    void TearDown() override
    {
        // The printer and FirmName are shared by the whole program, so both are put back here;
        // otherwise a later test would inherit this output file and stamp.
        ProgramPrinter().setOutputFileName(QString());
        FirmName.clear();
        OneWindowTest::TearDown();
    }
};

} // namespace

TEST_F(PrintCommandTest, PrintStampsTheFirmAndTheSchemeName)
{
    QAction *print = w->FindCommand(QStringLiteral("miPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(w->mFile->actions().contains(print));
    QAction *page = w->FindCommand(QStringLiteral("miPageParam"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isVisible());
    // Page setup comes just before printing.
    const QList<QAction *> items = w->mFile->actions();
    EXPECT_EQ(items.indexOf(page) + 1, items.indexOf(print));

    ASSERT_TRUE(newScheme());
    w->RefreshCommands();
    ASSERT_TRUE(print->isEnabled());
    FirmName = QStringLiteral("Горэлектросеть");
    answers.QueueDialog([](QDialog *d) {
        auto *pd = dynamic_cast<TExtendedPrintDialog *>(d);
        // An unexpected dialog is cancelled, so no PDF appears and the existence check below fails
        // instead of the cast crashing.
        if (!pd)
            return mrCancel;
        pd->chk1->setChecked(true);
        pd->chk2->setChecked(true);
        return mrOk;
    });
    answers.Queue(mrOk);
    print->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // This is also false when pdftotext could not be started.
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Горэлектросеть Схема")));
}

TEST_F(PrintCommandTest, PageSetupKeepsTheWindowsSettings)
{
    QAction *page = w->FindCommand(QStringLiteral("miPageParam"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(w->FPageSettings, nullptr);
    answers.Queue(mrCancel);
    page->trigger();
    ASSERT_NE(w->FPageSettings, nullptr);
    // The first call was cancelled and still left the object; the same pointer after the second
    // call shows that it is reused.
    TPageSettings *kept = w->FPageSettings.get();
    answers.Queue(mrOk);
    page->trigger();
    EXPECT_EQ(w->FPageSettings.get(), kept);
    EXPECT_EQ(answers.Unanswered(), 0);
}
