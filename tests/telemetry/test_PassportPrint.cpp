// The passport printed on the system's printer: a job the printer did not
// finish is told as every print path tells it, and is not reported as done;
// only a whole document reaches the queue; the picker's passport page has
// its "Печать" within reach.

#include "PassportFixture.h"

#include "support/MouseInput.h"
#include "support/PrintQueue.h"
#include "support/TestSupport.h"

#include "foundation/VexDialogs.h"
#include "platform/core/WholeFile.h"
#include "telemetry/PassportPage.h"
#include "telemetry/PropTma.h"
#include "telemetry/Tma_sel.h"
#include "telemetry/uPasspView.h"

#include <QApplication>
#include <QFile>
#include <QPrinterInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>

// Installed while the file's globals are initialised, before a test body here runs. An empty
// Name() means there is no queue to print to; Why() then supplies the reason shown in the skip
// message.
const testsupport::PrintQueue *const gQueue = testsupport::PrintQueue::Install();

TEST(PassportPrint, AJobThePrinterDidNotFinishIsToldAndNotReportedAsDone)
{
    if (gQueue->Name().isEmpty())
        GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
    TScriptedAnswerer answers;
    TfmPasspView *v = TfmPasspView::Instance();
    v->rv->setPlainText(QStringLiteral("ПАСПОРТ\nТрансформатор Т1 / 400"));
    // A print that succeeds comes first: it shows that the view and the queue work, so the failure
    // below can be put down to the temporary folder alone.
    EXPECT_TRUE(v->PrintPassport());
    EXPECT_TRUE(answers.Asked().empty());
    {
        // The printer cannot make the file it hands to the queue.
        QTemporaryDir dir;
        // TMPDIR names a child of the new directory that nobody creates, so opening a file there
        // fails with ENOENT. The guard is confined to this block.
        const testsupport::EnvVar tmp("TMPDIR", dir.filePath(QStringLiteral("no such folder")).toLocal8Bit());
        EXPECT_FALSE(v->PrintPassport());
    }
    // ASSERT rather than EXPECT, because the checks below read the last message and need one to
    // exist.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Принтер не завершил печать")))
        << answers.LastAsked().Text.toStdString();
    // The system's own reason has to be the last line of the message, after a line break.
    EXPECT_TRUE(answers.LastAsked().Text.endsWith(QStringLiteral("\r\n") + systemErrorText(ENOENT)))
        << "and why: " << answers.LastAsked().Text.toStdString();
    EXPECT_TRUE(answers.LastAsked().Text.contains(gQueue->Name()));
    // The view is a shared instance; dropping it keeps its text and state out of the next test.
    TfmPasspView::DestroyInstance();
}

TEST(PassportPrint, APrintTheTemporaryFolderCouldNotTakeIsToldAndWithRoomAgainReachesTheQueue)
{
    if (gQueue->Name().isEmpty())
        GTEST_SKIP() << "no print queue: " << gQueue->Why().toStdString();
    TScriptedAnswerer answers;
    TfmPasspView *v = TfmPasspView::Instance();
    v->rv->setPlainText(QStringLiteral("ПАСПОРТ\nТрансформатор Т1 / 400"));
    v->show();
    QApplication::processEvents();
    // Prints through a mouse click on the button instead of calling PrintPassport(), which is why
    // the view is shown and its events processed first.
    const auto print = [v] { testsupport::ClickAt(v->tbPrint1, v->tbPrint1->rect().center()); };
    // Earlier prints may already be in the queue, so the checks compare with this list and not
    // with an empty one.
    const QStringList before = gQueue->Documents();
    {
        // The limit is too small for the printed document, so writing fails part way. It ends with
        // the block, and the second print() runs without it.
        testsupport::FileSizeLimit full(1000);
        print();
    }
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(
        QStringLiteral("Печать на принтер \"%1\" не выполнена:\r\nПринтер не завершил печать")
            .arg(gQueue->Name())))
        << answers.LastAsked().Text.toStdString();
    EXPECT_EQ(gQueue->Documents(), before) << "no part of the document reached the queue";
    print();
    // Still one message: the second print added none.
    EXPECT_EQ(answers.Asked().size(), 1u);
    const QStringList documents = gQueue->Documents();
    // Exactly one new document: the failed job left nothing behind and the repeated one arrived
    // once.
    ASSERT_EQ(documents.size(), before.size() + 1);
    QFile document(documents.last());
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QByteArray pdf = document.readAll();
    // A PDF begins with "%PDF-" and closes with "%%EOF", so finding both shows that the file was
    // not cut short. trimmed() allows for a line end after the closing mark.
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    TfmPasspView::DestroyInstance();
}

class PassportPagePrintTest : public PassportDbTest
{
};

// The picker opens as wide as it fits: the passport panel shows every button
// within the window there, and a click on "Печать" prints.
TEST_P(PassportPagePrintTest, EveryPanelButtonIsInReachAtThePickersOpeningWidth)
{
    // Without a test queue the test still runs on a machine that has no printers at all: the click
    // then has to bring up the "no printer" message checked at the end.
    if (gQueue->Name().isEmpty() && !QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "only the machine's own printers, which this test does not print on";
    TSelectTMAForm f;
    f.show();
    f.SetVisKnd("", "10000500");
    TTMAProp *frame = f.FTMAProp;
    QTabBar *tabs = frame->PageControl1->tabBar();
    testsupport::ClickAt(tabs, tabs->tabRect(frame->PageControl1->indexOf(frame->tsPasport)).center());
    QApplication::processEvents();
    TPassportPage *page = frame->PassportPage;
    ASSERT_EQ(frame->PageControl1->currentWidget(), frame->tsPasport);
    ASSERT_TRUE(page->Loaded());
    for (QToolButton *b :
         {page->sbView, page->sbEdit, page->bbWord, page->bbExcel, page->bbPreview, page->bbPrint}) {
        SCOPED_TRACE(b->toolTip().toStdString());
        ASSERT_TRUE(b->isVisible());
        // The button's rectangle is moved into the window's coordinates, so a button pushed past
        // the window's edge by its panel fails the next check.
        const QRect r(b->mapTo(&f, QPoint(0, 0)), b->size());
        EXPECT_TRUE(f.rect().contains(r)) << f.width();
        // childAt() returns the topmost visible child at the point, so another widget lying over
        // the button would be returned instead.
        EXPECT_EQ(f.childAt(r.center()), b) << "the mouse reaches it";
    }
    int clicks = 0;
    QObject::connect(page->bbPrint, &QToolButton::clicked, [&clicks] { ++clicks; });
    const QPoint at = page->bbPrint->mapTo(&f, page->bbPrint->rect().center());
    // The click goes to whatever widget lies at this point, not straight to bbPrint; the counter
    // then proves that it landed on the button.
    QWidget *under = f.childAt(at);
    ASSERT_NE(under, nullptr);
    testsupport::ClickAt(under, under->mapFrom(&f, at));
    EXPECT_EQ(clicks, 1);
    if (gQueue->Name().isEmpty()) {
        ASSERT_FALSE(answers.Asked().empty());
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Нет установленного принтера!"));
    } else {
        EXPECT_TRUE(answers.Asked().empty()) << answers.LastAsked().Text.toStdString();
    }
    TfmPasspView::DestroyInstance();
}

INSTANTIATE_TEST_SUITE_P(Engines, PassportPagePrintTest, DBTEST_ENGINES);
